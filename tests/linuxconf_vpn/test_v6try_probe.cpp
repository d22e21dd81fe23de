// Faults found trying the tunnel files from outside; disabled until mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <regex>

#include "gw_test_support.h"
#include "gw_text.h"
#include "ipsec_fixture.h"
#include "strongswan_runner.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_L2TP.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using test::AddConnection;
using test::FakeIPsecParent;
using ipsec::Fmt;

std::string Text(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}
bool HasLine(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// Every connection read from the file deleted, a new one added: the new connection gets
// the deleted one's hand-set identity.
TEST(V6Try, ViciHandKeysOfADeletedConnectionDoNotPassToANewOne) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.SetsetupFormat("vici");
  AddConnection(m, "192.0.2.10", "eth0", "10.0.0.0/24", "key A");
  m.fromData();
  Lines l = m.file_swanctl_conf->data();
  for (std::string& line : l)
    if (line == "      id = %any") line = "      id = site-A@example.com";
  TLinuxConf_IPsec_strongSwan r(&parent);
  r.SetsetupFormat("vici");
  r.file_swanctl_conf->Setdata(l);
  r.toData();
  ASSERT_EQ(r.IPsecList.Count(), 1);
  r.IPsecList.Delete(0);
  AddConnection(r, "192.0.2.30", "eth0", "10.2.0.0/24", "key C");
  r.fromData();
  const Lines out = r.file_swanctl_conf->data();
  EXPECT_FALSE(HasLine(out, "      id = site-A@example.com")) << Text(out);
}

TEST(V6Try, StrokeHandKeysOfADeletedConnectionDoNotPassToANewOne) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.SetsetupFormat("stroke");
  AddConnection(m, "192.0.2.10", "eth0", "10.0.0.0/24", "key A");
  m.fromData();
  Lines l = m.file_ipsec_conf->data();
  bool edited = false;
  for (std::string& line : l)
    if (line.find("leftid=") != std::string::npos || line.find("leftid =") != std::string::npos) {
      line = "\tleftid=site-A@example.com";
      edited = true;
    }
  if (!edited) l.insert(l.end(), "\tleftid=site-A@example.com");
  TLinuxConf_IPsec_strongSwan r(&parent);
  r.SetsetupFormat("stroke");
  r.file_ipsec_conf->Setdata(l);
  r.file_ipsec_secrets->Setdata(m.file_ipsec_secrets->data());
  r.toData();
  ASSERT_EQ(r.IPsecList.Count(), 1) << Text(l);
  r.IPsecList.Delete(0);
  AddConnection(r, "192.0.2.30", "eth0", "10.2.0.0/24", "key C");
  r.fromData();
  const Lines out = r.file_ipsec_conf->data();
  EXPECT_EQ(Text(out).find("site-A@example.com"), std::string::npos) << Text(l) << "----\n" << Text(out);
}

// A peer wg setconf takes (or one it refuses) leaves the saved file without a word.
TEST(V6Try, WireGuardFromDataDropsNoPeerOrInterfaceSilently) {
  struct Case {
    const char* line;
    bool peer;
    const char* report;  // what the report names, or nullptr for a file wg takes
  } cases[] = {{"Endpoint = vpn.example.com", true, "\"Endpoint = vpn.example.com\" of the peer at line 5"},  // wg refuses: report, not drop
               {"PersistentKeepalive = 0", true, nullptr},
               {"PersistentKeepalive = off", true, nullptr},
               {"ListenPort = 0", false, nullptr},
               {"Endpoint = 192.0.2.7:https", true, nullptr},
               {"AllowedIPs = 10.7.0.2/032", true, nullptr},
               {"FwMark = abc", false, "\"FwMark = abc\" of the interface at line 1"},
               {"Foo = 1", false, "\"Foo = 1\" (a key wg does not know) of the interface at line 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TLinuxConf_WG wg;
    TLinuxConf_WG_Conf* f = wg.Add("wg3");
    Lines text = {"[Interface]", "PrivateKey = " + std::string(test::kWgPriv2), "Address = 10.7.0.1/24", "",
                  "[Peer]", "PublicKey = " + std::string(test::kWgPub1), "AllowedIPs = 10.7.0.2/32"};
    text.insert(c.peer ? text.end() : text.begin() + 2, c.line);
    f->Setdata(text);
    f->conf()->LoadFromStl(text);
    wg.fromData();
    if (wg.List().Count() != 1) {
      ADD_FAILURE() << "the interface is gone";
      continue;
    }
    const Lines out = wg.List().Items(0)->data();
    EXPECT_NE(Text(out).find(c.line), std::string::npos) << "the line is gone\n" << Text(out);
    if (!c.report) {
      EXPECT_EQ(wg.problems(), Lines{});
    } else {
      ASSERT_EQ(wg.problems().size(), 1u);
      EXPECT_NE(wg.problems()[0].find(c.report), std::string::npos) << wg.problems()[0];
      EXPECT_NE(wg.problems()[0].find("wg3.conf"), std::string::npos) << wg.problems()[0];
    }
  }
}


// A hand-written swanctl.conf (tabs, comments at line ends, a repeated key, CRLF, a
// connection of another name) loaded and saved with no edit: charon reads the same.
class V6TrySwanctl : public test::SwanctlLoad {};
TEST_F(V6TrySwanctl, HandWrittenFileLoadsTheSameAfterARoundTrip) {
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"tabs, comments, repeated key",
       "connections {\n\tcon0 {\t# office\n\t\tversion = 2 # v2\n\t\tremote_addrs = 192.0.2.10\n"
       "\t\tremote_addrs = 192.0.2.12\n\t\tlocal {\n\t\t\tauth = psk\n\t\t}\n\t\tremote {\n\t\t\tauth = psk\n"
       "\t\t\tid = 192.0.2.12\n\t\t}\n\t\tproposals = aes256-sha256-modp2048\n\t\tchildren {\n\t\t\tcon0_0 {\n"
       "\t\t\t\tlocal_ts = 192.168.1.0/24\n\t\t\t\tremote_ts = 10.1.0.0/16\n\t\t\t\tesp_proposals = aes256-sha256\n"
       "\t\t\t}\n\t\t}\n\t}\n\toffice {\n\t\tremote_addrs = 198.51.100.1\n\t\tlocal {\n\t\t\tauth = psk\n\t\t}\n"
       "\t\tremote {\n\t\t\tauth = psk\n\t\t}\n\t\tchildren {\n\t\t\tnet {\n\t\t\t\tremote_ts = 10.9.0.0/16\n"
       "\t\t\t}\n\t\t}\n\t}\n}\nsecrets {\n\tike-0 {\n\t\tsecret = \"s3cret\"   # key\n\t\tid-1 = 192.0.2.12\n\t}\n}\n"},
      {"quoted, include, key=value without spaces, dpd",
       "# hand\ninclude /nonexistent-v6try/*.conf\nconnections {\n  con0 {\n    remote_addrs=\"192.0.2.10\"\n"
       "    version=1\n    dpd_delay = 30\n    dpd_timeout = 2m\n    rekey_time = 1d\n    local {\n      auth = psk\n      id = @gw\n    }\n"
       "    remote {\n      auth = psk\n    }\n    children {\n      con0_0 {\n        local_ts = 192.168.1.0/24\n"
       "        remote_ts = 10.1.0.0/16,10.3.0.0/16\n        mode = tunnel\n        dpd_action = clear\n      }\n"
       "      con0_1 {\n        local_ts = 172.16.0.0/16\n        remote_ts = 10.4.0.0/16\n      }\n    }\n  }\n}\n"
       "secrets {\n  ike-0 {\n    secret = 0x736563726574\n  }\n}\n"},
      {"second connection only con1",
       "connections {\n  con1 {\n    remote_addrs = 192.0.2.20\n    local {\n      auth = psk\n    }\n    remote {\n"
       "      auth = psk\n    }\n    children {\n      con1_0 {\n        local_ts = 192.168.1.0/24\n"
       "        remote_ts = 10.5.0.0/16\n      }\n    }\n  }\n}\nsecrets {\n  ike-1 {\n    secret = k1\n    id = 192.0.2.20\n  }\n}\n"},
  };
  for (const auto& [name, plain] : texts)
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(std::string(name) + (crlf ? " CRLF" : ""));
      std::string text = plain;
      if (crlf) text = std::regex_replace(text, std::regex("\n"), "\r\n");
      const test::Loaded before = test::LoadIntoCharon(charon_, "before.conf", text);
      FakeIPsecParent parent;
      TLinuxConf_IPsec_strongSwan m(&parent);
      m.SetsetupFormat("vici");
      m.file_swanctl_conf->Setdata(test::SplitLines(text));
      m.toData();
      EXPECT_EQ(before.exitCode, 0) << test::JoinLines(before.loaded);
      EXPECT_EQ(m.IPsecList.Count(), 1);
      m.fromData();
      const Lines written = m.file_swanctl_conf->data();
      const test::Loaded after = test::LoadIntoCharon(charon_, "after.conf", test::JoinLines(written));
      // Connections take the number of their place: a lone con1 comes back as con0.
      auto renumbered = [&](std::string t) {
        if (std::string(name).find("con1") == std::string::npos) return t;
        t = std::regex_replace(t, std::regex("con1"), "con0");
        return std::regex_replace(t, std::regex("ike-1"), "ike-0");
      };
      Lines expected;
      for (const std::string& l : before.loaded) expected.push_back(renumbered(l));
      EXPECT_EQ(after.loaded, expected);
      EXPECT_EQ(after.raw, renumbered(before.raw)) << test::JoinLines(written);
      // charon's own proposals where the file gives none: no proposals key comes in.
      for (const char* key : {"proposals =", "esp_proposals =", "ipcomp", "updown"}) {
        if (plain.find(key) != std::string::npos) continue;
        EXPECT_EQ(test::JoinLines(written).find(key), std::string::npos) << key << "\n" << test::JoinLines(written);
      }
    }
}

// A file whose only connection is con1 (con0 deleted by hand): loaded and saved with no
// edit, every section keeps a name swanctl reads.
TEST(V6Try, ViciFileWithOnlyCon1KeepsItsSectionNames) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.SetsetupFormat("vici");
  m.file_swanctl_conf->Setdata({"connections {", "  con1 {", "    remote_addrs = 192.0.2.20", "    local {",
                                "      auth = psk", "    }", "    remote {", "      auth = psk", "    }", "    children {",
                                "      con1_0 {", "        local_ts = 192.168.1.0/24", "        remote_ts = 10.5.0.0/16",
                                "      }", "    }", "  }", "}", "secrets {", "  ike-1 {", "    secret = k1", "  }", "}"});
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  m.fromData();
  const Lines out = m.file_swanctl_conf->data();
  const std::regex named(R"(^\s*[A-Za-z0-9_.-]+ \{$)");
  for (const std::string& line : out) {
    if (line.find('{') == std::string::npos) continue;
    std::string shown;
    for (unsigned char c : line) shown += c < 0x20 ? Fmt("\\x%02X", c) : std::string(1, static_cast<char>(c));
    EXPECT_TRUE(std::regex_match(line, named)) << shown;
  }
  EXPECT_EQ(std::count(out.begin(), out.end(), "  con0 {"), 1) << Text(out);
}

// A hand-written conn left to the starter's defaults, loaded and saved with no edit: the
// starter reads compress=yes, leftfirewall=yes and narrowed ike=/esp= proposals after.
TEST(V6Try, StrokeHandConnLeftToDefaultsReadsTheSameAfterARoundTrip) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.SetsetupFormat("stroke");
  const Lines conf = {"conn con0", "\tauthby=secret", "\tright=192.0.2.20", "\tleftsubnet=192.168.1.0/24",
                      "\trightsubnet=10.5.0.0/16", "\tauto=route"};
  m.file_ipsec_conf->Setdata(conf);
  m.file_ipsec_secrets->Setdata({"192.0.2.20 : PSK \"k1\""});
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  m.fromData();
  if (geteuid() != 0) return;
  char tmpl[] = "/tmp/gw_v6try_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string before = test::RunStarter(std::string(tmpl) + "/b", Text(conf)).report;
  std::string after = test::RunStarter(std::string(tmpl) + "/a", Text(m.file_ipsec_conf->data())).report;
  // These two the writer sets on purpose; they are the starter's own defaults.
  for (const char* same : {"  uniqueids=yes\n", "  fragmentation=yes\n"}) {
    const std::size_t at = after.find(same);
    if (at != std::string::npos) after.erase(at, std::string(same).size());
  }
  EXPECT_EQ(Trim(after), Trim(before)) << Text(m.file_ipsec_conf->data());
}

// xl2tpd reads keys and section names without regard to case, in any order of sections.
TEST(V6Try, XL2TPDHandFormsSurviveALoadAndASave) {
  TLinuxConf_L2TP m;
  const Lines hand = {"[Tunnel x]", "foo = 1", "","[lac office]", "lns = 192.0.2.1", "Redial Timeout = 30", "hostname=gw1",
                      "pppoptfile = /etc/l2tp/ppp101_options", "", "[Global]", "Port = 1702", "listen-addr=127.0.0.1",
                      "", "[LNS default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20", "Name = gw-server",
                      "ip range = 10.8.0.30-10.8.0.40", "pppoptfile = /etc/l2tp/pppx_options"};
  m.file_xl2tpd_conf->Setdata(hand);
  m.toData();
  EXPECT_EQ(m.udpPort, 1702);
  m.fromData();
  const std::string out = Text(m.file_xl2tpd_conf->data());
  for (const char* kept : {"1702", "listen-addr", "127.0.0.1", "10.8.0.1", "gw-server", "10.8.0.30-10.8.0.40",
                           "[Tunnel x]", "foo = 1"})
    EXPECT_NE(out.find(kept), std::string::npos) << kept << "\n" << out;
  // A section xl2tpd refuses the file for stays, and is reported with its line.
  ASSERT_EQ(m.problems().size(), 1u);
  EXPECT_NE(m.problems()[0].find("line 1: [Tunnel x]"), std::string::npos) << m.problems()[0];
}

// A load and a save with no edit leave chap-secrets as it was (no line of wildcard names
// and an empty secret added).
TEST(V6Try, ChapSecretsHandFormsSurviveALoadAndASave) {
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata({"[global]", "[lns default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20",
                               "[lac office]", "lns = 192.0.2.1", "name = gw1"});
  const Lines chap = {"# client\tserver\tsecret\tIP addresses", "gw1\t*\t\"pass word\"\t*  # office",
                                "\"alice smith\" * alicepw 10.8.0.11 10.8.0.12", "bob * bobpw", "bob * bobpw2",
                                "carol * @/etc/ppp/carol.pw *"};
  m.file_chap_secrets->Setdata(chap);
  m.toData();
  m.fromData();
  EXPECT_EQ(Text(m.file_chap_secrets->data()), Text(chap));
}

// A name given to an interface that another already has: two interfaces write one file.
TEST(V6Try, WireGuardRenameToANameInUseIsRefused) {
  TLinuxConf_WG wg;
  wg.Add("wg0");
  TLinuxConf_WG_Conf* b = wg.Add("wg1");
  EXPECT_THROW(b->Setifname("wg0"), EWGValueError);
  EXPECT_NE(wg.List().Items(0)->LinuxPath(), wg.List().Items(1)->LinuxPath());
  EXPECT_EQ(b->ifname(), "wg1");
  b->Setifname("wg1");  // its own name
  b->Setifname("wg5");
  EXPECT_EQ(b->ifname(), "wg5");
}

// A hand-written conn with every key given (tabs, comments at line ends, a repeated key,
// an include): the starter reads the same after a load and a save.
TEST(V6Try, StrokeHandConnWithItsKeysReadsTheSameAfterARoundTrip) {
  if (geteuid() != 0) GTEST_SKIP();
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  m.SetsetupFormat("stroke");
  const Lines conf = {"config setup", "\tuniqueids=no # many", "include /nonexistent-v6try/*.conf", "",
                      "conn con0  # office", "\tkeyexchange=ikev2", "\tauthby=secret", "\tright=192.0.2.20",
                      "\tright=192.0.2.21", "\tleftsubnet=192.168.1.0/24", "\trightsubnet=10.5.0.0/16,10.6.0.0/16",
                      "\tike=aes128-sha256-modp3072", "\tesp=aes128-sha256", "\tikelifetime=8h", "\tlifetime=2h",
                      "\tdpdaction=clear", "\tdpddelay=20s", "\tcompress=no", "\tleftfirewall=no", "\tauto=start",
                      "\tleftid=\"@gw one\""};
  m.file_ipsec_conf->Setdata(conf);
  m.file_ipsec_secrets->Setdata({"192.0.2.21 : PSK \"k1\""});
  m.toData();
  ASSERT_EQ(m.IPsecList.Count(), 1);
  m.fromData();
  char tmpl[] = "/tmp/gw_v6try_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string before = test::RunStarter(std::string(tmpl) + "/b", Text(conf)).report;
  std::string after = test::RunStarter(std::string(tmpl) + "/a", Text(m.file_ipsec_conf->data())).report;
  // The writer sets it on purpose; it is the starter's own default.
  if (const std::size_t at = after.find("  fragmentation=yes\n"); at != std::string::npos)
    after.erase(at, std::string("  fragmentation=yes\n").size());
  EXPECT_EQ(Trim(after), Trim(before)) << Text(m.file_ipsec_conf->data());
}

}  // namespace
}  // namespace gw
