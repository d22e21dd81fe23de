// The logging configuration window: port groups as the program's appenders of log-conf.xml.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>

#include "../dialogs/dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_logConf.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

// The sizes may add up to 50. Only the group just changed gives way: with {20, 20, 20} and index 2
// the others use 40, so 10 remain, and with {50, 5} and index 0 the first drops to 45.
TEST(LogGroups, TheSizeLimitCutsTheChangedGroup) {
  struct Case {
    std::vector<int> sizes;
    std::size_t changed;
    // Reaching the limit is enough: {25, 25} is exactly 50, so it counts as full although nothing
    // is cut. An empty list with index 0 must be accepted too.
    bool full;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{20, 20, 20}, 2, true, {20, 20, 10}},
      {{10, 10}, 1, false, {10, 10}},
      {{25, 25}, 1, true, {25, 25}},
      {{50, 5}, 0, true, {45, 5}},
      {{}, 0, false, {}},
  };
  for (const Case& c : cases) {
    // LimitLogSize changes the sizes in place, so it works on a copy of the case.
    std::vector<int> s = c.sizes;
    EXPECT_EQ(LimitLogSize(s, c.changed), c.full);
    EXPECT_EQ(s, c.after);
  }
}

// Stored texts may be out of range or no numbers at all. Iterations are held in 1 to 99 and sizes
// in 1 to 50, so "200" gives 99 and "100MB" gives 50. Unreadable numbers become 1 and an unknown
// or empty level becomes INFO. The unit may be missing and blanks around a number do not matter.
TEST(LogGroups, StoredValuesAreHeldInTheFieldsRanges) {
  struct Case {
    const char* iterations;
    const char* size;
    const char* mode;
    int it, mb;
    const char* level;
  };
  const Case cases[] = {
      {"3", "7MB", "DEBUG", 3, 7, "DEBUG"},  {"200", "100MB", "TRACE", 99, 50, "TRACE"},
      {"x", "MB", "bogus", 1, 1, "INFO"},    {"0", "0MB", "INFO", 1, 1, "INFO"},
      {" 5 ", "12", "", 5, 12, "INFO"},
  };
  for (const Case& c : cases) {
    TLogConf a;
    a.Init(lt_ports);
    a.aName = "G";
    a.Iterations = c.iterations;
    a.MaxSize = c.size;
    a.Mode = c.mode;
    const TLogGroupData g = LogGroupOf(a);
    EXPECT_EQ(g.iterations, c.it) << c.iterations;
    EXPECT_EQ(g.size, c.mb) << c.size;
    EXPECT_EQ(g.level, c.level) << c.mode;
  }
  // The port number follows the last hyphen, so a comment may contain hyphens itself: "Line-A-3"
  // splits into "Line-A" and 3.
  EXPECT_EQ(LogItemComment("Line-A-3"), "Line-A");
  EXPECT_EQ(LogItemPort("Line-A-3"), 3);
}

class LogConfWindow : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
    // The fourth port has no comment and gets no row in the lists, so row 4 is "Line6" and not
    // "Line5"... rows and ports differ from there on. The semicolon in the third checks that a
    // comment is not split at it.
    const char* comments[] = {"Line1", "Line2", "Line;3", "", "Line5", "Line6"};
    for (int i = 0; i < 6; ++i) doc().GetPrt(i)->SetComment(comments[i]);
  }
  // One stored group "Grp" of the first two ports.
  void seed() {
    TLogConfXML* xml = doc().LinuxConf().FromLogConf();
    xml->InitDef();
    // The fields are name, iterations, size in MB, level and port comments. The ports are matched
    // by comment, not by number.
    StoreLogGroups(*xml, {{"Grp", 4, 6, "DEBUG", {"Line1", "Line2"}}});
    doc().LinuxConf().ToLogConf();
  }
  TLogConfForm* form() { return GetLogConfForm(); }
  TFrame_LogConfList* list() { return form()->Frame_LogConfList; }
  TLogConfFrame* group(int i) { return list()->Loggers().at(std::size_t(i)); }
  QListWidgetItem* item(int g, int i) { return group(g)->chkLstConfPorts->item(i); }
  // Looks a group up by a key in which only the type and the name are filled in.
  TLogConf stored(const std::string& name) {
    TLogConf key;
    key.Init(lt_ports);
    key.aName = name;
    return doc().LinuxConf().FromLogConf()->GetLogConf(key);
  }
  TStrings appenders() {
    TStrings names;
    doc().LinuxConf().FromLogConf()->GetAppenders(names, lt_ports);
    return names;
  }
};

// The stored group must survive the way into the widgets and back without a difference in the
// snapshot.
TEST_F(LogConfWindow, ClosingWithoutAnEditLeavesTheConfigurationUnchanged) {
  seed();
  // Normalisation: every close marks the configuration changed; marked beforehand here.
  doc().confChange(true);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    ASSERT_EQ(list()->ListSize(), 1);
    EXPECT_EQ(group(0)->Caption(), "Grp");
    EXPECT_EQ(group(0)->spnIterations->value(), 4);
    EXPECT_EQ(group(0)->spnSize->value(), 6);
    EXPECT_EQ(group(0)->cmbMode->currentText(), "DEBUG");
    ASSERT_EQ(group(0)->chkLstConfPorts->count(), 5);  // the port without a comment is left out
    // A row shows the comment, a hyphen and the port number.
    EXPECT_EQ(item(0, 2)->text(), "Line;3-3");
    EXPECT_EQ(item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(item(0, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(item(0, 2)->checkState(), Qt::Unchecked);
    // This group is only there for the picture. It is removed before closing, because with a
    // checked port it would count in the comparison.
    list()->AddGroup()->chkLstConfPorts->item(4)->setCheckState(Qt::Checked);
    test::SaveScreenshot(d, "TLogConfForm");
    list()->removeLastGroup();
    d.close();
  };
  // The function in act runs while the window is open and has to close it, otherwise ShowModal
  // would not return.
  ShowModal(*form());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(LogConfWindow, AGroupIsStoredWithItsSettingsAndPorts) {
  seed();
  doc().initConfChangedTest();
  act = [&](QDialog& d) {
    group(0)->spnSize->setValue(9);
    group(0)->cmbMode->setCurrentText("TRACE");
    item(0, 2)->setCheckState(Qt::Checked);  // "Line;3"
    TLogConfFrame* g = list()->AddGroup();
    g->edtConfName->setText("Other");
    // Row 4 is "Line6", because the port without a comment has no row.
    g->chkLstConfPorts->item(4)->setCheckState(Qt::Checked);
    d.close();
  };
  ShowModal(*form());
  EXPECT_TRUE(doc().confChangedTest());
  EXPECT_EQ(appenders(), (TStrings{"Grp", "Other"}));
  const TLogConf a = stored("Grp");
  EXPECT_EQ(a.MaxSize, "9MB");
  EXPECT_EQ(a.Mode, "TRACE");
  // "Line;3" comes back as one entry, so the semicolon does not act as a separator.
  EXPECT_EQ(a.PortCommentLines(), (TStrings{"Line1", "Line2", "Line;3"}));
  EXPECT_EQ(stored("Other").PortCommentLines(), TStrings{"Line6"});
  EXPECT_NE(doc().LinuxConf().file_log_conf_xml->content().find("Gateway.Line;3.port"), std::string::npos);
}

// A port belongs to one group at most. The seeded group holds the first two ports, so the new
// group finds row 0 locked and struck out while row 2 is free.
TEST_F(LogConfWindow, APortCheckedInOneGroupCannotBeCheckedInAnother) {
  seed();
  act = [&](QDialog& d) {
    list()->AddGroup();
    EXPECT_FALSE(item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(item(1, 0)->font().strikeOut());
    EXPECT_TRUE(item(1, 2)->flags() & Qt::ItemIsUserCheckable);
    // Released in the first group, it is free again.
    item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(item(1, 0)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(item(1, 0)->font().strikeOut());
    d.close();
  };
  ShowModal(*form());
}

TEST_F(LogConfWindow, SizesAddUpToFiftyAtMost) {
  act = [&](QDialog& d) {
    ASSERT_EQ(list()->ListSize(), 1);
    group(0)->spnSize->setValue(20);
    list()->AddGroup()->spnSize->setValue(20);
    list()->AddGroup()->spnSize->setValue(20);
    // The first two groups use 40 of the 50, so the spin box falls back from 20 to 10.
    EXPECT_EQ(group(2)->spnSize->value(), 10);
    // The full limit is shown in the first group as well, although the third one was changed last.
    EXPECT_EQ(group(0)->lblSize->palette().color(QPalette::WindowText), QColor(Qt::red));
    // At the limit the button adds nothing, so the count stays at three. Removing still works.
    QTest::mouseClick(list()->btnAdd, Qt::LeftButton);
    EXPECT_EQ(list()->ListSize(), 3);
    QTest::mouseClick(list()->btnRemove, Qt::LeftButton);
    EXPECT_EQ(list()->ListSize(), 2);
    d.close();
  };
  ShowModal(*form());
}

// The close is refused while a group with checked ports has no name. Nothing is stored by the
// refused attempt, and a later close with a name succeeds.
TEST_F(LogConfWindow, AGroupWithoutANameKeepsTheWindowOpen) {
  seed();
  const std::string before = doc().LinuxConf().file_log_conf_xml->content();
  act = [&](QDialog& d) {
    group(0)->edtConfName->clear();
    // The field turns orange as soon as it is empty and red only after an attempt to close.
    EXPECT_EQ(group(0)->edtConfName->palette().color(QPalette::Base), QColor(255, 140, 0));
    d.close();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(group(0)->edtConfName->palette().color(QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(doc().LinuxConf().file_log_conf_xml->content(), before);
    group(0)->edtConfName->setText("Back");
    d.close();
    EXPECT_FALSE(d.isVisible());
  };
  ShowModal(*form());
  // The stored groups are replaced as a whole: after the renaming "Grp" is gone.
  EXPECT_EQ(appenders(), TStrings{"Back"});
}

TEST_F(LogConfWindow, WithoutStoredGroupsOneEmptyGroupIsShownAndNothingStored) {
  int first = -1;
  act = [&](QDialog& d) {
    ASSERT_EQ(list()->ListSize(), 1);
    // The number depends on how many groups were created before in this process, so the test
    // remembers it and checks no fixed value.
    first = group(0)->LogID();
    EXPECT_EQ(group(0)->Caption(), "Logging(" + std::to_string(first) + ")");
    d.close();
  };
  ShowModal(*form());
  // Unlike a nameless group with ports, an untouched one neither blocks the close nor is stored.
  EXPECT_TRUE(appenders().empty());
  // The group number keeps counting across shows.
  act = [&](QDialog& d) {
    EXPECT_EQ(group(0)->LogID(), first + 1);
    d.close();
  };
  ShowModal(*form());
}

// Groups of the same name are merged: the ports of both are kept, while the size comes from the
// later group, 7 and not 3.
TEST_F(LogConfWindow, TwoGroupsOfOneNameWriteOneAppenderWithTheLaterSettings) {
  act = [&](QDialog& d) {
    group(0)->edtConfName->setText("Same");
    group(0)->spnSize->setValue(3);
    item(0, 0)->setCheckState(Qt::Checked);
    TLogConfFrame* g = list()->AddGroup();
    g->edtConfName->setText("Same");
    g->spnSize->setValue(7);
    g->chkLstConfPorts->item(1)->setCheckState(Qt::Checked);
    d.close();
  };
  ShowModal(*form());
  EXPECT_EQ(appenders(), TStrings{"Same"});
  const TLogConf a = stored("Same");
  EXPECT_EQ(a.MaxSize, "7MB");
  EXPECT_EQ(a.PortCommentLines(), (TStrings{"Line1", "Line2"}));
}

}  // namespace
}  // namespace gw
