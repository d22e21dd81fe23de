#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using test::Lines;

struct KindDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
};

struct Aggregate {
  KindDoc doc;
  TLinuxConf lc{&doc};
  Aggregate() { lc.loadDefaults(); }
};

bool AnyFileHolds(const TLinuxConf& lc, const std::string& text) {
  auto holds = [&](const TLinuxConfFile* f) {
    return std::any_of(f->data().begin(), f->data().end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  for (const TLinuxConfFile* f : *lc.LinuxConfFileList())
    if (holds(f)) return true;
  for (const auto& t : *lc.terminals())
    if (holds(t->conf())) return true;
  return holds(lc.comtrade()->settings()->conf());
}

// A value the writers refuse, typed into a device file by hand: the configuration still
// loads and saves, says what it left out, and no written file carries the value.
TEST(HandEditedFiles, RefusedValuesAreLeftOutWithAWarning) {
  struct Case {
    TLinuxConfFile* (*file)(TLinuxConf&);
    TStrings lines;
    const char* value;
    bool kept = false;  // a command the shell runs: named, and left as written
    const char* named = nullptr;  // what the warning holds instead of a secret value
  };
  auto snmpdConf = [](TLinuxConf& l) { return l.snmp()->file_snmpd_conf; };
  const Case cases[] = {
      {snmpdConf, {"syslocation Hall \"B\""}, "Hall \"B\""},
      // A community is a password: named with the reason, never shown.
      {snmpdConf, {"rocommunity pub\x01lic"}, "community holds a line break, a control character"},
      {snmpdConf, {"rwcommunity pri\\vate"}, "community holds a backslash"},
      {snmpdConf, {"trap2sink \"h `reboot`\" traps"}, "`reboot`"},
      {[](TLinuxConf& l) { return l.file_sim1_conf; }, {"APN=net$(reboot)"}, "$(reboot)"},
      // A PIN is a secret: named with the reason, never shown.
      {[](TLinuxConf& l) { return l.file_sim2_conf; }, {"APN=m2m", "PIN=12'34"}, "12'34", true,
       "line 2 \"PIN=...\" is a command or a block the shell runs"},
      {[](TLinuxConf& l) { return l.file_sim1_chat; },
       {"'' at+cpin=1234", "'' at+cgdcont=1,\"IP\",\"inter net\",\"0.0.0.0\""},
       "inter net"},
      {[](TLinuxConf& l) { return l.file_ntp_conf; }, {"server `id`"}, "`id`"},
      {[](TLinuxConf& l) { return l.file_ntpd; }, {"NTPDATE_OPTS=\"-t 2 -p $(reboot)\""}, "$(reboot)"},
      {[](TLinuxConf& l) { return l.comtrade()->settings()->conf(); }, {"FILES_PATH=\"/rec/$(reboot)\""}, "$(reboot)"},
      {[](TLinuxConf& l) { return l.comtrade()->settings()->conf(); }, {"FILES_PATH=/rec;reboot"}, ";reboot", true},
  };
  for (const Case& c : cases) {
    Aggregate a;
    a.lc.snmp()->file_snmpd->Setdata({"SNMPDRUN=yes"});
    TLinuxConfFile* f = c.file(a.lc);
    f->Setdata(c.lines);
    ASSERT_NO_THROW(a.lc.fromFiles()) << c.value;
    const std::string start = "WARNING: " + f->LinuxPath() + ": ";
    const std::string named = c.named ? c.named : c.value;
    EXPECT_TRUE(std::any_of(a.lc.problems().begin(), a.lc.problems().end(),
                            [&](const std::string& p) {
                              return p.starts_with(start) && p.find(named) != std::string::npos;
                            }))
        << c.value << " gave: " << (a.lc.problems().empty() ? "" : a.lc.problems()[0]);
    if (c.named) {
      for (const std::string& p : a.lc.problems()) EXPECT_EQ(p.find(c.value), std::string::npos) << p;
    }
    ASSERT_NO_THROW(a.lc.toFiles()) << c.value;
    EXPECT_EQ(AnyFileHolds(a.lc, c.value), c.kept) << c.value;
  }
  // A terminal file, which the terminal list reads with the rest.
  Aggregate a;
  a.lc.terminals()->Add(3)->conf()->Setdata({"PORT=3", "TERMINALTYPE=\"vt`id`\""});
  ASSERT_NO_THROW(a.lc.fromFiles());
  EXPECT_EQ(a.lc.problems(),
            Lines({"WARNING: etc\\terminals\\terminal-3.conf: TERMINALTYPE \"vt`id`\" holds a line break or something "
                   "the shell would expand or run; it is left out"}));
  ASSERT_NO_THROW(a.lc.toFiles());
  EXPECT_FALSE(AnyFileHolds(a.lc, "`id`"));
  // Each load starts afresh.
  a.lc.fromFiles();
  EXPECT_TRUE(a.lc.problems().empty());
}

// Hand-edited device files with lines the model holds in another form or not at all:
// after a load and a save each such line is still in its file (as the daemon reads it)
// or named in the load's warnings.
TEST(HandEditedFiles, LinesTheModelDoesNotHoldAreKeptOrReported) {
  struct Case {
    TLinuxConfFile* (*file)(TLinuxConf&);
    TStrings lines;
    TStrings kept;      // each in the written file
    TStrings reported;  // each in a warning about the file
  };
  auto dns = [](TLinuxConf& l) { return l.network1()->file_dns_conf; };
  auto resolv = [](TLinuxConf& l) { return l.network1()->file_resolv_conf; };
  auto ntp = [](TLinuxConf& l) { return l.file_ntp_conf; };
  auto snmpd = [](TLinuxConf& l) { return l.snmp()->file_snmpd_conf; };
  auto defaults = [](TLinuxConf& l) { return l.snmp()->file_snmpd; };
  auto script = [](TLinuxConf& l) { return l.Getfile_network_eth(0); };
  const Case cases[] = {
      // Repeated keys (the daemon takes the last), trailing comments, "export".
      {dns,
       {"domain=lan", "domain=office.example # site", "dhcp-lease-max=150 # cap"},
       {"domain=office.example # site", "local=/office.example/", "dhcp-lease-max=150 # cap"},
       {}},
      {resolv, {"nameserver 10.0.0.2 # a", "nameserver 10.0.0.2 # b"}, {"nameserver 10.0.0.2 # a", "nameserver 10.0.0.2 # b"}, {}},
      {ntp,
       {"server 127.127.28.0 minpoll 4", "fudge 127.127.28.0 refid GPS"},
       {"server 127.127.28.0 minpoll 4", "fudge 127.127.28.0 refid GPS"},
       {}},
      {snmpd, {"syslocation First", "syslocation Second", "rocommunity pub"}, {"syslocation Second", "rocommunity pub"}, {}},
      {defaults, {"export SNMPDRUN=yes # on", "TRAPDRUN=no"}, {"SNMPDRUN=yes", "TRAPDRUN=no"}, {}},
      {defaults,
       {"SNMPDRUN=no", "SNMPDRUN=yes", "export SNMPDOPTS='-Lsd -p /run/x.pid'"},
       {"SNMPDRUN=yes"},
       {"SNMPDOPTS '-Lsd -p /run/x.pid'"}},
      {script,
       {"ip route add 10.66.0.0/16 via 192.168.0.254 table 5", "sysctl -w net.ipv4.ip_forward=1"},
       {},
       {"\"ip route add 10.66.0.0/16 via 192.168.0.254 table 5\"", "\"sysctl -w net.ipv4.ip_forward=1\""}},
      {dns,
       {"dhcp-range=192.168.0.100,192.168.0.200,12h", "dhcp-range=set:office,192.168.0.20,192.168.0.30,255.255.255.0,24h",
        "dhcp-range=eth7,10.7.0.50,10.7.0.60", "domain=example.org,192.168.0.0/24", "address=/printer.lan/192.168.0.9"},
       {"dhcp-range=192.168.0.100,192.168.0.200,12h", "dhcp-range=set:office,192.168.0.20,192.168.0.30,255.255.255.0,24h",
        "dhcp-range=eth7,10.7.0.50,10.7.0.60", "domain=example.org,192.168.0.0/24", "local=/example.org/",
        "address=/printer.lan/192.168.0.9"},
       {}},
      {dns, {"domain=#"}, {}, {"domain \"#\""}},
      // dnsmasq drops double quotes, a comment after them included.
      {dns,
       {"domain=\"office.example\" # site", "dhcp-lease-max=\"1\"\"50\""},
       {"domain=office.example # site", "local=/office.example/", "dhcp-lease-max=150"},
       {}},
      {resolv,
       {"nameserver\t9.9.9.9", "nameserver 10.0.0.2 # office", "options timeout:2", "search plant.example",
        "nameserver dns.example"},
       {"nameserver\t9.9.9.9", "nameserver 10.0.0.2 # office", "options timeout:2", "search plant.example"},
       {"\"dns.example\""}},
      {ntp,
       {"server\tntp1.example.org iburst", "pool 2.pool.ntp.org iburst", "restrict 192.168.0.0 mask 255.255.255.0 nomodify",
        "tos orphan 5", "driftfile /var/lib/ntp/ntp.drift"},
       {"server ntp1.example.org iburst", "pool 2.pool.ntp.org iburst", "restrict 192.168.0.0 mask 255.255.255.0 nomodify",
        "tos orphan 5"},
       {"driftfile /var/lib/ntp/ntp.drift"}},
      {snmpd,
       {"syslocation\tServer room 4", "rocommunity s3cret 192.168.0.0/24", "rwcommunity admin 10.0.0.0/8",
        "view systemonly included .1.3.6.1.2.1.1", "access notConfigGroup \"\" any noauth exact systemonly none none",
        "agentAddress udp:161", "trap2sink 10.1.1.1 traps 1162", "disk /data 10%"},
       {"syslocation Server room 4", "rocommunity s3cret 192.168.0.0/24", "rwcommunity admin 10.0.0.0/8",
        "view systemonly included .1.3.6.1.2.1.1", "access notConfigGroup \"\" any noauth exact systemonly none none",
        "agentAddress udp:161", "trap2sink 10.1.1.1 traps 1162", "disk /data 10%"},
       {}},
      {defaults,
       {"SNMPDRUN=yes", "TRAPDRUN=no", "SNMPDOPTS='-Lsd -Lf /dev/null -u snmp -p /run/snmpd.pid'"},
       {"SNMPDRUN=yes", "TRAPDRUN=no"},
       {"SNMPDOPTS '-Lsd -Lf /dev/null -u snmp -p /run/snmpd.pid'"}},
  };
  for (const Case& c : cases) {
    Aggregate a;
    a.lc.snmp()->file_snmpd->Setdata({"SNMPDRUN=yes"});
    TLinuxConfFile* f = c.file(a.lc);
    TStrings lines = f->data();
    // The kind's own dns.conf has a domain line of its own.
    if (f == a.lc.network1()->file_dns_conf)
      std::erase_if(lines, [](const std::string& l) { return l.starts_with("domain="); });
    if (f == a.lc.file_ntp_conf || f == a.lc.snmp()->file_snmpd_conf || f == a.lc.snmp()->file_snmpd) lines.clear();
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    f->Setdata(lines);
    const std::string start = "WARNING: " + f->LinuxPath() + ": ";
    ASSERT_NO_THROW(a.lc.fromFiles()) << c.lines[0];
    for (const std::string& r : c.reported)
      EXPECT_TRUE(std::any_of(a.lc.problems().begin(), a.lc.problems().end(),
                              [&](const std::string& p) { return p.starts_with(start) && p.find(r) != std::string::npos; }))
          << r << " not reported; " << (a.lc.problems().empty() ? "" : a.lc.problems()[0]);
    ASSERT_NO_THROW(a.lc.toFiles()) << c.lines[0];
    for (const std::string& k : c.kept)
      EXPECT_NE(std::find(f->data().begin(), f->data().end(), k), f->data().end()) << k << " not in\n" << f->content();
  }
}

// The SIM settings file is read by the shell: quotes around a value are not part of it.
TEST(HandEditedFiles, QuotedSIMValuesReadAsTheShellReadsThem) {
  Aggregate a;
  a.lc.file_sim1_conf->Setdata({"APN=\"m2m.example\"", "PIN='2468'", "OPERATOR=\"24601\""});
  a.lc.fromFiles();
  EXPECT_EQ(a.lc.problems(), TStrings{});
  EXPECT_EQ(a.lc.chatfiles(0)->apn, "m2m.example");
  EXPECT_EQ(a.lc.chatfiles(0)->pin, "2468");
  EXPECT_EQ(a.lc.chatfiles(0)->operatorcode, "24601");
}

// default/ntpd is read by the shell too: single quotes are quotes as well.
TEST(HandEditedFiles, SingleQuotedNtpdateOptionsReadAsTheShellReadsThem) {
  Aggregate a;
  a.lc.file_ntpd->Setdata({"NTPDATE_OPTS='-t 3 -u'"});
  a.lc.toNTP();
  EXPECT_EQ(a.lc.ntp()->ntpdate_timeout, 3);
  EXPECT_EQ(a.lc.ntp()->ntpdate_opts, " -u");
  EXPECT_TRUE(a.lc.problems().empty());
}

}  // namespace
}  // namespace gw
