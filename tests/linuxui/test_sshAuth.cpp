// The SSH authorized keys window: key validation, enabling, deleting, and the file at once.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "../dialogs/dialogs_fixture.h"
#include "gw_test_support.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_productConfSettings.h"
#include "setup_sshAuth.h"
#include "setup_validColour.h"

namespace gw {
namespace {

using test::DialogTest;

// The ed25519 blob made by hand: the type string with its length, then 32 bytes. The
// others are public keys ssh-keygen made (RSA of 1024 bits, DSA, ECDSA P-256).
const std::string kEd = "AAAAC3NzaC1lZDI1NTE5AAAAIAABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4f";
// The wrapped pieces are joined by the compiler into one string, so the blob has no blank or line
// break in it. That matters because the key lines below are built by concatenation and a blank
// would split the blob into two words.
const std::string kRsa =
    "AAAAB3NzaC1yc2EAAAADAQABAAAAgQDSKEJdjrDn3tkm7Y0kcLi6aGM5iqDHo5ULiG0sGvUnNxpdq7b/jnHEPnECXZTKgmOoM20j4OyBL6t/"
    "dW4LuBdKDXG27P9HfENIYpyvgfXBWCiORiq7LU/z0Lxeg7R0aKML8VnkSScqYMDxWKOG1WGoUp4UmJaLyPeRuNLLe56vmQ==";
const std::string kDss =
    "AAAAB3NzaC1kc3MAAACBAPa8xHTlZ2tX7nGgraDkrN4KrLTJ6GPWHsyTZpZYN749Rf74E8LZ/x0/2vuI/zHMBGM8PnQkdAdlxOO5xyxyRR8WOojGh+"
    "yaiVlKeIQJAVNeSUI4eQf94u2E+qzngucJp4i4+ltTtTz2Fg1LByNON5nUSstY6sf0LmWzI+GzFFexAAAAFQD5/cpgvaYl5ElGcjMw+E9xTYzY6QAA"
    "AIEAquZqdpexGiSSw+rV6v5PVb1TDDZ7ArR/MYy/D4i/fpuLTSdobyRLdyAZ/7h/flrCHBozI+zg76F1KEkwenHqZff5f0ZrKBZ+zLRmDyofkg/"
    "mRkq93/QhC/hbhbBCPHYHLMKfY5D8O5TJ0rk34v5sMmWe/78+wu/ZbDooRCSYuBcAAACBAKyRTGjACGF/0oEf9qy+79Pq9vumxcUiIivHIlnSGO1Q"
    "pKK0YQt4Spp8YPXCyWqDuC4hGKsbkB2hvpE6LQsD0oiwphSdkxiyfyIjFsO9jUADeV4e6uu0zuWFnJ0eI4aQWU/Sa+4jb/LZLcZCzNTA3/A9GhOR"
    "5air2XDcbwZWn9l+";
const std::string kEc =
    "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBHMg+16ZCi5uBIrgUyT/Dy26n+jSKveq91bIseQmONBKK7LTu7nBH6T/"
    "Z+E/k5zMmncWq0UuSRoPfCFgpk3a8Ek=";

// CheckSSHKeyLine answers with a text that is empty when the line is accepted, so each row's flag
// is compared with empty(). The rows cover the order options, type, blob, comment, and change one
// part at a time.
TEST(SSHKeyLines, OnlyWhatSshdTakesIsAccepted) {
  // The blob must be of the type named before it: an ed25519 blob under ssh-rsa fails, and so does
  // a P-256 key under nistp384. kEd.substr(1) has 67 characters, no multiple of four, and shifts
  // the rest of the base64. Options are matched without regard to case ("PTY"), and a quoted value
  // may hold blanks and escaped quotes.
  const std::pair<std::string, bool> cases[] = {
      {"ssh-rsa " + kRsa + " alice@pc", true},
      {"ssh-dss " + kDss + " bob", true},
      {"ssh-ed25519 " + kEd + " carol", true},
      {"from=\"10.0.0.0/8\",no-pty ssh-ed25519 " + kEd + " dave", true},
      {"no-pty ssh-rsa " + kRsa + " eve", true},
      {"ssh-rsa " + kEd + " mislabelled", false},      // the blob is an ed25519 key
      {"ssh-ed25519 not*base64 x", false},
      {"ssh-ed25519 " + kEd.substr(1) + " cut", false},
      {"ssh-foo " + kEd + " x", false},
      {"ssh-ed25519 " + kEd, false},                   // no comment
      {"ssh-ed25519  " + kEd + " x", true},            // sshd skips any blanks
      {"ecdsa-sha2-nistp256 " + kEc + " frank", true},
      {"ecdsa-sha2-nistp384 " + kEc + " frank", false},  // a P-256 key
      {"ssh-ed25519\t" + kEd + "\tgrace at work", true},
      {"restrict,PTY,command=\"echo \\\"hi there\\\"\" ssh-ed25519 " + kEd + " heidi", true},
      {"no-pty=\"1\" ssh-ed25519 " + kEd + " x", false},  // a flag takes no value
      {"command=echo ssh-ed25519 " + kEd + " x", false},    // a value is quoted
      {"no-pty, ssh-ed25519 " + kEd + " x", false},
      {"a b ssh-ed25519 " + kEd + " x", false},        // five words
      {"no pty ssh-ed25519 " + kEd + " x", false},
      {"command=\"rm ssh-ed25519 " + kEd + " x", false},  // an open quote
      {"ssh-ed25519 " + kEd + " x\nssh-rsa", false},
      {"#ssh-ed25519 " + kEd + " x", false},
      {"", false},
  };
  for (const auto& [line, ok] : cases) EXPECT_EQ(CheckSSHKeyLine(line).empty(), ok) << line;
}

// SSHKeyRowOf splits one line of the file into what a grid row shows. A leading '#' means inactive
// and is no part of the type, options before the type are passed over, and blanks inside a comment
// stay while one at its end goes. The empty line counts as active, which is why the lone row of an
// empty file appears ticked.
TEST(SSHKeyLines, TheGridShowsTypeCommentAndWhetherActive) {
  struct Case {
    std::string line;
    const char* type;
    const char* comment;
    bool active;
  };
  const Case cases[] = {
      {"ssh-rsa " + kRsa + " alice", "ssh-rsa", "alice", true},
      {"#ssh-rsa " + kRsa + " alice", "ssh-rsa", "alice", false},
      {"no-pty ssh-ed25519 " + kEd + " bob", "ssh-ed25519", "bob", true},
      {"command=\"a b\" ssh-ed25519\t" + kEd + " bob at home ", "ssh-ed25519", "bob at home", true},
      {"", "", "", true},
  };
  for (const Case& c : cases) {
    const TSSHKeyRow r = SSHKeyRowOf(c.line);
    EXPECT_EQ(r.type, c.type) << c.line;
    EXPECT_EQ(r.comment, c.comment) << c.line;
    EXPECT_EQ(r.active, c.active) << c.line;
  }
  // Activating removes every leading '#', so "##ssh-rsa k c" becomes "ssh-rsa k c" in one call,
  // while deactivating puts one in front. Index 2 is past the end of the two lines: the call
  // returns false and the list keeps its size.
  std::vector<std::string> lines{"##ssh-rsa k c", "ssh-rsa k d"};
  EXPECT_TRUE(SSHKeySetActive(lines, 0, true));
  EXPECT_TRUE(SSHKeySetActive(lines, 1, false));
  EXPECT_FALSE(SSHKeySetActive(lines, 2, false));
  EXPECT_EQ(lines, (std::vector<std::string>{"ssh-rsa k c", "#ssh-rsa k d"}));
}

// Gives each test a QB5 document with default settings, and shorthands that count the grid's rows
// from 1, as its "Key 1" labels do. Columns count from 0: label, type, comment, active box, X
// button.
class SSHAuthWindow : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
  }
  // The change test is started anew after the lines are in, so confChangedTest() later reports
  // what the window did and not this preparation.
  void setKeys(const std::vector<std::string>& lines) {
    file()->Setdata(lines);
    doc().initConfChangedTest();
  }
  TLinuxConfFile* file() { return doc().LinuxConf().file_ssh_auth_keys; }
  TSSHAuthForm* form() { return GetSSHAuthForm(); }
  QTableWidget* grid() { return form()->GrdAuthKeys; }
  // The cell has to exist, because item() returns null for an empty one and the result is used
  // directly. cell(2, 0) reads item(1, 0), the label "Key 2".
  std::string cell(int r, int c) { return grid()->item(r - 1, c)->text().toStdString(); }
  bool checked(int r) { return grid()->item(r - 1, 3)->checkState() == Qt::Checked; }
  // The X is a widget laid over the cell and not an item, so the click has to go to the cell
  // widget itself.
  void clickX(int r) {
    QTest::mouseClick(grid()->cellWidget(r - 1, 4), Qt::LeftButton);
  }
};

TEST_F(SSHAuthWindow, ClosingWithoutAnActionLeavesTheConfigurationUnchanged) {
  setKeys({"ssh-rsa " + kRsa + " alice", "#ssh-ed25519 " + kEd + " bob"});
  const std::string before = test::Snapshot(doc());
  doc().initConfChangedTest();  // the snapshot's save sets it
  // The lambda runs while ShowModal below has the dialog open, and must close it for that call to
  // return. Capturing by reference works because the locals outlive the call.
  act = [&](QDialog& d) {
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(2, 0), "Key 2");
    EXPECT_EQ(cell(2, 1), "ssh-ed25519");
    EXPECT_EQ(cell(2, 2), "bob");
    EXPECT_TRUE(checked(1));
    EXPECT_FALSE(checked(2));
    form()->EdtAddKey->setText("ssh-foo x y");  // typed, never added
    test::SaveScreenshot(d, "TSSHAuthForm");
    d.close();
  };
  ShowModal(*form());
  // Asked before the next snapshot, since taking a snapshot saves the document and that sets the
  // mark.
  EXPECT_FALSE(doc().confChangedTest());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// With no keys the grid still has one row, a placeholder with no line of the file behind it. Its X
// must neither touch the empty list nor mark the document changed.
TEST_F(SSHAuthWindow, AnEmptyFileShowsOneRowWhoseXDeletesNothing) {
  setKeys({});
  act = [&](QDialog& d) {
    EXPECT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(cell(1, 0), "Key 1");
    EXPECT_TRUE(checked(1));
    clickX(1);
    d.close();
  };
  ShowModal(*form());
  EXPECT_TRUE(file()->data().empty());
  EXPECT_FALSE(doc().confChangedTest());
}

// Ticking and unticking edit the line in the file's data straight away. The expectations therefore
// stand inside the lambda, before the window closes, and there is no OK step that would store them
// later.
TEST_F(SSHAuthWindow, TheBoxCommentsTheLineOutAndBackAtOnce) {
  setKeys({"#ssh-rsa " + kRsa + " alice", "ssh-ed25519 " + kEd + " bob"});
  act = [&](QDialog& d) {
    // Here the row is the grid's own index from 0, unlike in checked(), so item(0, 3) is the box
    // of "Key 1".
    grid()->item(0, 3)->setCheckState(Qt::Checked);
    EXPECT_EQ(file()->data()[0], "ssh-rsa " + kRsa + " alice");
    grid()->item(1, 3)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(file()->data()[1], "#ssh-ed25519 " + kEd + " bob");
    d.close();
  };
  ShowModal(*form());
  EXPECT_TRUE(doc().confChangedTest());
}

TEST_F(SSHAuthWindow, DeletingTheSecondOfThreeKeepsTheOthersAndTheirStates) {
  // All three lines carry the same blob and differ in comment and '#' alone, so a deletion that
  // searched for the key instead of going by position would show up here.
  setKeys({"ssh-rsa " + kRsa + " a", "ssh-rsa " + kRsa + " b", "#ssh-rsa " + kRsa + " c"});
  act = [&](QDialog& d) {
    clickX(2);
    // Row 3 moves up to row 2: its label is renumbered to "Key 2", its comment is "c", and it has
    // to stay unticked although the row it replaces was ticked.
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(2, 0), "Key 2");
    EXPECT_EQ(cell(2, 2), "c");
    EXPECT_TRUE(checked(1));
    EXPECT_FALSE(checked(2));
    d.close();
  };
  ShowModal(*form());
  EXPECT_EQ(file()->data(), (TStrings{"ssh-rsa " + kRsa + " a", "#ssh-rsa " + kRsa + " c"}));
  EXPECT_TRUE(doc().confChangedTest());
}

TEST_F(SSHAuthWindow, AddingChecksTheKeyAndAcceptsEd25519) {
  setKeys({"ssh-rsa " + kRsa + " a"});
  act = [&](QDialog& d) {
    // An ed25519 blob under the name ssh-rsa, so the type and the blob disagree. The click must
    // leave the file at one line, set the field's tag to -1 and explain why in Label_Check.
    form()->EdtAddKey->setText(QString::fromStdString("ssh-rsa " + kEd + " wrong"));
    QTest::mouseClick(form()->btnAddKey, Qt::LeftButton);
    EXPECT_EQ(Tag(form()->EdtAddKey), -1);
    EXPECT_FALSE(form()->Label_Check->text().isEmpty());
    EXPECT_EQ(file()->data().size(), 1u);
    form()->EdtAddKey->setText(QString::fromStdString("ssh-ed25519 " + kEd + " new"));
    QTest::mouseClick(form()->btnAddKey, Qt::LeftButton);
    // Tag 1 is the mark of a valid field, the counterpart of the -1 above.
    EXPECT_EQ(Tag(form()->EdtAddKey), 1);
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(cell(2, 1), "ssh-ed25519");
    EXPECT_EQ(form()->EdtAddKey->text().toStdString(), "ssh-ed25519 " + kEd + " new");  // kept
    d.close();
  };
  ShowModal(*form());
  EXPECT_EQ(file()->data().back(), "ssh-ed25519 " + kEd + " new");
  EXPECT_TRUE(doc().confChangedTest());
}

TEST_F(SSHAuthWindow, KeysPastTheNinthStayInTheFileAndAreCounted) {
  TStrings lines;
  // Nine lines fill the grid completely, so the label about hidden keys is not needed yet.
  for (int i = 1; i <= 9; ++i) lines.push_back("ssh-rsa " + kRsa + " k" + std::to_string(i));
  setKeys(lines);
  act = [&](QDialog& d) {
    EXPECT_TRUE(form()->Label_HiddenKeys->isHidden());
    form()->EdtAddKey->setText(QString::fromStdString("ssh-dss " + kDss + " tenth"));
    QTest::mouseClick(form()->btnAddKey, Qt::LeftButton);
    // Ten keys in the file less nine rows in the grid leave the "1 more" of the label. The tenth
    // has to reach the file all the same, which is checked after closing.
    EXPECT_EQ(grid()->rowCount(), 9);
    EXPECT_FALSE(form()->Label_HiddenKeys->isHidden());
    EXPECT_TRUE(form()->Label_HiddenKeys->text().startsWith("1 more"));
    test::SaveScreenshot(d, "TSSHAuthForm_more");
    d.close();
  };
  ShowModal(*form());
  EXPECT_EQ(file()->data().size(), 10u);
  EXPECT_EQ(file()->data().back(), "ssh-dss " + kDss + " tenth");
}

// sshd's own parser (ssh-keygen reads authorized_keys as sshd does) takes every active key
// the window wrote, and none of the switched-off ones.
TEST_F(SSHAuthWindow, TheWrittenFileIsReadBySshKeygen) {
  setKeys({});
  act = [&](QDialog& d) {
    // Each click adds the key before the next text replaces it in the field. The second key has
    // options, so the external parser also has to get past those.
    for (const std::string& k : {"ssh-ed25519 " + kEd + " carol", "no-pty,from=\"10.0.0.0/8\" ssh-ed25519 " + kEd +
                                     " dave", "ssh-ed25519 " + kEd + " erin"}) {
      form()->EdtAddKey->setText(QString::fromStdString(k));
      QTest::mouseClick(form()->btnAddKey, Qt::LeftButton);
    }
    // Grid index 2 is the third key, erin. It stays in the file as a comment line.
    grid()->item(2, 3)->setCheckState(Qt::Unchecked);
    d.close();
  };
  ShowModal(*form());
  test::TempDir dir;
  ASSERT_TRUE(file()->SaveAsLinuxFileD(dir.folder()));
  // The file's own path is in the device's notation, so it is turned into a local one before being
  // looked up under the temporary folder.
  const std::string path = dir.path(DevicePathToLocal(file()->LinuxPath()));
  // With -l the tool prints one line for each key it can read, ending in the comment and the type
  // in brackets. Finding " carol (ED25519)" thus shows that both were understood, and the absence
  // of "erin" that the '#' worked.
  const test::TToolRun r = test::RunTool({"ssh-keygen", "-l", "-f", path}, true);
  ASSERT_TRUE(r.started) << "ssh-keygen (openssh-client) is not installed";
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find(" carol (ED25519)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" dave (ED25519)"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("erin"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gw
