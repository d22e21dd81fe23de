// The IPsec files as the program writes them, read by the programs that read them on the
// device: swanctl.conf loaded into charon, ipsec.conf and ipsec.secrets through the starter
// into charon, and the racoon policy scripts run by the shell.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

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
    if (format != "racoon") a->IKEv = "2";  // racoon speaks IKEv1 only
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

std::string ThirdParty(const std::string& name) {
  return test::ReadFile(std::string(GW_THIRD_PARTY_DATA) + "/strongswan/" + name);
}
std::string Fixture(const std::string& name) { return test::ReadFile(std::string(GW_TEST_FIXTURES) + "/linuxconf/" + name); }

// A listing split at its unindented lines: the block of each connection of swanctl's list
// ("con0: IKEv2, ..." under "con0"), of each section of the starter's report ("Loading conn
// 'con0'" under "conn 'con0'").
std::map<std::string, std::string> Blocks(const std::string& listing) {
  std::map<std::string, std::string> blocks;
  std::string name;
  for (const std::string& l : test::SplitLines(listing)) {
    if (!l.empty() && l[0] != ' ')
      name = l.rfind("Loading ", 0) == 0 ? l.substr(8) : l.substr(0, l.find(':'));
    if (!name.empty()) blocks[name] += l + "\n";
  }
  return blocks;
}

// The program's connections and the section whose keys it sets ("con0", "conn 'con0_1'",
// "config setup").
bool Owned(std::string name) {
  if (name == "config setup") return true;
  if (name.rfind("conn '", 0) == 0) name = name.substr(6);
  return name.rfind("con", 0) == 0 && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3]));
}

// What users wrote (Debian's shipped files and one using every key and secret kind), read
// and written back without a change: charon loads the same, and connections, pools and
// secrets other than the program's own are exactly what they were.
TEST_F(IPsecSwanctl, FilesOfUsersReadAndWrittenBackLoadTheSame) {
  for (const char* name : {"swanctl.conf", "swanctl_every_key.conf"}) {
    SCOPED_TRACE(name);
    const std::string text = ThirdParty(name);
    ASSERT_FALSE(text.empty());
    const test::Loaded before = test::LoadIntoCharon(charon_, "before.conf", text);
    ASSERT_EQ(before.exitCode, 0) << JoinLines(before.loaded);
    FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m(&parent);
    m.file_swanctl_conf->Setdata(test::SplitLines(text));
    m.toData();
    EXPECT_EQ(m.setupFormat(), "vici");
    m.fromData();
    const test::Loaded after = test::LoadIntoCharon(charon_, "after.conf", JoinLines(m.file_swanctl_conf->data()));
    EXPECT_EQ(after.exitCode, 0) << JoinLines(after.loaded);
    EXPECT_EQ(after.loaded, before.loaded);
    EXPECT_EQ(after.pools, before.pools);
    auto b = Blocks(before.conns), a = Blocks(after.conns);
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [conn, block] : b) {
      if (Owned(conn)) continue;
      EXPECT_EQ(a[conn], block) << conn;
    }
  }
  // The program's connection among them is read as charon reads it.
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.file_swanctl_conf->Setdata(test::SplitLines(ThirdParty("swanctl_every_key.conf")));
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& c = *m.IPsecList.GetItems(0);
  EXPECT_EQ(c.IKEv, "2");
  EXPECT_EQ(c.ph1RemotePeer, "192.0.2.10");
  EXPECT_EQ(c.ph1PreSharedKey, "the office key");
  EXPECT_EQ(c.ph1P.GetText(), "aes128gcm16-prfsha256-ecp256,aes256-sha384-curve25519");
  EXPECT_EQ(c.ph1P.GetEncryption(), ipse_AES128GCM128);
  EXPECT_EQ(c.ph1P.GetAuthentication(), ipsa_SHA2_256);
  EXPECT_EQ(c.ph1P.GetDHGroup(), 19);
  EXPECT_EQ(c.ph2P.GetDHGroup(), 20);
  EXPECT_EQ(c.ph1Keylife, "28800s");
  EXPECT_TRUE(c.DPD_enable);
  EXPECT_EQ(c.dpd_delay, 30);
  EXPECT_EQ(c.dpd_maxfail, 4);
  EXPECT_EQ(c.ph2SA_net().Value("eth0"), "10.0.0.0/24,10.1.0.0/24");
  EXPECT_EQ(c.ph2SA_net().Value("eth1"), "10.2.0.0/16[tcp/443]");
}

// The program's own connection edited by hand (identities, a child with two remote
// networks, keys left to charon's defaults), read and written back: charon holds every
// setting as before, and the secret still names the peer's identity.
TEST_F(IPsecSwanctl, AHandEditedConnectionOfOursLoadsTheSameAfterARoundTrip) {
  const std::string text = Fixture("swanctl_hand_con0.conf");
  ASSERT_FALSE(text.empty());
  const test::Loaded before = test::LoadIntoCharon(charon_, "before.conf", text);
  ASSERT_EQ(before.exitCode, 0) << JoinLines(before.loaded);
  ASSERT_NE(before.raw.find("CN=peer #1"), std::string::npos) << before.raw;
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.file_swanctl_conf->Setdata(test::SplitLines(text));
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  EXPECT_EQ(m.IPsecList.GetItems(0)->ph1PreSharedKey, "s3cret");
  m.fromData();
  const Lines written = m.file_swanctl_conf->data();
  const test::Loaded after = test::LoadIntoCharon(charon_, "after.conf", JoinLines(written));
  EXPECT_EQ(after.exitCode, 0) << JoinLines(after.loaded);
  EXPECT_EQ(after.loaded, before.loaded);
  EXPECT_EQ(after.raw, before.raw) << JoinLines(written);
  EXPECT_NE(std::find(written.begin(), written.end(), "    id-1 = \"CN=peer #1\""), written.end()) << JoinLines(written);
}

// Every encryption and integrity choice of the first IKE and ESP proposal, with every DH
// group of the tables: what the writer takes, charon takes, and what it refuses, charon
// refuses too (it would discard the connection, or run ESP without integrity).
TEST_F(IPsecSwanctl, EveryProposalTheWriterTakesLoadsAndTheOthersCharonRefuses) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan all(&parent);
  all.SetsetupFormat("vici");
  int taken = 0;
  std::vector<std::string> refused;
  auto add = [&](bool esp, int e, int a, std::uint8_t group) {
    TLinuxConf_IPsecSS_Item* c = AddConnection(all, "192.0.2.1", "eth0", "10.0.0.0/24", "k");
    TIPSecSSProposalList& p = esp ? c->ph2P : c->ph1P;
    p.SetEncryption(static_cast<TIPsecEncryption>(e));
    p.SetAuthentication(static_cast<TIPsecAuthentication>(a));
    p.SetDHGroup(group);
    try {
      all.fromData();
      ++taken;
    } catch (const EIPsecValueError&) {
      refused.push_back(p.FfirstP + (esp ? " (ESP)" : " (IKE)"));
      all.IPsecList.Delete(all.IPsecList.Count() - 1);
    }
  };
  for (bool esp : {false, true})
    for (int e = 1; e < kIPsecEncryptionCount; ++e)
      for (int a = 0; a < kIPsecAuthenticationCount; ++a) add(esp, e, a, 14);
  for (std::uint8_t g : {1, 2, 5, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27, 28, 29, 30, 31}) {
    add(false, ipse_AES256, ipsa_SHA2_256, g);
    add(true, ipse_AES128GCM128, ipsa_none, g);
  }
  all.fromData();
  const test::Loaded r = test::LoadIntoCharon(charon_, "all.conf", JoinLines(all.file_swanctl_conf->data()));
  EXPECT_EQ(r.exitCode, 0) << JoinLines(r.loaded);
  EXPECT_TRUE(test::Has(r.loaded, "successfully loaded " + std::to_string(taken) + " connections"))
      << JoinLines(r.loaded);
  // IKE: each of the 18 ciphers without integrity or with DES or 3DES; ESP: the 9 ciphers
  // that are no AEAD with DES or 3DES.
  EXPECT_EQ(refused.size(), 18u * 3 + 9 * 2);
  for (const std::string& text : refused) {
    const bool esp = text.find("(ESP)") != std::string::npos;
    const std::string p = text.substr(0, text.find(' '));
    const std::string conf = "connections {\n c {\n  remote_addrs = 192.0.2.1\n  local { auth = psk }\n"
                             "  remote { auth = psk }\n" +
                             (esp ? "  children { n { esp_proposals = " + p + " } }\n"
                                  : "  proposals = " + p + "\n  children { n { } }\n") +
                             " }\n}\n";
    const test::Loaded one = test::LoadIntoCharon(charon_, "one.conf", conf);
    // charon refuses the IKE proposal; the ESP one it reads as two ciphers and no integrity.
    if (esp)
      EXPECT_TRUE(test::Has(one.loaded, "loaded connection 'c'")) << text;
    else
      EXPECT_NE(one.exitCode, 0) << text << "\n" << JoinLines(one.loaded);
  }
}

// The same for ipsec.conf and ipsec.secrets: what the starter reads of every section but
// the program's own is unchanged, its own connection keeps every setting the starter read
// (also those it takes from also= and %default) and so does "config setup", and charon
// loads the same secrets.
TEST(IPsecStarter, FilesOfUsersReadAndWrittenBackReadTheSame) {
  if (geteuid() != 0) GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  ASSERT_TRUE(fs::exists(test::kStarter)) << test::kStarter << " is missing (scripts/deps installs strongswan-starter)";
  struct Case {
    std::string conf, secrets;
    const char* waitFor;
  } cases[] = {
      {ThirdParty("ipsec.conf"), ThirdParty("ipsec.secrets"), "loading secrets"},
      {Fixture("ipsec_user_defaults.conf"), Fixture("ipsec_user.secrets"), "received stroke: route"},
  };
  auto secretLines = [](const std::string& log) {
    Lines l;
    for (const std::string& line : test::SplitLines(log))
      if (line.find("[CFG]") != std::string::npos && line.find("loading secrets from") == std::string::npos &&
          (line.find("secret") != std::string::npos || line.find("key") != std::string::npos))
        l.push_back(line.substr(line.find("[CFG]")));
    return l;
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(++n);
    ASSERT_FALSE(c.conf.empty());
    char tmpl[] = "/tmp/gw_ipsec_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const test::StarterRun before = test::RunStarter(dir / "before", c.conf, c.secrets, c.waitFor);
    FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m(&parent);
    m.file_ipsec_conf->Setdata(test::SplitLines(c.conf));
    m.file_ipsec_secrets->Setdata(test::SplitLines(c.secrets));
    m.toData();
    EXPECT_EQ(m.setupFormat(), "stroke");
    m.fromData();
    const test::StarterRun after = test::RunStarter(dir / "after", JoinLines(m.file_ipsec_conf->data()),
                                                    JoinLines(m.file_ipsec_secrets->data()), c.waitFor);
    std::error_code ec;
    fs::remove_all(dir, ec);
    EXPECT_EQ(after.report.find("parsing error"), std::string::npos) << after.report;
    auto b = Blocks(before.report), a = Blocks(after.report);
    for (const auto& [section, block] : b) {
      if (!Owned(section)) {
        EXPECT_EQ(a[section], block) << section;
        continue;
      }
      for (const std::string& setting : test::SplitLines(block))
        EXPECT_NE(a[section].find(setting + "\n"), std::string::npos) << setting << "\n" << a[section];
    }
    EXPECT_EQ(secretLines(after.charonLog), secretLines(before.charonLog));
  }
}

// The program's connection written by hand with also= and %default, its key in a line of
// the user's by identities: read and written back, charon holds the same connections and
// the same secrets, and the key is the one read.
TEST(IPsecStarter, AHandBuiltConnectionKeyedByIdentityLoadsTheSameAfterARoundTrip) {
  if (geteuid() != 0) GTEST_SKIP() << "the starter needs root to run charon in a network namespace of its own";
  ASSERT_TRUE(fs::exists(test::kStarter)) << test::kStarter << " is missing (scripts/deps installs strongswan-starter)";
  const std::string conf = Fixture("ipsec_hand_also.conf"), secrets = Fixture("ipsec_hand_also.secrets");
  ASSERT_FALSE(conf.empty());
  char tmpl[] = "/tmp/gw_ipsec_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  struct Held {
    std::string raw, report;
    Lines secrets, routes;
  };
  auto run = [&](const std::string& name, const std::string& c, const std::string& k) {
    Held h;
    const test::StarterRun r =
        test::RunStarter(dir / name, c, k, "received stroke: route", 1, [&](const std::string& uri) {
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          h.raw = test::RunTool({"swanctl", "--list-conns", "--raw", "--uri", uri}, true).output;
        });
    h.report = r.report;
    for (const std::string& line : test::SplitLines(r.charonLog)) {
      if (line.find("loaded IKE secret") != std::string::npos) h.secrets.push_back(line.substr(line.find("loaded")));
      if (line.find("received stroke: route") != std::string::npos)
        h.routes.push_back(line.substr(line.find("received")));
    }
    return h;
  };
  const Held before = run("before", conf, secrets);
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.file_ipsec_conf->Setdata(test::SplitLines(conf));
  m.file_ipsec_secrets->Setdata(test::SplitLines(secrets));
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  EXPECT_EQ(m.IPsecList.GetItems(0)->ph1PreSharedKey, "s3cret");
  m.fromData();
  const std::string writtenConf = JoinLines(m.file_ipsec_conf->data()),
                    writtenSecrets = JoinLines(m.file_ipsec_secrets->data());
  const Held after = run("after", writtenConf, writtenSecrets);
  std::error_code ec;
  fs::remove_all(dir, ec);
  ASSERT_NE(before.raw.find("con0"), std::string::npos) << before.raw;
  EXPECT_EQ(after.raw, before.raw) << writtenConf;
  // The starter's own report shows every key (proposals, compress, updown), which the
  // listing above does not: per section, the keys it takes, in any order, but for the two
  // the writer sets to the starter's own defaults.
  auto keysOf = [](const std::string& report) {
    std::map<std::string, std::set<std::string>> keys;
    std::string section;
    for (const std::string& line : test::SplitLines(report)) {
      if (line.rfind("Loading ", 0) == 0)
        section = line;
      else if (line != "  uniqueids=yes" && line != "  fragmentation=yes")
        keys[section].insert(line);
    }
    return keys;
  };
  ASSERT_NE(before.report.find("Loading conn 'con0'"), std::string::npos) << before.report;
  EXPECT_EQ(keysOf(after.report), keysOf(before.report)) << after.report << "----\n" << before.report;
  EXPECT_EQ(after.secrets, before.secrets) << writtenSecrets;
  EXPECT_EQ(after.routes, before.routes) << writtenConf;
  EXPECT_EQ(writtenSecrets.find("PSK \"\""), std::string::npos) << writtenSecrets;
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
