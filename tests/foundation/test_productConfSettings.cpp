/*
 * Checks everything a product code settles for a device's configuration: its kind, I/O type,
 * ports, GPS inputs, protocols, capability groups and file types. SetCode drives it all: it trims
 * the text, stops if the code is unchanged, derives the settings anew and then calls
 * onCodeChanged. Setv4 and AddSupportedProto adjust the derived result, and the next derivation
 * drops those changes. Most tables use a fresh object for each row; what carries over from one
 * code to the next on the same object has tests of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_productConfSettings.h"

namespace gw {
namespace {

// Lets a table row hold a set written as a plain list of protocol numbers.
TGWPRTProtocolSet Protocols(std::initializer_list<int> list) { return TGWPRTProtocolSet(list); }

// One code with the layout expected from it. The serial ports are given as text, counted from 1,
// and com4 is a number of ports, not a flag.
struct DerivedCase {
  const char* code;
  TForm_SetupVer kind;
  TConf_ioType io;
  int eth;
  int bridges;
  const char* serial;
  int com4;
  bool v4;
};

TEST(ProductConfSettings, DerivesLayoutFromTheCode) {
  // The cards add to what the model brings. HLK-CL has serial ports 1..4; one card C makes that
  // 1..8 with one COM4, and two make it 1..12 with two. Models G and R have one Ethernet port more
  // and one serial port fewer, hence 1..11 for GL with CC. I/O adds up in the same way: two D
  // cards of 8 inputs and 3 outputs give the 16DI6DO type.
  const DerivedCase cases[] = {
      {"QB5", svQB5, gw_iotZRK, 1, 0, "", 0, false},
      {"VU6", svVU6, gw_iotNone, 1, 0, "1,2,6..13", 0, false},
      {"VU6E", svVU6e, gw_iotNone, 3, 1, "1..12", 0, true},
      {"ZRK-A", svZRK_A, gw_iotZRKA, 1, 0, "", 0, false},
      {"ZRK-XA", svZRK_XA, gw_iotZRKXA, 1, 0, "", 0, false},
      {"QBM-C", svQBMC, gw_iotQBM, 1, 0, "1..4", 0, true},
      {"QBM", svQBM, gw_iotNone, 1, 0, "1..4", 0, true},
      {"VU6-e1112-R211-C0", svVU6e, gw_iotNone, 3, 1, "1..12", 0, true},
      {"VU6-e1112-L2XX-C0", svVU6e, gw_iotNone, 5, 2, "1..12", 0, true},
      {"QBM-C1-N", svQBMC, gw_iotNone, 1, 0, "1..4", 0, true},
      {"QBM-C1-B", svQBMC, gw_iotQBM8DI, 1, 0, "1..4", 0, true},
      {"QBM-C1-D-M1", svQBMC, gw_iotQBM8DI3DO, 1, 0, "1..4", 0, true},
      {"QBM-C1-E", svQBMC, gw_iotQBM16DI6DO, 1, 0, "1..4", 0, true},
      {"QBM-C1-L", svQBMC, gw_iotNone, 4, 2, "1..4", 0, true},
      {"QB7", svQB7, gw_iotNone, 4, 2, "1..64", 0, false},
      // Street-light controllers: card H gives 31 inputs, a second H 43, power B 39.
      {"HLK-LB-R4-HH", svVUV, gw_iotVUV39DI8DO, 1, 0, "1..3", 0, true},
      {"HLK-LA-R4-HH", svVUV, gw_iotVUV43DI8DO, 1, 0, "1..3", 0, true},
      {"HLK-LA-N4-AA", svVUV, gw_iotVUV24DI12DO, 1, 0, "1..3", 0, true},
      {"HLK-LA-N4-BA", svVUV, gw_iotVUV24DI12DO1D, 1, 0, "1..3", 0, true},
      {"HLK-LA-N4-II", svVUV, gw_iotVUV43DI8DO2D, 1, 0, "1..3", 0, true},
      {"HLK-LB-N4-IH", svVUV, gw_iotVUV39DI8DO1D, 1, 0, "1..3", 0, true},
      {"HLK-LB-N4-N", svVUV, gw_iotVUV15DI4DO, 1, 0, "1..3", 0, true},
      {"HLK-LA-N4-N", svVUV, gw_iotVUV19DI4DO, 1, 0, "1..3", 0, true},
      {"HLK-LA-N4-F", svVUV, gw_iotVUV24DI12DO, 1, 0, "1..3", 0, true},
      {"HLK-LB-N4-K", svVUV, gw_iotVUV27DI6DO1D, 1, 0, "1..3", 0, true},
      // Gateways
      {"HLK-CL-S4-N", svHLG, gw_iotNone, 2, 1, "1..4", 0, true},
      {"HLK-CL-S4-DD-PI", svHLG, gw_iotQBM16DI6DO, 2, 1, "1..4", 0, true},
      {"HLK-BL-S4-D", svHLG, gw_iotQBM8DI3DO, 2, 1, "1..4", 0, true},
      {"HLK-BL-S4-CD", svHLG, gw_iotQBM8DI3DO, 2, 1, "1..8", 1, true},
      {"HLK-CL-S4-C", svHLG, gw_iotNone, 2, 1, "1..8", 1, true},
      {"HLK-CL-S4-CC", svHLG, gw_iotNone, 2, 1, "1..12", 2, true},
      {"HLK-BL-S4-L", svHLG, gw_iotNone, 5, 2, "1..4", 0, true},
      {"HLK-GL-G4-CC", svHLG, gw_iotNone, 3, 1, "1..11", 2, true},
      {"HLK-RL-S4-C", svHLG, gw_iotNone, 3, 1, "1..7", 1, true},
      {"HLK-RL-S4-DC", svHLG, gw_iotQBM8DI3DO, 3, 1, "1..7", 1, true},
      {"HLK-GL-S4-O", svHLG, gw_iotNone, 6, 3, "1..3", 0, true},
      // No known kind
      {"Foo", svNone, gw_iotNone, 1, 0, "", 0, false},
      {"", svNone, gw_iotNone, 1, 0, "", 0, false},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.baseForm(), c.kind) << c.code;
    EXPECT_EQ(p.ioType(), c.io) << c.code;
    EXPECT_EQ(p.ethCount(), c.eth) << c.code;
    EXPECT_EQ(p.bridgeCount(), c.bridges) << c.code;
    EXPECT_EQ(p.serialifPortsSt(), c.serial) << c.code;
    EXPECT_EQ(p.COM4(), c.com4) << c.code;
    EXPECT_EQ(p.v4(), c.v4) << c.code;
  }
}

// A code may come from what a device reports: a control character makes it no code, a
// line break would also start another line of the configuration file it heads.
TEST(ProductConfSettings, ACodeWithAControlCharacterIsInvalid) {
  // Also at either end (only blanks and tabs there are trimmed), and a byte that is no UTF-8.
  for (const char* code : {"QB7-A\nB", "QB7-A\n#Device Configuration\nB", "QB7-A\rB", "HLK-CL\t-S4-N",
                           "QBM-C1\x01-D", "QB7-\x7F-A", "HLK-CL-S4-N\x01", "\vHLK-CL-S4-N", "HLK-CL-S4-N\r",
                           "HLK-CL-S4-N\n", "\x0c" "QB7-A", "QB7-A\xff" "B", "QB7-\xc3", "QB7-A\xc3\x28"}) {
    // QB7 takes any text after its name, so in those rows only the check of the characters can
    // refuse the code. "\xc3" alone is a UTF-8 sequence cut short, and "\xc3\x28" has a wrong
    // second byte.
    TProductConfSettings p;
    p.SetCode(code);
    EXPECT_FALSE(p.isValidCode()) << ShownCode(code);
  }
  // Blanks at the ends are trimmed before the check, and a complete UTF-8 character such as
  // "\xc3\xa4" is accepted although it is not ASCII.
  for (const char* code : {"QB7-A", "QB7-X'Y", "HLK-CL-S4-N", " HLK-CL-S4-N ", "QB7-\xc3\xa4"}) {
    TProductConfSettings p;
    p.SetCode(code);
    EXPECT_TRUE(p.isValidCode()) << code;
  }
}

TEST(ProductConfSettings, SerialPortSetMatchesItsText) {
  struct Case {
    const char* code;
    std::vector<int> in;
    std::vector<int> out;
    std::size_t count;
  };
  // The set counts from 0 and the text from 1: "1,2,6..13" for VU6 becomes 0, 1 and 5 to 12, which
  // is 2 + 8 = 10 ports. Text and set have to be changed together.
  const Case cases[] = {
      {"VU6", {0, 1, 5, 12}, {2, 4, 13}, 10},
      {"HLK-GL-G4-CC", {0, 10}, {11}, 11},
      {"QB7", {0, 63}, {64}, 64},
      {"ZRK-A", {}, {0}, 0},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.serialifPorts().Count(), c.count) << c.code;
    for (int n : c.in) EXPECT_TRUE(p.serialifPorts().Contains(static_cast<std::uint8_t>(n))) << c.code << " " << n;
    for (int n : c.out) EXPECT_FALSE(p.serialifPorts().Contains(static_cast<std::uint8_t>(n))) << c.code << " " << n;
  }
}

TEST(ProductConfSettings, GPSInputs) {
  struct Case {
    const char* code;
    int optical, rs232, rs422, c1, hlk;
    int count;
  };
  // -2 means that the product lacks the input. Any other number, -1 included, counts as present,
  // so VU6 with -1, 2 and 4 has three. For the new VU6 codes single characters decide: e1111 has
  // the C1 input and e1112 does not, and card R brings the optical input that card L lacks.
  const Case cases[] = {
      {"VU6", -1, 2, 4, -2, -2, 3},
      {"VU6E", -1, -2, 3, 0, -2, 3},
      {"VU6-e1111-R211-C0", -1, -2, -2, 0, -2, 2},
      {"VU6-e1112-R211-C0", -1, -2, -2, -2, -2, 1},
      {"VU6-e1111-L2XX-C0", -2, -2, -2, 0, -2, 1},
      {"QBM-C", -2, -2, -2, -2, -2, 0},  // old-style: no C1 input
      {"QBM-C1-D", -2, -2, -2, 0, -2, 1},
      {"ZRK-A", -1, -2, -2, -2, -2, 1},
      {"QB5", -2, -2, -2, -2, -2, 0},
      {"HLK-CL-S4-N", -2, -2, -2, 0, -2, 1},
      {"HLK-CL-G4-N", -2, -2, -2, 0, 3, 2},
      {"HLK-GL-G4-CC", -2, -2, -2, 0, 2, 2},
      {"HLK-LB-R4-HH", -2, -2, -2, 0, -2, 1},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.GetGPSPorts(gw_gpsOptical), c.optical) << c.code;
    EXPECT_EQ(p.GetGPSPorts(gw_gpsRS232), c.rs232) << c.code;
    EXPECT_EQ(p.GetGPSPorts(gw_gpsRS422), c.rs422) << c.code;
    EXPECT_EQ(p.GetGPSPorts(gw_gpsC1), c.c1) << c.code;
    EXPECT_EQ(p.GetGPSPorts(gw_gpsHLKOptical), c.hlk) << c.code;
    EXPECT_EQ(p.GPSPortCount(), c.count) << c.code;
    // The set and the count have to agree with the five single queries above.
    EXPECT_EQ(static_cast<int>(p.GPSSet().Count()), c.count) << c.code;
  }
  TProductConfSettings p;
  // A value outside the enumeration is answered like an input that is not there.
  EXPECT_EQ(p.GetGPSPorts(static_cast<TGWGeneralGPSPort>(9)), -2);
}

TEST(ProductConfSettings, ProtocolsPerKind) {
  struct Case {
    const char* code;
    TGWPRTProtocolSet expected;
  };
  // An unknown code does not get an empty set. "Foo" has the same protocols as QB7 except for 8,
  // so an unrecognised product still offers a wide choice.
  const Case cases[] = {
      {"QB5", Protocols({0, 1, 3, 7, 9, 11})},
      {"VU6", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 17, 18, 20, 22, 25})},
      {"VU6E", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 17, 18, 20, 22, 25, 27})},
      {"ZRK-A", Protocols({0, 1, 2, 3, 5, 9, 11, 13, 14, 17, 18, 20, 22, 25})},
      {"ZRK-XA", Protocols({0, 1, 2, 3, 5, 9, 11, 13, 14, 17, 18, 20, 22, 25})},
      {"QBM-C", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 14, 18, 20, 22, 25, 26, 27})},
      {"QBM", Protocols({0, 1, 5, 18, 22, 25, 26, 27})},
      {"QB7", Protocols({0, 1, 2, 3, 5, 7, 8, 9, 11, 13, 14, 15, 17, 18, 20, 22, 23, 25, 26, 27, 29})},
      // New-style codes add 29; QBM adds 13; model E or IEC 61850 P add 13.
      {"VU6-e1112-R211-C0", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 17, 18, 20, 22, 25, 27, 29})},
      {"QBM-C1-D", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 18, 20, 22, 25, 26, 27, 29})},
      {"HLK-LB-R4-HH", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 14, 18, 22, 25, 26, 27, 29, 34, 37})},
      {"HLK-CL-S4-N", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 14, 18, 22, 25, 26, 27, 29, 34})},
      {"HLK-CL-S4-DD-PI", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 18, 22, 25, 26, 27, 29, 34})},
      {"HLK-EL-S4-D", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 18, 22, 25, 26, 27, 29, 34})},
      {"Foo", Protocols({0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 15, 17, 18, 20, 22, 23, 25, 26, 27, 29})},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.portProto().ToMask(), c.expected.ToMask()) << c.code;
  }
}

TEST(ProductConfSettings, SupportsProto) {
  TProductConfSettings p;
  p.SetCode("QB5");
  struct Case {
    std::int64_t n;
    bool yes;
  };
  // 31 and 14 are not in QB5's set and are still supported, so supportsProto does more than look a
  // number up in portProto(). 78 is 64 + 14: a number wrapped to 64 bits would wrongly pass as 14,
  // so values outside the range have to be refused first.
  const Case cases[] = {{31, true}, {14, true}, {3, true}, {2, false}, {64, false}, {-1, false}, {78, false}};
  for (const auto& c : cases) EXPECT_EQ(p.supportsProto(c.n), c.yes) << c.n;

  p.AddSupportedProto(Protocols({2, 27}));
  EXPECT_TRUE(p.supportsProto(2));
  EXPECT_TRUE(p.supportsProto(27));
  // The text has to differ from "QB5" even though the kind is the same. Setting an unchanged code
  // returns early and would keep the added protocols.
  p.SetCode("QB5/ZRK");  // the next derivation replaces the set
  EXPECT_FALSE(p.supportsProto(2));
}

TEST(ProductConfSettings, CapabilityGroupsPerKind) {
  // One row per kind: the groups 0..24 as a string of 0/1.
  struct Case {
    const char* code;
    const char* groups;
  };
  const Case cases[] = {
      //            0123456789012345678901234
      {"QB5",      "0000000000000000000100000"},
      {"VU6",      "1111100000010100001110000"},  // v4 false: 8, 9, 10, 12, 14..16 follow it
      {"VU6E",     "1111100011111111110010011"},
      {"ZRK-A",    "1110000000010100001110000"},
      {"ZRK-XA",   "1110010000010000000110000"},
      {"QBM-C",    "1111101011101111110011011"},
      {"QBM",      "1111100011101111110011000"},
      {"QB7",      "1111100011111111110010000"},
      {"HLK-LB-R4-HH", "1111100011101111110011111"},
      {"HLK-CL-S4-N",  "1111101011111111110011111"},
      {"Foo",      "0000000000000000000000000"},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    std::string got;
    // The position in the string is the group number, so a failure shows the whole row and which
    // group is off.
    for (int g = 0; g < TProductConfSettings::SetupGroupCount; ++g) got += p.GetbsetupGroup(g) ? '1' : '0';
    EXPECT_EQ(got, c.groups) << c.code;
  }
  TProductConfSettings p;
  p.SetCode("VU6E");
  // Group 7 is off in each row of the table. 25 and -1 lie just outside 0..24 and must answer
  // false without reading beyond the row.
  EXPECT_FALSE(p.GetbsetupGroup(7));
  EXPECT_FALSE(p.GetbsetupGroup(25));
  EXPECT_FALSE(p.GetbsetupGroup(-1));
  EXPECT_TRUE(p.DB2isZeroDB());
  EXPECT_TRUE(p.bsetupGroup_PriSec());
  EXPECT_FALSE(p.bsetupGroup_COM());
}

TEST(ProductConfSettings, V3V4Switch) {
  struct Case {
    const char* code;
    bool v4;
    bool sw, linux, linuxV4, tcpip, l2tp, webServer;
  };
  // Only VU6 and ZRK-A have the switch. For them v4 turns on the v4 Linux configuration, the new
  // TCP/IP and L2TP, while the Linux configuration and the web server are on either way. For the
  // other kinds the flag changes none of these answers.
  const Case cases[] = {
      {"VU6", false, true, false, true, false, false, true},
      {"VU6", true, true, true, true, true, true, true},
      {"ZRK-A", false, true, false, true, false, false, true},
      {"ZRK-A", true, true, true, true, true, true, true},
      {"VU6E", true, false, true, true, true, true, true},
      {"VU6E", false, false, true, true, true, true, true},  // no switch: the table holds
      {"ZRK-XA", false, false, false, false, false, false, false},
      {"QB5", true, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    // Has to come after SetCode, which sets the flag to the default of the kind.
    p.Setv4(c.v4);
    EXPECT_EQ(p.bsetupGroup_v3v4Switch(), c.sw) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.GetbsetupGroup(18), c.sw) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.bsetupGroup_newLinuxConf(), c.linux) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.bsetupGroup_newLinuxConfv4(), c.linuxV4) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.bsetupGroup_newTCPIP(), c.tcpip) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.bsetupGroup_L2TP(), c.l2tp) << c.code << " v4=" << c.v4;
    EXPECT_EQ(p.bsetupGroup_WebServer(), c.webServer) << c.code << " v4=" << c.v4;
  }
  // The next derivation resets the flag to the kind's default.
  TProductConfSettings p;
  p.SetCode("VU6");
  p.Setv4(true);
  p.SetCode("ZRK-A");
  EXPECT_FALSE(p.v4());
}

TEST(ProductConfSettings, FileTypes) {
  // Saving offers more than opening: the UTF-8, 2000 and ST variants of CSV can be written but are
  // not in the list for opening. The small sets lack TARXZ and the UTF-8 variant.
  const TGWSaveTypeSet bigSave{gw_fileCSV, gw_fileCSV_UTF8, gw_fileBIN, gw_fileTARXZ, gw_fileAny, gw_file2000CSV,
                               gw_fileSTCSV};
  const TGWSaveTypeSet bigOpen{gw_fileCSV, gw_fileBIN, gw_fileTARXZ, gw_fileAny};
  const TGWSaveTypeSet smallSave{gw_fileCSV, gw_fileBIN, gw_fileAny, gw_file2000CSV, gw_fileSTCSV};
  const TGWSaveTypeSet smallOpen{gw_fileCSV, gw_fileBIN, gw_fileAny};
  struct Case {
    const char* code;
    bool big;
    TGW_SaveType def;
  };
  // Offering TARXZ does not make it the default. VU6 and ZRK-A, the two kinds with the v3/v4
  // switch, have the big sets but start with CSV.
  const Case cases[] = {
      {"VU6", true, gw_fileCSV},     {"ZRK-A", true, gw_fileCSV},  {"VU6E", true, gw_fileTARXZ},
      {"QBM", true, gw_fileTARXZ},   {"QB7", true, gw_fileTARXZ},  {"HLK-CL-S4-N", true, gw_fileTARXZ},
      {"QB5", false, gw_fileCSV},    {"ZRK-XA", false, gw_fileCSV}, {"Foo", false, gw_fileCSV},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.SaveSetupTypes(), c.big ? bigSave : smallSave) << c.code;
    EXPECT_EQ(p.OpenSetupTypes(), c.big ? bigOpen : smallOpen) << c.code;
    EXPECT_EQ(p.defaultSetupType(), c.def) << c.code;
    EXPECT_FALSE(p.SaveSetupTypes().Contains(gw_fileXML)) << c.code;
  }
}

TEST(ProductConfSettings, FreshObjectAndCodeAssignment) {
  TProductConfSettings p;
  EXPECT_EQ(p.code(), "");
  EXPECT_EQ(p.baseForm(), svNone);
  EXPECT_FALSE(p.isValidCode());

  int events = 0;
  p.onCodeChanged = [&](TProductConfSettings* sender) {
    EXPECT_EQ(sender, &p);
    ++events;
  };
  // A fresh object already holds the empty text, yet setting it is not skipped as unchanged: the
  // derivation runs, the event fires and the code becomes "Unknown()".
  p.SetCode("");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(p.code(), "Unknown()");
  EXPECT_FALSE(p.isValidCode());

  p.SetCode("  HLK-CL-S4-N\t");
  EXPECT_EQ(events, 2);
  EXPECT_EQ(p.code(), "HLK-CL-S4-N");
  EXPECT_TRUE(p.isValidCode());
  // The text is trimmed before it is compared with the stored code, so the blanks do not make it a
  // new one.
  p.SetCode(" HLK-CL-S4-N ");  // the same code again: nothing happens
  p.SetCode("HLK-CL-S4-N");
  EXPECT_EQ(events, 2);
  // The comparison uses the text before its letters are normalised. The event therefore fires,
  // although the stored code ends up the same.
  p.SetCode("hlk-cl-s4-n");  // the comparison is case-sensitive
  EXPECT_EQ(events, 3);
  EXPECT_EQ(p.code(), "HLK-CL-S4-N");
}

TEST(ProductConfSettings, UnknownCodesAreMarkedOnce) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The mark wraps the typed text once. Without the check for an existing mark, each load and save
  // of a configuration would add another layer of "Unknown(...)".
  const Case cases[] = {
      {"", "Unknown()"},
      {"Foo-bar", "Unknown(Foo-bar)"},
      {"QBM-C1", "Unknown(QBM-C1)"},
      {"Unknown()", "Unknown()"},
      // A code that was stored as unknown keeps its text on the next load.
      {"Unknown(Foo-bar)", "Unknown(Foo-bar)"},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.typed);
    EXPECT_EQ(p.code(), c.stored) << c.typed;
    EXPECT_EQ(p.baseForm(), svNone) << c.typed;
    // An unknown code is not treated as an old one: it gets protocol 29 as the new-style codes do,
    // but neither of the two sub-type flags.
    EXPECT_TRUE(p.portProto().Contains(29)) << c.typed;
    EXPECT_FALSE(p.isOldCode()) << c.typed;
    EXPECT_FALSE(p.hasSensorSubType()) << c.typed;
    EXPECT_FALSE(p.hasVHPReadySubType()) << c.typed;
  }
}

TEST(ProductConfSettings, QBMCodeExtendsThe61850Group) {
  TProductConfSettings p;
  p.SetCode("QBM-C");
  EXPECT_EQ(p.baseForm(), svQBMC);
  EXPECT_FALSE(p.portProto().Contains(13));
  EXPECT_FALSE(p.portProto().Contains(29));
  EXPECT_FALSE(p.bsetupGroup_61850());

  // A new-style QBM code adds protocol 13 and also switches on the 61850 group. The protocols are
  // built anew for each code, but the group is changed in the object's own row, so the two behave
  // differently when the old-style code returns below.
  p.SetCode("QBM-C1-D-M1");
  EXPECT_EQ(p.baseForm(), svQBMC);
  EXPECT_TRUE(p.portProto().Contains(13));
  EXPECT_TRUE(p.portProto().Contains(29));
  EXPECT_TRUE(p.bsetupGroup_61850());

  p.SetCode("QBM-C");  // the group row stays extended for this object
  EXPECT_TRUE(p.bsetupGroup_61850());
  EXPECT_FALSE(p.portProto().Contains(13));

  TProductConfSettings other;  // ... but only for this object
  other.SetCode("QBM-C");
  EXPECT_FALSE(other.bsetupGroup_61850());
}

TEST(ProductConfSettings, SubTypeFlagsAreSetBeforeTheEvent) {
  struct Case {
    const char* code;
    bool sensor;
    bool vhp;
  };
  // The two VU6 codes differ only in the port C1 character, 1 or 2, and that alone turns the
  // sensor flag on. Old-style codes have neither flag.
  const Case cases[] = {
      {"VU6-e1112-R211-C0", false, true}, {"VU6-e1122-R211-C0", true, true}, {"QBM-C1-D", true, true},
      {"QB7", true, true},                {"HLK-CL-S4-N", true, true},       {"VU6", false, false},
      {"QBM-C", false, false},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    // Both start as the opposite of what is expected, so the row also fails if the handler is not
    // called at all.
    bool sensorSeen = !c.sensor;
    bool vhpSeen = !c.vhp;
    p.onCodeChanged = [&](TProductConfSettings* s) {
      sensorSeen = s->hasSensorSubType();
      vhpSeen = s->hasVHPReadySubType();
    };
    // The handler reads the flags while SetCode is still running. If they were set after the
    // event, it would see the values of the previous code.
    p.SetCode(c.code);
    EXPECT_EQ(sensorSeen, c.sensor) << c.code;
    EXPECT_EQ(vhpSeen, c.vhp) << c.code;
    EXPECT_EQ(p.hasSensorSubType(), c.sensor) << c.code;
  }
}

TEST(ProductConfSettings, UnknownHLKModelDoesNotKeepThePreviousKind) {
  TProductConfSettings p;
  // The same object is used twice on purpose. The light controller leaves I/O, serial ports 1..3
  // and protocol 37 behind, and none of them may survive a code whose model letter is unknown.
  p.SetCode("HLK-LB-R4-HH");
  ASSERT_EQ(p.baseForm(), svVUV);
  p.SetCode("HLK-XL-S4-N");
  // The family was recognised, so the code is not wrapped in "Unknown(...)" although its kind is
  // svNone.
  EXPECT_EQ(p.code(), "HLK-XL-S4-N");  // the typed code is kept
  EXPECT_FALSE(p.isValidCode());
  EXPECT_EQ(p.baseForm(), svNone);
  EXPECT_EQ(p.ioType(), gw_iotNone);
  EXPECT_EQ(p.ethCount(), 1);
  EXPECT_EQ(p.serialifPortsSt(), "");
  EXPECT_FALSE(p.bsetupGroup_OPCUA());
  EXPECT_FALSE(p.portProto().Contains(37));
  // Protocol 29 comes with the code not being an old one, so it is there even without a known
  // kind.
  EXPECT_TRUE(p.portProto().Contains(29));
  EXPECT_FALSE(p.hasSensorSubType());
  EXPECT_FALSE(p.hasVHPReadySubType());
}

TEST(ProductConfSettings, CodeDisplayAndKindOfCode) {
  struct Case {
    const char* code;
    const char* disp;
    bool old;
    bool valid;
  };
  // "(Standard)" is added to some old-style names but not to QB5, and the name shown is the
  // normalised one: "vu6e" reads "VU6e". A code that fails validation is shown without any mark,
  // so isValidCode() has to be asked separately.
  const Case cases[] = {
      {"QB5", "QB5", true, true},
      {"ZRK-A", "ZRK-A (Standard)", true, true},
      {"vu6e", "VU6e (Standard)", true, true},
      {"HLK-CL-S4-N", "HLK-CL-S4-N", false, true},
      {"QBM-C1-D-M3", "QBM-C1-D-M3", false, false},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.code_disp(), c.disp) << c.code;
    EXPECT_EQ(p.codeOld(), c.old) << c.code;
    EXPECT_EQ(p.isOldCode(), c.old) << c.code;
    EXPECT_EQ(p.isValidCode(), c.valid) << c.code;
  }
}

TEST(ProductConfSettings, IOQueriesAndInterfaces) {
  struct Case {
    const char* code;
    bool qbm, newQbm, slc, virt;
  };
  // hasQBMio covers the old QBM I/O and the types that come from cards, while IsNewQBMioType
  // covers only the latter; QBM-C tells them apart. The type counts, not the product family: an
  // HLK gateway with D cards has QBM I/O, and a light model has SLC I/O instead.
  const Case cases[] = {
      {"QBM-C", true, false, false, true},      {"QBM-C1-B", true, true, false, true},
      {"HLK-CL-S4-DD-PI", true, true, false, true}, {"HLK-LB-R4-HH", false, false, true, true},
      {"HLK-LA-N4-N", false, false, true, true}, {"QB5", false, false, false, false},
      {"ZRK-XA", false, false, false, false},
  };
  for (const auto& c : cases) {
    TProductConfSettings p;
    p.SetCode(c.code);
    EXPECT_EQ(p.hasQBMio(), c.qbm) << c.code;
    EXPECT_EQ(p.IsNewQBMioType(), c.newQbm) << c.code;
    EXPECT_EQ(p.hasSLCio(), c.slc) << c.code;
    EXPECT_EQ(p.virtualInterfaces(), c.virt) << c.code;
    // Serial and virtual interfaces are expected to be present or absent together, so one column
    // serves for both.
    EXPECT_EQ(p.serialInterfaces(), c.virt) << c.code;
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A refusal names the code with what a terminal would not show plainly escaped.
TEST(ProductConfSettings, ARefusedCodeIsShownWithItsOddBytesEscaped) {
  // An odd byte becomes a backslash, an x and two capital hex digits. Complete UTF-8 characters
  // stay as they are, so "\xc3\xa4" is shown unchanged while a lone "\xc3" is escaped.
  const struct {
    const char* code;
    const char* shown;
  } cases[] = {
      {"HLK-CL-S4-N\x01", "HLK-CL-S4-N\\x01"}, {"\x7fQB7", "\\x7FQB7"},  {"QB7-A\xff" "B", "QB7-A\\xFFB"},
      {"QB7-\xc3\xa4", "QB7-\xc3\xa4"},          {"QB7-\xc3", "QB7-\\xC3"}, {"A\nB", "A\\x0AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownCode(c.code), c.shown) << c.shown;
}

}  // namespace
}  // namespace gw
