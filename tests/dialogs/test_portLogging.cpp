// A port's packet logging: the mode in the port and its entry in log-conf.xml.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_portLogging.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

// The form writes when it is closed, so d.close() plays the part of OK in these tests. The result
// is read in two places: the mode in the port, and the entry in the logging configuration.
class PortLogging : public DialogTest {
 protected:
  void SetUp() override {
    // The base class has to come first, because the lines below already use the document.
    DialogTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
    doc().GetPrt(0)->SetComment("Line1");
    // Comes last, so that the code, the defaults and the comment set above do not count as a
    // change.
    doc().initConfChangedTest();
  }
  TLoggingForm* form() { return GetLoggingForm(); }
  std::string logConf() { return doc().LinuxConf().file_log_conf_xml->content(); }
  // What the device's logging configuration holds for the port's receiver entry.
  TLogConf receiver(int id) {
    // The search text holds only the kind and the port's id, such as "PCAPS;0". The host and port
    // number that come back are therefore those of the stored entry.
    return doc().LinuxConf().FromLogConf()->GetLogConf(TLogConf("PCAPS;" + std::to_string(id)));
  }
};

TEST(PortLoggingIP, OnlyPlainDottedAddressesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"192.168.1.1", true},   {"0.0.0.0", true},      {"255.255.255.255", true}, {"192.168.001.1", false},
      {"256.1.1.1", false},    {"", false},            {"1.2.3", false},          {"1.2.3.4.5", false},
      {" 1.2.3.4", false},     {"1.2.3.4\n", false},   {"a.b.c.d", false},        {"01.2.3.4", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(IsDottedIPv4(text), ok) << "\"" << text << "\"";
}

TEST(PortLoggingEntry, EachModeGivesItsKindWithThePortsIdFromZero) {
  struct Case {
    int mode;
    TLogType kind;
    const char* text;
  };
  // The mode decides which fields are written: off keeps only the id, a file adds the comment, a
  // receiver also the host and port number. Every row passes all the values, so the text shows
  // which ones are left out.
  const Case cases[] = {
      {0, lt_off, "OFF;4"},
      {1, lt_pcap_file, "PCAPF;4;Line5"},
      {2, lt_pcap_socket, "PCAPS;4;Line5;192.0.2.1;5000"},
  };
  for (const Case& c : cases) {
    const TLogConf e = PortLoggingEntry(4, "Line5", c.mode, "192.0.2.1", "5000");
    EXPECT_EQ(e.t, c.kind);
    EXPECT_EQ(e.prt_id, 4);
    EXPECT_EQ(e.toStr(), c.text);
  }
}

TEST_F(PortLogging, ClosingWithoutAnEditStillWritesTheEntryAndMarksTheChange) {
  act = [](QDialog& d) {
    d.close();
    EXPECT_FALSE(d.isVisible());
  };
  EditPortLogging(*doc().GetPrt(0));
  EXPECT_EQ(doc().GetPrt(0)->loggingMode, 0);
  // The mode was 0 before and stays 0, so the change comes from writing the entry alone.
  EXPECT_TRUE(doc().confChangedTest());
  EXPECT_FALSE(form()->edtIP->isEnabled());
}

TEST_F(PortLogging, AReceiverIsStoredThenReplacedByOff) {
  act = [&](QDialog& d) {
    // Mode 2 is the receiver, the only mode here whose address edit is enabled.
    form()->cmbMode->setCurrentIndex(2);
    EXPECT_TRUE(form()->edtIP->isEnabled());
    form()->edtIP->setText("192.0.2.7");
    form()->edtPrt->setText("5000");
    test::SaveScreenshot(d, "TLoggingForm");
    d.close();
  };
  EditPortLogging(*doc().GetPrt(0));
  EXPECT_EQ(doc().GetPrt(0)->loggingMode, 2);
  EXPECT_EQ(receiver(0).rHost, "192.0.2.7");
  EXPECT_EQ(receiver(0).rPort, "5000");
  // The port's comment becomes part of the entry's name in the file.
  EXPECT_NE(logConf().find("pcap.Line1"), std::string::npos);
  // Opening again shows what the file holds.
  form()->edtIP->clear();
  act = [&](QDialog& d) {
    // The edit was cleared before this opening, so the address can only come from the stored
    // entry, not from text left in the form.
    EXPECT_EQ(form()->edtIP->text(), "192.0.2.7");
    form()->cmbMode->setCurrentIndex(0);
    d.close();
  };
  EditPortLogging(*doc().GetPrt(0));
  EXPECT_EQ(doc().GetPrt(0)->loggingMode, 0);
  EXPECT_NE(receiver(0).rHost, "192.0.2.7");
}

TEST_F(PortLogging, AnIllegalAddressKeepsTheDialogOpenAndWritesNothing) {
  // The three texts fail for different reasons: leading zeros, a part above 255, and no address at
  // all.
  for (const char* ip : {"192.168.001.1", "256.1.1.1", ""}) {
    SCOPED_TRACE(ip);
    answers.clear();
    const std::string before = logConf();
    bool stayed = false;
    act = [&](QDialog& d) {
      form()->cmbMode->setCurrentIndex(2);
      form()->edtIP->setText(ip);
      d.close();
      // A refused close leaves the window visible. The flag is set here because the dialog is gone
      // once the call returns.
      stayed = d.isVisible();
      EXPECT_EQ(logConf(), before);
    };
    EditPortLogging(*doc().GetPrt(1));
    EXPECT_TRUE(stayed);
    // Stops the test if no message came, as the lines below read the first one.
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text, "Illegal IP Address!");
    EXPECT_EQ(answers.asked()[0].title, "Error");
    EXPECT_EQ(answers.asked()[0].icon, mtError);
  }
}

TEST_F(PortLogging, ACommentHoldingTheSeparatorStaysOneField) {
  // Entries are written with ";" between the fields. Joined in unchanged, this comment would count
  // as two fields, and the host would be read as "1". The address and port number read back below
  // show that nothing shifted.
  doc().GetPrt(0)->SetComment("Line;1");
  act = [&](QDialog& d) {
    form()->cmbMode->setCurrentIndex(2);
    form()->edtIP->setText("192.0.2.9");
    form()->edtPrt->setText("4000");
    d.close();
  };
  EditPortLogging(*doc().GetPrt(0));
  EXPECT_EQ(receiver(0).rHost, "192.0.2.9");
  EXPECT_EQ(receiver(0).rPort, "4000");
  EXPECT_NE(logConf().find("pcap.Line;1\""), std::string::npos) << logConf();
}

// The form is shared between ports and keeps its texts. Port index 1 has no receiver entry, so the
// address of the first port is still there, but mode 0 disables the edit.
TEST_F(PortLogging, AnotherPortShowsTheLastTextsDisabledUntilItsModeIsTwo) {
  act = [&](QDialog& d) {
    form()->cmbMode->setCurrentIndex(2);
    form()->edtIP->setText("192.0.2.7");
    form()->edtPrt->setText("5000");
    d.close();
  };
  EditPortLogging(*doc().GetPrt(0));
  act = [&](QDialog& d) {
    EXPECT_EQ(form()->edtIP->text(), "192.0.2.7");
    EXPECT_FALSE(form()->edtIP->isEnabled());
    d.close();
  };
  EditPortLogging(*doc().GetPrt(1));
  // The text left over from the other port must not turn logging on for this one.
  EXPECT_EQ(doc().GetPrt(1)->loggingMode, 0);
}

}  // namespace
}  // namespace gw
