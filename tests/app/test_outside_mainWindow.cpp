// The main window from outside: what it saves against what it opened, files it should
// refuse as the command line does, and the questions on the ways out.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <fstream>

#include "gw_file_test_support.h"
#include "gw_qt_test_support.h"
#include "main_window_fixture.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_about.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_launcher.h"
#include "setup_main.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"
#include "setup_startup.h"

namespace gw {
namespace {

class OutsideMainWindow : public test::MainWindowTest {
 protected:
  // An HLK configuration with two ports, a device with three objects and two formulas, saved.
  static std::string SavedWithObjects(const std::string& dir, const std::string& comment = "Breaker 1") {
    TMainform_qb5* m = MainConfigForm();
    EXPECT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
    TGWSetupData& d = *m->ZXTData();
    d.AddPortsPS(nullptr, -1, 2);
    d.AddDevicesPS(nullptr, false, -1, 1);
    d.AddObjectsPS(0, nullptr, -1, 3);
    d.AddFormulasPS(nullptr, -1, 2);
    m->ObjectsToGrids0();
    QAbstractItemModel* om = m->objectsGrid()->model();
    EXPECT_TRUE(om->setData(om->index(0, CommentColumn(om)), QString::fromStdString(comment), Qt::EditRole));
    const std::string file = dir + "/conf.csv";
    EXPECT_TRUE(m->SaveFile(file));
    return file;
  }
  // The objects grid's "Comment" column, found by its header: the columns move with the product.
  static int CommentColumn(QAbstractItemModel* om) {
    for (int c = 0; c < om->columnCount(); ++c)
      if (om->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == "Comment") return c;
    ADD_FAILURE() << "no Comment column";
    return 0;
  }
  static std::string FirstComment(TMainform_qb5* m) {
    // Column 2 holds each row's object.
    const auto* o = m->objectsGrid()->RowCount() > 1 ? static_cast<Objekt*>(m->objectsGrid()->Objects(2, 1)) : nullptr;
    return o ? o->Comment() : std::string("(no object)");
  }

  TScriptedResponder answers;

 private:
};

// Expected: a comment typed in the grid that the ANSI code page cannot hold is saved (in UTF-8, as the
// command line saves it) and reads back as typed.
TEST_F(OutsideMainWindow, ACommentOutsideTheCodePageSurvivesSaveAndOpen) {
  const std::string dir = test::FreshTempDir("outside_utf8");
  const std::string typed = "\xD0\x9F\xD1\x80\xD0\xB5\xD0\xBA\xD0\xB8\xD0\xB4\xD0\xB0\xD1\x87 1";  // Cyrillic
  const std::string file = SavedWithObjects(dir, typed);
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  ASSERT_TRUE(m->OpenFile(file));
  EXPECT_EQ(FirstComment(m), typed);
}

// Expected: a file the command line refuses to open (lines no section takes, records over the limits:
// a save would drop them) is refused by the window too: the old configuration and its file name stay.
TEST_F(OutsideMainWindow, FilesTheCommandLineRefusesAreRefusedByTheWindow) {
  const std::string dir = test::FreshTempDir("outside_refused");
  const std::string good = SavedWithObjects(dir);
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->OpenFile(good));
  const std::int32_t ports = m->ZXTData()->PortCount(), limit = m->ZXTData()->PortHardLimit();
  const std::string text = test::FileBytes(good);
  const std::string portLine = "'0,'0,'1,'0,'1,'1,'1,'0,'6,'0,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'4,'0,'0,'0,'0,'localtime,'No,'Port1,'0,'1,','0\r\n";
  ASSERT_NE(text.find(portLine), std::string::npos);
  std::string manyPorts;
  for (std::int32_t i = 0; i <= limit; ++i) manyPorts += portLine;
  const struct {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"misspelled", "#Object Configuration", "#Objcet Configuration"},
      {"overports", portLine, manyPorts},
  };
  for (const auto& c : cases) {
    std::string bad = text;
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    const std::string file = dir + "/" + c.name + ".csv";
    {
      std::ofstream(file, std::ios::binary) << bad;
    }
    answers.clear();
    EXPECT_FALSE(m->OpenFile(file)) << c.name;
    EXPECT_EQ(m->fileName(), good) << c.name;
    EXPECT_EQ(m->ZXTData()->PortCount(), ports) << c.name;
    EXPECT_EQ(FirstComment(m), "Breaker 1") << c.name;
    ASSERT_FALSE(answers.asked().empty()) << c.name;
    EXPECT_EQ(answers.asked().back().icon, mtError) << c.name;
    m->OpenFile(good);
  }
}

// Expected: one launcher action over unsaved changes asks once; "No" discards them, and what the
// launcher does next (open a file, a device kind, close) asks nothing more.
TEST_F(OutsideMainWindow, TheLauncherAsksOnceAboutUnsavedChanges) {
  const std::string dir = test::FreshTempDir("outside_ask_once");
  const std::string file = SavedWithObjects(dir);
  const struct {
    const char* name;
    bool closeFirst;  // the main window closed with "No" before the launcher acts
    std::function<bool(TLauncherForm&)> act;
  } cases[] = {
      {"open over changes", false, [&](TLauncherForm& l) { return l.OpenFile(file); }},
      {"kind after a discard", true, [](TLauncherForm& l) { l.KindClick(0); return MainConfigForm()->isVisible(); }},
      {"close after a discard", true, [](TLauncherForm& l) { return l.close(); }},
  };
  for (const auto& c : cases) {
    TLauncherForm launcher;
    launcher.show();
    launcher.KindClick(0);
    TMainform_qb5* m = MainConfigForm();
    ASSERT_TRUE(m->isVisible()) << c.name;
    m->ZXTData()->confChange(true);
    // Its own script each case: an answer one case leaves unused must not reach the next.
    TScriptedResponder script;
    script.Answer(mbNo);
    if (c.closeFirst) {
      ASSERT_TRUE(m->close()) << c.name;
    }
    script.Answer(mbCancel);  // a second question stops the action
    EXPECT_TRUE(c.act(launcher)) << c.name;
    EXPECT_EQ(script.asked().size(), 1u) << c.name;
    m->ZXTData()->confSaved();
  }
}

// Expected: the grid takes no comment longer than the file holds (100 characters), so the save does not
// cut what the window showed as taken, with its warning filed under the last reading's file name.
TEST_F(OutsideMainWindow, TheGridTakesNoCommentLongerThanTheFileHolds) {
  const std::string dir = test::FreshTempDir("outside_long_comment");
  SavedWithObjects(dir);
  TMainform_qb5* m = MainConfigForm();
  QAbstractItemModel* om = m->objectsGrid()->model();
  ASSERT_TRUE(om->setData(om->index(0, CommentColumn(om)), QString(150, QChar('c')), Qt::EditRole));
  EXPECT_EQ(FirstComment(m), std::string(100, 'c'));
  EXPECT_LE(FirstComment(m).size(), 100u);
  ASSERT_TRUE(m->SaveFile(dir + "/long.csv"));
  EXPECT_FALSE(GetConfLoadErrorForm()->isVisible()) << GetConfLoadErrorForm()->Text();
}

// Expected: an image that names no product is not read silently as the product of whatever
// configuration is open (the command line asks for --setup-form): the window refuses it or asks.
TEST_F(OutsideMainWindow, AnImageNamingNoProductIsNotReadAsTheOpenProduct) {
  const std::string dir = test::FreshTempDir("outside_bin_product");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  const std::string image = dir + "/qb5.bin";
  ASSERT_TRUE(m->SaveFile(image));
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  answers.clear();
  const bool opened = m->OpenFile(image);
  EXPECT_FALSE(opened && m->productCode() == "HLK-CL-S4-N" && answers.asked().empty())
      << "read as " << m->productCode() << " without a word";
}

// Expected: with exit-on-error an error ends the run only once the window has really closed; "Cancel"
// at the unsaved-changes question keeps both the window and the run.
TEST_F(OutsideMainWindow, AnErrorEndsTheRunOnlyWhenTheWindowCloses) {
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("QB5"));
  m->SetExitOnError(true);
  const struct {
    TMsgButton answer;
    int status;
    bool shown;
  } cases[] = {{mbCancel, 0, true}, {mbNo, 1, false}};
  for (const auto& c : cases) {
    m->show();
    m->ZXTData()->confChange(true);
    TScriptedResponder script;
    script.Answer(c.answer);
    QTimer::singleShot(0, [] { Guarded([] { throw std::runtime_error("device went away"); }); });
    // The run's own end, had the error not ended it.
    QTimer::singleShot(200, [] { QApplication::exit(0); });
    EXPECT_EQ(QApplication::exec(), c.status) << c.answer;
    EXPECT_EQ(m->isVisible(), c.shown) << c.answer;
    EXPECT_EQ(script.asked().size(), 1u) << c.answer;
    QApplication::processEvents();
  }
  m->SetExitOnError(false);
}

// Walking through every Linux file of the "Conf" tab without typing changes nothing: the
// document is not marked and the next save writes what the one before wrote.
TEST_F(OutsideMainWindow, WalkingTheConfTreeWithoutAnEditChangesNothing) {
  const std::string dir = test::FreshTempDir("outside_conf_walk");
  TMainform_qb5* m = MainConfigForm();
  ASSERT_TRUE(m->SetProductCode("HLK-CL-S4-N"));
  m->show();
  ASSERT_TRUE(m->SaveFile(dir + "/before.csv"));
  m->pages()->setCurrentWidget(m->findChild<QWidget*>("TabSheet_Conf"));
  auto* tree = MainLinuxConfFrame()->findChild<QTreeWidget*>("TreeView_confList");
  ASSERT_TRUE(tree);
  int visited = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it, ++visited) {
    tree->setCurrentItem(*it);
    QApplication::processEvents();
  }
  EXPECT_GT(visited, 10);
  EXPECT_FALSE(m->ZXTData()->confChanged());
  ASSERT_TRUE(m->SaveFile(dir + "/after.csv"));
  auto body = [](const std::string& text) {
    const std::size_t from = text.find("\r\n"), to = text.find("#History");
    return text.substr(from, to - from);
  };
  EXPECT_EQ(body(test::FileBytes(dir + "/after.csv")), body(test::FileBytes(dir + "/before.csv")));
}

}  // namespace
}  // namespace gw
