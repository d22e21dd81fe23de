// Tried from outside: the time settings dialog when its OK is refused, and the zone
// correction of a zone glibc reads as UTC.
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_TimeSettings.h"
#include "setup_ptp4l.h"
#include "setup_LinuxConf_timezone.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

class TimeSettingsOutside : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Use("VU6E");
    TLinuxConf_NTP& n = *lc().ntp();
    n.clientlist = {"server 192.0.2.1 burst iburst true"};
    n.client_enabled = true;
    lc().fromNTP();
  }
  TForm_Time_Settings* form() { return GetForm_Time_Settings(); }
};

// An OK refused for a server address the files cannot hold stores nothing: the PTP
// instance, the GPS switch and the zone list typed before it are not stored either, and
// Cancel then leaves the configuration as it was.
TEST_F(TimeSettingsOutside, ARefusedOkStoresNothingOfTheOtherFrames) {
  const std::string before = test::Snapshot(doc());
  const int zones = doc().TimeZoneList().Count();
  bool stayed = false;
  act = [&](QDialog& d) {
    TypeCell(form()->Frame_PTP1->AdvStringGrid_PTP, 0, 0, "eth0");
    form()->CheckBox_GPS_enabled->click();
    form()->Frame_TImezoneList1->DeleteRow(1);
    TypeCell(form()->Frame_NTP_Client_Server1->AdvStringGrid_servers, 1, 1, "pool$(reboot)");
    Press(d, "Button_OK");
    stayed = d.isVisible();
    Press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(lc().PTPList()->Count(), 0);
  EXPECT_EQ(doc().TimeZoneList().Count(), zones);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// glibc reads TZ=UTC as offset 0: a zone of the abbreviation alone is no 2-hour correction.
TEST(TimeRulesOutside, AZoneWithoutOffsetIsCorrectionZero) {
  for (const char* rule : {"UTC", "GMT"}) {
    TPosixTimezoneString z;
    ASSERT_TRUE(z.Setstr(rule)) << rule;
    EXPECT_EQ(TimeZoneCorrection(z.offset1()), 0) << rule;
  }
}

}  // namespace
}  // namespace gw
