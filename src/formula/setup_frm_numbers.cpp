#include "setup_frm_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace gw {

bool TryReadDecimal(std::string_view s, double& out) {
  int points = 0, digits = 0;
  for (char c : s) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || points > 1) return false;
  std::string t(s);
  if (t.front() == '.') t.insert(t.begin(), '0');
  auto r = std::from_chars(t.data(), t.data() + t.size(), out, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

std::string FloatToStrGeneral(double v, int precision) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (v == 0) return "0";
  // Round to the wanted significant digits through the scientific form.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  std::string sci(buf, r.ptr);
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  std::size_t ePos = sci.find('e');
  std::string mant = sci.substr(0, ePos);
  int exp10 = std::atoi(sci.c_str() + ePos + 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // Exponent as in 0.d1d2... * 10^E.
  int E = exp10 + 1;
  std::string out = neg ? "-" : "";
  if (E > precision || E < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exp10);
    return out;
  }
  if (E <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-E), '0');
    out += digits;
  } else if (static_cast<std::size_t>(E) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(E) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(E));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(E));
  }
  return out;
}

std::uint32_t SingleToBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float BitsToSingle(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace gw
