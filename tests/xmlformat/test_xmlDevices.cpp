// The "Device" elements of master devices and slave ports: the protocol element
// sequences, time synchronisation, links between protocols, web credentials.
#include <map>
#include <set>

#include "xml_fixture.h"
#include "gw_error.h"
#include "iec61850_data.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_typeDefs.h"

namespace gw::test {
namespace {

// The device elements of all channels by id.
pugi::xml_node DeviceById(pugi::xml_node gw, const std::string& id) {
  // An id that is not found gives a null node. pugixml lets callers go on from it with child() and
  // attribute(), which yield empty results, so a missing device shows up as a failed comparison
  // and not as a crash.
  for (pugi::xml_node ch : gw.children("Channel"))
    for (pugi::xml_node d : ch.children("Device"))
      if (id == d.attribute("id").value()) return d;
  return {};
}

// Every protocol link of the document names a "Protocol" element of it, every "ref"
// (a "Status" one among them) an element of the whole document; the names that do not
// resolve, joined by ",".
std::string UnresolvedLinks(pugi::xml_node gw) {
  // Two sets are needed because protocol links must end at a "Protocol" element below the gateway,
  // while a "ref" may name any element with an id in the document.
  std::set<std::string> ids, all;
  for (pugi::xpath_node n : gw.select_nodes(".//Protocol")) ids.insert(n.node().attribute("id").value());
  for (pugi::xpath_node n : gw.root().select_nodes("//*[@id]")) all.insert(n.node().attribute("id").value());
  std::string bad;
  auto check = [&](const std::set<std::string>& in, const char* xpath, const char* attr) {
    for (pugi::xpath_node n : gw.select_nodes(xpath)) {
      // A link without the attribute reads as an empty text and is reported too, as the element
      // name followed by a bare colon. A dangling target reads like "Translation:prot_9_9".
      const std::string v = n.node().attribute(attr).value();
      if (!in.count(v)) bad += (bad.empty() ? "" : ",") + std::string(n.node().name()) + ":" + v;
    }
  };
  check(ids, ".//Protocol/Translation", "target");
  check(ids, ".//Protocol/Translate", "target");
  check(ids, ".//Protocol/LinkTranslation/p", "v");
  check(all, ".//*[@ref]", "ref");  // "Status" and the filters' links among them
  return bad;
}

struct MasterCase {
  const char* name;
  std::uint8_t protocol;
  std::int32_t subVer;  // -1: the device's default
  // The names are compared as one joined text, so the order of the elements counts as much as
  // their presence.
  const char* children;
  const char* type;  // attributes and text of the first "Type"
};

// One port and one device per protocol, everything else at its defaults. Families differ in order
// as well as in content: IEC 101 puts the delay and timeout before TimeSync, Modbus puts them
// after TimeoutRemoveCount, and EN 62056-21 has MCC and Mode in place of a TimeSync. The modem row
// ends with a second "Type" behind ConfRedirect, and the type check reads the first one.
TEST(XmlDevices, MasterProtocolElementSequences) {
  const MasterCase cases[] = {
      {"IEC 101", 1, 2,
       "GeneralInterrogationForwarding,Address,CommunicationDelay,PollingTimeout,TimeSync,TimeoutRemoveCount,"
       "TimeoutRemoveTime,ReplaceTime,Type,Status,ConfRedirect",
       "SubVersion=2 isMaster=true|IEC101B"},
      {"SPA-Bus SPAC", 11, 21,
       "GeneralInterrogationForwarding,Address,CommunicationDelay,PollingTimeout,TimeSync,TimeoutRemoveCount,"
       "TimeoutRemoveTime,ReplaceTime,Type,Status,ConfRedirect",
       "SubVersion=21 isMaster=true|Spabus SPAC330C"},
      {"Modbus", 3, -1,
       "GeneralInterrogationForwarding,Address,TimeSync,TimeoutRemoveCount,CommunicationDelay,PollingTimeout,Type,"
       "Status,ConfRedirect",
       "SubVersion=0 isMaster=true rmObjectsOnMissingError=true|ModBus"},
      {"Vanko", 7, -1,
       "GeneralInterrogationForwarding,Address,TimeSync,TimeoutRemoveCount,CommunicationDelay,PollingTimeout,Type,"
       "Status,ConfRedirect",
       nullptr},
      {"EN 62056-21", 9, 23,
       "GeneralInterrogationForwarding,Address,MCC,Mode,CommunicationDelay,PollingTimeout,TimeoutRemoveCount,"
       "TimeoutRemoveTime,Type,Status,ConfRedirect",
       "isMaster=true|EN 62056-21:2003 v"},
      {"DNP3", 5, -1, "GeneralInterrogationForwarding,Type,PollingTimeout,Periods,Address,TimeSync,Status,ConfRedirect",
       "isMaster=true|DNP3 v"},
      {"ICMP", 29, -1,
       "GeneralInterrogationForwarding,PollingTimeout,TimeoutRemoveCount,TimeoutRemoveTime,Watchdog,Type,Status,"
       "ConfRedirect",
       "isMaster=true|ICMP"},
      {"DALI", 37, -1, "GeneralInterrogationForwarding,Address,Type,Status,ConfRedirect", "isMaster=true|DALI"},
      {"61850 without IED", 13, -1, "GeneralInterrogationForwarding,CommunicationDelay,PollingTimeout,Type,Status,ConfRedirect",
       "isMaster=true|61850 v"},
      {"Kamstrup", 23, -1, "GeneralInterrogationForwarding,Type,Status,ConfRedirect", "isMaster=true|Kamstrup MP"},
      {"DNP 3.0", 15, -1, "GeneralInterrogationForwarding,Type,Status,ConfRedirect", "isMaster=true|DNP 3.0 v"},
      {"event generator", 25, -1, "GeneralInterrogationForwarding,CommunicationDelay,Type,Status,ConfRedirect",
       "isMaster=true|EventGenerator"},
      {"modem", 17, -1, "GeneralInterrogationForwarding,Type,Status,ConfRedirect,Type", "isMaster=true|GPRS Modem"},
  };
  for (const MasterCase& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = c.protocol;
    Device& d = t.AddDev(0);
    d.SetComment("Bay 1.A");
    // Each protocol keeps its sub-version through a setter of its own, so a new row with a subVer
    // for another protocol needs a line here, or the device silently stays at its default.
    if (c.subVer >= 0) {
      if (c.protocol == 1) d.ProtocolSubVersion().SetSubVerProto1(c.subVer);
      if (c.protocol == 11) d.ProtocolSubVersion().SetSubVerProto11(c.subVer);
      if (c.protocol == 9) d.ProtocolSubVersion().SetSubVerProto9(c.subVer);
    }
    const pugi::xml_node dev = DeviceById(t.Build(), "dev_0_0");
    // A missing device ends the whole test, not just this row, since the checks below would all
    // fail on the null node.
    ASSERT_TRUE(dev) << c.name;
    EXPECT_EQ(Attrs(dev), "id=dev_0_0 logger=Bay_1_A") << c.name;
    const pugi::xml_node p = dev.child("Protocol");
    EXPECT_EQ(Attrs(p), "id=prot_0_0 comment=Bay 1.A unique=1") << c.name;
    EXPECT_EQ(ChildNames(p), c.children) << c.name;
    // A row with a null type has its element order checked but not its type text.
    if (c.type) {
      EXPECT_EQ(Attrs(p.child("Type")) + "|" + p.child_value("Type"), c.type) << c.name;
    }
    // The status reference is built from the same two numbers as the device id, so dev_0_0 points
    // to DI_0_0.
    EXPECT_EQ(Attrs(p.child("Status")), "ref=DI_0_0") << c.name;
    EXPECT_EQ(Attrs(p.child("ConfRedirect")), "id=1") << c.name;
  }
}

// Three protocols on three ports, each with values that differ from one another, so that two
// fields swapped on the way into the XML cannot go unnoticed.
TEST(XmlDevices, MasterElementValues) {
  XmlConf t("QB5", 3);
  t.P(0).Protocol = 9;
  // These four belong to the port, yet they come out in the element of the device on it: pollDelay
  // as CommunicationDelay, queryTimeout as PollingTimeout, timeoutCount as TimeoutRemoveCount and
  // disableTimeout as TimeoutRemoveTime. The first two are in milliseconds, the last in seconds.
  t.P(0).pollDelay = 250;
  t.P(0).queryTimeout = 1500;
  t.P(0).timeoutCount = 4;
  t.P(0).disableTimeout = 30;
  Device& meter = t.AddDev(0);
  meter.SetEN62056Address("12345678");
  meter.SetEN62056MCC("7");
  meter.ProtocolSubVersion().SetSubVerProto9(22);
  meter.ForwardGI = 1;
  t.P(1).Protocol = 5;
  Device& dnp = t.AddDev(1);
  // For DNP3 the link address 10 becomes "Remote" and the ASDU address 3 becomes "Local", which is
  // why the check below reads 3/10.
  dnp.SetloDevLINKaddr(10);
  dnp.SetloDevASDUaddr(3);
  dnp.SetDNPIntegrityScanPeriod(3600);
  dnp.SetDNPScan1Period(1);
  dnp.SetDNPScan2Period(2);
  dnp.SetDNPScan3Period(3);
  t.P(2).Protocol = 37;
  Device& dali = t.AddDev(2);
  // DALI uses the two address fields differently: the link address 17 is the text of "Address",
  // and the ASDU address 2 selects its type attribute, here "group".
  dali.SetloDevLINKaddr(17);
  dali.SetloDevASDUaddr(2);
  const pugi::xml_node gw = t.Build();

  const pugi::xml_node m = DeviceById(gw, "dev_0_0").child("Protocol");
  // The flag works the other way round from the element: the meter with ForwardGI set to 1 writes
  // false, and the DNP3 device, left at its default, writes true further down.
  EXPECT_STREQ(m.child_value("GeneralInterrogationForwarding"), "false");
  EXPECT_STREQ(m.child_value("Address"), "12345678");
  EXPECT_STREQ(m.child_value("MCC"), "7");
  // The mode letter follows from the sub-version chosen above, 22 giving "C"; no field for it is
  // set here.
  EXPECT_STREQ(m.child_value("Mode"), "C");
  EXPECT_EQ(Attrs(m.child("CommunicationDelay")) + "|" + m.child_value("CommunicationDelay"), "unit=millisecond|250");
  EXPECT_EQ(Attrs(m.child("PollingTimeout")) + "|" + m.child_value("PollingTimeout"), "unit=millisecond|1500");
  EXPECT_STREQ(m.child_value("TimeoutRemoveCount"), "4");
  EXPECT_EQ(Attrs(m.child("TimeoutRemoveTime")) + "|" + m.child_value("TimeoutRemoveTime"), "unit=second|30");

  const pugi::xml_node d = DeviceById(gw, "dev_1_0").child("Protocol");
  EXPECT_STREQ(d.child_value("GeneralInterrogationForwarding"), "true");
  const pugi::xml_node periods = d.child("Periods");
  EXPECT_EQ(std::string(periods.child_value("Integrity")) + "/" + periods.child_value("Class1") + "/" +
                periods.child_value("Class2") + "/" + periods.child_value("Class3"),
            "3600/1/2/3");
  EXPECT_EQ(std::string(d.child("Address").child_value("Local")) + "/" + d.child("Address").child_value("Remote"), "3/10");

  const pugi::xml_node a = DeviceById(gw, "dev_2_0").child("Protocol").child("Address");
  EXPECT_EQ(Attrs(a) + "|" + a.child_value(), "type=group|17");
}

// The values 1 to 3 name a type; 0 below and 4 above that range must write no attribute at all,
// not an empty one.
TEST(XmlDevices, DaliAddressType) {
  const std::pair<std::uint16_t, const char*> cases[] = {{0, ""}, {1, "type=short"}, {2, "type=group"}, {3, "type=broadcast"}, {4, ""}};
  for (const auto& [asdu, attrs] : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 37;
    t.AddDev(0).SetloDevASDUaddr(asdu);
    EXPECT_EQ(Attrs(DeviceById(t.Build(), "dev_0_0").child("Protocol").child("Address")), attrs) << asdu;
  }
}

// Optional attributes appear just when they say something: subtypes 0 and 3 write no subType, the
// default batch mode writes neither batch attribute, and a window of 0 is left out even when a
// mode is given. The attribute rmObjectsOnMissingError is written for true and false alike.
TEST(XmlDevices, ModbusTypeAttributes) {
  struct Case {
    std::uint8_t subtype;
    bool rmOnMissing;
    TModbusAOBatchModeEnum batch;
    std::uint32_t window;
    const char* attrs;
  };
  const Case cases[] = {
      {0, true, aobm_def, 0, "SubVersion=8 isMaster=true rmObjectsOnMissingError=true"},
      {1, false, aobm_def, 0, "SubVersion=8 isMaster=true subType=RTU rmObjectsOnMissingError=false"},
      {2, true, aobm_fill, 250,
       "SubVersion=8 isMaster=true subType=TCP rmObjectsOnMissingError=true aoBatchMode=fill aoBatchWindowMs=250"},
      {3, true, aobm_nack, 0, "SubVersion=8 isMaster=true rmObjectsOnMissingError=true aoBatchMode=nack"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 3;
    Device& d = t.AddDev(0);
    d.SetProtocolSubVersionBin(8);
    d.ProtocolSubVersion().Setmodbus_subtypeBin(c.subtype);
    d.ProtocolSubVersion().Setmodbus_rmObjectsOnMissingError(c.rmOnMissing);
    d.modbus_AOBatchMode = c.batch;
    d.modbus_AOBatchWindowMs = c.window;
    const pugi::xml_node type = DeviceById(t.Build(), "dev_0_0").child("Protocol").child("Type");
    // The braces turn the 8-bit subtype into an int, since the stream would otherwise print it as
    // a character.
    EXPECT_EQ(Attrs(type), c.attrs) << int{c.subtype};
  }
}

// The TimeSync element as one text: attributes, then each child with its text.
std::string TimeSyncText(pugi::xml_node t) {
  // A child reads as " Name" or " Name=text" and a grandchild as " Name(attributes)text". The text
  // is added just where there is some, so a pure container such as "Correction" stays a bare name.
  std::string s = Attrs(t);
  for (pugi::xml_node c : t.children()) {
    s += std::string(" ") + c.name();
    if (*c.child_value()) s += "=" + std::string(c.child_value());
    for (pugi::xml_node g : c.children())
      if (g.type() == pugi::node_element) s += std::string(" ") + g.name() + "(" + Attrs(g) + ")" + g.child_value();
  }
  return s;
}

// The interval is written for periodic synchronisation alone: the row with forwarding but no
// period also sets 60 seconds, and its text holds no Interval. With both flags off nothing but
// isEnabled=false remains. For the arithmetic, 3723 seconds are 1 * 3600 + 2 * 60 + 3 and read
// 01:02:03.000.
TEST(XmlDevices, TimeSyncIntervals) {
  struct Case {
    bool periodic, forward;
    std::int32_t seconds;
    const char* text;
  };
  // This block is the same in every enabled row, so the table leaves it out and the loop puts it
  // into the expected text.
  const char* corr = " Correction Absolute(isEnabled=true unit=millisecond)0 ConnectionSpeed(isEnabled=true)";
  const Case cases[] = {
      {false, false, 60, "isEnabled=false"},
      {true, false, 60, "isEnabled=true Interval=00:01:00.000"},
      {false, true, 60, "isEnabled=true Forwarding=true"},
      {true, true, 3723, "isEnabled=true Interval=01:02:03.000 Forwarding=true"},
      {true, false, 86399, "isEnabled=true Interval=23:59:59.000"},
      // A day or more goes on counting hours: it never reads as a short interval.
      {true, false, 86400, "isEnabled=true Interval=24:00:00.000"},
      {true, false, 90061, "isEnabled=true Interval=25:01:01.000"},
      {true, false, 0, "isEnabled=true Interval=00:00:00.000"},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 1;
    Device& d = t.AddDev(0);
    d.SetminTimeSync(c.periodic);
    d.SettimeSyncForward(c.forward);
    d.SetTimeSyncInterval(c.seconds);
    std::string want = c.text;
    if (c.periodic || c.forward) {
      // Interval first, then the correction block, then forwarding.
      const std::size_t fw = want.find(" Forwarding");
      // With forwarding the block goes in right before " Forwarding"; without it find() returns
      // npos and the block is added at the end.
      want.insert(fw == std::string::npos ? want.size() : fw, corr);
    }
    EXPECT_EQ(TimeSyncText(DeviceById(t.Build(), "dev_0_0").child("Protocol").child("TimeSync")), want) << c.seconds;
  }
}

// The milliseconds split into 3723004 = 1 h, 2 min, 3 s and 4 ms. A negative time is held at zero.
// The last value, 360000000000 ms, is 100000 hours: it does not fit 32 bits, and the hours field
// grows beyond two digits instead of being cut.
TEST(XmlDevices, MsToTimeText) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "00:00:00.000"},       {250, "00:00:00.250"},       {1500, "00:00:01.500"},
      {3723004, "01:02:03.004"}, {86400000, "24:00:00.000"}, {-5, "00:00:00.000"},
      {360000000000, "100000:00:00.000"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(MsToTimeText(ms), text) << ms;
}

// SendTestFrame is written when the flag is off, so its absence means that test frames are sent.
// Iec104Params needs the enabled flag and also a t1 below t3: 15 against 20 passes, while 25 drops
// the whole block although it is enabled.
TEST(XmlDevices, Iec104MasterParameters) {
  struct Case {
    bool testFrame;
    bool enabled;
    std::uint32_t t1;  // t2 10, t3 20
    const char* tail;
  };
  const Case cases[] = {
      {false, true, 15, "SendTestFrame,Iec104Params,Status,ConfRedirect"},
      {true, true, 15, "Iec104Params,Status,ConfRedirect"},
      {true, false, 15, "Status,ConfRedirect"},
      {false, true, 25, "SendTestFrame,Status,ConfRedirect"},  // t1 not below t3
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    Port& p = t.P(0);
    p.Protocol = 1;
    // The TCP connection here and sub-version 4 below make this an IEC 104 line rather than a
    // serial one.
    p.SetconnectionType(gw_pctTcpIP);
    p.iec104SendTestFrame = c.testFrame;
    p.iec104Params.enabled = c.enabled;
    p.iec104Params.t0 = 31;
    p.iec104Params.t1 = c.t1;
    p.iec104Params.k = 13;
    p.iec104Params.w = 9;
    t.AddDev(0).ProtocolSubVersion().SetSubVerProto1(4);
    const pugi::xml_node proto = DeviceById(t.Build(), "dev_0_0").child("Protocol");
    const std::string names = ChildNames(proto);
    // Starting the expected tail with ",Type," ties it to the element right before it, so an extra
    // element between Type and the tail fails the check too.
    EXPECT_TRUE(names.ends_with(",Type," + std::string(c.tail))) << names;
    // The values are checked where the block exists; whether it must exist was already decided by
    // the tail above.
    if (const pugi::xml_node i = proto.child("Iec104Params")) {
      // The element order is w before k, the reverse of the order in which the test sets them, so
      // k = 13 and w = 9 end the text as 9/13.
      EXPECT_EQ(ChildNames(i), "t0,t1,t2,t3,w,k");
      EXPECT_EQ(std::string(i.child_value("t0")) + "/" + i.child_value("t1") + "/" + i.child_value("t2") + "/" +
                    i.child_value("t3") + "/" + i.child_value("w") + "/" + i.child_value("k"),
                "31/15/10/20/9/13");
    }
  }
}

// The tail elements mark a departure from the usual: ExpectActTerm appears when the flag is false,
// ClearOutputBufOnEvent when it is true, and checkIed when the check is off. The ReportControl
// elements come last, behind ConfRedirect, one for each list item in list order.
TEST(XmlDevices, MasterTailFlagsAndReportControl) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 1;
  Device& iec = t.AddDev(0);
  iec.iec10XExpectActTerm = false;
  iec.All_ClearOutputBufOnEvent = true;
  t.P(1).Protocol = 13;
  Device& ied = t.AddDev(1);
  ied.IEC61850_CheckIed = false;
  T61850RCList& rcl = ied.iec61850RCList();
  rcl.SetIEDSettings(false);
  // This setting belongs to the list but affects the first item alone: createDataSet is written
  // for rcb1 and is missing from rcb2.
  rcl.SetcreateFirstRPC(true);
  T61850RCItem* a = rcl.AddNew();
  a->SetRCBPath("LD0/LLN0.BR.rcb1");
  a->SetDSPath("LD0/LLN0.ds1");
  // The first item changes two settings and the second leaves them alone, so the second shows the
  // defaults: dataUpdate true and an integrity period of 60000.
  a->SetdataUpdate(false);
  a->SetintegrityPeriod(5000);
  T61850RCItem* b = rcl.AddNew();
  b->SetRCBPath("LD0/LLN0.RP.rcb2");
  b->SetDSPath("LD0/LLN0.ds2");
  const pugi::xml_node gw = t.Build();
  const std::string iecNames = ChildNames(DeviceById(gw, "dev_0_0").child("Protocol"));
  EXPECT_TRUE(iecNames.ends_with(",Type,ExpectActTerm,ClearOutputBufOnEvent,Status,ConfRedirect")) << iecNames;
  const pugi::xml_node p = DeviceById(gw, "dev_1_0").child("Protocol");
  EXPECT_TRUE(ChildNames(p).ends_with(",Type,checkIed,Status,ConfRedirect,ReportControl,ReportControl")) << ChildNames(p);
  // The ConfRedirect number runs on through the master devices of the document, so the second
  // device gets 2 although it is the first on its port.
  EXPECT_EQ(Attrs(p.child("ConfRedirect")), "id=2");
  const std::vector<pugi::xml_node> rc = Children(p, "ReportControl");
  ASSERT_EQ(rc.size(), 2U);
  EXPECT_EQ(Attrs(rc[0]),
            "path=LD0/LLN0.BR.rcb1 datSetPath=LD0/LLN0.ds1 IEDSettings=false dataChange=true qualityChange=true "
            "dataUpdate=false generalInterrogation=true integrityPeriod=5000 createDataSet=true");
  EXPECT_EQ(Attrs(rc[1]),
            "path=LD0/LLN0.RP.rcb2 datSetPath=LD0/LLN0.ds2 IEDSettings=false dataChange=true qualityChange=true "
            "dataUpdate=true generalInterrogation=true integrityPeriod=60000");
  // With the IED's own settings only the paths remain.
  rcl.SetIEDSettings(true);
  // The device is looked up again in the new build, since the nodes fetched above belong to the
  // earlier one.
  const pugi::xml_node p2 = DeviceById(t.Build(), "dev_1_0").child("Protocol");
  const std::vector<pugi::xml_node> rc2 = Children(p2, "ReportControl");
  ASSERT_EQ(rc2.size(), 2U);
  // createDataSet stays on the first item even with the IED's own settings, because it comes from
  // the list and not from the item's report options.
  EXPECT_EQ(Attrs(rc2[0]), "path=LD0/LLN0.BR.rcb1 datSetPath=LD0/LLN0.ds1 IEDSettings=true createDataSet=true");
  EXPECT_EQ(Attrs(rc2[1]), "path=LD0/LLN0.RP.rcb2 datSetPath=LD0/LLN0.ds2 IEDSettings=true");
}

// With an IED attached the protocol element gains the seven OSI addresses as "P" elements and the
// two XML texts as real child elements, all placed before Status. A client without an IED, as in
// the sequence table above, has none of these.
TEST(XmlDevices, Iec61850ClientWithItsIed) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 13;
  Device& d = t.AddDev(0);
  auto file = std::make_unique<T61850Data>();
  file->SetFileName("/data/a.scd");
  TIEDItem* ied = file->AddIED();
  ied->Setname("IED1");
  ied->SetosiTsel("0001");
  // The supplied flag and the value are independent: a value whose flag is not set is still
  // written, with supplied=false. Two of the seven set the flag here to show both forms.
  ied->FosiTselSupplied = true;
  ied->SetosiSsel("02");
  ied->SetosiPsel("0003");
  ied->SetosiApTitle("1,3,9999,33");
  ied->SetosiApInvoke("4");
  ied->SetosiAeQualifier("15");
  ied->SetosiAeInvoke("6");
  ied->FosiAeInvokeSupplied = true;
  ied->SetreportSettingsXml("<ReportSettings><Rpt id=\"a\"/></ReportSettings>");
  ied->SetdynDataSetXml("<DynDataSets/>");
  // The list takes over the file object. The raw pointer to the IED stays valid because moving a
  // unique_ptr hands on the ownership and leaves the object where it is; "file" itself is empty
  // from here on, so "loaded" is used instead.
  T61850Data* loaded = t.doc->iec61850List->Add(std::move(file));
  d.iec61850().setDatIED(loaded, ied);
  d.iec61850RCList().SetpollingMode(true);
  const pugi::xml_node p = DeviceById(t.Build(), "dev_0_0").child("Protocol");
  EXPECT_EQ(ChildNames(p),
            "GeneralInterrogationForwarding,CommunicationDelay,PollingTimeout,Type,ClientPoll,P,P,P,P,P,P,P,"
            "ReportSettings,DynDataSets,Status,ConfRedirect");
  EXPECT_STREQ(p.child_value("ClientPoll"), "true");
  std::string ps;
  // Joining attributes, text and order into one string lets a single comparison catch an address
  // written under the wrong type.
  for (pugi::xml_node e : p.children("P")) ps += Attrs(e) + "=" + e.child_value() + ";";
  EXPECT_EQ(ps,
            "type=OSI-TSEL supplied=true=0001;type=OSI-SSEL supplied=false=02;type=OSI-PSEL supplied=false=0003;"
            "type=OSI-AP-Title supplied=false=1,3,9999,33;type=OSI-AP-Invoke supplied=false=4;"
            "type=OSI-AE-Qualifier supplied=false=15;type=OSI-AE-Invoke supplied=true=6;");
  EXPECT_EQ(Attrs(p.child("ReportSettings").child("Rpt")), "id=a");
  // A report-settings text that is no XML ends the build with the reason.
  ied->SetreportSettingsXml("<ReportSettings>");
  try {
    t.xml.CreateXml();
    ADD_FAILURE() << "a build with broken report settings went through";
  } catch (const Error& e) {
    // The message is searched for the part that names the source of the broken text, so the rest
    // of the wording may change.
    EXPECT_NE(std::string(e.what()).find("report settings"), std::string::npos) << e.what();
  }
  // A build that fails halfway must still bring the save depth back to zero.
  EXPECT_EQ(t.doc->SaveDepth(), 0);
}

// ---------------------------------------------------------------------------------------
// Links between protocols

struct TranslationCase {
  const char* name;
  std::vector<std::uint8_t> protocols;
  std::vector<std::int32_t> devicePorts;  // one in-use device each
  // The loop adds these before the in-use devices of the same port, so an idle device takes
  // position 0 and the one in use becomes number 1.
  std::vector<std::int32_t> idleDevicePorts;
  const char* groups;  // direct translation, 1-based port numbers
  const char* mirror;
  std::map<std::string, std::string> targets;  // device id -> "Translation" target ("" none)
};

// A link exists for groups of exactly two ports and goes both ways. In "two masters" the group
// "2,5" means the port indexes 1 and 4, so dev_1_0 points to prot_4_0 and the other way round. A
// group of three has no single partner and writes no link.
TEST(XmlDevices, TranslationTargetsNameTheirProtocol) {
  const TranslationCase cases[] = {
      {"two masters", {22, 1, 22, 22, 1}, {1, 4}, {}, "2,5", "", {{"dev_1_0", "prot_4_0"}, {"dev_4_0", "prot_1_0"}}},
      {"master and slave",
       {1, 0},
       {0},
       {},
       "1,2",
       "",
       {{"dev_0_0", "prot_1_0"}, {"dev_1_0", "prot_0_0"}}},
      // The slave partner stands second in a mirror channel: its element is prot_1_1.
      {"slave second in its channel",
       {1, 0, 0},
       {0},
       {},
       "1,3",
       "2,3",
       {{"dev_0_0", "prot_1_1"}, {"dev_1_0", ""}, {"dev_1_1", "prot_0_0"}}},
      // The partner's first device is not in use: its first element is the second device's.
      {"first partner device idle", {1, 1}, {0, 1}, {1}, "1,2", "", {{"dev_0_0", "prot_1_1"}, {"dev_1_1", "prot_0_0"}}},
      // A partner that writes no protocol element gets no link.
      {"partner without protocol", {1, 22}, {0}, {}, "1,2", "", {{"dev_0_0", ""}}},
      {"group of three", {1, 1, 1}, {0, 1, 2}, {}, "1..3", "", {{"dev_0_0", ""}, {"dev_1_0", ""}, {"dev_2_0", ""}}},
  };
  for (const TranslationCase& c : cases) {
    XmlConf t("QB5", static_cast<std::int32_t>(c.protocols.size()));
    for (std::size_t i = 0; i < c.protocols.size(); ++i) t.P(static_cast<std::int32_t>(i)).Protocol = c.protocols[i];
    // Devices are added port by port, not in the order of the two lists, so the device list
    // follows the port order.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(c.protocols.size()); ++i) {
      for (std::int32_t p : c.idleDevicePorts)
        if (p == i) t.AddDev(p, false);
      for (std::int32_t p : c.devicePorts)
        if (p == i) t.AddDev(p);
    }
    t.doc->GeneralConf->SetDirectProtoTrans(c.groups);
    t.doc->GeneralConf->SetPortMirroring(c.mirror);
    const pugi::xml_node gw = t.Build();
    for (const auto& [dev, target] : c.targets) {
      const pugi::xml_node d = DeviceById(gw, dev);
      ASSERT_TRUE(d) << c.name << " " << dev;
      // A missing "Translation" reads as an empty target through the null node, which is how the
      // rows with "" demand that there is none.
      EXPECT_EQ(d.child("Protocol").child("Translation").attribute("target").value(), target) << c.name << " " << dev;
    }
    // Matching the expected name is not enough: the target must also exist as a "Protocol" element
    // in the same document.
    EXPECT_EQ(UnresolvedLinks(gw), "") << c.name;
  }
}

TEST(XmlDevices, LinkTranslationNamesTheDevicesProtocols) {
  // Port 0 is the slave; devices on ports 3 and 5 hand it their ASDUs, and a second
  // device of port 3 stands at k = 1 there.
  XmlConf t("QB5", 6);
  t.P(0).Protocol = 0;
  // Protocol 22 keeps these ports out of the frame, so that port numbers and channel positions
  // cannot be mixed up by chance.
  for (std::int32_t i : {1, 2, 4}) t.P(i).Protocol = 22;
  t.P(3).Protocol = 1;
  t.P(5).Protocol = 1;
  // ASDUtransfer holds the 0-based index of the slave port, so 0 is a real target and -1 means
  // none.
  t.AddDev(3).ASDUtransfer = 0;
  t.AddDev(5).ASDUtransfer = 0;
  t.AddDev(3).ASDUtransfer = 0;
  t.AddDev(5, false).ASDUtransfer = 0;  // not in use: not listed
  // The idle device before it has taken position 1 on port index 5, so this one becomes dev_5_2.
  t.AddDev(5).ASDUtransfer = -1;
  const pugi::xml_node gw = t.Build();
  const pugi::xml_node links = DeviceById(gw, "dev_0_0").child("Protocol").child("LinkTranslation");
  std::string v;
  for (pugi::xml_node p : links.children("p")) v += (v.empty() ? "" : " ") + Attrs(p);
  // The order is that of the device list, not of the ports: the second device of port index 3 was
  // added after the one of port index 5 and therefore comes last.
  EXPECT_EQ(v, "v=prot_3_0 v=prot_5_0 v=prot_3_1");
  // The link is written at both ends: the slave lists its devices, and each of those names the
  // slave's protocol.
  EXPECT_EQ(Attrs(DeviceById(gw, "dev_3_0").child("Protocol").child("Translate")), "target=prot_0_0");
  EXPECT_FALSE(DeviceById(gw, "dev_5_2").child("Protocol").child("Translate"));
  EXPECT_EQ(UnresolvedLinks(gw), "");
  // A slave port no device hands anything gets no element.
  t.doc->DeviceList->Items(0)->ASDUtransfer = -1;
  t.doc->DeviceList->Items(1)->ASDUtransfer = -1;
  t.doc->DeviceList->Items(2)->ASDUtransfer = -1;
  // The first three devices now hand over nothing. The idle device still has 0 set and is ignored,
  // so the slave's element disappears altogether instead of staying empty.
  EXPECT_FALSE(DeviceById(t.Build(), "dev_0_0").child("Protocol").child("LinkTranslation"));
}

// ---------------------------------------------------------------------------------------
// Slave ports

TEST(XmlDevices, SlaveProtocolElementSequences) {
  struct Case {
    const char* name;
    std::uint8_t protocol;
    std::uint16_t upSubVer;
    std::uint8_t connection;
    // This is what follows the common sequence, with its own leading comma; an empty text means
    // that nothing follows.
    const char* children;
    const char* type;
  };
  const char* common = "Address,CommunicationDelay,PollingTimeout,TimeSync,TimeoutRemoveCount,TimeoutRemoveTime,ReplaceTime,Type";
  const Case cases[] = {
      {"IEC 101", 0, 1, gw_pctNoControl, "", "isMaster=false|IEC101UB"},
      {"IEC 104", 0, 4, gw_pctTcpIP, ",CyclicAi,SendTestFrame,Iec104Params", "isMaster=false|IEC104"},
      {"Modbus", 2, 1, gw_pctTcpIP, "", "isMaster=false|ModBus"},
      {"EN 62056 up", 8, 1, gw_pctNoControl, "", "isMaster=false|EN 62056-21:2003 ^"},
      {"web server", 14, 1, gw_pctTcpIP,
       ",ForbidOutputs,ForbidFileTransfer,CustomContent,EnableLogging,EnableSyslog,EnableEvents,EnableGenInfo,"
       "EnableConfig,EnableSSL,p",
       "isMaster=false|WebServer"},
      {"setup", 20, 1, gw_pctNoControl, "", "isMaster=false|IEC^ setup"},
      {"OPC UA", 34, 1, gw_pctTcpIP, ",HttpClient,ControllerId", "isMaster=false|OPC UA"},
      {"SMS", 26, 1, gw_pctNoControl, "", "isMaster=false|SMS"},
  };
  for (const Case& c : cases) {
    // No device is added here: a slave port writes its "Device" element by itself, which is why
    // that element has no comment and no logger.
    XmlConf t("QB5", 1);
    Port& p = t.P(0);
    p.Protocol = c.protocol;
    p.SetupProtocolSubVersion(c.upSubVer);
    p.SetconnectionType(c.connection);
    // The three IEC 104 settings are made for every row, yet the IEC 104 row alone may show their
    // elements; in the others they must have no effect.
    p.Setiec104CyclicAI_st("OnePerSec");
    p.iec104SendTestFrame = false;
    p.iec104Params.enabled = true;
    const pugi::xml_node dev = DeviceById(t.Build(), "dev_0_0");
    ASSERT_TRUE(dev) << c.name;
    EXPECT_EQ(Attrs(dev), "id=dev_0_0") << c.name;
    const pugi::xml_node proto = dev.child("Protocol");
    EXPECT_EQ(Attrs(proto), "id=prot_0_0 unique=1") << c.name;
    std::string want;
    // SMS has a sequence of its own, and OPC UA puts LCBC in front of the common one; the
    // remaining protocols start with the common part.
    if (c.protocol == 26)
      want = "Type,Address,SmsPerDay,AllowReboot,AllowCommands";
    else if (c.protocol == 2)
      want = std::string(common).replace(0, 7, "Address");
    else if (c.protocol == 34)
      want = "LCBC," + std::string(common);
    else
      want = common;
    EXPECT_EQ(ChildNames(proto), want + c.children) << c.name;
    EXPECT_EQ(Attrs(proto.child("Type")) + "|" + proto.child_value("Type"), c.type) << c.name;
  }
}

// The "Address" element has a different source per protocol: the link address for Modbus, the
// phone number for SMS. For OPC UA the link address also appears as LCBC.
TEST(XmlDevices, SlaveValues) {
  XmlConf t("QB5", 3);
  Port& m = t.P(0);
  m.Protocol = 2;
  m.portLinkaddress = 17;
  Port& sms = t.P(1);
  sms.Protocol = 26;
  sms.SMSData.PhoneNumber = "+3861234567";
  sms.SMSData.MaxSMSCount = 12;
  sms.SMSData.AllowCommands = true;
  Port& opc = t.P(2);
  opc.Protocol = 34;
  opc.portLinkaddress = 4;
  // With port number 0 the HTTP client is marked inactive, but its element keeps all its children,
  // including the server address, so the settings are not lost from the file.
  opc.httpPortNr = 0;
  opc.httpIpAddr = "10.0.0.9";
  opc.httpControllerID = "ctl-7";
  opc.SetallowTimeSync(1);
  const pugi::xml_node gw = t.Build();
  EXPECT_STREQ(DeviceById(gw, "dev_0_0").child("Protocol").child_value("Address"), "17");
  const pugi::xml_node s = DeviceById(gw, "dev_1_0").child("Protocol");
  EXPECT_EQ(std::string(s.child_value("Address")) + "/" + s.child_value("SmsPerDay") + "/" + s.child_value("AllowReboot") +
                "/" + s.child_value("AllowCommands"),
            "+3861234567/12/false/true");
  const pugi::xml_node o = DeviceById(gw, "dev_2_0").child("Protocol");
  EXPECT_STREQ(o.child_value("LCBC"), "4");
  EXPECT_EQ(Attrs(o.child("TimeSync")), "isEnabled=true");
  // A slave writes just the enabled flag; interval and correction belong to the master form of
  // TimeSync.
  EXPECT_FALSE(o.child("TimeSync").first_child());
  const pugi::xml_node h = o.child("HttpClient");
  EXPECT_EQ(Attrs(h), "active=false");
  EXPECT_EQ(ChildNames(h), "Https,ServerIp,ServerPort,CheckIface,Period");
  EXPECT_STREQ(h.child_value("ServerIp"), "10.0.0.9");
  EXPECT_STREQ(o.child_value("ControllerId"), "ctl-7");
}

// A user without a password, or a password without a user, writes neither element. The first row
// puts markup and the sequence "]]>" into the password: that sequence ends a CDATA section, so the
// text has to be split over several sections and must still read back whole.
TEST(XmlDevices, WebCredentialsBothOrNeither) {
  struct Case {
    const char* user;
    const char* password;
    bool written;
  };
  const Case cases[] = {
      {"admin", "s3cr<e>t]]>x", true}, {"admin", "", false}, {"", "pw", false}, {"", "", false}};
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    Port& p = t.P(0);
    p.Protocol = 14;
    p.httpUser = c.user;
    p.httpPassword = c.password;
    p.httpEnableSms = true;
    p.httpWebSocketPort = 0;
    p.WebServerSSLEnabled = true;
    p.WebServerDeviceKey = true;
    const pugi::xml_node proto = DeviceById(t.Build(), "dev_0_0").child("Protocol");
    EXPECT_EQ(static_cast<bool>(proto.child("User")), c.written) << c.user << "/" << c.password;
    EXPECT_EQ(static_cast<bool>(proto.child("Password")), c.written) << c.user << "/" << c.password;
    if (c.written) {
      EXPECT_EQ(proto.child("User").first_child().type(), pugi::node_cdata);
      EXPECT_EQ(GetCDATAText(proto.child("User"), "?"), c.user);
      EXPECT_EQ(GetCDATAText(proto.child("Password"), "?"), c.password);
      // The credentials stand between EnableSms and EnableSSL. This is checked in the row that
      // writes them, since the other rows have nothing between those two.
      EXPECT_TRUE(ChildNames(proto).ends_with(",EnableSms,User,Password,EnableSSL")) << ChildNames(proto);
    }
    EXPECT_EQ(Attrs(proto.child("EnableSSL")) + "|" + proto.child_value("EnableSSL"), "GenKeyAndCert=true|true");
    // The web server row of the slave sequences ends with a "p" element; with SSL and the device
    // key switched on, as here, it must be gone.
    EXPECT_FALSE(proto.child("p"));
  }
}

// The port has id 5 while the gateway has a single port, so the writer cannot find it in the list.
// It then ignores the port's own timing, 9999 and 9, and uses the fixed values 500, 5 and 20.
TEST(XmlDevices, PseudoPortBeyondTheListGetsFixedSettings) {
  XmlConf t("QB5", 1);
  Port extra;
  extra.Setid(5);
  extra.Protocol = 0;
  extra.queryTimeout = 9999;
  extra.timeoutCount = 9;
  // A complete build comes first so that there is a gateway element to which the extra device can
  // be appended.
  t.xml.CreateXml();
  pugi::xml_node dev = t.xml.mXML().child("Device").append_child("Device");
  t.xml.AddDeviceUp(dev, &extra, 7, -1);
  // The first number is the one passed in the call, the second is the id of the port.
  EXPECT_EQ(Attrs(dev), "id=dev_7_5");
  const pugi::xml_node p = dev.child("Protocol");
  EXPECT_EQ(ChildNames(p), "Address,CommunicationDelay,PollingTimeout,TimeSync,TimeoutRemoveCount,TimeoutRemoveTime,ReplaceTime,Type");
  EXPECT_STREQ(p.child_value("PollingTimeout"), "500");
  EXPECT_STREQ(p.child_value("TimeoutRemoveCount"), "5");
  EXPECT_STREQ(p.child_value("TimeoutRemoveTime"), "20");
  EXPECT_EQ(Attrs(p.child("Type")), "SubVersion=0 isMaster=false");
  EXPECT_STREQ(p.child("Address").child_value("AsduAddressLength"), "2");
}

// One configuration with every kind of device element, written as both file forms:
// xmllint reads each, and every link names a protocol element of the document.
TEST(XmlDevices, EveryKindOfDocumentReadsInXmllint) {
  // Odd numbers are the master protocols and even ones the slaves. The twelve masters come first,
  // so index 12 is the slave with protocol 0; the indexes used further down depend on this order.
  const std::vector<std::uint8_t> protocols{1, 3, 5, 7, 9, 11, 13, 17, 23, 25, 29, 37, 0, 2, 8, 14, 20, 26, 34};
  XmlConf t("QB5", static_cast<std::int32_t>(protocols.size()));
  for (std::size_t i = 0; i < protocols.size(); ++i) {
    Port& p = t.P(static_cast<std::int32_t>(i));
    p.Protocol = protocols[i];
    p.SetComment("Port <" + std::to_string(i) + "> & \"co\"");
    // A slave port writes its own device element, so it gets no device and no objects.
    if (p.Protocol % 2 == 0) continue;
    Device& d = t.AddDev(static_cast<std::int32_t>(i));
    d.SetComment("Dev " + std::to_string(i) + " <&>");
    // All twelve master devices hand their ASDUs to port index 12, which gives its LinkTranslation
    // the twelve entries counted below.
    d.ASDUtransfer = 12;
    for (std::uint8_t type : {otDI, otAI, otCN, otDO, otAO}) {
      Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
      o->SetioType(type);
      // Each port gets its own range of a hundred addresses: index 0 uses 1 to 100, index 1 uses
      // 101 to 200, so objects of different ports never share one.
      o->SetobjectAddrUp(static_cast<std::uint32_t>(100 * i + type % 100 + 1));
      o->SetobjectAddrDown(7);
      // The text holds a CDATA end and markup characters, which must be escaped or split for the
      // file to parse.
      o->SetComment("obj ]]> <x>");
      o->LowMax = 10;
      o->MidDeadBand = 50;
    }
  }
  // Index 15 is the web server and index 17 the SMS port; moving an entry in the protocol list
  // would send these settings to the wrong port without an error.
  t.P(15).httpUser = "op<er>";
  t.P(15).httpPassword = "p]]>w&d";
  t.P(17).SMSData.PhoneNumber = "+386 1 234";
  // The text counts from 1, so this pairs index 0, a master, with index 12, the slave that also
  // takes the ASDUs, and both kinds of link end at the same protocol element.
  t.doc->GeneralConf->SetDirectProtoTrans("1,13");
  const pugi::xml_node gw = t.Build();
  EXPECT_EQ(UnresolvedLinks(gw), "");
  EXPECT_EQ(gw.select_nodes(".//LinkTranslation/p").size(), 12U);
  for (const bool indented : {true, false}) {
    // Each round uses a new writer on the same document, so the second file cannot depend on
    // anything kept from the first. The writer gets a plain pointer, and the document stays owned
    // by the fixture.
    TKalvexXMLFileFormat f;
    f.SetGWSetup(t.doc.get());
    const std::string path = FreshDir("every_kind") + (indented ? "indented.xml" : "compact.xml");
    ASSERT_TRUE(f.FileSaveF(path, indented));
    // An independent parser reads the file from disk, which also covers the text as written and
    // not just the tree in memory.
    EXPECT_TRUE(XmllintAccepts(path)) << path;
  }
}

}  // namespace
}  // namespace gw::test
