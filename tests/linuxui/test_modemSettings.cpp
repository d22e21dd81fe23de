// The modem and SIM dialog: operator resolution, what OK writes and what it leaves.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "../dialogs/dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_modemSettings.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"

namespace gw {
namespace {

using test::DialogTest;

// A listed code selects its line, and an empty text, "abc" or "-5" selects "auto" at index 0.
// Another number is appended as a custom item and selected: "99999" becomes item 3 of now 4.
// "2480" is treated the same way, so codes are compared whole and not by their beginning.
TEST(ModemOperators, ACodeSelectsItsLineOrACustomItemOrAuto) {
  struct Case {
    const char* code;
    int selected;
    std::size_t items;  // after resolving
  };
  const Case cases[] = {
      {"", 0, 3}, {"24801", 1, 3}, {"24802", 2, 3}, {"99999", 3, 4}, {"abc", 0, 3}, {"2480", 3, 4}, {"-5", 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The list is built anew for each case because ResolveOperator may append to it. The comma
    // inside the quoted name checks that the code is still read correctly.
    std::vector<std::string> items{"auto", ",24801,\"Telia EE\"", ",24802,\"Elisa, EE\""};
    EXPECT_EQ(ResolveOperator(items, c.code), c.selected);
    ASSERT_EQ(items.size(), c.items);
    if (c.items == 4) {
      EXPECT_EQ(items.back(), std::string(",") + c.code + ",Custom");
    }
  }
  EXPECT_EQ(OperatorCodeOf(",24802,\"Elisa, EE\""), "24802");
  EXPECT_EQ(OperatorCodeOf("auto"), "");
}

TEST(ModemOperators, TheBuiltInListStartsWithAutoAndHoldsCodes) {
  const std::vector<std::string> items = OperatorItems();
  // Stops the test before items[0] is read from an empty list.
  ASSERT_GT(items.size(), 10u);
  EXPECT_EQ(items[0], "auto");
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string code = OperatorCodeOf(items[i]);
    // The length is tested as well, because an empty code contains no wrong character and would
    // pass the search alone.
    EXPECT_TRUE(code.size() >= 5 && code.find_first_not_of("0123456789") == std::string::npos) << items[i];
  }
}

class ModemDialog : public DialogTest {
 protected:
  // Sets up the product and both SIMs from the defaults. Tests that loop over cases call it in
  // each round, so that no round sees what the one before stored.
  void open(const char* code) {
    doc().product()->SetCode(code);
    doc().LinuxConf().loadDefaults();
    doc().GeneralConf->GPRSModem_enabled = true;
    // The dialog test for OK reads this value back to see that the dialog leaves it as it was.
    doc().GeneralConf->GPRSModem_upAddr = 7;
    TLinuxConf_ChatFile& s1 = *doc().LinuxConf().chatfiles(0);
    s1.apn = "internet";
    s1.operatorcode = "24801";
    TLinuxConf_ChatFile& s2 = *doc().LinuxConf().chatfiles(1);
    s2.apn = "web";
    s2.operatorcode = "12345";  // not in the list: shown as its own item
    doc().LinuxConf().fromChatFiles();
    // The firewall script as the model writes it (a fresh default is not; OK writes it).
    doc().LinuxConf().toIPtablesFile();
    // Marked beforehand, so that the snapshots compare contents; the dialog's own mark is
    // the change test flag.
    doc().confChange(true);
    // The flag is reset last, so that it reports what happens in the dialog and not this
    // preparation.
    doc().initConfChangedTest();
  }
  TForm_QBM_Modem_Settings* form() { return GetForm_QBM_Modem_Settings(); }
  TFrame_SIM_Modem_Settings* sim(int i) {
    return i == 0 ? form()->Frame_Modem_settings21->Frame_SIM_Modem_Settings1
                  : form()->Frame_Modem_settings21->Frame_SIM_Modem_Settings2;
  }
  // The button is found by its object name, and the dialog must contain one of that name.
  void press(QDialog& d, const char* b) { QTest::mouseClick(d.findChild<QPushButton*>(b), Qt::LeftButton); }
  const TLinuxConf_ChatFile& model(int i) { return *doc().LinuxConf().chatfiles(i); }
};

TEST_F(ModemDialog, OKWithoutAnEditLeavesTheConfigurationUnchanged) {
  // Normalisation: the firewall script is written as the model gives it beforehand (open()).
  open("QBM-C");
  const std::string before = test::Snapshot(doc());
  doc().initConfChangedTest();  // the snapshot's save sets it
  act = [&](QDialog& d) {
    // The code 12345 is in no line of the list, so it appears as an item of its own and OK can
    // store it again unchanged.
    EXPECT_EQ(sim(1)->ComboBox_Operator->currentText(), ",12345,Custom");
    EXPECT_EQ(sim(0)->Edit_SIM_PIN->echoMode(), QLineEdit::Password);
    test::SaveScreenshot(d, "TForm_QBM_Modem_Settings");
    press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  // OK sets the change flag even without an edit, although the contents stay equal.
  EXPECT_TRUE(doc().confChangedTest());
  EXPECT_EQ(test::Snapshot(doc()), before);
  EXPECT_EQ(doc().GeneralConf->GPRSModem_upAddr, 7);
}

// Edits a text, an operator and the modem switch, so that each kind of field is shown to reach the
// model only through OK.
TEST_F(ModemDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  open("QBM-C");
  const std::string before = test::Snapshot(doc());
  doc().initConfChangedTest();  // the snapshot's save sets it
  act = [&](QDialog& d) {
    sim(0)->Edit_SIM_APN->setText("other");
    sim(1)->ComboBox_Operator->setEditText("24802");
    form()->Frame_Modem_settings21->CheckBox_GPRSModem_enable->click();
    press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  EXPECT_FALSE(doc().confChangedTest());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// What the user types into the operator box goes through the same resolution as a stored code: a
// listed or unlisted number is kept, and "abc" ends as "auto", which is stored as an empty code.
TEST_F(ModemDialog, TypedOperatorTextsAreResolvedAsCodes) {
  const std::pair<const char*, const char*> cases[] = {{"24801", "24801"}, {"99999", "99999"}, {"abc", ""}};
  for (const auto& [typed, stored] : cases) {
    SCOPED_TRACE(typed);
    open("QBM-C");
    act = [&](QDialog& d) {
      // The blanks around the name must be gone in the model, as the check below expects
      // "apn.example".
      sim(0)->Edit_SIM_APN->setText("  apn.example  ");
      sim(0)->Edit_SIM_PIN->setText("1234");
      sim(0)->ComboBox_Operator->setEditText(typed);
      press(d, "Button_OK");
    };
    EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
    EXPECT_EQ(model(0).operatorcode, stored);
    EXPECT_EQ(model(0).apn, "apn.example");
    EXPECT_EQ(model(0).pin, "1234");
    EXPECT_TRUE(doc().confChangedTest());
    // The APN has to arrive in the chat script too, not just in the model's field.
    EXPECT_NE(doc().LinuxConf().file_sim1_chat->content().find("apn.example"), std::string::npos);
  }
}

// Switching off always clears the enabled flag. The answer decides only about the APNs: No keeps
// them and the chat script, Yes empties both.
TEST_F(ModemDialog, SwitchingTheModemOffClearsTheAPNsOnlyWhenTheUserSaysSo) {
  for (const TMsgButton answer : {mbNo, mbYes}) {
    SCOPED_TRACE(answer == mbYes ? "yes" : "no");
    open("QBM-C");
    // The list of questions asked would otherwise still hold the one from the first round, and the
    // count of one below would fail.
    answers.clear();
    answers.Answer(answer);
    act = [&](QDialog& d) {
      form()->Frame_Modem_settings21->CheckBox_GPRSModem_enable->click();
      // Both SIM frames are disabled by the click itself, before OK is pressed.
      EXPECT_FALSE(sim(0)->isEnabled());
      EXPECT_FALSE(sim(1)->isEnabled());
      press(d, "Button_OK");
    };
    EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
    ASSERT_EQ(answers.asked().size(), 1u);
    // No is the default, so confirming without reading does not delete the APNs.
    EXPECT_EQ(answers.asked()[0].defaultButton, mbNo);
    EXPECT_FALSE(doc().GeneralConf->GPRSModem_enabled);
    EXPECT_EQ(model(0).apn, answer == mbYes ? "" : "internet");
    EXPECT_EQ(model(1).apn, answer == mbYes ? "" : "web");
    EXPECT_EQ(doc().LinuxConf().file_sim1_chat->data().empty(), answer == mbYes);
  }
}

// The modem is enabled in both cases, so the difference in the second SIM comes from the device
// code alone.
TEST_F(ModemDialog, TheSecondSIMStaysDisabledOnTheStreetLightController) {
  const std::pair<const char*, bool> cases[] = {{"QBM-C", true}, {"HLK-LB-R4-HH", false}};
  for (const auto& [code, sim2] : cases) {
    SCOPED_TRACE(code);
    open(code);
    act = [&](QDialog& d) {
      EXPECT_TRUE(sim(0)->isEnabled());
      EXPECT_EQ(sim(1)->isEnabled(), sim2);
      press(d, "Button_Cancel");
    };
    ShowModal(*form());
  }
}

// A blank APN is marked but does not stop OK. It is stored as empty, and an empty APN means an
// empty chat script for that SIM, while the other SIM keeps its own.
TEST_F(ModemDialog, ABlankAPNShowsInvalidAndEmptiesThatSIMsFiles) {
  open("QBM-C");
  act = [&](QDialog& d) {
    sim(0)->Edit_SIM_APN->setText("   ");
    EXPECT_EQ(Tag(sim(0)->Edit_SIM_APN), -1);
    press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(model(0).apn, "");
  EXPECT_TRUE(doc().LinuxConf().file_sim1_chat->data().empty());
  EXPECT_FALSE(doc().LinuxConf().file_sim2_chat->data().empty());
}

// Here OK is refused, unlike with a blank APN: the double quote cannot be written into the chat
// script, so one error is shown and nothing is stored.
TEST_F(ModemDialog, AValueTheChatScriptCannotHoldIsRefusedAndTheDialogStays) {
  open("QBM-C");
  const std::string before = test::Snapshot(doc());
  doc().initConfChangedTest();  // the snapshot's save sets it
  act = [&](QDialog& d) {
    sim(0)->Edit_SIM_APN->setText("a\"b");
    press(d, "Button_OK");
    EXPECT_TRUE(d.isVisible());
    // The dialog is still open after the refusal, so Cancel has to end it before ShowModal can
    // return.
    press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Error");
  EXPECT_EQ(test::Snapshot(doc()), before);
}

}  // namespace
}  // namespace gw
