#include "setup_LinuxConf_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gw_text.h"

namespace gw {

namespace {

struct CodePageRow {
  std::uint32_t number;
  const char* iconv;
  const char* description;
};

// Windows code page numbers and the iconv names that hold them.
constexpr std::array<CodePageRow, 35> kCodePages{{
    {437, "CP437", "OEM - United States"},
    {737, "CP737", "OEM - Greek 437G"},
    {775, "CP775", "OEM - Baltic"},
    {850, "CP850", "OEM - Multilingual Latin I"},
    {852, "CP852", "OEM - Latin II"},
    {855, "CP855", "OEM - Cyrillic"},
    {857, "CP857", "OEM - Turkish"},
    {866, "CP866", "OEM - Russian"},
    {874, "CP874", "ANSI/OEM - Thai"},
    {932, "CP932", "ANSI/OEM - Japanese Shift-JIS"},
    {936, "CP936", "ANSI/OEM - Simplified Chinese GBK"},
    {949, "CP949", "ANSI/OEM - Korean"},
    {950, "CP950", "ANSI/OEM - Traditional Chinese Big5"},
    {1250, "WINDOWS-1250", "ANSI - Central Europe"},
    {1251, "WINDOWS-1251", "ANSI - Cyrillic"},
    {1252, "WINDOWS-1252", "ANSI - Latin I"},
    {1253, "WINDOWS-1253", "ANSI - Greek"},
    {1254, "WINDOWS-1254", "ANSI - Turkish"},
    {1255, "WINDOWS-1255", "ANSI - Hebrew"},
    {1256, "WINDOWS-1256", "ANSI - Arabic"},
    {1257, "WINDOWS-1257", "ANSI - Baltic"},
    {1258, "WINDOWS-1258", "ANSI/OEM - Viet Nam"},
    {20866, "KOI8-R", "Russian - KOI8"},
    {21866, "KOI8-U", "Ukrainian - KOI8-U"},
    {28591, "ISO-8859-1", "ISO 8859-1 Latin I"},
    {28592, "ISO-8859-2", "ISO 8859-2 Central Europe"},
    {28593, "ISO-8859-3", "ISO 8859-3 Latin 3"},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic"},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic"},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic"},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek"},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew"},
    {28599, "ISO-8859-9", "ISO 8859-9 Turkish"},
    {28603, "ISO-8859-13", "ISO 8859-13 Estonian"},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9"},
}};

const CodePageRow* RowByNumber(std::uint32_t n) {
  for (const auto& r : kCodePages)
    if (r.number == n) return &r;
  return nullptr;
}

// iconv spells one code page several ways; compare without "-", "_" and letter case.
std::string IconvKey(std::string_view name) {
  std::string k;
  for (char c : UpperCase(name))
    if (c != '-' && c != '_' && c != ' ') k += c;
  if (k.rfind("WINDOWS", 0) == 0) k = "CP" + k.substr(7);
  if (k.rfind("ISO8859", 0) == 0) k = "ISO" + k.substr(3);
  return k;
}

const CodePageRow* RowByIconvName(std::string_view name) {
  const std::string key = IconvKey(name);
  for (const auto& r : kCodePages)
    if (IconvKey(r.iconv) == key) return &r;
  return nullptr;
}

// iconv_open through the foundation helper: raises gw::Error for names it does not know.
bool IconvKnows(const std::string& name) {
  try {
    (void)CodePageToUtf8("", name);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Splits at every delimiter; a field that begins with a double quote runs to its closing
// quote, with doubled quotes standing for one.
std::vector<std::string> SplitStrictQuoted(std::string_view s, std::string_view delim) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    std::string field;
    if (i < s.size() && s[i] == '"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += s[i++];
      }
    }
    std::size_t next = s.find(delim, i);
    field += std::string(s.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
    out.push_back(std::move(field));
    if (next == std::string_view::npos) break;
    i = next + delim.size();
  }
  return out;
}

std::size_t FirstCharLen(std::string_view s) {
  if (s.empty()) return 0;
  auto c = static_cast<unsigned char>(s[0]);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, s.size());
}

}  // namespace

TEncoding TEncoding::ASCII() { return {ek_ASCII, 20127, "ASCII"}; }

TEncoding TEncoding::UTF8() { return {ek_UTF8, 65001, "UTF-8"}; }

TEncoding TEncoding::Unicode() { return {ek_UTF16LE, 1200, "UTF-16LE"}; }

TEncoding TEncoding::BigEndianUnicode() { return {ek_UTF16BE, 1201, "UTF-16BE"}; }

TEncoding TEncoding::ANSI() { return FromIconvName(DefaultCodePage()); }

TEncoding TEncoding::FromCodePage(std::uint32_t number) {
  switch (number) {
    case 20127: return ASCII();
    case 65001: return UTF8();
    case 1200: return Unicode();
    case 1201: return BigEndianUnicode();
    default: break;
  }
  TEncoding e;
  e.kind_ = ek_CodePage;
  e.codePage_ = number;
  if (const CodePageRow* r = RowByNumber(number)) {
    e.iconv_ = r->iconv;
  } else {
    e.iconv_ = "CP" + std::to_string(number);
    if (!IconvKnows(e.iconv_))
      throw EEncodingError("Unknown code page " + std::to_string(number));
  }
  return e;
}

TEncoding TEncoding::FromIconvName(const std::string& name) {
  const std::string key = IconvKey(name);
  if (key == "UTF8") return UTF8();
  if (key == "ASCII" || key == "USASCII") return ASCII();
  if (key == "UTF16" || key == "UTF16LE" || key == "UNICODE") return Unicode();
  if (key == "UTF16BE" || key == "UNICODEFFFE") return BigEndianUnicode();
  if (const CodePageRow* r = RowByIconvName(name)) return FromCodePage(r->number);
  if (!IconvKnows(name)) throw EEncodingError("Unknown text encoding \"" + name + "\"");
  TEncoding e;
  e.kind_ = ek_CodePage;
  e.codePage_ = 0;
  e.iconv_ = UpperCase(name);
  return e;
}

std::string TEncoding::Preamble() const {
  switch (kind_) {
    case ek_UTF8: return "\xEF\xBB\xBF";
    case ek_UTF16LE: return "\xFF\xFE";
    case ek_UTF16BE: return "\xFE\xFF";
    default: return {};
  }
}

std::string TEncoding::Decode(std::string_view bytes) const {
  switch (kind_) {
    case ek_ASCII: {
      std::string r(bytes);
      for (char& c : r)
        if (static_cast<unsigned char>(c) > 127) c = '?';
      return r;
    }
    case ek_UTF8:
      // Invalid sequences become U+FFFD, as the UTF-16 round trip does.
      return IsValidUtf8(bytes) ? std::string(bytes) : Utf16ToUtf8(Utf8ToUtf16(bytes));
    case ek_UTF16LE: return Utf16BytesToUtf8(bytes, false);
    case ek_UTF16BE: return Utf16BytesToUtf8(bytes, true);
    case ek_CodePage: return CodePageToUtf8(bytes, iconv_);
  }
  return {};
}

std::string TEncoding::Encode(std::string_view utf8) const {
  if (IsAsciiText(utf8) && KeepsAscii()) return std::string(utf8);
  switch (kind_) {
    case ek_ASCII: {
      std::string r;
      for (char32_t c : Utf8ToUtf16(utf8)) r += c < 128 ? static_cast<char>(c) : '?';
      return r;
    }
    case ek_UTF8: return IsValidUtf8(utf8) ? std::string(utf8) : Utf16ToUtf8(Utf8ToUtf16(utf8));
    case ek_UTF16LE: return Utf8ToUtf16Bytes(utf8, false);
    case ek_UTF16BE: return Utf8ToUtf16Bytes(utf8, true);
    case ek_CodePage: return Utf8ToCodePage(utf8, iconv_);
  }
  return {};
}

std::string TEncoding::FirstUnencodable(std::string_view utf8, std::size_t* position) const {
  if (kind_ == ek_UTF8 || kind_ == ek_UTF16LE || kind_ == ek_UTF16BE) return {};
  std::string bad;
  EncodeChecked(utf8, bad, position);
  return bad;
}

std::string TEncoding::EncodeChecked(std::string_view utf8, std::string& unencodable, std::size_t* position) const {
  unencodable.clear();
  std::string bytes = Encode(utf8);
  if (kind_ == ek_UTF8 || kind_ == ek_UTF16LE || kind_ == ek_UTF16BE) return bytes;
  if (IsAsciiText(utf8) && KeepsAscii()) return bytes;
  // A character the encoding cannot hold comes back from the round trip as "?".
  const std::string back = Decode(bytes);
  if (back == utf8) return bytes;
  std::size_t i = 0, j = 0;
  while (i < utf8.size()) {
    const std::size_t n = FirstCharLen(utf8.substr(i)), m = FirstCharLen(std::string_view(back).substr(j));
    if (utf8.substr(i, n) != std::string_view(back).substr(j, m)) {
      if (position) *position = i;
      unencodable = std::string(utf8.substr(i, n));
      return bytes;
    }
    i += n;
    j += m;
  }
  return bytes;
}

bool TEncoding::KeepsAscii() const {
  switch (kind_) {
    case ek_ASCII:
    case ek_UTF8: return true;
    case ek_UTF16LE:
    case ek_UTF16BE: return false;
    case ek_CodePage: break;
  }
  // Most code pages keep ASCII, not all do (EBCDIC, UTF-7): each is asked once.
  static std::mutex guard;
  static std::vector<std::pair<std::string, bool>> known;
  const std::lock_guard<std::mutex> lock(guard);
  for (const auto& [name, keeps] : known)
    if (name == iconv_) return keeps;
  std::string probe;
  for (int c = 0; c < 0x80; ++c) probe += static_cast<char>(c);
  bool keeps = false;
  try {
    keeps = Utf8ToCodePage(probe, iconv_) == probe && CodePageToUtf8(probe, iconv_) == probe;
  } catch (const Error&) {
    return false;  // an encoding iconv cannot open raises from the conversion itself
  }
  known.emplace_back(iconv_, keeps);
  return keeps;
}

bool IsAsciiText(std::string_view s) {
  // Whole files are looked at: sixteen bytes a step, four steps a round.
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto at = [&s](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k)); };
  __m128i any = _mm_setzero_si128();
  for (; i + 64 <= s.size(); i += 64)
    any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(at(i), at(i + 16)), _mm_or_si128(at(i + 32), at(i + 48))));
  for (; i + 16 <= s.size(); i += 16) any = _mm_or_si128(any, at(i));
  if (_mm_movemask_epi8(any) != 0) return false;
#endif
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

bool TEncoding::operator==(const TEncoding& o) const {
  if (kind_ != o.kind_) return false;
  if (kind_ != ek_CodePage) return true;
  if (codePage_ != 0 || o.codePage_ != 0) return codePage_ == o.codePage_;
  return IconvKey(iconv_) == IconvKey(o.iconv_);
}

std::string EncodingToName(const TEncoding& e) {
  switch (e.Kind()) {
    case ek_ASCII: return "ascii";
    case ek_UTF8: return "utf8";
    case ek_UTF16LE: return "1200 (Unicode)";
    case ek_UTF16BE: return "1201 (Unicode - Big-Endian)";
    case ek_CodePage: break;
  }
  if (e.CodePage() == 0) return e.IconvName();  // read back through iconv by that name
  const CodePageRow* r = RowByNumber(e.CodePage());
  return std::to_string(e.CodePage()) + " (" + (r ? r->description : e.IconvName().c_str()) + ")";
}

TEncoding EncodingFromName(std::string_view name) {
  const std::string n = LowerCase(Trim(name));
  if (n.empty() || n == "ansi") return TEncoding::ANSI();
  if (n == "ascii") return TEncoding::ASCII();
  if (n == "utf8" || n == "utf-8") return TEncoding::UTF8();
  std::string first;
  for (char c : n) {
    if (c == ' ' || c == '(' || c == ')') {
      if (!first.empty()) break;
      continue;
    }
    first += c;
  }
  // Charset names are made of these; iconv skips other characters (a NUL ends the name)
  // and takes a name left empty as the locale's charset.
  auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (std::none_of(first.begin(), first.end(), alnum) ||
      !std::all_of(first.begin(), first.end(), [&](char c) { return alnum(c) || std::string_view("-_.:+/").find(c) != std::string_view::npos; }))
    throw EEncodingError("Unknown text encoding \"" + std::string(Trim(name)) + "\"");
  bool digits = true;
  for (char c : first) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    std::int64_t nr = 0;
    if (!TryStrToInt64(first, nr) || nr <= 0 || nr > 65535)
      throw EEncodingError("Unknown text encoding \"" + std::string(Trim(name)) + "\"");
    try {
      return TEncoding::FromCodePage(static_cast<std::uint32_t>(nr));
    } catch (const EEncodingError&) {
      throw EEncodingError("Unknown text encoding \"" + std::string(Trim(name)) + "\"");
    }
  }
  try {
    return TEncoding::FromIconvName(first);
  } catch (const EEncodingError&) {
    throw EEncodingError("Unknown text encoding \"" + std::string(Trim(name)) + "\"");
  }
}

std::size_t DetectBufferBOM(std::string_view b, TEncoding& encoding) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = TEncoding::UTF8();
    return 3;
  }
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") {
    encoding = TEncoding::Unicode();
    return 2;
  }
  if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") {
    encoding = TEncoding::BigEndianUnicode();
    return 2;
  }
  encoding = TEncoding::ANSI();
  return 0;
}

bool DetectStreamBOM(std::istream& stream, TEncoding& encoding) {
  const std::streampos start = stream.tellg();
  char buf[4];
  stream.read(buf, 4);
  const auto got = static_cast<std::size_t>(stream.gcount());
  stream.clear();
  const std::size_t len = DetectBufferBOM(std::string_view(buf, got), encoding);
  if (len > 0)
    stream.seekg(start + static_cast<std::streamoff>(len));
  else
    stream.seekg(0);
  return len > 0;
}

bool FileBOMEncoding(const std::string& fileName, TEncoding& encoding) {
  std::ifstream f(fileName, std::ios::binary);
  if (!f) throw Error("Cannot open file \"" + fileName + "\"");
  return DetectStreamBOM(f, encoding);
}

bool FileHasBOM(const std::string& fileName) {
  TEncoding e;
  return FileBOMEncoding(fileName, e);
}

std::optional<TEncoding> EncodingFromFirstLine(std::string_view line) {
  if (Utf16Length(line) <= 4) return std::nullopt;
  const std::string_view delim = line.substr(0, FirstCharLen(line));
  const std::vector<std::string> fields = SplitStrictQuoted(line, delim);
  std::optional<TEncoding> result;
  static constexpr std::string_view kField = "encoding:";
  for (std::size_t i = 2; i < fields.size(); ++i) {
    const std::string f = LowerCase(fields[i]);
    if (f.rfind(kField, 0) != 0) continue;
    const std::string name = Trim(std::string_view(f).substr(kField.size()));
    if (name.empty()) continue;
    TEncoding e = EncodingFromName(name);
    if (e.Kind() == ek_ASCII)
      result.reset();
    else
      result = e;
  }
  return result;
}

std::optional<TEncoding> DetectFileEncoding(const std::string& fileName) {
  std::ifstream f(fileName, std::ios::binary);
  if (!f) throw Error("Cannot open file \"" + fileName + "\"");
  TEncoding e;
  if (DetectStreamBOM(f, e)) return e;
  std::string first;
  char c;
  while (f.get(c) && c != '\n' && c != '\r') first += c;
  if (first.empty() && !f) return std::nullopt;
  return EncodingFromFirstLine(TEncoding::ANSI().Decode(first));
}

TEncoding DetectTextEncoding(std::string_view bytes, std::size_t& markLength) {
  TEncoding found;
  markLength = DetectBufferBOM(bytes, found);
  if (markLength == 0 && IsValidUtf8(bytes)) found = TEncoding::UTF8();
  return found;
}

std::string DecodeTextBytes(std::string_view bytes, const std::optional<TEncoding>& encoding) {
  if (encoding) {
    const std::string pre = encoding->Preamble();
    if (!pre.empty() && bytes.substr(0, pre.size()) == pre) bytes.remove_prefix(pre.size());
    return encoding->Decode(bytes);
  }
  TEncoding found;
  const std::size_t len = DetectBufferBOM(bytes, found);
  return found.Decode(bytes.substr(len));
}

}  // namespace gw
