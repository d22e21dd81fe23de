// The OpenVPN client dialog: the page's line handling, the tabs, OK and Cancel on a
// document's tunnels, and the import of a provider's file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_VPN_Form.h"
#include "setup_fileDialogs.h"
#include "setup_vpnPage.h"

namespace gw {
namespace {

TEST(VpnPage, RemoteLineWords) {
  struct Case {
    const char* line;
    const char* server;
    const char* port;
    const char* third;
    const char* shownPort;
  } cases[] = {
      {"remote vpn.example.org 1194 udp", "vpn.example.org", "1194", "udp", "1194"},
      {"remote 10.0.0.1 1194 udp extra", "10.0.0.1", "1194", "udp", "1194"},
      // A port word that is no port number is shown as it stands: OK refuses it.
      {"remote   host   abc", "host", "abc", "", "abc"},
      {"remote host", "host", "", "", ""},
      {"remote host 99999", "host", "99999", "", "99999"},
      {"remote\thost\t1195", "host", "1195", "", "1195"},
      {"ifconfig 1.2.3.4 5.6.7.8", "", "", "", ""},
  };
  for (const Case& c : cases) {
    const vpnpage::TRemote r = vpnpage::SplitRemote(c.line);
    EXPECT_EQ(r.server, c.server) << c.line;
    EXPECT_EQ(r.port, c.port) << c.line;
    EXPECT_EQ(r.third, c.third) << c.line;
    EXPECT_EQ(vpnpage::PortShown(r, std::string(c.line).starts_with("remote")), c.shownPort) << c.line;
  }
  EXPECT_EQ(vpnpage::JoinRemote("h", "1", "tcp"), "remote h 1 tcp");
  EXPECT_EQ(vpnpage::JoinRemote("h", "1", ""), "remote h 1");
  EXPECT_EQ(vpnpage::SplitIfconfig("ifconfig 10.8.0.2 10.8.0.1"), std::make_pair(std::string("10.8.0.2"), std::string("10.8.0.1")));
  EXPECT_EQ(vpnpage::SplitIfconfig("remote a b"), std::make_pair(std::string(), std::string()));
}

TEST(VpnPage, NumbersAndChecks) {
  EXPECT_EQ(vpnpage::NumberShown(40000, 0, 32000), "32000");
  EXPECT_EQ(vpnpage::NumberShown(2000, 0, 1500), "1500");
  EXPECT_EQ(vpnpage::NumberShown(-1, 0, 32000), "");
  EXPECT_EQ(vpnpage::NumberShown(0, 0, 32000), "0");
  EXPECT_EQ(vpnpage::NumberRead("", -1), -1);
  EXPECT_EQ(vpnpage::NumberRead("x", -1), -1);
  EXPECT_EQ(vpnpage::NumberRead("25", -1), 25);
  struct Host {
    const char* text;
    bool valid;
  } hosts[] = {{"vpn.example.org", true}, {"VPN.Example.org", true}, {"10.1.2.3", true},
               {"", false},               {"a b", false},            {"300.1.1.1x", false}};
  for (const Host& h : hosts) EXPECT_EQ(vpnpage::HostValid(h.text), h.valid) << h.text;
  struct Port {
    const char* text;
    bool valid;
  } ports[] = {{"1", true},       {"65535", true},  {"0", false},     {"65536", false}, {" 1194", false},
               {"1194 ", false},  {"", false},      {"01194", true},  {"+1194", false}, {"0x1BB", false},
               {"$1BB", false}};
  for (const Port& p : ports) EXPECT_EQ(vpnpage::PortValid(p.text), p.valid) << "'" << p.text << "'";
}

class VpnDialog : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    previousFiles = SetFileDialogRunner([this](TFileDialogRequest& r) {
      asked.push_back(r.title);
      return pick;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(previousFiles);
    DialogTest::TearDown();
  }
  TLinuxConf& lc() { return doc().LinuxConf(); }
  // One complete tunnel as a file would give it: server, certificates and key.
  TLinuxConf_VPN* validTunnel(int n, const char* remote = "remote vpn.example.org 1194 udp") {
    TLinuxConf_VPN* v = lc().AddVPN(n);
    v->data().remote = remote;
    v->data().ca = "-----BEGIN CERTIFICATE-----\nCA\n-----END CERTIFICATE-----";
    v->data().cert = "-----BEGIN CERTIFICATE-----\nC\n-----END CERTIFICATE-----";
    v->data().key = "-----BEGIN PRIVATE KEY-----\nK\n-----END PRIVATE KEY-----";
    v->data().Setok(true);
    v->fromData();
    v->toData();
    return v;
  }
  static TForm_VPN& form(QDialog& d) { return static_cast<TForm_VPN&>(d); }
  static void click(QDialog& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static std::vector<std::string> tabTexts(QDialog& d) {
    std::vector<std::string> t;
    QTabBar* bar = form(d).tabs();
    for (int i = 0; i < bar->count(); ++i) t.push_back(bar->tabText(i).toStdString());
    return t;
  }
  int open() { return ShowModal(*GetForm_VPN()); }
  // The document with the tunnels' own files, which the document's file list does not hold.
  std::string snapshot() {
    std::string s = test::Snapshot(doc());
    for (const auto& v : lc().VPNList())
      for (TLinuxConfFile* f : {v->conf(), v->ca(), v->cert(), v->key(), v->tlskey()})
        s += f->LinuxPath() + ":\n" + f->content();
    return s;
  }
  // What the dialog's OK regenerates from the whole model, done before the first look:
  // the firewall script follows the tunnels.
  void settle() {
    lc().toIPtablesFile();
    doc().confChange(false);
  }

  TFileDialogRunner previousFiles;
  std::string pick;
  std::vector<std::string> asked;
};

TEST_F(VpnDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  lc().ClearVPN();
  validTunnel(0);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun0", "Add"}));
    EXPECT_EQ(form(d).frame()->Edit_ServerIP->text(), "vpn.example.org");
    EXPECT_EQ(form(d).frame()->Edit_ServerPort->text(), "1194");
    EXPECT_EQ(form(d).frame()->Edit_CA->text(), "etc\\openvpn\\tun0\\ca.crt");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  std::string after = snapshot();
  // Only the change mark differs.
  EXPECT_EQ(after.replace(after.find("changed 1"), 9, "changed 0"), before);
}

TEST_F(VpnDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  lc().ClearVPN();
  validTunnel(0);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    form(d).frame()->Edit_ServerIP->setText("other.example.org");
    form(d).frame()->Edit_Ping->setText("7");
    click(d, "Button_Delete");
    form(d).tabs()->setCurrentIndex(form(d).tabs()->count() - 1);
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(VpnDialog, EditAndOkReachesTheModel) {
  lc().ClearVPN();
  validTunnel(0);
  doc().confChange(false);
  act = [&](QDialog& d) {
    TVPNFrame* f = form(d).frame();
    // Capitals in a host name are no reason to refuse the tunnel.
    f->Edit_ServerIP->setText("VPN.Example.org");
    f->Edit_ServerPort->setText("1200");
    f->Edit_Ping->setText("");
    f->Edit_Inactive->setText("30");
    f->ComboBox_Cipher->setCurrentText("AES-256-GCM");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  ASSERT_EQ(lc().VPNList().Count(), 1);
  const TLinuxConf_VPN_Data& data = lc().VPNList().GetItem(0)->data();
  EXPECT_EQ(data.remote, "remote VPN.Example.org 1200 udp");
  EXPECT_EQ(data.ping, -1);
  EXPECT_EQ(data.inactive, 30);
  EXPECT_EQ(data.cipher, "AES-256-GCM");
  EXPECT_TRUE(doc().confChanged());
  EXPECT_TRUE(answers.asked().empty());
}

TEST_F(VpnDialog, ShownValuesFollowTheirRanges) {
  lc().ClearVPN();
  TLinuxConf_VPN* v = validTunnel(0, "remote host.example.org abc");
  v->data().fragment = 2000;
  v->data().ping = 40000;
  v->data().cipher = "CHACHA20-POLY1305";
  v->data().client = true;
  v->fromData();
  act = [&](QDialog& d) {
    TVPNFrame* f = form(d).frame();
    EXPECT_EQ(f->Edit_ServerPort->text(), "abc");
    EXPECT_EQ(f->Edit_Fragment->text(), "1500");
    EXPECT_EQ(f->Edit_Ping->text(), "32000");
    EXPECT_EQ(f->ComboBox_Cipher->currentText(), "CHACHA20-POLY1305");
    EXPECT_EQ(f->ComboBox_Cipher->count(), 16);
    EXPECT_TRUE(f->CheckBox_VPNServerRoutes->isChecked());
    EXPECT_FALSE(f->Edit_LocalIP->isEnabled());
    // Unchecking --pull turns "client" into "tls-client".
    f->CheckBox_VPNServerRoutes->click();
    EXPECT_TRUE(f->Edit_LocalIP->isEnabled());
    EXPECT_FALSE(f->CheckBox_RouteNoPull->isEnabled());
    f->Edit_LocalIP->setText("10.8.0.2");
    f->Edit_RemoteIP->setText("10.8.0.1");
    f->Apply();
    TLinuxConf_VPN_Data& wd = f->shown()->data();
    EXPECT_FALSE(wd.client);
    EXPECT_TRUE(wd.tls_client);
    EXPECT_FALSE(wd.pull);
    EXPECT_EQ(wd.fragment, 1500);
    EXPECT_EQ(wd.ifconfig, "ifconfig 10.8.0.2 10.8.0.1");
    click(d, "Button_Cancel");
  };
  open();
}

TEST_F(VpnDialog, TabsGrowToFourAndRemoveBringsAddBack) {
  lc().ClearVPN();
  act = [&](QDialog& d) {
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"Add"}));
    EXPECT_TRUE(d.findChild<QWidget*>("GridPanel1")->isVisible());
    click(d, "Button1");
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun0", "Add"}));
    EXPECT_FALSE(d.findChild<QWidget*>("GridPanel1")->isVisible());
    form(d).tabs()->setCurrentIndex(1);
    form(d).tabs()->setCurrentIndex(2);
    form(d).tabs()->setCurrentIndex(3);
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun0", "tun1", "tun2", "tun3"}));
    form(d).tabs()->setCurrentIndex(1);
    click(d, "Button_Delete");
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun0", "tun2", "tun3", "Add"}));
    EXPECT_EQ(form(d).tabs()->currentIndex(), 0);
    // A new tunnel takes a number no tunnel of the list uses, removed ones included.
    form(d).tabs()->setCurrentIndex(3);
    EXPECT_EQ(tabTexts(d)[3], "tun4");
    click(d, "Button_Cancel");
  };
  open();
}

TEST_F(VpnDialog, OkRefusesATunnelThatFailsItsCheckInsteadOfDroppingIt) {
  lc().ClearVPN();
  validTunnel(0);
  settle();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    form(d).frame()->Edit_ServerPort->setText("");
    click(d, "Button_OK");
    EXPECT_FALSE(answers.asked().empty());
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
    click(d, "Button_Cancel");
  };
  open();
  ASSERT_EQ(answers.texts().size(), 1u);
  EXPECT_NE(answers.texts()[0].find("Server port:"), std::string::npos) << answers.texts()[0];
  EXPECT_NE(answers.texts()[0].find("tun0"), std::string::npos);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(VpnDialog, RemovedTunnelLeavesOnOk) {
  lc().ClearVPN();
  validTunnel(0);
  validTunnel(1, "remote second.example.org 1195");
  act = [&](QDialog& d) {
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun0", "tun1", "Add"}));
    click(d, "Button_Delete");
    EXPECT_EQ(tabTexts(d), (std::vector<std::string>{"tun1", "Add"}));
    EXPECT_EQ(form(d).frame()->Edit_ServerIP->text(), "second.example.org");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  ASSERT_EQ(lc().VPNList().Count(), 1);
  EXPECT_EQ(lc().VPNList().GetItem(0)->devName(), "tun1");
  EXPECT_EQ(lc().VPNList().GetItem(0)->data().remote, "remote second.example.org 1195");
}

TEST_F(VpnDialog, ImportReadsTheCertificateBesideTheFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(GW_SCREENSHOT_DIR).parent_path() / "vpn_import_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "keys");
  auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  write(dir / "keys" / "ca.crt", "-----BEGIN CERTIFICATE-----\nIMPORTED\n-----END CERTIFICATE-----\n");
  write(dir / "c.crt", "-----BEGIN CERTIFICATE-----\nCLIENT\n-----END CERTIFICATE-----\n");
  write(dir / "c.key", "-----BEGIN PRIVATE KEY-----\nKEY\n-----END PRIVATE KEY-----\n");
  write(dir / "provider.ovpn",
        "client\ndev tun\nproto udp\nremote imported.example.net 1199\nca keys/ca.crt\ncert c.crt\nkey c.key\n"
        "cipher AES-256-GCM\n");
  lc().ClearVPN();
  act = [&](QDialog& d) {
    click(d, "Button1");
    pick = (dir / "provider.ovpn").string();
    click(d, "Button_Import");
    TVPNFrame* f = form(d).frame();
    EXPECT_EQ(f->Edit_ServerIP->text(), "imported.example.net");
    EXPECT_EQ(f->Edit_ServerPort->text(), "1199");
    EXPECT_EQ(f->ComboBox_Cipher->currentText(), "AES-256-GCM");
    EXPECT_TRUE(f->isDataValid()) << f->InvalidReason();
    EXPECT_NE(f->shown()->data().ca.find("IMPORTED"), std::string::npos);
    EXPECT_EQ(f->shown()->data().log, "/var/log/openvpn.tun0.log");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(asked, (std::vector<std::string>{"Pick .ovpn/.conf/archive file"}));
  ASSERT_EQ(lc().VPNList().Count(), 1);
  EXPECT_NE(lc().VPNList().GetItem(0)->ca()->content().find("IMPORTED"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(VpnDialog, TheTunnelsConfigurationNodeOpensTheDialog) {
  lc().ClearVPN();
  validTunnel(0);
  TLinuxConfFrame frame;
  frame.SetLinuxConfSource([this] { return &lc(); });
  frame.SetModalRunner([](QDialog* d) { return ShowModal(*d); });
  TLinuxConfFrameForms forms;
  forms.GetForm_VPN = [] { return static_cast<QDialog*>(GetForm_VPN()); };
  frame.SetForms(forms);
  frame.init();
  TConfigElem* e = frame.findElem("tun0.client.conf");
  ASSERT_TRUE(e && e->node);
  frame.findChild<QTreeWidget*>("TreeView_confList")->setCurrentItem(e->node);
  bool shown = false;
  act = [&](QDialog& d) {
    shown = dynamic_cast<TForm_VPN*>(&d) != nullptr;
    click(d, "Button_Cancel");
  };
  frame.Button_OpenFormClick();
  EXPECT_TRUE(shown);
}

TEST_F(VpnDialog, Screenshot) {
  lc().ClearVPN();
  validTunnel(0);
  act = [&](QDialog& d) {
    d.resize(d.sizeHint());
    EXPECT_FALSE(test::SaveScreenshot(d, "vpn_client_config").empty());
    click(d, "Button_Cancel");
  };
  open();
}

}  // namespace
}  // namespace gw
