#pragma once
// Shared name values with use counts: port and device names must be distinct, and a
// holder asks its shared value how many holders it has instead of comparing names.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gw {

class TUniqueString {
 public:
  std::int32_t Count = 0;
};

class TUniqueStringList {
 public:
  TUniqueStringList();
  ~TUniqueStringList();
  TUniqueStringList(const TUniqueStringList&) = delete;
  TUniqueStringList& operator=(const TUniqueStringList&) = delete;

  // One more holder of the value; returns its shared string.
  TUniqueString* vInc(std::string_view value);
  // One holder less; returns the shared string, or empty() once the value is gone.
  TUniqueString* vDec(std::string_view value);
  TUniqueString* replace(std::string_view oldValue, std::string_view newValue);

  TUniqueString* empty() { return &Fempty; }
  // Number of distinct non-empty values.
  std::size_t Count() const { return FList.size(); }

  // "Pump 1", "pump1" and "PUMP 1" are one value.
  static std::string KeyOf(std::string_view value);

 private:
  // A map's values stay where they are while others come and go: holders keep pointers.
  std::map<std::string, TUniqueString> FList;
  TUniqueString Fempty;
};

}  // namespace gw
