/*
 * Checks how an Objekt reads, limits, stores and shows its addresses and event numbers. The
 * protocol, sub-version and address length of the owning device, together with the object type,
 * decide how many "/" parts a down address may have and how large each may be. The setter takes a
 * text and returns whether it was accepted, and the getters then show which fields it filled. The
 * last test also covers the up-address counts that objects share through their document.
 */
#include <gtest/gtest.h>

#include "model_fakes.h"

using namespace gw;
using namespace gw::test;

namespace {

// A DO on a port with a protocol and an optional sub-version number.
struct Rig {
  // Members are built in the order declared: dev takes the address of port and o is given dev, so
  // port has to come first.
  FakePort port;
  FakeDevice dev{&port, "Dev"};
  Objekt o;
  // otDO is the default because the forms with several addresses depend on it: on protocol 3 an
  // otDO takes three, an otDO_FN one.
  Rig(std::uint8_t proto, std::uint8_t type = otDO) : port(proto) {
    o.SetOwnerDevice(&dev);
    o.SetobjectType(type);
  }
};

}  // namespace

TEST(ObjAddr, PackedThreeAddresses) {
  Rig r(3);
  ASSERT_EQ(r.o.MaxDownAddressCount(), 3);
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("10/20/30"));
  EXPECT_EQ(r.o.onAddr(), 10u);
  EXPECT_EQ(r.o.offAddr(), 20u);
  EXPECT_EQ(r.o.execAddr(), 30u);
  EXPECT_EQ(r.o.objectAddrDown(), 30u);
  // Each address gets 21 bits, with the on address highest, and 999999 fits below 2097152. Here
  // the sum is 43980507054110.
  EXPECT_EQ(r.o.ModbusAddrDown(), (std::int64_t{10} << 42) + (std::int64_t{20} << 21) + 30);
  EXPECT_EQ(r.o.objectAddrDownStr(), "10/20/30");

  // A single number replaces all three parts, and the text comes back as "5", not as "0/0/5".
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("5"));
  EXPECT_EQ(r.o.objectAddrDown(), 5u);
  EXPECT_EQ(r.o.ModbusAddrDown(), 5);
  EXPECT_EQ(r.o.objectAddrDownStr(), "5");

  // Parts above the limit are lowered to it; unreadable parts are 0.
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("1000000/x/7"));
  EXPECT_EQ(r.o.objectAddrDownStr(), "999999/0/7");
}

// The wrong number of "/" parts keeps the addresses as they were, with a warning.
TEST(ObjAddr, WrongPartCountKeepsAddress) {
  struct Case {
    std::uint8_t proto;
    int subVer;  // IEC number for protocol 1, 0 for none
    const char* good;
    const char* bad;
  } cases[] = {
      {3, 0, "10/20/30", "10/20"},
      {3, 0, "10/20/30", "1/2/3/4"},
      {1, 2, "7/9", "7/9/11"},
      {0, 0, "44", "4/5"},
  };
  for (const auto& c : cases) {
    Rig r(c.proto);
    if (c.subVer) r.dev.subVer.SetSubVerProto1(c.subVer);
    // The good address goes in first, so that a refused text has something to preserve.
    ASSERT_TRUE(r.o.SetobjectAddrDownStr(c.good));
    EXPECT_EQ(r.o.DownAddrPartsWarning(c.good), "");
    std::string w = r.o.DownAddrPartsWarning(c.bad);
    EXPECT_EQ(w.rfind("WARNING: ", 0), 0u) << w;
    EXPECT_NE(w.find(c.bad), std::string::npos) << w;
    EXPECT_FALSE(r.o.SetobjectAddrDownStr(c.bad));
    EXPECT_EQ(r.o.objectAddrDownStr(), c.good) << c.bad;
  }
}

// A number that the reading would lose (beyond 32 bits, negative, blanks after it)
// keeps the addresses as they were, with a warning, as a wrong part count does.
TEST(ObjAddr, NumbersTheReadingWouldLoseKeepTheAddress) {
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits. One bad part, as in "1/2/99999999999",
  // refuses the whole text, so the first two parts are not stored either.
  struct Case {
    std::uint8_t proto;
    std::uint8_t type;
    const char* good;
    const char* bad;
  } cases[] = {
      {0, otAI, "44", "4294967297"}, {0, otAI, "44", "-5"},          {0, otAI, "44", "7 "},
      {3, otDO, "10/20/30", " 10 / 20 / 30 "}, {3, otDO, "10/20/30", "-5/-6/-7"},
      {3, otDO, "10/20/30", "1/2/99999999999"}, {3, otDO, "10/20/30", "-4"},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    ASSERT_TRUE(r.o.SetobjectAddrDownStr(c.good));
    std::string w = r.o.DownAddrPartsWarning(c.bad);
    EXPECT_EQ(w.rfind("WARNING: ", 0), 0u) << c.bad;
    // The warning quotes the address the object holds now, so it depends on the object's state as
    // well as on the text.
    EXPECT_NE(w.find(std::string("kept as ") + c.good), std::string::npos) << w;
    EXPECT_FALSE(r.o.SetobjectAddrDownStr(c.bad)) << c.bad;
    EXPECT_EQ(r.o.objectAddrDownStr(), c.good) << c.bad;
  }
  // The largest 32-bit number and a leading blank still read as before.
  Rig ai(0, otAI);
  EXPECT_TRUE(ai.o.SetobjectAddrDownStr("4294967295"));
  EXPECT_EQ(ai.o.objectAddrDown(), 4294967295u);
  EXPECT_TRUE(ai.o.SetobjectAddrDownStr(" 12"));
  EXPECT_EQ(ai.o.objectAddrDown(), 12u);
  Rig mb(3);
  EXPECT_TRUE(mb.o.SetobjectAddrDownStr(" 1/2/3"));
  EXPECT_EQ(mb.o.objectAddrDownStr(), "1/2/3");
}

TEST(ObjAddr, TwoAddressesAndLimits) {
  Rig r(1);
  r.dev.subVer.SetSubVerProto1(2);  // IEC101B
  ASSERT_EQ(r.o.MaxDownAddressCount(), 2);
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("7/9"));
  EXPECT_EQ(r.o.onAddr(), 7u);
  EXPECT_EQ(r.o.offAddr(), 9u);
  EXPECT_EQ(r.o.objectAddrDownStr(), "7/9");
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("7"));
  EXPECT_EQ(r.o.objectAddrDown(), 7u);
  EXPECT_EQ(r.o.objectAddrDownStr(), "7");

  // One address byte gives a limit of 255, and each part is lowered to it separately.
  r.dev.objAddrLen = 1;
  EXPECT_EQ(r.o.DownAddressLimit(), 255u);
  EXPECT_TRUE(r.o.SetobjectAddrDownStr("300/400"));
  EXPECT_EQ(r.o.onAddr(), 255u);
  EXPECT_EQ(r.o.offAddr(), 255u);
}

// A text of one part sets the same fields whatever the number of addresses:
// lowered to the limit only where several addresses are allowed, and the Modbus
// address left 0 where two are.
TEST(ObjAddr, OnePartTexts) {
  // "300" with one address byte shows the difference: protocol 0 allows one address and keeps 300,
  // while protocol 1 with sub-version 2 allows two and lowers it to 255. A "$" marks hexadecimal,
  // so "$1F" is 31.
  struct Case {
    std::uint8_t proto;
    int subVer;
    int addrLen;  // 0 keeps the device's
    const char* text;
    std::uint32_t down;
    std::int64_t modbus;
  } cases[] = {
      {0, 0, 0, "4294967295", 4294967295u, 4294967295LL},
      {0, 0, 1, "300", 300u, 300},
      {3, 0, 0, "1000000", 999999u, 999999},
      {3, 0, 0, "$1F", 31u, 31},
      {1, 2, 0, "12", 12u, 0},
      {1, 2, 1, "300", 255u, 0},
  };
  for (const auto& c : cases) {
    Rig r(c.proto);
    if (c.subVer) r.dev.subVer.SetSubVerProto1(c.subVer);
    if (c.addrLen) r.dev.objAddrLen = static_cast<std::uint8_t>(c.addrLen);
    // The starting text has as many parts as the object allows, otherwise the setter would refuse
    // it. It also leaves values in the separate addresses that the one-part text must clear.
    const std::string before = r.o.MaxDownAddressCount() == 3 ? "1/2/3" : r.o.MaxDownAddressCount() == 2 ? "1/2" : "1";
    ASSERT_TRUE(r.o.SetobjectAddrDownStr(before));
    EXPECT_TRUE(r.o.SetobjectAddrDownStr(c.text)) << c.text;
    EXPECT_EQ(r.o.objectAddrDown(), c.down) << c.text;
    EXPECT_EQ(r.o.ModbusAddrDown(), c.modbus) << c.text;
    EXPECT_EQ(r.o.onAddr(), 0u);
    EXPECT_EQ(r.o.offAddr(), 0u);
    // After a three-part text objectAddrDown() equals execAddr(); after a one-part text only
    // objectAddrDown() has the number and execAddr() is 0.
    EXPECT_EQ(r.o.execAddr(), 0u);
    EXPECT_EQ(r.o.objectAddrDownStr(), std::to_string(c.down)) << c.text;
  }
}

// An empty or unreadable text is one part read as 0, whatever the number of addresses.
TEST(ObjAddr, EmptyTextClearsMultiAddressObjects) {
  struct Case {
    std::uint8_t proto;
    int subVer;
    const char* before;
    const char* text;
  } cases[] = {
      {3, 0, "10/20/30", ""}, {3, 0, "10/20/30", "abc"}, {1, 2, "7/9", ""}, {1, 2, "7/9", "x"}, {0, 0, "44", ""},
  };
  for (const auto& c : cases) {
    Rig r(c.proto);
    if (c.subVer) r.dev.subVer.SetSubVerProto1(c.subVer);
    ASSERT_TRUE(r.o.SetobjectAddrDownStr(c.before));
    // Unreadable text is accepted and clears the address, unlike a negative or too large number,
    // which is refused and keeps it.
    EXPECT_TRUE(r.o.SetobjectAddrDownStr(c.text)) << c.text;
    EXPECT_EQ(r.o.objectAddrDown(), 0u) << c.text;
    EXPECT_EQ(r.o.onAddr(), 0u);
    EXPECT_EQ(r.o.offAddr(), 0u);
    EXPECT_EQ(r.o.execAddr(), 0u);
    EXPECT_EQ(r.o.ModbusAddrDown(), 0);
    EXPECT_EQ(r.o.objectAddrDownStr(), "0");
  }
}

TEST(ObjAddr, DownAddressLimitAndCount) {
  // The address length sets the limit for protocols 0, 1 and 37: two bytes give 65535. A virtual
  // port overrides it, giving 16777215 even with a length of 1. Protocol 3 and the protocol 11
  // rows ignore the length, with 999999 or 32767. The count is separate: protocol 1 allows two
  // addresses here, but one with sub-version 4.
  struct Case {
    std::uint8_t proto;
    int sub;        // the number the holder is set to, 0 none
    std::uint8_t len;
    bool virtualPort;
    std::uint8_t type;
    std::uint32_t limit;
    int count;
  } cases[] = {
      {1, 0, 1, false, otDO, 255, 2},          {1, 0, 2, false, otDO, 65535, 2},
      {1, 4, 3, false, otDO, 16777215, 1},     {1, 1, 1, true, otDO, 16777215, 2},
      {11, 9, 1, false, otDO, 32767, 2},       {11, 10, 2, false, otDO, 32767, 2},
      {11, 21, 1, false, otDO, 999999, 3},     {3, 0, 1, false, otDO, 999999, 3},
      {3, 0, 1, false, otDO_FN, 999999, 1},    {3, 0, 1, false, otDO_P139, 999999, 1},
      {37, 0, 2, false, otDO, 65535, 2},       {0, 0, 2, false, otDO, 65535, 1},
  };
  for (const auto& c : cases) {
    Rig r(c.proto, c.type);
    r.dev.objAddrLen = c.len;
    r.port.isVirtualPort = c.virtualPort;
    // Protocols 1 and 11 have separate sub-version setters, so the number goes to the one matching
    // the port.
    if (c.proto == 1 && c.sub) r.dev.subVer.SetSubVerProto1(c.sub);
    if (c.proto == 11 && c.sub) r.dev.subVer.SetSubVerProto11(c.sub);
    EXPECT_EQ(r.o.DownAddressLimit(), c.limit) << int(c.proto) << "/" << c.sub;
    EXPECT_EQ(r.o.MaxDownAddressCount(), c.count) << int(c.proto) << "/" << c.sub;
  }
  // Without an owner device there is no protocol to ask, so the object gets the three-byte limit
  // and a single address.
  Objekt lone;
  EXPECT_EQ(lone.DownAddressLimit(), 16777215u);
  EXPECT_EQ(lone.MaxDownAddressCount(), 1);
  // One-address objects take the number as given, unlimited.
  Rig ai(1, otAI);
  ai.dev.objAddrLen = 1;
  EXPECT_TRUE(ai.o.SetobjectAddrDownStr("300"));
  EXPECT_EQ(ai.o.objectAddrDown(), 300u);
  EXPECT_TRUE(ai.o.SetobjectAddrDownStr("abc"));
  EXPECT_EQ(ai.o.objectAddrDown(), 0u);
}

TEST(ObjAddr, EventNumberTexts) {
  // The accepted form is one or two digits, optionally preceded by one to three digits and "-".
  // Anything else gives channel -1 and number 65. So "123" is refused, as three digits are only
  // allowed before the dash, and "1-05" comes back as "1-5" because the number, not the text, is
  // stored.
  struct Case {
    const char* text;
    std::int32_t ch;
    std::uint8_t nr;
    const char* back;
  } cases[] = {
      {"12", -1, 12, "12"}, {"3-7", 3, 7, "3-7"},     {"123", -1, 65, "65"}, {"1-234", -1, 65, "65"},
      {"", -1, 65, "65"},   {"999-99", 999, 99, "999-99"}, {"0", -1, 0, "0"}, {"a-1", -1, 65, "65"},
      {" 5", -1, 65, "65"}, {"1-2-3", -1, 65, "65"}, {"-5", -1, 65, "65"}, {"5-", -1, 65, "65"},
      {"1234-1", -1, 65, "65"}, {"1-05", 1, 5, "1-5"}, {"5 ", -1, 65, "65"}, {"1-\n", -1, 65, "65"},
      // A line end after the digits is no part of the pattern.
      {"3-7\n", -1, 65, "65"}, {"12\n", -1, 65, "65"},
      // Digit runs beyond every integer are refused like any other long run.
      {"99999999999999999999", -1, 65, "65"}, {"1-99999999999999999999", -1, 65, "65"},
      {"99999999999999999999-1", -1, 65, "65"},
  };
  for (const auto& c : cases) {
    Objekt o;
    o.SetonEvNrStr(c.text);
    EXPECT_EQ(o.onCh(), c.ch) << c.text;
    // The on-event number is kept in critMin; the off-event number below is kept in critMax.
    EXPECT_EQ(o.critMin, c.nr) << c.text;
    EXPECT_EQ(o.onEvNrStr(), c.back) << c.text;
  }
  Objekt o;
  o.SetoffEvNrStr("4-9");
  o.SetmedEvNrStr("7");
  o.SeterrEvNrStr("1-1");
  EXPECT_EQ(o.offEvNrStr(), "4-9");
  EXPECT_EQ(o.medEvNrStr(), "7");
  EXPECT_EQ(o.errEvNrStr(), "1-1");
  EXPECT_EQ(o.intermediateEvNr, 7);
  EXPECT_EQ(o.errorCh(), 1);
  // fallback changes only what offEvNrStr() shows: it reports 65 while critMax still holds 9.
  o.fallback = true;
  EXPECT_EQ(o.offEvNrStr(), "65");
  EXPECT_EQ(o.critMax, 9);
}

TEST(ObjAddr, UpAddressForms) {
  Objekt o;
  o.Setifr(1);
  o.SetobjectAddrUp(100);
  EXPECT_EQ(o.objectAddrUp(), 0u);
  EXPECT_EQ(o.objectAddrUp4B().Value(), 0u);
  o.Setifr(0);
  // 16909060 is 1·2^24 + 2·65536 + 3·256 + 4, so A is the highest byte and D the lowest.
  o.SetobjectAddrUp(16909060);
  T4Bytes b = o.objectAddrUp4B();
  EXPECT_EQ(b.A, 1);
  EXPECT_EQ(b.B, 2);
  EXPECT_EQ(b.C, 3);
  EXPECT_EQ(b.D, 4);
  EXPECT_EQ(b.Value(), 16909060u);
  // ifr hides the stored address without clearing it.
  o.Setifr(1);
  EXPECT_EQ(o.objectAddrUp(), 0u);
  EXPECT_EQ(o.AddrUpHolder().objectAddrUp(), 16909060u);
}

TEST(ObjAddr, Iec103Form) {
  Objekt ai;
  ai.SetobjectType(otAI);
  ai.fnCode = 160;
  ai.infoCode = 148;
  ai.index = 2;
  // The function code is the low byte, the info code the second. For an otAI the third byte is
  // index - 1 + 204, here 205, giving 13472928 in all. The object below keeps its default type, so
  // its index adds nothing and the result is 38048.
  EXPECT_EQ(ai.GetobjectAddrDownIEC103(), 160u + 148u * 256u + (1u + 204u) * 65536u);
  Objekt di;
  di.fnCode = 160;
  di.infoCode = 148;
  di.index = 2;
  EXPECT_EQ(di.GetobjectAddrDownIEC103(), 160u + 148u * 256u);
}

TEST(ObjAddr, AddressChangesReachTheCounter) {
  FakeDoc doc;
  FakeDevice dev;
  Objekt a, b;
  // Both objects are attached to one document before they get addresses, since duplicates are
  // found through its shared counter.
  Attach(a, &dev, &doc);
  Attach(b, &dev, &doc);
  a.SetobjectAddrUp(8);
  b.SetobjectAddrUp(8);
  EXPECT_TRUE(a.duplicateUpAddr());
  // Moving b from 8 to 9 has to take it out of the count for 8 as well as add it to 9. That is why
  // a stops being a duplicate without being touched.
  b.SetobjectAddrUp(9);
  EXPECT_FALSE(a.duplicateUpAddr());
  EXPECT_EQ(doc.counter.GetAddrCount(9), 1);
}
