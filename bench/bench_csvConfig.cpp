// Saving and loading a configuration at the limits of the limited mode (256 ports asked,
// as many as the document takes: it keeps the numbers above 100 for its pseudo ports; 256
// devices with 8,192 objects in all, 1,024 formulas) through the CSV file format, against
// a bare read of the same file split into lines and cells, all timed in the same
// iteration; the ratios and the times are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench_documents.h"
#include "gw_text.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kPorts = 256;
constexpr std::int32_t kDevices = 256;
constexpr std::int32_t kObjects = 8192;
constexpr std::int32_t kFormulas = 1024;

// Every port with a device, every device with its share of the objects (its status
// object included), distinct comments, names and up addresses.
void Fill(TGWSetupData& doc) {
  doc.AddPortsPS(nullptr, -1, kPorts);
  for (std::int32_t p = 0; p < kPorts; ++p) doc.GetPrt(p)->SetComment("Port " + std::to_string(p + 1));
  std::int32_t up = 1;
  for (std::int32_t d = 0; d < kDevices; ++d) {
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(d % kPorts);
    dev->SetComment("Device " + std::to_string(d + 1));
    const std::int32_t more = kObjects / kDevices - dev->objectCount();
    if (more > 0) doc.AddObjectsPS(dev, nullptr, -1, more);
    for (Objekt* o : dev->ObjectList()) {
      o->SetobjectAddrUp(static_cast<std::uint32_t>(up));
      o->SetComment("Object " + std::to_string(up));
      o->SetAddrName("obj_" + std::to_string(up));
      ++up;
    }
  }
  doc.AddFormulasPS(nullptr, -1, kFormulas);
  for (std::int32_t i = 0; i < kFormulas; ++i) {
    ObjektFrm* f = doc.GetFrmObjX(i);
    if (!f) continue;
    f->SetComment("Formula " + std::to_string(i + 1));
    // Two objects' up addresses: a formula the checks pass.
    f->SetFormula("@" + std::to_string(i + 1) + "+@" + std::to_string(i + 2));
  }
}

std::size_t SplitBare(const std::string& bytes) {
  const char delimiter = bytes.empty() ? ';' : bytes[0];
  std::size_t cells = 0;
  std::vector<std::string> row;
  for (const std::string& line : SplitLines(bytes)) {
    row.clear();
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = line.find(delimiter, start);
      row.emplace_back(std::string_view(line).substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    cells += row.size();
  }
  return cells;
}

void BM_ConfigSaveLoadAgainstBareSplit(benchmark::State& state) {
  gw::bench::InstallSettings();
  auto source = gw::bench::NewDocument("VU6-e1112-R211-C0");
  Fill(*source);
  // The process number keeps runs side by side from sharing one file.
  const std::string path = GetTempDir() + "bench_csvConfig_" + std::to_string(::getpid()) + ".csv";
  TCSVFileFormat saver;
  saver.SetGWSetup(source.get());
  saver.SetUseDate(45657.5);
  if (!saver.FileSave(path)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  auto target = gw::bench::NewDocument("VU6-e1112-R211-C0");
  TCSVFileFormat loader;
  loader.SetGWSetup(target.get());
  double bare = 0, load = 0, save = 0;
  std::size_t cells = 0;
  const std::string again = path + ".again.csv";
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      std::string bytes;
      ReadFileBytes(path, bytes);
      cells = SplitBare(bytes);
    }
    const auto t1 = Clock::now();
    loader.FileLoad(path);
    const auto t2 = Clock::now();
    saver.FileSave(again);
    const auto t3 = Clock::now();
    bare += std::chrono::duration<double, std::milli>(t1 - t0).count();
    load += std::chrono::duration<double, std::milli>(t2 - t1).count();
    save += std::chrono::duration<double, std::milli>(t3 - t2).count();
  }
  // A load that failed or fell short would time nothing worth a figure.
  if (target->TotalObjectCount() != source->TotalObjectCount() || target->FormulaCount() != source->FormulaCount())
    state.SkipWithError("the loaded configuration differs from the saved one");
  // The formulas are meant to pass the checks: a load of failing ones times the error path.
  std::int32_t formulaErrors = 0;
  for (std::int32_t i = 0; i < target->FormulaCount(); ++i)
    if (ObjektFrm* f = target->GetFrmObjX(i); f && !target->formulaToRPNTest(f)) ++formulaErrors;
  const double n = static_cast<double>(state.iterations());
  state.counters["lines"] = static_cast<double>(loader.CSVStringList().size());
  state.counters["cells"] = static_cast<double>(cells);
  state.counters["bytes"] = static_cast<double>(FileSizeOf(path));
  state.counters["ports"] = target->PortCount();
  state.counters["devices"] = target->DeviceCount();
  state.counters["objects"] = target->TotalObjectCount();
  state.counters["formulas"] = target->FormulaCount();
  state.counters["formula_errors"] = formulaErrors;
  state.counters["bare_ms"] = bare / n;
  state.counters["load_ms"] = load / n;
  state.counters["save_ms"] = save / n;
  state.counters["load_ratio"] = load / bare;
  state.counters["save_ratio"] = save / bare;
  std::remove(path.c_str());
  std::remove(again.c_str());
}
BENCHMARK(BM_ConfigSaveLoadAgainstBareSplit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
