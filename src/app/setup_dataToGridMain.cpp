/*
 * Binds one grid to the configuration document through a popup menu, event hooks and a
 * clicked-cell record, and converts numbers to and from cell text. Settings and the clicked cell
 * come from com(), the adapter's own set until a common one is given, so adapters sharing one see
 * the same click. The clicked cell holds plain pointers into the document, so it is checked
 * against the document before the menu entries are built from it. The menu is taken off the grid
 * before it is destroyed.
 */
#include "setup_dataToGridMain.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "AppParamsConfig.h"
#include "setup_data_device.h"
#include "setup_datab_doc.h"
#include "setup_keyState.h"

namespace gw {

namespace {
char DecimalSeparator() {
  const char c = TSettings::Instance().Options().DecimalSeparator();
  return c ? c : '.';
}
}  // namespace

TDataToGridCommonSettings::TDataToGridCommonSettings() : FClickedData(std::make_unique<TClickedCell>()) {}
TDataToGridCommonSettings::~TDataToGridCommonSettings() = default;

bool TDataToGridCommonSettings::globalCTRLpressed() {
  const TKeyState k = LiveKeyState();
  return k.ctrl && !k.shift && !k.alt;
}

bool TDataToGridCommonSettings::globalSHIFTpressed() {
  const TKeyState k = LiveKeyState();
  return k.shift && !k.ctrl && !k.alt;
}

TDataToGridMain::TDataToGridMain(TGridView* Grid) : FCom(std::make_unique<TDataToGridCommonSettings>()) {
  Setgrid(Grid);
}

TDataToGridMain::~TDataToGridMain() {
  // The grid may carry another adapter's menu by now, so the menu is taken off only if it is still
  // this one's.
  if (Fgrid && Fgrid->PopupMenu() == FPopupMenu.get()) Fgrid->SetPopupMenu(nullptr);
}

void TDataToGridMain::Setgrid(TGridView* Value) {
  if (Fgrid && Fgrid->PopupMenu() == FPopupMenu.get()) Fgrid->SetPopupMenu(nullptr);
  Fgrid = Value;
  if (!Value) return;
  // A new menu for each grid bound; the earlier one goes now.
  FPopupMenu = std::make_unique<TGridPopupMenu>();
  FPopupMenu->OnPopup = [this] { PopupMenuPopup(); };
  Value->SetPopupMenu(FPopupMenu.get());
  Value->SetVirtualEdit(true);
}

// A document set on this adapter wins over the one in the common settings.
TGWSetupCData* TDataToGridMain::ZXTData() const { return FZXTData ? FZXTData : com()->ZXTData(); }

void TDataToGridMain::SetZXTData(TGWSetupCData* Doc) {
  FZXTData = Doc;
  CheckKeptRecords();
  PopupMenuPopup();
  if (!Doc->confChanged()) com()->SetShowNames(false);
}

void TDataToGridMain::HookGridEvents() {
  if (Fgrid) Fgrid->events().OnIntelliZoom = [this](std::int32_t) { AutoSizeGrid(); };
}

void TDataToGridMain::ClickCell(std::int32_t ARow, std::int32_t ACol) {
  TClickedCell* c = ClickedCell();
  c->reset();
  c->col = ACol;
  c->row = ARow;
}

void TDataToGridMain::AutoSizeGrid() {
  if (!Fgrid) return;
  Fgrid->AutoSizeRow(0);
  Fgrid->AutoSizeCol(0);
  Fgrid->SetDefaultRowHeight(Fgrid->RowHeights(0));
}

void TDataToGridMain::disableEvents() {
  if (Fgrid) Fgrid->ClearEvents();
}

void TDataToGridMain::enableEvents(bool Enable) {
  if (Enable)
    HookGridEvents();
  else
    disableEvents();
}

Device* TDataToGridMain::GetDevice(std::int32_t I) {
  TGWSetupCData* d = ZXTData();
  TGWSetupBaseData* doc = d ? d->AsBaseData() : nullptr;
  return doc ? doc->GetDev(I) : nullptr;
}

void TDataToGridMain::CheckClickedCell() {
  TClickedCell* c = ClickedCell();
  TGWSetupCData* d = ZXTData();
  const TGWSetupBaseData* doc = d ? d->AsBaseData() : nullptr;
  if (!doc) {
    c->prt = nullptr;
    c->dev = nullptr;
    c->obj = nullptr;
    return;
  }
  // The device is checked first, because the object is then looked up in that device's own list.
  // Without a held device the object is dropped too, and neither pointer is followed.
  if (c->dev && !doc->HoldsDevice(c->dev)) c->dev = nullptr;
  if (c->obj && !(c->dev && c->dev->ObjectList().IndexOf(c->obj) >= 0)) c->obj = nullptr;
  // A device's port is the one it names now; a port cell's port must still be there.
  if (c->dev) c->prt = c->dev->OwnerPortQuiet();
  else if (c->prt && !doc->HoldsPort(c->prt)) c->prt = nullptr;
}

void TDataToGridMain::PopupMenuPopup() {
  if (!FPopupMenu) return;
  CheckClickedCell();
  FPopupMenu->Clear();
  if (FonGetPopupMenuItems) FonGetPopupMenuItems(this);
  AddPopupMenuItems();
}

std::int32_t TDataToGridMain::MeasureCellWidth(std::int32_t ACol, std::int32_t ARow) {
  if (!Fgrid) return 0;
  return Fgrid->CellGraphicWidth(ACol, ARow) + Fgrid->CellTextWidth(ACol, ARow) + 2 * Fgrid->XOffset() +
         2 * Fgrid->GridLineWidth() + 2;
}

std::string TDataToGridMain::FloatToCellText(double X) {
  char buf[64];
  // At most six decimals, no trailing zeros, and no "-0".
  auto r = std::to_chars(buf, buf + sizeof buf, X, std::chars_format::fixed, 6);
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Six decimals always bring a point, which stops the zero trimming: 12.500000 becomes 12.5,
    // and 100.000000 becomes 100 once the point left at the end is removed.
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A tiny negative such as -0.0000001 is printed as -0.000000 and trimmed to -0.
  if (s == "-0") s = "0";
  const char sep = DecimalSeparator();
  for (char& c : s)
    if (c == '.') c = sep;
  return s;
}

double TDataToGridMain::CellTextToFloat(const std::string& Text, double Default) {
  std::string t = Text;
  for (char& c : t)
    if (c == ',' || c == '.') c = '.';
  std::size_t b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
  if (b == std::string::npos) return Default;
  t = t.substr(b, e - b + 1);
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be one finite number: "1.2x" and "1 2" give the default, and so do "inf"
  // and "nan", which from_chars itself accepts.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return Default;
  return v;
}

}  // namespace gw
