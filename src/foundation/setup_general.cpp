#include "setup_general.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "IPTypes.h"
#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> SlashParts(std::string_view text) {
  if (text.empty()) return {};
  return SplitString(text, "/");
}

std::int32_t SlashValue(const std::string& part, std::int32_t max) { return std::min(StrToIntDef(part, 0), max); }

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.';
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Every "scheme://user:password@host" (or "scheme:user:password@host", which the
// program's own URI reading also accepts) in a word with the password replaced by "*".
// The password runs to the last "@": it may hold "@", "/" and, quoted, blanks. The
// user name ends at the first ":" and holds no "/", "?" or "#".
std::string MaskUriPassword(std::string_view word) {
  std::string out(word);
  for (std::size_t colon = out.find(':'); colon != std::string::npos; colon = out.find(':', colon + 1)) {
    std::size_t start = colon;
    while (start > 0 && IsSchemeChar(out[start - 1])) --start;
    while (start < colon && !IsLetter(out[start])) ++start;
    if (start == colon) continue;
    std::size_t auth = colon + 1;
    if (out.compare(auth, 2, "//") == 0) auth += 2;
    const std::size_t userColon = out.find_first_of(":/?#", auth);
    if (userColon == std::string::npos || out[userColon] != ':') continue;
    const std::size_t at = out.rfind('@');
    if (at == std::string::npos || at <= userColon) continue;
    const std::size_t pwLen = at - userColon - 1;
    if (pwLen > 0 && out.compare(userColon + 1, pwLen, "*") != 0) out.replace(userColon + 1, pwLen, "*");
    colon = out.find('@', userColon);
  }
  return out;
}

std::string MaskUriPasswords(std::string_view line) {
  if (line.find('@') == std::string_view::npos) return std::string(line);
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      out += line[i++];
      continue;
    }
    // A word runs to the next blank outside quotes, as the shell reads it.
    std::size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) {
      if (line[j] == '"' || line[j] == '\'') {
        const std::size_t close = line.find(line[j], j + 1);
        j = close == std::string_view::npos ? line.size() : close + 1;
      } else {
        ++j;
      }
    }
    out += MaskUriPassword(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string FormatAddrNumber(std::uint32_t value, TAddrNumberFormat format, std::int32_t groups) {
  if (format != anf_bytegroups && format != anf_hexbytegroups) return std::to_string(value);
  const int n = (groups >= 1 && groups <= 3) ? groups : 4;
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (int g = n - 1; g >= 0; --g) {
    const unsigned b = (value >> (8 * g)) & 0xFF;
    if (format == anf_hexbytegroups) {
      s += kHex[b >> 4];
      s += kHex[b & 0xF];
    } else {
      s += std::to_string(b);
    }
    if (g) s += '-';
  }
  return s;
}

namespace {

// ok is cleared when anything is unreadable or outside the format's range.
std::uint32_t ReadAddrNumber(std::string_view text, TAddrNumberFormat format, bool& ok) {
  ok = true;
  if (format != anf_bytegroups && format != anf_hexbytegroups) {
    std::int64_t v;
    if (!TryStrToInt64(text, v)) {
      ok = false;
      return 0;
    }
    if (v > 0xFFFFFFFFLL) {
      // As unreadable as a number too long for 64 bits: 0 either way.
      ok = false;
      return 0;
    }
    if (v < INT32_MIN) {
      ok = false;
      return 0;
    }
    return static_cast<std::uint32_t>(v);  // negatives as their 32-bit pattern
  }
  const std::vector<std::string> parts = SplitString(text, "-");
  if (parts.size() > 4) ok = false;
  std::uint32_t value = 0;
  const std::size_t first = parts.size() > 4 ? parts.size() - 4 : 0;
  for (std::size_t i = first; i < parts.size(); ++i) {
    const std::string part = format == anf_hexbytegroups ? "0x" + parts[i] : parts[i];
    std::int32_t b;
    if (!TryStrToInt(part, b)) {
      ok = false;
      b = 0;
    } else if (b < 0 || b > 255) {
      ok = false;
    }
    value = (value << 8) | (static_cast<std::uint32_t>(b) & 0xFF);
  }
  return value;
}

}  // namespace

std::uint32_t ParseAddrNumber(std::string_view text, TAddrNumberFormat format) {
  bool ok;
  return ReadAddrNumber(text, format, ok);
}

bool TryParseAddrNumber(std::string_view text, TAddrNumberFormat format, std::uint32_t& value) {
  bool ok;
  const std::uint32_t v = ReadAddrNumber(text, format, ok);
  if (ok) value = v;
  return ok;
}

void ParseSlashTriple(std::string_view text, std::int32_t max, std::int32_t& count, std::int32_t& first,
                      std::int32_t& second, std::int32_t& third) {
  const std::vector<std::string> parts = SlashParts(text);
  count = static_cast<std::int32_t>(parts.size());
  if (parts.size() > 0) first = SlashValue(parts[0], max);
  if (parts.size() > 1) second = SlashValue(parts[1], max);
  if (parts.size() > 2) third = SlashValue(parts[2], max);
}

void ParseSlashTriple2(std::string_view text, std::int32_t max, std::int32_t& count, std::int32_t& first,
                       std::int32_t& second) {
  const std::vector<std::string> parts = SlashParts(text);
  count = static_cast<std::int32_t>(parts.size());
  if (parts.size() > 0) first = SlashValue(parts[0], max);
  if (parts.size() > 1) second = SlashValue(parts[1], max);
}

std::string NormalizeSlashPair(std::string_view text, std::int32_t max) {
  std::int32_t count = 0, a = 0, b = 0;
  ParseSlashTriple2(text, max, count, a, b);
  if (count == 1) return std::to_string(a);
  if (count == 2) return std::to_string(a) + "/" + std::to_string(b);
  return "0";
}

std::string NormalizeSlashTriple(std::string_view text, std::int32_t max) {
  std::int32_t count = 0, a = 0, b = 0, c = 0;
  ParseSlashTriple(text, max, count, a, b, c);
  if (count == 1) return std::to_string(a);
  if (count == 3) return std::to_string(a) + "/" + std::to_string(b) + "/" + std::to_string(c);
  return "0";
}

std::string FormatByteSize(std::int64_t bytes, std::int32_t row, char decimalSeparator) {
  const bool decimal = row == 1;
  const std::int64_t base = decimal ? 1000 : 1024;
  const char* letters = decimal ? "kMGTPE" : "KMGTPE";
  if (bytes < base) return std::to_string(bytes) + " B";
  // The largest k with base^k <= bytes, counted exactly rather than through logarithms.
  int k = 1;
  std::uint64_t unit = static_cast<std::uint64_t>(base);
  while (k < 6 && unit <= static_cast<std::uint64_t>(bytes) / static_cast<std::uint64_t>(base)) {
    unit *= static_cast<std::uint64_t>(base);
    ++k;
  }
  char buf[64];
  auto format = [&] {
    const double v = static_cast<double>(bytes) / static_cast<double>(unit);
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1).ptr);
  };
  std::string num = format();
  // 1048575 bytes round to "1024.0 KiB": that is "1.0 MiB".
  double shown = 0;
  std::from_chars(num.data(), num.data() + num.size(), shown);
  if (k < 6 && shown >= static_cast<double>(base)) {
    unit *= static_cast<std::uint64_t>(base);
    ++k;
    num = format();
  }
  std::replace(num.begin(), num.end(), '.', decimalSeparator);
  std::string s = num + " ";
  s += letters[k - 1];
  if (!decimal) s += 'i';
  s += 'B';
  return s;
}

std::string FormatDurationMsShort(std::int64_t ms) {
  constexpr std::int64_t kSec = 1000, kMin = 60 * kSec, kHour = 60 * kMin, kDay = 24 * kHour;
  if (ms > 4 * kDay) return std::to_string(ms / kDay) + "d";
  if (ms > 2 * kHour) return std::to_string(ms / kHour) + "h";
  if (ms > 2 * kMin) return std::to_string(ms / kMin) + "m";
  return std::to_string(ms / kSec) + "s";
}

std::string ConfigFileExtension(std::string_view fileName) {
  auto extOf = [](std::string_view name) -> std::string_view {
    const std::size_t p = name.find_last_of("./");
    if (p == std::string_view::npos || name[p] != '.') return {};
    return name.substr(p);
  };
  std::string_view name = fileName;
  std::string ext(extOf(name));
  bool tmp = false;
  if (ext == ".tmp") {
    tmp = true;
    name = name.substr(0, name.size() - 4);
    ext = std::string(extOf(name));
  }
  if (ext == ".xz" && name.size() >= 7 && name.substr(name.size() - 7) == ".tar.xz") ext = ".tar.xz";
  if (tmp) ext += ".tmp";
  return ext;
}

std::string SaveTypesToFilter(const TGWSaveTypeSet& types) {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < TGW_SaveTypeCount; ++i)
    if (types.Contains(static_cast<TGW_SaveType>(i))) parts.emplace_back(SaveTypeFilters[i]);
  return JoinStrings(parts, "|");
}

TGW_SaveType SaveTypeOfFileName(std::string_view fileName) {
  std::string ext = ConfigFileExtension(fileName);
  if (fileName.ends_with(".tmp") && ext.size() > 4) ext.resize(ext.size() - 4);
  if (ext == ".csv") return gw_fileCSV;
  if (ext == ".bin") return gw_fileBIN;
  if (ext == ".xml") return gw_fileXML;
  if (ext == ".tar.xz") return gw_fileTARXZ;
  return gw_fileNone;
}

TForm_SetupVer OrderCodeBaseForm(std::string_view code) {
  TProductConfSettings p;
  p.SetCode(code);
  return p.baseForm();
}

bool IsKnownValidOrderCode(std::string_view code) {
  TProductConfSettings p;
  p.SetCode(code);
  return p.isValidCode() && p.baseForm() != svNone && p.baseForm() != svUnknown;
}

bool NormalizeOrderCode(std::string_view code, std::string& normalized) {
  TProductConfSettings p;
  p.SetCode(code);
  if (p.isValidCode() && p.baseForm() != svNone && p.baseForm() != svUnknown) {
    normalized = p.code();
    return true;
  }
  normalized = std::string(code);
  return false;
}

std::string ReadQuotedItem(std::string_view text, std::size_t& i) {
  std::string item;
  const std::size_t n = text.size();
  ++i;
  while (i < n) {
    if (text[i] == '"') {
      if (i + 1 < n && text[i + 1] == '"') {
        item += '"';
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    item += text[i++];
  }
  return item;
}

std::vector<std::string> SplitDelimitedStrict(std::string_view text, char delimiter) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      item = ReadQuotedItem(text, i);
    } else {
      const std::size_t start = i;
      while (i < n && text[i] != delimiter) ++i;
      item.assign(text.substr(start, i - start));
    }
    items.push_back(std::move(item));
    if (i < n && text[i] == delimiter) {
      ++i;
      if (i == n) items.emplace_back();
    }
  }
  return items;
}

std::string GetDelimitedItem(std::string_view text, std::int32_t index, char delimiter) {
  if (index < 0) return {};
  std::vector<std::string> items = SplitDelimitedStrict(text, delimiter);
  if (static_cast<std::size_t>(index) >= items.size()) return {};
  return items[static_cast<std::size_t>(index)];
}

std::string GetDelimitedItemChecked(std::string_view text, std::int32_t index, char delimiter) {
  return GetDelimitedItem(text, index, delimiter);
}

void CollapseBlanksInLines(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
      while (i < n && line[i] == ' ') ++i;
      if (i >= n) break;
      std::string w;
      while (i < n && line[i] != ' ') {
        const char c = line[i];
        if (c == '"' || c == '\'') {
          // A quoted part stays whole, blanks and quotes included.
          const std::size_t close = line.find(c, i + 1);
          const std::size_t end = close == std::string::npos ? n : close + 1;
          w.append(line, i, end - i);
          i = end;
        } else {
          w += c;
          ++i;
        }
      }
      words.push_back(std::move(w));
    }
    line = JoinStrings(words, " ");
  }
}

std::string MaskPasswordArgs(std::string_view line) {
  std::size_t p = line.find("-pw");
  if (p == std::string_view::npos) return MaskUriPasswords(line);
  std::string out;
  std::size_t pos = 0;
  const std::size_t n = line.size();
  while (p != std::string_view::npos) {
    out += line.substr(pos, p + 3 - pos);
    out += " * ";
    std::size_t i = p + 3;
    while (i < n && IsBlank(line[i])) ++i;
    for (char q : {'"', '\''}) {
      if (i < n && line[i] == q) {
        const std::size_t close = line.find(q, i + 1);
        i = close == std::string_view::npos ? n : close + 1;
      }
    }
    while (i < n && !IsBlank(line[i])) ++i;
    while (i < n && IsBlank(line[i])) ++i;
    pos = i;
    p = line.find("-pw", pos);
  }
  out += line.substr(pos);
  return MaskUriPasswords(out);
}

// --- IPv4 and host names ---

bool IsValidIPv4(std::string_view text) {
  if (text.empty()) return false;
  try {
    return IPv4ToStr(StrToIPv4(text)) == text;
  } catch (const EIPv4Error&) {
    return false;
  }
}

bool IsValidIPv4WithPrefix(std::string_view text, std::int32_t mode) {
  // One address and at most one prefix, nothing else: the text goes into device
  // scripts, where a line break or another "/" part would be read as more.
  std::vector<std::string> parts = SplitString(text, "/");
  if (parts.size() == 2 && parts[1].empty()) parts.pop_back();  // a trailing "/" alone is no prefix
  if (parts.size() != 1 && parts.size() != 2) return false;
  if (mode == 1 && parts.size() == 1) return false;
  if (mode == 0 && parts.size() == 2) return false;
  if (!IsValidIPv4(parts[0])) return false;
  if (parts.size() == 2) {
    const std::string& p = parts[1];
    if (p.size() > 2 || !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const std::int32_t n = StrToIntDef(p, 0);
    if (n < 1 || n > 31) return false;
  }
  return true;
}

bool IsValidIPv4Text(std::string_view text, std::int32_t flags) {
  if (text.empty()) return false;
  if ((flags & kIPv4Plain) && IsValidIPv4(text)) return true;
  if (flags & (kIPv4WithPrefix | kIPv4NetworkPrefix)) {
    TIPv4_Network n;
    try {
      n.SetFromText(text);
    } catch (const EIPv4Error&) {
      return false;
    }
    if ((flags & kIPv4WithPrefix) && n.Fs_IpAndMask == text) return true;
    if ((flags & kIPv4NetworkPrefix) && n.Fs_NetworkAndMask == text) return true;
  }
  return false;
}

// Items split at "," only, so a line break stays inside its item and fails it, and a
// "," at the end leaves an empty item, which fails too.
bool IsValidIPv4List(std::string_view text, std::int32_t flags) {
  if (text.empty()) return true;
  for (const std::string& item : SplitString(text, ","))
    if (!IsValidIPv4Text(item, flags)) return false;
  return true;
}

bool IsValidIPv4ListTrim(std::string_view text, std::int32_t flags) {
  if (text.empty()) return true;
  for (const std::string& item : SplitString(text, ","))
    if (!IsValidIPv4Text(Trim(item), flags)) return false;
  return true;
}

std::string FirstValidIPv4ItemInList(const std::vector<std::string>& items, std::int32_t flags) {
  for (const std::string& item : items)
    if (IsValidIPv4Text(item, flags)) return item;
  return {};
}

std::string FirstValidIPv4Item(std::string_view text, char delimiter, std::int32_t flags) {
  return FirstValidIPv4ItemInList(SplitDelimitedStrict(text, delimiter), flags);
}

std::string PrefixToIPv4Mask(std::int32_t n) {
  if (n < 0 || n > 32) return {};
  const std::uint32_t m = n == 0 ? 0 : ~std::uint32_t{0} << (32 - n);
  return IPv4ToStr(TIPv4(m));
}

std::int32_t IPv4MaskToPrefix(std::string_view text) {
  if (text.empty()) return -1;
  try {
    return std::popcount(StrToIPv4(text).Value);
  } catch (const EIPv4Error&) {
    return -1;
  }
}

bool IsValidIPv4MaskText(std::string_view text) {
  std::int32_t p;
  if (TryStrToInt(text, p) && std::to_string(p) == text) return p >= 1 && p <= 32;
  const std::int32_t bits = IPv4MaskToPrefix(text);
  return bits >= 0 && PrefixToIPv4Mask(bits) == text;
}

bool IsValidHostLabel(std::string_view text) {
  if (text.empty() || text.size() > 63) return false;
  auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!lower(text.front())) return false;
  if (!lower(text.back()) && !digit(text.back())) return false;
  for (char c : text)
    if (!lower(c) && !digit(c) && c != '-') return false;
  return true;
}

bool IsValidHostName(std::string_view text) {
  if (text.empty() || text.size() > 255) return false;
  for (const std::string& label : SplitString(text, "."))
    if (!IsValidHostLabel(label)) return false;
  return true;
}

bool IsValidIPv4OrHostName(std::string_view text) { return IsValidIPv4(text) || IsValidHostName(text); }

bool IsValidPortText(std::string_view text) {
  const std::int32_t v = StrToIntDef(text, -1);
  return v >= 1 && v <= 65535 && Trim(text) == text;
}

bool IsIntTextInRange(std::string_view text, std::int32_t min, std::int32_t max) {
  // Unreadable text is out of range, also when min is the smallest integer.
  std::int32_t v;
  return TryStrToInt(text, v) && v >= min && v <= max;
}

bool DifferentHour(double time1, double time2) {
  auto hourOf = [](double t) {
    const double frac = std::fabs(t - std::trunc(t));
    const auto ms = static_cast<std::int64_t>(std::llround(frac * 86400000.0)) % 86400000;
    return ms / 3600000;
  };
  return hourOf(time1) != hourOf(time2);
}

}  // namespace gw
