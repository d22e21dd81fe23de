#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "linux_test_doc.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Saved(TLinuxConfFile* f, const test::TempDir& dir) {
  EXPECT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
  return FileBytes(dir.path(DevicePathToLocal(f->LinuxPath())));
}

// The whole file of a single port as the device gets it: the default text around the
// block, LF line breaks, no byte-order mark, the stop marker gone.
TEST(StartScriptFiles, OnePortFileByteForByte) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.network1()->fromData();
  test::TempDir dir;
  EXPECT_EQ(Saved(lc.Getfile_network_eth(0), dir),
            "#!/bin/sh\n"
            "#\n"
            "# Brings up the network of the first Ethernet port.\n"
            "#\n"
            "\n"
            "start() {\n"
            "\techo \"Starting network...\"\n"
            "\t/sbin/ip link set lo up\n"
            "# ETH0 BEGIN\n"
            "ip address add dev eth0 local 192.168.0.111/24\n"
            "ip link set eth0 up\n"
            "\n"
            "# additional addresses\n"
            "\n"
            "# VLAN\n"
            "\n"
            "# Routes\n"
            "\n"
            "# ETH0 END\n"
            "\n"
            "}\n"
            "\n"
            "stop() {\n"
            "\techo \"Stopping network...\"\n"
            "\t/sbin/ip address flush dev eth0\n"
            "\t/sbin/ip link set eth0 down\n"
            "}\n"
            "\n"
            "case \"$1\" in\n"
            "\tstart)\n"
            "\t\tstart\n"
            "\t\t;;\n"
            "\tstop)\n"
            "\t\tstop\n"
            "\t\t;;\n"
            "\trestart|reload)\n"
            "\t\tstop\n"
            "\t\tstart\n"
            "\t\t;;\n"
            "\t*)\n"
            "\t\techo \"Usage: $0 {start|stop|restart}\"\n"
            "\t\texit 1\n"
            "\t\t;;\n"
            "esac\n"
            "\n"
            "exit $?\n");
}

// Three ports, a bridge with a VLAN, a virtual interface, routes, 1:1 NAT and policy routing.
struct Busy : test::LinuxDevice {
  Busy() : LinuxDevice("VU6E") {
    TLinuxConf_Network_ethBrX* b = n.br().Items(0);
    b->enabled = true;
    b->Setinterfaces(Lines({"eth1", "eth2"}));
    b->SetipAndMask("10.10.0.1/24");
    b->stp.enabled = true;
    b->vlan()->Add(3, "10.3.0.1", 24);
    n.eth().Items(0)->aip()->Add(1, "192.168.10.1", 24);
    n.vif().Add(0, "10.9.0.1", 30);
    n.Setgwip("192.168.0.1");
    TNameValueStrings routes;
    routes.SetValues("10.10.0.254", "10.20.0.0/16");
    n.Setroutes(routes);
    TNameValueStrings nat;
    nat.SetValues("192.168.0.10", "203.0.113.5");
    n.Setnat1to1(nat);
    n.splitAccess = true;
    n.SetwanInterfaces(Lines({"eth0", "br0"}));
    b->Setgateway("10.10.0.254");
  }
};

TEST(StartScriptFiles, WritingTwiceGivesTheSameFiles) {
  Busy t;
  t.n.fromData();
  test::TempDir a, b;
  L first;
  for (int i = 0; i < 3; ++i) first.push_back(Saved(t.lc.Getfile_network_eth(i), a));
  // Again from the model, and after reading the scripts back.
  t.n.fromData();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Saved(t.lc.Getfile_network_eth(i), b), first[i]) << i;
  t.n.toData();
  t.n.fromData();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Saved(t.lc.Getfile_network_eth(i), b), first[i]) << i;
  // Both policy tables are there, in writing order: the first port, then the bridge.
  EXPECT_NE(first[0].find("ip rule add from 192.168.0.111 table T1\n"), std::string::npos);
  EXPECT_NE(first[0].find("ip rule add from 10.10.0.1 table T2\n"), std::string::npos);
  EXPECT_NE(first[0].find("ip route add default via 10.10.0.254 table T2\n"), std::string::npos);
}

TEST(StartScriptFiles, ScriptsPassShellcheck) {
  ASSERT_TRUE(test::ToolOnPath("shellcheck")) << "shellcheck is installed by scripts/deps";
  Busy t;
  t.n.fromData();
  test::TempDir dir;
  for (int i = 0; i < 3; ++i) {
    TLinuxConfFile* f = t.lc.Getfile_network_eth(i);
    ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
    const test::TToolRun r = test::RunTool({"shellcheck", "-s", "sh", dir.path(DevicePathToLocal(f->LinuxPath()))}, true);
    EXPECT_EQ(r.exitCode, 0) << f->LinuxPath() << ": " << r.output;
  }
}

// Every value the writer puts into a start script is refused by its setter when it is no
// interface name, address, network or plain command: nothing else reaches a script line.
TEST(StartScriptFiles, HostileValuesAreRefusedBeforeAScriptIsWritten) {
  struct Case {
    const char* what;
    std::function<void(Busy&)> set;
  };
  const Case cases[] = {
      {"gateway", [](Busy& t) { t.n.Setgwip("192.168.0.1; reboot"); }},
      {"gateway name", [](Busy& t) { t.n.Setgwip("$(reboot)"); }},
      {"route gateway", [](Busy& t) {
         TNameValueStrings r;
         r.SetValues("192.168.0.1 dev eth0; reboot", "10.0.0.0/8");
         t.n.Setroutes(r);
       }},
      {"route destination", [](Busy& t) {
         TNameValueStrings r;
         r.SetValues("192.168.0.1", "10.0.0.0/8 `reboot`");
         t.n.Setroutes(r);
       }},
      {"1:1 NAT", [](Busy& t) {
         TNameValueStrings r;
         r.SetValues("192.168.0.10", "203.0.113.5;reboot");
         t.n.Setnat1to1(r);
       }},
      {"policy gateway", [](Busy& t) { t.n.eth().Items(0)->Setgateway("192.168.0.1 table main; reboot"); }},
      {"link address", [](Busy& t) { t.n.eth().Items(0)->SetkeepLinkAddr("ip link set eth0 address 02:00:00:00:00:01; reboot"); }},
      {"interface name", [](Busy& t) { t.n.eth().Items(0)->Setifname("eth0;reboot"); }},
      {"WAN interface", [](Busy& t) { t.n.SetwanInterfaces(Lines({"eth0 $(reboot)"})); }},
  };
  for (const Case& c : cases) {
    Busy t;
    EXPECT_THROW(c.set(t), ENetworkValueError) << c.what;
    t.n.fromData();
    for (int i = 0; i < 3; ++i)
      for (const std::string& l : t.lc.Getfile_network_eth(i)->data()) EXPECT_EQ(l.find("reboot"), std::string::npos) << c.what;
  }
  // An address that is no address is not written at all.
  Busy t;
  t.n.eth().Items(0)->SetipAndMask("192.168.0.1;reboot/24");
  t.n.eth().Items(0)->ipAddr = "192.168.0.1;reboot";
  t.n.fromData();
  for (const std::string& l : t.lc.Getfile_network_eth(0)->data()) EXPECT_EQ(l.find("reboot"), std::string::npos) << l;
}

}  // namespace
}  // namespace gw
