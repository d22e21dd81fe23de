#include "iec61850_filter.h"

namespace gw {

std::string T61850Filter::FileAndIEDDS() const { return FileName + "->" + iedName + "->" + FdsText; }

void T61850Filter::SetFileAndIEDDS(const std::string& text) {
  reset();
  const auto p1 = text.find("->");
  FileName = text.substr(0, p1);
  if (p1 == std::string::npos) return;
  const auto p2 = text.find("->", p1 + 2);
  iedName = text.substr(p1 + 2, p2 == std::string::npos ? std::string::npos : p2 - p1 - 2);
  if (p2 == std::string::npos) return;
  FdsText = text.substr(p2 + 2);
}

}  // namespace gw
