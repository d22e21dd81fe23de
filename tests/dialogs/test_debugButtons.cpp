// The debug window's remaining buttons, each on a small configuration.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>

#include "AppParamsConfig.h"
#include "dialogs_fixture.h"
#include "gw_file_test_support.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_debugDumps.h"
#include "setup_data_device.h"
#include "setup_debugTest.h"
#include "setup_fileFunctions.h"
#include "setup_fileDialogs.h"
#include "setup_forbPorts.h"
#include "setup_iec61850Dialogs.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

// Checks the debug window's text helpers on plain input and then its buttons on a small document.
// The button tests share a fixture that prepares settings in a temporary directory, gives the
// window the document's loader and saver, and reads results from Memo1. Fakes placed in
// DebugServices record what the window asks for, so no SSH connection, update server or formula
// editor is needed. Each click runs to its end before the memo is read.
TEST(DebugDumps, MaskXMLPasswordsHidesEveryPasswordElement) {
  // The whole content between the tags is replaced, including CDATA and line breaks, while
  // neighbouring elements stay as they are. If the closing tag is missing, everything up to the
  // end is masked, so a cut-off text shows no part of a password.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<a/>", "<a/>"},
      {"<Password><![CDATA[hunter2]]></Password>", "<Password> * </Password>"},
      {"<P><Password>\n  <![CDATA[x]]>\n</Password><User>u</User><Password>y</Password></P>",
       "<P><Password> * </Password><User>u</User><Password> * </Password></P>"},
      {"<Password>left open", "<Password> * "},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskXMLPasswords(c.in), c.out) << c.in;
}

// The price server's API key is an attribute, masked in its dialog as a password is.
TEST(DebugDumps, MaskXMLPasswordsHidesApiKeys) {
  // The value is masked up to its closing quote, so an escaped &quot; inside does not end it
  // early. An empty value gets the same mask, an open one is masked to the end, and a longer
  // attribute name such as xapikey does not match.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"<p url=\"u\" apikey=\"k-123\" period=\"60\"/>", "<p url=\"u\" apikey=\" * \" period=\"60\"/>"},
      {"<p apikey=\"\"/><q apikey=\"a&quot;b\"/>", "<p apikey=\" * \"/><q apikey=\" * \"/>"},
      {"<p apikey=\"left open", "<p apikey=\" * "},
      {"<p xapikey=\"shown\"/>", "<p xapikey=\"shown\"/>"},
      {"<Password>pw</Password><p apikey=\"k\"/>", "<Password> * </Password><p apikey=\" * \"/>"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskXMLPasswords(c.in), c.out) << c.in;
}

TEST(DebugDumps, DialogTickCountsWholeSecondsAndEndsAfterFive) {
  // The text drops the fraction, so 1999 ms shows 1. The end is decided on the milliseconds: 5000
  // and 5001 both show 5, but only the second sets a result.
  const struct {
    std::int64_t ms;
    const char* text;
    int result;
  } cases[] = {{0, "Tick: 0", 0}, {1999, "Tick: 1", 0}, {5000, "Tick: 5", 0}, {5001, "Tick: 5", 2}};
  for (const auto& c : cases) {
    TDebugTimedDialog d;
    DebugDialogTick(d, c.ms);
    EXPECT_EQ(d.text, c.text) << c.ms;
    EXPECT_EQ(d.result, c.result) << c.ms;
  }
}

TEST(DebugDumps, LoadedLinuxFilesListsBothSides) {
  const TLines l = DumpLoadedLinuxFiles({"etc/a", "etc/b"}, {"etc/c"});
  // Each list is a heading, its names and an empty line, so the headings and empty lines remain
  // even when there are no files.
  EXPECT_EQ(l, (TLines{"Loaded1:", "etc/a", "etc/b", "", "NotLoaded1:", "etc/c", ""}));
}

// Records what the window asks of the SSH side.
struct FakeDialogs : TDebugTestDialogs {
  std::vector<int> shown;
  // Returned for each dialog. A row sets it to -1 to see how the window reacts when a dialog
  // cannot be shown as asked.
  int answer = 1;
  int TestApplyDialogs(int n, const TDebugDialogTick& tick) override {
    shown.push_back(n);
    TDebugTimedDialog d;
    // 6000 ms is past the five seconds, so the tick must end the dialog. This proves that the
    // window handed over a working tick function and not just a number.
    tick(d, 6000);
    EXPECT_EQ(d.result, 2);
    return answer;
  }
};
struct FakeUpdates : TDebugUpdateChecker {
  std::string device;
  std::vector<bool> checks;
  std::string urlForZXT() override { return "https://updates.example/zxt"; }
  std::string urlForDevice(const std::string& c, const std::string& i, const std::string& f) override {
    // Joining the three arguments lets one comparison check their values and their order.
    device = c + "|" + i + "|" + f;
    return "https://updates.example/dev/" + c;
  }
  TLines check(bool internal) override {
    checks.push_back(internal);
    return {"Update count: 0"};
  }
};
struct FakeFormulaEditor : TDebugFormulaEditor {
  int runs = 0;
  TLines execQX() override {
    ++runs;
    return {"QX done"};
  }
};

class DebugButtons : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Kept before a test can put its own fakes in, so that TearDown can restore them.
    saved = DebugServices();
    dir = test::FreshTempDir("debug_buttons");
    TSettingsStartup start;
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    // The arguments hold a password on purpose: the parameter dump must show the address but not
    // the password.
    start.args = {"--ssh-ip", "10.1.1.1", "--ssh-pw", "hunter2"};
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    s->Load2();
    TSettings::SetInstance(std::move(s));
    doc().AddDevicesP(nullptr, false, -1, 1);
    doc().AddObjectsP(0, nullptr, 1, 2);
    // The loader and saver gets its document before the window gets the loader, so the buttons
    // find a configuration as soon as the window is shown.
    own.ls.SetGWSetup(&doc());
    f = GetForm_DebugTest();
    f->SetZXTDataLSObj(&own.ls);
    f->show();
  }
  void TearDown() override {
    // The fakes are local to the test body and are gone by now, so the pointers to them must not
    // stay in the services.
    DebugServices() = saved;
    SetFileDialogRunner(previousFiles);
    DialogTest::TearDown();
    TSettings::SetInstance(test::MakeTestSettings());
    // The directory goes last, after the forms are destroyed and the settings that name it are
    // replaced.
    std::filesystem::remove_all(dir);
  }
  std::string Memo() const { return f->Memo1->toPlainText().toStdString(); }
  void Click(const std::string& name) {
    auto* b = f->findChild<QPushButton*>(QString::fromStdString(name));
    // A failed ASSERT leaves only this helper, so the calling test goes on with its checks after
    // an unknown button name.
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  TDebugServices saved;
  TFileDialogRunner previousFiles;
  std::string dir;
  TForm_DebugTest* f = nullptr;
};

TEST_F(DebugButtons, EachButtonDoesWhatItsRowSays) {
  FakeDialogs dialogs;
  FakeUpdates updates;
  FakeFormulaEditor qx;
  DebugServices().dialogs = &dialogs;
  DebugServices().updates = &updates;
  DebugServices().formulaEditor = &qx;
  std::vector<std::string> opened;  // captions of the modal dialogs shown
  act = [&](QDialog& d) { opened.push_back(d.windowTitle().toStdString()); };
  std::vector<std::string> reported;
  // Collects errors reported while the buttons run, so that one raised inside a click still fails
  // the test at the end.
  const auto previous = SetExceptionHandler([&](const std::string& m) { reported.push_back(m); });

  // The rows run in order on one document, and what a row changes stays for the later ones. The
  // check without errors must therefore come before the row that adds a faulty formula. An empty
  // before means that nothing needs preparing.
  const struct Row {
    const char* button;
    std::function<void()> before;
    std::function<void()> check;
  } rows[] = {
      {"Button_Forms", nullptr,
       [&] {
         EXPECT_EQ(Memo().rfind("Application.ComponentCount: ", 0), 0u) << Memo();
         EXPECT_NE(Memo().find("Form_DebugTest size:" + std::to_string(sizeof(TForm_DebugTest)) + " Bytes"),
                   std::string::npos)
             << Memo();
         // toInt gives 0 for text that is no number, so this requires the button to put a nonzero
         // number in the title.
         EXPECT_NE(f->windowTitle().toInt(), 0);
       }},
      {"Button2", [&] { doc().LinuxConf().file_zxt_conf_txt->Setcontent("a=1\nb=two\n"); },
       [&] { EXPECT_EQ(Memo().rfind("a=1\nb=two", 0), 0u) << Memo(); }},
      {"Button_AppParams", nullptr,
       [&] {
         const std::string m = Memo();
         EXPECT_EQ(m.rfind("CMDLine:\n  " + dir + "gwconf", 0), 0u) << m;
         EXPECT_EQ(m.find("hunter2"), std::string::npos) << m;
         EXPECT_NE(m.find("--ssh-ip 10.1.1.1"), std::string::npos) << m;
         EXPECT_NE(m.find("\nexeName:\n  " + dir + "gwconf\n"), std::string::npos) << m;
         EXPECT_NE(m.find("\na7zPath:\n  "), std::string::npos) << m;
       }},
      {"Button8", nullptr, [&] { EXPECT_EQ(Memo(), "Loaded1:\n\nNotLoaded1:\n"); }},
      {"Button_prtGrouping", nullptr,
       [&] { EXPECT_EQ(opened, (std::vector<std::string>{"Redundant Connections"})); }},
      {"ButtonFB", nullptr, [&] { EXPECT_EQ(opened.size(), 1u); }},
      {"ButtonFBQB5", nullptr, [&] { EXPECT_EQ(opened.size(), 1u); }},
      {"ButtonQX", nullptr,
       [&] {
         EXPECT_EQ(qx.runs, 1);
         EXPECT_EQ(Memo(), "QX done");
       }},
      {"Button_Compare61850", nullptr, [&] { EXPECT_TRUE(GetForm_Compare61850()->isVisible()); }},
      {"Button_checkConf", nullptr,
       [&] {
         const std::string m = Memo();
         EXPECT_EQ(m.find("ERROR: "), std::string::npos) << m;
         EXPECT_TRUE(m.ends_with("No errors detected, but there may be some.")) << m;
       }},
      {"Button_checkConf",
       [&] {
         // The new formula refers to an address that the small document does not have. The report
         // counts formulas from 1 and so names it Formula 1.
         doc().AddFormulasPS(nullptr, -1, 1);
         static_cast<ObjektFrm*>(doc().GetFrmObj(doc().FormulaCount() - 1))->SetFormula("@9999");
       },
       [&] {
         const std::string m = Memo();
         EXPECT_NE(m.find("ERROR: Formula 1 address 9999 does not exist"), std::string::npos) << m;
         EXPECT_EQ(m.find("No errors detected"), std::string::npos) << m;
       }},
      {"Button_binlog", nullptr, [&] { EXPECT_EQ(Memo(), ""); }},
      {"Button_regen", [&] { doc().LinuxConf().file_zxt_conf_txt->Setcontent("junk=1\n"); },
       [&] {
         // The button writes nothing to the memo. Its effect shows in the file, whose planted line
         // must be gone after the content is generated again.
         EXPECT_EQ(Memo(), "untouched");
         EXPECT_EQ(doc().LinuxConf().file_zxt_conf_txt->content().find("junk=1"), std::string::npos);
       }},
      {"Button_ZXTupd", nullptr,
       [&] {
         EXPECT_EQ(Memo(), "https://updates.example/zxt\nUpdate count: 0");
         EXPECT_EQ(updates.checks, std::vector<bool>{true});
       }},
      {"Button_DevUpd",
       [&] {
         // The history is emptied first, so the two entries added here are the only candidates.
         doc().saveHistory->ClearAndFree();
         auto e = std::make_unique<TFileSaveHistoryDataElem>();
         e->dt = "01.12.2026 10:00:00";
         e->devCode = "HLK-CL-S4-N";
         e->devID = "00:11:22";
         e->fwVer = "2.4";
         doc().saveHistory->Add(std::move(e));
         // A later save from the PC alone names no device.
         auto pc = std::make_unique<TFileSaveHistoryDataElem>();
         pc->dt = "02.12.2026 10:00:00";
         doc().saveHistory->Add(std::move(pc));
       },
       [&] {
         // The last entry has no device data, so the window must go back to the one before it
         // instead of asking with empty values.
         EXPECT_EQ(updates.device, "HLK-CL-S4-N|00:11:22|2.4");
         EXPECT_EQ(Memo(), "https://updates.example/dev/HLK-CL-S4-N\nUpdate count: 0");
       }},
      {"Button_builds", nullptr,
       [&] {
         std::string want;
         for (const std::string& l : TSettings::Instance().zxtBuildList()) want += (want.empty() ? "" : "\n") + l;
         EXPECT_EQ(Memo(), want);
       }},
      {"Button_Dlg", [&] { f->Memo1->setPlainText("3\n7\nx\n5"); },
       [&] {
         // Reading stops at the first line that is no number: 3 and 7 are shown, and the 5 behind
         // the x is not reached.
         EXPECT_EQ(dialogs.shown, (std::vector<int>{3, 7}));
         EXPECT_EQ(Memo(), "3\n7\nx\n5");
       }},
      {"Button_Dlg", [&] { f->Memo1->setPlainText(""); },
       [&] {
         EXPECT_TRUE(dialogs.shown.empty());
         EXPECT_EQ(Memo(), "Type numbers 0 to 8 here, to select dialog.\nEach line can have one number.");
       }},
      {"Button_Dlg",
       [&] {
         dialogs.answer = -1;
         f->Memo1->setPlainText("4");
       },
       [&] {
         // The dialog is tried once, and the negative answer then replaces the typed number with
         // the help text.
         EXPECT_EQ(dialogs.shown, std::vector<int>{4});
         EXPECT_EQ(Memo().rfind("Type numbers 0 to 8", 0), 0u) << Memo();
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.button);
    opened.clear();
    dialogs.shown.clear();
    // The marker tells a button that leaves the memo alone from one that empties it, and it is set
    // before the row's own preparation so that this can replace it.
    f->Memo1->setPlainText("untouched");
    if (r.before) r.before();
    Click(r.button);
    r.check();
  }
  SetExceptionHandler(previous);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(reported.empty()) << reported.front();
  Click("Button_AppParams");
  test::SaveScreenshot(*f, "debug_window_after_dump");
}

TEST_F(DebugButtons, QXAndDialogsWithoutTheSSHSideSayWhatIsMissing) {
  const TDebugServices defaults = DebugServices();
  // By default there is an editor object that merely reports itself as unavailable, so the button
  // needs no null case to give a message.
  ASSERT_NE(defaults.formulaEditor, nullptr);
  Click("ButtonQX");
  EXPECT_EQ(Memo(), "The external formula editor is not available in this build");
  // 2 is a valid number, so the help text that follows comes from the missing dialogs and not from
  // the input.
  f->Memo1->setPlainText("2");
  Click("Button_Dlg");
  EXPECT_EQ(Memo(), "Type numbers 0 to 8 here, to select dialog.\nEach line can have one number.");
}

TEST_F(DebugButtons, TestFileShowsTheProductCodeOfTheChosenFile) {
  const std::string csv = dir + "probe.csv";
  {
    // The file is written from a separate document in its own scope, so the code shown later has
    // to be read from the file.
    TGWSetupData other;
    other.product()->SetCode("HLK-CL-S4-N");
    other.initDefaults();
    other.ResetArrays();
    TConfLoaderSaver ls;
    ls.SetGWSetup(&other);
    ASSERT_TRUE(ls.Save(csv)) << ls.LastError();
  }
  const std::string junk = dir + "junk.csv";
  ASSERT_EQ(WriteFileReplacing(junk, "nothing of a configuration\n"), fwOK);
  std::string answer;
  // The runner refers to answer, so each row chooses its file by setting the variable. An empty
  // name stands for a cancelled dialog and must leave the memo untouched.
  previousFiles = SetFileDialogRunner([&](TFileDialogRequest&) { return answer; });
  const struct {
    std::string file;
    std::string memo;
  } cases[] = {
      {"", "untouched"},  // cancelled
      {csv, csv + "\nDevice=HLK-CL-S4-N"},
      {junk, junk + "\nDevice="},
  };
  for (const auto& c : cases) {
    answer = c.file;
    f->Memo1->setPlainText("untouched");
    Click("Button_TestFile");
    EXPECT_EQ(Memo(), c.memo);
  }
}

TEST_F(DebugButtons, XMLDumpShowsTheConfigurationIndented) {
  RegisterKalvexXMLFormat();
  TConfLoaderSaver ls;  // made after the registration, so it holds the XML format
  ls.SetGWSetup(&doc());
  f->SetZXTDataLSObj(&ls);
  Click("Button3");
  const std::string m = Memo();
  EXPECT_EQ(m.rfind("<Setup", 0), 0u) << m.substr(0, 200);
  EXPECT_NE(m.find("\n  <Device id="), std::string::npos) << "not indented";
  // The window outlives this test body, while ls does not, so it is given the fixture's loader
  // back before ls is destroyed.
  f->SetZXTDataLSObj(&own.ls);
}

TEST_F(DebugButtons, BinSaveLogShowsTheLastBinSave) {
  const std::string bin = dir + "conf.bin";
  TGW_SaveType typ = gw_fileBIN;
  // The save goes through the loader and saver that the window holds, so its log is the one the
  // button shows. Without such a save the button leaves the memo empty.
  if (!own.ls.Save(bin, typ)) GTEST_FAIL() << own.ls.LastError();
  Click("Button_binlog");
  EXPECT_FALSE(Memo().empty());
  EXPECT_NE(Memo(), "Memo1");
}

}  // namespace
}  // namespace gw
