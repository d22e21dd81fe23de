/*
 * Checks how a 16-bit word and a separate Modbus byte hold a device's protocol sub-version, and
 * that setters, number reader and text builder agree on them. The variant sits in the low bits and
 * is read according to the protocol passed in, while option flags share the same word. Reading a
 * number or text leaves the word as it is; an undefined variant is rewritten by RepairUndefined.
 */
#include <gtest/gtest.h>

#include "setup_devProtSubVer.h"

using namespace gw;

TEST(DeviceProtSubVer, WordZeroPerProtocol) {
  struct Case {
    int proto;
    int nr;
    const char* text;
  } cases[] = {
      {1, 1, "101UB"}, {3, 8, "STD"}, {7, 99, "X5C"}, {9, 22, "Mode C"}, {11, 9, "Standard"}, {5, 99, ""}, {22, 99, ""},
  };
  for (const auto& c : cases) {
    TDeviceProtSubVer v;
    EXPECT_EQ(v.GetSubVer(c.proto), c.nr) << c.proto;
    EXPECT_EQ(v.DeviceProtSubVersionFromNrToStr(c.proto), c.text) << c.proto;
  }
}

TEST(DeviceProtSubVer, NumbersToWordAndBack) {
  struct Case {
    int proto;
    // Non-zero start words show what survives a set: under protocol 1, 0x0080 with number 4
    // becomes 0x0083, the flag kept and 4 stored as 3. Under protocol 9, 0x00FF becomes 4, so old
    // low bits are cleared.
    std::uint16_t before;
    int nr;
    std::uint16_t after;
    // Differs from nr where the protocol has no such number: 5 under protocol 7 leaves the word at
    // 0, which reads as 99.
    int readBack;
  } cases[] = {
      {1, 0x0080, 4, 0x0083, 4}, {1, 0x0083, 1, 0x0080, 1}, {1, 0, 3, 2, 3},
      {3, 0, 12, 20, 12},        {3, 0x8000, 16, 0x800E, 16}, {3, 0x0014, 8, 0, 8},
      {7, 0x0030, 18, 0x0035, 18}, {7, 0, 5, 0, 99},
      {9, 0x00FF, 23, 4, 23},    {9, 4, 22, 0, 22},
      {11, 0, 10, 1, 10},        {11, 2, 9, 0, 9}, {11, 0, 21, 2, 21},
  };
  for (const auto& c : cases) {
    TDeviceProtSubVer v;
    v.SetProtocolSubVersionBin(c.before);
    switch (c.proto) {
      case 1: v.SetSubVerProto1(c.nr); break;
      case 3: v.SetSubVerProto3(c.nr); break;
      case 7: v.SetSubVerProto7(c.nr); break;
      case 9: v.SetSubVerProto9(c.nr); break;
      case 11: v.SetSubVerProto11(c.nr); break;
    }
    EXPECT_EQ(v.ProtocolSubVersionBin(), c.after) << c.proto << "/" << c.nr;
    EXPECT_EQ(v.GetSubVer(c.proto), c.readBack) << c.proto << "/" << c.nr;
  }
  // A stored 21 reads as 12 too.
  TDeviceProtSubVer v;
  v.SetProtocolSubVersionBin(21);
  EXPECT_EQ(v.GetSubVerProto3(), 12);
}

TEST(DeviceProtSubVer, ShortTexts) {
  struct Case {
    int proto;
    std::uint16_t word;
    // Gives the suffix under protocol 3: 1 is (RTU), 2 is (TCP), 0 adds nothing, and 7 is shown as
    // its number.
    std::uint8_t modbusByte;
    const char* text;
  } cases[] = {
      {1, 0x0083, 0, "104 (CI)"},
      {1, 0x0002, 0, "103(UB)"},
      {3, 0x8000, 1, "STD + TS (RTU)"},
      {3, 0x000A, 2, "SAT/CIR (TCP)"},
      {3, 0x000E, 0, "IKI-50"},
      {3, 0x0015, 0, "SPM1K+"},
      {3, 0x0000, 7, "STD (7)"},
      {7, 0x0034, 0, "X5 + TS + EM"},
      {7, 0x0007, 0, "XEVR"},
      {9, 0x0004, 0, "Mode D"},
      {11, 0x0002, 0, "SPAC330C"},
      {11, 0x0007, 0, ""},
  };
  for (const auto& c : cases) {
    TDeviceProtSubVer v;
    v.SetProtocolSubVersionBin(c.word);
    v.Setmodbus_subtypeBin(c.modbusByte);
    EXPECT_EQ(v.DeviceProtSubVersionFromNrToStr(c.proto), c.text) << c.proto << "/" << c.word;
  }
}

// Painting a grid cell must not change the device: the text shows the repaired
// variant while the word stays until the load repair runs.
TEST(DeviceProtSubVer, UndefinedWordsRepairOnlyWhenAsked) {
  struct Case {
    int proto;
    std::uint16_t word;
    const char* text;
    std::uint16_t repaired;
  } cases[] = {
      {3, 0x0005, "STD", 0x0000},
      {3, 0x8005, "STD", 0x0000},  // the repair clears the whole word, TS included
      {7, 0x0000, "X5C", 0x0006},
      {7, 0x0010, "X5C + TS", 0x0016},
  };
  for (const auto& c : cases) {
    TDeviceProtSubVer v;
    v.SetProtocolSubVersionBin(c.word);
    EXPECT_EQ(v.DeviceProtSubVersionFromNrToStr(c.proto), c.text);
    EXPECT_EQ(v.ProtocolSubVersionBin(), c.word);
    EXPECT_TRUE(v.RepairUndefined(c.proto));
    EXPECT_EQ(v.ProtocolSubVersionBin(), c.repaired);
    EXPECT_EQ(v.DeviceProtSubVersionFromNrToStr(c.proto), c.text);
    // The second call finds a defined variant, so the result tells whether the word was changed.
    EXPECT_FALSE(v.RepairUndefined(c.proto));
  }
  TDeviceProtSubVer v;
  v.SetProtocolSubVersionBin(0x0005);
  EXPECT_FALSE(v.RepairUndefined(1));  // only Modbus and Vanko words are repaired
}

TEST(DeviceProtSubVer, OptionBits) {
  TDeviceProtSubVer v;
  EXPECT_TRUE(v.modbus_rmObjectsOnMissingError());
  // Stored inverted: a zero word means true, and switching the option off sets 0x4000.
  v.Setmodbus_rmObjectsOnMissingError(false);
  EXPECT_EQ(v.ProtocolSubVersionBin(), 0x4000);
  v.Setmodbus_TS(true);
  v.Setiec_CI(true);
  v.Setvanko_TS(true);
  v.Setvanko_EM(true);
  // 0x8000 + 0x4000 + 0x80 + 0x20 + 0x10; taking vanko_EM away removes 0x20 and leaves 0xC090.
  EXPECT_EQ(v.ProtocolSubVersionBin(), 0xC0B0);
  v.Setvanko_EM(false);
  EXPECT_FALSE(v.vanko_EM());
  EXPECT_EQ(v.ProtocolSubVersionBin(), 0xC090);

  struct {
    int code;
    std::uint8_t byte;
  } codes[] = {{6, 1}, {7, 2}, {5, 0}, {0, 0}};
  // One object runs through the codes, so 5 after 7 shows that the old 2 is reset to 0.
  for (auto c : codes) {
    v.SetModbusSubtype(c.code);
    EXPECT_EQ(v.modbus_subtypeBin(), c.byte);
  }
  TDeviceProtSubVer w;
  w.SetProtocolSubVersionBin(0x1234);
  w.Setmodbus_subtypeBin(2);
  v.DoCopy(w);
  EXPECT_EQ(v.ProtocolSubVersionBin(), 0x1234);
  EXPECT_EQ(v.modbus_subtypeBin(), 2);
  v.initDef();
  EXPECT_EQ(v.ProtocolSubVersionBin(), 0);
  EXPECT_EQ(v.modbus_subtypeBin(), 0);
}
