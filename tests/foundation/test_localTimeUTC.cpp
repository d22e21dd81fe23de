// Local time and UTC over fixed zone rules.
#include <gtest/gtest.h>

#include "setup_localTimeUTC.h"

namespace gw {
namespace {

// Last Sunday of March 02:00 to last Sunday of October 03:00, one hour east of UTC.
TTimeZoneInformation Central() {
  // Biases are the minutes to add to local time to reach UTC, so a zone east of it has negative
  // ones. Daylight adds its own -60 to the -60 of the zone: 12:00 in July is 10:00 UTC.
  TTimeZoneInformation z;
  z.Bias = -60;
  z.DaylightBias = -60;
  // A rule without a year recurs: the fourth number is then a week from 1 to 5, with 5 for the
  // last one. With a year set, as in the 2024 rule further down, it is a day of the month.
  z.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0};
  z.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0};
  return z;
}

// Ten hours east; daylight from the first Sunday of October to the first Sunday of April.
TTimeZoneInformation Southern() {
  TTimeZoneInformation z;
  z.Bias = -600;
  z.DaylightBias = -60;
  // The start month comes after the end month, so inside one calendar year daylight is what lies
  // outside the span from April to October.
  z.DaylightDate = {0, 10, 0, 1, 2, 0, 0, 0};
  z.StandardDate = {0, 4, 0, 1, 3, 0, 0, 0};
  return z;
}

// One day is 1.0 in a TDateTimeD.
constexpr double kMinute = 1.0 / 1440;

TEST(LocalTimeUTC, WorkedExampleTransitionsAndConversions) {
  const TTimeZoneInformation z = Central();
  TDateTimeD start = 0, end = 0;
  std::int32_t dBias = 0, sBias = 0;
  ASSERT_TRUE(GetDstTransitions(z, 2026, start, end, dBias, sBias));
  // Both transitions are readings of the local clock, not UTC moments.
  EXPECT_DOUBLE_EQ(start, EncodeDateTime(2026, 3, 29, 2));
  EXPECT_DOUBLE_EQ(end, EncodeDateTime(2026, 10, 25, 3));
  // The biases come back as totals for each half of the year: -60 + -60 = -120 and -60 + 0 = -60.
  EXPECT_EQ(dBias, -120);
  EXPECT_EQ(sBias, -60);
  struct Case {
    TDateTimeD local, utc;
  };
  // The third row takes the date back along with the time: 00:30 on 15 January less one hour is
  // 23:30 on the 14th.
  const Case cases[] = {
      {EncodeDateTime(2026, 7, 1, 12), EncodeDateTime(2026, 7, 1, 10)},
      {EncodeDateTime(2026, 12, 1, 12), EncodeDateTime(2026, 12, 1, 11)},
      {EncodeDateTime(2026, 1, 15, 0, 30), EncodeDateTime(2026, 1, 14, 23, 30)},
  };
  for (const Case& c : cases) {
    // Day fractions do not add up exactly, so results may differ by 1e-9 day, under a tenth of a
    // millisecond.
    EXPECT_NEAR(LocalToUTCByRules(z, c.local), c.utc, 1e-9);
    EXPECT_NEAR(UTCToLocalByRules(z, c.utc), c.local, 1e-9);
  }
}

TEST(LocalTimeUTC, NthWeekdayTable) {
  struct Case {
    int year, month, n, weekday;
    TDateTimeD expected;
  };
  // Weekdays run from 1 for Sunday to 7 for Saturday here, while the zone rules above write Sunday
  // as 0. An n outside 1..5 gives 0 instead of a date.
  const Case cases[] = {
      {2026, 3, 5, 1, EncodeDateTime(2026, 3, 29)},   // last Sunday of March
      {2026, 2, 5, 1, EncodeDateTime(2026, 2, 22)},   // February 2026 has four Sundays: the fourth
      {2026, 3, 1, 1, EncodeDateTime(2026, 3, 1)},    // the 1st is a Sunday
      {2026, 3, 2, 2, EncodeDateTime(2026, 3, 9)},    // second Monday
      {2026, 5, 4, 7, EncodeDateTime(2026, 5, 23)},   // fourth Saturday
      {2026, 5, 0, 1, 0},
      {2026, 5, 6, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << " n" << c.n << " w" << c.weekday);
    EXPECT_DOUBLE_EQ(NthWeekdayOfMonth(c.year, c.month, c.n, c.weekday), c.expected);
  }
}

TEST(LocalTimeUTC, TheDaylightStartMomentCountsAsDaylightWithinTheTolerance) {
  const TTimeZoneInformation z = Central();
  const TDateTimeD a = EncodeDateTime(2026, 3, 29, 1);  // the change as a UTC moment
  struct Case {
    TDateTimeD x;
    double offsetMinutes;
  };
  // Rounding can leave a moment just short of the change. Half of 1e-9 day, about 43 microseconds,
  // still takes off 120 minutes; a full minute takes off 60.
  const Case cases[] = {
      {a, 120},
      {a - 0.5e-9, 120},        // a hair below A
      {a - kMinute, 60},        // a minute before
  };
  for (const Case& c : cases) EXPECT_NEAR(LocalToUTCByRules(z, c.x), c.x - c.offsetMinutes * kMinute, 1e-9);
}

TEST(LocalTimeUTC, SouthernZoneHasDaylightAcrossTheTurnOfTheYear) {
  const TTimeZoneInformation z = Southern();
  struct Case {
    TDateTimeD local;
    double offsetMinutes;
  };
  // January and December both get 600 + 60 = 660 minutes. A plain check for start <= t < end would
  // miss them, because this zone's start is later in the year than its end.
  const Case cases[] = {
      {EncodeDateTime(2026, 1, 15, 12), 660},
      {EncodeDateTime(2026, 7, 15, 12), 600},
      {EncodeDateTime(2026, 12, 24, 12), 660},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LocalToUTCByRules(z, c.local), c.local - c.offsetMinutes * kMinute, 1e-9);
    EXPECT_NEAR(UTCToLocalByRules(z, c.local - c.offsetMinutes * kMinute), c.local, 1e-9);
  }
}

TEST(LocalTimeUTC, ZonesWithoutUsableRulesUseTheBiasAlone) {
  TTimeZoneInformation none = Central();
  none.DaylightDate.wMonth = 0;
  none.StandardBias = 30;  // not used without daylight saving
  TTimeZoneInformation otherYear = Central();
  // A rule tied to 2024 does not apply to a moment in 2026, so the whole zone falls back to its
  // bias of 60 minutes.
  otherYear.DaylightDate = {2024, 3, 0, 31, 2, 0, 0, 0};
  TTimeZoneInformation badWeek = Central();
  badWeek.DaylightDate.wDay = 7;
  const TDateTimeD july = EncodeDateTime(2026, 7, 1, 12);
  for (const TTimeZoneInformation& z : {none, otherYear, badWeek})
    EXPECT_NEAR(LocalToUTCByRules(z, july), july - 60 * kMinute, 1e-9);
  // The same rule moved to 29 March 2026 takes effect again, paired with an end rule that still
  // recurs.
  TTimeZoneInformation thisYear = otherYear;
  thisYear.DaylightDate.wYear = 2026;
  thisYear.DaylightDate.wDay = 29;
  EXPECT_NEAR(LocalToUTCByRules(thisYear, july), july - 120 * kMinute, 1e-9);
}

TEST(LocalTimeUTC, RulesOutsideTheirRangesGiveNoTransition) {
  const TSystemTimeRule rules[] = {
      {0, 13, 0, 1, 2, 0, 0, 0},   // month 13
      {0, 3, 9, 1, 2, 0, 0, 0},    // weekday 9
      {0, 3, 0, 0, 2, 0, 0, 0},    // week 0
      {2026, 2, 0, 30, 2, 0, 0, 0},  // 30 February
      {2026, 3, 0, 40, 2, 0, 0, 0},
  };
  // 0 stands for no transition; a date rolled over into the next month, such as 2 March for 30
  // February, would fail.
  for (const TSystemTimeRule& r : rules) EXPECT_DOUBLE_EQ(TransitionDateTime(r, 2026), 0);
  EXPECT_DOUBLE_EQ(NthWeekdayOfMonth(2026, 3, 1, 0), 0);
  EXPECT_DOUBLE_EQ(NthWeekdayOfMonth(2026, 3, 1, 8), 0);
}

class LocalTimeText : public testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads today at each call, so a test can move the date after this point. It also
    // holds this, so TearDown has to put the previous source back before the fixture is gone.
    previous = SetLocalTimeSource({[] { return Central(); }, [this] { return today; }});
  }
  void TearDown() override { SetLocalTimeSource(previous); }
  TLocalTimeSource previous;
  TDateTimeD today = EncodeDateTime(2026, 7, 1, 9, 15);
};

TEST_F(LocalTimeText, TextsConvertWithTodaysOffset) {
  struct Case {
    const char* in;
    const char* toUtc;
    const char* toLocal;
  };
  // A bare time has no date, so the offset is that of today: 120 minutes on 1 July. Results wrap
  // at midnight, 1:05 to 23:05, and text that is no time of day comes back trimmed but otherwise
  // unchanged.
  const Case cases[] = {
      {"12:00:00", "10:00:00", "14:00:00"},
      {"  06:30 ", "04:30:00", "08:30:00"},
      {"1:05", "23:05:00", "03:05:00"},
      {"", "", ""},
      {"   ", "", ""},
      {"30", "30", "30"},
      {" abc ", "abc", "abc"},
      {"25:00", "25:00", "25:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(LocalTimeTextToUTC(c.in), c.toUtc);
    EXPECT_EQ(UTCTimeTextToLocal(c.in), c.toLocal);
  }
  today = EncodeDateTime(2026, 12, 1, 9, 15);
  EXPECT_EQ(LocalTimeTextToUTC("12:00:00"), "11:00:00");
  EXPECT_EQ(UTCTimeTextToLocal(LocalTimeTextToUTC("17:45:10")), "17:45:10");
}

}  // namespace
}  // namespace gw
