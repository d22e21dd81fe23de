// Rules of the TCP/IP settings, the 1:1 NAT table, the interface replacement and the
// static routes, without a window.
#include <gtest/gtest.h>

#include "setup_netSettingsRules.h"

namespace gw {
namespace {

// A LAN value has to lie inside one of the interface networks, and the label names the interface
// whose network holds it.
TEST(NatRules, LanWanAndLabels) {
  const TStrings checks = {"eth0=192.168.1.1/24", "eth1=10.1.0.1/16"};
  struct Case {
    const char* lan;
    bool valid;
    const char* shown;
  } cases[] = {
      {"192.168.1.10", true, "192.168.1.10 (eth0)"},
      {"10.0.0.5", false, "10.0.0.5"},
      {"10.1.2.3", true, "10.1.2.3 (eth1)"},
      {"192.168.1.0/25", true, "192.168.1.0/25 (eth0)"},
      {"192.168.0.0/16", false, "192.168.0.0/16"},
      // Labelled with its interface, yet not a network address.
      {"192.168.1.5/24", false, "192.168.1.5/24 (eth0)"},
      {"", false, ""},
      {"host", false, "host"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NatLanValid(c.lan, checks), c.valid) << c.lan;
    EXPECT_EQ(NatLanDisplay(c.lan, checks), c.shown) << c.lan;
  }
  EXPECT_FALSE(NatLanValid("192.168.1.10", {})) << "without networks no LAN value is accepted";
  // A network passes alone but not in a list with an address. A trailing comma leaves an empty
  // item, which refuses the whole text.
  struct Wan {
    const char* text;
    bool valid;
  } wans[] = {{"1.2.3.4,5.6.7.8", true}, {"1.2.3.0/24", true},     {"1.2.3.4,1.2.4.0/24", false},
              {"", false},              {"1.2.3.4,", false},      {"1.2.3.4;touch x", false}};
  for (const Wan& w : wans) EXPECT_EQ(NatWanValid(w.text), w.valid) << w.text;
}

TEST(ReplaceInterfaceRule, MovesPortsAndDropsTheLine) {
  // Moved ports merge into the target's entry, which is created if absent. Runs of three collapse:
  // "1..2" plus 3 gives "1..3", while 1,3,5 stays a list. An interface replaced by itself keeps
  // its line.
  struct Case {
    const char* list;
    const char* ifname;
    const char* target;
    const char* after;
  } cases[] = {
      {"eth0=1\r\neth0:1=3,5\r\n", "eth0:1", "eth0", "eth0=1,3,5\r\n"},
      {"eth0:1=3,5\r\n", "eth0:1", "eth1", "eth1=3,5\r\n"},
      {"eth0=1\r\neth0:1=3,5\r\n", "eth0:1", "eth0:1", "eth0=1\r\neth0:1=3,5\r\n"},
      {"eth0=1..2\r\nvirtual1=3\r\n", "virtual1", "eth0", "eth0=1..3\r\n"},
  };
  for (const Case& c : cases) {
    // ReplaceInterface changes the list in place, so each case parses its own.
    TNameValueStrings l = UseListFromText(c.list);
    ReplaceInterface(l, c.ifname, c.target);
    EXPECT_EQ(UseListToText(l), c.after) << c.list << " " << c.ifname << " -> " << c.target;
  }
  // Ports come back sorted and the interface name matches in either case; an interface not in the
  // list gives an empty string.
  EXPECT_EQ(UsedPorts(UseListFromText("eth0=5,3,4\r\n"), "ETH0"), "3..5");
  EXPECT_EQ(UsedPorts(UseListFromText("eth0=1\r\n"), "eth1"), "");
}

TEST(GlobalPageRules, LeaseGatewayWanManagers) {
  // Refused text is stored as "1000", but "0" is a valid count and must not be taken for a missing
  // one.
  struct Lease {
    const char* text;
    bool valid;
    const char* stored;
  } leases[] = {{"abc", false, "1000"}, {"0", true, "0"}, {"150", true, "150"}, {"-1", false, "1000"}, {"", false, "1000"}};
  for (const Lease& l : leases) {
    EXPECT_EQ(LeaseCountValid(l.text), l.valid) << l.text;
    EXPECT_EQ(LeaseCountToStore(l.text), l.stored) << l.text;
  }
  EXPECT_TRUE(GatewayFromDhcp(""));
  EXPECT_TRUE(GatewayFromDhcp("0.0.0.0"));
  EXPECT_FALSE(GatewayFromDhcp("192.168.0.1"));
  EXPECT_EQ(WanText({}), "-");
  EXPECT_EQ(WanText({"eth0", "ppp0"}), "eth0,ppp0");
  // "-" stands for no interface: it stays when alone and is dropped beside real names, whose order
  // is kept and blanks trimmed.
  EXPECT_EQ(WanItems("-"), (std::vector<std::string>{"-"}));
  EXPECT_EQ(WanItems("-, eth1 ,eth0"), (std::vector<std::string>{"eth1", "eth0"}));
  struct Mgr {
    const char* text;
    bool valid;
  } mgrs[] = {{"", true},
              {"10.0.0.1", true},
              {"10.0.0.1/24,192.168.0.0/16", true},
              {"10.0.0.1 ; reboot", false},
              {"10.0.0.1,", false},
              {"$(id)", false}};
  for (const Mgr& m : mgrs) EXPECT_EQ(ManagerListValid(m.text), m.valid) << m.text;
}

TEST(GlobalPageRules, AllowedSerialPorts) {
  // Flags and protocols are indexed from 0, the returned names count from 1: index 0 gives "1" and
  // index 3 gives "4".
  std::vector<bool> set(256);
  set[0] = set[2] = set[3] = set[9] = true;
  // Port 3 (index 2) has a protocol; index 9 is beyond the port count.
  const std::vector<int> protocols = {kNoProtocol, kNoProtocol, 5, kNoProtocol, kNoProtocol};
  EXPECT_EQ(AllowedSerialPorts(set, 5, protocols), (std::vector<std::string>{"1", "4"}));
  EXPECT_TRUE(AllowedSerialPorts(set, 0, {}).empty());
}

TEST(StaticRouteRules, GatewaysSubnetsAndChoices) {
  // One gateway outside the interface's network refuses the whole cell, and without a network none
  // is accepted.
  struct Gw {
    const char* cell;
    const char* ifnet;
    bool valid;
  } gws[] = {
      {"192.168.0.1,192.168.0.2", "192.168.0.10/24", true},
      {"192.168.0.1,10.0.0.1", "192.168.0.10/24", false},
      {"192.168.0.1", "", false},
      {"", "192.168.0.10/24", false},
      {"gw.example", "192.168.0.10/24", false},
  };
  for (const Gw& g : gws) EXPECT_EQ(RouteGatewaysValid(g.cell, g.ifnet), g.valid) << g.cell << " in " << g.ifnet;
  struct Sub {
    const char* cell;
    bool valid;
  } subs[] = {{"", true}, {"10.0.0.0/8", true}, {"10.0.0.0/8,172.16.0.0/12", true}, {"10.0.0.1", false},
              {"10.0.0.1/8", false}};
  for (const Sub& s : subs) EXPECT_EQ(RouteSubnetsValid(s.cell), s.valid) << s.cell;
  // Repeated addresses are offered once, in order of first appearance, and text that is no address
  // is skipped.
  EXPECT_EQ(GatewayChoices({" 192.168.0.1,192.168.0.2 ", "text", "192.168.0.1", "", "192.168.0.3, 192.168.0.4"}),
            (std::vector<std::string>{"192.168.0.1", "192.168.0.2", "192.168.0.3"}));
}

}  // namespace
}  // namespace gw
