#pragma once
// POSIX TZ rules as the program shows them (offsets positive east of Greenwich, the
// daylight offset an addition to standard time) and as the device's TZ file holds them
// (POSIX signs, absolute daylight offset), and the configuration's list of named zones.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// A rule is either taken whole or refused whole: a text or part that glibc could not read
// as written leaves the rule and all its parts as they were, and the setter answers false.
// Names are three or more ASCII letters or "<...>" with three or more letters, digits,
// "+" and "-"; offsets are [+|-]hh[:mm[:ss]] up to 23 hours; rule times may reach 167
// hours either side of midnight.
class TPosixTimezoneString {
 public:
  TPosixTimezoneString();

  const std::string& str() const { return Fstr; }
  bool Setstr(const std::string& v);
  const std::string& name() const { return Fname; }
  void Setname(const std::string& v) { Fname = v; }
  const std::string& endDate() const { return FendDate; }
  bool SetendDate(const std::string& v);
  const std::string& dst() const { return Fdst; }
  bool Setdst(const std::string& v);
  const std::string& std() const { return Fstd; }
  bool Setstd(const std::string& v);
  const std::string& time2() const { return Ftime2; }
  bool Settime2(const std::string& v);
  const std::string& time1() const { return Ftime1; }
  bool Settime1(const std::string& v);
  const std::string& offset2() const { return Foffset2; }
  bool Setoffset2(const std::string& v);
  const std::string& startDate() const { return FstartDate; }
  bool SetstartDate(const std::string& v);
  const std::string& offset1() const { return Foffset1; }
  bool Setoffset1(const std::string& v);

  // Name, CR LF, rule. Setting takes effect only for a text of exactly two lines whose
  // second line is a rule that is taken.
  std::string strAndName() const;
  bool SetstrAndName(const std::string& v);
  std::string GetstrAndNameSep(const std::string& sep) const;
  bool SetstrAndNameSep(const std::string& sep, const std::string& text);

  // The rule in the device's POSIX form. An empty daylight offset means one hour more than
  // standard time; offsets with minutes or seconds are written as [-]h[:mm[:ss]].
  std::string TZFileFormat() const;
  void removeDST();

  // What the rule means: offsets in seconds east of UTC, and the UTC instants at which
  // daylight saving starts and ends in a year (false without daylight saving).
  std::int32_t StdOffsetSeconds() const;
  std::int32_t DstOffsetSeconds() const;
  bool DstTransitionsUtc(int year, std::int64_t& startUtc, std::int64_t& endUtc) const;

  static bool validateStr(std::string_view rule);
  static bool validateStdPart(std::string_view text, bool shortAllowed);
  static bool validateDateTimePart(std::string_view text);
  static bool validateDate(std::string_view text);
  static bool validateTime(std::string_view text);
  static bool validateOffset(std::string_view text, bool emptyAllowed);

 private:
  bool SetPart(std::string TPosixTimezoneString::*part, const std::string& v);
  void ComposeStr();

  std::string Fstr;
  std::string Fname;
  std::string FendDate;
  std::string Fdst;
  std::string Fstd;
  std::string Ftime2;
  std::string Ftime1;
  std::string Foffset2;
  std::string FstartDate;
  std::string Foffset1;
};

// The named zones of a configuration, one line each ("Tallinn,Estonia##EET+2EEST+1,...").
// Lookups go by the zones' names; one zone may be the device's local time.
// Why a zone name cannot be stored; empty when it can. The configuration file writes a
// zone's commas as "#", so a "#" of the name would read back as a comma.
std::string TimeZoneNameRefusal(const std::string& name);

class TTimeZoneList {
 public:
  TTimeZoneList();

  void initDef();
  // -1 and nothing added when the line holds no name and rule that is taken.
  int Add(const std::string& line);
  void Clear();
  int IndexOf(const std::string& name) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int index) const { return FItems.at(static_cast<std::size_t>(index)).line; }

  bool hasName(const std::string& name) const { return IndexOf(name) >= 0; }
  TPosixTimezoneString* GetTz(int index) const;
  TPosixTimezoneString* GetbyNameObj(const std::string& name) const;
  std::string GetbyName(const std::string& name) const;
  std::string GetbyNameD(const std::string& name) const;
  // A refused rule or name (see TimeZoneNameRefusal) changes nothing and answers false
  // (nullptr).
  bool SetbyName(const std::string& name, const std::string& rule);
  TPosixTimezoneString* SetbyNameObj(const std::string& name, const std::string& rule);
  bool AddNotFound(const std::string& text);
  // As AddNotFound, with the zone put at place at (or left where it is when it is there
  // already): a list read in order keeps its order. The zone's place, -1 when not taken.
  int AddNotFoundAt(const std::string& text, int at);
  // A name TimeZoneNameRefusal refuses changes nothing.
  void ReplaceOrAdd(const std::string& oldName, const TPosixTimezoneString& zone);

  std::string localtime() const;
  bool Setlocaltime(const std::string& rule);
  // "##", the text for no local zone, leaves no zone local.
  std::string localtimeCsv() const;
  bool SetlocaltimeCsv(const std::string& text);
  TPosixTimezoneString* localtimeObj() const { return FlocalTime; }
  void SetlocaltimeObj(const TPosixTimezoneString* zone);
  std::string GettzCsv(int index) const;

 private:
  struct Item {
    std::string line;
    std::unique_ptr<TPosixTimezoneString> tz;
  };
  std::vector<Item> FItems;
  TPosixTimezoneString FTZ;
  TPosixTimezoneString* FlocalTime = nullptr;
};

}  // namespace gw
