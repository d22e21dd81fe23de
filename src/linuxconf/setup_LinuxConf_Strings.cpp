#include "setup_LinuxConf_Strings.h"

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

}  // namespace gw
