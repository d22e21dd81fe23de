// Tried from outside: times of day with milliseconds near a second and near midnight.
#include <gtest/gtest.h>

#include "setup_localTimeUTC.h"

namespace gw {
namespace {

// The fraction of a second is dropped as "hh:nn:ss" shows a time: rounding up would turn
// 23:59:59.6 into the next day's 00:00:00.
TEST(LocalTimeOutside, DISABLED_MillisecondsAreCutNotRoundedIntoTheNextSecond) {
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

}  // namespace
}  // namespace gw
