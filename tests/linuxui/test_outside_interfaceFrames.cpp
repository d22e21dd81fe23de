// The interface frames tried from outside: member lists as people type them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest/QTest>

#include "frame_test_support.h"
#include "gw_qt_test_support.h"
#include "setup_Frame_Bridge.h"
#include "setup_Frame_VLAN.h"
#include "setup_upDownEdit.h"
#include "setup_netFrameRules.h"
#include "setup_validColour.h"

namespace gw {
namespace {

// The check takes blanks as separators, so the list it accepts must give the same members.
// Expected: "eth0 eth1" gives the members eth0 and eth1.
TEST(OutsideBridgeLists, BlankSeparatedNamesGiveTheMembersTheCheckAccepted) {
  struct Case {
    const char* text;
    std::vector<std::string> members;
  } cases[] = {{"eth0 eth1", {"eth0", "eth1"}}, {"eth0\teth1", {"eth0", "eth1"}}, {"eth0, eth1 eth2", {"eth0", "eth1", "eth2"}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ValidateBridgeIfList(c.text)) << c.text;
    EXPECT_EQ(BridgeMembers(c.text), c.members) << c.text;
  }
}

// A list the edit shows as valid must not throw out of OK. Expected: no exception, the
// bridge gets eth0 and eth1.
TEST(OutsideBridgeLists, ApplyOfABlankSeparatedListDoesNotThrow) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_Network_ethBrX* br = d.br(0);
  ASSERT_NE(br, nullptr);
  TFrame_Bridge f;
  f.SetbrX(br);
  f.CheckBox_EnableBridge->setChecked(true);
  f.Edit_BridgeInterfaces->setText("eth0 eth1");
  EXPECT_TRUE(TagValid(f.Edit_BridgeInterfaces)) << "shown as valid";
  EXPECT_TRUE(f.isValidData()) << "shown valid, so the tab must count it";
  EXPECT_NO_THROW(f.Apply());
  EXPECT_EQ(br->interfaces(), (TStrings{"eth0", "eth1"}));
}

// A VLAN id edit left at "1" shows an id the frame does not hold (it keeps the one before).
// Expected: the edit is marked invalid, so the frame is not applied as another id silently.
TEST(OutsideVlanFrame, AnIdLeftAtOneIsMarkedInvalid) {
  test::App();
  TFrame_VLAN v;
  v.init("eth0", "5");
  v.Edit_VLAN_id->setFocus();
  QTest::keyClick(v.Edit_VLAN_id, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(v.Edit_VLAN_id, Qt::Key_Delete);
  QTest::keyClicks(v.Edit_VLAN_id, "1");
  ASSERT_EQ(v.Edit_VLAN_id->text(), "1");
  ASSERT_EQ(v.id(), 5);
  EXPECT_FALSE(TagValid(v.Edit_VLAN_id)) << "shows 1, holds 5";
}

// dnsmasq serves a range without a lease time (its default applies), so the range a hand
// edit left that way is on. Expected: shown enabled and written back as a range, not dropped.
TEST(OutsideDhcpRange, ARangeWithoutLeaseTimeStaysOn) {
  test::App();
  TFrame_DHCPrange f;
  f.SetdhcpRangeString("dhcp-range=eth0,10.0.0.10,10.0.0.20");
  EXPECT_TRUE(f.CheckBox_enableDHCP->isChecked());
  const std::string line = f.dhcpRangeString();
  EXPECT_EQ(line.rfind("dhcp-range=eth0,10.0.0.10,10.0.0.20", 0), 0u) << line;
}

}  // namespace
}  // namespace gw
