/*
 * Checks the text helpers for start scripts and then the network model that writes and reads those
 * scripts. The model tests set up a device, change its model and call fromData(), which turns the
 * model into script lines, or edit script lines and call toData(), which turns them back into the
 * model. One script belongs to one port; the first port's script also creates bridges and virtual
 * interfaces, and the scripts of later ports rely on that. Refused input shows up either as
 * ENetworkValueError, from a setter or from fromData(), or as an entry in problems() after a read.
 * The last two run tests execute the saved scripts in a network namespace and are skipped where
 * the machine cannot do that.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

// The generated part of a start script: the start function's lines after its own ones.
L StartBlock(const TLinuxConfFile* f) {
  const L& d = f->data();
  L r;
  std::size_t i = 0;
  while (i < d.size() && d[i].find("Starting network") == std::string::npos) ++i;
  // Steps over the "Starting network" line itself. If no line holds that text, i ends one past
  // d.size(), the two bounds tests below fail and the result is empty rather than an access out of
  // range.
  ++i;
  // The loopback line is one of the function's own lines and need not be there, so it is skipped
  // only if it comes directly after the start message.
  if (i < d.size() && d[i].find("ip link set lo up") != std::string::npos) ++i;
  // Only a line that is exactly "}" ends the block, and it is not part of the result. An indented
  // brace or one with more text after it would be collected like other lines.
  for (; i < d.size() && d[i] != "}"; ++i) r.push_back(d[i]);
  return r;
}

bool Has(const L& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

TEST(StartScriptText, ReplacingMarkedRanges) {
  // The markers are written in mixed case while the name passed is "ETH0", so the search has to
  // ignore case. The expected results also show that both marker lines go away with the range: a
  // caller that wants them kept must pass them among the new lines.
  const L text = Lines({"a", "# eth0 begin", "old", "# ETH0 END", "b"});
  struct Case {
    L lines;
    bool replaced;
    L expected;
  };
  const Case cases[] = {
      {Lines({"x", "y", "z"}), true, Lines({"a", "x", "y", "z", "b"})},
      {Lines({}), true, Lines({"a", "b"})},
  };
  for (const Case& c : cases) {
    // Works on a copy because ReplaceNamedBlock changes its argument, and the next case needs the
    // markers again.
    L t = text;
    EXPECT_EQ(ReplaceNamedBlock(t, c.lines, "ETH0"), c.replaced);
    EXPECT_EQ(t, c.expected);
  }
  // An end before its beginning, a beginning without an end and a block of another name are no
  // range at all. The call must then report false and leave the text as it was, since replacing up
  // to a guessed end would drop unrelated lines.
  for (const L& broken : {Lines({"# ETH0 END", "# ETH0 BEGIN"}), Lines({"# ETH0 BEGIN"}), Lines({"# ETH1 BEGIN", "# ETH1 END"})}) {
    L t = broken;
    EXPECT_FALSE(ReplaceNamedBlock(t, Lines({"x"}), "ETH0"));
    EXPECT_EQ(t, broken);
  }
  // Two lines match the marker when case is ignored. One call replaces the first match only, so
  // "#stopconfig" turns into s1 and s2 while "#STOPCONFIG" stays for the second call, which
  // removes it by passing no lines. The third call finds no marker and returns false. The plain
  // "stop" line is never touched.
  L t = Lines({"stop", "#stopconfig", "#STOPCONFIG", "end"});
  EXPECT_TRUE(ReplaceMarkerLine(t, Lines({"s1", "s2"}), "#STOPCONFIG"));
  EXPECT_EQ(t, Lines({"stop", "s1", "s2", "#STOPCONFIG", "end"}));
  EXPECT_TRUE(ReplaceMarkerLine(t, {}, "#STOPCONFIG"));
  EXPECT_EQ(t, Lines({"stop", "s1", "s2", "end"}));
  EXPECT_FALSE(ReplaceMarkerLine(t, {}, "#STOPCONFIG"));
}

TEST(StartScriptText, CollectingCommands) {
  // Covers the ways a command can be laid out: blanks around it, "ip" as an argument of another
  // command, a command spread over several lines by backslashes, and a backslash on the last line
  // with nothing to follow.
  const L source = Lines({"  ip link set eth0 up  ", "echo ip", "ip route add 10.0.0.0/8 \\", "   via 10.0.0.1 \\",
                          "dev eth0", "ipsec start", "brctl addif br0 \\", "eth1", "ip a \\"});
  L r;
  CollectIpLines(source, r);
  // Three source lines become one route command, joined by single blanks with the indentation
  // removed. "echo ip" is left out because the line must start with the command, yet "ipsec start"
  // is taken, so the match is on the leading letters and not on a whole word. The final "ip a"
  // loses its dangling backslash.
  EXPECT_EQ(r, Lines({"ip link set eth0 up", "ip route add 10.0.0.0/8 via 10.0.0.1 dev eth0", "ipsec start", "ip a"}));
  // r still holds the four ip lines here. The expected single line shows that the function
  // replaces the content of its output argument and does not append to it.
  CollectBrctlLines(source, r);
  EXPECT_EQ(r, Lines({"brctl addif br0 eth1"}));
}

TEST(StartScripts, OnePortBlock) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  TLinuxConf_Network1& n = *lc.network1();
  // The expected script text below is built on this default address, so a changed default stops
  // the test here instead of showing up as a confusing difference in the block.
  ASSERT_EQ(n.eth().Items(0)->ipAndMask(), "192.168.0.111/24");
  n.fromData();
  EXPECT_EQ(StartBlock(lc.Getfile_network_eth(0)),
            Lines({"# ETH0 BEGIN", "ip address add dev eth0 local 192.168.0.111/24", "ip link set eth0 up", "",
                   "# additional addresses", "", "# VLAN", "", "# Routes", "", "# ETH0 END", ""}));
  // Writing again from the default text gives the same file.
  const L once = lc.Getfile_network_eth(0)->data();
  n.fromData();
  EXPECT_EQ(lc.Getfile_network_eth(0)->data(), once);
}

// A VU6e device: three ports and a bridge.
struct Vu6e : test::LinuxDevice {
  Vu6e() : LinuxDevice("VU6E") {}
  // Reads the script's current lines at each call and returns a copy. A result kept in a variable
  // is a snapshot and does not follow a later fromData().
  L block(int i) { return StartBlock(lc.Getfile_network_eth(i)); }
};

TEST(StartScripts, BridgeOverTwoPorts) {
  Vu6e t;
  t.br()->enabled = true;
  // Two members are the least a bridge needs to be written at all; with one, the ports stay
  // ordinary ones.
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->SetipAndMask("10.10.0.1/24");
  t.br()->stp.enabled = true;
  t.br()->stp.priority = 4096;
  // A VLAN on the bridge turns into a bridge of its own, br0.7, and into one VLAN link on each
  // member port, such as eth2.7, which joins br0.7.
  t.br()->vlan()->Add(7, "10.7.0.1", 24);
  t.n.fromData();
  const L b0 = t.block(0);
  // The forward delay 15, hello time 2 and maximum age 20 were not set above; they are the model's
  // defaults, written because STP is on. br0.7 takes over the STP settings of br0. In the broute
  // table of ebtables, DROP does not discard a frame but has it routed instead of bridged, so
  // frames tagged with id 7 reach eth1.7 and eth2.7 and are not swallowed by br0.
  EXPECT_EQ(b0, Lines({"# ETH0 BEGIN", "ip address add dev eth0 local 192.168.0.111/24", "ip link set eth0 up", "",
                       "# additional addresses", "", "# VLAN", "", "# Routes", "", "# ETH0 END", "", "",
                       "# BR0 BEGIN", "brctl addbr br0", "brctl stp br0 on", "brctl setbridgeprio br0 4096",
                       "brctl setfd br0 15", "brctl sethello br0 2", "brctl setmaxage br0 20",
                       "ip address add dev br0 local 10.10.0.1/24", "ip link set br0 promisc on",
                       "ip link set br0 up", "", "# additional addresses", "", "# VLAN", "brctl addbr br0.7",
                       "brctl stp br0.7 on", "brctl setbridgeprio br0.7 4096", "brctl setfd br0.7 15",
                       "brctl sethello br0.7 2", "brctl setmaxage br0.7 20",
                       "ip address add dev br0.7 local 10.7.0.1/24", "ip link set br0.7 promisc on",
                       "ip link set br0.7 up",
                       "/sbin/ebtables -t broute -A BROUTING -i eth1 -p 0x8100 --vlan-id 7 -j DROP",
                       "/sbin/ebtables -t broute -A BROUTING -i eth2 -p 0x8100 --vlan-id 7 -j DROP", "",
                       "# Routes", "# BR0 END", ""}));
  // A member port has no address line of its own, since the bridge carries the address. It joins
  // br0 in its own script, after its link is up; br0 exists by then because the first port's
  // script, which runs earlier, created it. The VLAN link follows the same order: create eth2.7,
  // bring it up, then add it to br0.7.
  EXPECT_EQ(t.block(2),
            Lines({"# ETH2 BEGIN", "ip link set eth2 up", "# ETH2 END", "", "# BR0 BEGIN", "brctl addif br0 eth2", "",
                   "# VLAN", "ip link add link eth2 name eth2.7 txqueuelen 1000 type vlan id 7",
                   "ip link set eth2.7 up", "brctl addif br0.7 eth2.7", "", "# BR0 END", ""}));

  // The first port as a member: its short block first, the "brctl addif" after the bridge's lines.
  t.br()->Setinterfaces(Lines({"eth0", "eth1"}));
  // The VLAN goes and STP is switched off so that the next expected block shows the other form:
  // "brctl stp br0 off" alone, without priority or timer lines.
  t.br()->vlan()->ClearAndFree();
  t.br()->stp.enabled = false;
  // The value is the whole command line and not just the link address. It is written unchanged,
  // ahead of the line that brings the port up.
  t.eth(0)->SetkeepLinkAddr("ip link set eth0 address 02:00:00:00:00:10");
  t.n.fromData();
  EXPECT_EQ(t.block(0), Lines({"# ETH0 BEGIN", "ip link set eth0 address 02:00:00:00:00:10", "ip link set eth0 up",
                               "# ETH0 END", "", "", "# BR0 BEGIN", "brctl addbr br0", "brctl stp br0 off",
                               "ip address add dev br0 local 10.10.0.1/24", "ip link set br0 promisc on",
                               "ip link set br0 up", "", "# additional addresses", "", "# VLAN", "", "# Routes", "",
                               "brctl addif br0 eth0", "", "# VLAN", "# BR0 END", ""}));

  // Read back: members, STP and the bridge's address come from the scripts.
  t.n.toData();
  EXPECT_TRUE(t.br()->enabled);
  // The two members come from different files: eth0 from the first port's script and eth1 from the
  // second's. The read therefore has to gather members over the scripts and keep the ports' order.
  EXPECT_EQ(t.br()->interfaces(), Lines({"eth0", "eth1"}));
  EXPECT_EQ(t.br()->ipAndMask(), "10.10.0.1/24");
  EXPECT_FALSE(t.br()->stp.enabled);
  EXPECT_EQ(t.eth(0)->keepLinkAddr(), "ip link set eth0 address 02:00:00:00:00:10");
}

TEST(StartScripts, SingleMemberBridgeIsNotWritten) {
  Vu6e t;
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1"}));
  t.br()->SetipAndMask("10.10.0.1/24");
  // The bridge is enabled and has an address, but with eth1 as its only member it is left out of
  // the scripts. The write does not fail over it.
  t.n.fromData();
  for (int i = 0; i < 3; ++i) {
    const L b = t.block(i);
    EXPECT_FALSE(std::any_of(b.begin(), b.end(), [](const std::string& l) { return l.find("br0") != std::string::npos; }));
  }
  // Because no bridge takes the port over, eth1 must keep its own address line; without it the
  // port would come up with no address.
  EXPECT_TRUE(Has(t.block(1), "ip address add dev eth1 local 192.168.1.111/24"));
}

TEST(StartScripts, DefaultRouteForms) {
  struct Case {
    const char* gwip;
    int port;  // whose section holds the default route
    const char* line;
  };
  const Case cases[] = {
      {"192.168.1.1", 1, "ip route add default via 192.168.1.1"},
      {"10.99.0.1", 0, "ip route add default via 10.99.0.1"},  // in no network: the first valid port
      {"eth2", 2, "ip route add default dev eth2"},
      // A gateway named by another interface goes through it ("via ppp0" is no route).
      {"ppp0", 0, "ip route add default dev ppp0"},
  };
  for (const Case& c : cases) {
    Vu6e t;
    t.n.Setgwip(c.gwip);
    t.n.fromData();
    // Checks the other ports too: the default route must stand in exactly one script, as a second
    // "ip route add default" would fail when the scripts run.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Has(t.block(i), c.line), i == c.port) << c.gwip << " port " << i;
    t.n.toData();
    EXPECT_EQ(t.n.gwip(), c.gwip);
  }
}

// The unspecified address stands for no gateway: no default route is written for it, and
// a script line naming it gives none either.
TEST(StartScripts, TheUnspecifiedAddressIsNoGateway) {
  // Searches for the bare word "default" and not for a complete line, so a default route in a
  // policy table is caught as well as one in the main table.
  auto noDefaultRoute = [](Vu6e& t) {
    for (int i = 0; i < 3; ++i)
      for (const std::string& l : t.block(i)) EXPECT_EQ(l.find("default"), std::string::npos) << l;
  };
  for (const char* gw : {"0.0.0.0", ""}) {
    Vu6e t;
    t.n.Setgwip(gw);
    EXPECT_EQ(t.n.gwip(), "") << gw;
    t.n.fromData();
    noDefaultRoute(t);
    t.n.toData();
    EXPECT_EQ(t.n.gwip(), "") << gw;
  }
  // A policy-routing port with such a gateway gets its table without a default route.
  Vu6e p;
  p.n.splitAccess = true;
  p.n.SetwanInterfaces(Lines({"eth2"}));
  p.eth(2)->Setgateway("0.0.0.0");
  EXPECT_EQ(p.eth(2)->gateway(), "");
  p.n.fromData();
  EXPECT_TRUE(Has(p.block(2), "ip rule add from 192.168.2.111 table T1"));
  noDefaultRoute(p);
  // Edited into a script.
  Vu6e e;
  e.n.Setgwip("192.168.1.1");
  e.n.fromData();
  // The edit is made on a copy of the lines and handed back with Setdata. Were the line to be
  // replaced not found, the old gateway would be read again and the final check would fail, so the
  // test cannot pass by accident.
  TStrings lines = e.lc.Getfile_network_eth(1)->data();
  std::replace(lines.begin(), lines.end(), std::string("ip route add default via 192.168.1.1"),
               std::string("ip route add default via 0.0.0.0"));
  e.lc.Getfile_network_eth(1)->Setdata(lines);
  e.n.toData();
  EXPECT_EQ(e.n.gwip(), "");
}

TEST(StartScripts, StaticRoutesAndOneToOneNat) {
  Vu6e t;
  TNameValueStrings routes;
  // The name is the gateway and the value its destinations, separated by commas; each destination
  // becomes a route line of its own.
  routes.SetValues("192.168.0.254", "10.20.0.0/16,10.30.0.5/32");
  routes.SetValues("172.16.0.1", "10.40.0.0/16");  // in no network: no script could add it
  // One gateway out of reach refuses the whole set, including the good entry before it. The bad
  // name has to be deleted before the same list can be set.
  EXPECT_THROW(t.n.Setroutes(routes), ENetworkValueError);
  routes.Delete(routes.IndexOfName("172.16.0.1"));
  t.n.Setroutes(routes);
  TNameValueStrings nat;
  nat.SetValues("192.168.1.10", "203.0.113.5,203.0.113.6");
  // A network as the key maps addresses one to one onto an outside network, here 128 inside
  // addresses onto 128 outside ones.
  nat.SetValues("192.168.2.0/25", "198.51.100.0/25");
  t.n.Setnat1to1(nat);
  t.n.fromData();
  const L b0 = t.block(0), b1 = t.block(1), b2 = t.block(2);
  EXPECT_TRUE(Has(b0, "ip route add 10.20.0.0/16 via 192.168.0.254"));
  EXPECT_TRUE(Has(b0, "ip route add 10.30.0.5/32 via 192.168.0.254"));
  EXPECT_FALSE(Has(b1, "ip route add 10.20.0.0/16 via 192.168.0.254"));
  // For a single inside host the outside address is routed to that host, and the host can be read
  // back from "via". The comment at the end is what tells this line from a static route.
  EXPECT_TRUE(Has(b1, "ip route add 203.0.113.5/32 via 192.168.1.10 dev eth1 # 1:1 NAT"));
  EXPECT_TRUE(Has(b1, "ip route add 203.0.113.6/32 via 192.168.1.10 dev eth1 # 1:1 NAT"));
  EXPECT_TRUE(Has(b2, "ip route add 198.51.100.0/25 via 192.168.2.111 dev eth2 # 1:1 NAT NETMAP 192.168.2.0/25"));
  for (const L* b : {&b0, &b1, &b2}) EXPECT_FALSE(Has(*b, "ip route add 10.40.0.0/16 via 172.16.0.1"));

  t.n.toData();
  EXPECT_EQ(t.n.routes().Values("192.168.0.254"), "10.20.0.0/16,10.30.0.5/32");
  // Only the one static gateway is counted: the lines marked as 1:1 NAT are also "ip route add"
  // commands but must not turn up among the routes.
  EXPECT_EQ(t.n.routes().Count(), 1);
  EXPECT_EQ(t.n.gateways().Values("eth0"), "192.168.0.254");
  EXPECT_EQ(t.n.nat1to1().Values("192.168.1.10"), "203.0.113.5,203.0.113.6");
  EXPECT_EQ(t.n.nat1to1().Values("192.168.2.0/25"), "198.51.100.0/25");
}

// Every outside address or network the model takes comes back from the scripts: a
// network mapped onto a host, a single address mapped onto a network.
TEST(StartScripts, OneToOneNatOfEveryFormComesBack) {
  struct Case {
    const char* key;
    const char* value;
    const char* line;
  };
  const Case cases[] = {
      {"192.168.1.10", "203.0.113.0/29", "ip route add 203.0.113.0/29 via 192.168.1.10 dev eth1 # 1:1 NAT"},
      {"192.168.2.0/25", "203.0.113.5",
       "ip route add 203.0.113.5/32 via 192.168.2.111 dev eth2 # 1:1 NAT NETMAP 192.168.2.0/25"},
  };
  for (const Case& c : cases) {
    Vu6e t;
    TNameValueStrings nat;
    nat.SetValues(c.key, c.value);
    t.n.Setnat1to1(nat);
    t.n.fromData();
    // The case names no port, so the line may stand in any of the three scripts.
    bool found = false;
    for (int i = 0; i < 3; ++i) found = found || Has(t.block(i), c.line);
    EXPECT_TRUE(found) << c.line;
    t.n.toData();
    EXPECT_EQ(t.n.nat1to1().Values(c.key), c.value) << c.key;
  }
}

TEST(StartScripts, PolicyRoutingTablesInWritingOrder) {
  Vu6e t;
  t.n.splitAccess = true;
  // WAN interfaces get tables in the order they are listed: T1 for eth0 and T2 for eth2. eth0 has
  // no gateway here, so T1 gets no default route in the list below.
  t.n.SetwanInterfaces(Lines({"eth0", "eth2"}));
  t.eth(2)->Setgateway("192.168.2.1");
  t.n.fromData();
  const L b0 = t.block(0), b2 = t.block(2);
  // Each route is in the block of the later of its two interfaces, so its device is up.
  struct Line {
    int block;
    const char* line;
  };
  // The block number is the larger of the two port numbers involved. T1 belongs to eth0, so its
  // route to eth1's network is in block 1 and the one to eth2's in block 2. T2 belongs to eth2, so
  // its routes to eth0 and eth1 are both in block 2. The rule for a table stands in the block of
  // the interface that owns it.
  for (const Line& l : {Line{0, "ip route add 192.168.0.0/24 dev eth0 src 192.168.0.111 table T1"},
                        Line{0, "ip rule add from 192.168.0.111 table T1"},
                        Line{1, "ip route add 192.168.1.0/24 dev eth1 table T1"},
                        Line{2, "ip route add 192.168.2.0/24 dev eth2 table T1"},
                        Line{0, "ip route add 127.0.0.0/8 dev lo table T1"},
                        Line{2, "ip route add default via 192.168.2.1 table T2"},
                        Line{2, "ip rule add from 192.168.2.111 table T2"},
                        Line{2, "ip route add 192.168.0.0/24 dev eth0 table T2"},
                        Line{2, "ip route add 192.168.1.0/24 dev eth1 table T2"}})
    for (int b = 0; b < 3; ++b) EXPECT_EQ(Has(t.block(b), l.line), b == l.block) << l.line << " in block " << b;
  // A WAN interface's own network must not be added a second time in the form used for the other
  // interfaces, which has no "src". Adding the same network twice to one table is an error for ip.
  EXPECT_FALSE(Has(b0, "ip route add 192.168.0.0/24 dev eth0 table T1"));
  EXPECT_FALSE(Has(b2, "ip route add 192.168.2.0/24 dev eth2 table T2"));
  // The counter ends at the next number to give out, 3 after T1 and T2 were used.
  EXPECT_EQ(t.n.tableid, 3);
  // Policy lines are not read back as routes.
  t.n.toData();
  EXPECT_EQ(t.n.routes().Count(), 0);
  // Block 2 does contain a default route, but with "table T2" behind it. Taking it for the
  // device's gateway would move a port's policy route into the main table on the next write.
  EXPECT_EQ(t.n.gwip(), "");
}

TEST(StartScripts, ReadingKeepsWhatTheScriptsDoNotSay) {
  Vu6e t;
  t.eth(1)->SetipAndMask("10.1.0.1/16");
  // A script without the port's address line keeps the address.
  TLinuxConfFile* s1 = t.lc.Getfile_network_eth(1);
  // Replaces the entire file, so there is no start function around the lines either. Commands
  // outside functions are still read.
  s1->Setdata(Lines({"# ETH1 BEGIN", "ip link set eth1 up", "# ETH1 END"}));
  t.n.toData();
  EXPECT_EQ(t.eth(1)->ipAndMask(), "10.1.0.1/16");
  // A user's alias and VLAN lines in the writer's form are read.
  s1->Setdata(Lines({"ip address add dev eth1 local 10.1.0.1/16", "ip address add dev eth1 local 10.1.1.1/24 label eth1:2",
                     "ip link add link eth1 name eth1.9 txqueuelen 1000 type vlan id 9",
                     "ip address add dev eth1.9 local 10.9.0.1/24"}));
  // The label makes the second address line an alias; the line without a label sets the port's
  // main address. The address of eth1.9 goes to the VLAN that the link line before it created.
  t.n.toData();
  ASSERT_EQ(t.eth(1)->aip()->Count(), 1);
  EXPECT_EQ(t.eth(1)->aip()->Items(0)->ipAndMask(), "10.1.1.1/24");
  ASSERT_EQ(t.eth(1)->vlan()->Count(), 1);
  EXPECT_EQ(t.eth(1)->vlan()->Items(0)->ipAndMask(), "10.9.0.1/24");
  // Reading twice gives the same model.
  t.n.toData();
  EXPECT_EQ(t.eth(1)->aip()->Count(), 1);
  EXPECT_EQ(t.eth(1)->vlan()->Count(), 1);
}

TEST(StartScripts, VirtualInterfacesNeedTheProductsCapability) {
  struct Case {
    const char* code;
    int read;
  };
  for (const Case& c : {Case{"QBM-C", 1}, Case{"ZRK-A", 0}}) {
    test::ProductDoc doc(c.code);
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    TLinuxConf_Network1& n = *lc.network1();
    // The model accepts and writes the interface for both products; the capability counts only
    // when scripts are read.
    n.vif().Add(0, "10.9.0.1", 32);
    n.fromData();
    L b = StartBlock(lc.Getfile_network_eth(0));
    // The virtual interfaces stand at the very start of the generated part, ahead of the port's
    // own block.
    EXPECT_EQ(b[0], "# VIRTUAL BEGIN") << c.code;
    EXPECT_TRUE(Has(b, "ip tuntap add dev virtual0 mode tun")) << c.code;
    n.toData();
    ASSERT_EQ(n.vif().Count(), c.read) << c.code;
    if (c.read) {
      EXPECT_EQ(n.vif().Items(0)->ipAndMask(), "10.9.0.1/32");
    }
    n.fromData();
    b = StartBlock(lc.Getfile_network_eth(0));
    // On the product without the capability the read left no virtual interface in the model. The
    // second write must then also take away the block that the first one put into the file, not
    // just refrain from adding a new one.
    EXPECT_EQ(Has(b, "# VIRTUAL BEGIN"), c.read == 1) << c.code;
  }
}

TEST(StartScripts, HostileScriptLinesAreNotTaken) {
  Vu6e t;
  t.br()->enabled = false;
  TLinuxConfFile* s0 = t.lc.Getfile_network_eth(0);
  L text = s0->data();
  // The lines go in right behind the script's first line, ahead of the functions, where commands
  // run at start and are read. What keeps them out of the model is therefore their content and not
  // their place.
  text.insert(text.begin() + 1, {"ip link set eth0 address 02:00:00:00:00:01; reboot",
                                 "brctl addif br0 $(reboot)", "brctl addif br0 eth1",
                                 "brctl addif br0 eth9",  // no port of this device
                                 "ip route add default via `reboot`", "ip route add 10.0.0.0/8 via gw$(id)",
                                 "ip route add 10.50.0.0/16 via 192.168.0.9"});
  s0->Setdata(text);
  t.n.toData();
  // The command is refused as a whole: keeping the part before the semicolon would have left a
  // valid-looking link address here.
  EXPECT_EQ(t.eth(0)->keepLinkAddr(), "");
  // Of the three "addif" lines only the one that names an existing port in plain form counts. A
  // refused line does not stop the ones after it from being read, as the route below shows too.
  EXPECT_EQ(t.br()->interfaces(), Lines({"eth1"}));
  EXPECT_EQ(t.n.gwip(), "");
  EXPECT_EQ(t.n.routes().Values("192.168.0.9"), "10.50.0.0/16");
  EXPECT_EQ(t.n.routes().Count(), 1);
  // Each line is named: why it is refused, and that it is not written back.
  EXPECT_EQ(t.n.problems().size(), 10U) << ::testing::PrintToString(t.n.problems());
  for (const std::string& p : t.n.problems()) EXPECT_TRUE(p.starts_with("WARNING: etc\\init.d\\S40network: ")) << p;
  t.n.fromData();
  for (const std::string& l : s0->data()) EXPECT_EQ(l.find("reboot"), std::string::npos) << l;
}

// Fixes the product the configuration is built for and inherits the rest, so the cases below can
// run the complete fromFiles() on its default scripts.
struct QbmDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
};

// Only what dash runs for "start" is read: a route in stop(), in a function never called or
// after the script's exit is no route of the device. What a save leaves out is named.
TEST(StartScripts, LinesTheStartDoesNotRunAreNotReadAndWhatIsLeftOutIsNamed) {
  const struct {
    const char* after;  // the default script's line the lines follow
    L lines;
    bool read;  // the route 10.x.0.0/16 via 192.168.0.254 is taken
    // In the order of the script's lines, and complete. The closing "}" of a function gets no
    // warning although it is not written back, while its name and opening brace do.
    L warnings;  // each after "WARNING: etc\init.d\S40network: "
  } cases[] = {
      {"exit $?", Lines({"ip route add 10.66.0.0/16 via 192.168.0.254"}), false,
       {"\"ip route add 10.66.0.0/16 via 192.168.0.254\" is no line the network model holds; it is not written back"}},
      {"#STOPCONFIG", Lines({"ip route add 10.99.0.0/16 via 192.168.0.254"}), false,
       {"\"ip route add 10.99.0.0/16 via 192.168.0.254\" is no line the network model holds; it is not written back"}},
      {"#!/bin/sh", Lines({"flush()", "{", "ip route add 10.55.0.0/16 via 192.168.0.254", "}"}), false,
       {"\"flush()\" is no line the network model holds; it is not written back",
        "\"{\" is no line the network model holds; it is not written back",
        "\"ip route add 10.55.0.0/16 via 192.168.0.254\" is no line the network model holds; it is not written back"}},
      // Before the functions: run at start as well.
      {"#!/bin/sh", Lines({"ip route add 10.44.0.0/16 via 192.168.0.254"}), true, {}},
      // An exit within an if ends the script only when it runs.
      {"#!/bin/sh", Lines({"if [ ! -x /sbin/ip ]; then", "  exit 0", "fi", "ip route add 10.33.0.0/16 via 192.168.0.254"}),
       true,
       {"\"if [ ! -x /sbin/ip ]; then\" is no line the network model holds; it is not written back",
        "\"exit 0\" is no line the network model holds; it is not written back",
        "\"fi\" is no line the network model holds; it is not written back"}},
      {"ip link set eth0 up", Lines({"ip route add 10.77.0.0/16 via 192.168.0.254 # site B"}), true,
       {"\"ip route add 10.77.0.0/16 via 192.168.0.254 # site B\" is written back without its comment \"# site B\""}},
      {"ip link set eth0 up", Lines({"#ip route add 10.88.0.0/16 via 192.168.0.254"}), false,
       {"comment \"#ip route add 10.88.0.0/16 via 192.168.0.254\" is not written back"}},
      // A heading the writer gives when it has lines for it.
      {"ip link set eth0 up", Lines({"# Routes"}), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    QbmDoc doc;
    TLinuxConf lc{&doc};
    lc.loadDefaults();
    TLinuxConfFile* f = lc.Getfile_network_eth(0);
    L text = f->data();
    // Looks for the exact default line. If the default script changes so that it no longer has the
    // line, the case stops here, as there would be no defined place to insert at.
    const auto at = std::find(text.begin(), text.end(), c.after);
    ASSERT_NE(at, text.end());
    text.insert(at + 1, c.lines.begin(), c.lines.end());
    f->Setdata(text);
    // Reads all files of the configuration and not just the network part, which is why the
    // problems are taken from lc further down.
    lc.fromFiles();
    const std::string routes = lc.network1()->routes().Values("192.168.0.254");
    // The value holds only destinations, and those in the cases start with "10.", so finding that
    // text means the inserted route was taken.
    EXPECT_EQ(routes.find("10.") != std::string::npos, c.read) << routes;
    L expected;
    for (const std::string& w : c.warnings) expected.push_back("WARNING: etc\\init.d\\S40network: " + w);
    // Compares the full list, so a warning too many fails as well. This matters for the cases with
    // no warnings, a route before the functions and the "# Routes" heading.
    EXPECT_EQ(lc.problems(), expected);
  }
}

TEST(StartScripts, RepeatedLinesDoNotMakeInterfacesTwice) {
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  TLinuxConf_Network1& n = *lc.network1();
  TLinuxConfFile* s0 = lc.Getfile_network_eth(0);
  L text = s0->data();
  // The same port is named twice, and virtual0 gets two different addresses while virtual1 gets
  // one. Five lines must end up as one member and two virtual interfaces.
  text.insert(text.begin() + 1, {"brctl addif br0 eth2", "brctl addif br0 eth2",
                                 "ip address add dev virtual0 local 10.9.0.1/30",
                                 "ip address add dev virtual0 local 10.9.1.1/30",
                                 "ip address add dev virtual1 local 10.9.2.1/30"});
  s0->Setdata(text);
  n.toData();
  // One port named twice is no working bridge.
  EXPECT_EQ(n.br().Items(0)->interfaces(), Lines({"eth2"}));
  // Counting the repeated name would give two members and make the bridge look complete; with
  // duplicates removed there is one, too few for a bridge.
  EXPECT_FALSE(n.br().Items(0)->bridgeOK());
  ASSERT_EQ(n.vif().Count(), 2);
  // The first address line wins. The later one is reported and dropped, and it neither overwrites
  // the address nor adds a third interface.
  EXPECT_EQ(n.vif().Items(0)->ipAndMask(), "10.9.0.1/30");
  EXPECT_EQ(n.vif().Items(1)->ifname(), "virtual1");
  ASSERT_EQ(n.problems().size(), 2U) << ::testing::PrintToString(n.problems());
  EXPECT_EQ(n.problems()[0], "WARNING: etc\\init.d\\S40network: a second address line for \"virtual0\" is dropped: "
                             "\"ip address add dev virtual0 local 10.9.1.1/30\"");
}

TEST(StartScripts, ScriptsPassTheShellsSyntaxCheck) {
  ASSERT_TRUE(test::ToolOnPath("dash")) << "dash is installed by scripts/deps";
  Vu6e t;
  // Switches on bridge, VLAN, virtual interface, gateway and policy routing together so that the
  // scripts contain as many kinds of generated line as possible.
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->vlan()->Add(3, "10.3.0.1", 24);
  t.n.vif().Add(0, "10.9.0.1", 30);
  t.n.Setgwip("192.168.0.1");
  t.n.splitAccess = true;
  t.n.SetwanInterfaces(Lines({"eth0"}));
  t.n.fromData();
  test::TempDir dir;
  for (int i = 0; i < 3; ++i) {
    TLinuxConfFile* f = t.lc.Getfile_network_eth(i);
    ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
    // With -n dash parses the script without running a command, so this needs neither root nor a
    // network. It finds an unclosed quote or block but not a wrong ip argument; the namespace
    // tests are there for that.
    const test::TToolRun r = test::RunTool({"dash", "-n", dir.path(DevicePathToLocal(f->LinuxPath()))}, true);
    EXPECT_EQ(r.exitCode, 0) << f->LinuxPath() << ": " << r.output;
  }
}

TEST(StartScripts, GeneratedBlocksRunInANetworkNamespace) {
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // A machine that cannot create namespaces skips the test, but a missing brctl fails it, because
  // the tool can be installed.
  ASSERT_FALSE(test::FindTool("brctl").empty()) << "brctl (package bridge-utils) is installed by scripts/deps";
  Vu6e t;
  t.eth(0)->SetkeepLinkAddr("ip link set eth0 address 02:00:00:00:00:01");
  t.eth(0)->aip()->Add(1, "192.168.10.1", 24);
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->SetipAndMask("10.10.0.1/24");
  t.br()->stp.enabled = true;
  t.n.vif().Add(0, "10.9.0.1", 30);
  t.n.vif().Add(1, "10.8.0.1", 32);
  t.n.Setgwip("192.168.0.1");
  TNameValueStrings routes;
  routes.SetValues("10.10.0.254", "10.20.0.0/16,10.30.0.0/24");
  t.n.Setroutes(routes);
  TNameValueStrings nat;
  nat.SetValues("192.168.0.10", "203.0.113.5,203.0.113.64/29");
  nat.SetValues("10.10.0.0/25", "198.51.100.0/25,198.51.100.200");
  t.n.Setnat1to1(nat);
  // A WAN interface's table names the other interfaces' networks, which must be up by
  // then: the bridge's section comes after the first port's.
  t.n.splitAccess = true;
  t.n.SetwanInterfaces(Lines({"br0"}));
  t.br()->Setgateway("10.10.0.254");
  t.n.fromData();
  test::TempDir dir;
  // Saves the three scripts before running any: the bridge is created in the first, but eth1 and
  // eth2 join it in the second and third.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.lc.Getfile_network_eth(i)->SaveAsLinuxFileD(dir.folder()));
  const test::TToolRun r = test::RunScriptsInNamespace(t.lc, 3, dir);
  ASSERT_EQ(r.exitCode, 0) << r.output << "\n" << t.lc.Getfile_network_eth(0)->content();
  for (const char* expected : {"eth0    inet 192.168.0.111/24", "eth0    inet 192.168.10.1/24", "br0    inet 10.10.0.1/24",
                               "virtual0    inet 10.9.0.1/30", "virtual1    inet 10.8.0.1/32",
                               "default via 192.168.0.1 dev eth0", "10.20.0.0/16 via 10.10.0.254 dev br0",
                               "203.0.113.5 via 192.168.0.10 dev eth0", "203.0.113.64/29 via 192.168.0.10 dev eth0",
                               "198.51.100.0/25 via 10.10.0.1 dev br0", "198.51.100.200 via 10.10.0.1 dev br0"})
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

TEST(StartScripts, VlanBlocksRunWhereTheKernelHasVlans) {
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // Tries the real operation, a VLAN link on one end of a veth pair, in a namespace of its own
  // that disappears with the process. The option -e makes dash stop at the first failing command,
  // so a nonzero exit code covers both.
  const test::TToolRun probe = test::RunTool(
      {"unshare", "-n", "dash", "-ec",
       "ip link add v0 type veth peer name v1; ip link add link v0 name v0.9 type vlan id 9"},
      true);
  if (probe.exitCode != 0) GTEST_SKIP() << "this kernel has no 802.1Q VLAN support: " << probe.output;
  Vu6e t;
  t.eth(0)->vlan()->Add(5, "10.5.0.1", 24);
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->vlan()->Add(7, "10.7.0.1", 24);
  t.n.fromData();
  test::TempDir dir;
  // The VLAN bridge's ebtables lines need the broute table, which a namespace may lack.
  for (int i = 0; i < 3; ++i) {
    TLinuxConfFile* f = t.lc.Getfile_network_eth(i);
    L d = f->data();
    // Only the ebtables lines are taken out; the VLAN links and bridges they refer to are still
    // created by the remaining lines.
    std::erase_if(d, [](const std::string& l) { return l.starts_with("/sbin/ebtables"); });
    f->Setdata(d);
    ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
  }
  const test::TToolRun r = test::RunScriptsInNamespace(t.lc, 3, dir);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("eth0.5    inet 10.5.0.1/24"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("br0.7    inet 10.7.0.1/24"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Every "type vlan id N" a script holds, with N as written.
std::vector<long> WrittenVlanIds(const TLinuxConf& lc, int ports) {
  // The ids come in port order and, within a script, in line order, so a caller may compare the
  // whole list. The offset 14 is the length of " type vlan id ", which puts std::stol on the first
  // digit.
  std::vector<long> ids;
  for (int i = 0; i < ports; ++i)
    for (const std::string& l : lc.Getfile_network_eth(i)->data())
      if (const std::size_t p = l.find(" type vlan id "); p != std::string::npos)
        ids.push_back(std::stol(l.substr(p + 14)));
  return ids;
}

// The kernel takes VLAN ids 0 to 4094; this runs on kernels without 802.1Q as well.
TEST(StartScripts, WrittenVlanIdsAreOnesTheKernelTakes) {
  Vu6e t;
  // 0 and 4094 are the two ends of the range and have to be accepted.
  t.eth(0)->vlan()->Add(0, "10.0.9.1", 24);
  t.eth(0)->vlan()->Add(4094, "10.94.0.1", 24);
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->vlan()->Add(7, "10.7.0.1", 24);
  t.n.fromData();
  const std::vector<long> ids = WrittenVlanIds(t.lc, 3);
  // eth0 gives 0 and 4094. The bridge's VLAN gives 7 twice, once for eth1.7 and once for eth2.7;
  // br0.7 itself is made by brctl and has no "type vlan" line.
  EXPECT_EQ(ids, (std::vector<long>{0, 4094, 7, 7})) << t.lc.Getfile_network_eth(0)->content();

  // The setter refuses an id outside; one set on the entry itself stops the write.
  EXPECT_THROW(t.eth(0)->vlan()->Add(5000, "10.50.0.1", 24), ENetworkValueError);
  EXPECT_THROW(t.br()->vlan()->Add(-1, "10.51.0.1", 24), ENetworkValueError);
  // The refused id must not leave a half-made entry behind: the list still has the two VLANs added
  // before.
  EXPECT_EQ(t.eth(0)->vlan()->Count(), 2);
  // Keeps the text of two files written by different parts of the save. Both must be unchanged
  // after the exception, so the check has to come before the first file is written.
  const std::string before = t.lc.Getfile_network_eth(0)->content();
  const std::string dnsBefore = t.n.file_dns_conf->content();
  // Setid on an entry takes the value unchecked, unlike Add. fromData() is the last place where it
  // can be stopped.
  t.eth(0)->vlan()->Items(1)->Setid(5000);
  EXPECT_THROW(t.n.fromData(), ENetworkValueError);
  EXPECT_EQ(t.lc.Getfile_network_eth(0)->content(), before);
  EXPECT_EQ(t.n.file_dns_conf->content(), dnsBefore);
  // Without an address such an entry stops no write; still no line may carry its id, on
  // a port or a bridge.
  t.eth(0)->vlan()->Items(1)->ipAddr.clear();
  t.br()->vlan()->Items(0)->Setid(4095);
  t.br()->vlan()->Items(0)->ipAddr.clear();
  t.n.fromData();
  const std::vector<long> left = WrittenVlanIds(t.lc, 3);
  // Without this the loop below would also pass on an empty list. The VLAN with id 0 on eth0 still
  // has its address, so at least its line is expected.
  EXPECT_FALSE(left.empty());
  for (long id : left) EXPECT_TRUE(id >= 0 && id <= 4094) << id << "\n" << t.lc.Getfile_network_eth(0)->content();

  // A script line with such an id is reported and not taken.
  Vu6e r;
  r.lc.Getfile_network_eth(1)->Setdata(Lines({"ip link add link eth1 name eth1.5000 txqueuelen 1000 type vlan id 5000",
                                              "ip link add link eth1 name eth1.9 txqueuelen 1000 type vlan id 9",
                                              "ip address add dev eth1.9 local 10.9.0.1/24"}));
  r.n.toData();
  ASSERT_EQ(r.eth(1)->vlan()->Count(), 1);
  EXPECT_EQ(r.eth(1)->vlan()->Items(0)->id(), 9);
  EXPECT_EQ(r.n.problems(),
            Lines({"WARNING: etc\\init.d\\network_eth1: \"ip link add link eth1 name eth1.5000 txqueuelen 1000 type "
                   "vlan id 5000\": VLAN id 5000 is not one the kernel takes (0 to 4094); the VLAN is dropped"}));
  r.n.fromData();
  // Only VLAN 9 was taken into the model, so the rewritten scripts lose the line with id 5000 for
  // good.
  EXPECT_EQ(WrittenVlanIds(r.lc, 3), (std::vector<long>{9}));
  // The interface name must not survive in this file either, since it would refer to a VLAN that
  // no script creates.
  EXPECT_EQ(r.n.file_dns_conf->content().find("eth1.5000"), std::string::npos);
}

// brctl fails for a forward delay, hello time or maximum age outside the kernel's range,
// and the kernel keeps 16 bits of a priority: 70000 would run as 4464.
TEST(StartScripts, StpSettingsAreOnesTheKernelTakes) {
  // Pairs a setter with the field it changes and the range it accepts, so that one loop can test
  // the four settings alike.
  struct Case {
    void (TLinuxConf_Network_ethBrXSTP::*set)(std::int32_t);
    std::int32_t TLinuxConf_Network_ethBrXSTP::*field;
    std::int32_t lowest, highest;
  };
  const Case cases[] = {
      {&TLinuxConf_Network_ethBrXSTP::Setpriority, &TLinuxConf_Network_ethBrXSTP::priority, 0, 65535},
      {&TLinuxConf_Network_ethBrXSTP::Setfd, &TLinuxConf_Network_ethBrXSTP::fd, 2, 30},
      {&TLinuxConf_Network_ethBrXSTP::Sethello, &TLinuxConf_Network_ethBrXSTP::hello, 1, 10},
      {&TLinuxConf_Network_ethBrXSTP::Setmaxage, &TLinuxConf_Network_ethBrXSTP::maxage, 6, 40},
  };
  for (const Case& c : cases) {
    TLinuxConf_Network_ethBrXSTP stp;
    // The upper limit is set last on purpose: the field then holds c.highest, which the next loop
    // uses as the value a refused call has to leave in place.
    for (std::int32_t v : {c.lowest, c.highest}) {
      (stp.*c.set)(v);
      EXPECT_EQ(stp.*c.field, v);
    }
    for (std::int32_t v : {c.lowest - 1, c.highest + 1}) {
      EXPECT_THROW((stp.*c.set)(v), ENetworkValueError) << v;
      EXPECT_EQ(stp.*c.field, c.highest);
    }
  }
  Vu6e t;
  t.br()->enabled = true;
  t.br()->Setinterfaces(Lines({"eth1", "eth2"}));
  t.br()->stp.enabled = true;
  // Writes the field directly and so goes past the check in Setpriority. fromData() has to repeat
  // the range check, and do so before it changes the script.
  t.br()->stp.priority = 70000;
  const std::string before = t.lc.Getfile_network_eth(0)->content();
  EXPECT_THROW(t.n.fromData(), ENetworkValueError);
  EXPECT_EQ(t.lc.Getfile_network_eth(0)->content(), before);
  t.br()->stp.priority = 4096;
  t.n.fromData();
  // Edited into the script: read as the kernel would not, so reported and not taken.
  TStrings lines = t.lc.Getfile_network_eth(0)->data();
  std::replace(lines.begin(), lines.end(), std::string("brctl setfd br0 15"), std::string("brctl setfd br0 1"));
  std::replace(lines.begin(), lines.end(), std::string("brctl setbridgeprio br0 4096"),
               std::string("brctl setbridgeprio br0 70000"));
  t.lc.Getfile_network_eth(0)->Setdata(lines);
  t.n.toData();
  EXPECT_EQ(t.br()->stp.fd, 15);
  // The refused line leaves 0 here and not the 4096 that the model held before the read.
  EXPECT_EQ(t.br()->stp.priority, 0);
  EXPECT_EQ(t.n.problems(),
            Lines({"WARNING: etc\\init.d\\S40network: \"brctl setbridgeprio br0 70000\": STP priority 70000 is outside "
                   "0 to 65535, which the kernel takes; the setting stays as it was",
                   "WARNING: etc\\init.d\\S40network: \"brctl setfd br0 1\": STP forward delay 1 is outside 2 to 30, "
                   "which the kernel takes; the setting stays as it was"}));
  // Since neither bad value reached the model, the range check in the write has nothing to object
  // to.
  EXPECT_NO_THROW(t.n.fromData());
}

// A route through a gateway that no start script's network holds (a serial PPP peer,
// for one) cannot be added at boot: it is refused, not written nowhere.
TEST(StartScripts, RoutesThroughAGatewayNoScriptReachesAreRefused) {
  Vu6e t;
  TLinuxConf_SerialIF_data* sx = t.n.AddSX();
  sx->Setlocal_ip("10.99.0.1");
  sx->Setremote_ip("10.99.0.2");
  TNameValueStrings routes;
  routes.SetValues("10.99.0.2", "10.200.0.0/16");
  EXPECT_THROW(t.n.Setroutes(routes), ENetworkValueError);
  // A refused set leaves the routes empty; none of it is kept.
  EXPECT_TRUE(t.n.routes().empty());
  // Through an alias, a VLAN or a virtual interface it is written and read back.
  t.eth(1)->aip()->Add(3, "10.31.0.1", 24);
  t.eth(2)->vlan()->Add(6, "10.6.0.1", 24);
  t.n.vif().Add(0, "10.9.0.1", 30);
  TNameValueStrings good;
  good.SetValues("10.31.0.254", "10.210.0.0/16");
  good.SetValues("10.6.0.254", "10.220.0.0/16");
  good.SetValues("10.9.0.2", "10.230.0.0/16");
  t.n.Setroutes(good);
  t.n.fromData();
  t.n.toData();
  EXPECT_EQ(t.n.routes().Count(), 3);
  for (const auto& [gateway, destinations] : good) EXPECT_EQ(t.n.routes().Values(gateway), destinations) << gateway;
  // The interface's network changed after the route was set: the write refuses it.
  t.eth(1)->aip()->ClearAndFree();
  const std::string before = t.lc.Getfile_network_eth(1)->content();
  EXPECT_THROW(t.n.fromData(), ENetworkValueError);
  EXPECT_EQ(t.lc.Getfile_network_eth(1)->content(), before);
  // Typed into a script: reported and left out, so the next save cannot fail on it.
  Vu6e r;
  TStrings lines = r.lc.Getfile_network_eth(0)->data();
  // Puts the route inside the marked block of the start function, where the writer's own routes
  // stand, so it is read like one of them.
  lines.insert(std::find(lines.begin(), lines.end(), std::string("# ETH0 END")),
               "ip route add 10.200.0.0/16 via 10.99.0.2");
  r.lc.Getfile_network_eth(0)->Setdata(lines);
  r.n.toData();
  EXPECT_TRUE(r.n.routes().empty());
  EXPECT_EQ(r.n.problems(), Lines({"WARNING: etc\\init.d\\S40network: route gateway \"10.99.0.2\" lies in no network of an "
                                   "interface the scripts set up; the route is dropped: \"ip route add 10.200.0.0/16 "
                                   "via 10.99.0.2\""}));
  EXPECT_NO_THROW(r.n.fromData());
}

// hostname -F refuses a name over 64 bytes; the device keeps its old one.
TEST(StartScripts, HostNamesAreAtMost64Bytes) {
  Vu6e t;
  // 31 + 1 + 32 gives exactly 64 bytes. Both labels are well under the 63 bytes DNS allows for
  // one, so only the total length is on trial.
  const std::string longest = std::string(31, 'g') + "." + std::string(32, 'w');
  ASSERT_EQ(longest.size(), 64U);
  t.n.Sethostname(longest);
  EXPECT_EQ(t.n.hostname(), longest);
  // 8 + 41 + 1 + 41 gives 91 bytes, again with short labels, so the refusal can only come from the
  // total.
  const std::string tooLong = "gateway." + std::string(41, 'x') + "." + std::string(41, 'y');
  ASSERT_EQ(tooLong.size(), 91U);
  EXPECT_THROW(t.n.Sethostname(tooLong), ENetworkValueError);
  EXPECT_EQ(t.n.hostname(), longest);
  // Sets the file's text directly, which goes past the check in Sethostname, as an edited file
  // would.
  t.n.file_hostname->Setcontent(tooLong);
  t.n.toData();
  // The earlier valid name is not kept: after reading a bad file the name is empty. This differs
  // from a port's address, which stays when the script does not give one.
  EXPECT_EQ(t.n.hostname(), "");
  EXPECT_EQ(t.n.problems(), Lines({("WARNING: etc\\hostname: host name \"" + tooLong + "\" is not valid; it is left empty")
                                       .c_str()}));
  t.n.fromData();
  EXPECT_EQ(t.n.file_hosts->content().find(tooLong), std::string::npos);
}

}  // namespace
}  // namespace gw
