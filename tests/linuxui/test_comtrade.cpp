// The COMTRADE window: providers mirrored into the ports, servers, storage and identity.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest/QTest>

#include "../dialogs/dialogs_fixture.h"
#include "iec61850_filter.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_comtrade.h"
#include "setup_fileDialogs.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

TEST(ComtradeRules, OnlyRepeatedNonBlankFoldersAreMarked) {
  const std::vector<std::string> folders{"a", "b", "a", "", "", " ", " ", "A"};
  EXPECT_EQ(DuplicateFolders(folders), (std::vector<bool>{true, false, true, false, false, false, false, false}));
  EXPECT_EQ(LocalFolderChoices("IED1", "10.0.0.5"),
            (std::vector<std::string>{"IED1", "10.0.0.5", "IED1_10.0.0.5", "10.0.0.5_IED1"}));
  EXPECT_EQ(ComtradePath(true), "/mnt/COMTRADE");
  EXPECT_EQ(ComtradePath(false), "/COMTRADE");
}

class ComtradeWindow : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
    // Ports 1 and 2 are IEC 61850 clients; port 1 has two devices, port 2 one, port 3 one
    // device of another protocol.
    const char* ips[] = {"10.0.0.5", "10.0.0.6"};
    for (int i = 0; i < 2; ++i) {
      Port* p = doc().GetPrt(i);
      p->SetProtocol(13);
      p->tcp_ipRef().SetIPText(ips[i]);
      p->tcp_ipRef().SetPort(102);
    }
    doc().AddDevicesP(nullptr, false, -1, 4);
    const int ports[] = {0, 0, 1, 2};
    const char* ieds[] = {"IEDA", "IEDB", "IEDC", "none"};
    for (int i = 0; i < 4; ++i) {
      doc().GetDevF(i)->SetPortNr(ports[i]);
      doc().GetDevF(i)->iec61850F().iedName = ieds[i];
    }
    // Stored: port 2 delivers into "c"; a provider whose IED address no port has.
    TLinuxConf_Comtrade* c = lc();
    c->providers()->list().Add("192.168.0.111,102,10.0.0.6,c");
    c->providers()->list().Add("192.168.0.111,102,10.9.9.9,gone");
    c->servers()->list().Add("rec,host.example,/in");
    c->settings()->IEDCapacity = 30;
    // OK writes the path from the SD card choice; the default file's path is another.
    c->settings()->path = "/COMTRADE";
    c->fromData();
    doc().updateComtradeToPorts();
    doc().confChange(true);
  }
  TLinuxConf_Comtrade* lc() { return doc().LinuxConf().comtrade(); }
  TForm_Comtrade* form() { return GetForm_Comtrade(); }
  TFrame_comtrade* frame() { return form()->Frame_comtrade1; }
  QTableWidget* prov() { return frame()->AdvStringGrid_Provider; }
  QTableWidget* srv() { return frame()->AdvStringGrid_Server; }
  void press(QDialog& d, const char* b) { QTest::mouseClick(d.findChild<QPushButton*>(b), Qt::LeftButton); }
  void setServer(int r, int c, const char* text) {
    if (!srv()->item(r, c)) srv()->setItem(r, c, new QTableWidgetItem());
    srv()->item(r, c)->setText(text);
  }
  // The snapshot with the COMTRADE files, which are in no list of the Linux side.
  std::string all() {
    std::string s = test::Snapshot(doc());
    for (const TLinuxConfFileList* l :
         {lc()->LinuxConfFileList(), lc()->settings()->LinuxConfFileList(), lc()->servers()->LinuxConfFileList(),
          lc()->providers()->LinuxConfFileList()})
      if (l)
        for (TLinuxConfFile* f : *l) s += f->LinuxPath() + ":\n" + f->content();
    return s;
  }
  std::string providers() {
    std::string s;
    for (const auto& e : lc()->providers()->list()) s += e->toCSV() + "\n";
    return s;
  }
};

TEST_F(ComtradeWindow, OKWithoutAnEditLeavesTheConfigurationUnchanged) {
  // Normalisations: the provider whose IED address no IEC 61850 port has is dropped; the
  // settings path follows the SD card choice (the fixture holds it so already).
  const std::string before = all();
  act = [&](QDialog& d) {
    ASSERT_EQ(prov()->rowCount(), 3);
    EXPECT_EQ(prov()->item(0, 3)->text(), "IEDA");
    EXPECT_EQ(prov()->item(2, 1)->text(), "2");
    EXPECT_EQ(prov()->item(2, 7)->text(), "10.0.0.6");
    EXPECT_EQ(prov()->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(frame()->localFolder(3), "c");
    EXPECT_EQ(frame()->localFolder(1), "IEDA");  // unchecked: the IED name
    EXPECT_EQ(frame()->Edit_IEDMaxSize->value(), 30);
    EXPECT_EQ(frame()->Label_ID->text(), "None");
    test::SaveScreenshot(d, "TForm_Comtrade");
    press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(providers(), "192.168.0.111,102,10.0.0.6,c\n");
  std::string expected = before;
  const std::string gone = "192.168.0.111,102,10.9.9.9,gone\r\n";
  ASSERT_NE(expected.find(gone), std::string::npos);
  expected.erase(expected.find(gone), gone.size());
  EXPECT_EQ(all(), expected);
}

TEST_F(ComtradeWindow, CancelPutsBackWhatShowingGaveThePorts) {
  // The ports' fields no longer match the providers: showing mirrors the providers in.
  doc().GetPrt(1)->comtrade = false;
  doc().GetPrt(1)->comtradeLF = "mine";
  const std::string before = all();
  act = [&](QDialog& d) {
    EXPECT_TRUE(doc().GetPrt(1)->comtrade);
    prov()->item(0, 0)->setCheckState(Qt::Checked);
    frame()->setLocalFolder(1, "x");
    setServer(1, 2, "a");
    frame()->CheckBox_UseSD->setChecked(true);
    press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  EXPECT_FALSE(doc().GetPrt(1)->comtrade);
  EXPECT_EQ(doc().GetPrt(1)->comtradeLF, "mine");
  EXPECT_EQ(all(), before);
}

TEST_F(ComtradeWindow, OKWritesPortsProvidersServersSettingsAndIdentity) {
  test::TempDir dir;
  dir.write("id", "-----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----\n");
  const TFileDialogRunner previous = SetFileDialogRunner([&](TFileDialogRequest&) { return dir.path("id"); });
  doc().initConfChangedTest();
  act = [&](QDialog& d) {
    // Both devices of port 1: the later row wins.
    prov()->item(0, 0)->setCheckState(Qt::Checked);
    frame()->setLocalFolder(1, "first");
    prov()->item(1, 0)->setCheckState(Qt::Checked);
    frame()->setLocalFolder(2, "c");
    EXPECT_TRUE(qobject_cast<QComboBox*>(prov()->cellWidget(1, 8))->property("duplicate").toBool());
    EXPECT_TRUE(qobject_cast<QComboBox*>(prov()->cellWidget(2, 8))->property("duplicate").toBool());
    EXPECT_FALSE(qobject_cast<QComboBox*>(prov()->cellWidget(0, 8))->property("duplicate").toBool());
    // Servers: a row with only a folder is left out, one without a folder is kept.
    setServer(1, 4, "/only");
    EXPECT_EQ(srv()->rowCount(), 3);
    setServer(2, 2, "u");
    setServer(2, 3, "srv2");
    EXPECT_EQ(srv()->rowCount(), 4);
    frame()->CheckBox_UseSD->setChecked(true);
    QTest::mouseClick(frame()->Button_ID, Qt::LeftButton);
    EXPECT_EQ(frame()->Label_ID->text(), "/etc/comtrade_id");
    press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  SetFileDialogRunner(previous);
  EXPECT_TRUE(doc().confChangedTest());
  EXPECT_TRUE(doc().GetPrt(0)->comtrade);
  EXPECT_EQ(doc().GetPrt(0)->comtradeLF, "c");
  EXPECT_EQ(providers(), "192.168.0.111,102,10.0.0.5,c\n192.168.0.111,102,10.0.0.6,c\n");
  std::string servers;
  for (const auto& e : lc()->servers()->list()) servers += e->toCSV() + "\n";
  EXPECT_EQ(servers, "rec,host.example,/in\nu,srv2,\n");
  EXPECT_EQ(lc()->settings()->path, "/mnt/COMTRADE");
  EXPECT_TRUE(lc()->settings()->mountSD);
  EXPECT_EQ(lc()->comtrade_id()->data().size(), 3u);
  EXPECT_TRUE(lc()->comtrade_id()->secret());
}

TEST_F(ComtradeWindow, WithoutIEC61850PortsTheGridHasOneEmptyRowAndOKEmptiesTheProviders) {
  for (int i = 0; i < 2; ++i) doc().GetPrt(i)->SetProtocol(0);
  act = [&](QDialog& d) {
    EXPECT_EQ(prov()->rowCount(), 1);
    EXPECT_EQ(prov()->item(0, 0), nullptr);
    press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(providers(), "");
}

}  // namespace
}  // namespace gw
