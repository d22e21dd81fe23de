// Faults found trying the port dialogs from outside; each test holds the behaviour expected.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_portDialogs.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

class PortDialogsOutside : public test::DialogTest {
 protected:
  Port& Prt(int i, std::uint8_t protocol) {
    Port* p = doc().GetPrt(i);
    p->SetProtocol(protocol);
    doc().confChange(false);
    return *p;
  }
  static void Click(QDialog& d, const char* name) {
    QPushButton* b = d.findChild<QPushButton*>(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
};

// OK without an edit leaves a chat text byte for byte: bytes that are no UTF-8 and a mix of
// line ends are what the modem's chat script holds.
TEST_F(PortDialogsOutside, ChatFileOKWithoutAnEditKeepsTheText) {
  const char* texts[] = {"ABORT BUSY\n# caf\xE9\n''ATZ\n",  // a Latin-1 byte from a hand-written file
                         "ATZ\r\nOK\nATD*99#\n",            // CRLF and LF lines mixed
                         "ATZ\rOK\r"};                      // CR alone
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Port& p = Prt(0, 0);
    p.chatFile = "modem.chat";
    p.SetchatFileText(text);
    act = [&](QDialog& d) { Click(d, "Button2"); };
    EditPortChatFile(doc(), p);
    EXPECT_EQ(p.chatFileText(), text);
  }
}

// OK without an edit keeps the port's GPRS device identification; one the six-digit field
// cannot show is not replaced by 0.
TEST_F(PortDialogsOutside, IPSettingsOKWithoutAnEditKeepsTheGprsIdentification) {
  for (std::int32_t id : {123456, 1234567}) {
    SCOPED_TRACE(id);
    Port& p = Prt(2, 0);
    p.tcp_ipRef().SetIPText("10.0.0.7");
    p.tcp_ipRef().SetNetworkText("192.168.1.2");
    p.GprsDeviceIdentification = id;
    act = [&](QDialog& d) { Click(d, "ButtonOK"); };
    EditPortIPSettings(doc(), p);
    EXPECT_EQ(p.GprsDeviceIdentification, id);
  }
}

}  // namespace
}  // namespace gw
