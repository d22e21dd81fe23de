/*
 * Checks how a firmware version text becomes a sort key and how versions compare through it. A
 * build such as 2.0.69 gets a calendar date in front and a zero-padded number, so plain text order
 * can rank it against versions that are dates themselves. The finished keys come first, then the
 * steps behind them, then the operators of TFWVersionRec and the order of a long run of builds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fw_version.h"

namespace gw {
namespace {

// Dates between two fixed builds are interpolated in whole days: build 70 is one after 69, 228 * 1
// / 33 gives 6, so 04-26 becomes 05-02. Build 102 is 33 after and gets all 228 days, 12-10. From
// 343 on each build adds one day.
TEST(FirmwareVersion, SortKeys) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"2.0.69", "2018.04.26-2.0.0069"},
      {"2.0.0069", "2018.04.26-2.0.0069"},
      {"2.0.70", "2018.05.02-2.0.0070"},  // 228 days over 33 builds
      {"2.0.102", "2018.12.10-2.0.0102"},
      {"2.0.103", "2019.01.01-2.0.0103"},
      {"2.0.145", "2019.12.30-2.0.0145"},
      {"2.0.146", "2020.01.01-2.0.0146"},
      {"2.0.291", "2021.12.30-2.0.0291"},
      {"2.0.300", "2022.02.28-2.0.0300"},
      {"2.0.342", "2022.12.30-2.0.0342"},
      {"2.0.343", "2023.01.01-2.0.0343"},
      {"2.0.0350-rc1", "2023.01.08-2.0.0350-rc1"},
      {"2.0.350-rc1-x", "2023.01.08-2.0.0350-rc1-x"},
      {"2015.12.11", "2015.12.11"},
      {"3.1", "3.1"},
      {"1.9.5-beta", "1.9.5-beta"},
      // Builds before the calendar: one day per build before 2018-04-26.
      {"2.0.68", "2018.04.25-2.0.0068"},
      {"2.0.1", "2018.02.17-2.0.0001"},
      {"2.0.0", "2018.02.16-2.0.0000"},
      {"2.0.", "2018.02.16-2.0.0000"},
      // Builds of five digits and more keep every digit.
      {"2.0.9999", "2049.06.09-2.0.9999"},
      {"2.0.10000", "2049.06.10-2.0.0000010000"},
      {"2.0.00069", "2018.04.26-2.0.0069"},
  };
  for (const auto& c : cases) EXPECT_EQ(FwVersionSortKey(c.text), c.key) << c.text;
}

TEST(FirmwareVersion, Pieces) {
  std::string base, suffix;
  SplitFwVersion("2.0.350-rc1-x", base, suffix);
  EXPECT_EQ(base, "2.0.350");
  EXPECT_EQ(suffix, "-rc1-x");
  SplitFwVersion("2.0.350", base, suffix);
  EXPECT_EQ(suffix, "");
  EXPECT_EQ(NormalizeFwVersion("2.0.69"), "2.0.0069");
  EXPECT_EQ(NormalizeFwVersion("2.0.1234"), "2.0.1234");
  EXPECT_EQ(NormalizeFwVersion("2.0.56789"), "2.0.56789");
  // With a letter among the digits the build part is cut to four characters.
  EXPECT_EQ(NormalizeFwVersion("2.0.56a89"), "2.0.56a8");
  EXPECT_EQ(FwBuildNumber("2.0.0069"), 69);
  EXPECT_EQ(FwBuildNumber("2.0.56789"), 56789);
  EXPECT_EQ(FwBuildNumber("2.0.0abc"), 0);
  EXPECT_EQ(FwBuildDate(69), "2018.04.26");
  EXPECT_EQ(FwBuildDate(343 + 365), "2024.01.01");
  // The date stops at the end of 2999, which also keeps every build below a version such as 3.1.
  EXPECT_EQ(FwBuildDate(9999999999LL), "2999.12.31");
}

TEST(FirmwareVersion, Comparisons) {
  const TFWVersionRec a = "2.0.69", b = "2.0.0069";
  // Equality compares the texts, while ordering compares the sort keys. Both keys are
  // 2018.04.26-2.0.0069, so neither version is less, yet they are unequal.
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_TRUE(TFWVersionRec("2.0.69") == TFWVersionRec(std::string("2.0.69")));

  const TFWVersionRec limit = "2015.12.11";
  EXPECT_TRUE(TFWVersionRec("2015.10.01") < limit);
  EXPECT_FALSE(TFWVersionRec("2016.01.01") < limit);
  for (const char* build : {"2.0.0", "2.0.1", "2.0.68", "2.0.69", "2.0.300", "2.0.9999", "2.0.10000",
                            "2.0.123456789", "2.0.99999999999", "2.0.5-rc"}) {
    EXPECT_TRUE(TFWVersionRec(build) > limit) << build;
    EXPECT_FALSE(TFWVersionRec(build) < limit) << build;
    EXPECT_TRUE(TFWVersionRec("3.1") > TFWVersionRec(build)) << build;
  }
  EXPECT_TRUE(TFWVersionRec("2.0.1") < TFWVersionRec("2.0.300"));
  EXPECT_TRUE(TFWVersionRec("2.0.350") < TFWVersionRec("2.0.350-rc1"));  // by text after the date
  const std::string s = TFWVersionRec("2.0.7-x");
  EXPECT_EQ(s, "2.0.7-x");
}

TEST(FirmwareVersion, BuildsOrderByNumber) {
  // Every build number, also below 69 and from 10000 on, sorts by its number.
  std::vector<std::int64_t> builds;
  for (std::int64_t b = 0; b <= 1200; ++b) builds.push_back(b);
  // At 10000 the padding widens from four digits to ten, and the later date keeps the order. From
  // 357700 on the builds share the last date, 2999.12.31, so only the padded number separates
  // them.
  for (std::int64_t b : {9998LL, 9999LL, 10000LL, 10001LL, 56789LL, 99999LL, 100000LL, 357000LL, 357700LL, 400000LL,
                         3000000LL, 10000000LL, 999999999LL, 9999999999LL})
    builds.push_back(b);
  for (std::size_t i = 1; i < builds.size(); ++i) {
    const std::string lo = "2.0." + std::to_string(builds[i - 1]);
    const std::string hi = "2.0." + std::to_string(builds[i]);
    EXPECT_LT(CompareFwVersions(lo, hi), 0) << lo << " " << hi << ": " << FwVersionSortKey(lo) << " "
                                            << FwVersionSortKey(hi);
  }
}

}  // namespace
}  // namespace gw
