// The device main configuration text (ZXT\zxt.conf.txt) and the information text.
#include <gtest/gtest.h>

#include <functional>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"

namespace gw {
namespace {

using test::Lines;

// 29.12.2026 14:05:09 in days since 1899-12-30.
constexpr TDateTime kWritten = 46385 + (14 * 3600 + 5 * 60 + 9) / 86400.0;

// The program facts of the information text, set for one test and put back after it.
class MainConfText : public ::testing::Test {
 protected:
  void SetUp() override {
    TSettings& s = TSettings::Instance();
    // The order counts: TearDown puts the values back by their index, 0 for the program name up to
    // 4 for the computer name.
    saved_ = {s.exeName(), s.FileVersion(), s.FilePlatform(), s.UserName(), s.ComputerNetName()};
    s.SetExeName("/opt/vanko/gwconf");
    s.SetFileVersion("6.1.0.7");
    s.SetPlatform("Linux64");
    s.SetUserName("anna");
    s.SetComputerNetName("plant-pc");
  }
  // TSettings is one object for the whole process, so what a test leaves here would reach the
  // tests after it. gtest runs this even when a check of the test has failed.
  void TearDown() override {
    TSettings& s = TSettings::Instance();
    s.SetExeName(saved_[0]);
    s.SetFileVersion(saved_[1]);
    s.SetPlatform(saved_[2]);
    s.SetUserName(saved_[3]);
    s.SetComputerNetName(saved_[4]);
  }

 private:
  std::vector<std::string> saved_;
};

// An aggregate with every setting of the main text away from its default.
struct Configured {
  explicit Configured(const char* code = "QBM-C") : doc(code), lc(&doc) {
    // The time part is 14 * 3600 + 5 * 60 + 9 = 50709 seconds as a fraction of a day, so the texts
    // show 14:05:09.
    lc.SetUseDate(kWritten);
    // Comes before the settings, since loadDefaults would replace them.
    lc.loadDefaults();
    TLinuxConf_Network1& n = *lc.network1();
    n.AddVif()->comment = "spare";
    n.eth().Items(0)->Setgateway("10.0.0.254");
    n.eth().Items(0)->comment = "control room";
    n.SetwanInterface("eth0");
    n.SetwanInterfaces(Lines({"ppp0", "eth0"}));
    n.splitAccess = true;
    // The main text has no word for this mode and writes manual, so it does not survive writing
    // and reading.
    lc.file_S39iptables->Setmode(lcm_SAutomatic);
    lc.enableNAT = true;
    n.SetsshInterface(Lines({"eth0", "ppp0"}));
    TNameValueStrings access;
    access.SetValues("eth0", "10.0.0.0/24,10.1.0.5");
    n.SetsshManagerNetIP_NVPL(access);
    // The first item stays as created and gives no key; the second gives IPSec.1, so the number in
    // a key is the position in the list.
    lc.ipsec()->IPsecList.AddNew();
    TLinuxConf_IPsecSS_Item* second = lc.ipsec()->IPsecList.AddNew();
    second->ipsec_enabled = true;
    second->addRouteToSelf = true;
    n.blockWANLeak = true;
    n.FWLogging = false;
    lc.snmp()->enabled = true;
    lc.snmp()->AgentInterface = "eth0";
    lc.snmp()->ManagerNetblocks = Lines({"10.0.0.0/24", "10.9.9.9"});
    lc.ntp()->server_enabled = true;
  }
  // Declared before lc, because members are made in this order and lc takes the address of doc; lc
  // is also destroyed first.
  test::ProductDoc doc;
  TLinuxConf lc;
};

TEST_F(MainConfText, KeysInTheirOrder) {
  Configured c;
  c.lc.genFileZXT();
  // The name can depend on the machine, so it is asked for here and joined to the two enc lines
  // below.
  const std::string ansi = EncodingToName(TEncoding::ANSI());
  const TStrings info = Lines({"utf8=0", "enc.ansi=", "enc.default=", "binVer=4", "exeName=/opt/vanko/gwconf",
                               "ZXT.FileVersion=6.1.0.7", "ZXT.FilePlatform=Linux64", "time=29.12.2026 14:05:09",
                               "SetupDevice=QBM-C", "UserName=anna", "ComputerNetName=plant-pc"});
  TStrings wantInfo = info;
  wantInfo[1] += ansi;
  wantInfo[2] += ansi;
  EXPECT_EQ(c.lc.file_zxt_info_txt->data(), wantInfo);
  // The main text starts with the same head as the information text, and the settings follow.
  TStrings want = wantInfo;
  // The switches differ in form: NAT and logging are 1 or 0, snmp.enabled is -1 when on,
  // ntp.server is True. The reading tests below follow the same difference.
  for (const char* l : {"WAN.Interface=eth0", "WAN.Interfaces=eth0,ppp0", "WAN.SplitAccess=1",
                        "Interface.eth0.GW=10.0.0.254", "Interface.eth0.Comment=control room",
                        "Interface.virtual0.Comment=spare", "Firewall.mode=manual", "Firewall.NAT=1",
                        "Firewall.ManagementInterface=eth0,ppp0",
                        "Firewall.ManagementInterface.eth0.access=10.0.0.0/24,10.1.0.5", "IPSec.1.AddRoutesForSelf=1",
                        "Firewall.WAN.BlockLocal=1", "Firewall.Logging=0", "snmp.enabled=-1", "snmp.AgentInterface=eth0",
                        "snmp.ManagerNetblocks=10.0.0.0/24,10.9.9.9", "ntp.server=True"})
    want.push_back(l);
  EXPECT_EQ(c.lc.file_zxt_conf_txt->data(), want);
}

TEST_F(MainConfText, WhatIsLeftOut) {
  struct Case {
    const char* what;
    std::function<void(TLinuxConf&)> change;
    std::vector<std::string> absent;
    std::vector<std::string> present;
  };
  // The text is built from the models, so a line added by hand is lost. snmp.enabled is written
  // even when off, as 0, while the other SNMP keys then go. Without a product the head has no
  // SetupDevice line.
  const Case cases[] = {
      {"SNMP off", [](TLinuxConf& lc) { lc.snmp()->enabled = false; },
       {"snmp.AgentInterface=eth0", "snmp.ManagerNetblocks=10.0.0.0/24,10.9.9.9"}, {"snmp.enabled=0"}},
      {"IPsec model off", [](TLinuxConf& lc) { lc.ipsec()->IPsecList.GetItems(1)->ipsec_enabled = false; },
       {"IPSec.0.AddRoutesForSelf=0", "IPSec.1.AddRoutesForSelf=1"}, {}},
      {"no gateway, no comment",
       [](TLinuxConf& lc) {
         lc.network1()->eth().Items(0)->Setgateway("");
         lc.network1()->eth().Items(0)->comment.clear();
       },
       {"Interface.eth0.GW=10.0.0.254", "Interface.eth0.Comment=control room"}, {"Interface.virtual0.Comment=spare"}},
      {"a key added by hand", [](TLinuxConf& lc) { lc.file_zxt_conf_txt->data().push_back("Custom.Key=1"); },
       {"Custom.Key=1"}, {"Firewall.NAT=1"}},
      {"no product", [](TLinuxConf& lc) { lc.SetZXTData(nullptr); }, {"SetupDevice=QBM-C"}, {"binVer=4"}},
  };
  for (const Case& k : cases) {
    Configured c;
    k.change(c.lc);
    c.lc.genFileZXT();
    const TStrings& lines = c.lc.file_zxt_conf_txt->data();
    for (const std::string& l : k.absent)
      EXPECT_EQ(std::find(lines.begin(), lines.end(), l), lines.end()) << k.what << ": " << l;
    for (const std::string& l : k.present)
      EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << k.what << ": " << l;
  }
}

TEST_F(MainConfText, UpdatedFlagsAndLineBreaksInValues) {
  Configured c;
  // Cleared first, so that a flag found set afterwards comes from genFileZXT. It marks the
  // information text and leaves the main text unmarked.
  c.lc.file_zxt_conf_txt->Setupdated(false);
  c.lc.file_zxt_info_txt->Setupdated(false);
  // A comment is free text; a line break in it would start a key of its own.
  c.lc.network1()->eth().Items(0)->comment = "room 4\nFirewall.mode=off";
  c.lc.genFileZXT();
  EXPECT_FALSE(c.lc.file_zxt_conf_txt->updated());
  EXPECT_TRUE(c.lc.file_zxt_info_txt->updated());
  const TStrings& lines = c.lc.file_zxt_conf_txt->data();
  // The line break became a space, so the text after it stays part of the comment.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Interface.eth0.Comment=room 4 Firewall.mode=off"), lines.end());
  // Reading back must give the mode that was written, manual, and not the off inside the comment.
  c.lc.fromZXTConfFile();
  EXPECT_EQ(c.lc.file_S39iptables->mode(), lcm_Manual);
}

// What the main text holds, as one text to compare.
std::string Settings(TLinuxConf& lc) {
  TLinuxConf_Network1& n = *lc.network1();
  std::string s = "wan=" + n.wanInterface() + " wans=" + JoinStrings(n.wanInterfaces(), ",") +
                  " split=" + std::to_string(n.splitAccess) + " utf8=" + std::to_string(lc.useUTF8);
  for (int i = 0; i < n.ifCount(); ++i)
    s += " " + n.GetIfaceA(i)->ifname() + "=" + n.GetIfaceA(i)->gateway() + "/" + n.GetIfaceA(i)->comment;
  s += " mode=" + std::to_string(lc.file_S39iptables->mode()) + " nat=" + std::to_string(lc.enableNAT) +
       " ssh=" + JoinStrings(n.sshInterface(), ",");
  for (const auto& [name, value] : n.sshManagerNetIP_NVPL()) s += " " + name + ":" + value;
  for (int i = 0; i < lc.ipsec()->IPsecList.Count(); ++i)
    s += " route" + std::to_string(i) + "=" + std::to_string(lc.ipsec()->IPsecList.GetItems(i)->addRouteToSelf);
  s += " block=" + std::to_string(n.blockWANLeak) + " log=" + std::to_string(n.FWLogging) +
       " snmp=" + std::to_string(lc.snmp()->enabled) + "/" + lc.snmp()->AgentInterface + "/" +
       JoinStrings(lc.snmp()->ManagerNetblocks, ",") + " ntp=" + std::to_string(lc.ntp()->server_enabled) +
       " appenders=" + lc.configuredAppenders();
  return s;
}

TEST_F(MainConfText, WrittenThenReadGivesTheSameSettings) {
  struct Case {
    TLinuxConfFileMode written, read;
  };
  for (const Case& m : {Case{lcm_FullAutomatic, lcm_FullAutomatic}, Case{lcm_FullAutomaticOFF, lcm_FullAutomaticOFF},
                        Case{lcm_Manual, lcm_Manual}, Case{lcm_SAutomatic, lcm_Manual}}) {
    Configured a;
    a.lc.file_S39iptables->Setmode(m.written);
    a.lc.useUTF8 = 1;
    // Set in the source to show that the flag is not carried over: the text holds ntp.server, and
    // reading that key leaves the flag off in b.
    a.lc.ntp()->server_enabled_old = true;
    a.lc.genFileZXT();
    Configured b;
    // b starts from other values: every one of them must come from the text.
    TLinuxConf_Network1& n = *b.lc.network1();
    n.SetwanInterfaces(Lines({"eth9"}));
    n.splitAccess = n.blockWANLeak = false;
    n.FWLogging = true;
    n.eth().Items(0)->Setgateway("");
    b.lc.enableNAT = false;
    b.lc.ipsec()->IPsecList.GetItems(1)->addRouteToSelf = false;
    b.lc.snmp()->enabled = false;
    b.lc.ntp()->server_enabled = false;
    b.lc.file_zxt_conf_txt->Setdata(a.lc.file_zxt_conf_txt->data());
    b.lc.fromZXTConfFile();
    std::string want = Settings(a.lc);
    // Seven characters are " mode=" and one digit, so this holds while the mode is a single digit
    // and nothing before it contains " mode=". Just this part may differ, as the fourth case
    // writes one mode and reads another.
    want.replace(want.find(" mode="), 7, " mode=" + std::to_string(m.read));
    EXPECT_EQ(Settings(b.lc), want);
    EXPECT_FALSE(b.lc.ntp()->server_enabled_old);
    // problems()[0] is evaluated just when the check fails, so an empty list is not indexed.
    EXPECT_TRUE(b.lc.problems().empty()) << b.lc.problems()[0];
  }
}

// Reads one text into a fresh aggregate of the code.
struct Read {
  Read(const TStrings& lines, const char* code = "QBM-C") : doc(code), lc(&doc) {
    // loadDefaults comes first, as it would replace the given text. fromZXTConfFile then reads
    // this one file, so what the other files hold stays at the defaults.
    lc.loadDefaults();
    lc.file_zxt_conf_txt->Setdata(lines);
    lc.fromZXTConfFile();
  }
  test::ProductDoc doc;
  TLinuxConf lc;
};

TEST(MainConfTextReading, FirewallMode) {
  struct Case {
    const char* line;
    TLinuxConfFileMode mode;
  };
  // Key and value are compared without regard to case, and auto is enough for automatic. A value
  // is not trimmed, so " manual" is unknown, and an unknown value means off.
  for (const Case& c : {Case{"Firewall.mode=automatic", lcm_FullAutomatic}, Case{"firewall.MODE=AutoMatic", lcm_FullAutomatic},
                        Case{"Firewall.mode=auto", lcm_FullAutomatic}, Case{"Firewall.mode=OFF", lcm_FullAutomaticOFF},
                        Case{"Firewall.mode=Manual", lcm_Manual}, Case{"Firewall.mode=none", lcm_FullAutomaticOFF},
                        Case{"Firewall.mode= manual", lcm_FullAutomaticOFF}, Case{"Other=1", lcm_FullAutomaticOFF}})
    EXPECT_EQ(Read(Lines({c.line})).lc.file_S39iptables->mode(), c.mode) << c.line;
}

// A missing, cut or damaged text keeps the product's default firewall mode and says so;
// a whole text without the key reads as off, silently, as before.
TEST(MainConfTextReading, FirewallModeOfAMissingOrCutText) {
  struct Case {
    const char* code;
    TStrings lines;
    TLinuxConfFileMode mode;
    bool warned;
  };
  // Starts like a generated text but ends before Firewall.mode, so it counts as cut.
  const TStrings cut{"utf8=0", "binVer=4", "SetupDevice=QBM-C", "WAN.Interface=ppp0"};
  // The warning comes with the product's default, automatic for QBM-C and off for VU6. A last line
  // without an equals sign also marks a cut text, even if the rest is readable. One whole line
  // such as Firewall.NAT=1 is enough for a complete text.
  const Case cases[] = {
      {"QBM-C", cut, lcm_FullAutomatic, true},
      {"VU6", cut, lcm_FullAutomaticOFF, true},
      {"QBM-C", {}, lcm_FullAutomatic, true},
      {"QBM-C", {"Firewall.NAT=1", "WAN.Interf"}, lcm_FullAutomatic, true},
      {"QBM-C", {"Firewall.NAT=1"}, lcm_FullAutomaticOFF, false},
      {"QBM-C", {"binVer=4", "Firewall.mode=manual"}, lcm_Manual, false},
  };
  for (const Case& c : cases) {
    Read r(c.lines, c.code);
    const std::string p = JoinStrings(r.lc.problems(), " | ");
    EXPECT_EQ(r.lc.file_S39iptables->mode(), c.mode) << c.code << " " << JoinStrings(c.lines, " ");
    EXPECT_EQ(p.find("no Firewall.mode") != std::string::npos, c.warned) << c.code << " " << JoinStrings(c.lines, " ") << ": " << p;
  }
}

// Keys no step reads are named; those of the head and of the IPsec model are not.
TEST(MainConfTextReading, KeysNoStepTakesAreNamed) {
  struct Case {
    TStrings lines;
    const char* named;  // empty: no warning
  };
  // A key can have a known form and still not be taken: no interface eth9 is there for the
  // gateway, eth2 is not among the management interfaces given, and x is no number. IPsec keys
  // with a number pass although the test adds no IPsec item.
  const Case cases[] = {
      {{"binVer=4", "exeName=gwconf", "ZXT.FileVersion=1.0", "ZXT.FilePlatform=Win64", "time=01.02.2026 10:00:00",
        "SetupDevice=QB7", "UserName=ops", "ComputerNetName=pc", "Firewall.mode=off"},
       ""},
      {{"IPSec.0.AddRoutesForSelf=1", "ipsec.12.addroutesforself=0"}, ""},
      {{"snmp.enabled=0", "snmp.AgentInterface=eth0", "snmp.ManagerNetblocks=10.0.0.0/8"}, ""},
      {{"Interface.eth9.GW=10.0.0.1"}, "Interface.eth9.GW"},
      {{"Firewall.ManagementInterface=eth1", "Firewall.ManagementInterface.eth2.access=10.0.0.0/8"},
       "Firewall.ManagementInterface.eth2.access"},
      {{"IPSec.x.AddRoutesForSelf=1"}, "IPSec.x.AddRoutesForSelf"},
  };
  for (const Case& c : cases) {
    Read r(c.lines, "QB7");
    const std::string p = JoinStrings(r.lc.problems(), " | ");
    if (*c.named) {
      // The key is looked for within quotes, so a longer key that contains it does not count.
      EXPECT_NE(p.find(std::string("\"") + c.named + "\""), std::string::npos) << p;
      EXPECT_EQ(r.lc.problems().size(), 1U) << p;
    } else {
      EXPECT_EQ(p, "") << JoinStrings(c.lines, " ");
    }
  }
}

TEST(MainConfTextReading, Switches) {
  struct Case {
    const char* value;
    bool on;
  };
  // On means 1 or a text that starts with true, in capitals or not, so trueish is on too. The rest
  // is off, also -1, which the SNMP switch takes as on.
  for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"TRUE", true}, Case{"trueish", true}, Case{"0", false},
                        Case{"yes", false}, Case{"-1", false}, Case{"", false}, Case{" 1", false}}) {
    const std::string v = c.value;
    Read r(TStrings{"Firewall.NAT=" + v, "WAN.SplitAccess=" + v, "Firewall.WAN.BlockLocal=" + v, "Firewall.Logging=" + v});
    const TLinuxConf_Network1& n = *r.lc.network1();
    EXPECT_EQ(r.lc.enableNAT, c.on) << v;
    EXPECT_EQ(n.splitAccess, c.on) << v;
    EXPECT_EQ(n.blockWANLeak, c.on) << v;
    EXPECT_EQ(n.FWLogging, c.on) << v;
  }
}

TEST(MainConfTextReading, SnmpSwitchAndItsKeys) {
  struct Case {
    const char* value;
    bool on;
  };
  // A whole number other than 0 is on here, such as 2 or -1, the value genFileZXT writes.
  for (const Case& c : {Case{"-1", true}, Case{"2", true}, Case{"True", true}, Case{"0", false}, Case{"FALSE", false},
                        Case{"yes", false}, Case{"", false}}) {
    Read r(TStrings{std::string("snmp.enabled=") + c.value, "snmp.AgentInterface=eth0",
                    "snmp.ManagerNetblocks=10.0.0.0/24,10.9.9.9"});
    const TLinuxConf_SNMP& s = *r.lc.snmp();
    EXPECT_EQ(s.enabled, c.on) << c.value;
    // With the switch off, the agent interface and the manager networks in the text are not taken
    // at all.
    EXPECT_EQ(s.AgentInterface, c.on ? "eth0" : "") << c.value;
    EXPECT_EQ(s.ManagerNetblocks, c.on ? Lines({"10.0.0.0/24", "10.9.9.9"}) : TStrings{}) << c.value;
  }
}

TEST(MainConfTextReading, WanInterfaces) {
  struct Case {
    const char* code;
    TStrings lines;
    TStrings wans;
    const char* wan;
  };
  // Without WAN keys the list is ppp0; SetupDevice=VU6e in just this spelling adds eth0 and makes
  // it the main one. WAN.Interface joins the list if it is missing: eth2,eth1 with eth0 gives
  // eth0,eth1,eth2. Alone it replaces ppp0.
  const Case cases[] = {
      {"VU6E", {"SetupDevice=VU6e"}, {"eth0", "ppp0"}, "eth0"},
      {"VU6E", {"SetupDevice=VU6E"}, {"ppp0"}, "ppp0"},
      {"QBM-C", {}, {"ppp0"}, "ppp0"},
      {"VU6E", {"SetupDevice=VU6e", "WAN.Interfaces=eth1,eth2", "WAN.Interface=eth2"}, {"eth1", "eth2"}, "eth2"},
      {"VU6E", {"WAN.Interface=eth2"}, {"eth2"}, "eth2"},
      {"VU6E", {"WAN.Interfaces=eth2,eth1", "WAN.Interface=eth0"}, {"eth0", "eth1", "eth2"}, "eth0"},
      {"VU6", {"WAN.Interface=-"}, {"-"}, "-"},
      // Sorted without regard to case; of names equal so, the first stays.
      {"VU6E", {"WAN.Interfaces=PPP0,eth1,ppp0,ETH1,eth0", "WAN.Interface=eth1"}, {"eth0", "eth1", "PPP0"}, "eth1"},
  };
  for (const Case& c : cases) {
    Read r(c.lines, c.code);
    EXPECT_EQ(r.lc.network1()->wanInterfaces(), c.wans) << c.code << " " << JoinStrings(c.lines, " ");
    EXPECT_EQ(r.lc.network1()->wanInterface(), c.wan) << c.code << " " << JoinStrings(c.lines, " ");
  }
}

TEST(MainConfTextReading, ManagementInterfacesAndAccess) {
  struct Case {
    TStrings lines;
    TStrings ssh;
    std::vector<std::pair<std::string, std::string>> access;
  };
  // Blanks, commas and quotes separate or enclose the names, so the first text gives three. The
  // access of eth7 is left out because eth7 is not one of them. An empty list falls back to eth0,
  // and an empty access makes no entry.
  const Case cases[] = {
      {{"Firewall.ManagementInterface=eth0 eth1,\"ppp0\"", "Firewall.ManagementInterface.eth1.access=10.1.0.0/16",
        "Firewall.ManagementInterface.eth7.access=10.7.0.0/16"},
       {"eth0", "eth1", "ppp0"},
       {{"eth1", "10.1.0.0/16"}}},
      {{}, {"eth0"}, {}},
      {{"Firewall.ManagementInterface=", "Firewall.ManagementInterface.eth0.access="}, {"eth0"}, {}},
  };
  for (const Case& c : cases) {
    Read r(c.lines, "QB7");  // a product with the ports named
    const TLinuxConf_Network1& n = *r.lc.network1();
    EXPECT_EQ(n.sshInterface(), c.ssh) << JoinStrings(c.lines, " ");
    std::vector<std::pair<std::string, std::string>> access(n.sshManagerNetIP_NVPL().begin(),
                                                            n.sshManagerNetIP_NVPL().end());
    EXPECT_EQ(access, c.access) << JoinStrings(c.lines, " ");
  }
}

TEST(MainConfTextReading, NtpServerSwitchAndEncodings) {
  struct Case {
    TStrings lines;
    bool before, server, old;
  };
  // server_enabled_old tells that the key is absent, and the switch then keeps its value from
  // before. An unreadable value such as maybe also leaves the switch alone but counts as present,
  // so old is false.
  const Case cases[] = {
      {{}, true, true, true},
      {{}, false, false, true},
      {{"ntp.server=False"}, true, false, false},
      {{"NTP.Server=true"}, false, true, false},
      {{"ntp.server=maybe"}, true, true, false},
  };
  for (const Case& c : cases) {
    test::ProductDoc doc("QBM-C");
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    // Set between the defaults and the reading, which Read leaves no room for.
    lc.ntp()->server_enabled = c.before;
    lc.file_zxt_conf_txt->Setdata(c.lines);
    lc.fromZXTConfFile();
    EXPECT_EQ(lc.ntp()->server_enabled, c.server) << JoinStrings(c.lines, " ");
    EXPECT_EQ(lc.ntp()->server_enabled_old, c.old) << JoinStrings(c.lines, " ");
  }
  EXPECT_EQ(Read(Lines({"utf8=1", "enc.ansi=1250 (Central Europe)", "enc.default=utf8"})).lc.useUTF8, 1);
  // The value yes gives 0 for utf8, and the two encoding names are still kept as they stand.
  Read bad(Lines({"utf8=yes", "enc.ansi=1250 (Central Europe)", "enc.default=utf8"}));
  EXPECT_EQ(bad.lc.useUTF8, 0);
  EXPECT_EQ(bad.lc.saved_enc_ansi_name, "1250 (Central Europe)");
  EXPECT_EQ(bad.lc.saved_enc_default_name, "utf8");
}

// Values that reach the start scripts and the firewall script are refused as their
// setters refuse them, named in a warning; the rest of the text still counts.
TEST(MainConfTextReading, HostileValuesAreLeftOutWithAWarning) {
  struct Case {
    const char* line;
    const char* named;
  };
  const Case cases[] = {
      {"WAN.Interfaces=eth1,eth0;reboot", "eth0;reboot"},
      {"WAN.Interface=$(reboot)", "$(reboot)"},
      {"Interface.eth0.GW=10.0.0.1 && reboot", "10.0.0.1 && reboot"},
      {"Firewall.ManagementInterface=eth1,eth0`reboot`", "eth0`reboot`"},
      {"Firewall.ManagementInterface.eth0.access=10.0.0.0/24;reboot", "10.0.0.0/24;reboot"},
      {"snmp.AgentInterface=eth0;reboot", "eth0;reboot"},
      {"snmp.ManagerNetblocks=10.0.0.0/24,$(reboot)", "$(reboot)"},
  };
  for (const Case& c : cases) {
    // The line under test stands between two good ones: SNMP must be on for its keys to be read at
    // all, and NAT after it shows that reading goes on.
    Read r(TStrings{"snmp.enabled=-1", c.line, "Firewall.NAT=1"}, "QB7");  // a product with the ports named
    // Stops the test on failure, since the next line takes the first problem.
    ASSERT_EQ(r.lc.problems().size(), 1U) << c.line;
    const std::string& p = r.lc.problems()[0];
    EXPECT_EQ(p.rfind("WARNING: ", 0), 0U) << p;
    EXPECT_NE(p.find("zxt.conf.txt"), std::string::npos) << p;
    EXPECT_NE(p.find(c.named), std::string::npos) << p;
    EXPECT_TRUE(r.lc.enableNAT) << c.line;
    // Written again from the models, the text shows that the refused value did not stay in one of
    // them.
    r.lc.genFileZXT();
    for (const std::string& l : r.lc.file_zxt_conf_txt->data())
      EXPECT_EQ(l.find(c.named), std::string::npos) << c.line << " written back as " << l;
  }
  // What was valid around the refused value stays.
  Read r(Lines({"WAN.Interfaces=eth1,eth0;reboot", "snmp.enabled=-1", "snmp.ManagerNetblocks=10.0.0.0/24,$(reboot)"}), "QB7");
  EXPECT_EQ(r.lc.network1()->wanInterfaces(), Lines({"eth1"}));
  EXPECT_EQ(r.lc.snmp()->ManagerNetblocks, Lines({"10.0.0.0/24"}));
}

// The agent's own files start it when the main text has no SNMP switch (a text from
// before the switch, or one written by hand).
TEST(MainConfTextReading, WithoutTheSnmpSwitchTheAgentFilesDecide) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  // This text stays in place for both readings, so the second shows that a switch in the main text
  // overrules SNMPDRUN.
  lc.snmp()->file_snmpd->Setdata(Lines({"SNMPDRUN=yes"}));
  lc.file_zxt_conf_txt->Setdata(Lines({"Firewall.mode=off"}));
  // fromFiles and not fromZXTConfFile, since the agent's files have to be read along with the main
  // text.
  lc.fromFiles();
  EXPECT_TRUE(lc.snmp()->enabled);
  lc.file_zxt_conf_txt->Setdata(Lines({"snmp.enabled=0"}));
  lc.fromFiles();
  EXPECT_FALSE(lc.snmp()->enabled);
}

TEST(MainConfTextReading, GatewaysGoToTheInterfacesTheScriptsGave) {
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.network1()->eth().Items(2)->SetipAndMask("10.2.0.1/24");
  // Puts the address of eth2 into its start script, so that fromFiles below finds the interface
  // configured there.
  lc.toFiles();
  TStrings main = lc.file_zxt_conf_txt->data();
  main.push_back("Interface.eth2.GW=10.2.0.254");
  main.push_back("Interface.eth2.Comment=meters");
  lc.file_zxt_conf_txt->Setdata(main);
  // The order inside matters: a gateway from the main text would be lost if the start scripts were
  // read into the interfaces after it.
  lc.fromFiles();
  EXPECT_EQ(lc.network1()->eth().Items(2)->gateway(), "10.2.0.254");
  EXPECT_EQ(lc.network1()->eth().Items(2)->comment, "meters");
  // Written again, the main text follows the models.
  lc.network1()->SetwanInterfaces(Lines({"eth2"}));
  lc.toFiles();
  EXPECT_EQ(KeyLineValue(lc.file_zxt_conf_txt->data(), "WAN.Interfaces"), "eth2");
  EXPECT_EQ(KeyLineValue(lc.file_zxt_conf_txt->data(), "Interface.eth2.GW"), "10.2.0.254");
}

TEST(MainConfTextLogging, AppendersTravelThroughTheMainText) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.genFileZXT();
  const TStrings main = lc.file_zxt_conf_txt->data();
  const TStrings xml = lc.file_log_conf_xml->data();
  // Without a logging model there is nothing to store.
  lc.ToLogConf();
  EXPECT_EQ(lc.file_zxt_conf_txt->data(), main);
  EXPECT_EQ(lc.file_log_conf_xml->data(), xml);

  // This entry gives the appender pcapFile_prt_0; ToLogConf must then put its name into both the
  // main text and log-conf.xml.
  lc.FromLogConf()->Add(std::string("PCAPF;0;Meter"));
  lc.file_log_conf_xml->Setupdated(false);
  lc.ToLogConf();
  EXPECT_EQ(lc.configuredAppenders(), "pcapFile_prt_0");
  EXPECT_EQ(KeyLineValue(lc.file_zxt_conf_txt->data(), "logconf.appenders"), "pcapFile_prt_0");
  EXPECT_TRUE(lc.file_log_conf_xml->updated());
  EXPECT_NE(lc.file_log_conf_xml->content().find("pcapFile_prt_0"), std::string::npos);

  // A copy reads the appenders back from the main text; a new model of the file has them.
  TLinuxConf copy(&doc);
  copy.CopyByFiles(lc);
  EXPECT_EQ(copy.configuredAppenders(), "pcapFile_prt_0");
  EXPECT_EQ(copy.FromLogConf()->appenders(), "pcapFile_prt_0");

  // An element that is not closed. FromLogConf reads the file anew, although a model was made
  // before, and its error names the file.
  lc.file_log_conf_xml->Setcontent("<log4j:configuration");
  EXPECT_NE(test::ErrorOf([&] { lc.FromLogConf(); }).find("log-conf.xml"), std::string::npos);
}

// Selected appenders log-conf.xml lacks stay selected; those it has follow the model.
TEST(MainConfTextLogging, AppendersTheFileLacksStaySelected) {
  struct Case {
    const char* what;
    std::function<void(TLogConfXML&)> edit;
    const char* appenders;
  };
  // aGhost is in the main text alone and stays in both cases. The meter's appender is in the file,
  // so it goes once the model has dropped it.
  const Case cases[] = {
      {"unedited", [](TLogConfXML&) {}, "aGhost;pcapFile_prt_0"},
      {"meter removed", [](TLogConfXML& x) { x.ClearZXT(lt_pcap_file); }, "aGhost"},
  };
  for (const Case& c : cases) {
    test::ProductDoc doc("QBM-C");
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    lc.FromLogConf()->Add(std::string("PCAPF;0;Meter"));
    // Puts the meter's appender into log-conf.xml, so that one of the two names set next is known
    // to the file and the other is not.
    lc.ToLogConf();
    lc.file_zxt_conf_txt->Setdata(TStrings{"Firewall.mode=automatic", "logconf.appenders=aGhost;pcapFile_prt_0"});
    lc.fromZXTConfFile();
    TLogConfXML* x = lc.FromLogConf();
    // The model offers just what the file has, so aGhost must be kept outside it, or ToLogConf
    // would lose it.
    ASSERT_EQ(x->appenders(), "pcapFile_prt_0") << c.what;
    c.edit(*x);
    lc.ToLogConf();
    EXPECT_EQ(lc.configuredAppenders(), c.appenders) << c.what;
    EXPECT_EQ(KeyLineValue(lc.file_zxt_conf_txt->data(), "logconf.appenders"), c.appenders) << c.what;
  }
}

}  // namespace
}  // namespace gw
