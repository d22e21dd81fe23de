// The built-in default texts of the aggregate's files for every device kind, read by the
// programs that read them on the device.
#include <gtest/gtest.h>

#include <unistd.h>

#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_resources.h"

namespace gw {
namespace {

using test::Lines;
using test::RunTool;
using test::ToolOnPath;
using test::TToolRun;

struct KindDoc : TLinuxConfDocument {
  TForm_SetupVer kind;
  explicit KindDoc(TForm_SetupVer k) : kind(k) {}
  TForm_SetupVer GetgwVersion2() const override { return kind; }
};

struct KindCase {
  TForm_SetupVer kind;
  const char* name;
  const char* wan;             // "WAN.Interface" of the default main text
  TLinuxConfFileMode firewall;  // its "Firewall.mode"
  bool power;                  // a battery-test settings file
};
const KindCase kKinds[] = {
    {svQB5, "QB5", "ppp0", lcm_FullAutomatic, false},     {svVU6, "VU6", "-", lcm_FullAutomaticOFF, false},
    {svVU6e, "VU6e", "eth0", lcm_FullAutomaticOFF, false}, {svQB7, "QB7", "eth0", lcm_FullAutomaticOFF, false},
    {svZRK_A, "ZRK-A", "eth0", lcm_FullAutomaticOFF, false}, {svZRK_XA, "ZRK-XA", "eth0", lcm_FullAutomaticOFF, false},
    {svQBMC, "QBM-C", "ppp0", lcm_FullAutomatic, false},  {svQBM, "QBM", "ppp0", lcm_FullAutomatic, false},
    {svVUV, "VUV", "eth0", lcm_FullAutomaticOFF, true},   {svHLG, "HLG", "eth0", lcm_FullAutomaticOFF, true},
};

bool IsZRK(TForm_SetupVer k) { return k == svZRK_A || k == svZRK_XA; }

TEST(DefaultTexts, EveryKindGetsItsTexts) {
  for (const KindCase& c : kKinds) {
    KindDoc doc(c.kind);
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    const TStrings main = lc.file_zxt_conf_txt->data();
    EXPECT_EQ(main, (TStrings{std::string("WAN.Interface=") + c.wan,
                              std::string("Firewall.mode=") + (c.firewall == lcm_FullAutomatic ? "automatic" : "off"),
                              "Firewall.NAT=0", "Firewall.ManagementInterface=eth0", "Firewall.WAN.BlockLocal=0",
                              "Firewall.Logging=0"}))
        << c.name;
    EXPECT_EQ(lc.file_S39iptables->mode(), c.firewall) << c.name;
    EXPECT_EQ(lc.network1()->wanInterfaces(), TStrings{c.wan}) << c.name;
    EXPECT_EQ(lc.network1()->sshInterface(), Lines({"eth0"})) << c.name;
    EXPECT_FALSE(lc.enableNAT) << c.name;
    EXPECT_FALSE(lc.file_sshd_config->data().empty()) << c.name;
    EXPECT_FALSE(lc.file_ssh_config->data().empty()) << c.name;
    EXPECT_EQ(lc.file_vanko_pwr_conf->data().empty(), !c.power) << c.name;
    // The firewall script: the generated script's template without its marker, the off
    // script, or nothing on the ZRK kinds, which have no off script.
    const std::string fw = lc.file_S39iptables->content();
    if (c.firewall == lcm_FullAutomatic) {
      EXPECT_NE(fw.find("/usr/sbin/iptables -t filter -P INPUT DROP"), std::string::npos) << c.name;
      EXPECT_EQ(fw.find("# GENERATION"), std::string::npos) << c.name;
    } else if (IsZRK(c.kind)) {
      EXPECT_EQ(fw, "") << c.name;
    } else {
      EXPECT_NE(fw.find("# Auto generated iptables rules for Vanko devices."), std::string::npos) << c.name;
      EXPECT_NE(fw.find("/usr/sbin/iptables -t filter -P INPUT ACCEPT"), std::string::npos) << c.name;
    }
  }
}

// The generated script's templates and the off script, each as a whole.
TEST(DefaultTexts, FirewallTemplates) {
  const std::string qbm = LoadKindResourceText("S39IPTABLES", svQBMC);
  const std::string zrk = LoadKindResourceText("S39IPTABLES", svZRK_A);
  const std::string off = LoadKindResourceText("S39IPTABLES_OFF", svQBMC);
  // The kinds without a template of their own take the QBM one; ZRK has no off script.
  EXPECT_EQ(LoadKindResourceText("S39IPTABLES", svVU6e), qbm);
  EXPECT_EQ(LoadKindResourceText("S39IPTABLES_OFF", svHLG), off);
  EXPECT_EQ(LoadKindResourceText("S39IPTABLES_OFF", svZRK_XA), "");
  struct Case {
    const char* what;
    const std::string& text;
    int markers;
    const char* inputPolicy;
    bool ipv4Loopback, pingFirst;
  };
  for (const Case& c : {Case{"QBM", qbm, 1, "DROP", true, false}, Case{"ZRKA", zrk, 1, "DROP", true, true},
                        Case{"off", off, 0, "ACCEPT", false, false}}) {
    const TStrings l = TextToLines(c.text);
    ASSERT_GT(l.size(), 3U) << c.what;
    EXPECT_EQ(l[0], "#!/bin/sh") << c.what;
    EXPECT_EQ(std::count(l.begin(), l.end(), "    # GENERATION"), c.markers) << c.what;
    const auto has = [&](const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); };
    EXPECT_TRUE(has(std::string("    /usr/sbin/iptables -t filter -P INPUT ") + c.inputPolicy)) << c.what;
    EXPECT_EQ(has("    /usr/sbin/iptables -t filter -A INPUT -i lo -j ACCEPT"), c.ipv4Loopback) << c.what;
    EXPECT_TRUE(has("    /usr/sbin/ip6tables -t filter -A OUTPUT -o lo -j ACCEPT")) << c.what;
    EXPECT_EQ(has("    /usr/sbin/iptables -t filter -A INPUT -m state --state RELATED,ESTABLISHED -j ACCEPT"), c.pingFirst)
        << c.what;
    EXPECT_TRUE(has("stop() {") && has("restart() {") && has("exit $?")) << c.what;
  }
  const TStrings o = TextToLines(off);
  EXPECT_EQ(TStrings(o.begin(), o.begin() + 4),
            Lines({"#!/bin/sh", "# Auto generated iptables rules for Vanko devices.", "# Manual changes will be lost.",
                   "# If manual changes are needed change the firewall mode to Manual."}));
}

// dash and shellcheck read the firewall scripts and the power settings file (which its
// service sources). The scripts print with the device's /bin/echo, which takes -n:
// shellcheck's note on echo flags in POSIX sh does not apply; the settings file's
// assignments are for the service that sources it, not unused.
TEST(DefaultTexts, ShellReadsTheScripts) {
  for (const char* tool : {"dash", "shellcheck"})
    if (!ToolOnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps installs it)";
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    const char* notApplying;
  };
  const Case cases[] = {
      {"S39IPTABLES.QBM", LoadKindResourceText("S39IPTABLES", svQBMC), "SC3037"},
      {"S39IPTABLES.ZRKA", LoadKindResourceText("S39IPTABLES", svZRK_A), "SC3037"},
      {"S39IPTABLES_OFF", LoadKindResourceText("S39IPTABLES_OFF", svQBMC), "SC3037"},
      {"VANKOPWRCONF", "# shellcheck shell=sh\n" + LoadKindResourceText("VANKOPWRCONF", svHLG), "SC2034"},
      {"broken", "#!/bin/sh\nstart() {\n", "SC3037"},
  };
  for (const Case& c : cases) {
    dir.write(c.name, c.text);
    const bool good = std::string(c.name) != "broken";
    EXPECT_EQ(RunTool({"dash", "-n", dir.path(c.name)}, true).exitCode == 0, good) << c.name;
    const TToolRun sc = RunTool({"shellcheck", "-s", "sh", "-e", c.notApplying, dir.path(c.name)}, true);
    EXPECT_EQ(sc.exitCode == 0, good) << c.name << "\n" << sc.output;
  }
}

// sshd checks its configuration with -t; it wants its privilege separation folder, which
// a private mount namespace provides without touching the machine's /run.
TEST(DefaultTexts, SshdAcceptsTheDaemonSettings) {
  const std::string sshd = test::FindTool("sshd");
  if (sshd.empty()) GTEST_SKIP() << "sshd is not installed (scripts/deps installs openssh-server)";
  if (!ToolOnPath("ssh-keygen")) GTEST_SKIP() << "ssh-keygen is not installed (openssh-client)";
  if (::geteuid() != 0) GTEST_SKIP() << "sshd -t needs a private /run, which needs root";
  if (!ToolOnPath("unshare")) GTEST_SKIP() << "unshare is not installed (util-linux)";
  if (const TToolRun u = RunTool({"unshare", "-m", "true"}, true); u.exitCode != 0)
    GTEST_SKIP() << "cannot create a mount namespace here: " << u.output;
  test::TempDir dir;
  ASSERT_EQ(RunTool({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir.path("host_key")}, true).exitCode, 0);
  const auto check = [&](const std::string& name, const std::string& text) {
    dir.write(name, text);
    dir.write("check.sh", "mount -t tmpfs none /run && mkdir -m 755 /run/sshd && exec " + sshd + " -t -f '" +
                              dir.path(name) + "' -h '" + dir.path("host_key") + "'\n");
    return RunTool({"unshare", "-m", "sh", dir.path("check.sh")}, true);
  };
  for (const KindCase& c : kKinds) {
    KindDoc doc(c.kind);
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    const TToolRun r = check(std::string("sshd_config.") + c.name, LinesToText(lc.file_sshd_config->data(), "\n"));
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
  }
  // The check can fail.
  EXPECT_NE(check("bad", "Port 22\nNoSuchOption yes\n").exitCode, 0);
}

TEST(DefaultTexts, SshClientAcceptsTheClientSettings) {
  if (!ToolOnPath("ssh")) GTEST_SKIP() << "ssh is not installed (scripts/deps installs openssh-client)";
  test::TempDir dir;
  for (const KindCase& c : kKinds) {
    KindDoc doc(c.kind);
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    dir.write(c.name, LinesToText(lc.file_ssh_config->data(), "\n"));
    const TToolRun r = RunTool({"ssh", "-G", "-F", dir.path(c.name), "gateway.example"}, true);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find("serveraliveinterval 60"), std::string::npos) << c.name;
  }
  dir.write("bad", "Host *\n    NoSuchOption 1\n");
  EXPECT_NE(RunTool({"ssh", "-G", "-F", dir.path("bad"), "gateway.example"}, true).exitCode, 0);
}

}  // namespace
}  // namespace gw
