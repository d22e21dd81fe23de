#pragma once
// A small counting dictionary: how often each key was counted. Keys enumerate in the
// order they were first counted, so "the first match" of a walk over it is the first
// one met, not an accident of hashing.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gw {

template <class T>
class TCounterDict {
 public:
  using TItem = std::pair<T, std::int32_t>;

  // The stored count, 0 for an absent key.
  std::int32_t GetItem(const T& Key) const {
    auto it = FIndex.find(Key);
    return it == FIndex.end() ? 0 : FItems[it->second].second;
  }
  std::int32_t Items(const T& Key) const { return GetItem(Key); }
  // Adds or replaces.
  void SetItem(const T& Key, std::int32_t Value) { Slot(Key) = Value; }
  void Inc(const T& Key) { ++Slot(Key); }
  bool ContainsKey(const T& Key) const { return FIndex.count(Key) != 0; }

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  void Clear() {
    FItems.clear();
    FIndex.clear();
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

 private:
  std::int32_t& Slot(const T& Key) {
    auto [it, added] = FIndex.try_emplace(Key, FItems.size());
    if (added) FItems.emplace_back(Key, 0);
    return FItems[it->second].second;
  }

  std::vector<TItem> FItems;
  std::unordered_map<T, std::size_t> FIndex;
};

}  // namespace gw
