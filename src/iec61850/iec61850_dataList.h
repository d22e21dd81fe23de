#pragma once
// The SCL data files loaded for one configuration, owned by its document.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gw {

class T61850Data;

enum T61850ListAction : std::uint8_t { la61850Added, la61850Extracted, la61850Removed };

class T61850DataList {
 public:
  using TNotify = std::function<void(T61850Data* item, T61850ListAction action)>;

  T61850DataList() = default;
  ~T61850DataList() { ClearAndFreeData(); }
  T61850DataList(const T61850DataList&) = delete;
  T61850DataList& operator=(const T61850DataList&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  T61850Data* Items(std::int32_t i) const { return FItems.at(static_cast<std::size_t>(i)); }
  // Frees every loaded file, empties the list and its search lists.
  void ClearAndFreeData();
  // This list's data replaced by copies of the source's; the search folders taken over.
  void CopyData(const T61850DataList& source);

  std::vector<std::string> searchFolders;
  TNotify OnNotify;

 private:
  std::vector<T61850Data*> FItems;
};

}  // namespace gw
