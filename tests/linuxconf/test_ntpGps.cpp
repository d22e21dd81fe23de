#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using test::Lines;

struct GPSDoc : TLinuxConfDocument {
  TForm_SetupVer kind = svQBM;
  std::uint8_t gps = 0;
  TGWGeneralGPSPort port = gw_gpsOptical;
  TForm_SetupVer GetgwVersion2() const override { return kind; }
  std::uint8_t GetGPSEnabled() const override { return gps; }
  TGWGeneralGPSPort GetGPSPort() const override { return port; }
};

struct Aggregate {
  GPSDoc doc;
  TLinuxConf lc{&doc};
  Aggregate() { lc.loadDefaults(); }
  TLinuxConf_NTP& ntp() { return *lc.ntp(); }
};

const std::vector<std::string> kHead = {"# /etc/ntp.conf, configuration for ntpd",
                                        "",
                                        "# Basic config from https://www.team-cymru.com/secure-ntp-template",
                                        "# by default act only as a basic NTP client",
                                        "restrict -4 default nomodify nopeer noquery notrap",
                                        "restrict -6 default nomodify nopeer noquery notrap",
                                        "# allow NTP messages from the loopback address, useful for debugging",
                                        "restrict 127.0.0.1",
                                        "restrict ::1",
                                        ""};

TStrings Concat(std::initializer_list<std::vector<std::string>> parts) {
  TStrings r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST(NTP, DefaultsReadAsLocalServiceWithOneClient) {
  Aggregate a;
  const TLinuxConf_NTP& n = a.ntp();
  EXPECT_EQ(n.localStratum, 10);
  EXPECT_EQ(n.clientlist, Lines({"server 0.pool.ntp.org burst iburst"}));
  EXPECT_TRUE(n.client_enabled);
  EXPECT_EQ(n.ntpdate_timeout, 1);
  EXPECT_EQ(n.ntpdate_opts, "");
  // The default text is what the generator writes for these settings.
  const TStrings before = a.lc.file_ntp_conf->data();
  a.ntp().server_enabled = true;
  a.lc.fromNTP();
  EXPECT_EQ(a.lc.file_ntp_conf->data(), before);
}

TEST(NTP, NtpConfLines) {
  struct Case {
    const char* name;
    bool server, client, gps;
    std::vector<std::string> clients;
    std::vector<std::string> expected;
    const char* ntpdate;
    const char* ntpd;
  };
  const std::vector<std::string> local = {"# Provide services from local clock to LAN", "server 127.127.1.0",
                                          "fudge 127.127.1.0 stratum 7", ""};
  const std::vector<std::string> drift = {"driftfile /etc/ntp.drift"};
  const Case cases[] = {
      {"all off", false, false, false, {}, Concat({kHead, drift}), "no", "no"},
      {"GPS alone", false, false, true, {}, Concat({kHead, local, drift}), "no", "yes"},
      {"server", true, false, false, {}, Concat({kHead, local, drift}), "no", "yes"},
      {"clients",
       false,
       true,
       false,
       {"server 10.0.0.1 iburst", "server ntp.example.com"},
       Concat({kHead, local, {"# Sync with server", "server 10.0.0.1 iburst", "server ntp.example.com", ""}, drift}),
       "yes",
       "yes"},
  };
  for (const Case& c : cases) {
    Aggregate a;
    a.doc.gps = c.gps ? 1 : 0;
    a.ntp().server_enabled = c.server;
    a.ntp().client_enabled = c.client;
    a.ntp().clientlist = c.clients;
    a.ntp().localStratum = 7;
    a.lc.fromNTP();
    EXPECT_EQ(a.lc.file_ntp_conf->data(), c.expected) << c.name;
    const TStrings& d = a.lc.file_ntpd->data();
    EXPECT_EQ(KeyLineValue(d, "NTPDATE"), c.ntpdate) << c.name;
    EXPECT_EQ(KeyLineValue(d, "NTPD"), c.ntpd) << c.name;
    EXPECT_EQ(KeyLineValue(d, "NTPSERVERS"), c.clients.empty() ? "\"\"" : "\"10.0.0.1 ntp.example.com\"") << c.name;
    // The comments of the defaults file stay.
    EXPECT_EQ(d.front(), "# NTP Servers to use for ntpdate") << c.name;
  }
}

TEST(NTP, PTPInstancesBecomeReferenceClocksAndAreNotReadAsServers) {
  Aggregate a;
  a.ntp().clientlist.clear();
  TLinuxConf_PTP* p = a.lc.PTPList()->AddPTP("0");
  p->ptp4l().Seteth("eth0");
  p->ptp4l().SetNTPStratum("2");
  a.lc.fromNTP();
  const TStrings& c = a.lc.file_ntp_conf->data();
  const TStrings tail(c.end() - 5, c.end());
  EXPECT_EQ(tail, Lines({"# PTP0", "server 127.127.28.0 minpoll 3 maxpoll 4 mode 1",
                         "fudge 127.127.28.0 refid PTP0 stratum 2", "", "driftfile /etc/ntp.drift"}));
  a.lc.toNTP();
  EXPECT_TRUE(a.ntp().clientlist.empty());
  EXPECT_FALSE(a.ntp().client_enabled);
}

// ntpd splits at runs of blanks: the host after a double blank is ntpdate's too.
TEST(NTP, ClientWithDoubleBlankGivesItsHost) {
  Aggregate a;
  a.ntp().client_enabled = true;
  a.ntp().clientlist = {"server  10.0.0.1", "server 10.0.0.2"};
  a.lc.fromNTP();
  EXPECT_EQ(KeyLineValue(a.lc.file_ntpd->data(), "NTPSERVERS"), "\"10.0.0.1 10.0.0.2\"");
}

TEST(NTP, NtpdateOptionsReadAndWriteBack) {
  struct Case {
    const char* value;
    int timeout;
    const char* opts;
  };
  const Case cases[] = {
      {"\"-t 1 -u\"", 1, " -u"}, {"\"-t x -b\"", 5, " -b"}, {"\"-u -t\"", 5, " -u"}, {"-t 3", 3, ""}};
  for (const Case& c : cases) {
    Aggregate a;
    SetKeyLineValue(a.lc.file_ntpd->data(), "NTPDATE_OPTS", c.value);
    a.lc.toNTP();
    EXPECT_EQ(a.ntp().ntpdate_timeout, c.timeout) << c.value;
    EXPECT_EQ(a.ntp().ntpdate_opts, c.opts) << c.value;
  }
  Aggregate a;
  SetKeyLineValue(a.lc.file_ntpd->data(), "NTPDATE_OPTS", "\"-t 1 -u\"");
  a.lc.toNTP();
  a.lc.fromNTP();
  EXPECT_EQ(KeyLineValue(a.lc.file_ntpd->data(), "NTPDATE_OPTS"), "\"-t 1 -u\"");
}

TEST(NTP, LocalClockLineSwitchesTheServerOnlyForOldTexts) {
  for (const bool old : {true, false}) {
    Aggregate a;
    a.ntp().server_enabled = false;
    a.ntp().server_enabled_old = old;
    a.lc.file_ntp_conf->Setdata(Lines({"server 127.127.1.0", "fudge 127.127.1.0 stratum x"}));
    a.lc.toNTP();
    EXPECT_EQ(a.ntp().server_enabled, old);
    EXPECT_EQ(a.ntp().localStratum, 10);
  }
  // Empty files leave the model as it was.
  Aggregate a;
  a.ntp().clientlist = {"server a"};
  a.lc.file_ntp_conf->Setdata({});
  a.lc.file_ntpd->Setdata({});
  a.lc.toNTP();
  EXPECT_EQ(a.ntp().clientlist, Lines({"server a"}));
}

TEST(NTP, ValuesThatWouldBreakTheFilesAreRefused) {
  for (const char* line : {"server a\nserver b", "server $(reboot)", "server \"x\"", "server `id`"}) {
    Aggregate a;
    a.ntp().clientlist = {line};
    const TStrings before = a.lc.file_ntp_conf->data();
    EXPECT_THROW(a.lc.fromNTP(), ENTPValueError) << line;
    EXPECT_EQ(a.lc.file_ntp_conf->data(), before);
  }
}

TEST(NTP, DefaultsFileReadsBackThroughTheShell) {
  Aggregate a;
  a.ntp().client_enabled = true;
  a.ntp().clientlist = {"server 10.0.0.1 iburst", "server ntp.example.com"};
  a.ntp().ntpdate_opts = " -u";
  a.lc.fromNTP();
  test::TempDir dir;
  ASSERT_TRUE(a.lc.file_ntpd->SaveAsLinuxFileD(dir.folder()));
  struct Case {
    const char* key;
    const char* value;
  };
  for (const Case& c : {Case{"NTPSERVERS", "10.0.0.1 ntp.example.com"}, Case{"NTPDATE", "yes"},
                        Case{"NTPDATE_OPTS", "-t 1 -u"}, Case{"NTPD", "yes"}}) {
    const test::TToolRun r = test::RunTool(
        {"sh", "-c", std::string(". \"$0\"; printf %s \"$") + c.key + "\"", dir.path("etc/default/ntpd")});
    EXPECT_EQ(r.output, c.value) << c.key;
  }
}

TEST(NTP, TheServerDecidesTheLocalServerHostsLine) {
  const std::string line = "127.127.1.0 ntp_local_server";
  Aggregate a;
  a.lc.network1()->Setstatichosts(Lines({"10.0.0.5 printer"}));
  for (bool server : {true, false, true}) {
    SCOPED_TRACE(server);
    a.ntp().server_enabled = server;
    a.lc.fromNTP();
    const TStrings& hosts = a.lc.network1()->file_hosts->data();
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), line), server ? 1 : 0);
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), "10.0.0.5 printer"), 1);
  }
}

TEST(GPS, SettingsFileByKindAndPort) {
  struct Case {
    TForm_SetupVer kind;
    std::uint8_t gps;
    TGWGeneralGPSPort port;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {svQBM, 1, gw_gpsRS422, {"GPSENABLED=yes", "PORT=C4-RS485"}},
      {svVU6, 1, gw_gpsRS422, {"GPSENABLED=yes", "PORT=5-RS422"}},
      {svVU6, 1, gw_gpsHLKOptical, {"GPSENABLED=yes"}},
      {svHLG, 1, gw_gpsHLKOptical, {"GPSENABLED=yes", "PORT=C4"}},
      {svZRK_A, 1, gw_gpsRS232, {"GPSENABLED=yes", "PORT=3-RS232"}},
      {svQBMC, 1, gw_gpsRS232, {"GPSENABLED=yes", "PORT=-"}},
      {svQBM, 0, gw_gpsRS422, {"GPSENABLED=no"}},
  };
  for (const Case& c : cases) {
    Aggregate a;
    a.doc.kind = c.kind;
    a.doc.gps = c.gps;
    a.doc.port = c.port;
    a.lc.toGPSConf();
    EXPECT_EQ(a.lc.file_vanko_gps_conf->data(), c.expected) << int(c.kind) << " " << int(c.port);
  }
  // Other lines stay; switching off drops the port; the file is not marked for the editor.
  Aggregate a;
  a.doc.gps = 1;
  a.lc.file_vanko_gps_conf->Setdata(Lines({"# gps", "BAUD=9600"}));
  a.lc.file_vanko_gps_conf->Setupdated(false);
  a.lc.toGPSConf();
  a.doc.gps = 0;
  a.lc.toGPSConf();
  EXPECT_EQ(a.lc.file_vanko_gps_conf->data(), Lines({"# gps", "BAUD=9600", "GPSENABLED=no"}));
  EXPECT_FALSE(a.lc.file_vanko_gps_conf->updated());
}

TEST(GPS, SettingsFileReadsBackThroughTheShell) {
  Aggregate a;
  a.doc.gps = 1;
  a.doc.port = gw_gpsRS422;
  a.lc.toGPSConf();
  test::TempDir dir;
  ASSERT_TRUE(a.lc.file_vanko_gps_conf->SaveAsLinuxFileD(dir.folder()));
  for (const char* key : {"GPSENABLED", "PORT"}) {
    const test::TToolRun r = test::RunTool(
        {"sh", "-c", std::string(". \"$0\"; printf %s \"$") + key + "\"", dir.path("etc/vanko-gps.conf")});
    EXPECT_EQ(r.output, KeyLineValue(a.lc.file_vanko_gps_conf->data(), key)) << key;
  }
}

TEST(NTP, ZRKDefaults) {
  GPSDoc doc;
  doc.kind = svZRK_A;
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  EXPECT_EQ(lc.file_ntp_conf->data().front(), "# /etc/ntp.conf, configuration for ntpd");
  EXPECT_EQ(lc.ntp()->clientlist, Lines({"server 0.pool.ntp.org burst iburst"}));
  EXPECT_EQ(lc.ntp()->ntpdate_timeout, 1);
}

}  // namespace
}  // namespace gw
