#pragma once
// Firmware version texts that compare across both kinds the devices report: a build
// "2.0.<build>[-suffix]", ordered by the date of the build, and any other text (such
// as a date "2015.12.11"), which compares as it stands.
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// Base before the first "-", suffix from that "-" on.
void SplitFwVersion(std::string_view v, std::string& base, std::string& suffix);
// "2.0." and the build digits, padded to at least four ("2.0.69" -> "2.0.0069").
std::string NormalizeFwVersion(std::string_view base);
// The build number of a normalised base; 0 when it is not a number.
std::int64_t FwBuildNumber(std::string_view normalizedBase);
// The build's date as "yyyy.mm.dd" from the build calendar.
std::string FwBuildDate(std::int64_t build);
// "date-2.0.nnnn[-suffix]" for builds, the text itself otherwise.
std::string FwVersionSortKey(std::string_view v);
// Ordinal comparison of the sort keys (<0, 0, >0).
int CompareFwVersions(std::string_view a, std::string_view b);

struct TFWVersionRec {
  std::string Fver;

  TFWVersionRec() = default;
  TFWVersionRec(std::string v) : Fver(std::move(v)) {}
  TFWVersionRec(const char* v) : Fver(v) {}
  operator const std::string&() const { return Fver; }

  // Equality is of the texts; the order is that of the sort keys, so "2.0.69" and
  // "2.0.0069" are different yet neither is less than the other.
  friend bool operator==(const TFWVersionRec& a, const TFWVersionRec& b) { return a.Fver == b.Fver; }
  friend bool operator!=(const TFWVersionRec& a, const TFWVersionRec& b) { return a.Fver != b.Fver; }
  friend bool operator<(const TFWVersionRec& a, const TFWVersionRec& b) {
    return CompareFwVersions(a.Fver, b.Fver) < 0;
  }
  friend bool operator>(const TFWVersionRec& a, const TFWVersionRec& b) {
    return CompareFwVersions(a.Fver, b.Fver) > 0;
  }
  friend bool operator>=(const TFWVersionRec& a, const TFWVersionRec& b) { return !(a < b); }
  friend bool operator<=(const TFWVersionRec& a, const TFWVersionRec& b) { return !(a > b); }
};

}  // namespace gw
