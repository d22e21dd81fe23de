// Cost of building integer ranges member by member and of joining many ranges: the time
// per member stays the same from 10,000 to 20,000 members when the work is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "setup_IntegerRange.h"

namespace {

using namespace gw;

// Every second number, so no two members merge and the text is as long as it gets.
std::vector<std::int32_t> Members(std::int64_t n, bool shuffled) {
  std::vector<std::int32_t> v;
  for (std::int64_t i = 0; i < n; ++i) v.push_back(static_cast<std::int32_t>(2 * i));
  if (shuffled) std::shuffle(v.begin(), v.end(), std::mt19937(7));
  return v;
}

void AddMembers(benchmark::State& state, bool shuffled) {
  const std::vector<std::int32_t> members = Members(state.range(0), shuffled);
  for (auto _ : state) {
    TIntegerRange r;
    for (std::int32_t v : members) r.Add(v);
    benchmark::DoNotOptimize(r.rangeString().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddIntAscending(benchmark::State& state) { AddMembers(state, false); }
BENCHMARK(BM_AddIntAscending)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AddIntShuffled(benchmark::State& state) { AddMembers(state, true); }
BENCHMARK(BM_AddIntShuffled)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_RemoveInt(benchmark::State& state) {
  const std::vector<std::int32_t> members = Members(state.range(0), false);
  TIntegerRange full;
  for (std::int32_t v : members) full.Add(v);
  for (auto _ : state) {
    TIntegerRange r = full;
    for (std::int32_t v : members) r.Remove(v);
    benchmark::DoNotOptimize(r.rangeString().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveInt)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One range per member: the union joins them all.
void BM_ListUnion(benchmark::State& state) {
  TIntegerRangeList list;
  for (std::int32_t v : Members(state.range(0), true)) list.Add(std::to_string(v));
  for (auto _ : state) benchmark::DoNotOptimize(list.Union().rangeString().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListUnion)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
