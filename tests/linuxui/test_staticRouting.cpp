// The static routing dialog: gateways per interface and the networks routed through them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs_fixture.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_StaticRouting_Form.h"
#include "setup_validColour.h"

namespace gw {
namespace {

class StaticRoutingDialog : public test::DialogTest {
 protected:
  void SetUp() override {
    test::DialogTest::SetUp();
    doc().product()->SetCode("VU6e");
    doc().GeneralConf->SetsetupVer(4);
    // The network model is filled from the configuration before its first interface is edited, and
    // settle() then writes the edited model back.
    lc().toNetwork1();
    net().eth().Items(0)->ipAddr = "192.168.0.111";
    net().eth().Items(0)->mask = 24;
    settle();
  }
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_Network1& net() { return *lc().network1(); }
  // The files are generated first and the change mark is cleared last, so every test starts from
  // files that agree with the model and from an unmarked document.
  void settle() {
    lc().fromNetwork1();
    doc().confChange(false);
  }
  // The cast is unchecked, so this may be used just for the static routing dialog, not for another
  // one that opens on top of it.
  static TFrame_StaticRouting& frame(QDialog& d) { return *static_cast<TForm_StaticRouting&>(d).Frame_StaticRouting1; }
  static void click(QDialog& d, const char* name) { QTest::mouseClick(d.findChild<QPushButton*>(name), Qt::LeftButton); }
  // Stands for an edit by the user: the text is put in, then the grid is told that the cell was
  // edited. Colours, new entry rows and row removal are expected after that second call. Column 2
  // is the interface or gateway and column 3 the list belonging to it.
  static void type(TEntryGrid* g, int row, int col, const std::string& text) {
    g->SetCell(row, col, text);
    g->CellEdited(row, col);
  }
  int open() { return ShowModal(*GetForm_StaticRouting()); }
  // Takes the first file of the list without a check, so there must be at least one; settle() has
  // generated the files by then.
  std::string script() { return (*net().file_network_eth()->begin())->content(); }
  // Levels out the change mark so that two documents differing in it alone compare equal. The 9 is
  // the length of "changed 1", and a snapshot without the mark is returned as it is.
  std::string snapshot() {
    std::string s = test::Snapshot(doc());
    const std::size_t i = s.find("changed 1");
    if (i != std::string::npos) s.replace(i, 9, "changed 0");
    return s;
  }
};

TEST_F(StaticRoutingDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  TNameValueStrings gws, routes;
  // Gateways are stored by interface and routes by gateway, each with a comma-separated list. That
  // makes one entry in the first grid and two in the second, while GatewayList() takes the list
  // apart into single addresses.
  gws.Add("eth0", "192.168.0.1,192.168.0.2");
  routes.Add("192.168.0.1", "10.0.0.0/8");
  routes.Add("192.168.0.2", "172.16.0.0/12,172.20.0.0/16");
  net().Setgateways(gws);
  net().Setroutes(routes);
  settle();
  // Makes sure the routes really are in the start script. Without them, equal snapshots before and
  // after would prove nothing about routes.
  ASSERT_NE(script().find("ip route add 10.0.0.0/8 via 192.168.0.1"), std::string::npos) << script();
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Static Routing");
    EXPECT_EQ(frame(d).AdvStringGrid_Gateways->Entries(), 1);
    EXPECT_EQ(frame(d).AdvStringGrid_StaticRoutes->Entries(), 2);
    EXPECT_EQ(frame(d).GatewayList(), (std::vector<std::string>{"192.168.0.1", "192.168.0.2"}));
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    test::SaveScreenshot(d, "static_routing");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  // Normalisation: only the change mark, which OK always sets.
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(snapshot(), before);
}

TEST_F(StaticRoutingDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    type(frame(d).AdvStringGrid_Gateways, 0, 2, "eth0");
    type(frame(d).AdvStringGrid_Gateways, 0, 3, "192.168.0.1");
    type(frame(d).AdvStringGrid_StaticRoutes, 0, 2, "192.168.0.1");
    type(frame(d).AdvStringGrid_StaticRoutes, 0, 3, "10.1.0.0/16");
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  EXPECT_EQ(snapshot(), before);
  // The model is looked at as well as the snapshot, so an edit that stayed in memory after Cancel
  // would be noticed.
  EXPECT_TRUE(net().routes().empty());
}

TEST_F(StaticRoutingDialog, EditAndOkWritesTheRouteLines) {
  act = [&](QDialog& d) {
    TFrame_StaticRouting& f = frame(d);
    type(f.AdvStringGrid_Gateways, 0, 2, "eth0");
    type(f.AdvStringGrid_Gateways, 0, 3, "192.168.0.1");
    EXPECT_EQ(f.AdvStringGrid_Gateways->rowCount(), 2) << "a new entry row";
    type(f.AdvStringGrid_StaticRoutes, 0, 2, "192.168.0.1");
    // Two networks in one cell make one stored entry but two lines in the script, one "ip route
    // add" for each network.
    type(f.AdvStringGrid_StaticRoutes, 0, 3, "10.1.0.0/16,172.16.0.0/12");
    // Only a gateway: kept in the grid, not stored.
    type(f.AdvStringGrid_StaticRoutes, 1, 2, "192.168.0.1");
    EXPECT_EQ(f.AdvStringGrid_StaticRoutes->item(0, 0)->text(), "1.");
    EXPECT_EQ(f.AdvStringGrid_StaticRoutes->item(0, 1)->text(), "X");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_TRUE(answers.texts().empty()) << answers.texts().front();
  EXPECT_TRUE(doc().confChanged());
  // One, although two rows name a gateway: the second has no network and is dropped on OK.
  EXPECT_EQ(net().routes().Count(), 1);
  EXPECT_EQ(net().routes().Values("192.168.0.1"), "10.1.0.0/16,172.16.0.0/12");
  EXPECT_NE(script().find("ip route add 10.1.0.0/16 via 192.168.0.1"), std::string::npos) << script();
  EXPECT_NE(script().find("ip route add 172.16.0.0/12 via 192.168.0.1"), std::string::npos);
  // The shell reads the script with -n, which checks its syntax and runs none of its commands, so
  // no route is added on the machine running the test.
  const std::string dash = test::FindTool("dash");
  ASSERT_FALSE(dash.empty());
  test::TempDir dir;
  TLinuxConfFile* f = *net().file_network_eth()->begin();
  ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
  std::string p = f->LinuxPath();
  // The device path may have backslashes and a leading slash. Both are changed here because
  // dir.path() is given a path relative to the temporary folder.
  std::replace(p.begin(), p.end(), '\\', '/');
  const test::TToolRun r = test::RunTool({dash, "-n", dir.path(p.starts_with("/") ? p.substr(1) : p)}, true);
  EXPECT_EQ(r.exitCode, 0) << r.output;
}

TEST_F(StaticRoutingDialog, ColoursOfCells) {
  act = [&](QDialog& d) {
    TFrame_StaticRouting& f = frame(d);
    TEntryGrid* g = f.AdvStringGrid_Gateways;
    struct Case {
      const char* ifname;
      const char* gateways;
      bool valid;
    } cases[] = {
        {"eth0", "192.168.0.1,192.168.0.2", true},
        {"eth0", "192.168.0.1,10.0.0.1", false},
        {"eth0", "gateway", false},
        {"nosuch0", "192.168.0.1", false},
    };
    for (const Case& c : cases) {
      // The interface goes in before the gateways, because it decides which network they are
      // compared with.
      type(g, 0, 2, c.ifname);
      type(g, 0, 3, c.gateways);
      EXPECT_EQ(g->item(0, 3)->background().color() != kInvalidColour, c.valid) << c.ifname << " " << c.gateways;
    }
    type(g, 0, 3, "gw.example");
    EXPECT_TRUE(f.GatewayList().empty()) << "text that is no address is not offered";
    TEntryGrid* r = f.AdvStringGrid_StaticRoutes;
    type(r, 0, 2, "192.168.0.1");
    type(r, 0, 3, "10.0.0.1");
    EXPECT_EQ(r->item(0, 3)->background().color(), kInvalidColour) << "a host address without prefix";
    // The in-place editor, opened as the cell is selected, follows every keystroke.
    r->setCurrentCell(0, 3);
    QLineEdit* editor = r->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->setText("10.0.0.0/8");
    EXPECT_EQ(Tag(editor), 1);
    // "10.1" is no network, so the field turns invalid although the part before the comma is still
    // right.
    editor->setText("10.0.0.0/8,10.1");
    EXPECT_EQ(Tag(editor), -1);
    r->closePersistentEditor(r->item(0, 3));
    // Row 0 still has its subnet, so the missing gateway is an error there. The last row is blank
    // in both cells and merely waits for input, so it must not be coloured.
    type(r, 0, 2, "");
    EXPECT_EQ(r->item(0, 2)->background().color(), kInvalidColour) << "an entry row without gateway";
    EXPECT_NE(r->item(r->rowCount() - 1, 2)->background().color(), kInvalidColour) << "the entry row is not coloured";
    click(d, "Button_Cancel");
  };
  open();
}

TEST_F(StaticRoutingDialog, ThirtyTwoEntriesAndRowRemoval) {
  act = [&](QDialog& d) {
    TEntryGrid* r = frame(d).AdvStringGrid_StaticRoutes;
    for (int i = 0; i < 40; ++i) {
      const int row = r->rowCount() - 1;
      type(r, row, 2, "192.168.0.1");
      type(r, row, 3, "10." + std::to_string(i) + ".0.0/16");
    }
    EXPECT_EQ(r->rowCount(), 32);
    TNameValueStrings out;
    frame(d).Getroutes(out);
    EXPECT_EQ(out.Count(), 32);
    // Clearing both cells of an entry removes its row; clearing one keeps it.
    type(r, 3, 2, "");
    type(r, 3, 3, "");
    EXPECT_EQ(r->rowCount(), 32) << "one removed, the entry row back";
    EXPECT_EQ(r->Cell(3, 3), "10.4.0.0/16");
    // This row keeps its gateway and so stays in the grid, but without a subnet it is not handed
    // out: 31 rows with a gateway give 30 routes.
    type(r, 3, 3, "");
    frame(d).Getroutes(out);
    EXPECT_EQ(out.Count(), 30);
    r->CellClicked(0, 1);
    EXPECT_EQ(r->Cell(0, 3), "10.1.0.0/16");
    click(d, "Button_Cancel");
  };
  open();
}

// The routes become lines of a start script: invalid rows are refused with the field named.
TEST_F(StaticRoutingDialog, OkRefusesInvalidRows) {
  const std::string before = snapshot();
  // The flag picks the grid, name and value go into columns 2 and 3, and the last text is what the
  // message must contain: grid, row counted from 1, and field. Values with ";reboot" or "dev x"
  // would otherwise become part of a script line.
  struct Case {
    bool gateways;
    const char* name;
    const char* value;
    const char* named;
  } cases[] = {
      {true, "eth0", "192.168.0.1;reboot", "Gateways row 1: Gateway"},
      {true, "eth0", "10.0.0.1", "Gateways row 1: Gateway"},
      {false, "192.168.0.1", "10.0.0.0/8 dev x", "Static Routes row 1: Subnet"},
      {false, "192.168.0.1", "10.0.0.5", "Static Routes row 1: Subnet"},
  };
  for (const Case& c : cases) {
    answers.clear();
    act = [&](QDialog& d) {
      TEntryGrid* g = c.gateways ? frame(d).AdvStringGrid_Gateways : frame(d).AdvStringGrid_StaticRoutes;
      type(g, 0, 2, c.name);
      type(g, 0, 3, c.value);
      click(d, "Button_OK");
      // After a refused OK the dialog is still open and its result is not Accepted, so Cancel is
      // needed to end it.
      EXPECT_EQ(d.result(), QDialog::Rejected) << c.named;
      click(d, "Button_Cancel");
    };
    open();
    // Exactly one message is expected for each case, hence the clear() at the top of the loop. The
    // check is an ASSERT because the next one reads element 0.
    ASSERT_EQ(answers.texts().size(), 1u) << c.named;
    EXPECT_NE(answers.texts()[0].find(c.named), std::string::npos) << answers.texts()[0];
    EXPECT_EQ(snapshot(), before);
  }
  // A gateway in no network of the device: the model refuses it with the reason.
  answers.clear();
  act = [&](QDialog& d) {
    type(frame(d).AdvStringGrid_StaticRoutes, 0, 2, "10.9.9.9");
    type(frame(d).AdvStringGrid_StaticRoutes, 0, 3, "10.0.0.0/8");
    click(d, "Button_OK");
    click(d, "Button_Cancel");
  };
  open();
  ASSERT_EQ(answers.texts().size(), 1u);
  EXPECT_NE(answers.texts()[0].find("10.9.9.9"), std::string::npos) << answers.texts()[0];
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace gw
