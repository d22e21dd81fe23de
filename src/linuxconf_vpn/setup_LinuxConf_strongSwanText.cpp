#include "setup_LinuxConf_strongSwanText.h"

#include <algorithm>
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

// An include line's name: the word "include" in any letter case, alone or before a blank.
bool IsIncludeName(std::string_view name) {
  const std::size_t end = name.find_first_of(" \t");
  return SameText(name.substr(0, end), "include");
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A value in double quotes with the escapes both strongSwan parsers read.
std::string Quoted(std::string_view v) {
  std::string r = "\"";
  for (char c : v) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '"': r += "\\\""; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default: r += c; break;
    }
  }
  return r + "\"";
}

// swanctl.conf ends an unquoted value at "#", "}" and the line end, and joins its words
// with one blank; a value that would come back otherwise is quoted.
std::string VICIValue(const std::string& v) {
  bool quote = !v.empty() && (v.front() == ' ' || v.back() == ' ');
  for (std::size_t i = 0; i < v.size() && !quote; ++i) {
    const char c = v[i];
    quote = c == '#' || c == '{' || c == '}' || c == '"' || c == '\n' || c == '\r' || c == '\t' ||
            (c == ' ' && i + 1 < v.size() && v[i + 1] == ' ');
  }
  return quote ? Quoted(v) : v;
}

// ipsec.conf splits unquoted values at blanks and "=" and starts a comment at any "#";
// values that hold any of them, braces or control characters are quoted.
std::string StrokeValue(const std::string& v) {
  const bool quote = std::any_of(v.begin(), v.end(), [](char c) {
    return c == ' ' || c == '"' || c == '#' || c == '=' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 32;
  });
  return quote ? Quoted(v) : v;
}

// Key/value lines written back: a repeated key shows its own name on every line.
template <typename SectionLine, typename KeyLine>
void WriteTree(const TConfSection& s, const std::string& indent, TStrings& out, const SectionLine& sectionLine,
               const KeyLine& keyLine) {
  bool afterSection = false;
  for (const std::string& inner : s.keys()) {
    const std::string* value = s.LocalEntry(inner);
    if (!value) continue;
    const std::string name = TConfSection::KeyName(inner);
    if (const TConfSection* child = s.FindLocalSection(inner)) {
      sectionLine(*child, name, *value, indent, out);
      afterSection = true;
    } else if (IsIncludeName(name)) {
      out.push_back(value->empty() ? indent + name : indent + name + " " + *value);
    } else if (!name.empty() && name[0] == '#') {
      out.push_back(indent + name);
    } else {
      out.push_back(keyLine(name, *value, indent, afterSection));
    }
  }
}

// An ipsec.conf section line: "ca", "config" or "conn", a blank and a name without "=".
bool IsStrokeSectionLine(std::string_view text) {
  const std::string_view word = text.substr(0, text.find(' '));
  if (word != "ca" && word != "config" && word != "conn") return false;
  const std::string head = Trim(text.substr(0, text.find('#')));
  const std::string rest = Trim(std::string_view(head).substr(std::min(word.size(), head.size())));
  return !rest.empty() && rest.find('=') == std::string::npos;
}

// A top-level line of ipsec.conf that is no section ("version 2", "conn" and a tab) was
// read whole, with no value: it goes back as it stood, since the starter refuses such a
// line with " = " after it. A top-level key with a value came from an indented line before
// the first section and stays indented there; at column 0 the starter refuses it too.
// Names that would read back otherwise at column 0 (as a section, or as an indented line)
// keep the key form.
std::string StrokeKeyLine(const std::string& name, const std::string& value, const std::string& indent,
                          bool afterSection) {
  if (indent.empty() && value.empty() && !IsWhiteSpaceChar(FirstCodePoint(name)) && !IsStrokeSectionLine(name))
    return name;
  const std::string lead = indent.empty() && !afterSection ? "\t" : indent;
  return lead + name + " = " + StrokeValue(value);
}

std::string VICIKeyLine(const std::string& name, const std::string& value, const std::string& indent, bool) {
  return indent + name + " = " + VICIValue(value);
}

void WriteStroke(const TConfSection& s, const std::string& indent, TStrings& out) {
  WriteTree(
      s, indent, out,
      [](const TConfSection& child, const std::string& name, const std::string&, const std::string& ind,
         TStrings& o) {
        o.emplace_back();
        o.push_back(ind + name);
        WriteStroke(child, ind + "\t", o);
      },
      StrokeKeyLine);
}

void WriteVICI(const TConfSection& s, const std::string& indent, TStrings& out) {
  WriteTree(
      s, indent, out,
      [](const TConfSection& child, const std::string& name, const std::string& ref, const std::string& ind,
         TStrings& o) {
        o.push_back(ref.empty() ? ind + name + " {" : ind + name + " : " + ref + " {");
        WriteVICI(child, ind + "  ", o);
        o.push_back(ind + "}");
      },
      VICIKeyLine);
}

// The value of an ipsec.conf key line, read as the starter reads it: words joined by one
// blank, double-quoted strings with their escapes (a "\" at the end of a line continues the
// string on the next line), and a comment from any "#" outside quotes. Advances `line`
// over continuation lines; the comment, when there is one, goes to `comment`.
std::string ReadStrokeValue(const TStrings& lines, std::size_t& line, std::size_t start, std::string& comment) {
  std::string_view text = std::string_view(lines[line]).substr(start);
  std::vector<std::string> words;
  std::size_t i = 0;
  bool joinNext = false;  // a quoted string right after a word, or a word after one
  while (true) {
    while (i < text.size() && IsBlank(text[i])) {
      ++i;
      joinNext = false;
    }
    if (i >= text.size()) break;
    if (text[i] == '#') {
      comment = Trim(text.substr(i));
      break;
    }
    std::string word;
    if (text[i] == '"') {
      ++i;
      while (true) {
        if (i >= text.size()) break;  // unterminated: the string ends with its line
        const char c = text[i];
        if (c == '"') {
          ++i;
          break;
        }
        if (c == '\\') {
          if (i + 1 >= text.size()) {
            if (line + 1 >= lines.size()) break;
            text = lines[++line];
            i = 0;
            continue;
          }
          const char e = text[i + 1];
          word += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
          i += 2;
          continue;
        }
        word += c;
        ++i;
      }
    } else {
      while (i < text.size() && !IsBlank(text[i]) && text[i] != '"' && text[i] != '#') word += text[i++];
    }
    if (joinNext && !words.empty())
      words.back() += word;
    else
      words.push_back(std::move(word));
    joinNext = true;
  }
  return JoinStrings(words, " ");
}

// The start of a comment in an ipsec.conf section line, or npos.
std::size_t StrokeHeaderComment(std::string_view t) { return t.find('#'); }

// swanctl.conf read as strongSwan's settings parser reads it: any number of sections,
// keys and braces on a line, names and "{" on different lines, "#" comments anywhere
// outside quotes, values up to "#", "}" or the line end (their words joined by one blank)
// and quoted strings with escapes across lines. Comments are kept as comment keys where
// they stand; what the parser would reject is skipped to the end of its line, while its
// braces still open and close blocks so the rest keeps its place.
class VICIReader {
 public:
  VICIReader(TConfSection& root, const TStrings& lines) : stack_{&root} {
    for (const std::string& l : lines) {
      text_ += l;
      text_ += '\n';
    }
  }

  void Run() {
    const std::size_t n = text_.size();
    while (i_ < n) {
      const char c = text_[i_];
      if (c == '\n') {
        ++line_;
        junk_ = false;
        ++i_;
      } else if (static_cast<unsigned char>(c) <= 32) {
        ++i_;
      } else if (c == '#') {
        Comment();
      } else if (c == '{') {
        ++i_;
        Open();
      } else if (c == '}') {
        ++i_;
        Close();
      } else if (c == ':') {
        ++i_;
        if (havePending_ && !inRefs_ && !junk_)
          inRefs_ = true;
        else
          Junk();
      } else if (c == ',') {
        ++i_;
        if (!inRefs_) Junk();
      } else if (c == '=') {
        ++i_;
        const std::string value = Value();
        if (havePending_ && !inRefs_ && !junk_ && pending_.find('.') == std::string::npos)
          stack_.back()->AddLocalKVP(pending_, value, true);
        havePending_ = false;
      } else if (c == '"') {
        (void)QuotedString();
        Junk();
      } else {
        Name();
      }
    }
  }

 private:
  static bool EndsName(char c) {
    return static_cast<unsigned char>(c) <= 32 || c == '{' || c == '}' || c == '=' || c == '#' || c == '"' ||
           c == ':' || c == ',';
  }

  void Junk() {
    junk_ = true;
    havePending_ = false;
    inRefs_ = false;
    refs_.clear();
  }

  void Comment() {
    const std::size_t end = text_.find('\n', i_);
    stack_.back()->SetLocalKVP(Trim(std::string_view(text_).substr(i_, end - i_)), "");
    i_ = end;
  }

  void Name() {
    const std::size_t start = i_;
    while (i_ < text_.size() && !EndsName(text_[i_])) ++i_;
    std::string name = text_.substr(start, i_ - start);
    if (inRefs_) {
      refs_.push_back(std::move(name));
    } else if (junk_) {
    } else if (!havePending_ && SameText(name, "include") && IncludeFollows()) {
      Include(name);
    } else if (havePending_ && pendingLine_ == line_) {
      Junk();  // two names on one line: "d e = 2"
    } else {
      // A name alone on an earlier line is dropped; a "{" may still follow this one.
      pending_ = std::move(name);
      havePending_ = true;
      pendingLine_ = line_;
    }
  }

  // "include" followed by blanks and anything but "=".
  bool IncludeFollows() const {
    std::size_t j = i_;
    while (j < text_.size() && IsBlank(text_[j])) ++j;
    return j >= text_.size() || text_[j] != '=';
  }

  void Include(const std::string& name) {
    std::size_t end = text_.find('\n', i_);
    bool quoted = false;
    for (std::size_t j = i_; j < end; ++j) {
      if (text_[j] == '"') quoted = !quoted;
      if (text_[j] == '#' && !quoted) {
        end = j;
        break;
      }
    }
    stack_.back()->AddLocalKVP(name, Trim(std::string_view(text_).substr(i_, end - i_)));
    i_ = end;
  }

  void Open() {
    TConfSection* current = stack_.back();
    if (havePending_ && !junk_) {
      TConfSection* child = current->GetLocalSection(pending_);
      current->SetLocalKVP(pending_, JoinStrings(refs_, ", "));
      stack_.push_back(child);
    } else {
      stack_.push_back(current);  // an unnamed block adds to the section it stands in
    }
    havePending_ = inRefs_ = junk_ = false;
    refs_.clear();
  }

  void Close() {
    if (stack_.size() > 1) stack_.pop_back();
    havePending_ = inRefs_ = false;
    refs_.clear();
  }

  // After "=": words up to "#", "}" or the line end, joined by one blank.
  std::string Value() {
    std::vector<std::string> words;
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\n' || c == '#' || c == '}') break;
      if (IsBlank(c)) {
        ++i_;
      } else if (c == '"') {
        words.push_back(QuotedString());
      } else {
        const std::size_t start = i_;
        while (i_ < text_.size() && !IsBlank(text_[i_]) && text_[i_] != '\n' && text_[i_] != '#' &&
               text_[i_] != '}' && text_[i_] != '"')
          ++i_;
        words.push_back(text_.substr(start, i_ - start));
      }
    }
    return JoinStrings(words, " ");
  }

  // From the opening quote; escapes \n \r \t, "\" before a line end joins the lines, any
  // other escaped character stands for itself. A string never closed ends with its line.
  std::string QuotedString() {
    ++i_;
    const bool closed = ClosingQuoteFollows();
    std::string r;
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '"') {
        ++i_;
        break;
      }
      if (c == '\n') {
        if (!closed) break;
        ++line_;
      }
      if (c == '\\' && i_ + 1 < text_.size()) {
        const char e = text_[i_ + 1];
        i_ += 2;
        if (e == '\n') {
          ++line_;
          continue;
        }
        r += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        continue;
      }
      r += c;
      ++i_;
    }
    return r;
  }

  bool ClosingQuoteFollows() const {
    for (std::size_t j = i_; j < text_.size(); ++j) {
      if (text_[j] == '\\')
        ++j;
      else if (text_[j] == '"')
        return true;
    }
    return false;
  }

  std::string text_;
  std::size_t i_ = 0;
  std::size_t line_ = 0;
  std::vector<TConfSection*> stack_;
  std::string pending_;
  bool havePending_ = false;
  std::size_t pendingLine_ = 0;
  bool inRefs_ = false;
  std::vector<std::string> refs_;
  bool junk_ = false;
};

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
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty()) continue;
    const std::string T(StripLow(line));
    if (IsWhiteSpaceChar(FirstCodePoint(line))) {
      if (!T.empty() && T[0] == '#') {
        current->SetLocalKVP(T, "");
        continue;
      }
      // An include line is kept whole, as the writer writes it back.
      if (IsIncludeName(T)) {
        current->AddLocalKVP(T, "");
        continue;
      }
      const std::size_t eq = T.find('=');
      const std::string key = Trim(std::string_view(T).substr(0, eq));
      if (key.empty()) continue;
      std::string comment;
      // The value is read from the line itself, so continuation lines can follow it.
      const std::size_t offset = line.size() - T.size();
      const std::string value =
          eq == std::string::npos ? std::string() : ReadStrokeValue(lines, n, offset + eq + 1, comment);
      current->AddLocalKVP(key, value, true);
      if (!comment.empty()) current->SetLocalKVP(comment, "");
      continue;
    }
    const std::size_t hash = StrokeHeaderComment(T);
    // A section line names its section; "conn = x" and "conn a = x" are keys, as the
    // writer writes keys (section names hold no "=").
    if (IsStrokeSectionLine(T)) {
      current = GetLocalSection(Trim(std::string_view(T).substr(0, hash)));
      if (hash != std::string::npos) current->SetLocalKVP(T.substr(hash), "");
    } else if (!T.empty()) {  // control characters alone (an old end-of-file mark) hold no key
      // Keys outside a section are written as "key = value", their values as inside one
      // (quoted where needed): read them so.
      std::string key = T, value, comment;
      const std::size_t eq = T.find('=');
      if (T[0] != '#' && !IsIncludeName(T) && eq != std::string::npos) {
        key = T.substr(0, eq);
        value = ReadStrokeValue(lines, n, line.size() - T.size() + eq + 1, comment);
      }
      if (!Trim(key).empty()) AddLocalKVP(key, value);
      if (!comment.empty()) SetLocalKVP(comment, "");
    }
  }
}

void TStrokeFormat::GetStrings(TStrings& lines) const {
  lines.clear();
  WriteStroke(*this, "", lines);
}

void TVICIFormat::SetStrings(const TStrings& lines) {
  Clear();
  VICIReader(*this, lines).Run();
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

namespace {

std::string HexOctets(std::string_view text) {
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
  return octets;
}

}  // namespace

std::string HexDecode(std::string_view text) { return OctetsToText(HexOctets(text)); }

std::string SecretOctets(std::string_view text) {
  if (IsHexPrefixed(text)) return HexOctets(text);
  if (IsBase64Prefixed(text)) return DecodeOctets(text, "0s");
  return std::string(text);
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
  // Only what IsTimeValue accepts has a value of its own; anything else is the default.
  if (!IsTimeValue(text)) return def;
  const std::string t = Trim(text);
  const char last = t.back();
  const bool hasUnit = last < '0' || last > '9';
  const std::size_t digits = t.size() - (hasUnit ? 1 : 0);
  const std::int64_t unit = last == 'd' ? 86400 : last == 'h' ? 3600 : last == 'm' ? 60 : 1;
  // A lifetime beyond the integer range is held at its limit rather than wrapped.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t n = 0;
  for (std::size_t i = 0; i < digits && n <= kMax; ++i) n = n * 10 + (t[i] - '0');
  return static_cast<std::int32_t>(std::min(n * unit, kMax));
}

std::string Base64Encode(std::string_view text, std::string_view prefix) {
  if (text.empty()) return {};
  // The UTF-8 bytes, as a peer that has the key in a UTF-8 file holds it.
  return std::string(prefix) + EncodeOctets(text);
}

std::string Base64Decode(std::string_view text, std::string_view prefix) {
  return OctetsToText(DecodeOctets(text, prefix));
}

bool IsBase64OfLength(std::string_view text, std::size_t length) {
  const std::string octets = DecodeOctets(text, "");
  return octets.size() == length && EncodeOctets(octets) == text;
}

}  // namespace gw
