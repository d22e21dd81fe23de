// The save bracket that every file write runs, without the write: the check into the
// check file, the built-in I/O updates, the reset of fields an object may not have, and
// the pseudo ports and port-status device in and out again. A QBM-C document of 256
// devices, 8,192 objects and 1,024 formulas, and one a quarter that size. The work is
// linear (callgrind counts 3.9 times the instructions for four times the size); the time
// grows faster than that, about 6 times, because the hashed lookups of names and up
// addresses that the check and the formula cache make across the whole document stop
// fitting the processor caches.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_documents.h"
#include "setup_data.h"
#include "setup_frm.h"

namespace {

using namespace gw;

void BM_SaveBracket(benchmark::State& state) {
  // Every object is measured against the up port's two-byte addresses.
  auto doc = gw::bench::QbmDocument({.devices = static_cast<std::int32_t>(state.range(0)),
                                     .objects = static_cast<std::int32_t>(state.range(1)),
                                     .formulas = static_cast<std::int32_t>(state.range(2)),
                                     .addrLength = 2,
                                     .modem = true,
                                     .upStatusAddr = 60000});
  // The first bracket parses every formula once; a save of a loaded document has done so.
  doc->SaveBegin();
  doc->SaveEnd();
  for (auto _ : state) {
    doc->SaveBegin();
    benchmark::DoNotOptimize(doc->PortCount());
    doc->SaveEnd();
  }
  state.counters["objects"] = static_cast<double>(doc->TotalObjectCount());
  state.counters["checkLines"] = static_cast<double>(doc->SaveCheckErrors().size());
}
BENCHMARK(BM_SaveBracket)->Args({64, 2048, 256})->Args({256, 8192, 1024})->Unit(benchmark::kMillisecond);

}  // namespace
