#pragma once
// Local time and UTC by a time zone's yearly daylight-saving rules. Date-times are day
// counts from 1899-12-30 with the time of day as the fraction (one minute = 1/1440).
// The zone rules and "now" are injected: the program reads the PC's, tests fix their own.
#include <cstdint>
#include <functional>
#include <string>

namespace gw {

using TDateTimeD = double;

// A transition rule: wMonth 0 = none; wYear 0 = the wDay-th (5 = last) weekday
// wDayOfWeek (0 Sunday .. 6 Saturday) of wMonth; otherwise one absolute date of wYear.
struct TSystemTimeRule {
  std::uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
  std::uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

// Biases in minutes: UTC = local + Bias (+ StandardBias or DaylightBias).
struct TTimeZoneInformation {
  std::int32_t Bias = 0;
  TSystemTimeRule StandardDate;
  std::int32_t StandardBias = 0;
  TSystemTimeRule DaylightDate;
  std::int32_t DaylightBias = 0;
};

struct TLocalTimeSource {
  std::function<TTimeZoneInformation()> zone;
  // The current local date-time.
  std::function<TDateTimeD()> now;
};
// Installs the source (empty members: the PC's); returns the previous one.
TLocalTimeSource SetLocalTimeSource(TLocalTimeSource source);
// The PC's zone, as rules for the current year.
TTimeZoneInformation PCTimeZoneInformation();

TDateTimeD EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
bool SameMoment(TDateTimeD a, TDateTimeD b);
int YearOfDate(TDateTimeD x);
// weekday 1 Sunday .. 7 Saturday; n 1..4, or 5 for the last; 0 for any other n.
TDateTimeD NthWeekdayOfMonth(int year, int month, int n, int weekday);
TDateTimeD TransitionDateTime(const TSystemTimeRule& rule, int year);
bool GetDstTransitions(const TTimeZoneInformation& zone, int year, TDateTimeD& daylightStart, TDateTimeD& daylightEnd,
                       std::int32_t& daylightBias, std::int32_t& standardBias);
TDateTimeD LocalToUTCByRules(const TTimeZoneInformation& zone, TDateTimeD x);
TDateTimeD UTCToLocalByRules(const TTimeZoneInformation& zone, TDateTimeD x);
TDateTimeD LocalToUTC(TDateTimeD x);
TDateTimeD UTCToLocal(TDateTimeD x);
// A time of day converted with today's offset, as "hh:nn:ss"; empty or unreadable text
// comes back trimmed.
std::string LocalTimeTextToUTC(const std::string& s);
std::string UTCTimeTextToLocal(const std::string& s);

}  // namespace gw
