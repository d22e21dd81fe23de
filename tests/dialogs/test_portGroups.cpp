// The port group editors and their launchers.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_launchers.h"
#include "setup_prtGrouping.h"

namespace gw {
namespace {

using test::DialogTest;

// The launchers share one form, and GetForm_prtGrouping() returns that same form, so the steps in
// act can reach its group list directly. The limits and groups in it belong to the launcher that
// is running. Tests of the group rules alone build a TFrame_prtGroupList of their own and open no
// dialog.
class PortGroups : public DialogTest {
 protected:
  TForm_prtGrouping* form() { return GetForm_prtGrouping(); }
  TFrame_prtGroupList* list() { return form()->Frame_prtGroupList1; }
  void Press(QDialog& d, const char* button) { QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton); }
};

TEST_F(PortGroups, EachLauncherSetsItsCaptionLimitsAndPortEnd) {
  struct Case {
    bool (*launch)(TIntegerRangeList&);
    const char* caption;
    bool plus;
    int minCount, maxCount, maxCheck;
    bool textEdit;
  };
  // The first two launchers share a caption and differ in their limits. The pair has a minimum and
  // maximum of 2, so there is no group to add and the add panel is hidden. Its check limit of 0
  // cuts nothing: "1,2" comes back whole.
  const Case cases[] = {
      {EditRedundantPortPair, "Redundant Connections", false, 2, 2, 0, false},
      {EditRedundantPortGroups, "Redundant Connections", true, 3, 99, 4, true},
      {EditDirectTranslationGroups, "Direct IEC-101 to IEC-104 Translation", true, 2, 99, 2, true},
      {EditTransparentConnections, "Transparent Connections", true, 2, 99, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    TIntegerRangeList l("1,2\r\n");
    // Shows that the steps ran at all. Without it a launcher that opened no dialog would skip the
    // expectations inside unnoticed.
    bool seen = false;
    act = [&](QDialog& d) {
      seen = true;
      EXPECT_EQ(d.windowTitle(), c.caption);
      EXPECT_EQ(form()->Panel_Add->isVisible(), c.plus);
      EXPECT_EQ(list()->minCount, c.minCount);
      EXPECT_EQ(list()->maxCount, c.maxCount);
      EXPECT_EQ(list()->maxCheckCount, c.maxCheck);
      EXPECT_TRUE(list()->noRepeats);
      EXPECT_EQ(list()->PortStart, 1);
      EXPECT_EQ(list()->PortEnd, 8);  // six ports and the two pseudo ports
      EXPECT_EQ(list()->GetGroup(0)->GCheckListBox1->count(), 8);
      EXPECT_EQ(list()->GetGroup(0)->Panel_Edit->isVisible(), c.textEdit);
      // The list has one line, so the form fills it up to the minimum with empty groups.
      EXPECT_EQ(list()->count(), c.minCount);
      Press(d, "Button_OK");
    };
    EXPECT_TRUE(c.launch(l));
    EXPECT_TRUE(seen);
    // OK without an edit: the groups the minimum adds come back as empty lines.
    std::string expected = "1,2\r\n";
    // Starts at 1 because the first line is there already. For a minimum of 3 it adds two empty
    // lines: "1,2\r\n\r\n\r\n".
    for (int i = 1; i < c.minCount; ++i) expected += "\r\n";
    EXPECT_EQ(l.list(), expected);
  }
}

TEST_F(PortGroups, CancelAfterEditsLeavesTheListAndTheDocumentUnchanged) {
  // The launcher gets the document's own list by reference. Edits must stay in the form until OK,
  // or they would show in the snapshot after Cancel.
  doc().GeneralConf->transparent().Setlist("1..2\r\n3\r\n");
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    // ClickPort takes the row from 0, so this is port 5.
    list()->GetGroup(0)->ClickPort(4);
    form()->Button_AddClick();
    Press(d, "Button_cancel");
  };
  EXPECT_FALSE(EditTransparentConnections(doc().GeneralConf->transparent()));
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(PortGroups, ThePairShowsTwoGroupsAndAScreenshotOfEachKind) {
  // Index 2 is port 3. The protocol has to be set before the launch, since the form draws the row
  // from it.
  doc().GetPrt(2)->SetProtocol(1);  // a polling protocol: greyed for redundancy
  TIntegerRangeList l("1,4\r\n");
  act = [&](QDialog& d) {
    // ASSERT leaves only this lambda, before a missing second group could be used below.
    ASSERT_EQ(list()->count(), 2);
    EXPECT_TRUE(list()->GetGroup(1)->range().isEmpty());
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(list()->GetGroup(1)->GCheckListBox1->item(i)->checkState(), Qt::Unchecked) << i;
    QListWidgetItem* port3 = list()->GetGroup(1)->GCheckListBox1->item(2);
    EXPECT_FALSE(port3->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(port3->font().strikeOut());
    EXPECT_EQ(port3->text().toStdString(), "Port 3 (" + doc().GetPrt(2)->Comment() + ")");
    // Neither modem nor built-in I/O: the pseudo ports keep the bare text.
    EXPECT_EQ(list()->GetGroup(0)->GCheckListBox1->item(6)->text(), "Port7");
    EXPECT_EQ(list()->GetGroup(0)->GCheckListBox1->item(7)->text(), "Port8");
    EXPECT_FALSE(test::SaveScreenshot(d, "port_grouping_pair").empty());
    // Reads the rows a second time to show that taking the screenshot checked nothing.
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(list()->GetGroup(1)->GCheckListBox1->item(i)->checkState(), Qt::Unchecked) << "after " << i;
    Press(d, "Button_OK");
  };
  EXPECT_TRUE(EditRedundantPortPair(l));
  EXPECT_EQ(l.list(), "1,4\r\n\r\n");
  TIntegerRangeList t("1..3\r\n4,5\r\n6\r\n");
  act = [&](QDialog& d) {
    EXPECT_FALSE(test::SaveScreenshot(d, "port_grouping_transparent").empty());
    Press(d, "Button_OK");
  };
  EXPECT_TRUE(EditTransparentConnections(t));
  // The text comes back character for character. Three ports in a row are written as a range,
  // "1..3", but two as a list, "4,5".
  EXPECT_EQ(t.list(), "1..3\r\n4,5\r\n6\r\n");
}

TEST_F(PortGroups, RangeTextTypedWithoutEnterCountsOnOKWithTheLimits) {
  TIntegerRangeList l("1,2\r\n5\r\n\r\n");
  act = [&](QDialog& d) {
    TFrame_prtGroup* g2 = list()->GetGroup(1);
    // setText() sends no Enter, so the group still holds 5 when OK is pressed. OK itself has to
    // take over the waiting text.
    g2->GEdit1->setText("2..3");  // no Enter
    QTest::keyClicks(list()->GetGroup(2)->GEdit1, "x");  // a group left as it was but for junk
    // "None" is what an empty group shows, so the text is back to where it began and OK has
    // nothing to take from it.
    list()->GetGroup(2)->GEdit1->setText("None");
    Press(d, "Button_OK");
  };
  EXPECT_TRUE(EditTransparentConnections(l));
  // Port 2 moved to group 2; the typing in group 3 came back to what it showed.
  EXPECT_EQ(l.list(), "1\r\n2,3\r\n\r\n");
  act = [&](QDialog& d) {
    // This launcher allows two ports per group, so "1..9" is cut to 1 and 2. Port 2 then leaves
    // the second group, which held 2 and 3 and keeps 3.
    list()->GetGroup(0)->GEdit1->setText("1..9");
    Press(d, "Button_OK");
  };
  EXPECT_TRUE(EditDirectTranslationGroups(l));
  EXPECT_EQ(l.list(), "1,2\r\n3\r\n\r\n");  // two ports at most, and none twice
}

// Enter in a group's text line takes the text as a whole, normalised, or refuses it with the
// reason and keeps both the group and the typed text.
TEST_F(PortGroups, EnterTakesATypedTextWholeOrRefusesItWithTheReason) {
  const struct {
    const char* typed;
    const char* after;   // the group's range; "5" (as before) when refused
    const char* reason;  // part of the message, empty when taken
  } cases[] = {
      {"1 ,2", "1,2", ""},
      {" 3..4 ", "3,4", ""},
      {"none", "", ""},
      {"1,x", "5", "\"x\" is no port number"},
      {"2..300", "5", "\"2..300\" lies outside the ports (ports 1..256)"},
      {"4..2", "5", "ends before it starts"},
      {"1,,2", "5", "empty item"},
      {"1,2 3", "5", "\"2 3\" is no port number"},
  };
  // No row is taken in part: "1,x" does not become "1", and "2..300" is not cut to 256. The taken
  // rows are normalised, so "1 ,2" loses its blank and " 3..4 " is written "3,4".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TFrame_prtGroupList l;
    l.noRepeats = false;
    // The group starts with port 5, which none of the taken rows gives, so "5" afterwards means
    // that the text was refused.
    l.SetrangeListSt("5\r\n");
    TFrame_prtGroup* g = l.GetGroup(0);
    answers.clear();
    g->GEdit1->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(g->GEdit1, Qt::Key_Return);
    EXPECT_EQ(g->range().rangeString(), c.after);
    if (*c.reason) {
      // Exactly one message is expected, and the check stops here if there is none, because the
      // next line reads the first.
      ASSERT_EQ(answers.asked().size(), 1U);
      EXPECT_NE(answers.texts()[0].find(c.reason), std::string::npos) << answers.texts()[0];
      EXPECT_EQ(g->GEdit1->text().toStdString(), c.typed) << "the typed text stays for correction";
    } else {
      EXPECT_TRUE(answers.asked().empty());
    }
  }
}

// OK with a text no port list: refused with the reason, the window stays, nothing changes.
TEST_F(PortGroups, OKWithATypedTextNoPortListIsRefused) {
  TIntegerRangeList l("1,2\r\n5\r\n\r\n");
  bool stayed = false;
  act = [&](QDialog& d) {
    // 5 and 7 are good ports, but the x spoils the text as a whole, so neither 7 nor anything else
    // may reach the list.
    list()->GetGroup(1)->GEdit1->setText("5,7,x");
    Press(d, "Button_OK");
    // Noted right after the press, while the form still shows this list. After the call only the
    // flag is left to look at.
    stayed = d.result() != QDialog::Accepted && list()->GetGroup(1)->GEdit1->text() == "5,7,x";
  };
  EXPECT_FALSE(EditTransparentConnections(l));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(answers.asked().size(), 1U);
  EXPECT_NE(answers.texts()[0].find("\"x\""), std::string::npos) << answers.texts()[0];
  EXPECT_EQ(l.list(), "1,2\r\n5\r\n\r\n");
}

TEST_F(PortGroups, TheListKeepsItsCountWithinTheLimits) {
  TFrame_prtGroupList l;
  // The limits are set before the list is filled, because filling applies them.
  l.minCount = 2;
  l.maxCount = 99;
  std::string many;
  // Makes 120 lines with the ports 1..30 over and over, more than the maximum of 99. The last line
  // kept has i = 98, and 98 % 30 + 1 = 9, the port expected in group 98 below.
  for (int i = 0; i < 120; ++i) many += std::to_string(i % 30 + 1) + "\r\n";
  l.SetrangeListSt(many);
  EXPECT_EQ(l.count(), 99);
  // At the maximum no group is added and null comes back, so callers have to check the result.
  EXPECT_EQ(l.AddGroup(""), nullptr);
  EXPECT_EQ(l.GetGroup(98)->range().rangeString(), "9");
  // Filling again replaces all 99 groups. The single line is then padded to the minimum of two.
  l.SetrangeListSt("5\r\n");
  ASSERT_EQ(l.count(), 2);
  EXPECT_EQ(l.rangeListSt(), "5\r\n\r\n");
  // At the minimum, "D" empties the group instead of removing it.
  QTest::mouseClick(l.GetGroup(0)->Button_Delete, Qt::LeftButton);
  EXPECT_EQ(l.count(), 2);
  EXPECT_EQ(l.rangeListSt(), "\r\n\r\n");
  // A third group lifts the count above the minimum, so the next "D" really removes a group. The
  // later ones move up and are numbered anew: "7" goes from Group 3 to Group 2.
  l.AddGroup("7");
  EXPECT_EQ(l.GetGroup(2)->Caption(), "Group 3");
  QTest::mouseClick(l.GetGroup(0)->Button_Delete, Qt::LeftButton);
  EXPECT_EQ(l.count(), 2);
  EXPECT_EQ(l.GetGroup(1)->Caption(), "Group 2");
  EXPECT_EQ(l.rangeListSt(), "\r\n7\r\n");
}

TEST_F(PortGroups, NoRepeatsMovesAPortAndTheCheckLimitCutsAndDisables) {
  TFrame_prtGroupList l;
  l.PortEnd = 12;
  l.maxCheckCount = 4;
  l.SetrangeListSt("2,3\r\n\r\n");
  TFrame_prtGroup* g2 = l.GetGroup(1);
  // A port can be in one group only, so checking it here takes it out of the first group, which
  // keeps 2.
  g2->ClickPort(2);  // port 3
  EXPECT_EQ(l.GetGroup(0)->range().rangeString(), "2");
  EXPECT_EQ(g2->range().rangeString(), "3");
  // The limit of four keeps the lowest ports, 1..4. Port 2 is among them, so the first group loses
  // its last port.
  g2->GEdit1->setText("1..10");
  QTest::keyClick(g2->GEdit1, Qt::Key_Return);
  EXPECT_EQ(g2->range().rangeString(), "1..4");
  EXPECT_EQ(l.GetGroup(0)->range().rangeString(), "");
  // At the limit the unchecked rows are disabled, here port 7. Checked rows stay enabled, or the
  // user could not get below the limit again.
  EXPECT_FALSE(g2->GCheckListBox1->item(6)->flags().testFlag(Qt::ItemIsEnabled));
  EXPECT_TRUE(g2->GCheckListBox1->item(0)->flags().testFlag(Qt::ItemIsEnabled));
  // Unchecking port 1 leaves three of four, so the other rows open up again.
  g2->ClickPort(0);
  EXPECT_EQ(g2->range().rangeString(), "2..4");
  EXPECT_TRUE(g2->GCheckListBox1->item(6)->flags().testFlag(Qt::ItemIsEnabled));
}

TEST_F(PortGroups, AllMeansEveryPortUpTo256AndUncheckingItEmptiesTheGroup) {
  TFrame_prtGroupList l;
  l.showNoneAll = true;
  l.SetrangeListSt("3\r\n");
  TFrame_prtGroup* g = l.GetGroup(0);
  // Row 0 is None and row 1 is All. All covers ports 1..256, not just the rows that are listed.
  g->ClickNoneAll(1);
  EXPECT_TRUE(g->range().isMaxRange());
  EXPECT_EQ(g->range().Count(), 256);
  EXPECT_EQ(g->GEdit1->text(), "All");
  // A second click on All takes it away and leaves the group empty. None must then be checked, as
  // the two rows show the same state as the text.
  g->ClickNoneAll(1);
  EXPECT_TRUE(g->range().isEmpty());
  EXPECT_EQ(g->CheckListBox_NoneAll->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(g->GEdit1->text(), "None");
}

TEST_F(PortGroups, AGreyedPortAGroupHoldsStaysCheckedAndDisabled) {
  // With this protocol port 1 is greyed for redundancy. The group holds two ports of the four
  // allowed, so the disabled row cannot come from the check limit.
  doc().GetPrt(0)->SetProtocol(3);
  TIntegerRangeList l("1,2\r\n\r\n\r\n");
  act = [&](QDialog& d) {
    QListWidgetItem* p1 = list()->GetGroup(0)->GCheckListBox1->item(0);
    EXPECT_EQ(p1->checkState(), Qt::Checked);
    EXPECT_FALSE(p1->flags().testFlag(Qt::ItemIsEnabled));
    // The user cannot change the greyed row, so OK has to write port 1 back as it was.
    Press(d, "Button_OK");
  };
  EXPECT_TRUE(EditRedundantPortGroups(l));
  EXPECT_EQ(l.list(), "1,2\r\n\r\n\r\n");
}

}  // namespace
}  // namespace gw
