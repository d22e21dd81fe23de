/*
 * Converts L2TP users to and from CHAP secrets lines, checks addresses and proposes names and
 * interface numbers. ParseChapLine splits a line through ChapWords, and ChapLine writes the same
 * four-word form back.
 */
#include "setup_l2tpPage.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_general.h"

namespace gw::l2tppage {

// The line bob * "a b" * gives four words, the third with its quotes. Repeated blanks give no
// empty words, and an unclosed quote runs to the end of the line.
std::vector<std::string> ChapWords(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      cur += c;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

bool ParseChapLine(const std::string& line, TUserRow& row) {
  const std::vector<std::string> w = ChapWords(line);
  // On failure row stays untouched; on success routes keeps its earlier value.
  if (w.size() != 4) return false;
  row.user = w[0];
  row.password = w[2];
  std::erase(row.password, '"');
  row.ip = w[3] == "*" ? std::string() : w[3];
  return true;
}

std::string ChapLine(const TUserRow& row) {
  return row.user + " * \"" + row.password + "\" " + (Trim(row.ip).empty() ? std::string("*") : row.ip);
}

bool PlainIPv4(const std::string& text) { return IsValidIPv4Text(text, kIPv4Plain); }

namespace {
std::uint32_t Value(const std::string& ip) {
  std::uint32_t v = 0;
  for (const std::string& part : SplitString(ip, "."))
    v = (v << 8) | static_cast<std::uint32_t>(StrToIntDef(part, 0) & 0xFF);
  return v;
}
}  // namespace

bool UserIPValid(const std::string& ip, const std::string& start, const std::string& stop) {
  if (Trim(ip).empty()) return true;
  if (!PlainIPv4(ip) || !PlainIPv4(start) || !PlainIPv4(stop)) return false;
  const std::uint32_t a = Value(ip);
  // Both ends belong to the range.
  return Value(start) <= a && a <= Value(stop);
}

bool RoutesValid(const std::string& text) { return IsValidIPv4List(text, kIPv4NetworkPrefix); }

std::string DefaultLocalName(std::int32_t ifIndex) { return "lac-" + std::to_string(ifIndex); }
std::string DefaultRemoteName(std::int32_t ifIndex) { return "lns" + std::to_string(ifIndex); }

std::int32_t FreeIfIndex(const std::vector<std::int32_t>& used) {
  for (std::int32_t n = 101; n <= 32000; ++n)
    if (std::find(used.begin(), used.end(), n) == used.end()) return n;
  return -1;
}

}  // namespace gw::l2tppage
