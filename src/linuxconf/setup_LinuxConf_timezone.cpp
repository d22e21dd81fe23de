/*
 * Turns time zone rule texts such as "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00" into parts,
 * offsets and UTC change times, and keeps a list of named zones. The whole rule text and its parts
 * are stored side by side: setting the text splits it into parts, while setting one part rebuilds
 * the text and checks it, so both ways pass through the same validation. The list finds zones by
 * name, owns them through pointers and marks one of them as local time with a raw pointer into its
 * own items. Text from outside is first parsed into a scratch zone before the list is touched.
 */
#include "setup_LinuxConf_timezone.h"

#include <algorithm>
#include <cstdlib>

#include "gw_text.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Decimal digits only, at most maxLen of them.
bool SmallNumber(std::string_view s, std::size_t maxLen, int lo, int hi, int* out = nullptr) {
  // The length limit also keeps v from overflowing: callers allow two or three digits, so v stays
  // at 999 or less. On failure *out is left alone.
  if (s.empty() || s.size() > maxLen) return false;
  int v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  if (out) *out = v;
  return true;
}

// The length of a zone name at the start of s, or 0: three or more ASCII letters, or
// "<" three or more letters, digits, "+" or "-" and ">", as glibc reads them.
std::size_t NameLength(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsAsciiLetter(s[i])) ++i;
  if (i >= 3) return i;
  if (s.empty() || s[0] != '<') return 0;
  i = 1;
  while (i < s.size() && (IsAsciiLetter(s[i]) || IsDigit(s[i]) || s[i] == '+' || s[i] == '-')) ++i;
  // Stopping before index 4 means fewer than three characters after "<". For "<+03>" the scan
  // stops at 4 on ">", and the returned length 5 includes both brackets.
  if (i < 4 || i >= s.size() || s[i] != '>') return 0;
  return i + 1;
}

// The length of an offset-like run at the start of s: one sign, then digits and ":".
std::size_t OffsetLength(std::string_view s) {
  // Only gathers characters, so "+2:::" is taken whole here and refused later by ParseHms. No
  // offset gives 0, which the splitter stores as an empty piece.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && (IsDigit(s[i]) || s[i] == ':')) ++i;
  return i;
}

// [+|-]h[:mm[:ss]] with at most hourDigits hour digits up to maxHours; in seconds.
bool ParseHms(std::string_view t, std::size_t hourDigits, int maxHours, std::int32_t* out = nullptr) {
  // The sign is held apart because it applies to the whole value, not just to the hours: "-3:30"
  // is -(10800 + 1800) = -12600, and "-0:30" still comes out negative.
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    t.remove_prefix(1);
  }
  const TStrings parts = SplitString(t, ":");
  if (parts.empty() || parts.size() > 3) return false;
  int h = 0, m = 0, sec = 0;
  if (!SmallNumber(parts[0], hourDigits, 0, maxHours, &h)) return false;
  if (parts.size() > 1 && !SmallNumber(parts[1], 2, 0, 59, &m)) return false;
  if (parts.size() > 2 && !SmallNumber(parts[2], 2, 0, 59, &sec)) return false;
  // Even 999:59:59 is 3599999 seconds, well within 32 bits.
  const std::int32_t v = h * 3600 + m * 60 + sec;
  if (out) *out = neg ? -v : v;
  return true;
}

// The raw texts of the pieces, empty where absent: "EET+2EEST+1" gives "EET", "+2", "EEST" and
// "+1".
struct StdParts {
  std::string std, off1, dst, off2;
};

// STD [OFFSET1 [DST [OFFSET2]]] with nothing left over; the pieces are not checked here.
bool SplitStdPart(std::string_view text, StdParts& p) {
  // Clears what an earlier call left, so absent pieces read as empty. After a false return p may
  // hold the pieces found so far.
  p = StdParts{};
  std::size_t n = NameLength(text);
  if (n == 0) return false;
  p.std = std::string(text.substr(0, n));
  text.remove_prefix(n);
  n = OffsetLength(text);
  p.off1 = std::string(text.substr(0, n));
  text.remove_prefix(n);
  if (text.empty()) return true;
  n = NameLength(text);
  if (n == 0) return false;
  p.dst = std::string(text.substr(0, n));
  text.remove_prefix(n);
  n = OffsetLength(text);
  p.off2 = std::string(text.substr(0, n));
  text.remove_prefix(n);
  return text.empty();
}

// [+|-]h[:m[:s]] in seconds, for texts that passed the checks.
std::int32_t SignedSeconds(std::string_view t) {
  std::int32_t v = 0;
  // The limits are wide enough for both offsets and rule times, whose stricter ranges are checked
  // elsewhere. An empty text gives 0, which is how a plain "UTC" gets its offset.
  return ParseHms(t, 3, 999, &v) ? v : 0;
}

std::string Two(int v) {
  const char b[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  return std::string(b, 2);
}

// Writes the shortest form that loses nothing: 12600 gives "3:30", -7200 gives "-2", and 7230
// gives "2:00:30", with the zero minutes kept because seconds follow. The sign is written as
// given, so callers negate beforehand to get POSIX signs.
std::string PosixOffset(std::int32_t seconds) {
  std::string r = seconds < 0 ? "-" : "";
  const std::int32_t a = std::abs(seconds);
  r += std::to_string(a / 3600);
  const int m = (a / 60) % 60, s = a % 60;
  if (m != 0 || s != 0) {
    r += ':';
    r += Two(m);
  }
  if (s != 0) {
    r += ':';
    r += Two(s);
  }
  return r;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 in the Gregorian calendar. January and February count as months of the
// year before, which puts the leap day at the end of the counted year. For 1970-01-01 y becomes
// 1969, era 4, yoe 369 and doy 306, and the result is 584388 + 135080 - 719468 = 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted by 399 to round down and keep
  // yoe within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // The -3 wraps when converted to unsigned, but the sum wraps back to m - 3.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Zero-based day of the year of a date rule, or -1.
int RuleDayOfYear(const std::string& rule, int year) {
  static constexpr int kDim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The lines below rely on this check: it guarantees three pieces after "M" and a month of 1..12,
  // which indexes kDim.
  if (!TPosixTimezoneString::validateDate(rule)) return -1;
  const bool leap = IsLeap(year);
  if (rule[0] == 'J') {
    int n = std::atoi(rule.c_str() + 1);
    // The "J" form never counts 29 February, so J60 is 1 March in every year: index 59 in a common
    // year, 60 in a leap year.
    return n - 1 + ((leap && n >= 60) ? 1 : 0);
  }
  if (rule[0] != 'M') {
    // The plain form is already zero-based and counts 29 February.
    return std::atoi(rule.c_str());
  }
  const TStrings p = SplitString(std::string_view(rule).substr(1), ".");
  const int m = std::atoi(p[0].c_str()), w = std::atoi(p[1].c_str()), d = std::atoi(p[2].c_str());
  const std::int64_t first = DaysFromCivil(year, static_cast<unsigned>(m), 1);
  // Sunday is 0. The remainder can be negative before 1970, and adding 11 makes it positive as
  // well as placing day 0 on 4, Thursday.
  const int wdFirst = static_cast<int>(((first % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // First the month's first such weekday, then whole weeks on. Week 5 means the last one, so a day
  // past the month's end steps back: for M10.5.0 in 2024, 1 October is a Tuesday, the first Sunday
  // is the 6th, 6 + 28 = 34, and the loop brings it to 27.
  int day = 1 + (d - wdFirst + 7) % 7 + (w - 1) * 7;
  const int dim = kDim[m - 1] + (m == 2 && leap ? 1 : 0);
  while (day > dim) day -= 7;
  return static_cast<int>(first - DaysFromCivil(year, 1, 1)) + day - 1;
}

}  // namespace

TPosixTimezoneString::TPosixTimezoneString() {
  Fname = "Tallinn, Estonia";
  Setstr("EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
}

// Everything is checked before the first assignment, so a refused text changes nothing and the
// split below cannot fail.
bool TPosixTimezoneString::Setstr(const std::string& v) {
  if (!validateStr(v)) return false;
  const TStrings pieces = SplitString(v, ",");
  StdParts p;
  SplitStdPart(pieces[0], p);
  Fstd = p.std;
  Foffset1 = p.off1;
  Fdst = p.dst;
  // A rule without daylight saving keeps the other parts as they were (not in its text).
  if (pieces.size() == 3) {
    Foffset2 = p.off2;
    // "M3.5.0/03:00:00" becomes date "M3.5.0" and time "03:00:00". Without a slash the whole piece
    // is the date and the time is cleared.
    for (int i : {1, 2}) {
      const auto slash = pieces[i].find('/');
      (i == 1 ? FstartDate : FendDate) = pieces[i].substr(0, slash);
      (i == 1 ? Ftime1 : Ftime2) = slash == std::string::npos ? std::string() : pieces[i].substr(slash + 1);
    }
  }
  Fstr = v;
  return true;
}

bool TPosixTimezoneString::SetPart(std::string TPosixTimezoneString::*part, const std::string& v) {
  // Parts that a rule without daylight saving leaves out of its text must still be valid
  // on their own, so that they can be taken in once a daylight name is set.
  bool ok = true;
  if (part == &TPosixTimezoneString::FstartDate || part == &TPosixTimezoneString::FendDate)
    ok = v.empty() || validateDate(v);
  else if (part == &TPosixTimezoneString::Ftime1 || part == &TPosixTimezoneString::Ftime2)
    ok = validateTime(v);
  else if (part == &TPosixTimezoneString::Foffset2)
    ok = validateOffset(v, true);
  if (!ok) return false;
  // The change is tried on a copy, so a refusal by the full check leaves this zone untouched. That
  // check also catches a part valid only by itself, such as an empty date while a daylight name is
  // set.
  TPosixTimezoneString next = *this;
  next.*part = v;
  next.ComposeStr();
  if (!validateStr(next.Fstr)) return false;
  *this = std::move(next);
  return true;
}

bool TPosixTimezoneString::SetendDate(const std::string& v) { return SetPart(&TPosixTimezoneString::FendDate, v); }
// Order matters when adding daylight saving to a rule like "UTC": the full form needs a standard
// offset, so this is refused until Setoffset1 has been called.
bool TPosixTimezoneString::Setdst(const std::string& v) { return SetPart(&TPosixTimezoneString::Fdst, v); }
bool TPosixTimezoneString::Setstd(const std::string& v) { return SetPart(&TPosixTimezoneString::Fstd, v); }
bool TPosixTimezoneString::Settime2(const std::string& v) { return SetPart(&TPosixTimezoneString::Ftime2, v); }
bool TPosixTimezoneString::Settime1(const std::string& v) { return SetPart(&TPosixTimezoneString::Ftime1, v); }
bool TPosixTimezoneString::Setoffset2(const std::string& v) { return SetPart(&TPosixTimezoneString::Foffset2, v); }
bool TPosixTimezoneString::SetstartDate(const std::string& v) {
  return SetPart(&TPosixTimezoneString::FstartDate, v);
}
bool TPosixTimezoneString::Setoffset1(const std::string& v) { return SetPart(&TPosixTimezoneString::Foffset1, v); }

// Does no checking of its own: callers that change a part to an unproven value must validate the
// result.
void TPosixTimezoneString::ComposeStr() {
  std::string s = Fstd + Foffset1;
  if (!Fdst.empty()) {
    s += Fdst + Foffset2 + "," + FstartDate;
    if (!Ftime1.empty()) s += "/" + Ftime1;
    s += "," + FendDate;
    if (!Ftime2.empty()) s += "/" + Ftime2;
  }
  Fstr = s;
}

std::string TPosixTimezoneString::strAndName() const { return Fname + "\r\n" + Fstr; }

bool TPosixTimezoneString::SetstrAndName(const std::string& v) {
  const TStrings lines = TextToLines(v);
  // The rule is taken before the name is stored, so a refusal leaves both as they were.
  if (lines.size() != 2 || !Setstr(lines[1])) return false;
  Fname = lines[0];
  return true;
}

// Commas of the name and of the rule are replaced alike. With "#" the result looks like
// "Tallinn,Estonia" written as "Tallinn#Estonia", then "##", then the rule with "#" between its
// pieces.
std::string TPosixTimezoneString::GetstrAndNameSep(const std::string& sep) const {
  return StringReplaceAll(Fname + sep + sep + Fstr, ",", sep);
}

bool TPosixTimezoneString::SetstrAndNameSep(const std::string& sep, const std::string& text) {
  if (sep.empty()) return false;
  // The doubled separator must go first. Replacing single ones first would turn it into two commas
  // and lose the border between name and rule.
  return SetstrAndName(StringReplaceAll(StringReplaceAll(text, sep + sep, "\r\n"), sep, ","));
}

std::int32_t TPosixTimezoneString::StdOffsetSeconds() const { return SignedSeconds(Foffset1); }

std::int32_t TPosixTimezoneString::DstOffsetSeconds() const {
  // POSIX: a daylight name without its own offset is one hour ahead of standard time.
  return StdOffsetSeconds() + (Foffset2.empty() ? 3600 : SignedSeconds(Foffset2));
}

// Both offsets are negated and the daylight one is made absolute: "EET+2EEST+1" becomes
// "EET-2EEST-3". The hours are written even when zero, so "UTC" becomes "UTC0".
std::string TPosixTimezoneString::TZFileFormat() const {
  std::string s = Fstd + PosixOffset(-StdOffsetSeconds());
  if (!Fdst.empty()) {
    s += Fdst + PosixOffset(-DstOffsetSeconds()) + "," + FstartDate;
    if (!Ftime1.empty()) s += "/" + Ftime1;
    s += "," + FendDate;
    if (!Ftime2.empty()) s += "/" + Ftime2;
  }
  return s;
}

void TPosixTimezoneString::removeDST() {
  // Only the name is cleared. The daylight offset, dates and times stay in their fields, so a
  // later Setdst can bring them back.
  Fdst.clear();
  ComposeStr();
}

// Each rule time is local time as it runs just before the change, so the start subtracts the
// standard offset and the end the daylight one. For the default rule in 2024, 31 March 03:00 - 2 h
// and 27 October 04:00 - 3 h both give 01:00 UTC. The outputs are not written when the answer is
// false.
bool TPosixTimezoneString::DstTransitionsUtc(int year, std::int64_t& startUtc, std::int64_t& endUtc) const {
  if (Fdst.empty()) return false;
  const int d1 = RuleDayOfYear(FstartDate, year), d2 = RuleDayOfYear(FendDate, year);
  if (d1 < 0 || d2 < 0) return false;
  const std::int64_t jan1 = DaysFromCivil(year, 1, 1) * 86400;
  // An absent rule time means 02:00 local time, the POSIX default.
  const std::int64_t t1 = Ftime1.empty() ? 7200 : SignedSeconds(Ftime1);
  const std::int64_t t2 = Ftime2.empty() ? 7200 : SignedSeconds(Ftime2);
  startUtc = jan1 + std::int64_t{d1} * 86400 + t1 - StdOffsetSeconds();
  endUtc = jan1 + std::int64_t{d2} * 86400 + t2 - DstOffsetSeconds();
  return true;
}

bool TPosixTimezoneString::validateOffset(std::string_view text, bool emptyAllowed) {
  if (text.empty()) return emptyAllowed;
  return ParseHms(text, 2, 23);
}

bool TPosixTimezoneString::validateTime(std::string_view text) { return text.empty() || ParseHms(text, 3, 167); }

bool TPosixTimezoneString::validateDate(std::string_view text) {
  // Testing the last character refuses a trailing "." here, whatever pieces the split would make
  // of it.
  if (text.empty() || !IsDigit(text.back())) return false;
  if (text[0] == 'M') {
    const TStrings p = SplitString(text.substr(1), ".");
    return p.size() == 3 && SmallNumber(p[0], 2, 1, 12) && SmallNumber(p[1], 2, 1, 5) && SmallNumber(p[2], 2, 0, 6);
  }
  if (text[0] == 'J') return SmallNumber(text.substr(1), 3, 1, 365);
  if (IsDigit(text[0])) return SmallNumber(text, 3, 0, 365);
  return false;
}

bool TPosixTimezoneString::validateDateTimePart(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return validateDate(text);
  return validateDate(text.substr(0, slash)) && validateTime(text.substr(slash + 1));
}

bool TPosixTimezoneString::validateStdPart(std::string_view text, bool shortAllowed) {
  StdParts p;
  if (!SplitStdPart(text, p)) return false;
  // This flag selects the form without daylight saving rather than merely permitting it:
  // "EET+2EEST+1" is refused here, since a daylight name needs its dates.
  if (shortAllowed) return p.dst.empty() && (p.off1.empty() || validateOffset(p.off1, false));
  if (p.dst.empty() || !validateOffset(p.off1, false) || !validateOffset(p.off2, true)) return false;
  // glibc holds a daylight offset of at most 24:59:59 from UTC.
  const std::int32_t dstOffset = SignedSeconds(p.off1) + (p.off2.empty() ? 3600 : SignedSeconds(p.off2));
  // The sum is what counts: "+23" with a daylight "+1" is 24 hours and passes, with "+2" it is 25
  // hours and is refused.
  return std::abs(dstOffset) < 25 * 3600;
}

bool TPosixTimezoneString::validateStr(std::string_view rule) {
  const TStrings pieces = SplitString(rule, ",");
  if (pieces.size() == 3)
    return validateStdPart(pieces[0], false) && validateDateTimePart(pieces[1]) && validateDateTimePart(pieces[2]);
  if (pieces.size() == 1) return validateStdPart(pieces[0], true);
  return false;
}

// ---- the list ----

TTimeZoneList::TTimeZoneList() { initDef(); }

void TTimeZoneList::initDef() {
  Clear();
  // Added to an empty list, the first zone becomes the local one.
  Add("Tallinn,Estonia##EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  Add("Helsinki,Finland##EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  Add("Stockholm,Sweden##CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  Add("UTC##UTC");
}

// Does not look for an existing zone of the same name; SetbyNameObj does that before calling it.
int TTimeZoneList::Add(const std::string& line) {
  auto tz = std::make_unique<TPosixTimezoneString>();
  std::string t = line;
  if (auto p = t.find("##"); p != std::string::npos) t.replace(p, 2, "\r\n");
  if (!tz->SetstrAndName(StringReplaceAll(t, "#", ","))) return -1;
  const bool wasEmpty = FItems.empty();
  FItems.push_back({line, std::move(tz)});
  // The pointer stays valid as the vector grows or is reordered, because the items own their zones
  // through unique_ptr.
  if (wasEmpty) FlocalTime = FItems.back().tz.get();
  return static_cast<int>(FItems.size()) - 1;
}

void TTimeZoneList::Clear() {
  FlocalTime = nullptr;
  FItems.clear();
}

int TTimeZoneList::IndexOf(const std::string& name) const {
  std::string n = name;
  // Without a local zone the name is an ordinary one: a zone once added under it is
  // found again instead of being added anew on every read.
  if (SameText(n, "localtime") && FlocalTime) n = FlocalTime->name();
  // Blanks are ignored on both sides, so "Tallinn, Estonia" finds "Tallinn,Estonia". Letter case
  // still counts, and the first match wins.
  const std::string key = StringReplaceAll(n, " ", "");
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (StringReplaceAll(FItems[i].tz->name(), " ", "") == key) return static_cast<int>(i);
  return -1;
}

TPosixTimezoneString* TTimeZoneList::GetTz(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)].tz.get();
}

TPosixTimezoneString* TTimeZoneList::GetbyNameObj(const std::string& name) const { return GetTz(IndexOf(name)); }

std::string TTimeZoneList::GetbyName(const std::string& name) const {
  const TPosixTimezoneString* z = GetbyNameObj(name);
  return z ? z->str() : std::string();
}

std::string TTimeZoneList::GetbyNameD(const std::string& name) const {
  const TPosixTimezoneString* z = GetbyNameObj(name);
  // An unknown name is handed back unchanged, where GetbyName answers with an empty text.
  return z ? z->str() : name;
}

std::string TimeZoneNameRefusal(const std::string& name) {
  if (name.find('#') != std::string::npos)
    return "Zone name \"" + name + "\" holds \"#\", which the configuration file reads back as a comma";
  return {};
}

TPosixTimezoneString* TTimeZoneList::SetbyNameObj(const std::string& name, const std::string& rule) {
  if (!TimeZoneNameRefusal(name).empty()) return nullptr;
  const int i = IndexOf(name);
  // A refused rule makes Add return -1, which GetTz turns into nullptr.
  if (i < 0) return GetTz(Add(name + "##" + rule));
  Item& it = FItems[static_cast<std::size_t>(i)];
  if (!it.tz->Setstr(rule)) return nullptr;
  // Uses the zone's own name because the one passed in may be "localtime" or have other blanks.
  it.line = it.tz->name() + "##" + rule;
  return it.tz.get();
}

bool TTimeZoneList::SetbyName(const std::string& name, const std::string& rule) {
  return SetbyNameObj(name, rule) != nullptr;
}

// Despite its name, a zone already in the list is taken too: its rule is replaced.
bool TTimeZoneList::AddNotFound(const std::string& text) { return AddNotFoundAt(text, -1) >= 0; }

int TTimeZoneList::AddNotFoundAt(const std::string& text, int at) {
  const auto first = text.find("##");
  if (first == std::string::npos) return -1;  // not a zone line
  const auto last = text.rfind("##");
  // Name and rule are cut at the first and the last "##"; whatever lies between is dropped.
  const std::string t = text.substr(0, first) + "\r\n" + text.substr(last + 2);
  if (!FTZ.SetstrAndName(StringReplaceAll(t, "#", ","))) return -1;
  // A name or rule that writes a "##" of its own ("a,,b", "a,") would read back as
  // another zone.
  const std::string written = FTZ.GetstrAndNameSep("#");
  // The only "##" must start right where the name ends. The name "a," is written as "a#" followed
  // by "##", so the first match is at 1 while the name has length 2, and it is refused.
  const auto sep = written.find("##");
  if (sep != FTZ.name().size() || written.rfind("##") != sep) return -1;
  const TPosixTimezoneString* zone = SetbyNameObj(FTZ.name(), FTZ.str());
  if (!zone) return -1;
  int i = 0;
  while (FItems[static_cast<std::size_t>(i)].tz.get() != zone) ++i;
  // Zones only move toward the front, and those in between shift back by one: with at 1 and i 3, A
  // B C D becomes A D B C.
  if (at >= 0 && at < i) {
    // The zones keep their objects: the local zone stays the local zone.
    std::rotate(FItems.begin() + at, FItems.begin() + i, FItems.begin() + i + 1);
    i = at;
  }
  return i;
}

void TTimeZoneList::ReplaceOrAdd(const std::string& oldName, const TPosixTimezoneString& zone) {
  if (!TimeZoneNameRefusal(zone.name()).empty()) return;
  const int i = IndexOf(oldName);
  // When the new name is already taken, that zone gets the rule and the old one stays. Otherwise
  // the zone is renamed in place, so a local zone remains local.
  if (i < 0 || hasName(zone.name())) {
    SetbyName(zone.name(), zone.str());
    return;
  }
  Item& it = FItems[static_cast<std::size_t>(i)];
  it.line = zone.name();
  it.tz->Setname(zone.name());
  it.tz->Setstr(zone.str());
}

std::string TTimeZoneList::localtime() const { return FlocalTime ? FlocalTime->str() : std::string(); }

// With no local zone set, "localtime" is an ordinary name, so this adds or changes a zone called
// that.
bool TTimeZoneList::Setlocaltime(const std::string& rule) { return SetbyName("localtime", rule); }

std::string TTimeZoneList::localtimeCsv() const { return FlocalTime ? FlocalTime->GetstrAndNameSep("#") : "##"; }

bool TTimeZoneList::SetlocaltimeCsv(const std::string& text) {
  if (Trim(text) == "##") {
    FlocalTime = nullptr;
    return true;
  }
  // Text without "##" is a bare rule for the current local zone; with it, the text names the zone
  // that is to become local.
  if (text.find("##") == std::string::npos) return Setlocaltime(text);
  if (!FTZ.SetstrAndNameSep("#", text)) return false;
  TPosixTimezoneString* zone = SetbyNameObj(FTZ.name(), FTZ.str());
  if (!zone) return false;
  FlocalTime = zone;
  return true;
}

void TTimeZoneList::SetlocaltimeObj(const TPosixTimezoneString* zone) {
  if (!zone) return;
  const std::string name = zone->name(), rule = zone->str();  // zone may be the scratch or a member
  // What becomes local is the list's own zone of that name, added if need be, not the object
  // passed in.
  FlocalTime = SetbyNameObj(name, rule);
}

std::string TTimeZoneList::GettzCsv(int index) const {
  const TPosixTimezoneString* z = GetTz(index);
  return z ? z->GetstrAndNameSep("#") : std::string();
}

}  // namespace gw
