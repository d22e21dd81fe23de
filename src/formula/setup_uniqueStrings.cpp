#include "setup_uniqueStrings.h"

#include "gw_text.h"

namespace gw {

TUniqueStringList::TUniqueStringList() = default;
TUniqueStringList::~TUniqueStringList() = default;

std::string TUniqueStringList::KeyOf(std::string_view value) {
  // Blanks dropped and ASCII letters lowered in one pass (as LowerCase lowers).
  std::string k;
  k.reserve(value.size());
  for (char c : value)
    if (c != ' ') k.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
  return k;
}

TUniqueString* TUniqueStringList::vInc(std::string_view value) {
  std::string k = KeyOf(value);
  if (k.empty()) {
    ++Fempty.Count;
    return &Fempty;
  }
  TUniqueString& slot = FList.try_emplace(std::move(k)).first->second;
  ++slot.Count;
  return &slot;
}

TUniqueString* TUniqueStringList::vDec(std::string_view value) {
  std::string k = KeyOf(value);
  if (k.empty()) {
    --Fempty.Count;
    return &Fempty;
  }
  auto it = FList.find(k);
  if (it == FList.end()) return &Fempty;
  if (--it->second.Count <= 0) {
    FList.erase(it);
    return &Fempty;
  }
  return &it->second;
}

TUniqueString* TUniqueStringList::replace(std::string_view oldValue, std::string_view newValue) {
  vDec(oldValue);
  return vInc(newValue);
}

}  // namespace gw
