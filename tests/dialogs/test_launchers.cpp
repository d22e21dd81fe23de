// Host-key prompts, deletion confirmations and the save-as dialogs of device archives.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dialogs_fixture.h"
#include "setup_fileDialogs.h"
#include "setup_launchers.h"

namespace gw {
namespace {

using test::DialogTest;
using Launchers = DialogTest;

TEST_F(Launchers, HostKeyPromptsAnswerYNOrEmptyWithCancelAsDefault) {
  struct Case {
    void (*prompt)(const std::string&, std::string&);
    TMsgIcon icon;
    const char* firstLine;
  };
  const Case prompts[] = {{ConfirmUnknownHostKey, mtInformation, "The server's host key is not cached in the registry."},
                          {ConfirmChangedHostKey, mtWarning, "WARNING - POTENTIAL SECURITY BREACH! "}};
  const std::pair<TMsgButton, const char*> answersTable[] = {{mbYes, "y"}, {mbNo, "n"}, {mbCancel, ""}, {mbNone, ""}};
  for (const Case& p : prompts) {
    for (const auto& [button, expected] : answersTable) {
      TScriptedResponder r;
      r.Answer(button);
      std::string answer = "old";
      p.prompt("aa:bb:cc", answer);
      EXPECT_EQ(answer, expected);
      ASSERT_EQ(r.asked().size(), 1u);
      const TMessageRequest& q = r.asked()[0];
      EXPECT_EQ(q.buttons, mbYesNoCancel);
      EXPECT_EQ(q.defaultButton, mbCancel);
      EXPECT_EQ(q.icon, p.icon);
      EXPECT_EQ(q.text.rfind(p.firstLine, 0), 0u);
      EXPECT_NE(q.text.find("fingerprint is: aa:bb:cc\r\n"), std::string::npos);
    }
  }
  // Without an answer (the window closed) the default, Cancel, gives the empty answer.
  std::string answer = "x";
  ConfirmUnknownHostKey("f", answer);
  EXPECT_EQ(answer, "");
  EXPECT_NE(UnknownHostKeyText("f").find("[Yes] If you trust this host and to add the key toPuTTY's cache"),
            std::string::npos);
  EXPECT_NE(ChangedHostKeyText("f").find("completely.  Cancel is the ONLY guaranteed safe choice."), std::string::npos);
}

TEST_F(Launchers, DeletionConfirmationsAreYesNoWarningsWithNoAsDefault) {
  struct Case {
    bool (*confirm)(QWidget*);
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {ConfirmDeleteAllPorts, "Ports deletion", "All the ports WILL BE deleted. Are you sure you want to continue?"},
      {ConfirmDeleteDeviceObjects, "Objects in danger",
       "All the objects that were associtated with these devices WILL BE deleted. Are you sure you want to continue?"}};
  for (const Case& c : cases) {
    for (auto [button, expected] : {std::pair{mbYes, true}, std::pair{mbNo, false}}) {
      TScriptedResponder r;
      r.Answer(button);
      EXPECT_EQ(c.confirm(nullptr), expected);
      ASSERT_EQ(r.asked().size(), 1u);
      EXPECT_EQ(r.asked()[0].title, c.title);
      EXPECT_EQ(r.asked()[0].text, c.text);
      EXPECT_EQ(r.asked()[0].icon, mtWarning);
      EXPECT_EQ(r.asked()[0].buttons, mbYesNo);
      EXPECT_EQ(r.asked()[0].defaultButton, mbNo);
    }
  }
}

class SaveAs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    fake.FremoteIP = "10.0.0.7";
    fake.FLogsFile = Write("fetched_logs.tar.gz", "LOGS");
    fake.FLocalFile = Write("fw_2_1.7z", "FIRMWARE");
    previous = SetDeviceArchiveService(&fake);
    previousRunner = SetFileDialogRunner([this](TFileDialogRequest& r) {
      asked.push_back(r);
      return chosen;
    });
  }
  void TearDown() override {
    SetFileDialogRunner(previousRunner);
    SetDeviceArchiveService(previous);
    DialogTest::TearDown();
  }
  std::string Write(const char* name, const char* text) {
    const QString p = dir.filePath(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return p.toStdString();
  }
  static std::string Read(const std::string& p) {
    QFile f(QString::fromStdString(p));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "(missing)";
  }
  QTemporaryDir dir;
  TFileCopyArchiveService fake;
  TDeviceArchiveService* previous = nullptr;
  TFileDialogRunner previousRunner;
  std::vector<TFileDialogRequest> asked;
  std::string chosen;
};

TEST_F(SaveAs, TheChosenFileGetsTheArchiveWithItsExtension) {
  chosen = dir.filePath("out").toStdString();
  EXPECT_TRUE(SaveDeviceLogsAs());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].title, "Save Logs");
  EXPECT_EQ(asked[0].filter, "tar.gz (*.tar.gz)|*.tar.gz");
  EXPECT_EQ(asked[0].fileName.rfind("10.0.0.7_", 0), 0u);
  EXPECT_EQ(asked[0].fileName.size(), std::string("10.0.0.7_yyyy_mmdd_hhnn").size());
  EXPECT_EQ(Read(chosen + ".tar.gz"), "LOGS");
  chosen = dir.filePath("fw.7z").toStdString();
  EXPECT_TRUE(SaveFirmwareAs());
  EXPECT_EQ(asked[1].title, "Save FW");
  EXPECT_EQ(asked[1].filter, "FW file (*.7z)|*.7z");
  EXPECT_EQ(asked[1].fileName, "fw_2_1.7z");
  EXPECT_EQ(Read(chosen), "FIRMWARE");
}

TEST_F(SaveAs, CancelCopiesNothingAndAFailedCopyIsNoSuccess) {
  chosen.clear();
  EXPECT_FALSE(SaveDeviceLogsAs());
  EXPECT_FALSE(SaveFirmwareAs());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
  EXPECT_TRUE(answers.asked().empty());
  // Nothing fetched: the user is told, and false comes back.
  fake.FLogsFile = dir.filePath("never_fetched").toStdString();
  chosen = dir.filePath("logs.tar.gz").toStdString();
  EXPECT_FALSE(SaveDeviceLogsAs());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(chosen)));
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].icon, mtError);
}

}  // namespace
}  // namespace gw
