// Tried from outside: times of day with milliseconds near a second and near midnight, and
// the PC's zone rules against glibc under POSIX TZ rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "setup_localTimeUTC.h"

namespace gw {
namespace {

// The fraction of a second is dropped as "hh:nn:ss" shows a time: rounding up would turn
// 23:59:59.6 into the next day's 00:00:00.
TEST(LocalTimeOutside, MillisecondsAreCutNotRoundedIntoTheNextSecond) {
  TTimeZoneInformation utc;  // no offset, no daylight saving
  TTimeZoneInformation east;
  east.Bias = -120;
  const TLocalTimeSource previous = SetLocalTimeSource(
      {[&] { return utc; }, [] { return EncodeDateTime(2026, 7, 1, 12, 0, 0); }});
  const struct {
    const char* text;
    const char* utcText;
  } cases[] = {{"23:59:59.600", "23:59:59"}, {"12:00:00.999", "12:00:00"}, {"08:30:15.500", "08:30:15"}};
  for (const auto& c : cases) EXPECT_EQ(LocalTimeTextToUTC(c.text), c.utcText) << c.text;
  SetLocalTimeSource({[&] { return east; }, [] { return EncodeDateTime(2026, 7, 1, 12, 0, 0); }});
  EXPECT_EQ(LocalTimeTextToUTC("01:59:59.900"), "23:59:59");
  SetLocalTimeSource(previous);
}

// The PC's rules as read from the C library convert as the C library does, every six hours
// of the current year, for northern and southern zones, a half-hour daylight change and a
// zone whose summer time is its standard time (glibc reports winter as daylight).
TEST(LocalTimeOutside, PCZoneConvertsAsGlibcDoes) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  const char* zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3",
                         "EST5EDT,M3.2.0,M11.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
                         "IST-1GMT0,M10.5.0,M3.5.0/1", "<-03>3"};
  for (const char* tz : zones) {
    SCOPED_TRACE(tz);
    ASSERT_EQ(setenv("TZ", tz, 1), 0);
    tzset();
    const TTimeZoneInformation z = PCTimeZoneInformation();
    std::tm now{};
    const std::time_t t0 = std::time(nullptr);
    localtime_r(&t0, &now);
    std::tm jan{};
    jan.tm_year = now.tm_year;
    jan.tm_mday = 1;
    const std::time_t from = timegm(&jan) + 86400, to = from + 363 * 86400;
    int wrong = 0;
    for (std::time_t t = from; t < to && wrong < 3; t += 6 * 3600) {
      std::tm lt{}, ut{};
      localtime_r(&t, &lt);
      gmtime_r(&t, &ut);
      const TDateTimeD local =
          EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
      const TDateTimeD utc =
          EncodeDateTime(ut.tm_year + 1900, ut.tm_mon + 1, ut.tm_mday, ut.tm_hour, ut.tm_min, ut.tm_sec);
      if (!SameMoment(UTCToLocalByRules(z, utc), local)) {
        ++wrong;
        ADD_FAILURE() << "UTC " << std::asctime(&ut) << " local should be " << std::asctime(&lt);
      }
    }
  }
  if (saved)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace gw
