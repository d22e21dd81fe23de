/*
 * Builds the main window around one configuration document and moves data between that document,
 * its grids and its files. The constructor makes the menus, then the pages, then hooks the
 * document's events; after that a record change arrives in DocumentDataChanged, which marks the
 * document changed and refills the views concerned. A new or opened configuration instead ends in
 * ResetFromProduct and ObjectsToGrids0, which fit the window to the product and refill everything.
 * The product code set in the document decides which entries, tabs and dialogs are offered. The
 * grid adapters and I/O frames share FCom with its clicked cell, so pointers kept there must be
 * dropped when the document frees its records.
 */
#include "setup_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_file.h"
#include "setup_Constants.h"
#include "setup_FindRef.h"
#include "setup_IntegerRange.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_IPsec_Form.h"
#include "setup_L2TP_Form.h"
#include "setup_NetworkSettings_Form.h"
#include "setup_StaticRouting_Form.h"
#include "setup_VPN_Form.h"
#include "setup_WG_Form.h"
#include "setup_RemoteSyslog.h"
#include "setup_SNMP_Form.h"
#include "setup_TimeSettings.h"
#include "setup_about.h"
#include "setup_comtrade.h"
#include "setup_ioFrames.h"
#include "setup_logConf.h"
#include "setup_modemSettings.h"
#include "setup_sshAuth.h"
#include "setup_configDialogs.h"
#include "setup_data.h"
#include "setup_ipSettings3.h"
#include "setup_objDialogs.h"
#include "setup_portDialogs.h"
#include "setup_portLogging.h"
#include "setup_fileDialogs.h"
#include "setup_formulaHelp.h"
#include "setup_iec61850Dialogs.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_olderSettings.h"
#include "setup_options.h"
#include "setup_setupFeatures.h"
#include "setup_debugTest.h"
#include "setup_slObjForm.h"
#include "setup_templateMaker.h"
#include "setup_templateMenu.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"
#include "setup_saveHistoryData.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// "1..3" for index 0, count 3: the 1-based range in its canonical text.
std::string RangeText(std::int32_t index, std::int32_t count) {
  // For index 4 and count 2 the allowed span is 1 to 6 and the text handed over is "5..6". The
  // upper bound is held at 1 or more, so an empty range at index 0 still gives the range object a
  // valid span.
  TIntegerRange r;
  r.MinMaxAddVal(1, std::max(index + count, 1));
  r.SetrangeString(std::to_string(index + 1) + ".." + std::to_string(index + count));
  return r.rangeString();
}

// The file kinds the window opens and saves, as the file tables name them.
std::string FilterOf(std::initializer_list<TGW_SaveType> types) {
  std::string f;
  for (TGW_SaveType t : types) {
    // The separator goes in only between entries, so the filter does not begin with an empty one.
    if (!f.empty()) f += "|";
    f += std::string(SaveTypeFilters[t]);
  }
  return f;
}

// The extension decides where it names a type; the chosen filter counts only where it does not. A
// name such as "plant" becomes binary with filter index 2 and CSV with any other index.
TGW_SaveType SaveTypeOf(const std::string& name, std::int32_t filterIndex) {
  TGW_SaveType t = TConfLoaderSaver::typeFromExtension(name);
  if (t == gw_fileAny || t == gw_fileNone) t = filterIndex == 2 ? gw_fileBIN : gw_fileCSV;
  return t;
}

// Why the load of a CSV file must be refused: records over the limits or lines no section
// takes would be missing from the document, and its save would lose them. Read into a
// document of its own so that the open one stays as it is.
std::string CSVLoadRefusal(const std::string& name, TGW_SaveType typ, const std::string& code) {
  TGWSetupData doc;
  TConfLoaderSaver ls;
  ls.SetGWSetup(&doc);
  std::vector<std::string> lost;
  std::int32_t dropped = 0;
  // The reader reports skipped input as warnings, which are told apart here by their text: a
  // change to the wording " not read" or " not read (over " in the CSV reader has to be repeated
  // here. Answering 0 lets the trial run on without asking the user anything.
  ls.csv().SetOnCSVNotify([&](TCSVFormat*, std::int32_t t, const std::string& mes1, const std::string&,
                              std::int32_t& ret) {
    ret = 0;
    if (t != csvnWarning || mes1.find(" not read") == std::string::npos) return;
    if (mes1.find(" not read (over ") != std::string::npos) ++dropped;
    lost.push_back(mes1);
  });
  // Set before the load, as OpenFile does, so that the trial reads the file for the same product
  // as the real load will.
  doc.product()->SetCode(code);
  if (!ls.Load(name, typ)) return {};  // the real load reports it
  // Two findings refuse the file: a record dropped over a limit, or a line left unread. Other "
  // not read" warnings are collected for the message but do not refuse by themselves. With one
  // record over a limit the result is that warning's text; with unread lines and no warning it is
  // "lines not read".
  if (dropped == 0 && ls.csv().UnreadLineCount() == 0) return {};
  return lost.empty() ? "lines not read" : JoinStrings(lost, "; ");
}

}  // namespace

// Generates the CSV text in memory and picks ANSI if each character fits that code page, UTF-8
// otherwise. The document passed must be the one the loader is set to, since the history row is
// added to the document while the text is generated through the loader.
TGW_SaveType CSVSaveTypeFor(TConfLoaderSaver& ls, TGWSetupData& doc) {
  // Tried with the history row the save adds, which is taken out again.
  TCSVFileFormat& f = ls.csv();
  // A copy of the history rows as they were; it is put back below, so the trial row does not stay
  // in the document and the real save adds its own.
  TFileSaveHistoryData rows;
  rows.CopyData(*doc.saveHistory);
  TSaveBracket bracket(doc);
  doc.saveHistory->Setftyp(gw_fileCSV);
  doc.saveHistory->AddNew();
  f.SetEncoding(TEncoding::ANSI());
  f.generateCSV(false, f.minver());
  // The generated lines are already held by the CSV object, so restoring the history here does not
  // change what is tested next.
  doc.saveHistory->CopyData(rows);
  // FirstUnencodable gives the first character the code page lacks; an empty answer means that the
  // whole text fits.
  return TEncoding::ANSI().FirstUnencodable(JoinStrings(f.CSVStringList(), "\r\n")).empty() ? gw_fileCSV
                                                                                             : gw_fileCSV_UTF8;
}

TMainform_qb5::TMainform_qb5(QWidget* parent)
    : QMainWindow(parent), FZXTData(std::make_unique<TGWSetupData>()) {
  setObjectName("Mainform_qb5");
  // Closing the main window goes back to the launcher; the launcher ends the run.
  setAttribute(Qt::WA_QuitOnClose, false);
  FCom.SetAddrNumberFormat(anf_int);
  // FCom and the loader each get a plain pointer to the document that FZXTData owns. FCom is set
  // up before BuildPages because the frames and adapters receive its address there.
  FCom.SetZXTData(FZXTData.get());
  FZXTDataLS.SetGWSetup(FZXTData.get());
  // The order matters: the pages' tab handler updates tool buttons made with the menus, and the
  // document's events write to grids made with the pages. The SetCommonDialog calls further down
  // need the Common menu, and SetOPCObjectsWindow reads both the pages and the tool bar.
  BuildMenus();
  BuildPages();
  HookDocument();
  FZXTDataLS.bin().SetOnError([this](const std::string& mes, const std::string& title, std::int32_t& ret) {
    ret = 0;
    ShowMessage(mes, title, mtError);
    SetStatus(title + " " + mes);
  });
  auto& csv = FZXTDataLS.csv();
  // Messages of a CSV reading are gathered in the problems form instead of interrupting the load.
  // A question is not put to the user either: it is listed as a warning and answered with 0.
  // Errors, warnings and questions set FLoadProblems; information does not.
  csv.SetOnCSVNotify([this](TCSVFormat*, std::int32_t typ, const std::string& mes1, const std::string&,
                            std::int32_t& ret) {
    ret = 0;
    TconfLoadErrorForm* f = GetConfLoadErrorForm();
    if (typ == csvnError) {
      FLoadProblems = true;
      f->AddError(mes1);
    } else if (typ == csvnWarning || typ == csvnQuestion) {
      FLoadProblems = true;
      f->AddWarning(mes1);
    } else if (typ == csvnInfo) {
      f->AddInfo(mes1);
    }
  });
  // The handler holds this window's address, so the destructor replaces it with an empty one.
  SetExceptionHandler([this](const std::string& m) { HandleException(m); });
  ObjectCellDialogs().FindByAddress = [](const std::string& text) {
    TFindRefForm* f = GetFindRefForm();
    f->SetfindAddr(text);
    ShowModeless(*f);
  };
  RegisterMainAccess(this);
  SetOPCObjectsWindow([] { ShowModeless(*GetFStreetLightObjForm()); });
  // The loader is handed over on each opening, before the window shows, so the test form works on
  // this window's document.
  SetDebugWindow([this] {
    GetForm_DebugTest()->SetZXTDataLSObj(&FZXTDataLS);
    ShowModeless(*GetForm_DebugTest());
  });
  // The caption doubles as the key under which QB51Click looks up its visibility rule. A caption
  // spelled differently there would leave the entry visible for all products; "Options" has no
  // rule and so stays visible.
  SetCommonDialog("Options", [] { ShowModal(*GetOptionsForm()); });
  SetCommonDialog("Setup Features", [] { OpenSetupFeatures(); });
  SetCommonDialog("PriSec", [] { OpenPriSec(); });
  SetCommonDialog("OpenVPN", [] { ShowModal(*GetForm_VPN()); });
  SetCommonDialog("WireGuard", [] { ShowModal(*GetForm_WG()); });
  SetCommonDialog("L2TP", [] { ShowModal(*GetForm_L2TP()); });
  SetCommonDialog("IPsec", [] { ShowModal(*GetForm_IPsecSS()); });
  // Products without the newer modem and time settings get the older dialogs from the same entries.
  SetCommonDialog("Modem Settings", [this] {
    if (FZXTData->product()->bsetupGroup_GPRSModem())
      ShowModal(*GetForm_QBM_Modem_Settings());
    else
      OpenModemSettings();
  });
  SetCommonDialog("Comtrade", [] { ShowModal(*GetForm_Comtrade()); });
  SetCommonDialog("Time settings", [this] {
    if (FZXTData->product()->bsetupGroup_newTimeSettings())
      ShowModal(*GetForm_Time_Settings());
    else
      OpenOlderTimeSettings();
  });
  SetCommonDialog("Timing settings", [] { ShowModal(*GetClockTimezone_Settings()); });
  SetCommonDialog("SNMP", [] { ShowModal(*GetFormSNMP()); });
  RegisterObjectCellDialogs(ObjectCellDialogs());
  ObjectCellDialogs().EditFormula = [](ObjektFrm& f) { return EditFormula(f); };
  TDataToGridPorts::TPortDialogs& portDialogs = TDataToGridPorts::Dialogs();
  // The product is asked at the time of the click, not when the window is built, so after an order
  // code change the same cell opens the dialog that suits the new product.
  portDialogs.EditIPSettings = [this](Port& p) {
    return FZXTData->product()->bsetupGroup_newTCPIP() ? EditPortIPSettings3(*FZXTData, p)
                                                       : EditPortIPSettings(*FZXTData, p);
  };
  portDialogs.EditSMS = [this](Port& p) { return EditPortSMS(*FZXTData, p); };
  portDialogs.EditChatFile = [this](Port& p) { return EditPortChatFile(*FZXTData, p); };
  portDialogs.EditPortLogging = [](Port& p) {
    // EditPortLogging's outcome is read from the port itself: the mode is noted before and
    // compared afterwards. Closing the dialog with the mode it had therefore reports no change to
    // the grid.
    const auto before = p.loggingMode;
    EditPortLogging(p);
    return p.loggingMode != before;
  };
  SetCommonDialog("Static Routing", [] { ShowModal(*GetForm_StaticRouting()); });
  SetCommonDialog("Load ICD/SCD", [this] {
    // The grids are refilled only after the dialog was accepted; a cancelled load leaves them
    // alone.
    if (ShowModal(*GetForm_iec61850Load()) == QDialog::Accepted) ObjectsToGrids0();
  });
  // A null device stands for the comparison of all devices; the entry in a device's popup menu
  // passes that device instead.
  SetCommonDialog("Compare All devices with ICD/SCD", [] { OpenCompare61850(nullptr); });
  resize(1100, 700);
  UpdateCaption();
}

// Takes back the callbacks the constructor gave out while the members they use still exist. The
// document and the adapters are members and go first; the grids and frames are child widgets,
// deleted later by the base class.
TMainform_qb5::~TMainform_qb5() {
  UnregisterMainAccess(this);
  SetExceptionHandler({});
  for (TDataToGridMain* a : std::initializer_list<TDataToGridMain*>{FPorts.get(), FObjects.get(), FFormulas.get()})
    if (a) a->disableEvents();
  // The frames outlive the document (they go with the widgets): no grid event may reach it.
  for (TFrame_IO* f : std::initializer_list<TFrame_IO*>{FFrame_QBMio, FFrame_SLCio, FFrame_ZRKio})
    if (f) f->disableEvents();
  // The document's own destruction follows. With its callbacks emptied it cannot ask for
  // confirmation or refill grids of a window that is being taken down.
  if (FZXTData) {
    FZXTData->SetOnBeforeDelete({});
    FZXTData->SetOnDataChanged({});
    FZXTData->SetonConfChange({});
    FZXTData->SetOnResetData({});
  }
}

// Makes the menus, the tool bar and the status line. Runs before the pages exist, so the handlers
// here may reach grids and adapters only when they are triggered, not while they are being
// connected.
void TMainform_qb5::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("File1");
  QAction* open = file->addAction("&Open...", this, GuardSlot([this] { OpenDialog(); }));
  open->setObjectName("Open1");
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction("&Save", this, GuardSlot([this] { Save(); }));
  save->setObjectName("Save1");
  save->setShortcut(QKeySequence::Save);
  QAction* saveAs = file->addAction("Save &As...", this, GuardSlot([this] { SaveAs(); }));
  saveAs->setObjectName("SaveAs1");
  file->addSeparator();
  // Exit closes this window rather than the program: closeEvent asks about unsaved changes first,
  // and a refusal keeps the window open.
  file->addAction("E&xit", this, &QWidget::close)->setObjectName("Exit1");

  FCommonMenu = menuBar()->addMenu("&Common");
  FCommonMenu->setObjectName("QB51");
  // The rules are applied again at each opening because one of them depends on the devices
  // present, which can change without a change of product.
  connect(FCommonMenu, &QMenu::aboutToShow, this, GuardSlot([this] { QB51Click(); }));
  // An empty menu is not shown; SetCommonDialog brings it up with its first entry.
  FCommonMenu->menuAction()->setVisible(false);

  // The configuration dialogs: devices, objects and the port groups.
  QMenu* conf = menuBar()->addMenu("&Configuration");
  conf->setObjectName("Configuration1");
  // FObjects is created later, in BuildPages. The lambda looks it up when an entry is clicked, so
  // copying its value at this point would give a null pointer.
  auto clicked = [this]() -> const TClickedCell& { return *FObjects->ClickedCell(); };
  // The dialogs are preset to the clicked device, but only if an object was clicked as well; in
  // other cases they start at index 0, the first device. The object index below follows the same
  // rule.
  auto devIndex = [this, clicked] {
    return clicked().dev && clicked().obj ? FZXTData->DeviceList->IndexOf(clicked().dev) : 0;
  };
  auto objIndex = [this, clicked] {
    return clicked().dev && clicked().obj ? clicked().dev->ObjectList().IndexOf(clicked().obj) : 0;
  };
  conf->addAction("Add Devices", this, GuardSlot([] { OpenAddDevices(); }))->setObjectName("AddDevices1");
  conf->addAction("Remove Devices", this, GuardSlot([devIndex] { OpenRemoveDevices(devIndex()); }))
      ->setObjectName("RemoveDevices1");
  conf->addAction("Add Objects", this, GuardSlot([devIndex, objIndex] {
                    OpenAddObjects(devIndex(), objIndex());
                  }))
      ->setObjectName("AddObjects1");
  conf->addAction("Remove Objects", this, GuardSlot([devIndex, objIndex] {
                    OpenRemoveObjects(devIndex(), objIndex());
                  }))
      ->setObjectName("RemoveObjects1");
  conf->addSeparator();
  conf->addAction("Redundant Connections", this, GuardSlot([this] { EditRedundantConnections(*FZXTData); }))
      ->setObjectName("RedundantConnections1");
  QAction* direct = conf->addAction("Direct IEC-101 to IEC-104 Translation", this,
                                    GuardSlot([this] { EditDirectTranslation(*FZXTData); }));
  direct->setObjectName("DirectTranslation1");
  conf->addAction("Transparent Connections", this, GuardSlot([this] { EditTransparent(*FZXTData); }))
      ->setObjectName("TransparentConnections1");
  connect(conf, &QMenu::aboutToShow, this, GuardSlot([this, direct] { direct->setVisible(HasDirectTranslation(*FZXTData)); }));
  // The settings of products without the newer Linux settings dialogs, and the reset.
  conf->addSeparator();
  // The entry keeps its name for both kinds of product; which dialog opens is settled at the
  // click.
  QAction* tcpIp = conf->addAction("Tcp/Ip Settings", this, GuardSlot([this] {
    if (FZXTData->product()->bsetupGroup_newTCPIP()) ShowModal(*GetNetworkSettingsForm());
    else OpenTcpIpSettings();
  }));
  tcpIp->setObjectName("TcpIpSettings1");
  tcpIp->setToolTip("Edit Tcp/Ip Settings");
  QAction* analog = conf->addAction("Analog Groups", this, GuardSlot([] { OpenIntervalGroups(); }));
  analog->setObjectName("AnalogGroups1");
  QAction* sendReset = conf->addAction("Send Reset", this, GuardSlot([this] { AskAndSendReset(); }));
  sendReset->setObjectName("SendReset1");
  // Visibility is worked out when the menu opens, since the product may have changed since the
  // last time. Send Reset follows the same product setting as the tool bar's Reset button in
  // ResetFromProduct.
  connect(conf, &QMenu::aboutToShow, this, GuardSlot([this, analog, sendReset] {
            const TProductConfSettings* p = FZXTData->product();
            const TForm_SetupVer k = p->baseForm();
            analog->setVisible(k == svQB5);
            sendReset->setVisible(p->bsetupGroup_COM());
          }));

  QMenu* orderCode = menuBar()->addMenu("&Order Code");
  orderCode->setObjectName("OrderCode1");
  orderCode->addAction("Convert to ..", this, GuardSlot([this] {
              // The conditions run from left to right, so an abandoned dialog or an unchanged code
              // ends here without a question. CloseQuery has to come before SetProductCode: a save
              // chosen there must still write the old product's configuration.
              const std::string code = AskOrderCode(FProductCode);
              // The new product starts from its defaults: unsaved work is offered for saving first.
              if (!code.empty() && code != FProductCode && CloseQuery()) SetProductCode(code);
            }))
      ->setObjectName("ConvertTo1");

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("Help1");
  help->addAction("Tips", this, GuardSlot([] { ShowModeless(*GetHelpForm()); }))->setObjectName("Tips1");
  help->addAction("About", this, GuardSlot([] { ShowModal(*GetAboutBox()); }))->setObjectName("About1");

  QToolBar* tb = addToolBar("Tools");
  tb->setObjectName("ToolBar1");
  tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tb->setMovable(false);
  tb->addAction(open);
  tb->addAction(save);
  // "Add": the device templates, the menu rebuilt each time it opens.
  auto* addButton = new QToolButton(tb);
  addButton->setObjectName("ToolButton_Add");
  addButton->setText("Add");
  addButton->setPopupMode(QToolButton::InstantPopup);
  // The menu starts empty and is filled in aboutToShow, which Qt emits before the menu is
  // displayed, so the templates offered match the document of that moment.
  auto* templates = new QMenu(addButton);
  templates->setObjectName("PopupMenu_Templates");
  connect(templates, &QMenu::aboutToShow, this, GuardSlot([this, templates] { FillTemplateMenu(*templates, *FZXTData); }));
  addButton->setMenu(templates);
  tb->addWidget(addButton)->setObjectName("AddTemplates1");
  FToolButton_WWW = new QToolButton(tb);
  FToolButton_WWW->setObjectName("ToolButton_WWW");
  FToolButton_WWW->setText("WWW");
  FToolButton_SL = new QToolButton(tb);
  FToolButton_SL->setObjectName("ToolButton_SL");
  FToolButton_SL->setText("OPC variables");
  // The callback is looked up on each click, so a window registered after the button was made is
  // still found.
  connect(FToolButton_SL, &QToolButton::clicked, this, GuardSlot([this] {
            if (FShowOPCObjects) FShowOPCObjects();
          }));
  FToolButton_Debug = new QToolButton(tb);
  FToolButton_Debug->setObjectName("ToolButton_Debug");
  FToolButton_Debug->setText("Debug");
  connect(FToolButton_Debug, &QToolButton::clicked, this, GuardSlot([this] {
            for (TQtGrid* g : AllGrids()) g->HideInplaceEdit();
            if (FShowDebug) FShowDebug();
          }));
  // Tool bars hide a widget through its action.
  tb->addWidget(FToolButton_WWW)->setObjectName("Action_WWW");
  tb->addWidget(FToolButton_SL)->setObjectName("Action_SL");
  tb->addWidget(FToolButton_Debug)->setObjectName("Action_Debug");
  // Hides the tool bar entries whose name begins with "Action_" until the product, page or
  // developer mode calls for them; "AddTemplates1" lacks the prefix and stays visible. The update
  // methods find their entry by these names, so renaming one here means renaming it there.
  for (QAction* a : tb->actions())
    if (a->objectName().startsWith("Action_")) a->setVisible(false);

  FToolButton_Reset = new QToolButton(tb);
  FToolButton_Reset->setObjectName("ToolButton_Reset");
  FToolButton_Reset->setText("Reset");
  FToolButton_Reset->setToolTip("Send reset to device");
  connect(FToolButton_Reset, &QToolButton::clicked, this, GuardSlot([this] { AskAndSendReset(); }));
  QAction* resetAction = tb->addWidget(FToolButton_Reset);
  resetAction->setObjectName("Action_Reset");
  // Hidden on its own, because this entry is added after the loop above has run. ResetFromProduct
  // shows it for products with the matching setting.
  resetAction->setVisible(false);

  FStatus = new QLabel(this);
  FStatus->setObjectName("StatusBar1");
  statusBar()->addWidget(FStatus, 1);
}

// Creates the tabs, the grids on them and the adapters that fill the grids. The tab handler is
// connected last: a QTabWidget reports a current page as soon as its first tab is added, when the
// adapters it would use do not exist yet.
void TMainform_qb5::BuildPages() {
  FPages = new QTabWidget(this);
  FPages->setObjectName("PageControl1");
  setCentralWidget(FPages);
  // Adds one tab with a vertical layout. With a grid address it also creates the grid and stores
  // it there; with null the page stays empty and the caller adds its own content through the
  // page's layout.
  auto page = [this](const char* name, const char* caption, TQtGrid** grid) {
    auto* w = new QWidget(FPages);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(2, 2, 2, 2);
    if (grid) {
      *grid = new TQtGrid(w);
      l->addWidget(*grid);
    }
    FPages->addTab(w, caption);
    return w;
  };
  FTabPorts = page("TabSheet_Ports", "Ports", &FPortsGrid);
  FPortsGrid->setObjectName("AdvStringGrid_Ports");
  FTabObjects = page("TabSheet_Objects", "Objects", &FObjectsGrid);
  FObjectsGrid->setObjectName("AdvStringGrid_Objects");
  FTabFormulas = page("TabSheet_Formulas", "Formulas", &FFormulasGrid);
  FFormulasGrid->setObjectName("AdvStringGrid_Formulas");
  FTabIO = page("TabSheet_IO", "Built-in I/O", nullptr);
  // The frames stack their grids at full height: the page scrolls.
  FIoScroll = new QScrollArea(FTabIO);
  FIoScroll->setObjectName("ScrollBox_IO");
  FIoScroll->setWidgetResizable(true);
  FIoScroll->setFrameShape(QFrame::NoFrame);
  auto* ioBox = new QWidget(FIoScroll);
  auto* ioLayout = new QVBoxLayout(ioBox);
  ioLayout->setContentsMargins(0, 0, 0, 0);
  // The three frames are built once and kept hidden. FillIoPage later shows the one that fits the
  // product, or none.
  FFrame_QBMio = new TFrame_QBMio(ioBox);
  FFrame_SLCio = new TFrame_SLCio(ioBox);
  FFrame_ZRKio = new TFrame_ZRKio(ioBox);
  for (TFrame_IO* f : std::initializer_list<TFrame_IO*>{FFrame_QBMio, FFrame_SLCio, FFrame_ZRKio}) {
    f->hide();
    f->Setcom(&FCom);
    ioLayout->addWidget(f);
  }
  // Takes up the spare height, so that the visible frame stays at the top of the page.
  ioLayout->addStretch(1);
  FIoScroll->setWidget(ioBox);
  FTabIO->layout()->addWidget(FIoScroll);
  FTabConf = page("TabSheet_Conf", "Conf", nullptr);
  FLinuxConfFrame1 = new TLinuxConfFrame(FTabConf);
  FLinuxConfFrame1->setObjectName("LinuxConfFrame1");
  FTabConf->layout()->addWidget(FLinuxConfFrame1);
  // The frame asks for the settings through a function instead of keeping a pointer, and it gets
  // null if there is no document.
  FLinuxConfFrame1->SetLinuxConfSource([this]() -> TLinuxConf* { return FZXTData ? &FZXTData->LinuxConf() : nullptr; });
  // Marks the document as changed, so that edits made in this frame also lead to the
  // unsaved-changes question.
  FLinuxConfFrame1->SetConfChange([this] {
    if (FZXTData) FZXTData->confChange(true);
  });
  FLinuxConfFrame1->SetHasPySource([this] { return FZXTData && FZXTData->hasPy(); });
  // The frame reports from focus and mouse events: the box opens once the event is done.
  FLinuxConfFrame1->SetMessageSink([](const std::string& caption, const std::string& text) {
    // The strings are captured by copy because the references have expired by the time the timer
    // fires. The caption also picks the icon: "Error" gives the error box, any other text the
    // warning box.
    QTimer::singleShot(0, [caption, text] { ShowMessage(text, caption, caption == "Error" ? mtError : mtWarning); });
  });
  FLinuxConfFrame1->SetModalRunner([](QDialog* d) { return ShowModal(*d); });
  // The frame receives getters instead of form pointers, so a form is fetched at the moment it is
  // asked for.
  TLinuxConfFrameForms linuxForms;
  linuxForms.GetForm_VPN = [] { return static_cast<QDialog*>(GetForm_VPN()); };
  linuxForms.GetForm_L2TP = [] { return static_cast<QDialog*>(GetForm_L2TP()); };
  linuxForms.GetForm_QBM_Modem_Settings = [] { return static_cast<QDialog*>(GetForm_QBM_Modem_Settings()); };
  linuxForms.GetLogConfForm = [] { return static_cast<QDialog*>(GetLogConfForm()); };
  linuxForms.GetSSHAuthForm = [] { return static_cast<QDialog*>(GetSSHAuthForm()); };
  linuxForms.GetForm_Time_Settings = [] { return static_cast<QDialog*>(GetForm_Time_Settings()); };
  linuxForms.GetFormSNMP = [] { return static_cast<QDialog*>(GetFormSNMP()); };
  linuxForms.GetRemoteSyslogForm = [] { return static_cast<QDialog*>(GetRemoteSyslogForm()); };
  linuxForms.GetNetworkSettingsForm = [] { return static_cast<QDialog*>(GetNetworkSettingsForm()); };
  FLinuxConfFrame1->SetForms(linuxForms);

  // The adapters belong to this window's members, while the grids they point to belong to the
  // pages. Members are destroyed before the base class deletes the child widgets, so an adapter
  // does not outlive its grid.
  FPorts = std::make_unique<TDataToGridPorts>(FPortsGrid);
  FPorts->SetOnUpdtateWWW([this](TDataToGridMain*) { UpdateWWWButton(); });
  FObjects = std::make_unique<TDataToGridObjects>(FObjectsGrid);
  FFormulas = std::make_unique<TDataToGridFormulas>(FFormulasGrid);
  for (TDataToGridMain* a : std::initializer_list<TDataToGridMain*>{FPorts.get(), FObjects.get(), FFormulas.get()})
    a->Setcom(&FCom);
  for (TDataToGridMain* a : std::initializer_list<TDataToGridMain*>{FPorts.get(), FObjects.get(), FFormulas.get()})
    a->SetonGetPopupMenuItems([this](TDataToGridMain* s) { PopupItems(s); });

  // Refreshes what depends on the page just entered: the OPC button, the Conf frame, an outdated
  // object grid, or the I/O columns. FillIoPage is told that only columns may have changed, which
  // lets it keep the rows of the other frames.
  connect(FPages, &QTabWidget::currentChanged, this, GuardSlot([this](int) {
            UpdateSLButton();
            if (FPages->currentWidget() == FTabConf) FLinuxConfFrame1->init();
            // Changes made without the document's event (silent adds) are caught up here.
            if (FPages->currentWidget() == FTabObjects && FObjects->needsUpdate()) FObjects->dataToGrid(FZXTData.get());
            // The OPC column follows the document's ability to save OPC settings.
            if (FPages->currentWidget() == FTabIO) FillIoPage(true);
          }));
}

// Called by an adapter while its popup menu is being put together; without a menu there is nothing
// to add. The entries common to the grids come first, then those of the grid that was clicked.
void TMainform_qb5::PopupItems(TDataToGridMain* adapter) {
  TGridPopupMenu* m = adapter->popupMenu();
  if (!m) return;
  m->Add("Refresh", [this] { ObjectsToGrids0(); });
  if (adapter == FObjects.get() && FObjects->objectExpandCollapseEnabled()) {
    m->Add("Expand All", [this] { FObjects->ExpandAll(); });
    m->Add("Collapse All", [this] { FObjects->ContractAll(); });
  }
  m->Add("-");
  // A reference to the shared clicked cell, which the next click changes. The entries below
  // therefore capture the index or record pointer by value, so an entry acts on the cell for which
  // the menu was opened.
  const TClickedCell& c = *adapter->ClickedCell();
  if (adapter == FPorts.get()) {
    // Without a clicked port the dialog starts at index 0. A formula is treated the same way
    // below.
    const std::int32_t prt = c.prt ? FZXTData->PortList->IndexOf(c.prt) : 0;
    m->Add("Add Ports", [] { OpenAddPorts(); });
    m->Add("Remove Ports", [prt] { OpenRemovePorts(prt); });
    // Port templates are offered only for a port whose protocol() is 0.
    if (c.prt && c.prt->protocol() == 0)
      m->Add("Create Template", [p = c.prt] {
        // The source is set before the window shows, so its first display is already about this
        // port. The template maker stays open afterwards and keeps the pointer, which is why
        // DocumentReset tells it to forget its sources.
        GetForm_TemplateMaker()->Setprt(p);
        ShowModeless(*GetForm_TemplateMaker());
      });
  } else if (adapter == FFormulas.get()) {
    const std::int32_t frm = c.obj ? FZXTData->FormulaDev()->ObjectList().IndexOf(c.obj) : 0;
    m->Add("Add Formulas", [frm] { OpenAddFormulas(frm); });
    m->Add("Remove Formulas", [frm] { OpenRemoveFormulas(frm); });
  } else if (adapter == FObjects.get()) {
    FObjects->AddForbPortMenu(*m);
    if (c.dev)
      m->Add("Create Template", [d = c.dev] {
        GetForm_TemplateMaker()->Setdev(d);
        ShowModeless(*GetForm_TemplateMaker());
      });
    if (c.dev) AddDeviceEntries(*m, c.dev);
  }
}

// The device's own settings windows, named as the device's cells are.
void TMainform_qb5::AddDeviceEntries(TGridPopupMenu& m, Device* dev) {
  const std::uint8_t proto = dev->GetProtocol();
  if (proto == 13 && FZXTData->product()->bsetupGroup_61850()) {
    m.Add("Load XML", [this, dev] {
      const std::int32_t before = dev->objectCount();
      // The pick may replace the device's objects: the grids follow.
      if (EditIEDPick(*dev) && dev->objectCount() != before) ObjectsToGrids0();
    });
    m.Add("BRCB Conf/ DNP Scan periods", [this, dev] {
      if (EditBRCB(*dev)) FObjects->grid()->Repaint();
    });
    m.Add("Compare with ICD/SCD", [dev] { OpenCompare61850(dev); });
  } else if (proto == 5) {
    m.Add("BRCB Conf/ DNP Scan periods", [this, dev] { EditDevicePeriodsDNP(*FZXTData, *dev); });
  }
}

// Connects the document to the window. The callbacks capture this window and leave the sender
// unused, as there is one document; the destructor empties the same four again.
void TMainform_qb5::HookDocument() {
  TGWSetupData* d = FZXTData.get();
  d->SetOnBeforeDelete([this](TGWSetupBaseData*, std::int32_t data, std::int32_t index, std::int32_t count,
                              bool& Allow) { DocumentBeforeDelete(data, index, count, Allow); });
  d->SetOnDataChanged([this](TGWSetupBaseData*, std::int32_t data, std::int32_t id1, std::int32_t id2) {
    DocumentDataChanged(data, id1, id2);
  });
  d->SetonConfChange([this](TGWSetupCData*) { UpdateCaption(); });
  d->SetOnResetData([this](TGWSetupCData*) { DocumentReset(); });
}

void TMainform_qb5::DocumentReset() {
  // What the grids and the template maker kept of the records would point into freed memory
  // (or, at the same address, at a record of the next configuration).
  FCom.ClickedData()->reset();
  for (TDataToGridMainObj* a : std::initializer_list<TDataToGridMainObj*>{FObjects.get(), FFormulas.get()})
    a->DropCopyMark();
  for (TFrame_IO* f : std::initializer_list<TFrame_IO*>{FFrame_QBMio, FFrame_SLCio, FFrame_ZRKio})
    if (f) f->DropCopyMarks();
  // There may be no template maker at all, in which case the getter gives null and nothing has to
  // be forgotten.
  if (TForm_TemplateMaker* t = Form_TemplateMakerIfAny()) t->ForgetSources();
}

// Answers through Allow. An empty count is refused without a question and formulas are allowed
// without one. For a kind not listed, Allow keeps the value the caller gave it. Ports and devices
// are named by range, so index 2 with count 3 asks about ports 3..5, while objects are named by
// their number.
void TMainform_qb5::DocumentBeforeDelete(std::int32_t data, std::int32_t index, std::int32_t count, bool& Allow) {
  if (count <= 0) {
    Allow = false;
    return;
  }
  std::string text, title;
  const std::string range = RangeText(index, count);
  switch (data) {
    case dkPorts:
      text = count == 1 ? "Port " + range + " is about to be deleted. Are you sure?"
                        : "Ports " + range + " are about to be deleted. Are you sure?";
      title = "About to delete ports";
      break;
    case dkDevices:
      text = count == 1 ? "Device " + range + " and all it's objects are about to be deleted. Are you sure?"
                        : "Devices " + range + " and all their objects are about to be deleted. Are you sure?";
      title = "About to delete devices";
      break;
    case dkObjects:
      text = "About to erase " + std::to_string(count) + (count == 1 ? " Object. Are You Sure?" : " Objects. Are You Sure?");
      title = "Erasing Objects";
      break;
    case dkFormulas:
      Allow = true;
      return;
    default:
      return;
  }
  // The preselected button is No, so pressing Enter by habit does not delete anything; any answer
  // but Yes refuses.
  Allow = Confirm(text, title, mtWarning, mbYesNo, mbNo) == mbYes;
}

// Refills the views that show the changed kind of record; dkAll stands for all kinds. The change
// is marked first, so the caption set at the end already carries the asterisk. SetProductCode and
// OpenFile call confSaved after loading, so marks set during a load do not count as edits.
void TMainform_qb5::DocumentDataChanged(std::int32_t data, std::int32_t id1, std::int32_t /*id2*/) {
  FZXTData->confChange(true);
  // The OPC objects window's rows name objects by their place: added or removed devices,
  // objects and formulas move them.
  if (data == dkAll || data == dkDevices || data == dkObjects || data == dkFormulas)
    if (TFStreetLightObjForm* opc = FStreetLightObjFormIfAny()) opc->synchronizeWithRegularObjects();
  if (data == dkAll || data == dkPorts) {
    if (data == dkPorts) FLinuxConfFrame1->fromLinuxConf();
    FPorts->dataToGrid(FZXTData.get());
    // The grid is filled before the item is shown, because a newly added port has no row until
    // then. The formulas below keep the same order.
    if (data == dkPorts) FPorts->ShowItem(id1);
  }
  if (data == dkAll || data == dkDevices || data == dkObjects) FObjects->dataToGrid(FZXTData.get());
  if (data == dkAll || data == dkFormulas) {
    FFormulas->dataToGrid(FZXTData.get());
    if (data == dkFormulas) FFormulas->ShowItem(id1);
  }
  if (data == dkAll) FillIoPage();
  // The maker takes its templates from ports and devices, so changes to objects or formulas alone
  // do not refresh it.
  if (data == dkAll || data == dkPorts || data == dkDevices) TemplateSourcesChanged();
  UpdateWWWButton();
  UpdateCaption();
  SetStatus(std::to_string(FZXTData->PortCount()) + " ports, " + std::to_string(FZXTData->DeviceCount()) +
            " devices, " + std::to_string(FZXTData->FormulaCount()) + " formulas");
}

// The template maker stays open beside the window: its lists follow the configuration.
void TMainform_qb5::TemplateSourcesChanged() {
  if (TForm_TemplateMaker* t = Form_TemplateMakerIfAny(); t && t->isVisible()) t->SourcesChanged();
}

// Shows the message in the status line and normally lets the run go on. With FExitOnError set it
// tries to close the window, which goes through the unsaved-changes question, and ends the program
// with code 1 once the close succeeded.
void TMainform_qb5::HandleException(const std::string& message) {
  SetStatus("ERROR " + message);
  // A close refused at the unsaved-changes question keeps the run going.
  if (FExitOnError && close()) QApplication::exit(1);
}

// Adds an entry to the Common menu or gives an existing one a new action. The caption identifies
// the entry, so a second call with the same caption does not add a second line to the menu.
void TMainform_qb5::SetCommonDialog(const std::string& caption, std::function<void()> open) {
  // A reference into the map: an unknown caption creates a null slot, and the assignment below
  // stores the new action directly in it.
  QAction*& a = FCommonEntries[caption];
  if (!a) a = FCommonMenu->addAction(Q(caption));
  // Without this a caption registered twice would open both its old and its new window on one
  // click.
  a->disconnect();
  connect(a, &QAction::triggered, this, GuardSlot([open] { open(); }));
  FCommonMenu->menuAction()->setVisible(true);
  // Applies the product rules at once, so an entry the current product lacks does not show up just
  // because it was registered.
  QB51Click();
}

// Shows or hides the registered entries by what the product and device kind offer. It is safe to
// call before the entries exist, since a rule without an entry is skipped.
void TMainform_qb5::QB51Click() {
  const TProductConfSettings* p = FZXTData->product();
  const TForm_SetupVer kind = FZXTData->gwVersion2();
  // The modem entry depends on the device kind alone. Whether the product has the newer modem
  // dialog is decided at the click, so the entry is shown in both cases.
  const bool modemKind = kind == svQB5 || kind == svQBMC || kind == svQBM || kind == svVUV || kind == svHLG;
  // The table pairs each caption with its condition. For a product with 61850 support but no such
  // device in the document, "Load ICD/SCD" is shown while "Compare All devices with ICD/SCD" stays
  // hidden until a device is added.
  const std::pair<const char*, bool> rules[] = {
      {"OpenVPN", p->bsetupGroup_OpenVPN()},
      {"L2TP", p->bsetupGroup_L2TP()},
      {"IPsec", p->bsetupGroup_IPsec()},
      {"WireGuard", true},
      {"Static Routing", p->bsetupGroup_newLinuxConf()},
      {"Setup Features", p->bsetupGroup_XML()},
      {"PriSec", p->bsetupGroup_PriSec()},
      {"Modem Settings", modemKind},
      {"Comtrade", p->bsetupGroup_61850() && p->v4()},
      {"Time settings", true},
      {"Timing settings", p->bsetupGroup_Timezone()},
      {"SNMP", p->bsetupGroup_newLinuxConf()},
      {"Load ICD/SCD", p->bsetupGroup_61850()},
      {"Compare All devices with ICD/SCD", p->bsetupGroup_61850() && Has61850Device(*FZXTData)},
  };
  // Looks up with find, because the map's index operator would insert a null action for a caption
  // that was not registered.
  for (const auto& [caption, visible] : rules)
    if (auto it = FCommonEntries.find(caption); it != FCommonEntries.end()) it->second->setVisible(visible);
}

// Shows the button while the document has at least one web server. The tooltip gives the address
// for the first matching port; the other ports do not appear in it.
void TMainform_qb5::UpdateWWWButton() {
  const bool show = FZXTData->webServerCount() > 0;
  for (QAction* a : FToolButton_WWW->parentWidget()->actions())
    if (a->objectName() == "Action_WWW") a->setVisible(show);
  if (show) {
    const Port* p = FZXTData->getFirstPortWith(std::uint8_t{14});
    FToolButton_WWW->setToolTip(p ? Q(FZXTData->getWebServerUrl(p, "")) : QString());
  }
}

// The button depends on the current page. Objects and Formulas need a document that can save OPC
// settings; the I/O page shows it for svVUV regardless and otherwise asks for QBM I/O as well. The
// Ports and Conf pages do not have it. Call this again after a change of page, product or OPC
// window.
void TMainform_qb5::UpdateSLButton() {
  bool show = false;
  QWidget* page = FPages->currentWidget();
  if (page == FTabObjects || page == FTabFormulas)
    show = FZXTData->CanSaveOPC();
  else if (page == FTabIO)
    show = FZXTData->gwVersion2() == svVUV || (FZXTData->product()->hasQBMio() && FZXTData->CanSaveOPC());
  // Without its window the button would do nothing.
  show = show && FShowOPCObjects;
  for (QAction* a : FToolButton_SL->parentWidget()->actions())
    if (a->objectName() == "Action_SL") a->setVisible(show);
}

void TMainform_qb5::SetOPCObjectsWindow(std::function<void()> show) {
  FShowOPCObjects = std::move(show);
  UpdateSLButton();
}

void TMainform_qb5::SetDebugWindow(std::function<void()> show) {
  FShowDebug = std::move(show);
  // Applies the stored mode again, so the window and the developer mode may be set in either
  // order.
  SetDeveloperMode(FDeveloperMode);
}

void TMainform_qb5::SetDeveloperMode(bool on) {
  FDeveloperMode = on;
  for (QAction* a : FToolButton_Debug->parentWidget()->actions())
    if (a->objectName() == "Action_Debug") a->setVisible(on && FShowDebug);
}

// Starts a new configuration for an order code. An invalid code leaves the document untouched;
// past that check the old records are replaced without a question, so a caller with unsaved work
// has to run CloseQuery first.
bool TMainform_qb5::SetProductCode(const std::string& code) {
  // The code is tried on a separate object, so a wrong one does not alter the open document's
  // product.
  TProductConfSettings probe;
  probe.SetCode(code);
  if (!probe.isValidCode()) {
    ShowMessage("\"" + code + "\" is not a valid order code.", "Order code", mtError);
    return false;
  }
  TGWSetupData* d = FZXTData.get();
  // The code goes in first because the defaults loaded below are those of the product now set.
  d->product()->SetCode(code);
  d->initDefaults();
  d->ResetArrays();
  FLoadProblems = false;
  GetConfLoadErrorForm()->StartReading("new configuration for " + code);
  if (!FZXTDataLS.csv().FileLoad(TCSVFileFormat::DefaultsName)) {
    ShowMessage("The default configuration of " + code + " could not be loaded.", "Order code", mtError);
    return false;
  }
  FLinuxConfFrame1->fromLinuxConf();
  // The code is read back from the document, so the later comparison in "Convert to .." uses the
  // document's own form of it.
  FProductCode = d->product()->code();
  // A new configuration has no file, and with an empty name the next Save asks for one.
  FFileName.clear();
  // Comes after the load, so that filling in the defaults does not count as an unsaved edit.
  d->confSaved();
  ResetFromProduct();
  ObjectsToGrids0();
  UpdateCaption();
  return true;
}

// Opens a file in steps: the save question, product code and type, the version line, the choice of
// product and, for CSV, a trial load. A refusal in any of these leaves the document's records in
// place. From SetCode on the document itself is changed. The file name and product code are taken
// over only after a successful load.
bool TMainform_qb5::OpenFile(const std::string& name, const std::string& defaultCode) {
  // Edits given up at the question stay marked until the open succeeds: a failed open
  // leaves them on screen, and a later close asks again.
  bool dropped = false;
  if (!AskSaveChanges(dropped)) return false;
  std::string code;
  TGW_SaveType typ = gw_fileAny;
  FLoadProblems = false;
  GetConfLoadErrorForm()->StartReading(name);
  // The type goes in as gw_fileAny and comes back as the one found for the file; the steps below
  // branch on it.
  if (!FZXTDataLS.GetConfProductCode(name, code, typ)) {
    ShowMessage(name + ": " + (FZXTDataLS.LastError().empty() ? "not opened" : FZXTDataLS.LastError()),
                "Open Configuration", mtError);
    return false;
  }
  // A file whose first line names no file version is no configuration: the document
  // stays as it was instead of being emptied by a reading that finds nothing.
  if (typ == gw_fileCSV || typ == gw_fileCSV_UTF8) {
    TCSVFileFormat& f = FZXTDataLS.csv();
    if (!f.LoadInfo(name) || f.confFileVer() <= 0) {
      ShowMessage(name + ": line 1: not a configuration file: the first line names no file version",
                  "Open Configuration", mtError);
      return false;
    }
  }
  TProductConfSettings declared;
  declared.SetCode(code);
  // An image names its product only in its XML part: without one it is read for the product
  // given with it, never for whatever happens to be open.
  const bool image = typ == gw_fileBIN || typ == gw_fileXML;
  // A valid code in the file wins over the one passed in, and that one wins over the product now
  // open. A CSV file with no valid code and none passed in is read for the open product, while an
  // image in the same position gets an empty code and is refused below.
  std::string use = declared.isValidCode()   ? code
                    : !defaultCode.empty()   ? defaultCode
                    : image                  ? std::string()
                                             : FProductCode;
  // Checked again because the code in use may now be the one passed in, which has not been tested
  // so far.
  TProductConfSettings probe;
  probe.SetCode(use);
  if (!probe.isValidCode()) {
    ShowMessage(name + ": " + FZXTDataLS.NoProductReason(typ) +
                    "; open it from the launcher with its order code typed in the order-code field.",
                "Open Configuration", mtError);
    return false;
  }
  if (typ == gw_fileCSV || typ == gw_fileCSV_UTF8) {
    // The file is read in full into a separate document first, so a refusal costs nothing that is
    // open. It is then read a second time by the real load.
    if (const std::string why = CSVLoadRefusal(name, typ, use); !why.empty()) {
      ShowMessage(name + ": not opened: " + why + " (a save would lose them)", "Open Configuration", mtError);
      return false;
    }
  }
  TGWSetupData* d = FZXTData.get();
  d->product()->SetCode(use);
  if (!FZXTDataLS.Load(name, typ)) {
    ShowMessage(name + ": " + (FZXTDataLS.LastError().empty() ? "not opened" : FZXTDataLS.LastError()),
                "Open Configuration", mtError);
    // The failed load may already have replaced records, so the grids are filled again from what
    // the document now holds.
    ObjectsToGrids0();
    return false;
  }
  FProductCode = d->product()->code();
  FFileName = name;
  // This also clears the mark of edits the user chose to drop at the start, which was kept until
  // the open had succeeded.
  d->confSaved();
  ResetFromProduct();
  ObjectsToGrids0();
  UpdateCaption();
  // Said only for CSV files, and only while the problems form is on screen to show the details.
  if ((typ == gw_fileCSV || typ == gw_fileCSV_UTF8) && GetConfLoadErrorForm()->isVisible())
    ShowMessage("Missing or incorrect values in " + name + " were reset to their defaults.", "Open Configuration",
                mtWarning);
  return true;
}

// Writes the document under the given name. The type follows the extension, and filter index 1
// makes CSV the choice for a name whose extension decides nothing.
bool TMainform_qb5::SaveFile(const std::string& name) {
  TGW_SaveType typ = SaveTypeOf(name, 1);
  // The history gets its code and settings before the CSV trial below, which adds a history row
  // and tests the text including that row.
  FZXTData->saveHistory->Setcode(FZXTData->product()->code());
  FZXTData->saveHistory->Setsettings(&TSettings::Instance());
  // Edits still in the raw editor (a save by shortcut keeps the focus there) go first.
  FLinuxConfFrame1->toLinuxConf();
  // Runs after the raw editor's text was taken over, so the encoding test sees those edits too.
  // One character outside the ANSI code page is enough to switch the whole file to UTF-8.
  if (typ == gw_fileCSV) typ = CSVSaveTypeFor(FZXTDataLS, *FZXTData);
  // Formula errors are to be passed over for this save alone. The flag sits in the loader's shared
  // binary object, so it is set back right after the call.
  FZXTDataLS.bin().IgnoreFormulaErrors = true;
  const bool ok = FZXTDataLS.Save(name, typ);
  FZXTDataLS.bin().IgnoreFormulaErrors = false;
  if (!ok) {
    ShowMessage(name + ": not saved" + (FZXTDataLS.LastError().empty() ? "" : ": " + FZXTDataLS.LastError()),
                "Save Configuration", mtError);
    return false;
  }
  // Name and saved mark change only after a successful write. After a failure the caption keeps
  // its asterisk and the next Save goes to the former file.
  FFileName = name;
  FZXTData->confSaved();
  // What the XML has no place for never reaches the device: said, not kept quiet.
  if (typ == gw_fileXML && !FZXTDataLS.LastError().empty())
    ShowMessage(name + ": saved without\r\n" + FZXTDataLS.LastError(), "Save Configuration", mtWarning);
  // The save's after-steps may have moved OPC attributes: the window shows what was saved.
  if (TFStreetLightObjForm* opc = FStreetLightObjFormIfAny()) opc->synchronizeWithRegularObjects();
  UpdateCaption();
  SetStatus("Saved " + name);
  return true;
}

// The result tells whether a file was written. A cancelled file dialog gives false, which
// AskSaveChanges passes on, so that a close or open stops as well.
bool TMainform_qb5::Save() { return FFileName.empty() ? SaveAs() : SaveFile(FFileName); }

bool TMainform_qb5::SaveAs() {
  TFileDialogRequest r;
  r.save = true;
  r.title = "Save Configuration";
  // The order ties in with SaveTypeOf: entries count from 1, and index 2 is taken as the binary
  // one.
  r.filter = FilterOf({gw_fileCSV, gw_fileBIN});
  r.fileName = FFileName;
  std::string name = AskFileName(r, this);
  if (name.empty()) return false;
  // An extension is added only if the name has none that is recognised. "plant" with the second
  // filter gets the binary extension and with the first the CSV one, so SaveFile then finds the
  // type from the name.
  if (TConfLoaderSaver::typeFromExtension(name) == gw_fileAny)
    name += std::string(SaveTypeExtensions[SaveTypeOf(name, r.filterIndex)]);
  return SaveFile(name);
}

void TMainform_qb5::OpenDialog() {
  TFileDialogRequest r;
  r.title = "Open Configuration";
  r.filter = FilterOf({gw_fileCSV, gw_fileBIN, gw_fileAny});
  r.fileName = FFileName;
  const std::string name = AskFileName(r, this);
  // The question about unsaved changes is asked inside OpenFile, so leaving the file dialog
  // without a choice asks nothing.
  if (!name.empty()) OpenFile(name);
}

// Asks whether the document may be given up. Unlike OpenFile, it marks dropped edits as saved at
// once: a following close or new configuration then goes ahead without repeating the question.
bool TMainform_qb5::CloseQuery() {
  bool dropped = false;
  if (!AskSaveChanges(dropped)) return false;
  if (dropped) {
    // Dropped: what the launcher does next asks no more.
    FZXTData->confSaved();
    UpdateCaption();
  }
  return true;
}

// True means that the caller may go on. Yes gives the result of the save, so a failed or cancelled
// save stops the caller; No goes on and reports the edits as dropped; Cancel stops. Dropping is
// only reported here, and the caller decides when to clear the change mark.
bool TMainform_qb5::AskSaveChanges(bool& dropped) {
  dropped = false;
  if (!FZXTData->confChanged()) return true;
  switch (Confirm("The configuration has unsaved changes. Save them?", "Save changes", mtConfirmation,
                  mbYesNoCancel, mbYes)) {
    case mbYes:
      return Save();
    case mbNo:
      dropped = true;
      return true;
    default:
      return false;
  }
}

void TMainform_qb5::closeEvent(QCloseEvent* e) {
  // Starts as false, so if CloseQuery is cut short by an exception the window stays open and the
  // work is kept.
  bool ok = false;
  Guarded([&] { ok = CloseQuery(); });
  if (ok)
    e->accept();
  else
    e->ignore();
}

// Fits the tabs, menu entries and tool buttons to the product set in the document. It does not
// fill the record grids, so its callers run ObjectsToGrids0 afterwards.
void TMainform_qb5::ResetFromProduct() {
  const TProductConfSettings* p = FZXTData->product();
  if (p->bsetupGroup_newLinuxConf()) FLinuxConfFrame1->init();
  FPages->setTabVisible(FPages->indexOf(FTabConf), p->bsetupGroup_newLinuxConf());
  QB51Click();
  UpdateWWWButton();
  UpdateSLButton();
  for (QAction* a : FToolButton_Reset->parentWidget()->actions())
    if (a->objectName() == "Action_Reset") a->setVisible(p->bsetupGroup_COM());
}

// Picks the frame for the product's I/O and fills it. QBM I/O is tested first, then SLC, then the
// two ZRK types; a product matching none of them gets no frame and the tab is hidden. With
// colChangeOnly the frame is asked to update columns only.
void TMainform_qb5::FillIoPage(bool colChangeOnly) {
  TGWSetupData* d = FZXTData.get();
  const TProductConfSettings* p = d->product();
  const TConf_ioType t = p->ioType();
  TFrame_IO* frame = p->hasQBMio()                          ? static_cast<TFrame_IO*>(FFrame_QBMio)
                     : p->hasSLCio()                        ? static_cast<TFrame_IO*>(FFrame_SLCio)
                     : t == gw_iotZRK || t == gw_iotZRKA    ? static_cast<TFrame_IO*>(FFrame_ZRKio)
                                                            : nullptr;
  // A frame that was not the current one does not yet hold this document's rows, so a mere column
  // update would not be enough.
  if (frame != FIoFrame) colChangeOnly = false;
  for (TFrame_IO* f : std::initializer_list<TFrame_IO*>{FFrame_QBMio, FFrame_SLCio, FFrame_ZRKio}) {
    if (f == frame) continue;
    // A frame not shown keeps no rows: its objects may be gone with the product.
    if (!colChangeOnly) f->ClearGridObjects();
    f->hide();
  }
  // Remembered for the comparison at the next call.
  FIoFrame = frame;
  // ZRK-XA's I/O has no grid here: no empty page either.
  FPages->setTabVisible(FPages->indexOf(FTabIO), frame != nullptr);
  if (!frame) return;
  frame->dataToGrid(d, colChangeOnly);
  frame->show();
}

// Collects the record grids and those inside the I/O frames, hidden frames included. The frames
// are used without a null check, so this may be called only after BuildPages.
std::vector<TQtGrid*> TMainform_qb5::AllGrids() const {
  std::vector<TQtGrid*> r{FPortsGrid, FObjectsGrid, FFormulasGrid};
  for (TFrame_IO* f : std::initializer_list<TFrame_IO*>{FFrame_QBMio, FFrame_SLCio, FFrame_ZRKio})
    for (const TFrame_IO::TSection& s : f->Sections()) r.push_back(s.grid);
  return r;
}

// Refills all views from the document, as needed after a load or the Refresh entry. Unlike
// DocumentDataChanged it does not mark the document as changed.
void TMainform_qb5::ObjectsToGrids0() {
  TGWSetupData* d = FZXTData.get();
  FCom.SetZXTData(d);
  FPorts->dataToGrid(d);
  // The QBM form has no device groups.
  if (d->product() && d->product()->baseForm() == svQBM) FObjects->SetobjectExpandCollapseEnabled(false);
  // The expand and collapse setting above has to come before this fill, which lays out the rows.
  FObjects->dataToGrid(d);
  FFormulas->dataToGrid(d);
  FillIoPage();
  TemplateSourcesChanged();
  UpdateWWWButton();
  SetStatus(std::to_string(d->PortCount()) + " ports, " + std::to_string(d->DeviceCount()) + " devices, " +
            std::to_string(d->FormulaCount()) + " formulas");
}

void TMainform_qb5::AskAndSendReset() {
  // Cell editors are closed before the dialog opens, so none stays active behind it.
  for (TQtGrid* g : AllGrids()) g->HideInplaceEdit();
  TResetChoice choice;
  if (!AskReset(choice)) return;
  // No serial IEC link is part of this program: say so instead of claiming a reset went out.
  SetStatus("Reset code " + std::to_string(choice.code) + " for controller " + std::to_string(choice.controller) +
            " not sent: no serial link");
}

// Puts the title together from title, order code and file name, leaving out the empty ones, and
// adds " *" for unsaved changes. A new configuration thus reads as title and code alone. The text
// is not refreshed by itself: code that changes one of these parts calls UpdateCaption.
std::string TMainform_qb5::caption() const {
  std::string c = kApplicationTitle;
  if (!FProductCode.empty()) c += " - " + FProductCode;
  if (!FFileName.empty()) c += " - " + FFileName;
  if (FZXTData->confChanged()) c += " *";
  return c;
}

void TMainform_qb5::UpdateCaption() { setWindowTitle(Q(caption())); }

void TMainform_qb5::SetStatus(const std::string& text) { FStatus->setText(Q(text)); }

std::string TMainform_qb5::statusText() const { return FStatus->text().toStdString(); }

}  // namespace gw
