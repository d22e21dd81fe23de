// Master devices, slave ports and their objects tried from outside: what the written
// document gives a reader, at sizes and with texts nobody types by hand.
#include <cmath>
#include <map>
#include <set>

#include "xml_fixture.h"
#include "gw_error.h"
#include "iec61850_data.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_typeDefs.h"
#include "setup_CSVFileFormat.h"
#include "setup_CSVFileFormat_file.h"

namespace gw::test {
namespace {

Objekt& AddObj(XmlConf& t, Device& d, std::uint8_t type, std::uint32_t up, std::uint32_t down) {
  Objekt* o = t.doc->AddObjectsPS(&d, nullptr, -1, 1);
  o->SetioType(type);
  o->SetobjectAddrUp(up);
  o->SetobjectAddrDown(down);
  return *o;
}

// Every id of the document, with how often it stands.
std::map<std::string, int> Ids(pugi::xml_node root) {
  std::map<std::string, int> seen;
  for (pugi::xpath_node x : root.select_nodes("//*[@id]")) ++seen[x.node().attribute("id").value()];
  return seen;
}

// Links ("ref", "target", LinkTranslation's "v") that name no id of the document.
std::string Unresolved(pugi::xml_node root) {
  const std::map<std::string, int> ids = Ids(root);
  std::set<std::string> bad;
  for (pugi::xpath_node x : root.select_nodes("//*[@ref]"))
    if (!ids.count(x.node().attribute("ref").value()))
      bad.insert(std::string(x.node().name()) + ":" + x.node().attribute("ref").value());
  for (pugi::xpath_node x : root.select_nodes("//*[@target]"))
    if (!ids.count(x.node().attribute("target").value()))
      bad.insert(std::string(x.node().name()) + ":" + x.node().attribute("target").value());
  for (pugi::xpath_node x : root.select_nodes("//LinkTranslation/p"))
    if (!ids.count(x.node().attribute("v").value())) bad.insert(std::string("p:") + x.node().attribute("v").value());
  std::string s;
  for (const std::string& b : bad) s += (s.empty() ? "" : ",") + b;
  return s.size() > 400 ? s.substr(0, 400) + "..." : s;
}

// A time-sync interval of a day or more is written with the hours counting on; the
// document's reader takes back the same number of seconds.
TEST(OutsideXm2, TimeSyncIntervalOfADayOrMoreReadsBack) {
  for (const std::int32_t seconds : {86399, 86400, 90061, 604800}) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 1;
    Device& d = t.AddDev(0);
    d.SetminTimeSync(true);
    d.SetTimeSyncInterval(seconds);
    const pugi::xml_node proto = t.Build().select_node(".//Channel/Device/Protocol").node();
    ASSERT_TRUE(proto.select_node("TimeSync/Interval")) << seconds;
    d.SetTimeSyncInterval(1);
    t.xml.ReadProtocol(&t.P(0), &d, proto);
    EXPECT_EQ(d.TimeSyncInterval(), seconds) << proto.select_node("TimeSync/Interval").node().child_value();
  }
}

// A large configuration: slave ports of four kinds, masters of eight, devices that send
// their data to slave ports and ports paired for direct translation.
void FillLarge(XmlConf& t, std::int32_t devices, std::int32_t objectsPerDevice) {
  const std::uint8_t slaves[] = {0, 2, 0, 34, 0, 2, 14, 0};
  const std::uint8_t masters[] = {1, 3, 5, 7, 9, 11, 13, 37};
  for (std::int32_t i = 0; i < 8; ++i) {
    t.P(i).Protocol = slaves[i];
    if (slaves[i] == 0) t.P(i).SetupProtocolSubVersion(4);
    t.P(8 + i).Protocol = masters[i];
  }
  t.doc->GeneralConf->SetDirectProtoTrans("1,9\r\n3,11\r\n");
  std::uint32_t up = 1;
  for (std::int32_t k = 0; k < devices; ++k) {
    Device& d = t.AddDev(8 + k % 8);
    d.ASDUtransfer = k % 8 == 6 ? -1 : k % 8;
    d.SetComment("Device " + std::to_string(k));
    for (std::int32_t j = 0; j < objectsPerDevice; ++j) {
      static const std::uint8_t types[] = {otDI, otAI, otCN, otDO, otAO};
      AddObj(t, d, types[j % 5], up++, static_cast<std::uint32_t>(j / 2 + 1));
    }
  }
}

// Ids stay unique and every link resolves in a document of 254 devices and 8,192 objects.
TEST(OutsideXm2, LargeDocumentIdsUniqueAndLinksResolve) {
  XmlConf t("QB5", 16);
  FillLarge(t, 254, 32);
  const pugi::xml_node gw = t.Build();
  for (const auto& [id, n] : Ids(t.xml.mXML())) EXPECT_EQ(n, 1) << id;
  EXPECT_EQ(Unresolved(t.xml.mXML()), "");
  EXPECT_EQ(gw.select_nodes(".//Channel/Device").size(), 254U + 8U);
}

// A command of the virtual port sent by a slave port names the input it maps onto (the
// input whose up address is its down address): its "MxValue" and "Ref" must name that
// input's value and filter as written, whatever the input's type and device, or be left out.
TEST(OutsideXm2, VirtualCommandLinksResolve) {
  struct Case {
    const char* name;
    std::uint8_t out;    // the virtual command (up 50, down 40)
    std::uint8_t input;  // the input with up address 40
    std::int32_t port;   // of the input's device: 102 virtual, 1 a DNP3 master
  };
  const Case cases[] = {
      {"DO onto a virtual DI", otDO, otDI, 102},
      {"AO onto a virtual AI", otAO, otAI, 102},
      {"DO onto a virtual AI", otDO, otAI, 102},
      {"AO onto a virtual DI", otAO, otDI, 102},
      {"DO onto a virtual counter", otDO, otCN, 102},
      {"DO onto a DNP3 device's DI", otDO, otDI, 1},
      {"AO onto a DNP3 device's AI", otAO, otAI, 1},
  };
  for (const Case& c : cases) {
    XmlConf t("QB5", 2);
    t.P(0).Protocol = 0;
    t.P(0).SetupProtocolSubVersion(4);
    t.P(1).Protocol = 5;
    Device& v = t.AddDev(102);
    Device& d = c.port == 102 ? v : t.AddDev(c.port);
    AddObj(t, d, c.input, 40, 7);
    AddObj(t, v, c.out, 50, 40);
    t.Build();
    EXPECT_EQ(Unresolved(t.xml.mXML()), "") << c.name;
  }
}

// A CSV file whose device in use has no object lines loads; its document then builds
// (or the build names the device), and every link of it resolves.
TEST(OutsideXm2, CsvDeviceWithoutObjectLinesBuilds) {
  const char* head =
      ";.;74;VU6e;Date:31/12/24 14:05:07\r\n#Port Configuration\r\n#x\r\n'a\r\n#Device Configuration\r\n#x\r\n"
      "'0;'1;'1;'0;'0;'2;'1;'0\r\n";
  for (const std::string& text : {std::string(head), std::string(head) + "#Object Configuration\r\n#Nr;ObjTyp\r\n"}) {
    InstallXmlTestSettings();
    auto doc = std::make_unique<TGWSetupData>();
    doc->product()->SetCode("VU6");
    doc->initDefaults();
    doc->ResetArrays();
    TCSVFileFormat f;
    f.SetGWSetup(doc.get());
    f.SetOnCSVNotify([](TCSVFormat*, std::int32_t, const std::string&, const std::string&, std::int32_t& ret) { ret = 0; });
    TStrings lines;
    f.DecodeFileBytes(text, lines);
    f.LoadInfoStl(lines);
    ASSERT_TRUE(f.loadCSVConf(lines));
    ASSERT_EQ(doc->DeviceCount(), 1);
    ASSERT_TRUE(doc->DeviceList->Items(0)->InUse());
    TKalvexXMLConf_DXML x;
    x.SetGWSetup(doc.get());
    try {
      x.CreateXml();
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("dev"), std::string::npos) << e.what();
      continue;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not a configuration error: " << e.what();
      continue;
    }
    EXPECT_EQ(Unresolved(x.mXML()), "");
  }
}

// Port timings are unsigned 32-bit values (a CSV file carries the whole range): the
// document says the same number, never a negative one.
TEST(OutsideXm2, PortTimingsBeyondInt32Range) {
  for (const std::uint32_t v : {2147483648u, 4294967295u}) {
    for (const bool slave : {false, true}) {
      XmlConf t("QB5", 1);
      Port& p = t.P(0);
      p.Protocol = slave ? 0 : 1;
      p.pollDelay = TUINT32ms(v);
      p.queryTimeout = TUINT32ms(v);
      p.disableTimeout = TUINT32s(v);
      if (!slave) t.AddDev(0);
      const pugi::xml_node proto = t.Build().select_node(".//Channel/Device/Protocol").node();
      ASSERT_TRUE(proto);
      for (const char* name : {"CommunicationDelay", "PollingTimeout", "TimeoutRemoveTime"})
        EXPECT_EQ(std::string(proto.child_value(name)), std::to_string(v)) << name << (slave ? " slave" : " master");
    }
  }
}

// A slave port with a status address names its status object ("Status" ref): the object
// is in the document, in the built text and in the saved file alike.
TEST(OutsideXm2, PortStatusObjectIsWritten) {
  XmlConf t("QB5", 2);
  t.P(0).Protocol = 0;
  t.P(0).SetupProtocolSubVersion(4);
  t.P(0).statusAddr = 10;
  t.P(1).Protocol = 5;
  AddObj(t, t.AddDev(1), otDI, 11, 3);
  t.doc->PortStatus_update();
  t.Build();
  EXPECT_EQ(Unresolved(t.xml.mXML()), "");
  TKalvexXMLFileFormat f;
  f.SetGWSetup(t.doc.get());
  const std::string path = FreshDir("port_status") + "saved.xml";
  ASSERT_TRUE(f.FileSaveF(path, true));
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file(path.c_str()));
  EXPECT_EQ(Unresolved(d), "");
}

// A web password the device would read otherwise (an XML reader turns CR into LF inside
// CDATA) is refused with a configuration error, or written so that xmllint reads it as set.
TEST(OutsideXm2, WebPasswordWithCarriageReturn) {
  for (const std::string& pw : {std::string("p\rw"), std::string("p\r\nw")}) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 14;
    t.P(0).httpUser = "admin";
    t.P(0).httpPassword = pw;
    try {
      t.xml.CreateXml();
    } catch (const Error&) {
      continue;
    }
    const std::string path = FreshDir("web_pw") + "pw.xml";
    ASSERT_EQ(WriteFileReplacing(path, t.xml.XMLText()), fwOK);
    const TToolRun r = RunTool({GW_XMLLINT, "--xpath", "string(//Password)", path}, true);
    EXPECT_EQ(r.output, pw + "\n");
  }
}

// The IED's report-settings text goes into the document whole: a text the device's reader
// would take only in part (a second root element, text beside the root) ends the build
// with the reason, as a text that does not parse does.
TEST(OutsideXm2, IedReportSettingsTakenWholeOrRefused) {
  const char* texts[] = {"<ReportSettings/><Rpt id=\"lost\"/>", "<ReportSettings/>tail", "lead<ReportSettings/>"};
  for (const char* text : texts) {
    XmlConf t("QB5", 1);
    t.P(0).Protocol = 13;
    Device& d = t.AddDev(0);
    auto file = std::make_unique<T61850Data>();
    file->SetFileName("/data/a.scd");
    TIEDItem* ied = file->AddIED();
    ied->Setname("IED1");
    ied->SetreportSettingsXml(text);
    T61850Data* loaded = t.doc->iec61850List->Add(std::move(file));
    d.iec61850().setDatIED(loaded, ied);
    try {
      t.xml.CreateXml();
      ADD_FAILURE() << "taken in part: " << text;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("report settings"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gw::test
