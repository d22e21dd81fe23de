#include "setup_IntegerRangeFP.h"

#include <algorithm>

#include "gw_text.h"

namespace gw {

namespace {
constexpr std::uint16_t kAllPortsWord = 0x83FF;
}

void TIntegerRangeForbiddenPorts::Changed() {
  TIntegerRange::Changed();
  FQB5StrB = true;
  FQB5BinB = true;
  FQB6BinB = true;
}

bool TIntegerRangeForbiddenPorts::IsAllPorts() const {
  return IntervalCount() == 1 && IntervalMin(0) == minAddVal() && IntervalMax(0) >= maxAddVal();
}

void TIntegerRangeForbiddenPorts::SetAllPorts() {
  SetrangeString(std::to_string(minAddVal()) + ".." + std::to_string(maxAddVal()));
}

std::uint16_t TIntegerRangeForbiddenPorts::QB5Bin() {
  if (FQB5BinB) {
    std::uint16_t v = 0;
    if (isEmpty()) {
      v = 0;
    } else if (IsAllPorts()) {
      v = kAllPortsWord;
    } else {
      for (std::size_t i = 0; i < IntervalCount(); ++i) {
        const std::int64_t a = std::max<std::int64_t>(IntervalMin(i), 1);
        const std::int64_t b = std::min<std::int64_t>(IntervalMax(i), 10);
        for (std::int64_t p = a; p <= b; ++p) v = static_cast<std::uint16_t>(v | (1U << (p - 1)));
      }
    }
    FQB5Bin = v;
    FQB5BinB = false;
  }
  return FQB5Bin;
}

void TIntegerRangeForbiddenPorts::SetQB5Bin(std::uint32_t value) {
  const std::uint32_t v = value & 0xFFFFU;
  if ((v & 0x3FFU) == 0x3FFU) {
    SetAllPorts();
    return;
  }
  // No ports on a set already empty changes nothing (every new object starts so).
  if ((v & 0x3FFU) == 0 && isEmpty()) return;
  std::string s;
  for (int bit = 0; bit < 10; ++bit)
    if (v & (1U << bit)) s += std::to_string(bit + 1) + ",";
  SetrangeString(s);
}

std::string TIntegerRangeForbiddenPorts::QB5Str() {
  if (FQB5StrB) {
    const std::uint16_t v = QB5Bin();
    std::string s(10, '0');
    for (int bit = 0; bit < 10; ++bit)
      if (v & (1U << bit)) s[static_cast<std::size_t>(9 - bit)] = '1';
    FQB5Str = s;
    FQB5StrB = false;
  }
  return FQB5Str;
}

void TIntegerRangeForbiddenPorts::SetQB5Str(std::string_view text) {
  std::uint32_t v = 0;
  for (char c : text) v = v * 2U + static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
  SetQB5Bin(v);
}

std::uint16_t TIntegerRangeForbiddenPorts::VU6Bin() {
  if (FQB6BinB) {
    std::uint32_t v = 0;
    if (isEmpty()) {
      v = 0;
    } else if (IsAllPorts()) {
      v = kAllPortsWord;
    } else {
      int packed = 0;
      for (std::size_t i = 0; i < IntervalCount() && packed < 3; ++i) {
        const std::int64_t a = std::max<std::int64_t>(IntervalMin(i), 1);
        const std::int64_t b = std::min<std::int64_t>(IntervalMax(i), 31);
        for (std::int64_t p = a; p <= b && packed < 3; ++p, ++packed) v = v * 32U + static_cast<std::uint32_t>(p);
      }
    }
    FQB6Bin = static_cast<std::uint16_t>(v);
    FQB6BinB = false;
  }
  return FQB6Bin;
}

void TIntegerRangeForbiddenPorts::SetVU6Bin(std::uint32_t value) {
  if (value & 0x8000U) {
    SetAllPorts();
    return;
  }
  std::uint32_t v = value & 0xFFFFU;
  // No ports on a set already empty changes nothing (as for the QB5 mask).
  if ((v & 0x7FFFU) == 0 && isEmpty()) return;
  std::string s;
  for (int g = 0; g < 3; ++g) {
    const std::uint32_t port = (v >> (5 * g)) & 0x1FU;
    if (port) s += std::to_string(port) + ",";
  }
  SetrangeString(s);
}

std::string TIntegerRangeForbiddenPorts::txt() const {
  if (IsAllPorts()) return "All";
  if (isEmpty()) return "None";
  if (Count() == 3) {
    std::string s;
    for (std::int32_t i = 0; i < 3; ++i) {
      if (i) s += ',';
      s += std::to_string(Getnumber(i));
    }
    return s;
  }
  return rangeString();
}

void TIntegerRangeForbiddenPorts::Settxt(std::string_view text) {
  if (IsQB5BitText(text)) {
    SetQB5Str(text);
    return;
  }
  SetPortsText(text);
}

void TIntegerRangeForbiddenPorts::SetPortsText(std::string_view text) {
  if (LowerCase(text).find("all") != std::string::npos)
    SetrangeString("all");
  else
    SetrangeString(text);
}

std::string TIntegerRangeForbiddenPorts::plusform() const { return StringReplaceAll(txt(), ",", "+"); }

void TIntegerRangeForbiddenPorts::Setplusform(std::string_view text) {
  SetPortsText(StringReplaceAll(text, "+", ","));
}

bool TIntegerRangeForbiddenPorts::IsQB5BitText(std::string_view text) {
  if (text.size() < 3 || text.size() > 10) return false;
  bool one = false;
  for (char c : text) {
    if (c != '0' && c != '1') return false;
    if (c == '1') one = true;
  }
  return one;
}

}  // namespace gw
