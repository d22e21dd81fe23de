// Long lists of the Linux side: L2TP dial-in users with their secrets and routes, static
// routes and hosts lines of the network model, WireGuard peers. Each benchmark runs its
// work at 1,000 and at 10,000 entries in the same iteration and prints both processor
// times and their ratio ("growth"): about 10 for work that grows with the list, about 100
// for work that grows with its square.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench_growth.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_NetIf.h"
#include "setup_wireguard.h"

namespace {

using namespace gw;
using namespace gw::bench;

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;

std::string Dotted(int a, int b, int c, int d) {
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

// The i-th address of 10.1.0.0/16 above .1.
std::string Host(int i) { return Dotted(10, 1, (i + 2) / 256, (i + 2) % 256); }

// The server with n users, each with a fixed address and a route: the dialog's step that
// writes the files, then the step that reads them back.
void BM_L2TPUsersWriteAndRead(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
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
  Growth(state, kSmall, kLarge, [](int n) {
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
  Growth(state, kSmall, kLarge, [](int n) {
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

// n lines of the hosts file: given to the model, written and read back.
void BM_NetworkStaticHostsWriteAndRead(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    TLinuxConf_Network1& net = *lc.network1();
    TStrings hosts;
    for (int i = 0; i < n; ++i) hosts.push_back(Host(i) + " host" + std::to_string(i));
    const double t = Timed([&] {
      net.Setstatichosts(hosts);
      net.fromData();
      net.toData();
    });
    if (net.statichosts().size() < static_cast<std::size_t>(n)) throw std::runtime_error("the hosts did not come back");
    return t;
  });
}
BENCHMARK(BM_NetworkStaticHostsWriteAndRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// A resolv.conf of n name server lines, each with a comment: read, written back.
void BM_NetworkResolverReadAndWrite(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    TLinuxConf_Network1& net = *lc.network1();
    TStrings lines;
    for (int i = 0; i < n; ++i) lines.push_back("nameserver " + Host(i) + " # site " + std::to_string(i));
    net.file_resolv_conf->Setdata(lines);
    const double t = Timed([&] {
      net.toData();
      net.fromData();
    });
    if (net.file_resolv_conf->data() != lines) throw std::runtime_error("resolv.conf did not come back as it was");
    return t;
  });
}
BENCHMARK(BM_NetworkResolverReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

// A WireGuard interface with n peers: its text parsed, then generated.
void BM_WireGuardPeersParseAndWrite(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TStrings text{"[Interface]", "PrivateKey = " + std::string(43, 'A') + "=", "ListenPort = 51820"};
    for (int i = 0; i < n; ++i) {
      std::string key = std::to_string(i);
      key = std::string(43 - key.size(), 'B') + key + "=";
      text.insert(text.end(), {"", "[Peer]", "PublicKey = " + key, "AllowedIPs = " + Host(i) + "/32"});
    }
    TWGINIConf conf;
    TStrings out;
    const double t = Timed([&] {
      conf.LoadFromStl(text);
      conf.SaveToStl(out);
    });
    if (conf.PeerList().Count() != n) throw std::runtime_error("the peers did not come back");
    return t;
  });
}
BENCHMARK(BM_WireGuardPeersParseAndWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
