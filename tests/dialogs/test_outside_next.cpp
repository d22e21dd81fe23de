// Faults found trying the dialogs from outside; each test holds the behaviour expected.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_forbPorts.h"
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
TEST_F(ForbPortsOutsideNext, DISABLED_TypedTextOutsideThePortsIsRefused) {
  for (const char* text : {"abc", "0", "257", "-1", "5..3", "1..", "1-5", "4294967297", "256..257", "300..400"}) {
    SCOPED_TRACE(text);
    obj().forbiddenPorts2().SetrangeString("5");
    act = [&](QDialog& d) {
      static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->GEdit1->setText(QString::fromUtf8(text));
      QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
      if (d.result() != QDialog::Accepted)
        QTest::mouseClick(d.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    };
    EditForbiddenPorts(obj());
    EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "5");
  }
}

// Blanks around the commas do not drop a port of the typed list.
TEST_F(ForbPortsOutsideNext, DISABLED_BlanksInTheTypedListKeepEveryPort) {
  obj().forbiddenPorts2().SetrangeString("5");
  act = [&](QDialog& d) {
    static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->GEdit1->setText("1 , 2");
    QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "1,2");
}

}  // namespace
}  // namespace gw
