// The CSV sections of the device-wide settings: general settings, modem, time zones,
// the port-group lists and the save history, written and read back.
#include <gtest/gtest.h>

#include <functional>

#include "csv_section_trip.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_generalConf.h"
#include "setup_saveHistoryData.h"

namespace gw {
namespace {

using test::CSVFixture;
using test::CSVSectionTrip;
using Cells = std::vector<std::string>;

// One setting of the general section, with a function that gives a document a test value and one
// that reads the setting back as text. The same get serves source, destination and a default
// document, so expected values need not be written out twice.
struct TField {
  // The version test finds its entries by this name, so a renamed entry must be renamed in its
  // cases too.
  const char* name;
  std::function<void(TGWSetupData&)> set;
  std::function<std::string(TGWSetupData&)> get;
};

using test::Str;

const std::vector<TField>& GeneralFields() {
  // Built on the first call and kept until the program ends, so the pointers that the version test
  // takes to its elements stay valid.
  static const std::vector<TField> fields{
      {"Interface IpAddress",
       [](TGWSetupData& d) {
         // The address and its configured flag are read back as one text, so losing either shows
         // up as a difference.
         d.GeneralConf->IpAddress = "10.1.2.3";
         d.GeneralConf->TcpIPConfigured = true;
       },
       [](TGWSetupData& d) { return d.GeneralConf->IpAddress + (d.GeneralConf->TcpIPConfigured ? " configured" : ""); }},
      {"NetMaskBitCount", [](TGWSetupData& d) { d.GeneralConf->netMaskBitCount = 16; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->netMaskBitCount); }},
      {"GW IpAddress", [](TGWSetupData& d) { d.GeneralConf->SetGWIpAddress("10.1.2.254"); },
       [](TGWSetupData& d) { return d.GeneralConf->GWIpAddress(); }},
      {"EthernetPort", [](TGWSetupData& d) { d.GeneralConf->XPortPort = 2404; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->XPortPort); }},
      {"DevInitTimeout", [](TGWSetupData& d) { d.GeneralConf->DevInitTimeout = 65535; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->DevInitTimeout); }},
      {"DaySavNotInUse", [](TGWSetupData& d) { d.GeneralConf->useDaylightSavings = 1; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->useDaylightSavings); }},
      {"EnableGPS", [](TGWSetupData& d) { d.GeneralConf->GPSEnabled = 0; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->GPSEnabled); }},
      {"GPSPort", [](TGWSetupData& d) { d.GeneralConf->SetGPSPortRaw(3); },
       [](TGWSetupData& d) { return Str(d.GeneralConf->GPSPortStored()); }},
      {"TimeZoneCorr", [](TGWSetupData& d) { d.GeneralConf->timeZoneCorrection = -5; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->timeZoneCorrection); }},
      {"DeviceTimeZone", [](TGWSetupData& d) { d.TimeZoneList().SetlocaltimeCsv("UTC##UTC"); },
       [](TGWSetupData& d) { return d.TimeZoneList().localtimeCsv(); }},
      {"AnalogGroups",
       [](TGWSetupData& d) {
         // The three values differ, so swapped cells would be noticed; 300 needs more than one
         // byte and 65535 is the largest number two bytes hold.
         d.GeneralConf->analogGroups = {3, 300, 65535};
       },
       [](TGWSetupData& d) {
         const auto& a = d.GeneralConf->analogGroups;
         return Str(a[0]) + " " + Str(a[1]) + " " + Str(a[2]);
       }},
      {"disableGwXmlGeneration", [](TGWSetupData& d) { d.GeneralConf->disableGwXmlGeneration = 0; },
       [](TGWSetupData& d) { return Str(d.GeneralConf->disableGwXmlGeneration); }},
  };
  return fields;
}

TEST(CSVGeneralSections, GeneralSettingsComeBackAsWritten) {
  CSVSectionTrip t;
  for (const TField& c : GeneralFields()) c.set(*t.src.doc);
  t.Run();
  for (const TField& c : GeneralFields()) EXPECT_EQ(c.get(*t.dst.doc), c.get(*t.src.doc)) << c.name;
  EXPECT_EQ(t.dst.m.Of(csvnError), Cells{});
  // Element 0 of a section is its keyword line, so element 1 is the caption line.
  EXPECT_EQ(t.Section("#General Configuration")[1],
            "#SetupVer;Interface IpAddress;NetMaskBitCount;GW IpAddress;EthernetPort;DevInitTimeout;DaySavNotInUse;"
            "EnableGPS;GPSPort;TimeZoneCorr;DeviceTimeZone;PortMirrMask1;PortMirrMask2;PortMirrMask3;AnalogGroup1;"
            "AnalogGroup2;AnalogGroup3;disableGwXmlGeneration");
}

TEST(CSVGeneralSections, TheSetupVersionGoesThroughItsSetter) {
  for (const char* code : {"ZRK-XA", "VU6"}) {
    CSVSectionTrip t(code);
    t.src.doc->GeneralConf->StoresetupVer(6);
    // Notes each change as "old>new". A load that stored the number directly would still make
    // setupVer() return 6 but would leave this list empty, which is why both are checked.
    std::vector<std::string> seen;
    t.dst.doc->GeneralConf->SetonSetupVerChange(
        [&seen](void*, std::int32_t o, std::int32_t n) { seen.push_back(Str(o) + ">" + Str(n)); });
    t.Run();
    EXPECT_EQ(t.dst.doc->GeneralConf->setupVer(), 6) << code;
    EXPECT_FALSE(seen.empty()) << code;
    // EXPECT_FALSE does not end the test, and back() on an empty vector is undefined, so the check
    // needs its own guard.
    if (!seen.empty()) {
      EXPECT_TRUE(seen.back().ends_with(">6")) << code << " " << seen.back();
    }
  }
}

TEST(CSVGeneralSections, AColumnIsWrittenAndReadFromItsVersionOn) {
  struct Case {
    const char* field;
    std::int32_t from;
  };
  // The time-zone cell of versions 23 to 26 holds another form: read from files below.
  const Case cases[] = {{"GW IpAddress", 8},  {"EnableGPS", 9},    {"GPSPort", 10},
                        {"AnalogGroups", 3}, {"DeviceTimeZone", 27}, {"disableGwXmlGeneration", 19}};
  // An untouched document supplies the value expected from a file too old to have the column.
  const auto defaults = test::MakeDoc("VU6");
  for (const Case& c : cases) {
    const TField* field = nullptr;
    for (const TField& f : GeneralFields())
      if (std::string(f.name) == c.field) field = &f;
    // Ends the test when a case names no entry of GeneralFields(), before the null pointer is
    // used.
    ASSERT_NE(field, nullptr) << c.field;
    // Each case is saved just below its first version and at it. For "GW IpAddress", version 7
    // must leave the default gateway and version 8 must bring 10.1.2.254. A new trip for each
    // version keeps an earlier load from supplying the value.
    for (const std::int32_t version : {c.from - 1, c.from}) {
      CSVSectionTrip t;
      for (const TField& f : GeneralFields()) f.set(*t.src.doc);
      t.Run(version);
      const std::string want = version < c.from ? field->get(*defaults) : field->get(*t.src.doc);
      EXPECT_EQ(field->get(*t.dst.doc), want) << c.field << " saved in version " << version;
      EXPECT_EQ(t.dst.m.Of(csvnError), Cells{}) << c.field << " saved in version " << version;
    }
  }
}

// One "#General Configuration" line read from a file of the given first line.
struct TGeneralRead {
  CSVFixture x;
  // EXPECT_TRUE rather than ASSERT_TRUE, because the fatal form returns from the function and
  // cannot be used in a constructor. After a failed load the object still exists, and the caller's
  // checks run on what was read.
  TGeneralRead(const std::string& first, const std::string& caption, const std::string& row) {
    EXPECT_TRUE(x.f.loadCSVConf(TStrings{first, "#General Configuration", caption, row}));
  }
  // The reference points into the fixture's document and is valid only while this object lives.
  TGeneralConf& g() { return *x.doc->GeneralConf; }
};

TEST(CSVGeneralSections, TheCaptionLineTellsHowManyMirroringMasksARowHas) {
  struct Case {
    const char* caption;
    const char* analog;
  };
  // Cells: setup version, address, mask bits, gateway, port, time-out, daylight, GPS,
  // GPS port, correction, time zone, then masks and analog groups.
  const std::string head = "'1,'10.0.0.1,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,'##,";
  // The head fills eleven cells, so the seven cells after it are split by the captions alone. With
  // no mask caption the analog groups start at once, at 33; two masks take 33 and 34, so the
  // groups start at 35; three masks move the start to 36.
  const Case cases[] = {
      {"#SetupVer,IP,Mask,GW,Port,TO,DS,GPS,GPSPort,TZC,TZ,AnalogGroup1,AnalogGroup2,AnalogGroup3", "33 34 35"},
      {"#SetupVer,IP,Mask,GW,Port,TO,DS,GPS,GPSPort,TZC,TZ,PortMirrMask1,PortMirrMask2,AnalogGroup1", "35 36 37"},
      {"#SetupVer,IP,Mask,GW,Port,TO,DS,GPS,GPSPort,TZC,TZ,PortMirrMask1,PortMirrMask2,PortMirrMask3", "36 37 38"},
  };
  for (const Case& c : cases) {
    // The version and the row are the same for each case, so a different result can come only from
    // the caption line. Cells left over at the end of the row are not an error.
    TGeneralRead r(",.,30,QB5", c.caption, head + "'33,'34,'35,'36,'37,'38,'0");
    const auto& a = r.g().analogGroups;
    EXPECT_EQ(Str(a[0]) + " " + Str(a[1]) + " " + Str(a[2]), c.analog) << c.caption;
    EXPECT_EQ(r.x.m.Of(csvnError), Cells{}) << c.caption;
  }
  // Without masks in the caption line every mask is 0.
  TGeneralRead none(",.,30,QB5", cases[0].caption, head + "'33,'34,'35");
  EXPECT_EQ(none.g().PortMirrorGr1Mask(), 0);
  EXPECT_EQ(none.g().PortMirrorGr2Mask(), 0);
  EXPECT_EQ(none.g().PortMirrorGr3Mask(), 0);
  // The group list itself must be empty too, not just the three masks computed from it.
  EXPECT_EQ(none.g().portMirroring2().nonEmptyCount(), 0);
}

// A file without the caption line (a hand-edited one) has the masks its version writes.
TEST(CSVGeneralSections, WithoutACaptionLineTheFileVersionTellsTheMirroringMasks) {
  struct Case {
    const char* first;
    std::string row;
    const char* masks;
  };
  // Version 74 has the time zone cell and three masks. Version 16 has no time zone cell and two
  // masks, so 5 and 10 follow the correction directly and the third mask stays 0. Version 1 has
  // neither, nor a gateway cell, which comes with version 8.
  const Case cases[] = {
      {",.,74,QB5", "'1,'10.0.0.1,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,'##,'5,'10,'16,'33,'34,'35,'1", "5 10 16"},
      {",.,16,QB5", "'1,'10.0.0.1,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,'5,'10,'33,'34,'35", "5 10 0"},
      {",.,1,QB5", "'1,'10.0.0.1,'24,'0,'0,'0,'0", "0 0 0"},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    ASSERT_TRUE(x.f.loadCSVConf(TStrings{c.first, "#General Configuration", c.row}));
    const TGeneralConf& g = *x.doc->GeneralConf;
    EXPECT_EQ(Str(g.PortMirrorGr1Mask()) + " " + Str(g.PortMirrorGr2Mask()) + " " + Str(g.PortMirrorGr3Mask()), c.masks)
        << c.first;
    // Analog groups come with version 3, so the version 1 row has none to compare.
    if (std::string(c.first) != ",.,1,QB5") {
      const auto& a = g.analogGroups;
      EXPECT_EQ(Str(a[0]) + " " + Str(a[1]) + " " + Str(a[2]), "33 34 35") << c.first;
    }
    EXPECT_EQ(x.m.Of(csvnError), Cells{}) << c.first;
  }
  // The last cell of the version 74 row sets this flag. It is read correctly only if the three
  // masks and three analog groups before it took one cell each.
  CSVFixture v74;
  ASSERT_TRUE(v74.f.loadCSVConf(TStrings{cases[0].first, "#General Configuration", cases[0].row}));
  EXPECT_EQ(v74.doc->GeneralConf->disableGwXmlGeneration, 1);
}

TEST(CSVGeneralSections, MirroringMasksOfTheOlderGatewaysFollowTheFileVersion) {
  for (const std::int32_t version : {16, 17, 74}) {
    CSVSectionTrip t("QB5");
    TIntegerRangeList& groups = t.src.doc->GeneralConf->portMirroring2();
    // Clears the list first, so that the groups added below are the only ones and their indexes
    // are known.
    groups.Setlist("");
    groups.Add("1,3,16");
    groups.Add("2,4");
    groups.Add("5");
    t.Run(version);
    TIntegerRangeList& got = t.dst.doc->GeneralConf->portMirroring2();
    // Before version 17 a file has two masks: the third group is gone.
    ASSERT_EQ(got.Count(), version < 17 ? 2 : 3) << version;
    EXPECT_EQ(got.GetElem(0)->rangeString(), "1,3,16");
    EXPECT_EQ(got.GetElem(1)->rangeString(), "2,4");
    // The third group is looked at only where the file has a third mask; in version 16 the list
    // ends after two and there is no element 2.
    if (version >= 17) {
      EXPECT_EQ(got.GetElem(2)->rangeString(), "5");
    }
  }
}

// A mask that names no port is dropped when read: the masks are written without gaps, so
// the groups after an empty one keep their cells when the file is saved again.
TEST(CSVGeneralSections, MirroringMasksAreWrittenWithoutGaps) {
  for (const char* code : {"QB5", "VU6"}) {
    CSVSectionTrip t(code);
    TIntegerRangeList& groups = t.src.doc->GeneralConf->portMirroring2();
    groups.Setlist("");
    // The empty groups stand at index 0 and 2, before each group that has ports. The filled ones,
    // at 1 and 3, must come back as the first and second mask, and the third mask must be 0.
    groups.Add("");
    groups.Add("2,4");
    groups.Add("");
    groups.Add("5");
    const std::uint16_t first = t.src.doc->GeneralConf->PortMirrorGrMask(1);
    const std::uint16_t second = t.src.doc->GeneralConf->PortMirrorGrMask(3);
    t.Run();
    EXPECT_EQ(t.dst.doc->GeneralConf->PortMirrorGr1Mask(), first) << code;
    EXPECT_EQ(t.dst.doc->GeneralConf->PortMirrorGr2Mask(), second) << code;
    EXPECT_EQ(t.dst.doc->GeneralConf->PortMirrorGr3Mask(), 0) << code;
    TStrings again;
    ASSERT_TRUE(t.dst.f.saveCSVConf(again, false, 0));
    // Copied before t.lines is replaced, because Section() looks in those lines. The second save
    // comes from the loaded document, where the gaps are already gone, and must still give the
    // same section.
    const TStrings written = t.Section("#General Configuration");
    t.lines = again;
    EXPECT_EQ(t.Section("#General Configuration"), written) << code;
  }
}

TEST(CSVGeneralSections, InterfaceAddresses) {
  struct Case {
    const char* product;
    const char* ip;
    const char* gw;
    const char* wantIp;
    bool configured;
    const char* wantGw;
  };
  const Case cases[] = {
      {"VU6", "' 10. 1 .2.3 ", "' 10.1.2.254", "10.1.2.3", true, "10.1.2.254"},
      {"VU6", "'", "'", "192.168.0.1", false, "192.168.0.1"},
      {"VU6", "'not an address", "'1.2.3.400", "192.168.0.1", false, "192.168.0.1"},
      {"VU6", "'0.0.0.0", "'0.0.0.0", "0.0.0.0", true, "0.0.0.0"},
      {"QB5", "'0.0.0.0", "'0.0.0.0", "192.168.0.1", false, "0.0.0.0"},
      {"QB5", "'172.16.0.9", "'0.0.0.0", "172.16.0.9", true, "0.0.0.0"},
  };
  for (const Case& c : cases) {
    // The row ends after the gateway cell, since the cells behind it have no bearing on the
    // addresses.
    TGeneralRead r(std::string(",.,74,") + c.product, "#captions", std::string("'1,") + c.ip + ",'24," + c.gw);
    EXPECT_EQ(r.g().IpAddress, c.wantIp) << c.product << " " << c.ip;
    EXPECT_EQ(r.g().TcpIPConfigured, c.configured) << c.product << " " << c.ip;
    EXPECT_EQ(r.g().GWIpAddress(), c.wantGw) << c.product << " " << c.gw;
  }
}

TEST(CSVGeneralSections, TheDeviceTimeZoneCellByFileVersion) {
  // Cells up to the time zone: setup version, address, mask bits, gateway, port,
  // time-out, daylight, GPS, GPS port, correction.
  const std::string head = "'1,'10.0.0.1,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,";
  struct Case {
    std::int32_t version;
    const char* cell;
    const char* local;
  };
  // The cell changes its form twice. In version 22 the 5 belongs to a mask, so the default zone
  // stays. In version 24 the cell is only a rule, which replaces the rule of the local zone while
  // its name, Tallinn#Estonia, is kept. From 27 on the cell holds the name, "##" and the rule.
  const Case cases[] = {
      // No such cell before version 23: the next cell is the first mask.
      {22, "'5", "Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00"},
      // Versions 23 to 26: the rule alone, its commas written as "#".
      {24, "'CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00",
       "Tallinn#Estonia##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00"},
      {27, "'UTC##UTC", "UTC##UTC"},
      {74, "'Oslo#Norway##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00",
       "Oslo#Norway##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00"},
  };
  for (const Case& c : cases) {
    // The caption line names two masks for each case, so the number of masks does not vary with
    // the version here.
    TGeneralRead r(",.," + Str(c.version) + ",VU6", "#PortMirrMask1,PortMirrMask2",
                   head + c.cell + ",'0,'0,'0,'0,'0,'0");
    EXPECT_EQ(r.x.doc->TimeZoneList().localtimeCsv(), c.local) << c.version;
    EXPECT_EQ(r.x.m.Of(csvnError), Cells{}) << c.version;
  }
}

TEST(CSVGeneralSections, ModemSettingsOfTheOlderGateways) {
  CSVSectionTrip t("QB5");
  ModemSetup& m = t.src.doc->ModemStp;
  m.SetConnTimeout(45);
  m.SetMaxConnDur(600);
  m.SetCallOutNr("+3725551234");
  m.SetNRCheckingEnabled(true);
  m.SetCallIn1Nr("5550001");
  m.SetCallIn2Nr("1234567890123");
  // The setters' numbers do not match the caption numbers. Call-in 1 and 2 are written under
  // NrToCall2 and NrToCall3, and call-in 5 under InNr3. The two numbers left unset give the cells
  // with a lone apostrophe under InNr1 and InNr2.
  m.SetCallIn5Nr("+1");
  m.SetMinCallLen(7);
  t.Run();
  EXPECT_EQ(t.dst.doc->ModemStp, m);
  EXPECT_EQ(t.Section("#Modem Configuration"),
            (TStrings{"#Modem Configuration",
                      "#DCDTimeOut;MaxConnDur;NrToCall1;EnNrChk;NrToCall2;NrToCall3;InNr1;InNr2;InNr3;minCallLen",
                      "'45;'600;'+3725551234;'1;'5550001;'1234567890123;';';'+1;'7"}));
}

// The configuration holds one record of the general and of the modem settings: a second
// one (a block pasted again, or a second row under the keyword) is read over the first, as
// it always was, and the record it replaces is named, with the line that replaces it, as a
// line whose data the load leaves out.
TEST(CSVGeneralSections, ARecordReadOverAnotherOfItsSectionIsNamed) {
  // The two rows differ in the interface address alone, so the address in the document tells which
  // of them was read last.
  const std::string general = "'1,'10.0.0.1,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,'##,'5,'10,'16,'33,'34,'35,'1";
  const std::string other = "'1,'10.9.9.9,'24,'10.0.0.2,'0,'0,'0,'1,'0,'0,'##,'5,'10,'16,'33,'34,'35,'1";
  const struct {
    const char* what;
    TStrings lines;
    // A 0 means that the case has no modem section, and the time-out is then expected to keep the
    // value it had before the load.
    std::uint8_t connTimeout;
    Cells said;
  } cases[] = {
      {"the section twice",
       {",.,74,QB5", "#General Configuration", general, "#General Configuration", other},
       0,
       {"Line 3 not read: the record on line 5 (under \"#General Configuration\", line 4) takes its place: the "
        "configuration holds one"}},
      {"two rows and one more",
       {",.,74,QB5", "#General Configuration", general, general, other},
       0,
       {"Line 3 not read: the record on line 4 (under \"#General Configuration\", line 2) takes its place: the "
        "configuration holds one",
        "Line 4 not read: the record on line 5 (under \"#General Configuration\", line 2) takes its place: the "
        "configuration holds one"}},
      {"the modem section twice",
       {",.,74,QB5", "#Modem Configuration", "'45,'600", "#General Configuration", general, other,
        "#Modem Configuration", "'30,'100"},
       30,
       {"Line 5 not read: the record on line 6 (under \"#General Configuration\", line 4) takes its place: the "
        "configuration holds one",
        "Line 3 not read: the record on line 8 (under \"#Modem Configuration\", line 7) takes its place: the "
        "configuration holds one"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSVFixture x;
    const std::uint8_t before = x.doc->ModemStp.GetConnTimeout();
    ASSERT_TRUE(x.f.loadCSVConf(c.lines));
    EXPECT_EQ(x.doc->GeneralConf->IpAddress, "10.9.9.9");
    EXPECT_EQ(x.doc->ModemStp.GetConnTimeout(), c.connTimeout ? c.connTimeout : before);
    EXPECT_EQ(x.m.Of(csvnWarning), c.said);
    // Each replaced record counts as one unread line, so the counter must agree with the number of
    // warnings.
    EXPECT_EQ(x.f.UnreadLineCount(), static_cast<std::int32_t>(c.said.size()));
  }
  // A single record replaces nothing but the defaults, and that is not counted as an unread line.
  CSVFixture once;
  ASSERT_TRUE(once.f.loadCSVConf(TStrings{",.,74,QB5", "#Modem Configuration", "'45,'600"}));
  EXPECT_EQ(once.doc->ModemStp.GetConnTimeout(), 45);
  EXPECT_EQ(once.f.UnreadLineCount(), 0);
}

TEST(CSVGeneralSections, TheModemSectionIsWrittenForEveryKindOnlyBeforeVersion40) {
  struct Case {
    const char* product;
    std::int32_t version;
    bool written;
  };
  // Version 39 writes the section for both kinds tried. From 40 on the kind decides: at version 74
  // QB5 still has it and QBM-C does not, and VU6 loses it right at 40.
  for (const Case& c : {Case{"QB5", 74, true}, Case{"QB5", 39, true}, Case{"VU6", 39, true}, Case{"VU6", 40, false},
                        Case{"QBM-C", 74, false}}) {
    CSVSectionTrip t(c.product);
    t.Run(c.version);
    EXPECT_EQ(!t.Section("#Modem Configuration").empty(), c.written) << c.product << " " << c.version;
  }
}

TEST(CSVGeneralSections, ModemCellsThatDoNotFitAreReportedAndTheLoadGoesOn) {
  CSVFixture x("QB5");
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,QB5", "#Modem Configuration", "#captions",
                                       "'300,'600,'12a4,'yes,'555,,,,,'x", "#Port Transparent",
                                       "#ports list", "'1+2"}));
  const ModemSetup& m = x.doc->ModemStp;
  // A number that does not fit leaves 0; it is not cut down to its low byte, which would be 44 for
  // 300.
  EXPECT_EQ(m.GetConnTimeout(), 0);
  EXPECT_EQ(m.GetMaxConnDur(), 600);
  EXPECT_EQ(m.GetCallOutNr(), "");
  EXPECT_FALSE(m.GetNRCheckingEnabled());  // only the number 1 switches it on
  EXPECT_EQ(m.GetCallIn1Nr(), "555");
  // Positions count from 0 in the row without apostrophes: 300 starts at 0, 12a4 at 8 after
  // "300,600,", and x at 25 after the five commas behind 555. The "yes" is no error, it just
  // leaves the check switched off, and the empty numbers are accepted.
  EXPECT_EQ(x.m.Of(csvnError),
            (Cells{"Number out of range (0 to 255) on line 4 at position 0: 300,600,12a4,yes,555,,,,,x",
                   "Illegal Phone Number on line 4 at position 8: 300,600,12a4,yes,555,,,,,x",
                   "Illegal Number on line 4 at position 25: 300,600,12a4,yes,555,,,,,x"}));
  // The file's later sections are still read.
  ASSERT_EQ(x.doc->GeneralConf->transparent().Count(), 1);
  EXPECT_EQ(x.doc->GeneralConf->transparent().GetElem(0)->rangeString(), "1,2");
}

TEST(CSVGeneralSections, TimeZoneList) {
  CSVSectionTrip t("VU6");
  // Commas in the name and in the rule are written as "#" in the file, and "##" parts the name
  // from the rule, so this zone tests both uses in one line.
  ASSERT_TRUE(t.src.doc->TimeZoneList().SetbyName("Oslo,Norway", "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00"));
  t.Run();
  const TTimeZoneList& src = t.src.doc->TimeZoneList();
  const TTimeZoneList& dst = t.dst.doc->TimeZoneList();
  // The counts must agree before the loop, which indexes both lists with the same number.
  ASSERT_EQ(dst.Count(), src.Count());
  for (int i = 0; i < src.Count(); ++i) EXPECT_EQ(dst.GettzCsv(i), src.GettzCsv(i));
  const TStrings section = t.Section("#Time Zones");
  ASSERT_GE(section.size(), 3U);
  EXPECT_EQ(section[1], "#Time zone list");
  // Bare lines: no escape prefix.
  EXPECT_EQ(section[2], "Tallinn#Estonia##EET+2EEST+1#M3.5.0/03:00:00#M10.5.0/04:00:00");

  // Of the three kinds tried here, only QB5 gets no zone section.
  for (const char* code : {"QB5", "VU6-e0112-L1XX-C0", "HLK-CL-S4-N"}) {
    CSVSectionTrip k(code);
    k.Run();
    EXPECT_EQ(k.Section("#Time Zones").empty(), std::string(code) == "QB5") << code;
  }

  // A zone line whose name is known updates that zone; a new name is added.
  CSVFixture x("VU6");
  // UTC is already among the default zones, so the two lines below raise the count by one, not by
  // two.
  const int before = x.doc->TimeZoneList().Count();
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,VU6", "#Time Zones", "#Time zone list", "UTC##UTC-3",
                                       "Lima#Peru##PET-5"}));
  EXPECT_EQ(x.doc->TimeZoneList().Count(), before + 1);
  EXPECT_EQ(x.doc->TimeZoneList().GetbyName("UTC"), "UTC-3");
  EXPECT_EQ(x.doc->TimeZoneList().GetbyName("Lima,Peru"), "PET-5");
}

// The zone list takes the order its section gives, whatever zones the General row named
// before it (a local zone the list lacks is added there): a file read and saved, read and
// saved again, lists its zones the same way.
TEST(CSVGeneralSections, TheZoneListKeepsTheOrderItsSectionGives) {
  const std::string header = ";.;74;VU6;Date:31/12/24 14:05:07";
  const TStrings general = {"#General Configuration",
                            "#SetupVer;Interface IpAddress;NetMaskBitCount;GW IpAddress;EthernetPort;DevInitTimeout;"
                            "DaySavNotInUse;EnableGPS;GPSPort;TimeZoneCorr;DeviceTimeZone",
                            "'1;'10.0.0.1;'24;'10.0.0.2;'0;'0;'0;'0;'0;'0;'Oslo#Norway##CET-1"};
  const TStrings zones = {"#Time Zones", "#Time zone list", "Lima#Peru##PET-5", "UTC##UTC"};
  // Joins the zone names in list order, so one text comparison covers both which zones there are
  // and how they are ordered.
  auto names = [](const TTimeZoneList& l) {
    std::string r;
    for (int i = 0; i < l.Count(); ++i) r += l.GetTz(i)->name() + ";";
    return r;
  };
  struct Case {
    const char* what;
    TStrings lines;
    const char* order;
  };
  // Puts the header line in front of the given blocks, in the order they are passed. Pointers are
  // used so that the blocks are not copied into the initializer list.
  auto joined = [&](std::initializer_list<const TStrings*> parts) {
    TStrings r{header};
    for (const TStrings* p : parts) r.insert(r.end(), p->begin(), p->end());
    return r;
  };
  const TStrings written = {"#Time Zones",     "#Time zone list", "Tallinn#Estonia##EET-2", "Lima#Peru##PET-5",
                            "UTC##UTC",        "Oslo#Norway##CET-1"};
  // The file lists Lima and UTC, so they lead, and the defaults it leaves out follow: Tallinn,
  // Helsinki, Stockholm. Oslo is neither a default nor in that list and ends up last, even when
  // the General row named it first. In the third case the section lists Oslo itself, so it comes
  // before the remaining defaults.
  const Case cases[] = {
      // The zones of the file first, in its order; the defaults it does not list after them.
      {"list, then the local zone", joined({&zones, &general}),
       "Lima,Peru;UTC;Tallinn,Estonia;Helsinki,Finland;Stockholm,Sweden;Oslo,Norway;"},
      {"the local zone, then a list without it", joined({&general, &zones}),
       "Lima,Peru;UTC;Tallinn,Estonia;Helsinki,Finland;Stockholm,Sweden;Oslo,Norway;"},
      // As a save writes it: the local zone is one of the list.
      {"the local zone, then a list with it", joined({&general, &written}),
       "Tallinn,Estonia;Lima,Peru;UTC;Oslo,Norway;Helsinki,Finland;Stockholm,Sweden;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSVFixture a("VU6");
    ASSERT_TRUE(a.f.loadCSVConf(c.lines));
    EXPECT_EQ(names(a.doc->TimeZoneList()), c.order);
    // Reordering the list must not change which zone is the local one.
    EXPECT_EQ(a.doc->TimeZoneList().localtimeCsv(), "Oslo#Norway##CET-1");
    TStrings once, twice;
    ASSERT_TRUE(a.f.saveCSVConf(once, false, 0));
    CSVFixture b("VU6");
    ASSERT_TRUE(b.f.loadCSVConf(once));
    EXPECT_EQ(names(b.doc->TimeZoneList()), c.order);
    ASSERT_TRUE(b.f.saveCSVConf(twice, false, 0));
    // Compares the whole files, so the load of the first save must not have changed anything that
    // the second save writes.
    EXPECT_EQ(twice, once);
  }
}

// Zone lines read back as the zones written: a name starting with an apostrophe keeps it,
// and a name that would write a "##" of its own is not taken.
TEST(CSVGeneralSections, TimeZoneNamesReadBackAsWritten) {
  CSVSectionTrip t("VU6");
  // In the other sections an apostrophe in front of a cell is an escape prefix. Zone lines are
  // bare, so here it belongs to the name; if it were stripped, the zone would come back as
  // "Quoted,Zone", which the IndexOf check rules out.
  ASSERT_TRUE(t.src.doc->TimeZoneList().SetbyName("'Quoted,Zone", "PET-5"));
  t.Run();
  const TTimeZoneList& dst = t.dst.doc->TimeZoneList();
  EXPECT_EQ(dst.GetbyName("'Quoted,Zone"), "PET-5");
  EXPECT_EQ(dst.IndexOf("Quoted,Zone"), -1);
  EXPECT_EQ(dst.Count(), t.src.doc->TimeZoneList().Count());

  CSVFixture x("VU6");
  const int before = x.doc->TimeZoneList().Count();
  // Written out, the comma of "Lima#,Peru" would become "#" and give "Lima##Peru". That "##" would
  // end the name after Lima, so the line adds no zone.
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{";.;74;VU6", "#Time Zones", "#Time zone list", "Lima#,Peru##PET-6"}));
  EXPECT_EQ(x.doc->TimeZoneList().Count(), before);
}

// A zone whose line would start with "#" (a name beginning with it, or no name) is
// written so that it reads back, and the zones after it are not lost.
TEST(CSVGeneralSections, TimeZonesWhoseLineWouldStartWithAHashReadBack) {
  CSVSectionTrip t("VU6");
  TTimeZoneList& src = t.src.doc->TimeZoneList();
  // A name's commas are written as "#": one that starts with a comma starts the line so.
  ASSERT_TRUE(src.SetbyName(",Hash", "PET-5"));
  // The list may refuse an empty name. Its answer is kept, and the nameless line is checked only
  // if the zone was taken.
  const bool nameless = src.SetbyName("", "PET-4");
  // Added after the odd names, so that a reader stopping at one of their lines would lose this
  // zone.
  ASSERT_TRUE(src.SetbyName("After", "PET-3"));
  t.Run();
  const TStrings section = t.Section("#Time Zones");
  EXPECT_NE(std::find(section.begin(), section.end(), "\"#Hash##PET-5\""), section.end());
  const TTimeZoneList& dst = t.dst.doc->TimeZoneList();
  EXPECT_EQ(dst.GetbyName(",Hash"), "PET-5");
  if (nameless) {
    EXPECT_NE(std::find(section.begin(), section.end(), "\"##PET-4\""), section.end());
    EXPECT_EQ(dst.GetbyName(""), "PET-4");
  }
  EXPECT_EQ(dst.GetbyName("After"), "PET-3");
  EXPECT_EQ(dst.Count(), src.Count());
  EXPECT_EQ(t.dst.m.Of(csvnWarning), Cells{});
}

TEST(CSVGeneralSections, PortGroupLists) {
  struct Case {
    const char* keyword;
    std::function<TIntegerRangeList&(TGWSetupData&)> list;
  };
  // The return type is spelled out because a lambda without it would return a copy of the list,
  // and the groups added below would not reach the document.
  const Case cases[] = {
      {"#Port Mirroring", [](TGWSetupData& d) -> TIntegerRangeList& { return d.GeneralConf->portMirroring2(); }},
      {"#Port Direct Protocol Translation",
       [](TGWSetupData& d) -> TIntegerRangeList& { return d.GeneralConf->DirectProtoTrans2(); }},
      {"#Port Transparent", [](TGWSetupData& d) -> TIntegerRangeList& { return d.GeneralConf->transparent(); }},
  };
  for (const Case& c : cases) {
    CSVSectionTrip t("VU6");
    TIntegerRangeList& l = c.list(*t.src.doc);
    l.Setlist("");
    // The file joins the items of a group with "+", not with a comma, and keeps the span:
    // "1,2,5..7" becomes "1+2+5..7".
    l.Add("1,2,5..7");
    l.Add("");
    l.Add("3,4");
    t.Run();
    const TStrings section = t.Section(c.keyword);
    // Four lines are the keyword, the caption line and one row for each of the two groups with
    // ports.
    ASSERT_EQ(section.size(), 4U) << c.keyword;
    EXPECT_EQ(section[2], "1+2+5..7") << c.keyword;  // an empty group is not written
    EXPECT_EQ(section[3], "3+4") << c.keyword;
    TIntegerRangeList& got = c.list(*t.dst.doc);
    // The loaded list may hold more groups than the file has rows, so only the first two are
    // required.
    ASSERT_GE(got.Count(), 2) << c.keyword;
    EXPECT_EQ(got.GetElem(0)->rangeString(), "1,2,5..7") << c.keyword;
    EXPECT_EQ(got.GetElem(1)->rangeString(), "3,4") << c.keyword;

    // Without content (from version 40 on) or without the capability: no section.
    CSVSectionTrip empty("VU6");
    c.list(*empty.src.doc).Setlist("");
    empty.Run();
    EXPECT_TRUE(empty.Section(c.keyword).empty()) << c.keyword;
    CSVSectionTrip old("QB5");
    c.list(*old.src.doc).Setlist("");
    // This document does have a group, so a missing section can come only from the product, not
    // from an empty list.
    c.list(*old.src.doc).Add("1,2");
    old.Run();
    EXPECT_TRUE(old.Section(c.keyword).empty()) << c.keyword;
  }
}

// A group row with an item no range reads ("1-20" is no span "1..20") is reported as a
// number cell is; what it can read is kept.
TEST(CSVGeneralSections, GroupRowsWithItemsNoRangeReadsAreReported) {
  // The items of a row are judged one by one: in "1+3-2" the 1 is kept while "3-2" is reported. If
  // no item can be read, the group is there but empty.
  const struct {
    const char* row;
    const char* back;
    bool error;
  } cases[] = {
      {"1+3..5", "1,3..5", false},
      {"all", "", false},
      {"1-2000000000", "", true},
      {"1+3-2", "1", true},
      {"1+99999999999", "1", true},
      {"2+x", "2", true},
  };
  for (const auto& c : cases) {
    CSVFixture x("VU6");
    ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,VU6", "#Port Transparent", "#ports list", c.row}));
    const TIntegerRangeList& groups = x.doc->GeneralConf->transparent();
    ASSERT_GE(groups.Count(), 1) << c.row;
    // For "all" only the absence of an error is checked, not the text the group gives back.
    if (std::string(c.row) != "all") {
      EXPECT_EQ(groups.GetElem(0)->rangeString(), c.back) << c.row;
    }
    // The position is the start of the cell, not of the bad item: "2+x" is reported at 0 although
    // the x stands at 2.
    EXPECT_EQ(x.m.Of(csvnError),
              c.error ? Cells{"Illegal Range on line 4 at position 0: " + std::string(c.row)} : Cells{})
        << c.row;
  }
}

TEST(CSVGeneralSections, GroupRowsSetTheGroupsInOrderAndAppendTheRest) {
  CSVFixture x("VU6");
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,VU6", "#Port Direct Protocol Translation", "#port pairs list", "'1+2",
                                       "'3+4", "'5..6"}));
  TIntegerRangeList& l = x.doc->GeneralConf->DirectProtoTrans2();
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.GetElem(0)->rangeString(), "1,2");
  EXPECT_EQ(l.GetElem(1)->rangeString(), "3,4");
  // A span of just two ports comes back as a list, "5..6" as "5,6", while the longer "5..7" in the
  // test above keeps its dots.
  EXPECT_EQ(l.GetElem(2)->rangeString(), "5,6");
}

TEST(CSVGeneralSections, SaveHistory) {
  CSVSectionTrip t("VU6");
  TFileSaveHistoryData& h = *t.src.doc->saveHistory;
  // Removes whatever the document already has, so that the count of 2 after the load stands for
  // the rows added here.
  h.ClearAndFree();
  for (int i = 0; i < 2; ++i) {
    auto e = std::make_unique<TFileSaveHistoryDataElem>();
    e->id = 3 + i;
    e->dt = "2024-12-31T14:05:0" + Str(i);
    e->savedFor = "VU6";
    e->savedIn = "csv";
    e->zxtVer = "6.0.5.1535";
    e->fwVer = "fw" + Str(i);
    e->devCode = "code";
    e->saveMedium = "SSH";
    // The name contains the delimiter used in the file, so it reads back whole only if the writer
    // protects it and the reader undoes that.
    e->Setuser("user;with;delimiters");
    e->pcName = "pc";
    e->devID = "id" + Str(i);
    e->zxtPlatform = "Win64";
    h.Add(std::move(e));
  }
  // Joins the fields of a history row into one text, so that a failed comparison shows the
  // complete row and not just the field that differs.
  const auto row = [](const TFileSaveHistoryDataElem& e) {
    return Str(e.id) + "|" + e.dt + "|" + e.savedFor + "|" + e.savedIn + "|" + e.zxtVer + "|" + e.fwVer + "|" +
           e.devCode + "|" + e.saveMedium + "|" + e.user() + "|" + e.pcName + "|" + e.devID + "|" + e.zxtPlatform;
  };
  struct Case {
    std::int32_t version;
    // Tells whether files of that version have the column: version 64 has the device ID but not
    // the platform, version 57 has neither.
    bool devID, platform;
  };
  for (const Case& c : {Case{74, true, true}, Case{64, true, false}, Case{57, false, false}}) {
    t.Run(c.version);
    TFileSaveHistoryData& got = *t.dst.doc->saveHistory;
    ASSERT_EQ(got.Count(), 2) << c.version;
    for (int i = 0; i < 2; ++i) {
      TFileSaveHistoryDataElem want;
      // The expected row is a copy with the missing columns emptied. The source rows must stay
      // whole, because the following versions are saved from them too.
      want.CopyData(h.GetItem(i));
      if (!c.devID) want.devID.clear();
      if (!c.platform) want.zxtPlatform.clear();
      EXPECT_EQ(row(got.GetItem(i)), row(want)) << c.version;
    }
  }
  t.Run();
  EXPECT_EQ(t.Section("#History")[1], "#SAVE;id;dt;for;in;zxt;fw;code;med;user;pcName;productID;platform");

  // Without rows from version 45 on, and without the include flag, no section.
  h.ClearAndFree();
  t.Run();
  EXPECT_TRUE(t.Section("#History").empty());
}

TEST(CSVGeneralSections, HistoryRowsNotMarkedSaveAreIgnoredAndLongUserNamesCut) {
  CSVFixture x("VU6");
  // Six characters more than the 64 that are kept, so the cut is visible in the result.
  const std::string user70(70, 'u');
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,VU6", "#History", "#SAVE,id,dt", "'save,'1,'2024-01-01T00:00:00",
                                       "'SAVE,'2,'2024-01-02T00:00:00,'for,'in,'zxt,'fw,'code,'med,'" + user70 + ",'pc"}));
  // The mark is compared with its case: the row with "save" is dropped and the one with "SAVE" is
  // kept, which the ID 2 below confirms.
  ASSERT_EQ(x.doc->saveHistory->Count(), 1);
  EXPECT_EQ(x.doc->saveHistory->GetItem(0).id, 2);
  EXPECT_EQ(x.doc->saveHistory->GetItem(0).user(), std::string(64, 'u'));
}

TEST(CSVGeneralSections, HistoryWithoutTheIncludeFlagIsNotWritten) {
  CSVSectionTrip t("VU6");
  // The history gets a row first, because an empty one would leave the section out whatever the
  // flag says.
  auto e = std::make_unique<TFileSaveHistoryDataElem>();
  e->id = 1;
  e->dt = "2024-12-31T14:05:07";
  t.src.doc->saveHistory->Add(std::move(e));
  t.src.f.SetIncludeHistory(false);
  t.Run();
  EXPECT_TRUE(t.Section("#History").empty());
  // Switching the flag back on brings the section out of the same document, so switching it off
  // hid the rows and did not delete them.
  t.src.f.SetIncludeHistory(true);
  t.Run();
  EXPECT_FALSE(t.Section("#History").empty());
}

}  // namespace
}  // namespace gw
