// The WireGuard dialog: field checks, tabs, peers, OK and Cancel on a document's interfaces.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_WG.h"
#include "setup_WG_Form.h"
#include "setup_wgPage.h"
#include "setup_wireguard.h"

namespace gw {
namespace {

const char* const kKey = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
const char* const kPub = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

TEST(WgPage, FieldChecks) {
  struct Case {
    bool (*check)(const std::string&);
    const char* text;
    bool valid;
  } cases[] = {
      {wgpage::AddressListValid, "10.0.0.1/24", true},
      {wgpage::AddressListValid, " 10.0.0.1 , 10.1.0.0/16 ", true},
      {wgpage::AddressListValid, "", false},
      {wgpage::AddressListValid, "10.0.0.1,", false},
      {wgpage::AddressListValid, "host", false},
      {wgpage::OptionalPortValid, "", true},
      {wgpage::OptionalPortValid, "1", true},
      {wgpage::OptionalPortValid, "65535", true},
      {wgpage::OptionalPortValid, "0", false},
      {wgpage::OptionalPortValid, "65536", false},
      {wgpage::KeyValid, kKey, true},
      {wgpage::KeyValid, "", false},
      {wgpage::KeyValid, "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk", false},
      {wgpage::OptionalKeyValid, "", true},
      {wgpage::OptionalKeyValid, kKey, true},
      {wgpage::OptionalKeyValid, "abc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << "'" << c.text << "'";
}

class WgDialog : public test::DialogTest {
 protected:
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_WG_Conf* iface(const std::string& name, int peers) {
    TLinuxConf_WG_Conf* c = lc().wg()->Add(name);
    TWGSectionContent* i = c->conf()->I();
    i->SetpPrivateKey(kKey);
    i->SetpAddress("10.9.0.1/24");
    i->SetpListenPort("51820");
    for (int k = 0; k < peers; ++k)
      c->conf()->AddP(kPub, "", "peer" + std::to_string(k) + ".example.org:51820", "10.9." + std::to_string(k + 1) + ".0/24");
    return c;
  }
  void settle() {
    lc().wg()->fromData();
    lc().toIPtablesFile();
    doc().confChange(false);
  }
  std::string snapshot() {
    std::string s = test::Snapshot(doc());
    for (const auto& c : lc().wg()->List()) s += c->LinuxPath() + ":\n" + c->content();
    return s;
  }
  static TForm_WG& form(QDialog& d) { return static_cast<TForm_WG&>(d); }
  static void click(QWidget& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static std::vector<std::string> tabTexts(QDialog& d) {
    std::vector<std::string> t;
    for (int i = 0; i < form(d).tabs()->count(); ++i) t.push_back(form(d).tabs()->tabText(i).toStdString());
    return t;
  }
  int open() { return ShowModal(*GetForm_WG()); }
};

TEST_F(WgDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  iface("wg0", 2);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"wg0", "Add"}));
    EXPECT_EQ(form(d).frame()->peers().size(), 2u);
    EXPECT_EQ(form(d).frame()->Edit_PrivateKey->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form(d).frame()->peers()[0]->Edit_PresharedKey->echoMode(), QLineEdit::Password);
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  std::string after = snapshot();
  // Only the change mark differs.
  EXPECT_EQ(after.replace(after.find("changed 1"), 9, "changed 0"), before);
}

TEST_F(WgDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  iface("wg0", 2);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    form(d).frame()->Edit_Address->setText("10.1.1.1/24");
    click(*form(d).frame()->peers()[0], "ButtonX");
    click(d, "Button_AddPeer");
    click(d, "Button_Delete");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WgDialog, EditAndOkReachesTheModel) {
  iface("wg0", 3);
  settle();
  act = [&](QDialog& d) {
    TWGFrame* f = form(d).frame();
    f->Edit_ListenPort->setText("");
    click(*f->peers()[1], "ButtonX");
    QApplication::processEvents();
    ASSERT_EQ(f->peers().size(), 2u);
    EXPECT_EQ(f->peers()[1]->GroupBox->title(), "Peer 1");
    EXPECT_EQ(f->peers()[1]->objectName(), "Frame_WG_wg0_n1");
    f->peers()[1]->Edit_PersistentKeepalive->setText("");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(doc().confChanged());
  ASSERT_EQ(lc().wg()->List().Count(), 1);
  const std::string text = lc().wg()->List().Items(0)->content();
  EXPECT_EQ(text.find("ListenPort"), std::string::npos) << text;
  EXPECT_NE(text.find("peer0.example.org"), std::string::npos);
  EXPECT_EQ(text.find("peer1.example.org"), std::string::npos) << "the removed peer";
  EXPECT_NE(text.find("peer2.example.org"), std::string::npos);
}

TEST_F(WgDialog, TabsPeersAndOrder) {
  act = [&](QDialog& d) {
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"Add"}));
    EXPECT_TRUE(d.findChild<QWidget*>("GridPanel_Add")->isVisible());
    click(d, "Button_Add");
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"wg0", "Add"}));
    for (int k = 0; k < 9; ++k) click(d, "Button_AddPeer");
    EXPECT_EQ(form(d).frame()->peers().size(), 8u) << "the ninth press adds nothing";
    form(d).tabs()->setCurrentIndex(1);
    form(d).tabs()->setCurrentIndex(2);
    form(d).tabs()->setCurrentIndex(3);
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"wg0", "wg1", "wg2", "wg3"}));
    form(d).tabs()->setCurrentIndex(1);
    click(d, "Button_Delete");
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"wg0", "wg2", "wg3", "Add"}));
    click(d, "Button_Cancel");
  };
  open();
}

TEST_F(WgDialog, OkRefusesWhatTheFileWritingWouldDrop) {
  iface("wg0", 1);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    // A public key one character short.
    form(d).frame()->peers()[0]->Edit_PublicKey->setText(QString(kPub).left(43));
    click(d, "Button_OK");
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
    form(d).frame()->peers()[0]->Edit_PublicKey->setText(kPub);
    form(d).frame()->Edit_Address->setText("");
    click(d, "Button_OK");
    click(d, "Button_Cancel");
  };
  open();
  ASSERT_EQ(answers.texts().size(), 2u);
  EXPECT_NE(answers.texts()[0].find("wg0: Peer 0"), std::string::npos) << answers.texts()[0];
  EXPECT_NE(answers.texts()[1].find("wg0: the interface"), std::string::npos) << answers.texts()[1];
  EXPECT_EQ(snapshot(), before);
}

TEST_F(WgDialog, InterfacesAreWrittenInNameOrder) {
  act = [&](QDialog& d) {
    click(d, "Button_Add");
    for (int k = 0; k < 2; ++k) {
      form(d).tabs()->setCurrentIndex(k);
      TWGFrame* f = form(d).frame();
      f->Edit_PrivateKey->setText(kKey);
      f->Edit_Address->setText(QString("10.%1.0.1/24").arg(k));
      if (k == 0) form(d).tabs()->setCurrentIndex(1);
    }
    // wg0 leaves; a new interface then takes the free wg0 after wg1.
    form(d).tabs()->setCurrentIndex(0);
    click(d, "Button_Delete");
    form(d).tabs()->setCurrentIndex(1);
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"wg1", "wg0", "Add"}));
    form(d).frame()->Edit_PrivateKey->setText(kKey);
    form(d).frame()->Edit_Address->setText("10.5.0.1/24");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  ASSERT_EQ(lc().wg()->List().Count(), 2);
  EXPECT_EQ(lc().wg()->List().Items(0)->ifname(), "wg0");
  EXPECT_EQ(lc().wg()->List().Items(1)->ifname(), "wg1");
}

TEST_F(WgDialog, Screenshot) {
  iface("wg0", 2);
  settle();
  act = [&](QDialog& d) {
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "wireguard_config").empty());
    click(d, "Button_Cancel");
  };
  open();
}

}  // namespace
}  // namespace gw
