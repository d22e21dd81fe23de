/*
 * Checks how interface settings become ip, brctl and ebtables commands and dnsmasq dhcp-range
 * lines, and how such lines are read back. An interface carries a list of VLANs, vlan(), and one
 * of alias addresses, aip(); both build the names of their entries from the interface name, as in
 * br0.7 and br0:1. Setters for names, gateways and link addresses throw ENetworkValueError on a
 * bad value and keep the old one. An address with a bad mask is stored instead, and ok() decides
 * later whether it yields lines.
 */
#include <gtest/gtest.h>

#include "linux_test_doc.h"
#include "setup_LinuxConf_NetIf.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

TEST(IpAndMask, TextFormAndValidity) {
  struct Case {
    const char* text;
    const char* addr;
    int mask;
    bool ok;
  };
  // SetipAndMask() stores what it finds and leaves the judgement to ok(): masks 0 and 33 are kept
  // but not ok, 32 still is. For -224 the danger is the same as for 288, since -224 + 256 is 32
  // too; both become 255.
  const Case cases[] = {
      {"10.0.0.1/24", "10.0.0.1", 24, true},
      {"10.0.0.1/32", "10.0.0.1", 32, true},
      {"10.0.0.1/x", "10.0.0.1", 24, true},   // a prefix that is no number counts as 24
      {"10.0.0.1", "old", 8, false},          // no "/": nothing changes
      {"", "old", 8, false},
      {"a/b/c", "old", 8, false},
      {"10.0.0.1/0", "10.0.0.1", 0, false},
      {"10.0.0.1/33", "10.0.0.1", 33, false},
      // A prefix beyond a byte must not wrap into a valid one (288 would read as 32).
      {"10.0.0.1/288", "10.0.0.1", 255, false},
      {"10.0.0.1/-224", "10.0.0.1", 255, false},
      {"10.0.0.01/24", "10.0.0.01", 24, false},  // not the canonical dotted form
      {"10.0.0.1;reboot/24", "10.0.0.1;reboot", 24, false},
  };
  for (const Case& c : cases) {
    TLinuxConf_IpAndMask e;
    // Start values that no case writes, so a call that changes nothing can be told from one that
    // does.
    e.ipAddr = "old";
    e.mask = 8;
    e.SetipAndMask(c.text);
    EXPECT_EQ(e.ipAddr, c.addr) << c.text;
    EXPECT_EQ(e.mask, c.mask) << c.text;
    EXPECT_EQ(e.ok(), c.ok) << c.text;
  }
  TLinuxConf_IpAndMask e;
  // A new entry has an empty address and mask 0.
  EXPECT_EQ(e.ipAndMask(), "/0");
  e.SetipAndMask("192.168.1.2/16");
  EXPECT_EQ(e.ipAndMask(), "192.168.1.2/16");
  // The first octet is the highest byte: 192, 168, 1, 2 are C0, A8, 01, 02.
  EXPECT_EQ(e.ipAddrI(), 0xC0A80102U);
  // A negative id alone makes an otherwise valid entry not ok.
  e.Setid(-1);
  EXPECT_FALSE(e.ok());
}

TEST(IpCommandPairs, OverlappingWordPairs) {
  TIpCommandPairs p;
  ParseIpCommandPairs("ip address add dev eth0 local 10.0.0.1/24", p);
  ASSERT_EQ(p.Count(), 5);
  EXPECT_EQ(p.First(), "address=add");
  EXPECT_EQ(p.Names(3), "eth0");
  EXPECT_EQ(p.ValueFromIndex(3), "local");
  // Names are found in any case, and a missing one gives an empty string.
  EXPECT_EQ(p.Values("LOCAL"), "10.0.0.1/24");
  EXPECT_EQ(p.Values("label"), "");
  // Tabs and runs of blanks separate; a quoted part stays one word; the first occurrence wins.
  ParseIpCommandPairs("link\t set  dev \"a b\" dev x", p);
  // p is used again without clearing: parsing starts a new list, otherwise First() would still be
  // address=add.
  EXPECT_EQ(p.First(), "link=set");
  EXPECT_EQ(p.Values("dev"), "\"a b\"");
  // Only a leading "ip " is dropped.
  ParseIpCommandPairs(" ip route add default", p);
  EXPECT_EQ(p.First(), "ip=route");
}

TEST(NetInterfaces, OwnCommandLines) {
  TLinuxConf_Network_ethX eth;
  eth.Setifname("eth1");
  eth.SetipAndMask("10.1.0.1/24");
  eth.SetkeepLinkAddr("ip link set eth1 address 02:00:00:00:00:01");
  L lines;
  eth.Geteth_iproute2Text(lines);
  // The kept link address line goes out unchanged, after the address and before the link is
  // brought up.
  EXPECT_EQ(lines, Lines({"ip address add dev eth1 local 10.1.0.1/24", "ip link set eth1 address 02:00:00:00:00:01",
                          "ip link set eth1 up"}));

  TLinuxConf_Network_ethBrX br;
  br.Setifname("br0");
  lines.clear();
  br.Geteth_iproute2Text(lines);  // no address: only the link lines
  EXPECT_EQ(lines, Lines({"ip link set br0 promisc on", "ip link set br0 up"}));

  struct VifCase {
    // An int rather than a byte, because the failure text streams it and a std::uint8_t would
    // print as a character.
    int mask;
    const char* addr;
    L expected;
  };
  // The mask chooses the device mode: 32, a single address, gives tun; 30 gives tap.
  const VifCase vifs[] = {
      {32, "10.9.0.1", Lines({"ip tuntap add dev virtual2 mode tun", "ip address add dev virtual2 local 10.9.0.1/32",
                              "ip link set virtual2 up"})},
      {30, "10.9.0.1", Lines({"ip tuntap add dev virtual2 mode tap", "ip address add dev virtual2 local 10.9.0.1/30",
                              "ip link set virtual2 up"})},
      // Not ok: still its tuntap and link lines.
      {30, "", Lines({"ip tuntap add dev virtual2 mode tap", "ip link set virtual2 up"})},
  };
  for (const VifCase& c : vifs) {
    TLinuxConf_VifList list;
    TLinuxConf_Network_VifX* v = list.Add(2, c.addr, static_cast<std::uint8_t>(c.mask));
    EXPECT_EQ(v->ifname(), "virtual2");
    EXPECT_TRUE(v->enabled);
    lines.clear();
    v->Geteth_iproute2Text(lines);
    EXPECT_EQ(lines, c.expected) << c.mask << " " << c.addr;
  }
}

TEST(NetInterfaces, NamesAndNumbers) {
  TLinuxConf_Network_VifX v;
  v.Setid(4);
  EXPECT_EQ(v.ifname(), "virtual4");
  EXPECT_EQ(v.vlan()->baseName, "eth0");  // set directly, the lists follow only Setifname
  // Setifname() works the other way round from Setid(): the number at the end becomes the id, and
  // the lists take the new base name. A name without a number, like tapx below, leaves the id at
  // 7.
  v.Setifname("virtual7");
  EXPECT_EQ(v.id(), 7);
  EXPECT_EQ(v.aip()->baseName, "virtual7");
  v.Setifname("tapx");
  EXPECT_EQ(v.id(), 7);
  // A port keeps its name when its number is set.
  TLinuxConf_Network_ethX e;
  e.Setifname("eth2");
  e.Setid(5);
  EXPECT_EQ(e.ifname(), "eth2");

  // Names that reach the scripts are refused when they are no interface names.
  for (const char* bad : {"", "eth0 up", "-eth0", "eth0;reboot", "eth$(id)", "a234567890123456", "..", "eth0\n"}) {
    TLinuxConf_Network_ethX x;
    EXPECT_THROW(x.Setifname(bad), ENetworkValueError) << bad;
    // The refused name has not replaced the default one.
    EXPECT_EQ(x.ifname(), "eth0");
  }
  TLinuxConf_Network_ethBrX br;
  // One bad member refuses the whole list, so the valid eth0 is not taken either.
  EXPECT_THROW(br.Setinterfaces(Lines({"eth0", "eth1 && reboot"})), ENetworkValueError);
  EXPECT_TRUE(br.interfaces().empty());
  EXPECT_THROW(br.AddInterface("`x`"), ENetworkValueError);
  EXPECT_EQ(test::ErrorOf([&] { br.AddInterface("a b"); }), "Bridge member \"a b\" is not a valid interface name");
}

TEST(NetInterfaces, LinkAddressAndGatewayValues) {
  struct Case {
    const char* line;
    bool taken;
  };
  // The line goes into the scripts as it is, so nothing may follow the MAC address, not even a
  // harmless word like up. The word dev is optional, the hex digits may be in either case, and an
  // empty line means no kept address.
  const Case cases[] = {
      {"ip link set eth0 address 02:00:00:AA:bb:01", true},
      {"ip link set dev eth0 address 02:00:00:aa:bb:01", true},
      {"", true},
      {"ip link set eth0 address 02:00:00:aa:bb:01; reboot", false},
      {"ip link set eth0 address 02:00:00:aa:bb", false},
      {"ip link set eth0 mtu 1400", false},
      {"ip link set eth0 address 02:00:00:aa:bb:01 up", false},
  };
  for (const Case& c : cases) {
    TLinuxConf_Network_ethX e;
    if (c.taken) {
      e.SetkeepLinkAddr(c.line);
      EXPECT_EQ(e.keepLinkAddr(), c.line);
    } else {
      EXPECT_THROW(e.SetkeepLinkAddr(c.line), ENetworkValueError) << c.line;
      EXPECT_EQ(e.keepLinkAddr(), "");
    }
  }
  TLinuxConf_Network_ethX e;
  // Blanks around the address are trimmed; text after it is refused and the former gateway stays.
  // An empty value clears it.
  e.Setgateway(" 10.0.0.254 ");
  EXPECT_EQ(e.gateway(), "10.0.0.254");
  EXPECT_THROW(e.Setgateway("10.0.0.254 table main"), ENetworkValueError);
  EXPECT_EQ(e.gateway(), "10.0.0.254");
  e.Setgateway("");
  EXPECT_EQ(e.gateway(), "");
}

TEST(NetInterfaces, VlanAliasAndBridgeLines) {
  TLinuxConf_Network_ethBrX br;
  br.Setifname("br0");
  br.Setinterfaces(Lines({"eth1", "eth2"}));
  br.vlan()->Add(7, "10.7.0.1", 24);
  br.vlan()->Add(8, "10.8.0.1", 40);  // not ok: no lines anywhere
  br.aip()->Add(1, "10.0.1.1", 24);
  L lines;
  // A VLAN is a device of its own, which must be created before it can get an address and come up.
  // An alias is just a labelled address on br0, hence its single line further down.
  br.vlan()->ipr2All(lines);
  EXPECT_EQ(lines, Lines({"ip link add link br0 name br0.7 txqueuelen 1000 type vlan id 7",
                          "ip address add dev br0.7 local 10.7.0.1/24", "ip link set br0.7 up"}));
  lines.clear();
  br.aip()->ipr2All(lines);
  EXPECT_EQ(lines, Lines({"ip address add dev br0 local 10.0.1.1/24 label br0:1"}));
  lines.clear();
  br.stp.enabled = true;
  br.stp.priority = 100;
  // The first argument is an index into the list, not a VLAN id. Entry 0 becomes a bridge br0.7
  // with the spanning tree values of br; entry 1 has mask 40 and adds nothing. In the broute table
  // of ebtables DROP means route instead of bridge, so there is one such line per member port to
  // keep tagged frames of VLAN 7 out of that port's own bridge.
  br.vlan()->ipr2Bridge(0, lines, br);
  br.vlan()->ipr2Bridge(1, lines, br);
  EXPECT_EQ(lines, Lines({"brctl addbr br0.7", "brctl stp br0.7 on", "brctl setbridgeprio br0.7 100",
                          "brctl setfd br0.7 15", "brctl sethello br0.7 2", "brctl setmaxage br0.7 20",
                          "ip address add dev br0.7 local 10.7.0.1/24", "ip link set br0.7 promisc on",
                          "ip link set br0.7 up",
                          "/sbin/ebtables -t broute -A BROUTING -i eth1 -p 0x8100 --vlan-id 7 -j DROP",
                          "/sbin/ebtables -t broute -A BROUTING -i eth2 -p 0x8100 --vlan-id 7 -j DROP"}));
  lines.clear();
  // The port gets its own VLAN device, which then joins br0.7. The lines of ipr2Bridge() have to
  // run earlier, as addif needs an existing bridge.
  br.vlan()->ipr2BridgeMember(0, lines, "eth2");
  br.vlan()->ipr2BridgeMember(1, lines, "eth2");
  EXPECT_EQ(lines, Lines({"ip link add link eth2 name eth2.7 txqueuelen 1000 type vlan id 7", "ip link set eth2.7 up",
                          "brctl addif br0.7 eth2.7"}));
  // Index 0 holds the VLAN with id 7 and the alias with id 1; the names use the ids.
  EXPECT_EQ(br.vlan()->ifname(0), "br0.7");
  EXPECT_EQ(br.aip()->ifname(0), "br0:1");
}

TEST(NetInterfaces, SpanningTreeLines) {
  TLinuxConf_Network_ethBrXSTP stp;
  L lines;
  stp.GetStpA(lines, "br1");
  // While disabled, the other values are not written.
  EXPECT_EQ(lines, Lines({"brctl stp br1 off"}));
  stp.enabled = true;
  stp.fd = 4;
  stp.hello = 1;
  stp.maxage = 6;
  stp.priority = 32768;
  lines.clear();
  stp.GetStpA(lines, "br1");
  EXPECT_EQ(lines, Lines({"brctl stp br1 on", "brctl setbridgeprio br1 32768", "brctl setfd br1 4",
                          "brctl sethello br1 1", "brctl setmaxage br1 6"}));
  stp.defaults();
  EXPECT_FALSE(stp.enabled);
  EXPECT_EQ(stp.maxage, 20);
  EXPECT_EQ(stp.fd, 15);
  EXPECT_EQ(stp.hello, 2);
  EXPECT_EQ(stp.priority, 0);

  // bridgeOK() wants the bridge enabled and at least two different members. Names that differ only
  // in case count as one port, and the first spelling is kept.
  TLinuxConf_Network_ethBrX br;
  br.enabled = true;
  br.SetinterfacesText("eth0");
  EXPECT_FALSE(br.bridgeOK());  // one member is no bridge
  br.SetinterfacesText("eth0,ETH0");  // one port named twice
  EXPECT_EQ(br.interfaces(), Lines({"eth0"}));
  EXPECT_FALSE(br.bridgeOK());
  br.SetinterfacesText("eth0,eth1");
  EXPECT_TRUE(br.bridgeOK());
  EXPECT_EQ(br.interfacesText(), "eth0,eth1");
  br.enabled = false;
  EXPECT_FALSE(br.bridgeOK());
}

TEST(NetInterfaces, ReadingVlanAndAliasCommands) {
  struct Step {
    const char* line;
    bool returns;
    int count;  // entries afterwards
    int id;     // of the entry returned
    const char* ipm;
  };
  // The steps share one list, so their order matters and the counts add up. An address line finds
  // its entry by the id in the device name: eth0.5 leads to the entry made one step earlier. An id
  // that is no number becomes -1 and still appends; a line that fits neither form returns null.
  const Step vlanSteps[] = {
      {"ip link set eth0.5 up", false, 0, 0, ""},
      {"ip link add link eth0 name eth0.5 txqueuelen 1000 type vlan id 5", true, 1, 5, "/0"},
      {"ip address add dev eth0.5 local 10.5.0.1/24", true, 1, 5, "10.5.0.1/24"},  // the same entry
      {"ip link add link eth0 name eth0.0 type vlan id 0", true, 2, 0, "/0"},      // id 0 always appends
      {"ip link add link eth0 name eth0.0 type vlan id 0", true, 3, 0, "/0"},
      {"ip link add link eth0 name eth0.x type vlan id x", true, 4, -1, "/0"},
      {"ip route add 10.0.0.0/8 via 10.5.0.254", false, 4, 0, ""},
  };
  TLInuxConf_VLANList vlan;
  vlan.baseName = "eth0";
  for (const Step& s : vlanSteps) {
    TLinuxConf_IpAndMask* e = vlan.addByIpr2(s.line);
    EXPECT_EQ(e != nullptr, s.returns) << s.line;
    EXPECT_EQ(vlan.Count(), s.count) << s.line;
    if (e) {
      EXPECT_EQ(e->id(), s.id) << s.line;
      EXPECT_EQ(e->ipAndMask(), s.ipm) << s.line;
    }
  }
  TLInuxConf_AIPList aip;
  aip.baseName = "eth0";
  TLinuxConf_IpAndMask* a = aip.addByIpr2("ip address add dev eth0 local 10.0.9.1/24 label eth0:3");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->id(), 3);
  // The label already has an entry, so the same pointer comes back with its address replaced.
  EXPECT_EQ(aip.addByIpr2("ip address add dev eth0 local 10.0.9.2/24 label eth0:3"), a);
  EXPECT_EQ(a->ipAddr, "10.0.9.2");

  struct IdCase {
    const char* name;
    int vlanId, aliasId;
  };
  // The id is the second field of the name: eth0.7.2 gives 7, not 2. VLANs split at ".", aliases
  // at ":", and both also at a blank, which is why "eth0 9" gives 9 twice. No second field, or one
  // that is no number, gives -1.
  const IdCase ids[] = {{"eth0", -1, -1}, {"eth0.7.2", 7, -1}, {"eth0:4", -1, 4}, {"eth0.x", -1, -1},
                        {"eth0 9", 9, 9}, {"", -1, -1}};
  for (const IdCase& c : ids) {
    EXPECT_EQ(vlan.idFromIfname(c.name), c.vlanId) << c.name;
    EXPECT_EQ(aip.idFromIfname(c.name), c.aliasId) << c.name;
  }
}

TEST(NetInterfaces, AddressesInNetworks) {
  TLinuxConf_Network_ethX e;
  e.Setifname("eth1");
  e.SetipAndMask("10.1.0.1/24");
  e.vlan()->Add(5, "10.5.0.1", 24);
  e.aip()->Add(1, "10.6.0.1", 24);
  struct Case {
    const char* address;
    bool in;
    const char* name;
  };
  for (const Case& c : {Case{"10.1.0.77", true, "eth1"}, Case{"10.5.0.9", true, "eth1.5"},
                        Case{"10.6.0.9", false, ""},  // aliases are not tried
                        Case{"bad", false, ""}}) {
    // Declared anew for each address; a failed lookup leaves it empty.
    std::string name;
    EXPECT_EQ(e.isInNetwork(c.address, name), c.in) << c.address;
    EXPECT_EQ(name, c.name) << c.address;
  }
  std::string name, address;
  EXPECT_TRUE(e.isIpmInNetwork("10.5.0.128/25", name, address));
  EXPECT_EQ(name, "eth1.5");
  EXPECT_EQ(address, "10.5.0.1");
  EXPECT_FALSE(e.isIpmInNetwork("10.1.0.0/16", name, address));  // wider than the interface's network
  // An interface without an address has no network, not 0.0.0.0/0.
  TLinuxConf_Network_ethX none;
  EXPECT_FALSE(none.isInNetwork("10.1.0.77", name));
  EXPECT_FALSE(none.isIpmInNetwork("10.1.0.0/24", name, address));
}

TEST(DhcpRange, LinesBothWays) {
  struct Case {
    const char* line;
    bool enabled;
    const char* name;
    const char* base;
    // The number at the end of the base name, not the VLAN or alias id: 1 for eth1.5, 0 for br0:2.
    int index;
    const char* start;
    const char* end;
    const char* written;
  };
  // The name lan is read as eth0 and written back that way. The prefix must stand at the very
  // start in lower case, so the last two rows are not taken as ranges.
  const Case cases[] = {
      {"dhcp-range=lan,192.168.0.50,192.168.0.150,12h", true, "eth0", "eth0", 0, "192.168.0.50", "192.168.0.150",
       "dhcp-range=eth0,192.168.0.50,192.168.0.150,12h"},
      {"dhcp-range=eth1.5,10.5.0.10,10.5.0.20,1h,", true, "eth1.5", "eth1", 1, "10.5.0.10", "10.5.0.20",
       "dhcp-range=eth1.5,10.5.0.10,10.5.0.20,12h"},  // the lease time is always 12h
      {"dhcp-range=br0:2,10.0.0.10,10.0.0.20,2h", true, "br0:2", "br0", 0, "10.0.0.10", "10.0.0.20",
       "dhcp-range=br0:2,10.0.0.10,10.0.0.20,12h"},
      // More fields than the lease time: kept as written.
      {"dhcp-range=eth0,10.0.0.10,10.0.0.20,255.255.255.0,10.0.0.255,4h", true, "eth0", "eth0", 0, "10.0.0.10",
       "10.0.0.20", "dhcp-range=eth0,10.0.0.10,10.0.0.20,255.255.255.0,10.0.0.255,4h"},
      // Three fields, with or without a trailing ",": a range dnsmasq serves with its
      // default lease time, written back without one.
      {"dhcp-range=eth2,10.0.0.10,10.0.0.20", true, "eth2", "eth2", 2, "10.0.0.10", "10.0.0.20",
       "dhcp-range=eth2,10.0.0.10,10.0.0.20"},
      {"dhcp-range=eth2,10.0.0.10,10.0.0.20,", true, "eth2", "eth2", 2, "10.0.0.10", "10.0.0.20",
       "dhcp-range=eth2,10.0.0.10,10.0.0.20"},
      // Two fields: disabled, the rest as it was.
      {"dhcp-range=eth2,10.0.0.10", false, "old", "oldb", 9, "s", "e", ""},
      {" dhcp-range=eth2,10.0.0.10,10.0.0.20,1h", false, "old", "oldb", 9, "s", "e", ""},
      {"DHCP-RANGE=eth2,10.0.0.10,10.0.0.20,1h", false, "old", "oldb", 9, "s", "e", ""},
  };
  for (const Case& c : cases) {
    TDHCP_range r;
    r.Fifname = "old";
    r.ifBaseName = "oldb";
    r.ifIndex = 9;
    r.start_IP = "s";
    r.end_IP = "e";
    // Set beforehand, so that a line which is no complete range has to switch it off.
    r.enabled = true;
    r.fromLine(c.line);
    EXPECT_EQ(r.enabled, c.enabled) << c.line;
    EXPECT_EQ(r.ifname(), c.name) << c.line;
    EXPECT_EQ(r.ifBaseName, c.base) << c.line;
    EXPECT_EQ(r.ifIndex, c.index) << c.line;
    EXPECT_EQ(r.start_IP, c.start) << c.line;
    EXPECT_EQ(r.end_IP, c.end) << c.line;
    // A disabled range writes an empty line, even with start and end still filled.
    EXPECT_EQ(r.toLine(), c.written) << c.line;
  }
  TDHCP_range r;
  r.Setifname("eth0");
  r.start_IP = "10.0.0.1";
  r.enabled = true;
  EXPECT_EQ(r.toLine(), "");  // no end address
  // Setifname() does not turn lan into eth0 as fromLine() does; without a number at the end the
  // index is -1.
  r.Setifname("lan");
  EXPECT_EQ(r.ifIndex, -1);
}

}  // namespace
}  // namespace gw
