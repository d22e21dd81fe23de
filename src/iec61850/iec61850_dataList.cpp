#include "iec61850_dataList.h"

#include "gw_text.h"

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
  // Names and digests are matched without regard to case: the name itself first, then
  // the name without its folder; a short name before a full one.
  const std::string name = LowerCase(FileName);
  const std::string shortName = LowerCase(ShortName(FileName));
  auto find = [this](const std::string& key, auto keyOf) -> T61850Data* {
    for (const auto& d : FItems)
      if (LowerCase(keyOf(*d)) == key) return d.get();
    return nullptr;
  };
  auto shortOf = [](const T61850Data& d) { return d.FileNameOnly(); };
  auto fullOf = [](const T61850Data& d) { return d.FileName(); };
  for (const std::string* key : {&name, &shortName})
    if (T61850Data* d = find(*key, shortOf)) return d;
  for (const std::string* key : {&name, &shortName})
    if (T61850Data* d = find(*key, fullOf)) return d;
  if (!md5.empty())
    if (T61850Data* d = find(LowerCase(md5), [](const T61850Data& x) { return x.md5sum(); })) return d;
  return nullptr;
}

}  // namespace gw
