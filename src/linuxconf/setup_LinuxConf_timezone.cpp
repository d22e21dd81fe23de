#include "setup_LinuxConf_timezone.h"

#include <cstdlib>

#include "gw_text.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

namespace {

bool IsOffsetChar(char c) { return c == '+' || c == '-' || c == ':' || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits only, at most maxLen of them.
bool SmallNumber(std::string_view s, std::size_t maxLen, int lo, int hi, int* out = nullptr) {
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

struct StdParts {
  std::string std, off1, dst, off2;
  bool tooMany = false;
};

StdParts SplitStdPart(std::string_view text) {
  StdParts p;
  int names = 0, offsets = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const bool off = IsOffsetChar(text[i]);
    std::size_t j = i;
    while (j < text.size() && IsOffsetChar(text[j]) == off) ++j;
    const std::string run(text.substr(i, j - i));
    if (off) {
      if (offsets == 0) p.off1 = run;
      else if (offsets == 1) p.off2 = run;
      else p.tooMany = true;
      ++offsets;
    } else {
      if (names == 0) p.std = run;
      else if (names == 1) p.dst = run;
      else p.tooMany = true;
      ++names;
    }
    i = j;
  }
  return p;
}

bool IsUpper(const std::string& s) { return UpperCase(s) == s; }

// The pieces of a text split at ",", as the string list reads them: a "," at the very end
// adds no empty piece.
TStrings CommaPieces(std::string_view s) {
  if (s.empty()) return {};
  TStrings r = SplitString(s, ",");
  if (r.size() > 1 && r.back().empty()) r.pop_back();
  return r;
}

// [+|-]h[:m[:s]] in seconds; the sign is the text's first character.
std::int32_t SignedSeconds(std::string_view t) {
  if (t.empty()) return 0;
  bool neg = false;
  std::string s(t);
  if (s[0] == '+') {
    s.erase(0, 1);
  } else if (auto p = s.find('-'); p != std::string::npos) {
    neg = p == 0;
    s.erase(p, 1);
  }
  std::int32_t v = 0;
  int mult = 3600;
  for (const std::string& part : SplitString(s, ":")) {
    v += static_cast<std::int32_t>(std::atoi(part.c_str())) * mult;
    mult /= 60;
    if (mult == 0) break;
  }
  return neg ? -v : v;
}

std::string Two(int v) {
  const char b[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  return std::string(b, 2);
}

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

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Zero-based day of the year of a date rule, or -1.
int RuleDayOfYear(const std::string& rule, int year) {
  static constexpr int kDim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!TPosixTimezoneString::validateDate(rule)) return -1;
  const bool leap = IsLeap(year);
  if (rule[0] == 'J') {
    int n = std::atoi(rule.c_str() + 1);
    return n - 1 + ((leap && n >= 60) ? 1 : 0);
  }
  if (rule[0] != 'M') {
    return std::atoi(rule.c_str());
  }
  const TStrings p = SplitString(std::string_view(rule).substr(1), ".");
  const int m = std::atoi(p[0].c_str()), w = std::atoi(p[1].c_str()), d = std::atoi(p[2].c_str());
  const std::int64_t first = DaysFromCivil(year, static_cast<unsigned>(m), 1);
  const int wdFirst = static_cast<int>(((first % 7) + 11) % 7);  // 1970-01-01 was a Thursday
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

void TPosixTimezoneString::Setstr(const std::string& v) {
  Fstr = v;
  ParseStr();
}

void TPosixTimezoneString::SetendDate(const std::string& v) { FendDate = v; ComposeStr(); }
void TPosixTimezoneString::Setdst(const std::string& v) { Fdst = v; ComposeStr(); }
void TPosixTimezoneString::Setstd(const std::string& v) { Fstd = v; ComposeStr(); }
void TPosixTimezoneString::Settime2(const std::string& v) { Ftime2 = v; ComposeStr(); }
void TPosixTimezoneString::Settime1(const std::string& v) { Ftime1 = v; ComposeStr(); }
void TPosixTimezoneString::Setoffset2(const std::string& v) { Foffset2 = v; ComposeStr(); }
void TPosixTimezoneString::SetstartDate(const std::string& v) { FstartDate = v; ComposeStr(); }
void TPosixTimezoneString::Setoffset1(const std::string& v) { Foffset1 = v; ComposeStr(); }

void TPosixTimezoneString::ParseStr() {
  const TStrings lines = CommaPieces(Fstr);
  if (lines.size() == 3) {
    if (validateStdPart(lines[0], false)) {
      const StdParts p = SplitStdPart(lines[0]);
      Fstd = p.std;
      Foffset1 = p.off1;
      Fdst = p.dst;
      Foffset2 = p.off2;
    }
    if (validateDateTimePart(lines[1])) {
      const auto slash = lines[1].find('/');
      FstartDate = lines[1].substr(0, slash);
      Ftime1 = slash == std::string::npos ? std::string() : lines[1].substr(slash + 1);
    }
    if (validateDateTimePart(lines[2])) {
      const auto slash = lines[2].find('/');
      FendDate = lines[2].substr(0, slash);
      Ftime2 = slash == std::string::npos ? std::string() : lines[2].substr(slash + 1);
    }
  } else if (lines.size() == 1) {
    if (validateStdPart(lines[0], true)) {
      const StdParts p = SplitStdPart(lines[0]);
      Fstd = p.std;
      Foffset1 = p.off1;
      Fdst.clear();
    }
  }
}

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

void TPosixTimezoneString::SetstrAndName(const std::string& v) {
  const TStrings lines = TextToLines(v);
  if (lines.size() != 2) return;
  Fname = lines[0];
  Setstr(lines[1]);
}

std::string TPosixTimezoneString::GetstrAndNameSep(const std::string& sep) const {
  return StringReplaceAll(Fname + sep + sep + Fstr, ",", sep);
}

void TPosixTimezoneString::SetstrAndNameSep(const std::string& sep, const std::string& text) {
  if (sep.empty()) return;
  SetstrAndName(StringReplaceAll(StringReplaceAll(text, sep + sep, "\r\n"), sep, ","));
}

std::int32_t TPosixTimezoneString::StdOffsetSeconds() const { return SignedSeconds(Foffset1); }

std::int32_t TPosixTimezoneString::DstOffsetSeconds() const {
  // POSIX: a daylight name without its own offset is one hour ahead of standard time.
  return StdOffsetSeconds() + (Foffset2.empty() ? 3600 : SignedSeconds(Foffset2));
}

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
  Fdst.clear();
  ComposeStr();
}

bool TPosixTimezoneString::DstTransitionsUtc(int year, std::int64_t& startUtc, std::int64_t& endUtc) const {
  if (Fdst.empty()) return false;
  const int d1 = RuleDayOfYear(FstartDate, year), d2 = RuleDayOfYear(FendDate, year);
  if (d1 < 0 || d2 < 0) return false;
  const std::int64_t jan1 = DaysFromCivil(year, 1, 1) * 86400;
  const std::int64_t t1 = Ftime1.empty() ? 7200 : SignedSeconds(Ftime1);
  const std::int64_t t2 = Ftime2.empty() ? 7200 : SignedSeconds(Ftime2);
  startUtc = jan1 + std::int64_t{d1} * 86400 + t1 - StdOffsetSeconds();
  endUtc = jan1 + std::int64_t{d2} * 86400 + t2 - DstOffsetSeconds();
  return true;
}

bool TPosixTimezoneString::validateOffset(std::string_view text, bool emptyAllowed) {
  if (text.empty()) return emptyAllowed;
  if (!IsDigit(text.back())) return false;
  TStrings parts = SplitString(text, ":");
  if (parts.size() > 3 || parts.back().empty()) return false;
  std::string& h = parts[0];
  if (!h.empty() && h[0] == '+') {
    h.erase(0, 1);
  } else if (auto p = h.find('-'); p != std::string::npos) {
    h.erase(p, 1);
  }
  if (h.empty() || !IsDigit(h[0]) || !SmallNumber(h, 2, 0, 23)) return false;
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (!SmallNumber(parts[i], 2, 0, 59)) return false;
  return true;
}

bool TPosixTimezoneString::validateTime(std::string_view text) { return validateOffset(text, true); }

bool TPosixTimezoneString::validateDate(std::string_view text) {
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
  const StdParts p = SplitStdPart(text);
  if (p.tooMany) return false;
  if (!shortAllowed) {
    return !p.std.empty() && !p.off1.empty() && !p.dst.empty() && validateOffset(p.off1, false) &&
           validateOffset(p.off2, true) && IsUpper(p.std) && IsUpper(p.dst);
  }
  if (p.std.empty() || !IsUpper(p.std) || !p.dst.empty() || !p.off2.empty()) return false;
  return p.off1.empty() || validateOffset(p.off1, false);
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
  Add("Tallinn,Estonia##EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  Add("Helsinki,Finland##EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  Add("Stockholm,Sweden##CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
  Add("UTC##UTC");
}

int TTimeZoneList::Add(const std::string& line) {
  auto tz = std::make_unique<TPosixTimezoneString>();
  std::string t = line;
  if (auto p = t.find("##"); p != std::string::npos) t.replace(p, 2, "\r\n");
  tz->SetstrAndName(StringReplaceAll(t, "#", ","));
  const bool wasEmpty = FItems.empty();
  FItems.push_back({line, std::move(tz)});
  if (wasEmpty) FlocalTime = FItems.back().tz.get();
  return static_cast<int>(FItems.size()) - 1;
}

void TTimeZoneList::Clear() {
  FlocalTime = nullptr;
  FItems.clear();
}

int TTimeZoneList::IndexOf(const std::string& name) const {
  std::string n = name;
  if (SameText(n, "localtime")) {
    if (!FlocalTime) return -1;
    n = FlocalTime->name();
  }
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
  return z ? z->str() : name;
}

TPosixTimezoneString* TTimeZoneList::SetbyNameObj(const std::string& name, const std::string& rule) {
  const int i = IndexOf(name);
  if (i < 0) return GetTz(Add(name + "##" + rule));
  Item& it = FItems[static_cast<std::size_t>(i)];
  it.tz->Setstr(rule);
  it.line = it.tz->name() + "##" + rule;
  return it.tz.get();
}

void TTimeZoneList::SetbyName(const std::string& name, const std::string& rule) { SetbyNameObj(name, rule); }

void TTimeZoneList::AddNotFound(const std::string& text) {
  const auto first = text.find("##");
  if (first == std::string::npos) return;  // not a zone line
  const auto last = text.rfind("##");
  const std::string t = text.substr(0, first) + "\r\n" + text.substr(last + 2);
  FTZ.SetstrAndName(StringReplaceAll(t, "#", ","));
  SetbyName(FTZ.name(), FTZ.str());
}

void TTimeZoneList::ReplaceOrAdd(const std::string& oldName, const TPosixTimezoneString& zone) {
  const int i = IndexOf(oldName);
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

void TTimeZoneList::Setlocaltime(const std::string& rule) { SetbyName("localtime", rule); }

std::string TTimeZoneList::localtimeCsv() const { return FlocalTime ? FlocalTime->GetstrAndNameSep("#") : "##"; }

void TTimeZoneList::SetlocaltimeCsv(const std::string& text) {
  if (text.find("##") == std::string::npos) {
    Setlocaltime(text);
    return;
  }
  FTZ.SetstrAndNameSep("#", text);
  FlocalTime = SetbyNameObj(FTZ.name(), FTZ.str());
}

void TTimeZoneList::SetlocaltimeObj(const TPosixTimezoneString* zone) {
  if (!zone) return;
  const std::string name = zone->name(), rule = zone->str();  // zone may be the scratch or a member
  FlocalTime = SetbyNameObj(name, rule);
}

std::string TTimeZoneList::GettzCsv(int index) const {
  const TPosixTimezoneString* z = GetTz(index);
  return z ? z->GetstrAndNameSep("#") : std::string();
}

}  // namespace gw
