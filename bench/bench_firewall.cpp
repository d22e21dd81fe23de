// The firewall rules of a document with many server ports: each port gives its limit and
// accept lines once. The rules are made at 1,000 and at 8,000 ports in the same iteration;
// both processor times and their ratio ("growth") are printed: about 8 for work that grows
// with the ports, about 64 for work that grows with their square.
#include <benchmark/benchmark.h>

#include <time.h>

#include <stdexcept>
#include <string>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Firewall.h"
#include "setup_productConfSettings.h"

namespace {

using namespace gw;

constexpr int kSmall = 1000;
constexpr int kLarge = 8000;

struct PortsDoc : TLinuxConfDocument {
  PortsDoc() { product.SetCode("VU6E"); }
  TForm_SetupVer GetgwVersion2() const override { return product.baseForm(); }
  const TProductConfSettings* GetProduct() const override { return &product; }
  std::string getIFnameAndTCPPorts() const override { return ports; }
  TProductConfSettings product;
  std::string ports;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// n server ports on eth0, each its own port number and service: set-up not timed.
double Rules(int n) {
  PortsDoc doc;
  for (int i = 0; i < n; ++i) {
    const std::string p = std::to_string(1024 + i);
    doc.ports += "eth0;5;;" + p + ";svc" + p + ";\n";
  }
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.network1()->updateLists();
  TStrings rules, problems;
  const double t0 = CpuSeconds();
  FirewallRules(lc, rules, problems);
  const double t = CpuSeconds() - t0;
  // Two lines of the limit, and the comment, accept and blank line of the group per port.
  if (static_cast<int>(rules.size()) < 5 * n) throw std::runtime_error("the ports were not all opened");
  return t;
}

void BM_FirewallRulesOfManyServerPorts(benchmark::State& state) {
  double small = 0;
  double large = 0;
  Rules(kSmall);  // first-use costs (default texts, allocator) out of the figures
  for (auto _ : state) {
    small += Rules(kSmall);
    large += Rules(kLarge);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_1000"] = small / n * 1e3;
  state.counters["ms_8000"] = large / n * 1e3;
  state.counters["growth"] = small > 0 ? large / small : 0;
}
BENCHMARK(BM_FirewallRulesOfManyServerPorts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
