/*
 * Checks how IPv4 text becomes a number and back, and how a TCPIP record packs addresses, mask,
 * flags and port into 16-bit words. Two readers with different rules are covered: StrToIPv4 needs
 * at least four parts and puts the first octet in the top byte, while IPv4TextToAddr follows
 * inet_addr and puts it in the low byte. Tables of expected values drive most cases, with
 * inet_ntoa and inet_addr as a second opinion on byte order.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>

#include "IPTypes.h"

namespace gw {
namespace {

TEST(IPv4, ByteViews) {
  TIPv4 ip(0xC0A8010AU);  // 192.168.1.10
  EXPECT_EQ(ip.A(), 192);
  EXPECT_EQ(ip.B(), 168);
  EXPECT_EQ(ip.C(), 1);
  EXPECT_EQ(ip.D(), 10);
  // Groups counts from the low end, so Groups(0) is D and SetGroups(1, 7) below changes the third
  // octet.
  EXPECT_EQ(ip.Groups(3), 192);
  EXPECT_EQ(ip.Groups(0), 10);
  ip.SetGroups(1, 7);
  EXPECT_EQ(IPv4ToStr(ip), "192.168.7.10");
  EXPECT_LT(TIPv4(0x0A000001U), TIPv4(0xC0000000U));  // unsigned order
}

TEST(IPv4, StrToIPv4) {
  struct Case {
    const char* text;
    bool raises;
    const char* value;
  };
  // Only a text with fewer than four parts raises. A part that is unreadable or outside 0..255
  // becomes 0, and parts after the fourth are dropped. A space before a number is accepted, one
  // after it is not: " 3" reads as 3, but "4 " as 0.
  const Case cases[] = {
      {"192.168.1.10", false, "192.168.1.10"},
      {"1.2.3.4.5", false, "1.2.3.4"},
      {"1.x.3.4", false, "1.0.3.4"},
      {"300.1.1.1", false, "0.1.1.1"},
      {"010.1.1.1", false, "10.1.1.1"},  // the platform integer reading, never octal
      {"$A.0x10. 3.4", false, "10.16.3.4"},
      {"1.2.3.4 ", false, "1.2.3.0"},
      {"-1.2.3.4", false, "0.2.3.4"},
      {"...", false, "0.0.0.0"},
      {"1.2.3", true, ""},
      {"", true, ""},
      {"1", true, ""},
  };
  for (const auto& c : cases) {
    if (c.raises) {
      try {
        StrToIPv4(c.text);
        ADD_FAILURE() << "no error for " << c.text;
      } catch (const EIPv4Error& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid IPv4 address");
      }
      EXPECT_EQ(StrToIPv4Def(c.text), TIPv4(0)) << c.text;
      continue;
    }
    EXPECT_EQ(IPv4ToStr(StrToIPv4(c.text)), c.value) << c.text;
    EXPECT_EQ(StrToIPv4Def(c.text), StrToIPv4(c.text));
  }
  EXPECT_THROW(StrToIPv4("1.2"), EConvertError);
}

// "0x7f.1" gives 0x0100007F: 0x7F is the low byte, and the last part, 1, fills the other three
// octets as 0.0.1, which puts it in the top byte.
struct AddrCase {
  const char* text;
  std::uint32_t addr;  // first octet in the low byte
};

// Computed by hand from the classic inet_addr rules (one to four parts, 0x hex, a
// leading 0 octal, the last part fills the remaining bytes).
const AddrCase kAddrCases[] = {
    {"10.0.0.1", 0x0100000AU},    {"0x7f.1", 0x0100007FU},       {"010.1", 0x01000008U},
    {"1", 0x01000000U},           {"1.2.3", 0x03000201U},        {"1.2.65535", 0xFFFF0201U},
    {"1.0x10.3.4", 0x04031001U},  {"017777777777", 0xFFFFFF7FU}, {"256.1.1.1", kINADDR_NONE},
    {"1.2.3.4x", kINADDR_NONE},   {"08.1.1.1", kINADDR_NONE},    {"1..2.3", kINADDR_NONE},
    {"1.2.3.4.5", kINADDR_NONE},  {"", kINADDR_NONE},            {"plc-3", kINADDR_NONE},
    {"255.255.255.255", 0xFFFFFFFFU},                             {"0.0.0.0", 0},
};

TEST(IPv4, TextToAddrFollowsTheClassicRules) {
  for (const auto& c : kAddrCases) {
    const std::uint32_t a = IPv4TextToAddr(c.text);
    EXPECT_EQ(a, c.addr) << c.text;
    // The printer is ours; glibc's inet_ntoa is an independent judge of it.
    const unsigned char bytes[4] = {static_cast<unsigned char>(c.addr), static_cast<unsigned char>(c.addr >> 8),
                                    static_cast<unsigned char>(c.addr >> 16), static_cast<unsigned char>(c.addr >> 24)};
    in_addr x{};
    std::memcpy(&x.s_addr, bytes, 4);  // the first octet in the lowest-addressed byte
    EXPECT_EQ(AddrToIPv4Text(a), inet_ntoa(x)) << c.text;
    // And the printed form reads back as the same address.
    if (a != kINADDR_NONE) {
      EXPECT_EQ(IPv4TextToAddr(AddrToIPv4Text(a)), a) << c.text;
    }
  }
}

TEST(IPv4, ATextWithANulIsNoAddress) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL and what follows it; as a plain C string the second text would end
  // early and read as the valid 10.0.0.1.
  for (std::string_view t : {"192.168\0.0.111"sv, "10.0.0.1\0"sv, "\0"sv}) {
    EXPECT_EQ(IPv4TextToAddr(t), kINADDR_NONE) << t.size();
    EXPECT_EQ(NormalizeIPv4Text(t, "none"), "none") << t.size();
  }
}

TEST(IPv4, NormalizeIPv4Text) {
  struct Case {
    const char* text;
    const char* normal;
  };
  const Case cases[] = {
      {" 10.0.0. 1 ", "10.0.0.1"}, {"0x7f.1", "127.0.0.1"}, {"255.255.255.255", "def"},
      {"host", "def"},             {"", "def"},              {"1 2.1.1.1", "12.1.1.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeIPv4Text(c.text, "def"), c.normal) << c.text;
}

TEST(TCPIPRecord, AddressesAndWords) {
  TCPIP t;
  EXPECT_EQ(t.FIPorName, "0.0.0.0");
  t.SetIPText(" 10.0.0. 7 ");
  EXPECT_EQ(t.GetIPText(), "10.0.0.7");
  t.SetPort(2404);
  EXPECT_EQ(t.GetIPPortText(), "10.0.0.7:2404");
  t.SetIPText("   ");
  EXPECT_EQ(t.GetIPText(), "0.0.0.0");
  t.SetIPText("");
  EXPECT_EQ(t.GetWord(1), 0);
  t.SetIPOrName("plc-3");
  EXPECT_EQ(t.IPorName(), "plc-3");
  EXPECT_EQ(t.GetIPText(), "255.255.255.255");

  TCPIP w;
  w.setMask("24");
  w.SetIPText("192.168.5.1");
  // Word 0 holds the mask bits in its low byte and the flags in its high byte; words 1 and 2 hold
  // the address, 3 and 4 the network, 5 the port. The earlier octet goes in the low byte: 192 and
  // 168 are 0xC0 and 0xA8, giving 0xA8C0.
  EXPECT_EQ(w.GetWord(0) & 0xFF, 24);
  EXPECT_EQ(w.GetWord(1), 0xA8C0);
  EXPECT_EQ(w.GetWord(2), 0x0105);
  w.SetNetworkText("10.20.30.40");
  EXPECT_EQ(w.GetWord(3), 0x140A);
  EXPECT_EQ(w.GetWord(4), 0x281E);
  EXPECT_EQ(w.GetNetworkText(), "10.20.30.40");
  // The words against glibc's reading of the same text.
  in_addr x{};
  std::uint32_t words = w.GetWord(1) | static_cast<std::uint32_t>(w.GetWord(2)) << 16;
  unsigned char b[4] = {static_cast<unsigned char>(words), static_cast<unsigned char>(words >> 8),
                        static_cast<unsigned char>(words >> 16), static_cast<unsigned char>(words >> 24)};
  std::memcpy(&x.s_addr, b, 4);
  EXPECT_STREQ(inet_ntoa(x), "192.168.5.1");
  EXPECT_EQ(x.s_addr, inet_addr("192.168.5.1"));

  // Mask bits and flags share word 0, so each setter must leave the other byte alone: 7 and 24
  // make 0x0718.
  w.SetFlagsHigh(7);
  EXPECT_EQ(w.GetMaskBits(), 24);
  EXPECT_EQ(w.GetWord(0), 0x0718);
  w.SetMaskBits(16);
  EXPECT_EQ(w.GetFlagsHigh(), 7);
  EXPECT_EQ(w.GetMaskText(), "255.255.0.0");
  w.SetWord(5, 502);
  EXPECT_EQ(w.GetPort(), 502);
  EXPECT_EQ(TCPIP::WordCount(), 6);
  EXPECT_THROW(w.GetWord(6), ERangeError);
  EXPECT_THROW(w.SetWord(-1, 0), ERangeError);
  w.Default();
  EXPECT_EQ(w, TCPIP());
}

TEST(TCPIPRecord, SetMask) {
  struct Case {
    const char* text;
    std::uint8_t bits;
    const char* maskText;
  };
  const Case cases[] = {
      {"255.255.255.0", 24, "255.255.255.0"}, {"24", 24, "255.255.255.0"}, {"x", 24, "255.255.255.0"},
      {"255.0.255.0", 16, "255.255.0.0"},     {"", 0, "0.0.0.0"},          {"40", 32, "255.255.255.255"},
      {"-1", 32, "255.255.255.255"},          {"nomask", 32, "255.255.255.255"}, {" 8 ", 8, "255.0.0.0"},
      {"0", 0, "0.0.0.0"},                    {"32", 32, "255.255.255.255"},
  };
  for (const auto& c : cases) {
    TCPIP t;
    t.SetFlagsHigh(3);
    t.setMask(c.text);
    EXPECT_EQ(t.GetMaskBits(), c.bits) << c.text;
    EXPECT_EQ(t.GetFlagsHigh(), 3) << c.text;
    EXPECT_EQ(t.GetMaskText(), c.maskText) << c.text;
  }
}

}  // namespace
}  // namespace gw
