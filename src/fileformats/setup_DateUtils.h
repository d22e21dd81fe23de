#pragma once
// Dates and times as the configuration files carry them: a moment is a number of days
// since 1899-12-30 with the time of day as the fraction (local time); the save history
// writes it as an ISO 8601 text, older file headers as a regional day/month/year text.
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

using TDateTime = double;

// The separators of number and date texts. There is no system locale to ask: the
// program's settings or the caller fill them; the defaults are the written forms.
struct TFormatSettings {
  char ListSeparator = ';';
  char DecimalSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
};

struct TDateTimeParts {
  std::int32_t year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};

// False (out unchanged) for a date outside 1..9999 or a time outside the clock.
bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& out);
// Rounded to the millisecond. Before 1899-12-30 the fraction still counts forwards from
// midnight of the day (-1.25 is 1899-12-29 06:00).
TDateTimeParts DecodeDateTime(TDateTime value);
TDateTime NowLocalDateTime();

// Formats with the pattern letters d dd m mm yy yyyy h hh n nn s ss; "/" and ":" stand
// for the settings' date and time separators, text in double quotes is copied as it is,
// and every other character too.
std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings);

// The fixed separators of the ISO texts, whatever the user's settings are.
extern const TFormatSettings ISODateFormatSettings;

// "yyyy-mm-ddThh:nn:ss".
std::string DateTimeToISOText(TDateTime value);
// 0 for anything that is not year-month-day "T" hour:minute[:second].
TDateTime ISOTextToDateTime(std::string_view text);
bool IsISODateTimeText(std::string_view text);
// An ISO text as it is; a regional "day/month/year hours:minutes[:seconds]" text ("."
// also between the date parts) converted; empty when neither reads. A two-digit year is
// one of the 2000s; a longer year is taken as written.
std::string ToISODateTimeText(std::string_view text);

}  // namespace gw
