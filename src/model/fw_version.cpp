#include "fw_version.h"

#include <chrono>
#include <cmath>

#include "gw_text.h"

namespace gw {

namespace {

using namespace std::chrono;

constexpr std::string_view kBuildPrefix = "2.0.";
constexpr std::int64_t kMaxBuild = 9999999999LL;  // ten digits are kept

struct CalendarRow {
  std::int64_t firstBuild, lastBuild;
  year_month_day firstDate, lastDate;
};

// Dates of the builds: a range spreads its builds evenly over its dates.
constexpr CalendarRow kCalendar[] = {
    {69, 102, year{2018} / 4 / 26, year{2018} / 12 / 10},
    {103, 145, year{2019} / 1 / 1, year{2019} / 12 / 30},
    {146, 198, year{2020} / 1 / 1, year{2020} / 12 / 30},
    {199, 291, year{2021} / 1 / 1, year{2021} / 12 / 30},
    {292, 342, year{2022} / 1 / 1, year{2022} / 12 / 30},
};
constexpr std::int64_t kLastRowBuild = 343;
constexpr year_month_day kLastRowDate = year{2023} / 1 / 1;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::int64_t DigitsValue(std::string_view s) {
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  s.remove_prefix(i);
  if (s.size() > 10) return kMaxBuild;
  std::int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return std::min(v, kMaxBuild);
}

std::string PadLeft(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s;
}

std::string DateText(sys_days d) {
  // Keys keep starting with "2": a text such as "3.1" stays above every build.
  constexpr sys_days kLatest = sys_days{year{2999} / 12 / 31};
  if (d > kLatest) d = kLatest;
  const year_month_day ymd{d};
  return PadLeft(std::to_string(static_cast<int>(ymd.year())), 4) + "." +
         PadLeft(std::to_string(static_cast<unsigned>(ymd.month())), 2) + "." +
         PadLeft(std::to_string(static_cast<unsigned>(ymd.day())), 2);
}

sys_days RowDate(const CalendarRow& r, std::int64_t build) {
  const double span = static_cast<double>((sys_days{r.lastDate} - sys_days{r.firstDate}).count());
  const double offset =
      static_cast<double>(build - r.firstBuild) * span / static_cast<double>(r.lastBuild - r.firstBuild);
  return sys_days{r.firstDate} + days{static_cast<std::int64_t>(std::floor(offset))};
}

sys_days LastRowDate(std::int64_t build) { return sys_days{kLastRowDate} + days{build - kLastRowBuild}; }

// The build field as the key needs it: the normalised base, or ten digits for builds
// of five digits and more so that builds sharing the latest date still order.
std::string KeyBase(std::int64_t build) {
  if (build < 10000) return std::string(kBuildPrefix) + PadLeft(std::to_string(build), 4);
  return std::string(kBuildPrefix) + PadLeft(std::to_string(build), 10);
}

}  // namespace

void SplitFwVersion(std::string_view v, std::string& base, std::string& suffix) {
  const std::size_t p = v.find('-');
  if (p == std::string_view::npos) {
    base = std::string(v);
    suffix.clear();
  } else {
    base = std::string(v.substr(0, p));
    suffix = std::string(v.substr(p));
  }
}

std::string NormalizeFwVersion(std::string_view base) {
  const std::string_view rest = base.substr(std::min(base.size(), kBuildPrefix.size()));
  // Builds of five digits and more keep every digit; cutting them to four would put
  // 2.0.12345 before 2.0.2000.
  if (rest.size() > 4 && AllDigits(rest)) {
    const std::int64_t n = DigitsValue(rest);
    return std::string(kBuildPrefix) + (n < 10000 ? PadLeft(std::to_string(n), 4) : std::to_string(n));
  }
  return std::string(kBuildPrefix) + PadLeft(std::string(rest.substr(0, 4)), 4);
}

std::int64_t FwBuildNumber(std::string_view normalizedBase) {
  const std::string_view rest = normalizedBase.substr(std::min(normalizedBase.size(), kBuildPrefix.size()));
  if (AllDigits(rest)) return DigitsValue(rest);
  return StrToIntDef(rest.substr(0, 4), 0);
}

std::string FwBuildDate(std::int64_t build) {
  for (const CalendarRow& r : kCalendar)
    if (build >= r.firstBuild && build <= r.lastBuild) return DateText(RowDate(r, build));
  // Builds before the calendar's first one lie before its first date, one day per
  // build, so they still sort before build 69 and after 2015.
  const CalendarRow& firstRow = kCalendar[0];
  if (build < firstRow.firstBuild) return DateText(sys_days{firstRow.firstDate} - days{firstRow.firstBuild - build});
  return DateText(LastRowDate(build));
}

std::string FwVersionSortKey(std::string_view v) {
  std::string base, suffix;
  SplitFwVersion(v, base, suffix);
  if (!base.starts_with(kBuildPrefix)) return base + suffix;
  const std::string normalized = NormalizeFwVersion(base);
  const std::string_view field = std::string_view(normalized).substr(kBuildPrefix.size());
  if (AllDigits(field)) {
    const std::int64_t build = DigitsValue(field);
    return FwBuildDate(build) + "-" + KeyBase(build) + suffix;
  }
  // A field that is no number: its row by text, the last row when none holds it.
  const std::int64_t build = FwBuildNumber(normalized);
  std::string date;
  for (const CalendarRow& r : kCalendar) {
    if (normalized >= KeyBase(r.firstBuild) && normalized <= KeyBase(r.lastBuild)) {
      date = DateText(RowDate(r, build));
      break;
    }
  }
  if (date.empty()) date = DateText(LastRowDate(build));
  return date + "-" + normalized + suffix;
}

int CompareFwVersions(std::string_view a, std::string_view b) {
  const std::string ka = FwVersionSortKey(a);
  const std::string kb = FwVersionSortKey(b);
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

}  // namespace gw
