#pragma once
// The cell readings the format's readers and the row readers share in line. Private to
// the CSV format.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gw {

// A sign, at most fifteen digits and one separator, nothing else: the digits as a whole
// number and the power of ten to divide it by are exact doubles, so their quotient is
// the correctly rounded value, the one the general reading gives.
inline bool CSVShortDecimal(std::string_view s, char decimal, double& out) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // A blank separator would be trimmed away by the general reading first.
  if (static_cast<unsigned char>(decimal) <= ' ') return false;
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) i = 1;
  std::uint64_t whole = 0;
  std::size_t count = 0, after = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      whole = whole * 10 + static_cast<unsigned>(c - '0');
      if (point) ++after;
    } else if (c == decimal && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0) return false;
  const double v = static_cast<double>(whole) / kTens[after];
  out = negative ? -v : v;
  return true;
}

}  // namespace gw
