#include "setup_DateUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "gw_text.h"

namespace gw {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};
constexpr std::int64_t kMsPerDay = 86400000;

bool ReadInt(std::string_view s, std::int32_t& out) { return TryStrToInt(s, out); }

void Pad(std::string& out, std::int32_t v, int width) {
  std::string d = std::to_string(v);
  if (static_cast<int>(d.size()) < width) out.append(static_cast<std::size_t>(width) - d.size(), '0');
  out += d;
}

}  // namespace

const TFormatSettings ISODateFormatSettings{';', '.', '-', ':'};

bool TryEncodeDateTime(const TDateTimeParts& p, TDateTime& out) {
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1) return false;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 || p.msec < 0 ||
      p.msec > 999)
    return false;
  const year_month_day ymd{year{p.year}, month{static_cast<unsigned>(p.month)}, day{static_cast<unsigned>(p.day)}};
  if (!ymd.ok()) return false;
  const double days = static_cast<double>((sys_days{ymd} - kEpoch).count());
  const double time =
      static_cast<double>(((p.hour * 60 + p.minute) * 60 + p.second) * 1000 + p.msec) / static_cast<double>(kMsPerDay);
  out = days < 0 ? days - time : days + time;
  return true;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  TDateTimeParts r;
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return r;
  std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
  std::int64_t ms = std::llround(std::fabs(value - static_cast<double>(days)) * static_cast<double>(kMsPerDay));
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += value < 0 ? -1 : 1;
  }
  const year_month_day ymd{kEpoch + std::chrono::days{days}};
  r.year = static_cast<int>(ymd.year());
  r.month = static_cast<std::int32_t>(static_cast<unsigned>(ymd.month()));
  r.day = static_cast<std::int32_t>(static_cast<unsigned>(ymd.day()));
  r.msec = static_cast<std::int32_t>(ms % 1000);
  const std::int64_t secs = ms / 1000;
  r.second = static_cast<std::int32_t>(secs % 60);
  r.minute = static_cast<std::int32_t>(secs / 60 % 60);
  r.hour = static_cast<std::int32_t>(secs / 3600);
  return r;
}

TDateTime NowLocalDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const double local = static_cast<double>(now) + static_cast<double>(tm.tm_gmtoff);
  return local / 86400.0 + 25569.0;
}

std::string FormatDateTime(std::string_view pattern, TDateTime value, const TFormatSettings& settings) {
  const TDateTimeParts p = DecodeDateTime(value);
  std::string out;
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) ++n;
    return n;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = static_cast<char>(c | 0x20);
    if (c == '"') {
      const std::size_t end = pattern.find('"', i + 1);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = end == std::string_view::npos ? stop : end + 1;
      continue;
    }
    if (c == '/') {
      out += settings.DateSeparator;
      ++i;
      continue;
    }
    if (c == ':') {
      out += settings.TimeSeparator;
      ++i;
      continue;
    }
    std::size_t n = 0;
    switch (lc) {
      case 'y':
        n = run('y');
        if (n <= 2)
          Pad(out, p.year % 100, 2);
        else
          Pad(out, p.year, 4);
        break;
      case 'm':
      case 'd':
      case 'h':
      case 'n':
      case 's': {
        // One letter writes the field as it is, two or more with a leading zero.
        const std::int32_t field = lc == 'm'   ? p.month
                                   : lc == 'd' ? p.day
                                   : lc == 'h' ? p.hour
                                   : lc == 'n' ? p.minute
                                               : p.second;
        n = run(lc);
        Pad(out, field, n >= 2 ? 2 : 1);
        break;
      }
      default:
        out += c;
        n = 1;
        break;
    }
    i += n;
  }
  return out;
}

std::string DateTimeToISOText(TDateTime value) {
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", value, ISODateFormatSettings);
}

TDateTime ISOTextToDateTime(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t t = text.find('T');
  if (t == std::string_view::npos) return 0;
  const std::vector<std::string> date = SplitString(text.substr(0, t), "-");
  const std::vector<std::string> time = SplitString(text.substr(t + 1), ":");
  TDateTimeParts p;
  if (date.size() < 3 || time.size() < 2) return 0;
  if (!ReadInt(date[0], p.year) || !ReadInt(date[1], p.month) || !ReadInt(date[2], p.day)) return 0;
  if (!ReadInt(time[0], p.hour) || !ReadInt(time[1], p.minute)) return 0;
  p.second = 0;
  if (time.size() >= 3 && !ReadInt(time[2], p.second)) return 0;
  TDateTime v = 0;
  return TryEncodeDateTime(p, v) ? v : 0;
}

bool IsISODateTimeText(std::string_view text) {
  return text.find('T') != std::string_view::npos && ISOTextToDateTime(text) > 0;
}

std::string ToISODateTimeText(std::string_view text) {
  if (text.empty()) return {};
  if (IsISODateTimeText(text)) return std::string(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {};
  const std::vector<std::string> date = SplitString(StringReplaceAll(text.substr(0, blank), ".", "/"), "/");
  const std::vector<std::string> time = SplitString(text.substr(blank + 1), ":");
  if (date.size() < 3 || time.size() < 2) return {};
  TDateTimeParts p;
  if (!ReadInt(date[0], p.day) || !ReadInt(date[1], p.month) || !ReadInt(date[2], p.year)) return {};
  // Headers carry the year in two digits; a year written in full stays that year.
  if (p.year >= 0 && p.year < 100) p.year += 2000;
  if (!ReadInt(time[0], p.hour) || !ReadInt(time[1], p.minute)) return {};
  p.second = 0;
  if (time.size() > 2 && !ReadInt(time[2], p.second)) return {};
  TDateTime v = 0;
  if (!TryEncodeDateTime(p, v)) return {};
  return DateTimeToISOText(v);
}

}  // namespace gw
