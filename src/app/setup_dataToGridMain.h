#pragma once
// The base of every grid adapter: it binds one grid to the configuration document,
// owns the grid's popup menu, switches the grid's events on and off as a block, and
// reaches the settings all adapters of one window share.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "setup_Constants.h"
#include "setup_gridView.h"
#include "setup_modelRoutines.h"

namespace gw {

class TGWSetupCData;
class Device;

class TDataToGridCommonSettings {
 public:
  TDataToGridCommonSettings();
  ~TDataToGridCommonSettings();
  TDataToGridCommonSettings(const TDataToGridCommonSettings&) = delete;
  TDataToGridCommonSettings& operator=(const TDataToGridCommonSettings&) = delete;

  bool EditingDisabled() const { return FEditingDisabled; }
  void SetEditingDisabled(bool v) { FEditingDisabled = v; }
  TGWSetupCData* ZXTData() const { return FZXTData; }
  void SetZXTData(TGWSetupCData* v) { FZXTData = v; }
  TClickedCell* ClickedData() const { return FClickedData.get(); }
  TAddrNumberFormat AddrNumberFormat() const { return FAddrNumberFormat; }
  void SetAddrNumberFormat(TAddrNumberFormat v) { FAddrNumberFormat = v; }
  bool ShowNames() const { return FShowNames; }
  void SetShowNames(bool v) { FShowNames = v; }

  // The keyboard as it is now: Ctrl (Shift) down with neither of the other two.
  static bool globalCTRLpressed();
  static bool globalSHIFTpressed();

 private:
  bool FEditingDisabled = false;
  TGWSetupCData* FZXTData = nullptr;
  std::unique_ptr<TClickedCell> FClickedData;
  TAddrNumberFormat FAddrNumberFormat = anf_int;
  bool FShowNames = false;
};

class TDataToGridMain {
 public:
  using TNotifyEvent = std::function<void(TDataToGridMain* Sender)>;

  explicit TDataToGridMain(TGridView* Grid);
  virtual ~TDataToGridMain();
  TDataToGridMain(const TDataToGridMain&) = delete;
  TDataToGridMain& operator=(const TDataToGridMain&) = delete;

  const TNotifyEvent& onGetPopupMenuItems() const { return FonGetPopupMenuItems; }
  void SetonGetPopupMenuItems(TNotifyEvent e) { FonGetPopupMenuItems = std::move(e); }
  TGridPopupMenu* popupMenu() const { return FPopupMenu.get(); }
  TGridView* grid() const { return Fgrid; }
  void Setgrid(TGridView* Value);
  TGWSetupCData* ZXTData() const;
  // A document must be given: its change flag is read.
  void SetZXTData(TGWSetupCData* Doc);
  TDataToGridCommonSettings* com() const { return FComG ? FComG : FCom.get(); }
  void Setcom(TDataToGridCommonSettings* c) { FComG = c; }

  virtual void AddPopupMenuItems() {}
  virtual void HookGridEvents();
  virtual std::string FieldName(std::int32_t /*ACol*/) { return {}; }
  virtual void ClickCell(std::int32_t ARow, std::int32_t ACol);
  virtual void AutoSizeGrid();

  void disableEvents();
  void enableEvents(bool Enable);
  Device* GetDevice(std::int32_t I);
  void PopupMenuPopup();
  TClickedCell* ClickedCell() const { return com()->ClickedData(); }
  // Drops from the clicked cell what the document no longer holds (removed, or gone with a
  // replaced document), so that nothing built from it follows a freed record.
  void CheckClickedCell();
  // What the adapter keeps of the document's records, checked against it: on every grid
  // rebuild (the document's change and reset notifications end in one).
  virtual void CheckKeptRecords() { CheckClickedCell(); }
  std::int32_t MeasureCellWidth(std::int32_t ACol, std::int32_t ARow);
  // "0.######" with the settings' decimal separator; both separators read back.
  static std::string FloatToCellText(double X);
  static double CellTextToFloat(const std::string& Text, double Default);

 private:
  TNotifyEvent FonGetPopupMenuItems;
  std::unique_ptr<TGridPopupMenu> FPopupMenu;
  TGridView* Fgrid = nullptr;
  TGWSetupCData* FZXTData = nullptr;
  std::unique_ptr<TDataToGridCommonSettings> FCom;
  TDataToGridCommonSettings* FComG = nullptr;
};

}  // namespace gw
