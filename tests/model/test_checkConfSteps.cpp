// The steps of the consistency check, each with the exact lines it writes, and the run's
// limits, faults and place in the save.
#include <gtest/gtest.h>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "iec61850_dataList.h"
#include "scl_doc_fixture.h"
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

// Runs the whole check into a fresh list and hands back the lines in the order they were written.
// The fatal flag and the return value of CheckConfiguration are dropped here, so a test that needs
// them has to call it directly, as FirmwareFeatureListsNameWhatNeedsThem does. Without a dev the
// steps against a device's features have nothing to judge.
TStrings Check(TGWSetupData& doc, std::int32_t maxErrors = 100, const TLinuxDeviceInfo* dev = nullptr) {
  TStrings dest;
  bool fatal = false;
  CheckConfiguration(&doc, dev, dest, fatal, maxErrors);
  return dest;
}

// The lines that contain part.
TStrings With(const TStrings& lines, const std::string& part) {
  TStrings out;
  // A plain, case-sensitive substring match that keeps the order of the lines. Comparing its
  // result with a list therefore pins the order of the findings as well as their text, while lines
  // of unrelated steps cannot break the test.
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

// Builds a device answer from key=value lines. QueryDone=1 marks it as complete; without it the
// check does not judge the features at all. The default version is later than 2015.12.11, so it
// does not bring the scaling warning that older firmware gets.
TLinuxDeviceInfo DeviceWith(const std::string& features, const std::string& version = "2016.01.01") {
  TLinuxDeviceInfo d;
  d.Setdata({"version=" + version, "features=" + features, "QueryDone=1"});
  return d;
}

// A feature list that lacks nothing the tests below do not ask for.
const char* const kAllDocFeatures = "PCAP FORMULA_EXPRESSION_INTEGRAL";

// Appends a save to the history with nothing but its program version set. The list takes over
// ownership of the row, so a later change has to go through the history itself, as with Last() in
// the save test.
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
  // The stored port number counts from 0 while the messages count from 1: 50 is told as port 51,
  // and 60 below as port 61. The document has two ports, so both numbers point at nothing.
  d->StorePortNr(50);
  AddDevice(*doc, AddPort(*doc, 1), 1)->SetInUse(true);
  doc->GetDev(1)->StorePortNr(60);
  // One logger at DEBUG is enough for a warning, and this step writes it even when the error limit
  // has been reached. That is the warning which must not set the run going again.
  doc->LinuxConf().file_log_conf_xml->Setcontent(
      "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
      "<logger name=\"L\"><priority value=\"DEBUG\"/></logger><root/></log4j:configuration>");
  // The empty feature list would bring two more warnings if the device checks ran, so their
  // absence under limit 1 shows that the run stayed stopped.
  const TLinuxDeviceInfo dev = DeviceWith("");
  // With limit 1 the first device uses up the limit, so port 61 of the second device is not told.
  // The log warning still appears, and nothing follows it.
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
  // The number after the last dot decides: 2210 against 2108 is an error, while the reverse and
  // equal numbers pass. A version without dots, such as "2210", counts as a build number as a
  // whole. An empty previous version is skipped, and a current build number of 0 turns the
  // comparison off, even for a previous version that cannot be read.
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
      // A program built without a build number (as ours is until one is set) compares by none.
      {"6.0.5.2108", "0.1.0.0", {}},
      {"6.0.5.beta", "0.1.0.0", {}},
      // Not a build number: a line of its own, not the end of the run.
      {"6.0.5.beta", "6.0.5.2108",
       {"ERROR: save history: Previous save's program version \"6.0.5.beta\" does not end in a build number"}},
      {"2210", "6.0.5.2108",
       {"ERROR: Previous save was made with newer version of ZXT than you are using! Use newer version of ZXT, "
        "otherwise you may lose some data! (Previous: 2210; Current: 6.0.5.2108)"}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    // The history is given a bare pointer, so the settings must stay alive here until the check
    // has run; the check reads the current program version through them.
    auto settings = test::MakeTestSettings();
    settings->SetFileVersion(c.current);
    doc->saveHistory->Setsettings(settings.get());
    AddHistoryRow(*doc, c.previous);
    // A later step still runs.
    Port* p = AddPort(*doc, 0);
    // Link address 300 does not fit the one byte (at most 255) this port uses. The resulting error
    // comes from another step than the version comparison, so finding it in every case shows that
    // a bad version does not end the run.
    p->SetupProtocolSubVersion(1);
    p->portLinkaddress = 300;
    TStrings expect = c.lines;
    expect.push_back("ERROR: Port 1: link address 300 is larger than 255 (1 bytes)");
    // Both lists are sorted because this test is about which lines appear, not about where the
    // history step stands among the others. The expected list is put together with the port error
    // last, which need not be the order of the run.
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
  // Two rounds are needed to tell writing afresh from appending: if the file kept its old content,
  // the second round would find the same line twice.
  for (int save = 0; save < 2; ++save) {
    // Opening the bracket begins the save and runs the check, so the check file can be read inside
    // the block. The depth is 1 while the bracket lives and returns to 0 when it is destroyed at
    // the end of each round.
    TSaveBracket bracket(*doc);
    EXPECT_EQ(doc->SaveDepth(), 1);
    EXPECT_EQ(doc->LinuxConf().file_check->data(),
              TStrings{"ERROR: save history: Previous save's program version \"6.0.5.beta\" does not end in a build "
                       "number"});
    EXPECT_FALSE(doc->SaveCheckOK());
  }
  EXPECT_EQ(doc->SaveDepth(), 0);
  // With a readable build number the history step falls silent, which empties the check file and
  // turns SaveCheckOK to true. This relies on the test settings carrying a build number of at
  // least 1000; a lower one, other than 0, would make the previous save the newer one.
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
  // The keys may be separated by a space, a comma or a semicolon. FORMULA_EXPRESSION_INTEGRAL_KVR
  // does not stand for FORMULA_EXPRESSION_INTEGRAL, nor XPCAP for PCAP, so a plain substring
  // search would fail here. The last two rows set the date limit of the scaling warning:
  // 2015.12.10 gets it, 2015.12.11 does not.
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
  // The same empty feature list brings two warnings in the first case above. Here QueryDone is
  // absent, so the missing keys may merely not have arrived, and nothing is reported.
  partial.Setdata({"features="});
  EXPECT_TRUE(Check(*doc, 100, &partial).empty());
}

TEST(CheckSteps, FirmwareFeatureListsNameWhatNeedsThem) {
  auto doc = MakeDoc("VU6");
  Port* down = AddPort(*doc, 1);
  AddDevice(*doc, down, 3);
  // Index 0 is the status object and the messages count from 1, so index 3 of the second device is
  // told as "Dev:2 obj:4". The next device has a status object alone, and its index 0 becomes
  // "Dev:3 obj:1".
  AddDevice(*doc, down, 3)->ObjectList().Items(3)->SetobjectType(otDO_FN);
  AddDevice(*doc, down, 0)->ObjectList().Items(0)->SetobjectType(otDO_FN);
  doc->GetObj(0, 1)->GIOff = true;
  // The first and third formulas each use a function that needs a feature key, and the second
  // needs none. The lists must therefore name 1 for bwxor and 3 for le, which shows that formulas
  // are numbered by their place in the document, not by their place among the findings.
  AddFormula(*doc, "@1 bwxor 3");
  AddFormula(*doc, "@1");
  AddFormula(*doc, "le(@1, 2)");
  const TLinuxDeviceInfo dev = DeviceWith(kAllDocFeatures);
  TStrings dest;
  bool fatal = false;
  // Called directly because the flag matters: the DO_FN line is a FATAL one, so the call returns
  // false and sets fatal. The other three findings are warnings.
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
  // The first three rows show that the default-timeout warning needs both the sub-version of IEC
  // 104 and a value equal to the default: sub-version 3 with 400 is quiet, and so is 401. For
  // protocol 29 the limit is inclusive: 10000 warns and 10001 does not.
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
    // Fixing the prototype's value here makes the 400 in the cases the default, whatever the
    // program normally starts with.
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
  // In "2,9" port 9 is beyond the five ports, so port 2 counts as alone and the missing port gets
  // a line of its own. Sub-version 4 of protocol 0 may be redundant while sub-version 1 may not.
  // In the last case port 2 stands in both kinds of group and is told from both sides, besides
  // being of the wrong protocol for redundancy.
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
    // An empty text means no group at all, so nothing is added; an added empty group would be a
    // different configuration from the one the case describes.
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
  // Gives back the port so that a case can still change a single setting, as the last IEC61850
  // port does with its interface. Ports are numbered in the order they are added, and the expected
  // lines rely on that: 1 to 3 are the TCP clients, 4 has the link address, 5 to 7 take time sync,
  // and 8 and 9 are the providers.
  const auto tcpPort = [&](std::uint8_t proto, const char* ip, std::uint16_t port) {
    Port* p = AddPort(*doc, proto, gw_pctTcpIPClient);
    p->ifname = "eth0";
    p->tcp_ipRef().SetIPText(ip);
    p->tcp_ipRef().SetPort(port);
    return p;
  };
  tcpPort(2, "10.0.0.1", 502);
  tcpPort(2, "10.0.0.1", 502);
  // Same IP address but another TCP port: only 1 and 2 are told as repeating, so both parts have
  // to match.
  tcpPort(2, "10.0.0.1", 503);
  Port* link = AddPort(*doc, 0);
  link->SetupProtocolSubVersion(1);
  link->portLinkaddress = 300;
  // Three time sources rather than two, so that the shortened text is seen: the line names ports 5
  // and 6 and closes with "...". The NTP conflict names just the first of them.
  for (int i = 0; i < 3; ++i) AddPort(*doc, 0)->SetallowTimeSync(1);
  tcpPort(13, "10.0.0.2", 102);
  // Both providers use TCP port 102, and the second is moved to eth1, which is what the check
  // objects to. Their IP addresses differ, so the pair does not count as a repeating address as
  // well.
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
  // Number 102 is far beyond the two ports, yet no nonexistent-port line is expected for this
  // device. Its one finding is the blocking address 77, which no object has.
  virt->SetPortNr(102);
  virt->SetInUse(true);
  Device* d = AddDevice(*doc, iec, 3);
  d->SetInUse(true);
  // One byte for down addresses allows at most 255. The AI at index 1 and the DO at index 2 both
  // get 256, but the expected line is for the AI alone, told as object 2 because the messages
  // count the status object as 1.
  d->loDevObjAddrLen = 1;
  d->ObjectList().Items(1)->SetobjectType(otAI);
  d->ObjectList().Items(1)->SetobjectAddrDown(256);
  d->ObjectList().Items(2)->SetobjectType(otDO);
  d->ObjectList().Items(2)->SetobjectAddrDown(256);
  Device* d4 = AddDevice(*doc, iec, 1);
  d4->SetInUse(true);
  d->ObjectList().Items(3)->SetobjectType(otDI);
  // Up address 5 is given to a DI of device 3 and to a DI of device 4. This brings two findings:
  // the repeated address of the same type, and the blocking address 5 of device 4, which can no
  // longer be tied to a single object.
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
  // The field holds a comma-separated list and its names are judged one by one: eth0 passes, and
  // only bogus9 is reported.
  p->ifname = "eth0,bogus9";
  TLinuxConf& lc = doc->LinuxConf();
  // A dash is no interface name but must not be reported as an invalid one either; the empty
  // result for "wan" below checks that.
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
  // Setting the content alone does not bring the finding about: the file has to be read into the
  // configuration first, and the check then tells what that reading could not place.
  lc.fromZXTConfFile();
  const TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "zxt.conf.txt"),
            TStrings{"WARNING: ZXT\\zxt.conf.txt: key \"bogus.key\" is no setting of this configuration (or names an "
                     "interface or port it lacks); it is ignored and kept as it stands"});
  // The limit holds for them too.
  EXPECT_EQ(With(Check(*doc, 1), "zxt.conf.txt"), TStrings{});
}

TEST(CheckSteps, TranslationGroups) {
  struct P {
    std::uint8_t protocol;
    std::uint16_t sub;
  };
  // A valid group is one IEC104 up port and one IEC101 down port, with exactly one IEC101 device
  // that has nothing but its status object. The first row is that group, and later rows mostly
  // break one condition each. "1..3" is a range of three ports and so no pair. In "1,2,7" the
  // existing two are valid, so only the missing port is told.
  const struct {
    const char* group;
    std::vector<P> ports;
    std::int32_t devices;  // on the last port, in use, each with this many objects after its status
    std::int32_t objects;
    std::int32_t deviceSub;
    TStrings lines;
  } cases[] = {
      {"1,2", {{0, 4}, {1, 1}}, 1, 0, 1, {}},
      {"1,2", {{0, 4}, {1, 1}}, 0, 0, 1, {"ERROR: Port 2 is in translation and no device is configured"}},
      {"1,2", {{0, 4}, {1, 1}}, 2, 0, 1, {"ERROR: Port 2 is in translation and more than one device is configured"}},
      {"1,2", {{0, 4}, {1, 1}}, 1, 2, 1, {"ERROR: Device 1 is in translation and should not have any objects"}},
      {"1,2", {{0, 4}, {1, 1}}, 1, 0, 3, {"ERROR: Device 1 (IEC103) is in translation and must be IEC101"}},
      {"1,2",
       {{0, 4}, {0, 4}},
       0,
       0,
       1,
       {"ERROR: Ports 1 and 2 are not valid translation port pair: one must be IEC101v and other IEC104^"}},
      {"1,2", {{0, 1}, {1, 1}}, 1, 0, 1, {"ERROR: Port 1 (IEC 60870 ^) can not be translation port"}},
      {"1", {{1, 1}}, 0, 0, 1, {"ERROR: Port 1 (IEC 60870 v) is alone in port translation"}},
      {"1..3", {{0, 4}, {1, 1}, {1, 1}}, 0, 0, 1, {"ERROR: port translation error"}},
      {"1,2,7",
       {{0, 4}, {1, 1}},
       1,
       0,
       1,
       {"ERROR: Nonexistent ports are used in port translation configuration"}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6");
    for (const P& p : c.ports) AddPort(*doc, p.protocol)->SetupProtocolSubVersion(p.sub);
    for (std::int32_t i = 0; i < c.devices; ++i) {
      // GetPrt counts from 0, so PortCount() - 1 is the port added last, which is the down port in
      // the rows that have devices.
      Device* d = AddDevice(*doc, doc->GetPrt(doc->PortCount() - 1), c.objects);
      d->SetInUse(true);
      // The device has its own sub-version, apart from that of its port: 1 passes as IEC101, while
      // 3 is told as IEC103.
      d->ProtocolSubVersion().SetSubVerProto1(c.deviceSub);
    }
    doc->GeneralConf->DirectProtoTrans2().Add(c.group);
    TStrings got;
    for (const auto& l : Check(*doc))
      if (l.find("translation") != std::string::npos) got.push_back(l);
    EXPECT_EQ(got, c.lines) << c.group << " " << c.devices << " " << c.objects;
  }
}

TEST(CheckSteps, ASDUTransferAndQBMBDevices) {
  auto doc = MakeDoc("VU6");
  AddPort(*doc, 0)->SetupProtocolSubVersion(3);
  Port* iec = AddPort(*doc, 1);
  AddPort(*doc, 0)->SetupProtocolSubVersion(4);
  // The transfer target counts ports from 0. Here 0 is port 1, whose sub-version 3 is refused; 7
  // is beyond the three ports; and 2 is port 3, whose sub-version 4 is accepted, so the third
  // device brings no line.
  const std::int32_t transfer[] = {0, 7, 2};
  for (std::int32_t to : transfer) {
    // Only the device with target 7 gets an object besides its status. It therefore collects two
    // errors, which shows that a bad target does not keep its objects from being checked.
    Device* d = AddDevice(*doc, iec, to == 7 ? 1 : 0);
    d->SetInUse(true);
    d->ASDUtransfer = to;
  }
  const TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "ASDU transfer"),
            (TStrings{"ERROR: Port 1 cant be in Device 1 ASDU transfer",
                      "ERROR: Nonexistent port cant be in Device 2 ASDU transfer",
                      "ERROR: Device 2 should not have any objects in ASDU transfer configuration"}))
      << (doc->GetDev(0)->canbeASDUTransfer() ? "" : "device cannot take ASDU transfer");

  // Only the QBM kind's devices hold status objects alone: one warning, however many hold more.
  auto qbm = MakeDoc("QBM0");
  Port* p = AddPort(*qbm, 1);
  AddDevice(*qbm, p, 0);
  AddDevice(*qbm, p, 0);
  AddDevice(*qbm, p, 1);
  AddDevice(*qbm, p, 1);
  EXPECT_EQ(With(Check(*qbm), "QBM-B"),
            TStrings{"WARNING: Only status objects are allowed for device type QBM-B-..., but additional objects are "
                     "configured!"})
      << int(qbm->product()->baseForm());
}

TEST(CheckSteps, SerialPPPInterfaces) {
  // The tty is a port number counted from 1, and 0 and 13 lie just outside the range 1..12. An
  // existing port has to be free for the interface: protocol 22 passes as NONE, while protocol 1
  // is refused. Port 3 does not exist in a document of two ports, which is no error.
  const struct {
    std::int32_t tty;
    std::uint8_t protocol;  // of port 2
    TStrings lines;
  } cases[] = {
      {2, 22, {}},
      {2, 1, {"ERROR: Serial PPP: interface serial0 uses port 2 that is set to IEC 60870 v, but it should be NONE"}},
      {13, 22, {"ERROR: Serial PPP: interface serial0 uses port 13, but allowed is 1..12"}},
      {0, 22, {"ERROR: Serial PPP: interface serial0 uses port 0, but allowed is 1..12"}},
      // No port there yet: nothing else uses the line.
      {3, 22, {}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6e");  // serial links on ports 1..12
    AddPort(*doc, 1);
    AddPort(*doc, c.protocol);
    TLinuxConf_SerialIF_data sx;
    sx.Settty(c.tty);
    doc->LinuxConf().network1()->sx().AddCopy(sx);
    EXPECT_EQ(With(Check(*doc), "Serial PPP"), c.lines) << c.tty;
  }
}

TEST(CheckSteps, InterfacesOfTheLinuxSide) {
  // Starts with the closing quote of the rejected name, so that the name can be put directly in
  // front of it.
  const std::string tail = "\", allowed characters are a...z 0...9 -(hyphen) (read RFC 952, 1178)";
  auto doc = MakeDoc("VU6e");
  TLinuxConf& lc = doc->LinuxConf();
  lc.network1()->SetwanInterfaces({"eth0", "nowhere"});
  // "ETH0" brings no line although the interface is written eth0 elsewhere, so letter case does
  // not count here; "gone1" is the one that must be reported.
  lc.network1()->SetsshInterface({"ETH0", "gone1"});
  // The underscore is the fault: it is not among the allowed letters, digits and hyphen.
  lc.network1()->Setdomain("bad_domain");
  lc.file_S39iptables->Setmode(lcm_FullAutomatic);
  TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "Invalid"),
            (TStrings{"ERROR: Invalid wan interface \"nowhere\"", "ERROR: Invalid ssh management interface \"gone1\""}));
  EXPECT_EQ(With(lines, "domain"), TStrings{"ERROR: bad or invalid domain name \"bad_domain" + tail});
  // The management interfaces count only while the program writes the firewall.
  lc.file_S39iptables->Setmode(lcm_Manual);
  EXPECT_EQ(With(Check(*doc), "Invalid"), TStrings{"ERROR: Invalid wan interface \"nowhere\""});
  // The same checks have no place on a device without the Linux network settings.
  auto v3 = MakeDoc("VU6");
  v3->LinuxConf().network1()->SetwanInterfaces({"nowhere"});
  EXPECT_EQ(With(Check(*v3), "Invalid"), TStrings{});
}

// The modem's ppp0 is there only while the modem is on; a product without a modem never has it.
TEST(CheckSteps, TheModemsInterfaceAsWan) {
  // On a product with a modem ppp0 is a known name that is merely absent while the modem is off,
  // hence a warning. On a product without one the name is simply invalid, hence an error. The
  // filter "wan interface" catches both texts.
  const struct {
    const char* product;
    bool modemOn;
    TStrings lines;
  } cases[] = {
      {"QBM-C1-D", false, {"WARNING: wan interface \"ppp0\" exists only while the GPRS modem is enabled"}},
      {"QBM-C1-D", true, {}},
      {"VU6e", false, {"ERROR: Invalid wan interface \"ppp0\""}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc(c.product);
    doc->GeneralConf->GPRSModem_enabled = c.modemOn;
    doc->LinuxConf().network1()->SetwanInterfaces({"ppp0"});
    EXPECT_EQ(With(Check(*doc), "wan interface"), c.lines) << c.product << " " << c.modemOn;
  }
}

TEST(CheckSteps, IPsecRepeatedAddressesAndDeviceSupport) {
  auto doc = MakeDoc("VU6e");
  TLinuxConf& lc = doc->LinuxConf();
  TLinuxConf_IPsecSS_List& l = lc.ipsec()->IPsecList;
  // The three entries differ in one respect each: this one has the 96-bit variant but is off, the
  // second has it and is on, and the third is on with the standard variant. Only the second may
  // warn, and it is named ipsec1 because the names count from 0.
  l.AddNew()->ph2P.SetAuthentication(ipsa_SHA2_256_96b);  // not enabled
  TLinuxConf_IPsecSS_Item* on = l.AddNew();
  on->ipsec_enabled = true;
  on->ph2P.SetAuthentication(ipsa_SHA2_256_96b);
  TLinuxConf_IPsecSS_Item* plain = l.AddNew();
  plain->ipsec_enabled = true;
  plain->ph2P.SetAuthentication(ipsa_SHA2_256);
  // This and the next settings each make the configuration need something of the firmware:
  // strongSwan, PTP through a manual ptp4l file that is not empty, and PriSec. The device above
  // reports none of them, so three warnings are due.
  lc.ipsec()->SetsetupFormat("vici");
  lc.PTPList()->manualPTP().file_manual_ptp4l->Setcontent("[global]");
  doc->prisec.mode = psm_pri;
  doc->prisec.wsport = 8000;
  const TLinuxDeviceInfo dev = DeviceWith(kAllDocFeatures);
  const TStrings lines = Check(*doc, 100, &dev);
  EXPECT_EQ(With(lines, "ipsec1:"),
            TStrings{"WARNING: ipsec1: HMAC SHA256 96bit selected. Make sure that other side supports this nonstandard "
                     "option (standard size is 128bit)."});
  // Both filters must give the same lines, which rules out an HMAC warning for the disabled entry
  // or the standard one.
  EXPECT_EQ(With(lines, "HMAC"), TStrings{With(lines, "ipsec1:")});
  EXPECT_EQ(With(lines, "firmware"),
            (TStrings{"WARNING: Current firmware does not support PriSec. Update firmware!",
                      "WARNING: strongSwan IPsec not supported by this firmware version.",
                      "WARNING: PTP is not supported by this firmware version."}));
  // PriSec is looked up in the feature list, but strongSwan and ptp4l are answers with keys of
  // their own, and both "1" and "y" count as present.
  TLinuxDeviceInfo able;
  able.Setdata({"version=2016.01.01", "features=PCAP FORMULA_EXPRESSION_INTEGRAL PRI_SEC", "strongSwan=1", "ptp4l=y",
                "QueryDone=1"});
  EXPECT_EQ(With(Check(*doc, 100, &able), "firmware"), TStrings{});
}

TEST(CheckSteps, RepeatedInterfaceAddress) {
  auto doc = MakeDoc("VU6e");
  TLinuxConf& lc = doc->LinuxConf();
  TLinuxConf_EthList& eth = lc.network1()->eth();
  // Has to stop the test rather than just note a failure, since the interfaces at index 0 to 2 are
  // used below.
  ASSERT_GE(eth.Count(), 3);
  // Interfaces without an address are no repetition.
  for (int i = 0; i < eth.Count(); ++i) eth.Items(i)->ipAddr.clear();
  EXPECT_EQ(With(Check(*doc), "Repeating IP"), TStrings{});
  // The repeated address is put on the first and third interfaces with a different one between
  // them, so comparing neighbours alone would miss it. The message gives the address without its
  // /24.
  eth.Items(0)->SetipAndMask("10.1.1.1/24");
  eth.Items(1)->SetipAndMask("10.1.1.2/24");
  eth.Items(2)->SetipAndMask("10.1.1.1/24");
  const std::string a = eth.Items(0)->ifname(), c = eth.Items(2)->ifname();
  EXPECT_EQ(With(Check(*doc), "Repeating IP"),
            TStrings{"ERROR: Repeating IP address 10.1.1.1 (" + a + " and " + c + "). Use bridge if possible!"});
}

TEST(CheckSteps, ModbusAndProtocolFeatureLists) {
  auto doc = MakeDoc("VU6");
  Port* mb = AddPort(*doc, 3);
  Device* d = AddDevice(*doc, mb, 3);
  d->ObjectList().Items(1)->SetobjectType(otDI);
  // Messages count the status object as 1, so this DI is told as object 2 under AI_bit, the AI
  // with sub-type 14 as object 3 under Int32, and the AO as object 4.
  d->ObjectList().Items(1)->objectSubTypeDown = 2;
  d->ObjectList().Items(2)->SetobjectType(otAI);
  d->ObjectList().Items(2)->objectSubTypeDown = 14;
  d->ObjectList().Items(3)->SetobjectType(otAO);
  // 0x40 | 6 is 0x46; with bit 6 taken away it leaves 6, a type that needs the extended AO key.
  // Comparing the raw value would judge a different number.
  d->ObjectList().Items(3)->objectSubTypeDown = 0x40 | 6;  // bit 6 does not count
  Port* dali = AddPort(*doc, 37);
  AddDevice(*doc, dali, 0);
  AddDevice(*doc, dali, 0);
  AddDevice(*doc, AddPort(*doc, 5), 0);
  // The device has the key for INTEGRAL but not the one for INTEGRAL_KVR, so the formula has to be
  // reported: the two functions have separate keys.
  AddFormula(*doc, "integral_kvr(@1, 60)");
  const TLinuxDeviceInfo dev = DeviceWith(kAllDocFeatures);
  EXPECT_EQ(With(Check(*doc, 100, &dev), "firmware"),
            (TStrings{"FATAL: Current firmware does not support the Modbus AI_bit. Update firmware! (Dev:1 obj:2; )",
                      "FATAL: Current firmware does not support the Modbus Int32. Update firmware! (Dev:1 obj:3; )",
                      "FATAL: Current firmware does not support all Modbus AO types. Update firmware! (Dev:1 obj:4; )",
                      "FATAL: Current firmware does not support DNP3 protocol. Update firmware! (Dev: 4 )",
                      "WARNING: Current firmware does not support the INTEGRAL_KVR formula function. Update firmware! (1, )",
                      "WARNING: Current firmware does not support DALI protocol. Update firmware! Devices: 2, 3, "}));
  // A firmware with the keys hears nothing of them.
  const TLinuxDeviceInfo able = DeviceWith(std::string(kAllDocFeatures) +
                                           " MODBUS_AI_BIT MODBUS_CLIENT_INT32 MODBUS_CLIENT_AO_EXTENDED DNP3 DALI "
                                           "FORMULA_EXPRESSION_INTEGRAL_KVR");
  EXPECT_EQ(With(Check(*doc, 100, &able), "firmware"), TStrings{});
}

TEST(CheckSteps, LogConfiguration) {
  // An empty file is not taken for broken XML and brings no line. The second text sets a level in
  // three places, and the expected order is root, logger, then appender, although the appender
  // comes first in the text.
  const struct {
    const char* text;
    TStrings lines;
  } cases[] = {
      {"", {}},
      {"<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\"><appender name=\"A\" class=\"c\">"
       "<param name=\"Threshold\" value=\"TRACE\"/></appender><logger name=\"L\"><priority value=\"DEBUG\"/>"
       "</logger><root><priority value=\"TRACE\"/></root></log4j:configuration>",
       {"WARNING: log-conf.xml: TRACE log level enabled!", "WARNING: log-conf.xml: DEBUG log level enabled!",
        "WARNING: log-conf.xml: TRACE appender level enabled!"}},
  };
  for (const auto& c : cases) {
    auto doc = MakeDoc("VU6e");
    doc->LinuxConf().file_log_conf_xml->Setcontent(c.text);
    EXPECT_EQ(With(Check(*doc), "log-conf"), c.lines) << c.text;
  }
  // Not well-formed: the error names the file; the levels are not read.
  auto doc = MakeDoc("VU6e");
  doc->LinuxConf().file_log_conf_xml->Setcontent("<configuration><root>");
  const TStrings bad = With(Check(*doc), "log-conf");
  // Exactly one line also proves that no level warning was written for the broken file, and it
  // guards the access to bad[0].
  ASSERT_EQ(bad.size(), 1u);
  // Only the beginning is compared, as the rest of the line is the detail of the XML error, which
  // this test does not fix.
  EXPECT_EQ(bad[0].rfind("ERROR: Invalid XML: " + doc->LinuxConf().file_log_conf_xml->LinuxPathN() + ": ", 0), 0u)
      << bad[0];
}

TEST(CheckSteps, ProtocolSupportAndPortsWithoutDevice) {
  // ICMP is a QB7 protocol, DALI is not.
  auto doc = MakeDoc("QB7");
  AddPort(*doc, 29);
  AddPort(*doc, 37);
  // A second ICMP port, this time with a device, so that the missing-device warning is seen to
  // name port 1 alone. Port 2 has no device either, but as an unsupported port it gets no such
  // warning.
  Port* withDevice = AddPort(*doc, 29);
  AddDevice(*doc, withDevice, 0);
  const TStrings lines = Check(*doc);
  EXPECT_EQ(With(lines, "supported"),
            TStrings{"ERROR: Port 2: protocol [DALI] is not supported by " + doc->product()->code()});
  EXPECT_EQ(With(lines, "missing device"), TStrings{"WARNING: Port 1 [ICMP] is missing device"});
  // On a product without ICMP the port is reported as unsupported only.
  auto vu6 = MakeDoc("VU6");
  AddPort(*vu6, 29);
  EXPECT_EQ(With(Check(*vu6), "missing device"), TStrings{});
}

// An SCL file of two IEDs, each with one indication in its dataset.
std::string TwoIeds() {
  std::string ieds;
  // The two IEDs differ in name only. An object address starts with the IED name joined to the
  // LDevice inst, so the same indication is I1L/GGIO1$ST$Ind in one and I2L/GGIO1$ST$Ind in the
  // other.
  for (const char* n : {"I1", "I2"})
    ieds += std::string("<IED name=\"") + n +
            "\"><AccessPoint name=\"P\"><Server><LDevice inst=\"L\"><LN0 lnClass=\"LLN0\" inst=\"\"><DataSet "
            "name=\"DS1\"><FCDA ldInst=\"L\" lnClass=\"GGIO\" lnInst=\"1\" doName=\"Ind\" fc=\"ST\"/></DataSet></LN0>"
            "<LN lnClass=\"GGIO\" inst=\"1\" lnType=\"G\"><DOI name=\"Ind\" desc=\"d\"/></LN></LDevice></Server>"
            "</AccessPoint></IED>";
  return "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\">" + ieds + "</SCL>";
}

TEST(CheckSteps, IEC61850ObjectsMissingFromTheirIed) {
  test::SclFolder dir;
  auto doc = MakeDoc("VU6");
  T61850Data* model = doc->iec61850List->AddFromXML(dir.Write("two.scd", TwoIeds()));
  ASSERT_NE(model, nullptr);
  Device* d = doc->Add61850Device(model->GetIED("I1"), "keep-as-is");
  ASSERT_NE(d, nullptr);
  d->SetInUse(true);
  doc->AddObjectsPS(d, nullptr, -1, 3);
  // The count includes the three objects just added, so they sit at n - 3 to n - 1. Messages count
  // from 1: with n = 4 the first of them is index 1 and is told as object 2, which is the n - 2 in
  // the expected text.
  const std::int32_t n = d->objectCount();
  // The device belongs to I1. This address is found in I2, so the warning can name where it is;
  // the next one is in neither IED and gets the shorter text. The third holds only blanks, which
  // counts as no address and brings no line.
  d->ObjectList().Items(n - 3)->SetS61850("I2L/GGIO1$ST$Ind");
  d->ObjectList().Items(n - 2)->SetS61850("I1L/GGIO1$ST$Gone");
  d->ObjectList().Items(n - 1)->SetS61850("  ");
  const std::string head = "WARNING: Device 1 object ";
  EXPECT_EQ(With(Check(*doc), "61850 object"),
            (TStrings{head + std::to_string(n - 2) +
                          ": 61850 object configured with address <I2L/GGIO1$ST$Ind> is missing from IED <I1>, but is in "
                          "IED <I2> (from \"two.scd\")",
                      head + std::to_string(n - 1) +
                          ": 61850 object configured with address <I1L/GGIO1$ST$Gone> is missing from IED <I1> (from "
                          "\"two.scd\")"}));
  // Out of use, the device is not looked at.
  d->SetInUse(false);
  EXPECT_EQ(With(Check(*doc), "61850 object"), TStrings{});
}

}  // namespace
}  // namespace gw
