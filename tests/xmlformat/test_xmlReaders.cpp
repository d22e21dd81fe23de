// Reading the XML document back into a configuration: the node index, the readers of
// ports, protocols, devices, objects and filters, and the two walks.
#include "xml_fixture.h"
#include "gw_error.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_dataLists.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {
namespace {

// The first element of a text.
struct Elem {
  // Owns the parsed tree. Nodes are only handles into it, so an Elem must stay alive for as long
  // as any node taken from it is used, including nodes kept in an index.
  pugi::xml_document doc;
  // A parse error is reported with its text but does not stop the test, because the fatal ASSERT
  // macros cannot be used in a constructor.
  explicit Elem(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
  pugi::xml_node operator*() const { return doc.document_element(); }
};

// Only the exact text "true" sets the DTR flag here; "TRUE" and "1" both read as false. A missing
// priSecId is stored as 0 and does not leave the old id standing.
TEST(XmlReadPort, AttributesAndFlags) {
  struct Case {
    const char* xml;
    std::uint32_t priSecId;
    bool dtr;
  };
  const Case cases[] = {
      {"<Port name='1'><UseDtrAsPower>true</UseDtrAsPower></Port>", 0, true},
      {"<Port name='1' priSecId='7'><UseDtrAsPower>TRUE</UseDtrAsPower></Port>", 7, false},
      {"<Port name='1'><UseDtrAsPower>1</UseDtrAsPower></Port>", 0, false},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    // The id and the flag start at values that no row expects, so a reader that skipped either
    // field would fail.
    t.P(0).prisec.id = 99;
    t.P(0).UseDtrAsPower = !c.dtr;
    Elem e(c.xml);
    t.xml.ReadPort(&t.P(0), *e);
    EXPECT_EQ(t.P(0).prisec.id, c.priSecId) << c.xml;
    EXPECT_EQ(t.P(0).UseDtrAsPower, c.dtr) << c.xml;
  }
}

// The inUse flag accepts "TRUE", unlike "UseDtrAsPower", so the two must not be moved to one
// common comparison unnoticed. The padded 000042 is read as decimal 42.
TEST(XmlReadPort, GprsIdentificationAndErrors) {
  XmlConf t("QB5", 1);
  Elem e("<Port><GprsDeviceIdentification inUse='TRUE'><![CDATA[\r\nCONNECT\r\n000042\r\n]]>"
         "</GprsDeviceIdentification><ConnectionCheckPeriod unit='second'>45</ConnectionCheckPeriod></Port>");
  t.xml.ReadPort(&t.P(0), *e);
  EXPECT_TRUE(t.P(0).useGprsDeviceIdentification);
  EXPECT_EQ(t.P(0).GprsDeviceIdentification, 42);
  EXPECT_EQ(t.P(0).ConnectionCheckPeriod, 45);
  // The section has no number line and the element no inUse, so both fields fall back to 0 and
  // false. The 42 and true from the first read must not survive.
  Elem shortData("<Port><GprsDeviceIdentification><![CDATA[CONNECT]]></GprsDeviceIdentification></Port>");
  t.xml.ReadPort(&t.P(0), *shortData);
  EXPECT_EQ(t.P(0).GprsDeviceIdentification, 0);
  EXPECT_FALSE(t.P(0).useGprsDeviceIdentification);
  // A period that is not a number is an error and not a default, so the caller learns of it
  // through the exception.
  Elem bad("<Port><ConnectionCheckPeriod>soon</ConnectionCheckPeriod></Port>");
  EXPECT_THROW(t.xml.ReadPort(&t.P(0), *bad), EConvertError);
}

// The partner's address comes from "IpAddress"; the "ClientIpMask" ahead of it must be passed
// over.
TEST(XmlReadPort, PriSecPartner) {
  XmlConf t("QB5", 1);
  Elem both("<TxPort priSecId='3'><PortNumber>2405</PortNumber><ClientIpMask>10.0.0.1</ClientIpMask>"
            "<IpAddress>10.0.0.2</IpAddress></TxPort>");
  t.xml.ReadPort_PriSec(&t.P(0), *both);
  EXPECT_EQ(t.P(0).prisec.wsip, "10.0.0.2");
  EXPECT_EQ(t.P(0).prisec.wsport, 2405);
  EXPECT_EQ(t.P(0).prisec.id, 3U);
  // The address is cut to 15 characters, the length of the longest dotted IPv4 text:
  // 192.168.100.200.7 loses its last two. With no priSecId the id goes back from 3 to 0.
  Elem longIp("<TxPort><PortNumber>1</PortNumber><IpAddress>192.168.100.200.7</IpAddress></TxPort>");
  t.xml.ReadPort_PriSec(&t.P(0), *longIp);
  EXPECT_EQ(t.P(0).prisec.wsip, "192.168.100.200");
  EXPECT_EQ(t.P(0).prisec.id, 0U);
  Elem noPort("<TxPort><IpAddress>10.0.0.9</IpAddress></TxPort>");
  EXPECT_THROW(t.xml.ReadPort_PriSec(&t.P(0), *noPort), EConvertError);
  EXPECT_EQ(t.P(0).prisec.wsip, "192.168.100.200");
}

// The interval comes either as a clock text or, with unit='second', as a plain number. 25:01:01 is
// 25 * 3600 + 61 = 90061, and 1.5 seconds round to 2. Unreadable text gives 0 without an
// exception, while a disabled element leaves the device's interval alone.
TEST(XmlReadProtocol, TimeSyncIntervals) {
  struct Case {
    const char* xml;
    std::int32_t interval;  // seconds; -1: left as it was
  };
  const Case cases[] = {
      {"<TimeSync isEnabled='true'><Interval>00:01:30.000</Interval></TimeSync>", 90},
      {"<TimeSync isEnabled='true'><Interval unit='second'>90</Interval></TimeSync>", 90},
      // A day and more: the hours count on.
      {"<TimeSync isEnabled='true'><Interval>25:01:01.000</Interval></TimeSync>", 90061},
      {"<TimeSync isEnabled='true'><Interval>00:00:01.500</Interval></TimeSync>", 2},
      {"<TimeSync isEnabled='true'><Interval>later</Interval></TimeSync>", 0},
      {"<TimeSync isEnabled='false'><Interval>00:01:30.000</Interval></TimeSync>", -1},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 1;
    Device& d = t.AddDev(0);
    // 777 is no row's result, so it tells an interval that was left alone from one that was
    // written.
    d.SetTimeSyncInterval(777);
    Elem e(std::string("<Protocol>") + c.xml + "</Protocol>");
    t.xml.ReadProtocol(&t.P(0), &d, *e);
    EXPECT_EQ(d.TimeSyncInterval(), c.interval < 0 ? 777 : c.interval) << c.xml;
  }
  // A slave port's protocol without a device.
  XmlConf t("QB5", 1);
  t.P(0).SetallowTimeSync(1);
  Elem e("<Protocol><TimeSync isEnabled='false'/></Protocol>");
  // With a null device there is no interval to set, so the result goes to the port:
  // isEnabled='false' must turn its flag from 1 to 0.
  t.xml.ReadProtocol(&t.P(0), nullptr, *e);
  EXPECT_EQ(t.P(0).allowTimeSync(), 0);
}

// Values that are missing or unreadable get the protocol defaults 30, 15, 10, 20, 12 and 8. "many"
// for k therefore ends as 12, with no exception, and the w beside it is still read as 4.
TEST(XmlReadProtocol, Iec104ParamsDefaults) {
  struct Case {
    const char* xml;
    std::uint32_t t0, t1, t2, t3;
    std::int32_t k, w;
  };
  const Case cases[] = {
      {"<Iec104Params><t1>20</t1></Iec104Params>", 30, 20, 10, 20, 12, 8},
      {"<Iec104Params><k>many</k><w>4</w></Iec104Params>", 30, 15, 10, 20, 12, 4},
  };
  for (const Case& c : cases) {
    TIEC104Params p;
    // These old values must be overwritten: a t0 or k absent from the XML becomes its default and
    // does not keep what the structure held before.
    p.t0 = 1;
    p.k = 99;
    Elem e(c.xml);
    TKalvexXMLConf_DXML::GetIec104Params(*e, p);
    EXPECT_TRUE(p.enabled) << c.xml;
    EXPECT_EQ(p.t0.val, c.t0) << c.xml;
    EXPECT_EQ(p.t1.val, c.t1) << c.xml;
    EXPECT_EQ(p.t2.val, c.t2) << c.xml;
    EXPECT_EQ(p.t3.val, c.t3) << c.xml;
    EXPECT_EQ(p.k, c.k) << c.xml;
    EXPECT_EQ(p.w, c.w) << c.xml;
  }
  TIEC104Params p;
  // An element of another name is ignored even though it holds a "t1". The structure stays
  // disabled, as it was when constructed.
  Elem other("<Other><t1>20</t1></Other>");
  TKalvexXMLConf_DXML::GetIec104Params(*other, p);
  EXPECT_FALSE(p.enabled);
}

// One device is read several times in turn, so each part below starts from what the part before
// left in it.
TEST(XmlReadDevice, ForwardingReportsAndPeriods) {
  XmlConf t("QB5", 1);
  t.P(0).Protocol = 13;
  Device& d = t.AddDev(0);
  struct Case {
    const char* text;
    std::uint8_t forwardGI;
  };
  // The byte is the reverse of the text: "false" gives 1 and "true" gives 0. Text that is neither
  // also ends at 0.
  for (const Case& c : {Case{"false", 1}, Case{"true", 0}, Case{"maybe", 0}}) {
    Elem e(std::string("<Protocol comment='feeder'><GeneralInterrogationForwarding>") + c.text +
           "</GeneralInterrogationForwarding></Protocol>");
    t.xml.ReadDevice(&d, *e);
    EXPECT_EQ(d.ForwardGI, c.forwardGI) << c.text;
    EXPECT_EQ(d.Comment(), "feeder");
  }
  // createDataSet and IEDSettings stand on every "ReportControl" but are kept once for the whole
  // list. The two elements contradict each other so that the checks below show the first one
  // deciding. "ClientPoll" is accepted in capitals.
  Elem reports("<Protocol><ReportControl path='a' datSetPath='b' createDataSet='true' IEDSettings='false' "
               "dataChange='0'/><ReportControl path='c' createDataSet='false' IEDSettings='true'/>"
               "<ClientPoll>TRUE</ClientPoll></Protocol>");
  t.xml.ReadDevice(&d, *reports);
  T61850RCList& rcl = d.iec61850RCList();
  ASSERT_EQ(rcl.Count(), 2);
  EXPECT_EQ(rcl.Items(0)->RCBPath(), "a");
  EXPECT_EQ(rcl.Items(0)->DSPath(), "b");
  EXPECT_FALSE(rcl.Items(0)->dataChange());
  EXPECT_TRUE(rcl.createFirstRPC());
  EXPECT_FALSE(rcl.IEDSettings());
  EXPECT_TRUE(rcl.pollingMode());
  // "Integrity" is read and stored before "Class1" fails, so the device keeps the 60 after the
  // exception. A failed read is not rolled back, and callers must not expect an unchanged device.
  Elem periods("<Protocol><Periods><Integrity>60</Integrity><Class1>often</Class1></Periods></Protocol>");
  EXPECT_THROW(t.xml.ReadDevice(&d, *periods), EConvertError);
  EXPECT_EQ(d.DNPIntegrityScanPeriod(), 60);
}

// The key is the element's name, as spelled, plus its "name" attribute or, failing that, its
// "Name" child. A "Port" with neither and a "Device" without an id get no entry, and neither does
// "RxPort". A protocol is filed under the id of its device.
TEST(XmlNodeIndex, KeysAndReplacement) {
  XmlConf t("QB5", 0);
  Elem doc("<Device><Channel id='chan_0'><Port name='1'/><Port><Name>3</Name></Port><port name='4'/>"
           "<Port/><TxPort name='1'/><RxPort name='1'/><Device id='dev_0_0'><Protocol n='first'/></Device>"
           "<Device><Protocol/></Device></Channel>"
           "<Channel id='chan_1'><Port name='1' later='yes'/></Channel></Device>");
  t.xml.FillNodeCache(Children(*doc, "Channel"));
  EXPECT_EQ(t.xml.NodeCacheSize(), 5U);  // Port_1, Port_3, port_4, TxPort_1, Protocol_dev_0_0
  // Both channels hold a port 1. The later one replaces the earlier under the same key, so the
  // count above includes it once.
  EXPECT_STREQ(t.xml.CachedNode("Port_1").attribute("later").value(), "yes");
  EXPECT_TRUE(t.xml.CachedNode("Port_3"));
  EXPECT_TRUE(t.xml.CachedNode("port_4"));
  EXPECT_TRUE(t.xml.CachedNode("TxPort_1"));
  // Asking for a key that is not in the index gives an empty node, which tests as false.
  EXPECT_FALSE(t.xml.CachedNode("RxPort_1"));
  EXPECT_STREQ(t.xml.CachedNode("Protocol_dev_0_0").attribute("n").value(), "first");
}

// "Normalization" sets the Low limits and "Scale" the Hi limits, and a limit that is not named
// keeps its value. A decimal comma is accepted, so 9,5 is 9.5. Dead bands are stored in hundredths
// (1.5 becomes 150), while the high dead band counts in halves, so 3 becomes 6. On the VU6E, db2
// goes to the zero dead band: 0.125 is 12.5 hundredths and gives 12, 0.375 is 37.5 and gives 38.
TEST(XmlReadObjects, FiltersAndFlags) {
  struct Case {
    const char* code;
    const char* filters;
    float lowMin, lowMax, hiMin, hiMax;
    std::uint16_t mid, zero;
    std::uint8_t high;
  };
  // Start: LowMin 1, LowMax 2, HiMin 3, HiMax 4, MidDeadBand 0, ZeroDeadBand 0, HighDeadBand 4.
  const Case cases[] = {
      {"QB5", "<Filter class='Normalization'><Max>10</Max></Filter>", 1, 10, 3, 4, 0, 0, 4},
      {"QB5", "<Filter class='Scale'><Max>9,5</Max><Min>-1</Min></Filter>", 1, 2, -1, 9.5f, 0, 0, 4},
      // Without "Type" the legacy form; db2 as the high dead band.
      {"QB5", "<Filter class='Deadband'><Threshold db1='1.5' db2='3'/></Filter>", 1, 2, 3, 4, 150, 0, 6},
      // Zero dead bands in hundredths, halves to the even neighbour.
      {"VU6E", "<Filter class='Deadband'><Type>Legacy</Type><Threshold db1='0' db2='0.125'/></Filter>", 1, 2, 3, 4, 0,
       12, 4},
      {"VU6E", "<Filter class='Deadband'><Type>Legacy</Type><Threshold db1='0' db2='0.375'/></Filter>", 1, 2, 3, 4, 0,
       38, 4},
      {"QB5", "<Filter class='Deadband'><Type>Absolute</Type><Threshold>2.5</Threshold></Filter>", 1, 2, 3, 4, 250, 0,
       4},
      // Along the first branch of a Proxy only.
      {"QB5",
       "<Filter class='Proxy'><Filter class='Scale'><Max>7</Max></Filter>"
       "<Filter class='Normalization'><Max>8</Max></Filter></Filter>",
       1, 2, 3, 7, 0, 0, 4},
  };
  for (const Case& c : cases) {
    XmlConf t(c.code, 1);
    t.P(0).Protocol = 1;
    Device& d = t.AddDev(0);
    Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
    o->SetioType(otAI);
    // Four different limits, so a filter that writes into the wrong one is seen at once.
    o->LowMin = 1;
    o->LowMax = 2;
    o->HiMin = 3;
    o->HiMax = 4;
    o->MidDeadBand = 0;
    o->ZeroDeadBand = 0;
    o->HighDeadBand = 4;
    Elem e(std::string("<Object type='AI' oldId='12' comment='flow'>") + c.filters + "</Object>");
    t.xml.ReadObject(o, *e);
    // The floats can be compared exactly because every limit used here, 9.5 included, has an exact
    // binary form.
    EXPECT_EQ(o->LowMin, c.lowMin) << c.filters;
    EXPECT_EQ(o->LowMax, c.lowMax) << c.filters;
    EXPECT_EQ(o->HiMin, c.hiMin) << c.filters;
    EXPECT_EQ(o->HiMax, c.hiMax) << c.filters;
    EXPECT_EQ(o->MidDeadBand, c.mid) << c.filters;
    EXPECT_EQ(o->ZeroDeadBand, c.zero) << c.filters;
    EXPECT_EQ(o->HighDeadBand, c.high) << c.filters;
    EXPECT_EQ(o->PosInBin, 12);
    EXPECT_EQ(o->Comment(), "flow");
  }
  XmlConf t("QB5", 0);
  ObjektFrm f(nullptr, false);
  // Set beforehand because the XML below does not mention it: a missing flag must be read as false
  // and not left at its old value.
  f.noMainLog = true;
  // "yes" does not count as true; "GIOff" beside it shows the text that does.
  Elem flags("<Formula><NoCsvLog>yes</NoCsvLog><GIOff>true</GIOff></Formula>");
  t.xml.ReadObjectFlags(&f, *flags);
  EXPECT_FALSE(f.noCsvLog);
  EXPECT_FALSE(f.noMainLog);
  EXPECT_TRUE(f.GIOff);
  // A dead band "Scale" that gives min but no max is refused with an exception and gets no
  // default.
  Elem badScale("<Object><Filter class='Deadband'><Scale min='1'/></Filter></Object>");
  EXPECT_THROW(t.xml.ReadObject(&f, *badScale), EConvertError);
}

// The text is built by hand so that the names show where each part belongs: device d1 must hold
// the objects o10, o11 and o12. The configuration starts without ports, so the ports and devices
// counted below have to come from the XML.
TEST(XmlCreateConf, ChannelsWithMasterDevices) {
  XmlConf t("QB5", 0);
  std::string text = "<Setup device='Gateway'><Device id='Gateway'>";
  for (int c = 0; c < 2; ++c) {
    text += "<Channel id='chan_" + std::to_string(c) + "'><Port name='" + std::to_string(c + 1) + "'/>" +
            "<Device id='dev_" + std::to_string(c) + "_0'><Protocol comment='d" + std::to_string(c) +
            "'><Type isMaster='true'>x</Type></Protocol><Objects>";
    for (int o = 0; o < 3; ++o)
      text += "<Object type='AI' comment='o" + std::to_string(c) + std::to_string(o) + "'/>";
    text += "</Objects></Device></Channel>";
  }
  // This channel has no "Port" and its device is marked as no master. It must add neither a port
  // nor a device, so both counts stay at 2.
  text += "<Channel id='chan_9'><Device id='dev_9_0'><Protocol><Type isMaster='false'/></Protocol>"
          "<Objects><Object/></Objects></Device></Channel></Device></Setup>";
  t.xml.LoadST(text);
  t.xml.CreateConfFromXML();
  EXPECT_EQ(t.doc->PortCount(), 2);
  ASSERT_EQ(t.doc->DeviceCount(), 2);
  for (int c = 0; c < 2; ++c) {
    Device* d = t.doc->DeviceList->Items(c);
    EXPECT_EQ(d->Comment(), "d" + std::to_string(c));
    ASSERT_EQ(d->objectCount(), 4);  // the status object first
    for (int o = 0; o < 3; ++o) {
      // The offset of one skips the status object that the device brings along; the first "Object"
      // of the XML therefore sits at index 1.
      EXPECT_EQ(d->ObjectList().Items(o + 1)->Comment(), "o" + std::to_string(c) + std::to_string(o));
      EXPECT_EQ(d->ObjectList().Items(o + 1)->objectType(), otAI);
    }
  }
}

// A round trip in four steps: set values, write the XML, change the values in the configuration,
// then complete it from the text. The text must be taken before the changes, or it would hold the
// changed values.
TEST(XmlUpdateConf, TakesBackWhatOnlyTheXmlHolds) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 1;
  t.P(1).Protocol = 0;
  t.P(1).iec104SendTestFrame = false;
  Device& d = t.AddDev(0);
  d.SetComment("meter");
  d.iec10XExpectActTerm = false;
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  o->SetioType(otDI);
  o->SetobjectAddrUp(5);
  o->noCsvLog = true;
  o->GIOff = true;
  t.doc->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = t.doc->GetFrmObjX(0);
  f->SetioType(otAI);
  f->SetobjectAddrUp(9);
  f->SetFormula("@5");
  f->HiMax = 50;
  f->noMainLog = true;
  t.Build();
  const std::string text = t.xml.XMLText();

  // Every value checked at the end is first moved away from what the text holds, so an update that
  // did nothing would fail each check.
  d.SetComment("other");
  d.iec10XExpectActTerm = true;
  o->noCsvLog = false;
  o->GIOff = false;
  f->HiMax = 1;
  f->noMainLog = false;
  // A separate reader on the same configuration: it knows nothing but the loaded text, so nothing
  // left over from the writing side can help it.
  TKalvexXMLConf_DXML r;
  r.SetGWSetup(t.doc.get());
  r.LoadST(text);
  r.UpdateConfFromXML();
  // The checks go through d, o and f, obtained before the update. It must therefore write into the
  // existing objects; replacing them would leave these references dangling.
  EXPECT_EQ(d.Comment(), "meter");
  EXPECT_FALSE(d.iec10XExpectActTerm);
  EXPECT_TRUE(o->noCsvLog);
  EXPECT_TRUE(o->GIOff);
  EXPECT_EQ(f->HiMax, 50);
  EXPECT_TRUE(f->noMainLog);
}

// The root has no "Device" child, so the update has nothing to work on and must return without
// touching the save type.
TEST(XmlUpdateConf, NoGatewayDeviceChangesNothing) {
  XmlConf t("QB5", 1);
  t.xml.LoadST("<Setup device='Gateway'/>");
  // Set after the load, so that only the update could still change it.
  t.xml.saveType().SetCode("QB5");
  t.xml.UpdateConfFromXML();
  EXPECT_EQ(t.xml.saveType().code(), "QB5");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// The core form (CSV or BIN) carries the save history: completing from the XML must not
// repeat its rows; a configuration without history takes the XML's.
TEST(XmlUpdateConf, SaveHistoryIsNotRepeated) {
  struct Case {
    bool coreHasHistory;
    std::int32_t rowsAfter;
  };
  // Both rows expect 2 but for different reasons. In the first the configuration already has its
  // two rows, and adding the XML's would make 4; in the second it is empty and must take both from
  // the XML.
  for (const Case& c : {Case{true, 2}, Case{false, 2}}) {
    XmlConf t("QB5", 1);
    // Emptied first, so the counts below do not depend on what a new configuration brings along.
    t.doc->saveHistory->ClearAndFree();
    t.doc->saveHistory->AddNew();
    t.doc->saveHistory->AddNew();
    t.Build();
    const std::string text = t.xml.XMLText();
    // Cleared only after the text was taken, so the XML holds two rows in either case.
    if (!c.coreHasHistory) t.doc->saveHistory->ClearAndFree();
    ASSERT_EQ(t.doc->saveHistory->Count(), c.coreHasHistory ? 2 : 0);
    TKalvexXMLConf_DXML r;
    r.SetGWSetup(t.doc.get());
    r.LoadST(text);
    r.UpdateConfFromXML();
    EXPECT_EQ(t.doc->saveHistory->Count(), c.rowsAfter) << c.coreHasHistory;
  }
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// Devices are matched to their elements by port and position in the channel: in a
// transparent group every member's devices are numbered in the lead's channel.
TEST(XmlUpdateConf, DevicesOfGroupsFindTheirElements) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> protocols;
    const char* mirror;
    const char* transparent;
    std::vector<std::int32_t> devicePorts;
  };
  const Case cases[] = {
      {"transparent group", {18, 1, 1}, "", "1..3", {1, 2, 2}},
      {"mirror group", {0, 1, 1}, "2,3", "", {1, 2, 2}},
      {"plain ports", {1, 1}, "", "", {0, 1, 0}},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", static_cast<std::int32_t>(c.protocols.size()));
    for (std::size_t i = 0; i < c.protocols.size(); ++i) {
      t.P(static_cast<std::int32_t>(i)).Protocol = c.protocols[i];
      t.P(static_cast<std::int32_t>(i)).portLinkaddress = 3;
    }
    t.doc->GeneralConf->SetPortMirroring(c.mirror);
    t.doc->GeneralConf->transparent().Setlist(c.transparent);
    std::vector<Device*> devs;
    for (std::size_t k = 0; k < c.devicePorts.size(); ++k) {
      devs.push_back(&t.AddDev(c.devicePorts[k]));
      // A different comment for each device, so that one matched to the wrong element shows whose
      // element it was given.
      devs.back()->SetComment("dev" + std::to_string(k));
    }
    t.Build();
    const std::string text = t.xml.XMLText();
    // One common text for all: a device whose element is not found keeps "changed", which tells a
    // missed match from a swapped one.
    for (Device* d : devs) d->SetComment("changed");
    TKalvexXMLConf_DXML r;
    r.SetGWSetup(t.doc.get());
    r.LoadST(text);
    r.UpdateConfFromXML();
    for (std::size_t k = 0; k < devs.size(); ++k) EXPECT_EQ(devs[k]->Comment(), "dev" + std::to_string(k)) << c.name;
  }
}

// Character data holding the section markers comes back as it was written.
TEST(XmlReadPort, CDataMarkersSurvive) {
  // A CDATA section ends at the first "]]>", so a text containing it cannot be written as one
  // plain section. An opening marker inside a section is ordinary text and must not be taken for a
  // new one. "]]>]]>" holds the end marker twice in a row.
  for (const char* user : {"a]]>b", "<![CDATA[x", "]]>]]>", "plain"}) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 14;
    t.P(0).httpUser = user;
    // The added mark makes the password differ from the user, so the two fields cannot be
    // exchanged unnoticed.
    t.P(0).httpPassword = std::string(user) + "!";
    t.Build();
    const std::string text = t.xml.XMLText();
    // Both are cleared after writing, so the values checked below can only come from the text.
    t.P(0).httpUser.clear();
    t.P(0).httpPassword.clear();
    TKalvexXMLConf_DXML r;
    r.SetGWSetup(t.doc.get());
    r.LoadST(text);
    r.UpdateConfFromXML();
    EXPECT_EQ(t.P(0).httpUser, user) << text;
    EXPECT_EQ(t.P(0).httpPassword, std::string(user) + "!");
  }
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// The protocol a "Protocol" names by its "Type", as the writer puts it.
TEST(XmlReadAlone, ProtocolOfType) {
  struct Case {
    const char* proto;
    bool master;
    int protocol;  // -1: none
    int subVer;
  };
  const Case cases[] = {
      {"<Protocol><Type SubVersion='4' isMaster='true'>IEC104</Type></Protocol>", true, 1, 4},
      {"<Protocol><Type SubVersion='3' isMaster='true'>ModBus</Type></Protocol>", true, 3, -1},
      {"<Protocol><Type isMaster='false'>ModBus</Type></Protocol>", false, 2, -1},
      {"<Protocol><Type isMaster='true'>DALI</Type></Protocol>", true, 37, -1},
      {"<Protocol><Type isMaster='false'>SMS</Type></Protocol>", false, 26, -1},
      {"<Protocol><Type isMaster='false'>IEC104</Type></Protocol>", false, 0, 4},
      {"<Protocol><Type isMaster='false'>WebServer</Type></Protocol>", false, 14, -1},
      // A slave name in a master's "Type", a name of nothing, no "Type".
      {"<Protocol><Type isMaster='true'>WebServer</Type></Protocol>", true, -1, -1},
      {"<Protocol><Type isMaster='false'>Nothing</Type></Protocol>", false, -1, -1},
      {"<Protocol/>", true, -1, -1},
      // The GPRS modem's "Type" without "isMaster" is passed over for the one with it.
      {"<Protocol><Type>GPRS Modem</Type><Type isMaster='true'>DNP3 v</Type></Protocol>", true, 5, -1},
  };
  for (const Case& c : cases) {
    Elem e(c.proto);
    // Neither a valid result nor the -1 for none, so the last check proves that the output is
    // written even when no protocol is found.
    std::int32_t sv = -7;
    const std::optional<std::uint8_t> p = TKalvexXMLConf_DXML::ProtocolOfType(*e, c.master, &sv);
    if (c.protocol < 0) {
      EXPECT_FALSE(p) << c.proto;
    } else {
      // Must be fatal: reading an empty optional on the next line would be undefined.
      ASSERT_TRUE(p) << c.proto;
      EXPECT_EQ(*p, c.protocol) << c.proto;
    }
    EXPECT_EQ(sv, c.subVer) << c.proto;
  }
}

// The connection of a "Port": its class, and for TCP/IP which of the address and the port
// number comes first.
TEST(XmlReadAlone, PortConnection) {
  struct Case {
    const char* port;
    std::uint8_t conn;
    const char* ip;
    std::uint16_t tcpPort;
    std::uint8_t baud;
    std::uint8_t parity;
  };
  const Case cases[] = {
      {"<Port class='TcpIpClient'><IpAddress>plc.local</IpAddress><PortNumber>502</PortNumber></Port>", gw_pctTcpIP,
       "plc.local", 502, 6, 0},
      {"<Port class='TcpIpClient'><PortNumber>2404</PortNumber><IpAddress>10.0.0.5</IpAddress></Port>",
       gw_pctTcpIPClient, "10.0.0.5", 2404, 6, 0},
      {"<Port class='TcpIpServer'><PortNumber>2404</PortNumber><ClientIpMask>10.0.0.0</ClientIpMask></Port>",
       gw_pctTcpIPServer, "0.0.0.0", 2404, 6, 0},
      // A port number past 16 bits is cut to the largest.
      {"<Port class='TcpIpServer'><ClientIpMask>10.0.0.0</ClientIpMask><PortNumber>99999</PortNumber></Port>",
       gw_pctTcpIP, "0.0.0.0", 65535, 6, 0},
      {"<Port class='SerialPort'><BaudRate>115200</BaudRate><Parity>even</Parity></Port>", gw_pctNoControl,
       "0.0.0.0", 0, 9, 2},
      // Empty settings (an earlier save wrote so a byte it had no text for) leave the settings.
      {"<Port class='SerialPort'><BaudRate/><Parity></Parity></Port>", gw_pctNoControl, "0.0.0.0", 0, 6, 0},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 1);
    Elem e(c.port);
    t.xml.ReadPortConnection(&t.P(0), *e);
    EXPECT_EQ(t.P(0).connectionType(), c.conn) << c.port;
    EXPECT_EQ(t.P(0).tcp_ip().IPorName(), c.ip) << c.port;
    EXPECT_EQ(t.P(0).tcp_ip().GetPort(), c.tcpPort) << c.port;
    EXPECT_EQ(t.P(0).baudRate, c.baud) << c.port;
    EXPECT_EQ(t.P(0).Parity, c.parity) << c.port;
  }
  // A text its table does not hold is refused naming it: the default in its place would
  // change the line without a word.
  const struct {
    const char* port;
    const char* named;
  } refused[] = {
      {"<Port name='1' class='SerialPort'><BaudRate>123</BaudRate></Port>", "'123'"},
      {"<Port name='1' class='SerialPort'><Parity>mark</Parity></Port>", "'mark'"},
      {"<Port name='1' class='SerialPort'><DataBits>9</DataBits></Port>", "'9'"},
      {"<Port name='1' class='SerialPort'><StopBits>1.5</StopBits></Port>", "'1.5'"},
  };
  // One wrong text per setting. Each is close to a real one, such as 1.5 stop bits, so nothing may
  // be rounded or matched to a neighbour.
  for (const auto& c : refused) {
    XmlConf t("QB5", 1);
    Elem e(c.port);
    try {
      t.xml.ReadPortConnection(&t.P(0), *e);
      // Reached only when no exception came, and so marks a wrong text that was accepted.
      ADD_FAILURE() << "taken: " << c.port;
    } catch (const EConvertError& x) {
      // The text is searched for with its quotes, so the message must repeat exactly what the XML
      // held.
      EXPECT_NE(std::string(x.what()).find(c.named), std::string::npos) << x.what();
    }
    // The refused rate 123 must not leave a half-made change behind: the index is still the 6 the
    // port started with.
    EXPECT_EQ(t.P(0).baudRate, 6) << c.port;
  }
}

}  // namespace
}  // namespace gw::test
