#include "setup_LinuxConf_strongSwanText.h"

#include <functional>
#include <limits>
#include <vector>

#include "gw_text.h"

namespace gw {

namespace {

bool IsWhiteSpaceChar(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t FirstCodePoint(std::string_view s) {
  std::u16string u = Utf8ToUtf16(s.substr(0, std::min<std::size_t>(s.size(), 4)));
  return u.empty() ? 0 : u[0];
}

// The line without its leading characters of code 32 or less.
std::string_view StripLow(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

std::string_view StripLowRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return s.substr(0, n);
}

bool StartsInclude(std::string_view s) { return StartsText("include", s); }

// Key/value lines written back: a repeated key shows its own name on every line.
template <typename SectionLine>
void WriteTree(const TConfSection& s, const std::string& indent, TStrings& out, const SectionLine& sectionLine) {
  for (const std::string& inner : s.keys()) {
    const std::string* value = s.LocalEntry(inner);
    if (!value) continue;
    const std::string name = TConfSection::KeyName(inner);
    if (const TConfSection* child = s.FindLocalSection(inner)) {
      sectionLine(*child, name, *value, indent, out);
    } else if (StartsInclude(name)) {
      out.push_back(value->empty() ? indent + name : indent + name + " " + *value);
    } else if (!name.empty() && name[0] == '#') {
      out.push_back(indent + name);
    } else {
      out.push_back(indent + name + " = " + *value);
    }
  }
}

void WriteStroke(const TConfSection& s, const std::string& indent, TStrings& out) {
  WriteTree(s, indent, out,
            [](const TConfSection& child, const std::string& name, const std::string&, const std::string& ind,
               TStrings& o) {
              o.emplace_back();
              o.push_back(ind + name);
              WriteStroke(child, ind + "\t", o);
            });
}

void WriteVICI(const TConfSection& s, const std::string& indent, TStrings& out) {
  WriteTree(s, indent, out,
            [](const TConfSection& child, const std::string& name, const std::string& ref, const std::string& ind,
               TStrings& o) {
              o.push_back(ref.empty() ? ind + name + " {" : ind + name + " : " + ref + " {");
              WriteVICI(child, ind + "  ", o);
              o.push_back(ind + "}");
            });
}

// Characters below 256 are one octet; others give their UTF-8 bytes.
std::string TextToOctets(std::string_view text) {
  std::string out;
  const std::u16string u = Utf8ToUtf16(text);
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i] < 256) {
      out += static_cast<char>(u[i]);
    } else {
      std::size_t n = (u[i] >= 0xD800 && u[i] < 0xDC00 && i + 1 < u.size()) ? 2 : 1;
      out += Utf16ToUtf8(std::u16string_view(u).substr(i, n));
      i += n - 1;
    }
  }
  return out;
}

std::string OctetsToText(std::string_view octets) {
  std::u16string u;
  for (char c : octets) u += static_cast<char16_t>(static_cast<unsigned char>(c));
  return Utf16ToUtf8(u);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string EncodeOctets(std::string_view o) {
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < o.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(o[i]) << 16) | (static_cast<unsigned char>(o[i + 1]) << 8) |
                       static_cast<unsigned char>(o[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (o.size() - i == 1) {
    const unsigned v = static_cast<unsigned char>(o[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (o.size() - i == 2) {
    const unsigned v = (static_cast<unsigned char>(o[i]) << 16) | (static_cast<unsigned char>(o[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string DecodeOctets(std::string_view text, std::string_view prefix) {
  if (!prefix.empty() && StartsText(prefix, text)) text.remove_prefix(prefix.size());
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    const int d = Base64Digit(c);
    if (d < 0) continue;
    acc = (acc << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TStrokeFormat::SetStrings(const TStrings& lines) {
  Clear();
  TConfSection* current = this;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    const std::string T(StripLow(line));
    if (IsWhiteSpaceChar(FirstCodePoint(line))) {
      if (!T.empty() && T[0] == '#') {
        current->SetLocalKVP(T, "");
        continue;
      }
      // An include line is kept whole, as the writer writes it back.
      if (StartsInclude(T)) {
        current->AddLocalKVP(T, "");
        continue;
      }
      std::string key, value;
      SplitFirst(T, "=", key, value);
      if (Trim(key).empty()) continue;
      current->AddLocalKVP(key, value);
      continue;
    }
    const std::string word = T.substr(0, T.find(' '));
    // A section line names its section; "conn = x" and "conn a = x" are keys, as the
    // writer writes keys (section names hold no "=").
    const std::string rest = Trim(std::string_view(T).substr(word.size()));
    if ((word == "ca" || word == "config" || word == "conn") && !rest.empty() && rest.find('=') == std::string::npos) {
      current = GetLocalSection(T);
    } else if (!T.empty()) {  // control characters alone (an old end-of-file mark) hold no key
      // Keys outside a section are written at column 0 as "key = value": read them so.
      std::string key = T, value;
      if (T[0] != '#' && !StartsInclude(T)) SplitFirst(T, "=", key, value);
      if (!Trim(key).empty()) AddLocalKVP(key, value);
    }
  }
}

void TStrokeFormat::GetStrings(TStrings& lines) const {
  lines.clear();
  WriteStroke(*this, "", lines);
}

void TVICIFormat::SetStrings(const TStrings& lines) {
  Clear();
  std::vector<TConfSection*> path{this};
  static constexpr std::string_view kNotInKey = "\t \"#,.:={}";
  auto openSection = [&](const std::string& header) {
    TConfSection* current = path.back();
    std::string name, ref;
    SplitFirst(header, ":", name, ref);
    name = Trim(name);
    if (name.empty()) {
      path.push_back(current);  // an unnamed block adds to the section it stands in
      return;
    }
    path.push_back(current->GetLocalSection(name));
    current->SetLocalKVP(name, ref);
  };
  std::function<void(const std::string&)> process = [&](const std::string& line) {
    if (line.empty()) return;
    TConfSection* current = path.back();
    const std::string T(StripLow(line));
    if (StartsInclude(T)) {
      std::string name, value;
      SplitFirst(T, " ", name, value);
      current->AddLocalKVP(name, value);
      return;
    }
    if (!T.empty() && T[0] == '#') {
      current->SetLocalKVP(T, "");
      return;
    }
    std::string key, value;
    SplitFirst(T, "=", key, value);
    const std::string trimmedKey = Trim(key);
    if (trimmedKey.find_first_of(kNotInKey) == std::string::npos) {
      // A line of blanks or one without a key name ("= x") holds no key.
      if (!trimmedKey.empty()) current->AddLocalKVP(key, value);
      return;
    }
    const std::string_view right = StripLowRight(line);
    if (right.empty()) return;
    if (right.back() == '{') {
      openSection(T.substr(0, T.find('{')));
    } else if (right.back() == '}') {
      const std::size_t open = T.find('{');
      if (open != std::string::npos) {
        // A block opened and closed on one line ("children {}", "local { auth = psk }")
        // is a section of its own, not the end of the one it stands in.
        const std::size_t close = T.rfind('}');
        openSection(T.substr(0, open));
        process(Trim(std::string_view(T).substr(open + 1, close - open - 1)));
      }
      if (path.size() > 1) path.pop_back();
    }
  };
  for (const std::string& line : lines) process(line);
}

void TVICIFormat::GetStrings(TStrings& lines) const {
  lines.clear();
  WriteVICI(*this, "", lines);
}

bool IsHexValue(std::string_view text) {
  if (StartsText("0x", text)) text.remove_prefix(2);
  for (char c : text)
    if (HexDigit(c) < 0) return false;
  return true;
}

bool IsBase64Value(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = StartsText("0s", text) ? 2 : 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (Base64Digit(c) >= 0) continue;
    if (c == '=' && i + 2 >= n) continue;
    return false;
  }
  return true;
}

bool IsHexPrefixed(std::string_view text) { return StartsText("0x", text) && IsHexValue(text); }

bool IsBase64Prefixed(std::string_view text) { return StartsText("0s", text) && IsBase64Value(text); }

std::string HexDecode(std::string_view text) {
  if (StartsText("0x", text)) text.remove_prefix(2);
  std::string octets;
  int high = -1;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      octets += static_cast<char>(high * 16 + d);
      high = -1;
    }
  }
  return OctetsToText(octets);
}

std::string EncodeSecret(std::string_view text) {
  if (IsHexPrefixed(text) || IsBase64Prefixed(text)) return std::string(text);
  return Base64Encode(text, "0s");
}

std::string DecodeSecret(std::string_view text) {
  if (IsHexPrefixed(text)) return HexDecode(text);
  if (IsBase64Prefixed(text)) return Base64Decode(text, "0s");
  return std::string(text);
}

std::string DecodeSecretPrintable(std::string_view text) {
  const std::string d = DecodeSecret(text);
  for (char c : d) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return std::string(text);
  }
  return d;
}

bool IsTimeValue(std::string_view text) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] < '0' || t[0] > '9') return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') continue;
    return i + 1 == t.size() && (c == 's' || c == 'm' || c == 'h' || c == 'd');
  }
  return true;
}

std::string SecondsText(std::int32_t seconds) { return std::to_string(seconds) + "s"; }

std::string AddSecondsUnit(std::string_view text, std::string_view def) {
  if (text.empty()) return std::string(def);
  std::int32_t v = 0;
  if (TryStrToInt(text, v)) return std::string(text) + "s";
  return std::string(text);
}

std::int32_t TimeToSeconds(std::string_view text, std::int32_t def) {
  const std::string t = AddSecondsUnit(text, SecondsText(def));
  if (t.empty()) return def;
  const char unit = t.back();
  const std::int64_t n = StrToIntDef(std::string_view(t).substr(0, t.size() - 1), def);
  std::int64_t r;
  switch (unit) {
    case 'd': r = n * 86400; break;
    case 'h': r = n * 3600; break;
    case 'm': r = n * 60; break;
    case 's': r = n; break;
    default: return def;
  }
  // A lifetime beyond the integer range is held at its limit rather than wrapped.
  if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (r < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

std::string Base64Encode(std::string_view text, std::string_view prefix) {
  if (text.empty()) return {};
  return std::string(prefix) + EncodeOctets(TextToOctets(text));
}

std::string Base64Decode(std::string_view text, std::string_view prefix) {
  return OctetsToText(DecodeOctets(text, prefix));
}

bool IsBase64OfLength(std::string_view text, std::size_t length) {
  const std::string octets = DecodeOctets(text, "");
  return octets.size() == length && EncodeOctets(octets) == text;
}

}  // namespace gw
