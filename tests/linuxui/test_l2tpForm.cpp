// The L2TP dialog with its server and client pages: user lines, names, tabs, OK and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include "dialogs_fixture.h"
#include "setup_L2TP_Form.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_l2tpPage.h"
#include "setup_validColour.h"

namespace gw {
namespace {

// ParseChapLine and ChapLine are checked as inverses around one special case: an empty ip in the
// row stands for "*" in the line. The other helpers are checked at their edges, because the dialog
// tests below rely on the same rules for addresses, routes and default names.
TEST(L2tpPage, ChapLinesAndChecks) {
  struct Line {
    const char* text;
    bool parsed;
    const char* user;
    const char* password;
    const char* ip;
  } lines[] = {
      {"anna * \"secret\" 10.0.0.5", true, "anna", "secret", "10.0.0.5"},
      {"bob * \"two words\" *", true, "bob", "two words", ""},
      {"carl * pw 10.0.0.6 10.0.0.7", false, "", "", ""},
      {"dora *", false, "", "", ""},
  };
  for (const Line& l : lines) {
    // A fresh row for each line, so that a value left from the line before cannot satisfy the next
    // comparison.
    l2tppage::TUserRow row;
    EXPECT_EQ(l2tppage::ParseChapLine(l.text, row), l.parsed) << l.text;
    if (!l.parsed) continue;
    EXPECT_EQ(row.user, l.user);
    EXPECT_EQ(row.password, l.password);
    EXPECT_EQ(row.ip, l.ip);
  }
  // The way back from row to line. The empty ip becomes "*" again, and the password gets quotes
  // even where it holds no blank, as pw does in the next check.
  EXPECT_EQ(l2tppage::ChapLine({"bob", "two words", "", ""}), "bob * \"two words\" *");
  EXPECT_EQ(l2tppage::ChapLine({"anna", "pw", "10.0.0.5", ""}), "anna * \"pw\" 10.0.0.5");
  struct Ip {
    const char* ip;
    bool valid;
  } ips[] = {{"", true}, {"10.0.0.20", true}, {"10.0.0.10", true}, {"10.0.0.9", false}, {"10.0.1.0", false}, {"x", false}};
  for (const Ip& i : ips) EXPECT_EQ(l2tppage::UserIPValid(i.ip, "10.0.0.10", "10.0.0.30"), i.valid) << i.ip;
  // With an empty start there is no range to lie in, so even an address below the stop is refused.
  EXPECT_FALSE(l2tppage::UserIPValid("10.0.0.20", "", "10.0.0.30"));
  EXPECT_TRUE(l2tppage::RoutesValid(""));
  EXPECT_TRUE(l2tppage::RoutesValid("192.168.5.0/24,10.1.0.0/16"));
  EXPECT_FALSE(l2tppage::RoutesValid("192.168.5.1"));
  EXPECT_EQ(l2tppage::FreeIfIndex({}), 101);
  // The lowest gap counts, not the highest index plus one: 101 and 102 are taken, so 103 is
  // returned although 104 is in use.
  EXPECT_EQ(l2tppage::FreeIfIndex({101, 102, 104}), 103);
  EXPECT_EQ(l2tppage::DefaultLocalName(101), "lac-101");
  EXPECT_EQ(l2tppage::DefaultRemoteName(7), "lns7");
}

// Each dialog test fills the model, calls settle(), stores its steps in act and then calls open().
// The steps run while the dialog is up and must end by closing it, so act has to be set before
// open(). Messages the dialog raises are collected in answers and checked afterwards.
class L2tpDialog : public test::DialogTest {
 protected:
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_L2TP& l2tp() { return *lc().l2tp(); }
  // The object is created here and handed to the list by raw pointer; the fixture neither keeps
  // nor deletes it.
  void addLac(int index, const char* ip, const char* local) {
    auto* lac = new TLinuxConf_L2TP_LAC();
    lac->SetIfIndex(index);
    lac->RemoteIP = ip;
    lac->LocalHostUserName = local;
    lac->password = "lacpw";
    l2tp().laclnsListd().AddLACLNSObject("", lac);
  }
  void server() {
    TLinuxConf_L2TP_LNS& s = l2tp().lns();
    s.enabled = true;
    s.localIP = "10.7.0.1";
    s.remoteIPRange = "10.7.0.10-10.7.0.30";
    s.chap_entries = {"anna * \"two words\" 10.7.0.12", "bob * \"pw\" *"};
    s.routes = {"10.7.0.12=192.168.50.0/24"};
  }
  // Generates the files from the model before a snapshot is taken; otherwise the files written at
  // OK would differ from stale ones without any edit. Clearing the change mark comes last, because
  // the snapshot contains it and the steps before may set it.
  void settle() {
    l2tp().fromData();
    lc().ipsec()->fromData();
    lc().toIPtablesFile();
    lc().fromNetwork1();
    doc().confChange(false);
  }
  // Adds the path and text of the L2TP files to the document's snapshot, so that a comparison
  // notices a change in a generated file as well as one in the model. Each LAC has an options file
  // of its own, hence the loop.
  std::string snapshot() {
    std::string s = test::Snapshot(doc());
    for (TLinuxConfFile* f : {l2tp().file_xl2tpd_conf, l2tp().file_chap_secrets, l2tp().file_dialer_conf,
                              l2tp().file_l2tp_ipup, l2tp().file_l2tp_ipdown, l2tp().lns().file_pppx_options})
      s += f->LinuxPath() + ":\n" + f->content();
    for (int i = 0; i < l2tp().laclnsListd().Count(); ++i) {
      const TLinuxConf_L2TP_LAC* l = l2tp().laclnsListd().GetLACLNSObjects(i);
      s += l->file_pppX_options->LinuxPath() + ":\n" + l->file_pppX_options->content();
    }
    return s;
  }
  // The cast is unchecked: pass only a dialog known to be a TForm_L2TP.
  static TForm_L2TP& form(QDialog& d) { return static_cast<TForm_L2TP&>(d); }
  // A failed ASSERT returns from this helper only; the calling steps go on with their next line.
  static void click(QWidget& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Hidden tabs still count in the control, so a position in this list is not a tab index. LAC 101
  // is second in the list, for example, but has index 2 in the control.
  static std::vector<std::string> visibleTabs(QDialog& d) {
    QTabWidget* t = form(d).frame()->PageControl_L2TP;
    std::vector<std::string> out;
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabVisible(i)) out.push_back(t->tabText(i).toStdString());
    return out;
  }
  int open() { return ShowModal(*GetForm_L2TP()); }
};

TEST_F(L2tpDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  server();
  addLac(101, "192.0.2.7", "gw-a");
  // This name equals the default for index 102, unlike "gw-a" above. The page marks it with tag 2,
  // which is checked below.
  addLac(102, "192.0.2.8", "lac-102");
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"LNS", "LAC 101", "LAC 102", "Add LAC"}));
    TFrame_LNS* s = form(d).frame()->Frame_LNS1;
    EXPECT_EQ(s->Edit_StartIP->text(), "10.7.0.10");
    EXPECT_EQ(s->Edit_StopIP->text(), "10.7.0.30");
    const auto users = s->Users();
    ASSERT_EQ(users.size(), 3u) << "two users and the new-user row";
    EXPECT_EQ(users[0].password, "two words");
    EXPECT_EQ(users[0].routes, "192.168.50.0/24");
    EXPECT_EQ(users[1].ip, "");
    EXPECT_EQ(s->Edit_PSK->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form(d).frame()->lacs()[0]->Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Tag(form(d).frame()->lacs()[1]->Edit_LocalHostUserName), 2) << "the default name";
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.asked().empty());
  // Not const, because the mark is replaced in place. If "changed 1" were missing, find would give
  // npos and replace would throw, so an OK that does not mark the document fails the test.
  std::string after = snapshot();
  // Only the change mark differs.
  EXPECT_EQ(after.replace(after.find("changed 1"), 9, "changed 0"), before);
}

TEST_F(L2tpDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  server();
  addLac(101, "192.0.2.7", "gw-a");
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    form(d).frame()->Frame_LNS1->Edit_LocalIP->setText("10.7.0.2");
    form(d).frame()->Edit_UDP_port->setText("1800");
    // Selecting this tab adds a page and moves the selection to it, so the click on "Remove" has a
    // page to work on. Cancel must undo both along with the edited fields.
    form(d).frame()->PageControl_L2TP->setCurrentWidget(form(d).frame()->TabSheet_AddLAC);
    click(d, "Button_Delete");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(L2tpDialog, EditAndOkReachesTheModel) {
  server();
  settle();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    // An emptied port is no error: after OK the model holds 1701.
    f->Edit_UDP_port->setText("");
    QTableWidget* g = f->Frame_LNS1->AdvStringGrid_Users;
    // Rows 0 and 1 are anna and bob, so row 2 is the new-user row; column 2 holds the name and
    // column 3 the password. The address stays empty, which gives carl a "*" in chap_entries. The
    // empty row that follows is not saved.
    g->item(2, 2)->setText("carl");
    g->item(2, 3)->setText("pw3");
    EXPECT_EQ(g->rowCount(), 4) << "a new empty row follows";
    // The first show opens on "Add LAC"; its button adds a page, which takes 101, shows
    // its default name and gets an address.
    EXPECT_EQ(f->PageControl_L2TP->currentWidget(), f->TabSheet_AddLAC);
    click(d, "Button_Add");
    ASSERT_EQ(f->lacs().size(), 1u);
    TFrame_LAC* lac = f->lacs()[0];
    EXPECT_EQ(f->PageControl_L2TP->tabText(f->PageControl_L2TP->currentIndex()), "LAC 101");
    EXPECT_EQ(lac->Edit_LocalHostUserName->text(), "lac-101");
    EXPECT_EQ(lac->Edit_RemoteHostUserName->text(), "lns101");
    lac->Edit_RemoteIP->setText("198.51.100.4");
    lac->Edit_Password->setText("x");
    // A route without prefix shows the invalid colour; the device's scripts cannot take
    // it, so OK refuses it with the reason.
    lac->Edit_Route->setText("192.168.9.1");
    EXPECT_FALSE(TagValid(lac->Edit_Route));
    click(d, "Button_OK");
    EXPECT_EQ(answers.texts().size(), 1u);
    lac->Edit_Route->setText("192.168.9.0/24");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  // Still one message: the first OK raised it, and the second, with the route corrected, raised
  // none.
  ASSERT_EQ(answers.texts().size(), 1u);
  EXPECT_NE(answers.texts()[0].find("Routes via PPP tunnel:"), std::string::npos) << answers.texts()[0];
  EXPECT_EQ(l2tp().udpPort, 1701);
  EXPECT_EQ(l2tp().lns().chap_entries,
            (std::vector<std::string>{"anna * \"two words\" 10.7.0.12", "bob * \"pw\" *", "carl * \"pw3\" *"}));
  ASSERT_EQ(l2tp().laclnsListd().Count(), 1);
  const TLinuxConf_L2TP_LAC* lac = l2tp().laclnsListd().GetLACLNSObjects(0);
  EXPECT_EQ(lac->IfIndex(), 101);
  EXPECT_EQ(lac->LocalHostUserName, "lac-101");
  EXPECT_EQ(lac->route, "192.168.9.0/24");
  EXPECT_TRUE(doc().confChanged());
}

TEST_F(L2tpDialog, OkRefusesWhatItWouldLeaveOut) {
  server();
  addLac(101, "192.0.2.7", "gw-a");
  addLac(102, "192.0.2.8", "gw-b");
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    // A user without password.
    f->Frame_LNS1->AdvStringGrid_Users->item(1, 3)->setText("");
    click(d, "Button_OK");
    // The password is put back so that the next OK gets past the users and reaches the check of
    // the local names.
    f->Frame_LNS1->AdvStringGrid_Users->item(1, 3)->setText("pw");
    // Another page's local name.
    f->lacs()[1]->Edit_LocalHostUserName->setText("gw-a");
    click(d, "Button_OK");
    // A QDialog's result is Rejected until it is accepted, so this shows that neither OK went
    // through.
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
    click(d, "Button_Cancel");
  };
  open();
  ASSERT_EQ(answers.texts().size(), 2u);
  EXPECT_NE(answers.texts()[0].find("\"bob\" has no password"), std::string::npos) << answers.texts()[0];
  EXPECT_NE(answers.texts()[1].find("LAC 102"), std::string::npos) << answers.texts()[1];
  EXPECT_EQ(snapshot(), before);
}

TEST_F(L2tpDialog, AServerWithEmptyRangeCanBeSwitchedOff) {
  l2tp().lns().enabled = true;
  settle();
  act = [&](QDialog& d) {
    TFrame_LNS* s = form(d).frame()->Frame_LNS1;
    EXPECT_TRUE(s->Edit_StartIP->text().isEmpty());
    // click() is used because it emits clicked as a user's click does; setChecked() would emit
    // only toggled.
    s->CheckBox_EnableLNS->click();
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_FALSE(l2tp().lns().enabled);
}

TEST_F(L2tpDialog, ConnectionsPastTheFourPagesAreKept) {
  // Indexes 101 to 105, one more than there are pages. The fifth has no tab, so OK must carry it
  // over from the model instead of rebuilding the list from the pages alone. "Add LAC" is hidden
  // while all four pages are in use.
  for (int i = 0; i < 5; ++i)
    addLac(101 + i, ("192.0.2." + std::to_string(10 + i)).c_str(), ("gw-" + std::to_string(i)).c_str());
  settle();
  act = [&](QDialog& d) {
    EXPECT_EQ(form(d).frame()->lacs().size(), 4u);
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"LNS", "LAC 101", "LAC 102", "LAC 103", "LAC 104"}));
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  // Reports the text of any refusal, which tells more than the failed result above.
  for (const std::string& t : answers.texts()) ADD_FAILURE() << t;
  ASSERT_EQ(l2tp().laclnsListd().Count(), 5);
  EXPECT_EQ(l2tp().laclnsListd().GetLACLNSObjects(4)->IfIndex(), 105);
}

TEST_F(L2tpDialog, PagesComeAndGo) {
  settle();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    EXPECT_EQ(f->PageControl_L2TP->currentWidget(), f->TabSheet_AddLAC);
    click(d, "Button_Add");
    // Repeating the call works only because each added page takes the selection away from "Add
    // LAC"; selecting the tab that is already current would signal nothing.
    for (int k = 0; k < 3; ++k) f->PageControl_L2TP->setCurrentWidget(f->TabSheet_AddLAC);
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"LNS", "LAC 101", "LAC 102", "LAC 103", "LAC 104"}));
    // Removing the second page selects the one to its right.
    f->PageControl_L2TP->setCurrentIndex(3);
    click(d, "Button_Delete");
    // The remaining pages keep their numbers, leaving a gap at 102, and "Add LAC" returns because
    // a page is free again.
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"LNS", "LAC 101", "LAC 103", "LAC 104", "Add LAC"}));
    EXPECT_EQ(f->PageControl_L2TP->tabText(f->PageControl_L2TP->currentIndex()), "LAC 103");
    // Removing the rightmost selects "LNS" and disables "Remove".
    f->PageControl_L2TP->setCurrentIndex(4);
    click(d, "Button_Delete");
    EXPECT_TRUE(f->isLNSActive());
    EXPECT_FALSE(d.findChild<QPushButton*>("Button_Delete")->isEnabled());
    // The IPsec box shows the key fields.
    f->CheckBox_IPSec->click();
    EXPECT_EQ(f->CheckBox_IPSec->text(), "Enabled");
    // isHidden() asks for the panel's own state. isVisible() would be false here in any case,
    // since "LNS" is the current tab.
    EXPECT_FALSE(f->lacs()[0]->Panel_PSK->isHidden());
    f->CheckBox_IPSec->click();
    EXPECT_EQ(f->CheckBox_IPSec->text(), "Disabled");
    EXPECT_TRUE(f->lacs()[0]->Panel_PSK->isHidden());
    click(d, "Button_Cancel");
  };
  open();
}

// The group "L2TP" of the Linux files tree has no file of its own, yet opens the dialog.
TEST_F(L2tpDialog, TheTreesL2TPNodeOpensTheDialog) {
  server();
  addLac(101, "192.0.2.7", "gw-a");
  settle();
  TLinuxConfFrame frame;
  frame.resize(760, 420);
  frame.SetLinuxConfSource([this] { return &lc(); });
  frame.SetModalRunner([](QDialog* d) { return ShowModal(*d); });
  TLinuxConfFrameForms forms;
  forms.GetForm_L2TP = [] { return static_cast<QDialog*>(GetForm_L2TP()); };
  // The getters go in before init(), which takes them up.
  frame.SetForms(forms);
  frame.init();
  auto* tree = frame.findChild<QTreeWidget*>("TreeView_confList");
  auto* button = frame.findChild<QPushButton*>("Button_OpenForm");
  auto* tabs = frame.findChild<QTabWidget*>("PageControl2");
  QWidget* conf = frame.findChild<QWidget*>("TabSheet_conf");
  TConfigElem* group = frame.findElem("L2TP");
  ASSERT_TRUE(group && group->node);
  // The group has child nodes for its files but no file itself, so the button must depend on the
  // dialog getter and not on a file.
  ASSERT_EQ(group->conffile(), nullptr);
  ASSERT_GT(group->node->childCount(), 0);
  tree->setCurrentItem(group->node);
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(conf)));
  EXPECT_EQ(tabs->tabText(tabs->indexOf(conf)), "L2TP");
  EXPECT_TRUE(frame.findChild<QPlainTextEdit*>("Memo_conf")->isHidden()) << "no file, no editor";
  frame.show();
  QApplication::processEvents();
  EXPECT_FALSE(test::SaveScreenshot(frame, "linux_tree_l2tp_node").empty());
  // Set only inside the steps. If the button opened nothing, the checks in act would never run,
  // and this flag is what makes the test fail.
  bool shown = false;
  act = [&](QDialog& d) {
    shown = dynamic_cast<TForm_L2TP*>(&d) != nullptr;
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"LNS", "LAC 101", "Add LAC"}));
    click(d, "Button_Cancel");
  };
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(shown);
  // Its files keep the editor; a group without a dialog still shows nothing.
  tree->setCurrentItem(frame.findElem("xl2tpd.conf")->node);
  EXPECT_FALSE(frame.findChild<QPlainTextEdit*>("Memo_conf")->isHidden());
  EXPECT_TRUE(button->isHidden());
  tree->setCurrentItem(frame.findElem("PTP")->node);
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(conf)));
  EXPECT_TRUE(button->isHidden());
}

TEST_F(L2tpDialog, Screenshots) {
  server();
  addLac(101, "192.0.2.7", "gw-a");
  // Switched on before settle(), so the generated files and the pictures both show the IPsec
  // state.
  l2tp().Setipsec_enabled(true);
  settle();
  act = [&](QDialog& d) {
    TFrame_L2TP* f = form(d).frame();
    f->PageControl_L2TP->setCurrentWidget(f->TabSheet_LNS);
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "l2tp_lns").empty());
    // Index 2 is the page "LAC 101". Events are processed before each picture so that the newly
    // selected page is laid out and painted.
    f->PageControl_L2TP->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "l2tp_lac").empty());
    click(d, "Button_Cancel");
  };
  open();
}

}  // namespace
}  // namespace gw
