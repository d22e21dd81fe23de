#include <gtest/gtest.h>

#include <algorithm>

#include "gw_text.h"
#include "linux_test_doc.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

struct Vu6e : test::LinuxDevice {
  Vu6e() : LinuxDevice("VU6E") {}
};

// With split access on two WAN ports, the first port's table names the second port's
// network while that port is still down (its own script runs later), so the route is
// refused and table T1 sends replies to that LAN out of the first WAN.
TEST(OutsideStartScripts, PolicyTableOfAnEarlierWanHoldsTheNetworksOfLaterPorts) {
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  Vu6e t;
  t.eth(1)->enabled = true;
  t.eth(2)->enabled = true;
  t.eth(1)->Setgateway("192.168.1.1");
  t.eth(2)->Setgateway("192.168.2.1");
  t.n.splitAccess = true;
  t.n.SetwanInterfaces(Lines({"eth1", "eth2"}));
  t.n.fromData();
  test::TempDir dir;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.lc.Getfile_network_eth(i)->SaveAsLinuxFileD(dir.folder()));
  const test::TToolRun r = test::RunScriptsInNamespace(t.lc, 3, dir, "", "ip route show table all\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* expected : {"192.168.2.0/24 dev eth2 table T1", "192.168.1.0/24 dev eth1 table T2",
                               "192.168.0.0/24 dev eth0 table T1"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

// A LAN port between two WAN ports: both tables hold every local network, each route
// taken by the kernel when its script runs.
TEST(OutsideStartScripts, PolicyTablesHoldALanPortBetweenTwoWanPorts) {
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  Vu6e t;
  t.eth(1)->enabled = true;
  t.eth(2)->enabled = true;
  t.eth(0)->Setgateway("192.168.0.1");
  t.eth(2)->Setgateway("192.168.2.1");
  t.n.splitAccess = true;
  t.n.SetwanInterfaces(Lines({"eth0", "eth2"}));
  t.n.fromData();
  test::TempDir dir;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.lc.Getfile_network_eth(i)->SaveAsLinuxFileD(dir.folder()));
  const test::TToolRun r = test::RunScriptsInNamespace(t.lc, 3, dir, "", "ip route show table all\n");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* expected : {"192.168.1.0/24 dev eth1 table T1", "192.168.2.0/24 dev eth2 table T1",
                               "192.168.0.0/24 dev eth0 table T2", "192.168.1.0/24 dev eth1 table T2",
                               "default via 192.168.0.1 dev eth0 table T1", "default via 192.168.2.1 dev eth2 table T2"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

// A port's address line that the reader cannot take (quoted as a person writes it for the
// shell, or with a command in it) must leave the port's address as it was, or as dash reads
// it; today the broken text becomes the port's address and the next write gives the port
// no address line at all, so the device comes up unreachable on it.
TEST(OutsideStartScripts, AnAddressLineTheReaderCannotTakeKeepsThePortsAddress) {
  struct Case {
    const char* line;
    const char* dashReads;
  };
  for (const Case& c : {Case{"ip address add dev eth0 local \"192.168.0.10/24\"", "192.168.0.10"},
                        Case{"ip address add dev eth0 local '192.168.0.10'/24", "192.168.0.10"},
                        Case{"ip address add dev eth0 local 192.168.0.1$(reboot)/24", "192.168.0.111"}}) {
    Vu6e t;
    TLinuxConfFile* f = t.lc.Getfile_network_eth(0);
    TStrings text = f->data();
    bool replaced = false;
    for (std::string& l : text)
      if (l == "ip address add dev eth0 local 192.168.0.111/24") {
        l = c.line;
        replaced = true;
      }
    ASSERT_TRUE(replaced);
    f->Setdata(text);
    t.lc.fromFiles();
    const std::string addr = t.eth(0)->ipAddr;
    EXPECT_TRUE(addr == "192.168.0.111" || addr == c.dashReads) << c.line << " -> " << addr;
    // An address that is not taken is reported with its line.
    const TStrings& p = t.lc.problems();
    if (addr != c.dashReads) {
      EXPECT_TRUE(std::any_of(p.begin(), p.end(), [&](const std::string& s) { return s.find(c.line) != std::string::npos; }))
          << c.line << ::testing::PrintToString(p);
    }
    t.n.fromData();
    const TStrings& out = f->data();
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) {
      return l.starts_with("ip address add dev eth0 local 192.168.0.");
    })) << c.line << "\n" << f->content();
  }
}

// The address word as dash hands it to ip: quotes removed, taken with its prefix; a word
// dash would expand, glob or run, or one without a prefix, keeps the address and is named.
TEST(OutsideStartScripts, TheReaderTakesTheAddressWordAsDashReadsIt) {
  struct Case {
    const char* local;
    const char* address;  // the port's address and prefix afterwards
    bool warned;
  };
  for (const Case& c : {Case{"\"10.1.2.3\"/16", "10.1.2.3/16", false}, Case{"'10.1.2.3/16'", "10.1.2.3/16", false},
                        Case{"10.1.2.3/16", "10.1.2.3/16", false}, Case{"$ADDR/24", "192.168.0.111/24", true},
                        Case{"\"10.1.2.3$(reboot)/16\"", "192.168.0.111/24", true},
                        Case{"`reboot`10.1.2.3/16", "192.168.0.111/24", true}, Case{"10.1.2.*/16", "192.168.0.111/24", true},
                        Case{"10.1.2.3\\/16", "192.168.0.111/24", true}, Case{"'10.1.2.3/16", "192.168.0.111/24", true},
                        Case{"10.1.2.3", "192.168.0.111/24", true}, Case{"10.1.2.3/33", "192.168.0.111/24", true},
                        Case{"10.1.2.300/16", "192.168.0.111/24", true}}) {
    Vu6e t;
    TLinuxConfFile* f = t.lc.Getfile_network_eth(0);
    TStrings text = f->data();
    const std::string line = std::string("ip address add dev eth0 local ") + c.local;
    for (std::string& l : text)
      if (l == "ip address add dev eth0 local 192.168.0.111/24") l = line;
    f->Setdata(text);
    t.lc.fromFiles();
    EXPECT_EQ(t.eth(0)->ipAndMask(), c.address) << line;
    const TStrings& p = t.lc.problems();
    EXPECT_EQ(std::any_of(p.begin(), p.end(), [&](const std::string& s) { return s.find(line) != std::string::npos; }), c.warned)
        << line << ::testing::PrintToString(p);
  }
}

}  // namespace
}  // namespace gw
