// The interface frames of the network settings, each in a plain test host.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "frame_test_support.h"
#include "gw_qt_test_support.h"
#include "setup_Frame_Bridge.h"
#include "setup_Frame_InterfaceConfig.h"
#include "setup_Frame_VLAN.h"
#include "setup_NetSettingsFrameClasses.h"
#include "setup_netFrameRules.h"
#include "setup_validColour.h"

namespace gw {
namespace {

// Checks the rule functions with tables of cases, then single frames, then the interface page and
// bridge frames on a model from test::LinuxDevice. A frame is loaded through a setter such as
// SetethX, edited through its widgets, and hands its values to the model in Apply, which is why
// several tests record the model first and compare it afterwards. The results looked at are the
// text shown, the validity tag on an edit (-1 for invalid) and the model itself. test::App() has
// to run before a widget is built, since Qt widgets need an application object.
void Type(QAbstractSpinBox* e, const char* text) {
  e->setFocus();
  // Selecting the whole text and deleting it means the edit passes through an empty text before
  // the first typed character arrives.
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// The search starts at the first argument and skips used numbers: from 2 with 2 and 3 taken it
// gives 4. The last row starts at 998 with 998 to 1000 taken and expects 2, so a search that runs
// out at the top comes back to a low number and does not go on to 1001.
TEST(NetFrameRules, LowestFreeId) {
  struct Case {
    std::int32_t first;
    std::vector<std::int32_t> used;
    std::int32_t want;
  } cases[] = {
      {1, {}, 1}, {1, {1, 3}, 2}, {2, {2, 3}, 4}, {0, {}, 0}, {0, {0, 2}, 1}, {0, {0, 1}, 2}, {998, {998, 999, 1000}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(LowestFreeId(c.first, c.used), c.want) << c.first;
}

// An empty optional means "nothing decided yet". The empty text and "1" give it because they can
// be the beginning of a longer number such as 10. Anything else yields an id: too large becomes
// 4094, and "0", "-3" or letters become 2.
TEST(NetFrameRules, VlanIdClamping) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> want;
  } cases[] = {{"5000", kMaxVlanId}, {"4095", 4094}, {"abc", 2}, {"0", 2}, {"1", std::nullopt},
               {"", std::nullopt}, {"10", 10},      {"2", 2},   {"-3", 2}};
  for (const Case& c : cases) EXPECT_EQ(VlanIdFromText(c.text), c.want) << c.text;
}

TEST(NetFrameRules, MasksAndPriorities) {
  // The second argument is what comes back when the text is no mask: "x" with 7 gives 7. A dotted
  // mask and a plain prefix are both accepted as text.
  EXPECT_EQ(PrefixFromMaskText("255.255.255.0", 0), 24);
  EXPECT_EQ(PrefixFromMaskText("16", 0), 16);
  EXPECT_EQ(PrefixFromMaskText("x", 7), 7);
  EXPECT_FALSE(IsValidPrefixText("0.0.0.0"));
  EXPECT_FALSE(IsValidPrefixText("255.0.255.0"));
  EXPECT_TRUE(IsValidPrefixText("32"));
  struct P {
    std::int32_t in, out;
  } ps[] = {{5000, 4096}, {61440, 61440}, {65535, 61440}, {70000, 69632}, {4095, 0}};
  for (const P& p : ps) EXPECT_EQ(RoundStpPriority(p.in), p.out) << p.in;
}

// Validity and splitting are separate: BridgeMembers still returns the names of a list that
// ValidateBridgeIfList refuses, as with wlan0. Names are case-sensitive at this level, a blank
// after the comma is dropped, a VLAN name such as eth0.2 is accepted, and a single member is
// enough.
TEST(NetFrameRules, BridgeLists) {
  struct Case {
    const char* text;
    bool valid;
    std::vector<std::string> members;
  } cases[] = {{"eth0,eth1", true, {"eth0", "eth1"}},
               {"eth0", true, {"eth0"}},
               {"eth0, eth1", true, {"eth0", "eth1"}},
               {"eth0,wlan0", false, {"eth0", "wlan0"}},
               {"eth0.2,eth1", true, {"eth0.2", "eth1"}},
               {"", false, {}},
               {"Eth0,eth1", false, {"Eth0", "eth1"}}};
  for (const Case& c : cases) {
    EXPECT_EQ(ValidateBridgeIfList(c.text), c.valid) << c.text;
    EXPECT_EQ(BridgeMembers(c.text), c.members) << c.text;
  }
}

TEST(DhcpRangeFrame, LinesReadAndBuilt) {
  test::App();
  TFrame_DHCPrange f;
  f.SetdhcpRangeString("dhcp-range=lan,192.168.0.10,192.168.0.20,12h");
  EXPECT_TRUE(f.CheckBox_enableDHCP->isChecked());
  // The name lan in a line is read as eth0, and the line is written back with eth0 as well.
  EXPECT_EQ(f.FDhcpRange.ifname(), "eth0");
  EXPECT_EQ(f.dhcpRangeString(), "dhcp-range=eth0,192.168.0.10,192.168.0.20,12h");
  // Two fields: disabled, the previous addresses kept.
  f.SetdhcpRangeString("dhcp-range=eth0,10.0.0.1");
  EXPECT_FALSE(f.CheckBox_enableDHCP->isChecked());
  // isHidden() tells whether the widget itself was hidden. The frame is never shown here, so
  // isVisible() would be false whatever the frame did.
  EXPECT_TRUE(f.Edit_StartIP->isHidden());
  EXPECT_EQ(f.Edit_StartIP->text(), "192.168.0.10");
  // While the box is off the frame gives an empty line, although the edits still hold the earlier
  // addresses.
  EXPECT_EQ(f.dhcpRangeString(), "");
  // Three fields: on, written back without a lease time.
  f.SetdhcpRangeString("dhcp-range=eth0,10.0.0.1,10.0.0.2");
  EXPECT_TRUE(f.CheckBox_enableDHCP->isChecked());
  EXPECT_EQ(f.dhcpRangeString(), "dhcp-range=eth0,10.0.0.1,10.0.0.2");
  f.CheckBox_enableDHCP->setChecked(true);
  f.Edit_EndIP->clear();
  // With DHCP on but no end address there is no complete range, so the result is empty and the
  // edit is tagged, rather than half a line being written.
  EXPECT_EQ(f.dhcpRangeString(), "");
  EXPECT_EQ(Tag(f.Edit_EndIP), -1);
  // A longer line keeps what follows the end address.
  f.SetdhcpRangeString("dhcp-range=eth1,10.0.0.1,10.0.0.9,255.255.255.0,1h");
  EXPECT_EQ(f.dhcpRangeString(), "dhcp-range=eth1,10.0.0.1,10.0.0.9,255.255.255.0,1h");
}

// The steps share one frame, so the id left by a step is the starting point of the next. Typing
// "1" shows this: the text stays "1" while id() is still the 2 from the step before, and "10" then
// becomes 10.
TEST(VlanFrame, IdEditClampsAndRenames) {
  test::App();
  TFrame_VLAN v;
  v.init("eth0", "2");
  struct Step {
    const char* typed;
    const char* text;
    std::int32_t id;
  } steps[] = {{"5000", "4094", 4094}, {"0", "2", 2}, {"1", "1", 2}, {"10", "10", 10}};
  for (const Step& s : steps) {
    Type(v.Edit_VLAN_id, s.typed);
    EXPECT_EQ(v.Edit_VLAN_id->text().toStdString(), s.text) << s.typed;
    EXPECT_EQ(v.id(), s.id) << s.typed;
  }
  EXPECT_EQ(v.devName(), "eth0.10");
  // The nested DHCP frame must follow the id, otherwise its range would be written for a VLAN name
  // that no longer exists.
  EXPECT_EQ(v.Frame_DHCPrange1->FDhcpRange.ifname(), "eth0.10");
}

TEST(VlanFrame, FilledFromEntry) {
  test::App();
  // Declared before the frame that receives its address, so it is destroyed after that frame.
  TLinuxConf_IpAndMask e;
  e.Setid(7);
  e.ipAddr = "10.1.7.1";
  e.mask = 24;
  TFrame_VLAN v;
  v.SetethBaseName("eth1");
  v.Setvlan(&e);
  v.Setportlist("3,4");
  EXPECT_EQ(v.devName(), "eth1.7");
  // The title joins the base name, the id and the port list, which come from three separate
  // setters.
  EXPECT_EQ(v.GroupBox_VLAN0->title(), "VLAN eth1.7 (3,4)");
  EXPECT_EQ(v.Edit_VLAN_mask->text(), "24");
  EXPECT_EQ(v.Label_VLAN_mask2->text(), "255.255.255.0");
  v.Frame_DHCPrange1->CheckBox_enableDHCP->setChecked(true);
  v.Frame_DHCPrange1->Edit_StartIP->setText("10.1.7.10");
  v.Frame_DHCPrange1->Edit_EndIP->setText("10.1.7.20");
  // No lease time was entered, so a range built from the edits alone ends in 12h. Compare the
  // three-field line read in the DHCP test, which stays without one.
  EXPECT_EQ(v.Frame_DHCPrange1->dhcpRangeString(), "dhcp-range=eth1.7,10.1.7.10,10.1.7.20,12h");
  // "10.1.7" is an unfinished address. It makes the VLAN invalid, and that alone silences the DHCP
  // line even though the range edits are untouched.
  v.Edit_VLAN_IP->setText("10.1.7");
  EXPECT_EQ(v.Frame_DHCPrange1->dhcpRangeString(), "") << "a range inside an invalid VLAN";
}

TEST(VlanFrame, DottedMaskIsStoredAsItsPrefix) {
  test::App();
  TFrame_AdditionalIP a;
  a.init("eth0", 1);
  a.Edit_IP_eth01->setText("10.0.0.5");
  Type(a.Edit_Mask_eth01, "255.255.0.0");
  EXPECT_TRUE(TagValid(a.Edit_Mask_eth01));
  EXPECT_EQ(a.Label_Mask_eth01b->text(), "255.255.0.0");
  EXPECT_EQ(a.mask(), 16);
  TLInuxConf_AIPList list;
  list.baseName = "eth0";
  EXPECT_TRUE(a.AddToList(list));
  EXPECT_EQ(list.Items(0)->mask, 16);
}

// A value copy of one interface's settings, independent of the live model, so it can be held
// across an Apply. The lists keep their order, which makes a reordering count as a change.
struct PageState {
  std::string ip, gw, comment;
  int mask;
  std::vector<std::string> aip, vlan;
  TStrings ranges;
  // The defaulted comparison covers each member, so a field added here is compared at once;
  // StateOf must fill it too, or it compares equal on both sides.
  bool operator==(const PageState&) const = default;
};

PageState StateOf(const TLinuxConf_Network_ethX& e) {
  // The braces fill the members in declaration order: moving a member of PageState means changing
  // this line. The two empty lists are filled by the loops below.
  PageState s{e.ipAddr, e.gateway(), e.comment, e.mask, {}, {}, e.eth_dhcprange};
  for (int i = 0; i < e.aip()->Count(); ++i)
    s.aip.push_back(std::to_string(e.aip()->Items(i)->id()) + "=" + e.aip()->Items(i)->ipAndMask());
  for (int i = 0; i < e.vlan()->Count(); ++i)
    s.vlan.push_back(std::to_string(e.vlan()->Items(i)->id()) + "=" + e.vlan()->Items(i)->ipAndMask());
  return s;
}

// A page without an interface is a usable state: placeholder title, an empty address tagged
// invalid, and a 24-bit mask with its dotted form.
TEST(InterfacePage, NewPage) {
  test::App();
  TFrame_InterfaceConfig p;
  EXPECT_EQ(p.GroupBox_IP->title(), "TCP/IP Settings (ethX)");
  EXPECT_EQ(Tag(p.Edit_IP), -1);
  EXPECT_EQ(p.Edit_Mask->text(), "24");
  EXPECT_EQ(p.MaskFullLabel->text(), "255.255.255.0");
}

TEST(InterfacePage, OkWithoutEditKeepsTheInterface) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethX* e = d.eth(0);
  e->aip()->Add(1, "10.9.0.1", 24);
  e->vlan()->Add(5, "10.5.0.1", 24);
  // The device's own first range is kept when it has one, and a fixed line stands in otherwise, so
  // there is a range for eth0 in both cases. The second line belongs to VLAN 5 and has to pass
  // through that child frame and back.
  e->eth_dhcprange = {e->eth_dhcprange.empty() ? "dhcp-range=eth0,192.168.0.100,192.168.0.150,12h"
                                               : e->eth_dhcprange.front(),
                      "dhcp-range=eth0.5,10.5.0.10,10.5.0.20,12h"};
  // Taken after the additions above, so they count as part of the starting state.
  const PageState before = StateOf(*e);
  QWidget host;
  auto* l = new QVBoxLayout(&host);
  // The host is the Qt parent and deletes the page, hence no delete here.
  auto* p = new TFrame_InterfaceConfig(&host);
  l->addWidget(p);
  p->SetethX(e);
  p->UpdateVisual();
  p->Apply();
  EXPECT_EQ(StateOf(*e), before);
  // Edits left without an apply change nothing.
  p->Edit_IP->setText("10.0.0.1");
  p->vlans()[0]->Edit_VLAN_IP->clear();
  // The new child exists in the page alone until Apply, just like the changed address and the
  // cleared VLAN address above.
  p->Button_AddIPClick();
  EXPECT_EQ(StateOf(*e), before);
  host.resize(520, 860);
  host.show();
  QCoreApplication::processEvents();
  test::SaveScreenshot(host, "interface_page");
}

// Apply must not lose a line for an interface this page does not show, such as eth7. The lan line
// reads as eth0, which already has a range, so one line for eth0 remains. Both carry the same
// addresses, so this test does not tell which of the two was kept.
TEST(InterfacePage, OtherInterfacesRangesAreKept) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethX* e = d.eth(0);
  e->eth_dhcprange = {"dhcp-range=eth0,192.168.0.100,192.168.0.150,12h", "dhcp-range=eth7,10.7.0.1,10.7.0.9,12h",
                      "dhcp-range=lan,192.168.0.100,192.168.0.150,12h"};
  TFrame_InterfaceConfig p;
  p.SetethX(e);
  p.Apply();
  EXPECT_EQ(e->eth_dhcprange, (TStrings{"dhcp-range=eth0,192.168.0.100,192.168.0.150,12h",
                                        "dhcp-range=eth7,10.7.0.1,10.7.0.9,12h"}));
}

TEST(InterfacePage, AddLimitsFreeIdsAndDeletion) {
  test::LinuxDevice d("VU6E");
  test::App();
  TFrame_InterfaceConfig p;
  p.SetethX(d.eth(0));
  for (int i = 0; i < 8; ++i) p.Button_AddIPClick();
  EXPECT_FALSE(p.Button_AddIP->isEnabled());
  EXPECT_EQ(p.Button_AddIP->text(), "Add Additional IP (8/8)");
  bool allow = false;
  std::string asked;
  // The handler is asked before a child goes and decides through its last argument. It captures
  // allow by reference, so changing the variable later changes the answer.
  p.onBeforeDeleteAIP = [&](QObject*, QWidget*, const std::string& n, bool& a) {
    asked = n;
    a = allow;
  };
  TFrame_AdditionalIP* second = p.additionalIPs()[1];
  QTest::mouseClick(second->BitBtn_delete, Qt::LeftButton);
  EXPECT_EQ(asked, "eth0:2");
  EXPECT_EQ(p.additionalIPs().size(), 8u) << "refused";
  allow = true;
  // The pointer is still valid here because the first click was refused. After this click it must
  // not be used again.
  QTest::mouseClick(second->BitBtn_delete, Qt::LeftButton);
  EXPECT_EQ(p.additionalIPs().size(), 7u);
  EXPECT_TRUE(p.Button_AddIP->isEnabled());
  p.Button_AddIPClick();
  // The freed id 2 is given out again, but the object name goes on counting to n9, so it does not
  // repeat the name of the removed child.
  EXPECT_EQ(p.additionalIPs().back()->devlabel(), "eth0:2");
  EXPECT_EQ(p.additionalIPs().back()->objectName(), "Frame_AdditionalIP_eth0_n9");
  p.Button_AddVLANClick();
  p.Button_AddVLANClick();
  // VLAN ids start at 2, so the second new VLAN gets 3.
  EXPECT_EQ(p.vlans()[1]->devName(), "eth0.3");
}

TEST(InterfacePage, DuplicateVlanIdsAreRefused) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethX* e = d.eth(0);
  TFrame_InterfaceConfig p;
  p.SetethX(e);
  p.Button_AddVLANClick();
  p.Button_AddVLANClick();
  p.vlans()[0]->Edit_VLAN_IP->setText("10.2.0.1");
  p.vlans()[1]->Edit_VLAN_IP->setText("10.3.0.1");
  // The two VLANs were created as 2 and 3; this makes the second collide with the first. The later
  // one is tagged, and Apply leaves it out.
  Type(p.vlans()[1]->Edit_VLAN_id, "2");
  EXPECT_EQ(Tag(p.vlans()[1]->Edit_VLAN_id), -1);
  p.Apply();
  ASSERT_EQ(e->vlan()->Count(), 1);
  EXPECT_EQ(e->vlan()->Items(0)->ipAddr, "10.2.0.1");
  TStrings names;
  p.tmpIFListA(names, true);
  // With true the list also names children that are not valid, so eth0.2 appears twice; with false
  // the duplicate is gone.
  EXPECT_EQ(names, (TStrings{"eth0", "eth0.2", "eth0.2"}));
  names.clear();
  p.tmpIFListA(names, false);
  EXPECT_EQ(names, (TStrings{"eth0", "eth0.2"}));
}

TEST(InterfacePage, RepeatedModelIdsGiveOneChild) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethX* e = d.eth(0);
  // Emptied first so that the two entries with id 3 are the whole list.
  e->aip()->ClearAndFree();
  e->aip()->Add()->Setid(3);
  e->aip()->Items(0)->ipAddr = "10.0.0.1";
  e->aip()->Add()->Setid(3);
  e->aip()->Items(1)->ipAddr = "10.0.0.2";
  TFrame_InterfaceConfig p;
  p.SetethX(e);
  ASSERT_EQ(p.additionalIPs().size(), 1u);
  // Children are matched by id, so the second entry fills the child made for the first and its
  // address is the one that stays.
  EXPECT_EQ(p.additionalIPs()[0]->ip(), "10.0.0.2");
  Type(p.Edit_Mask, "255.255.0.0");
  EXPECT_EQ(p.MaskFullLabel->text(), "255.255.0.0");
  p.Apply();
  EXPECT_EQ(e->mask, 16) << "a dotted mask is stored as its prefix";
}

// Limits apply to typed text, not to loaded values. VLAN ids 0 and 1, an empty address and mask 0
// come from the model and must go back as they were, even though typing "0" as an id would turn it
// into 2.
TEST(InterfacePage, OddValuesReadFromFilesSurviveAnApply) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethX* e = d.eth(1);
  e->ipAddr.clear();
  e->mask = 0;
  e->vlan()->ClearAndFree();
  e->vlan()->Add(0, "10.0.0.1", 24);
  e->vlan()->Add(1, "10.0.1.1", 24);
  const PageState before = StateOf(*e);
  TFrame_InterfaceConfig p;
  p.SetethX(e);
  EXPECT_EQ(p.vlans()[0]->devName(), "eth1.0");
  p.Apply();
  EXPECT_EQ(StateOf(*e), before);
}

TEST(InterfacePage, BridgedHidesChildren) {
  test::LinuxDevice d("VU6E");
  test::App();
  QWidget host;
  auto* p = new TFrame_InterfaceConfig(&host);
  new QVBoxLayout(&host);
  host.layout()->addWidget(p);
  p->SetethX(d.eth(0));
  p->Button_AddVLANClick();
  // isVisible() is true only when the ancestors are shown as well, so the host has to be on screen
  // before the checks below mean anything.
  host.show();
  p->bridged("br0");
  EXPECT_TRUE(p->Label_DisabledInfo->isVisible());
  EXPECT_EQ(p->Label_DisabledInfo->text(), "Bridge (br0)");
  EXPECT_FALSE(p->vlans()[0]->isVisible());
  // An empty bridge name takes the interface out of the bridge and brings the children back.
  p->bridged("");
  EXPECT_TRUE(p->vlans()[0]->isVisible());
  EXPECT_EQ(p->IpAndMask("ppp0"), "");
}

TEST(BridgeFrame, SingleMemberAndMembers) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethBrX* br = d.br(0);
  ASSERT_NE(br, nullptr);
  br->enabled = true;
  br->Setinterfaces({"eth1"});
  TFrame_Bridge f;
  f.SetbrX(br);
  // A bridge with a single member is displayed as off although the model says enabled. Apply
  // therefore may not simply copy the box, or opening and accepting the page would switch the
  // bridge off.
  EXPECT_FALSE(f.CheckBox_EnableBridge->isChecked());
  f.Apply();
  EXPECT_TRUE(br->enabled) << "applied without a change stays as it was";
  f.CheckBox_EnableBridge->setChecked(true);
  f.Edit_BridgeInterfaces->setText("eth0, eth1");
  EXPECT_TRUE(f.isValidData());
  // The lookup ignores case and sees the edit's text before Apply.
  EXPECT_TRUE(f.isInBridge("ETH1"));
  f.Apply();
  EXPECT_EQ(br->interfaces(), (TStrings{"eth0", "eth1"}));
}

TEST(BridgeFrame, StpPriorityAndNumbers) {
  test::App();
  TFrame_STP s;
  TLinuxConf_Network_ethBrXSTP r;
  r.enabled = true;
  r.priority = 5000;
  s.Setstp(r);
  EXPECT_EQ(s.stp().priority, 4096);
  EXPECT_EQ(s.ComboBox_Priority->currentText(), "4096");
  r.priority = 70000;
  s.Setstp(r);
  // 70000 rounds to 69632, which is not among the 16 choices, so the box has no selection.
  EXPECT_EQ(s.ComboBox_Priority->currentIndex(), -1);
  EXPECT_EQ(s.ComboBox_Priority->count(), 16);
  Type(s.Edit_ForwardDelay, "9");
  EXPECT_EQ(s.stp().fd, 9);
  // The letter is refused at the key press, so the text and the value both stay 9.
  QTest::keyClicks(s.Edit_ForwardDelay, "x");
  EXPECT_EQ(s.Edit_ForwardDelay->text(), "9");
  EXPECT_EQ(s.stp().fd, 9);
}

TEST(BridgeFrame, StpValuesTheKernelRefusesKeepTheModels) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethBrX* br = d.br(0);
  TFrame_Bridge f;
  f.SetbrX(br);
  TFrame_STP* s = f.Frame_STP1;
  Type(s->Edit_ForwardDelay, "100");
  // stp() reports what was typed, valid or not; the tag carries the verdict, and Apply is where it
  // takes effect.
  EXPECT_EQ(s->stp().fd, 100) << "typed values are not limited";
  EXPECT_EQ(Tag(s->Edit_ForwardDelay), -1);
  Type(s->Edit_HelloTime, "5");
  f.Apply();
  // Validity is judged per value: the refused delay of 100 leaves the model's 15, while the hello
  // time typed beside it is stored.
  EXPECT_EQ(br->stp.fd, 15);
  EXPECT_EQ(br->stp.hello, 5);
}

TEST(TabLists, NamesAndBridgePairs) {
  test::LinuxDevice d("VU6E");
  test::App();
  QTabWidget tabs;
  TTabSheetControlList sheets;
  TEthTabControlList eths;
  TBridgeTabControlList brs;
  QWidget* s1 = sheets.Add(&tabs);
  EXPECT_EQ(s1->objectName(), "TabSheet_n1");
  EXPECT_EQ(eths.Add(s1, d.eth(0))->objectName(), "Frame_InterfaceConfig1");
  QWidget* s2 = sheets.Add(&tabs);
  TBridgeTabControlItem* it = brs.Add(s2, d.br(0));
  EXPECT_EQ(it->br->objectName(), "Frame_Bridge1");
  EXPECT_EQ(it->eth->objectName(), "Frame_BInterfaceConfig2");
  EXPECT_EQ(brs.isInBridge(eths.items()[0]), nullptr);
  tabs.resize(560, 640);
  tabs.setTabVisible(1, true);
  tabs.setCurrentIndex(1);
  tabs.show();
  EXPECT_TRUE(it->eth->isHidden()) << "a bridge that fails the check shows only its bridge frame";
  it->br->CheckBox_EnableBridge->click();
  EXPECT_FALSE(it->eth->isHidden());
  it->br->Frame_STP1->CheckBox_STP->click();
  it->br->Edit_BridgeInterfaces->setText("eth0,eth1");
  QCoreApplication::processEvents();
  test::SaveScreenshot(tabs, "bridge_tab");
  // Membership is read from the bridge frame's current edits; nothing has been applied. Before the
  // bridge was switched on, the same call gave a null pointer.
  EXPECT_EQ(brs.isInBridge(eths.items()[0]), it);
  sheets.ClearAndFree();
  eths.Clear();
  brs.ClearAndFreeItems();
  QWidget* s3 = sheets.Add(&tabs);
  // The numbers in object names go on after the lists are cleared, so the third sheet is n3 and
  // the second interface frame is 2.
  EXPECT_EQ(s3->objectName(), "TabSheet_n3");
  EXPECT_EQ(eths.Add(s3, d.eth(1))->objectName(), "Frame_InterfaceConfig2");
}

}  // namespace
}  // namespace gw
