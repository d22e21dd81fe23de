// The steps of the consistency check, each with the exact lines it writes, and the run's
// limits, faults and place in the save.
#include <gtest/gtest.h>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "setup_LinuxConf.h"
#include "setup_checkConf.h"
#include "setup_data_fixture.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_saveHistoryData.h"

namespace gw {
namespace {

using test::AddDevice;
using test::AddFormula;
using test::AddPort;
using test::MakeDoc;

TStrings Check(TGWSetupData& doc, std::int32_t maxErrors = 100, const TLinuxDeviceInfo* dev = nullptr) {
  TStrings dest;
  bool fatal = false;
  CheckConfiguration(&doc, dev, dest, fatal, maxErrors);
  return dest;
}

// The lines that contain part.
TStrings With(const TStrings& lines, const std::string& part) {
  TStrings out;
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

TLinuxDeviceInfo DeviceWith(const std::string& features, const std::string& version = "2016.01.01") {
  TLinuxDeviceInfo d;
  d.Setdata({"version=" + version, "features=" + features, "QueryDone=1"});
  return d;
}

// A feature list that lacks nothing the tests below do not ask for.
const char* const kAllDocFeatures = "PCAP FORMULA_EXPRESSION_INTEGRAL";

void AddHistoryRow(TGWSetupData& doc, const std::string& zxtVer) {
  auto row = std::make_unique<TFileSaveHistoryDataElem>();
  row->zxtVer = zxtVer;
  doc.saveHistory->Add(std::move(row));
}

// With the error limit reached, a warning of an unguarded step must not let the later
// steps (here the checks against the device) run again.
TEST(CheckSteps, ErrorLimitOneStopsTheRestAlsoAfterAWarning) {
  auto doc = MakeDoc("VU6");
  Device* d = AddDevice(*doc, AddPort(*doc, 1), 1);
  d->SetInUse(true);
  d->StorePortNr(50);
  AddDevice(*doc, AddPort(*doc, 1), 1)->SetInUse(true);
  doc->GetDev(1)->StorePortNr(60);
  doc->LinuxConf().file_log_conf_xml->Setcontent(
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<logger name=\"L\"><priority value=\"DEBUG\"/></logger><root/></log4j:configuration>");
  const TLinuxDeviceInfo dev = DeviceWith("");
  EXPECT_EQ(Check(*doc, 1, &dev), (TStrings{"ERROR: Device 1 uses nonexistent port 51",
                                            "WARNING: log-conf.xml: DEBUG log level enabled!"}));
  // Without the limit both devices, and then the device's missing features, are told.
  EXPECT_EQ(Check(*doc, 100, &dev),
            (TStrings{"ERROR: Device 1 uses nonexistent port 51", "ERROR: Device 2 uses nonexistent port 61",
                      "WARNING: log-conf.xml: DEBUG log level enabled!",
                      "WARNING: Current firmware does not support the INTEGRAL formula function. Update firmware !",
                      "WARNING: Current firmware does not support PCAP logging function. Update firmware !"}));
}

TEST(CheckSteps, ProgramVersionOfThePreviousSave) {
  const struct {
    const char* previous;
    const char* current;
    TStrings lines;
  } cases[] = {
      {"6.0.5.2210", "6.0.5.2108",
       {"ERROR: Previous save was made with newer version of ZXT than you are using! Use newer version of ZXT, "
        "otherwise you may lose some data! (Previous: 6.0.5.2210; Current: 6.0.5.2108)"}},
      {"6.0.5.2108", "6.0.5.2210", {}},
      {"6.0.5.2108", "6.0.5.2108", {}},
      {"", "6.0.5.2108", {}},
      // Not a build number: a line of its own, not the end of the run.
      {"6.0.5.beta", "6.0.5.2108",
       {"ERROR: save history: Previous save's program version \"6.0.5.beta\" does not end in a build number"}},
      {"2210", "6.0.5.2108",
       {"ERROR: Previous save was made with newer version of ZXT than you are using! Use newer version of ZXT, "
        "otherwise you may lose some data! (Previous: 2210; Current: 6.0.5.2108)"}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    auto settings = test::MakeTestSettings();
    settings->SetFileVersion(c.current);
    doc->saveHistory->Setsettings(settings.get());
    AddHistoryRow(*doc, c.previous);
    // A later step still runs.
    Port* p = AddPort(*doc, 0);
    p->SetupProtocolSubVersion(1);
    p->portLinkaddress = 300;
    TStrings expect = c.lines;
    expect.push_back("ERROR: Port 1: link address 300 is larger than 255 (1 bytes)");
    std::sort(expect.begin(), expect.end());
    TStrings got = Check(*doc);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expect) << c.previous << " " << c.current;
  }
}

// The check of every save writes the check file afresh; a step that fails to convert a
// value leaves its line there, and the save goes on.
TEST(CheckSteps, EverySaveChecksIntoTheCheckFile) {
  auto doc = MakeDoc("VU6");
  auto settings = test::MakeTestSettings();
  doc->saveHistory->Setsettings(settings.get());
  AddHistoryRow(*doc, "6.0.5.beta");
  for (int save = 0; save < 2; ++save) {
    TSaveBracket bracket(*doc);
    EXPECT_EQ(doc->SaveDepth(), 1);
    EXPECT_EQ(doc->LinuxConf().file_check->data(),
              TStrings{"ERROR: save history: Previous save's program version \"6.0.5.beta\" does not end in a build "
                       "number"});
    EXPECT_FALSE(doc->SaveCheckOK());
  }
  EXPECT_EQ(doc->SaveDepth(), 0);
  doc->saveHistory->Last().zxtVer = "6.0.5.1000";
  { TSaveBracket bracket(*doc); }
  EXPECT_TRUE(doc->LinuxConf().file_check->data().empty());
  EXPECT_TRUE(doc->SaveCheckOK());
}

// Keys are whole words of the feature list: a longer key does not stand for a shorter one.
TEST(CheckSteps, FeatureKeysAreWholeWords) {
  const std::string integral =
      "WARNING: Current firmware does not support the INTEGRAL formula function. Update firmware !";
  const std::string pcap = "WARNING: Current firmware does not support PCAP logging function. Update firmware !";
  const std::string scaling = "WARNING: Before updating, please check scaling parameters in AI object config";
  const struct {
    const char* features;
    const char* version;
    TStrings lines;
  } cases[] = {
      {"", "2016.01.01", {integral, pcap}},
      {"FORMULA_EXPRESSION_INTEGRAL_KVR PCAP", "2016.01.01", {integral}},
      {"FORMULA_EXPRESSION_INTEGRAL,PCAP", "2016.01.01", {}},
      {"XPCAP;FORMULA_EXPRESSION_INTEGRAL", "2016.01.01", {pcap}},
      {"PCAP FORMULA_EXPRESSION_INTEGRAL", "2015.12.10", {scaling}},
      {"PCAP FORMULA_EXPRESSION_INTEGRAL", "2015.12.11", {}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    const TLinuxDeviceInfo dev = DeviceWith(c.features, c.version);
    EXPECT_EQ(Check(*doc, 100, &dev), c.lines) << c.features << " " << c.version;
  }
  // An answer cut off before its end is not judged.
  auto doc = MakeDoc("VU6");
  TLinuxDeviceInfo partial;
  partial.Setdata({"features="});
  EXPECT_TRUE(Check(*doc, 100, &partial).empty());
}

TEST(CheckSteps, FirmwareFeatureListsNameWhatNeedsThem) {
  auto doc = MakeDoc("VU6");
  Port* down = AddPort(*doc, 1);
  AddDevice(*doc, down, 3);
  AddDevice(*doc, down, 3)->ObjectList().Items(3)->SetobjectType(otDO_FN);
  AddDevice(*doc, down, 0)->ObjectList().Items(0)->SetobjectType(otDO_FN);
  doc->GetObj(0, 1)->GIOff = true;
  AddFormula(*doc, "@1 bwxor 3");
  AddFormula(*doc, "@1");
  AddFormula(*doc, "le(@1, 2)");
  const TLinuxDeviceInfo dev = DeviceWith(kAllDocFeatures);
  TStrings dest;
  bool fatal = false;
  EXPECT_FALSE(CheckConfiguration(doc.get(), &dev, dest, fatal, 100));
  EXPECT_TRUE(fatal);
  // After the fatal line every later row still runs.
  EXPECT_EQ(With(dest, "firmware"),
            (TStrings{"FATAL: Current firmware does not support the DO_FN type. Update firmware! (Dev:2 obj:4; Dev:3 obj:1; )",
                      "WARNING: Current firmware does not support the GIOFF feature. Update firmware! (Dev: 1 obj:2; )",
                      "WARNING: Current firmware does not support le(<=), ge(>=) and eq(=). Update firmware! (3, )",
                      "WARNING: Current firmware does not support bitwise xor(bwxor). Update firmware! (1, )"}));
}

TEST(CheckSteps, QueryTimeouts) {
  const struct {
    std::uint8_t protocol;
    std::uint16_t sub;
    std::uint32_t timeout;
    TStrings lines;
  } cases[] = {
      // Sub-version 4 is IEC 104, whose prototype the default timeout is taken from.
      {0, 4, 400, {"WARNING: Port 1 is using default query timeout 400, make sure this is correct"}},
      {0, 3, 400, {}},
      {0, 4, 401, {}},
      {29, 1, 10000, {"WARNING: Port 1 query timeout is smaller than 10 seconds, make sure this is correct"}},
      {29, 1, 10001, {}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6e");
    doc->defaultPortIEC104()->queryTimeout = 400;
    Port* p = AddPort(*doc, c.protocol);
    p->SetupProtocolSubVersion(c.sub);
    p->queryTimeout = c.timeout;
    EXPECT_EQ(With(Check(*doc), "query timeout"), c.lines) << int(c.protocol) << " " << c.sub << " " << c.timeout;
  }
}

TEST(CheckSteps, PortGroups) {
  struct P {
    std::uint8_t protocol;
    std::uint16_t sub;
  };
  const struct {
    const char* redundant;
    const char* transparent;
    std::vector<P> ports;
    TStrings lines;
  } cases[] = {
      {"1", "", {{0, 4}, {0, 4}}, {"ERROR: Port 1 (IEC 60870 ^) is alone in redundant port"}},
      {"1,2", "", {{0, 4}, {0, 4}}, {}},
      {"2,9",
       "",
       {{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}},
       {"ERROR: Port 2 (IEC 60870 ^) is alone in redundant port",
        "ERROR: Nonexistent ports are used in redundant configuration"}},
      {"1,2", "", {{0, 4}, {1, 1}}, {"ERROR: Port 2 (IEC 60870 v) can not be redundant port"}},
      {"1,2", "", {{0, 4}, {0, 1}}, {"ERROR: Port 2 (IEC101UB) can not be redundant port"}},
      {"", "1,2", {{18, 1}, {18, 1}}, {}},
      {"1,2",
       "2,3",
       {{0, 4}, {18, 1}, {18, 1}},
       {"ERROR: Port 2 (Transp.con.) is in redundant port and in transparent port",
        "ERROR: Port 2 (Transp.con.) can not be redundant port",
        "ERROR: Port 2 (Transp.con.) is in transparent and in redundant port"}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    for (const P& p : c.ports) AddPort(*doc, p.protocol)->SetupProtocolSubVersion(p.sub);
    if (*c.redundant) doc->GeneralConf->portMirroring2().Add(c.redundant);
    if (*c.transparent) doc->GeneralConf->transparent().Add(c.transparent);
    TStrings groups;
    for (const auto& l : Check(*doc))
      if (l.find("redundant") != std::string::npos || l.find("transparent") != std::string::npos)
        groups.push_back(l);
    EXPECT_EQ(groups, c.lines) << c.redundant << " / " << c.transparent;
  }
}

TEST(CheckSteps, PortAddressesAndTimeSync) {
  auto doc = MakeDoc("VU6e");
  const auto tcpPort = [&](std::uint8_t proto, const char* ip, std::uint16_t port) {
    Port* p = AddPort(*doc, proto, gw_pctTcpIPClient);
    p->ifname = "eth0";
    p->tcp_ipRef().SetIPText(ip);
    p->tcp_ipRef().SetPort(port);
    return p;
  };
  tcpPort(2, "10.0.0.1", 502);
  tcpPort(2, "10.0.0.1", 502);
  tcpPort(2, "10.0.0.1", 503);
  Port* link = AddPort(*doc, 0);
  link->SetupProtocolSubVersion(1);
  link->portLinkaddress = 300;
  for (int i = 0; i < 3; ++i) AddPort(*doc, 0)->SetallowTimeSync(1);
  tcpPort(13, "10.0.0.2", 102);
  tcpPort(13, "10.0.0.3", 102)->ifname = "eth1";
  doc->LinuxConf().ntp()->clientlist = {"pool.ntp.org"};
  EXPECT_EQ(Check(*doc),
            (TStrings{"WARNING: Port 1 and 2: repeating address 10.0.0.1:502 (Applies for firmware older than "
                      "2.0.236-49414a4-k4-pre-sql-lcbc-v5, 2021.06.30)",
                      "ERROR: Port 4: link address 300 is larger than 255 (1 bytes)",
                      "ERROR: Same IEC61850 provider port and different interface is used for Port 8 (eth0 102) and "
                      "Port 9 (eth1 102)",
                      "ERROR: NTP and Port 5 timesync enabled same time",
                      "ERROR: Multiple port timesync enabled same time (Port 5, 6, ...)"}));
}

TEST(CheckSteps, DevicesAndObjects) {
  auto doc = MakeDoc("VU6");
  Port* web = AddPort(*doc, 14);
  Port* iec = AddPort(*doc, 1);
  Device* onWeb = AddDevice(*doc, web, 0);
  onWeb->SetInUse(true);
  Device* virt = AddDevice(*doc, iec, 0);
  virt->SetPortNr(102);
  virt->SetInUse(true);
  Device* d = AddDevice(*doc, iec, 3);
  d->SetInUse(true);
  d->loDevObjAddrLen = 1;
  d->ObjectList().Items(1)->SetobjectType(otAI);
  d->ObjectList().Items(1)->SetobjectAddrDown(256);
  d->ObjectList().Items(2)->SetobjectType(otDO);
  d->ObjectList().Items(2)->SetobjectAddrDown(256);
  Device* d4 = AddDevice(*doc, iec, 1);
  d4->SetInUse(true);
  d->ObjectList().Items(3)->SetobjectType(otDI);
  d->ObjectList().Items(3)->SetobjectAddrUp(5);
  d4->ObjectList().Items(1)->SetobjectType(otDI);
  d4->ObjectList().Items(1)->SetobjectAddrUp(5);
  d4->SignalBlocking = 5;
  virt->SignalBlocking = 77;
  EXPECT_EQ(Check(*doc),
            (TStrings{"ERROR: Repeating up address 5 with same type DI: used by 2 objects",
                      "ERROR: Device 1 can not have port 1 with protocol WebServer",
                      "ERROR: Device 2 signal blocking address 77 does not exist",
                      "ERROR: Device 4 signal blocking address 5 references multiple objects",
                      "ERROR: Device 3 object 2: down address 256 is larger than 255 (1 bytes)"}));
}

TEST(CheckSteps, NetworkNamesAndLinuxFiles) {
  auto doc = MakeDoc("VU6e");
  Port* p = AddPort(*doc, 2, gw_pctTcpIPServer);
  p->ifname = "eth0,bogus9";
  TLinuxConf& lc = doc->LinuxConf();
  lc.network1()->SetwanInterfaces({"-"});
  lc.network1()->Sethostname("");
  const TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "bogus9"), TStrings{"ERROR: Invalid network interface \"bogus9\" in port 1"});
  EXPECT_EQ(With(lines, "wan"), TStrings{});
  EXPECT_EQ(With(lines, "hostname"),
            TStrings{"ERROR: bad or invalid hostname \"\", allowed characters are a...z 0...9 -(hyphen) (read RFC 952, "
                     "1178)"});
}

// What the Linux side left out of its own files is told by the check, once per save.
TEST(CheckSteps, LinuxFileFindingsAreWarnings) {
  auto doc = MakeDoc("VU6e");
  TLinuxConf& lc = doc->LinuxConf();
  lc.file_zxt_conf_txt->Setcontent("bogus.key=1");
  lc.fromZXTConfFile();
  const TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "zxt.conf.txt"),
            TStrings{"WARNING: ZXT\\zxt.conf.txt: key \"bogus.key\" is no setting of this configuration (or names an "
                     "interface or port it lacks); it is ignored and dropped on the next write"});
  // The limit holds for them too.
  EXPECT_EQ(With(Check(*doc, 1), "zxt.conf.txt"), TStrings{});
}

}  // namespace
}  // namespace gw
