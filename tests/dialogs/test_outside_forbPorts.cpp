// The forbidden-ports windows tried from outside: what the check takes is what gets applied.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_forbPorts.h"
#include "setup_prtGrouping.h"

namespace gw {
namespace {

class ForbPortsOutside : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().AddDevicesP(nullptr, false, -1, 2);
    for (int i = 0; i < 2; ++i) doc().AddObjectsP(i, nullptr, 1, 2);
  }
};

// A port list the Add/Remove window takes (no refusal) is applied as a whole, not in part.
TEST_F(ForbPortsOutside, AddRemoveAppliesTheWholeListItTook) {
  const struct {
    int typ;
    const char* before;
    const char* typed;
    const char* after;
  } cases[] = {
      {2, "5", "1 ,2", "1,2,5"},       // blank before the comma
      {2, "5", " 7", "5,7"},           // leading blank
      {2, "5", " all", "1..256"},      // "all" with a blank
      {1, "1..9", "2 ,4", "1,3,5..9"}, // remove
      {3, "5", "8 ,9", "8,9"},         // set
  };
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("typ ") + std::to_string(c.typ) + " '" + c.typed + "'");
    Objekt* o = doc().GetObjF(0, 1);
    o->forbiddenPorts2().SetrangeString(c.before);
    f->typ = c.typ;
    f->SetdevID(1);
    f->show();
    f->setResult(0);
    const std::size_t asked = answers.asked().size();
    f->Edit_PortList->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(f->Edit_PortList, Qt::Key_Return);
    ASSERT_EQ(answers.asked().size(), asked) << "taken without a refusal";
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(o->forbiddenPorts2().rangeString(), c.after);
    f->hide();
  }
}

// A device list that names no device is refused as the port list is, not closed as done.
TEST_F(ForbPortsOutside, AddRemoveRefusesADeviceListNamingNoDevice) {
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  f->typ = 2;
  f->SetdevID(1);
  f->show();
  f->setResult(0);
  const std::string before = test::Snapshot(doc());
  const std::size_t asked = answers.asked().size();
  f->Edit_PortList->setText("7");
  f->Edit_DeviceList->setText("one");
  QTest::keyClick(f->Edit_DeviceList, Qt::Key_Return);
  EXPECT_NE(f->result(), QDialog::Accepted) << "nothing was applied";
  EXPECT_EQ(answers.asked().size(), asked + 1) << "the reason is given";
  EXPECT_EQ(test::Snapshot(doc()), before);
  f->hide();
}

}  // namespace
}  // namespace gw
