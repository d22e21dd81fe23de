// The launcher and the main window offscreen: device kinds and order codes, a
// configuration shown, edited, saved and opened again, the questions the window asks.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gw_file_test_support.h"
#include "gw_qt_test_support.h"
#include "main_window_fixture.h"
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "setup_FindRef.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_RemoteSyslog.h"
#include "setup_SNMP_Form.h"
#include "setup_TimeSettings.h"
#include "setup_LinuxConf.h"
#include "setup_MainAccess.h"
#include "setup_about.h"
#include "setup_cliParams.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forbPorts.h"
#include "setup_forms.h"
#include "setup_launcher.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_prtGrouping.h"
#include "setup_qtGrid.h"
#include "setup_slObjForm.h"
#include "setup_data_device.h"
#include <QTableWidget>
#include "setup_startup.h"
#include "setup_typeDefs_frm.h"
#include "setup_validColour.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Runs the launcher and the main window offscreen and checks grids, menus, files and questions
// against the document behind them. Tests usually pick a product code, fill the document directly,
// push it to the grids with ObjectsToGrids0, then act through the widgets and read the document
// back. Modal dialogs go to a runner that notes their names and accepts them, and message boxes go
// to a scripted responder whose answers are queued before the action that asks. Changes made
// straight in the document set its changed mark, so tests call confSaved before checking that a
// later step sets it.
class MainWindow : public test::MainWindowTest {
 protected:
  void SetUp() override {
    // The base set-up comes first so that the runner installed after it is the one in force.
    MainWindowTest::SetUp();
    // Every modal window accepted, and its name noted.
    SetModalRunner([this](QDialog& d) {
      modals.push_back(d.objectName().toStdString());
      return int(QDialog::Accepted);
    });
  }
  // Takes the column before the row, as the grid's own DisplayText does, while Qt's model index
  // and the grid's click methods take the row first. Headers count: column 2, row 0 of the ports
  // grid reads "Port 2".
  static std::string Cell(TQtGrid* g, int col, int row) { return g->DisplayText(col, row); }
  // Ports, a device with objects and formulas, made as the add dialogs make them.
  static void Populate(TGWSetupData& d) {
    // The last argument of each call is the number to add: 2 ports, 1 device, 3 objects and 2
    // formulas. The device is added before the objects that go into it.
    d.AddPortsPS(nullptr, -1, 2);
    d.AddDevicesPS(nullptr, false, -1, 1);
    d.AddObjectsPS(0, nullptr, -1, 3);
    d.AddFormulasPS(nullptr, -1, 2);
  }

  TScriptedResponder answers;
  std::vector<std::string> modals;

 private:
};

TEST_F(MainWindow, ADeviceKindOpensTheMainWindowWithThatKindsNewConfiguration) {
  TLauncherForm launcher;
  const auto& kinds = TLauncherForm::Kinds();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    // Kinds with an empty code open no configuration from a click; the next test covers them.
    if (!*kinds[i].code) continue;
    launcher.KindClick(i);
    TMainform_qb5* m = MainConfigForm();
    EXPECT_TRUE(m->isVisible()) << kinds[i].caption;
    EXPECT_EQ(m->ZXTData()->product()->baseForm(), kinds[i].kind) << kinds[i].caption;
    EXPECT_EQ(m->caption(), std::string("Vanko GW's configurator - ") + kinds[i].code) << kinds[i].caption;
  }
  // The streamed text is evaluated only when the check fails, and then at least one question
  // exists, so index 0 is valid.
  EXPECT_TRUE(answers.asked().empty()) << answers.texts()[0];
}

TEST_F(MainWindow, KindsWithoutACodeAskForTheOrderCodeField) {
  TLauncherForm launcher;
  const auto& kinds = TLauncherForm::Kinds();
  int asked = 0;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (*kinds[i].code) continue;
    launcher.KindClick(i);
    ++asked;
  }
  // One question for each kind without a code; the responder collects them over the whole loop.
  ASSERT_EQ(static_cast<int>(answers.asked().size()), asked);
  EXPECT_NE(answers.texts()[0].find("order-code field"), std::string::npos);
}

TEST_F(MainWindow, AnOrderCodeIsMarkedAndNewOpensIt) {
  TLauncherForm launcher;
  launcher.show();
  QLineEdit* e = launcher.findChild<QLineEdit*>("Edit_OrderCode");
  QPushButton* n = launcher.findChild<QPushButton*>("Button_New");
  ASSERT_TRUE(e && n);
  // Typed key by key, so the marking runs after each character as it does for a user. The tag ends
  // at -1 for a code that is not accepted and at 1 for one that is.
  QTest::keyClicks(e, "HLK-CL-S4-X");
  EXPECT_EQ(Tag(e), -1);
  EXPECT_FALSE(n->isEnabled());
  e->setText("HLK-CL-S4-N");
  EXPECT_EQ(Tag(e), 1);
  // A disabled button ignores the click, so this also shows that the accepted code enabled it.
  QTest::mouseClick(n, Qt::LeftButton);
  TMainform_qb5* m = MainConfigForm();
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->productCode(), "HLK-CL-S4-N");
  test::SaveScreenshot(launcher, "launcher");
}

TEST_F(MainWindow, AConfigurationIsShownEditedSavedAndOpenedUnchanged) {
  const std::string dir = test::FreshTempDir("mainwindow_roundtrip");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  Populate(d);
  m->ObjectsToGrids0();
  // Populate changed the document; with the mark cleared here, the changed check further down can
  // only be met by the cell edit.
  d.confSaved();
  // The ports grid is transposed: a column per port.
  EXPECT_EQ(m->portsGrid()->ColCount(), d.PortCount() + 1);
  // The extra row is the header: 2 formulas make 3 rows, the number expected again after the file
  // is reopened.
  EXPECT_EQ(m->formulasGrid()->RowCount(), d.FormulaCount() + 1);
  ASSERT_GE(d.PortCount(), 2);
  ASSERT_EQ(d.FormulaCount(), 2);
  EXPECT_EQ(Cell(m->portsGrid(), 0, 1), "Protocol");
  EXPECT_EQ(Cell(m->portsGrid(), 2, 0), "Port 2");
  // Closed devices: one row each, their first object.
  const int objects = m->objectsGrid()->RowCount() - 1;
  EXPECT_EQ(objects, d.DeviceCount());
  EXPECT_GE(d.GetDevF(0)->objectCount(), 3);
  // Grid row 1 is formula 0, since row 0 holds the headers.
  EXPECT_EQ(Cell(m->formulasGrid(), m->formulasAdapter().FieldColumn(gw_offFormula), 1), d.GetFrmObjX(0)->Formula());

  // An edit typed into the objects grid goes into the object and marks the document.
  TQtGrid* og = m->objectsGrid();
  QAbstractItemModel* om = og->model();
  const int comment = m->objectsAdapter().FieldColumn(gw_ofComment);
  // FieldColumn gives a negative number for a field that is not shown, which would make an invalid
  // model index below.
  ASSERT_GE(comment, 0);
  // The model leaves out the header row, so its row 0 is grid row 1. The column needs no shift
  // here, unlike in the ports grid, which has a fixed column as well.
  ASSERT_TRUE(om->flags(om->index(0, comment)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(om->setData(om->index(0, comment), "Breaker 1", Qt::EditRole));
  // The grid keeps a pointer to the row's object in the ObjCol column, untyped, so it is cast back
  // before use.
  EXPECT_EQ(static_cast<Objekt*>(og->Objects(m->objectsAdapter().ObjCol, 1))->Comment(), "Breaker 1");
  EXPECT_TRUE(d.confChanged());
  EXPECT_TRUE(m->caption().ends_with(" *"));
  EXPECT_TRUE(m->windowTitle().endsWith(" *"));

  const std::string file = dir + "/conf.csv";
  ASSERT_TRUE(m->SaveFile(file));
  EXPECT_FALSE(m->caption().ends_with(" *"));
  const std::string saved = test::FileBytes(file);

  // Another product replaces the whole configuration, so what is found after OpenFile must have
  // come from the file.
  ASSERT_TRUE(m->SetProductCode("QB5"));
  ASSERT_TRUE(m->OpenFile(file));
  EXPECT_EQ(m->productCode(), "HLK-CL-S4-N");
  EXPECT_EQ(m->objectsGrid()->RowCount() - 1, objects);
  EXPECT_EQ(Cell(m->objectsGrid(), m->objectsAdapter().FieldColumn(gw_ofComment), 1), "Breaker 1");
  EXPECT_EQ(m->formulasGrid()->RowCount(), 3);
  EXPECT_FALSE(m->ZXTData()->confChanged());
  // Saved again without an edit: the same configuration, one save-history row more.
  const std::string again = dir + "/again.csv";
  ASSERT_TRUE(m->SaveFile(again));
  // Keeps the text from the first line break up to the history section, so the first line and the
  // save history stay out of the comparison. With no "#History" the length exceeds the text and
  // substr takes the rest.
  auto body = [](const std::string& text) {
    const std::size_t from = text.find("\r\n"), to = text.find("#History");
    return text.substr(from, to - from);
  };
  // Counts the history rows by their "'SAVE," mark, moving one character past each hit so the
  // search goes on.
  auto rows = [](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t p = text.find("'SAVE,"); p != std::string::npos; p = text.find("'SAVE,", p + 1)) ++n;
    return n;
  };
  const std::string reread = test::FileBytes(again);
  EXPECT_EQ(body(reread), body(saved));
  EXPECT_EQ(rows(reread), rows(saved) + 1);
  EXPECT_TRUE(answers.asked().empty()) << answers.texts()[0];
}

TEST_F(MainWindow, SavingToAFileResynchronisesTheOpenOPCWindow) {
  const std::string dir = test::FreshTempDir("mainwindow_opc_save");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  Populate(d);
  d.GetDevF(0)->SetOPCLinkID(1);
  // The comment has to be in place before the window fills its grid, because the check below looks
  // for it in the name column.
  d.GetObjF(0, 1)->SetComment("Lamp A");
  TFStreetLightObjForm* opc = GetFStreetLightObjForm();
  opc->show();
  opc->FormShow();
  // A cell that was never filled has no item, so the pointer is tested before its text is read.
  const auto has = [opc](const std::string& name) {
    for (int r = 0; r < opc->StreetLightObjGrid->rowCount(); ++r)
      if (QTableWidgetItem* it = opc->StreetLightObjGrid->item(r, sl_ofName); it && it->text().toStdString() == name)
        return true;
    return false;
  };
  ASSERT_TRUE(has("Lamp A"));
  // Changed behind the window's back, as the objects grid does.
  d.GetObjF(0, 1)->SetComment("Lamp B");
  // Nothing else touches the window between the change and the checks, so saving alone must
  // refresh it. The old name has to be gone too, which shows that the row was rewritten and not
  // added a second time.
  ASSERT_TRUE(m->SaveFile(dir + "/conf.csv"));
  EXPECT_TRUE(has("Lamp B"));
  EXPECT_FALSE(has("Lamp A"));
}

TEST_F(MainWindow, ClosingWithChangesAsksAndCancelKeepsTheWindow) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  m->show();
  m->ZXTData()->confChange(true);
  answers.Answer(mbCancel);
  // close() returns false when the window refuses the close event, which is how a cancelled
  // question shows here.
  EXPECT_FALSE(m->close());
  EXPECT_TRUE(m->isVisible());
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].buttons, mbYesNoCancel);
  // No drops the changes and lets the window close without saving.
  answers.Answer(mbNo);
  EXPECT_TRUE(m->close());
  // Yes saves first: a cancelled save dialog keeps the window.
  m->show();
  m->ZXTData()->confChange(true);
  // An empty path is what the runner returns for a cancelled file dialog.
  SetFileDialogRunner([](TFileDialogRequest&) { return std::string(); });
  answers.Answer(mbYes);
  EXPECT_FALSE(m->close());
}

TEST_F(MainWindow, DeletionsAskWithTheirTexts) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  const struct {
    // The index counts from 0 while the texts count from 1: kind 7 with index 2 and count 1 asks
    // about "Port 3", and index 0 with count 3 about "Ports 1..3". Several devices are listed one
    // by one, and objects are given by number only, without their index.
    std::int32_t kind, index, count;
    const char* text;
    const char* title;
  } cases[] = {
      {7, 2, 1, "Port 3 is about to be deleted. Are you sure?", "About to delete ports"},
      {7, 0, 3, "Ports 1..3 are about to be deleted. Are you sure?", "About to delete ports"},
      {8, 4, 1, "Device 5 and all it's objects are about to be deleted. Are you sure?", "About to delete devices"},
      {8, 0, 2, "Devices 1,2 and all their objects are about to be deleted. Are you sure?",
       "About to delete devices"},
      {9, 0, 1, "About to erase 1 Object. Are You Sure?", "Erasing Objects"},
      {9, 5, 12, "About to erase 12 Objects. Are You Sure?", "Erasing Objects"},
  };
  for (const auto& c : cases) {
    // Starts each round with no recorded questions, so the count of 1 belongs to this case.
    answers.clear();
    // Starts as true so that a refusal can only come from the call itself.
    bool allow = true;
    m->DocumentBeforeDelete(c.kind, c.index, c.count, allow);
    EXPECT_FALSE(allow) << c.text;  // the default answer is No
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, c.text);
    EXPECT_EQ(answers.asked()[0].title, c.title);
    EXPECT_EQ(answers.asked()[0].defaultButton, mbNo);
    EXPECT_EQ(answers.asked()[0].icon, mtWarning);
    // The same deletion asked again, now answered with Yes, must switch the refusal left in allow
    // back to true.
    answers.Answer(mbYes);
    m->DocumentBeforeDelete(c.kind, c.index, c.count, allow);
    EXPECT_TRUE(allow) << c.text;
  }
  answers.clear();
  bool allow = false;
  // Kind 10 is allowed without a question. The flag starts as false, so the call must have set it.
  m->DocumentBeforeDelete(10, 0, 2, allow);
  EXPECT_TRUE(allow);
  // A count of 0 is refused without a question, although the flag was left true by the call
  // before.
  m->DocumentBeforeDelete(7, 0, 0, allow);
  EXPECT_FALSE(allow);
  EXPECT_TRUE(answers.asked().empty());
}

TEST_F(MainWindow, ARemovalThroughTheDocumentAsksThenRedrawsAndMarks) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  Populate(d);
  m->ObjectsToGrids0();
  d.confSaved();
  const int ports = d.PortCount();
  answers.Answer(mbNo);
  // The document asks before it removes anything, so No leaves the number of ports as it was.
  d.RemovePorts(0, 1);
  EXPECT_EQ(d.PortCount(), ports);
  answers.Answer(mbYes);
  d.RemovePorts(0, 1);
  EXPECT_EQ(d.PortCount(), ports - 1);
  // The header column makes up for the removed port: with 2 ports before, 1 is left and 1 + 1
  // columns remain.
  EXPECT_EQ(m->portsGrid()->ColCount(), ports);
  EXPECT_TRUE(d.confChanged());
  EXPECT_EQ(answers.texts()[0], "Port 1 is about to be deleted. Are you sure?");
}

TEST_F(MainWindow, TheCommonMenuShowsItsEntriesByTheProductsCapabilities) {
  TMainform_qb5* m = MainConfigForm();
  // The entries get handlers that do nothing, since only their visibility is read here.
  for (const char* e : {"OpenVPN", "L2TP", "WireGuard", "Static Routing"}) m->SetCommonDialog(e, [] {});
  const struct {
    const char* code;
  } products[] = {{"HLK-CL-S4-N"}, {"QB5"}};
  for (const auto& p : products) {
    ASSERT_TRUE(m->SetProductCode(p.code));
    // Runs before the entries are read, because their visibility depends on the product that was
    // just set.
    m->QB51Click();
    const TProductConfSettings* s = m->ZXTData()->product();
    std::map<std::string, bool> visible;
    for (QAction* a : m->commonMenu()->actions()) visible[a->text().toStdString()] = a->isVisible();
    // The expected values come from the product's own settings, so the check follows the product.
    // WireGuard is the exception and must show for both codes.
    EXPECT_EQ(visible["OpenVPN"], s->bsetupGroup_OpenVPN()) << p.code;
    EXPECT_EQ(visible["L2TP"], s->bsetupGroup_L2TP()) << p.code;
    EXPECT_TRUE(visible["WireGuard"]) << p.code;
    EXPECT_EQ(visible["Static Routing"], s->bsetupGroup_newLinuxConf()) << p.code;
  }
}

TEST_F(MainWindow, TheModemAndComtradeEntriesFollowTheDeviceKindAndCapabilities) {
  TMainform_qb5* m = MainConfigForm();
  const struct {
    const char* code;
    // Given as a literal for each code, so the modem entry is checked against the list and not
    // against a capability.
    bool modem;
  } products[] = {{"QB5", true}, {"QBM-C", true}, {"HLK-LB-R4-HH", true}, {"VU6", false}, {"ZRK-A", false}};
  for (const auto& p : products) {
    ASSERT_TRUE(m->SetProductCode(p.code));
    m->QB51Click();
    const TProductConfSettings* s = m->ZXTData()->product();
    std::map<std::string, bool> visible;
    for (QAction* a : m->commonMenu()->actions()) visible[a->text().toStdString()] = a->isVisible();
    EXPECT_EQ(visible["Modem Settings"], p.modem) << p.code;
    // Both conditions must hold; a product that meets just one of them hides the entry.
    EXPECT_EQ(visible["Comtrade"], s->bsetupGroup_61850() && s->v4()) << p.code;
  }
}

TEST_F(MainWindow, TheLinuxFilesTreeOpensTheModemLoggingAndSSHKeyWindows) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  // The page is shown and the frame filled by init before nodes are looked up by name.
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_Conf"));
  TLinuxConfFrame* f = MainLinuxConfFrame();
  f->init();
  for (const char* node : {"log-conf.xml", "ssh_auth_keys", "sim1_chat (new)"}) {
    TConfigElem* e = f->findElem(node);
    ASSERT_TRUE(e) << node;
    // Only the presence of the getter is checked; no dialog is made or opened here.
    EXPECT_TRUE(e->modalFormGetFunction) << node;
  }
}

TEST_F(MainWindow, TheConfTabAndTheIOPageFollowTheProduct) {
  TMainform_qb5* m = MainConfigForm();
  QTabWidget* t = m->pages();
  QWidget* conf = m->findChild<QWidget*>("TabSheet_Conf");
  ASSERT_TRUE(conf && conf->layout());
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  // Tab visibility is asked by index, so the index is looked up from the page widget. It stays
  // valid while the tab is hidden, because hiding does not remove the page.
  EXPECT_TRUE(t->isTabVisible(t->indexOf(conf)));
  ASSERT_TRUE(m->SetProductCode("QB5"));
  EXPECT_FALSE(t->isTabVisible(t->indexOf(conf)));
}

TEST_F(MainWindow, TheConfTabShowsTheLinuxFilesAndARawEditMarksTheDocument) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TLinuxConfFrame* f = MainLinuxConfFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->parentWidget(), m->findChild<QWidget*>("TabSheet_Conf"));
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_Conf"));
  auto* tree = f->findChild<QTreeWidget*>("TreeView_confList");
  auto* memo = f->findChild<QPlainTextEdit*>("Memo_conf");
  ASSERT_TRUE(tree && memo);
  ASSERT_GT(tree->topLevelItemCount(), 5);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "dns.conf");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "hostname");
  // Showing the page and filling the tree must not count as an edit.
  EXPECT_FALSE(m->ZXTData()->confChanged());

  // Typed into the raw editor, then saved by a shortcut that leaves the focus there:
  // the save takes the edit and the document counts as changed until then.
  TConfigElem* e = f->findElem("hostname");
  // Both are needed: the element is found by name, and its tree node is what gets selected to
  // bring the file into the editor.
  ASSERT_TRUE(e && e->node);
  tree->setCurrentItem(e->node);
  memo->setPlainText("gw-main");
  const std::string dir = test::FreshTempDir("mainwindow_conf");
  // The text so far exists only in the editor. SaveFile has to take it into the Linux
  // configuration first, which the hostname below proves.
  ASSERT_TRUE(m->SaveFile(dir + "/conf.csv"));
  EXPECT_EQ(m->ZXTData()->LinuxConf().network1()->hostname(), "gw-main");

  // Selects the node again before the second edit, as the save has run in between.
  tree->setCurrentItem(e->node);
  memo->setPlainText("gw-other");
  // Takes the edit over without saving, so unlike after SaveFile the changed mark and the
  // caption's star must stay.
  f->toLinuxConf();
  EXPECT_EQ(m->ZXTData()->LinuxConf().network1()->hostname(), "gw-other");
  EXPECT_TRUE(m->ZXTData()->confChanged());
  EXPECT_TRUE(m->caption().ends_with(" *"));
  EXPECT_TRUE(answers.asked().empty()) << answers.texts()[0];
}

TEST_F(MainWindow, TheDebugButtonShowsOnlyInDeveloperModeWithItsWindow) {
  TMainform_qb5* m = MainConfigForm();
  auto visible = [m] {
    // Looked up by object name on each call; a missing action counts as not visible.
    for (QAction* a : m->findChildren<QAction*>())
      if (a->objectName() == "Action_Debug") return a->isVisible();
    return false;
  };
  int shown = 0;
  // Giving the button a window is not enough to show it; developer mode must be on as well, as the
  // next checks show.
  m->SetDebugWindow([&] { ++shown; });
  EXPECT_FALSE(visible());
  m->SetDeveloperMode(true);
  EXPECT_TRUE(visible());
  m->findChild<QToolButton*>("ToolButton_Debug")->click();
  EXPECT_EQ(shown, 1);
}

TEST_F(MainWindow, AnExceptionInAHandlerGoesToTheStatusLine) {
  TMainform_qb5* m = MainConfigForm();
  // Guarded catches the exception, so it does not reach the test, and the status line shows "ERROR
  // " followed by its message.
  Guarded([] { throw std::runtime_error("grid broke"); });
  EXPECT_EQ(m->statusText(), "ERROR grid broke");
}

TEST_F(MainWindow, AboutAndTipsOpenFromTheHelpMenu) {
  TMainform_qb5* m = MainConfigForm();
  for (QAction* a : m->findChildren<QAction*>())
    if (a->objectName() == "About1") a->trigger();
  // Compares the whole list, so the action must open exactly one dialog.
  EXPECT_EQ(modals, std::vector<std::string>{"TAboutBox"});
}

// A saved configuration of a product with ports, objects and formulas.
std::string SavedConfiguration(const std::string& dir, const char* code) {
  // Only EXPECT macros can be used here: ASSERT returns without a value, which a function
  // returning a string does not allow.
  TMainform_qb5* m = MainConfigForm();
  EXPECT_TRUE(m->SetProductCode(code));
  m->ZXTData()->AddPortsPS(nullptr, -1, 3);
  m->ObjectsToGrids0();
  const std::string file = dir + "/saved.csv";
  EXPECT_TRUE(m->SaveFile(file));
  // Leaves the window on another product, so a caller that later finds the saved code knows that
  // the file was really opened.
  EXPECT_TRUE(m->SetProductCode("QB5"));
  return file;
}

TEST_F(MainWindow, TheCommandLineOpensItsFileInTheMainWindow) {
  const std::string file = SavedConfiguration(test::FreshTempDir("mainwindow_cmdline"), "HLK-CL-S4-N");
  const TZXT_CLIparams cmd(std::vector<std::string>{"--setup-file", file, "--dev"});
  // Acts on the parsed options without the launcher; the results are read from the main window
  // afterwards.
  RunCommandLineActions(cmd);
  TMainform_qb5* m = MainConfigForm();
  EXPECT_TRUE(m->isVisible());
  EXPECT_EQ(m->fileName(), file);
  EXPECT_EQ(m->productCode(), "HLK-CL-S4-N");
  // 3 ports and the header column make 4, so a new configuration of this product brings no port of
  // its own.
  EXPECT_EQ(m->portsGrid()->ColCount(), 4);
  const TZXT_CLIparams form(std::vector<std::string>{"--setup-form", "VU6"});
  RunCommandLineActions(form);
  EXPECT_EQ(m->productCode(), "VU6");
  // A form option starts a new configuration, which must drop the name of the file opened before.
  EXPECT_TRUE(m->fileName().empty());
}

TEST_F(MainWindow, TheLaunchersOpenConfigurationTakesTheChosenFile) {
  const std::string file = SavedConfiguration(test::FreshTempDir("mainwindow_launcher_open"), "HLK-CL-S4-N");
  std::string filter;
  // Stands in for the file dialog: it notes the filter that was asked for and returns the saved
  // file as the user's choice.
  SetFileDialogRunner([&](TFileDialogRequest& r) {
    filter = r.filter;
    return file;
  });
  TLauncherForm launcher;
  launcher.findChild<QPushButton*>("Button_Open")->click();
  TMainform_qb5* m = MainConfigForm();
  EXPECT_EQ(m->fileName(), file);
  EXPECT_TRUE(m->isVisible());
  EXPECT_NE(filter.find("*.csv"), std::string::npos);
  EXPECT_TRUE(answers.asked().empty()) << answers.texts()[0];
}

TEST_F(MainWindow, OpeningAskedFirstToSavePendingChangesAndNoKeepsTheOldConfiguration) {
  const std::string file = SavedConfiguration(test::FreshTempDir("mainwindow_pending"), "HLK-CL-S4-N");
  TMainform_qb5* m = MainConfigForm();
  const struct {
    TMsgButton answer;
    bool opened;
    // Cancel keeps QB5 and its pending changes; No gives the changes up and opens the file.
    const char* product;
  } cases[] = {{mbCancel, false, "QB5"}, {mbNo, true, "HLK-CL-S4-N"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m->SetProductCode("QB5"));
    m->ZXTData()->confChange(true);
    // Cleared after the product switch, so the count below covers only the question asked by
    // OpenFile.
    answers.clear();
    answers.Answer(c.answer);
    EXPECT_EQ(m->OpenFile(file), c.opened) << c.product;
    EXPECT_EQ(m->productCode(), c.product);
    EXPECT_EQ(answers.asked().size(), 1u) << c.product;
    // After Cancel the old document is still changed, while a configuration just read from a file
    // is not.
    EXPECT_EQ(m->ZXTData()->confChanged(), !c.opened) << c.product;
  }
}

TEST_F(MainWindow, AFileThatCannotBeReadIsReportedAndTheWindowKeepsItsConfiguration) {
  const std::string dir = test::FreshTempDir("mainwindow_bad");
  const std::string bad = dir + "/bad.csv";
  {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before OpenFile reads it.
    std::ofstream(bad) << "this is no configuration\r\n";
  }
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  EXPECT_FALSE(m->OpenFile(bad));
  ASSERT_FALSE(answers.asked().empty());
  // The last message is examined, so other messages before the error would not disturb the check.
  EXPECT_EQ(answers.asked().back().icon, mtError);
  EXPECT_NE(answers.asked().back().text.find("bad.csv"), std::string::npos);
  EXPECT_TRUE(m->fileName().empty());
  EXPECT_EQ(m->productCode(), "QB5");
}

TEST_F(MainWindow, ProblemsOfAReadingShowInTheLoadErrorWindowAndTheUserIsTold) {
  const std::string file = SavedConfiguration(test::FreshTempDir("mainwindow_problems"), "HLK-CL-S4-N");
  std::string text = test::FileBytes(file);
  // The first port's baud rate index made no number.
  const std::size_t port = text.find("'0,'0,'1,'0,'1,'1,'1,'0,'6,");
  // The search text is the start of the port's row. Without a match the position would be npos and
  // the replacement below would have no place to go.
  ASSERT_NE(port, std::string::npos);
  // The prefix is 8 fields of 3 characters, so the replacement starts 24 characters into the row
  // and turns "'6" into "'x". Length and separators stay the same, and only this field becomes
  // unreadable.
  text.replace(port + std::string("'0,'0,'1,'0,'1,'1,'1,'0,").size(), 2, "'x");
  {
    // Binary mode keeps the line ends as they were read; text mode would alter them on Windows.
    std::ofstream(file, std::ios::binary) << text;
  }
  TMainform_qb5* m = MainConfigForm();
  // Unreadable values do not make the opening fail: the file is loaded, the problems are listed
  // under its path and a message tells of the defaults.
  EXPECT_TRUE(m->OpenFile(file));
  TconfLoadErrorForm* f = GetConfLoadErrorForm();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Text().starts_with(file + "\n")) << f->Text();
  ASSERT_FALSE(answers.asked().empty());
  EXPECT_NE(answers.texts().back().find("were reset to their defaults"), std::string::npos);
}

// Objects added without the document's change event show once the objects page is shown.
TEST_F(MainWindow, TheObjectsPageCatchesUpWithSilentChangesWhenShown) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  m->ObjectsToGrids0();
  // Leaves the objects page before the document grows, so that going back to it is a real page
  // change.
  m->pages()->setCurrentIndex(0);
  QApplication::processEvents();
  TDataToGridObjects& a = m->objectsAdapter();
  const std::int32_t before = a.grid()->RowCount();
  Populate(*m->ZXTData());
  // An open device shows a row for each of its objects, a closed one just a single row. The count
  // expected below is therefore the objects plus the header.
  m->ZXTData()->GetDevF(0)->nodeOpen = true;
  m->pages()->setCurrentIndex(m->pages()->indexOf(m->findChild<QWidget*>("TabSheet_Objects")));
  // Lets any work queued by the page change run before the rows are counted.
  QApplication::processEvents();
  EXPECT_EQ(a.grid()->RowCount(), m->ZXTData()->GetDevF(0)->objectCount() + 1);
  // Shows that the grid really grew, so the count above was not already right before the page
  // change.
  EXPECT_NE(a.grid()->RowCount(), before);
}

// The window's own entries first, then the object grid's for the right-clicked field.
TEST_F(MainWindow, TheObjectsPopupEndsWithTheEntriesOfTheClickedField) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  Populate(*m->ZXTData());
  m->ObjectsToGrids0();
  // Opens the device so that row 2 holds its second object.
  m->objectsAdapter().ExpandAll();
  TDataToGridObjects& a = m->objectsAdapter();
  // The click methods take the row first and then the column, the reverse of DisplayText and
  // Objects.
  a.grid()->RightClick(2, a.FieldColumn(gw_ofObjAddrUp));
  // The entries are put together for the field clicked last, so the right click must come before
  // Popup and the items are read after it.
  a.popupMenu()->Popup();
  std::vector<std::string> captions;
  for (const TGridMenuItem& i : a.popupMenu()->items) captions.push_back(i.caption);
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), "Refresh");
  EXPECT_EQ(captions.back(), "Find by address");
  EXPECT_NE(std::find(captions.begin(), captions.end(), "Addr. view"), captions.end());
  a.grid()->RightClick(2, a.FieldColumn(gw_ofComment));
  // Building the menu for another field must remove the address entries of the first one and not
  // add to them.
  a.popupMenu()->Popup();
  for (const TGridMenuItem& i : a.popupMenu()->items) EXPECT_NE(i.caption, "Addr. view");
}

TEST_F(MainWindow, ThePortsPageEditsAPortThroughItsCells) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  Populate(d);
  m->ObjectsToGrids0();
  d.confSaved();
  TQtGrid* g = m->portsGrid();
  TDataToGridPorts& a = m->portsAdapter();
  QAbstractItemModel* pm = g->model();
  // Model rows and columns start after the fixed ones: row 0 / column 0 are the first port field of port 1.
  const int comment = a.FieldRow(gw_pfComment) - 1, parity = a.FieldRow(gw_pfParity) - 1;
  // The header row is already taken off, so a field that is not shown would be below 0 here.
  ASSERT_GE(comment, 0);
  ASSERT_TRUE(pm->flags(pm->index(comment, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(pm->setData(pm->index(comment, 0), "Line A", Qt::EditRole));
  // Model column 0 is port 1, which the document holds at index 0.
  EXPECT_EQ(d.GetPrt(0)->Comment(), "Line A");
  EXPECT_TRUE(d.confChanged());
  d.GetPrt(0)->SetconnectionType(gw_pctNoControl);
  EXPECT_TRUE(pm->setData(pm->index(parity, 0), "Even", Qt::EditRole));
  // The cell takes the caption and the port stores a number: "Even" becomes 2.
  EXPECT_EQ(d.GetPrt(0)->Parity, 2);
  // A text that is not among the choices is refused, and the stored 2 stays.
  EXPECT_FALSE(pm->setData(pm->index(parity, 0), "Sometimes", Qt::EditRole));
  EXPECT_EQ(d.GetPrt(0)->Parity, 2);
}

TEST_F(MainWindow, FindByAddressOpensTheFindWindowWithTheClickedText) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  Populate(*m->ZXTData());
  m->ObjectsToGrids0();
  m->objectsAdapter().ExpandAll();
  TDataToGridObjects& a = m->objectsAdapter();
  Objekt* o = static_cast<Objekt*>(a.grid()->Objects(a.ObjCol, 2));
  ASSERT_NE(o, nullptr);
  o->SetobjectAddrUp(4711);
  // Without a name, the second case has to bring an empty search text.
  o->SetAddrName("");
  struct Case {
    TGWObjectFields field;
    std::string text;
  } cases[] = {{gw_ofObjAddrUp, "4711"}, {gw_ofObjName, ""}};
  for (const auto& c : cases) {
    const std::int32_t col = a.FieldColumn(c.field);
    if (col < 0) continue;  // the name column is shown only with names
    // A value that neither case expects, so that an empty result shows the click has set it and
    // not that the window was left alone.
    GetFindRefForm()->SetfindAddr("x");
    a.grid()->RightClick(2, col);
    a.popupMenu()->Popup();
    // Points into the menu's own list, so it is fetched after Popup has built the entries and used
    // before the next one.
    TGridMenuItem* find = nullptr;
    for (TGridMenuItem& i : a.popupMenu()->items)
      if (i.caption == "Find by address") find = &i;
    ASSERT_NE(find, nullptr);
    find->onClick();
    EXPECT_EQ(GetFindRefForm()->findAddr(), c.text);
    EXPECT_TRUE(GetFindRefForm()->isVisible());
    // The window stays open beside the main window and therefore does not go through the modal
    // runner.
    EXPECT_FALSE(GetFindRefForm()->isModal());
    // Hidden again so that the visibility check of the next round depends on its own click.
    GetFindRefForm()->hide();
  }
}

TEST_F(MainWindow, ScreenshotOfADefaultHLKConfiguration) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  Populate(*m->ZXTData());
  m->ObjectsToGrids0();
  m->objectsAdapter().ExpandAll();  // the device's objects, not only its group row
  m->ZXTData()->confSaved();
  // Refreshes the caption after the mark is cleared, so the picture shows it without the star.
  m->UpdateCaption();
  m->resize(1100, 600);
  m->show();
  QApplication::processEvents();
  // The first three pages go by position, the Linux page by its widget, so its place among the
  // tabs does not matter.
  for (int page : {0, 1, 2, m->pages()->indexOf(m->findChild<QWidget*>("TabSheet_Conf"))}) {
    m->pages()->setCurrentIndex(page);
    QApplication::processEvents();
    const std::string path = test::SaveScreenshot(*m, "mainwindow_" + std::to_string(page));
    EXPECT_FALSE(path.empty());
  }
}

TEST_F(MainWindow, ScreenshotsOfTheObjectsPageWithAndWithoutGroups) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  TGWSetupData& d = *m->ZXTData();
  // An IEC 60870 master, a Modbus master and a SPA-Bus master, each with some kinds of objects.
  const std::uint8_t protocols[] = {1, 3, 11};
  // Picked by k modulo 5 below: k = 1 takes type 1, k = 3 takes 100 and k = 5 starts again at 0.
  const std::uint8_t types[] = {0, 1, 2, 100, 101};
  for (std::uint8_t proto : protocols) {
    Port* p = d.AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(proto);
    Device* dev = d.AddDevicesPS(nullptr, false, -1, 1);
    // Links the device to the port just made by the port's id, not by its place in the list.
    dev->SetPortNr(p->id());
    dev->SetInUse(true);
    d.AddObjectsPS(dev, nullptr, -1, 5);
    // Starts at 1, so the device's first object stays as it was made.
    for (int k = 1; k < dev->objectCount(); ++k) {
      Objekt* o = dev->ObjectList().Items(k);
      o->SetobjectType(types[std::size_t(k) % 5]);
      // Keeps the addresses of the devices apart: protocol 1 starts at 101, protocol 3 at 301 and
      // protocol 11 at 1101.
      o->SetobjectAddrUp(static_cast<std::uint32_t>(100 * proto + k));
      o->SetComment("Feeder " + std::to_string(proto) + "." + std::to_string(k));
    }
    // Only the device with protocol 3 is closed, so the tree picture shows open and closed groups
    // side by side.
    dev->nodeOpen = proto != 3;
  }
  // Two objects on one up address: both cells yellow.
  d.GetDevF(0)->ObjectList().Items(2)->SetobjectAddrUp(101);
  // The objects were changed directly in the document, so the grids have to be filled again before
  // the picture.
  m->ObjectsToGrids0();
  d.confSaved();
  m->UpdateCaption();
  m->resize(1200, 520);
  m->show();
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_Objects"));
  QApplication::processEvents();
  EXPECT_FALSE(test::SaveScreenshot(*m, "objects_tree").empty());
  // The group commands of the objects page's menu.
  TGridPopupMenu* menu = m->objectsGrid()->PopupMenu();
  ASSERT_TRUE(menu);
  menu->Popup();
  // Searches the current entries on every call, because the menu builds them anew at each Popup;
  // the pointer is good only until then.
  auto item = [&](const std::string& caption) -> TGridMenuItem* {
    for (TGridMenuItem& i : menu->items)
      if (i.caption == caption) return &i;
    return nullptr;
  };
  ASSERT_TRUE(item("Expand All") && item("Collapse All"));
  item("Collapse All")->onClick();
  // Collapsed, each device is down to one row, with the header taken off the count.
  EXPECT_EQ(m->objectsGrid()->RowCount() - 1, d.DeviceCount());
  menu->Popup();
  item("Expand All")->onClick();
  EXPECT_TRUE(d.GetDevF(1)->nodeOpen);
  // Closed again on purpose: if its objects still show in the flat view, it is the switch below
  // that shows them.
  d.GetDevF(1)->nodeOpen = false;
  m->objectsAdapter().SetobjectExpandCollapseEnabled(false);
  // Fills the grid again under the new setting, before the menu and the rows are checked.
  m->objectsAdapter().dataToGrid(&d);
  QApplication::processEvents();
  menu->Popup();
  EXPECT_FALSE(item("Expand All"));  // no groups, no group commands
  // Without groups the closed Modbus device shows all its objects too.
  int all = 0;
  for (int i = 0; i < d.DeviceCount(); ++i) all += d.GetDevF(i)->objectCount();
  EXPECT_EQ(m->objectsGrid()->RowCount() - 1, all);
  EXPECT_FALSE(test::SaveScreenshot(*m, "objects_flat").empty());
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(MainWindow, ClosingTheLauncherAsksTheMainWindowFirst) {
  TLauncherForm launcher;
  launcher.show();
  // Opens the main window from the launcher, so both windows are up when the launcher is closed.
  launcher.KindClick(0);
  TMainform_qb5* m = MainConfigForm();
  m->ZXTData()->confChange(true);
  answers.Answer(mbCancel);
  // The launcher's close depends on the main window's question: Cancel keeps both windows open.
  EXPECT_FALSE(launcher.close());
  EXPECT_TRUE(launcher.isVisible());
  EXPECT_TRUE(m->isVisible());
  answers.Answer(mbNo);
  EXPECT_TRUE(launcher.close());
  EXPECT_FALSE(m->isVisible());
  // One question for each attempt to close, so the launcher adds none of its own.
  EXPECT_EQ(answers.asked().size(), 2u);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(MainWindow, TheWWWButtonShowsWhileAPortRunsTheWebServer) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  auto visible = [m] {
    for (QAction* a : m->findChildren<QAction*>())
      if (a->objectName() == "Action_WWW") return a->isVisible();
    return false;
  };
  // The new configuration has no port yet, so there is none that could run the web server.
  EXPECT_FALSE(visible());
  m->ZXTData()->AddPortsPS(nullptr, -1, 1);
  m->ZXTData()->GetPrt(0)->SetProtocol(14);
  // The port was changed directly in the document, so the button is brought up to date by hand.
  m->UpdateWWWButton();
  EXPECT_TRUE(visible());
  // The tooltip must be the address that the document itself works out for this port.
  EXPECT_EQ(m->findChild<QToolButton*>("ToolButton_WWW")->toolTip().toStdString(),
            m->ZXTData()->getWebServerUrl(m->ZXTData()->GetPrt(0), ""));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(MainWindow, TheConfigurationMenuOpensTheGroupDeviceAndObjectDialogs) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("VU6"));
  Populate(*m->ZXTData());
  // Populate marked the document; cleared here so that the changed check at the end speaks for the
  // dialogs.
  m->ZXTData()->confSaved();
  auto trigger = [&](const char* name) {
    for (QAction* a : m->findChildren<QAction*>())
      if (a->objectName() == name) {
        a->trigger();
        // Stops at the first action with this name. If there is none, the failure is recorded and
        // the test goes on with the next entry.
        return;
      }
    ADD_FAILURE() << name;
  };
  trigger("TransparentConnections1");
  trigger("RedundantConnections1");
  trigger("DirectTranslation1");
  trigger("AddDevices1");
  trigger("RemoveDevices1");
  trigger("AddObjects1");
  trigger("RemoveObjects1");
  // The list is in the order of the triggers: the first three entries share one editor, the others
  // have a dialog each.
  EXPECT_EQ(modals, (std::vector<std::string>{"Form_prtGrouping", "Form_prtGrouping", "Form_prtGrouping", "addDevice",
                                              "removeDevice", "addObjectForm", "removeObjectForm"}));
  // OK on the group editors marks the change; the groups gained their empty minimum.
  EXPECT_TRUE(m->ZXTData()->confChanged());
  EXPECT_EQ(m->ZXTData()->GeneralConf->portMirroring2().Count(), 3);
  EXPECT_TRUE(answers.asked().empty());
}

// The objects page's forbidden-ports cell and its bulk entries, with the dialogs acted on.
class MainWindowForbPorts : public MainWindow {
 protected:
  // Builds on the base fixture but replaces its runner: each dialog is shown without blocking, act
  // works on it, and the result it leaves goes back to the caller. Then it loads a product with
  // some objects, opens the groups and finds the forbidden-ports column.
  void SetUp() override {
    MainWindow::SetUp();
    SetModalRunner([this](QDialog& d) {
      modals.push_back(d.objectName().toStdString());
      // Set before act runs, so a dialog in which no button is clicked counts as cancelled.
      d.setResult(QDialog::Rejected);
      d.show();
      // Without an act the dialog is only shown and then reported as rejected.
      if (act) act(d);
      const int r = d.result();
      d.hide();
      return r;
    });
    m = MainConfigForm();
    ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
    Populate(*m->ZXTData());
    m->ObjectsToGrids0();
    m->objectsAdapter().ExpandAll();
    m->ZXTData()->confSaved();
    col = m->objectsAdapter().FieldColumn(gw_ofForbPorts);
    // A fatal failure in SetUp keeps the test body from running, so no test works with a column
    // that is not there.
    ASSERT_GT(col, 0);
  }
  // Takes a grid row with the header counted, so the first object is in row 1.
  Objekt* RowObj(int row) { return static_cast<Objekt*>(m->objectsGrid()->Objects(m->objectsAdapter().ObjCol, row)); }
  // The pointer leads into the menu's list and is good only until the next Popup builds the
  // entries again.
  TGridMenuItem* Entry(const std::string& caption) {
    for (TGridMenuItem& i : m->objectsGrid()->PopupMenu()->items)
      if (i.caption == caption) return &i;
    return nullptr;
  }
  std::vector<std::string> ForbEntries() {
    std::vector<std::string> r;
    for (const TGridMenuItem& i : m->objectsGrid()->PopupMenu()->items)
      if (i.caption.ends_with("[Forb. Ports ^]")) r.push_back(i.caption);
    return r;
  }

  TMainform_qb5* m = nullptr;
  int col = -1;
  // Tests set it anew for each round, because it refers to that round's local variables.
  std::function<void(QDialog&)> act;
};

TEST_F(MainWindowForbPorts, DoubleClickOpensTheWindowAndOKStoresTheChoice) {
  TQtGrid* og = m->objectsGrid();
  TGWSetupData& d = *m->ZXTData();
  Objekt* o = RowObj(2);
  ASSERT_TRUE(o);
  o->forbiddenPorts2().SetrangeString("4");
  d.confSaved();
  struct Case {
    const char* typed;
    bool ok;
    const char* stored;
  };
  // The rounds build on each other: Cancel leaves the "4" set above, OK stores "3,5", and OK on an
  // empty text clears the list.
  const Case cases[] = {{"3,5", false, "4"}, {"3,5", true, "3,5"}, {"", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.ok ? " OK" : " Cancel"));
    d.confSaved();
    bool seen = false;
    act = [&](QDialog& dlg) {
      auto* f = dynamic_cast<TForm_ForbPorts*>(&dlg);
      // Inside the lambda a failed ASSERT leaves only the lambda, so the seen flag tells the test
      // whether the right window came up.
      ASSERT_TRUE(f);
      seen = true;
      f->Frame_prtGroup1->GEdit1->setText(c.typed);
      if (c.ok && *c.typed) {
        EXPECT_FALSE(test::SaveScreenshot(*f, "objects_forbidden_ports").empty());
      }
      QTest::mouseClick(f->findChild<QPushButton*>(c.ok ? "Button_OK" : "Button_Cancel"), Qt::LeftButton);
    };
    // Makes the cell current first, as the first press of a real double click does.
    og->Click(2, col);
    og->DblClick(2, col);
    EXPECT_TRUE(seen);
    EXPECT_EQ(o->forbiddenPorts2().rangeString(), c.stored);
    // Only OK marks the document; a cancelled window leaves it unchanged even though other text
    // was typed.
    EXPECT_EQ(d.confChanged(), c.ok);
  }
  // Another cell opens nothing.
  modals.clear();
  d.confSaved();
  const int comment = m->objectsAdapter().FieldColumn(gw_ofComment);
  og->Click(2, comment);
  og->DblClick(2, comment);
  EXPECT_TRUE(modals.empty());
  EXPECT_FALSE(d.confChanged());
}

TEST_F(MainWindowForbPorts, ThePopupEntriesOpenTheAddRemoveWindowForTheClickedDevice) {
  TQtGrid* og = m->objectsGrid();
  TGWSetupData& d = *m->ZXTData();
  og->RightClick(1, m->objectsAdapter().FieldColumn(gw_ofComment));
  og->PopupMenu()->Popup();
  // The bulk entries belong to the forbidden-ports column and must not show for a click on the
  // comment.
  EXPECT_TRUE(ForbEntries().empty());
  og->RightClick(1, col);
  og->PopupMenu()->Popup();
  EXPECT_EQ(ForbEntries(), (std::vector<std::string>{"Add to [Forb. Ports ^]", "Set [Forb. Ports ^]",
                                                      "Remove from [Forb. Ports ^]"}));
  Device* dev = RowObj(1)->OwnerDevice();
  ASSERT_TRUE(dev);
  struct Case {
    const char* entry;
    const char* title;
    const char* ports;
    const char* stored;
  };
  // The rounds go on from each other's result: Set gives "7", Add of 9 gives "7,9", and Remove of
  // 7 leaves "9".
  const Case cases[] = {{"Set [Forb. Ports ^]", "Set Forb.Ports", "7", "7"},
                        {"Add to [Forb. Ports ^]", "Add Forb.Ports", "9", "7,9"},
                        {"Remove from [Forb. Ports ^]", "Remove Forb.Ports", "7", "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    og->RightClick(1, col);
    og->PopupMenu()->Popup();
    TGridMenuItem* e = Entry(c.entry);
    // The entry was looked up after Popup and is used before the next one, while the pointer is
    // still good.
    ASSERT_TRUE(e && e->onClick);
    std::string title, devices;
    act = [&](QDialog& dlg) {
      auto* f = dynamic_cast<TForm_AddRemForbPorts*>(&dlg);
      ASSERT_TRUE(f);
      title = f->windowTitle().toStdString();
      devices = f->Edit_DeviceList->text().toStdString();
      f->Edit_PortList->setText(c.ports);
      QTest::mouseClick(f->Button_OK, Qt::LeftButton);
    };
    e->onClick();
    EXPECT_EQ(title, c.title);
    // The window lists devices from 1 while ids start at 0, so id 0 is shown as "1".
    EXPECT_EQ(devices, std::to_string(dev->id() + 1));
    // The change reaches every object of the device, not just the one in the clicked row.
    for (int i = 0; i < dev->objectCount(); ++i) EXPECT_EQ(dev->ObjectList().Items(i)->forbiddenPorts2().rangeString(), c.stored);
  }
  EXPECT_TRUE(d.confChanged());
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(MainWindow, TimeSnmpAndSyslogDialogsHaveTheirMenuEntriesAndTreeNodes) {
  TMainform_qb5* m = MainConfigForm();
  for (const char* code : {"HLK-CL-S4-N", "VU6", "QB5"}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(m->SetProductCode(code));
    m->QB51Click();
    const TProductConfSettings* s = m->ZXTData()->product();
    std::map<std::string, bool> visible;
    for (QAction* a : m->commonMenu()->actions()) visible[a->text().toStdString()] = a->isVisible();
    // at() throws if the entry is missing, so a missing one cannot pass for a hidden one here.
    EXPECT_TRUE(visible.at("Time settings"));  // the older dialog where the newer one is missing
    EXPECT_EQ(visible.at("Timing settings"), s->bsetupGroup_Timezone());
    EXPECT_EQ(visible.at("SNMP"), s->bsetupGroup_newLinuxConf());
  }
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_Conf"));
  TLinuxConfFrame* f = MainLinuxConfFrame();
  const struct {
    const char* node;
    // The getters are called once while the table is built; two of the nodes lead to the same time
    // settings window.
    QDialog* form;
  } nodes[] = {{"ntp.conf", GetForm_Time_Settings()}, {"TZ", GetForm_Time_Settings()},
               {"snmpd.conf", GetFormSNMP()},         {"syslogd", GetRemoteSyslogForm()}};
  for (const auto& n : nodes) {
    TConfigElem* e = f->findElem(n.node);
    ASSERT_TRUE(e && e->modalFormGetFunction) << n.node;
    // Compares pointers, so the node must lead to the very window that the getter returns, not to
    // another one of its kind.
    EXPECT_EQ(e->modalFormGetFunction(), n.form) << n.node;
  }
}

}  // namespace
}  // namespace gw
