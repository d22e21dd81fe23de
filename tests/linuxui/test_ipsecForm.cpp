// The IPsec tunnel editor and dialog: choice lists per layout, checks, tabs, OK and Cancel.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "dialogs_fixture.h"
#include "setup_IPsec_Form.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_ipsecPage.h"
#include "setup_validColour.h"

namespace gw {
namespace {

// Checks the IPsec editor from its rules up to the dialog. The ipsecpage functions decide what is
// valid and what is offered; the editor frame uses such rules for its lists, tags and grid
// colours; the dialog holds one editor per tunnel in tabs and changes the configuration on OK.
// Editor tests load a TLinuxConf_IPsecSS_Item and read it back. Dialog tests build tunnels,
// generate the files, set act to what the user does while the dialog is open, then call open() and
// compare the model or a snapshot.
TEST(IpsecPage, KeyLivesKeysAndNames) {
  struct Life {
    // A key life is digits with at most one lower-case unit of s, m, h or d. Combined forms such
    // as 1h30m are refused.
    const char* text;
    bool valid;
  } lives[] = {{"3600s", true}, {"60m", true}, {"12h", true}, {"1d", true}, {"3600", true},
               {"12H", false},  {"1h30m", false}, {"h", false},  {"", false}};
  for (const Life& l : lives) EXPECT_EQ(ipsecpage::IsTimeValue(l.text), l.valid) << l.text;
  // A bare number counts as seconds and is shown with its unit; a text that already has a unit is
  // left alone.
  EXPECT_EQ(ipsecpage::KeylifeShown("3600"), "3600s");
  EXPECT_EQ(ipsecpage::KeylifeShown("12h"), "12h");
  // A key needs 1 to 256 characters; both sides of the upper limit are checked.
  EXPECT_TRUE(ipsecpage::PskValid(std::string(256, 'k')));
  EXPECT_FALSE(ipsecpage::PskValid(std::string(257, 'k')));
  EXPECT_FALSE(ipsecpage::PskValid(""));
  EXPECT_EQ(ipsecpage::PskNote("0x1234abCD"), "PSK is hexadecimal encoded.");
  // The prefix is recognised in either case, but it is not enough: "0xZZ" holds no hexadecimal
  // digits and gets no note.
  EXPECT_EQ(ipsecpage::PskNote("0XFF"), "PSK is hexadecimal encoded.");
  EXPECT_EQ(ipsecpage::PskNote("0sYWJj"), "PSK is base64 encoded.");
  EXPECT_EQ(ipsecpage::PskNote("0xZZ"), "");
  EXPECT_EQ(ipsecpage::PskNote("plain"), "");
  EXPECT_TRUE(ipsecpage::PeerValid("198.51.100.1"));
  EXPECT_FALSE(ipsecpage::PeerValid("peer.example.org"));
  // The peer must be a numeric address: host names are refused, and so is an octet with a leading
  // zero.
  EXPECT_FALSE(ipsecpage::PeerValid("010.1.1.1"));
  EXPECT_EQ(ipsecpage::TypeDisplayName("RACOON"), "Racoon");
  EXPECT_EQ(ipsecpage::TypeDisplayName("vici"), "VICI");
  // The type is matched without regard to case, and an unknown one is returned as it was given.
  EXPECT_EQ(ipsecpage::TypeDisplayName("cli"), "cli");
  EXPECT_EQ(ipsecpage::TypeInfo("racoon"), "IPsec-Tools, IKEv1");
  EXPECT_EQ(ipsecpage::TypeInfo("stroke"), "strongSwan, IKEv1/IKEv2");
}

// The flag selects the layout: true is racoon, false is strongSwan. The lists differ in length and
// content, so a stored choice may be missing after a switch, which is what EncryptionFallback
// deals with.
TEST(IpsecPage, ChoiceListsPerLayout) {
  auto captions = [](const std::vector<ipsecpage::TChoice>& l) {
    std::vector<std::string> out;
    for (const auto& c : l) out.push_back(c.caption);
    return out;
  };
  EXPECT_EQ(captions(ipsecpage::EncryptionChoices(true)),
            (std::vector<std::string>{"DES", "3DES", "Blowfish", "AES 128", "AES 256"}));
  EXPECT_EQ(ipsecpage::EncryptionChoices(false).size(), 16u);
  EXPECT_EQ(captions(ipsecpage::EncryptionChoices(false)).front(), "3DES");
  EXPECT_EQ(captions(ipsecpage::Integrity1Choices(false)).back(), "AES-XCBC");
  EXPECT_EQ(ipsecpage::Integrity1Choices(true).size(), 5u);
  EXPECT_EQ(captions(ipsecpage::Integrity2Choices(true)),
            (std::vector<std::string>{"DES", "3DES", "HMAC MD5", "HMAC SHA1", "HMAC SHA256 96bit", "HMAC SHA384",
                                      "HMAC SHA512"}));
  EXPECT_EQ(ipsecpage::DHChoices(true).size(), 6u);
  EXPECT_EQ(ipsecpage::DHChoices(false).size(), 18u);
  // Maps a cipher to its nearest relative in the other layout: Blowfish256 becomes plain Blowfish
  // for racoon, and Blowfish becomes Blowfish128 for strongSwan. DES has no relative there, and -1
  // tells the caller to choose a default.
  EXPECT_EQ(ipsecpage::EncryptionFallback(ipse_Blowfish256, true), ipse_Blowfish);
  EXPECT_EQ(ipsecpage::EncryptionFallback(ipse_Blowfish, false), ipse_Blowfish128);
  EXPECT_EQ(ipsecpage::EncryptionFallback(ipse_DES, false), -1);
}

TEST(IpsecPage, NetworkGridCellsAndLocalChoices) {
  // The inputs are the names already entered in the grid's rows and the name in the cell being
  // edited. A name unknown to the configuration, like wan9, is still offered to its own cell, so
  // that opening the editor does not lose it.
  const struct {
    std::vector<std::string> entered;
    std::string own;
    std::vector<std::string> offered;
  } choices[] = {
      {{"", ""}, "", {"eth0", "eth1", "br0"}},
      // Names in other rows are gone; the cell's own name comes back at the end.
      {{"eth0", "eth1", ""}, "eth1", {"br0", "eth1"}},
      {{"eth0", "wan9"}, "wan9", {"eth1", "br0", "wan9"}},
      {{"eth0", "eth1", "br0"}, "", {}},
  };
  for (const auto& c : choices)
    EXPECT_EQ(ipsecpage::LocalChoices({"eth0", "eth1", "br0"}, c.entered, c.own), c.offered) << c.own;
  const struct {
    const char* text;
    bool entryRow, local, remote;
  } cells[] = {
      {"", false, false, true},          {"", true, true, true},
      {"  ", false, false, false},       {"eth0", false, true, false},
      {"10.20.0.0/16", false, true, true}, {"10.20.0.1/16", false, true, false},
      {"10.20.0.0/16,192.168.4.0/24", false, true, true},
      {"10.20.0.0", false, true, false},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(ipsecpage::LocalCellValid(c.text, c.entryRow), c.local) << '"' << c.text << '"';
    EXPECT_EQ(ipsecpage::RemoteCellValid(c.text), c.remote) << '"' << c.text << '"';
  }
}

// Creates the application object before each test body, because the tests build their frames on
// the stack straight away.
class IpsecEditor : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
};

TEST_F(IpsecEditor, NewFrameShowsTheNewConnectionsDefaults) {
  TFrame_IPsecSS f;
  EXPECT_EQ(f.ComboBox_Encryption1->currentText(), "AES 256");
  EXPECT_EQ(f.ComboBox_Integrity1->currentText(), "SHA2 256");
  EXPECT_EQ(f.ComboBox_DHGroup1->currentText(), "14 (modp2048)");
  EXPECT_EQ(f.ComboBox_Encryption2->currentText(), "AES 256");
  EXPECT_EQ(f.ComboBox_Integrity2->currentText(), "HMAC SHA384");
  EXPECT_EQ(f.Edit_Extra1->text(), "default");
  EXPECT_EQ(f.Edit_Keylife1->text(), "12h");
  EXPECT_EQ(f.Edit_Keylife2->text(), "1h");
  EXPECT_FALSE(TagValid(f.Edit_PreSharedKey));
  EXPECT_EQ(f.Edit_PreSharedKey->echoMode(), QLineEdit::Password);
  // The defaults alone are not a complete tunnel; the empty pre-shared key is already enough to
  // fail the check.
  EXPECT_FALSE(f.isDataValid());
}

TEST_F(IpsecEditor, LayoutSwitchKeepsOrReplacesTheEncryption) {
  TFrame_IPsecSS f;
  TLinuxConf_IPsecSS_Item item;
  // The two phases start with ciphers that exist in one layout each: Blowfish256 in strongSwan's
  // list, DES in racoon's.
  item.ph1P.SetEncryption(ipse_Blowfish256);
  item.ph2P.SetEncryption(ipse_DES);
  f.SetIpsec(item);
  EXPECT_EQ(f.ComboBox_Encryption1->currentText(), "Blowfish256");
  // DES is missing from the strongSwan list: the new connection's choice, not DES.
  EXPECT_EQ(f.ComboBox_Encryption2->currentText(), "AES 256");
  f.SetisRacoon(true);
  EXPECT_EQ(f.ComboBox_Encryption1->currentText(), "Blowfish");
  // AES-XCBC is missing from the racoon list: SHA2 256 stands in, not MD5.
  TLinuxConf_IPsecSS_Item x;
  x.ph1P.SetAuthentication(ipsa_AES_XCBC);
  f.SetIpsec(x);
  EXPECT_EQ(f.ComboBox_Integrity1->currentText(), "SHA2 256");
  // The replacement reaches the value that is read back, not just the text in the box.
  EXPECT_EQ(f.ph1P().GetAuthentication(), ipsa_SHA2_256);
  // Numbers outside the range go to the nearest end: 5 shows IKEv2 and -1 shows Auto. A text that
  // is no number gives "2"; the step before left Auto, so that 2 is not a leftover.
  f.SetIKEv("5");
  EXPECT_EQ(f.ComboBox_IKEv->currentText(), "IKEv2");
  f.SetIKEv("-1");
  EXPECT_EQ(f.ComboBox_IKEv->currentText(), "Auto");
  f.SetIKEv("x");
  EXPECT_EQ(f.IKEv(), "2");
}

TEST_F(IpsecEditor, PskNoteAndGridLines) {
  TFrame_IPsecSS f;
  f.Edit_PreSharedKey->setText("0x00ff");
  EXPECT_FALSE(f.Label_KeyNote->isHidden());
  // The note about encoded keys belongs to strongSwan, so the same key shows none in the racoon
  // layout.
  f.SetisRacoon(true);
  f.Edit_PreSharedKey->setText("0x00ff");
  EXPECT_TRUE(f.Label_KeyNote->isHidden());
  f.SetisRacoon(false);
  f.Edit_PreSharedKey->setText("k");
  f.Edit_RemotePeer->setText("198.51.100.1");
  QTableWidget* g = f.AdvStringGrid_SA;
  g->item(0, 2)->setText("eth0");
  g->item(0, 3)->setText("10.20.0.0/16");
  // Column 2 is Local and column 3 is Remote. Filling the last row appends an empty one, the entry
  // row, for the next pair.
  EXPECT_EQ(g->rowCount(), 2);
  // The loop deliberately goes past the limit. Filling row 8 brings the count to 10, row 9 then
  // takes the tenth pair without a new row following, and the last two rounds overwrite row 9. The
  // row is worked out anew each time because the grid grows.
  for (int k = 1; k < 12; ++k) {
    const int r = g->rowCount() - 1;
    g->item(r, 2)->setText(QString("eth%1").arg(k));
    g->item(r, 3)->setText("10.21.0.0/16");
  }
  EXPECT_EQ(g->rowCount(), 10) << "ten pairs at most";
  TLinuxConf_IPsecSS_Item* w = f.ipsec();
  EXPECT_TRUE(w->ipsec_enabled);
  EXPECT_EQ(w->ph2SA_net().Count(), 10u);
  EXPECT_EQ(w->ph2SA_net().Value("eth0"), "10.20.0.0/16");
  EXPECT_EQ(w->ph2SP_net().Items(), w->ph2SA_net().Items()) << "strongSwan writes one grid for both";
}

// The editor that the grid opened on a cell, its text line and whether it carries the invalid mark.
struct OpenEditor {
  QWidget* editor = nullptr;
  QLineEdit* line = nullptr;
  // Opens the editor as the grid itself would, then finds it by its cell. A drop-down is reached
  // through its inner line edit, so callers can type the same way in both columns. The pointers
  // are good until that editor closes, so the tests call this again for each edit.
  static OpenEditor On(QTableWidget* g, int row, int col) {
    g->setCurrentCell(row, col);
    g->editItem(g->item(row, col));
    OpenEditor e;
    e.editor = g->indexWidget(g->model()->index(row, col));
    if (auto* box = qobject_cast<QComboBox*>(e.editor))
      e.line = box->lineEdit();
    else
      e.line = qobject_cast<QLineEdit*>(e.editor);
    return e;
  }
  // Needs a line that is not null. Both signs must agree, the tag that the code reads and the
  // colour that the user sees.
  bool invalid() const {
    return Tag(line) == -1 && line->palette().color(QPalette::Base) == kInvalidColour;
  }
};

TEST_F(IpsecEditor, LocalIsADropDownOfFreeInterfacesAndBothColumnsColourWhileTyping) {
  TFrame_IPsecSS f;
  f.InterfaceNames = [] { return TStrings{"eth0", "eth1", "br0"}; };
  TLinuxConf_IPsecSS_Item item;
  item.ph1PreSharedKey = "k";
  item.ph1RemotePeer = "198.51.100.1";
  item.ph2SA_net().SetValue("eth0", "10.20.0.0/16");
  f.SetIpsec(item);
  f.resize(560, 1000);
  f.show();
  QTableWidget* g = f.AdvStringGrid_SA;
  // One stored pair gives two rows: the pair and the empty entry row below it.
  ASSERT_EQ(g->rowCount(), 2);

  // The entry row offers what no row holds yet; empty it is not marked.
  OpenEditor e = OpenEditor::On(g, 1, 2);
  auto* box = qobject_cast<QComboBox*>(e.editor);
  ASSERT_NE(box, nullptr) << "Local edits in a drop-down";
  EXPECT_TRUE(box->isEditable());
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  // eth0 is missing because row 0 holds it.
  EXPECT_EQ(items, (QStringList{"eth1", "br0"}));
  EXPECT_FALSE(e.invalid());
  // Escape leaves the cell unchanged, so the entry row is still empty for the checks that follow.
  QTest::keyClick(e.line, Qt::Key_Escape);
  QApplication::processEvents();

  // A row above the entry row: its own name is offered, and emptying it marks the editor.
  e = OpenEditor::On(g, 0, 2);
  box = qobject_cast<QComboBox*>(e.editor);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->currentText(), "eth0");
  // The cell's own name comes last in the list, after the free ones. Without it, opening the
  // editor on a finished row could not offer the present value.
  EXPECT_EQ(box->itemText(box->count() - 1), "eth0");
  EXPECT_FALSE(e.invalid());
  e.line->selectAll();
  QTest::keyClick(e.line, Qt::Key_Delete);
  EXPECT_TRUE(e.invalid()) << "an empty Local above the entry row, while typing";
  QTest::keyClicks(e.line, "br0");
  EXPECT_FALSE(e.invalid());
  QTest::keyClick(e.line, Qt::Key_Return);
  // Qt's item delegates commit on Return through the event queue, so the events have to run before
  // the cell is read.
  QApplication::processEvents();
  EXPECT_EQ(g->item(0, 2)->text(), "br0");

  // Remote: a plain edit, marked while a typed network has host bits.
  e = OpenEditor::On(g, 0, 3);
  ASSERT_NE(e.line, nullptr);
  EXPECT_EQ(qobject_cast<QComboBox*>(e.editor), nullptr);
  EXPECT_FALSE(e.invalid());
  e.line->selectAll();
  QTest::keyClicks(e.line, "10.20.0.1/16");
  EXPECT_TRUE(e.invalid());
  // Removes the 6 and types 0, which turns /16 into /10 one key at a time.
  QTest::keyClick(e.line, Qt::Key_Backspace);
  QTest::keyClicks(e.line, "0");
  EXPECT_TRUE(e.invalid()) << "10.20.0.1/10 still has host bits";
  e.line->selectAll();
  QTest::keyClicks(e.line, "10.21.0.0/16");
  EXPECT_FALSE(e.invalid());
  QTest::keyClick(e.line, Qt::Key_Return);
  QApplication::processEvents();
  // The key is br0 because the Local cell of this row was changed above; the new network belongs
  // to the new name.
  EXPECT_EQ(f.ipsec()->ph2SA_net().Value("br0"), "10.21.0.0/16");

  // The cells themselves: an emptied Local above the entry row shows red, the entry row never.
  g->item(0, 2)->setText("");
  g->item(0, 3)->setText("10.21.0.1/16");
  EXPECT_EQ(g->item(0, 2)->background().color(), kInvalidColour);
  EXPECT_EQ(g->item(0, 3)->background().color(), kInvalidColour);
  EXPECT_NE(g->item(1, 2)->background().color(), kInvalidColour);
}

TEST_F(IpsecEditor, ScreenshotOfTheNetworkGridEditors) {
  TFrame_IPsecSS f;
  f.InterfaceNames = [] { return TStrings{"eth0", "eth1", "br0"}; };
  TLinuxConf_IPsecSS_Item item;
  item.ph2SA_net().SetValue("eth0", "10.20.0.0/16");
  // This network has host bits on purpose, so the picture shows a marked cell next to the marked
  // open editor.
  item.ph2SA_net().SetValue("eth1", "10.30.0.1/16");
  f.SetIpsec(item);
  f.resize(560, 900);
  f.show();
  QTableWidget* g = f.AdvStringGrid_SA;
  OpenEditor e = OpenEditor::On(g, 1, 2);
  ASSERT_NE(e.line, nullptr);
  e.line->clear();
  ASSERT_TRUE(e.invalid());
  QApplication::processEvents();
  EXPECT_FALSE(test::SaveScreenshot(f, "ipsec_network_grid_editors").empty());
}

// Gives the dialog tests a configuration to edit and the steps they share. The usual order is
// tunnel() for the data, settle() for the files, snapshot() for the state before, then act and
// open().
class IpsecDialog : public test::DialogTest {
 protected:
  TLinuxConf& lc() { return doc().LinuxConf(); }
  TLinuxConf_IPsec_strongSwan& ipsec() { return *lc().ipsec(); }
  // Makes a complete tunnel, so that OK accepts it without further input. The same pair goes into
  // both lists because strongSwan's layout writes one grid to both; different pairs would change
  // on an OK without an edit.
  void tunnel(const char* peer) {
    TLinuxConf_IPsecSS_Item* t = ipsec().IPsecList.AddNew();
    t->ph1PreSharedKey = "s3cret";
    t->ph1RemotePeer = peer;
    t->ph2SA_net().SetValue("eth0", "10.30.0.0/16");
    t->ph2SP_net().SetValue("eth0", "10.30.0.0/16");
    t->ipsec_enabled = true;
  }
  // Brings the files in line with the model before a snapshot is taken. Without it, the first OK
  // would generate them and the comparison would report changes that no user made. The format is
  // set first because the files depend on it, and the change mark is cleared last.
  void settle(const char* format) {
    ipsec().SetsetupFormat(format);
    ipsec().fromData();
    lc().toIPtablesFile();
    lc().fromNetwork1();
    lc().genFileZXT();
    doc().confChange(false);
  }
  // Adds the content of the IPsec files and the setup format to the general snapshot, so an edit
  // that leaks into one file is noticed.
  std::string snapshot() {
    std::string s = test::Snapshot(doc());
    for (TLinuxConfFile* f : {ipsec().file_ipsec_conf, ipsec().file_ipsec_secrets, ipsec().file_swanctl_conf,
                              ipsec().file_racoon_conf, ipsec().file_psk_txt, ipsec().file_ipsec_ipup,
                              ipsec().file_ipsec_ipdown, ipsec().file_ipsec_tools_conf})
      s += f->LinuxPath() + ":\n" + f->content();
    return s + "format " + ipsec().setupFormat() + "\n";
  }
  // The cast is unchecked; it holds because open() shows this form.
  static TForm_IPsecSS& form(QDialog& d) { return static_cast<TForm_IPsecSS&>(d); }
  // Finds the button by object name, so renaming a button in the form breaks the tests. The
  // assertion returns from this helper only; the calling test goes on.
  static void click(QWidget& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Hidden tabs still count in QTabWidget, so each one is asked whether it is visible.
  static std::vector<std::string> visibleTabs(QDialog& d) {
    QTabWidget* t = form(d).frame()->PageControl_IPSec;
    std::vector<std::string> out;
    for (int i = 0; i < t->count(); ++i)
      if (t->isTabVisible(i)) out.push_back(t->tabText(i).toStdString());
    return out;
  }
  int open() { return ShowModal(*GetForm_IPsecSS()); }
};

TEST_F(IpsecDialog, OkWithoutEditLeavesTheConfigurationUnchanged) {
  for (const char* format : {"vici", "stroke", "racoon"}) {
    SCOPED_TRACE(format);
    // The rounds share one configuration, so the previous round's tunnels are removed first.
    ipsec().IPsecList.Clear();
    tunnel("198.51.100.1");
    tunnel("198.51.100.2");
    settle(format);
    // The change mark is left out on both sides: the earlier rounds' OK set it.
    auto unmarked = [](std::string s) {
      if (auto p = s.find("changed 1"); p != std::string::npos) s.replace(p, 9, "changed 0");
      return s;
    };
    const std::string before = unmarked(snapshot());
    act = [&](QDialog& d) {
      EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"IPsec 0", "IPsec 1", "Add"}));
      EXPECT_EQ(form(d).frame()->tunnels()[1]->Edit_RemotePeer->text(), "198.51.100.2");
      click(d, "Button_OK");
    };
    EXPECT_EQ(open(), QDialog::Accepted);
    EXPECT_TRUE(answers.asked().empty());
    // OK sets the change mark even when nothing was edited, which is why it is evened out in the
    // comparison below.
    EXPECT_TRUE(doc().confChanged());
    EXPECT_EQ(unmarked(snapshot()), before);
  }
}

TEST_F(IpsecDialog, CancelAfterEditsLeavesTheConfigurationUnchanged) {
  tunnel("198.51.100.1");
  settle("vici");
  const std::string before = snapshot();
  act = [&](QDialog& d) {
    TFrame_IPsecSS_List* l = form(d).frame();
    l->tunnels()[0]->Edit_RemotePeer->setText("198.51.100.9");
    // The type switch rebuilds the page at once: the log panel and the second network grid appear
    // for racoon. That happens in the dialog alone, so Cancel must bring back the format as well.
    l->ComboBox_Type->setCurrentText("Racoon");
    EXPECT_FALSE(l->Panel_Log->isHidden());
    EXPECT_EQ(l->Label_TypeInfo->text(), "IPsec-Tools, IKEv1");
    EXPECT_FALSE(l->tunnels()[0]->GroupBox_SP->isHidden());
    click(d, "Button_Cancel");
  };
  EXPECT_EQ(open(), QDialog::Rejected);
  // The change mark is compared here without adjustment: Cancel may not set it.
  EXPECT_EQ(snapshot(), before) << "the setup format too";
}

TEST_F(IpsecDialog, EditAndOkReachesTheModel) {
  tunnel("198.51.100.1");
  settle("vici");
  act = [&](QDialog& d) {
    TFrame_IPsecSS_List* l = form(d).frame();
    // Entered without a unit and expected in the model as "3600s", so the value is normalised on
    // its way there.
    l->tunnels()[0]->Edit_Keylife1->setText("3600");
    l->ComboBox_Type->setCurrentText("Stroke");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  EXPECT_EQ(ipsec().setupFormat(), "stroke");
  ASSERT_EQ(ipsec().IPsecList.Count(), 1);
  EXPECT_EQ(ipsec().IPsecList.GetItems(0)->ph1Keylife, "3600s");
  EXPECT_TRUE(doc().confChanged());
  // The files are generated as part of OK; the test does not call settle() again.
  EXPECT_NE(ipsec().file_ipsec_conf->content().find("198.51.100.1"), std::string::npos);
}

TEST_F(IpsecDialog, OkRefusesAnInvalidTunnelAndKeepsThoseBeyondFour) {
  for (int i = 0; i < 5; ++i) tunnel(("198.51.100." + std::to_string(i + 1)).c_str());
  settle("vici");
  act = [&](QDialog& d) {
    TFrame_IPsecSS_List* l = form(d).frame();
    // Four tunnels fill the tabs, so neither Add nor the fifth tunnel appears. The fifth must
    // still be in the list after OK.
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"IPsec 0", "IPsec 1", "IPsec 2", "IPsec 3"}));
    l->tunnels()[2]->Edit_PreSharedKey->setText("");
    click(d, "Button_OK");
    // The result still has its starting value, as the first OK did not accept the dialog.
    EXPECT_EQ(d.result(), QDialog::Rejected) << "the dialog stays open";
    l->tunnels()[2]->Edit_PreSharedKey->setText("again");
    click(d, "Button_OK");
  };
  EXPECT_EQ(open(), QDialog::Accepted);
  ASSERT_EQ(answers.texts().size(), 1u);
  // The message uses the tab's number, which starts at 0, so "IPsec 2" is the third tunnel. The
  // two clicks on OK gave one message, from the refused one.
  EXPECT_NE(answers.texts()[0].find("IPsec 2: \"Pre-shared Key:\""), std::string::npos) << answers.texts()[0];
  ASSERT_EQ(ipsec().IPsecList.Count(), 5);
  EXPECT_EQ(ipsec().IPsecList.GetItems(4)->ph1RemotePeer, "198.51.100.5");
}

TEST_F(IpsecDialog, TabsComeAndGo) {
  settle("vici");
  act = [&](QDialog& d) {
    TFrame_IPsecSS_List* l = form(d).frame();
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"Add"}));
    click(d, "Button1");
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"Add"})) << "Remove on Add removes nothing";
    click(d, "Button_Add");
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"IPsec 0", "Add"}));
    // Selecting the Add tab creates a tunnel and moves the selection to it. That is why the same
    // call works three times: Qt reports a tab change only when the current tab really changes.
    // From one tunnel this leads to four, and Add disappears.
    l->PageControl_IPSec->setCurrentWidget(l->TabSheet_Add);
    l->PageControl_IPSec->setCurrentWidget(l->TabSheet_Add);
    l->PageControl_IPSec->setCurrentWidget(l->TabSheet_Add);
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"IPsec 0", "IPsec 1", "IPsec 2", "IPsec 3"}));
    // The addresses mark the tunnels, since the tabs are numbered again after a removal.
    // Afterwards the peer ending in 12 is found at position 1, and Add is back because there is
    // room.
    l->tunnels()[0]->Edit_RemotePeer->setText("198.51.100.10");
    l->tunnels()[2]->Edit_RemotePeer->setText("198.51.100.12");
    l->PageControl_IPSec->setCurrentIndex(2);
    click(d, "Button1");
    EXPECT_EQ(visibleTabs(d), (std::vector<std::string>{"IPsec 0", "IPsec 1", "IPsec 2", "Add"}));
    EXPECT_EQ(l->tunnels()[1]->Edit_RemotePeer->text(), "198.51.100.12");
    click(d, "Button_Cancel");
  };
  open();
}

// The drop-down's names are the interfaces of the configuration the dialog edits.
TEST_F(IpsecDialog, LocalOffersTheConfigurationsInterfaces) {
  TLinuxConf_Network_ethX* eth0 = lc().network1()->GetIfaceAN("eth0");
  ASSERT_TRUE(eth0);
  // Alias and VLAN are added to the model, not to the dialog, so the test fails if the drop-down
  // is not filled from this configuration.
  eth0->aip()->Add(1, "10.9.0.1", 24);
  eth0->vlan()->Add(5, "10.5.0.1", 24);
  tunnel("198.51.100.1");
  settle("vici");
  // eth0 with its alias address and its VLAN, as the fixture made them
  const QStringList others{"eth0:1", "eth0.5"};
  // Opens the Local editor of a row, copies its choices and leaves with Escape, so reading does
  // not alter the grid and the next row can be opened.
  auto offered = [](QTableWidget* g, int row) {
    OpenEditor e = OpenEditor::On(g, row, 2);
    QStringList items;
    auto* box = qobject_cast<QComboBox*>(e.editor);
    EXPECT_NE(box, nullptr);
    for (int i = 0; box && i < box->count(); ++i) items << box->itemText(i);
    QTest::keyClick(e.line, Qt::Key_Escape);
    QApplication::processEvents();
    return items;
  };
  act = [&](QDialog& d) {
    QTableWidget* g = form(d).frame()->tunnels()[0]->AdvStringGrid_SA;
    ASSERT_EQ(g->item(0, 2)->text(), "eth0");
    // The messages count rows from 1 and the code from 0: the entry row is index 1, and "row 1" is
    // index 0, which holds eth0.
    EXPECT_EQ(offered(g, 1), others) << "the entry row: every interface but the one row 1 holds";
    EXPECT_EQ(offered(g, 0), others + QStringList{"eth0"}) << "row 1 keeps its own";
    click(d, "Button_Cancel");
  };
  open();
}

TEST_F(IpsecDialog, Screenshots) {
  tunnel("198.51.100.1");
  settle("vici");
  act = [&](QDialog& d) {
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "ipsec_strongswan").empty());
    form(d).frame()->ComboBox_Type->setCurrentText("Racoon");
    // The type switch shows and hides parts of the page, so pending events run before the second
    // picture is taken.
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "ipsec_racoon").empty());
    click(d, "Button_Cancel");
  };
  open();
}

}  // namespace
}  // namespace gw
