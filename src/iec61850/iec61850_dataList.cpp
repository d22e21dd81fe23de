#include "iec61850_dataList.h"

namespace gw {

// The loaded files themselves arrive with the SCL loader; until then the list holds
// none, and clearing and copying only move the search folders.
void T61850DataList::ClearAndFreeData() {
  auto items = std::move(FItems);
  FItems.clear();
  for (T61850Data* d : items)
    if (OnNotify) OnNotify(d, la61850Removed);
}

void T61850DataList::CopyData(const T61850DataList& source) {
  if (&source == this) return;
  ClearAndFreeData();
  searchFolders = source.searchFolders;
}

}  // namespace gw
