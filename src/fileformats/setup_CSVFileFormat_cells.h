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
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  // Fifteen digits and one separator at most; the digits cannot overflow.
  if (end - p > 16) return false;
  std::uint64_t whole = 0;
  const char* point = nullptr;
  for (const char* q = p; q != end; ++q) {
    // A separator that is a digit is read as a digit.
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
    if (d <= 9) {
      whole = whole * 10 + d;
    } else if (*q == decimal && !point) {
      point = q;
    } else {
      return false;
    }
  }
  const std::size_t after = point ? static_cast<std::size_t>(end - point - 1) : 0;
  const std::size_t count = static_cast<std::size_t>(end - p) - (point ? 1 : 0);
  if (count == 0 || count > 15) return false;
  const double v = static_cast<double>(whole) / kTens[after];
  out = negative ? -v : v;
  return true;
}

}  // namespace gw
