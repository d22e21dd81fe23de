#pragma once
// One formula text through the four converters, side by side, with an MD5 of each result;
// a second text names the addresses and Python functions that count as invalid. No Qt.
#include <array>
#include <set>
#include <string>

namespace gw {

class TTestFrmLogic {
 public:
  // Rows 1..4: "Old BIN", "New BIN", "Old XML", "New XML" (index 0 unused).
  std::array<std::string, 5> frm;
  std::array<std::string, 5> md5;

  void readInvalidList(const std::string& text);
  bool Holds(const std::string& entry) const { return Finv.count(entry) > 0; }
  std::string stripRuleMarker(const std::string& t) const;
  std::string normalizeResult(const std::string& r) const;
  void UpdateData(const std::string& formula);

 private:
  std::set<std::string> Finv;
};

// The colours of the fingerprint bars: 6 hex digits each, red, green, blue.
struct TMD5Bar {
  int r, g, b;
};
std::array<TMD5Bar, 5> MD5Bars(const std::string& md5, int& count);

}  // namespace gw
