#pragma once
// Free key/value settings that travel with a configuration, with a cached view sorted
// by key for the writers that list them.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gw {

class TSSDictionary {
 public:
  using TPair = std::pair<std::string, std::string>;
  using TPairList = std::vector<TPair>;

  TSSDictionary() = default;
  TSSDictionary(const TSSDictionary&) = delete;
  TSSDictionary& operator=(const TSSDictionary&) = delete;

  // Ordinal, case-sensitive order by key. The list belongs to the dictionary and is
  // rebuilt after any change: do not keep it across changes.
  const TPairList& sorted() const;
  void Assign(const TSSDictionary& dict);

  void AddOrSetValue(const std::string& key, const std::string& value);
  // Raises gw::Error when the key is present already.
  void Add(const std::string& key, const std::string& value);
  bool Remove(const std::string& key);
  void Clear();
  bool ContainsKey(const std::string& key) const { return FItems.count(key) != 0; }
  bool TryGetValue(const std::string& key, std::string& value) const;
  std::size_t Count() const { return FItems.size(); }

 private:
  void Changed() { FSorted.reset(); }

  std::unordered_map<std::string, std::string> FItems;
  mutable std::unique_ptr<TPairList> FSorted;
};

}  // namespace gw
