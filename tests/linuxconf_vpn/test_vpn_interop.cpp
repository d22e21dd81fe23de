// The generated L2TP and WireGuard files against the programs that read them on the
// device: xl2tpd, pppd, the shell (dash, shellcheck), wg-quick and wg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "gw_test_support.h"
#include "gw_text.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_WG.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using namespace test;

// Runs the tool with the text as its standard input.
TToolRun RunWithInput(const std::vector<std::string>& argv, const std::string& input, const TempFolder& tmp) {
  const std::string in = tmp.path("stdin.txt");
  std::ofstream(in, std::ios::binary) << input;
  return RunTool(argv, true, in);
}

// Starts a daemon in the foreground and stops it after a second. runningAfter tells
// whether it was still running then (it did not give up on its configuration).
struct TDaemonRun {
  bool started = false;
  bool runningAfter = false;
  std::string output;
};

TDaemonRun RunForASecond(const std::vector<std::string>& argv, const TempFolder& tmp) {
  TDaemonRun run;
  const std::string log = tmp.path("daemon.log");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return run;
  run.started = true;
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 10 && done == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = waitpid(pid, &status, WNOHANG);
  }
  run.runningAfter = done == 0;
  if (done == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
  }
  run.output = ReadFile(log);
  return run;
}

bool CanUseOwnNetworkNamespace() {
  const TToolRun r = RunTool({"unshare", "-n", "true"});
  return r.started && r.exitCode == 0;
}

std::string Save(TLinuxConfFile* f, const TempFolder& tmp, const std::string& name) {
  const std::string path = tmp.path(name);
  EXPECT_TRUE(f->SaveAsLinuxFile(path)) << name;
  return path;
}

// Two tunnels over IPsec and a server with users, the firewall generated with logging.
struct TFullL2TP {
  FakeVPNParent parent;
  TLinuxConf_L2TP m{nullptr, &parent};
  TFullL2TP() {
    parent.mode = lcm_FullAutomatic;
    parent.logging = true;
    parent.ssh = {"eth0", "pppX(alice)"};
    parent.ports = "pppX(alice);5;0.0.0.0;2404;IEC104;\npppX(alice);5;0.0.0.0;502;ModBus;\n";
    m.lns().enabled = true;
    m.lns().localIP = "10.8.0.1";
    m.lns().remoteIPRange = "10.8.0.10-10.8.0.20";
    m.lns().chap_entries = {"alice * \"alice pw\" 10.8.0.5", "bob * \"bob pw\" *", "carol * \"c\" 10.8.0.6"};
    m.lns().routes = {"10.8.0.5=192.168.5.0/24,192.168.6.0/24"};
    AddTunnel(m, 101, "192.0.2.1", "10.1.0.0/16,10.2.0.0/16", "gw1", "first secret");
    AddTunnel(m, 102, "vpn.example.org", "", "gw1", "second secret")->SetRemoteHostUserName("office");
    m.Setipsec_enabled(true);
    m.fromData();
  }
};

TEST(L2TPInterop, XL2TPDStartsWithTheGeneratedConfiguration) {
  if (!ToolOnPath("xl2tpd") && access("/usr/sbin/xl2tpd", X_OK) != 0)
    GTEST_SKIP() << "xl2tpd is not installed (scripts/deps installs it)";
  if (!CanUseOwnNetworkNamespace())
    GTEST_SKIP() << "cannot create a network namespace here (needs root), so xl2tpd would take the machine's port";
  TFullL2TP full;
  TLinuxConf_L2TP plain;
  AddTunnel(plain, 105, "192.0.2.9");
  plain.fromData();
  for (TLinuxConf_L2TP* m : {&full.m, &plain}) {
    TempFolder tmp;
    const std::string conf = Save(m->file_xl2tpd_conf, tmp, "xl2tpd.conf");
    const TDaemonRun run = RunForASecond({"unshare", "-n", "xl2tpd", "-D", "-c", conf, "-p", tmp.path("xl2tpd.pid"),
                                          "-C", tmp.path("l2tp-control")},
                                         tmp);
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.runningAfter) << run.output;
    EXPECT_EQ(run.output.find("parse_config"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Unable to load config"), std::string::npos) << run.output;
  }
}

// Our reader against xl2tpd's on one hand-written file: both take the same port.
TEST(L2TPInterop, HandWrittenConfigurationReadsAsXL2TPDReadsIt) {
  if (!ToolOnPath("xl2tpd") && access("/usr/sbin/xl2tpd", X_OK) != 0)
    GTEST_SKIP() << "xl2tpd is not installed (scripts/deps installs it)";
  if (!CanUseOwnNetworkNamespace())
    GTEST_SKIP() << "cannot create a network namespace here (needs root), so xl2tpd would take the machine's port";
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata({"[global] ; hand written", "port\t=  1702 ; not the standard one", "",
                               "[lns default]", "local ip = 10.8.0.1 ; server side", "ip range = 10.8.0.10-10.8.0.20"});
  TempFolder tmp;
  const std::string conf = Save(m.file_xl2tpd_conf, tmp, "xl2tpd.conf");
  const TDaemonRun run = RunForASecond(
      {"unshare", "-n", "xl2tpd", "-D", "-c", conf, "-p", tmp.path("xl2tpd.pid"), "-C", tmp.path("l2tp-control")}, tmp);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.runningAfter) << run.output;
  EXPECT_NE(run.output.find("port 1702"), std::string::npos) << run.output;
  m.toData();
  EXPECT_EQ(m.udpPort, 1702);
  EXPECT_EQ(m.lns().localIP, "10.8.0.1");
}

TEST(L2TPInterop, PppdTakesTheOptionsFiles) {
  if (access("/usr/sbin/pppd", X_OK) != 0) GTEST_SKIP() << "pppd is not installed (scripts/deps installs ppp)";
  TFullL2TP full;
  TempFolder tmp;
  std::vector<TLinuxConfFile*> files{full.m.lns().file_pppx_options};
  for (int i = 0; i < full.m.laclnsList().Count(); ++i)
    files.push_back(full.m.laclnsList().GetLACLNSObjects(i)->file_pppX_options);
  for (TLinuxConfFile* f : files) {
    SCOPED_TRACE(f->LinuxPath());
    const std::string path = Save(f, tmp, f->fname());
    // dryrun stops after the options are read; without /dev/ppp pppd stops there anyway.
    const TToolRun run = RunTool({"/usr/sbin/pppd", "file", path, "/dev/null", "dryrun"}, true);
    ASSERT_TRUE(run.started);
    EXPECT_NE(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find("In file"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("unrecognized option"), std::string::npos) << run.output;
  }
}

TEST(L2TPInterop, ScriptsPassTheShellAndShellcheck) {
  if (!ToolOnPath("dash") || !ToolOnPath("shellcheck"))
    GTEST_SKIP() << "dash or shellcheck is not installed (scripts/deps installs both)";
  TFullL2TP full;
  TLinuxConf_L2TP manual;  // manual firewall mode with hand-written blocks
  manual.lns().enabled = true;
  manual.lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  manual.persistRegions["[ \"$5\" = \"10.8.0.5\" ]_up"] = {"    /usr/sbin/iptables -t filter -A INPUT -i \"$1\" -j ACCEPT"};
  manual.persistRegions["[ \"$5\" = \"10.8.0.5\" ]_down"] = {"    /usr/sbin/iptables -t filter -D INPUT -i \"$1\" -j ACCEPT"};
  manual.gen_ip_updown();
  TLinuxConf_L2TP empty;
  empty.fromData();
  for (TLinuxConf_L2TP* m : {&full.m, &manual, &empty}) {
    for (TLinuxConfFile* f : {m->file_l2tp_ipup, m->file_l2tp_ipdown}) {
      SCOPED_TRACE(f->fname());
      TempFolder tmp;
      const std::string path = Save(f, tmp, f->fname());
      const TToolRun sh = RunTool({"dash", "-n", path}, true);
      EXPECT_EQ(sh.exitCode, 0) << sh.output;
      // pppd's arguments ($1 the interface, $5 the peer address) stand unquoted in the
      // commands as the device has always had them; they hold no blanks or patterns.
      const TToolRun sc = RunTool({"shellcheck", "-s", "sh", "-e", "SC2086", path}, true);
      EXPECT_EQ(sc.exitCode, 0) << sc.output;
    }
  }
}

// ---- WireGuard ----

TLinuxConf_WG_Conf* Parsed(TLinuxConf_WG& wg, const std::string& name, const Lines& text) {
  TLinuxConf_WG_Conf* f = wg.Add(name);
  f->Setdata(text);
  f->conf()->LoadFromStl(text);
  return f;
}

TEST(WireGuardInterop, WgQuickReadsEveryGeneratedFile) {
  if (!ToolOnPath("wg") || !ToolOnPath("wg-quick"))
    GTEST_SKIP() << "wg or wg-quick is not installed (scripts/deps installs wireguard-tools)";
  // wg-quick re-runs itself through sudo unless it runs as root: a user namespace makes
  // the caller root to it.
  std::vector<std::string> asRoot;
  if (geteuid() != 0) {
    const TToolRun probe = RunTool({"unshare", "-r", "true"});
    if (!probe.started || probe.exitCode != 0)
      GTEST_SKIP() << "wg-quick runs only as root (else it asks sudo) and no user namespace (unshare -r) is allowed here";
    asRoot = {"unshare", "-r"};
  }
  TLinuxConf_WG wg;
  // Built through the properties.
  TLinuxConf_WG_Conf* a = wg.Add("");
  TWGSectionContent* i = a->conf()->I();
  i->Setcomment("office gateway");
  i->SetpPrivateKey(kWgPriv1);
  i->SetpListenPort("51820");
  i->SetpAddress("10.0.0.1/24, 10.0.1.1/24");
  i->SetpDNS("10.0.0.53");
  i->SetpMTU("1420");
  i->SetpPostUp("iptables -A FORWARD -i %i -j ACCEPT; iptables -t nat -A POSTROUTING -o eth0 -j MASQUERADE");
  i->SetpPostDown("iptables -D FORWARD -i %i -j ACCEPT");
  a->conf()->AddP(kWgPub2, kWgPsk, "vpn.example.org:51820", "10.0.0.2/32, 192.168.5.0/24")
      ->SetpPersistentKeepalive("25");
  a->conf()->AddP(kWgPub3, "", "", "10.0.0.3/32");
  // Read from a hand-written file in wg-quick's own freedom of form.
  Parsed(wg, "wg7",
         {"## c:from the device", "[interface]", "# a comment", "privatekey=" + std::string(kWgPriv2) + " # box key",
          "address = 10.7.0.1/24", "## FW BEGIN", "# iptables -A INPUT -p udp --dport 51827 -j ACCEPT", "## FW END", "",
          "[Peer]", "## c:laptop", "PublicKey = " + std::string(kWgPub1), "AllowedIPs = 10.7.0.2/32"});
  // Kept verbatim.
  Parsed(wg, "wg9",
         {"## manual", "[Interface]", "PrivateKey = " + std::string(kWgPriv1), "Address = 10.9.0.1/24",
          "Table = off"});
  wg.fromData();
  ASSERT_EQ(wg.List().Count(), 3);

  TempFolder tmp;
  for (const auto& f : wg.List()) {
    SCOPED_TRACE(f->ifname());
    ASSERT_TRUE(f->SaveAsLinuxFileD(tmp.path() + "/"));
    const std::string path = tmp.path(DevicePathToLocal(f->LinuxPath()));
    chmod(path.c_str(), 0600);
    chmod(tmp.path("etc/wireguard").c_str(), 0700);
    std::vector<std::string> argv = asRoot;
    argv.insert(argv.end(), {"wg-quick", "strip", path});
    const TToolRun strip = RunTool(argv, true);
    EXPECT_EQ(strip.exitCode, 0) << strip.output;
    EXPECT_NE(strip.output.find("PrivateKey"), std::string::npos) << strip.output;
    int keys = 0;
    for (const std::string& line : f->data()) {
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = LowerCase(Trim(line.substr(0, eq)));
      if (key != "privatekey" && key != "publickey" && key != "presharedkey") continue;
      std::string value = line.substr(eq + 1);
      value = Trim(value.substr(0, value.find('#')));
      const TToolRun pub = RunWithInput({"wg", "pubkey"}, value + "\n", tmp);
      EXPECT_EQ(pub.exitCode, 0) << key << " " << value << ": " << pub.output;
      if (value == kWgPriv1) {
        EXPECT_EQ(Trim(pub.output), kWgPub1);
      }
      ++keys;
    }
    EXPECT_GE(keys, 1);
  }
}

}  // namespace
}  // namespace gw
