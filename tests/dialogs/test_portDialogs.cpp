// The port IP settings of the older products, the chat file, SMS and DNP periods dialogs.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "dialogs_fixture.h"
#include "setup_fileDialogs.h"
#include "setup_portDialogs.h"
#include "setup_productConfSettings.h"
#include "setup_validColour.h"

namespace gw {
namespace {

using test::DialogTest;

// These rules are plain functions, so the test needs neither a document nor a dialog. The dialog
// tests below rely on the same results, such as 40 mask bits read as 24 and port 70000 read as
// 65534.
TEST(PortIPRules, MaskPortAndAddressTexts) {
  const std::pair<int, const char*> masks[] = {
      {0, "0.0.0.0"}, {1, "128.0.0.0"}, {24, "255.255.255.0"}, {27, "255.255.255.224"}, {32, "255.255.255.255"}};
  for (const auto& [n, text] : masks) EXPECT_EQ(MaskBitsText(n), text) << n;
  // A number outside 0..32 falls back to 24, but text that is no number reads as 0. So "40" and
  // "-1" give 24, while "x" and the empty text give 0. Blanks around the number do not matter.
  const std::pair<const char*, int> maskTexts[] = {{"40", 24}, {"-1", 24}, {" 16 ", 16}, {"0", 0}, {"x", 0}, {"", 0}};
  for (const auto& [text, n] : maskTexts) EXPECT_EQ(MaskBitsFromText(text), n) << text;
  // Numbers are pulled to the nearest end of 1..65534, so "65535" loses one and "-5" becomes "1".
  // Text that is no number also becomes "1".
  const std::pair<const char*, const char*> ports[] = {{"70000", "65534"}, {"-5", "1"}, {"0", "1"}, {"abc", "1"},
                                                       {"65535", "65534"}, {" 102 ", "102"}, {"1", "1"}};
  for (const auto& [text, want] : ports) EXPECT_EQ(ClampedPortText(text), want) << text;
  // "10" would be read as 0.0.0.10: an address needs its three dots.
  const std::pair<const char*, bool> addrs[] = {{"10.0.0.5", true}, {" 10.0.0. 5", true}, {"10", false},
                                                {"10.1", false},    {"255.255.255.255", false},
                                                {"0.0.0.0", true},  {"1.2.3.256", false}, {"a.b.c.d", false}};
  for (const auto& [text, ok] : addrs) EXPECT_EQ(IsMaskEditIPv4(text), ok) << text;
  // This rule refuses instead of correcting: a sign, a blank or a leading zero fails. Its upper
  // end is 65535, one more than ClampedPortText allows.
  const std::pair<const char*, bool> ws[] = {{"90", true}, {"65535", true}, {"65536", false}, {"0", false},
                                             {"090", false}, {"+90", false}, {" 90", false}, {"", false}};
  for (const auto& [text, ok] : ws) EXPECT_EQ(IsPlainPortNumber(text), ok) << text;
  // A number already in the list gives way to a higher one, and a free number stays. The same
  // number listed twice does not push the result further: 7001 gives 7002, not 7003.
  EXPECT_EQ(NextProviderPort(7001, {7001, 7001}), 7002);
  EXPECT_EQ(NextProviderPort(7005, {7001, 7003}), 7005);
  EXPECT_EQ(NextProviderPort(7003, {7001, 7003}), 7004);
}

// Each test puts its steps for the open dialog in act and then calls an Edit function, which runs
// them before it returns. Expectations on the document after the call therefore see what the
// dialog wrote. The steps press a button or call reject() themselves, and what they capture by
// reference must live until the call is over.
class PortDialogs : public DialogTest {
 protected:
  // The index counts from 0 and must name an existing port, as the pointer is used at once. The
  // change mark is cleared last, so setting the protocol does not count as an edit. A test that
  // wants the document marked has to do so after this call.
  Port& Prt(int i, std::uint8_t protocol) {
    Port* p = doc().GetPrt(i);
    p->SetProtocol(protocol);
    doc().confChange(false);
    return *p;
  }
  // Looks a widget up by type and object name together. A miss is reported with the name and comes
  // back as null, so a renamed widget or a changed widget type has to be followed here.
  template <class T>
  static T* Find(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void Click(QDialog& d, const char* name) { QTest::mouseClick(Find<QPushButton>(d, name), Qt::LeftButton); }
  // Selecting all first makes the first key replace the old text. The keys arrive one by one, so
  // the edit's handlers also see the partial texts: "40" passes through "4". setText(), used
  // elsewhere, changes the text in one step.
  static void Type(QLineEdit* e, const char* text) {
    e->selectAll();
    QTest::keyClicks(e, text);
  }
};

// Three rounds on one port: OK without an edit, Cancel after edits, OK after edits. The port
// values carry over from round to round.
TEST_F(PortDialogs, IPSettingsOKWithoutAnEditAndCancel) {
  Port& p = Prt(2, 3);
  p.tcp_ipRef().SetIPText("10.0.0.7");
  p.tcp_ipRef().SetNetworkText("192.168.1.2");
  p.tcp_ipRef().SetMaskBits(24);
  p.tcp_ipRef().SetPort(502);
  // OK marks the document changed, also without an edit: the snapshot is taken marked.
  doc().confChange(true);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    // Titles count ports from 1, so index 2 shows as "Port 3".
    EXPECT_EQ(Find<QGroupBox>(d, "GroupBox1")->title(), "Port 3");
    EXPECT_EQ(Find<QLineEdit>(d, "MaskEditIPAddress")->text(), "10.0.0.7");
    EXPECT_EQ(Find<QLabel>(d, "LabelNetMask")->text(), "255.255.255.0");
    EXPECT_EQ(Find<QLabel>(d, "Label1")->text(), "Other's side IP Address: ");
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
    // it also suits widgets inside a group box.
    EXPECT_TRUE(Find<QGroupBox>(d, "GroupBox_GPRS")->isHidden());
    EXPECT_TRUE(Find<QLineEdit>(d, "Edit1")->isHidden());
    EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings").empty());
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(EditPortIPSettings(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);

  // The change mark is part of the snapshot, so a new one is taken with the mark off. Cancel then
  // has to leave the mark off as well as the values alone.
  doc().confChange(false);
  const std::string before2 = test::Snapshot(doc());
  act = [&](QDialog& d) {
    Type(Find<QLineEdit>(d, "MaskEditIPAddress"), "10.0.0.9");
    Type(Find<QLineEdit>(d, "EditNetMask"), "16");
    Click(d, "ButtonCancel");
  };
  EXPECT_FALSE(EditPortIPSettings(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before2);

  act = [&](QDialog& d) {
    Type(Find<QLineEdit>(d, "MaskEditIPAddress"), "10.0.0.9");
    // The 4 alone is a legal mask, and the 0 makes it 40, which falls back to 24. The label and
    // the spin box must follow the corrected value, not the typed one.
    Type(Find<QLineEdit>(d, "EditNetMask"), "40");
    EXPECT_EQ(Find<QLabel>(d, "LabelNetMask")->text(), "255.255.255.0");
    EXPECT_EQ(Find<QSpinBox>(d, "UpDownNetMask")->value(), 24);
    Type(Find<QLineEdit>(d, "EditNetMask"), "16");
    // The number is corrected while typing: the last key makes 70000, which turns into 65534
    // before the edit is left or OK is pressed.
    Type(Find<QLineEdit>(d, "EditPort"), "70000");
    EXPECT_EQ(Find<QLineEdit>(d, "EditPort")->text(), "65534");
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(EditPortIPSettings(doc(), p));
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(p.tcp_ip().GetIPText(), "10.0.0.9");
  EXPECT_EQ(p.tcp_ip().GetMaskBits(), 16);
  EXPECT_EQ(p.tcp_ip().GetPort(), 65534);
}

// The edit takes 1..65534 only; a port the user leaves alone keeps its number.
TEST_F(PortDialogs, IPSettingsKeepAnUntouchedPortNumber) {
  // Both numbers lie just outside the range of the edit, so a clamp on leaving it or on OK would
  // show: 0 would turn into 1, and 65535 into 65534.
  for (const std::uint16_t n : {std::uint16_t{0}, std::uint16_t{65535}}) {
    Port& p = Prt(0, 3);
    p.tcp_ipRef().SetPort(n);
    act = [&](QDialog& d) {
      // The cast gives access to the form's own handlers and members. It holds because
      // EditPortIPSettings opens a TTcpIpForm2.
      auto& f = static_cast<TTcpIpForm2&>(d);
      f.PortChange();  // leaving the edit
      EXPECT_EQ(f.EditPort->text().toStdString(), std::to_string(n));
      Click(d, "ButtonOK");
    };
    EXPECT_TRUE(EditPortIPSettings(doc(), p));
    EXPECT_EQ(p.tcp_ip().GetPort(), n);
  }
}

TEST_F(PortDialogs, IPSettingsRefuseAnAddressWithoutItsDots) {
  Port& p = Prt(0, 3);
  const char* bad[] = {"10", "255.255.255.255", "1.2.3"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // The recorded messages are cleared for each text, so the check after the dialog sees just the
    // one message of this round.
    answers.clear();
    const std::string before = test::Snapshot(doc());
    act = [&](QDialog& d) {
      Type(Find<QLineEdit>(d, "MaskEditGWIPAddress"), text);
      // The colour changes while typing, so the user sees the illegal address before pressing OK.
      EXPECT_EQ(Find<QLineEdit>(d, "MaskEditGWIPAddress")->palette().color(QPalette::Base), QColor(0xFF, 0x6E, 0x4A));
      // OK has to check the address again and refuse it. result() reads Rejected until the dialog
      // is accepted, and the reject() below is what ends the dialog after the refusal.
      Click(d, "ButtonOK");
      EXPECT_EQ(d.result(), QDialog::Rejected);  // still open
      d.reject();
    };
    EXPECT_FALSE(EditPortIPSettings(doc(), p));
    EXPECT_EQ(answers.texts(), std::vector<std::string>{"Illegal IP Address!"});
    EXPECT_EQ(test::Snapshot(doc()), before);
  }
}

TEST_F(PortDialogs, ProviderPortsOfIEC61850Ports) {
  // Both ports get the same address and the same number, so the second one finds 7001 taken when
  // its dialog opens.
  Port& first = Prt(0, 13);
  Port& second = Prt(1, 13);
  for (Port* p : {&first, &second}) {
    p->tcp_ipRef().SetNetworkText("10.0.0.5");
    p->tcp_ipRef().SetPort(7001);
  }
  act = [&](QDialog& d) {
    auto& f = static_cast<TTcpIpForm2&>(d);
    EXPECT_EQ(Find<QLabel>(d, "Label1")->text(), "IED IP Address: ");
    EXPECT_FALSE(f.Edit1->isHidden());
    f.ProviderAddressExit();
    EXPECT_EQ(f.EditPort->text(), "7002");
    EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings_61850").empty());
    Type(f.MaskEditGWIPAddress, "0.0.0.0");
    f.ProviderAddressExit();
    EXPECT_EQ(f.EditPort->text(), "7001");
    d.reject();
  };
  EditPortIPSettings(doc(), second);
}

TEST_F(PortDialogs, WebServerOptionsShowOnlyForTheNewerKinds) {
  struct Case {
    const char* code;
    bool shown;
  };
  const Case cases[] = {{"QB5", false}, {"VU6", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The product code decides whether the web options are shown, so it has to be set before the
    // dialog opens.
    doc().product()->SetCode(c.code);
    Port& p = Prt(3, 14);
    p.httpForbOutputs = false;
    p.httpForbidFileTransfer = false;
    p.httpUser = "op";
    // OK marks the document changed, so it is marked before the snapshot. Any difference
    // afterwards is then a changed value.
    doc().confChange(true);
    const std::string before = test::Snapshot(doc());
    act = [&](QDialog& d) {
      auto& f = static_cast<TTcpIpForm2&>(d);
      EXPECT_EQ(f.WebOptionsShown(), c.shown);
      TFrame_HTTP_Options* h = f.Frame_HTTP_Options1;
      // For QB5 this text stays in the hidden frame, and OK must not carry it into the port. For
      // VU6 it is set back to "op", so OK writes the value the port already had.
      h->Edit_Name->setText("changed");
      if (c.shown) {
        h->Edit_Name->setText("op");
        EXPECT_TRUE(h->CheckBox_ForbidFileTransfer->isEnabled());
        EXPECT_FALSE(test::SaveScreenshot(d, "port_ip_settings_web").empty());
      }
      Click(d, "ButtonOK");
    };
    EXPECT_TRUE(EditPortIPSettings(doc(), p));
    EXPECT_EQ(test::Snapshot(doc()), before);  // QB5: the hidden options are not written
    EXPECT_EQ(p.httpUser, "op");
  }
  // Forbidding outputs forbids the file transfer too, which then stays.
  Port& p = *doc().GetPrt(3);
  // Continues with what the last pass of the loop left: product VU6 and port index 3 with its web
  // server protocol, so the options are shown.
  act = [&](QDialog& d) {
    TFrame_HTTP_Options* h = static_cast<TTcpIpForm2&>(d).Frame_HTTP_Options1;
    h->CheckBox_ForbOutputs->setChecked(true);
    EXPECT_TRUE(h->CheckBox_ForbidFileTransfer->isChecked());
    EXPECT_FALSE(h->CheckBox_ForbidFileTransfer->isEnabled());
    // Allowing outputs again only frees the file transfer box. Its check stays until the user
    // removes it.
    h->CheckBox_ForbOutputs->setChecked(false);
    EXPECT_TRUE(h->CheckBox_ForbidFileTransfer->isChecked());
    EXPECT_TRUE(h->CheckBox_ForbidFileTransfer->isEnabled());
    h->CheckBox_ForbOutputs->setChecked(true);
    // Tag holds the verdict on the text: -1 for a refused one, 1 for a good one. "090" fails on
    // its leading zero, and "8090" passes.
    Type(h->Edit_WebSocketPort, "090");
    EXPECT_EQ(Tag(h->Edit_WebSocketPort), -1);
    Type(h->Edit_WebSocketPort, "8090");
    EXPECT_EQ(Tag(h->Edit_WebSocketPort), 1);
    Click(d, "ButtonOK");
  };
  EXPECT_TRUE(EditPortIPSettings(doc(), p));
  EXPECT_TRUE(p.httpForbOutputs);
  EXPECT_TRUE(p.httpForbidFileTransfer);
  EXPECT_EQ(p.httpWebSocketPort, 8090);
}

TEST_F(PortDialogs, ChatFile) {
  // CheckBox1 is hidden for the first port and shown for the second, so the test needs one of
  // each. Both are prepared before any snapshot because Prt() clears the change mark.
  Port& p2 = Prt(1, 0);
  Port& p1 = Prt(0, 0);
  p1.chatFile = "modem.chat";
  p1.SetchatFileText("ATZ\r\nOK\r\n");
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Modem Settings: modem.chat");
    EXPECT_TRUE(Find<QCheckBox>(d, "CheckBox1")->isHidden());
    EXPECT_FALSE(test::SaveScreenshot(d, "chat_file").empty());
    // Button2 is the dialog's OK. Without an edit the call returns false and the document stays as
    // it was, unlike the IP settings. The memo holds bare \n while the port's text has \r\n, and
    // that difference must not count as an edit.
    Click(d, "Button2");
  };
  EXPECT_FALSE(EditPortChatFile(doc(), p1));
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    Find<QPlainTextEdit>(d, "Memo1")->setPlainText("ATH");
    d.reject();  // the close box writes nothing
  };
  EXPECT_FALSE(EditPortChatFile(doc(), p1));
  EXPECT_EQ(test::Snapshot(doc()), before);

  act = [&](QDialog& d) {
    EXPECT_FALSE(Find<QCheckBox>(d, "CheckBox1")->isHidden());
    Find<QCheckBox>(d, "CheckBox1")->setChecked(true);
    Find<QLineEdit>(d, "Edit1")->clear();  // an empty period keeps the port's
    Click(d, "Button2");
  };
  // Read before the dialog runs, to compare with the period after the edit was emptied. An empty
  // edit must not be stored as 0.
  const int period = p2.ConnectionCheckPeriod;
  EXPECT_TRUE(EditPortChatFile(doc(), p2));
  EXPECT_TRUE(p2.UseDtrAsPower);
  EXPECT_EQ(p2.ConnectionCheckPeriod, period);
  EXPECT_TRUE(doc().confChanged());

  // A picked file that does not exist changes the name only; one that does gives its text.
  const std::filesystem::path dir = std::filesystem::path(GW_SCREENSHOT_DIR).parent_path() / "chat_test";
  // Opening a stream creates a file but no folders, so the folder comes first; one left from an
  // earlier run is no error. The braces below close the stream, so the text is on disk before the
  // dialog reads it.
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "new.chat") << "AT&F\n"; }
  std::string picked = (dir / "missing.chat").string();
  // Answers in place of the real file dialog. It captures picked by reference, so changing the
  // variable inside the steps changes the next answer. The earlier runner is kept and put back
  // after the call, so that it does not outlive picked.
  const TFileDialogRunner prev = SetFileDialogRunner([&](TFileDialogRequest&) { return picked; });
  act = [&](QDialog& d) {
    auto& f = static_cast<TChatFileForm&>(d);
    f.Button1Click();
    // The name follows the choice, but the memo keeps the old text because there is no file to
    // read.
    EXPECT_EQ(f.fileName(), picked);
    EXPECT_EQ(f.Memo1->toPlainText(), "ATZ\nOK\n");
    picked = (dir / "new.chat").string();
    f.Button1Click();
    EXPECT_EQ(f.Memo1->toPlainText(), "AT&F\n");
    Click(d, "Button2");
  };
  EXPECT_TRUE(EditPortChatFile(doc(), p1));
  SetFileDialogRunner(prev);
  EXPECT_EQ(p1.chatFile, (dir / "new.chat").string());
  // Searching for the command leaves open which line ends the port stores.
  EXPECT_NE(p1.chatFileText().find("AT&F"), std::string::npos);
}

TEST_F(PortDialogs, SMSSettingsAndTheForbiddenPort) {
  // The forbidden port is written to the objects of the devices, so some must exist. The loops at
  // the end visit each of them.
  doc().AddDevicesP(nullptr, false, -1, 2);
  for (int i = 0; i < 2; ++i) doc().AddObjectsP(i, nullptr, 1, 2);
  Port& p = Prt(2, 26);
  p.SMSData = {"+3725550000", 20, true, false};
  doc().confChange(true);  // OK marks the change on every OK
  act = [&](QDialog& d) {
    Find<QCheckBox>(d, "CheckBox_ForbPort")->setChecked(false);
    // "12x" is not cut to 12 but becomes 0 at once. The next setText() restores the port's 20,
    // without which the snapshot after OK would differ.
    Find<QLineEdit>(d, "Edit_MaxSMSCount")->setText("12x");
    EXPECT_EQ(Find<QLineEdit>(d, "Edit_MaxSMSCount")->text(), "0");
    Find<QLineEdit>(d, "Edit_MaxSMSCount")->setText("20");
    EXPECT_FALSE(test::SaveScreenshot(d, "sms").empty());
    Click(d, "Button_OK");
  };
  // Taken after act is set, which is still early enough: the steps run only inside EditPortSMS.
  const std::string before = test::Snapshot(doc());
  EXPECT_TRUE(EditPortSMS(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);
  // The form lives on between calls, which is how the last choice of the check box survives. It
  // must let go of the port, as the pointer is of use only while the dialog is open.
  EXPECT_EQ(GetForm_SMS()->prt, nullptr);

  act = [&](QDialog& d) {
    EXPECT_FALSE(Find<QCheckBox>(d, "CheckBox_ForbPort")->isChecked());  // the last choice is kept
    Find<QLineEdit>(d, "Edit_PhoneNumber")->setText("+1");
    Click(d, "Button_Cancel");
  };
  EXPECT_FALSE(EditPortSMS(doc(), p));
  EXPECT_EQ(test::Snapshot(doc()), before);

  // With the box checked, OK also enters this port as forbidden in the objects. Index 2 is port 3,
  // so each range must read "3".
  act = [&](QDialog& d) {
    Find<QCheckBox>(d, "CheckBox_ForbPort")->setChecked(true);
    Find<QLineEdit>(d, "Edit_PhoneNumber")->setText("+1");
    Click(d, "Button_OK");
  };
  doc().confChange(false);
  EXPECT_TRUE(EditPortSMS(doc(), p));
  EXPECT_TRUE(doc().confChanged());
  EXPECT_EQ(p.SMSData.PhoneNumber, "+1");
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < doc().GetDevF(i)->objectCount(); ++j)
      EXPECT_EQ(doc().GetObjF(i, j)->forbiddenPorts2().rangeString(), "3") << i << "/" << j;
}

TEST_F(PortDialogs, DNPPeriodsOfEachDevice) {
  doc().AddDevicesP(nullptr, false, -1, 2);
  Device& a = *doc().GetDevF(0);
  Device& b = *doc().GetDevF(1);
  // The two devices get different periods, so values left over from the first dialog would show
  // when the second one opens.
  a.SetDNPIntegrityScanPeriod(60000);
  b.SetDNPIntegrityScanPeriod(30000);
  b.SetDNPScan1Period(1000);
  doc().confChange(false);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "IntegrityEdt")->text(), "60000");
    // OK without an edit returns false and leaves the change mark off.
    Click(d, "OKBtn");
  };
  EXPECT_FALSE(EditDevicePeriodsDNP(doc(), a));
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    EXPECT_EQ(Find<QLineEdit>(d, "IntegrityEdt")->text(), "30000");
    EXPECT_EQ(Find<QLineEdit>(d, "Class1Edt")->text(), "1000");
    Find<QLineEdit>(d, "Class1Edt")->setText("5");
    d.reject();
  };
  EXPECT_FALSE(EditDevicePeriodsDNP(doc(), b));
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    // 0 is a value of its own and is stored, while an emptied edit leaves the device's period
    // alone.
    Find<QLineEdit>(d, "Class1Edt")->setText("0");
    Find<QLineEdit>(d, "Class2Edt")->clear();  // kept
    EXPECT_FALSE(test::SaveScreenshot(d, "dnp_periods").empty());
    Click(d, "OKBtn");
  };
  // Set before the dialog opens, so the emptied edit has something to keep. With 250 a kept period
  // can be told from an empty text read as 0.
  b.SetDNPScan2Period(250);
  EXPECT_TRUE(EditDevicePeriodsDNP(doc(), b));
  EXPECT_EQ(b.DNPScan1Period(), 0);
  EXPECT_EQ(b.DNPScan2Period(), 250);
  EXPECT_TRUE(doc().confChanged());
}

}  // namespace
}  // namespace gw
