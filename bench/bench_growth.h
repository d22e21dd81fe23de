#pragma once
// Runs a sized piece of work at a small and a large size in the same iteration and prints
// both processor times and their ratio ("growth"), so a benchmark shows how its work grows.
#include <benchmark/benchmark.h>

#include <time.h>

#include <functional>
#include <string>

namespace gw::bench {

// Processor time of this process: the figures hold on a machine busy with other work.
inline double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double Timed(const std::function<void()>& work) {
  const double t0 = CpuSeconds();
  work();
  return CpuSeconds() - t0;
}

// Runs one size: set-up is not timed, the work is; processor seconds.
using TSized = std::function<double(int)>;

inline void Growth(benchmark::State& state, int small, int large, const TSized& run) {
  double smallTime = 0;
  double largeTime = 0;
  run(small);  // first-use costs (default texts, allocator) out of the figures
  for (auto _ : state) {
    smallTime += run(small);
    largeTime += run(large);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_" + std::to_string(small)] = smallTime / n * 1e3;
  state.counters["ms_" + std::to_string(large)] = largeTime / n * 1e3;
  state.counters["growth"] = smallTime > 0 ? largeTime / smallTime : 0;
}

}  // namespace gw::bench
