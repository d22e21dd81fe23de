// The virtual interfaces and serial PPP links tabs, each in a plain test host.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "frame_test_support.h"
#include "gw_qt_test_support.h"
#include "setup_Frame_VirtualInterfaces.h"
#include "setup_Frame_serialif_list.h"
#include "setup_NetSettingsFrameClasses.h"
#include "setup_validColour.h"

namespace gw {
namespace {

// Fills the two list frames, presses their buttons and edits, and compares the model list before
// and after Apply. A frame copies the list into one child per entry; Add and Delete change the
// children, and Apply rebuilds the list from those that are valid and not duplicates. The last
// test joins these frames with the interface and bridge lists and compares the generated device
// files. The helper at the top replaces a widget's text through key presses, so input filters act
// on it as they would for a user.
void Type(QWidget* e, const char* text) {
  e->setFocus();
  QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

std::vector<std::string> VifState(const TLinuxConf_VifList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) {
    const TLinuxConf_Network_VifX* v = l.Items(i);
    out.push_back(v->ifname() + "=" + v->ipAndMask() + (v->enabled ? "" : " off") + " " + v->comment);
  }
  return out;
}

TEST(VirtualInterfaces, AddChoosesFreeIds) {
  test::App();
  TFrame_VirtualInterfaces t;
  t.Button_AddClick();
  ASSERT_EQ(t.frames().size(), 1u);
  EXPECT_EQ(t.frames()[0]->ifname(), "virtual0");
  EXPECT_EQ(t.frames()[0]->Frame_IDIPMask1->mask(), 32);
  EXPECT_EQ(t.frames()[0]->GroupBox_vif->title(), "virtual0 ()");
  EXPECT_EQ(t.frames()[0]->objectName(), "Frame_VIF_n1");
  t.Button_AddClick();
  EXPECT_EQ(t.frames()[1]->ifname(), "virtual1");
  // Moving the second interface from 1 to 2 leaves a gap, and the next Add fills it: the lowest
  // free id is taken, not the highest plus one.
  t.frames()[1]->Frame_IDIPMask1->Setid(2);
  t.Button_AddClick();
  EXPECT_EQ(t.frames()[2]->ifname(), "virtual1");
}

TEST(VirtualInterfaces, OkWithoutEditAndCancelKeepTheList) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_VifList& l = d.n.vif();
  l.Add(0, "10.9.0.1", 32);
  l.Add(3, "10.9.3.1", 24)->comment = "lab";
  // A disabled entry with a comment is included so that a loss of either shows up in the
  // comparison.
  l.Items(1)->enabled = false;
  const auto before = VifState(l);
  QWidget host;
  auto* t = new TFrame_VirtualInterfaces(&host);
  (new QVBoxLayout(&host))->addWidget(t);
  t->SetvifList(&l);
  t->Apply();
  EXPECT_EQ(VifState(l), before);
  // Edits that are never applied change nothing.
  t->frames()[0]->Frame_IDIPMask1->Edit_IP->setText("10.9.0.2");
  t->Button_AddClick();
  // Add and the changed address exist in the frames alone until Apply.
  EXPECT_EQ(VifState(l), before);
  host.resize(460, 420);
  host.show();
  QCoreApplication::processEvents();
  test::SaveScreenshot(host, "virtual_interfaces");
}

TEST(VirtualInterfaces, InvalidAndDuplicateInterfacesAreLeftOut) {
  test::App();
  TLinuxConf_VifList l;
  l.Add(3, "10.0.0.1", 24);
  l.Add(3, "10.0.0.2", 24);
  l.Add(0, "10.0.1.1", 32);
  l.Add(0, "10.0.1.2", 32);
  TFrame_VirtualInterfaces t;
  t.SetvifList(&l);
  // Repeated ids are treated in two ways. The second entry with id 3 goes into the existing frame
  // and replaces its address, while the second with id 0 gets a frame of its own, tagged as a
  // duplicate.
  ASSERT_EQ(t.frames().size(), 3u) << "id 3 reused, id 0 twice";
  EXPECT_EQ(t.frames()[0]->Frame_IDIPMask1->ip(), "10.0.0.2");
  EXPECT_EQ(Tag(t.frames()[2]->Frame_IDIPMask1->Edit_id), -1);
  t.Button_AddClick();
  TStrings names;
  t.tmpIFListA(names, false);
  EXPECT_EQ(names, (TStrings{"virtual3", "virtual0"})) << "an empty address is not listed";
  // Of the four frames two are written: the duplicate 0 and the new one without an address are
  // left out. The frames themselves stay, as the count at the end confirms.
  t.Apply();
  EXPECT_EQ(VifState(l), (std::vector<std::string>{"virtual3=10.0.0.2/24 ", "virtual0=10.0.1.1/32 "}));
  bool allow = false;
  // The last argument carries the answer; allow is false, so the click on Delete removes nothing.
  t.onBeforeDeleteVIF = [&](QObject*, QWidget*, const std::string&, bool& a) { a = allow; };
  t.frames()[0]->BitBtn_delete->click();
  EXPECT_EQ(t.frames().size(), 4u);
}

TEST(SerialLinks, AddAndNumbers) {
  test::App();
  TFrame_serialif_list t;
  t.Button_AddClick();
  ASSERT_EQ(t.frames().size(), 1u);
  EXPECT_EQ(t.frames()[0]->GroupBox_serialx->title(), "serial0 ()");
  t.Button_AddClick();
  t.Button_AddClick();
  EXPECT_EQ(t.frames()[2]->ifname(), "serial2");
  TFrame_serialif* e = t.frames()[0]->Frame_serialif1;
  Type(e->Edit_mru, "20000");
  EXPECT_EQ(e->data().mru(), 20000);
  QTest::keyClicks(e->Edit_mru, "x");
  EXPECT_EQ(e->Edit_mru->text(), "20000");
  // The field is empty when the letter arrives. The letter is refused and the number falls back to
  // 0, not to the earlier rate.
  Type(e->Edit_baud, "x");
  EXPECT_EQ(e->Edit_baud->text(), "0");
  EXPECT_EQ(e->data().baudrate(), 0);
  Type(e->ComboBox_port, "p");
  EXPECT_EQ(e->ComboBox_port->currentText(), "0");
  EXPECT_EQ(e->ComboBox_port->count(), 0) << "no allowed-ports handler";
  // The frame asks for the ports through this handler. Without one the list is empty; once it is
  // set, UpdateVisual fills the list and must keep the port already entered.
  t.onGetAllowedPorts = [](QObject*, TStrings& l) { l = {"1", "2"}; };
  e->ComboBox_port->setEditText("2");
  t.UpdateVisual();
  EXPECT_EQ(e->ComboBox_port->count(), 2);
  EXPECT_EQ(e->ComboBox_port->currentText(), "2");
}

TEST(SerialLinks, ApplyKeepsValidLinksWithWhatTheyCarry) {
  test::LinuxDevice d("VU6E");
  test::App();
  TLinuxConf_serialXList& l = d.n.sx();
  TLinuxConf_SerialIF_data a;
  a.Setid(3);
  a.Setlocal_ip("10.1.0.1");
  a.Setremote_ip("10.1.0.2");
  a.SetdefRoute(true);
  a.Settty(4);
  l.AddCopy(a);
  // The same record is added again with a new local address, so the surviving link shows which
  // entry won: the second, 10.1.0.5.
  a.Setlocal_ip("10.1.0.5");
  l.AddCopy(a);
  QWidget host;
  auto* t = new TFrame_serialif_list(&host);
  (new QVBoxLayout(&host))->addWidget(t);
  t->SetsxList(&l);
  ASSERT_EQ(t->frames().size(), 1u) << "two entries of id 3 give one link";
  t->Apply();
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.Items(0)->local_ip(), "10.1.0.5");
  // The default route and the tty must pass through the frame and back, not be reset when the list
  // is rebuilt.
  EXPECT_TRUE(l.Items(0)->defRoute());
  EXPECT_EQ(l.Items(0)->tty(), 4);
  TFrame_serialif* e = t->frames()[0]->Frame_serialif1;
  e->Edit_remoteIP->setText("10.1.0");
  // data() keeps the last complete address, but the edit is invalid, so Apply drops the link
  // rather than storing the old address.
  EXPECT_EQ(e->data().remote_ip(), "10.1.0.2") << "the last valid address stays";
  t->Button_AddClick();
  TFrame_serialif* n = t->frames()[1]->Frame_serialif1;
  n->Edit_localIP->setText("10.2.0.1");
  n->Edit_remoteIP->setText("10.2.0.2");
  Type(n->Edit_id, "3");
  EXPECT_EQ(Tag(n->Edit_id), -1) << "a second link with the same number";
  t->Apply();
  // The first link still claims number 3 although it is invalid itself, so the second counts as a
  // duplicate and neither is written.
  EXPECT_EQ(l.Count(), 0) << "an invalid link and a duplicate are left out";
  host.resize(460, 520);
  host.show();
  QCoreApplication::processEvents();
  test::SaveScreenshot(host, "serial_links");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Rebuilds the files from the model first, then joins path and content of each into one text. The
// serial links are added straight from the model so that a change in them shows in the comparison
// too.
std::string AllFiles(TLinuxConf& lc) {
  lc.network1()->fromData();
  std::string s;
  TLinuxConfFileList* files = lc.LinuxConfFileList();
  for (int i = 0; i < files->Count(); ++i)
    s += files->GetItems(i)->LinuxPathN() + "\n" + files->GetItems(i)->content() + "\n";
  for (const auto& x : lc.network1()->sx())
    s += x->ifname() + " " + x->local_ip() + " " + x->remote_ip() + " " + std::to_string(x->mru()) + "\n";
  return s;
}

// Every frame of the network tabs filled from the model and applied without an edit: the
// device files come out as they were.
TEST(NetworkTabs, ApplyWithoutEditLeavesTheFilesUnchanged) {
  test::LinuxDevice d("VU6E");
  test::App();
  d.eth(0)->vlan()->Add(5, "10.5.0.1", 24);
  d.eth(0)->eth_dhcprange.push_back("dhcp-range=eth0.5,10.5.0.10,10.5.0.20,12h");
  d.eth(1)->aip()->Add(1, "10.6.0.1", 16);
  d.n.vif().Add(0, "10.9.0.1", 32);
  TLinuxConf_SerialIF_data s;
  s.Setid(1);
  s.Setlocal_ip("10.8.0.1");
  s.Setremote_ip("10.8.0.2");
  d.n.sx().AddCopy(s);
  const std::string before = AllFiles(d.lc);
  // Proves that the added entries really reach the text. If they did not, the final comparison
  // could pass without covering them.
  for (const char* part : {"eth0.5", "dhcp-range=eth0.5,10.5.0.10", "eth1:1", "virtual0", "serial1 10.8.0.1"})
    EXPECT_NE(before.find(part), std::string::npos) << part;
  QWidget host;
  TEthTabControlList eths;
  TBridgeTabControlList brs;
  for (int i = 0; i < d.n.eth().Count(); ++i) eths.Add(&host, d.eth(i));
  for (int i = 0; i < d.n.br().Count(); ++i) brs.Add(&host, d.br(i));
  // A child of host that lives on the stack: it is declared after host and so destroyed first,
  // which removes it from the parent before the parent deletes its children.
  TFrame_VirtualInterfaces vifs(&host);
  vifs.SetvifList(&d.n.vif());
  TFrame_serialif_list sxs(&host);
  sxs.SetsxList(&d.n.sx());
  eths.Apply();
  brs.Apply();
  vifs.Apply();
  sxs.Apply();
  // AllFiles generates the files again here, so this compares the result of the applied model and
  // not the earlier text.
  EXPECT_EQ(AllFiles(d.lc), before);
}

}  // namespace
}  // namespace gw
