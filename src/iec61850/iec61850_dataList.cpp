#include "iec61850_dataList.h"

namespace gw {

namespace {
std::string ShortName(const std::string& name) {
  const auto p = name.find_last_of("/\\");
  return p == std::string::npos ? name : name.substr(p + 1);
}
}  // namespace

T61850DataList::~T61850DataList() {
  OnNotify = nullptr;
  ClearAndFreeData();
}

T61850Data* T61850DataList::Add(std::unique_ptr<T61850Data> data) {
  FItems.push_back(std::move(data));
  if (OnNotify) OnNotify(FItems.back().get(), la61850Added);
  return FItems.back().get();
}

void T61850DataList::ClearAndFreeData() {
  auto items = std::move(FItems);
  FItems.clear();
  for (auto& d : items)
    if (OnNotify) OnNotify(d.get(), la61850Removed);
}

void T61850DataList::CopyData(const T61850DataList& source) {
  if (&source == this) return;
  ClearAndFreeData();
  for (const auto& d : source.FItems) {
    auto copy = std::make_unique<T61850Data>();
    copy->doCopy(*d);
    Add(std::move(copy));
  }
  searchFolders = source.searchFolders;
}

T61850Data* T61850DataList::AddIfNotLoaded(const std::string& FileName, const std::string& md5) {
  const std::string shortName = ShortName(FileName);
  for (const auto& d : FItems)
    if (d->FileNameOnly() == shortName) return d.get();
  for (const auto& d : FItems)
    if (d->FileName() == FileName) return d.get();
  if (!md5.empty())
    for (const auto& d : FItems)
      if (d->md5sum() == md5) return d.get();
  return nullptr;
}

}  // namespace gw
