/*
 * Reads and rewrites KEY=value lines of files meant for a shell, without running one. File text is
 * split into lines, a key's last assignment is looked up, and its value is unquoted, with a flag
 * raised where a shell would expand or run something. Writing goes the other way: the caller
 * quotes the value first, and it then replaces the key's assignments with a single line. The
 * functions share no state; the line list passed in is all they work on.
 */
#include "setup_LinuxConf_Strings.h"

#include <algorithm>
#include <cstdio>

namespace gw {

// Blank lines in the middle survive as empty entries: "a\n\nb\n" gives "a", "" and "b". Empty text
// gives no entries.
TStrings TextToLines(std::string_view text) {
  TStrings out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find_first_of("\r\n", i);
    if (j == std::string_view::npos) {
      out.emplace_back(text.substr(i));
      break;
    }
    out.emplace_back(text.substr(i, j - i));
    i = j + 1;
    // Without this, "a\r\nb" would gain an empty line between its two entries.
    if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

std::string LinesToText(const TStrings& lines, std::string_view lineBreak) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += lineBreak;
  }
  return out;
}

// The cast matters where char is signed: bytes of 128 and up would be negative there, and UTF-8
// text would be refused.
bool IsShellLineValue(std::string_view value) {
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') return false;
  return true;
}

// Escapes the four characters that stay special inside double quotes, so ShellAssignedValue reads
// the same text back: a$b becomes "a\$b".
std::string ShellDoubleQuoted(std::string_view value) {
  std::string r = "\"";
  for (char c : value) {
    if (c == '"' || c == '$' || c == '`' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

// Joins quoted and bare pieces into one word, up to the first unquoted blank: "a b"c # x gives a
// bc with wordEnd 6 and unsafe false. Characters that raise the flag still go into the result, so
// a caller can show what was found. Both pointers may be null.
std::string ShellAssignedValue(std::string_view text, bool* unsafe, std::size_t* wordEnd) {
  std::string r;
  // Only an unquoted tilde at the very start counts; one inside the word is plain text.
  bool more = !text.empty() && text.front() == '~';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      r += text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      if (end == std::string_view::npos) {
        more = true;
        i = text.size();
        break;
      }
      i = end + 1;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Inside double quotes a backslash escapes only these.
        if (text[i] == '\\' && i + 1 < text.size() && std::string_view("$`\"\\").find(text[i + 1]) != std::string_view::npos)
          ++i;
        else if (text[i] == '$' || text[i] == '`')
          more = true;
        r += text[i];
      }
      if (i >= text.size()) more = true;
      ++i;
    } else if (c == '\\') {
      if (i + 1 < text.size()) r += text[i + 1];
      i += 2;
    } else if (c == ' ' || c == '\t') {
      break;
    } else {
      if (std::string_view("$`;&|<>()").find(c) != std::string_view::npos) more = true;
      r += c;
      ++i;
    }
  }
  // An unclosed double quote or a final backslash leaves i past the end, hence the clamp.
  if (wordEnd) *wordEnd = std::min(i, text.size());
  // After the word only a comment may follow; anything else is a command.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] != '#') more = true;
  if (unsafe) *unsafe = more;
  return r;
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where the value of an assignment to key starts on the line ("KEY=" or "export KEY="),
// npos when the line assigns no such key. Letter case counts, as in the shell.
std::size_t AssignedValueStart(std::string_view line, std::string_view key, bool* exported = nullptr) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos) return i;
  bool ex = false;
  if (line.substr(i, 6) == "export" && i + 6 < line.size() && (line[i + 6] == ' ' || line[i + 6] == '\t')) {
    ex = true;
    i = line.find_first_not_of(" \t", i + 6);
    if (i == std::string_view::npos) return i;
  }
  std::size_t j = i;
  while (j < line.size() && IsNameChar(line[j])) ++j;
  // The whole name must match, so neither "PORTS=" nor "MYPORT=" counts as PORT, nor does a blank
  // before "=".
  if (j == i || j >= line.size() || line[j] != '=' || j - i != key.size()) return std::string_view::npos;
  if (line.substr(i, key.size()) != key) return std::string_view::npos;
  if (exported) *exported = ex;
  return j + 1;
}

}  // namespace

// Searches from the end, since a later assignment overrides an earlier one in the shell.
int ShellKeyLineIndex(const TStrings& lines, std::string_view key) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (AssignedValueStart(lines[i], key) != std::string_view::npos) return static_cast<int>(i);
  return -1;
}

std::string ShellKeyText(const TStrings& lines, std::string_view key) {
  const int i = ShellKeyLineIndex(lines, key);
  if (i < 0) return {};
  const std::string& line = lines[static_cast<std::size_t>(i)];
  std::string r = line.substr(AssignedValueStart(line, key));
  while (!r.empty() && (r.back() == ' ' || r.back() == '\t')) r.pop_back();
  return r;
}

// A missing key reads like an empty assignment: empty text, with unsafe set to false.
std::string ShellKeyValue(const TStrings& lines, std::string_view key, bool* unsafe) {
  return ShellAssignedValue(ShellKeyText(lines, key), unsafe);
}

// The value goes in verbatim, so it must arrive already quoted. An empty string removes the key,
// while a quoted empty value ("") keeps its line. With value "3", the lines "export PORT=1" and
// "PORT=2 # x" become the one line export PORT="3" # x.
void SetShellKey(TStrings& lines, const std::string& key, const std::string& value) {
  const int last = ShellKeyLineIndex(lines, key);
  if (last < 0) {
    if (!value.empty()) lines.push_back(key + "=" + value);
    return;
  }
  // The one line left keeps "export" when any of them had it, and its own trailing comment.
  bool anyExported = false;
  // Going downwards keeps the indexes still to be visited valid while lines are erased.
  for (int i = last; i >= 0; --i) {
    bool ex = false;
    if (AssignedValueStart(lines[static_cast<std::size_t>(i)], key, &ex) == std::string_view::npos) continue;
    anyExported = anyExported || ex;
    if (i != last) lines.erase(lines.begin() + i);
  }
  // Erasing earlier duplicates moved the remaining line up, so last may no longer point at it.
  const int at = ShellKeyLineIndex(lines, key);
  std::string& line = lines[static_cast<std::size_t>(at)];
  if (value.empty()) {
    lines.erase(lines.begin() + at);
    return;
  }
  const std::size_t start = AssignedValueStart(line, key);
  const std::string_view old = std::string_view(line).substr(start);
  bool unsafe = false;
  std::size_t end = 0;
  ShellAssignedValue(old, &unsafe, &end);
  std::string comment;
  const std::size_t hash = old.find_first_not_of(" \t", end);
  // Copied from the word's end, so the blanks before "#" survive. After an unsafe value the rest
  // is dropped, as its "#" may not begin a comment.
  if (!unsafe && hash != std::string_view::npos && old[hash] == '#') comment = std::string(old.substr(end));
  const std::size_t indent = line.find_first_not_of(" \t");
  line = line.substr(0, indent) + (anyExported ? "export " : "") + key + "=" + value + comment;
}

// For messages only: quotes and backslashes are not escaped, so the result can't be parsed back.
// Control characters become visible, byte 7 as \x07, which keeps a message on one line.
std::string ShownValue(std::string_view value) {
  std::string r = "\"";
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n')
      r += "\\n";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\t')
      r += "\\t";
    else if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      r += buf;
    } else {
      r += c;
    }
  }
  return r + "\"";
}

}  // namespace gw
