// Files with passwords and keys: the raw editor shows their text only after the user
// asks for it, hides it again when the node is left, and nothing logs it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <mutex>

#include "frame_test_support.h"

namespace gw {
namespace {

// This distinctive text goes into the secret files, so one search for it tells whether the editor
// shows a secret or whether it got into the log or a message.
constexpr const char* kMarker = "S3cr3t-Value-42";

// Qt may call a message handler from whichever thread logs, so appending to gLog takes this lock.
std::mutex gLogLock;
std::string gLog;
// Takes messages of all types, since a secret in a debug line counts as much as one in a warning.
// While it is installed it replaces Qt's own output.
void Capture(QtMsgType, const QMessageLogContext&, const QString& msg) {
  const std::lock_guard<std::mutex> lock(gLogLock);
  gLog += msg.toStdString() + "\n";
}

// The key clicks in the tests need a window that is really on screen, hence the wait. The ASSERT
// makes a void return type necessary, and it leaves only this helper, not the calling test.
void ShowFrame(test::FrameRig& rig) {
  rig.frame->resize(900, 560);
  rig.frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.frame.get()));
}

// Walks through the secret nodes twice: first each file gets a text, then each is selected,
// checked while masked, revealed and checked again.
TEST(LinuxConfSecrets, KeyAndSecretFilesAreShownOnlyAfterTheUserAsks) {
  test::FullRig rig;
  rig.lc->ipsec()->file_racoon_conf->Setdata({"# racoon"});
  const char* const secretNodes[] = {
      "sim1_chat (old)", "sim2_chat (new)", "sim1.conf",      "snmpd.conf",     "comtrade_id",
      "443_web_server_key.pem", "tun0.client.conf", "tun0.client.key", "tun0.t.key", "psk.txt",
      "l2tp-secrets",    "chap-secrets",    "ipsec.secrets",  "swanctl.conf",   "WireGuard/wg0",
      "chap-secrets-cdma",
  };
  // The counterpart to the list above: public certificates, public keys and ordinary settings must
  // be editable at once, without the button.
  const char* const plainNodes[] = {"hosts", "ssh_auth_keys", "tun0.ca.crt", "443_web_server_cert.pem",
                                    "racoon.conf", "xl2tpd.conf"};
  rig.frame->init();
  for (const char* n : secretNodes) {
    TConfigElem* e = rig.frame->findElem(n);
    ASSERT_TRUE(e && e->conffile()) << n;
    // The text must not be empty, otherwise the empty editor expected below would prove nothing.
    e->conffile()->Setdata({std::string("key = ") + kMarker});
  }
  ShowFrame(rig);
  auto* show = rig.frame->findChild<QPushButton*>("Button_ShowSecret");
  for (const char* n : secretNodes) {
    rig.select(n);
    EXPECT_FALSE(rig.frame->secretRevealed()) << n;
    EXPECT_EQ(rig.editorText(), "") << n;
    EXPECT_TRUE(rig.editor()->isReadOnly()) << n;
    EXPECT_FALSE(show->isHidden()) << n;
    // Typing into the masked editor changes nothing.
    rig.editor()->setFocus();
    // The key goes to a read-only editor. If it were taken as an edit, the change count would rise
    // and the mask could end up in the file.
    QTest::keyClicks(rig.editor(), "x");
    EXPECT_EQ(rig.changes, 0) << n;

    // One click reverses all four states checked above: revealed, text, read-only and the button,
    // which disappears once it has done its work.
    show->click();
    EXPECT_TRUE(rig.frame->secretRevealed()) << n;
    EXPECT_EQ(rig.editorText(), std::string("key = ") + kMarker) << n;
    EXPECT_FALSE(rig.editor()->isReadOnly()) << n;
    EXPECT_TRUE(show->isHidden()) << n;
  }
  // Left and selected again: hidden again.
  rig.select("hosts");
  // This node was already revealed in the loop, so an empty editor here shows that revealing is
  // not remembered for a node.
  rig.select("WireGuard/wg0");
  EXPECT_EQ(rig.editorText(), "");
  // A model change of the hidden file does not show it either.
  rig.lc->wg()->List().Items(0)->Setdata({std::string("PrivateKey = ") + kMarker});
  rig.frame->fromLinuxConf();
  EXPECT_EQ(rig.editorText(), "");
  // The masked editor is empty while the file is not. The refresh must not take that difference
  // for an edit and flag the file.
  EXPECT_FALSE(rig.lc->wg()->List().Items(0)->updated());

  for (const char* n : plainNodes) {
    rig.select(n);
    EXPECT_TRUE(show->isHidden()) << n;
    EXPECT_FALSE(rig.editor()->isReadOnly()) << n;
  }
  rig.select("hosts");
  // A plain file with text in the same editor shows that the empty results above come from the
  // mask.
  EXPECT_NE(rig.editorText(), "");
  // Selecting, revealing and leaving all these nodes still counts as no change.
  EXPECT_EQ(rig.changes, 0);
}

TEST(LinuxConfSecrets, ARevealedSecretIsEditedLikeAnyFileAndNothingLogsIt) {
  test::FrameRig rig("HLK-CL-S4-N");
  rig.lc->file_ppp_chap_secrets_cdma->Setdata({std::string("cdma * \"") + kMarker + "\" *"});
  rig.frame->init();
  ShowFrame(rig);
  gLog.clear();
  const QtMessageHandler old = qInstallMessageHandler(Capture);
  // A known message proves that the capture works. Without it, an empty log would pass the search
  // for the secret.
  qWarning("capture check");
  rig.select("chap-secrets-cdma");
  rig.frame->findChild<QPushButton*>("Button_ShowSecret")->click();
  rig.editor()->setFocus();
  QTextCursor c = rig.editor()->textCursor();
  // With the cursor at the end, Return opens a second line and the first one stays whole.
  c.movePosition(QTextCursor::End);
  rig.editor()->setTextCursor(c);
  QTest::keyClick(rig.editor(), Qt::Key_Return);
  QTest::keyClicks(rig.editor(), std::string("second * ").append(kMarker).c_str());
  // Leaving the node is what brings the typed line into the model, as there is no explicit
  // toLinuxConf() here. Coming back then checks that the edited file is masked again.
  rig.select("hosts");
  rig.select("chap-secrets-cdma");
  // The old handler returns before the checks, so nothing they print goes into gLog.
  qInstallMessageHandler(old);
  EXPECT_GT(rig.changes, 0);
  EXPECT_EQ(rig.lc->file_ppp_chap_secrets_cdma->data(),
            (TStrings{std::string("cdma * \"") + kMarker + "\" *", std::string("second * ") + kMarker}));
  EXPECT_EQ(rig.editorText(), "");
  EXPECT_NE(gLog.find("capture check"), std::string::npos);
  EXPECT_EQ(gLog.find(kMarker), std::string::npos) << gLog;
  EXPECT_TRUE(rig.messages.empty());
}

// The model refuses a value of a secret file: the user learns which file and why, and
// the message does not repeat the value.
TEST(LinuxConfSecrets, ARefusalInASecretFileNamesNoValue) {
  test::FrameRig rig("HLK-CL-S4-N");
  rig.lc->file_sim1_conf->Setdata({"APN=internet"});
  rig.frame->init();
  ShowFrame(rig);
  rig.select("sim1.conf");
  rig.frame->findChild<QPushButton*>("Button_ShowSecret")->click();
  rig.editor()->setFocus();
  // Selects the whole text, so that the typing replaces it: the editor then holds the accepted APN
  // line and a PIN line whose value the model refuses.
  QTest::keyClick(rig.editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(rig.editor(), "APN=internet");
  QTest::keyClick(rig.editor(), Qt::Key_Return);
  QTest::keyClicks(rig.editor(), std::string("PIN=").append(kMarker).c_str());
  // Takes the text over while the node stays selected, so the editor can be compared with the file
  // afterwards.
  rig.frame->toLinuxConf();
  ASSERT_EQ(rig.messages.size(), 1u);
  const std::string& text = rig.messages[0].second;
  EXPECT_EQ(rig.messages[0].first, "Warning");
  EXPECT_NE(text.find("/etc/ppp/peers/sim1.conf"), std::string::npos) << text;
  // The key may be named, since it tells the user which line was refused. The value may not.
  EXPECT_NE(text.find("PIN"), std::string::npos) << text;
  EXPECT_EQ(text.find(kMarker), std::string::npos) << text;
  // The model wrote the file back from what it took; the editor shows that text.
  std::string file;
  for (const std::string& l : rig.lc->file_sim1_conf->data()) file += (file.empty() ? "" : "\n") + l;
  EXPECT_EQ(rig.editorText(), file);
  EXPECT_EQ(file.find(kMarker), std::string::npos) << file;
}

}  // namespace
}  // namespace gw
