// The firewall rules of a document with many server ports: each port gives its limit and
// accept lines once. The rules are made at 1,000 and at 8,000 ports in the same iteration;
// both processor times and their ratio ("growth") are printed: about 8 for work that grows
// with the ports, about 64 for work that grows with their square.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench_growth.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Firewall.h"
#include "setup_productConfSettings.h"

namespace {

using namespace gw;
using namespace gw::bench;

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

void BM_FirewallRulesOfManyServerPorts(benchmark::State& state) { Growth(state, kSmall, kLarge, Rules); }
BENCHMARK(BM_FirewallRulesOfManyServerPorts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
