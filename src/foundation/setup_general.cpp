#include "setup_general.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "gw_text.h"

namespace gw {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> SlashParts(std::string_view text) {
  if (text.empty()) return {};
  return SplitString(text, "/");
}

std::int32_t SlashValue(const std::string& part, std::int32_t max) { return std::min(StrToIntDef(part, 0), max); }

bool IsSchemeText(std::string_view s) {
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'))) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

// "scheme://user:password@host..." (or "scheme:user:password@host", which the
// program's own URI reading also accepts) with the password replaced by "*".
std::string MaskUriPassword(std::string_view token) {
  std::size_t start = 0;
  while (start < token.size() && (token[start] == '"' || token[start] == '\'')) ++start;
  const std::size_t colon = token.find(':', start);
  if (colon == std::string_view::npos || !IsSchemeText(token.substr(start, colon - start))) return std::string(token);
  std::size_t auth = colon + 1;
  if (token.substr(auth, 2) == "//") auth += 2;
  std::size_t authEnd = token.find_first_of("/?#\"'", auth);
  if (authEnd == std::string_view::npos) authEnd = token.size();
  const std::size_t at = token.find('@', auth);
  if (at == std::string_view::npos || at >= authEnd) return std::string(token);
  const std::size_t pwColon = token.find(':', auth);
  if (pwColon == std::string_view::npos || pwColon >= at) return std::string(token);
  const std::string_view pw = token.substr(pwColon + 1, at - pwColon - 1);
  if (pw.empty() || pw == "*") return std::string(token);
  std::string r(token.substr(0, pwColon + 1));
  r += '*';
  r += token.substr(at);
  return r;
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
    std::size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    out += MaskUriPassword(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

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
  const double v = static_cast<double>(bytes) / static_cast<double>(unit);
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  std::string num(buf, res.ptr);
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

std::vector<std::string> SplitDelimitedStrict(std::string_view text, char delimiter) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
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

bool DifferentHour(double time1, double time2) {
  auto hourOf = [](double t) {
    const double frac = std::fabs(t - std::trunc(t));
    const auto ms = static_cast<std::int64_t>(std::llround(frac * 86400000.0)) % 86400000;
    return ms / 3600000;
  };
  return hourOf(time1) != hourOf(time2);
}

}  // namespace gw
