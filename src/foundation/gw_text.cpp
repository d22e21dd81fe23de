/*
 * Parses numbers, compares and splits text, and converts between UTF-8, UTF-16 and 8-bit code
 * pages, with UTF-8 in byte strings as the common form. DecodeUtf8 is the one decoder beneath the
 * UTF-16 conversions, the UTF-16 length and ordering, and the validity check, so they agree on
 * what counts as malformed. Code-page conversion runs through Iconv instead, which replaces what
 * it cannot map rather than failing. Case folding touches ASCII letters only. The default code
 * page name is the only state kept between calls.
 */
#include "gw_text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "gw_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gw {

namespace {

// Accepts leading blanks, one sign, then decimal digits or hex after "$" or "0x". The whole rest
// of the text must be digits, and out is written only on success, so a caller may keep its earlier
// value after false.
template <typename T>
bool ParseInteger(std::string_view s, T& out) {
  using U = std::make_unsigned_t<T>;
  // Most numbers are a few plain digits, a minus before them where the type has one, too
  // few to overflow: they need no blank, base or range checks.
  if (std::int64_t v = 0; PlainInteger(s, static_cast<std::size_t>(std::numeric_limits<T>::digits10),
                                       std::is_signed_v<T>, v)) {
    out = static_cast<T>(v);
    return true;
  }
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Nothing left after blanks, sign and prefix: "", "-" and "0x" are not numbers.
  if (i >= s.size()) return false;
  U v = 0;
  // A decimal is bounded by the signed range, with one more allowed below zero: for 32 bits
  // 2147483647, or 2147483648 after a minus. Hex may fill all the bits, so "$FFFFFFFF" gives -1 as
  // a 32-bit value.
  const U limit = hex ? std::numeric_limits<U>::max()
                      : static_cast<U>(std::numeric_limits<T>::max()) + (neg ? 1U : 0U);
  const unsigned base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // Tests before multiplying, because v * base + d could wrap unnoticed. With v = 214748364 and
    // d = 8, (2147483647 - 8) / 10 is 214748363, so the digit is refused; after a minus the limit
    // is one higher, the quotient is 214748364 and the digit passes.
    if (v > (limit - d) / base) return false;
    v = static_cast<U>(v * base + d);
  }
  // Negates in the unsigned type, since the magnitude of the smallest value has no positive signed
  // counterpart.
  out = static_cast<T>(neg ? static_cast<U>(U{0} - v) : v);
  return true;
}

// Bytes from 0x80 up pass unchanged, so folding cannot damage a multi-byte UTF-8 sequence.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

std::string g_codePage = "WINDOWS-1252";

// A byte the code page leaves undefined on its own (0x90 in Windows-1252, say): read as
// the C1 control of the same number, and written back from it, as Windows does, so that
// a file passes through unchanged.
bool UndefinedByte(const std::string& codePage, unsigned char b) {
  // The range test comes first so that other bytes cost no converter of their own.
  if (b < 0x80 || b > 0x9F) return false;
  iconv_t cd = iconv_open("UTF-8", codePage.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[1] = {static_cast<char>(b)};
  char out[8];
  char* inp = in;
  char* outp = out;
  std::size_t inleft = 1, outleft = sizeof out;
  // Only EILSEQ counts. The lead byte of a multi-byte code page, given alone, is reported as
  // incomplete (EINVAL) and so is not taken for an undefined one.
  const bool undefined = iconv(cd, &inp, &inleft, &outp, &outleft) == static_cast<std::size_t>(-1) && errno == EILSEQ;
  iconv_close(cd);
  return undefined;
}

// Converts the whole input and raises Error only for a code page iconv does not know. A sequence
// that cannot be converted becomes "?" or, for the undefined bytes above, its C1 control, and the
// loop goes on behind it.
std::string Iconv(std::string_view in, const std::string& to, const std::string& from) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  // One side is UTF-8 in both callers, so the message names the other one.
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw Error("Unknown code page: " + (to == "UTF-8" ? from : to));
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* inp = const_cast<char*>(in.data());
  std::size_t inleft = in.size();
  char* outp = out.data();
  std::size_t outleft = out.size();
  while (inleft > 0) {
    std::size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    // Anything but -1 means that the input was consumed to its end.
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      // Resizing may move the buffer, so the write position is kept as an offset and the pointer
      // rebuilt from it. The input pointer already stands behind what was converted, so the loop
      // simply resumes.
      std::size_t used = static_cast<std::size_t>(outp - out.data());
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outleft = out.size() - used;
      continue;
    }
    // An unmappable or invalid sequence: one "?" and skip the source character.
    if (outleft < 2) {
      // Both substitutes below write straight into the buffer, past iconv's own room check; the
      // longer one needs two bytes.
      std::size_t used = static_cast<std::size_t>(outp - out.data());
      out.resize(out.size() * 2);
      outp = out.data() + used;
      outleft = out.size() - used;
    }
    const unsigned char c0 = static_cast<unsigned char>(inp[0]);
    if (to == "UTF-8" && UndefinedByte(from, c0)) {
      *outp++ = '\xC2';
      *outp++ = static_cast<char>(c0);
      outleft -= 2;
      ++inp;
      --inleft;
      continue;
    }
    // The reverse of the case above: C2 90 is U+0090, and it goes back to the single byte 0x90 if
    // the target page leaves that byte undefined.
    if (from == "UTF-8" && c0 == 0xC2 && inleft >= 2 && UndefinedByte(to, static_cast<unsigned char>(inp[1]))) {
      *outp++ = inp[1];
      --outleft;
      inp += 2;
      inleft -= 2;
      continue;
    }
    *outp++ = '?';
    --outleft;
    std::size_t skip = 1;
    if (from == "UTF-8") {
      unsigned char c = static_cast<unsigned char>(*inp);
      // Steps over the whole character by its lead byte, so that a three-byte character gives one
      // "?" and not three. The cap keeps a sequence cut off at the end from running past the
      // input.
      skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      skip = std::min(skip, inleft);
    }
    inp += skip;
    inleft -= skip;
  }
  // A call without input makes iconv write what a stateful encoding needs to return to its initial
  // state; it has to come before the final size is taken.
  iconv(cd, nullptr, nullptr, &outp, &outleft);
  iconv_close(cd);
  out.resize(static_cast<std::size_t>(outp - out.data()));
  return out;
}

}  // namespace

bool TryStrToInt(std::string_view s, std::int32_t& out) { return ParseInteger(s, out); }
bool TryStrToInt64(std::string_view s, std::int64_t& out) { return ParseInteger(s, out); }

// Any text the parser refuses, an overflowing number included, gives def.
std::int32_t StrToIntDef(std::string_view s, std::int32_t def) {
  std::int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

// Orders by upper-cased bytes taken as unsigned, with a prefix before the longer text. Folding up
// rather than down matters for the characters between "Z" and "a": "_" sorts after the letters.
int CompareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
    auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view prefix, std::string_view s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// Cuts control characters as well as blanks. The unsigned cast keeps bytes from 0x80 up from
// looking negative and being trimmed.
std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return std::string(s.substr(0, n));
}

// The temporary from TrimLeft lives until the full expression ends, so the view TrimRight takes of
// it stays valid.
std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// Keeps empty parts: "a,,b" gives three, a trailing separator gives a last empty one, and an empty
// text gives one empty part. An empty separator does not split.
std::vector<std::string> SplitString(std::string_view s, std::string_view sep) {
  std::vector<std::string> parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t p = s.find(sep, start);
    if (p == std::string_view::npos) {
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, p - start));
    start = p + sep.size();
  }
}

// CR, LF and CR LF each end a line. Unlike SplitString, an empty text gives no lines and a final
// line break adds no empty one.
std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t start = i;
    while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
    lines.emplace_back(s.substr(start, i - start));
    if (i < s.size() && s[i] == '\r') ++i;
    if (i < s.size() && s[i] == '\n') ++i;
  }
  return lines;
}

namespace {

// Bit k set where s[at + k] is CR or LF, for the 16 bytes at `at` of the n at s, bits
// past n clear; nothing outside the n bytes is read (the last block is loaded ending at
// the end, a shorter text looked at byte by byte).
inline std::uint32_t LineBreakBits(const char* s, std::size_t n, std::size_t at) {
  constexpr std::size_t kBlock = 16;
#if defined(__SSE2__)
  if (n >= kBlock) {
    // A short last block is loaded from n - 16 and its bits shifted down. With n = 20 and at = 16
    // the load covers bytes 4 to 19, byte 16 sits at bit 12, and the shift by 12 brings it to bit
    // 0. This needs at to be no greater than n.
    const bool whole = at + kBlock <= n;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + (whole ? at : n - kBlock)));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
    return whole ? bits : bits >> (kBlock - (n - at));
  }
#endif
  std::uint32_t bits = 0;
  for (std::size_t k = 0; at + k < n && k < kBlock; ++k)
    if (s[at + k] == '\r' || s[at + k] == '\n') bits |= 1U << k;
  return bits;
}

}  // namespace

// Gives the same lines as the overload above, but into a list the caller can reuse. The text must
// not lie in the strings of that list, since they are overwritten while it is still being read.
void SplitLines(std::string_view s, std::vector<std::string>& lines) {
  const char* const p = s.data();
  const std::size_t n = s.size();
  std::size_t used = 0;
  std::size_t start = 0;
  // Lines already in the list are written over and keep their room.
  auto add = [&](std::size_t stop) {
    if (used < lines.size())
      lines[used].assign(p + start, stop - start);
    else
      lines.emplace_back(p + start, stop - start);
    ++used;
  };
  // The line breaks 32 bytes at a time; the LF of a CR LF ends no line of its own.
  for (std::size_t at = 0; at < n; at += 32) {
    std::uint32_t bits = 0;
#if defined(__SSE2__)
    // Most stretches hold no break: they are passed over in a loop of their own.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; at + 32 <= n; at += 32) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 16));
      const __m128i hv = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
      const __m128i hw = _mm_or_si128(_mm_cmpeq_epi8(w, cr), _mm_cmpeq_epi8(w, lf));
      if (_mm_movemask_epi8(_mm_or_si128(hv, hw)) != 0) {
        // The first 16 bytes fill the low half and the next 16 the high half, so bit k stands for
        // byte at + k.
        bits = static_cast<std::uint32_t>(_mm_movemask_epi8(hv)) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(hw)) << 16;
        break;
      }
    }
    // The skipping loop ends here when the length is a multiple of 32 and the rest held no break.
    if (at >= n) break;
    if (at + 32 > n)
#endif
      bits = LineBreakBits(p, n, at) | (at + 16 < n ? LineBreakBits(p, n, at + 16) << 16 : 0);
    while (bits != 0) {
      const std::size_t b = at + static_cast<unsigned>(std::countr_zero(bits));
      // Clears the lowest set bit, so breaks are taken from left to right.
      bits &= bits - 1;
      // The LF of a pair already consumed, which may lie in the next stretch: with CR at 31 and LF
      // at 32, start is 33 when bit 0 of the second stretch comes up.
      if (b < start) continue;
      add(b);
      start = b + 1;
      if (p[b] == '\r' && start < n && p[start] == '\n') ++start;
    }
  }
  // Text behind the last break is a line too; after a final break start equals n and nothing is
  // added.
  if (start < n) add(n);
  // Drops lines left over from an earlier, longer use of the list.
  lines.resize(used);
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view sep) {
  std::string r;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) r += sep;
    r += parts[i];
  }
  return r;
}

// Searches on behind the match in the source, so inserted text is not searched again: "aaa" with
// "aa" replaced by "a" gives "aa".
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string r;
  std::size_t start = 0;
  while (true) {
    std::size_t p = s.find(from, start);
    if (p == std::string_view::npos) break;
    r.append(s.substr(start, p - start));
    r.append(to);
    start = p + from.size();
  }
  r.append(s.substr(start));
  return r;
}

// Reads the character at i and moves i behind it; i must be inside the text. A malformed sequence
// gives U+FFFD and moves by one byte only, so callers' loops always advance and pick up again at
// the next possible lead byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // Continuation bytes and the leads C0 and C1, which could only start overlong forms, get length
  // 0.
  int len = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (len == 0 || (c >= 0xF8)) {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the two
  // following bytes make it 0x82 and then 0x20AC.
  char32_t cp = c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms (E0 80 80 is below the 0x800 that three bytes must reach), values past
  // U+10FFFF and lone surrogates.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

namespace {

// Encodes what it is given without a check; the caller has to replace surrogates first.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string r;
  // The byte count is enough: four bytes give two units, and no shorter sequence or malformed byte
  // gives more than one.
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = DecodeUtf8(s, i);
    if (cp >= 0x10000) {
      // Splits the 20 bits left after the offset. U+1F600 leaves 0xF600: the upper ten bits 0x3D
      // give D83D, the lower ten 0x200 give DE00.
      cp -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (cp >> 10));
      r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Only a high surrogate directly followed by a low one makes a pair; one standing alone
    // becomes U+FFFD below.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(r, c);
  }
  return r;
}

// An odd last byte is dropped. A byte-order mark is not removed but comes through as U+FEFF, so a
// caller that does not want it must cut it first.
std::string Utf16BytesToUtf8(std::string_view bytes, bool bigEndian) {
  std::u16string w;
  w.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    w += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
  }
  return Utf16ToUtf8(w);
}

// Writes no byte-order mark.
std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (char16_t c : Utf8ToUtf16(utf8)) {
    const auto hi = static_cast<char>(c >> 8);
    const auto lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Equals the length of Utf8ToUtf16's result without building it; a malformed byte counts as one
// unit.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) n += DecodeUtf8(utf8, i) >= 0x10000 ? 2 : 1;
  return n;
}

int CompareUtf16Ordinal(std::string_view a, std::string_view b) {
  // UTF-8 byte order equals code point order; it differs from UTF-16 code unit order
  // only where one side is a supplementary character and the other is U+E000..U+FFFF.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t ca = DecodeUtf8(a, i);
    char32_t cb = DecodeUtf8(b, j);
    if (ca == cb) continue;
    // Stands in for the first UTF-16 unit. U+1F600 gives D83D and so sorts before U+FF5E, though
    // its code point is higher.
    auto key = [](char32_t c) -> char32_t {
      return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c;
    };
    char32_t ka = key(ca), kb = key(cb);
    if (ka != kb) return ka < kb ? -1 : 1;
    return ca < cb ? -1 : 1;  // same high surrogate: low surrogates order as code points
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t before = i;
    char32_t cp = DecodeUtf8(s, i);
    // A real U+FFFD in the text is the three bytes EF BF BD and moves i by three, while a decoding
    // failure moves it by one. The step thus tells valid text from the error value.
    if (cp == 0xFFFD && !(i - before == 3 && static_cast<unsigned char>(s[before]) == 0xEF)) return false;
  }
  return true;
}

// The reference is to the live setting, so a caller that needs the name beyond the next
// SetDefaultCodePage must copy it.
const std::string& DefaultCodePage() { return g_codePage; }
// The name is not checked here; an unknown one shows as an Error at the first conversion that uses
// it.
void SetDefaultCodePage(const std::string& name) { g_codePage = name; }

std::string CodePageToUtf8(std::string_view bytes, const std::string& codePage) {
  return Iconv(bytes, "UTF-8", codePage);
}

std::string Utf8ToCodePage(std::string_view utf8, const std::string& codePage) {
  return Iconv(utf8, codePage, "UTF-8");
}

}  // namespace gw
