/*
 * Checks how the key=value lines a device answers with are read into TLinuxDeviceInfo. Setdata
 * takes the whole answer, and the getters then give single readings, texts composed from several
 * lines, or values filled in for devices that report less. One test uses a complete recorded
 * answer; the others feed a few lines each to reach the limits, such as missing fields, unknown
 * names, huge numbers and a different locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "gw_text.h"
#include "setup_linuxDeviceInfo.h"

namespace gw {
namespace {

// Reads in binary mode, so line ends reach SplitLines unchanged. A file that cannot be opened
// raises no error here and just gives empty text.
std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(GW_TEST_FIXTURES) + "/foundation/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return SplitLines(text);
}

TEST(LinuxDeviceInfo, ParsesAFullAnswer) {
  TLinuxDeviceInfo d;
  d.Setdata(FixtureLines("device_info_vu6e.txt"));
  // Stops the test when the fixture gave no lines, instead of failing on each getter below.
  ASSERT_FALSE(d.data().empty());
  EXPECT_TRUE(d.dataOK());
  EXPECT_EQ(d.hostname(), "rtu-north");
  EXPECT_EQ(d.version(), "4.2.17");
  EXPECT_EQ(d.order_code(), "VU6-e0112-L1XX-C0");
  EXPECT_EQ(d.getOrderCode(), "VU6-e0112-L1XX-C0");
  EXPECT_EQ(d.product_name(), "Vanko-VU6e");
  EXPECT_EQ(d.cpu_board(), "VMX53");
  EXPECT_EQ(d.hw(), "VMX53");
  EXPECT_EQ(d.mac(), "00:11:22:33:44:55");
  EXPECT_EQ(d.product_id(), "A1234");
  EXPECT_EQ(d.ram(), "512M / 100M / 412M");
  EXPECT_EQ(d.flash(), "");
  EXPECT_EQ(d.board_rev(), 1);  // "0x01 0x01": the first of two numbers
  EXPECT_TRUE(d.hasDynmotdZXT());
  EXPECT_TRUE(d.hasMd5sum());
  EXPECT_TRUE(d.strongSwan());
  EXPECT_FALSE(d.ptp4l());
  EXPECT_FALSE(d.hasDT());
  EXPECT_EQ(d.features(), "ipsec wg l2tp");
  EXPECT_DOUBLE_EQ(d.uptime1(), 7200.5);
  EXPECT_DOUBLE_EQ(d.uptime2(), 7000.25);
  EXPECT_EQ(d.epoch(), "1767225600");
  EXPECT_EQ(d.bootCount(), "17");
  EXPECT_TRUE(d.hasConfigReverter());
  EXPECT_TRUE(d.cr_active());
  EXPECT_EQ(d.mmc(), "10% used / Normal");
  // 2048 sectors read in 1500 ms, 4096 written in 250000 ms, over two hours.
  EXPECT_EQ(d.mmcRW(), "1.0 MiB in 1s / 2.0 MiB in 4m");
}

// The gaps are filled in a chain: a board name found inside cpu_hardware gives cpu_board, the
// board gives product_name, and the product name gives the order code. A value sent by the device
// takes precedence over the one derived. When no code can be found, a finished answer reads as
// Unknown, and one without QueryDone as an empty text.
TEST(LinuxDeviceInfo, CompletionForOldDevices) {
  struct Case {
    std::vector<std::string> lines;
    const char* board;
    const char* product;
    const char* code;
  };
  const Case cases[] = {
      {{"cpu_hardware=Intel PXA270 rev 3", "QueryDone=1"}, "PXA270", "Vanko-VU6", "VU6"},
      {{"cpu_hardware=board P701/P702", "QueryDone=1"}, "P702", "Vanko-ZRK-A", "ZRK-A"},  // list order decides
      {{"cpu_hardware=Freescale VMX51", "QueryDone=1"}, "VMX51", "", "Unknown"},
      {{"cpu_hardware=pxa270", "QueryDone=1"}, "", "", "Unknown"},  // case-sensitive
      // A board given by the device is never overwritten.
      {{"cpu_board=CUSTOM", "cpu_hardware=PXA270", "QueryDone=1"}, "CUSTOM", "", "Unknown"},
      // An order code suppresses the product name completion.
      {{"cpu_hardware=PXA270", "order_code=QBM-C0", "QueryDone=1"}, "PXA270", "", "QBM-C0"},
      {{"product_name=Vanko-QBM", "QueryDone=1"}, "", "Vanko-QBM", "QBM-C"},
      {{"product_name=Vanko-HLK"}, "", "Vanko-HLK", "HLK"},
      {{"product_name=Vanko-ZRK-XA"}, "", "Vanko-ZRK-XA", "ZRK-XA"},
      {{"product_name=vanko-vu6"}, "", "vanko-vu6", ""},
      {{"QueryDone=1"}, "", "", "Unknown"},
      {{}, "", "", ""},
  };
  for (const auto& c : cases) {
    TLinuxDeviceInfo d;
    d.Setdata(c.lines);
    // front() must not be called on an empty list, so the empty case gets a label of its own.
    std::string what = c.lines.empty() ? "(empty)" : c.lines.front();
    EXPECT_EQ(d.cpu_board(), c.board) << what;
    EXPECT_EQ(d.product_name(), c.product) << what;
    EXPECT_EQ(d.getOrderCode(), c.code) << what;
  }
}

TEST(LinuxDeviceInfo, DataOkNeedsQueryDone) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
  };
  const Case cases[] = {
      {{"version=1", "QueryDone=1"}, true},
      {{"version=1"}, false},           // cut off before the end
      {{"QueryDone="}, false},
      {{"QueryDone= "}, true},          // not trimmed for this test
      {{"querydone=yes"}, true},        // keys are case-blind
  };
  for (const auto& c : cases) {
    TLinuxDeviceInfo d;
    d.Setdata(c.lines);
    EXPECT_EQ(d.dataOK(), c.ok) << c.lines.back();
  }
}

// The wear level counts in steps of ten percent starting at 1, so 2 shows as 10% and 11 as 100%; 0
// or a non-number gives an empty text. The second value adds the state and its mark. A level of 11
// or more brings a " !" even when the state is Normal, and an unknown state such as 7 has no name
// but still gets " !!".
TEST(LinuxDeviceInfo, Mmc) {
  struct Case {
    const char *lt, *pei, *text;
  };
  const Case cases[] = {
      {"2", "1", "10% used / Normal"}, {"11", "1", "100% used / Normal !"}, {"3", "2", "20% used / Warning !"},
      {"3", "3", "20% used / Urgent !!"}, {"4", "7", "30% used /  !!"},      {"0", "1", ""},
      {"x", "1", ""},
      // Numbers no eMMC reports: shown as such, never a wrapped percentage.
      {"12", "1", "invalid (12) / Normal !"}, {"300000000", "1", "invalid (300000000) / Normal !"},
      {"2147483647", "2", "invalid (2147483647) / Warning !"},
  };
  for (const auto& c : cases) {
    TLinuxDeviceInfo d;
    d.Setdata({std::string("mmc_lt=") + c.lt, std::string("mmc_pei=") + c.pei});
    EXPECT_EQ(d.mmc(), c.text) << c.lt << "/" << c.pei;
  }
}

TEST(LinuxDeviceInfo, MmcReadWrite) {
  struct Case {
    const char* stat;
    const char* uptime1;
    const char* text;
  };
  const Case cases[] = {
      {"1 2 3 4 5 6 7", "7200", ""},  // seven fields
      {"1 2 x 4 5 6 7 8", "7200", ""},
      // 1 GiB written within two hours: 512 MiB per hour, a " !!" rate.
      {"0 0 2048 1500 0 0 2097152 250000", "7200", "1.0 MiB in 1s / 1.0 GiB in 4m !!"},
      {"0 0 2048 1500 0 0 2097152 250000", "3000", "1.0 MiB in 1s / 1.0 GiB in 4m"},  // below one hour: no mark
      {"0 0 2048 1500 0 0 409600 250000", "7200", "1.0 MiB in 1s / 200.0 MiB in 4m !"},
      {"   0    0   2048  1500 0 0 4096 250000  0 0 0", "", "1.0 MiB in 1s / 2.0 MiB in 4m"},
      // Counts whose bytes do not fit in 64 bits, and negative counts, are no amounts.
      {"0 0 9223372036854775807 1 0 0 40000000000000000 1", "7200", "invalid in 0s / invalid in 0s"},
      {"0 0 -1 -5 0 0 2048 1500", "7200", "invalid in invalid / 1.0 MiB in 1s"},
      {"0 0 18014398509481983 1 0 0 0 0", "", "8.0 EiB in 0s / 0 B in 0s"},  // the largest that fits
  };
  for (const auto& c : cases) {
    TLinuxDeviceInfo d;
    d.Setdata({std::string("mmc_stat=") + c.stat, std::string("uptime1=") + c.uptime1});
    EXPECT_EQ(d.mmcRW(), c.text) << c.stat << " up " << c.uptime1;
  }
}

// Each case sends a single line, so the other two readings also show their values for a missing
// key: false, false and -1. An active cr_state needs both the y and a number that is not negative.
// A board revision may have blanks around it or be hexadecimal after a $, so $1F is 16 + 15 = 31.
TEST(LinuxDeviceInfo, SmallReadings) {
  struct Case {
    const char* line;
    bool storedFWEnabled;
    bool crActive;
    std::int32_t boardRev;
  };
  const Case cases[] = {
      {"stored_fw=12345678901", true, false, -1},  // eleven characters
      {"stored_fw=y", true, false, -1},
      {"stored_fw=0", false, false, -1},
      {"cr_state=y,12", false, true, -1},
      {"cr_state=y,-1", false, false, -1},
      {"cr_state=n,5", false, false, -1},
      {"cr_state=y,", false, false, -1},
      {"board_rev= 7 ", false, false, 7},
      {"board_rev=$1F", false, false, 31},
      {"board_rev=rev 2", false, false, -1},
  };
  for (const auto& c : cases) {
    TLinuxDeviceInfo d;
    d.Setdata({c.line});
    EXPECT_EQ(d.storedFWEnabled(), c.storedFWEnabled) << c.line;
    EXPECT_EQ(d.cr_active(), c.crActive) << c.line;
    EXPECT_EQ(d.board_rev(), c.boardRev) << c.line;
  }
}

TEST(LinuxDeviceInfo, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  // A locale with a decimal comma, when the system has one.
  bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "et_EE.UTF-8");
  // Comma and point both count as the decimal sign, whatever the locale; a text with two points is
  // no number and reads as -1.
  TLinuxDeviceInfo a, b, c;
  a.Setdata({"uptime1=1234,5"});
  b.Setdata({"uptime1=1234.5"});
  c.Setdata({"uptime1=1.2.3"});
  EXPECT_DOUBLE_EQ(a.uptime1(), 1234.5);
  EXPECT_DOUBLE_EQ(b.uptime1(), 1234.5);
  EXPECT_DOUBLE_EQ(c.uptime1(), -1);
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are EXPECTs, which do not leave the function early; a failing ASSERT would skip
  // this line.
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_LOG_(INFO) << "no comma locale installed; checked under the current one";
}

}  // namespace
}  // namespace gw
