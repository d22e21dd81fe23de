// Start-up read and save of the settings file when it has grown large (other programs'
// sections, long lists): the file is read once for the four sections and written in one
// replace, so both cost about one pass over the file, not one per key.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppParamsConfig.h"
#include "setup_fileFunctions.h"

namespace {

using namespace gw;

struct Install {
  explicit Install(std::int64_t bytes) {
    dir = GetTempDir() + "bench-settings-" + std::to_string(bytes) + "/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "app");
    start.exeName = dir + "app/gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    std::string text = "[Communication]\nssh_ip=10.0.0.1\n\n";
    for (std::int64_t i = 0; static_cast<std::int64_t>(text.size()) < bytes; ++i)
      text += "[Other" + std::to_string(i) + "]\nkey=" + std::string(60, 'v') + "\n\n";
    WriteFileReplacing(dir + "app/viroZevid.ini", text);
  }
  ~Install() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  TSettingsStartup start;
};

void BM_SettingsLoad(benchmark::State& state) {
  Install in(state.range(0));
  for (auto _ : state) {
    TSettings s(in.start);
    s.Load();
    benchmark::DoNotOptimize(s.Communication().ssh_ip());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettingsLoad)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

void BM_SettingsSave(benchmark::State& state) {
  Install in(state.range(0));
  TSettings s(in.start);
  s.Load();
  for (auto _ : state) s.SaveINI();
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettingsSave)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
