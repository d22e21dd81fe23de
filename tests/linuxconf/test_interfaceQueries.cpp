/*
 * Looks up names, addresses and networks through TLinuxConf on one prepared device, and through
 * its static helpers on plain texts and lists. Device fills the network model and then refreshes
 * its lists, and the tests query the result by interface name, by address or by network. Output
 * lists go in with an old entry, so that the result shows whether a query appends or starts
 * afresh.
 */
#include <gtest/gtest.h>

#include "linux_test_doc.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

// A QBM-C device: eth0 with a VLAN and an alias, two serial links.
struct Device : test::LinuxDevice {
  Device() : LinuxDevice("QBM-C") {
    n.eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    n.eth().Items(0)->aip()->Add(2, "10.0.2.1", 24);
    n.AddSX()->Setlocal_ip("10.60.0.1");
    n.AddSX();
    n.updateLists();
  }
};

TEST(InterfaceQueries, AddressOfAnyInterface) {
  Device d;
  struct Case {
    const char* name;
    const char* ip;
  };
  for (const Case& c : {Case{"eth0", "192.168.0.111"}, Case{"eth0.5", "10.5.0.1"}, Case{"eth0:2", "10.0.2.1"},
                        Case{"serial0", "10.60.0.1"}, Case{"serial1", ""}, Case{"eth0.6", ""}, Case{"tun0", ""}})
    EXPECT_EQ(d.lc.getIFIP(c.name), c.ip) << c.name;
  // A name the network model knows ends the search, with or without an address.
  d.n.eth().Items(0)->ipAddr.clear();
  EXPECT_EQ(d.lc.getIFIP("eth0"), "");

  EXPECT_EQ(d.lc.getEthIP("eth0.5"), "10.5.0.1");
  EXPECT_EQ(d.lc.getEthIPAndMask("eth0:2"), "10.0.2.1/24");
  EXPECT_EQ(d.lc.getIFnet("eth0.5").s_NetworkAndMask(), "10.5.0.0/24");
  EXPECT_EQ(d.lc.getIFnet("eth7").s_NetworkAndMask(), "0.0.0.0/24");
  d.n.updateLists();
  EXPECT_EQ(d.lc.getEthIPAndMask("eth0"), "");  // no address, not "/24"
  EXPECT_EQ(d.lc.getEthIP("eth0"), "");
  EXPECT_EQ(d.lc.getIFnet("eth0").s_NetworkAndMask(), "0.0.0.0/24");
  EXPECT_EQ(d.lc.getIPPArentIF("10.5.0.77"), "eth0.5");
  EXPECT_EQ(d.lc.getNetworkIfname("10.0.2.0/24"), "eth0:2");
  EXPECT_EQ(d.lc.getEthNetwork("eth0.5"), "10.5.0.0/24");
}

TEST(InterfaceQueries, ParentOfVlanAndAliasNames) {
  struct Case {
    const char* name;
    const char* parent;
  };
  // The digits after eth are read as a number, so eth01 gives eth1, and the rest goes from the
  // first dot or colon. A name of another form comes back unchanged.
  for (const Case& c : {Case{"eth1.100", "eth1"}, Case{"eth1:2", "eth1"}, Case{"eth01.7", "eth1"},
                        Case{"eth1", "eth1"}, Case{"br0.5", "br0.5"}, Case{"ethX.1", "ethX.1"},
                        Case{"eth-1.2", "eth-1.2"}, Case{"ETH1.5", "ETH1.5"}, Case{"eth1.2:3", "eth1"}})
    EXPECT_EQ(TLinuxConf::getParentIF(c.name), c.parent) << c.name;
}

TEST(InterfaceQueries, InterfaceAndAddressLists) {
  Device d;
  L names{"keep"};
  d.lc.interfacesListA(names);
  // Aliases come before VLANs here, though Device adds the VLAN first.
  EXPECT_EQ(names, Lines({"keep", "eth0", "eth0:2", "eth0.5", "serial0", "serial1"}));
  d.lc.getIfnameListC(names);
  EXPECT_EQ(names, Lines({"eth0", "eth0:2", "eth0.5"}));
  d.lc.vlanInterfaceListC(names);
  EXPECT_EQ(names, Lines({"eth0.5"}));
  d.lc.vlanIPListC(names);
  EXPECT_EQ(names, Lines({"10.5.0.1"}));
  TNameValueStrings ips;
  ips.SetValues("old", "1.1.1.1");
  d.lc.ipListC(ips);
  ASSERT_EQ(ips.Count(), 3);
  EXPECT_EQ(ips.Values("eth0:2"), "10.0.2.1");
  EXPECT_EQ(ips.Values("old"), "");
}

TEST(InterfaceQueries, NetworksOfALookupList) {
  TNameValueStrings l;
  l.Add("a", "192.168.0.1/24");
  l.Add("b", "10.0.0.1/8");
  EXPECT_EQ(TLinuxConf::isInNetworks("10.0.0.5", l), 1);
  EXPECT_EQ(TLinuxConf::isInNetworks("192.168.0.200", l), 0);
  EXPECT_EQ(TLinuxConf::isInNetworks("172.16.0.1", l), -1);
  EXPECT_EQ(TLinuxConf::isInNetworks("junk", l), -1);
  TNameValueStrings noAddress;
  // Taken as a zero address, this entry would match everything, as a prefix of 0 bits leaves
  // nothing to compare.
  noAddress.Add("eth1", "/0");
  noAddress.Add("bad", "x.y/24");
  EXPECT_EQ(TLinuxConf::isInNetworks("10.0.0.5", noAddress), -1);
}

TEST(InterfaceQueries, AddressCommandsOfIproute2) {
  TNameValueStrings r;
  r.Add("stale", "x");
  TLinuxConf::ipAndMaskListFromIproute2(
      "ip address add dev eth0 local 192.168.1.10/24 label eth0:1\r\n"
      "ip address add dev eth0 local 192.168.0.5/24\n"
      "ip addr add dev eth1 local 10.1.0.1/16\n"      // abbreviated: not taken
      "ip link set eth0 up\n"
      "ip address add dev eth2\n"                     // no address
      "ip address add dev eth0 local 192.168.0.6/24",  // a later line for the name wins
      r);
  // A label names the entry before the device does, so eth0:1 and eth0 stand apart.
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Values("eth0:1"), "192.168.1.10/24");
  EXPECT_EQ(r.Values("eth0"), "192.168.0.6/24");
}

}  // namespace
}  // namespace gw
