/*
 * Checks that a TIPv4_Network derives network, mask, broadcast, host range and printed forms from
 * an "address/mask" text, and answers membership questions about them. SetFromText is the main way
 * in; the single setters are tried on a fresh record at the end. A text that can't be read raises
 * EIPv4Error and must leave the record unchanged, so a caller can go on using the old network.
 */
#include <gtest/gtest.h>

#include "setup_IPV4Net.h"

namespace gw {
namespace {

struct NetCase {
  const char* text;
  const char* network;
  const char* mask;
  const char* broadcast;
  // First and last leave out the network and broadcast addresses, except for /31 and /32, where
  // both ends count as hosts.
  const char* first;
  const char* last;
  std::uint32_t hosts;
  const char* ipAndMask;
  const char* networkAndMask;
};

// Reference values computed with Python's ipaddress module.
const NetCase kNets[] = {
    {"192.168.1.10/24", "192.168.1.0", "255.255.255.0", "192.168.1.255", "192.168.1.1", "192.168.1.254", 254,
     "192.168.1.10/24", "192.168.1.0/24"},
    {"10.0.0.1/32", "10.0.0.1", "255.255.255.255", "10.0.0.1", "10.0.0.1", "10.0.0.1", 1, "10.0.0.1/32",
     "10.0.0.1/32"},
    {"10.0.0.0/31", "10.0.0.0", "255.255.255.254", "10.0.0.1", "10.0.0.0", "10.0.0.1", 2, "10.0.0.0/31",
     "10.0.0.0/31"},
    {"0.0.0.0/0", "0.0.0.0", "0.0.0.0", "255.255.255.255", "0.0.0.1", "255.255.255.254", 4294967294U,
     "0.0.0.0/0", "0.0.0.0/0"},
    {"172.16.5.77/20", "172.16.0.0", "255.255.240.0", "172.16.15.255", "172.16.0.1", "172.16.15.254", 4094,
     "172.16.5.77/20", "172.16.0.0/20"},
    {"10.1.2.3/8", "10.0.0.0", "255.0.0.0", "10.255.255.255", "10.0.0.1", "10.255.255.254", 16777214,
     "10.1.2.3/8", "10.0.0.0/8"},
    {"203.0.113.200/27", "203.0.113.192", "255.255.255.224", "203.0.113.223", "203.0.113.193",
     "203.0.113.222", 30, "203.0.113.200/27", "203.0.113.192/27"},
    {"1.2.3.4/30", "1.2.3.4", "255.255.255.252", "1.2.3.7", "1.2.3.5", "1.2.3.6", 2, "1.2.3.4/30", "1.2.3.4/30"},
    {"10.0.0.1/255.255.0.0", "10.0.0.0", "255.255.0.0", "10.0.255.255", "10.0.0.1", "10.0.255.254", 65534,
     "10.0.0.1/16", "10.0.0.0/16"},
    // An empty or unreadable prefix means 24.
    {"10.0.0.1/", "10.0.0.0", "255.255.255.0", "10.0.0.255", "10.0.0.1", "10.0.0.254", 254, "10.0.0.1/24",
     "10.0.0.0/24"},
    {"10.0.0.1/x", "10.0.0.0", "255.255.255.0", "10.0.0.255", "10.0.0.1", "10.0.0.254", 254, "10.0.0.1/24",
     "10.0.0.0/24"},
    // A mask that is not contiguous still counts its one-bits.
    {"10.1.2.3/255.0.255.0", "10.0.2.0", "255.0.255.0", "10.255.2.255", "10.0.2.1", "10.255.2.254", 16711934,
     "10.1.2.3/16", "10.0.2.0/16"},
};

TEST(IPv4Network, DerivedValues) {
  for (const auto& c : kNets) {
    TIPv4_Network n;
    n.SetFromText(c.text);
    EXPECT_EQ(n.s_network(), c.network) << c.text;
    EXPECT_EQ(n.s_mask(), c.mask) << c.text;
    EXPECT_EQ(n.s_broadcast(), c.broadcast) << c.text;
    EXPECT_EQ(n.s_first(), c.first) << c.text;
    EXPECT_EQ(n.s_last(), c.last) << c.text;
    EXPECT_EQ(n.hostCount(), c.hosts) << c.text;
    EXPECT_EQ(n.s_IpAndMask(), c.ipAndMask) << c.text;
    EXPECT_EQ(n.s_NetworkAndMask(), c.networkAndMask) << c.text;
    EXPECT_EQ(n.s_ip(), IPv4ToStr(n.ip()));
  }
}

TEST(IPv4Network, BadTexts) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message quotes the part that failed: the mask, the address, or the whole text when it
  // doesn't hold exactly one slash. A dotted mask is read as an address, so "255.0" is reported as
  // a bad address.
  const Case cases[] = {
      {"10.0.0.1/33", "'33' is not a valid IPv4 mask"},
      {"10.0.0.1/-1", "'-1' is not a valid IPv4 mask"},
      {"10.0.0.1/99", "'99' is not a valid IPv4 mask"},
      {"10.0.0/24", "'10.0.0' is not a valid IPv4 address"},
      {"10.0.0.1/255.0", "'255.0' is not a valid IPv4 address"},
      {"192.168.1.7", "'192.168.1.7' is not a valid IPv4 address/mask"},
      {"1.2.3.4/8/9", "'1.2.3.4/8/9' is not a valid IPv4 address/mask"},
      {"", "'' is not a valid IPv4 address/mask"},
  };
  for (const auto& c : cases) {
    TIPv4_Network n;
    // Starts from a good record, so a failed text that had cleared or altered something would show
    // in the checks after the catch.
    n.SetFromText("10.0.0.1/24");
    try {
      n.SetFromText(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EIPv4Error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
    // The record is still the one set before, all of it.
    EXPECT_EQ(n.s_ip(), "10.0.0.1") << c.text;
    EXPECT_EQ(n.s_IpAndMask(), "10.0.0.1/24") << c.text;
    EXPECT_EQ(n.hostCount(), 254U) << c.text;
    EXPECT_TRUE(n.ipInSubnet("10.0.0.9")) << c.text;
  }
  TIPv4_Network n;
  n.SetFromText("10.0.0.1/24");
  n.SetFromText("192.168.1.7/30");  // a good text replaces the whole record
  EXPECT_EQ(n.s_IpAndMask(), "192.168.1.7/30");
  EXPECT_EQ(n.hostCount(), 2U);
  EXPECT_FALSE(n.ipInSubnet("10.0.0.9"));
  // An empty address text clears only the address.
  n.SetFromText("192.168.1.10/24");
  n.SetIPText("  ");
  EXPECT_EQ(n.ip(), TIPv4(0));
  // From here the number and the text of the address disagree: ip() is 0 while s_ip() still
  // returns the earlier text.
  EXPECT_EQ(n.s_ip(), "192.168.1.10");
}

TEST(IPv4Network, Membership) {
  TIPv4_Network n;
  n.SetFromText("192.168.1.10/24");
  struct Case {
    const char* ip;
    bool network, broadcast, full, hosts;
  };
  // The full column includes the network and broadcast addresses, the hosts column leaves them
  // out, and ipInSubnet with one argument behaves like full. An unreadable address such as "1.2"
  // is simply not a member and doesn't raise.
  const Case cases[] = {
      {"192.168.1.0", true, false, true, false},  {"192.168.1.255", false, true, true, false},
      {"192.168.1.1", false, false, true, true},  {"192.168.1.254", false, false, true, true},
      {"192.168.2.1", false, false, false, false}, {"192.168.0.255", false, false, false, false},
      {"1.2", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(n.ipIsNetwork(c.ip), c.network) << c.ip;
    EXPECT_EQ(n.ipIsBroadcast(c.ip), c.broadcast) << c.ip;
    EXPECT_EQ(n.ipInSubnet(c.ip, true), c.full) << c.ip;
    EXPECT_EQ(n.ipInSubnet(c.ip, false), c.hosts) << c.ip;
    EXPECT_EQ(n.ipInSubnet(c.ip), c.full) << c.ip;
  }
  // Subnet containment, checked against ipaddress' subnet_of.
  struct SubCase {
    const char* outer;
    const char* inner;
    bool inside;
  };
  const SubCase subs[] = {
      {"10.0.0.0/8", "10.1.0.0/16", true},      {"10.1.0.0/16", "10.0.0.0/8", false},
      {"192.168.1.0/24", "192.168.1.128/25", true}, {"192.168.1.0/24", "192.168.1.5/24", true},
      {"192.168.1.0/24", "192.168.2.0/25", false},  {"0.0.0.0/0", "203.0.113.0/24", true},
      {"10.0.0.0/8", "11.0.0.0/8", false},
  };
  for (const auto& c : subs) {
    TIPv4_Network o;
    o.SetFromText(c.outer);
    EXPECT_EQ(o.ipmInSubnet(std::string_view(c.inner)), c.inside) << c.outer << " > " << c.inner;
    TIPv4_Network i;
    i.SetFromText(c.inner);
    EXPECT_EQ(o.ipmInSubnet(i), c.inside) << c.outer << " > " << c.inner;
  }
  // Unlike ipInSubnet, this call raises for an unreadable text instead of answering false.
  EXPECT_THROW(n.ipmInSubnet(std::string_view("1.2.3/24")), EIPv4Error);
}

TEST(IPv4Network, FreshRecordIsZero) {
  TIPv4_Network n;
  EXPECT_EQ(n.ip(), TIPv4(0));
  EXPECT_EQ(n.hostCount(), 0U);
  EXPECT_EQ(n.s_IpAndMask(), "");
  n.SetIP(StrToIPv4("10.0.0.9"));
  EXPECT_EQ(n.s_NetworkAndMask(), "0.0.0.0/0");
  n.SetMask(StrToIPv4("255.255.255.252"));
  EXPECT_EQ(n.s_NetworkAndMask(), "10.0.0.8/30");
  n.SetMaskText("0");
  EXPECT_EQ(n.s_mask(), "0.0.0.0");
}

}  // namespace
}  // namespace gw
