// Long lists of the Linux side: L2TP dial-in users with their secrets and routes, and
// static routes of the network model. Each benchmark runs its work at 1,000 and at
// 10,000 entries in the same iteration and prints both times and their ratio ("growth"):
// about 10 for work that grows with the list, about 100 for work that grows with its
// square.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_NetIf.h"

namespace {

using namespace gw;

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;

std::string Dotted(int a, int b, int c, int d) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

// The i-th address of 10.1.0.0/16 above .1.
std::string Host(int i) { return Dotted(10, 1, (i + 2) / 256, (i + 2) % 256); }

// Runs one size: set-up is not timed, the work is; seconds.
using TSized = std::function<double(int)>;

double Timed(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Growth(benchmark::State& state, const TSized& run) {
  double small = 0;
  double large = 0;
  run(kSmall);  // first-use costs (default texts, allocator) out of the figures
  for (auto _ : state) {
    small += run(kSmall);
    large += run(kLarge);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ms_1000"] = small / n * 1e3;
  state.counters["ms_10000"] = large / n * 1e3;
  state.counters["growth"] = small > 0 ? large / small : 0;
}

// The server with n users, each with a fixed address and a route: the dialog's step that
// writes the files, then the step that reads them back.
void BM_L2TPUsersWriteAndRead(benchmark::State& state) {
  Growth(state, [](int n) {
    TLinuxConf_L2TP l2tp;
    TLinuxConf_L2TP_LNS& lns = l2tp.lns();
    lns.enabled = true;
    lns.localIP = "10.1.0.1";
    lns.remoteIPRange = "10.2.0.1-10.2.0.200";
    for (int i = 0; i < n; ++i) {
      const std::string ip = Host(i);
      lns.chap_entries.push_back("user" + std::to_string(i) + " * \"secret" + std::to_string(i) + "\" " + ip);
      lns.routes.push_back(ip + "=" + Dotted(172, 16 + i / 65536, (i / 256) % 256, i % 256) + "/32");
    }
    const double t = Timed([&] {
      l2tp.fromData();
      l2tp.toData();
    });
    if (static_cast<int>(lns.chap_entries.size()) != n || static_cast<int>(lns.routes.size()) != n)
      throw std::runtime_error("the users did not come back");
    return t;
  });
}
BENCHMARK(BM_L2TPUsersWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// n static routes, each through its own gateway in the port's network: the list built
// entry by entry as a dialog does and given to the model, then the start scripts
// written and read back.
void BM_NetworkRoutesSetWriteAndRead(benchmark::State& state) {
  Growth(state, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    TLinuxConf_Network1& net = *lc.network1();
    net.eth().Items(0)->SetipAndMask("10.1.0.1/16");
    const double t = Timed([&] {
      TNameValueStrings routes;
      for (int i = 0; i < n; ++i) routes.SetValues(Host(i), Dotted(172, 16 + i / 65536, (i / 256) % 256, i % 256) + "/32");
      net.Setroutes(routes);
      net.fromData();
      net.toData();
    });
    if (net.routes().Count() != n) throw std::runtime_error("the routes did not come back");
    return t;
  });
}
BENCHMARK(BM_NetworkRoutesSetWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// n destinations through one gateway: its value grows with every route read.
void BM_NetworkRoutesThroughOneGateway(benchmark::State& state) {
  Growth(state, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    TLinuxConf_Network1& net = *lc.network1();
    net.eth().Items(0)->SetipAndMask("10.1.0.1/16");
    std::string destinations;
    for (int i = 0; i < n; ++i) {
      if (i) destinations += ",";
      destinations += Dotted(172, 16 + i / 65536, (i / 256) % 256, i % 256) + "/32";
    }
    TNameValueStrings routes;
    routes.SetValues("10.1.0.254", destinations);
    const double t = Timed([&] {
      net.Setroutes(routes);
      net.fromData();
      net.toData();
    });
    if (net.routes().Values("10.1.0.254") != destinations) throw std::runtime_error("the routes did not come back");
    return t;
  });
}
BENCHMARK(BM_NetworkRoutesThroughOneGateway)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
