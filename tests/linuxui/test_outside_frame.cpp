// The Linux files tree tried from outside: two frames over one model, a tunnel's options
// file edited in place, messages about files with passwords, edits pending while the tree
// is rebuilt, bytes the editor gives back, node names that come from the configuration.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include <algorithm>

#include "frame_test_support.h"

namespace gw {
namespace {

constexpr const char* kMarker = "S3cr3t-Value-42";

void ShowFrame(test::FrameRig& rig) {
  rig.frame->resize(900, 560);
  rig.frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.frame.get()));
}

// Types at the end of the editor's text as the user does; "\n" presses Return.
void TypeAtEnd(test::FrameRig& rig, const std::string& text) {
  rig.editor()->setFocus();
  QTextCursor c = rig.editor()->textCursor();
  c.movePosition(QTextCursor::End);
  rig.editor()->setTextCursor(c);
  const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(rig.editor(), Qt::Key_Return);
    QTest::keyClicks(rig.editor(), lines[i]);
  }
}

// Every frame over a model forgets a file the model frees, whichever frame was built last
// and whether the other frame is still there (a frame that kept the freed file would write
// into it when it goes).
TEST(OutsideFrame, TwoFramesOverOneModelBothForgetAFreedFile) {
  for (const bool secondStays : {true, false}) {
    test::FrameRig rig("QBM-C");
    rig.frame->init();
    auto second = std::make_unique<TLinuxConfFrame>();
    second->SetLinuxConfSource([&] { return rig.lc; });
    second->init();
    if (!secondStays) second.reset();
    rig.lc = nullptr;
    rig.dev.reset();
    EXPECT_EQ(rig.frame->findElem("hosts")->conffile(), nullptr) << secondStays;
    if (second) {
      EXPECT_EQ(second->findElem("hosts")->conffile(), nullptr);
    }
  }
}

// An edit of an L2TP tunnel's options file stays in the tunnel the model keeps, and its
// node still shows the file after the model has read the edit.
TEST(OutsideFrame, AnEditOfATunnelsOptionsFileStaysInTheTunnelAndItsNode) {
  test::FrameRig rig("HLK-CL-S4-N");
  auto* lac = new TLinuxConf_L2TP_LAC();
  lac->SetIfIndex(3);
  lac->RemoteIP = "192.0.2.7";
  lac->LocalHostUserName = "gw";
  lac->password = "pw";
  rig.lc->l2tp()->laclnsListd().AddLACLNSObject("", lac);
  rig.lc->l2tp()->fromData();
  rig.frame->init();
  ShowFrame(rig);
  rig.select("ppp3_options");
  ASSERT_NE(rig.frame->curCE()->conffile(), nullptr);
  TStrings want = rig.frame->curCE()->conffile()->data();
  ASSERT_FALSE(want.empty());
  TypeAtEnd(rig, "\n# tuned by hand");
  want.push_back("# tuned by hand");
  rig.select("hosts");

  TConfigElem* node = rig.frame->findElem("ppp3_options");
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->conffile(), nullptr);
  EXPECT_EQ(node->conffile()->data(), want);
  rig.frame->init();
  rig.select("ppp3_options");
  EXPECT_EQ(rig.editor()->toPlainText().split(QLatin1Char('\n')).last().toStdString(), "# tuned by hand");
  // What the model writes for the tunnel.
  rig.lc->toFiles();
  bool found = false;
  for (int i = 0; i < rig.lc->l2tp()->laclnsList().Count(); ++i)
    if (TLinuxConf_L2TP_LAC* e = rig.lc->l2tp()->laclnsList().GetLACLNSObjects(i))
      if (e->IfIndex() == 3) {
        found = true;
        const TStrings& written = e->file_pppX_options->data();
        EXPECT_NE(std::find(written.begin(), written.end(), "# tuned by hand"), written.end());
      }
  EXPECT_TRUE(found);
}

// A message about a file with passwords or keys never repeats a value of it, also when
// the value or the line holds double quotes.
TEST(OutsideFrame, MessagesAboutSecretFilesNeverShowTheValue) {
  const struct {
    const char* node;
    std::string text;
  } cases[] = {
      {"sim1.conf", std::string("APN=internet\n[ -z \"$PIN\" ] && PIN=\"") + kMarker + "\""},
      {"snmpd.conf", std::string("rocommunity \"") + kMarker + " ro\""},
  };
  for (const auto& c : cases) {
    test::FrameRig rig("HLK-CL-S4-N");
    rig.lc->file_sim1_conf->Setdata({"APN=internet"});
    rig.frame->init();
    ShowFrame(rig);
    rig.select(c.node);
    rig.frame->findChild<QPushButton*>("Button_ShowSecret")->click();
    rig.editor()->setFocus();
    QTest::keyClick(rig.editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rig.editor(), Qt::Key_Delete);
    TypeAtEnd(rig, c.text);
    rig.frame->toLinuxConf();
    ASSERT_FALSE(rig.messages.empty()) << c.node;  // the line is reported
    for (const auto& m : rig.messages) {
      EXPECT_EQ(m.second.find(kMarker), std::string::npos) << c.node << ": " << m.second;
    }
  }
}

// An edit not yet written survives a rebuild of the tree and a refresh from the model,
// both of which reload the shown file.
TEST(OutsideFrame, AnEditNotYetWrittenSurvivesInitAndFromLinuxConf) {
  const struct {
    const char* how;
    void (TLinuxConfFrame::*call)();
  } cases[] = {{"init", &TLinuxConfFrame::init}, {"fromLinuxConf", &TLinuxConfFrame::fromLinuxConf}};
  for (const auto& c : cases) {
    test::FrameRig rig("QBM-C");
    rig.lc->file_crontab->Setdata({"0 4 * * * /sbin/reboot"});
    rig.frame->init();
    ShowFrame(rig);
    rig.select("crontab");
    TypeAtEnd(rig, " # nightly");
    (rig.frame.get()->*c.call)();
    rig.frame->toLinuxConf();
    EXPECT_EQ(rig.lc->file_crontab->data(), TStrings{"0 4 * * * /sbin/reboot # nightly"}) << c.how;
  }
}

// Lines the user did not touch keep their bytes when another line is edited: a line or
// paragraph separator does not split a line, lines that are no UTF-8 but look alike in the
// editor keep their own bytes.
TEST(OutsideFrame, UntouchedLinesKeepTheirBytesWhenAnotherLineIsEdited) {
  const struct {
    const char* what;
    TStrings lines;
  } cases[] = {
      {"line separator", {"# a\xe2\x80\xa8" "b", "0 4 * * * /sbin/reboot"}},
      {"paragraph separator", {"# a\xe2\x80\xa9" "b", "0 4 * * * /sbin/reboot"}},
      {"two lines that are no UTF-8 and look alike", {"# \xfe x", "# \xff x", "0 4 * * * /sbin/reboot"}},
      {"no UTF-8, then the replacement character", {"# \xff", "# \xef\xbf\xbd", "0 4 * * * /sbin/reboot"}},
      {"NUL", {std::string("# a\0b", 5), "0 4 * * * /sbin/reboot"}},
      {"byte order mark", {"\xef\xbb\xbf# first", "0 4 * * * /sbin/reboot"}},
  };
  for (const auto& c : cases) {
    test::FrameRig rig("QBM-C");
    rig.lc->file_crontab->Setdata(c.lines);
    rig.frame->init();
    ShowFrame(rig);
    rig.select("crontab");
    TypeAtEnd(rig, " # nightly");
    rig.select("hosts");
    TStrings expected = c.lines;
    expected.back() += " # nightly";
    EXPECT_EQ(rig.lc->file_crontab->data(), expected) << c.what;
  }
}

// A WireGuard interface whose name is also the name of another node ("hosts", the group
// "PPP") gets a node of its own under "WireGuard", and the other node keeps its file and
// place.
TEST(OutsideFrame, AWireGuardInterfaceNamedLikeAnotherNodeGetsItsOwnNode) {
  const struct {
    const char* ifname;
    const char* kept;  // what the tree must still hold as it stands
  } cases[] = {
      {"hosts", "resolv.conf\nhosts\nntp.conf\n"},
      {"PPP", "\nPPP\n  cdma_chat\n  options\n  chap-secrets-cdma\n"},
  };
  for (const auto& c : cases) {
    test::FrameRig rig("HLK-CL-S4-N");
    rig.lc->wg()->Add(c.ifname);
    rig.frame->init();
    const std::string tree = test::TreeText(rig.tree());
    EXPECT_NE(tree.find(std::string("WireGuard\n  ") + c.ifname + "\n"), std::string::npos) << c.ifname << "\n"
                                                                                             << tree;
    EXPECT_NE(tree.find(c.kept), std::string::npos) << c.ifname << "\n" << tree;
    EXPECT_EQ(rig.frame->findElem("hosts")->conffile(), rig.lc->network1()->file_hosts) << c.ifname;
  }
}

}  // namespace
}  // namespace gw
