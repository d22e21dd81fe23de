// The text encodings of device files: marks, names, the "Encoding:" field and every
// decoder. Input: one byte choosing the encoding, then the bytes.
#include <optional>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_encoding.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::uint32_t kPages[] = {65001, 1200, 1201, 20127, 1252, 1257, 1251, 1250, 28591, 0};
  const std::uint32_t page = kPages[data[0] % std::size(kPages)];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::optional<TEncoding> enc;
  if (page) enc = TEncoding::FromCodePage(page);
  const std::string text = DecodeTextBytes(bytes, enc);
  GW_FUZZ_CHECK(IsValidUtf8(text), "decoded text is not UTF-8: " + fuzz::Shown(text));

  TEncoding e = enc ? *enc : TEncoding::ANSI();
  const std::string again = e.Decode(e.Encode(text));
  if (e.Kind() == ek_UTF8 || e.Kind() == ek_UTF16LE || e.Kind() == ek_UTF16BE)
    GW_FUZZ_CHECK(again == text, EncodingToName(e) + ": " + fuzz::Shown(text) + " came back as " +
                                     fuzz::Shown(again));

  TEncoding found;
  const std::size_t mark = DetectBufferBOM(bytes, found);
  GW_FUZZ_CHECK(mark <= bytes.size() && (mark == 0 || bytes.substr(0, mark) == found.Preamble()),
                "mark of " + std::to_string(mark) + " bytes");

  // The first line as an encoding name and as a CSV first line.
  const std::string_view line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), bytes.size()));
  TEncoding named;
  if (!fuzz::Refused([&] { named = EncodingFromName(line); })) {
    // A name written for an encoding reads back as that encoding.
    const std::string name = EncodingToName(named);
    TEncoding back;
    GW_FUZZ_CHECK(!fuzz::Refused([&] { back = EncodingFromName(name); }) && back == named,
                  fuzz::Shown(line) + " gives the name " + fuzz::Shown(name) + " that does not read back");
    (void)named.Decode(bytes);
  }
  // An "Encoding:" field naming no encoding is refused with the name.
  (void)fuzz::Refused([&] { (void)EncodingFromFirstLine(line); });
  return 0;
}
