#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_ptp4l.h"

namespace gw {
namespace {

using test::Lines;

TStrings Written(const TPTP4LFormat& f) {
  TStrings out;
  f.GetStrings(out);
  return out;
}

TEST(PTP4LFormat, DefaultInstanceOnEth0) {
  TPTP4LConf c;
  c.Seteth("eth0");
  TPTP4LFormat f;
  c.ToConf(f);
  EXPECT_EQ(Written(f), Lines({"",
                               "[global]",
                               "logging_level            2",
                               "message_tag              [PTP0]",
                               "masterOnly               0",
                               "slaveOnly                0",
                               "delay_mechanism          Auto",
                               "domainNumber             0",
                               "clock_servo              pi",
                               "uds_address              /var/run/ptp4l.0.socket",
                               "network_transport        UDPv4",
                               "time_stamping            software",
                               "step_threshold           1.0",
                               "",
                               "[eth0]"}));
}

TEST(PTP4LFormat, ParseAndWriteKeepOrderAndComments) {
  TPTP4LFormat f;
  f.SetStrings(Lines({"# head comment", "[global]", "  # a comment", "", "twoStepFlag 1", "# NTPStratum 12",
                      "a_very_long_option_name_over_24 x y", "# a comment", "[eth1]", "", "[eth0]",
                      "delay_mechanism P2P", "   ", "[eth1]", "logAnnounceInterval 1"}));
  EXPECT_EQ(Written(f), Lines({"# head comment", "", "[global]", "# a comment", "twoStepFlag              1",
                               "# NTPStratum 12", "a_very_long_option_name_over_24 x y", "# a comment", "", "[eth1]",
                               "logAnnounceInterval      1", "", "[eth0]", "delay_mechanism          P2P"}));
  // Written text parses back to itself.
  TPTP4LFormat g;
  g.SetStrings(Written(f));
  EXPECT_EQ(Written(g), Written(f));
}

// A unicast slave's master tables, as ptp4l's own example has them: each header starts
// a table, and a table lists several masters under one key.
const TStrings kUnicastSlave = {"[global]",
                                "unicast_req_duration 60",
                                "[unicast_master_table]",
                                "table_id 1",
                                "UDPv4 192.168.1.11",
                                "UDPv4 192.168.2.22",
                                "[unicast_master_table]",
                                "table_id 2",
                                "L2 00:11:22:33:44:55",
                                "[eth0]",
                                "unicast_master_table 1",
                                "[eth1]",
                                "network_transport L2",
                                "unicast_master_table 2"};

TEST(PTP4LFormat, EveryMasterTableAndRepeatedKeyIsKept) {
  TLinuxConf_PTP p;
  p.file()->Setdata(kUnicastSlave);
  p.toData();
  EXPECT_EQ(p.ptp4l().eth(), "eth0,eth1");
  p.fromData();
  TPTP4LFormat f;
  f.SetStrings(p.file()->data());
  TStrings lines = Written(f);
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  const TStrings tables(std::find(lines.begin(), lines.end(), "[unicast_master_table]"), lines.end());
  EXPECT_EQ(tables, Lines({"[unicast_master_table]", "table_id                 1", "UDPv4                    192.168.1.11",
                           "UDPv4                    192.168.2.22", "[unicast_master_table]",
                           "table_id                 2", "L2                       00:11:22:33:44:55", "[eth0]",
                           "unicast_master_table     1", "[eth1]", "network_transport        L2",
                           "unicast_master_table     2"}));
  // A repeated option reads as its last line, as ptp4l takes it; setting it leaves one line.
  f.SetStrings(Lines({"[global]", "domainNumber 1", "domainNumber 7"}));
  TPTP4LConf c;
  c.FromConf(f);
  EXPECT_EQ(c.domainNr(), "7");
  c.Seteth("eth0");
  c.ToConf(f);
  const TStrings written = Written(f);
  EXPECT_EQ(std::count(written.begin(), written.end(), "domainNumber             7"), 1);
}

// ptp4l takes an option name up to the first blank, "/" included: such a line is a key of
// its section, not a section of its own, and the keys after it stay where they were.
TEST(PTP4LFormat, AKeyHoldingASlashStaysAKeyOfItsSection) {
  struct Case {
    TStrings in, out;
  };
  const Case cases[] = {
      {Lines({"[global]", "odd/ 1", "kept 2"}),
       Lines({"", "[global]", "odd/                     1", "kept                     2"})},
      {Lines({"[global]", "a/24", "ListenPort = 1"}), Lines({"", "[global]", "a/24                     ", "ListenPort               = 1"})},
      {Lines({"[eth0]", "h/[] x", "[global]", "k/"}),
       Lines({"", "[eth0]", "h/[]                     x", "", "[global]", "k/                       "})},
  };
  for (const Case& c : cases) {
    TPTP4LFormat f;
    f.SetStrings(c.in);
    EXPECT_EQ(Written(f), c.out);
    TPTP4LFormat again;
    again.SetStrings(Written(f));
    EXPECT_EQ(Written(again), c.out);
  }
}

// A load and save with no edit writes what the first save wrote, for a file whose option
// names hold "/" and whose sections are no interface names.
TEST(PTPList, NoEditLoadAndSaveKeepsTheFile) {
  TLinuxConf_PTP p;
  p.file()->Setdata(Lines({"[global]", "slaveOnly 1", "Ad\x9c" "10.1.0.1/24", "ListenPort = 51820", "", "[Peer/1]",
                           "PublicKey = x", "[eth0]"}));
  p.toData();
  p.fromData();
  const TStrings once = p.file()->data();
  EXPECT_NE(std::find(once.begin(), once.end(), "[Peer/1]"), once.end());
  EXPECT_EQ(p.ptp4l().eth(), "eth0");
  p.toData();
  p.fromData();
  EXPECT_EQ(p.file()->data(), once);
}

struct PtpDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
};

// ptp4l runs a port by a section's name up to a blank; one whose port is no interface
// name stays in the file as written, not in the interface list, and the reading says so.
TEST(PTPList, ASectionThatIsNoInterfaceIsKeptAndReported) {
  PtpDoc doc;
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  TLinuxConf_PTP* p = lc.PTPList()->AddPTP("0");
  p->file()->Setdata(Lines({"[global]", "[Peer/1]", "x 1", "[lo extra]", "[eth0]"}));
  lc.fromFiles();
  EXPECT_EQ(p->ptp4l().eth(), "lo,eth0");
  EXPECT_EQ(p->ptp4l().otherSections(), Lines({"Peer/1"}));
  const std::string warning = "WARNING: etc\\ptp4l.d\\ptp4l.0.cfg: section [Peer/1] names no interface; kept as written";
  EXPECT_NE(std::find(lc.problems().begin(), lc.problems().end(), warning), lc.problems().end())
      << (lc.problems().empty() ? "no problems" : lc.problems().front());
  lc.toFiles();
  const TStrings& out = p->file()->data();
  const auto at = std::find(out.begin(), out.end(), "[Peer/1]");
  ASSERT_NE(at, out.end());
  EXPECT_EQ(*(at + 1), "x                        1");
}

// A header without a name is a section ptp4l refuses (no port name), not the top of the
// file: it stays with its lines, is reported, and the first writing is the second's.
TEST(PTPList, ASectionWithoutANameIsKeptAndReported) {
  for (const char* header : {"[]", "[ ]"}) {
    SCOPED_TRACE(header);
    PtpDoc doc;
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    TLinuxConf_PTP* p = lc.PTPList()->AddPTP("0");
    p->file()->Setdata(Lines({"[global]", "slaveOnly 1", header, "slaveOnly 0", "domainNumber 7", "[eth0]"}));
    lc.fromFiles();
    EXPECT_EQ(p->ptp4l().eth(), "eth0");
    EXPECT_EQ(p->ptp4l().domainNr(), "0");
    const std::string warning =
        std::string("WARNING: etc\\ptp4l.d\\ptp4l.0.cfg: section ") + header + " names no interface; kept as written";
    EXPECT_NE(std::find(lc.problems().begin(), lc.problems().end(), warning), lc.problems().end())
        << (lc.problems().empty() ? "no problems" : lc.problems().back());
    lc.toFiles();
    const TStrings once = p->file()->data();
    const auto at = std::find(once.begin(), once.end(), header);
    ASSERT_NE(at, once.end());
    ASSERT_LT(at + 2, once.end());
    EXPECT_EQ(*(at + 1), "slaveOnly                0");
    EXPECT_EQ(*(at + 2), "domainNumber             7");
    lc.fromFiles();
    lc.toFiles();
    EXPECT_EQ(p->file()->data(), once);
  }
}

// A domain ptp4l refuses (and with it the whole file) is named with its line and written
// back as it stands until the domain is set; a copy of the instance keeps it too.
TEST(PTPList, ADomainPtp4lRefusesIsKeptAndReported) {
  for (const char* value : {"5 # site", "5.0", "300", "-1", "0x"}) {
    SCOPED_TRACE(value);
    PtpDoc doc;
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    TLinuxConf_PTP* p = lc.PTPList()->AddPTP("0");
    p->file()->Setdata(TStrings{"[global]", std::string("domainNumber ") + value, "[eth0]"});
    lc.fromFiles();
    EXPECT_EQ(p->ptp4l().domainNr(), value);
    const std::string warning = std::string("WARNING: etc\\ptp4l.d\\ptp4l.0.cfg: line \"domainNumber ") + value +
                                "\": no domain ptp4l takes (0 to 127, a whole number); kept as written";
    EXPECT_NE(std::find(lc.problems().begin(), lc.problems().end(), warning), lc.problems().end())
        << ::testing::PrintToString(lc.problems());
    const std::string line = std::string("domainNumber             ") + value;
    lc.toFiles();
    EXPECT_NE(std::find(p->file()->data().begin(), p->file()->data().end(), line), p->file()->data().end())
        << p->file()->content();
    const auto copy = p->Clone();
    copy->fromData();
    EXPECT_NE(std::find(copy->file()->data().begin(), copy->file()->data().end(), line), copy->file()->data().end())
        << copy->file()->content();
    // Given back unchanged (as the PTP grid does) it stays; a domain set replaces it.
    p->ptp4l().SetdomainNr(value);
    EXPECT_EQ(p->ptp4l().domainKept(), value);
    p->ptp4l().SetdomainNr("7");
    lc.toFiles();
    EXPECT_NE(std::find(p->file()->data().begin(), p->file()->data().end(), "domainNumber             7"),
              p->file()->data().end())
        << p->file()->content();
    lc.fromFiles();
    EXPECT_EQ(p->ptp4l().domainKept(), "");
  }
}

// ptp4l reads a number as strtol of base 0 does: "024" is octal.
TEST(PTP4LConf, DomainNumbersAreReadAsPtp4lReadsThem) {
  const struct {
    const char* value;
    const char* domain;
  } cases[] = {{"024", "20"}, {"0x18", "24"}, {"+7", "7"}, {"0", "0"}, {"127", "127"}, {"0177", "127"}};
  for (const auto& c : cases) {
    TPTP4LFormat f;
    f.SetStrings(TStrings{"[global]", std::string("domainNumber\t") + c.value, "[eth0]"});
    TPTP4LConf conf;
    conf.FromConf(f);
    EXPECT_EQ(conf.domainNr(), c.domain) << c.value;
    EXPECT_EQ(conf.domainKept(), "") << c.value;
  }
}

// ptp4l takes "[global]" and "[unicast_master_table]" in any letter case: the section is
// that one, written back under its own spelling; a second spelling adds to the first.
TEST(PTP4LFormat, OptionSectionsInAnyLetterCase) {
  TPTP4LFormat f;
  f.SetStrings(Lines({"[Global]", "slaveOnly 1", "[Unicast_Master_Table]", "table_id 1", "UDPv4 10.0.0.1", "[eth0]",
                      "[GLOBAL]", "domainNumber 9"}));
  TPTP4LConf c;
  c.FromConf(f);
  EXPECT_EQ(c.eth(), "eth0");
  EXPECT_EQ(c.role(), "Slave");
  EXPECT_EQ(c.domainNr(), "9");
  EXPECT_EQ(c.otherSections(), TStrings{});
  c.ToConf(f);
  const TStrings out = Written(f);
  for (const char* head : {"[Global]", "[Unicast_Master_Table]", "[eth0]"})
    EXPECT_EQ(std::count(out.begin(), out.end(), head), 1) << head << "\n" << ::testing::PrintToString(out);
  for (const char* head : {"[global]", "[GLOBAL]", "[unicast_master_table]"})
    EXPECT_EQ(std::count(out.begin(), out.end(), head), 0) << head << "\n" << ::testing::PrintToString(out);
}

TEST(PTP4LConf, SettersNormalise) {
  struct Case {
    void (TPTP4LConf::*set)(const std::string&);
    std::string (*get)(const TPTP4LConf&);
    const char* in;
    const char* out;
  };
  auto id = [](const TPTP4LConf& c) { return c.id(); };
  auto role = [](const TPTP4LConf& c) { return c.role(); };
  auto dm = [](const TPTP4LConf& c) { return c.delayMechanism(); };
  auto dom = [](const TPTP4LConf& c) { return c.domainNr(); };
  auto st = [](const TPTP4LConf& c) { return c.NTPStratum(); };
  auto eth = [](const TPTP4LConf& c) { return c.eth(); };
  const Case cases[] = {
      {&TPTP4LConf::Setid, id, "3", "3"},           {&TPTP4LConf::Setid, id, "12", "-1"},
      {&TPTP4LConf::Setid, id, "x", "-1"},          {&TPTP4LConf::Setrole, role, "mASTER", "Master"},
      {&TPTP4LConf::Setrole, role, "slave", "Slave"}, {&TPTP4LConf::Setrole, role, "boss", "Auto"},
      {&TPTP4LConf::SetdelayMechanism, dm, "p2p", "P2P"}, {&TPTP4LConf::SetdelayMechanism, dm, "e2e", "E2E"},
      {&TPTP4LConf::SetdelayMechanism, dm, "x", "Auto"}, {&TPTP4LConf::SetdomainNr, dom, "127", "127"},
      {&TPTP4LConf::SetdomainNr, dom, "0", "0"},   {&TPTP4LConf::SetdomainNr, dom, "x", "0"},
      {&TPTP4LConf::SetNTPStratum, st, "Off", "Off"}, {&TPTP4LConf::SetNTPStratum, st, "99", "15"},
      {&TPTP4LConf::SetNTPStratum, st, "0", "0"},   {&TPTP4LConf::Seteth, eth, "eth0, eth1", "eth0,eth1"},
  };
  for (const Case& c : cases) {
    TPTP4LConf p;
    (p.*c.set)(c.in);
    EXPECT_EQ(c.get(p), c.out) << c.in;
  }
}

// ptp4l refuses the file for a domain outside 0..127: refused, the old domain stays.
TEST(PTP4LConf, ADomainOutsideWhatPtp4lTakesIsRefusedChangingNothing) {
  for (const char* in : {"128", "255", "300", "-1", "-4", "99999999999", " 200 "}) {
    TPTP4LConf p;
    p.SetdomainNr("24");
    EXPECT_THROW(p.SetdomainNr(in), EPTPValueError) << in;
    EXPECT_EQ(p.domainNr(), "24") << in;
  }
}

TEST(PTP4LConf, FromConfReadsRoleServoStratumAndInterfaces) {
  struct Case {
    std::vector<std::string> lines;
    const char* role;
    const char* stratum;
    const char* eth;
  };
  const Case cases[] = {
      {{"[global]", "masterOnly 1", "slaveOnly 1"}, "Master", "Off", ""},
      {{"[global]", "slaveOnly true", "clock_servo ntpshm"}, "Slave", "0", ""},
      {{"[global]", "clock_servo ntpshm", "# NTPStratum 12", "[eth0]", "[unicast_master_table]", "[eth1]"},
       "Auto", "12", "eth0,eth1"},
      {{"[global]", "clock_servo ntpshm", "# NTPStratum 123"}, "Auto", "12", ""},
      {{"[global]", "clock_servo linreg", "# NTPStratum 5"}, "Auto", "Off", ""},
  };
  for (const Case& c : cases) {
    TPTP4LFormat f;
    f.SetStrings(c.lines);
    TPTP4LConf p;
    p.FromConf(f);
    EXPECT_EQ(p.role(), c.role) << c.lines[1];
    EXPECT_EQ(p.NTPStratum(), c.stratum) << c.lines[1];
    EXPECT_EQ(p.eth(), c.eth) << c.lines[1];
  }
}

TEST(PTP4LConf, ToConfServoAndStaleSections) {
  TPTP4LFormat f;
  f.SetStrings(Lines({"[global]", "clock_servo linreg", "custom 7", "[eth0]", "[eth1]", "[eth2]", "[eth3]"}));
  TPTP4LConf c;
  c.Seteth("eth0");
  c.ToConf(f);
  // Another servo stays while NTP is off; the other interfaces' sections go.
  EXPECT_EQ(f.GetKVP("global/clock_servo"), "linreg");
  EXPECT_EQ(f.GetKVP("global/custom"), "7");
  EXPECT_EQ(f.keys(), Lines({"global", "eth0"}));

  c.SetNTPStratum("0");
  c.ToConf(f);
  EXPECT_EQ(f.GetKVP("global/clock_servo"), "ntpshm");
  EXPECT_EQ(f.GetKVP("global/ntpshm_segment"), "0");
  EXPECT_FALSE(f.HasKey("global/# NTPStratum"));
  TStrings ntp;
  c.ToNTP(ntp);
  EXPECT_EQ(ntp, Lines({"# PTP0", "server 127.127.28.0 minpoll 3 maxpoll 4 mode 1",
                        "fudge 127.127.28.0 refid PTP0 stratum 0"}));

  c.SetNTPStratum("4");
  c.ToConf(f);
  EXPECT_EQ(f.GetKVP("global/# NTPStratum"), "4");
  c.SetNTPStratum("Off");
  c.ToConf(f);
  EXPECT_EQ(f.GetKVP("global/clock_servo"), "pi");
  EXPECT_FALSE(f.HasKey("global/# NTPStratum"));
  EXPECT_FALSE(f.HasKey("global/ntpshm_segment"));
  ntp.clear();
  c.ToNTP(ntp);
  EXPECT_TRUE(ntp.empty());
}

TEST(PTP4LConf, InvalidInstanceNumberWritesNoSocketOrSegment) {
  TPTP4LConf c;
  c.Setid("12");
  c.Seteth("eth0");
  c.SetNTPStratum("3");
  TPTP4LFormat f;
  c.ToConf(f);
  EXPECT_EQ(f.GetKVP("global/message_tag"), "[PTP-1]");
  EXPECT_FALSE(f.HasKey("global/uds_address"));
  EXPECT_FALSE(f.HasKey("global/ntpshm_segment"));
}

TEST(PTPList, InstancesAreNumberedByPositionAndEmptyOnesGo) {
  TLinuxConf_PTP_List list;
  for (const char* n : {"0", "2", "5"}) {
    TLinuxConf_PTP* p = list.AddPTP(n);
    p->file()->Setdata(TStrings{"[global]", "domainNumber 7", std::string("[eth") + n + "]"});
  }
  list.AddPTP("7");  // no interface: dropped
  list.toData();
  ASSERT_EQ(list.Count(), 3);
  list.Items(1)->ptp4l().Seteth("");
  list.fromData();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->file()->LinuxPath(), "etc\\ptp4l.d\\ptp4l.0.cfg");
  EXPECT_EQ(list.Items(1)->file()->LinuxPath(), "etc\\ptp4l.d\\ptp4l.1.cfg");
  TPTP4LFormat f;
  f.SetStrings(list.Items(1)->file()->data());
  EXPECT_EQ(f.GetKVP("global/message_tag"), "[PTP1]");
  EXPECT_EQ(f.GetKVP("global/domainNumber"), "7");
  EXPECT_TRUE(f.IsSection("eth5"));
}

TEST(PTPList, AnEleventhInstanceIsRefused) {
  TLinuxConf_PTP_List list;
  for (int i = 0; i < 10; ++i) list.AddPTP(std::to_string(i));
  EXPECT_THROW(list.AddPTP("10"), EPTPListError);
  EXPECT_EQ(list.Count(), 10);
}

TEST(PTPList, EnabledByInstanceOrManualFile) {
  TLinuxConf_PTP_List list;
  EXPECT_FALSE(list.enabled());
  list.manualPTP().file_manual_cliopt->Setcontent("-i eth0");
  EXPECT_TRUE(list.enabled());
  list.loadDefaults();
  EXPECT_FALSE(list.enabled());
  list.AddPTP("0");
  EXPECT_TRUE(list.enabled());
}

TEST(PTPList, CloneAndCopyFiles) {
  TLinuxConf_PTP_List list;
  TLinuxConf_PTP* p = list.AddPTP("0");
  p->file()->Setdata(Lines({"[global]", "custom 1", "clock_servo ntpshm", "# NTPStratum 3", "[eth0]"}));
  list.AddPTP("1")->file()->Setdata(Lines({"[global]", "[eth1]"}));
  list.toData();
  list.fromData();
  const auto clone = list.Items(1)->Clone();
  EXPECT_TRUE(clone->file()->data().empty());
  clone->fromData();
  TPTP4LFormat f;
  f.SetStrings(clone->file()->data());
  EXPECT_EQ(f.GetKVP("global/message_tag"), "[PTP0]");
  EXPECT_EQ(f.GetKVP("global/uds_address"), "/var/run/ptp4l.0.socket");
  EXPECT_EQ(clone->ptp4l().eth(), "eth1");

  TLinuxConf_PTP_List copy;
  copy.manualPTP().file_manual_phc2sys->Setcontent("old");
  list.manualPTP().file_manual_ptp4l->Setcontent("[global]");
  copy.CopyFiles(list);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(0)->file()->data(), list.Items(0)->file()->data());
  EXPECT_EQ(copy.manualPTP().file_manual_ptp4l->data(), Lines({"[global]"}));
  EXPECT_TRUE(copy.manualPTP().file_manual_phc2sys->data().empty());
  copy.toData();
  EXPECT_EQ(copy.Items(0)->ptp4l().NTPStratum(), "3");
}

// ptp4l reads the generated files: it keeps running (stopped after a second) instead of
// ending with a configuration error.
TEST(PTP4LInterop, GeneratedFilesLoadInPtp4l) {
  const std::string ptp4l = test::FindTool("ptp4l");
  if (ptp4l.empty()) GTEST_SKIP() << "ptp4l (package linuxptp) is not installed";
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  if (!test::ToolOnPath("timeout")) GTEST_SKIP() << "timeout is not installed";
  TLinuxConf_PTP_List list;
  list.AddPTP("0")->ptp4l().Seteth("lo");
  TLinuxConf_PTP* b = list.AddPTP("1");
  b->ptp4l().Seteth("eth0,eth1");
  b->ptp4l().Setrole("slave");
  b->ptp4l().SetdelayMechanism("P2P");
  b->ptp4l().SetdomainNr("24");
  b->ptp4l().SetNTPStratum("5");
  TLinuxConf_PTP* c = list.AddPTP("2");
  c->ptp4l().Seteth("eth2");
  c->ptp4l().Setrole("master");
  c->ptp4l().SetNTPStratum("0");
  list.fromData();
  test::TempDir dir;
  for (const auto& p : list) {
    ASSERT_TRUE(p->Getconf()->SaveAsLinuxFileD(dir.folder()));
    const std::string file = dir.path(DevicePathToLocal(p->conf()->LinuxPath()));
    const test::TToolRun r =
        test::RunTool({"unshare", "-n", "timeout", "1", ptp4l, "-f", file, "-i", "lo", "-m", "-q"}, true);
    EXPECT_EQ(r.exitCode, 124) << file << ":\n" << r.output;
    EXPECT_EQ(r.output.find("failed to parse configuration file"), std::string::npos) << r.output;
  }
}

// ptp4l starts a unicast slave from our rewrite of its master tables: every port finds
// the table it names.
TEST(PTP4LInterop, MasterTablesReadBackInPtp4l) {
  const std::string ptp4l = test::FindTool("ptp4l");
  if (ptp4l.empty()) GTEST_SKIP() << "ptp4l (package linuxptp) is not installed";
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const test::TToolRun veth =
      test::RunTool({"unshare", "-n", "ip", "link", "add", "eth0", "type", "veth", "peer", "name", "eth0p"}, true);
  if (veth.exitCode != 0) GTEST_SKIP() << "no virtual Ethernet pairs in this kernel: " << veth.output;
  TLinuxConf_PTP_List list;
  list.AddPTP("0")->file()->Setdata(kUnicastSlave);
  list.toData();
  list.fromData();
  test::TempDir dir;
  ASSERT_TRUE(list.Items(0)->Getconf()->SaveAsLinuxFileD(dir.folder()));
  // Paths reach the script as arguments, never inside its text.
  const char* script =
      "ip link add eth0 type veth peer name eth0p && ip link add eth1 type veth peer name eth1p && "
      "for i in eth0 eth0p eth1 eth1p; do ip link set $i up || exit 9; done && "
      "exec timeout 1 \"$1\" -f \"$2\" --logging_level=6 -m -q";
  const test::TToolRun r = test::RunTool(
      {"unshare", "-n", "sh", "-c", script, "sh", ptp4l, dir.path("etc/ptp4l.d/ptp4l.0.cfg")}, true);
  EXPECT_EQ(r.exitCode, 124) << r.output;
  EXPECT_EQ(r.output.find("no table with id"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// ptp4l takes a section header up to its first blank as the port: "[lo x]" would run
// port "lo". Only interface names are taken as interfaces.
TEST(PTP4LConf, InterfacesAreInterfaceNamesOnly) {
  TPTP4LConf c;
  c.Seteth("eth0,eth1.5");
  for (const char* bad : {"lo,\"lo x\"", "#c", "eth0,[eth1]", "eth0,a=b"}) {
    EXPECT_THROW(c.Seteth(bad), EPTPValueError) << bad;
    EXPECT_EQ(c.eth(), "eth0,eth1.5") << bad;
  }
  c.Seteth("eth0,,eth2");
  EXPECT_EQ(c.eth(), "eth0,eth2");
  TPTP4LFormat f;
  c.ToConf(f);
  TStrings headers;
  for (const std::string& l : Written(f))
    if (l.starts_with("[")) headers.push_back(l);
  EXPECT_EQ(headers, Lines({"[global]", "[eth0]", "[eth2]"}));
  // ptp4l runs port lo for a hand-written section "[lo x]": it is listed as lo and its
  // section stays as it was, with no second "[lo]"; one whose port is no interface name
  // is not listed and stays too.
  TPTP4LFormat g;
  g.SetStrings(Lines({"[global]", "domainNumber 3", "[eth0]", "[lo x]", "delay_mechanism P2P", "[#c]"}));
  TPTP4LConf r;
  r.FromConf(g);
  EXPECT_EQ(r.eth(), "eth0,lo");
  r.ToConf(g);
  const TStrings out = Written(g);
  EXPECT_NE(std::find(out.begin(), out.end(), "[lo x]"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "[#c]"), out.end());
  EXPECT_EQ(std::find(out.begin(), out.end(), "[lo]"), out.end());
}

}  // namespace
}  // namespace gw
