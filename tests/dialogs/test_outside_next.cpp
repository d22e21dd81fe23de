// Faults found trying the dialogs from outside; each test holds the behaviour expected.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <vector>

#include "dialogs_fixture.h"
#include "setup_addRemove.h"
#include "setup_configDialogs.h"
#include "setup_forbPorts.h"
#include "setup_launchers.h"
#include "setup_productConfSettings.h"
#include "setup_prtGrouping.h"

namespace gw {
namespace {

class ForbPortsOutsideNext : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().AddDevicesP(nullptr, false, -1, 2);
    for (int i = 0; i < 2; ++i) doc().AddObjectsP(i, nullptr, 1, 2);
  }
  Objekt& obj() { return *doc().GetObjF(0, 1); }
};

// A typed text that is not a list of ports 1..256 is refused on OK and the object keeps its set.
TEST_F(ForbPortsOutsideNext, TypedTextOutsideThePortsIsRefused) {
  for (const char* text : {"abc", "0", "257", "-1", "5..3", "1..", "1-5", "4294967297", "256..257", "300..400"}) {
    SCOPED_TRACE(text);
    obj().forbiddenPorts2().SetrangeString("5");
    const std::size_t asked = answers.asked().size();
    bool stayedOpen = false;
    act = [&](QDialog& d) {
      static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->GEdit1->setText(QString::fromUtf8(text));
      QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
      stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
      if (d.result() != QDialog::Accepted)
        QTest::mouseClick(d.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    };
    EXPECT_FALSE(EditForbiddenPorts(obj()));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(answers.asked().size(), asked + 1);  // the reason was shown
    EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "5");
  }
}

// Blanks around the commas do not drop a port of the typed list.
TEST_F(ForbPortsOutsideNext, BlanksInTheTypedListKeepEveryPort) {
  obj().forbiddenPorts2().SetrangeString("5");
  act = [&](QDialog& d) {
    static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->GEdit1->setText("1 , 2");
    QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "1,2");
}

// Removing ports 3..4 of 6 moves the forbidden ports of objects and formulas with their ports (5,6 become 3,4).
TEST_F(ForbPortsOutsideNext, RemovedPortsRenumberForbiddenPorts) {
  doc().GetObjF(0, 1)->forbiddenPorts2().SetrangeString("2,5,6");
  doc().AddFormulasP(nullptr, -1, 1);
  doc().GetFrmObj(0)->forbiddenPorts2().SetrangeString("3..6");
  TremovePort* f = GetRemovePort();
  f->prtId = 2;
  f->show();
  f->untilEdit->selectAll();
  QTest::keyClicks(f->untilEdit, "4");
  answers.Answer(mbYes);
  QTest::mouseClick(f->removeButton, Qt::LeftButton);
  ASSERT_EQ(doc().PortCount(), 4);
  auto ports = [](const TIntegerRange& r) {
    std::vector<int> v;
    for (int p = 1; p <= 256; ++p)
      if (r.IsInRange(p)) v.push_back(p);
    return v;
  };
  EXPECT_EQ(ports(doc().GetObjF(0, 1)->forbiddenPorts2()), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ports(doc().GetFrmObj(0)->forbiddenPorts2()), (std::vector<int>{3, 4}));
}

// OK without an edit in the redundancy pair window keeps the groups past the first two (a file holds three masks).
TEST_F(ForbPortsOutsideNext, PairWindowKeepsTheGroupsItDoesNotShow) {
  doc().product()->SetCode("QB5");
  doc().GeneralConf->portMirroring2().Setlist("1,2\r\n3,4\r\n5,6\r\n");
  act = [&](QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton); };
  EditRedundantConnections(doc());
  EXPECT_EQ(doc().GeneralConf->portMirroring2().list(), "1,2\r\n3,4\r\n5,6\r\n");
}

// The snapshot sees fields no dialog check names one by one (the gateway address lives only in the file).
TEST_F(ForbPortsOutsideNext, SnapshotSeesAFieldOnlyTheFileHolds) {
  const std::string before = test::Snapshot(doc());
  EXPECT_EQ(test::Snapshot(doc()), before);
  doc().GeneralConf->SetGWIpAddress("10.1.2.3");
  EXPECT_NE(test::Snapshot(doc()), before);
}

}  // namespace
}  // namespace gw
