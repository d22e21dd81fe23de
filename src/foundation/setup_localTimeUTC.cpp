#include "setup_localTimeUTC.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace gw {
namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days{year{1899} / December / 30};

TLocalTimeSource& Source() {
  static TLocalTimeSource s;
  return s;
}

TDateTimeD DateOf(const year_month_day& ymd) {
  return static_cast<TDateTimeD>((sys_days{ymd} - kEpoch).count());
}

year_month_day CivilOf(TDateTimeD x) {
  return year_month_day{kEpoch + days{static_cast<long long>(std::floor(x))}};
}

// 1 Sunday .. 7 Saturday.
int WeekdayOf(const year_month_day& ymd) { return static_cast<int>(weekday{sys_days{ymd}}.c_encoding()) + 1; }

TDateTimeD NowLocal() {
  if (Source().now) return Source().now();
  const std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
}

TTimeZoneInformation CurrentZone() { return Source().zone ? Source().zone() : PCTimeZoneInformation(); }

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// "h:mm", "h:mm:ss" or "h:mm:ss.zzz" as a fraction of a day.
bool ReadTimeOfDay(const std::string& t, double& fraction) {
  int part[3] = {0, 0, 0};
  int ms = 0, count = 0;
  std::size_t i = 0;
  while (count < 3) {
    const std::size_t from = i;
    int v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - from < 2) v = v * 10 + (t[i++] - '0');
    if (i == from) return false;
    part[count++] = v;
    if (i < t.size() && t[i] == ':' && count < 3) {
      ++i;
      continue;
    }
    break;
  }
  if (count == 3 && i < t.size() && t[i] == '.') {
    const std::size_t from = ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - from < 3) ms = ms * 10 + (t[i++] - '0');
    if (i == from) return false;
  }
  if (i != t.size() || count < 2) return false;
  if (part[0] > 23 || part[1] > 59 || part[2] > 59) return false;
  fraction = (part[0] * 3600000.0 + part[1] * 60000.0 + part[2] * 1000.0 + ms) / 86400000.0;
  return true;
}

std::string ConvertText(const std::string& s, TDateTimeD (*convert)(TDateTimeD)) {
  const std::string t = Trim(s);
  double fraction = 0;
  if (t.empty() || !ReadTimeOfDay(t, fraction)) return t;
  const TDateTimeD x = std::floor(NowLocal()) + fraction;
  const TDateTimeD y = convert(x);
  // Rounded to the millisecond (the double is not exact), then the fraction of the second
  // dropped as "hh:nn:ss" shows a time: 23:59:59.6 stays in its day.
  long long ms = std::llround((y - std::floor(y)) * 86400000.0);
  ms = ((ms % 86400000) + 86400000) % 86400000;
  const long long secs = ms / 1000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

TDateTimeD ConvertByRules(const TTimeZoneInformation& zone, TDateTimeD x, int sign) {
  TDateTimeD start = 0, end = 0;
  std::int32_t dBias = 0, sBias = 0;
  if (!GetDstTransitions(zone, YearOfDate(x), start, end, dBias, sBias)) return x + sign * zone.Bias / 1440.0;
  const TDateTimeD a = start + sBias / 1440.0;
  const TDateTimeD b = end + dBias / 1440.0;
  const auto inside = [x](TDateTimeD p, TDateTimeD q) { return (x > p || SameMoment(x, p)) && x < q; };
  std::int32_t bias;
  if (b > a)
    bias = inside(a, b) ? dBias : sBias;
  else
    bias = inside(b, a) ? sBias : dBias;
  return x + sign * bias / 1440.0;
}

}  // namespace

TLocalTimeSource SetLocalTimeSource(TLocalTimeSource source) { return std::exchange(Source(), std::move(source)); }

TDateTimeD EncodeDateTime(int y, int m, int d, int hour, int minute, int second, int ms) {
  return DateOf(year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)}) +
         (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / 86400000.0;
}

bool SameMoment(TDateTimeD a, TDateTimeD b) { return std::fabs(a - b) < 1.1574074074074074e-9; }

int YearOfDate(TDateTimeD x) { return static_cast<int>(CivilOf(x).year()); }

TDateTimeD NthWeekdayOfMonth(int y, int m, int n, int w) {
  // A rule read from outside may hold any numbers: no such day, no transition.
  if (m < 1 || m > 12 || w < 1 || w > 7 || y < 1 || y > 9999) return 0;
  const year_month ym{year{y}, month{static_cast<unsigned>(m)}};
  if (n >= 1 && n <= 4) {
    int d = w - WeekdayOf(ym / day{1}) + 1;
    if (d <= 0) d += 7;
    d += (n - 1) * 7;
    return DateOf(ym / day{static_cast<unsigned>(d)});
  }
  if (n == 5) {
    const int last = static_cast<int>(static_cast<unsigned>((ym / std::chrono::last).day()));
    int d = last + w - WeekdayOf(ym / day{static_cast<unsigned>(last)});
    if (d > last) d -= 7;
    return DateOf(ym / day{static_cast<unsigned>(d)});
  }
  return 0;
}

TDateTimeD TransitionDateTime(const TSystemTimeRule& r, int y) {
  if (r.wMonth == 0) return 0;
  const double time = (r.wHour * 3600000.0 + r.wMinute * 60000.0 + r.wSecond * 1000.0 + r.wMilliseconds) / 86400000.0;
  if (r.wYear == 0) {
    const TDateTimeD date = NthWeekdayOfMonth(y, r.wMonth, r.wDay, r.wDayOfWeek + 1);
    return date == 0 ? 0 : date + time;
  }
  if (r.wYear == y && r.wMonth <= 12 && r.wDay >= 1 && r.wDay <= 31) {
    const year_month_day ymd{year{y} / month{r.wMonth} / day{r.wDay}};
    return ymd.ok() ? DateOf(ymd) + time : 0;
  }
  return 0;
}

bool GetDstTransitions(const TTimeZoneInformation& zone, int y, TDateTimeD& daylightStart, TDateTimeD& daylightEnd,
                       std::int32_t& daylightBias, std::int32_t& standardBias) {
  if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0) return false;
  daylightStart = TransitionDateTime(zone.DaylightDate, y);
  daylightEnd = TransitionDateTime(zone.StandardDate, y);
  daylightBias = zone.Bias + zone.DaylightBias;
  standardBias = zone.Bias + zone.StandardBias;
  return daylightStart != 0 && daylightEnd != 0;
}

TDateTimeD LocalToUTCByRules(const TTimeZoneInformation& zone, TDateTimeD x) { return ConvertByRules(zone, x, 1); }
TDateTimeD UTCToLocalByRules(const TTimeZoneInformation& zone, TDateTimeD x) { return ConvertByRules(zone, x, -1); }
TDateTimeD LocalToUTC(TDateTimeD x) { return LocalToUTCByRules(CurrentZone(), x); }
TDateTimeD UTCToLocal(TDateTimeD x) { return UTCToLocalByRules(CurrentZone(), x); }
std::string LocalTimeTextToUTC(const std::string& s) { return ConvertText(s, &LocalToUTC); }
std::string UTCTimeTextToLocal(const std::string& s) { return ConvertText(s, &UTCToLocal); }

TTimeZoneInformation PCTimeZoneInformation() {
  // The C library knows the zone's changes, not its yearly rule: the current year's two
  // changes become absolute dates of that year.
  TTimeZoneInformation z;
  const std::time_t now = std::time(nullptr);
  std::tm lt{};
  localtime_r(&now, &lt);
  std::tm jan{};
  jan.tm_year = lt.tm_year;
  jan.tm_mday = 1;
  jan.tm_isdst = -1;
  const std::time_t from = timegm(&jan);
  const std::time_t to = from + 366 * 86400;
  const auto info = [](std::time_t t) {
    std::tm m{};
    localtime_r(&t, &m);
    return std::pair<bool, long>{m.tm_isdst > 0, m.tm_gmtoff};
  };
  long stdOff = info(from).second, dstOff = stdOff;
  std::time_t changes[2] = {0, 0};
  bool toDst[2] = {false, false};
  int found = 0;
  auto prev = info(from);
  for (std::time_t t = from + 86400; t <= to && found < 2; t += 86400) {
    const auto cur = info(t);
    if (cur.first == prev.first) continue;
    std::time_t lo = t - 86400, hi = t;
    while (hi - lo > 1) {
      const std::time_t mid = lo + (hi - lo) / 2;
      (info(mid).first == prev.first ? lo : hi) = mid;
    }
    changes[found] = hi;
    toDst[found++] = cur.first;
    (cur.first ? dstOff : stdOff) = cur.second;
    prev = cur;
  }
  if (!prev.first) stdOff = prev.second;
  z.Bias = static_cast<std::int32_t>(-stdOff / 60);
  if (found < 2) {
    z.Bias = static_cast<std::int32_t>(-info(now).second / 60);
    return z;
  }
  z.DaylightBias = static_cast<std::int32_t>(-(dstOff - stdOff) / 60);
  for (int i = 0; i < 2; ++i) {
    const std::time_t local = changes[i] + (toDst[i] ? stdOff : dstOff);
    std::tm m{};
    gmtime_r(&local, &m);
    TSystemTimeRule& r = toDst[i] ? z.DaylightDate : z.StandardDate;
    r.wYear = static_cast<std::uint16_t>(lt.tm_year + 1900);
    r.wMonth = static_cast<std::uint16_t>(m.tm_mon + 1);
    r.wDay = static_cast<std::uint16_t>(m.tm_mday);
    r.wDayOfWeek = static_cast<std::uint16_t>(m.tm_wday);
    r.wHour = static_cast<std::uint16_t>(m.tm_hour);
    r.wMinute = static_cast<std::uint16_t>(m.tm_min);
    r.wSecond = static_cast<std::uint16_t>(m.tm_sec);
  }
  return z;
}

}  // namespace gw
