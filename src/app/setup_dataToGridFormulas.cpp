/*
 * Fills a grid with the document's formulas, formula i in row i + 1, on top of the general object
 * grid. dataToGrid rebuilds the whole table and remembers which fields were hidden at that time.
 * needsColChange compares a document with that set, while updatePointers only attaches the objects
 * again to the rows that exist.
 */
#include "setup_dataToGridFormulas.h"

#include <algorithm>

#include "setup_data.h"
#include "setup_typeDefs_frm.h"

namespace gw {

// Called here because a virtual call from the base constructor would not reach this class's
// override.
TDataToGridFormulas::TDataToGridFormulas(TGridView* Grid) : TDataToGridMainObj(Grid) { InitColumns(); }

void TDataToGridFormulas::InitColumns() {
  TDataToGridMainObj::InitColumns();
  // Set after the base call so that the base's own column setup cannot override it.
  ObjCol = 0;
}

void TDataToGridFormulas::SetCaptions() {
  TDataToGridMainObj::SetCaptions();
  tableHeaders[gw_ofObjnr] = "No.";
  tableHeaders[gw_ofCritMinFsOnEvNr] = "Crit Min, %Fs";
  tableHeaders[gw_ofCritMaxFsOffEvNr] = "Crit Max, %Fs";
}

void TDataToGridFormulas::dataToGrid(TGWSetupData* data, const TProgressStep& progressReport) {
  TGridView* g = grid();
  disableEvents();
  g->BeginUpdate();
  try {
    // Null keeps the document set earlier and rebuilds from that one.
    if (data) SetZXTData(data);
    TGWSetupData* d = Doc();
    FFS.init(frmTable, d);
    FBuiltHidden = d ? HiddenFormulaTableFields(d) : TGWObjectFieldsSet{};
    SetCaptions();
    const std::int32_t n = d ? d->FormulaCount() : 0;
    ResetGrid(n + 1);
    for (std::int32_t i = 0; i < n; ++i) {
      // Filling the grid also writes to the model: a formula whose DIDO is 0 gets 1.
      if (ObjektFrm* f = d->GetFrmObjX(i); f && f->DIDO == 0) f->DIDO = 1;
      g->SetObjects(ObjCol, i + 1, d->GetFrmObj(i));
      if (progressReport) progressReport();
    }
  } catch (...) {
    enableEvents(true);
    g->EndUpdate();
    g->AutoSizeColumns();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
  g->AutoSizeColumns();
}

void TDataToGridFormulas::updatePointers() {
  TGridView* g = grid();
  disableEvents();
  g->BeginUpdate();
  try {
    // Stops at the shorter of document and grid: five formulas in a grid of four rows fill only
    // rows 1 to 3.
    if (TGWSetupData* d = Doc())
      for (std::int32_t i = 0; i < d->FormulaCount() && i + 1 < g->RowCount(); ++i)
        g->SetObjects(ObjCol, i + 1, d->GetFrmObj(i));
  } catch (...) {
    enableEvents(true);
    g->EndUpdate();
    g->AutoSizeColumns();
    throw;
  }
  enableEvents(true);
  g->EndUpdate();
  g->AutoSizeColumns();
}

bool TDataToGridFormulas::needsColChange(TGWSetupData* data) {
  // False for a null document, so no rebuild is asked for without data.
  return data && !(HiddenFormulaTableFields(data) == FBuiltHidden);
}

void TDataToGridFormulas::ShowItem(std::int32_t index) {
  TGWSetupData* d = Doc();
  if (!d || index < 0 || index >= d->FormulaCount()) return;
  grid()->SetCurrent(std::max(grid()->Col(), 0), index + 1);
  grid()->ScrollInView(0, index + 1);
}

void TDataToGridFormulas::HookGridEvents() {
  TDataToGridMainObj::HookGridEvents();
  TGridEvents& e = grid()->events();
  // Cleared after the base has hooked its events; the other way round, a handler set there would
  // survive.
  e.OnGetAlignment = nullptr;
  // Advancing after the last cell never wraps to the first data cell.
  e.OnAutoAdvance = [](std::int32_t newCol, std::int32_t newRow, bool& allow) {
    if (newRow == 1 && newCol == 1) allow = false;
  };
}

void TDataToGridFormulas::PrepareEditor(Objekt* Obj, TGWObjectFields Field) {
  TDataToGridMainObj::PrepareEditor(Obj, Field);
  if (Field != gw_ofType || !Obj) return;
  // The base's entries are dropped so that only types 0 and 1 are offered.
  FEditor.items.clear();
  FEditor.values.clear();
  FillTypeCombo({0, 1});
  // For these two types the list position equals the type number; another type selects nothing
  // with -1.
  FEditor.selected = Obj->objectType() <= 1 ? Obj->objectType() : -1;
}

}  // namespace gw
