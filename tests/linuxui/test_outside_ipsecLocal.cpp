// The IPsec network grids and the Linux files tree's L2TP group tried from outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "dialogs_fixture.h"
#include "setup_IPsec_Form.h"
#include "setup_L2TP_Form.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_validColour.h"

namespace gw {
namespace {

class IpsecLocalOutside : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  static TLinuxConf_IPsecSS_Item Tunnel() {
    TLinuxConf_IPsecSS_Item item;
    item.ph1PreSharedKey = "k";
    item.ph1RemotePeer = "198.51.100.1";
    return item;
  }
  // Types into a cell as the grid's editor would hand it over.
  static void Type(QTableWidget* g, int row, int col, const char* text) {
    g->setCurrentCell(row, col);
    g->item(row, col)->setText(QString::fromUtf8(text));
    QApplication::processEvents();
  }
};

// A second row naming the same "Local" must not drop the first row's networks without a mark.
TEST_F(IpsecLocalOutside, ARepeatedLocalKeepsBothRowsOrIsMarked) {
  TFrame_IPsecSS f;
  f.InterfaceNames = [] { return TStrings{"eth0", "eth1"}; };
  TLinuxConf_IPsecSS_Item item = Tunnel();
  item.ph2SA_net().SetValue("eth0", "10.1.0.0/24");
  f.SetIpsec(item);
  QTableWidget* g = f.AdvStringGrid_SA;
  ASSERT_EQ(g->rowCount(), 2);
  Type(g, 1, 2, "eth0");  // typed in the drop-down, which takes free text
  Type(g, 1, 3, "10.2.0.0/24");
  ASSERT_EQ(g->rowCount(), 3);
  const bool marked = g->item(1, 2)->background().color() == kInvalidColour;
  const std::string kept = f.ipsec()->ph2SA_net().Value("eth0");
  EXPECT_TRUE(marked || (kept.find("10.1.0.0/24") != std::string::npos &&
                         kept.find("10.2.0.0/24") != std::string::npos))
      << "unmarked, and the model keeps only " << kept;
}

// "Local" is an interface name: blanks typed around it are no part of it.
TEST_F(IpsecLocalOutside, BlanksAroundALocalNameAreNotStored) {
  for (const char* typed : {" eth1", "eth1 "}) {
    SCOPED_TRACE(std::string("'") + typed + "'");
    TFrame_IPsecSS f;
    f.InterfaceNames = [] { return TStrings{"eth0", "eth1"}; };
    f.SetIpsec(Tunnel());
    QTableWidget* g = f.AdvStringGrid_SA;
    Type(g, 0, 2, typed);
    Type(g, 0, 3, "10.2.0.0/24");
    const bool marked = g->item(0, 2)->background().color() == kInvalidColour;
    EXPECT_TRUE(marked || f.ipsec()->ph2SA_net().Value("eth1") == "10.2.0.0/24")
        << "stored under '" << (f.ipsec()->ph2SA_net().Count() ? f.ipsec()->ph2SA_net().Items()[0].first : "") << "'";
  }
}

// A "Local" that names no interface of the configuration (a typo in the drop-down's free
// text) gives a connection charon discards: the cell carries the invalid mark.
// Left off: "Local" also holds subnets read from a hand-written file (an IPv6 network, say),
// which name no interface and are written as read.
TEST_F(IpsecLocalOutside, DISABLED_ALocalNamingNoInterfaceIsMarked) {
  TFrame_IPsecSS f;
  f.InterfaceNames = [] { return TStrings{"eth0", "eth1"}; };
  f.SetIpsec(Tunnel());
  QTableWidget* g = f.AdvStringGrid_SA;
  Type(g, 0, 2, "eht0");
  Type(g, 0, 3, "10.2.0.0/24");
  EXPECT_EQ(g->item(0, 2)->background().color(), kInvalidColour);
}

// Shown and read back with no edit, every pair of the connection stays: ten can be typed,
// and a hand-edited file may hold more.
TEST_F(IpsecLocalOutside, NoEditKeepsEveryNetworkPair) {
  for (int pairs : {10, 12}) {
    SCOPED_TRACE(pairs);
    TLinuxConf_IPsecSS_Item item = Tunnel();
    for (int i = 0; i < pairs; ++i)
      item.ph2SA_net().SetValue("if" + std::to_string(i), "10." + std::to_string(i) + ".0.0/16");
    TFrame_IPsecSS f;
    f.SetIpsec(item);
    EXPECT_EQ(f.AdvStringGrid_SA->rowCount(), pairs + 1) << "every pair shown, the entry row below";
    EXPECT_EQ(f.ipsec()->ph2SA_net().Items(), item.ph2SA_net().Items());
    if (pairs == 12) {
      f.resize(900, 700);
      test::SaveScreenshot(f, "ipsec_tunnel_twelve_pairs");
    }
  }
}

// A tunnel page goes (its tab removed, the dialog's list cleared) while a grid cell is being
// edited: the grid's editor must not call into the frame being destroyed. Shown with
// -DGW_ASAN=ON, where UBSan stops at the call on the half-destroyed frame.
TEST_F(IpsecLocalOutside, AFrameGoesWhileAGridEditorIsOpen) {
  for (int col : {2, 3}) {
    SCOPED_TRACE(col);
    // the entry row, its editor emptied (a typed edit not yet committed)
    auto* f = new TFrame_IPsecSS;
    f->InterfaceNames = [] { return TStrings{"eth0", "eth1"}; };
    TLinuxConf_IPsecSS_Item item = Tunnel();
    item.ph2SA_net().SetValue("eth0", "10.1.0.0/24");
    f->SetIpsec(item);
    f->show();
    QApplication::processEvents();
    QTableWidget* g = f->AdvStringGrid_SA;
    g->setCurrentCell(1, col);
    g->editItem(g->item(1, col));
    QWidget* editor = g->indexWidget(g->model()->index(1, col));
    ASSERT_NE(editor, nullptr);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (auto* box = qobject_cast<QComboBox*>(editor)) line = box->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setText("x");
    line->clear();
    QApplication::processEvents();
    delete f;
    QApplication::processEvents();
  }
}

class L2tpNodeOutside : public test::DialogTest {};

// A configuration without L2TP yet still has the tree's "L2TP" node to open the dialog with.
TEST_F(L2tpNodeOutside, TheL2TPNodeStaysWhileL2TPIsUnused) {
  TLinuxConf& lc = doc().LinuxConf();
  lc.l2tp()->fromData();
  lc.ipsec()->fromData();
  ASSERT_EQ(lc.l2tp()->laclnsListd().Count(), 0);
  ASSERT_FALSE(lc.l2tp()->lns().enabled);
  TLinuxConfFrame frame;
  frame.SetLinuxConfSource([&lc] { return &lc; });
  frame.SetModalRunner([](QDialog*) { return 0; });
  TLinuxConfFrameForms forms;
  forms.GetForm_L2TP = [] { return static_cast<QDialog*>(GetForm_L2TP()); };
  frame.SetForms(forms);
  frame.init();
  TConfigElem* group = frame.findElem("L2TP");
  ASSERT_TRUE(group && group->node) << "no L2TP node in the tree";
  frame.findChild<QTreeWidget*>("TreeView_confList")->setCurrentItem(group->node);
  EXPECT_FALSE(frame.findChild<QPushButton*>("Button_OpenForm")->isHidden());
  frame.resize(900, 600);
  test::SaveScreenshot(frame, "linux_files_tree_l2tp_unused");
}


// Opened from the tree, edited and closed with Cancel, the L2TP window leaves the configuration as it was.
TEST_F(L2tpNodeOutside, CancelFromTheTreeChangesNothing) {
  TLinuxConf& lc = doc().LinuxConf();
  TLinuxConf_L2TP_LNS& s = lc.l2tp()->lns();
  s.enabled = true;
  s.localIP = "10.7.0.1";
  s.remoteIPRange = "10.7.0.10-10.7.0.30";
  lc.l2tp()->fromData();
  lc.ipsec()->fromData();
  doc().confChange(false);
  auto snapshot = [&] {
    std::string t = test::Snapshot(doc());
    for (TLinuxConfFile* f : {lc.l2tp()->file_xl2tpd_conf, lc.l2tp()->file_chap_secrets, s.file_pppx_options})
      t += f->LinuxPath() + ":\n" + f->content();
    return t + (s.enabled ? "on" : "off") + s.localIP;
  };
  const std::string before = snapshot();
  TLinuxConfFrame frame;
  frame.SetLinuxConfSource([&lc] { return &lc; });
  frame.SetModalRunner([](QDialog* d) { return ShowModal(*d); });
  TLinuxConfFrameForms forms;
  forms.GetForm_L2TP = [] { return static_cast<QDialog*>(GetForm_L2TP()); };
  frame.SetForms(forms);
  frame.init();
  TConfigElem* group = frame.findElem("L2TP");
  ASSERT_TRUE(group && group->node);
  frame.findChild<QTreeWidget*>("TreeView_confList")->setCurrentItem(group->node);
  bool shown = false;
  act = [&](QDialog& d) {
    shown = true;
    auto* f = static_cast<TForm_L2TP&>(d).frame();
    f->Frame_LNS1->Edit_LocalIP->setText("10.7.0.2");
    f->Edit_UDP_port->setText("1800");
    QTest::mouseClick(d.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
  };
  QTest::mouseClick(frame.findChild<QPushButton*>("Button_OpenForm"), Qt::LeftButton);
  EXPECT_TRUE(shown);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace gw
