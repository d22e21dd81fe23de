/*
 * Fills the input and output grids and supplies their special editors and header colours. Each
 * dataToGrid does its work inside Rebuild: it binds the document, sets layout and captions, sizes
 * the grid to a header plus one row per object, and attaches the objects. FTag decides which group
 * of objects an adapter shows, so it must be set before the rebuild. Later edits work on the
 * attached objects.
 */
#include "setup_dataToGridIO.h"

#include <algorithm>

#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

// Events on, update ended and columns sized, also when a rebuild failed.
template <class F>
void Rebuild(TDataToGridMain& a, F&& f) {
  // Runs f at once, so callers may capture locals by reference. A return inside f ends only f;
  // events, painting and column sizes are still restored.
  TGridView* g = a.grid();
  a.disableEvents();
  g->BeginUpdate();
  try {
    f();
  } catch (...) {
    a.enableEvents(true);
    g->EndUpdate();
    g->AutoSizeColumns();
    throw;
  }
  a.enableEvents(true);
  g->EndUpdate();
  g->AutoSizeColumns();
}

}  // namespace

const TSubTypeDownList& QBMOutputSubTypes() {
  // The order ties the editor to the codes: PrepareEditor lists the entries in this order and
  // ApplyComboChoice looks the chosen position up again. Position 1 gives code 17.
  static const TSubTypeDownList l = {{"DB D.Ex INH", 1},    {"DB D.Ex N.A.D", 17}, {"DB D.Ex S-P.D", 25},
                                     {"DB D.Ex L-P.D", 33}, {"DB D.Ex PRST", 41},  {"DB S.Ex INH", 3},
                                     {"DB S.Ex N.A.D", 19}, {"DB S.Ex S-P.D", 27}, {"DB S.Ex L-P.D", 35},
                                     {"DB S.Ex PRST", 43}};
  return l;
}

const TSubTypeDownList& SLCOutputSubTypes() {
  static const TSubTypeDownList l = {{"SN D.Ex PRST", 40}, {"SN S.Ex PRST", 42}};
  return l;
}

void TDataToGridIOBase::HookGridEvents() {
  TDataToGridMainObj::HookGridEvents();
  grid()->events().OnGetAlignment = nullptr;
}

// ---- QBM and street-light ----

void TDataToGridXioObj::GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor) {
  TDataToGridIOBase::GetEditorType(Obj, Field, Editor);
  // Overrides the base's choice after it was made, and only for objects of type 100; the same
  // condition guards PrepareEditor and ApplyComboChoice.
  if (Obj && Field == gw_ofSubTypeDown && Obj->objectType() == 100) Editor = oedComboList;
}

void TDataToGridXioObj::PrepareEditor(Objekt* Obj, TGWObjectFields Field) {
  TDataToGridIOBase::PrepareEditor(Obj, Field);
  if (!Obj || Field != gw_ofSubTypeDown || Obj->objectType() != 100) return;
  // Starts from an empty editor so that the base's entries do not mix with the list below.
  FEditor = TCellEditor{};
  const std::string current = Obj->setObjectSubTypeDownFromNrToStr();
  for (const auto& [text, code] : OutputSubTypes()) {
    // Taken before the entry is added, so the size is the index it is about to get: "DB D.Ex PRST"
    // gives 4. If no text matches, selected keeps its default.
    if (current == text) FEditor.selected = static_cast<std::int32_t>(FEditor.items.size());
    FEditor.items.emplace_back(text);
    FEditor.values.push_back(code);
  }
}

void TDataToGridXioObj::ApplyComboChoice(Objekt* Obj, TGWObjectFields Field, std::int32_t ItemIndex,
                                         const std::string& Selection) {
  TDataToGridIOBase::ApplyComboChoice(Obj, Field, ItemIndex, Selection);
  // A negative index means that no list entry was chosen, so nothing is written.
  if (!Obj || ItemIndex < 0) return;
  if (Field == gw_ofSubTypeDown && Obj->objectType() == 100) {
    const TSubTypeDownList& l = OutputSubTypes();
    // The index is checked against the same list that filled the editor; with the SLC list, index
    // 1 stores 42.
    if (ItemIndex < static_cast<std::int32_t>(l.size())) Obj->objectSubTypeDown = l[std::size_t(ItemIndex)].second;
  } else if (Field == gw_ofIFR) {
    // Here the position itself is the stored value, so the order of the combo's entries defines
    // its meaning.
    Obj->Setifr(static_cast<std::uint8_t>(ItemIndex));
  }
}

void TDataToGridXioObj::SetCaptions() {
  TDataToGridIOBase::SetCaptions();
  tableHeaders[gw_ofObjnr] = "Nr";
  tableHeaders[gw_ofForbPorts] = "Forb. Ports";
  tableHeaders[gw_ofIFR] = "IFR Enabled";
}

TObjGridType TDataToGridQBMIO::GridKind(TGWSetupData* d) const {
  // Without a document the new layouts are used. The age of the product matters only for tags 0
  // and 1; other tags give qbmioXX either way.
  const bool isNew = !d || d->product()->IsNewQBMioType();
  if (FTag == 0) return isNew ? qbmioDI : qbmioDI_old;
  if (FTag == 1) return isNew ? qbmioDO : qbmioDO_old;
  return qbmioXX;
}

void TDataToGridQBMIO::dataToGrid(TGWSetupData* data) {
  Rebuild(*this, [&] {
    if (data) SetZXTData(data);
    TGWSetupData* d = Doc();
    // The document keeps ownership of the data. Without it the count below is 0 and only the
    // header row remains.
    TQBMioData* io = d ? d->qbmio0.get() : nullptr;
    const TObjGridType kind = GridKind(d);
    FFS.init(kind, d);
    FBuiltHidden = d ? HiddenIoTableFields(d) : TGWObjectFieldsSet{};
    SetCaptions();
    // This choice between XX, DO and DI must match the one in the loop, because the count limits
    // the index passed to the getter.
    const std::int32_t n = !io ? 0 : kind == qbmioXX ? io->countXX() : (FTag == 1 ? io->countDO() : io->countDI());
    ResetGrid(n + 1);
    // Puts the cursor on the first object's comment, or in column 1 when the layout has no comment
    // column.
    const std::int32_t cc = FieldColumn(gw_ofComment);
    grid()->SetCurrent(cc >= 0 ? cc : 1, 1);
    grid()->SetFixedCols(1);
    for (std::int32_t i = 0; i < n; ++i) {
      Objekt* o = kind == qbmioXX ? io->GetoXX(i) : (FTag == 1 ? io->GetoDO(i) : io->GetoDI(i));
      grid()->SetObjects(DevCol, i + 1, io->dev());
      grid()->SetObjects(ObjCol, i + 1, o);
    }
    // Also runs when there is no QBM data, as long as there is a document.
    if (d) d->updateIOObjectsEnabled();
  });
}

bool TDataToGridQBMIO::needsColChange(TGWSetupData* data) {
  // Compares with the hidden fields recorded at the last rebuild; null never asks for one.
  return data && !(HiddenIoTableFields(data) == FBuiltHidden);
}

void TDataToGridHLKLIO::dataToGrid(TGWSetupData* data) {
  Rebuild(*this, [&] {
    if (data) SetZXTData(data);
    TGWSetupData* d = Doc();
    TSLCioData* io = d ? d->slcio0.get() : nullptr;
    // For a product without SLC I/O the field layout stays as it was, though captions and rows are
    // still renewed.
    if (d && d->product()->hasSLCio()) FFS.init(GridKind(), nullptr);
    SetCaptions();
    const std::int32_t n = !io ? 0 : (FTag == 1 ? io->countDO() : io->countDI());
    ResetGrid(n + 1);
    grid()->SetFixedCols(1);
    for (std::int32_t i = 0; i < n; ++i) {
      grid()->SetObjects(DevCol, i + 1, io->dev());
      grid()->SetObjects(ObjCol, i + 1, FTag == 1 ? io->GetoDO(i) : io->GetoDI(i));
    }
    if (d) d->updateIOObjectsEnabled();
  });
}

void TDataToGridHLKLIO::HookGridEvents() {
  TDataToGridXioObj::HookGridEvents();
  grid()->events().OnGetRowHeaderColor = [this](std::int32_t row, std::uint32_t& colour) {
    // The header event wants only the background, so the font colour goes into a local and is
    // dropped.
    std::uint32_t font = 0;
    GetFixedCellColours(row, 0, colour, font);
  };
}

void TDataToGridHLKLIO::GetFixedCellColours(std::int32_t ARow, std::int32_t ACol, std::uint32_t& Brush,
                                            std::uint32_t& /*Font*/) {
  TGWSetupData* d = Doc();
  if (!d || ACol != 0) return;
  const TConf_ioType t = d->product()->ioType();
  // These types colour rows 13 to 19, those of from9 rows 9 to 15, seven rows each. Grid rows
  // count from 1, so row 13 is the object with index 12. In other cases Brush keeps the caller's
  // colour.
  const bool from13 = t == gw_iotVUV19DI4DO || t == gw_iotVUV31DI6DO || t == gw_iotVUV31DI6DO1D ||
                      t == gw_iotVUV43DI8DO || t == gw_iotVUV43DI8DO1D || t == gw_iotVUV43DI8DO2D;
  const bool from9 = t == gw_iotVUV15DI4DO || t == gw_iotVUV27DI6DO || t == gw_iotVUV27DI6DO1D ||
                     t == gw_iotVUV39DI8DO || t == gw_iotVUV39DI8DO1D || t == gw_iotVUV39DI8DO2D;
  if ((from13 && ARow >= 13 && ARow <= 19) || (from9 && ARow >= 9 && ARow <= 15)) Brush = clLightGreen;
}

// ---- ZRK ----

TObjGridType TDataToGridZRKObjects::GridKind() const {
  // Tags 0 to 2, 8 and unknown ones fall to the default, zrkioX1.
  switch (FTag) {
    case 3: case 4: case 5: return zrkioX2;
    case 6: return zrkioY1;
    case 7: return zrkioY2;
    default: return zrkioX1;
  }
}

std::int32_t TDataToGridZRKObjects::DeviceIndex() const {
  // Indexed by FTag: tag 4 gives device 1 and tag 8 device 3, while a tag outside 0 to 8 gives
  // device 0. The entries for tags 6 and 7 are fillers for dataToGrid, whose Y kinds do not ask
  // for a device.
  static constexpr std::int32_t kDev[] = {0, 1, 2, 0, 1, 2, 0, 0, 3};
  return FTag >= 0 && FTag <= 8 ? kDev[FTag] : 0;
}

void TDataToGridZRKObjects::SetCaptions() {
  TDataToGridIOBase::SetCaptions();
  static const char* const kNo[] = {"DI no.", "DO no.", "DI/DO no.", "AI/AO no."};
  // Needs the enumerators zrkioX1, zrkioX2, zrkioY1 and zrkioY2 to follow each other in this
  // order; kRows in dataToGrid is indexed the same way.
  tableHeaders[gw_ozrkDIDOAIAOno] = kNo[GridKind() - zrkioX1];
  tableHeaders[gw_ozrkPulseLen] = "Pulse len. [ms]";
  tableHeaders[gw_ofForbPorts] = "Forb. Ports";
  tableHeaders[gw_ofRawMin] = "Raw Min";
  tableHeaders[gw_ofRawMax] = "Raw Max";
  tableHeaders[gw_ofScaleMin] = "Scale Min";
  tableHeaders[gw_ofScaleMax] = "Scale Max";
  tableHeaders[gw_ofCritMinFsOnEvNr] = "Crit Min, %Fs";
  tableHeaders[gw_ofCritMaxFsOffEvNr] = "Crit Max, %Fs";
}

void TDataToGridZRKObjects::dataToGrid(TGWSetupData* data, const TProgressStep& /*progressReport*/) {
  Rebuild(*this, [&] {
    if (data) SetZXTData(data);
    TGWSetupData* d = Doc();
    const TObjGridType kind = GridKind();
    SetCaptions();
    FFS.init(kind, nullptr);
    static constexpr std::int32_t kRows[] = {16, 4, 3, 8};
    // The row count depends on the kind alone, not on the document: zrkioX2 has 4 objects, so the
    // grid gets 5 rows with the header.
    const std::int32_t n = kRows[kind - zrkioX1];
    ResetGrid(n + 1);
    // Leaves the full number of rows without objects when there is no document.
    if (!d) return;
    for (std::int32_t i = 0; i < n; ++i) {
      Objekt* o = nullptr;
      switch (kind) {
        case zrkioX1: o = d->GetDIDOobj(DeviceIndex(), i); break;
        // Continues after the 16 objects of zrkioX1: with tag 4, row 1 shows object 16 of device 1
        // and row 4 object 19.
        case zrkioX2: o = d->GetDIDOobj(DeviceIndex(), 16 + i); break;
        case zrkioY1: o = d->GetZRKDIDOAIobj(i); break;
        // Continues after the three objects of zrkioY1, so the eight rows take indices 3 to 10.
        default: o = d->GetZRKDIDOAIobj(3 + i); break;
      }
      grid()->SetObjects(ObjCol, i + 1, o);
    }
  });
}

void TDataToGridZRKObjects::GetEditorType(Objekt* Obj, TGWObjectFields Field, TObjEditorType& Editor) {
  TDataToGridIOBase::GetEditorType(Obj, Field, Editor);
  if (!Obj || Field != gw_ofType) return;
  const std::uint8_t t = Obj->objectType();
  // Replaces whatever the base chose for the type field: only types 0 and 2 can be changed, and
  // none at all with tag 8.
  Editor = (t == 0 || t == 2) && FTag != 8 ? oedComboEdit : oedNone;
}

void TDataToGridZRKObjects::PrepareEditor(Objekt* Obj, TGWObjectFields Field) {
  TDataToGridIOBase::PrepareEditor(Obj, Field);
  if (!Obj || Field != gw_ofType) return;
  FEditor = TCellEditor{};
  FillTypeCombo({0, 2});
  // The positions follow the list {0, 2}: type 2 is entry 1, and everything else selects entry 0.
  FEditor.selected = Obj->objectType() == 2 ? 1 : 0;
}

}  // namespace gw
