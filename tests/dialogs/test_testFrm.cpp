// The formula converters compared in the developer window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>

#include "gw_qt_test_support.h"
#include "setup_forms.h"
#include "setup_testFrm.h"
#include "setup_testFrm_logic.h"

namespace gw {
namespace {

// Feeds formulas to four converters and compares their texts and fingerprints, first through
// TTestFrmLogic alone and then through the window that shows them. readInvalidList sets which
// addresses are refused, and UpdateData then fills frm and md5 at 1 to 4, the same numbers as the
// grid rows. This text is itself read as such a list: among its words are the entries @4,
// @5-as-AO, py1 and [L].
const char* kInitialInvalid = "Delimited list of invalid addresses like @4, @5-as-AO or Python function like py1 [L]";

TEST(TestFrmLogic, InitialTextsParseInEveryRow) {
  TTestFrmLogic l;
  l.readInvalidList(kInitialInvalid);
  l.UpdateData("@1+@2+@3");
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(l.frm[i].find("@1"), std::string::npos) << l.frm[i];
    EXPECT_NE(l.frm[i].find("@3"), std::string::npos) << l.frm[i];
    EXPECT_EQ(l.md5[i].size(), 32u);
  }
}

TEST(TestFrmLogic, InvalidAddressesShowTheConvertersErrors) {
  TTestFrmLogic l;
  l.readInvalidList(kInitialInvalid);
  l.UpdateData("@1+@4");
  // Row 1 shows the error as its text, while rows 2 and 4 just lack the converted formula.
  EXPECT_NE(l.frm[1].find("No Such Object Address @4"), std::string::npos) << l.frm[1];
  EXPECT_EQ(l.frm[2].find("@1"), std::string::npos) << l.frm[2];
  EXPECT_EQ(l.frm[4].find("@1"), std::string::npos) << l.frm[4];
  EXPECT_NE(l.md5[1], l.md5[3]);
}

TEST(TestFrmLogic, InvalidListRules) {
  TTestFrmLogic l;
  l.readInvalidList("@4, @5-as-AO;py1 [L]");
  // Entries match as a whole, so "@5" is not held although "@5-as-AO" is. The empty entry counts
  // as held.
  const std::pair<const char*, bool> held[] = {{"@4", true},  {"@5-as-AO", true}, {"py1", true},
                                               {"[L]", true}, {"", true},         {"@5", false}};
  for (const auto& [e, h] : held) EXPECT_EQ(l.Holds(e), h) << e;
  EXPECT_EQ(l.stripRuleMarker("[L]@1+@2"), "@1+@2");
  EXPECT_EQ(l.stripRuleMarker("[C]@1+@2"), "[C]@1+@2");
  // The star covers every marker, but one without its closing bracket stays in the formula.
  l.readInvalidList("[*]");
  EXPECT_EQ(l.stripRuleMarker("[C]@1"), "@1");
  EXPECT_EQ(l.stripRuleMarker("[C"), "[C");
  l.readInvalidList("x");
  EXPECT_EQ(l.stripRuleMarker("[L]@1"), "[L]@1");
}

TEST(TestFrmLogic, LegacyCheckRefusesDoAndAoUse) {
  TTestFrmLogic l;
  l.readInvalidList("@5-as-AO @6-as-DO");
  l.UpdateData("@5+1");
  EXPECT_NE(l.frm[1].find("Object @5 can not be AO"), std::string::npos) << l.frm[1];
  l.UpdateData("@6+1");
  EXPECT_NE(l.frm[1].find("Object @6 can not be DO"), std::string::npos) << l.frm[1];
}

TEST(TestFrmLogic, EmptyFormulaGivesEachConvertersAnswer) {
  TTestFrmLogic l;
  l.readInvalidList("");
  l.UpdateData("");
  EXPECT_EQ(l.frm[3], "Fail");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(l.md5[i].size(), 32u);
}

TEST(TestFrmLogic, FingerprintBars) {
  int k = 0;
  // Six hex digits make one bar of red, green and blue; 32 digits give five bars and the last two
  // are left over.
  const auto bars = MD5Bars("ff0000" "00ff00" "0000ff" "102030" "a0b0c0" "ab", k);
  ASSERT_EQ(k, 5);
  EXPECT_EQ(bars[0].r, 255);
  EXPECT_EQ(bars[1].g, 255);
  EXPECT_EQ(bars[2].b, 255);
  EXPECT_EQ(bars[3].g, 0x20);
  EXPECT_EQ(bars[4].b, 0xc0);
  // Fewer than six digits make no bar.
  MD5Bars("abcde", k);
  EXPECT_EQ(k, 0);
}

TEST(TestFrmWindow, ShowsTheFourRowsAndFollowsEdits) {
  // Qt needs its application object before the first widget is created.
  test::QtApp();
  TTestFrm* f = GetTestFrm();
  f->show();
  EXPECT_EQ(f->windowTitle().toStdString(), "Test Formula Parsing");
  EXPECT_EQ(f->grid1->item(1, 0)->text().toStdString(), "Old BIN");
  EXPECT_EQ(f->grid1->item(4, 0)->text().toStdString(), "New XML");
  // The grid shows just the first four digits of each fingerprint.
  EXPECT_EQ(f->grid1->item(1, 1)->text().toStdString(), f->logic.md5[1].substr(0, 4));
  test::SaveScreenshot(*f, "test_formula_parsing");
  // Setting the text is enough to convert again; no button or further call is needed.
  f->Edit_frm->setText("@1+@4");
  EXPECT_NE(f->grid1->item(1, 2)->text().toStdString().find("No Such Object Address @4"), std::string::npos);
  // With an empty list @4 is a valid address again, so the error disappears.
  f->Edit_invalid->setText("");
  EXPECT_EQ(f->grid1->item(1, 2)->text().toStdString().find("No Such"), std::string::npos);
  DestroyForms();
}

}  // namespace
}  // namespace gw
