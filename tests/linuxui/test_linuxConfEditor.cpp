// The raw editor: an edit goes into the file and the model when the node is left, an
// unedited file is never touched, the model's new texts are shown, keys and refusals.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

#include "frame_test_support.h"

namespace gw {
namespace {

void ShowFrame(test::FrameRig& rig) {
  rig.frame->resize(900, 560);
  rig.frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.frame.get()));
}

// Replaces the editor's text as the user does: select all, type.
void TypeOver(test::FrameRig& rig, const char* text) {
  rig.editor()->setFocus();
  QTest::keyClick(rig.editor(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(rig.editor(), QString::fromUtf8(text));
}

TEST(LinuxConfEditor, AnEditGoesIntoTheFileAndTheModelWhenTheNodeIsLeft) {
  test::FrameRig rig("HLK-CL-S4-N");
  rig.frame->init();
  ShowFrame(rig);
  rig.select("hostname");
  TypeOver(rig, "gw-test");
  EXPECT_GT(rig.changes, 0);
  EXPECT_TRUE(rig.frame->curCE()->changed);
  // Not yet in the file.
  EXPECT_NE(rig.lc->network1()->file_hostname->data(), TStrings{"gw-test"});
  rig.select("hosts");
  EXPECT_EQ(rig.lc->network1()->file_hostname->data(), TStrings{"gw-test"});
  EXPECT_EQ(rig.lc->network1()->hostname(), "gw-test");
  EXPECT_FALSE(rig.frame->findElem("hostname")->changed);
  EXPECT_TRUE(rig.messages.empty());
  rig.select("hostname");
  EXPECT_EQ(rig.editorText(), "gw-test");

  // A caller's toLinuxConf writes the edit as well; several lines, one per line.
  TypeOver(rig, "gw-two");
  QTest::keyClick(rig.editor(), Qt::Key_Return);
  QTest::keyClicks(rig.editor(), "# second");
  rig.frame->toLinuxConf();
  EXPECT_EQ(rig.lc->network1()->file_hostname->data(), (TStrings{"gw-two", "# second"}));
  EXPECT_EQ(rig.lc->network1()->hostname(), "gw-two");
}

// Staying on the node, the edit is written when the editor loses the focus, when the
// mouse leaves the frame and when a caller asks.
TEST(LinuxConfEditor, AnEditIsWrittenOnFocusLossMouseLeaveAndRequest) {
  const struct {
    const char* how;
    std::function<void(test::FrameRig&)> leave;
  } cases[] = {
      {"focus", [](test::FrameRig& r) { r.tree()->setFocus(); }},
      {"mouse", [](test::FrameRig& r) {
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(r.frame.get(), &leave);
       }},
      {"call", [](test::FrameRig& r) { r.frame->toLinuxConf(); }},
  };
  for (const auto& c : cases) {
    test::FrameRig rig("QBM-C");
    rig.frame->init();
    ShowFrame(rig);
    rig.select("crontab");
    TypeOver(rig, "*/5 * * * * /bin/true");
    EXPECT_EQ(rig.lc->file_crontab->data(), TStrings{}) << c.how;
    c.leave(rig);
    EXPECT_EQ(rig.lc->file_crontab->data(), TStrings{"*/5 * * * * /bin/true"}) << c.how;
    EXPECT_EQ(rig.frame->curCE()->name, "crontab") << c.how;
    EXPECT_FALSE(rig.frame->curCE()->changed) << c.how;
  }
}

TEST(LinuxConfEditor, LeavingNodesUneditedChangesNoFile) {
  test::FullRig rig;
  // Text an editor might alter: a no-break space, a tab, trailing blanks, bytes that are
  // no UTF-8, empty lines at the end.
  const TStrings odd{"a\xc2\xa0" "b\tc  ", "\xff\xfe raw", "", ""};
  rig.lc->file_crontab->Setdata(odd);
  rig.frame->init();
  ShowFrame(rig);
  std::vector<std::pair<TConfigElem*, std::pair<TStrings, bool>>> before;
  std::vector<QTreeWidgetItem*> nodes;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
    nodes.push_back(n);
    for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
  };
  for (int i = 0; i < rig.tree()->topLevelItemCount(); ++i) walk(rig.tree()->topLevelItem(i));
  ASSERT_GT(nodes.size(), 60u);
  for (QTreeWidgetItem* n : nodes) {
    rig.tree()->setCurrentItem(n);
    TConfigElem* e = rig.frame->curCE();
    ASSERT_NE(e, nullptr);
    if (e->conffile()) before.push_back({e, {e->conffile()->data(), e->conffile()->updated()}});
    rig.editor()->setFocus();
  }
  rig.frame->toLinuxConf();
  rig.tree()->setCurrentItem(nodes.front());
  EXPECT_EQ(rig.changes, 0);
  for (const auto& [e, state] : before) {
    EXPECT_EQ(e->conffile()->data(), state.first) << e->name;
    EXPECT_EQ(e->conffile()->updated(), state.second) << e->name;
  }
  EXPECT_EQ(rig.lc->file_crontab->data(), odd);
}

TEST(LinuxConfEditor, AnEditOfOneLineKeepsTheOtherLinesByteForByte) {
  test::FrameRig rig("QBM-C");
  rig.lc->file_crontab->Setdata({"a\xc2\xa0" "b\tc  ", "\xff\xfe raw", "0 4 * * * /sbin/reboot", ""});
  rig.frame->init();
  ShowFrame(rig);
  rig.select("crontab");
  rig.editor()->setFocus();
  QTextCursor c = rig.editor()->textCursor();
  c.movePosition(QTextCursor::Start);
  c.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 2);
  c.movePosition(QTextCursor::EndOfBlock);
  rig.editor()->setTextCursor(c);
  QTest::keyClicks(rig.editor(), " # nightly");
  rig.select("hosts");
  EXPECT_EQ(rig.lc->file_crontab->data(),
            (TStrings{"a\xc2\xa0" "b\tc  ", "\xff\xfe raw", "0 4 * * * /sbin/reboot # nightly", ""}));
  EXPECT_GT(rig.changes, 0);  // the document is marked changed
}

// Lines the user changed are written as the editor shows them; the lines around them,
// also those that look alike in the editor, keep their bytes wherever the edits are.
TEST(LinuxConfEditor, ChangedLinesAreWrittenAsShownAndTheOthersAsRead) {
  auto endOfLine = [](test::FrameRig& rig, int line) {
    QTextCursor c(rig.editor()->document()->findBlockByNumber(line));
    c.movePosition(QTextCursor::EndOfBlock);
    rig.editor()->setTextCursor(c);
  };
  const struct {
    const char* what;
    TStrings lines;
    std::function<void(test::FrameRig&)> edit;
    TStrings expected;
  } cases[] = {
      {"a line break typed with Shift",
       {"# \xfe", "0 4 * * * /sbin/reboot"},
       [&](test::FrameRig& rig) {
         endOfLine(rig, 1);
         QTest::keyClick(rig.editor(), Qt::Key_Return, Qt::ShiftModifier);
         QTest::keyClicks(rig.editor(), "# next");
       },
       {"# \xfe", "0 4 * * * /sbin/reboot", "# next"}},
      {"the first and the last line, alike lines between",
       {"# a", "# \xfe x", "# \xff x", "# \xfe x", "# b"},
       [&](test::FrameRig& rig) {
         endOfLine(rig, 4);
         QTest::keyClicks(rig.editor(), "2");
         endOfLine(rig, 0);
         QTest::keyClicks(rig.editor(), "1");
       },
       {"# a1", "# \xfe x", "# \xff x", "# \xfe x", "# b2"}},
      {"a line put between alike lines",
       {"# \xfe x", "# \xff x", "# b"},
       [&](test::FrameRig& rig) {
         endOfLine(rig, 0);
         QTest::keyClick(rig.editor(), Qt::Key_Return);
         QTest::keyClicks(rig.editor(), "# new");
       },
       {"# \xfe x", "# new", "# \xff x", "# b"}},
      {"a changed line that is no UTF-8",
       {"# \xff", "# b"},
       [&](test::FrameRig& rig) {
         endOfLine(rig, 0);
         QTest::keyClicks(rig.editor(), "!");
       },
       {"# \xef\xbf\xbd!", "# b"}},
  };
  for (const auto& c : cases) {
    test::FrameRig rig("QBM-C");
    rig.lc->file_crontab->Setdata(c.lines);
    rig.frame->init();
    ShowFrame(rig);
    rig.select("crontab");
    rig.editor()->setFocus();
    c.edit(rig);
    rig.select("hosts");
    EXPECT_EQ(rig.lc->file_crontab->data(), c.expected) << c.what;
  }
}

TEST(LinuxConfEditor, TheModelsNewTextIsShownAtTheSameScrollPosition) {
  test::FrameRig rig("QBM-C");
  TStrings longText;
  for (int i = 0; i < 200; ++i) longText.push_back("server 10.0.0." + std::to_string(i));
  rig.lc->file_ntp_conf->Setdata(longText);
  rig.frame->init();
  ShowFrame(rig);
  rig.select("ntp.conf");
  rig.editor()->verticalScrollBar()->setValue(50);
  QCoreApplication::processEvents();

  // A dialog regenerates the file after its OK, then asks the frame to show it.
  QDialog dialog;
  TLinuxConfFrameForms forms;
  forms.GetForm_Time_Settings = [&] { return &dialog; };
  rig.frame->SetForms(forms);
  rig.frame->SetModalRunner([&](QDialog*) {
    rig.frame->toLinuxConf();
    TStrings regenerated = longText;
    regenerated[0] = "# regenerated";
    rig.lc->file_ntp_conf->Setdata(regenerated);
    rig.frame->fromLinuxConf();
    return 1;
  });
  rig.frame->init();  // takes up the getters
  auto* form = rig.frame->findChild<QPushButton*>("Button_OpenForm");
  ASSERT_FALSE(form->isHidden());
  form->click();
  EXPECT_EQ(rig.editorText().substr(0, 14), "# regenerated\n");
  EXPECT_EQ(rig.editor()->verticalScrollBar()->value(), 50);
  EXPECT_FALSE(rig.lc->file_ntp_conf->updated());
  EXPECT_EQ(rig.changes, 0);
  EXPECT_FALSE(rig.frame->curCE()->changed);

  // A file that is not current changes without moving the editor.
  rig.lc->network1()->file_hosts->Setdata({"127.0.0.1 localhost", "10.1.1.1 scada"});
  rig.frame->fromLinuxConf();
  EXPECT_EQ(rig.frame->curCE()->name, "ntp.conf");
  rig.select("hosts");
  EXPECT_EQ(rig.editorText(), "127.0.0.1 localhost\n10.1.1.1 scada");
}

TEST(LinuxConfEditor, CtrlASelectsAllAndCtrlShiftADoesNothing) {
  test::FrameRig rig("QBM-C");
  rig.lc->file_crontab->Setdata({"first", "second"});
  rig.frame->init();
  ShowFrame(rig);
  rig.select("crontab");
  rig.editor()->setFocus();
  const struct {
    Qt::KeyboardModifiers mods;
    bool selectsAll;
  } cases[] = {{Qt::ControlModifier, true}, {Qt::ControlModifier | Qt::ShiftModifier, false}};
  for (const auto& c : cases) {
    QTextCursor cur = rig.editor()->textCursor();
    cur.clearSelection();
    cur.movePosition(QTextCursor::Start);
    rig.editor()->setTextCursor(cur);
    QTest::keyClick(rig.editor(), 'a', c.mods);
    EXPECT_EQ(rig.editor()->textCursor().selectedText().isEmpty(), !c.selectsAll) << int(c.mods);
  }
  EXPECT_EQ(rig.changes, 0);
  EXPECT_EQ(rig.lc->file_crontab->data(), (TStrings{"first", "second"}));
}

// A value the model does not take stays in the file; the user is told which and where.
TEST(LinuxConfEditor, AValueTheModelRefusesIsReportedAndKeptInTheFile) {
  test::FrameRig rig("QBM-C");
  rig.frame->init();
  ShowFrame(rig);
  rig.select("hostname");
  TypeOver(rig, "Bad_Name!");
  rig.select("hosts");
  EXPECT_EQ(rig.lc->network1()->file_hostname->data(), TStrings{"Bad_Name!"});
  EXPECT_EQ(rig.lc->network1()->hostname(), "");
  ASSERT_EQ(rig.messages.size(), 1u);
  EXPECT_EQ(rig.messages[0].first, "Warning");
  EXPECT_NE(rig.messages[0].second.find("/etc/hostname"), std::string::npos) << rig.messages[0].second;
  EXPECT_NE(rig.messages[0].second.find("Bad_Name!"), std::string::npos) << rig.messages[0].second;
  // An edit the model takes says nothing.
  rig.select("hostname");
  TypeOver(rig, "gw-ok");
  rig.select("hosts");
  EXPECT_EQ(rig.messages.size(), 1u);
}

}  // namespace
}  // namespace gw
