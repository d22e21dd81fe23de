// The object grid as an engineer types into it: texts its number cells cannot hold.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "gw_file_test_support.h"
#include "gw_qt_test_support.h"
#include "main_window_fixture.h"
#include "setup_about.h"
#include "setup_TSSDictionary.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"
#include "setup_messages.h"
#include "setup_objDialogs.h"
#include "setup_qtGrid.h"
#include "setup_templateMaker.h"

namespace gw {
namespace {

struct AppFirst {
  AppFirst() { test::QtApp(); }
};

// One IEC 60870-5-103 master device (port protocol 1, sub-version 3) with an AI and a DI.
struct EngineerGrid : AppFirst {
  TGWSetupData doc;
  TQtGrid grid;
  std::unique_ptr<TDataToGridObjects> a;
  Device* dev = nullptr;
  EngineerGrid() {
    doc.product()->SetCode("VU6");
    doc.initDefaults();
    doc.ResetArrays();
    Port* p = doc.AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(1);
    dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    dev->ProtocolSubVersion().SetSubVerProto1(3);
    doc.AddObjectsPS(dev, nullptr, -1, 2);
    dev->ObjectList().Items(1)->SetobjectType(1);
    dev->ObjectList().Items(2)->SetobjectType(0);
    dev->nodeOpen = true;
    dev->SetInUse(true);
    grid.resize(1200, 600);
    a = std::make_unique<TDataToGridObjects>(&grid);
    a->SetobjectExpandCollapseEnabled(false);
    a->dataToGrid(&doc);
  }
  ~EngineerGrid() { a->disableEvents(); }
  Objekt* Obj(int k) { return dev->ObjectList().Items(k); }
  QModelIndex Cell(const Objekt* o, TGWObjectFields f) {
    const int c = a->FieldColumn(f);
    for (int r = 1; c >= 0 && r < grid.RowCount(); ++r)
      if (grid.Objects(a->ObjCol, r) == o) return grid.model()->index(r - grid.FixedRows(), c - grid.FixedCols());
    return QModelIndex();
  }
};

struct NumberCase {
  TGWObjectFields field;
  int object;
  const char* text;
  const char* message;  // the grid's reason, after "Error!"
};

// A number cell refuses a text it cannot hold (no number, out of the stored range, a pasted
// line end), says which values it takes, and the object keeps its value.
TEST(OutsideEngineerGrid, NumberCellsRefuseTextsTheirFieldCannotHold) {
  EngineerGrid t;
  const NumberCase cases[] = {
      {gw_ofInfonr, 2, "300", "Allowed value range: 0..255"},   // one byte: was stored as 44
      {gw_ofInfonr, 2, "65535", "Allowed value range: 0..255"},
      {gw_ofInfonr, 2, "abc", "Allowed value range: 0..255"},   // no number: was stored as 0
      {gw_ofFnCode, 2, "abc", "Allowed value range: 0..255"},
      {gw_ofFnCode, 2, "", "Allowed value range: 0..255"},      // emptied: was stored as 0
      {gw_ofFnCode, 2, "1 7", "Allowed value range: 0..255"},
      {gw_ofDB1Fs, 1, "abc", "Allowed value range: 0..655.35"},  // no number: was dead band 0
      {gw_ofDB1Fs, 1, "1000", "Allowed value range: 0..655.35"},  // hundredths past the word: was 344.64
      {gw_ofDB1Fs, 1, "655.36", "Allowed value range: 0..655.35"},
      {gw_ofDB1Fs, 1, "-1", "Allowed value range: 0..655.35"},    // was 654.36
      {gw_ofRawMin, 1, "abc", "Allowed value: a number"},         // was 0
      {gw_ofRawMin, 1, "1e39", "Allowed value: a number"},        // past a single float
      {gw_ofScaleMax, 1, "12\n5", "Allowed value: a number"},     // a pasted line end: was 0
  };
  for (const NumberCase& c : cases) {
    Objekt* o = t.Obj(c.object);
    o->fnCode = 17;
    o->infoCode = 99;
    o->MidDeadBand = 250;
    o->HighDeadBand = 4;
    o->ZeroDeadBand = 250;
    o->LowMin = -1.5f;
    o->HiMax = 100;
    const QModelIndex cell = t.Cell(o, c.field);
    ASSERT_TRUE(cell.isValid()) << int(c.field);
    const QString before = t.grid.model()->data(cell, Qt::DisplayRole).toString();
    const bool taken = t.grid.model()->setData(cell, QString::fromUtf8(c.text), Qt::EditRole);
    const QString after = t.grid.model()->data(cell, Qt::DisplayRole).toString();
    EXPECT_FALSE(taken) << int(c.field) << " '" << c.text << "' became " << after.toStdString();
    EXPECT_EQ(after, before) << int(c.field) << " '" << c.text << "'";
    EXPECT_EQ(t.grid.InvalidEntryTitle, "Error!") << int(c.field) << " '" << c.text << "'";
    EXPECT_EQ(t.grid.InvalidEntryText, std::string(c.message) + "\r\n") << int(c.field) << " '" << c.text << "'";
  }
  EXPECT_EQ(t.Obj(2)->infoCode, 99);
  EXPECT_EQ(t.Obj(1)->MidDeadBand, 250);
  EXPECT_EQ(t.Obj(1)->HiMax, 100.0f);
}

// The edges the fields hold are still taken, as typed.
TEST(OutsideEngineerGrid, NumberCellsTakeTheEdgesTheirFieldHolds) {
  EngineerGrid t;
  Objekt* ai = t.Obj(1);
  Objekt* di = t.Obj(2);
  struct Case {
    Objekt* o;
    TGWObjectFields field;
    const char* text;
    std::function<double()> stored;
    double expected;
  } cases[] = {
      {di, gw_ofInfonr, "255", [&] { return double(di->infoCode); }, 255},
      {di, gw_ofInfonr, "0", [&] { return double(di->infoCode); }, 0},
      {di, gw_ofFnCode, " 254 ", [&] { return double(di->fnCode); }, 254},
      {ai, gw_ofDB1Fs, "655.35", [&] { return double(ai->MidDeadBand); }, 65535},
      {ai, gw_ofDB1Fs, "0", [&] { return double(ai->MidDeadBand); }, 0},
      {ai, gw_ofRawMin, "-3.25", [&] { return double(ai->LowMin); }, -3.25},
      {ai, gw_ofScaleMax, "1e38", [&] { return double(ai->HiMax); }, double(1e38f)},
  };
  for (const Case& c : cases) {
    const QModelIndex cell = t.Cell(c.o, c.field);
    ASSERT_TRUE(cell.isValid()) << int(c.field);
    EXPECT_TRUE(t.grid.model()->setData(cell, QString::fromUtf8(c.text), Qt::EditRole)) << c.text;
    EXPECT_EQ(c.stored(), c.expected) << int(c.field) << " '" << c.text << "'";
  }
}

// The Ctrl copy of a comment from the object above keeps within the 100 characters the file
// holds: a copy whose number counted up would not fit is refused, saying so, and the target
// keeps its own comment; one that fits is made.
TEST(OutsideEngineerGrid, CtrlCopyOfACommentKeepsWithinWhatTheFileHolds) {
  struct Case {
    std::string above, expected;
    bool told;
  } cases[] = {
      {std::string(100, 'c'), "Own", true},
      {std::string(99, 'c') + "9", "Own", true},
      {std::string(98, 'c') + "9", std::string(98, 'c') + "10", false},
      {std::string(99, 'c') + "8", std::string(99, 'c') + "9", false},
  };
  for (const Case& c : cases) {
    EngineerGrid t;
    TScriptedResponder answers;
    Objekt* src = t.Obj(1);
    Objekt* dst = t.Obj(2);
    dst->SetobjectType(src->objectType());
    t.a->dataToGrid(&t.doc);
    src->SetComment(c.above);
    dst->SetComment("Own");
    const QModelIndex from = t.Cell(src, gw_ofComment), to = t.Cell(dst, gw_ofComment);
    ASSERT_TRUE(from.isValid() && to.isValid());
    const int col = to.column() + t.grid.FixedCols(), row = to.row() + t.grid.FixedRows();
    t.a->CellChanging(from.row() + t.grid.FixedRows(), col, row, col, true, false);
    EXPECT_EQ(dst->Comment(), c.expected) << c.above;
    ASSERT_EQ(answers.asked().size(), c.told ? 1u : 0u) << c.above;
    if (c.told) {
      EXPECT_NE(answers.asked()[0].text.find("100 characters"), std::string::npos) << answers.asked()[0].text;
    }
  }
}

// The object marked with Shift as the copy source goes with its removal: a Ctrl click then
// copies nothing from it. The removal of another object keeps the mark.
TEST(OutsideEngineerGrid, CtrlCopyAfterTheMarkedSourceWasRemoved) {
  struct Case {
    const char* name;
    int removed;  // the object removed after the mark on object 4
    int target;   // the Ctrl-clicked object, after the removal
    bool copied;
  } cases[] = {{"marked object removed", 4, 2, false}, {"another object removed", 1, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineerGrid t;
    t.doc.AddObjectsPS(t.dev, nullptr, -1, 2);
    for (int k = 1; k <= 4; ++k) t.Obj(k)->SetobjectType(1);
    t.Obj(4)->SetComment("Marked source");
    t.a->dataToGrid(&t.doc);
    const QModelIndex marked = t.Cell(t.Obj(4), gw_ofComment);
    ASSERT_TRUE(marked.isValid());
    const int col = marked.column() + t.grid.FixedCols();
    t.a->CellChanging(1, col, marked.row() + t.grid.FixedRows(), col, false, true);
    ASSERT_NE(t.a->globalCopiedObj, nullptr);
    ASSERT_EQ(t.doc.RemoveObjects(0, c.removed, 1), 1);
    t.a->dataToGrid(&t.doc);
    Objekt* dst = t.Obj(c.target);
    dst->SetComment("Own");
    const QModelIndex to = t.Cell(dst, gw_ofComment);
    ASSERT_TRUE(to.isValid());
    t.a->CellChanging(1, col, to.row() + t.grid.FixedRows(), col, true, false);
    EXPECT_EQ(dst->Comment().find("Marked source") != std::string::npos, c.copied) << dst->Comment();
  }
}

// The main window with a saved HLK configuration: two ports, a device with three objects.
class OutsideEngineerWindow : public test::MainWindowTest {
 protected:
  std::string SavedConfiguration(const std::string& dir) {
    TMainform_qb5* m = MainConfigForm();
    EXPECT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
    TGWSetupData& d = *m->ZXTData();
    d.AddPortsPS(nullptr, -1, 2);
    d.AddDevicesPS(nullptr, false, -1, 1);
    d.AddObjectsPS(0, nullptr, -1, 3);
    m->ObjectsToGrids0();
    const std::string file = dir + "/conf.csv";
    EXPECT_TRUE(m->SaveFile(file));
    return file;
  }
  static int Column(QAbstractItemModel* om, const char* caption) {
    for (int c = 0; c < om->columnCount(); ++c)
      if (om->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption) return c;
    ADD_FAILURE() << "no " << caption << " column";
    return 0;
  }
  static Objekt* RowObject(TMainform_qb5* m, int row) {
    return static_cast<Objekt*>(m->objectsGrid()->Objects(2, row));
  }
  TScriptedResponder answers;
};

// A comment typed (or pasted) into the grid with the file's separator, a quote, a tab or a line
// end is saved and opens again as the grid took it (or the grid refuses it): a pasted line end
// or CR becomes at entry the blank the save would make of it.
TEST_F(OutsideEngineerWindow, CommentsWithSeparatorsAndLineEndsSurviveSaveAndOpen) {
  const std::string dir = test::FreshTempDir("engineer_comments");
  const std::string file = SavedConfiguration(dir);
  TMainform_qb5* m = MainConfigForm();
  const char* typed[] = {"Breaker;Q1", "say \"on\"", "tab\there", "line1\nline2", "cr\rafter", "a,b"};
  for (const char* text : typed) {
    ASSERT_TRUE(m->OpenFile(file)) << text;
    QAbstractItemModel* om = m->objectsGrid()->model();
    const int col = Column(om, "Comment");
    const int row = m->objectsGrid()->RowCount() - 1;
    Objekt* o = RowObject(m, row);
    ASSERT_NE(o, nullptr);
    const int objects = m->ZXTData()->TotalObjectCount();
    const bool taken =
        om->setData(om->index(row - m->objectsGrid()->FixedRows(), col), QString::fromUtf8(text), Qt::EditRole);
    EXPECT_TRUE(taken || o->Comment().empty()) << text;
    const std::string shown = o->Comment();
    ASSERT_TRUE(m->SaveFile(dir + "/edited.csv")) << text;
    ASSERT_TRUE(m->OpenFile(dir + "/edited.csv")) << text;
    EXPECT_EQ(m->ZXTData()->TotalObjectCount(), objects) << text;
    Objekt* back = RowObject(m, m->objectsGrid()->RowCount() - 1);
    ASSERT_NE(back, nullptr);
    // Taken as typed or refused: what the grid kept is what comes back.
    EXPECT_EQ(back->Comment(), shown) << "typed '" << text << "', taken " << taken;
  }
}

// "Add" of the comment prefix keeps every comment within the 100 characters the file holds: a
// prefix that would push one past it is refused, naming the objects, and no comment changes;
// one that just fits is added and comes back from the file as shown.
TEST_F(OutsideEngineerWindow, CommentPrefixKeepsCommentsWithinWhatTheFileHolds) {
  struct Case {
    std::size_t length;
    bool added;
  } cases[] = {{98, false}, {97, true}};
  for (const Case& c : cases) {
    const std::string dir = test::FreshTempDir("engineer_prefix");
    SavedConfiguration(dir);
    TMainform_qb5* m = MainConfigForm();
    TGWSetupData& d = *m->ZXTData();
    Device* dev = d.GetDevF(0);
    const std::string longComment(c.length, 'c');
    dev->ObjectList().Items(1)->SetComment(longComment);
    dev->ObjectList().Items(2)->SetComment("Short");
    answers.clear();
    TForm_CommentPrefix* f = GetForm_CommentPrefix();
    f->devID = 1;
    f->show();
    f->PrefixEdt->setText("F1");
    f->AddPrefixBtn->click();
    EXPECT_EQ(f->isVisible(), !c.added) << c.length;
    f->hide();
    const std::string shown = dev->ObjectList().Items(1)->Comment();
    EXPECT_EQ(shown, c.added ? "F1_" + longComment : longComment) << c.length;
    EXPECT_EQ(dev->ObjectList().Items(2)->Comment(), c.added ? "F1_Short" : "Short") << c.length;
    ASSERT_EQ(answers.asked().size(), c.added ? 0u : 1u) << c.length;
    if (!c.added) {
      EXPECT_NE(answers.asked()[0].text.find("Obj. No. 2"), std::string::npos) << answers.asked()[0].text;
    }
    ASSERT_TRUE(m->SaveFile(dir + "/prefixed.csv"));
    ASSERT_TRUE(m->OpenFile(dir + "/prefixed.csv"));
    EXPECT_EQ(m->ZXTData()->GetDevF(0)->ObjectList().Items(1)->Comment(), shown);
    EXPECT_FALSE(GetConfLoadErrorForm()->isVisible()) << GetConfLoadErrorForm()->Text();
  }
}

// An open that fails after "No" at the unsaved-changes question leaves the configuration as it
// was: same objects, same product, still marked changed, so that a later close asks again.
TEST_F(OutsideEngineerWindow, AFailedOpenKeepsTheEditedConfiguration) {
  const std::string dir = test::FreshTempDir("engineer_failed_open");
  const std::string file = SavedConfiguration(dir);
  TMainform_qb5* m = MainConfigForm();
  struct Bad {
    const char* name;
    std::string bytes;
  } bads[] = {
      {"cut.bin", std::string("\x01\x02\x03", 3)},
      {"junk.xml", "<?xml version=\"1.0\"?><ZXT><Product code=\"HLK-CL-S4-N\"/><Ports><Port"},
      {"empty.bin", ""},
  };
  for (const Bad& b : bads) {
    ASSERT_TRUE(m->OpenFile(file));
    TGWSetupData& d = *m->ZXTData();
    d.AddObjectsPS(d.GetDevF(0), nullptr, -1, 2);
    m->ObjectsToGrids0();
    d.confChange(true);
    const int objects = d.TotalObjectCount();
    const std::string code = d.product()->code();
    { std::ofstream(dir + "/" + b.name, std::ios::binary) << b.bytes; }
    answers.Answer(mbNo);
    EXPECT_FALSE(m->OpenFile(dir + "/" + b.name)) << b.name;
    EXPECT_EQ(m->ZXTData()->TotalObjectCount(), objects) << b.name;
    EXPECT_EQ(m->ZXTData()->product()->code(), code) << b.name;
    EXPECT_TRUE(m->ZXTData()->confChanged()) << b.name;
    m->ZXTData()->confSaved();
  }
}

// Removing the object, port or device whose cell was clicked last, as the grids' "Remove
// Objects", "Remove Ports" and "Remove Devices" do, leaves a working window whose clicked cell
// names none of what was removed (its popup menu is built again from it at once).
TEST_F(OutsideEngineerWindow, RemovingTheClickedDeviceOrPortKeepsTheWindow) {
  SavedConfiguration(test::FreshTempDir("engineer_remove_clicked"));
  TMainform_qb5* m = MainConfigForm();
  TGWSetupData& d = *m->ZXTData();
  Device* second = d.AddDevicesPS(nullptr, false, -1, 1);
  d.AddObjectsPS(second, nullptr, -1, 3);
  for (int i = 0; i < d.DeviceCount(); ++i) d.GetDevF(i)->nodeOpen = true;
  m->ObjectsToGrids0();
  m->show();
  QTabWidget* pages = m->findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  // The objects grid's last row is an object of the second device; the ports grid's last column
  // is the second port.
  const auto click = [&](int tab) {
    pages->setCurrentIndex(tab);
    QApplication::processEvents();
    TQtGrid* g = tab == 1 ? m->objectsGrid() : m->portsGrid();
    QAbstractItemModel* om = g->model();
    const QModelIndex cell = tab == 1 ? om->index(om->rowCount() - 1, 1) : om->index(0, om->columnCount() - 1);
    g->setCurrentIndex(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QApplication::processEvents();
  };
  const TClickedCell& clicked = *m->com().ClickedData();
  struct Step {
    const char* name;
    int tab;
    std::function<const void*()> target;
    std::function<int()> remove, count;
    const Device* deviceAfter;  // only what was removed is dropped
  } steps[] = {
      {"object", 1, [&] { return static_cast<const void*>(second->ObjectList().Items(second->objectCount() - 1)); },
       [&] { return d.RemoveObjects(1, second->objectCount() - 1, 1); }, [&] { return d.TotalObjectCount(); },
       second},
      {"port", 0, [&] { return static_cast<const void*>(d.GetPrt(1)); }, [&] { return d.RemovePorts(1, 1); },
       [&] { return d.PortCount(); }, nullptr},
      {"device", 1, [&] { return static_cast<const void*>(second); }, [&] { return d.RemoveDevices(1, 1); },
       [&] { return d.DeviceCount(); }, nullptr},
  };
  for (const Step& s : steps) {
    click(s.tab);
    const void* gone = s.target();
    ASSERT_TRUE(clicked.obj == gone || clicked.prt == gone || clicked.dev == gone) << s.name << " not clicked";
    const int before = s.count();
    answers.Answer(mbYes);
    EXPECT_EQ(s.remove(), 1) << s.name;
    QApplication::processEvents();
    EXPECT_EQ(s.count(), before - 1) << s.name;
    EXPECT_TRUE(clicked.obj != gone && clicked.prt != gone && clicked.dev != gone) << s.name << " still clicked";
    EXPECT_EQ(clicked.dev, s.deviceAfter) << s.name;
  }
  m->hide();
}

// Opening another file or switching the product after a click on an object's cell gives the new
// configuration's grids; the clicked cell and the Shift copy mark keep nothing of the old one.
TEST_F(OutsideEngineerWindow, OpeningAnotherConfigurationAfterAClickOnAnObject) {
  struct Case {
    const char* name;
    std::function<bool(TMainform_qb5*, const std::string&)> replace;
  } cases[] = {
      {"open", [](TMainform_qb5* m, const std::string& file) { return m->OpenFile(file); }},
      {"product", [](TMainform_qb5* m, const std::string&) { return m->SetProductCode("VU6"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = SavedConfiguration(test::FreshTempDir("engineer_click_open"));
    TMainform_qb5* m = MainConfigForm();
    m->ZXTData()->GetDevF(0)->nodeOpen = true;
    m->ObjectsToGrids0();
    m->show();
    m->findChild<QTabWidget*>()->setCurrentIndex(1);
    QApplication::processEvents();
    TQtGrid* g = m->objectsGrid();
    const QModelIndex cell = g->model()->index(g->model()->rowCount() - 1, 1);
    g->setCurrentIndex(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QApplication::processEvents();
    const TClickedCell& clicked = *m->com().ClickedData();
    ASSERT_NE(clicked.dev, nullptr);
    TDataToGridObjects& objects = m->objectsAdapter();
    const int row = cell.row() + g->FixedRows(), col = cell.column() + g->FixedCols();
    objects.CellChanging(row, col, row, col, false, true);
    ASSERT_NE(objects.globalCopiedObj, nullptr);
    EXPECT_TRUE(c.replace(m, file));
    QApplication::processEvents();
    EXPECT_EQ(clicked.dev, nullptr);
    EXPECT_EQ(clicked.obj, nullptr);
    EXPECT_EQ(clicked.prt, nullptr);
    EXPECT_EQ(objects.globalCopiedObj, nullptr);
    m->hide();
  }
}

// The template maker left open beside the window lists what the configuration holds: after a
// removal in the window, and after another file was opened.
TEST_F(OutsideEngineerWindow, TheOpenTemplateMakerFollowsTheConfiguration) {
  const std::string file = SavedConfiguration(test::FreshTempDir("engineer_maker_follows"));
  TMainform_qb5* m = MainConfigForm();
  TGWSetupData& d = *m->ZXTData();
  const int saved = d.DeviceCount();
  d.AddDevicesPS(nullptr, false, -1, 2);
  d.GetDevF(saved + 1)->SetComment("Gone relay");
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  ASSERT_EQ(f->ComboBox_Device->count(), saved + 2);
  f->ComboBox_Device->setCurrentIndex(saved + 1);
  f->ComboBox_DeviceChange();
  answers.Answer(mbYes);
  ASSERT_EQ(d.RemoveDevices(saved + 1, 1), 1);
  EXPECT_EQ(f->ComboBox_Device->count(), saved + 1);
  EXPECT_EQ(f->ComboBox_Device->findText("Gone relay", Qt::MatchContains), -1);
  answers.Answer(mbNo);
  ASSERT_TRUE(m->OpenFile(file));
  EXPECT_EQ(f->ComboBox_Device->count(), saved);
  f->hide();
}

// An object name pasted into the grid is either refused (the old name kept) or saved and opened
// again as it was taken: "line\nend" is taken as "line end", as the file keeps it.
TEST_F(OutsideEngineerWindow, NamesPastedIntoTheGridAreRefusedOrKept) {
  const std::string dir = test::FreshTempDir("engineer_names");
  const std::string file = SavedConfiguration(dir);
  TMainform_qb5* m = MainConfigForm();
  const std::string typed[] = {std::string(40, 'n'), "two words", "semi;colon", "tab\tname", "line\nend",
                               "\xC3\x84rger", "1abc", ""};
  for (const std::string& text : typed) {
    ASSERT_TRUE(m->OpenFile(file)) << text;
    QAbstractItemModel* om = m->objectsGrid()->model();
    const int col = Column(om, "Name");
    const int row = m->objectsGrid()->RowCount() - 1;
    Objekt* o = RowObject(m, row);
    ASSERT_NE(o, nullptr);
    o->SetAddrName("Old1");
    om->setData(om->index(row - m->objectsGrid()->FixedRows(), col), QString::fromStdString(text), Qt::EditRole);
    const std::string taken = o->AddrName();
    ASSERT_TRUE(m->SaveFile(dir + "/named.csv")) << text;
    ASSERT_TRUE(m->OpenFile(dir + "/named.csv")) << text;
    Objekt* back = RowObject(m, m->objectsGrid()->RowCount() - 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->AddrName(), taken) << "typed '" << text << "'";
    EXPECT_FALSE(GetConfLoadErrorForm()->isVisible()) << text << ": " << GetConfLoadErrorForm()->Text();
  }
}

// Removing the port a device sits on while the objects page is shown leaves a grid whose
// every cell can still be read and a save that goes through.
TEST_F(OutsideEngineerWindow, RemovingThePortOfAShownDeviceKeepsTheObjectsGrid) {
  const std::string dir = test::FreshTempDir("engineer_remove_port");
  SavedConfiguration(dir);
  TMainform_qb5* m = MainConfigForm();
  TGWSetupData& d = *m->ZXTData();
  Port* down = d.GetPrt(1);
  down->SetProtocol(1);
  d.GetDevF(0)->SetPortNr(down->id());
  d.GetDevF(0)->nodeOpen = true;
  m->ObjectsToGrids0();
  m->show();
  m->findChild<QTabWidget*>()->setCurrentIndex(1);
  QApplication::processEvents();
  answers.Answer(mbYes);
  EXPECT_EQ(d.RemovePorts(1, 1), 1);
  QApplication::processEvents();
  QAbstractItemModel* om = m->objectsGrid()->model();
  for (int r = 0; r < om->rowCount(); ++r)
    for (int c = 0; c < om->columnCount(); ++c) (void)om->data(om->index(r, c), Qt::DisplayRole);
  m->objectsGrid()->grab();
  EXPECT_TRUE(m->SaveFile(dir + "/after.csv"));
  m->hide();
}

// A key/value entry of "Setup Features" (the dialog stores what is typed, trimmed at
// its ends) comes back from the XML save as it was typed: line ends, tabs, quotes and markup.
TEST_F(OutsideEngineerWindow, SetupEntriesComeBackFromTheXmlAsTyped) {
  const std::string dir = test::FreshTempDir("engineer_kv");
  SavedConfiguration(dir);
  TMainform_qb5* m = MainConfigForm();
  const std::pair<std::string, std::string> typed[] = {
      {"multi", "line1\nline2"}, {"tabbed", "a\tb"}, {"markup", "<x a=\"1\"> & 'q'"},
      {"inner blanks", "a  b"},   {"cr", "a\rb"},   {"utf8", "\xC3\xA4\xE2\x82\xAC"},
  };
  for (const auto& [k, v] : typed) m->ZXTData()->appConfig->AddOrSetValue(k, v);
  m->ZXTData()->confChange(true);
  ASSERT_TRUE(m->SaveFile(dir + "/kv.xml"));
  ASSERT_TRUE(m->OpenFile(dir + "/kv.xml"));
  for (const auto& [k, v] : typed) {
    std::string back;
    EXPECT_TRUE(m->ZXTData()->appConfig->TryGetValue(k, back)) << k;
    EXPECT_EQ(back, v) << k;
  }
}

// The window with a configuration open, at the size it opens with and on an 800x600 screen.
TEST_F(OutsideEngineerWindow, WindowScreenshotsAtTwoSizes) {
  SavedConfiguration(test::FreshTempDir("engineer_shots"));
  TMainform_qb5* m = MainConfigForm();
  m->show();
  QApplication::processEvents();
  EXPECT_FALSE(test::SaveScreenshot(*m, "engineer_main_default").empty());
  m->resize(800, 600);
  QApplication::processEvents();
  EXPECT_LE(m->width(), 800);
  EXPECT_LE(m->height(), 600);
  EXPECT_FALSE(test::SaveScreenshot(*m, "engineer_main_800x600").empty());
  QTabWidget* pages = m->findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  pages->setCurrentIndex(1);
  QApplication::processEvents();
  EXPECT_EQ(pages->tabText(1), "Objects");
  EXPECT_FALSE(test::SaveScreenshot(*m, "engineer_main_objects_800x600").empty());
  m->hide();
}

}  // namespace
}  // namespace gw
