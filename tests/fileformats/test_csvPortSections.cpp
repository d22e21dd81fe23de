// The CSV sections of the ports: the port list, TCP/IP settings, IEC 104 parameters and
// SMS settings, written and read back.
#include <gtest/gtest.h>

#include <functional>

#include "csv_section_trip.h"
#include "setup_LinuxConf_timezone.h"

namespace gw {
namespace {

using test::CSVFixture;
using test::CSVSectionTrip;
using test::Str;
using Cells = std::vector<std::string>;
using TPortField = test::CSVSectionField<Port, TGWSetupData>;

// Builds one table row for a plain member of Port: caption, the setup version the column starts
// at, a setter and a getter. A start of 0 makes the version test pass over the column. The value
// is pasted into a lambda without captures, so it has to be a constant. Text members, accessors
// and settings that touch the document are spelled out as rows instead.
#define PORT_FIELD(caption, from, field, value) \
  {caption, from, [](Port& p, TGWSetupData&) { p.field = value; }, [](Port& p, TGWSetupData&) { return Str(p.field); }}

// TPorts runs the setters on the source port; the tests then run the same getters on the source
// and the loaded port and compare the texts. A new row needs a value unlike that of a fresh port,
// or a column that is never written would still look right. The list is built on the first call
// and then shared, which works because the lambdas hold no state.
const std::vector<TPortField>& PortFields() {
  static const std::vector<TPortField> fields{
      PORT_FIELD("PortLinkAddr", 0, portLinkaddress, 65535),
      PORT_FIELD("PortLinkAddrLen", 32, portLinkaddressLength, 2),
      PORT_FIELD("IECportASDUaddr", 0, IECportASDUaddress, 300),
      PORT_FIELD("IECobjADDRlen", 0, IECobjAddrLength, 3),
      PORT_FIELD("ASDUaddrLen", 0, ASDUaddrLen, 2),
      {"COTLen", 37, [](Port& p, TGWSetupData&) { p.SetCauseOfTransmissionLength(2); },
       [](Port& p, TGWSetupData&) { return Str(p.CauseOfTransmissionLength()); }},
      PORT_FIELD("PollDel", 0, pollDelay.val, 1500),
      PORT_FIELD("Baud", 0, baudRate, 9),
      PORT_FIELD("Parity", 0, Parity, 2),
      PORT_FIELD("StopB", 0, stopBits, 1),
      PORT_FIELD("Route", 0, allowRouting, 1),
      PORT_FIELD("DataB", 0, dataBits, 1),  // an index: 0 is 8 bits, 1 is 7
      // Above the largest signed 32-bit number: the cell must still read back.
      PORT_FIELD("queryTO", 0, queryTimeout.val, 4000000000U),
      PORT_FIELD("TOcnt", 0, timeoutCount, 3),
      PORT_FIELD("disTO", 0, disableTimeout.val, 3600),
      PORT_FIELD("supEch", 0, supressEcho, 1),
      PORT_FIELD("resetEventHours (VU6)", 7, resetEventHours, 12),
      {"Time Type Up (VU6)", 12, [](Port& p, TGWSetupData&) { p.SetSubTypeUpTimeChoice(gw_stutcWithLongTime); },
       [](Port& p, TGWSetupData&) { return Str(p.SubTypeUpTimeChoice()); }},
      PORT_FIELD("Control TakeOver DO obj.addr (VU6)", 14, ControlTakeOverDOobjAddr, 4294967295U),
      PORT_FIELD("Control TakeOver DI obj.addr (VU6)", 14, ControlTakeOverDIobjAddr, 123456),
      PORT_FIELD("use Device ID", 19, useGprsDeviceIdentification, true),
      PORT_FIELD("Device ID for TDC", 19, GprsDeviceIdentification, -7),
      {"Timezone", 23,
       [](Port& p, TGWSetupData& d) {
         // The rule lives in the document's zone list and the port holds just the name, so the
         // setter fills both. The getter looks the name up in the list of its own document, so the
         // two texts agree only if the loaded document knows the rule as well.
         d.TimeZoneList().SetbyName("Oslo,Norway", "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00");
         p.TimezoneName = "Oslo,Norway";
       },
       [](Port& p, TGWSetupData& d) { return p.TimezoneName + " " + d.TimeZoneList().GetbyName(p.TimezoneName); }},
      {"TimeSync", 28, [](Port& p, TGWSetupData&) { p.SetallowTimeSync(1); },
       [](Port& p, TGWSetupData&) { return Str(p.allowTimeSync()); }},
      {"comment", 0, [](Port& p, TGWSetupData&) { p.SetComment("Line 1, \"main\"; spare"); },
       [](Port& p, TGWSetupData&) { return p.Comment(); }},
      PORT_FIELD("LogMode", 50, loggingMode, 2),
      PORT_FIELD("TestFr", 66, iec104SendTestFrame, false),
      {"CyclicAi", 67, [](Port& p, TGWSetupData&) { p.iec104CyclicAI = gw_cai_AllPerSec; },
       [](Port& p, TGWSetupData&) { return p.iec104CyclicAI_st(); }},
      PORT_FIELD("StatusAddr", 72, statusAddr, 77),
  };
  return fields;
}

// Meant for a port with a TCP/IP connection, as the other ports get no row in that section. The
// values differ from what a fresh port writes, which the row of port 2 in PortsComeBackAsWritten
// shows: mask 20 against 0, eth1 against eth0, https 0 against 1.
const std::vector<TPortField>& TCPIPFields() {
  static const std::vector<TPortField> fields{
      {"Mask", 0, [](Port& p, TGWSetupData&) { p.tcp_ipRef().SetMaskBits(20); },
       [](Port& p, TGWSetupData&) { return Str(p.tcp_ip().GetMaskBits()); }},
      {"IP address", 0, [](Port& p, TGWSetupData&) { p.tcp_ipRef().SetIPOrName("plc.local"); },
       [](Port& p, TGWSetupData&) { return p.tcp_ip().IPorName() + " " + p.tcp_ip().GetIPText(); }},
      {"GW address", 0, [](Port& p, TGWSetupData&) { p.tcp_ipRef().SetNetworkText("10.0.0.1"); },
       [](Port& p, TGWSetupData&) { return p.tcp_ip().GetNetworkText(); }},
      {"Port", 0, [](Port& p, TGWSetupData&) { p.tcp_ipRef().SetPort(2404); },
       [](Port& p, TGWSetupData&) { return Str(p.tcp_ip().GetPort()); }},
      {"ifname", 38, [](Port& p, TGWSetupData&) { p.ifname = "eth1"; },
       [](Port& p, TGWSetupData&) { return p.ifname; }},
      {"httpIp", 56, [](Port& p, TGWSetupData&) { p.httpIpAddr = "10.0.0.5"; },
       [](Port& p, TGWSetupData&) { return p.httpIpAddr; }},
      PORT_FIELD("httpPort", 56, httpPortNr, 8080),
      {"httpInterface", 56, [](Port& p, TGWSetupData&) { p.httpResponseInterface = "eth2"; },
       [](Port& p, TGWSetupData&) { return p.httpResponseInterface; }},
      {"httpPeriod", 56, [](Port& p, TGWSetupData&) { p.httpPeriod = "5s"; },
       [](Port& p, TGWSetupData&) { return p.httpPeriod; }},
      {"controllerId", 57, [](Port& p, TGWSetupData&) { p.httpControllerID = "ctl-1"; },
       [](Port& p, TGWSetupData&) { return p.httpControllerID; }},
      PORT_FIELD("https", 59, httpS, false),
  };
  return fields;
}

// Port 0: an IEC 101 master line with every port column set; port 1: a TCP server with
// every TCP/IP column set; port 2: IEC 104 with link parameters; port 3: SMS.
struct TPorts : CSVSectionTrip {
  TPorts() : CSVSectionTrip("VU6") {
    TGWSetupData& d = *src.doc;
    // Below setup version 4 a load gives the ports the interfaces of their addresses.
    d.GeneralConf->StoresetupVer(4);
    Port* p0 = d.AddPortsPS(nullptr, -1, 1);
    // The protocol matters for the COTLen row: with protocol 2 the getter answers 1 even when 2 is
    // stored, so the value 2 set from the table could not be seen coming back.
    p0->Protocol = 1;
    for (const TPortField& c : PortFields()) c.set(*p0, d);
    Port* p1 = d.AddPortsPS(nullptr, -1, 1);
    p1->Protocol = 14;
    // The connection type decides whether a port gets a TCP/IP row: ports 1 and 2 have one, ports
    // 0 and 3 do not. Without this call the TCPIPFields values would have no row to travel in.
    p1->SetconnectionType(gw_pctTcpIPServer);
    for (const TPortField& c : TCPIPFields()) c.set(*p1, d);
    Port* p2 = d.AddPortsPS(nullptr, -1, 1);
    p2->Protocol = 0;
    p2->SetupProtocolSubVersion(4);
    p2->SetconnectionType(gw_pctTcpIP);
    // The order is enabled, t0, t1, t2, t3, k, w. t2 (5) has to stay below t1 (20), or the
    // parameters are not valid and the port loses its row. k and w differ (10 and 6) so that a
    // swap shows; the CSV columns put w before k.
    p2->iec104Params = TIEC104Params{true, TUINT32s(40), TUINT32s(20), TUINT32s(5), TUINT32s(30), 10, 6};
    Port* p3 = d.AddPortsPS(nullptr, -1, 1);
    p3->Protocol = 26;
    p3->SMSData = ProtoSMSData{"+3725550000", 20, true, false};
  }
  // S and D dereference GetPrt without a check, so a test that may load fewer ports has to assert
  // PortCount first.
  Port& S(int i) { return *src.doc->GetPrt(i); }
  Port& D(int i) { return *dst.doc->GetPrt(i); }
};

// One text for all seven members lets a single comparison cover them, and a failure prints both
// sets whole. SMSText does the same for the SMS data.
std::string IEC104Text(const TIEC104Params& q) {
  return Str(q.enabled) + " " + Str(q.t0.val) + " " + Str(q.t1.val) + " " + Str(q.t2.val) + " " + Str(q.t3.val) +
         " " + Str(q.k) + " " + Str(q.w);
}
std::string SMSText(const ProtoSMSData& s) {
  return s.PhoneNumber + " " + Str(s.MaxSMSCount) + " " + Str(s.AllowReboot) + " " + Str(s.AllowCommands);
}

TEST(CSVPortSections, PortsComeBackAsWritten) {
  TPorts t;
  t.Run();
  ASSERT_EQ(t.dst.doc->PortCount(), 4);
  for (const TPortField& c : PortFields()) EXPECT_EQ(c.get(t.D(0), *t.dst.doc), c.get(t.S(0), *t.src.doc)) << c.name;
  for (const TPortField& c : TCPIPFields()) EXPECT_EQ(c.get(t.D(1), *t.dst.doc), c.get(t.S(1), *t.src.doc)) << c.name;
  EXPECT_EQ(IEC104Text(t.D(2).iec104Params), IEC104Text(t.S(2).iec104Params));
  EXPECT_EQ(SMSText(t.D(3).SMSData), SMSText(t.S(3).SMSData));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.D(i).Protocol, t.S(i).Protocol);
    EXPECT_EQ(t.D(i).connectionType(), t.S(i).connectionType());
    // TPorts does not set UpperChannel. On a loaded port it has to follow the protocol number: 1
    // is odd and gives false, while 14, 0 and 26 are even and give true.
    EXPECT_EQ(t.D(i).UpperChannel, t.D(i).Protocol % 2 == 0);
  }
  EXPECT_EQ(t.dst.m.Of(csvnError), Cells{});
  EXPECT_EQ(t.Section("#Port TCP/IP Configuration"),
            (TStrings{"#Port TCP/IP Configuration",
                      "#PortNr;Mask;IP address;GW address;Port;ifname;httpIp;httpPort;httpInterface;httpPeriod;"
                      "controllerId;https",
                      "'1;'20;'plc.local;'10.0.0.1;'2404;'eth1;'10.0.0.5;'8080;'eth2;'5s;'ctl-1;'0",
                      "'2;'0;'0.0.0.0;'0.0.0.0;'0;'eth0;'0.0.0.0;'0;'eth0;'0;';'1"}));
  // The section has no column for the enabled flag. It is the row itself that turns the parameters
  // on when read, since the comparison above expects the loaded port to have them enabled.
  EXPECT_EQ(t.Section("#Port Iec104 Params"),
            (TStrings{"#Port Iec104 Params", "#PortNr;t0;t1;t2;t3;w;k", "'2;'40;'20;'5;'30;'6;'10"}));
  EXPECT_EQ(t.Section("#SMS Data"), (TStrings{"#SMS Data", "#port;PhoneNumber;MaxSMSCount;AllowReboot;AllowCommands",
                                              "'3;'+3725550000;'20;'1;'0"}));
}

TEST(CSVPortSections, AColumnIsWrittenAndReadFromItsVersionOn) {
  // This document supplies what a port holds when its column is absent. The values are taken with
  // the same getters, so the Timezone row looks its rule up in this document's own list. The first
  // port has protocol 1, like port 0 of TPorts.
  const auto defaults = test::MakeDoc("VU6");
  Port* def = defaults->AddPortsPS(nullptr, -1, 1);
  def->Protocol = 1;
  Port* defTcp = defaults->AddPortsPS(nullptr, -1, 1);
  // Tests a column on both sides of its starting version. COTLen starts at 37: saved as 36, the
  // loaded port must show the default; saved as 37, the source's value 2. Each run gets its own
  // TPorts, so nothing loaded by the run before can pass for a value that was read.
  const auto check = [&](const TPortField& c, int port, Port& defPort) {
    if (c.from == 0) return;
    for (const std::int32_t version : {c.from - 1, c.from}) {
      TPorts t;
      t.Run(version);
      const std::string want = version < c.from ? c.get(defPort, *defaults) : c.get(t.S(port), *t.src.doc);
      EXPECT_EQ(c.get(t.D(port), *t.dst.doc), want) << c.name << " saved in version " << version;
      EXPECT_EQ(t.dst.m.Of(csvnError), Cells{}) << c.name << " saved in version " << version;
    }
  };
  for (const TPortField& c : PortFields()) check(c, 0, *def);
  for (const TPortField& c : TCPIPFields()) check(c, 1, *defTcp);
}

TEST(CSVPortSections, SectionsOfTheirOwnVersionsAndContent) {
  struct Case {
    std::int32_t version;
    bool tcpip, sms;
  };
  // The versions stand on both sides of each step: the TCP/IP section begins with 4, the SMS
  // section with 34. Saved as 33, port 3 must load with the values of a default ProtoSMSData.
  for (const Case& c : {Case{3, false, false}, Case{4, true, false}, Case{33, true, false}, Case{34, true, true}}) {
    TPorts t;
    t.Run(c.version);
    EXPECT_EQ(!t.Section("#Port TCP/IP Configuration").empty(), c.tcpip) << c.version;
    EXPECT_EQ(!t.Section("#SMS Data").empty(), c.sms) << c.version;
    EXPECT_EQ(SMSText(t.D(3).SMSData), c.sms ? SMSText(t.S(3).SMSData) : SMSText(ProtoSMSData{})) << c.version;
  }
  // No SMS port with a number, no IEC 104 port with valid parameters: no sections.
  TPorts t;
  t.S(3).SMSData.PhoneNumber.clear();
  // 25 is above the t1 of 20 that TPorts set. The source still has the parameters enabled, but no
  // row is written, so the loaded port stays disabled.
  t.S(2).iec104Params.t2 = TUINT32s(25);  // t2 must be below t1
  t.Run();
  EXPECT_TRUE(t.Section("#SMS Data").empty());
  EXPECT_TRUE(t.Section("#Port Iec104 Params").empty());
  EXPECT_FALSE(t.D(2).iec104Params.enabled);
}

// Port rows read from a file with the given first line and caption line.
struct TPortRead {
  CSVFixture x;
  TPortRead(const std::string& first, const std::string& caption, const TStrings& rows) {
    TStrings lines{first, "#Port Configuration", caption};
    lines.insert(lines.end(), rows.begin(), rows.end());
    EXPECT_TRUE(x.f.loadCSVConf(lines));
  }
  Port& P(int i) { return *x.doc->GetPrt(i); }
};

// Both files say version 31, so the version cannot tell whether the length cell is there; the
// caption and the number of cells differ. Read the wrong way round, the ASDU address would come
// out as 2 in the first file and 3 in the second instead of 7, and the comment at the end would
// shift too.
TEST(CSVPortSections, TheLinkAddressLengthCellOfVersion31Files) {
  // Cells: protocol, link address, [link address length,] ASDU address, object
  // address length, ASDU address length, ...
  TPortRead with(",.,31,VU6", "#Prot,PortLinkAddr,PortLinkAddrLen,IECportASDUaddr",
                 {"'1,'5,'2,'7,'3,'2,'0,'6,'0,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'Yes,'c"});
  EXPECT_EQ(with.P(0).portLinkaddressLength, 2);
  EXPECT_EQ(with.P(0).IECportASDUaddress, 7);
  EXPECT_EQ(with.P(0).Comment(), "c");
  TPortRead without(",.,31,VU6", "#Prot,PortLinkAddr,IECportASDUaddr",
                    {"'1,'5,'7,'3,'2,'0,'6,'0,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'Yes,'c"});
  EXPECT_EQ(without.P(0).portLinkaddressLength, 1);
  EXPECT_EQ(without.P(0).IECportASDUaddress, 7);
  EXPECT_EQ(without.P(0).Comment(), "c");
  EXPECT_EQ(without.x.m.Of(csvnError), Cells{});
}

TEST(CSVPortSections, RulesOfTheModelHoldOnReading) {
  // A sub-version other than 0 and 1 gives link address length 1.
  TPortRead sub(",.,74,VU6", "#caption",
                {"'1,'5,'2,'7,'3,'2,'1,'0,'6,'0,'0,'0,'0,'1,'2,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'Yes,'c,'0,'1,"
                 "'all per sec,'0"});
  EXPECT_EQ(sub.P(0).portLinkaddressLength, 1);
  EXPECT_EQ(sub.P(0).iec104CyclicAI, gw_cai_AllPerSec);
  // A cause-of-transmission length for protocol 2 is kept as read and written as 1.
  TPortRead cot(",.,74,VU6", "#caption",
                {"'2,'5,'1,'7,'3,'2,'2,'0,'6,'0,'0,'0,'0,'1,'1,'0,'0,'0,'0,'0,'0,'0,'0,'0,'0,'localtime,'Yes,'c"});
  EXPECT_EQ(cot.P(0).CauseOfTransmissionLength(), 1);
  TStrings out;
  // The save has to come before the protocol is changed below. Saved afterwards, the row would
  // start with protocol 1 and carry the stored length 2, and the search for the row with a 1 in
  // the seventh cell would find nothing.
  ASSERT_TRUE(cot.x.f.saveCSVConf(out, false, 0));
  cot.P(0).Protocol = 1;
  EXPECT_EQ(cot.P(0).CauseOfTransmissionLength(), 2);  // stored unchanged
  bool found = false;
  for (const std::string& l : out)
    if (l.starts_with("'2,'5,'1,'7,'3,'2,'1,")) found = true;  // the file's delimiter
  EXPECT_TRUE(found);
}

TEST(CSVPortSections, Version15RowsCarryTheWebPortBeforeTheComment) {
  // The cells common to both versions, ending in a delimiter so that the rest can be appended. A
  // version 15 row has 8080 before its comment. If a version 16 row were read the same way, "web"
  // would be taken for a number, which the check for errors would show; without the cell webPort
  // is 80.
  const std::string cells = "'14,'0,'0,'0,'0,'0,'6,'0,'0,'3,'0,'0,'1,'0,'0,'0,'0,'0,'0,'0,'0,";
  TPortRead v15(",.,15,VU6", "#caption", {cells + "'8080,'web"});
  EXPECT_EQ(v15.P(0).webPort, 8080);
  EXPECT_EQ(v15.P(0).Comment(), "web");
  TPortRead v16(",.,16,VU6", "#caption", {cells + "'web"});
  EXPECT_EQ(v16.P(0).webPort, 80);
  EXPECT_EQ(v16.P(0).Comment(), "web");
  EXPECT_EQ(v16.x.m.Of(csvnError), Cells{});
}

TEST(CSVPortSections, TheTimezoneCell) {
  struct Case {
    const char* cell;
    const char* name;
    const char* rule;  // of that name in the list afterwards
  };
  // In a cell '#' stands for the comma within a name or rule and "##" parts the two. A name alone
  // takes the rule the list already holds for it. An empty cell means localtime, and LOCALTIME
  // finds the local zone's rule while keeping its own spelling.
  const Case cases[] = {
      {"'Oslo#Norway##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00", "Oslo,Norway",
       "CET+1CEST+1,M3.5.0/02:00:00,M10.5.0/03:00:00"},
      {"'Tallinn#Estonia", "Tallinn,Estonia", "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00"},
      {"'", "localtime", "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00"},
      {"'LOCALTIME", "LOCALTIME", "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00"},
      // A rule without a name: an empty name would read back as localtime on the next load.
      {"'##UTC0", "localtime", "EET+2EEST+1,M3.5.0/03:00:00,M10.5.0/04:00:00"},
  };
  const std::string head = "'1,'0,'1,'0,'1,'1,'1,'0,'6,'0,'0,'0,'0,'0,'1,'0,'0,'0,'0,'0,'4,'0,'0,'0,'0,";
  for (const Case& c : cases) {
    TPortRead r(",.,74,VU6", "#caption", {head + c.cell + ",'No,'x,'0,'1,',0"});
    EXPECT_EQ(r.P(0).TimezoneName, c.name) << c.cell;
    EXPECT_EQ(r.x.doc->TimeZoneList().GetbyName(c.name), c.rule) << c.cell;
    EXPECT_TRUE(r.P(0).TZ_OK) << c.cell;
    // rfind with position 0 is a test for a prefix. It holds for the "##UTC0" cell alone, the one
    // case here that must give a warning.
    const bool nameless = std::string(c.cell).rfind("'##", 0) == 0;
    EXPECT_EQ(r.x.doc->TimeZoneList().IndexOf(""), -1) << c.cell;
    EXPECT_EQ(r.x.m.Of(csvnWarning).size(), nameless ? 1U : 0U) << c.cell;
  }
  // Written: "localtime" in any case as it is, a zone of the list in its list form,
  // any other name unchanged.
  CSVSectionTrip t("VU6");
  for (const char* name : {"LocalTime", "Stockholm,Sweden", "Nowhere"}) t.src.doc->AddPortsPS(nullptr, -1, 1)->TimezoneName = name;
  t.Run();
  const TStrings s = t.Section("#Port Configuration");
  // Keyword, caption and three port rows. The checks below index s[2] to s[4], so a shorter
  // section has to stop the test here.
  ASSERT_EQ(s.size(), 5U);
  EXPECT_NE(s[2].find(";'LocalTime;"), std::string::npos) << s[2];
  EXPECT_NE(s[3].find(";'Stockholm#Sweden##CET+1CEST+1#M3.5.0/02:00:00#M10.5.0/03:00:00;"), std::string::npos) << s[3];
  EXPECT_NE(s[4].find(";'Nowhere;"), std::string::npos) << s[4];
  EXPECT_EQ(t.dst.doc->GetPrt(2)->TimezoneName, "Nowhere");
}

TEST(CSVPortSections, AZoneNamedLocaltimeWithoutALocalZoneIsNotAddedAgainOnEveryRead) {
  CSVSectionTrip t("VU6");
  ASSERT_TRUE(t.src.doc->TimeZoneList().SetlocaltimeCsv("##"));  // no local zone
  t.src.doc->AddPortsPS(nullptr, -1, 1)->TimezoneName = "localtime";
  ASSERT_TRUE(t.src.doc->TimeZoneList().SetbyName("localtime", "UTC-3"));
  const int zones = t.src.doc->TimeZoneList().Count();
  // A round saves the source, loads the result into the other document and then loads the same
  // lines back into the source. A zone added twice by a load would go into the next save, so the
  // count would grow from round to round.
  for (int round = 0; round < 3; ++round) {
    t.Run();
    EXPECT_EQ(t.dst.doc->TimeZoneList().Count(), zones) << round;
    EXPECT_EQ(t.dst.doc->TimeZoneList().GetbyName("localtime"), "UTC-3") << round;
    ASSERT_TRUE(t.src.f.loadCSVConf(t.lines));
  }
}

TEST(CSVPortSections, CommentsAreCutTo100CharactersAndLineBreaksCannotShiftLines) {
  struct Case {
    std::string comment, read;
  };
  std::string umlauts;
  for (int i = 0; i < 60; ++i) umlauts += "\xC3\xBC";  // 60 characters, 120 bytes
  std::string astral;
  for (int i = 0; i < 51; ++i) astral += "\xF0\x9F\x98\x80";  // two UTF-16 units each
  std::string astral50;
  for (int i = 0; i < 50; ++i) astral50 += "\xF0\x9F\x98\x80";
  // The limit is 100 UTF-16 units, not bytes. The 120 umlauts are cut to 60 plus 40, and those 40
  // take 80 bytes, hence substr(0, 80). 51 characters of two units need 102, so 50 remain. A
  // "\r\n" pair becomes one blank, not two.
  const Case cases[] = {
      {std::string(150, 'c'), std::string(100, 'c')},
      {std::string(100, 'c'), std::string(100, 'c')},
      {umlauts + umlauts, umlauts + umlauts.substr(0, 80)},
      {astral, astral50},
      {"first\r\nsecond\nthird", "first second third"},
      {"\"quoted\";", "\"quoted\";"},
  };
  for (const Case& c : cases) {
    CSVSectionTrip t("VU6");
    t.src.doc->AddPortsPS(nullptr, -1, 1)->SetComment(c.comment);
    // The port after the one under test shows a shift: a line break that reached the file as a new
    // line would change this comment or the number of ports.
    t.src.doc->AddPortsPS(nullptr, -1, 1)->SetComment("next");
    Device* dev = t.src.doc->AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(0);
    dev->SetComment(c.comment);
    t.Run();
    ASSERT_EQ(t.dst.doc->PortCount(), 2);
    EXPECT_EQ(t.dst.doc->GetPrt(0)->Comment(), c.read);
    EXPECT_EQ(t.dst.doc->GetPrt(1)->Comment(), "next");
    ASSERT_EQ(t.dst.doc->DeviceCount(), 1);
    EXPECT_EQ(t.dst.doc->GetDevF(0)->Comment(), c.read);
    EXPECT_EQ(t.dst.m.Of(csvnError), Cells{});
  }
}

TEST(CSVPortSections, TheTCPIPRecordOfEveryPortHoldsItsIndex) {
  CSVSectionTrip t("VU6");
  Port* serial = t.src.doc->AddPortsPS(nullptr, -1, 1);
  Port* modem = t.src.doc->AddPortsPS(nullptr, -1, 1);
  modem->SetconnectionType(gw_pctModemCallout);
  Port* client = t.src.doc->AddPortsPS(nullptr, -1, 1);
  client->SetconnectionType(gw_pctTcpIPClient);
  t.Run();
  // The record holds the port's index for the serial and the modem port too, although the TCP
  // client alone gets a row. The loaded client must have index 2 without rows for ports 0 and 1.
  EXPECT_EQ(serial->tcp_ip().GetFlagsHigh(), 0);
  EXPECT_EQ(modem->tcp_ip().GetFlagsHigh(), 1);
  EXPECT_EQ(client->tcp_ip().GetFlagsHigh(), 2);
  const TStrings s = t.Section("#Port TCP/IP Configuration");
  ASSERT_EQ(s.size(), 3U);
  EXPECT_TRUE(s[2].starts_with("'2;")) << s[2];
  EXPECT_EQ(t.dst.doc->GetPrt(2)->tcp_ip().GetFlagsHigh(), 2);
}

TEST(CSVPortSections, RowsForPortsTheDocumentDoesNotHaveAreIgnored) {
  CSVFixture x("VU6");
  const std::string port = "'1,'0,'1,'0,'1,'1,'1,'0,'6,'0,'0,'3,'0,'0,'1,'0,'0,'0,'0,'0,'4,'0,'0,'0,'0,'localtime,'No,'p,'0,'1,',0";
  TStrings lines{",.,74,VU6", "#Port Configuration", "#caption"};
  for (int i = 0; i < 10; ++i) lines.push_back(port);
  // Two kinds of index without a port. 40 fits into 16 bits, so its rows are dropped without a
  // message. The three larger ones do not fit and are reported; cut to 16 bits, 65538 and 65536
  // would name ports 2 and 0, which exist here.
  for (const char* l :
       {"#Port TCP/IP Configuration", "#caption", "'40,'24,'1.2.3.4,'0.0.0.0,'1", "'65539,'24,'1.2.3.4,'0.0.0.0,'1",
        "#Port Iec104 Params", "#caption", "'65538,'1,'2,'3,'4,'5,'6", "#SMS Data", "#caption", "'40,'+1,'1,'1,'1",
        "'65536,'+1,'1,'1,'1"})
    lines.push_back(l);
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  ASSERT_EQ(x.doc->PortCount(), 10);
  // 65539 would be port 3 if the index were cut to 16 bits.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(x.doc->GetPrt(i)->tcp_ip().IPorName(), "0.0.0.0") << i;
    EXPECT_FALSE(x.doc->GetPrt(i)->iec104Params.enabled) << i;
    EXPECT_EQ(x.doc->GetPrt(i)->SMSData.PhoneNumber, "") << i;
  }
  EXPECT_EQ(x.m.Of(csvnError),
            (Cells{"Number out of range (0 to 65535) on line 17 at position 0: 65539,24,1.2.3.4,0.0.0.0,1",
                   "Number out of range (0 to 65535) on line 20 at position 0: 65538,1,2,3,4,5,6",
                   "Number out of range (0 to 65535) on line 24 at position 0: 65536,+1,1,1,1"}));
}

TEST(CSVPortSections, CellsThatDoNotFitTheirFieldAreReportedNotCut) {
  CSVFixture x("VU6");
  ASSERT_TRUE(x.f.loadCSVConf(TStrings{
      ",.,74,VU6", "#Port Configuration", "#caption",
      "'258,'65536,'1,'0,'1,'1,'1,'0,'6,'0,'0,'3,'0,'0,'1,'0,'0,'0,'0,'0,'4,'4294967296,'0,'0,'0,'localtime,'No,'p,'0,'1,',0"}));
  ASSERT_EQ(x.doc->PortCount(), 1);
  const Port& p = *x.doc->GetPrt(0);
  EXPECT_EQ(p.Protocol, 0);  // 258 would have been protocol 2
  // Cut to the field's size, 65536 and 4294967296 would give 0 as well, so these two values prove
  // little by themselves. The messages below show that the cells were refused. Their positions
  // count from 0 without the apostrophes: "258," takes four characters, so the second cell is at
  // 4.
  EXPECT_EQ(p.portLinkaddress, 0);
  EXPECT_EQ(p.ControlTakeOverDOobjAddr, 0U);
  EXPECT_EQ(p.Comment(), "p");
  const std::string line = "258,65536,1,0,1,1,1,0,6,0,0,3,0,0,1,0,0,0,0,0,4,4294967296,0,0,0,localtime,No,p,0,1,,0";
  EXPECT_EQ(x.m.Of(csvnError), (Cells{"Number out of range (0 to 255) on line 4 at position 0: " + line,
                                      "Number out of range (0 to 65535) on line 4 at position 4: " + line,
                                      "Number out of range (0 to 4294967295) on line 4 at position 48: " + line}));
}

TEST(CSVPortSections, TemplatePortKeywords) {
  struct Case {
    const char* kind;
    const char* keyword;
    bool req, temp;
  };
  // The kind is matched with its case: "temp" gives the plain keyword, just as an empty kind does,
  // and the loaded port carries neither template mark.
  for (const Case& c : {Case{"Req", "#ReqPort Configuration", true, false},
                        Case{"Temp", "#TempPort Configuration", false, true},
                        Case{"temp", "#Port Configuration", false, false}, Case{"", "#Port Configuration", false, false}}) {
    CSVSectionTrip t("VU6");
    t.src.doc->AddPortsPS(nullptr, -1, 1)->SetComment("tp");
    TCSVWriteContext ctx;
    ctx.portCreate = c.kind;
    t.lines.clear();
    // The first line is put in by hand, because the sections are written into an emptied list and
    // the load takes separators and version from that line.
    t.lines.push_back(t.src.f.HeaderLine(74));
    t.src.f.csvRow = {"cells of the line read last"};  // not written
    t.src.f.WriteSectionList(t.lines, CSVTemplateSections(), ctx);
    ASSERT_FALSE(t.Section(c.keyword).empty()) << c.kind;
    EXPECT_TRUE(t.Section(c.keyword)[1].starts_with("#Prot;")) << t.Section(c.keyword)[1];
    ASSERT_TRUE(t.dst.f.loadCSVConf(t.lines));
    ASSERT_EQ(t.dst.doc->PortCount(), 1) << c.kind;
    EXPECT_EQ(t.dst.doc->GetPrt(0)->Comment(), "tp");
    EXPECT_EQ(t.dst.doc->GetPrt(0)->templateReq(), c.req) << c.kind;
    EXPECT_EQ(t.dst.doc->GetPrt(0)->templateTemp(), c.temp) << c.kind;
  }
}

}  // namespace
}  // namespace gw
