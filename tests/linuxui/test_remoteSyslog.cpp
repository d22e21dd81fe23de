// The remote syslog window and the timing settings window: both store when they close.
#include <QLineEdit>
#include <QSpinBox>

#include "setup_RemoteSyslog.h"
#include "setup_generalConf.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

// ReadRemoteSyslog starts from "enabled, no address, no port" and changes a field only when a line
// gives it. An empty file therefore reads as switched on with nothing filled in.
TEST(RemoteSyslogRules, FileLinesTable) {
  struct Case {
    TStrings file;
    bool enabled;
    const char* ip;
    const char* port;
  };
  // In these rows the switch goes off for "no" in upper or lower case, even with a blank behind
  // it. Another word such as "maybe" leaves it on, and a key without "=" leaves the address empty.
  const Case cases[] = {
      {{}, true, "", ""},
      {{"SYSLOGD_REMOTE=yes", "SYSLOGD_REMOTE_SERVER=192.168.1.10", "SYSLOGD_REMOTE_PORT=514"}, true, "192.168.1.10", "514"},
      {{"SYSLOGD_REMOTE=no", "SYSLOGD_REMOTE_SERVER=10.0.0.1", "SYSLOGD_REMOTE_PORT=1514"}, false, "10.0.0.1", "1514"},
      // A hand-written "No" is off as well.
      {{"SYSLOGD_REMOTE=No"}, false, "", ""},
      {{"SYSLOGD_REMOTE=NO "}, false, "", ""},
      {{"SYSLOGD_REMOTE=maybe", "OTHER=1", "SYSLOGD_REMOTE_SERVER"}, true, "", ""},
      // Keys are compared exactly; the shell skips the blank before one.
      {{"syslogd_remote=no", " SYSLOGD_REMOTE_PORT=9"}, true, "", "9"},
      // Quotes, a comment and "export" as the shell reads them.
      {{"export SYSLOGD_REMOTE='no'", "SYSLOGD_REMOTE_SERVER=\"10.0.0.2\" # lab", "SYSLOGD_REMOTE_PORT=514"},
       false, "10.0.0.2", "514"},
  };
  for (const Case& c : cases) {
    // The empty row has no first line to name it by, and file[0] on an empty list would be
    // undefined, so it gets a name of its own.
    SCOPED_TRACE(c.file.empty() ? "empty" : c.file[0]);
    const TRemoteSyslogEntry e = ReadRemoteSyslog(c.file);
    EXPECT_EQ(e.enabled, c.enabled);
    EXPECT_EQ(e.ip, c.ip);
    EXPECT_EQ(e.port, c.port);
  }
}

// RemoteSyslogProblem answers with an empty text when the entry can be stored. RemoteSyslogLines
// then makes the lines of the file from the same entry.
TEST(RemoteSyslogRules, AddressCheckAndStoredLines) {
  struct Case {
    const char* ip;
    const char* port;
    bool enabled;
    bool problem;
    TStrings lines;
  };
  // Address and port belong together: both empty is no problem and yields no lines, while one
  // without the other is a problem. Blanks are dropped from the port, so " 5 14" is stored as 514,
  // but a blank behind the address is refused, as is a leading zero in "01".
  const Case cases[] = {
      {"192.168.1.10", "514", true, false,
       {"SYSLOGD_REMOTE=yes", "SYSLOGD_REMOTE_SERVER=192.168.1.10", "SYSLOGD_REMOTE_PORT=514"}},
      {"192.168.1.10", "514", false, false,
       {"SYSLOGD_REMOTE=no", "SYSLOGD_REMOTE_SERVER=192.168.1.10", "SYSLOGD_REMOTE_PORT=514"}},
      {"0.0.0.0", " 5 14", true, false, {"SYSLOGD_REMOTE=yes", "SYSLOGD_REMOTE_SERVER=0.0.0.0", "SYSLOGD_REMOTE_PORT=514"}},
      {"", "", true, false, {}},
      {"192.168.01.10", "514", true, true, {}},
      {"256.1.1.1", "514", true, true, {}},
      {"1.2.3", "514", true, true, {}},
      {"192.168.1.10 ", "514", true, true, {}},
      {"192.168.1.10", "", true, true, {}},
      {"", "514", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ip) + "/" + c.port);
    const TRemoteSyslogEntry e{c.enabled, c.ip, c.port};
    EXPECT_EQ(!RemoteSyslogProblem(e).empty(), c.problem) << RemoteSyslogProblem(e);
    // The empty line lists in the problem rows are only fillers. What RemoteSyslogLines returns
    // for such an entry is not tested.
    if (!c.problem) {
      EXPECT_EQ(RemoteSyslogLines(e), c.lines);
    }
  }
}

class RemoteSyslog : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("HLK-CL-S4-N");
  }
  TRemoteSyslogForm* form() { return GetRemoteSyslogForm(); }
  // A reference to the lines in the document itself, so a call after ShowModal sees what closing
  // the window stored.
  TStrings& file() { return lc().file_syslogd->data(); }
};

TEST_F(RemoteSyslog, ClosingWithoutEditKeepsTheFileAndMarksTheDocumentChanged) {
  lc().file_syslogd->Setdata({"SYSLOGD_REMOTE=no", "SYSLOGD_REMOTE_SERVER=192.0.2.7", "SYSLOGD_REMOTE_PORT=514"});
  doc().confSaved();
  const std::string before = MarkedSnapshot();  // normalisation: closing marks the document changed
  // The mark is cleared once more after the snapshot, so a changed document further down can only
  // come from closing the window.
  doc().confSaved();
  // ShowModal runs act while the window is open and returns after it has closed, so act has to be
  // set before each call.
  act = [&](QDialog& d) {
    EXPECT_FALSE(form()->ChkEnable->isChecked());
    EXPECT_EQ(form()->edtIP->text(), "192.0.2.7");
    Shot(d, "remote_syslog");
    d.close();
  };
  ShowModal(*form());
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// The check box is not touched here: the "yes" in the first line is the state the window opened
// with.
TEST_F(RemoteSyslog, ACompleteEntryWritesTheThreeLines) {
  act = [&](QDialog& d) {
    form()->edtIP->setText("192.168.1.10");
    form()->edtPort->setText("514");
    d.close();
  };
  ShowModal(*form());
  EXPECT_EQ(file(), (TStrings{"SYSLOGD_REMOTE=yes", "SYSLOGD_REMOTE_SERVER=192.168.1.10", "SYSLOGD_REMOTE_PORT=514"}));
}

TEST_F(RemoteSyslog, AnInvalidAddressIsRefusedAndTheFileKept) {
  const TStrings old{"SYSLOGD_REMOTE=yes", "SYSLOGD_REMOTE_SERVER=192.0.2.7", "SYSLOGD_REMOTE_PORT=514"};
  lc().file_syslogd->Setdata(old);
  for (const char* ip : {"192.168.01.10", "256.1.1.1"}) {
    SCOPED_TRACE(ip);
    // Both rounds share the recorder. Without clearing it the second round would count four
    // questions instead of two.
    answers.clear();
    answers.Answer(mbNo);   // stay and mend
    answers.Answer(mbYes);  // then leave without storing
    bool stayed = false;
    act = [&](QDialog& d) {
      form()->edtIP->setText(ip);
      // The field is coloured as soon as the text is set, before any attempt to close.
      EXPECT_NE(form()->edtIP->styleSheet().indexOf("#FA8072"), -1);
      d.close();
      // Read between the two closes: the first is answered No and must leave the window open, the
      // second is answered Yes and ends ShowModal.
      stayed = d.isVisible();
      d.close();
    };
    ShowModal(*form());
    EXPECT_TRUE(stayed);
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[0].title, "Error");
    EXPECT_NE(answers.asked()[0].text.find(ip), std::string::npos);
    EXPECT_EQ(file(), old);
  }
}

// With both fields empty no line is written at all, so the old "no" disappears as well. The second
// opening then shows the box ticked, as for the empty file in the table above.
TEST_F(RemoteSyslog, EmptyFieldsSwitchRemoteLoggingOffAndAReloadStartsClean) {
  lc().file_syslogd->Setdata({"SYSLOGD_REMOTE=no", "SYSLOGD_REMOTE_SERVER=192.0.2.7", "SYSLOGD_REMOTE_PORT=514"});
  act = [&](QDialog& d) {
    form()->edtIP->clear();
    form()->edtPort->clear();
    d.close();
  };
  ShowModal(*form());
  EXPECT_TRUE(file().empty());
  act = [&](QDialog& d) {
    EXPECT_TRUE(form()->ChkEnable->isChecked());
    EXPECT_TRUE(form()->edtIP->text().isEmpty());
    EXPECT_TRUE(form()->edtPort->text().isEmpty());
    d.close();
  };
  ShowModal(*form());
  // An empty pair is a valid entry, so neither of the two closes may ask anything.
  EXPECT_TRUE(answers.asked().empty());
}

class TimingSettings : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("HLK-CL-S4-N");
  }
};

TEST_F(TimingSettings, ShowsAndStoresTheTimeoutOnClose) {
  doc().GeneralConf->DevInitTimeout = 120;
  doc().confSaved();
  const std::string before = MarkedSnapshot();  // normalisation: closing marks the document changed
  doc().confSaved();
  TClockTimezone_Settings* f = GetClockTimezone_Settings();
  act = [&](QDialog& d) {
    EXPECT_EQ(f->UpDown_InitTimeout->value(), 120);
    Shot(d, "timing_settings");
    d.close();
  };
  ShowModal(*f);
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    // A spin box cuts a value to its maximum when it is set, so 40000 is already 32767 when the
    // close stores it.
    f->UpDown_InitTimeout->setValue(40000);  // beyond the spin range
    d.close();
  };
  ShowModal(*f);
  EXPECT_EQ(doc().GeneralConf->DevInitTimeout, 32767);
}

}  // namespace
}  // namespace gw
