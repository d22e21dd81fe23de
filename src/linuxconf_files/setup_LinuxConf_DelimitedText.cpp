#include "setup_LinuxConf_DelimitedText.h"

#include "setup_general.h"

namespace gw {

namespace {
bool IsBlankOrControl(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string DelimitedListText(const TStrings& items, char separator) {
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string r;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) r += separator;
    const std::string& s = items[i];
    // Between blank separators an empty item would vanish when read.
    bool quote = s.empty() && IsBlankOrControl(separator);
    for (char c : s)
      if (c == '"' || c == separator || IsBlankOrControl(c) || c == '\0') quote = true;
    if (!quote) {
      r += s;
      continue;
    }
    r += '"';
    for (char c : s) {
      if (c == '"') r += '"';
      r += c;
    }
    r += '"';
  }
  return r;
}

TStrings SplitDelimitedList(std::string_view text, char separator, bool strict) {
  if (strict) return SplitDelimitedStrict(text, separator);
  TStrings items;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlankOrControl(text[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      item = ReadQuotedItem(text, i);
    } else {
      const std::size_t start = i;
      while (i < n && text[i] != separator && !IsBlankOrControl(text[i])) ++i;
      item.assign(text.substr(start, i - start));
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (i < n && text[i] == separator) {
      if (i + 1 == n) items.emplace_back();
      ++i;
      skipBlanks();
    }
  }
  return items;
}

}  // namespace gw
