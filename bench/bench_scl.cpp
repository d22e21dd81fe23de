// SCL reading: parse synthetic SCD files of 10 to 200 MB (many IEDs sharing one
// template section) and walk every FCDA through the typed views. The files are
// generated into a temporary folder when the program starts and removed at its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../tests/iec61850/scd_generator.h"
#include "SCL.h"

namespace {

namespace fs = std::filesystem;
using namespace gw;

// Peak and current resident memory of the process, in MB.
double StatusMB(const char* key) {
  // Finds the line that starts with the key and converts its kB figure: "VmRSS:   204800 kB" gives
  // 200. Pass the key with its colon, because atof starts reading right behind it. A key that is
  // not found gives 0.
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::char_traits<char>::length(key)) / 1024.0;
  }
  return 0;
}

void ResetPeak() {
  // Writing 5 here makes Linux set the peak (VmHWM) back to the present resident size. Without it
  // a peak left by an earlier, larger file would be reported for a smaller one. The stream is
  // flushed when it closes at the end of the function.
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

// Owns the temporary folder and remembers path and counts per IED number, so benchmarks asking for
// the same size share one file.
class Files {
 public:
  ~Files() {
    // The error code overload keeps a failed removal from throwing out of the destructor. The
    // folder name is empty if no file was ever asked for.
    std::error_code ec;
    if (!FDir.empty()) fs::remove_all(FDir, ec);
  }
  // The file with this many IEDs, generated on first use.
  const std::string& Get(std::int32_t ieds, bench::TScdCounts* counts = nullptr) {
    auto it = FFiles.find(ieds);
    if (it == FFiles.end()) {
      if (FDir.empty()) {
        std::string t = (fs::temp_directory_path() / "gw_bench_scl_XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer.
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        FDir = t;
      }
      bench::TScdShape shape;
      shape.ieds = ieds;
      std::string path = (FDir / ("synthetic_" + std::to_string(ieds) + ".scd")).string();
      // The path is entered only after the file is written; if writing throws, the next call tries
      // again.
      FCounts[ieds] = bench::WriteSyntheticScd(path, shape);
      it = FFiles.emplace(ieds, path).first;
    }
    if (counts) *counts = FCounts[ieds];
    // The reference stays valid when further sizes are added, since std::map does not move its
    // elements.
    return it->second;
  }

 private:
  fs::path FDir;
  std::map<std::int32_t, std::string> FFiles;
  std::map<std::int32_t, bench::TScdCounts> FCounts;
};

Files& TheFiles() {
  // Built on the first call and destroyed at normal program exit, which is what removes the
  // folder.
  static Files files;
  return files;
}

// Returns the number of FCDAs visited and adds their text lengths to textBytes, which is never
// reset here.
std::int64_t WalkFcdas(const TXMLSCL& scl, std::size_t& textBytes) {
  std::int64_t n = 0;
  TXMLTIEDList ieds = scl.IED();
  for (std::int32_t i = 0; i < ieds.Count(); ++i) {
    TXMLTAccessPointList aps = ieds.Items(i).AccessPoint();
    for (std::int32_t a = 0; a < aps.Count(); ++a) {
      TXMLTLDeviceList lds = aps.Items(a).Server().LDevice();
      for (std::int32_t d = 0; d < lds.Count(); ++d) {
        TXMLTLDevice ld = lds.Items(d);
        // Shared by LN0 and the ordinary logical nodes, which are reached through separate
        // accessors.
        auto datasets = [&](const TXMLTDataSetList& dss) {
          for (std::int32_t s = 0; s < dss.Count(); ++s) {
            TXMLTFCDAList fcdas = dss.Items(s).FCDA();
            for (std::int32_t f = 0; f < fcdas.Count(); ++f) {
              TXMLTFCDA fcda = fcdas.Items(f);
              textBytes += fcda.ldInst().size() + fcda.prefix().size() + fcda.lnClass().size() +
                           fcda.lnInst().size() + fcda.doName().size() + fcda.daName().size() + fcda.fc().size();
              ++n;
            }
          }
        };
        datasets(ld.LN0().DataSet());
        TXMLTLNList lns = ld.LN();
        for (std::int32_t l = 0; l < lns.Count(); ++l) datasets(lns.Items(l).DataSet());
      }
    }
  }
  return n;
}

// Parse and bind a file of about N MB.
void BM_ParseScd(benchmark::State& state) {
  bench::TScdShape shape;
  // Turns the wanted megabytes into a number of IEDs using a default shape. Get writes its file
  // with a default shape too, and the two must stay alike for the size to come out right.
  const std::int32_t ieds = bench::IedsForSize(static_cast<double>(state.range(0)), shape);
  bench::TScdCounts counts;
  const std::string& file = TheFiles().Get(ieds, &counts);
  double peak = 0, held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The peak is reset before the baseline is read, with the clock stopped so that the /proc
    // access is not timed.
    ResetPeak();
    const double before = StatusMB("VmRSS:");
    state.ResumeTiming();
    TXMLSCL scl = LoadSCLFile(file);
    benchmark::DoNotOptimize(scl.Node());
    state.PauseTiming();
    // Read while scl is still alive, so this is what the parsed document keeps. Both figures come
    // from the last iteration.
    held = StatusMB("VmRSS:") - before;
    peak = StatusMB("VmHWM:") - before;
    // scl is destroyed at the end of the loop body, after the clock restarts, so its release
    // counts towards the time.
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * counts.bytes);
  state.counters["file_MB"] = static_cast<double>(counts.bytes) / 1e6;
  state.counters["ieds"] = ieds;
  state.counters["peak_MB"] = peak;
  state.counters["held_MB"] = held;
}
// Two iterations are fixed because a single parse of the larger files is already long.
BENCHMARK(BM_ParseScd)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);

// Walk every FCDA of a parsed file with N IEDs.
void BM_WalkFcda(benchmark::State& state) {
  const auto ieds = static_cast<std::int32_t>(state.range(0));
  bench::TScdCounts counts;
  TXMLSCL scl = LoadSCLFile(TheFiles().Get(ieds, &counts));
  scl.OwnerDocument()->SetStrictNull(false);
  std::size_t textBytes = 0;
  WalkFcdas(scl, textBytes);  // the first walk creates the absent attributes it reads
  std::int64_t n = 0;
  for (auto _ : state) {
    n = WalkFcdas(scl, textBytes);
    benchmark::DoNotOptimize(textBytes);
  }
  // Guards against a fast result from a walk that missed members: the last count must equal what
  // the generator wrote.
  if (n != counts.fcdas) state.SkipWithError("FCDA count differs from the generated file");
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(ieds);
  state.counters["fcdas"] = static_cast<double>(n);
}
// Each size doubles the one before, and the fit against the IED count shows whether the walk stays
// linear.
BENCHMARK(BM_WalkFcda)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
