#pragma once
// The SCL data files loaded for one configuration, owned by its document.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iec61850_data.h"

namespace gw {

enum T61850ListAction : std::uint8_t { la61850Added, la61850Extracted, la61850Removed };

class T61850DataList {
 public:
  using TNotify = std::function<void(T61850Data* item, T61850ListAction action)>;

  T61850DataList() = default;
  ~T61850DataList();
  T61850DataList(const T61850DataList&) = delete;
  T61850DataList& operator=(const T61850DataList&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  T61850Data* Items(std::int32_t i) const { return FItems.at(static_cast<std::size_t>(i)).get(); }
  T61850Data* Add(std::unique_ptr<T61850Data> data);
  // Frees every loaded file and empties the list.
  void ClearAndFreeData();
  // This list's data replaced by copies of the source's; the search folders taken over.
  void CopyData(const T61850DataList& source);
  // The loaded file by short name, else by full name, else (MD5 given) by MD5. Files
  // not loaded yet give none here: loading them belongs to the SCL loader.
  T61850Data* AddIfNotLoaded(const std::string& FileName, const std::string& md5);

  std::vector<std::string> searchFolders;
  // Told of every addition and removal; the document reacts to removals.
  TNotify OnNotify;

 private:
  std::vector<std::unique_ptr<T61850Data>> FItems;
};

}  // namespace gw
