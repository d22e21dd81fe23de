// The logging configuration with one log file (an appender and a port logger) per entry:
// the log-file dialog's clearing of the program's log files, and reading every log file's
// choice back. Each runs at 2,000 and at 8,000 entries in the same iteration and prints
// both processor times and their ratio ("growth"): about 4 for work that grows with the
// list, about 16 for work that grows with its square.
#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "bench_growth.h"
#include "setup_log_conf_xml.h"

namespace {

using namespace gw;
using namespace gw::bench;

constexpr int kSmall = 2000;
constexpr int kLarge = 8000;

TLogConf LogFile(int i) {
  return TLogConf(std::string("PORTS;Log") + std::to_string(i) + ";3;2MB;DEBUG;P" + std::to_string(i));
}

void Fill(TLogConfXML& x, int n) {
  for (int i = 0; i < n; ++i) x.Add(LogFile(i));
}

void BM_LogConfClearZXT(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLogConfXML x(true, false);
    Fill(x, n);
    const double t0 = CpuSeconds();
    x.ClearZXT(lt_ports);
    const double t = CpuSeconds() - t0;
    if (!x.appenders().empty()) throw std::runtime_error("the log files stayed");
    return t;
  });
}
BENCHMARK(BM_LogConfClearZXT)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LogConfGetLogConfOfEach(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLogConfXML x(true, false);
    Fill(x, n);
    const double t0 = CpuSeconds();
    std::size_t ports = 0;
    for (int i = 0; i < n; ++i) ports += x.GetLogConf(LogFile(i)).PortCommentLines().size();
    const double t = CpuSeconds() - t0;
    if (ports != static_cast<std::size_t>(n)) throw std::runtime_error("the log files did not read back");
    return t;
  });
}
BENCHMARK(BM_LogConfGetLogConfOfEach)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
