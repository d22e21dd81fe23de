// The TCP/IP settings dialog with its network settings frame, the 1:1 NAT table and the
// interface replacement, on a document of a product with the newer Linux settings.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "dialogs_fixture.h"
#include "linux_test_doc.h"
#include "setup_Form_ReplaceIF.h"
#include "setup_Frame_InterfaceConfig.h"
#include "setup_Frame_VLAN.h"
#include "setup_Frame_routing.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_NetSettings_Frame.h"
#include "setup_NetworkSettings_Form.h"
#include "setup_data_port.h"
#include "setup_generalConf.h"
#include "setup_netSettingsRules.h"
#include "setup_validColour.h"
#include "gw_text.h"

namespace gw {
namespace {

// Shared set-up for the dialog tests. A test prepares the model, usually calls settle(), stores a
// callback in act, and calls open(). The callback receives the dialog while it is shown and ends
// it through ok() or cancel(), after which the test compares the model, the files or a snapshot.
// Messages the dialog raised are collected in answers.
class NetSettingsDialog : public test::DialogTest {
 protected:
  // The base set-up comes first because the lines after it already use the document. The change
  // mark is cleared last, so a test that finds it set knows that its own actions set it.
  void SetUp() override {
    test::DialogTest::SetUp();
    doc().product()->SetCode("VU6e");
    doc().LinuxConf().toNetwork1();
    doc().confChange(false);
  }
  TLinuxConf& lc() { return doc().LinuxConf(); }
  // Relies on the toNetwork1() call in SetUp. The object is looked up on each call, so tests ask
  // again after a dialog closes instead of holding a reference across it, since Cancel reads the
  // files again.
  TLinuxConf_Network1& net() { return *lc().network1(); }
  // Writes the model's network files as the dialog's OK does, then settles the mark.
  void settle() {
    // Values set through net() have to reach the files before a dialog is opened. Otherwise the
    // writing done by OK would show up as a difference in a snapshot comparison, and Cancel would
    // replace the values with those from the old files.
    lc().fromNetwork1();
    lc().toIPtablesFile();
    lc().genFileZXT();
    doc().confChange(false);
  }
  // The cast is unchecked, so form(), frame(), ok() and cancel() may only be given the settings
  // dialog. A callback that can also receive the replacement dialog has to tell the two apart
  // first.
  static TNetworkSettingsForm& form(QDialog& d) { return static_cast<TNetworkSettingsForm&>(d); }
  static TNetSettingsFrame& frame(QDialog& d) { return *form(d).NetSettingsFrame1; }
  static void ok(QDialog& d) { QTest::mouseClick(form(d).Button1, Qt::LeftButton); }
  static void cancel(QDialog& d) { QTest::mouseClick(form(d).Button_Cancel, Qt::LeftButton); }
  // Returns once the dialog has closed, with QDialog::Accepted or QDialog::Rejected as the result,
  // so anything to be done with the open dialog must already be in act.
  int open() { return ShowModal(*GetNetworkSettingsForm()); }
  // The time stamp the main key=value file gets at each write.
  static std::string unstamped(std::string s) {
    // The pattern is six characters long, so t + 6 is the first character of the value:
    // "\ntime=123\r\n" becomes "\ntime=\r\n" and the key stays comparable. If no '\r' follows, the
    // count is huge and erase stops at the end of the string. Searching again from t + 1 cannot
    // find the same place twice.
    for (std::size_t t = s.find("\ntime="); t != std::string::npos; t = s.find("\ntime=", t + 1))
      s.erase(t + 6, s.find('\r', t) - (t + 6));
    return s;
  }
  // That and the change mark.
  static std::string unmarked(std::string s) {
    // Only the first mark is replaced, by a text of the same nine characters. A text without the
    // mark passes through, so both sides of a comparison can be treated alike.
    const std::size_t i = s.find("changed 1");
    if (i != std::string::npos) s.replace(i, 9, "changed 0");
    return unstamped(s);
  }
};

// The lines that differ, so a failure shows what changed rather than two whole snapshots.
std::string Differences(const std::string& a, const std::string& b) {
  const TStrings la = SplitString(a, "\n"), lb = SplitString(b, "\n");
  std::string out;
  for (std::size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    const std::string x = i < la.size() ? la[i] : "(none)", y = i < lb.size() ? lb[i] : "(none)";
    if (x != y) out += "line " + std::to_string(i + 1) + ": " + x + "  <->  " + y + "\n";
    if (out.size() > 2000) break;
  }
  return out;
}
// Comparing the difference text with "" makes a failure print the differing lines. There is no
// semicolon at the end, so a test can still append its own message with <<.
#define EXPECT_SAME(a, b) EXPECT_EQ(Differences((a), (b)), "")

// The default configuration, of an older and a newer setup version (the older one takes
// the general address settings into the first interface on show).
TEST_F(NetSettingsDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  ASSERT_TRUE(doc().product()->bsetupGroup_newTCPIP());
  for (const int setupVer : {0, 4}) {
    SCOPED_TRACE(setupVer);
    doc().GeneralConf->SetsetupVer(static_cast<std::uint16_t>(setupVer));
    // Repeated for each version, because the OK of the first pass has set the change mark and the
    // new version number must be part of the files before the snapshot is taken.
    settle();
    const std::string before = test::Snapshot(doc());
    const std::uint8_t mask = doc().GeneralConf->netMaskBitCount;
    act = [&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "TCP/IP Settings");
      EXPECT_EQ(frame(d).PageControl1->tabText(0), "Global");
      ok(d);
    };
    EXPECT_EQ(open(), QDialog::Accepted);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list. The same form is used in the tests below.
    EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
    // Normalisations: the change mark, which OK always sets, and the general mask length,
    // which OK takes from the first interface (a new document holds 0 there).
    EXPECT_TRUE(doc().confChanged());
    EXPECT_EQ(doc().GeneralConf->netMaskBitCount, net().eth().Items(0)->mask);
    // Put back after its own check above, so that the snapshot comparison does not report this one
    // expected change and still covers everything else.
    doc().GeneralConf->netMaskBitCount = mask;
    EXPECT_SAME(unmarked(test::Snapshot(doc())), unmarked(before));
  }
}

// Fills the settings the dialog shows in its grids and fields, then confirms without touching
// anything. A value that is lost, reordered or reformatted between loading and storing appears in
// the snapshot comparison.
TEST_F(NetSettingsDialog, OkWithoutEditKeepsAnEditedConfiguration) {
  doc().GeneralConf->SetsetupVer(4);
  net().Sethostname("rtu-7");
  net().Setdomain("plant.example");
  net().Setnameservers({"10.0.0.53", "10.0.0.54"});
  net().Setstatichosts({"192.168.0.5 scada", "192.168.0.6 hmi hmi.plant.example"});
  TNameValueStrings nat;
  // The LAN address is the name and the WAN address the value of a pair, the same order as columns
  // 2 and 3 of the NAT grid.
  nat.Add("192.168.0.20", "1.2.3.4");
  net().Setnat1to1(nat);
  net().Setgwip("192.168.0.1");
  net().Seteth0_dhcp_count("64");
  // General settings that agree with the files: OK copies the main address settings there.
  doc().GeneralConf->SetGWIpAddress("192.168.0.1");
  doc().GeneralConf->netMaskBitCount = 24;
  settle();
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(frame(d).StaticHostsGrid->Entries(), 1) << "the host with an alias has no row and is kept";
    EXPECT_EQ(frame(d).NameServersGrid->Entries(), 2);
    EXPECT_FALSE(frame(d).UseISPNameserversCheckBox->isChecked());
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_SAME(unmarked(test::Snapshot(doc())), unmarked(before));
}

TEST_F(NetSettingsDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  settle();
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.HostnameEdit->setText("other");
    f.CheckBox_UseGPRSModem->setChecked(false);
    f.Edit_GWIP->setText("192.168.0.254");
    f.RadioButton_FW_OFF->setChecked(true);
    f.StaticHostsGrid->SetCell(0, 1, "192.168.0.9");
    f.StaticHostsGrid->SetCell(0, 2, "x");
    ASSERT_FALSE(f.eth().items().empty());
    f.eth().items()[0]->Edit_IP->setText("10.10.10.10");
    // The interface page applies its own edit before Cancel is clicked, so the last check of this
    // test covers more than text left behind in an input field.
    f.eth().items()[0]->Apply();
    cancel(d);
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  // Only the time stamps are masked here, not the change mark: a cancelled dialog must leave the
  // document unmarked as well.
  EXPECT_SAME(unstamped(test::Snapshot(doc())), unstamped(before));
  EXPECT_NE(net().eth().Items(0)->ipAddr, "10.10.10.10") << "Cancel reads the files again";
}

TEST_F(NetSettingsDialog, EditsReachTheModelFilesAndGeneralSettings) {
  doc().GeneralConf->SetsetupVer(4);
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.HostnameEdit->setText("rtu-9");
    f.CheckBox_UseGPRSModem->setChecked(false);
    f.Edit_GWIP->setText("192.168.0.254");
    f.UseISPNameserversCheckBox->setChecked(false);
    f.NameServersGrid->SetCell(0, 1, "10.0.0.53");
    // SetCell only puts text into the grid. CellEdited is called by hand afterwards to stand in
    // for the end of a user's edit, which is when the grid reacts, for example by adding a new
    // entry row.
    f.NameServersGrid->CellEdited(0, 1);
    f.StaticHostsGrid->SetCell(0, 1, "192.168.0.9");
    f.StaticHostsGrid->SetCell(0, 2, "plc");
    f.StaticHostsGrid->CellEdited(0, 2);
    // Only the mask is edited, yet the general settings must follow: they take 16 and the address
    // of the first interface, which the last two checks of this test compare.
    f.eth().items()[0]->Edit_Mask->setValue(16);
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(net().hostname(), "rtu-9");
  EXPECT_EQ(net().gwip(), "192.168.0.254");
  EXPECT_EQ(net().nameservers(), (TStrings{"10.0.0.53"}));
  EXPECT_NE(std::find(net().statichosts().begin(), net().statichosts().end(), "192.168.0.9 plc"),
            net().statichosts().end())
      << "one line, no line break inside";
  EXPECT_NE(net().file_hosts->content().find("192.168.0.9 plc\r\n"), std::string::npos) << net().file_hosts->content();
  EXPECT_EQ(doc().GeneralConf->GWIpAddress(), "192.168.0.254");
  EXPECT_EQ(doc().GeneralConf->netMaskBitCount, 16);
  EXPECT_EQ(doc().GeneralConf->IpAddress, net().eth().Items(0)->ipAddr);
}

TEST_F(NetSettingsDialog, GatewayFromDhcpAndFirewallModes) {
  struct Case {
    TLinuxConfFileMode mode;
    const char* checked;  // the button shown checked, "" for none
    TLinuxConfFileMode stored;
  } cases[] = {
      {lcm_FullAutomatic, "RadioButton_FW_Automatic", lcm_FullAutomatic},
      {lcm_Manual, "RadioButton_FW_Manual", lcm_Manual},
      {lcm_FullAutomaticOFF, "RadioButton_FW_OFF", lcm_FullAutomaticOFF},
      {lcm_SAutomatic, "", lcm_Manual},
  };
  for (const Case& c : cases) {
    doc().GeneralConf->SetsetupVer(4);
    net().Setgwip("");
    ASSERT_TRUE(lc().file_S39iptables);
    lc().file_S39iptables->Setmode(c.mode);
    settle();
    act = [&](QDialog& d) {
      TNetSettingsFrame& f = frame(d);
      EXPECT_TRUE(f.CheckBox_UseGPRSModem->isChecked());
      EXPECT_FALSE(f.Edit_GWIP->isEnabled());
      for (QRadioButton* r : {f.RadioButton_FW_Automatic, f.RadioButton_FW_Manual, f.RadioButton_FW_OFF})
        EXPECT_EQ(r->isChecked(), r->objectName() == c.checked) << c.checked << " " << r->objectName().toStdString();
      // isVisibleTo asks whether the panel would be visible if the dialog were, so the answer does
      // not depend on whether the window itself is on the screen at that moment.
      EXPECT_EQ(f.Panel_FWAuto->isVisibleTo(&d), c.mode == lcm_FullAutomatic);
      ok(d);
    };
    EXPECT_EQ(open(), QDialog::Accepted);
    EXPECT_EQ(lc().file_S39iptables->mode(), c.stored) << c.checked;
    EXPECT_EQ(net().gwip(), "");
    EXPECT_EQ(doc().GeneralConf->GWIpAddress(), "0.0.0.0");
  }
}

TEST_F(NetSettingsDialog, OlderSetupTakesTheGeneralAddressSettings) {
  doc().GeneralConf->SetsetupVer(3);
  doc().GeneralConf->IpAddress = " 10.20.30.40 ";
  doc().GeneralConf->SetGWIpAddress("10.20.30.1");
  doc().GeneralConf->netMaskBitCount = 16;
  act = [&](QDialog& d) {
    TFrame_InterfaceConfig* e = frame(d).eth().items()[0];
    EXPECT_EQ(e->Edit_IP->text(), "10.20.30.40");
    EXPECT_EQ(e->Edit_Mask->value(), 16);
    EXPECT_EQ(frame(d).Edit_GWIP->text(), "10.20.30.1");
    cancel(d);
  };
  open();
}

TEST_F(NetSettingsDialog, WanSelectionWithNoneCheckedStoresADash) {
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    // The drop-down handler is called directly, as opening the list would do. The count is then
    // required to be above zero, because with an empty list the loop would uncheck nothing and
    // prove nothing.
    f.ComboBox_WANInterfaceDropDown();
    ASSERT_GT(f.CheckListBox_WANif->count(), 0);
    for (int i = 0; i < f.CheckListBox_WANif->count(); ++i) f.CheckListBox_WANif->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.ComboBox_WANInterface->text(), "-");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(net().wanInterfaces(), (TStrings{"-"}));
}

// What ends up in device scripts is refused while marked invalid, with the field named.
TEST_F(NetSettingsDialog, OkRefusesInvalidRowsNamingTheField) {
  net().eth().Items(0)->ipAddr = "192.168.0.111";
  net().eth().Items(0)->mask = 24;
  settle();
  const std::string before = test::Snapshot(doc());
  struct Case {
    std::function<void(TNetSettingsFrame&)> edit;
    const char* named;
  } cases[] = {
      {[](TNetSettingsFrame& f) {
         f.StaticHostsGrid->SetCell(0, 1, "192.168.0.9;reboot");
         f.StaticHostsGrid->SetCell(0, 2, "plc");
         f.StaticHostsGrid->CellEdited(0, 1);
       },
       "Static host(s) row 1: IP"},
      {[](TNetSettingsFrame& f) {
         f.StaticHostsGrid->SetCell(0, 1, "192.168.0.9");
         f.StaticHostsGrid->SetCell(0, 2, "a b");
         f.StaticHostsGrid->CellEdited(0, 2);
       },
       "Static host(s) row 1: Name"},
      {[](TNetSettingsFrame& f) {
         f.CheckBox_enableNAT->setChecked(true);
         f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 2, "10.99.0.5");
         f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 3, "1.2.3.4");
         f.Frame_routing1->AdvStringGrid_Routes->CellEdited(0, 3);
       },
       "1:1 NAT row 1: LAN IP"},
      {[](TNetSettingsFrame& f) {
         // The LAN address is the interface's own and therefore valid, which leaves the list in
         // the WAN column as the reason for the refusal.
         f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 2, "192.168.0.111");
         f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 3, "1.2.3.4,1.2.4.0/24");
         f.Frame_routing1->AdvStringGrid_Routes->CellEdited(0, 3);
       },
       "1:1 NAT row 1: WAN IP"},
      {[](TNetSettingsFrame& f) { f.Edit_ManagementIP[0]->setText("10.0.0.1 $(reboot)"); },
       "ZXT management interface 1: IP"},
      {[](TNetSettingsFrame& f) { f.NameServersGrid->SetCell(0, 1, "dns`id`"); f.UseISPNameserversCheckBox->setChecked(false); },
       "Name server(s) row 1"},
      {[](TNetSettingsFrame& f) {
         f.CheckBox_UseGPRSModem->setChecked(false);
         f.Edit_GWIP->setText("");
       },
       "Default gateway"},
  };
  for (const Case& c : cases) {
    // Each case expects exactly one message, so those of the previous case must be gone.
    answers.clear();
    act = [&](QDialog& d) {
      c.edit(frame(d));
      ok(d);
      // A dialog that is still open reports Rejected, the initial result of a QDialog; Accepted
      // would mean that OK had closed it. Since the refused OK leaves it open, the callback has to
      // cancel it. The snapshot afterwards shows that neither step changed anything, so every case
      // starts from the same state.
      EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open: " << c.named;
      cancel(d);
    };
    open();
    ASSERT_EQ(answers.texts().size(), 1u) << c.named;
    EXPECT_NE(answers.texts()[0].find(c.named), std::string::npos) << answers.texts()[0];
    EXPECT_SAME(unstamped(test::Snapshot(doc())), unstamped(before)) << c.named;
  }
}

TEST_F(NetSettingsDialog, NatTableLimitsAndRows) {
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.RadioButton_FW_Automatic->setChecked(true);
    f.CheckBox_enableNAT->setChecked(false);
    EXPECT_FALSE(f.GroupBox_nat11->isVisibleTo(&d));
    f.CheckBox_enableNAT->setChecked(true);
    EXPECT_TRUE(f.GroupBox_nat11->isVisibleTo(&d));
    TEntryGrid* g = f.Frame_routing1->AdvStringGrid_Routes;
    EXPECT_EQ(g->rowCount(), 1) << "only the entry row";
    TNameValueStrings out;
    f.Frame_routing1->Getroutes(out);
    EXPECT_TRUE(out.empty());
    const std::string lan = f.ifNATCheckList_valid().at(0);
    const std::string net = lan.substr(lan.find('=') + 1);
    const std::string base = net.substr(0, net.rfind('.') + 1);
    // Each completed edit adds a new entry row, so the last row is the one to fill. The twentieth
    // pair (i = 19) fills row 19 and no entry row follows. The remaining five passes therefore
    // write into row 19 again, and the row count stays at 20.
    for (int i = 0; i < 25; ++i) {
      const int row = g->rowCount() - 1;
      g->SetCell(row, 2, base + std::to_string(10 + i));
      g->SetCell(row, 3, "1.2.3." + std::to_string(10 + i));
      g->CellEdited(row, 3);
    }
    EXPECT_EQ(g->rowCount(), 20) << "twenty pairs, no entry row left";
    // The list is passed in again without being emptied. The counts of 20 here and 19 further down
    // hold only if Getroutes replaces what the list contained.
    f.Frame_routing1->Getroutes(out);
    EXPECT_EQ(out.Count(), 20);
    // "X" on a middle row.
    g->CellClicked(4, 1);
    EXPECT_EQ(g->rowCount(), 20) << "an entry row again";
    EXPECT_EQ(g->item(4, 0)->text(), "5.");
    EXPECT_EQ(g->item(19, 0)->text(), "");
    EXPECT_EQ(g->item(0, 2)->text().toStdString(), base + "10 (" + lan.substr(0, lan.find('=')) + ")");
    // Only a LAN value: kept in the grid, not stored.
    g->SetCell(19, 2, base + "99");
    g->CellEdited(19, 2);
    f.Frame_routing1->Getroutes(out);
    EXPECT_EQ(out.Count(), 19);
    f.RadioButton_FW_Automatic->setChecked(true);
    QApplication::processEvents();
    test::SaveScreenshot(*f.GroupBox_nat11, "netsettings_nat");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_EQ(net().nat1to1().Count(), 19);
}

// Port numbers in the use list are one-based and may be ranges, so ports 3 and 5 are GetPrt(2) and
// GetPrt(4). The callback edits only the use list, and OK carries it into the ports: they get
// "eth0.7" when the replacement is cancelled and "eth1" when it is confirmed.
TEST_F(NetSettingsDialog, DeletingAnInterfaceUsedByPortsOffersAReplacement) {
  settle();
  for (int i = 0; i < 6; ++i) doc().GetPrt(i)->ifname = "eth0";
  struct Case {
    bool okReplace;
    const char* expectIfname;
  } cases[] = {{false, "eth0.7"}, {true, "eth1"}};
  for (const Case& c : cases) {
    int replaceShown = 0;
    act = [&](QDialog& d) {
      // The same callback runs for both dialogs, because onBeforeDelete opens the replacement
      // dialog while the settings dialog is still shown. Without this branch the frame would be
      // reached through a cast to the wrong class.
      if (auto* r = qobject_cast<TForm_ReplaceIF*>(&d)) {
        ++replaceShown;
        EXPECT_EQ(r->windowTitle(), "Replace eth0.7");
        EXPECT_EQ(r->Label_C1->text(), "Interface eth0.7 is used by port(s):");
        EXPECT_EQ(r->Label_portList->text(), "3,5");
        EXPECT_EQ(r->ComboBox_Interface->currentText(), "eth0");
        EXPECT_EQ(r->ComboBox_Interface->findText("eth0.7"), -1);
        test::SaveScreenshot(d, "replace_interface");
        r->ComboBox_Interface->setCurrentText("eth1");
        QTest::mouseClick(c.okReplace ? r->Button_OK : r->Button_Cancel, Qt::LeftButton);
        return;
      }
      TNetSettingsFrame& f = frame(d);
      f.SetifUseList("eth0=1..2,4,6\r\neth0.7=3,5\r\n");
      bool allow = true;
      f.onBeforeDelete(nullptr, nullptr, "eth0.7", allow);
      EXPECT_EQ(allow, c.okReplace);
      bool unused = true;
      // The same entry point with a name that is not in the use list. replaceShown staying at 1
      // confirms that no second dialog appeared.
      f.onBeforeDelete(nullptr, nullptr, "eth0:3", unused);
      EXPECT_TRUE(unused) << "an interface no port uses goes without a question";
      ok(d);
    };
    EXPECT_EQ(open(), QDialog::Accepted);
    EXPECT_EQ(replaceShown, 1);
    EXPECT_EQ(doc().GetPrt(2)->ifname, c.expectIfname);
    EXPECT_EQ(doc().GetPrt(4)->ifname, c.expectIfname);
    EXPECT_EQ(doc().GetPrt(0)->ifname, "eth0");
  }
}

TEST_F(NetSettingsDialog, ManagementRowWithoutListAdmitsEveryAddress) {
  doc().GeneralConf->SetsetupVer(4);
  net().SetsshInterface({"eth0"});
  net().SetsshManagerNetIP_NVPL({});
  settle();
  act = [&](QDialog& d) {
    QLineEdit* e = frame(d).Edit_ManagementIP[0];
    EXPECT_EQ(e->text(), "") << "not the network, which the device would not apply";
    EXPECT_EQ(e->placeholderText(), "every address");
    // Leaving the empty field must not fill in the interface's network, because that would turn a
    // row that admits every address into a restricted one.
    frame(d).Edit_ManagementIP1Exit(0);
    EXPECT_EQ(e->text(), "");
    frame(d).RadioButton_FW_Automatic->setChecked(true);
    frame(d).CheckBox_enableNAT->setChecked(false);
    QApplication::processEvents();
    test::SaveScreenshot(*frame(d).Panel_FWAuto, "netsettings_management");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(net().sshInterface(), (TStrings{"eth0"}));
  EXPECT_TRUE(net().sshManagerNetIP_NVPL().empty());
}

TEST_F(NetSettingsDialog, ManagementRowsStoreTheCurrentNetwork) {
  doc().GeneralConf->SetsetupVer(4);
  TNameValueStrings managers;
  managers.Add("eth0", "192.168.0.0/24");
  net().SetsshManagerNetIP_NVPL(managers);
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.ComboBox_Interface[0]->setCurrentText("eth0");
    f.Edit_ManagementIP[0]->setText("");
    f.Edit_ManagementIP1Exit(0);
    EXPECT_EQ(Tag(f.Edit_ManagementIP[0]), 2);
    f.eth().items()[0]->Edit_IP->setText("172.16.5.1");
    f.eth().items()[0]->Edit_Mask->setValue(16);
    f.ComboBox_Interface[1]->setCurrentText("");
    f.ComboBox_Interface[2]->setCurrentText("");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  ASSERT_FALSE(net().sshInterface().empty());
  EXPECT_EQ(net().sshInterface()[0], "eth0");
  EXPECT_EQ(net().sshManagerNetIP_NVPL().Values("eth0"), "172.16.0.0/16");

  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    // Row 1 gets an interface first so that "any" in row 0 has something to override: the row is
    // disabled, and "any" alone is stored.
    f.ComboBox_Interface[1]->setCurrentText("eth1");
    f.ComboBox_Interface[0]->setCurrentText("any");
    EXPECT_FALSE(f.ComboBox_Interface[1]->isEnabled());
    EXPECT_EQ(f.NetworkAndMask("any"), "");
    EXPECT_EQ(f.NetworkAndMask("nosuch0"), "");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(net().sshInterface(), (TStrings{"any"}));
}

// What an edited dialog wrote is read by the programs that read it on the device.
TEST_F(NetSettingsDialog, WrittenFilesPassTheirReaders) {
  const std::string dnsmasq = test::FindTool("dnsmasq");
  const std::string dash = test::FindTool("dash");
  ASSERT_FALSE(dnsmasq.empty()) << "dnsmasq is installed by scripts/deps";
  ASSERT_FALSE(dash.empty());
  net().eth().Items(0)->ipAddr = "192.168.0.111";
  net().eth().Items(0)->mask = 24;
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.DomainEdit->setText("plant.example");
    f.UseISPNameserversCheckBox->setChecked(false);
    f.NameServersGrid->SetCell(0, 1, "10.0.0.53");
    f.NameServersGrid->CellEdited(0, 1);
    f.Edit_MaxLeaseCount0->setValue(77);
    f.RadioButton_FW_Automatic->setChecked(true);
    f.CheckBox_enableNAT->setChecked(true);
    f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 2, "192.168.0.111");
    f.Frame_routing1->AdvStringGrid_Routes->SetCell(0, 3, "1.2.3.4");
    f.Frame_routing1->AdvStringGrid_Routes->CellEdited(0, 3);
    f.CheckBox_UseGPRSModem->setChecked(false);
    f.Edit_GWIP->setText("192.168.0.254");
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_EQ(net().eth0_dhcp_count(), "77");
  test::TempDir dir;
  ASSERT_TRUE(net().file_dns_conf->SaveAsLinuxFileD(dir.folder()));
  // With --test, dnsmasq checks the syntax of the file and exits without starting its service.
  const test::TToolRun r = test::RunTool({dnsmasq, "--test", "--conf-file=" + dir.path("etc/dns.conf")}, true);
  EXPECT_EQ(r.exitCode, 0) << r.output << net().file_dns_conf->content();
  // Turns the path a file has on the device into its place under the temporary folder: backslashes
  // become slashes and a leading slash is dropped, so that the rest can be appended to the folder.
  const auto local = [&](TLinuxConfFile* f) {
    std::string p = f->LinuxPath();
    std::replace(p.begin(), p.end(), '\\', '/');
    return dir.path(p.starts_with("/") ? p.substr(1) : p);
  };
  std::vector<TLinuxConfFile*> scripts(net().file_network_eth()->begin(), net().file_network_eth()->end());
  scripts.push_back(lc().file_S39iptables);
  for (TLinuxConfFile* f : scripts) {
    ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
    // With -n, dash parses the script without executing it, so none of its network or firewall
    // commands run on the test machine.
    const test::TToolRun s = test::RunTool({dash, "-n", local(f)}, true);
    EXPECT_EQ(s.exitCode, 0) << s.output << f->content();
  }
  EXPECT_NE(lc().file_S39iptables->content().find("1.2.3.4"), std::string::npos) << "the NAT pair";
}

// Edited hosts rows stay where their lines stood; lines the grid does not show keep their places.
TEST_F(NetSettingsDialog, EditedHostsKeepTheLinesPlaces) {
  const TStrings hosts = {"# cabinet 3", "10.0.0.6 printer printer.plant", "10.0.0.5 printer", "# the plc",
                          "10.0.0.7 plc"};
  struct Case {
    const char* what;
    std::function<void(TEntryGrid&)> edit;
    TStrings expected;  // then added, then the model's own lines
    TStrings added = {};
  } cases[] = {
      {"a name changed",
       [](TEntryGrid& g) {
         g.SetCell(0, 2, "printer2");
         g.CellEdited(0, 2);
       },
       {"# cabinet 3", "10.0.0.6 printer printer.plant", "10.0.0.5 printer2", "# the plc", "10.0.0.7 plc"}},
      {"the first row removed",
       [](TEntryGrid& g) {
         g.SetCell(0, 1, "");
         g.CellEdited(0, 1);
       },
       {"# cabinet 3", "10.0.0.6 printer printer.plant", "# the plc", "10.0.0.7 plc"}},
      {"a row typed",
       [](TEntryGrid& g) {
         const int row = g.rowCount() - 1;
         g.SetCell(row, 1, "10.0.0.8");
         g.SetCell(row, 2, "rtu");
         g.CellEdited(row, 2);
       },
       {"# cabinet 3", "10.0.0.6 printer printer.plant", "10.0.0.5 printer", "# the plc", "10.0.0.7 plc"},
       {"10.0.0.8 rtu"}},
  };
  for (const Case& c : cases) {
    net().Setstatichosts(hosts);
    settle();
    // The lines the model keeps of its own (localhost and the like) stay last.
    const TStrings read = net().statichosts();
    // The size must be checked first, because std::equal with three iterators reads as many
    // elements from the second range as the first one has.
    ASSERT_GE(read.size(), hosts.size());
    ASSERT_TRUE(std::equal(hosts.begin(), hosts.end(), read.begin()));
    TStrings expected = c.expected;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    expected.insert(expected.end(), read.begin() + static_cast<std::ptrdiff_t>(hosts.size()), read.end());
    act = [&](QDialog& d) {
      c.edit(*frame(d).StaticHostsGrid);
      ok(d);
    };
    EXPECT_EQ(open(), QDialog::Accepted) << c.what;
    EXPECT_EQ(net().statichosts(), expected) << c.what;
  }
}

// Pairs read beyond what one may type are shown and kept; removing one keeps the rest.
TEST_F(NetSettingsDialog, NatPairsBeyondTheLimitStayEditable) {
  net().eth().Items(0)->ipAddr = "192.168.0.111";
  net().eth().Items(0)->mask = 24;
  TNameValueStrings nat;
  for (int i = 0; i < 22; ++i) nat.Add("192.168.0." + std::to_string(10 + i), "1.2.3." + std::to_string(10 + i));
  net().Setnat1to1(nat);
  lc().file_S39iptables->Setmode(lcm_FullAutomatic);
  settle();
  act = [&](QDialog& d) {
    TEntryGrid* g = frame(d).Frame_routing1->AdvStringGrid_Routes;
    EXPECT_EQ(g->rowCount(), 22) << "every pair, no entry row";
    EXPECT_EQ(g->item(21, 0)->text(), "22.");
    g->CellClicked(0, 1);
    EXPECT_EQ(g->rowCount(), 21) << "still more than may be typed: no entry row";
    ok(d);
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  ASSERT_EQ(net().nat1to1().Count(), 21);
  EXPECT_EQ(net().nat1to1().Values("192.168.0.10"), "");
  EXPECT_EQ(net().nat1to1().Values("192.168.0.31"), "1.2.3.31");
}

TEST_F(NetSettingsDialog, Screenshots) {
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    f.RadioButton_FW_Automatic->setChecked(true);
    f.CheckBox_enableNAT->setChecked(true);
    d.resize(600, 1400);
    // Lets pending layout and paint events run, so that the picture shows the new size and the
    // options just set.
    QApplication::processEvents();
    test::SaveScreenshot(d, "netsettings_global");
    d.resize(600, 700);
    // Starts at 1 because the first page has already been saved, at a greater height that gives
    // its content more room.
    for (int i = 1; i < f.PageControl1->count(); ++i) {
      if (!f.PageControl1->isTabVisible(i)) continue;
      f.PageControl1->setCurrentIndex(i);
      QApplication::processEvents();
      test::SaveScreenshot(d, "netsettings_tab_" + f.PageControl1->tabText(i).toStdString());
    }
    cancel(d);
  };
  open();
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(NetSettingsDialog, BridgeMembersAndInterfaceLists) {
  doc().GeneralConf->SetsetupVer(4);
  for (const char* name : {"eth1", "eth2"}) {
    TLinuxConf_Network_ethX* e = net().AddEth();
    e->Setifname(name);
    // Converted to std::string so that the text is compared; two char pointers would compare
    // addresses.
    e->ipAddr = name == std::string("eth1") ? "10.1.0.1" : "10.2.0.1";
    e->mask = 24;
  }
  TLinuxConf_Network_ethBrX* br = net().AddBr();
  br->Setifname("br0");
  br->enabled = true;
  br->Setinterfaces({"eth1", "eth2"});
  br->ipAddr = "10.5.0.1";
  br->mask = 24;
  settle();
  act = [&](QDialog& d) {
    TNetSettingsFrame& f = frame(d);
    QTabWidget* tabs = f.PageControl1;
    int eth1 = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "eth1") eth1 = i;
    ASSERT_GE(eth1, 0);
    // Also prepares the second part of the test, because the dialog is closed while this page is
    // the current one.
    tabs->setCurrentIndex(eth1);
    EXPECT_FALSE(tabs->widget(eth1)->isEnabled()) << "a bridge member's page";
    TFrame_InterfaceConfig* page = f.getEthFrame(tabs->widget(eth1));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Label_DisabledInfo->text(), "Bridge (br0)");
    const TStrings all = f.ifList();
    EXPECT_EQ(std::count(all.begin(), all.end(), "eth1"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "br0"), 1);
    EXPECT_EQ(all.front(), "any");
    const TStrings valid = f.ifList_valid();
    EXPECT_EQ(std::count(valid.begin(), valid.end(), "eth1"), 0);
    const TStrings nat = f.ifNATCheckList_valid();
    EXPECT_EQ(std::count(nat.begin(), nat.end(), "eth1=10.1.0.1/24"), 1) << "members stay in the NAT check list";
    EXPECT_EQ(f.NetworkAndMask("br0"), "10.5.0.0/24");
    const std::vector<std::string> wan = f.WANCandidates();
    EXPECT_NE(std::find(wan.begin(), wan.end(), "br0"), wan.end());
    cancel(d);
  };
  open();
  // Shown again while a member's page was the current one: the pages are rebuilt safely.
  act = [&](QDialog& d) {
    EXPECT_EQ(frame(d).PageControl1->currentIndex(), 0);
    cancel(d);
  };
  EXPECT_EQ(open(), QDialog::Rejected);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(NetSettingsDialog, ReplacementTargets) {
  struct Case {
    const char* target;
    bool accepted;
    const char* after;
  } cases[] = {
      {"eth0", true, "eth0=1,3,5\r\n"},
      {"eth1", true, "eth0=1\r\neth1=3,5\r\n"},
      // Its own name: the list stays, the deletion goes ahead.
      {"eth0:1", true, "eth0=1\r\neth0:1=3,5\r\n"},
      // No name at all would leave the ports without an interface: OK does nothing.
      {"  ", false, "eth0=1\r\neth0:1=3,5\r\n"},
  };
  for (const Case& c : cases) {
    TNameValueStrings list = UseListFromText("eth0=1\r\neth0:1=3,5\r\n");
    const TStrings all = {"any", "eth0", "eth0:1", "eth1"};
    TForm_ReplaceIF* f = GetForm_ReplaceIF();
    // The form works on the caller's list through this pointer, which is why the result is read
    // from the local list afterwards. Both lists live for one pass of the loop only, so the
    // pointers have to be set again for each case.
    f->SetIFPortList(&list);
    f->SetallInterfaces(&all);
    f->Setifname("eth0:1");
    act = [&](QDialog& d) {
      auto& r = static_cast<TForm_ReplaceIF&>(d);
      // Three entries for four names, because the interface being replaced is not offered. Its own
      // name and the blank target are therefore set as typed text.
      EXPECT_EQ(r.ComboBox_Interface->count(), 3);
      r.ComboBox_Interface->setCurrentText(c.target);
      QTest::mouseClick(r.Button_OK, Qt::LeftButton);
    };
    EXPECT_EQ(ShowModal(*f) == QDialog::Accepted, c.accepted) << c.target;
    EXPECT_EQ(UseListToText(list), c.after) << c.target;
  }
}

}  // namespace
}  // namespace gw
