/*
 * Builds and folds the object table: FObjList holds the objects to show in document order, and
 * entry i sits in grid row i + 1, below the header. A rebuild fills the rows from that list, while
 * opening, closing or updating one group changes just that group's rows. Both ways rely on two
 * values kept in each device, nodeOpen and nodeStart, the row where its group begins. Because a
 * change in one group shifts those below it, nodeStart must be renumbered before GroupAt is asked
 * about them again. Structural grid changes run between BeginUpdate and EndUpdate.
 */
#include "setup_dataToGridObjects.h"

#include <algorithm>

#include "setup_data.h"

namespace gw {

// Called here because a virtual call made while the base is being constructed cannot reach this
// class's override.
TDataToGridObjects::TDataToGridObjects(TGridView* Grid) : TDataToGridMainObj(Grid) { InitColumns(); }

void TDataToGridObjects::InitColumns() {
  TDataToGridMainObj::InitColumns();
  FobjectExpandCollapseEnabled = true;
}

void TDataToGridObjects::BuildObjList() {
  FObjList.clear();
  TGWSetupData* d = Doc();
  if (!d) return;
  FObjList.reserve(std::size_t(d->TotalObjectCount()) + 100);
  // Without tree mode nothing could open a closed device, so every device shows whole.
  const bool tree = FobjectExpandCollapseEnabled;
  for (std::int32_t i = 0; i < d->DeviceCount(); ++i) {
    Device* dev = d->GetDevF(i);
    // An open device, or any device without tree mode, lists all its objects; a closed one lists
    // at most its first.
    const std::int32_t n = dev->nodeOpen || !tree ? dev->objectCount() : std::min(dev->objectCount(), 1);
    for (std::int32_t k = 0; k < n; ++k) FObjList.push_back(dev->ObjectList().Items(k));
  }
}

void TDataToGridObjects::FillRows(bool treeMode, const TProgressStep& progressReport) {
  TGridView* g = grid();
  // Contracting a node must not come back to this adapter as a user's click.
  auto before = std::move(g->events().OnBeforeContractNode);
  g->events().OnBeforeContractNode = nullptr;
  for (std::size_t i = 0; i < FObjList.size(); ++i) {
    const auto r = static_cast<std::int32_t>(i + 1);
    Objekt* o = FObjList[i];
    Device* dev = o->OwnerDevice();
    g->SetObjects(DevCol, r, dev);
    g->SetObjects(ObjCol, r, o);
    // The object with id 0 starts a group, so nodes are made and progress is reported once per
    // device, not once per row.
    if (o->id() != 0) continue;
    if (treeMode) {
      dev->nodeStart = r;
      if (dev->nodeOpen) {
        g->AddNode(r, dev->objectCount());
      } else {
        // A closed group is a node spanning its own row alone, the same shape ContractNode leaves
        // behind.
        g->AddNode(r, 1);
        g->ContractNode(r);
      }
    }
    if (progressReport) progressReport();
  }
  g->events().OnBeforeContractNode = std::move(before);
}

void TDataToGridObjects::dataToGrid(TGWSetupData* data, const TProgressStep& progressReport) {
  // A positive FFastNodeUpdate is a grid row: just the group around it is brought up to date, data
  // is not read, and the request is cleared so that the next call rebuilds everything.
  if (FFastNodeUpdate > 0) {
    UpdateNodeContent(FFastNodeUpdate);
    FFastNodeUpdate = -1;
    return;
  }
  TGridView* g = grid();
  disableEvents();
  g->BeginUpdate();
  try {
    if (data) SetZXTData(data);
    BuildObjList();
    TGWSetupData* d = Doc();
    FFS.init(objTable, d);
    // Kept so that needsColChange can tell whether the hidden fields differ from those the columns
    // were last built with.
    FBuiltHidden = d ? HiddenObjectTableFields(d) : TGWObjectFieldsSet{};
    SetCaptions();
    ResetGrid(static_cast<std::int32_t>(FObjList.size()) + 1);
    if (!FObjList.empty()) FillRows(FobjectExpandCollapseEnabled, progressReport);
  } catch (...) {
    // The failure path repeats the normal ending, since events left disabled or an open
    // BeginUpdate would outlast the exception.
    enableEvents(true);
    g->EndUpdate();
    FastAutoSizeColumns();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
  FastAutoSizeColumns();
}

// Puts the current object and device pointers into the existing rows. Row count, nodes and
// nodeStart stay as they are, so this suits a document whose objects were replaced but whose
// visible rows still match one for one.
void TDataToGridObjects::updatePointers() {
  TGridView* g = grid();
  disableEvents();
  g->BeginUpdate();
  try {
    BuildObjList();
    FillRows(false, {});
  } catch (...) {
    enableEvents(true);
    g->EndUpdate();
    FastAutoSizeColumns();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
  FastAutoSizeColumns();
}

bool TDataToGridObjects::needsColChange(TGWSetupData* data) {
  return data && !(HiddenObjectTableFields(data) == FBuiltHidden);
}

bool TDataToGridObjects::needsUpdate() {
  TGWSetupData* d = Doc();
  if (!d) return false;
  if (needsColChange(d)) return true;
  if (d->confChangedCountTotal() == FNeedsUpdateChanges) return false;
  // The counter is stored before the comparison, so a difference in rows is reported once per
  // document change and the caller has to act on that answer. FObjList is already rebuilt by then,
  // even when the grid is not.
  FNeedsUpdateChanges = d->confChangedCountTotal();
  BuildObjList();
  TGridView* g = grid();
  if (g->RowCount() != static_cast<std::int32_t>(FObjList.size()) + 1) return true;
  for (std::size_t i = 0; i < FObjList.size(); ++i) {
    const auto r = static_cast<std::int32_t>(i + 1);
    if (g->Objects(ObjCol, r) != FObjList[i] || g->Objects(DevCol, r) != FObjList[i]->OwnerDevice()) return true;
  }
  return false;
}

void TDataToGridObjects::ExpandAll() {
  if (TGWSetupData* d = Doc())
    for (std::int32_t i = 0; i < d->DeviceCount(); ++i) d->GetDevF(i)->nodeOpen = true;
  dataToGrid(nullptr);
}

void TDataToGridObjects::ContractAll() {
  if (TGWSetupData* d = Doc())
    for (std::int32_t i = 0; i < d->DeviceCount(); ++i) d->GetDevF(i)->nodeOpen = false;
  dataToGrid(nullptr);
}

// Finds the group around any of its rows, giving its first row in g and its span in s. The header,
// a row out of range or a row without a device gives null and zeros.
Device* TDataToGridObjects::GroupAt(std::int32_t ARow, std::int32_t& g, std::int32_t& s) const {
  g = s = 0;
  if (ARow <= 0 || ARow >= grid()->RowCount()) return nullptr;
  auto* dev = static_cast<Device*>(grid()->Objects(DevCol, ARow));
  if (!dev) return nullptr;
  g = dev->nodeStart;
  s = grid()->NodeSpan(g);
  return dev;
}

void TDataToGridObjects::InsertGroupRows(std::int32_t at, std::int32_t a, std::int32_t b) {
  std::int32_t g, s;
  if (!GroupAt(at, g, s) || s <= 0 || b <= 0) return;
  // Row g carries the node and must stay first, so new rows go below it at the earliest. The node
  // is taken off and added again with the new span: a group at row 5 with span 1 gaining 3 rows
  // gets rows 6 to 8 and span 4.
  a = std::max(a, g + 1);
  TGridView* gr = grid();
  gr->RemoveNode(g);
  gr->InsertRows(a, b);
  gr->AddNode(g, s + b);
}

void TDataToGridObjects::RemoveGroupRows(std::int32_t at, std::int32_t a, std::int32_t b) {
  std::int32_t g, s;
  if (!GroupAt(at, g, s)) return;
  a = std::max(a, g + 1);
  // Limits the count to the rows from a to the group's end, so the next group is not touched. With
  // g = 5, s = 4, a = 7 and b = 9, two rows go (7 and 8) and span 2 remains.
  b = std::min(b, s - std::min(s, a - g));
  if (s <= 1 || b <= 0) return;
  TGridView* gr = grid();
  gr->RemoveNode(g);
  gr->RemoveRows(a, b);
  gr->AddNode(g, s - b);
}

void TDataToGridObjects::RefillGroup(std::int32_t a) {
  std::int32_t g, s;
  Device* dev = GroupAt(a, g, s);
  // Writing is refused unless the span equals the object count, as a longer list would overwrite
  // the rows of the next group.
  if (!dev || s != dev->objectCount()) return;
  for (std::int32_t k = 0; k < dev->objectCount(); ++k) {
    grid()->SetObjects(DevCol, g + k, dev);
    grid()->SetObjects(ObjCol, g + k, dev->ObjectList().Items(k));
  }
}

// Computes the starts from the open states and object counts without asking the grid. Devices with
// 4 objects open, 3 closed and 2 open start at rows 1, 5 and 6.
void TDataToGridObjects::RenumberGroups() {
  TGWSetupData* d = Doc();
  if (!d) return;
  std::int32_t r = 1;
  for (std::int32_t i = 0; i < d->DeviceCount(); ++i) {
    Device* dev = d->GetDevF(i);
    dev->nodeStart = r;
    r += dev->nodeOpen ? std::max(dev->objectCount(), 1) : 1;
  }
}

void TDataToGridObjects::ExpandNode(std::int32_t ARow) {
  std::int32_t g, s;
  Device* dev = GroupAt(ARow, g, s);
  if (!dev || !grid()->IsNode(g) || dev->nodeOpen) return;
  dev->nodeOpen = true;
  TGridView* gr = grid();
  gr->BeginUpdate();
  {
    auto before = std::move(gr->events().OnBeforeExpandNode);
    // The handler leads back into this method, so it is taken out while the grid opens the node
    // itself.
    gr->events().OnBeforeExpandNode = nullptr;
    gr->ExpandNode(g);
    gr->events().OnBeforeExpandNode = std::move(before);
  }
  InsertGroupRows(g, g + 1, dev->objectCount() - 1);
  RefillGroup(g);
  RenumberGroups();
  gr->EndUpdate();
  FastAutoSizeColumns();
}

void TDataToGridObjects::ContractNode(std::int32_t ARow) {
  std::int32_t g, s;
  Device* dev = GroupAt(ARow, g, s);
  if (!dev || s <= 0 || !dev->nodeOpen) return;
  dev->nodeOpen = false;
  TGridView* gr = grid();
  gr->BeginUpdate();
  // Rows go while the node still has its full span, which RemoveGroupRows needs for its limit; the
  // group row remains and is then contracted.
  RemoveGroupRows(g, g + 1, s - 1);
  {
    auto before = std::move(gr->events().OnBeforeContractNode);
    gr->events().OnBeforeContractNode = nullptr;
    gr->ContractNode(g);
    gr->events().OnBeforeContractNode = std::move(before);
  }
  RenumberGroups();
  gr->EndUpdate();
  FastAutoSizeColumns();
}

void TDataToGridObjects::UpdateNodeContent(std::int32_t ARow) {
  std::int32_t g, s;
  Device* dev = GroupAt(ARow, g, s);
  if (!dev || s <= 0 || !dev->nodeOpen) return;
  TGridView* gr = grid();
  gr->BeginUpdate();
  const std::int32_t n = dev->objectCount();
  if (n < s) {
    RemoveGroupRows(ARow, ARow, s - n);
    RenumberGroups();
  } else if (n > s) {
    InsertGroupRows(ARow, ARow, n - s);
    RenumberGroups();
  }
  // The whole group is rewritten, so it does not matter which of its rows were inserted or removed
  // above.
  RefillGroup(dev->nodeStart);
  const TGridRect sel = gr->Selection();
  gr->ScrollInView(sel.left, sel.top);
  gr->EndUpdate();
}

void TDataToGridObjects::ExpandSelectDevNode() {
  if (!FobjectExpandCollapseEnabled) return;
  Device* dev = ClickedCell()->dev;
  if (!dev) return;
  TGWSetupData* d = Doc();
  bool known = false;
  // The clicked device may have gone since the click, so its address is compared with the
  // document's devices before anything is read through it.
  for (std::int32_t i = 0; d && i < d->DeviceCount(); ++i) known = known || d->GetDevF(i) == dev;
  if (!known) return;
  ExpandNode(dev->nodeStart);
  grid()->SetCurrent(1, dev->nodeStart);
  grid()->ScrollInView(1, dev->nodeStart);
}

// An object inside a closed group has no row and gives -1, unless it is the group's first.
std::int32_t TDataToGridObjects::RowOf(const Objekt* obj) const {
  for (std::int32_t r = 1; r < grid()->RowCount(); ++r)
    if (grid()->Objects(ObjCol, r) == obj) return r;
  return -1;
}

void TDataToGridObjects::HookGridEvents() {
  TDataToGridMainObj::HookGridEvents();
  TGridEvents& e = grid()->events();
  e.OnBeforeContractNode = [this](std::int32_t r) {
    ContractNode(r);
    return false;
  };
  e.OnBeforeExpandNode = [this](std::int32_t r) {
    ExpandNode(r);
    return false;
  };
  // The grid draws no node buttons of its own: the group row's first cell shows one.
  e.OnGetDisplText = [this, base = std::move(e.OnGetDisplText)](std::int32_t c, std::int32_t r, std::string& v) {
    if (base) base(c, r, v);
    if (c != 0 || r <= 0 || !FobjectExpandCollapseEnabled || !grid()->IsNode(r)) return;
    auto* dev = static_cast<Device*>(grid()->Objects(DevCol, r));
    if (dev && dev->nodeStart == r && dev->objectCount() > 1) v = dev->nodeOpen ? "\xE2\x88\x92" : "+";
  };
  e.OnGetCellBorder = [this](std::int32_t c, std::int32_t r, TGridCellBorders& b) {
    if (c != 0 || r <= 0 || r >= grid()->RowCount()) return;
    auto* o = static_cast<Objekt*>(grid()->Objects(ObjCol, r));
    if (!o) return;
    // $00BBGGRR
    switch (o->preCommit()) {
      case gw_pcNone: b.colour = TGridView::clBtnFace; break;
      case gw_pcAdd: b.colour = 0x0090EE90; break;
      case gw_pcAddN: b.colour = 0x00008000; break;
      case gw_pcUpdate: b.colour = 0x0000FFFF; break;
      case gw_pcUpdateN: b.colour = 0x0000D7FF; break;
      case gw_pcDelete: b.colour = 0x000000FF; break;
      case gw_pcToPLC: b.colour = 0x00FF0000; break;
      default: break;
    }
    b.left = b.top = b.bottom = false;
    b.right = true;
  };
}

void TDataToGridObjects::ClickCell(std::int32_t ARow, std::int32_t ACol) {
  TDataToGridMainObj::ClickCell(ARow, ACol);
  if (ACol != 0 || !FobjectExpandCollapseEnabled || !grid()->IsNode(ARow)) return;
  auto* dev = static_cast<Device*>(grid()->Objects(DevCol, ARow));
  // These are the conditions under which the button is drawn, so a click on a group with a single
  // object folds nothing.
  if (!dev || dev->nodeStart != ARow || dev->objectCount() <= 1) return;
  if (dev->nodeOpen) ContractNode(ARow);
  else ExpandNode(ARow);
}

void TDataToGridObjects::UpdateColumnSize(std::int32_t ACol, std::int32_t& AWidth) {
  TDataToGridMainObj::UpdateColumnSize(ACol, AWidth);
  // The first column holds just the node button and the state border, so its width is fixed
  // whatever the base class worked out.
  if (ACol == 0) AWidth = 20;
}

}  // namespace gw
