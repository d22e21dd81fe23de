// The formula editor: its table, colours and messages, and the window on a document.
#include <QLabel>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_formulaHelp.h"
#include "setup_formulaHelpLogic.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

TEST(FormulaHelpLogic, LineBreaksAreJoined) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"@1+\r\n@2", "@1+@2"}, {"@1+\r@2", "@1+@2"}, {"@1+\n@2", "@1+@2"}, {"@1\r\n\r\n+2", "@1+2"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(TFormulaHelpLogic::JoinLines(c.in), c.out) << c.in;
}

class FormulaHelp : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("VU6e");
    doc().initDefaults();
    doc().ResetArrays();
    Port* p = doc().AddPortsPS(nullptr, -1, 1);
    dev = doc().AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(p->id());
    dev->SetComment("Feeder 7");
    dev->SetInUse(true);
    doc().AddObjectsPS(dev, nullptr, -1, 1);
    obj = dev->ObjectList().Items(1);
    obj->SetobjectAddrUp(101);
    obj->SetComment("Breaker");
    doc().AddFormulasPS(nullptr, -1, 1);
    frm = static_cast<ObjektFrm*>(doc().GetFrmObj(doc().FormulaCount() - 1));
    frm->SetFormula("@101+2.5");
    doc().initConfChangedTest();
    doc().confChange(false);
  }
  Device* dev = nullptr;
  Objekt* obj = nullptr;
  ObjektFrm* frm = nullptr;
};

TEST_F(FormulaHelp, TableRowsForAddressesAndConstants) {
  TFormulaHelpLogic l;
  l.SetFormula(&doc(), "@101+@999*2.5");
  ASSERT_EQ(l.rows().size(), 3u);
  const auto& known = l.rows()[0].cells;
  EXPECT_EQ(known[0], "@101");
  EXPECT_EQ(known[1], "D1-2");
  EXPECT_EQ(known[2], "Feeder 7");
  EXPECT_EQ(known[3], "Breaker");
  EXPECT_EQ(l.rows()[1].cells, (std::array<std::string, 4>{"@999", "--", "", ""}));
  EXPECT_EQ(l.rows()[2].cells, (std::array<std::string, 4>{"2.5", "const", "", ""}));
  EXPECT_FALSE(l.rows()[0].redBorder);
  // The parser's message names the unknown address.
  EXPECT_NE(l.errTxt().find("@999"), std::string::npos) << l.errTxt();
  // @999 (positions 6..9) red, 2.5 blue.
  bool red = false, blue = false;
  for (const auto& s : l.spans()) {

    if (s.style == TFormulaHelpLogic::stRed && s.pos == 5 && s.len == 4) red = true;
    if (s.style == TFormulaHelpLogic::stBlue && s.pos == 10 && s.len == 3) blue = true;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(blue);
  // A click after "@99" makes @999 the active token and selects its row.
  l.ClickAt(8);
  EXPECT_EQ(l.active().token, "@999");
  EXPECT_EQ(l.ActiveRow(), 2);
  l.SelectRow(3);
  EXPECT_EQ(l.active().token, "2.5");
}

TEST_F(FormulaHelp, EmptyFormulaOneEmptyRowAndErrorsShown) {
  TFormulaHelpLogic l;
  l.SetFormula(&doc(), "");
  ASSERT_EQ(l.rows().size(), 1u);
  EXPECT_EQ(l.rows()[0].cells, (std::array<std::string, 4>{"", "", "", ""}));
  l.SetFormula(&doc(), "@101+2.5");
  EXPECT_TRUE(l.errTxt().empty()) << l.errTxt();
  l.SetFormula(&doc(), "@101+*");
  EXPECT_FALSE(l.errTxt().empty());
}

TEST_F(FormulaHelp, DeviceNotInUseHint) {
  dev->SetInUse(false);
  TFormulaHelpLogic l;
  l.SetFormula(&doc(), "@101");
  ASSERT_EQ(l.rows().size(), 1u);
  EXPECT_TRUE(l.rows()[0].redBorder);
  EXPECT_EQ(l.rows()[0].hint, l.rows()[0].cells[1] + ": Device not in use");
}

TEST_F(FormulaHelp, WindowOkWithoutEditKeepsTheDocument) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    auto& f = static_cast<TFormulaHelpForm&>(d);
    EXPECT_EQ(f.windowTitle(), "Formula Edit");
    EXPECT_EQ(f.objTable->rowCount(), 2);
    EXPECT_EQ(f.objTable->item(0, 2)->text(), "Feeder 7");
    EXPECT_EQ(f.objTable->item(1, 1)->text(), "const");
    d.resize(524, 322);
    EXPECT_FALSE(test::SaveScreenshot(d, "formula_edit").empty());
    d.accept();
  };
  EXPECT_FALSE(EditFormula(*frm));
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(FormulaHelp, EscapeAfterEditsKeepsTheFormula) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    auto& f = static_cast<TFormulaHelpForm&>(d);
    f.FormulaEdit->setPlainText("@101+\n7");
    f.FormulaEditKeyUp();
    d.reject();
  };
  EXPECT_FALSE(EditFormula(*frm));
  EXPECT_EQ(frm->Formula(), "@101+2.5");
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(FormulaHelp, TwoLinesComeBackAsOneAndMarkTheDocument) {
  act = [&](QDialog& d) {
    auto& f = static_cast<TFormulaHelpForm&>(d);
    f.FormulaEdit->setPlainText("@101+\n@999");
    f.FormulaEditKeyUp();
    EXPECT_EQ(f.objTable->item(1, 1)->text(), "--");
    EXPECT_EQ(f.objTable->rowCount(), 2);
    EXPECT_FALSE(test::SaveScreenshot(d, "formula_edit_unknown_address").empty());
    d.close();  // the close box takes the text
  };
  EXPECT_TRUE(EditFormula(*frm));
  EXPECT_EQ(frm->Formula(), "@101+@999");
  EXPECT_TRUE(doc().confChangedTest());
}

// OK without an edit gives back what the formula held, but for the line breaks it joins.
TEST_F(FormulaHelp, OkWithoutEditKeepsUnusualCharacters) {
  struct Case {
    const char* stored;
    const char* after;
  } cases[] = {
      {"@101+\xC2\xA0" "2.5", "@101+\xC2\xA0" "2.5"},  // no-break space
      {"@101+\t2.5", "@101+\t2.5"},
      {"@101+ \xE2\x80\xA8" "2.5", "@101+ 2.5"},  // a line separator is a line break
      {"@101+\xEF\xBB\xBF" "2.5", "@101+\xEF\xBB\xBF" "2.5"},
      {"@101+\r2.5", "@101+2.5"},
      {"@101+\r\n2.5", "@101+2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string text = c.stored;
    act = [](QDialog& d) { d.accept(); };
    const bool changed = EditFormulaText(text);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(changed, std::string(c.stored) != c.after);
  }
}

}  // namespace
}  // namespace gw
