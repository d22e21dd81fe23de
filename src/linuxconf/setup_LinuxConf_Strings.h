#pragma once
// A string list as the device-file code passes it around: one entry per line, without
// line-break characters.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

using TStrings = std::vector<std::string>;

// Splits at CR, LF and CR LF; a line break at the very end adds no empty line.
TStrings TextToLines(std::string_view text);
// Every line followed by the line break, the last one too.
std::string LinesToText(const TStrings& lines, std::string_view lineBreak = "\r\n");

}  // namespace gw
