// The IPsec files as the program writes them, read by the programs that read them on the
// device: swanctl.conf loaded into charon, ipsec.conf and ipsec.secrets through the starter
// into charon, and the racoon policy scripts run by the shell.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gw_test_support.h"
#include "ipsec_fixture.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_IPSec.h"
#include "strongswan_runner.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test::AddConnection;
using test::FakeIPsecParent;
using test::JoinLines;

// Two connections (one with three networks on two interfaces, one IKEv1 with an AEAD
// cipher and no DPD), two L2TP tunnels and the L2TP server.
struct IPsecDevice {
  FakeIPsecParent parent;
  TLinuxConf_L2TP l2tp;
  TLinuxConf_IPsec_strongSwan m{&parent};
  explicit IPsecDevice(const std::string& format) {
    parent.l2tp = &l2tp;
    l2tp.Setipsec_enabled(true);
    test::AddTunnel(l2tp, 101, "198.51.100.1")->ipsec_psk = "lac one";
    test::AddTunnel(l2tp, 102, "198.51.100.2")->ipsec_psk = "lac#two";
    l2tp.lns().enabled = true;
    l2tp.lns().ipsec_psk = "server \"key\"";
    TLinuxConf_IPsecSS_Item* a = AddConnection(m, "192.0.2.10", "eth0", "10.0.0.0/24,10.1.0.0/24", "secret one");
    a->IKEv = "2";
    a->ph2SA_net().SetValue("eth1", "10.2.0.0/16");
    TLinuxConf_IPsecSS_Item* b = AddConnection(m, "peer.example.org", "eth0.5", "10.9.0.0/16", "J\xC3\xBCrgen: #1");
    b->IKEv = "1";
    b->DPD_enable = false;
    b->ph1Keylife = "28800";
    b->ph1P.SetAuthentication(ipsa_SHA2_512);
    if (format != "racoon") b->ph2P.SetEncryption(ipse_AES256GCM128);  // racoon has no AEAD cipher
    b->ph2P.SetAdditionalText("aes128-sha256-modp2048");
    b->ph2P.defaultP = false;
    m.SetsetupFormat(format);
    m.fromData();
  }
};

class IPsecSwanctl : public test::SwanctlLoad {};

TEST_F(IPsecSwanctl, WrittenFilesLoadIntoCharon) {
  IPsecDevice s("vici");
  const std::string text = JoinLines(s.m.file_swanctl_conf->data());
  const test::Loaded r = test::LoadIntoCharon(charon_, "swanctl.conf", text);
  EXPECT_EQ(r.exitCode, 0) << text << JoinLines(r.loaded);
  EXPECT_TRUE(test::Has(r.loaded, "successfully loaded 5 connections")) << text << JoinLines(r.loaded);
  for (const char* secret : {"ike-0", "ike-1", "ike-l2tp-lac-101", "ike-l2tp-lac-102", "ike-l2tp-lns"})
    EXPECT_TRUE(test::Has(r.loaded, std::string("loaded ike secret '") + secret + "'")) << JoinLines(r.loaded);
  for (const char* conn : {"con0: IKEv2", "con1: IKEv1", "con0_0: TUNNEL", "con1_0: TUNNEL",
                           "con0_2: TUNNEL, rekeying every 3600s, dpd action is trap\n    local:  172.16.0.0/16\n"
                           "    remote: 10.2.0.0/16",
                           "con1_0: TUNNEL, rekeying every 3600s\n    local:  192.168.5.0/24\n    remote: 10.9.0.0/16",
                           "remote: peer.example.org", "l2tp-lac-lns102: IKEv1", "l2tp-lns: TRANSPORT"})
    EXPECT_NE(r.conns.find(conn), std::string::npos) << conn << "\n" << r.conns;

  // Read back and written again, the file loads the same.
  TLinuxConf_IPsec_strongSwan again(&s.parent);
  again.CopyFiles(s.m);
  again.toData();
  again.fromData();
  EXPECT_EQ(again.file_swanctl_conf->data(), s.m.file_swanctl_conf->data());
}

TEST(IPsecStarter, WrittenIpsecConfAndSecretsReachCharon) {
  if (geteuid() != 0) GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  ASSERT_TRUE(fs::exists(test::kStarter)) << test::kStarter << " is missing (scripts/deps installs strongswan-starter)";
  IPsecDevice s("stroke");
  // Lines of the user: an IPv6 peer and a quoted key with blanks. A connection not stored
  // yet has its entry too, without a key; the entries after it still load.
  s.m.IPsecList.AddNew()->ph1RemotePeer = "203.0.113.50";
  TStrings secrets = {"# keys of the lab", "2001:db8::1 : PSK \"lab key with blanks\""};
  s.m.genSecrets(secrets);
  char tmpl[] = "/tmp/gw_ipsec_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string conf = JoinLines(s.m.file_ipsec_conf->data()), keys = JoinLines(secrets);
  // The auto=route and auto=start sections reach charon, con0_1 and con0_2 as children of
  // con0_0 (they share its IKE settings); con0 and con1 only lend their keys.
  const test::StarterRun run = test::RunStarter(tmpl, conf, keys, "[CFG] added ", 7);
  std::error_code ec;
  fs::remove_all(tmpl, ec);
  EXPECT_EQ(run.report.find("parsing error"), std::string::npos) << run.report;
  for (const char* c : {"con0_0", "con0_1", "con0_2", "con1_0", "l2tp-lac-lns101", "l2tp-lac-lns102", "l2tp-lns"})
    EXPECT_NE(run.report.find(std::string("Loading conn '") + c + "'"), std::string::npos) << c << "\n" << run.report;
  for (const char* c : {"added configuration 'con0_0'", "added configuration 'con1_0'",
                        "added configuration 'l2tp-lac-lns101'", "added configuration 'l2tp-lac-lns102'",
                        "added configuration 'l2tp-lns'", "received stroke: route 'con0_2'"})
    EXPECT_NE(run.charonLog.find(c), std::string::npos) << c << "\n" << conf << run.charonLog;
  int children = 0;
  for (const std::string& l : test::SplitLines(run.charonLog))
    children += l.find("added child to existing configuration 'con0_0'") != std::string::npos;
  EXPECT_EQ(children, 2) << run.charonLog;
  for (const char* peer :
       {"192.0.2.10", "peer.example.org", "203.0.113.50", "198.51.100.1", "198.51.100.2", "%any", "2001:db8::1"})
    EXPECT_NE(run.charonLog.find(std::string("loaded IKE secret for ") + peer), std::string::npos)
        << peer << "\n" << keys << run.charonLog;
  // Nothing charon read was refused (the tunnels it starts find no network here).
  for (const std::string& l : test::SplitLines(run.charonLog)) {
    if (l.find("[CFG]") == std::string::npos) continue;
    for (const char* bad : {"invalid", "malformed", "missing", "failed", "error", "unable", "line "})
      EXPECT_EQ(l.find(bad), std::string::npos) << l;
  }
}

// Runs a policy script with dash, with a recorder standing in for setkey (in a mount
// namespace of its own, over /usr/sbin), and gives what setkey was handed.
std::string SetkeyInput(const test::TempFolder& tmp, const std::string& script, const std::string& ifname,
                        const std::string& address) {
  const std::string sbin = tmp.path("sbin"), record = tmp.path("setkey.txt"), file = tmp.path("script");
  fs::create_directories(sbin);
  std::ofstream(sbin + "/setkey") << "#!/bin/sh\nexec /bin/cat >> " << record << "\n";
  chmod((sbin + "/setkey").c_str(), 0755);
  std::ofstream(file) << script;
  std::ofstream(record, std::ios::trunc).close();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    if (unshare(CLONE_NEWNS) != 0) _exit(120);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(121);
    if (mount(sbin.c_str(), "/usr/sbin", nullptr, MS_BIND, nullptr) != 0) _exit(122);
    char* const argv[] = {const_cast<char*>("dash"), const_cast<char*>(file.c_str()), const_cast<char*>(ifname.c_str()),
                          const_cast<char*>(address.c_str()), nullptr};
    execv("/bin/dash", argv);
    _exit(123);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "script failed: " + std::to_string(status);
  return test::ReadFile(record);
}

TEST(IPsecScripts, PolicyScriptsPassTheShellAndHandSetkeyThePolicies) {
  IPsecDevice s("racoon");
  test::TempFolder tmp;
  ASSERT_TRUE(test::ToolOnPath("dash")) << "dash is missing (scripts/deps installs dash)";
  ASSERT_TRUE(test::ToolOnPath("shellcheck")) << "shellcheck is missing (scripts/deps installs shellcheck)";
  for (TLinuxConfFile* f : {s.m.file_ipsec_ipup, s.m.file_ipsec_ipdown}) {
    const std::string path = tmp.path(f->fname());
    std::ofstream(path) << JoinLines(f->data());
    const test::TToolRun n = test::RunTool({"dash", "-n", path}, true);
    EXPECT_EQ(n.exitCode, 0) << f->fname() << "\n" << n.output;
    const test::TToolRun c = test::RunTool({"shellcheck", "-s", "sh", path}, true);
    EXPECT_EQ(c.exitCode, 0) << f->fname() << "\n" << c.output;
  }
  if (geteuid() != 0) GTEST_SKIP() << "running the scripts with a stand-in setkey needs a mount namespace (root)";
  const std::string up = SetkeyInput(tmp, JoinLines(s.m.file_ipsec_ipup->data()), "ppp0", "203.0.113.7");
  const std::string expected =
      "deleteall 203.0.113.7 198.51.100.1 esp\n"
      "deleteall 198.51.100.1 203.0.113.7 esp\n"
      "spddelete 203.0.113.7/32 198.51.100.1/32 udp -P out ipsec esp/transport//require;\n"
      "spddelete 198.51.100.1/32 203.0.113.7/32 udp -P in ipsec esp/transport//require;\n"
      "spdadd 203.0.113.7/32 198.51.100.1/32 udp -P out ipsec esp/transport//require;\n"
      "spdadd 198.51.100.1/32 203.0.113.7/32 udp -P in ipsec esp/transport//require;\n";
  EXPECT_EQ(up.substr(0, expected.size()), expected) << up;
  EXPECT_NE(up.find("spdadd 192.168.5.0/24 10.9.0.0/16 any -P out ipsec esp/tunnel/203.0.113.7-peer.example.org/unique;\n"
                    "spdadd 10.9.0.0/16 192.168.5.0/24 any -P in ipsec esp/tunnel/peer.example.org-203.0.113.7/unique;\n"),
            std::string::npos)
      << up;
  const std::string down = SetkeyInput(tmp, JoinLines(s.m.file_ipsec_ipdown->data()), "ppp0", "203.0.113.7");
  EXPECT_EQ(down.find("spdadd"), std::string::npos) << down;
  EXPECT_NE(down.find("spddelete 10.1.0.0/24 192.168.1.0/24 any -P in ipsec esp/tunnel/192.0.2.10-203.0.113.7/unique;"),
            std::string::npos)
      << down;
  EXPECT_EQ(SetkeyInput(tmp, JoinLines(s.m.file_ipsec_ipup->data()), "eth3", "203.0.113.7"), "")
      << "another interface sets no policy";
}

}  // namespace
}  // namespace gw
