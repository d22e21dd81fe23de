// ISO date-time texts of the save history and the regional dates of older file headers.
#include <gtest/gtest.h>

#include "setup_DateUtils.h"

namespace gw {
namespace {

// Milliseconds are fixed at 0. A refused date fails the expectation but doesn't stop the test: the
// caller then gets the initial 0, which the ISO table below also uses for "not read".
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  TDateTime v = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, mi, s, 0}, v));
  return v;
}

// Day 0 is 30 December 1899, so 1 January 1900, two days later, is 2.0.
TEST(DateUtils, DaysCountFrom1899December30) {
  EXPECT_EQ(At(1899, 12, 30), 0.0);
  EXPECT_EQ(At(1900, 1, 1), 2.0);
  EXPECT_EQ(At(2024, 12, 31), 45657.0);
  // Before day 0 the fraction is a magnitude. 29 December is day -1 and 6:00 is a quarter day,
  // giving -1.25 and not -0.75; decoding has to undo it the same way.
  EXPECT_DOUBLE_EQ(At(1899, 12, 29, 6), -1.25);  // the time still counts forwards
  const TDateTimeParts p = DecodeDateTime(-1.25);
  EXPECT_EQ(std::vector<int>({p.year, p.month, p.day, p.hour}), std::vector<int>({1899, 12, 29, 6}));
  // A marker value: a refused encode must leave its output untouched, so 7 has to survive all the
  // calls below.
  TDateTime v = 7;
  // Each entry breaks one field alone: 29 February outside a leap year, month 13, year 0, hour 24,
  // minute 60, second 60.
  for (const TDateTimeParts& bad : {TDateTimeParts{2023, 2, 29, 0, 0, 0, 0}, TDateTimeParts{2024, 13, 1, 0, 0, 0, 0},
                                    TDateTimeParts{0, 1, 1, 0, 0, 0, 0}, TDateTimeParts{2024, 1, 1, 24, 0, 0, 0},
                                    TDateTimeParts{2024, 1, 1, 0, 60, 0, 0}, TDateTimeParts{2024, 1, 1, 0, 0, 60, 0}})
    EXPECT_FALSE(TryEncodeDateTime(bad, v)) << bad.year << "-" << bad.month << "-" << bad.day;
  EXPECT_EQ(v, 7);
}

TEST(DateUtils, WritesAndReadsISOTexts) {
  EXPECT_EQ(DateTimeToISOText(At(2024, 12, 31, 14, 5, 7)), "2024-12-31T14:05:07");
  EXPECT_EQ(DateTimeToISOText(At(987, 3, 4, 0, 0, 9)), "0987-03-04T00:00:09");
  // 0.9999 s past 23:59:59 rounds up to the next second, and the carry has to run through minute,
  // hour, day, month and year instead of giving a second 60.
  EXPECT_EQ(DateTimeToISOText(At(2024, 12, 31, 23, 59, 59) + 0.9999 / 86400.0), "2025-01-01T00:00:00");
  struct Case {
    const char* text;
    double value;  // 0: not read
  };
  // Hour and minute are required and seconds default to 0. A fourth time field such as ":99" is
  // ignored, yet a non-number in the seconds refuses the whole text.
  const Case cases[] = {
      {"2024-12-31T14:05:07", At(2024, 12, 31, 14, 5, 7)},
      {"2024-12-31T14:05", At(2024, 12, 31, 14, 5)},
      {"2024-12-31T14:05:07:99", At(2024, 12, 31, 14, 5, 7)},
      {"2024-2-3T1:2:3", At(2024, 2, 3, 1, 2, 3)},
      {"", 0},
      {"2024-12-31", 0},
      {"2024-12-31T14", 0},
      {"2024-12T14:05", 0},
      {"2024-12-31T14:05:x", 0},
      {"2024-12-31T25:00", 0},
      {"2023-02-29T00:00", 0},
      {"2024-12-31 T14:05:07x", 0},
      {"31.12.24 14:05:07", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ISOTextToDateTime(c.text), c.value) << c.text;
}

// The results fit a test for a value above 0: 1899-12-31 is 1.0 and passes, while 0 can't be told
// from "not read" and -1.5 lies below it.
TEST(DateUtils, TellsISOTexts) {
  EXPECT_TRUE(IsISODateTimeText("2024-12-31T14:05:07"));
  EXPECT_TRUE(IsISODateTimeText("1899-12-31T00:00"));
  EXPECT_FALSE(IsISODateTimeText("1899-12-30T00:00:00"));  // the value 0
  EXPECT_FALSE(IsISODateTimeText("1899-12-29T12:00:00"));  // before it
  EXPECT_FALSE(IsISODateTimeText("2024-12-31"));
  EXPECT_FALSE(IsISODateTimeText("31/12/24 14:05"));
}

TEST(DateUtils, RegionalHeaderDatesBecomeISO) {
  struct Case {
    const char* text;
    const char* iso;
  };
  // An empty second column means refused. Day comes before month, and a short year gets 2000
  // added, so "3" gives 2003 and "99" gives 2099.
  const Case cases[] = {
      {"31.12.24 14:05:07", "2024-12-31T14:05:07"},
      {"31/12/24 14:05:07", "2024-12-31T14:05:07"},
      {"18/09/12 12:36", "2012-09-18T12:36:00"},
      {"2024-12-31T14:05:07", "2024-12-31T14:05:07"},
      {"2024-12-31T14:05", "2024-12-31T14:05"},  // ISO already: as it is
      {"1.2.3 4:05", "2003-02-01T04:05:00"},
      {"31.12.99 23:59:59", "2099-12-31T23:59:59"},
      // A year written in full stays that year (not 4024).
      {"31.12.2024 14:05:07", "2024-12-31T14:05:07"},
      {"01/02/1998 08:00", "1998-02-01T08:00:00"},
      {"31-12-24 14:05:07", ""},
      {"31.12.24T14:05:07", ""},
      {"31.12.24", ""},
      {"31.12.24 14", ""},
      {"32.12.24 14:05", ""},
      {"29.02.23 14:05", ""},
      {"31.12.24 14:05:61", ""},
      {"x.12.24 14:05", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToISODateTimeText(c.text), c.iso) << c.text;
}

TEST(DateUtils, PatternsUseTheGivenSeparatorsOnly) {
  const TDateTime v = At(2024, 12, 31, 14, 5, 7);
  // In a pattern "/" and ":" stand for the separators in the settings, so with dots even the time
  // becomes 14.05.07. Minutes are "nn" because "mm" is the month.
  TFormatSettings dots;
  dots.DateSeparator = '.';
  dots.TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss", v, dots), "31.12.24 14.05.07");
  EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss", v, TFormatSettings{}), "31/12/24 14:05:07");
  // Single letters drop the leading zero: March is "3" here, where "mm" would give "03".
  EXPECT_EQ(FormatDateTime("d/m/yyyy h:n:s", At(2005, 3, 4, 5, 6, 7), TFormatSettings{}), "4/3/2005 5:6:7");
  // The ISO text keeps "-" and ":" whatever the settings say.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", v, ISODateFormatSettings), "2024-12-31T14:05:07");
  EXPECT_EQ(DateTimeToISOText(v), "2024-12-31T14:05:07");
}

}  // namespace
}  // namespace gw
