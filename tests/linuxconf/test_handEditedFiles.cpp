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
  };
  auto snmpdConf = [](TLinuxConf& l) { return l.snmp()->file_snmpd_conf; };
  const Case cases[] = {
      {snmpdConf, {"syslocation Hall \"B\""}, "Hall \"B\""},
      {snmpdConf, {"rocommunity pub\x01lic"}, "pub\x01lic"},
      {snmpdConf, {"rwcommunity pri\\vate"}, "pri\\vate"},
      {snmpdConf, {"trap2sink \"h `reboot`\" traps"}, "`reboot`"},
      {[](TLinuxConf& l) { return l.file_sim1_conf; }, {"APN=net$(reboot)"}, "$(reboot)"},
      {[](TLinuxConf& l) { return l.file_sim2_conf; }, {"APN=m2m", "PIN=12'34"}, "12'34", true},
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
    EXPECT_TRUE(std::any_of(a.lc.problems().begin(), a.lc.problems().end(),
                            [&](const std::string& p) {
                              return p.starts_with(start) && p.find(c.value) != std::string::npos;
                            }))
        << c.value << " gave: " << (a.lc.problems().empty() ? "" : a.lc.problems()[0]);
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
