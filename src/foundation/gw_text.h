#pragma once
// Text primitives shared by every folder: the platform's integer reading, ASCII case
// handling, UTF-8/UTF-16 helpers and the 8-bit code page. Nothing here uses the
// process locale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// The platform integer reading: leading blanks are skipped, then an optional sign, then
// decimal digits or hexadecimal after "$", "0x" or "0X". Anything else (a trailing
// blank included), an empty text or an overflow makes the text unreadable.
// Hexadecimal may use the full unsigned width ("$FFFFFFFF" is -1 as a 32-bit integer).
bool TryStrToInt(std::string_view s, std::int32_t& out);
bool TryStrToInt64(std::string_view s, std::int64_t& out);
std::int32_t StrToIntDef(std::string_view s, std::int32_t def);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);

// The form nearly every integer text takes: a minus where allowed, then one to maxDigits
// plain digits (at most 18, so the value is exact), nothing else. The readers above and
// the hot cell readers try it before their general parse.
[[gnu::always_inline]] inline bool PlainInteger(std::string_view s, std::size_t maxDigits, bool allowMinus, std::int64_t& out) {
  // One digit is the most common cell of all.
  if (s.size() == 1) {
    const unsigned d = static_cast<unsigned char>(s[0]) - 48U;
    if (d > 9) return false;
    out = d;
    return true;
  }
  const bool minus = allowMinus && !s.empty() && s[0] == '-';
  if (minus) s.remove_prefix(1);
  if (s.empty() || s.size() > maxDigits) return false;
  // No branch per digit; a wrapped sum of non-digits is thrown away.
  std::uint64_t v = 0;
  bool plain = true;
  for (const char c : s) {
    const unsigned d = static_cast<unsigned char>(c) - 48U;
    plain = plain && d <= 9;
    v = v * 10 + d;
  }
  if (!plain) return false;
  out = minus ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  return true;
}

// Exact equality of texts of a few characters (names, keywords): compared in line, where
// a call to memcmp would cost more than the comparison.
inline bool SameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// ASCII-only case mapping: file keywords and names are ASCII.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Case-blind three-way compare (ASCII), <0, 0 or >0.
int CompareText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view s);
bool EndsText(std::string_view suffix, std::string_view s);

// Trim removes characters up to and including the blank (control characters too).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Splits at every occurrence of sep (empty parts kept).
std::vector<std::string> SplitString(std::string_view s, std::string_view sep);
// Splits a text into lines the way the platform's string list does: CR, LF or CR LF
// end a line, a break at the very end adds no empty line, and "" has no lines.
std::vector<std::string> SplitLines(std::string_view s);
// The same into a list whose strings are written over (their room kept) and cut to the count.
void SplitLines(std::string_view s, std::vector<std::string>& lines);
std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep);
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// UTF-16 bytes (no byte-order mark; an odd last byte is dropped) to UTF-8 and back.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian);
std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian);
// Length in UTF-16 code units: the "characters" that positions in texts count.
std::size_t Utf16Length(std::string_view utf8);
// Ordinal comparison by UTF-16 code unit of two UTF-8 texts (<0, 0, >0).
int CompareUtf16Ordinal(std::string_view a, std::string_view b);
bool IsValidUtf8(std::string_view s);
// Decodes the code point at s[i] and moves i past it. A byte that starts no valid UTF-8
// sequence (overlong forms, surrogates, beyond U+10FFFF, cut) gives U+FFFD and moves i
// by one byte, so it tells from an encoded U+FFFD by the distance moved.
char32_t DecodeUtf8(std::string_view s, std::size_t& i);

// The 8-bit code page used for files without a byte-order mark (a setting; by default
// Windows-1252). Names are iconv names such as "WINDOWS-1252" or "CP1257".
const std::string& DefaultCodePage();
void SetDefaultCodePage(const std::string& name);
// Conversions through iconv; an unknown code page raises gw::Error naming it.
// Characters the code page cannot hold become "?"; a byte it leaves undefined reads as the
// C1 control of that number and is written back from it.
std::string CodePageToUtf8(std::string_view bytes, const std::string& codePage = DefaultCodePage());
std::string Utf8ToCodePage(std::string_view utf8, const std::string& codePage = DefaultCodePage());

}  // namespace gw
