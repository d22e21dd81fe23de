// Saving and opening the setup archive of a configuration at the limits of the limited
// mode (as bench_binImage's) through the loader/saver, against 7-Zip packing the same
// tree directly (tar, then xz) and unpacking it (both layers), all in the same iteration.
// The archive's packing and unpacking (the whole less the tree's own writing and reading)
// is to cost at most 1.3 times the bare 7-Zip runs on the same tree: that is
// packing_ratio. Printed beside it: the whole save and open against the bare runs (ratio)
// and the tree's writing and reading alone.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppParamsConfig.h"
#include "bench_documents.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::int32_t kPorts = 256;
constexpr std::int32_t kDevices = 254;
constexpr std::int32_t kObjects = 8192;

void Fill(TGWSetupData& doc) {
  doc.AddPortsPS(nullptr, -1, kPorts);
  std::int32_t up = 1;
  for (std::int32_t d = 0; d < kDevices; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(d % doc.PortCount());
    dev->SetComment("Device " + std::to_string(d + 1));
    const std::int32_t more = kObjects / kDevices - dev->objectCount();
    if (more > 0) doc.AddObjectsPS(dev, nullptr, -1, more);
    for (Objekt* o : dev->ObjectList()) {
      o->SetobjectAddrUp(static_cast<std::uint32_t>(up));
      o->SetComment("Object " + std::to_string(up));
      ++up;
    }
  }
}

bool Run(const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ArchiveSaveOpenAgainst7zz(benchmark::State& state) {
  TSettingsStartup start;
  const std::string root = GetTempDir() + "gw_bench_tarxz_" + std::to_string(::getpid()) + "/";
  fs::create_directories(root + "app");
  start.exeName = root + "app/gwconf";
  start.workingDir = root;
  start.tempDir = root;
  start.configDir = root + "config/";
  const char* path = std::getenv("PATH");
  start.searchPath = path ? path : "";
  start.pid = ::getpid();
  auto settings = std::make_unique<TSettings>(start);
  settings->Load();
  settings->Load2();
  TSettings::SetInstance(std::move(settings));
  const std::string tool = TSettings::Instance().a7zPath();
  if (tool.empty()) {
    state.SkipWithError("7zz not found");
    return;
  }
  auto doc = gw::bench::NewDocument("HLK-CL-S4-N");
  Fill(*doc);
  TConfLoaderSaver ls;
  ls.SetGWSetup(doc.get());
  auto back = gw::bench::NewDocument("HLK-CL-S4-N");
  TConfLoaderSaver lsBack;
  lsBack.SetGWSetup(back.get());
  const std::string archive = root + "bench.tar.xz";
  double ours = 0, bare = 0, treeOnly = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!ls.Save(archive) || !lsBack.Load(archive)) {
      state.SkipWithError(("archive: " + ls.LastError() + lsBack.LastError()).c_str());
      return;
    }
    const auto t1 = Clock::now();
    // The same tree packed and unpacked by 7-Zip alone.
    const std::string tree = ls.tarxz().TempSaveFolder();
    const std::string tar = root + "direct.tar", xz = root + "direct.tar.xz", out = root + "direct_out/";
    fs::remove(tar);
    fs::remove(xz);
    fs::remove_all(out);
    std::vector<std::string> pack{tool, "a", "-ttar", "-spd", "--", tar};
    for (const auto& e : fs::directory_iterator(tree)) pack.push_back(e.path().string());
    const bool ok = Run(pack) && Run({tool, "a", "-txz", "-spd", "--", xz, tar}) && (fs::remove(tar), true) &&
                    Run({tool, "x", "-y", "-aoa", "-spd", "-o" + root, "--", xz}) &&
                    Run({tool, "x", "-y", "-aoa", "-spd", "-o" + out, "--", tar});
    const auto t2 = Clock::now();
    if (!ok) {
      state.SkipWithError("7zz failed");
      return;
    }
    // The tree alone: written and read again without 7-Zip.
    const bool treeOk = ls.tarxz().saveLinuxFiles() && lsBack.tarxz().loadLinuxFiles();
    const auto t3 = Clock::now();
    if (!treeOk) {
      state.SkipWithError("tree");
      return;
    }
    ours += Seconds(t1 - t0);
    bare += Seconds(t2 - t1);
    treeOnly += Seconds(t3 - t2);
    state.SetIterationTime(Seconds(t2 - t0));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["archive_s"] = ours / n;
  state.counters["7zz_s"] = bare / n;
  state.counters["tree_s"] = treeOnly / n;
  state.counters["ratio"] = bare > 0 ? ours / bare : 0;
  // The archive's own 7-Zip work (the whole less the tree) against the bare runs.
  const double packing = bare > 0 ? (ours - treeOnly) / bare : 0;
  state.counters["packing_ratio"] = packing;
  std::printf(
      "archive save+open %.3f s, 7zz pack+unpack alone %.3f s, ratio %.2f; tree alone %.3f s, "
      "packing ratio %.2f (objects %d)\n",
      ours / n, bare / n, bare > 0 ? ours / bare : 0.0, treeOnly / n, packing, doc->TotalObjectCount());
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_ArchiveSaveOpenAgainst7zz)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
