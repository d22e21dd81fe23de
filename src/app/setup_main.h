#pragma once
// The main configuration window: it owns the document, its loader/saver and the grid
// adapters, shows ports, objects, formulas, the product's built-in I/O and the "Conf" tab,
// opens and saves files, and asks before losing unsaved changes.
#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "setup_ConfLoaderSaver.h"
#include "setup_MainAccess.h"
#include "setup_dataToGridFormulas.h"
#include "setup_dataToGridPorts.h"
#include "setup_dataToGridObjects.h"

class QAction;
class QLabel;
class QScrollArea;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;

namespace gw {

class Device;
class TGWSetupData;
class TGridPopupMenu;
class TQtGrid;
class TFrame_IO;
class TFrame_QBMio;
class TFrame_SLCio;
class TFrame_ZRKio;

class TMainform_qb5 : public QMainWindow, public TMainAccess {
  Q_OBJECT
 public:
  explicit TMainform_qb5(QWidget* parent = nullptr);
  ~TMainform_qb5() override;

  // ---- What others reach ----
  TMainform_qb5* MainForm() override { return this; }
  TGWSetupData* ZXTData() override { return FZXTData.get(); }
  TConfLoaderSaver* ZXTDataLS() override { return &FZXTDataLS; }
  TLinuxConfFrame* LinuxConfFrame1() override { return FLinuxConfFrame1; }

  // ---- Product and files ----
  const std::string& productCode() const { return FProductCode; }
  // A new configuration of that product (its defaults); false when the code is no
  // valid order code or its defaults do not load.
  bool SetProductCode(const std::string& code);
  // Asks to save pending changes first; false when refused or not opened.
  bool OpenFile(const std::string& fileName, const std::string& defaultCode = {});
  bool SaveFile(const std::string& fileName);
  bool SaveAs();
  bool Save();
  const std::string& fileName() const { return FFileName; }
  // Unsaved changes: Yes saves, No drops them, Cancel keeps the window (false).
  bool CloseQuery();

  // ---- Handlers ----
  void DocumentBeforeDelete(std::int32_t data, std::int32_t index, std::int32_t count, bool& Allow);
  void DocumentDataChanged(std::int32_t data, std::int32_t id1, std::int32_t id2);
  // The document is about to drop every record (an open, a product change).
  void DocumentReset();
  void TemplateSourcesChanged();
  void HandleException(const std::string& message);
  void QB51Click();
  void UpdateWWWButton();
  void UpdateSLButton();
  // Dialogs of the "Common" menu come with their folders; each registers its opener.
  void SetCommonDialog(const std::string& caption, std::function<void()> open);
  // The OPC objects and debug windows register their openers the same way.
  void SetOPCObjectsWindow(std::function<void()> show);
  void SetDebugWindow(std::function<void()> show);
  void SetDeveloperMode(bool on);
  void SetExitOnError(bool on) { FExitOnError = on; }

  // ---- Refresh ----
  void ObjectsToGrids0();
  void UpdateCaption();
  std::string caption() const;
  void SetStatus(const std::string& text);
  std::string statusText() const;

  TDataToGridCommonSettings& com() { return FCom; }
  TDataToGridPorts& portsAdapter() { return *FPorts; }
  TDataToGridObjects& objectsAdapter() { return *FObjects; }
  TDataToGridFormulas& formulasAdapter() { return *FFormulas; }
  TQtGrid* portsGrid() const { return FPortsGrid; }
  TQtGrid* objectsGrid() const { return FObjectsGrid; }
  TQtGrid* formulasGrid() const { return FFormulasGrid; }
  // The built-in I/O page's frame for the product's I/O layout; null when it has none.
  TFrame_IO* ioFrame() const { return FIoFrame; }
  QTabWidget* pages() const { return FPages; }
  QMenu* commonMenu() const { return FCommonMenu; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenus();
  void BuildPages();
  void HookDocument();
  // The unsaved-changes question: false on Cancel (or a failed save); dropped on No.
  bool AskSaveChanges(bool& dropped);
  void ResetFromProduct();
  void FillIoPage(bool colChangeOnly = false);
  // The grids of every page, for closing their editors.
  std::vector<TQtGrid*> AllGrids() const;
  void OpenDialog();
  void PopupItems(TDataToGridMain* adapter);
  void AddDeviceEntries(TGridPopupMenu& m, Device* dev);
  // The grids' editors closed, the reset dialog shown, the choice handed on.
  void AskAndSendReset();

  std::unique_ptr<TGWSetupData> FZXTData;
  TConfLoaderSaver FZXTDataLS;
  TDataToGridCommonSettings FCom;
  std::unique_ptr<TDataToGridPorts> FPorts;
  std::unique_ptr<TDataToGridObjects> FObjects;
  std::unique_ptr<TDataToGridFormulas> FFormulas;
  TQtGrid* FPortsGrid = nullptr;
  TQtGrid* FObjectsGrid = nullptr;
  TQtGrid* FFormulasGrid = nullptr;
  QScrollArea* FIoScroll = nullptr;
  TFrame_QBMio* FFrame_QBMio = nullptr;
  TFrame_SLCio* FFrame_SLCio = nullptr;
  TFrame_ZRKio* FFrame_ZRKio = nullptr;
  TFrame_IO* FIoFrame = nullptr;  // the one shown
  QTabWidget* FPages = nullptr;
  QWidget* FTabPorts = nullptr;
  QWidget* FTabObjects = nullptr;
  QWidget* FTabFormulas = nullptr;
  QWidget* FTabIO = nullptr;
  QWidget* FTabConf = nullptr;
  QMenu* FCommonMenu = nullptr;
  std::map<std::string, QAction*> FCommonEntries;
  QToolButton* FToolButton_WWW = nullptr;
  QToolButton* FToolButton_SL = nullptr;
  QToolButton* FToolButton_Debug = nullptr;
  QToolButton* FToolButton_Reset = nullptr;
  std::function<void()> FShowOPCObjects;
  std::function<void()> FShowDebug;
  QLabel* FStatus = nullptr;
  TLinuxConfFrame* FLinuxConfFrame1 = nullptr;
  std::string FProductCode;
  std::string FFileName;
  std::string FCSVFile;  // the file the CSV notifications are about
  bool FDeveloperMode = false;
  bool FExitOnError = false;
  bool FLoadProblems = false;
};

// The CSV kind a save of doc writes: UTF-8 once its text holds what the ANSI code page cannot
// (it would go out as "?"), else the plain one.
TGW_SaveType CSVSaveTypeFor(TConfLoaderSaver& ls, TGWSetupData& doc);

}  // namespace gw
