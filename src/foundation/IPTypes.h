#pragma once
// IPv4 address values and texts, and the TCP/IP setting of a port.
//
// Two byte orders exist side by side and must not be mixed:
// - TIPv4 keeps the first octet of "A.B.C.D" in its most significant byte (host
//   order, so addresses compare as unsigned numbers);
// - IPv4TextToAddr and the TCPIP words keep the first octet in the lowest byte
//   (network order as the platform's inet_addr gives it on a little-endian machine).
#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "gw_error.h"

namespace gw {

class EIPv4Error : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

struct TIPv4 {
  std::uint32_t Value = 0;

  constexpr TIPv4() = default;
  constexpr TIPv4(std::uint32_t v) : Value(v) {}

  // The octets of "A.B.C.D"; Groups(3) is A, Groups(0) is D.
  constexpr std::uint8_t A() const { return Groups(3); }
  constexpr std::uint8_t B() const { return Groups(2); }
  constexpr std::uint8_t C() const { return Groups(1); }
  constexpr std::uint8_t D() const { return Groups(0); }
  constexpr std::uint8_t Groups(int i) const { return static_cast<std::uint8_t>(Value >> (8 * (i & 3))); }
  constexpr void SetGroups(int i, std::uint8_t v) {
    const int s = 8 * (i & 3);
    Value = (Value & ~(std::uint32_t{0xFF} << s)) | (std::uint32_t{v} << s);
  }

  friend constexpr bool operator==(TIPv4, TIPv4) = default;
  friend constexpr auto operator<=>(TIPv4 a, TIPv4 b) { return a.Value <=> b.Value; }
};

// Reads "A.B.C.D"; each octet with the platform integer reading, 0 when it is not a
// number from 0 to 255; text after the fourth octet is ignored. Fewer than four
// octets raise EIPv4Error "'<text>' is not a valid IPv4 address".
TIPv4 StrToIPv4(std::string_view text);
TIPv4 StrToIPv4Def(std::string_view text);
std::string IPv4ToStr(TIPv4 ip);

// glibc's inet_addr of the text in the 8-bit code page: first octet in the lowest
// byte, 0xFFFFFFFF (INADDR_NONE, the same as 255.255.255.255) when it is no address.
std::uint32_t IPv4TextToAddr(std::string_view text);
constexpr std::uint32_t kINADDR_NONE = 0xFFFFFFFFU;
// The dotted text of a network-order address (first octet in the lowest byte).
std::string AddrToIPv4Text(std::uint32_t addr);
// Blanks removed, read with IPv4TextToAddr; INADDR_NONE gives defaultText.
std::string NormalizeIPv4Text(std::string_view text, std::string_view defaultText);

// A port's TCP/IP setting: six 16-bit words as the binary image stores them, and the
// address or host name as typed.
//   word 0: low byte the prefix length, high byte a byte the file formats fill in
//   words 1, 2: first address, network order (word 1 low byte = first octet)
//   words 3, 4: second address, the same way
//   word 5: TCP port
struct TCPIP {
  std::array<std::uint16_t, 6> Fdata{};
  std::string FIPorName = "0.0.0.0";

  // All words 0, FIPorName "0.0.0.0".
  void Default();
  static constexpr std::int32_t WordCount() { return 6; }
  // Index outside 0..5 raises ERangeError.
  std::uint16_t GetWord(std::int32_t index) const;
  void SetWord(std::int32_t index, std::uint16_t value);

  std::uint8_t GetMaskBits() const { return static_cast<std::uint8_t>(Fdata[0] & 0xFF); }
  void SetMaskBits(std::uint8_t v) { Fdata[0] = static_cast<std::uint16_t>((Fdata[0] & 0xFF00) | v); }
  std::uint8_t GetFlagsHigh() const { return static_cast<std::uint8_t>(Fdata[0] >> 8); }
  void SetFlagsHigh(std::uint8_t v) { Fdata[0] = static_cast<std::uint16_t>((Fdata[0] & 0x00FF) | (v << 8)); }
  std::uint16_t GetPort() const { return Fdata[5]; }
  void SetPort(std::uint16_t v) { Fdata[5] = v; }
  const std::string& IPorName() const { return FIPorName; }

  std::string GetIPText() const;
  std::string GetNetworkText() const;
  std::string GetIPPortText() const;
  std::string GetMaskText() const;
  // A text that is no address stores 255.255.255.255.
  void SetIPText(std::string_view text);
  void SetNetworkText(std::string_view text);
  // Keeps the text as typed; a host name leaves 255.255.255.255 as the address.
  void SetIPOrName(std::string_view text);
  // Prefix length from a dotted mask (its one-bits) or a number (24 when unreadable,
  // above 32 becomes 32).
  void setMask(std::string_view text);

  friend bool operator==(const TCPIP&, const TCPIP&) = default;
};

}  // namespace gw
