// Faults found trying the newer port IP settings from outside; each test holds the behaviour expected.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_ipSettings3.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

class IPSettings3Outside : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("VU6E");
    ASSERT_TRUE(doc().product()->bsetupGroup_newTCPIP());
    RegeneratePortLinuxFiles(doc());
  }
  // An IEC 104 slave port of a secondary gateway: timers and the redundancy box are shown.
  Port& IEC104Port() {
    Port& p = *doc().GetPrt(0);
    p.SetProtocol(0);
    p.SetupProtocolSubVersion(4);
    p.SetconnectionType(5);
    p.iec104Params.enabled = true;
    doc().prisec.mode = psm_sec;
    doc().prisec.wsport = 10000;
    p.prisec.SetWsip("10.0.0.2");
    doc().confChange(true);
    return p;
  }
  static TForm_IPSettings3& F(QDialog& d) { return static_cast<TForm_IPSettings3&>(d); }
};

// OK with timers that break t2 < t1 < t3 is refused (the dialog stays open): the typed timers
// must not vanish behind an OK that looks successful.
TEST_F(IPSettings3Outside, OKWithInvalidTimersIsRefusedNotSilentlyDropped) {
  Port& p = IEC104Port();
  ASSERT_TRUE(p.canHaveIEC104Params());
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    F(d).Edit_104_t2->setText(F(d).Edit_104_t1->text());  // t2 == t1
    QTest::mouseClick(F(d).Button_OK, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    if (d.isVisible()) d.reject();
  };
  EXPECT_FALSE(EditPortIPSettings3(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);
  // The reason names the timers that break the order.
  ASSERT_EQ(answers.texts().size(), 1u);
  EXPECT_NE(answers.texts()[0].find("(t1, t2)"), std::string::npos) << answers.texts()[0];
}

// The partner address of the redundancy box is refused on OK when it is no address or host
// name, as the other two addresses of the dialog are.
TEST_F(IPSettings3Outside, ARedundancyPartnerAddressThatIsNoAddressIsRefused) {
  Port& p = IEC104Port();
  for (const char* text : {"a b", "10.0.0.2;x", "-"}) {
    SCOPED_TRACE(text);
    act = [&](QDialog& d) {
      F(d).Edit_ps_wsip->setText(text);
      QTest::mouseClick(F(d).Button_OK, Qt::LeftButton);
      if (d.isVisible()) d.reject();
    };
    EditPortIPSettings3(doc(), p);
    EXPECT_EQ(p.prisec.wsip, "10.0.0.2");
  }
}

// OK without an edit keeps the GPRS device identification, also one the six-digit field
// cannot show.
TEST_F(IPSettings3Outside, OKWithoutAnEditKeepsTheGprsIdentification) {
  Port& p = IEC104Port();
  for (std::int32_t id : {123456, 1234567}) {
    SCOPED_TRACE(id);
    p.GprsDeviceIdentification = id;
    bool closed = false;
    act = [&](QDialog& d) {
      QTest::mouseClick(F(d).Button_OK, Qt::LeftButton);
      closed = !d.isVisible();
      if (d.isVisible()) d.reject();
    };
    EditPortIPSettings3(doc(), p);
    EXPECT_TRUE(closed);
    EXPECT_EQ(p.GprsDeviceIdentification, id);
  }
}

}  // namespace
}  // namespace gw
