#include "setup_LinuxConf_Strings.h"

#include <cstdio>

namespace gw {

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

bool IsShellLineValue(std::string_view value) {
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') return false;
  return true;
}

std::string ShellDoubleQuoted(std::string_view value) {
  std::string r = "\"";
  for (char c : value) {
    if (c == '"' || c == '$' || c == '`' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

std::string ShellAssignedValue(std::string_view text, bool* unsafe) {
  std::string r;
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
  // After the word only a comment may follow; anything else is a command.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] != '#') more = true;
  if (unsafe) *unsafe = more;
  return r;
}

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
