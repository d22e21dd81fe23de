// Settings dialogs tried from outside: faults shown by disabled tests until they are mended.
#include <QComboBox>
#include <fstream>
#include <QDialog>
#include <QPushButton>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "settings_dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_modemSetup.h"
#include "setup_olderSettings.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

class OutsideSettings : public test::DialogTest {
 protected:
  void Use(const char* code) {
    doc().product()->SetCode(code);
    doc().confSaved();
  }
  static void Click(QDialog& d, const char* name) {
    if (auto* b = d.findChild<QPushButton*>(name)) b->click();
  }
};

// Expected: on a product without GPS ports OK keeps the local zone, also after the dialog was shown
// earlier for a product with GPS (the hidden zone list must not bring back the zone it showed then).
TEST_F(OutsideSettings, OlderTimeWithoutGPSKeepsTheZoneChosenSince) {
  Use("VU6");
  TTimeZoneList& zones = doc().TimeZoneList();
  const int a = zones.Add("Firstzone##ABC1");
  const int b = zones.Add("Secondzone##DEF2");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  zones.SetlocaltimeObj(zones.GetTz(a));
  act = [](QDialog& d) { Click(d, "Button1"); };
  ASSERT_TRUE(OpenOlderTimeSettings());
  ASSERT_EQ(zones.localtimeObj(), zones.GetTz(a));

  // The zone changes elsewhere, then the product becomes one without GPS ports.
  zones.SetlocaltimeObj(zones.GetTz(b));
  Use("QB5");
  ASSERT_LE(doc().product()->GPSPortCount(), 0);
  ASSERT_TRUE(OpenOlderTimeSettings());
  EXPECT_EQ(zones.localtimeObj(), zones.GetTz(b));
  EXPECT_FALSE(doc().confChanged());
}

// Expected: the zone list of an earlier showing is not used once the zones were read anew
// (a configuration opened since): OK on a product without GPS ports keeps the new local zone.
// Under AddressSanitizer the stale item is a heap use after free.
TEST_F(OutsideSettings, OlderTimeWithoutGPSAfterTheZonesWereReadAnew) {
  Use("VU6");
  TTimeZoneList& zones = doc().TimeZoneList();
  const int a = zones.Add("Firstzone##ABC1");
  ASSERT_GE(a, 0);
  zones.SetlocaltimeObj(zones.GetTz(a));
  act = [](QDialog& d) { Click(d, "Button1"); };
  ASSERT_TRUE(OpenOlderTimeSettings());

  zones.Clear();
  ASSERT_GE(zones.Add("Otherzone##GHI3"), 0);
  const int b = zones.Add("Secondzone##DEF2");
  ASSERT_GE(b, 0);
  zones.SetlocaltimeObj(zones.GetTz(b));
  Use("QB5");
  ASSERT_TRUE(OpenOlderTimeSettings());
  ASSERT_TRUE(zones.localtimeObj());
  EXPECT_EQ(zones.localtimeObj()->name(), "Secondzone");
}

// Expected: OK without an edit keeps a modem record read from a device whose number words lie
// outside what the dialog writes (leading part 65535: "+" and 14 digits); now the 14-character
// edit cuts the number and OK stores the shorter one without a word.
TEST_F(OutsideSettings, ModemOkWithoutEditKeepsAnOddNumberRecord) {
  Use("QB5");
  doc().ModemStp.Data[1] = 65535;
  doc().confSaved();
  const std::string before = test::SettingsSnapshot(doc());
  act = [](QDialog& d) { Click(d, "ButtonOK"); };
  EXPECT_TRUE(OpenModemSettings());
  EXPECT_TRUE(answers.asked().empty());
  EXPECT_EQ(doc().ModemStp.GetCallOutNr(), "+55535000000000");
  EXPECT_TRUE(test::SettingsSnapshot(doc()) == before);
}

// Expected: on a new QB5 configuration (its defaults hold the port 0, TCP/IP not used) OK
// without an edit leaves the configuration unchanged and unmarked; now the disabled port
// field turns 0 into 1 and the document is marked changed.
TEST_F(OutsideSettings, TcpIpOkWithoutEditKeepsThePortOfTheDefaults) {
  Use("QB5");
  TGeneralConf& g = *doc().GeneralConf;
  g.TcpIPConfigured = false;
  g.IpAddress = "0.0.0.0";
  g.XPortPort = 0;
  g.netMaskBitCount = 0;
  doc().confSaved();
  const std::string before = test::SettingsSnapshot(doc());
  act = [](QDialog& d) { Click(d, "ButtonOK"); };
  EXPECT_TRUE(OpenTcpIpSettings());
  EXPECT_EQ(g.XPortPort, 0);
  EXPECT_TRUE(test::SettingsSnapshot(doc()) == before);
  EXPECT_FALSE(doc().confChanged());
}

// Expected: a national number of 14 digits that begins with 0 fits the record (its leading part
// stays below 10000) and the 14-character field takes it; it is stored and shown again unchanged.
TEST(OutsideModem, FourteenDigitNationalNumberWithLeadingZeroIsKept) {
  const std::string numbers[] = {"01234567890123", "00000000000001", "09999999999999"};
  for (const std::string& nr : numbers) {
    ModemSetup m;
    TModemEntry e = ModemEntryOf(m);
    e.numbers[0] = nr;
    EXPECT_TRUE(ApplyModemEntry(e, m)) << nr;
    EXPECT_EQ(m.GetCallOutNr(), nr);
  }
}

// Expected: a separator the options dialog takes (any code 1..255, the tab and the blank among them)
// is read back the same from the settings file at the next start.
TEST(OutsideOptions, SeparatorsComeBackFromTheSettingsFile) {
  const std::string dir = test::FreshTempDir("outside_options");
  TSettingsStartup start;
  start.exeName = dir + "gwconf";
  start.tempDir = dir;
  start.exeDirWritable = true;
  const char cases[][2] = {{'\t', ','}, {' ', ','}, {';', ' '}, {'#', '.'}, {'=', ','}, {'[', ']'}};
  for (const auto& c : cases) {
    {
      TSettings s(start);
      s.Load();
      s.Options().SetListSeparator(c[0]);
      s.Options().SetDecimalSeparator(c[1]);
      s.Options().Save();
    }
    TSettings again(start);
    again.Load();
    EXPECT_EQ(again.Options().ListSeparator(), c[0]) << int(c[0]);
    EXPECT_EQ(again.Options().DecimalSeparator(), c[1]) << int(c[1]);
  }
}

// Expected: a hand-edited settings file that gives both separators the same character is not
// taken as it stands (the options dialog refuses that pair); now both read as ",", and the
// options dialog hands that pair to the CSV reader and writer on its next show.
TEST(OutsideOptions, HandEditedSettingsWithOneCharacterForBothSeparators) {
  const std::string dir = test::FreshTempDir("outside_options_clash");
  TSettingsStartup start;
  start.exeName = dir + "gwconf";
  start.tempDir = dir;
  start.exeDirWritable = true;
  {
    std::ofstream f(dir + "viroZevid.ini");
    f << "[Options]\nListSeparator=,\nDecimalSeparator=,\n";
  }
  TSettings s(start);
  s.Load();
  EXPECT_NE(s.Options().ListSeparator(), s.Options().DecimalSeparator());
}

// The refused pair is reported, both defaults are kept, and a good pair reports nothing.
TEST(OutsideOptions, OneCharacterForBothSeparatorsIsReportedAndTheDefaultsKept) {
  const struct {
    const char* file;
    char list, dec;
    bool reported;
  } cases[] = {
      {"[Options]\nListSeparator=,\nDecimalSeparator=,\n", ';', '.', true},
      {"[Options]\nListSeparator=.\n", ';', '.', true},  // against the default decimal separator
      {"[Options]\nListSeparator=|\nDecimalSeparator=,\n", '|', ',', false},
  };
  for (const auto& c : cases) {
    const std::string dir = test::FreshTempDir("outside_options_report");
    TSettingsStartup start;
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    {
      std::ofstream f(dir + "viroZevid.ini");
      f << c.file;
    }
    TSettings s(start);
    s.Load();
    EXPECT_EQ(s.Options().ListSeparator(), c.list) << c.file;
    EXPECT_EQ(s.Options().DecimalSeparator(), c.dec) << c.file;
    EXPECT_EQ(!s.LoadProblem().empty(), c.reported) << c.file;
    if (c.reported) {
      EXPECT_NE(s.LoadProblem().find("ListSeparator"), std::string::npos) << s.LoadProblem();
    }
  }
}

}  // namespace
}  // namespace gw
