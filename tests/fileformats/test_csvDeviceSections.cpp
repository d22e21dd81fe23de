// The CSV sections of the devices: the device list and the IEC 61850 report-control
// settings, written and read back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "csv_section_trip.h"
#include "iec61850_filter.h"
#include "setup_dataLists.h"

namespace gw {
namespace {

using test::CSVFixture;
using test::CSVSectionTrip;
using test::Str;
using Cells = std::vector<std::string>;
using TDeviceField = test::CSVSectionField<Device>;

// The same expression sets and reads a plain member. Both lambdas capture nothing, so the value
// must be a constant and cannot name a local variable. Members with accessors, or whose text needs
// ToText, get written-out entries instead.
#define DEVICE_FIELD(caption, from, field, value) \
  {caption, from, [](Device& d) { d.field = value; }, [](Device& d) { return Str(d.field); }}

// Each entry holds the caption, the first file version with that column, a setter, a getter giving
// text and, in one case, the text expected from an older file. A version of 0 keeps the entry out
// of the version test. A new entry needs a value that a fresh device does not have, or a lost cell
// would go unnoticed. The two address getters join the number and the meter text, so a change in
// either shows.
const std::vector<TDeviceField>& DeviceFields() {
  static const std::vector<TDeviceField> fields{
      {"LoDevLINKAddr", 0, [](Device& d) { d.SetloDevLINKaddr(65535); },
       [](Device& d) { return Str(d.loDevLINKaddr()) + " " + d.EN62056Address(); }},
      DEVICE_FIELD("LINKAddrLen", 44, LinkAddrLen, 2),
      {"devInUse", 0, [](Device& d) { d.SetInUse(true); }, [](Device& d) { return Str(d.InUseBin()); }},
      {"loDevASDUaddr", 0, [](Device& d) { d.SetloDevASDUaddr(300); },
       [](Device& d) { return Str(d.loDevASDUaddr()) + " " + d.EN62056MCC(); }},
      DEVICE_FIELD("ASDUaddrLen", 0, ASDUaddrLen, 2),
      DEVICE_FIELD("loDevObjAddrLen", 0, loDevObjAddrLen, 3),
      {"COTLen", 37, [](Device& d) { d.SetCauseOfTransmissionLength(2); },
       [](Device& d) { return Str(d.CauseOfTransmissionLength()); }},
      {"PortNr", 0, [](Device& d) { d.SetPortNr(1); }, [](Device& d) { return Str(d.PortNr()); }},
      {"Prot2", 39, [](Device& d) { d.ProtocolSubVersion().Setmodbus_subtypeBin(5); },
       [](Device& d) { return Str(d.ProtocolSubVersion().modbus_subtypeBin()); }},
      {"comment", 0, [](Device& d) { d.SetComment("Relay, \"A\"; 1"); }, [](Device& d) { return d.Comment(); }},
      {"timeSync", 2, [](Device& d) { d.SetminTimeSync(false); }, [](Device& d) { return Str(d.minTimeSyncBin()); }},
      {"timeSyncForward", 2, [](Device& d) { d.SettimeSyncForward(false); },
       [](Device& d) { return Str(d.timeSyncForwardBin()); }},
      // Without the cell the interval is 0, and with neither time sync on it stays so.
      {"timeSyncInterval", 31, [](Device& d) { d.SetTimeSyncInterval(45); },
       [](Device& d) { return Str(d.TimeSyncInterval()); }, "0"},
      DEVICE_FIELD("GI Forwarding", 19, ForwardGI, 1),
      DEVICE_FIELD("resetEventHours (QB5)", 2, resetEventHours, 6),
      DEVICE_FIELD("TakeoverValid", 5, TakeOver, 1),
      // Above the largest signed 32-bit number: the cell must still read back.
      DEVICE_FIELD("SignalBlockingAddr", 5, SignalBlocking, 4000000000U),
      DEVICE_FIELD("ASDUtransfer", 43, ASDUtransfer, 3),
      {"OPCLinkID", 53, [](Device& d) { d.SetOPCLinkID(65535); }, [](Device& d) { return Str(d.OPCLinkID()); }},
      DEVICE_FIELD("ActTerm", 68, iec10XExpectActTerm, false),
      DEVICE_FIELD("ClearAODO", 69, All_ClearOutputBufOnEvent, true),
      DEVICE_FIELD("CheckIed", 70, IEC61850_CheckIed, false),
      {"aoBatchMode", 74, [](Device& d) { d.modbus_AOBatchMode = aobm_nack; },
       [](Device& d) { return d.modbus_AOBatchMode.ToText(); }},
      {"aoBatchWindowMs", 74, [](Device& d) { d.modbus_AOBatchWindowMs = 250; },
       [](Device& d) { return d.modbus_AOBatchWindowMs.ToText(); }},
  };
  return fields;
}

// Ports 0 and 1 IEC 101 masters; device 0 on port 0 with the packed sub-version,
// device 1 with every other column set.
struct TDevices : CSVSectionTrip {
  // Both ports must exist before the devices refer to them. Device 0 names port 0 here, while
  // device 1 gets port 1 from the PortNr entry of the table.
  TDevices() : CSVSectionTrip("VU6") {
    TGWSetupData& d = *src.doc;
    d.AddPortsPS(nullptr, -1, 1)->Protocol = 1;
    d.AddPortsPS(nullptr, -1, 1)->Protocol = 1;
    Device* d0 = d.AddDevicesPS(nullptr, false, -1, 1);
    d0->SetPortNr(0);
    d0->SetProtocolSubVersionBin(2);
    Device* d1 = d.AddDevicesPS(nullptr, false, -1, 1);
    for (const TDeviceField& c : DeviceFields()) c.set(*d1);
  }
  // S is a device on the written side and D the one at the same index on the side read back. Both
  // dereference the lookup at once, so the index must exist; check DeviceCount first where a row
  // might be dropped.
  Device& S(int i) { return *src.doc->GetDevF(i); }
  Device& D(int i) { return *dst.doc->GetDevF(i); }
};

// The table covers device 1 only, so the sub-version and port of device 0 are compared by hand.
// Prot and XML stand in the caption row but have no entry in the table, which is why the full
// caption text is checked as well.
TEST(CSVDeviceSections, DevicesComeBackAsWritten) {
  TDevices t;
  t.Run();
  ASSERT_EQ(t.dst.doc->DeviceCount(), 2);
  for (const TDeviceField& c : DeviceFields()) EXPECT_EQ(c.get(t.D(1)), c.get(t.S(1))) << c.name;
  EXPECT_EQ(t.D(0).ProtocolSubVersionBin(), t.S(0).ProtocolSubVersionBin());
  EXPECT_EQ(t.D(0).PortNr(), 0);
  EXPECT_EQ(t.dst.m.Of(csvnError), Cells{});
  // Element 0 of a section is its title and element 1 the caption row. Data rows start at element
  // 2.
  EXPECT_EQ(t.Section("#Device Configuration")[1],
            "#LoDevLINKAddr;LINKAddrLen;devInUse;loDevASDUaddr;ASDUaddrLen;loDevObjAddrLen;COTLen;PortNr;Prot;Prot2;"
            "comment;timeSync;timeSyncForward;timeSyncInterval;GI Forwarding;resetEventHours (QB5);TakeoverValid;"
            "SignalBlockingAddr;ASDUtransfer;OPCLinkID;XML;ActTerm;ClearAODO;CheckIed;aoBatchMode;aoBatchWindowMs");
}

// Every versioned column is tried on both sides of its limit. LINKAddrLen, for example, starts at
// 44: saved in version 43 it must come back with the default, saved in 44 with the 2 that was set.
TEST(CSVDeviceSections, AColumnIsWrittenAndReadFromItsVersionOn) {
  const auto defaults = test::MakeDoc("VU6");
  defaults->AddPortsPS(nullptr, -1, 1)->Protocol = 1;
  defaults->AddPortsPS(nullptr, -1, 1)->Protocol = 1;
  // This device is never saved. It supplies the defaults expected for absent columns, and has the
  // same port number and port protocol as the device under test.
  Device* def = defaults->AddDevicesPS(nullptr, false, -1, 1);
  def->SetPortNr(1);
  for (const TDeviceField& c : DeviceFields()) {
    if (c.from == 0) continue;
    for (const std::int32_t version : {c.from - 1, c.from}) {
      // A new pair of documents for each version keeps values read in one pass from hiding a
      // missing cell in the next.
      TDevices t;
      t.Run(version);
      // Three outcomes: the written value once the column exists, else the entry's own older text,
      // else the default. For timeSyncInterval, version 31 gives 45 and version 30 gives the older
      // text 0.
      const std::string want = version >= c.from ? c.get(t.S(1)) : c.older ? *c.older : c.get(*def);
      EXPECT_EQ(c.get(t.D(1)), want) << c.name << " saved in version " << version;
      EXPECT_EQ(t.dst.m.Of(csvnError), Cells{}) << c.name << " saved in version " << version;
    }
  }
}

// Device rows read after one port of the given protocol.
struct TDeviceRead {
  CSVFixture x;
  TDeviceRead(std::int32_t version, std::uint8_t protocol, const TStrings& rows) {
    // The "COTLen" cell stands in rows of version 37 on.
    TStrings lines{",.," + Str(version) + ",VU6", "#Port Configuration", "#caption",
                   "'" + Str(protocol) + ",'0,'1,'0,'1,'1," + (version >= 37 ? "'1," : "") +
                       "'0,'6,'0,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'4,'0,'0,'0,'0,'localtime,'No,'p,'0,'1,',0",
                   "#Device Configuration", "#caption"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    // A bad cell does not make the load fail: rows with rejected cells still return true here, and
    // the errors are found under csvnError. ASSERT_TRUE cannot be used in a constructor because it
    // contains a return.
    EXPECT_TRUE(x.f.loadCSVConf(lines));
  }
  Device& D(int i) { return *x.doc->GetDevF(i); }
};

TEST(CSVDeviceSections, MeterAddressesAreTextsFromVersion36) {
  // A linkNr of 0 means the numeric address is not checked, as for A-7/2, which is no number. X1
  // becomes 0 without an error in version 35, and also in version 36 when the port's protocol is
  // not 9.
  struct Case {
    std::int32_t version;
    std::uint8_t protocol;
    const char *link, *asdu;
    const char *wantLink, *wantAsdu;
    std::uint16_t linkNr;
  };
  // Cells after the two addresses of a version 35 or 36 row.
  const Case cases[] = {
      {35, 9, "'17", "'X1", "17", "0", 17},
      {36, 9, "'17", "'X1", "17", "X1", 17},
      {36, 9, "'A-7/2", "'", "A-7/2", "", 0},
      {36, 1, "'17", "'X1", "17", "0", 17},
  };
  for (const Case& c : cases) {
    // The row has no cells for LINKAddrLen, COTLen and Prot2, since those columns start at
    // versions 44, 37 and 39. The address length of 0 in the fifth cell must come back as 2.
    const std::string row =
        std::string(c.link) + ",'1," + c.asdu + ",'1,'0,'0,'0,'dev,'0,'0,'30,'0,'0,'0,'0,'";
    TDeviceRead r(c.version, c.protocol, {row});
    ASSERT_EQ(r.x.doc->DeviceCount(), 1);
    EXPECT_EQ(r.D(0).EN62056Address(), c.wantLink) << c.version << " " << c.link;
    EXPECT_EQ(r.D(0).EN62056MCC(), c.wantAsdu) << c.version << " " << c.asdu;
    if (c.linkNr) {
      EXPECT_EQ(r.D(0).loDevLINKaddr(), c.linkNr) << c.version;
    }
    EXPECT_EQ(r.D(0).loDevObjAddrLen, 2);  // 0 in the file
    EXPECT_EQ(r.D(0).Comment(), "dev");
    EXPECT_EQ(r.x.m.Of(csvnError), Cells{}) << c.version << " " << c.link;
  }
  // Written back the way they were read.
  CSVSectionTrip t("VU6");
  t.src.doc->AddPortsPS(nullptr, -1, 1)->Protocol = 9;
  Device* meter = t.src.doc->AddDevicesPS(nullptr, false, -1, 1);
  meter->SetPortNr(0);
  meter->SetEN62056Address("A-7/2");
  // The semicolon is also the column separator of the written file, so this text only survives if
  // the cell is quoted.
  meter->SetEN62056MCC("M;1");
  for (const std::int32_t version : {74, 35}) {
    t.Run(version);
    // Version 35 has room for numbers only, so the text that comes back is the numeric address the
    // meter held when it was saved.
    EXPECT_EQ(t.dst.doc->GetDevF(0)->EN62056Address(), version >= 36 ? "A-7/2" : Str(meter->loDevLINKaddr()));
    EXPECT_EQ(t.dst.doc->GetDevF(0)->EN62056MCC(), version >= 36 ? "M;1" : Str(meter->loDevASDUaddr()));
  }
}

TEST(CSVDeviceSections, TheTimeSyncIntervalFollowsTheTimeSyncFlagsWhenTheFileHasNone) {
  struct Case {
    const char *timeSync, *forward, *interval;
    std::int32_t want;
  };
  // The flags are stored inverted: 0 is on.
  const Case cases[] = {
      {"'1", "'0", "'0", 30}, {"'0", "'1", "'0", 60}, {"'1", "'1", "'0", 0},
      {"'0", "'0", "'0", 30}, {"'0", "'0", "'45", 45},
  };
  for (const Case& c : cases) {
    const std::string row = std::string("'1,'1,'0,'1,'2,'0,'0,'0,'0,'dev,") + c.timeSync + "," + c.forward + "," +
                            c.interval + ",'0,'0,'0,'0";
    TDeviceRead r(40, 1, {row});
    EXPECT_EQ(r.D(0).TimeSyncInterval(), c.want) << c.timeSync << c.forward << c.interval;
  }
  // A file older than the interval column has none: 0, then the same rule.
  TDeviceRead old(30, 1, {"'1,'1,'0,'1,'2,'0,'0,'dev,'1,'0,'0,'0,'0,'0"});
  // Here time sync is 1, so off, and forwarding is 0, so on. That is the first case above and
  // gives 30 again.
  EXPECT_EQ(old.D(0).TimeSyncInterval(), 30);
}

TEST(CSVDeviceSections, AMissingASDUTransferCellGivesMinusOne) {
  // Version 43: the last column is the ASDU transfer.
  TDeviceRead r(43, 1, {"'1,'1,'0,'1,'2,'1,'0,'0,'0,'dev,'0,'0,'30,'0,'0,'0,'0"});
  EXPECT_EQ(r.D(0).ASDUtransfer, -1);
  // Messages quote the row without the leading apostrophes, and positions count from 0 in that
  // text. This text is 36 characters long, so position 36 is its end, where the next cell should
  // have begun.
  const std::string line = "1,1,0,1,2,1,0,0,0,dev,0,0,30,0,0,0,0";
  EXPECT_EQ(r.x.m.Of(csvnError), (Cells{"Missing Number on line 7 at position 36: " + line,
                                        "Missing String on line 7 at position 36: " + line}));
}

TEST(CSVDeviceSections, CellsThatDoNotFitTheirFieldAreReportedNotCut) {
  // PortNr 65536 would be port 0 and the address 65537 would be 1 if they were cut to 16 bits.
  TDeviceRead r(74, 1, {"'65537,'1,'1,'0,'1,'2,'1,'65536,'0,'0,'dev,'0,'0,'30,'0,'0,'0,'0,'-1,'70000,',',',',','"});
  ASSERT_EQ(r.x.doc->DeviceCount(), 1);
  // A port of 0 is both the default and what 65536 would be cut to, so only the error list tells
  // them apart. The other two differ: 70000 would be cut to 4464 and 65537 to 1.
  EXPECT_EQ(r.D(0).PortNr(), 0);
  EXPECT_EQ(r.D(0).OPCLinkID(), 0);
  EXPECT_EQ(r.D(0).loDevLINKaddr(), 0);
  const std::string line = "65537,1,1,0,1,2,1,65536,0,0,dev,0,0,30,0,0,0,0,-1,70000,,,,,,";
  // The link address is the first cell, yet its error comes last. The expected list fixes the
  // order of the messages as well as their text.
  EXPECT_EQ(r.x.m.Of(csvnError), (Cells{"Number out of range (0 to 65535) on line 7 at position 18: " + line,
                                        "Number out of range (0 to 65535) on line 7 at position 50: " + line,
                                        "Number out of range (0 to 65535) on line 7 at position 0: " + line}));
}

// The Modbus analog-output batch cells: what no mode or window reads is reported as a
// number cell is, and the field keeps its default.
TEST(CSVDeviceSections, AOBatchCellsThatReadAsNoValueAreReported) {
  // Case and surrounding blanks do not matter, and an empty cell is no error but leaves the field
  // unset, shown as empty text. A negative or overflowing window is reported as an illegal number,
  // not as out of range.
  const struct {
    const char* mode;
    const char* window;
    const char* modeBack;
    const char* windowBack;
    const char* error;  // the start of the one error, or none
  } cases[] = {
      {"nack", "250", "nack", "250", ""},
      {"OFF", " 20 ", "off", "20", ""},
      {"", "", "", "", ""},
      {"bogus", "", "", "", "Illegal AO Batch Mode on line 7 at position 48: "},
      {"", "abc", "", "", "Illegal Number on line 7 at position 49: "},
      {"", "-5", "", "", "Illegal Number on line 7 at position 49: "},
      {"", "99999999999", "", "", "Illegal Number on line 7 at position 49: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + "|" + c.window);
    // The mode begins at position 48, after 44 characters of filled cells and the commas of four
    // empty ones. With an empty mode the window follows at 49.
    TDeviceRead r(74, 1,
                  {"'1,'1,'1,'1,'1,'2,'1,'0,'0,'0,'dev,'0,'0,'30,'0,'0,'0,'0,'-1,'0,',',','" + std::string(",'") +
                   c.mode + ",'" + c.window});
    ASSERT_EQ(r.x.doc->DeviceCount(), 1);
    EXPECT_EQ(r.D(0).modbus_AOBatchMode.ToText(), c.modeBack);
    EXPECT_EQ(r.D(0).modbus_AOBatchWindowMs.ToText(), c.windowBack);
    const Cells errors = r.x.m.Of(csvnError);
    // An empty text stands for no error. Only the start is compared because the message goes on
    // with the row itself.
    if (*c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors[0].starts_with(c.error)) << errors[0];
    } else {
      EXPECT_EQ(errors, Cells{});
    }
  }
}

TEST(CSVDeviceSections, TheIEC61850ChoiceOfAClientDevice) {
  // A choice reads file->IED->dataset. With save7z the directory is dropped from the file, whether
  // written with slashes or backslashes. Without both file and IED the cell stays empty, even if a
  // dataset is named, and an empty cell reads back as the selection of every dataset.
  struct Case {
    const char* choice;
    bool save7z;
    const char* cell;
    const char* read;
  };
  const Case cases[] = {
      {"/data/scl/relay.icd->IED1->DS1", false, "/data/scl/relay.icd->IED1->DS1", "/data/scl/relay.icd->IED1->DS1"},
      {"/data/scl/relay.icd->IED1->DS1", true, "relay.icd->IED1->DS1", "relay.icd->IED1->DS1"},
      // No dataset chosen: the selection of every dataset.
      {"C:\\scl\\relay.icd->IED1->", true, "relay.icd->IED1-><ALLDS>+<DO>", "relay.icd->IED1-><ALLDS>+<DO>"},
      {"->->", false, "", "->-><ALLDS>+<DO>"},
      {"->->DS1", false, "", "->-><ALLDS>+<DO>"},
      {"->IED1->", false, "->IED1-><ALLDS>+<DO>", "->IED1-><ALLDS>+<DO>"},
  };
  for (const Case& c : cases) {
    CSVSectionTrip t("VU6");
    t.src.doc->AddPortsPS(nullptr, -1, 1)->Protocol = 13;
    t.src.doc->AddPortsPS(nullptr, -1, 1)->Protocol = 1;
    Device* client = t.src.doc->AddDevicesPS(nullptr, false, -1, 1);
    client->SetPortNr(0);
    client->iec61850().SetFileAndIEDDS(c.choice);
    // This device has the same choice but sits on a port of protocol 1, so its cell must be
    // written empty.
    Device* other = t.src.doc->AddDevicesPS(nullptr, false, -1, 1);
    other->SetPortNr(1);
    other->iec61850().SetFileAndIEDDS(c.choice);
    t.src.f.SaveCSVVersion = 74;
    ASSERT_TRUE(t.src.f.saveCSVConf(t.lines, c.save7z, 0));
    const TStrings s = t.Section("#Device Configuration");
    ASSERT_EQ(s.size(), 4U);
    // The three cells that follow, ActTerm, ClearAODO and CheckIed, are part of the search text.
    // They tie the match to the XML column and make sure the cell ends where expected.
    EXPECT_NE(s[2].find(";'" + std::string(c.cell) + ";'1;'0;'1;"), std::string::npos) << c.choice << ": " << s[2];
    EXPECT_NE(s[3].find(";';'1;'0;'1;"), std::string::npos) << "not a client: " << s[3];  // empty cell
    ASSERT_TRUE(t.dst.f.loadCSVConf(t.lines));
    EXPECT_EQ(t.dst.doc->GetDevF(0)->iec61850().FileAndIEDDS(), c.read) << c.choice;
  }
}

TEST(CSVDeviceSections, ReportControlBlocksAndTheirFlags) {
  CSVSectionTrip t("VU6");
  t.src.doc->AddPortsPS(nullptr, -1, 1)->Protocol = 13;
  for (int i = 0; i < 3; ++i) t.src.doc->AddDevicesPS(nullptr, false, -1, 1)->SetPortNr(0);
  T61850RCList& rc0 = t.src.doc->GetDevF(0)->iec61850RCList();
  // Both flags are set against their defaults, which are off for createFirstRPC and on for
  // IEDSettings, so a lost flag row shows.
  rc0.SetcreateFirstRPC(true);
  rc0.SetIEDSettings(false);
  T61850RCItem* a = rc0.AddNew();
  a->SetRCBPath("IED1LD0/LLN0$BR$brcb01");
  a->SetDSPath("IED1LD0/LLN0$Data;Set \"1\"");
  T61850RCItem* b = rc0.AddNew();
  b->SetRCBPath("IED1LD0/LLN0$RP$urcb02");
  b->SetDSPath("");
  // Device 1 has flags but no items: they are not written.
  t.src.doc->GetDevF(1)->iec61850RCList().SetcreateFirstRPC(true);
  T61850RCList& rc2 = t.src.doc->GetDevF(2)->iec61850RCList();
  rc2.AddNew()->SetRCBPath("IED2/LLN0$BR$x");
  t.Run();
  EXPECT_EQ(t.Section("#61850 Device Configuration"),
            (TStrings{"#61850 Device Configuration", "#DeviceNr;firstDataSet;IEDSetting", "'0;'1;'0", "'2;'0;'1"}));
  // A cell with a semicolon or quotes is wrapped in double quotes and its inner quotes are
  // doubled. An empty dataset path is still written, as a lone apostrophe.
  EXPECT_EQ(t.Section("#61850 ReportControl Configuration"),
            (TStrings{"#61850 ReportControl Configuration", "#DeviceNr;rptID;datSet",
                      "'0;'IED1LD0/LLN0$BR$brcb01;\"'IED1LD0/LLN0$Data;Set \"\"1\"\"\"",
                      "'0;'IED1LD0/LLN0$RP$urcb02;'", "'2;'IED2/LLN0$BR$x;'"}));
  // The whole list becomes one text: the two flags, then each item in order. A default list
  // without items gives 01, which is what device 1 must show since its flags were not written.
  const auto text = [](Device& d) {
    T61850RCList& l = d.iec61850RCList();
    std::string s = Str(l.createFirstRPC()) + Str(l.IEDSettings());
    for (int i = 0; i < l.Count(); ++i) s += " [" + l.Items(i)->RCBPath() + "|" + l.Items(i)->DSPath() + "]";
    return s;
  };
  EXPECT_EQ(text(*t.dst.doc->GetDevF(0)), text(*t.src.doc->GetDevF(0)));
  EXPECT_EQ(text(*t.dst.doc->GetDevF(1)), "01");
  EXPECT_EQ(text(*t.dst.doc->GetDevF(2)), text(*t.src.doc->GetDevF(2)));

  // Below their versions the sections are missing; flags before the device rows are lost.
  for (const std::int32_t version : {17, 45}) {
    t.Run(version);
    EXPECT_EQ(t.Section("#61850 ReportControl Configuration").empty(), version < 18) << version;
    EXPECT_TRUE(t.Section("#61850 Device Configuration").empty()) << version;
    EXPECT_EQ(t.dst.doc->GetDevF(0)->iec61850RCList().createFirstRPC(), false) << version;
  }
  CSVFixture x("VU6");
  // The flag row comes while device 0 does not exist yet, so its 1 and 0 are dropped and the
  // defaults 01 remain. Report rows for devices 1 and 65536 match no device and are skipped; cut
  // to 16 bits, 65536 would wrongly add its item to device 0.
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{",.,74,VU6", "#61850 Device Configuration", "#caption", "'0,'1,'0",
                                       "#Device Configuration", "#caption",
                                       "'1,'1,'1,'0,'1,'2,'1,'0,'0,'0,'dev,'0,'0,'30,'0,'0,'0,'0,'-1,'0,',',',',',",
                                       "#61850 ReportControl Configuration", "#caption", "'0,'rcb,'ds", "'1,'x,'y",
                                       "'65536,'x,'y"}));
  ASSERT_EQ(x.doc->DeviceCount(), 1);
  EXPECT_EQ(text(*x.doc->GetDevF(0)), "01 [rcb|ds]");
}

}  // namespace
}  // namespace gw
