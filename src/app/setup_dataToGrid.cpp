/*
 * Shows document records in a grid that stores captions and object pointers but no cell texts.
 * dataToGrid binds the document, lets the subclass gather its rows and sizes the grid; the hooked
 * events then turn grid positions into items for Text, Editable and Write. Row 0 holds the
 * captions, so grid row r stands for item r - 1. The objects list remembers index pairs, which are
 * renewed only by dataToGrid.
 */
#include "setup_dataToGrid.h"

#include "setup_data.h"
#include "setup_general.h"
#include "setup_typeDefs_frm.h"

namespace gw {

// Null both when no document is set and when the one set is not a TGWSetupData.
TGWSetupData* TDataToGridList::Doc() const {
  TGWSetupCData* d = ZXTData();
  return d ? dynamic_cast<TGWSetupData*>(d) : nullptr;
}

void TDataToGridList::dataToGrid(TGWSetupData* doc) {
  TGridView* g = grid();
  disableEvents();
  g->BeginUpdate();
  try {
    SetZXTData(doc);
    // Has to run after SetZXTData, because it reads Doc(), and before ItemCount(), which may count
    // what it gathers.
    PrepareRows();
    const auto cols = Columns();
    const std::int32_t n = ItemCount();
    g->ClearObjects();
    g->ClearCells();
    g->SetColCount(static_cast<std::int32_t>(cols.size()));
    g->SetRowCount(n + 1);
    g->SetFixedRows(1);
    g->SetFixedCols(0);
    for (std::size_t c = 0; c < cols.size(); ++c) {
      g->SetCells(static_cast<std::int32_t>(c), 0, cols[c].caption);
      g->SetColWidths(static_cast<std::int32_t>(c), cols[c].width);
    }
    for (std::int32_t i = 0; i < n; ++i) g->SetObjects(0, i + 1, RowObject(i));
  } catch (...) {
    // Events and painting are switched back on before the exception goes on, so a failed rebuild
    // does not leave the grid frozen.
    enableEvents(true);
    g->EndUpdate();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
}

void TDataToGridList::HookGridEvents() {
  TDataToGridMain::HookGridEvents();
  TGridView* g = grid();
  g->events().OnGetDisplText = [this](std::int32_t col, std::int32_t row, std::string& v) {
    // Outside the item rows v keeps its value, so the captions written by dataToGrid stay visible.
    if (row >= 1 && row <= ItemCount()) v = Text(row - 1, col);
  };
  g->events().OnCanEditCell = [this](std::int32_t row, std::int32_t col, bool& can) {
    can = row >= 1 && Editable(col) && !com()->EditingDisabled();
  };
  g->events().OnCellValidate = [this](std::int32_t col, std::int32_t row, std::string& v, bool& valid) {
    // The range test comes first, so Write never gets an index outside the list. The document is
    // marked changed only after Write accepted the value.
    valid = row >= 1 && row <= ItemCount() && Write(row - 1, col, v);
    if (valid) {
      if (TGWSetupData* d = Doc()) d->confChange(true);
    }
  };
  g->events().OnClickCell = [this](std::int32_t row, std::int32_t col) { ClickCell(row, col); };
}

std::string TDataToGridList::FieldName(std::int32_t ACol) {
  const auto cols = Columns();
  return ACol >= 0 && ACol < static_cast<std::int32_t>(cols.size()) ? cols[std::size_t(ACol)].caption : std::string();
}

void TDataToGridList::ShowItem(std::int32_t index) {
  if (index < 0 || index >= ItemCount()) return;
  // Keeps the current column, with a negative one raised to 0; item 0 lands on row 1.
  grid()->SetCurrent(std::max(grid()->Col(), 0), index + 1);
  grid()->ScrollInView(0, index + 1);
}

void TDataToGridList::ClickCell(std::int32_t ARow, std::int32_t ACol) { TDataToGridMain::ClickCell(ARow, ACol); }

// ---- Objects ----

std::vector<TListColumn> TDataToGridObjectsList::Columns() const {
  return {{"Object", 80}, {"Device", 160}, {"Type", 60}, {"^Address", 90}, {"Comment", 260}};
}

void TDataToGridObjectsList::PrepareRows() {
  // Emptied before the document is tested, so without a document the list has no rows.
  FRows.clear();
  TGWSetupData* d = Doc();
  if (!d) return;
  for (std::int32_t i = 0; i < d->DeviceCount(); ++i) {
    Device* dev = d->GetDevF(i);
    for (std::int32_t j = 0; j < dev->objectCount(); ++j) FRows.emplace_back(i, j);
  }
}

std::string TDataToGridObjectsList::Text(std::int32_t item, std::int32_t col) {
  const auto [i, j] = FRows[std::size_t(item)];
  TGWSetupData* d = Doc();
  // The pairs can be older than the document, so both indices are checked against the present
  // counts; a pair that no longer exists gives an empty text.
  if (i >= d->DeviceCount() || j >= d->GetDevF(i)->objectCount()) return {};
  Device* dev = d->GetDevF(i);
  Objekt* o = d->GetObjF(i, j);
  switch (col) {
    case 0: return ObjectDisplayId(*o);
    case 1: return dev->Comment();
    case 2: return o->ioTypeS();
    case 3: return FormatAddrNumber(o->CounterAddrUp(), com()->AddrNumberFormat(), 3);
    case 4: return o->Comment();
    default: return {};
  }
}

bool TDataToGridObjectsList::Write(std::int32_t item, std::int32_t col, const std::string& value) {
  // Must agree with Editable, which offers the same column, the comment.
  if (col != 4) return false;
  const auto [i, j] = FRows[std::size_t(item)];
  Doc()->GetObjF(i, j)->SetComment(value);
  return true;
}

void* TDataToGridObjectsList::RowObject(std::int32_t item) {
  const auto [i, j] = FRows[std::size_t(item)];
  return Doc()->GetObjF(i, j);
}

void TDataToGridObjectsList::ClickCell(std::int32_t ARow, std::int32_t ACol) {
  // The base handles the click first; the device and object are added afterwards, and only for an
  // item row. Row 1 uses FRows[0].
  TDataToGridList::ClickCell(ARow, ACol);
  if (ARow < 1 || ARow > ItemCount()) return;
  const auto [i, j] = FRows[std::size_t(ARow - 1)];
  ClickedCell()->dev = Doc()->GetDevF(i);
  ClickedCell()->obj = Doc()->GetObjF(i, j);
}

}  // namespace gw
