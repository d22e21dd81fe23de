// The time settings dialog, its NTP, time-zone and PTP frames, and the zone editor.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "setup_LinuxConf_NTP.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_TimeSettings.h"
#include "setup_TimezoneEditor.h"
#include "setup_generalConf.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

// In a rule as kept here, offsets count east of UTC and the daylight offset is added to the
// standard one. The file form follows POSIX, where west is positive: EET+2EEST+1 becomes
// EET-2EEST-3, since 2 + 1 = 3. The flag is 0 for a zone with daylight rules and 1 for one
// without, and a missing offset is written as 0.
TEST(TimeRules, ZoneCorrectionDaylightFlagAndFileForm) {
  struct Case {
    const char* rule;
    int correction;
    int flag;
    const char* file;
  };
  const Case cases[] = {
      {"EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00", 2, 0, "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00"},
      {"CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00", 1, 0, "CET-1CEST-2,M3.5.0/02:00:00,M10.5.0/03:00:00"},
      {"UTC", 0, 1, "UTC0"},
      {"WET-1", -1, 1, "WET1"},
      {"IST+5:30", 2, 1, "IST-5:30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TPosixTimezoneString z;
    // The remaining checks read the parsed zone, so they make no sense once the rule is refused.
    ASSERT_TRUE(z.Setstr(c.rule));
    EXPECT_EQ(TimeZoneCorrection(z.offset1()), c.correction);
    EXPECT_EQ(UseDaylightSavingsFlag(z), c.flag);
    EXPECT_EQ(z.TZFileFormat(), c.file);
  }
}

// NTPServerAddress returns the second word of a line, whatever the number of blanks, and an empty
// text if there is none. NTPClientLines goes the other way and leaves out empty addresses.
TEST(TimeRules, NtpServerLines) {
  EXPECT_EQ(NTPServerAddress("server 192.0.2.1 burst iburst true"), "192.0.2.1");
  EXPECT_EQ(NTPServerAddress("  server   ntp.example.org"), "ntp.example.org");
  EXPECT_EQ(NTPServerAddress("server"), "");
  EXPECT_EQ(NTPClientLines({"a", "", "b", ""}, true), (TStrings{"server a burst iburst true", "server b burst iburst"}));
  // The closing "true" belongs to the first field and not to the first address found. With that
  // field empty, "b" does not inherit the mark.
  EXPECT_EQ(NTPClientLines({"", "b"}, true), (TStrings{"server b burst iburst"}));
  EXPECT_EQ(NTPClientLines({"a", "b"}, false), (TStrings{"server a burst iburst", "server b burst iburst"}));
}

// Works on the one time settings form and its frames. The frames are members of the form, so they
// can be reached before it is shown and after it has closed.
class TimeSettings : public SettingsTest {
 protected:
  // Chooses the product first, then puts two servers into the NTP model, the first as primary, and
  // writes the model to the files with fromNTP(). Tests that compare files rely on this last step.
  void Open(const char* code) {
    Use(code);
    TLinuxConf_NTP& n = *lc().ntp();
    n.clientlist = {"server 192.0.2.1 burst iburst true", "server 192.0.2.2 burst iburst"};
    n.client_enabled = true;
    lc().fromNTP();
  }
  TForm_Time_Settings* form() { return GetForm_Time_Settings(); }
  TFrame_NTP_Client_Server* ntpf() { return form()->Frame_NTP_Client_Server1; }
  TFrame_PTP* ptp() { return form()->Frame_PTP1; }
  TFrame_TImezoneList* tz() { return form()->Frame_TImezoneList1; }
  // The document as the dialog's OK leaves it without edits: the mark and the files OK
  // always regenerates from the models.
  std::string OkBaseline() {
    // This changes the document itself and does not merely describe it, so it must run before the
    // dialog opens. Without a local zone the TZ file is left alone.
    TLinuxConf& l = lc();
    if (const TPosixTimezoneString* z = doc().TimeZoneList().localtimeObj()) l.file_TZ->Setcontent(z->TZFileFormat());
    l.toIPtablesFile();
    l.toGPSConf();
    return MarkedSnapshot();
  }
};

TEST_F(TimeSettings, OkWithoutEditLeavesTheConfigurationUnchanged) {
  for (const char* code : {"HLK-CL-S4-N", "VU6E", "QBM-C"}) {
    SCOPED_TRACE(code);
    Open(code);
    // Normalisations: OK marks the document changed, takes the time-zone correction and the
    // daylight flag from the local zone, and writes the TZ file, the GPS file and the
    // firewall script from the models.
    ASSERT_TRUE(doc().TimeZoneList().localtimeObj());
    ASSERT_EQ(doc().TimeZoneList().localtimeObj()->name(), "Tallinn,Estonia");
    // These two are set by hand to what OK derives from the local zone, so that the comparison
    // below is left with real differences.
    doc().GeneralConf->timeZoneCorrection = 2;  // from the local zone EET+2 with DST
    doc().GeneralConf->useDaylightSavings = 0;
    const std::string before = OkBaseline();
    // Takes the mark away after the expected state was recorded, so the final comparison also
    // proves that OK sets it again.
    doc().confSaved();
    act = [&](QDialog& d) {
      // The third, empty address is the entry row for another server. The tick for primary comes
      // from the "true" at the end of the first line.
      EXPECT_EQ(ntpf()->addresses(), (std::vector<std::string>{"192.0.2.1", "192.0.2.2", ""}));
      EXPECT_TRUE(ntpf()->CheckBoxPrimary->isChecked());
      if (std::string(code) == "VU6E") Shot(d, "time_settings");
      Press(d, "Button_OK");
    };
    EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
    EXPECT_EQ(test::Snapshot(doc()), before);
  }
}

TEST_F(TimeSettings, CancelAfterEditsLeavesItUnchanged) {
  Open("VU6E");
  const std::string before = test::Snapshot(doc());
  // Touches the server list, the NTP server box, GPS, PTP and the zone list, so a frame that wrote
  // to the document before OK would be caught. Row 2 is the entry row after the two servers.
  act = [&](QDialog& d) {
    TypeCell(ntpf()->AdvStringGrid_servers, 2, 1, "192.0.2.3");
    ntpf()->CheckBox_NTPServer_enable->click();
    form()->CheckBox_GPS_enabled->click();
    TypeCell(ptp()->AdvStringGrid_PTP, 0, 0, "eth0");
    tz()->DeleteRow(1);
    Press(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Rejected);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(TimeSettings, EditsAreStoredInTheModelsAndFiles) {
  Open("HLK-CL-S4-N");
  doc().confSaved();
  act = [&](QDialog& d) {
    TypeCell(ntpf()->AdvStringGrid_servers, 0, 1, "");  // the first row goes
    EXPECT_EQ(ntpf()->AdvStringGrid_servers->rowCount(), 2);
    TypeCell(ntpf()->AdvStringGrid_servers, 1, 1, "192.0.2.9");
    EXPECT_EQ(ntpf()->AdvStringGrid_servers->rowCount(), 3);
    ntpf()->UpDown_Stratum->setValue(7);
    TypeCell(ptp()->AdvStringGrid_PTP, 0, 0, "eth0");
    TypeCell(ptp()->AdvStringGrid_PTP, 0, 1, "master");
    TypeCell(ptp()->AdvStringGrid_PTP, 0, 4, "3");
    Press(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*form()), QDialog::Accepted);
  EXPECT_EQ(lc().ntp()->clientlist, (TStrings{"server 192.0.2.2 burst iburst true", "server 192.0.2.9 burst iburst"}));
  EXPECT_EQ(lc().ntp()->localStratum, 7);
  ASSERT_EQ(lc().PTPList()->Count(), 1);
  EXPECT_EQ(lc().PTPList()->Items(0)->ptp4l().role(), "Master");
  const std::string conf = lc().file_ntp_conf->content();
  EXPECT_NE(conf.find("server 192.0.2.9 burst iburst"), std::string::npos);
  // The 3 typed into the last PTP column ends up in the NTP configuration, as the stratum of the
  // clock for PTP instance 0.
  EXPECT_NE(conf.find("fudge 127.127.28.0 refid PTP0 stratum 3"), std::string::npos);
  EXPECT_TRUE(doc().confChanged());
}

// Turning GPS on has two outcomes. On the RS-232 port of a VU6 the NTP client goes off, and
// turning the client on again switches GPS off. On the other two ports the client stays on and the
// NTP server is ticked too.
TEST_F(TimeSettings, GpsAndTheNtpClientInterlockByPort) {
  struct Case {
    const char* code;
    TGWGeneralGPSPort port;
    bool clientOffWithGps;  // RS-232: GPS and the client exclude each other
  };
  const Case cases[] = {{"VU6", gw_gpsRS232, true}, {"VU6E", gw_gpsOptical, false}, {"VU6E", gw_gpsRS422, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " port " + std::to_string(c.port));
    Open(c.code);
    // GPS starts switched off so that the click below turns it on. The port is set before the form
    // is shown, which is when the form takes it over.
    doc().GeneralConf->GPSEnabled = 0;
    doc().GeneralConf->SetGPSPort(c.port);
    act = [&](QDialog& d) {
      EXPECT_EQ(form()->selectedGPSPort(), c.port);
      // Unticked first, so that a tick found after the click on GPS can come from the interlock
      // alone.
      ntpf()->CheckBox_NTPServer_enable->setChecked(false);
      form()->CheckBox_GPS_enabled->click();
      EXPECT_EQ(ntpf()->CheckBox_NTPClient_enable->isChecked(), !c.clientOffWithGps);
      EXPECT_EQ(ntpf()->CheckBox_NTPServer_enable->isChecked(), !c.clientOffWithGps);
      // A click toggles: with RS-232 the client goes from off to on, otherwise from on to off. The
      // setChecked(true) after it brings both cases to the same state, client on, before GPS is
      // looked at.
      ntpf()->CheckBox_NTPClient_enable->click();  // client back on (or off)
      ntpf()->CheckBox_NTPClient_enable->setChecked(true);
      form()->refresh();
      EXPECT_EQ(form()->CheckBox_GPS_enabled->isChecked(), !c.clientOffWithGps);
      Press(d, "Button_Cancel");
    };
    ShowModal(*form());
  }
}

TEST_F(TimeSettings, ChoosingC1WithGpsChecksTheNtpServer) {
  Open("VU6E");
  doc().GeneralConf->GPSEnabled = 1;
  doc().GeneralConf->SetGPSPort(gw_gpsOptical);
  act = [&](QDialog& d) {
    ntpf()->CheckBox_NTPServer_enable->setChecked(false);
    // The entries carry the port number as their data, so the port is found by value and not by
    // position or caption. Setting the index from code does not close a drop-down list, hence the
    // direct call of the handler afterwards.
    form()->ComboBox_GPS_Port->setCurrentIndex(form()->ComboBox_GPS_Port->findData(int(gw_gpsC1)));
    form()->ComboBox_GPS_PortCloseUp();
    EXPECT_TRUE(ntpf()->CheckBox_NTPServer_enable->isChecked());
    Press(d, "Button_Cancel");
  };
  ShowModal(*form());
}

TEST_F(TimeSettings, GpsGroupFollowsThePortCount) {
  // A caption of nullptr means that the check box must show the name of the first port, as it does
  // where there is a group but no choice of port. An empty caption is expected where the combo box
  // names the port, or where the group is hidden.
  struct Case {
    const char* code;
    bool group, combo;
    const char* caption;
  };
  const Case cases[] = {{"QBM-C", false, false, ""}, {"HLK-CL-S4-N", true, false, nullptr}, {"VU6E", true, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Open(c.code);
    doc().GeneralConf->GPSEnabled = 1;
    doc().GeneralConf->SetGPSPort(gw_gpsRS232);  // not offered by these products
    act = [&](QDialog& d) {
      // isVisible() is true for a widget whose window is on screen, so these checks belong inside
      // the lambda.
      EXPECT_EQ(form()->GroupBox_GPS->isVisible(), c.group);
      EXPECT_EQ(form()->ComboBox_GPS_Port->isVisible(), c.combo);
      EXPECT_EQ(form()->Label_GPS_Port->isVisible(), c.combo);
      if (c.caption)
        EXPECT_EQ(form()->CheckBox_GPS_enabled->text().toStdString(), c.caption);
      else
        EXPECT_EQ(form()->CheckBox_GPS_enabled->text(), form()->ComboBox_GPS_Port->itemText(0));
      if (c.group) {
        // The stored port is not among those offered, so the selection falls back to the first
        // entry instead of being empty.
        EXPECT_EQ(form()->ComboBox_GPS_Port->currentIndex(), 0);
      }
      Press(d, "Button_OK");
    };
    ShowModal(*form());
    // A product without the GPS group must not keep GPS on: the 1 set above has become 0 through
    // OK.
    if (!c.group) {
      EXPECT_EQ(doc().GeneralConf->GPSEnabled, 0);
    }
  }
}

TEST_F(TimeSettings, ShowingWithGpsOnAV3V4DeviceChangesNothingUntilOk) {
  Open("VU6");
  doc().GeneralConf->GPSEnabled = 1;
  doc().GeneralConf->SetGPSPort(gw_gpsOptical);
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    // Showing the form already unticks the client because GPS is on. That is a state of the form,
    // and Cancel must leave the document with both servers.
    EXPECT_FALSE(ntpf()->CheckBox_NTPClient_enable->isChecked());
    Press(d, "Button_Cancel");
  };
  ShowModal(*form());
  EXPECT_EQ(test::Snapshot(doc()), before);
  // The same opening, now ended with OK: the unticked client is stored, which empties the server
  // list and takes the addresses out of ntp.conf.
  act = [&](QDialog& d) { Press(d, "Button_OK"); };
  ShowModal(*form());
  EXPECT_TRUE(lc().ntp()->clientlist.empty());
  EXPECT_EQ(lc().file_ntp_conf->content().find("192.0.2.1"), std::string::npos);
}

// Switching the client off and on again must not cost the user the addresses. The test needs two
// showings of the form, the first to store the empty list and the second to bring it back.
TEST_F(TimeSettings, AnUncheckedClientEmptiesTheFilesButKeepsItsAddressesForTheNextShow) {
  Open("QBM-C");
  act = [&](QDialog& d) {
    ntpf()->CheckBox_NTPClient_enable->click();
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  EXPECT_TRUE(lc().ntp()->clientlist.empty());
  EXPECT_FALSE(lc().ntp()->client_enabled);
  EXPECT_NE(lc().file_ntpd->content().find("NTPDATE=no"), std::string::npos);
  act = [&](QDialog& d) {
    EXPECT_FALSE(ntpf()->CheckBox_NTPClient_enable->isChecked());
    // The model's list was found empty just above, so the addresses shown here have to come from
    // somewhere other than clientlist.
    EXPECT_EQ(ntpf()->addresses(), (std::vector<std::string>{"192.0.2.1", "192.0.2.2", ""}));
    ntpf()->CheckBox_NTPClient_enable->click();
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  // The first line has its "true" again, so the primary mark survived along with the addresses.
  EXPECT_EQ(lc().ntp()->clientlist, (TStrings{"server 192.0.2.1 burst iburst true", "server 192.0.2.2 burst iburst"}));
}

TEST_F(TimeSettings, TheLocalZoneSetsCorrectionDaylightFlagAndTheTZFile) {
  struct Case {
    const char* rule;
    int correction, flag;
    const char* file;
  };
  const Case cases[] = {
      {"EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00", 2, 0, "EET-2EEST-3,M3.5.0/03:00:00,M10.5.0/04:00:00\r\n"},
      {"UTC", 0, 1, "UTC0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Open("QBM-C");
    TTimeZoneList& zones = doc().TimeZoneList();
    // Add() takes the name and the rule in one text with "##" between them, and a negative result
    // means that the zone was not added.
    ASSERT_GE(zones.Add(std::string("Mine##") + c.rule), 0);
    act = [&](QDialog& d) {
      tz()->init();
      // findText() gives -1 for a name that is not listed, which would clear the selection, so the
      // list is filled by init() before the search.
      tz()->ComboBox_TZList->setCurrentIndex(tz()->ComboBox_TZList->findText("Mine"));
      Press(d, "Button_OK");
    };
    ShowModal(*form());
    ASSERT_TRUE(zones.localtimeObj());
    EXPECT_EQ(zones.localtimeObj()->name(), "Mine");
    EXPECT_EQ(doc().GeneralConf->timeZoneCorrection, c.correction);
    EXPECT_EQ(doc().GeneralConf->useDaylightSavings, c.flag);
    EXPECT_EQ(lc().file_TZ->content(), c.file);
  }
}

TEST_F(TimeSettings, ZoneListDeletesOnOkOnlyAndNeverTheLocalZone) {
  Open("QBM-C");
  TTimeZoneList& zones = doc().TimeZoneList();
  // Makes the zone in row 0 the local one, so the refusal to delete row 0 has a known cause. The
  // second zone is the one to be deleted, hence the demand for at least two.
  zones.SetlocaltimeObj(zones.GetTz(0));
  const int count = zones.Count();
  ASSERT_GE(count, 2);
  const std::string second = zones.GetTz(1)->name();
  act = [&](QDialog& d) {
    QTableWidget* g = tz()->AdvStringGrid_TZList;
    // One row more than there are zones, for the "new" row at index count.
    EXPECT_EQ(g->rowCount(), count + 1);
    EXPECT_EQ(CellOf(g, 0, 0), "1.");
    EXPECT_EQ(CellOf(g, count, 0), "new");
    EXPECT_FALSE(tz()->DeleteRow(0));      // the local zone
    EXPECT_FALSE(tz()->DeleteRow(count));  // the "new" row
    EXPECT_TRUE(tz()->DeleteRow(1));
    // DeleteRow() just notes the deletion; the document's list changes with OK, and Cancel can
    // therefore still drop it.
    EXPECT_EQ(zones.Count(), count);  // not yet
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  EXPECT_EQ(zones.Count(), count - 1);
  EXPECT_FALSE(zones.hasName(second));
}

TEST_F(TimeSettings, TheNewRowOpensTheEditorAndAddsTheZone) {
  Open("QBM-C");
  TTimeZoneList& zones = doc().TimeZoneList();
  const int count = zones.Count();
  // The lambda is called for both dialogs. On the time settings form it calls EditRow(), which
  // opens the editor, and the lambda is then entered a second time with the editor as d. The early
  // return keeps that inner call from going on to EditRow() again.
  act = [&](QDialog& d) {
    if (&d == GetTimezoneForm()) {
      EXPECT_EQ(d.windowTitle().toStdString(), "TZ" + std::to_string(count));
      Shot(d, "time_zone_editor");
      Press(d, "Button_OK");
      return;
    }
    // With count zones in rows 0 to count - 1, index count is the "new" row. The suggested name
    // uses the same number, so five zones give "TZ5".
    tz()->EditRow(count);
    Press(d, "Button_Cancel");
  };
  ShowModal(*form());
  // The editor stores at its own OK, whatever the time settings dialog does afterwards.
  ASSERT_EQ(zones.Count(), count + 1);
  EXPECT_EQ(zones.GetTz(count)->name(), "TZ" + std::to_string(count));
  EXPECT_EQ(zones.GetTz(count)->str(), "UTC");
  EXPECT_EQ(CellOf(tz()->AdvStringGrid_TZList, count + 1, 0), "new");
}

TEST(TimeZoneEditor, PartsAreCheckedAsTypedAndTheReservedNameIsNotStored) {
  // Widgets need an application object, and this test has no fixture, so it is asked for before
  // the frame is built.
  test::QtApp();
  // Declared before the frame, which keeps working on this object, so that it is destroyed after
  // the frame.
  TPosixTimezoneString zone;
  TTimeZone_Frame f;
  f.SetTimeZone(&zone);
  // The name and the rule come in one text, separated by a line break. The rule is then spread
  // over the part fields, so the standard offset reads "+2".
  f.SetStrName("Home\r\nEET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00");
  EXPECT_EQ(f.Edit_offset1->text(), "+2");
  EXPECT_TRUE(f.DST_CheckBox->isChecked());
  struct Case {
    QLineEdit* edit;
    const char* text;
    bool valid;
  };
  // The rows are worked through in order on one zone, so each starts from what the row before
  // left. The daylight offset may be empty but the standard one may not. Month 13 does not exist,
  // while J60 is a day-of-year form that POSIX rules allow.
  const Case cases[] = {{f.Edit_offset1, "25", false}, {f.Edit_offset1, "", false}, {f.Edit_offset2, "", true},
                        {f.Edit_offset1, "+3", true},  {f.Edit_start, "M13.1.0", false}, {f.Edit_start, "J60", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    c.edit->setText(c.text);
    // Called directly with the field that was edited. Whether or not the part was accepted, the
    // whole rule in Edit_str must equal the rule of the zone.
    f.PartChange(c.edit);
    EXPECT_EQ(TTimeZone_Frame::FontValid(c.edit), c.valid);
    EXPECT_EQ(f.Edit_str->text().toStdString(), zone.str());
  }
  EXPECT_EQ(zone.offset1(), "+3");
  // Abbreviations are taken as the device's C library reads them: three letters or more.
  f.ComboBox_std->setCurrentText("EE");
  EXPECT_FALSE(TTimeZone_Frame::FontValid(f.ComboBox_std));
  f.ComboBox_std->setCurrentText("EET");
  EXPECT_TRUE(TTimeZone_Frame::FontValid(f.ComboBox_std));
  // A DST abbreviation without rules is no whole rule: red, the parts stay.
  f.Edit_str->setText("EET+2EEST");
  f.Edit_strChange();
  EXPECT_FALSE(TTimeZone_Frame::FontValid(f.Edit_str));
  EXPECT_EQ(f.Edit_offset1->text(), "+3");
  // The box was ticked when the zone was loaded, so this click unticks it, and the daylight
  // abbreviation disappears from the zone.
  f.DST_CheckBox->click();
  EXPECT_FALSE(f.DST_Panel->isVisible());
  EXPECT_TRUE(zone.dst().empty());
  // The reserved name is refused in any spelling of upper and lower case shown here, and so is an
  // empty name.
  for (const char* name : {"Custom..", "custom..", ""}) EXPECT_FALSE(TimezoneNameStorable(name)) << name;
  EXPECT_TRUE(TimezoneNameStorable("Home"));
}

TEST_F(TimeSettings, PtpCellsAreNormalisedAndTheGridStopsAtTenInstances) {
  Open("QBM-C");
  act = [&](QDialog& d) {
    QTableWidget* g = ptp()->AdvStringGrid_PTP;
    EXPECT_EQ(g->rowCount(), 1);
    TypeCell(g, 0, 0, "eth0");
    EXPECT_EQ(g->rowCount(), 2);
    // What each cell makes of typed text, all in row 0. Known words get their proper spelling and
    // unknown ones become "Auto". Column 3 ends at 127, so 300 gives 127, and text that is no
    // number gives 0. Column 4 ends at 15, so 20 gives 15, and "-" gives "Off".
    const struct {
      int col;
      const char* typed;
      const char* shown;
    } cells[] = {{1, "master", "Master"}, {1, "boss", "Auto"},  {2, "p2p", "P2P"}, {2, "x", "Auto"},
                 {3, "127", "127"},       {3, "300", "127"},     {3, "abc", "0"},      {4, "20", "15"},   {4, "Off", "Off"},
                 {4, "-", "Off"},         {4, "4", "4"}};
    for (const auto& c : cells) {
      SCOPED_TRACE(c.typed);
      TypeCell(g, 0, c.col, c.typed);
      EXPECT_EQ(CellOf(g, 0, c.col), c.shown);
    }
    // The entry row keeps its defaults, untouched by the edits in row 0.
    EXPECT_EQ(CellOf(g, 1, 1), "Auto");
    EXPECT_EQ(CellOf(g, 1, 4), "Off");
    // eth0 is already there, so nine more names make ten. Each goes into the last row, which is
    // the entry row until the tenth is filled.
    for (int i = 1; i < 10; ++i) TypeCell(g, g->rowCount() - 1, 0, ("eth" + std::to_string(i)).c_str());
    // Ten instances: no entry row for an eleventh.
    EXPECT_EQ(ptp()->instanceRows(), TLinuxConf_PTP_List::MaxInstances);
    EXPECT_EQ(g->rowCount(), TLinuxConf_PTP_List::MaxInstances);
    EXPECT_EQ(CellOf(g, 9, 0), "eth9");
    Shot(d, "time_settings_ptp");
    // Three kept, the middle one deleted: numbered 0 and 1 on OK.
    while (ptp()->instanceRows() > 3) EXPECT_TRUE(ptp()->DeleteRow(ptp()->instanceRows() - 1));
    // eth0, eth1 and eth2 are left, and with room for more the entry row is back, which makes four
    // rows.
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_FALSE(ptp()->DeleteRow(3));  // the entry row
    EXPECT_EQ(CellOf(g, 3, 0), "");
    ptp()->DeleteRow(1);
    // DeleteRow(1) took out eth1, so row 1 is now eth2. Emptying it leaves eth0 and the entry row,
    // and eth5 then goes into that row.
    TypeCell(g, 1, 0, "");  // emptying an interface removes the row
    EXPECT_EQ(g->rowCount(), 2);
    TypeCell(g, 1, 0, "eth5");
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  ASSERT_EQ(lc().PTPList()->Count(), 2);
  EXPECT_EQ(lc().PTPList()->Items(0)->ptp4l().eth(), "eth0");
  EXPECT_EQ(lc().PTPList()->Items(1)->ptp4l().eth(), "eth5");
  // The number in the file name follows the position in the list, so eth5 in second place gets 1
  // whatever was deleted before.
  EXPECT_EQ(lc().PTPList()->Items(1)->file()->LinuxPath(), "etc\\ptp4l.d\\ptp4l.1.cfg");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(TimeSettings, AnInterfaceListPtp4lCannotReadIsRefusedWithItsReason) {
  Open("QBM-C");
  act = [&](QDialog& d) {
    QTableWidget* g = ptp()->AdvStringGrid_PTP;
    // A valid name is entered first so that the refused text has something to fall back to.
    TypeCell(g, 0, 0, "eth0");
    // The bracket and the line break would close the section heading in the ptp4l file and begin
    // another section, so such a text must not reach the model.
    TypeCell(g, 0, 0, "eth0]\n[global");
    EXPECT_EQ(CellOf(g, 0, 0), "eth0");
    Press(d, "Button_OK");
  };
  ShowModal(*form());
  // One message, from the edit itself. By the time OK is pressed the cell holds "eth0" again and
  // there is nothing left to refuse.
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Error");
  ASSERT_EQ(lc().PTPList()->Count(), 1);
  EXPECT_EQ(lc().PTPList()->Items(0)->ptp4l().eth(), "eth0");
}

}  // namespace
}  // namespace gw
