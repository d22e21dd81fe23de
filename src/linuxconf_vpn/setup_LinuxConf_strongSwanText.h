#pragma once
// The two strongSwan text grammars as section trees (ipsec.conf in the stroke form,
// swanctl.conf in the VICI form) and the value forms that go with them: pre-shared keys
// in hexadecimal or Base64, times with a unit letter, and the Base64 codec.
#include <cstdint>
#include <string>
#include <string_view>

#include "setup_LinuxConf_ConfSection.h"

namespace gw {

// Names read from a file are kept as they stand (a "." in a connection name or an include
// path makes no nested sections), and a key the file repeats (also=) keeps every line.
class TStrokeFormat : public TConfSection {
 public:
  TStrokeFormat() : TConfSection(".") {}
  explicit TStrokeFormat(std::string delim) : TConfSection(std::move(delim)) {}
  void SetStrings(const TStrings& lines) override;
  void GetStrings(TStrings& lines) const override;
};

class TVICIFormat : public TConfSection {
 public:
  TVICIFormat() : TConfSection(".") {}
  explicit TVICIFormat(std::string delim) : TConfSection(std::move(delim)) {}
  void SetStrings(const TStrings& lines) override;
  void GetStrings(TStrings& lines) const override;
};

// Texts are UTF-8; a key is encoded as its UTF-8 bytes. Octets that come back from
// decoding are characters U+0000..U+00FF.
bool IsHexValue(std::string_view text);
bool IsBase64Value(std::string_view text);
bool IsHexPrefixed(std::string_view text);
bool IsBase64Prefixed(std::string_view text);
std::string HexDecode(std::string_view text);
std::string EncodeSecret(std::string_view text);
std::string DecodeSecret(std::string_view text);
std::string DecodeSecretPrintable(std::string_view text);
// The octets a key stands for: those of its "0x" or "0s" form, else its UTF-8 bytes.
std::string SecretOctets(std::string_view text);
bool IsTimeValue(std::string_view text);
std::string SecondsText(std::int32_t seconds);
std::string AddSecondsUnit(std::string_view text, std::string_view def);
// The seconds of a text IsTimeValue accepts (held at the 32-bit limit); the default for
// any other text.
std::int32_t TimeToSeconds(std::string_view text, std::int32_t def);
std::string Base64Encode(std::string_view text, std::string_view prefix);
std::string Base64Decode(std::string_view text, std::string_view prefix);
bool IsBase64OfLength(std::string_view text, std::size_t length);

}  // namespace gw
