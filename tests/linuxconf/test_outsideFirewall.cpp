#include <gtest/gtest.h>

#include <algorithm>

#include "gw_text.h"
#include "firewall_fixture.h"

namespace gw {
namespace {

using test::Fw;
using test::Has;
using test::Lines;
using L = std::vector<std::string>;

// Runs the rules with the real iptables in a fresh network namespace; the output of
// every failing line, empty when all were taken.
std::string IptablesErrors(const L& rules) {
  const std::string ipt = test::FindTool("iptables");
  test::TempDir dir;
  std::string script = "ip link set lo up\n";
  for (std::string l : rules) {
    l = StringReplaceAll(l, "/usr/sbin/iptables", ipt);
    l = StringReplaceAll(l, "/bin/echo 1 > /proc/sys/net/ipv4/conf/all/proxy_arp", "true");
    const std::string t = Trim(l);
    if (t.empty() || t.starts_with("#")) continue;
    script += t + " || echo \"FAILED: " + StringReplaceAll(t, "\"", "'") + "\"\n";
  }
  dir.write("fw.sh", script);
  const test::TToolRun run = test::RunTool({"unshare", "-n", "dash", dir.path("fw.sh")}, true);
  return run.output;
}

bool Skips(std::string& why) {
  why = test::NetnsUnavailable();
  if (why.empty() && test::FindTool("iptables").empty()) why = "iptables is not installed";
  return !why.empty();
}

// Every "-i NAME" or "-o NAME" of a rule: what the kernel will compare with its interfaces.
L NamedInterfaces(const L& rules) {
  L names;
  for (const std::string& l : rules) {
    const TStrings w = SplitString(Trim(l), " ");
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
      if (w[i] == "-i" || w[i] == "-o") names.push_back(w[i + 1]);
  }
  return names;
}

// A 1:1 entry that maps a network onto one address (or one address onto a network) has no
// DNAT/SNAT form iptables takes: it must be left out with a warning, not written as a
// rule the device refuses at boot.
TEST(OutsideFirewall, OneToOneNatBetweenAddressAndNetworkRunsWithoutIptablesError) {
  std::string why;
  if (Skips(why)) GTEST_SKIP() << why;
  struct Case {
    const char* inside;
    const char* outside;
  };
  for (const Case& c : {Case{"10.1.0.0/24", "192.0.2.5"}, Case{"10.2.0.5", "192.0.3.0/24"}}) {
    Fw t;
    t.eth(1)->enabled = true;
    t.n.SetwanInterfaces(Lines({"eth1"}));
    t.lc.enableNAT = true;
    TNameValueStrings nat;
    nat.SetValues(c.inside, c.outside);
    t.n.Setnat1to1(nat);
    const L r = t.rules();
    EXPECT_EQ(IptablesErrors(r).find("FAILED"), std::string::npos) << c.inside << " " << c.outside << "\n"
                                                                   << IptablesErrors(r);
    EXPECT_TRUE(t.warned(c.inside) && t.warned(c.outside)) << ::testing::PrintToString(t.problems);
  }
}

// Aliases and IPsec names are no kernel interfaces: "-i br0:1" or "-i ipsec0:br0.3" never
// matches a packet (and a name past 15 characters stops iptables), so SSH or the server is
// unreachable there. A rule names a real interface, or the name is refused with a warning.
TEST(OutsideFirewall, RulesNameOnlyInterfacesTheKernelHas) {
  struct Case {
    const char* ssh;
    const char* ports;
  };
  for (const Case& c : {Case{"br0:1", "br0:1;5;;502;ModBus;\n"}, Case{"ipsec0:br0.3", ""},
                        Case{"ipsec0:10.1.0.0/24", ""}}) {
    Fw t;
    TLinuxConf_Network_ethBrX* b = t.n.br().Items(0);
    t.eth(1)->enabled = true;
    t.eth(2)->enabled = true;
    b->enabled = true;
    b->Setinterfaces(Lines({"eth1", "eth2"}));
    b->SetipAndMask("10.10.0.1/24");
    b->aip()->Add(1, "10.11.0.1", 24);
    b->vlan()->Add(3, "10.3.0.1", 24);
    TLinuxConf_IPsecSS_Item* tunnel = t.lc.ipsec()->IPsecList.AddNew();
    tunnel->ipsec_enabled = true;
    tunnel->ph2SP_net().SetValue("br0.3", "10.50.0.0/24");
    t.n.SetsshInterface(Lines({c.ssh}));
    t.doc.ports = c.ports;
    const L r = t.rules();
    for (const std::string& name : NamedInterfaces(r))
      EXPECT_TRUE(name.find(':') == std::string::npos && name.size() <= 15) << c.ssh << ": -i " << name;
    if (std::string(c.ssh) == "br0:1") {
      // The alias's address on the bridge it belongs to.
      for (const char* port : {"22", "502"})
        EXPECT_TRUE(Has(r, "    /usr/sbin/iptables -t filter -A INPUT -i br0 -s 10.11.0.0/24 -d 10.11.0.1 -p tcp --dport " +
                               std::string(port) + " --sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT"))
            << port << "\n" << LinesToText(r, "\n");
    } else {
      EXPECT_TRUE(t.warned(c.ssh)) << ::testing::PrintToString(t.problems);
    }
  }
}

// A server that every address on a WAN may reach is warned about whichever way it is said:
// on the modem's ppp0, with the client 0.0.0.0/0, or bound to every interface.
TEST(OutsideFirewall, ServerOpenToEveryClientOnAnyWanIsWarnedAbout) {
  struct Case {
    const char* wan;
    const char* ports;
  };
  for (const Case& c : {Case{"ppp0", "ppp0;5;;502;ModBus;\n"}, Case{"eth1", "eth1;5;0.0.0.0/0;502;ModBus;\n"},
                        Case{"eth1", "any;5;;502;ModBus;\n"}}) {
    Fw t;
    t.eth(1)->enabled = true;
    t.doc.gprs = true;
    t.n.SetwanInterfaces(Lines({c.wan}));
    t.doc.ports = c.ports;
    const L r = t.rules();
    ASSERT_TRUE(std::any_of(r.begin(), r.end(), [](const std::string& l) { return l.find("--dport 502 --sport") != std::string::npos; }))
        << c.ports;
    EXPECT_TRUE(t.warned("502")) << c.ports << ::testing::PrintToString(t.problems);
  }
}

// Linux interface names are case-sensitive: "ETH0" names no port, and its rule must not
// stand in for the same service on eth0, which then is never opened.
TEST(OutsideFirewall, UpperCaseInterfaceNameNeitherOpensNorHidesTheRealPort) {
  Fw t;
  t.doc.ports = "ETH0;5;;502;A;\neth0;5;;502;B;\n";
  const L r = t.rules();
  EXPECT_TRUE(Has(r, "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport "
                     "502 --sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT"))
      << LinesToText(r, "\n");
  for (const std::string& name : NamedInterfaces(r)) EXPECT_NE(name, "ETH0");
  EXPECT_TRUE(t.warned("ETH0")) << ::testing::PrintToString(t.problems);
}

// eth0 at 0.0.0.0 has no address either: SSH stays closed, and the check says why.
TEST(OutsideFirewall, ManagementPortAtZeroAddressIsWarnedAbout) {
  Fw t;
  t.eth(0)->SetipAndMask("0.0.0.0/24");
  const L r = t.rules();
  for (const std::string& l : r) EXPECT_EQ(l.find("--dport 22"), std::string::npos) << l;
  EXPECT_TRUE(t.warned("eth0")) << ::testing::PrintToString(t.problems);
}

// A server bound to a port that is now a bridge member is opened on the bridge, as SSH is,
// or the check names it; today it silently stays closed.
TEST(OutsideFirewall, ServerOnABridgeMemberIsOpenedOnTheBridgeOrWarnedAbout) {
  Fw t;
  TLinuxConf_Network_ethBrX* b = t.n.br().Items(0);
  t.eth(1)->enabled = true;
  b->enabled = true;
  b->Setinterfaces(Lines({"eth0", "eth1"}));
  b->SetipAndMask("10.10.0.1/24");
  t.doc.ports = "eth0;5;;502;ModBus;\n";
  const L r = t.rules();
  const bool opened = Has(r, "    /usr/sbin/iptables -t filter -A INPUT -i br0 -s 10.10.0.0/24 -d 10.10.0.1 -p tcp --dport 502 "
                             "--sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT");
  EXPECT_TRUE(opened || t.warned("502")) << LinesToText(r, "\n") << ::testing::PrintToString(t.problems);
  // Opened on the bridge, and the check says where.
  EXPECT_TRUE(opened && t.warned("is opened on br0")) << LinesToText(r, "\n") << ::testing::PrintToString(t.problems);
  for (const std::string& name : NamedInterfaces(r)) EXPECT_NE(name, "eth0");
}

// The WireGuard rule names no interface (the name is only in its comment), so a tunnel
// name the WireGuard model and wg-quick take must not keep its port closed.
TEST(OutsideFirewall, WireGuardPortOpensForEveryNameTheTunnelModelTakes) {
  for (const char* name : {"office=vpn", "wg+1", "a_b=c+d.e"}) {
    Fw t;
    TLinuxConf_WG_Conf* f = t.lc.wg()->List().AddWG(name);
    f->Setdata(Lines({"[Interface]", "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=", "Address = 10.0.0.1/24",
                      "ListenPort = 51820"}));
    t.lc.wg()->toData();
    ASSERT_EQ(f->port(), "51820") << name;
    EXPECT_TRUE(Has(t.rules(), "    /usr/sbin/iptables -t filter -A INPUT -p udp --dport 51820 -m conntrack --ctstate NEW -j ACCEPT"))
        << name << ::testing::PrintToString(t.problems);
  }
}

// A bridge of one member is not set up by the start scripts (its port is written as a
// plain port): rules on br0 match nothing, and the SSH and server bound to it are closed
// without a word. No rule names it, and the check says why.
TEST(OutsideFirewall, ABridgeTheStartScriptsDoNotWriteGetsNoRules) {
  Fw t;
  TLinuxConf_Network_ethBrX* b = t.n.br().Items(0);
  t.eth(1)->enabled = true;
  b->enabled = true;
  b->Setinterfaces(Lines({"eth1"}));
  b->SetipAndMask("10.10.0.1/24");
  t.n.SetsshInterface(Lines({"br0"}));
  t.doc.ports = "br0;5;;503;X;\n";
  const L r = t.rules();
  t.n.fromData();
  for (int i = 0; i < 2; ++i)
    for (const std::string& l : t.lc.Getfile_network_eth(i)->data()) ASSERT_EQ(l.find("br0"), std::string::npos) << l;
  for (const std::string& name : NamedInterfaces(r)) EXPECT_NE(name, "br0");
  EXPECT_TRUE(t.warned("br0")) << ::testing::PrintToString(t.problems);
}

// In subnet topology the second word of "ifconfig" is the tunnel's netmask, not a peer:
// "-s 255.255.255.0" lets no manager reach SSH or the server on the tunnel. The tunnel's
// network (10.8.0.0/24) is the source, or the rule is left out with a warning.
TEST(OutsideFirewall, OpenVpnSubnetTopologyNetmaskIsNoSourceAddress) {
  Fw t;
  TLinuxConf_VPN* v = t.lc.VPNList().AddVPN(0, &t.doc);
  v->conf()->Setdata(Lines({"client", "dev tun0", "topology subnet", "remote 203.0.113.1 1194", "ifconfig 10.8.0.2 255.255.255.0"}));
  v->toData();
  t.n.SetsshInterface(Lines({"tun0"}));
  t.doc.ports = "tun0;5;;502;ModBus;\n";
  const L r = t.rules();
  for (const std::string& l : r) EXPECT_EQ(l.find("-s 255.255.255.0 "), std::string::npos) << l;
  EXPECT_TRUE(Has(r, "    /usr/sbin/iptables -t filter -A INPUT -i tun0 -s 10.8.0.0/24 -d 10.8.0.2 -p tcp --dport 22 --sport "
                     "1024:65535 -m conntrack --ctstate NEW -j ACCEPT") ||
              t.warned("tun0"))
      << LinesToText(r, "\n");
}

}  // namespace
}  // namespace gw
