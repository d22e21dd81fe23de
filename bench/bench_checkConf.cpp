// The consistency check of a QBM-C configuration with 8,192 objects (256 devices, 1,024
// formulas) and one of half that size, measured in one run with the checks against a
// connected device: the growth between the two shows the check's time is linear. With an
// up port of one-byte addresses nearly every object has a finding; with three-byte
// addresses only the formulas that read an output do.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench_documents.h"
#include "bench_growth.h"
#include "setup_checkConf.h"
#include "setup_data.h"
#include "setup_linuxDeviceInfo.h"

namespace {

using namespace gw;

void BM_CheckConf(benchmark::State& state) {
  TLinuxDeviceInfo dev;
  dev.Setdata({"version=2.0.1000", "features=PCAP", "QueryDone=1"});
  std::map<int, std::unique_ptr<TGWSetupData>> docs;
  std::size_t lines = 0;
  gw::bench::Growth(state, 4096, 8192, [&](int n) {
    auto& doc = docs[n];
    if (!doc) doc = gw::bench::QbmDocument({.devices = n / 32, .objects = n, .formulas = n / 8,
                                             .addrLength = static_cast<std::uint8_t>(state.range(0))});
    TStrings dest;
    bool fatal = false;
    const double t = gw::bench::Timed([&] { CheckConfiguration(doc.get(), &dev, dest, fatal, 9999); });
    lines = dest.size();
    return t;
  });
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_CheckConf)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
