// The debug window's dumps and repairs.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_UpAddrCounting.h"
#include "setup_data_device.h"
#include "setup_debugDumps.h"
#include "setup_debugTest.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"

namespace gw {
namespace {

TEST(DebugDumps, ThreadsShowCommandLinesWithoutPasswords) {
  std::vector<TDebugThreadEntry> t(2);
  t[0] = {7, "TDosThread", 96, true, 4242, "pscp -pw hunter2 -scp a root@10.0.0.1:/tmp", false};
  t[1] = {8, "TGWDownloadUrlThread", 64, false, 0, "", false};
  const TLines lines = DumpThreads(t, 1, 99);
  EXPECT_EQ(lines[0], "thread count: 2");
  EXPECT_EQ(lines[1], "Main thread: 1, procID 99");
  EXPECT_EQ(lines[2], "TD: id:7");
  EXPECT_EQ(lines[5], "   procid:4242");
  EXPECT_EQ(lines[6].find("hunter2"), std::string::npos) << lines[6];
  EXPECT_NE(lines[6].find("-pw"), std::string::npos);
  EXPECT_EQ(lines[7], "   d:False");
  EXPECT_EQ(lines[8], "T: id:8");
  EXPECT_EQ(lines.size(), 11u);
}

TEST(DebugDumps, EmptyServicesAreHonest) {
  EXPECT_TRUE(DebugServices().deviceQuery->devInfo().empty());
  EXPECT_TRUE(DebugServices().threads->Snapshot().empty());
  EXPECT_TRUE(DebugServices().updates->urlForZXT().empty());
}

class DebugWindow : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().AddDevicesP(nullptr, false, -1, 1);
    doc().AddObjectsP(0, nullptr, 1, 3);
    f = GetForm_DebugTest();
    f->SetZXTDataLSObj(&own.ls);
    own.ls.SetGWSetup(&doc());
  }
  std::string Memo() const { return f->Memo1->toPlainText().toStdString(); }
  void Click(const char* name) { QTest::mouseClick(f->findChild<QPushButton*>(name), Qt::LeftButton); }
  TForm_DebugTest* f = nullptr;
};

TEST_F(DebugWindow, SharedUpAddressIsListedAmongRepeats) {
  doc().GetObjF(0, 1)->SetobjectAddrUp(5);
  doc().GetObjF(0, 2)->SetobjectAddrUp(5);
  doc().GetObjF(0, 3)->SetobjectAddrUp(9);
  f->show();
  test::SaveScreenshot(*f, "debug_window");
  Click("Button1");
  const std::string m = Memo();
  EXPECT_NE(m.find("\n5 - 2\n"), std::string::npos) << m;
  EXPECT_NE(m.find("\n9\n"), std::string::npos) << m;
}

TEST_F(DebugWindow, DeletingObjectsOfUpAddress0SparesStatusObjects) {
  doc().GetObjF(0, 1)->SetobjectAddrUp(5);
  const std::string before = test::Snapshot(doc());
  f->show();
  answers.Answer(mbYes);
  Click("Button_delobj0");
  ASSERT_EQ(doc().DeviceCount(), 1);
  Device* d = doc().GetDevF(0);
  ASSERT_EQ(d->objectCount(), 2);
  EXPECT_TRUE(d->ObjectList().Items(0)->status());
  EXPECT_EQ(d->ObjectList().Items(1)->objectAddrUp(), 5u);
  EXPECT_EQ(Memo(), "2 objects deleted");
  EXPECT_NE(test::Snapshot(doc()), before);
  // Nothing left to remove: no line, no change.
  f->Memo1->setPlainText("Memo1");
  const std::string after = test::Snapshot(doc());
  Click("Button_delobj0");
  EXPECT_EQ(Memo(), "Memo1");
  EXPECT_EQ(test::Snapshot(doc()), after);
}

TEST_F(DebugWindow, FaultButtonsRaiseToTheGuardAndTheWindowStays) {
  std::vector<std::string> reported;
  const auto previous = SetExceptionHandler([&](const std::string& m) { reported.push_back(m); });
  f->show();
  Click("Button9");
  Click("Button_Assert");
  SetExceptionHandler(previous);
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], "Division by zero");
  EXPECT_EQ(reported[1].rfind("Assert error", 0), 0u);
  EXPECT_TRUE(f->isVisible());
}

TEST_F(DebugWindow, HistoryOfANewConfigurationAndTheLimitToggle) {
  doc().saveHistory->ClearAndFree();
  f->show();
  Click("Button_hist");
  EXPECT_EQ(Memo(), "No history available");
  EXPECT_EQ(f->SpeedButtonUnlimited->isChecked(), !doc().limited());
  Click("SpeedButtonUnlimited");
  EXPECT_EQ(doc().limited(), !f->SpeedButtonUnlimited->isChecked());
}

}  // namespace
}  // namespace gw
