#include "setup_modemSetup.h"

#include "gw_error.h"

namespace gw {

namespace {

constexpr std::uint16_t kPlus = 10000;

// Strict decimal digits; the platform's conversion error otherwise.
std::uint32_t DecimalPart(std::string_view digits) {
  if (digits.empty()) throw EConvertError("'' is not a valid integer value");
  std::uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw EConvertError("'" + std::string(digits) + "' is not a valid integer value");
    v = v * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return v;
}

std::string Nine(std::int32_t v) {
  // "%.9d": at least nine digits, a sign before them.
  std::string d = std::to_string(v < 0 ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
  if (d.size() < 9) d.insert(0, 9 - d.size(), '0');
  return v < 0 ? "-" + d : d;
}

std::string PadLeft(std::string s, std::size_t n) {
  if (s.size() < n) s.insert(0, n - s.size(), '0');
  return s;
}

}  // namespace

void ModemSetup::SetPhoneNr(std::size_t i, std::string_view text) {
  if (i < 1 || i + 2 >= kWords) throw ERangeError("ModemSetup phone number index out of range");
  const bool plus = !text.empty() && text[0] == '+';
  const std::string_view digits = plus ? text.substr(1) : text;
  if (digits.size() > kMaxDigits)
    throw EConvertError("'" + std::string(text) + "' is longer than 13 digits, the longest phone number kept");
  std::uint32_t lead = 0, tail = 0;
  if (!text.empty()) {
    if (digits.size() <= 9) {
      tail = DecimalPart(digits);
    } else {
      tail = DecimalPart(digits.substr(digits.size() - 9));
      lead = DecimalPart(digits.substr(0, digits.size() - 9));
    }
  }
  const std::uint16_t count = static_cast<std::uint16_t>(digits.size());
  Data[i] = static_cast<std::uint16_t>(lead + (plus ? kPlus : 0));
  Data[i + 1] = static_cast<std::uint16_t>(tail & 0xFFFF);
  Data[i + 2] = static_cast<std::uint16_t>(tail >> 16);
  if (i == 1)
    Data[0] = static_cast<std::uint16_t>((Data[0] & ~0x00F0U) | ((count & 0xFU) << 4));
  else
    Data[i - 1] = static_cast<std::uint16_t>((Data[i - 1] & ~0x000FU) | (count & 0xFU));
}

std::string ModemSetup::GetPhoneNr(std::size_t i) const {
  if (i < 1 || i + 2 >= kWords) throw ERangeError("ModemSetup phone number index out of range");
  const std::size_t count = i == 1 ? (Data[0] >> 4) & 0xFU : Data[i - 1] & 0xFU;
  const auto tail = static_cast<std::int32_t>(std::uint32_t{Data[i + 1]} | std::uint32_t{Data[i + 2]} << 16);
  const bool plus = Data[i] >= kPlus;
  const std::uint32_t lead = plus ? Data[i] - kPlus : Data[i];
  std::string digits;
  if (lead != 0)
    digits = std::to_string(lead) + Nine(tail);
  else if (tail > 0)
    digits = std::to_string(tail);
  digits = PadLeft(std::move(digits), count);
  return plus ? "+" + digits : digits;
}

std::array<std::uint8_t, ModemSetup::kBytes> ModemSetup::ToBytes() const {
  std::array<std::uint8_t, kBytes> b{};
  for (std::size_t w = 0; w < kWords; ++w) {
    b[2 * w] = static_cast<std::uint8_t>(Data[w] & 0xFF);
    b[2 * w + 1] = static_cast<std::uint8_t>(Data[w] >> 8);
  }
  return b;
}

void ModemSetup::FromBytes(const std::uint8_t* bytes) {
  for (std::size_t w = 0; w < kWords; ++w)
    Data[w] = static_cast<std::uint16_t>(bytes[2 * w] | (bytes[2 * w + 1] << 8));
}

}  // namespace gw
