// The SNMP dialog: its rules, the trap-sink grid and what OK and Cancel store.
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <algorithm>

#include "setup_LinuxConf_SNMP.h"
#include "setup_SNMP_Form.h"
#include "setup_validColour.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

// Covers the rules the dialog uses for its manager field and sink grid, without opening the
// dialog.
TEST(SNMPRules, ManagersTrapSinksAndCellColours) {
  // Managers are parted by commas only. A semicolon or a comma with nothing behind it makes the
  // text invalid, but a wholly empty text is valid.
  const struct {
    const char* text;
    bool valid;
  } managers[] = {{"", true}, {"192.0.2.0/24,10.0.0.5", true}, {"192.0.2.0/24;10.0.0.5", false},
                  {"10.0.0.5,", false}, {"host", false}};
  for (const auto& m : managers) EXPECT_EQ(SNMPManagersValid(m.text), m.valid) << m.text;

  // A sink line must give exactly two words. Quotes hold a word together, so "my community" counts
  // as one, while a lone address or three bare words are refused.
  const struct {
    const char* line;
    bool two;
    const char* ip;
    const char* community;
  } sinks[] = {{"\"192.0.2.1\" \"public\"", true, "192.0.2.1", "public"},
               {"192.0.2.1 public", true, "192.0.2.1", "public"},
               {"\"192.0.2.1\"", false, "", ""},
               {"\"192.0.2.1\" \"my community\"", true, "192.0.2.1", "my community"},
               {"a b c", false, "", ""}};
  for (const auto& s : sinks) {
    std::string ip, community;
    EXPECT_EQ(SplitTrapSink(s.line, ip, community), s.two) << s.line;
    // The outputs are compared only after a successful split; the empty strings in the failing
    // rows say nothing about what is left in ip and community.
    if (s.two) {
      EXPECT_EQ(ip, s.ip);
      EXPECT_EQ(community, s.community);
    }
  }
  // The line is written with quotes around both parts, even where neither has a blank, and the
  // first row above shows that it splits back into the same two values.
  EXPECT_EQ(TrapSinkLine("192.0.2.1", "public"), "\"192.0.2.1\" \"public\"");

  const struct {
    const char* ip;
    const char* community;
    bool ipValid, communityValid;
  } cells[] = {{"", "", true, true},
               {"192.0.2.1", "", true, false},
               {"", "public", false, true},
               {"192.0.2", "  ", false, false},
               {"192.0.2.1", "public", true, true}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::string(c.ip) + "|" + c.community);
    // The first argument picks the cell that is judged: true for the address, false for the
    // community.
    EXPECT_EQ(TrapSinkCellValid(true, c.ip, c.community), c.ipValid);
    EXPECT_EQ(TrapSinkCellValid(false, c.ip, c.community), c.communityValid);
  }
}

class SNMPForm : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("HLK-CL-S4-N");
    TLinuxConf_SNMP& s = *lc().snmp();
    s.enabled = true;
    s.AgentInterface = "eth0";
    s.SetManagerNetblocksSt("192.0.2.0/24");
    s.SystemLocation = "Substation 4";
    s.SystemContact = "ops@example.org";
    s.Community = "public";
    s.TrapSinks = {"\"192.0.2.9\" \"traps\""};
    // The fields are written to the SNMP files first and the firewall file is made after them, so
    // record and files agree before a test takes its snapshot.
    s.toFile();
    lc().toIPtablesFile();
  }
  TFormSNMP* form() { return GetFormSNMP(); }
  TFrame_SNMP* fr() { return form()->Frame_SNMP1; }
  QTableWidget* grid() { return fr()->AdvStringGrid_TrapSinks; }
};

TEST_F(SNMPForm, OkWithoutEditLeavesTheConfigurationUnchanged) {
  const std::string before = MarkedSnapshot();  // normalisation: OK marks the document changed
  // Clears the changed mark again before the dialog opens; the snapshot already holds the state
  // expected after OK.
  doc().confSaved();
  act = [&](QDialog& d) {
    EXPECT_TRUE(fr()->CheckBoxEnable->isChecked());
    EXPECT_EQ(fr()->Edit_Community->text(), "public");
    // One loaded sink plus one free row for typing the next. The free row has no number yet.
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(CellOf(grid(), 0, 0), "1.");
    EXPECT_EQ(CellOf(grid(), 0, 1), "X");
    EXPECT_EQ(CellOf(grid(), 1, 0), "");
    Shot(d, "snmp");
    Press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// Communities are passwords: the agent's and the trap sinks' are shown and typed masked,
// and stored as they are.
TEST_F(SNMPForm, CommunitiesAreMaskedAndStoredInTheClear) {
  act = [&](QDialog& d) {
    EXPECT_EQ(fr()->Edit_Community->echoMode(), QLineEdit::Password);
    QAbstractItemDelegate* com = grid()->itemDelegateForColumn(3);
    auto* shown = qobject_cast<QStyledItemDelegate*>(com);
    ASSERT_NE(shown, nullptr);
    // "traps" has five letters and is shown as five dots. The item itself still holds the plain
    // text, which is what gets stored.
    EXPECT_EQ(shown->displayText(grid()->item(0, 3)->text(), QLocale()), QString(5, QChar(0x25CF)));
    // The address next to it stays readable.
    auto* ip = qobject_cast<QStyledItemDelegate*>(grid()->itemDelegateForIndex(grid()->model()->index(0, 2)));
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(ip->displayText(grid()->item(0, 2)->text(), QLocale()), "192.0.2.9");
    grid()->setCurrentCell(0, 3);
    grid()->editItem(grid()->item(0, 3));
    // The view creates the cell's editor as a child of its viewport, so it can be found there once
    // editItem has opened it.
    auto* editor = grid()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    editor->setText("other");
    Shot(d, "snmp_sink_typed");
    // These signals stand in for the user leaving the cell. commitData has to come first: it makes
    // the view copy the text into the grid, and closeEditor then takes the editor away.
    emit com->commitData(editor);
    emit com->closeEditor(editor);
    Press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(lc().snmp()->TrapSinks, (TStrings{"\"192.0.2.9\" \"other\""}));
}

// Touches a text field, the sink grid and the check box, so that an edit stored before OK would
// show in the snapshot whichever of them it came from.
TEST_F(SNMPForm, CancelAfterEditsLeavesItUnchanged) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    fr()->Edit_Community->setText("other");
    TypeCell(grid(), 1, 2, "192.0.2.10");
    fr()->CheckBoxEnable->click();
    Press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(SNMPForm, EditsAndSinksAreStoredAndIncompleteSinksDropped) {
  act = [&](QDialog& d) {
    fr()->Edit_SystemLocation->setText("Yard");
    fr()->Edit_ManagementIP1->setText("192.0.2.0/24;10.0.0.5");
    // A tag of -1 marks the text as invalid. Unlike a community with a blank in it, such a manager
    // list does not hold OK back.
    EXPECT_EQ(Tag(fr()->Edit_ManagementIP1), -1);  // coloured, still stored
    // Sinks up to five: the fifth row is the last one, without number.
    for (int r = 1; r < 5; ++r) {
      TypeCell(grid(), r, 2, ("192.0.2." + std::to_string(20 + r)).c_str());
      TypeCell(grid(), r, 3, r == 2 ? "" : "c");
    }
    // The grid began with two rows and has grown while typing, but filling the fifth row adds no
    // sixth.
    EXPECT_EQ(grid()->rowCount(), 5);
    EXPECT_EQ(CellOf(grid(), 4, 0), "");
    EXPECT_EQ(grid()->item(2, 3)->background().color(), kInvalidColour);
    Press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  const TLinuxConf_SNMP& s = *lc().snmp();
  EXPECT_EQ(s.SystemLocation, "Yard");
  EXPECT_EQ(s.ManagerNetblocksSt(), "192.0.2.0/24;10.0.0.5");
  EXPECT_EQ(s.TrapSinks, (TStrings{"\"192.0.2.9\" \"traps\"", "\"192.0.2.21\" \"c\"", "\"192.0.2.23\" \"c\"",
                                   "\"192.0.2.24\" \"c\""}));
  EXPECT_TRUE(doc().confChanged());
  EXPECT_NE(lc().snmp()->file_snmpd_conf->content().find("syslocation Yard"), std::string::npos);
}

TEST_F(SNMPForm, UncheckedDisablesTheControlsCommentsTheFilesOutAndKeepsTheFields) {
  act = [&](QDialog& d) {
    fr()->CheckBoxEnable->click();
    for (QWidget* w : std::initializer_list<QWidget*>{fr()->ComboBox_Interface1, fr()->Edit_ManagementIP1,
                                                      fr()->Edit_Community, grid()})
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Code can still set the text of a disabled field. OK must not take it over while SNMP is off,
    // so the community stays "public" below.
    fr()->Edit_Community->setText("ignored");
    Shot(d, "snmp_off");
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  const TLinuxConf_SNMP& s = *lc().snmp();
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.Community, "public");
  // Switched off, both files may hold nothing but empty lines and comments.
  for (const TLinuxConfFile* f : {lc().snmp()->file_snmpd_conf, lc().snmp()->file_snmpd})
    for (const std::string& l : f->data()) EXPECT_TRUE(l.empty() || l[0] == '#') << l;
}

// The keyword counts only as the first word of a line, in any case and after leading blanks. A
// commented line or the same word as a value does not count. Removal works on the list in place,
// takes the rwcommunity6 form too and keeps the other lines in order.
TEST(SNMPRules, WriteCommunityLines) {
  EXPECT_TRUE(SNMPConfHasWriteCommunity({"rocommunity a", "  RWCommunity b 10.0.0.0/8"}));
  EXPECT_FALSE(SNMPConfHasWriteCommunity({"rocommunity a", "#rwcommunity b", "syslocation rwcommunity"}));
  TStrings l{"rocommunity a", "rwcommunity a", "rwcommunity6 a", "disk /"};
  RemoveWriteCommunity(l);
  EXPECT_EQ(l, (TStrings{"rocommunity a", "disk /"}));
}

TEST_F(SNMPForm, TheCommunityGetsWriteAccessOnlyWhereTheFileGaveIt) {
  struct Case {
    TStrings conf;
    bool rw;
  };
  const Case cases[] = {
      {{"# nothing yet"}, false},
      {{"rocommunity public"}, false},
      {{"rocommunity public", "rwcommunity public 10.0.0.0/8"}, true},
  };
  for (const Case& c : cases) {
    // The last line tells the cases apart, since the second and third begin with the same one.
    SCOPED_TRACE(c.conf.back());
    lc().snmp()->file_snmpd_conf->Setdata(c.conf);
    lc().snmp()->file_snmpd->Setdata({"SNMPDRUN=yes"});
    act = [&](QDialog& d) {
      // Ticking first gives a known start, so the two clicks switch off and on again and end
      // ticked, whatever state the dialog opened in.
      fr()->CheckBoxEnable->setChecked(true);
      fr()->CheckBoxEnable->click();
      fr()->CheckBoxEnable->click();
      // Set after the clicks, so that whatever switching puts into the fields, these values are
      // the ones OK stores. The manager list is filled because OK reports an empty one.
      fr()->Edit_Community->setText("public");
      fr()->Edit_ManagementIP1->setText("192.0.2.0/24");
      Press(d, "Button_OK");
    };
    ASSERT_EQ(ShowModal(*form()), QDialog::Accepted);
    const TStrings& out = lc().snmp()->file_snmpd_conf->data();
    EXPECT_NE(std::find(out.begin(), out.end(), "rocommunity public"), out.end());
    // The read-only line is written in each case, but a write community must be there only if the
    // file had one before: the dialog neither grants write access nor takes it away.
    EXPECT_EQ(SNMPConfHasWriteCommunity(out), c.rw);
  }
}

// This is a notice, not a refusal: one message appears and OK still goes through.
TEST_F(SNMPForm, AnEmptyManagerListIsReported) {
  act = [&](QDialog& d) {
    fr()->Edit_ManagementIP1->clear();
    Press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_NE(answers.asked()[0].text.find("Manager IPs/subnets"), std::string::npos);
}

TEST_F(SNMPForm, AValueTheFileCannotHoldIsRefusedWithTheReason) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    // snmpd parts a line at blanks, so the second word would be read as the source address and not
    // as part of the community.
    fr()->Edit_Community->setText("two words");
    Press(d, "Button_OK");
    // The refusal leaves the dialog open, so Cancel is needed for ShowModal to return.
    EXPECT_TRUE(d.isVisible());
    Press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Error");
  EXPECT_EQ(test::Snapshot(doc()), before);
  EXPECT_EQ(lc().snmp()->Community, "public");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(SNMPForm, OpeningTheInterfaceListRefillsItFromTheDocumentAndKeepsTheText) {
  TStrings names;
  doc().getIfnameListStl(names);
  // The first name is read below, which needs a list that is not empty.
  ASSERT_FALSE(names.empty());
  act = [&](QDialog& d) {
    QComboBox* c = fr()->ComboBox_Interface1;
    // Emptied first, so the entries counted afterwards can only come from opening the list. "br7"
    // is then set as a text that no entry provides.
    c->clear();
    c->setCurrentText("br7");
    c->showPopup();
    c->hidePopup();
    // The count equals the document's names exactly: nothing is added twice, and the typed text
    // does not become an entry.
    EXPECT_EQ(c->count(), static_cast<int>(names.size()));
    EXPECT_EQ(c->itemText(0).toStdString(), names[0]);
    EXPECT_EQ(c->currentText(), "br7");
    Press(d, "Button_Cancel");
  };
  ShowModal(*form());
}

}  // namespace
}  // namespace gw
