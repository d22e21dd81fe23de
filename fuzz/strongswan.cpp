// The strongSwan texts: ipsec.conf (stroke) or swanctl.conf (VICI) into the section tree
// and back, and the value forms of secrets and times. Input: one byte choosing the
// grammar, then the file.
#include <algorithm>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_strongSwanText.h"

using namespace gw;

namespace {

template <class F>
void RoundTrip(const TStrings& lines, const char* what, bool check) {
  F a;
  a.SetStrings(lines);
  TStrings written;
  a.GetStrings(written);
  // The written text is the reader's own form: read again, it is written the same.
  F b;
  b.CopyConf(a);
  TStrings again;
  b.GetStrings(again);
  std::string shown;
  for (const auto& l : written) shown += fuzz::Shown(l) + "\n";
  shown += "--- written again as\n";
  for (const auto& l : again) shown += fuzz::Shown(l) + "\n";
  GW_FUZZ_CHECK(!check || again == written, std::string(what) + " text changes when read again:\n" + shown);
}

// Text a configuration file holds: UTF-8 without control characters but the tab. Control
// characters in names are trimmed away as they are met, so junk does not come back exactly.
bool FileText(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  return IsValidUtf8(s);
}

// The octets a decoded secret stands for: every character of it is one octet.
std::string Octets(std::string_view decoded) {
  std::string o;
  for (char16_t c : Utf8ToUtf16(decoded)) o += static_cast<char>(c & 0xFF);
  return o;
}

bool PrintableAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TStrings lines = TextToLines(text);
  const bool plain = std::all_of(lines.begin(), lines.end(), FileText);
  if (data[0] & 1)
    RoundTrip<TVICIFormat>(lines, "swanctl.conf", plain);
  else
    RoundTrip<TStrokeFormat>(lines, "ipsec.conf", plain);

  for (const std::string& l : lines) {
    std::string key, value;
    TConfSection::SplitFirst(l, "=", key, value);
    value = Trim(value);
    (void)IsHexValue(value);
    (void)IsBase64Value(value);
    (void)HexDecode(value);
    (void)DecodeSecret(value);
    (void)DecodeSecretPrintable(value);
    (void)IsTimeValue(value);
    (void)TimeToSeconds(value, 60);
    (void)AddSecondsUnit(value, "s");
    (void)Base64Decode(value, "0s");
    // A secret that already has the form of an encoded one is kept as it is. Any other is
    // encoded as its UTF-8 octets (the key a peer holding it in a UTF-8 file uses); decoding
    // gives one character per octet, and the readers keep a key that is not printable ASCII
    // in its encoded form, so what a file holds comes back whatever the key.
    if (IsValidUtf8(value) && !IsHexPrefixed(value) && !IsBase64Prefixed(value)) {
      const std::string secret = EncodeSecret(value);
      const std::string decoded = DecodeSecret(secret);
      GW_FUZZ_CHECK(Octets(decoded) == value, fuzz::Shown(value) + " encoded as " + fuzz::Shown(secret) +
                                                  " decodes as " + fuzz::Shown(decoded));
      const std::string read = DecodeSecretPrintable(secret);
      GW_FUZZ_CHECK(read == (PrintableAscii(value) ? value : secret) && EncodeSecret(read) == secret,
                    fuzz::Shown(value) + " encoded as " + fuzz::Shown(secret) + " reads as " + fuzz::Shown(read));
      const std::string b64 = Base64Encode(value, "0s");
      GW_FUZZ_CHECK(Octets(Base64Decode(b64, "0s")) == value, fuzz::Shown(value) + " in Base64 " + fuzz::Shown(b64));
    }
  }
  return 0;
}
