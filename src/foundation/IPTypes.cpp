#include "IPTypes.h"

#include <arpa/inet.h>

#include <bit>
#include <cstring>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

TIPv4 StrToIPv4(std::string_view text) {
  std::string s(text);
  s += '.';
  TIPv4 ip;
  std::size_t pos = 0;
  for (int g = 3; g >= 0; --g) {
    const std::size_t dot = s.find('.', pos);
    if (dot == std::string::npos) throw EIPv4Error("'" + std::string(text) + "' is not a valid IPv4 address");
    std::int32_t v = 0;
    if (!TryStrToInt(std::string_view(s).substr(pos, dot - pos), v) || v < 0 || v > 255) v = 0;
    ip.SetGroups(g, static_cast<std::uint8_t>(v));
    pos = dot + 1;
  }
  return ip;
}

TIPv4 StrToIPv4Def(std::string_view text) {
  try {
    return StrToIPv4(text);
  } catch (const EIPv4Error&) {
    return TIPv4();
  }
}

std::string IPv4ToStr(TIPv4 ip) {
  return std::to_string(ip.A()) + "." + std::to_string(ip.B()) + "." + std::to_string(ip.C()) + "." +
         std::to_string(ip.D());
}

std::uint32_t IPv4TextToAddr(std::string_view text) {
  // The C reader would stop at a NUL and take a prefix ("192.168" of "192.168\0.0.1")
  // for the whole address.
  if (text.find('\0') != std::string_view::npos) return kINADDR_NONE;
  const std::string bytes = Utf8ToCodePage(text);
  const in_addr_t a = inet_addr(bytes.c_str());
  unsigned char b[4];
  std::memcpy(b, &a, 4);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

std::string AddrToIPv4Text(std::uint32_t addr) {
  return std::to_string(addr & 0xFF) + "." + std::to_string((addr >> 8) & 0xFF) + "." +
         std::to_string((addr >> 16) & 0xFF) + "." + std::to_string(addr >> 24);
}

std::string NormalizeIPv4Text(std::string_view text, std::string_view defaultText) {
  const std::uint32_t a = IPv4TextToAddr(StringReplaceAll(text, " ", ""));
  if (a == kINADDR_NONE) return std::string(defaultText);
  return AddrToIPv4Text(a);
}

// --- TCPIP ---

namespace {

// Empty (after trimming) means 0.0.0.0; otherwise every blank is removed.
std::string NormalizeAddrText(std::string_view text) {
  if (Trim(text).empty()) return "0.0.0.0";
  return StringReplaceAll(text, " ", "");
}

}  // namespace

void TCPIP::Default() {
  Fdata.fill(0);
  FIPorName = "0.0.0.0";
}

namespace {
void CheckWordIndex(std::int32_t index) {
  if (index < 0 || index >= TCPIP::WordCount())
    throw ERangeError("TCPIP word index out of range (" + std::to_string(index) + ")");
}
}  // namespace

std::uint16_t TCPIP::GetWord(std::int32_t index) const {
  CheckWordIndex(index);
  return Fdata[static_cast<std::size_t>(index)];
}

void TCPIP::SetWord(std::int32_t index, std::uint16_t value) {
  CheckWordIndex(index);
  Fdata[static_cast<std::size_t>(index)] = value;
}

std::string TCPIP::GetIPText() const { return AddrToIPv4Text(std::uint32_t{Fdata[1]} | std::uint32_t{Fdata[2]} << 16); }

std::string TCPIP::GetNetworkText() const {
  return AddrToIPv4Text(std::uint32_t{Fdata[3]} | std::uint32_t{Fdata[4]} << 16);
}

std::string TCPIP::GetIPPortText() const { return GetIPText() + ":" + std::to_string(GetPort()); }

std::string TCPIP::GetMaskText() const { return PrefixToIPv4Mask(std::min<std::int32_t>(GetMaskBits(), 32)); }

void TCPIP::SetIPText(std::string_view text) {
  const std::uint32_t a = IPv4TextToAddr(NormalizeAddrText(text));
  Fdata[1] = static_cast<std::uint16_t>(a & 0xFFFF);
  Fdata[2] = static_cast<std::uint16_t>(a >> 16);
}

void TCPIP::SetNetworkText(std::string_view text) {
  const std::uint32_t a = IPv4TextToAddr(NormalizeAddrText(text));
  Fdata[3] = static_cast<std::uint16_t>(a & 0xFFFF);
  Fdata[4] = static_cast<std::uint16_t>(a >> 16);
}

void TCPIP::SetIPOrName(std::string_view text) {
  FIPorName = std::string(text);
  SetIPText(text);
}

void TCPIP::setMask(std::string_view text) {
  const std::string t = NormalizeAddrText(text);
  std::uint32_t bits;
  if (Utf16Length(t) > 2) {
    bits = static_cast<std::uint32_t>(std::popcount(IPv4TextToAddr(t)));
  } else {
    bits = static_cast<std::uint8_t>(StrToIntDef(t, 24));
    if (bits > 32) bits = 32;
  }
  SetMaskBits(static_cast<std::uint8_t>(bits));
}

}  // namespace gw
