/*
 * Keeps the settings in a hash map and builds a key-sorted copy when sorted() asks for it; a
 * change to the map drops that copy through Changed().
 */
#include "setup_TSSDictionary.h"

#include <algorithm>
#include <cstring>

#include "gw_error.h"

namespace gw {

const TSSDictionary::TPairList& TSSDictionary::sorted() const {
  if (!FSorted) {
    auto list = std::make_unique<TPairList>(FItems.begin(), FItems.end());
    // Compared as null-terminated texts: a key with an embedded NUL ends there.
    std::sort(list->begin(), list->end(),
              [](const TPair& a, const TPair& b) { return std::strcmp(a.first.c_str(), b.first.c_str()) < 0; });
    FSorted = std::move(list);
  }
  return *FSorted;
}

void TSSDictionary::Assign(const TSSDictionary& dict) {
  // Self-assignment changes nothing, so it also leaves a list obtained from sorted() standing.
  if (&dict == this) return;
  FItems = dict.FItems;
  Changed();
}

void TSSDictionary::AddOrSetValue(const std::string& key, const std::string& value) {
  FItems[key] = value;
  Changed();
}

void TSSDictionary::Add(const std::string& key, const std::string& value) {
  // emplace() leaves the value of a present key as it was, so the throw finds both the map and the
  // sorted list unchanged.
  if (!FItems.emplace(key, value).second) throw Error("Duplicates not allowed");
  Changed();
}

bool TSSDictionary::Remove(const std::string& key) {
  bool removed = FItems.erase(key) != 0;
  if (removed) Changed();
  return removed;
}

void TSSDictionary::Clear() {
  FItems.clear();
  Changed();
}

bool TSSDictionary::TryGetValue(const std::string& key, std::string& value) const {
  auto it = FItems.find(key);
  if (it == FItems.end()) return false;
  value = it->second;
  return true;
}

}  // namespace gw
