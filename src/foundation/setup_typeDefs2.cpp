#include "setup_typeDefs2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "gw_text.h"

namespace gw {

namespace {

constexpr double kMaxU32 = 4294967295.0;

std::uint32_t ClampU32(double v) {
  if (!(v > 0)) return 0;  // negative and NaN
  if (v >= kMaxU32) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(v);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with "." as the point and an optional exponent; blanks around it
// are allowed. Independent of the process locale.
bool TextToFloat(std::string_view s, double& out) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  s = s.substr(b, e - b);
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || !(IsDigit(s[0]) || s[0] == '.')) return false;
  double v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  out = neg ? -v : v;
  return true;
}

// The millisecond product before rounding, not yet limited to 32 bits.
double ParseDurationMsExact(std::string_view text, std::string_view defaultUnit) {
  std::string t = Trim(text);
  if (t.empty()) return 0;
  // Both "," and "." are decimal points here.
  const std::size_t comma = t.find(',');
  if (comma != std::string::npos) t[comma] = '.';
  if (IsDigit(t.back())) t += defaultUnit;
  double factor = 1;
  switch (t.back()) {
    case 'd':
      factor = 86400000;
      break;
    case 'h':
      factor = 3600000;
      break;
    case 'm':
      factor = 60000;
      break;
    case 's':
      factor = (t.size() >= 2 && t[t.size() - 2] == 'm') ? -1 : 1000;
      break;
    default:
      break;
  }
  std::string_view num(t);
  if (factor < 0) {  // "ms"
    num.remove_suffix(2);
    factor = 1;
  } else if (factor > 1) {
    num.remove_suffix(1);
  }
  if (num.empty()) num = "1";  // a unit alone means one of it
  double v = 0;
  if (!TextToFloat(num, v)) return 0;
  return v * factor;
}

// The rounded millisecond product, not yet limited to 32 bits.
double ParseDurationMsRaw(std::string_view text, std::string_view defaultUnit) {
  return RoundHalfEven(ParseDurationMsExact(text, defaultUnit));
}

}  // namespace

double RoundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  const double f = std::floor(v);
  const double d = v - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::string FormatDurationMs(std::uint64_t ms, std::string_view zeroText) {
  if (ms == 0) return std::string(zeroText);
  if (ms % 1000 != 0) return std::to_string(ms) + "ms";
  if (ms % 60000 != 0) return std::to_string(ms / 1000) + "s";
  if (ms % 3600000 != 0) return std::to_string(ms / 60000) + "m";
  if (ms % 86400000 != 0) return std::to_string(ms / 3600000) + "h";
  return std::to_string(ms / 86400000) + "d";
}

std::string FormatDurationS(std::uint64_t seconds, std::string_view zeroText) {
  return FormatDurationMs(seconds * 1000U, zeroText);
}

std::uint32_t ParseDurationMs(std::string_view text, std::string_view defaultUnit) {
  return ClampU32(ParseDurationMsRaw(text, defaultUnit));
}

std::uint32_t ParseDurationS(std::string_view text) {
  return ClampU32(RoundHalfEven(ParseDurationMsRaw(text, "s") / 1000.0));
}

// --- TUINT32ms ---

std::string TUINT32ms::ToText() const { return FormatDurationMs(val, "0"); }
std::string TUINT32ms::ToDispText() const { return FormatDurationMs(val, "-"); }
std::string TUINT32ms::ToIntText() const { return std::to_string(val); }
std::uint16_t TUINT32ms::ToWord() const { return val > 65535 ? 65535 : static_cast<std::uint16_t>(val); }
std::uint8_t TUINT32ms::ToByte() const { return val > 255 ? 255 : static_cast<std::uint8_t>(val); }

std::uint32_t TUINT32ms::FromText(std::string_view text) {
  val = ParseDurationMs(text, "");
  return val;
}

std::uint32_t TUINT32ms::FromTextDefSec(std::string_view text) {
  val = ParseDurationMs(text, "s");
  return val;
}

bool TUINT32ms::test(std::string_view text) const {
  const std::string t = Trim(text);
  const std::uint32_t v = ParseDurationMs(text, "");
  return t == std::to_string(v) || t == FormatDurationMs(v, "0");
}

// --- TUINT32s ---

std::string TUINT32s::ToText() const { return FormatDurationS(val, "0"); }
std::string TUINT32s::ToIntText() const { return std::to_string(val); }

std::uint32_t TUINT32s::FromText(std::string_view text) {
  val = ParseDurationS(text);
  return val;
}

// --- TFrmDelayMs ---

namespace {
constexpr std::uint32_t kUnitMs = 100;
constexpr std::uint32_t kMinuteMs = 60000;
// Below this the nearest byte value is 255 units of 100 ms (25.5 s), from here on one
// minute; halfway between the two.
constexpr std::uint32_t kMinutesFrom = (255 * kUnitMs + kMinuteMs) / 2;
}  // namespace

bool TFrmDelayMs::IsMinutes() const { return val >= kMinutesFrom; }

std::uint8_t TFrmDelayMs::ToByte() const {
  // The nearest count of the unit, halves up: 119999 ms are two minutes, not one.
  auto nearest = [this](std::uint64_t unit) { return (std::uint64_t{val} + unit / 2) / unit; };
  if (!IsMinutes()) return static_cast<std::uint8_t>(std::min<std::uint64_t>(nearest(kUnitMs), 255));
  return static_cast<std::uint8_t>(std::clamp<std::uint64_t>(nearest(kMinuteMs), 1, 255));
}

void TFrmDelayMs::SetUnit(bool minutes) { val = minutes ? kMinuteMs : kUnitMs; }

void TFrmDelayMs::Scale(std::uint8_t factor) {
  val = ClampU32(static_cast<double>(val) * factor);
}

void TFrmDelayMs::IncU(std::int32_t count) {
  const double step = IsMinutes() ? kMinuteMs : kUnitMs;
  val = ClampU32(static_cast<double>(val) + step * count);
}

std::string TFrmDelayMs::ToText() const {
  if (val == 0) return "0";
  if (val % kMinuteMs == 0) return std::to_string(val / kMinuteMs) + "m";
  return std::to_string(val / kUnitMs);
}

std::string TFrmDelayMs::ToSecondsText(char decimalSeparator) const {
  if (val % 1000 == 0) return FormatDurationS(val / 1000, "0");
  const auto r = static_cast<std::uint64_t>(RoundHalfEven(val / 100.0));
  if (r == 0) return "0";
  std::string s = std::to_string(r / 10);
  if (r % 10 != 0) {
    s += decimalSeparator;
    s += static_cast<char>('0' + r % 10);
  }
  return s + "s";
}

void TFrmDelayMs::FromText(std::string_view text) {
  const std::string t = Trim(text);
  // A bare number counts 100 ms units, also with decimals: "1.5" is 150 ms.
  if (!t.empty() && IsDigit(t.back()))
    val = ClampU32(RoundHalfEven(ParseDurationMsExact(t, "") * kUnitMs));
  else
    val = ParseDurationMs(t, "");
}

// --- Modbus analog-output batching ---

namespace {
const char* const kBatchModeTexts[] = {"", "off", "fill", "single", "nack"};
}

std::string TModbusAOBatchMode::ToText() const {
  return val <= aobm_nack ? kBatchModeTexts[val] : "";
}

std::string TModbusAOBatchMode::ToDispText() const { return val == aobm_def || val > aobm_nack ? "-" : ToText(); }

TModbusAOBatchModeEnum TModbusAOBatchMode::FromText(std::string_view text) {
  const std::string t = LowerCase(text);
  val = aobm_def;
  for (int i = aobm_off; i <= aobm_nack; ++i)
    if (t == kBatchModeTexts[i]) val = static_cast<TModbusAOBatchModeEnum>(i);
  return val;
}

std::string TModbusAOWindowMs::ToText() const { return val == 0 ? std::string() : std::to_string(val); }

std::uint32_t TModbusAOWindowMs::FromText(std::string_view text) {
  val = ParseDurationMs(text, "");
  return val;
}

}  // namespace gw
