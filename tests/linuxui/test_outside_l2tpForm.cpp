// The L2TP dialog tried from outside: an OK the files refuse, connections without a page.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

#include "dialogs_fixture.h"
#include "setup_L2TP_Form.h"
#include "setup_WG_Form.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {
namespace {

class OutsideL2tpDialog : public test::DialogTest {
 protected:
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_L2TP& l2tp() { return *lc().l2tp(); }
  void addLac(int index) {
    auto* lac = new TLinuxConf_L2TP_LAC();
    lac->SetIfIndex(index);
    lac->RemoteIP = "192.0.2." + std::to_string(index - 90);
    lac->LocalHostUserName = "gw-" + std::to_string(index);
    lac->password = "lacpw";
    l2tp().laclnsListd().AddLACLNSObject("", lac);
  }
  void server() {
    TLinuxConf_L2TP_LNS& s = l2tp().lns();
    s.enabled = true;
    s.localIP = "10.7.0.1";
    s.remoteIPRange = "10.7.0.10-10.7.0.30";
    s.chap_entries = {"anna * \"pw a\" 10.7.0.12"};
  }
  void settle() {
    l2tp().fromData();
    lc().ipsec()->fromData();
    lc().toIPtablesFile();
    lc().fromNetwork1();
    doc().confChange(false);
  }
  std::vector<int> indexes() {
    std::vector<int> out;
    for (int i = 0; i < l2tp().laclnsListd().Count(); ++i) out.push_back(l2tp().laclnsListd().GetLACLNSObjects(i)->IfIndex());
    return out;
  }
  static TForm_L2TP& form(QDialog& d) { return static_cast<TForm_L2TP&>(d); }
  static void click(QWidget& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static void select(QDialog& d, const char* tab) {
    QTabWidget* t = form(d).frame()->PageControl_L2TP;
    for (int i = 0; i < t->count(); ++i)
      if (t->tabText(i) == tab) return t->setCurrentIndex(i);
    ADD_FAILURE() << "no tab " << tab;
  }
  int open() { return ShowModal(*GetForm_L2TP()); }
};

// A user address the scripts refuse passes the page check and fails in the files: the
// first OK is refused, the second (after the fix) must still keep both connections that
// have no page. Expected: 101, 103, 104, 105, 106 after the second OK.
TEST_F(OutsideL2tpDialog, ARefusedOkDoesNotDropAConnectionWithoutAPage) {
  server();
  for (int i : {101, 102, 103, 104, 105, 106}) addLac(i);
  settle();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    select(d, "LAC 102");
    click(d, "Button_Delete");
    QTableWidget* g = f->Frame_LNS1->AdvStringGrid_Users;
    g->item(0, 4)->setText("10.7.0.999");
    click(d, "Button_OK");
    g->item(0, 4)->setText("10.7.0.12");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(answers.texts().size(), 1u) << "the first OK was refused";
  EXPECT_EQ(indexes(), (std::vector<int>{101, 103, 104, 105, 106}));
}

// An OK the files refuse, then Cancel. Expected: the model holds what it held before the
// dialog (the server address and the connection that was removed on the page).
TEST_F(OutsideL2tpDialog, CancelAfterARefusedOkLeavesTheModelUnchanged) {
  server();
  addLac(101);
  addLac(102);
  settle();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    f->Frame_LNS1->Edit_LocalIP->setText("10.7.0.2");
    select(d, "LAC 102");
    click(d, "Button_Delete");
    f->Frame_LNS1->AdvStringGrid_Users->item(0, 4)->setText("10.7.0.999");
    click(d, "Button_OK");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  EXPECT_EQ(answers.texts().size(), 1u);
  EXPECT_EQ(l2tp().lns().localIP, "10.7.0.1");
  EXPECT_EQ(indexes(), (std::vector<int>{101, 102}));
}

// Five connections whose files list 105 before 104: the four pages show four of them and
// the fifth is kept. Expected: each page's caption names its own unit; OK without an edit
// leaves the units as they were.
TEST_F(OutsideL2tpDialog, APageCaptionNamesTheUnitItEdits) {
  for (int i : {101, 102, 103, 105, 104}) addLac(i);
  settle();
  std::vector<std::string> tabs;
  act = [&](QDialog& d) {
    QTabWidget* t = form(d).frame()->PageControl_L2TP;
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabVisible(i)) tabs.push_back(t->tabText(i).toStdString());
    // Each page's caption names the unit it edits.
    for (TFrame_LAC* f : form(d).frame()->lacs())
      EXPECT_EQ(t->tabText(t->indexOf(f->parentWidget())).toStdString(), "LAC " + std::to_string(f->ifIndex()));
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  std::vector<int> ids = indexes();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{101, 102, 103, 104, 105})) << ::testing::PrintToString(tabs);
}

// The L2TP model left holding a refused edit is written by the next dialog that writes the
// L2TP scripts. Expected: WireGuard's OK without an edit is accepted with no message.
TEST_F(OutsideL2tpDialog, ARefusedL2tpEditDoesNotBreakTheNextDialogsOk) {
  server();
  settle();
  act = [&](QDialog& d) {
    form(d).frame()->Frame_LNS1->AdvStringGrid_Users->item(0, 4)->setText("10.7.0.999");
    click(d, "Button_OK");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  ASSERT_EQ(answers.texts().size(), 1u);
  act = [&](QDialog& d) { click(d, "Button_OK"); };
  EXPECT_EQ(ShowModal(*GetForm_WG()), QDialog::Accepted);
  EXPECT_EQ(answers.texts().size(), 1u) << ::testing::PrintToString(answers.texts());
}

// A connection without a page keeps its unit number: a page added after a removal must
// not take it. Expected: no unit twice after OK.
TEST_F(OutsideL2tpDialog, ANewPageDoesNotTakeTheUnitOfAConnectionWithoutAPage) {
  for (int i : {101, 102, 103, 105, 104}) addLac(i);
  settle();
  std::vector<std::string> tabs;
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    QTabWidget* t = f->PageControl_L2TP;
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabVisible(i)) tabs.push_back(t->tabText(i).toStdString());
    f->PageControl_L2TP->setCurrentWidget(f->lacs()[3]->parentWidget());
    click(d, "Button_Delete");
    f->PageControl_L2TP->setCurrentWidget(f->TabSheet_AddLAC);
    click(d, "Button_Add");
    ASSERT_EQ(f->lacs().size(), 4u);
    tabs.push_back("added " + std::to_string(f->lacs()[3]->ifIndex()));
    f->lacs()[3]->Edit_RemoteIP->setText("198.51.100.4");
    f->lacs()[3]->Edit_Password->setText("x");
    click(d, "Button_OK");
  };
  open();
  std::vector<int> ids = indexes();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end())
      << ::testing::PrintToString(ids) << ::testing::PrintToString(tabs);
}

}  // namespace
}  // namespace gw
