#pragma once
// Lists written on one line with a separator, as the device files and the program's own
// texts carry them: an item holding a blank, a control character, the double quote or
// the separator is written in double quotes with inner quotes doubled.
#include <string>
#include <string_view>

#include "setup_LinuxConf_Strings.h"

namespace gw {

// The empty list is the empty text; a list of one empty item is "".
std::string DelimitedListText(const TStrings& items, char separator);
// Reads such a text back. Not strict: blanks and control characters outside quotes
// separate items as well, and runs of them give no empty items. Strict: only the
// separator separates. A separator at the very end adds an empty item.
TStrings SplitDelimitedList(std::string_view text, char separator, bool strict = false);

}  // namespace gw
