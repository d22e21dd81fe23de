#pragma once
// The dial-up modem settings of a gateway: one packed block of 32 little-endian
// 16-bit words, as the binary image stores it.
//
// A phone number at word index i takes three words: word i the leading digits (those
// before the last nine), plus 10000 for a number with "+"; words i+1 (low half) and
// i+2 (high half) the last nine digits as a signed 32-bit number. Its digit count
// lives in bits 4-7 of word 0 for the call-out number (i = 1), else in bits 0-3 of
// word i-1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

struct ModemSetup {
  static constexpr std::size_t kWords = 32;
  static constexpr std::size_t kBytes = 64;
  static constexpr std::size_t kMaxDigits = 13;

  std::array<std::uint16_t, kWords> Data{};

  std::uint8_t GetConnTimeout() const { return static_cast<std::uint8_t>(Data[0] >> 8); }
  void SetConnTimeout(std::uint8_t v) { Data[0] = static_cast<std::uint16_t>((Data[0] & 0x00FF) | (v << 8)); }
  bool GetNRCheckingEnabled() const { return (Data[0] & 1U) != 0; }
  void SetNRCheckingEnabled(bool v) { Data[0] = static_cast<std::uint16_t>(v ? (Data[0] | 1U) : (Data[0] & ~1U)); }
  std::uint16_t GetMaxConnDur() const { return Data[4]; }
  void SetMaxConnDur(std::uint16_t v) { Data[4] = v; }
  std::uint16_t GetDevId() const { return Data[5]; }
  void SetDevId(std::uint16_t v) { Data[5] = v; }
  std::uint8_t GetMinCallLen() const { return static_cast<std::uint8_t>(Data[6] >> 8); }
  void SetMinCallLen(std::uint8_t v) { Data[6] = static_cast<std::uint16_t>((Data[6] & 0x00FF) | (v << 8)); }

  // Numbers of up to 13 digits, optionally after "+". Writing anything else raises
  // EConvertError and leaves the block unchanged.
  std::string GetPhoneNr(std::size_t wordIndex) const;
  void SetPhoneNr(std::size_t wordIndex, std::string_view text);

  std::string GetCallOutNr() const { return GetPhoneNr(1); }
  void SetCallOutNr(std::string_view t) { SetPhoneNr(1, t); }
  std::string GetCallIn1Nr() const { return GetPhoneNr(7); }
  void SetCallIn1Nr(std::string_view t) { SetPhoneNr(7, t); }
  std::string GetCallIn2Nr() const { return GetPhoneNr(11); }
  void SetCallIn2Nr(std::string_view t) { SetPhoneNr(11, t); }
  std::string GetCallIn3Nr() const { return GetPhoneNr(15); }
  void SetCallIn3Nr(std::string_view t) { SetPhoneNr(15, t); }
  std::string GetCallIn4Nr() const { return GetPhoneNr(19); }
  void SetCallIn4Nr(std::string_view t) { SetPhoneNr(19, t); }
  std::string GetCallIn5Nr() const { return GetPhoneNr(23); }
  void SetCallIn5Nr(std::string_view t) { SetPhoneNr(23, t); }

  // The 64 bytes as stored (little-endian words).
  std::array<std::uint8_t, kBytes> ToBytes() const;
  void FromBytes(const std::uint8_t* bytes);

  friend bool operator==(const ModemSetup&, const ModemSetup&) = default;
};

}  // namespace gw
