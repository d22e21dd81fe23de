// Tried from outside: the receiver port of a port's packet logging.
#include <QComboBox>
#include <QLineEdit>

#include "dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_portLogging.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

class PortLoggingOutside : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
    doc().GetPrt(0)->SetComment("Line1");
  }
};

// A receiver port the device cannot connect to keeps the window open like an illegal address.
TEST_F(PortLoggingOutside, AReceiverPortOutsideOneTo65535IsRefused) {
  for (const char* port : {"", "0", "65536", "123456789012"}) {
    SCOPED_TRACE(port);
    bool stayed = false;
    act = [&](QDialog& d) {
      GetLoggingForm()->cmbMode->setCurrentIndex(2);
      GetLoggingForm()->edtIP->setText("192.0.2.9");
      GetLoggingForm()->edtPrt->setText(port);
      d.close();
      stayed = d.isVisible();
      if (stayed) {
        GetLoggingForm()->cmbMode->setCurrentIndex(0);
        d.close();
      }
    };
    EditPortLogging(*doc().GetPrt(0));
    EXPECT_TRUE(stayed);
    doc().GetPrt(0)->loggingMode = 0;
  }
}

}  // namespace
}  // namespace gw
