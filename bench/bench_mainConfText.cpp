// The device main configuration text with long interface lists: n WAN interfaces and n
// management interfaces, each with its access networks. Each benchmark runs its work at
// 1,000 and at 10,000 names in the same iteration and prints both processor times and
// their ratio ("growth"): about 10 for work that grows with the list, about 100 for work
// that grows with its square.
#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "bench_growth.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"

namespace {

using namespace gw;
using namespace gw::bench;

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;

// A text naming n WAN interfaces and n management interfaces with their access keys,
// given in reverse order so that the WAN list has to be sorted.
TStrings LongText(int n) {
  TStrings wans, ssh;
  TStrings lines{"Firewall.mode=automatic"};
  for (int i = n - 1; i >= 0; --i) {
    wans.push_back("ppp" + std::to_string(i));
    ssh.push_back("tun" + std::to_string(i));
    lines.push_back("Firewall.ManagementInterface.tun" + std::to_string(i) + ".access=10." + std::to_string(i / 256 % 256) +
                    "." + std::to_string(i % 256) + ".0/24");
  }
  lines.push_back("WAN.Interfaces=" + JoinStrings(wans, ","));
  lines.push_back("Firewall.ManagementInterface=" + JoinStrings(ssh, ","));
  return lines;
}

void BM_MainTextReadLongLists(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    lc.file_zxt_conf_txt->Setdata(LongText(n));
    const double t = Timed([&] { lc.fromZXTConfFile(); });
    const TLinuxConf_Network1& net = *lc.network1();
    if (static_cast<int>(net.wanInterfaces().size()) != n || static_cast<int>(net.sshInterface().size()) != n ||
        net.sshManagerNetIP_NVPL().Count() != n)
      throw std::runtime_error("the lists did not come in");
    return t;
  });
}
BENCHMARK(BM_MainTextReadLongLists)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MainTextWriteLongLists(benchmark::State& state) {
  Growth(state, kSmall, kLarge, [](int n) {
    TLinuxConf lc(nullptr);
    lc.loadDefaults();
    lc.file_zxt_conf_txt->Setdata(LongText(n));
    lc.fromZXTConfFile();
    const double t = Timed([&] { lc.genFileZXT(); });
    // The head, the WAN and firewall keys, and one access key per management interface.
    if (static_cast<int>(lc.file_zxt_conf_txt->data().size()) < n + 10) throw std::runtime_error("keys are missing");
    return t;
  });
}
BENCHMARK(BM_MainTextWriteLongLists)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
