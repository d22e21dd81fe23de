// The port IP settings of the products with the newer TCP/IP settings.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "dialogs_fixture.h"
#include "setup_LinuxConf_WS.h"
#include "setup_fileDialogs.h"
#include "setup_ipSettings3.h"
#include "setup_portDialogs.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"

namespace gw {
namespace {

using test::DialogTest;

TEST(IPSettings3Rules, IEC104TimersKeepT2BelowT1BelowT3) {
  struct Case {
    std::array<const char*, 6> texts;  // t0 t1 t2 t3 w k
    std::array<bool, 6> marks;
  };
  const Case cases[] = {
      {{"30", "15", "10", "20", "8", "12"}, {true, true, true, true, true, true}},
      {{"30", "15", "15", "20", "8", "12"}, {true, false, false, true, true, true}},
      {{"30", "15", "10", "15", "8", "12"}, {true, false, true, false, true, true}},
      {{"30", "15", "10", "172800", "8", "12"}, {true, true, true, true, true, true}},
      {{"30", "15", "10", "172801", "8", "12"}, {true, true, true, false, true, true}},
      {{"256", "15", "10", "20", "0", "32768"}, {false, true, true, true, false, false}},
      {{"0", "x", "10", "20", "1", "32767"}, {false, false, false, true, true, true}},
      {{"30", "1m", "10", "2h", "8", "12"}, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    std::array<std::string, 6> texts;
    for (int i = 0; i < 6; ++i) texts[static_cast<std::size_t>(i)] = c.texts[static_cast<std::size_t>(i)];
    EXPECT_EQ(IEC104Marks(texts), c.marks) << c.texts[0] << " " << c.texts[1] << " " << c.texts[2] << " " << c.texts[3];
  }
}

TEST(IPSettings3Rules, SSLPortSwitchAndAddressPair) {
  const std::tuple<const char*, bool, const char*> ports[] = {
      {"80", true, "443"}, {"443", false, "80"}, {"8080", true, "8080"}, {"8080", false, "8080"},
      {"443", true, "443"}, {"80", false, "80"}};
  for (const auto& [text, ssl, want] : ports) EXPECT_EQ(SSLPortText(text, ssl), want) << text << ssl;
  // One valid address of the two does not pass: both are written.
  const std::tuple<const char*, const char*, bool> pairs[] = {
      {"10.0.0.1", "0.0.0.0", true}, {"", "", true}, {"plc.local", "10.0.0.2", true},
      {"10.0.0.1", "bad address", false}, {"bad address", "0.0.0.0", false}, {"-x", "-y", false}};
  for (const auto& [a, b, ok] : pairs) EXPECT_EQ(IPSettings3AddressesValid(a, b), ok) << a << " / " << b;
}

class IPSettings3 : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("VU6E");
    ASSERT_TRUE(doc().product()->bsetupGroup_WebServer());
    ASSERT_TRUE(doc().product()->bsetupGroup_newTCPIP());
    // The files that follow the ports, as every OK writes them.
    RegeneratePortLinuxFiles(doc());
    // One folder per test: ctest runs them side by side.
    dir = std::filesystem::path(GW_SCREENSHOT_DIR).parent_path() /
          (std::string("ipsettings3_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "empty");
    std::ofstream(dir / "cert.pem") << "-----BEGIN CERTIFICATE-----\n";
    std::ofstream(dir / "key.pem") << "-----BEGIN PRIVATE KEY-----\n";
    previousFiles = SetFileDialogRunner([this](TFileDialogRequest& r) {
      titles.push_back(r.title);
      return pick;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(previousFiles);
    SetFolderPicker({});
    DialogTest::TearDown();
  }
  Port& WebPort(std::uint16_t tcp) {
    Port* p = doc().GetPrt(1);
    p->SetProtocol(14);
    p->tcp_ipRef().SetPort(tcp);
    doc().confChange(true);  // OK marks the change on every OK
    return *p;
  }
  static TForm_IPSettings3& F(QDialog& d) { return static_cast<TForm_IPSettings3&>(d); }
  static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  std::filesystem::path dir;
  std::string pick;
  std::vector<std::string> titles;
  TFileDialogRunner previousFiles;
};

TEST_F(IPSettings3, WebServerPortOKWithoutAnEditAndCancelAfterEdits) {
  Port& p = WebPort(80);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    EXPECT_FALSE(f.GroupBox_SSL->isHidden());
    EXPECT_FALSE(f.GroupBox_Custom->isHidden());
    EXPECT_TRUE(f.GroupBoxHTTPClient->isHidden());
    EXPECT_TRUE(f.GroupBox_IEC104->isHidden());
    EXPECT_FALSE(f.Edit_SSL_Cert->isEnabled());
    EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings3_web").empty());
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);

  // Cancel after switching SSL on and picking a certificate: no set is added.
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    f.CheckBox_EnableSSL->click();
    EXPECT_EQ(f.EditPort->text(), "443");
    EXPECT_TRUE(f.Edit_SSL_Cert->isEnabled());
    pick = (dir / "cert.pem").string();
    Click(f.Button_SSL_Cert);
    EXPECT_EQ(f.Edit_SSL_Cert->text(), "cert.pem");
    EXPECT_EQ(Tag(f.Edit_SSL_Cert), 1);
    EXPECT_EQ(Tag(f.Edit_SSL_Key), -1);
    Click(f.Button_Cancel);
  };
  EXPECT_FALSE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(titles, std::vector<std::string>{"Pick SSL Cert"});
  EXPECT_EQ(test::Snapshot(doc()), before);
  EXPECT_EQ(doc().LinuxConf().file_WebServer_SSL_list().Find(443), nullptr);
  EXPECT_EQ(doc().LinuxConf().file_WebServer_SSL_list().Find(80), nullptr);
}

TEST_F(IPSettings3, TheCertificateSetTakesThePortOnOKOnly) {
  Port& p = WebPort(80);
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    f.CheckBox_EnableSSL->click();
    f.CheckBox_EnableSSL->click();
    EXPECT_EQ(f.EditPort->text(), "80");
    f.EditPort->setText("8080");
    f.CheckBox_EnableSSL->click();
    EXPECT_EQ(f.EditPort->text(), "8080");  // only 80 and 443 switch
    pick = (dir / "cert.pem").string();
    Click(f.Button_SSL_Cert);
    pick = (dir / "key.pem").string();
    Click(f.Button_SSL_Key);
    // A refused OK: the message, the dialog stays, and no set is made or renamed.
    f.edtIP->setText("bad address");
    Click(f.Button_OK);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(doc().LinuxConf().file_WebServer_SSL_list().Find(80), nullptr);
    EXPECT_EQ(doc().LinuxConf().file_WebServer_SSL_list().Find(8080), nullptr);
    f.edtIP->setText("0.0.0.0");
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(answers.texts(), std::vector<std::string>{"Illegal IP Address!"});
  EXPECT_EQ(p.tcp_ip().GetPort(), 8080);
  EXPECT_TRUE(p.WebServerSSLEnabled);
  TLinuxConf_WebServerSSL* s = doc().LinuxConf().file_WebServer_SSL_list().Find(8080);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cert()->content().rfind("-----BEGIN CERTIFICATE-----", 0), 0u);
  EXPECT_EQ(s->key()->content().rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);

  // The device key: the set's texts are emptied on OK.
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    EXPECT_TRUE(f.Edit_SSL_Cert->isEnabled());
    f.CheckBox_DeviceKey->click();
    EXPECT_FALSE(f.Edit_SSL_Cert->isEnabled());
    EXPECT_FALSE(f.Button_SSL_Key->isEnabled());
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  s = doc().LinuxConf().file_WebServer_SSL_list().Find(8080);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cert()->content(), "");
  EXPECT_EQ(s->key()->content(), "");
}

TEST_F(IPSettings3, CustomContentOfAnEmptyFolderIsNone) {
  Port& p = WebPort(80);
  SetFolderPicker([&](const std::string& caption, const std::string&) {
    EXPECT_EQ(caption, "pick dir");
    return (dir / "empty").string();
  });
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    EXPECT_FALSE(f.Button_Custom_Remove->isEnabled());
    Click(f.Button_Custom_Open);
    EXPECT_EQ(f.Label_Custom_Size->text(), "Size: 0 Bytes");
    EXPECT_TRUE(f.Button_Custom_Remove->isEnabled());
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_FALSE(p.httpCustomContent);
  std::ofstream(dir / "empty" / "index.html") << "<html></html>";
  act = [&](QDialog& d) {
    EXPECT_NE(F(d).Label_Custom_Size->text().toStdString().find("13"), std::string::npos);
    Click(F(d).Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_TRUE(p.httpCustomContent);
}

TEST_F(IPSettings3, IEC104ParametersAndRedundancy) {
  Port& p = *doc().GetPrt(0);
  p.SetProtocol(0);
  p.SetupProtocolSubVersion(4);
  p.SetconnectionType(5);
  ASSERT_TRUE(p.canHaveIEC104Params());
  p.iec104Params.enabled = true;
  doc().prisec.mode = psm_sec;
  doc().prisec.wsport = 10000;
  doc().confChange(true);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    EXPECT_FALSE(f.GroupBox_IEC104->isHidden());
    EXPECT_FALSE(f.Panel_CAI->isHidden());
    EXPECT_FALSE(f.GroupBox_GPRS->isHidden());
    EXPECT_FALSE(f.GroupBox_PriSec_sec->isHidden());
    EXPECT_TRUE(f.GroupBox_PriSec_pri->isHidden());
    EXPECT_TRUE(f.GroupBox_SSL->isHidden());
    EXPECT_EQ(f.Edit_ps_wsip->maxLength(), 15);
    EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings3_iec104").empty());
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    f.Edit_104_t2->setText("15");
    EXPECT_EQ(Tag(f.Edit_104_t1), -1);
    EXPECT_EQ(Tag(f.Edit_104_t2), -1);
    EXPECT_FALSE(f.IEC104Valid());
    Click(f.Button_OK);
    // Refused with the reason: the dialog stays open.
    EXPECT_TRUE(d.isVisible());
    if (d.isVisible()) d.reject();
  };
  EXPECT_FALSE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(p.iec104Params.t2.val, 10u);  // not stored
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    f.Edit_104_t2->setText("15");
    f.CheckBox_104_legacy->click();
    EXPECT_TRUE(f.Panel_IEC104->isHidden());
    EXPECT_TRUE(f.IEC104Valid());
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_FALSE(p.iec104Params.enabled);
  EXPECT_EQ(p.iec104Params.t2.val, 10u);

  doc().prisec.mode = psm_off;
  act = [&](QDialog& d) {
    EXPECT_TRUE(F(d).GroupBox_PriSec_sec->isHidden());
    EXPECT_TRUE(F(d).GroupBox_PriSec_pri->isHidden());
    d.reject();
  };
  EditPortIPSettings3(doc(), p);
}

TEST_F(IPSettings3, HTTPClientOfAnOPCPort) {
  Port& p = *doc().GetPrt(2);
  p.SetProtocol(34);
  p.httpcrt = "CERT";
  p.httpcrt_fn = "client.crt";
  doc().confChange(true);
  act = [&](QDialog& d) {
    TForm_IPSettings3& f = F(d);
    EXPECT_FALSE(f.GroupBoxHTTPClient->isHidden());
    EXPECT_FALSE(f.GroupBox_Other->isHidden());
    EXPECT_EQ(f.Edit_hcert->text(), "client.crt");
    EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings3_opc").empty());
    QTest::keyClick(f.Edit_hcert, Qt::Key_A);
    EXPECT_EQ(f.Edit_hcert->text(), "client.crt");
    QTest::keyClick(f.Edit_hcert, Qt::Key_Backspace);
    EXPECT_EQ(f.Edit_hcert->text(), "");
    f.edtIP->setText("10.1.1.1");
    Click(f.Button_OK);
  };
  EXPECT_TRUE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(p.httpcrt, "");
  EXPECT_EQ(p.httpcrt_fn, "client.crt");
  EXPECT_EQ(p.httpIpAddr, "10.1.1.1");
}

}  // namespace
}  // namespace gw
