// Tried from outside: the TCP/IP settings and static routing dialogs on configurations
// larger than anyone types by hand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogs_fixture.h"
#include "linux_test_doc.h"
#include "setup_Form_ReplaceIF.h"
#include "setup_Frame_routing.h"
#include "setup_data_port.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_NetSettings_Frame.h"
#include "setup_NetworkSettings_Form.h"
#include "setup_StaticRouting_Form.h"
#include "gw_text.h"

namespace gw {
namespace {

class OutsideNetSettings : public test::DialogTest {
 protected:
  void SetUp() override {
    test::DialogTest::SetUp();
    doc().product()->SetCode("VU6e");
    doc().GeneralConf->SetsetupVer(4);
    lc().toNetwork1();
    net().eth().Items(0)->ipAddr = "192.168.0.111";
    net().eth().Items(0)->mask = 24;
    settle();
  }
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_Network1& net() { return *lc().network1(); }
  void settle() {
    lc().fromNetwork1();
    lc().toIPtablesFile();
    lc().genFileZXT();
    doc().confChange(false);
  }
};

// A routes file with more 1:1 NAT pairs than the table lets one type: OK without an edit keeps them all.
TEST_F(OutsideNetSettings, OkWithoutEditKeepsMoreThanTwentyNatPairs) {
  TNameValueStrings nat;
  for (int i = 0; i < 25; ++i) nat.Add("192.168.0." + std::to_string(10 + i), "1.2.3." + std::to_string(10 + i));
  net().Setnat1to1(nat);
  settle();
  ASSERT_EQ(net().nat1to1().Count(), 25);
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_EQ(net().nat1to1().Count(), 25);
}

// More static routes than the grid lets one type survive OK without an edit.
TEST_F(OutsideNetSettings, OkWithoutEditKeepsMoreThan32StaticRoutes) {
  TNameValueStrings routes;
  for (int i = 0; i < 40; ++i) routes.Add("192.168.0.1", "10." + std::to_string(i) + ".0.0/16");
  TNameValueStrings gws;
  gws.Add("eth0", "192.168.0.1");
  net().Setgateways(gws);
  net().Setroutes(routes);
  settle();
  const auto before = net().routes().Count();
  ASSERT_GE(before, 1);
  act = [&](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton); };
  EXPECT_EQ(ShowModal(*GetForm_StaticRouting()), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  // One route per subnet, however the pairs are grouped.
  std::size_t subnets = 0;
  for (const auto& [gw, list] : net().routes()) subnets += SplitString(list, ",").size();
  EXPECT_EQ(subnets, 40u) << before;
}

// Two management rows, only the second with a manager list: OK without an edit keeps that list
// (it was dropped, so the second interface admitted every address).
TEST_F(OutsideNetSettings, OkWithoutEditKeepsTheSecondRowsManagerList) {
  net().SetsshInterface({"eth0", "eth1"});
  TNameValueStrings nv;
  nv.Add("eth1", "10.0.0.0/8");
  net().SetsshManagerNetIP_NVPL(nv);
  settle();
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_EQ(net().sshInterface(), (TStrings{"eth0", "eth1"}));
  EXPECT_EQ(net().sshManagerNetIP_NVPL().Values("eth1"), "10.0.0.0/8");
  EXPECT_EQ(net().sshManagerNetIP_NVPL().Values("eth0"), "");
}

// A hand-edited file naming four management interfaces: OK without an edit keeps the fourth.
TEST_F(OutsideNetSettings, OkWithoutEditKeepsAFourthManagementInterface) {
  net().SetsshInterface({"eth0", "eth1", "eth2", "eth3"});
  TNameValueStrings nv;
  nv.Add("eth3", "10.3.0.0/16");
  net().SetsshManagerNetIP_NVPL(nv);
  settle();
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  EXPECT_EQ(net().sshInterface(), (TStrings{"eth0", "eth1", "eth2", "eth3"}));
  EXPECT_EQ(net().sshManagerNetIP_NVPL().Values("eth3"), "10.3.0.0/16");
}

// Loaded 1:1 NAT pairs: the table's group is tall enough to show every row.
TEST_F(OutsideNetSettings, NatGroupShowsEveryLoadedPair) {
  TNameValueStrings nat;
  for (int i = 0; i < 8; ++i) nat.Add("192.168.0." + std::to_string(10 + i), "1.2.3." + std::to_string(10 + i));
  net().Setnat1to1(nat);
  lc().file_S39iptables->Setmode(lcm_FullAutomatic);
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = *static_cast<TNetworkSettingsForm&>(d).NetSettingsFrame1;
    f.RadioButton_FW_Automatic->setChecked(true);
    f.CheckBox_enableNAT->setChecked(true);
    d.resize(600, 1400);
    QApplication::processEvents();
    test::SaveScreenshot(d, "outside_nat_loaded");
    TEntryGrid* g = f.Frame_routing1->AdvStringGrid_Routes;
    EXPECT_EQ(g->rowCount(), 9);
    EXPECT_GE(f.Frame_routing1->height(), g->height());
    EXPECT_GE(f.GroupBox_nat11->height(), g->height());
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button_Cancel, Qt::LeftButton);
  };
  ShowModal(*GetNetworkSettingsForm());
}

// Loaded static hosts and name servers: their groups show every row.
TEST_F(OutsideNetSettings, HostGroupsShowEveryLoadedRow) {
  net().Setstatichosts({"192.168.0.5 scada", "192.168.0.6 hmi", "192.168.0.7 plc", "192.168.0.8 rtu"});
  net().Setnameservers({"10.0.0.53", "10.0.0.54", "10.0.0.55"});
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = *static_cast<TNetworkSettingsForm&>(d).NetSettingsFrame1;
    d.resize(600, 1400);
    QApplication::processEvents();
    test::SaveScreenshot(d, "outside_hosts_loaded");
    for (TEntryGrid* g : {f.StaticHostsGrid, f.NameServersGrid}) {
      EXPECT_GE(g->rowCount(), 4) << g->objectName().toStdString();
      EXPECT_GE(g->parentWidget()->height(), g->height()) << g->objectName().toStdString();
      EXPECT_EQ(g->visibleRegion().boundingRect().height(), g->height()) << g->objectName().toStdString();
    }
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button_Cancel, Qt::LeftButton);
  };
  ShowModal(*GetNetworkSettingsForm());
}

// More static hosts than the grid holds: OK without an edit keeps them all (the 199th, the full grid's last row, went).
TEST_F(OutsideNetSettings, OkWithoutEditKeepsStaticHostsBeyondTheGrid) {
  TStrings hosts;
  for (int i = 0; i < 250; ++i) hosts.push_back("10.1." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200) + " h" + std::to_string(i));
  net().Setstatichosts(hosts);
  settle();
  const TStrings before = net().statichosts();
  ASSERT_GE(before.size(), 250u);
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  const TStrings after = net().statichosts();
  for (const std::string& h : before)
    EXPECT_NE(std::find(after.begin(), after.end(), h), after.end()) << "lost: " << h;
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) {
      ADD_FAILURE() << "line " << i + 1 << ": " << before[i] << " became " << after[i];
      break;
    }
}

// The interface's address changed on its page, then OK: a 1:1 NAT pair whose LAN address left every
// network is refused by name (else the scripts silently lose it).
TEST_F(OutsideNetSettings, NatPairOutsideTheChangedNetworkIsRefused) {
  TNameValueStrings nat;
  nat.Add("192.168.0.10", "1.2.3.4");
  net().Setnat1to1(nat);
  lc().file_S39iptables->Setmode(lcm_FullAutomatic);
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = *static_cast<TNetworkSettingsForm&>(d).NetSettingsFrame1;
    f.CheckBox_enableNAT->setChecked(true);
    f.PageControl1->setCurrentIndex(1);
    f.eth().items()[0]->Edit_IP->setText("10.0.0.1");
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
    if (d.result() != QDialog::Accepted) QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button_Cancel, Qt::LeftButton);
  };
  const int r = ShowModal(*GetNetworkSettingsForm());
  if (r == QDialog::Accepted) {
    std::string all = lc().file_S39iptables->content();
    for (TLinuxConfFile* f : *net().file_network_eth()) all += f->content();
    EXPECT_NE(all.find("1.2.3.4"), std::string::npos) << "accepted, so the pair must reach the scripts";
  } else {
    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_NE(answers.texts()[0].find("1:1 NAT row 1"), std::string::npos) << answers.texts()[0];
  }
}

// More name servers than the grid holds: OK without an edit keeps them all.
TEST_F(OutsideNetSettings, OkWithoutEditKeepsNameServersBeyondTheGrid) {
  TStrings ns;
  for (int i = 0; i < 205; ++i) ns.push_back("10.2." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200));
  net().Setnameservers(ns);
  settle();
  const TStrings before = net().nameservers();
  ASSERT_EQ(before.size(), 205u);
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  const TStrings after = net().nameservers();
  for (const std::string& n : before)
    EXPECT_NE(std::find(after.begin(), after.end(), n), after.end()) << "lost: " << n;
  EXPECT_EQ(after, before);
}

// A hand-edited hosts file: OK without an edit keeps the lines' order (the resolver answers a name
// with its first line; comments belong above the line they describe).
TEST_F(OutsideNetSettings, OkWithoutEditKeepsTheHostsOrder) {
  const TStrings hosts = {"# cabinet 3", "10.0.0.6 printer printer.plant", "10.0.0.5 printer", "10.0.0.7 plc"};
  net().Setstatichosts(hosts);
  settle();
  const TStrings before = net().statichosts();
  act = [&](QDialog& d) {
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button1, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Accepted);
  EXPECT_EQ(net().statichosts(), before);
}

// A replacement taken, then the TCP/IP dialog cancelled: the ports keep their interfaces.
TEST_F(OutsideNetSettings, CancelAfterAReplacementLeavesThePorts) {
  for (int i = 0; i < 6; ++i) doc().GetPrt(i)->ifname = i == 2 || i == 4 ? "eth0.7" : "eth0";
  doc().confChange(false);
  act = [&](QDialog& d) {
    if (auto* r = qobject_cast<TForm_ReplaceIF*>(&d)) {
      r->ComboBox_Interface->setCurrentText("eth1");
      QTest::mouseClick(r->Button_OK, Qt::LeftButton);
      return;
    }
    TNetSettingsFrame& f = *static_cast<TNetworkSettingsForm&>(d).NetSettingsFrame1;
    bool allow = true;
    f.onBeforeDelete(nullptr, nullptr, "eth0.7", allow);
    EXPECT_TRUE(allow);
    QTest::mouseClick(static_cast<TNetworkSettingsForm&>(d).Button_Cancel, Qt::LeftButton);
  };
  EXPECT_EQ(ShowModal(*GetNetworkSettingsForm()), QDialog::Rejected);
  EXPECT_EQ(doc().GetPrt(2)->ifname, "eth0.7");
  EXPECT_EQ(doc().GetPrt(4)->ifname, "eth0.7");
  EXPECT_FALSE(doc().confChanged());
}

}  // namespace
}  // namespace gw
