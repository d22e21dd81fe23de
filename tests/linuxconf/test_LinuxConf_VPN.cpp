#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf_VPN.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
int IndexOf(const Lines& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}
bool AnyHolds(const Lines& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST(OpenVPN, TheTemplateParsesIntoTheRecord) {
  TLinuxConf_VPN v(0);
  const TLinuxConf_VPN_Data& d = v.data();
  EXPECT_EQ(d.remote, "remote 192.168.55.250 1194");
  EXPECT_EQ(d.remote2(), "192.168.55.250 1194");
  EXPECT_EQ(v.server_ip(), "192.168.55.250");
  EXPECT_EQ(v.server_port(), "1194");
  EXPECT_EQ(d.ifconfig, "ifconfig 10.0.1.2 10.0.1.1");
  EXPECT_EQ(v.local_ip(), "10.0.1.2");
  EXPECT_EQ(v.remote_ip(), "10.0.1.1");
  EXPECT_EQ(d.tunID, 0);
  EXPECT_TRUE(d.ok());
  EXPECT_TRUE(d.tls_client);
  EXPECT_TRUE(d.pull);
  EXPECT_FALSE(d.client);
  EXPECT_FALSE(d.route_nopull);
  EXPECT_TRUE(d.LZOcompression);
  EXPECT_EQ(d.fragment, 0);
  EXPECT_EQ(d.tls_timeout, 20);
  EXPECT_EQ(d.inactive, 3600);
  EXPECT_EQ(d.ping, 10);
  EXPECT_EQ(d.ping_exit, 60);
  EXPECT_EQ(d.replay_window_n, 64);
  EXPECT_EQ(d.replay_window_t, 15);
  EXPECT_EQ(d.cipher, "BF-CBC");
  EXPECT_EQ(d.auth, "SHA1");
  EXPECT_EQ(d.log, "/var/log/openvpn.tun0.log");
  EXPECT_EQ(d.status, "/var/log/openvpn.tun0.st 5");
  EXPECT_EQ(v.conf()->LinuxPath(), "etc\\openvpn\\client0.conf");
  EXPECT_EQ(v.conf()->mode(), lcm_FullAutomatic);
  EXPECT_EQ(v.ca()->mode(), lcm_SAutomatic);
  // The key files have no default text, so the tunnel is not complete yet.
  EXPECT_FALSE(v.isValid());
  EXPECT_EQ(v.displayPath("ca"), "");

  // The template of the document's kind: only the QBM one has a tls-timeout line, and
  // kinds without one of their own fall back to it.
  struct Case {
    const char* code;
    TForm_SetupVer kind;
    std::int32_t tlsTimeout;
  };
  const Case cases[] = {{"VU6", svVU6, -1}, {"ZRK-A", svZRK_A, -1}, {"QBM-C", svQBMC, 20}, {"VU6E", svVU6e, 20}};
  for (const Case& k : cases) {
    test::ProductDoc doc(k.code);
    ASSERT_EQ(doc.GetgwVersion2(), k.kind) << k.code;
    TLinuxConf_VPN t(0, &doc);
    EXPECT_TRUE(Has(t.conf()->data(), "dev tun0")) << k.code;
    EXPECT_EQ(t.data().tls_timeout, k.tlsTimeout) << k.code;
  }
}

TEST(OpenVPN, TunnelThreeReadsTunThreeEverywhere) {
  TLinuxConf_VPN v(3);
  EXPECT_FALSE(AnyHolds(v.conf()->data(), "tun0"));
  for (const char* line : {"dev tun3", "ca /etc/openvpn/tun3/ca.crt", "cert /etc/openvpn/tun3/client.crt",
                           "key /etc/openvpn/tun3/client.key", "tls-auth /etc/openvpn/tun3/t.key 1",
                           "log /var/log/openvpn.tun3.log", "#up /etc/openvpn/tun3/client_up.sh"})
    EXPECT_TRUE(Has(v.conf()->data(), line)) << line;
  struct Case {
    TLinuxConfFile* file;
    const char* path;
  };
  const Case cases[] = {{v.conf(), "etc\\openvpn\\client3.conf"},
                        {v.ca(), "etc\\openvpn\\tun3\\ca.crt"},
                        {v.cert(), "etc\\openvpn\\tun3\\client.crt"},
                        {v.key(), "etc\\openvpn\\tun3\\client.key"},
                        {v.tlskey(), "etc\\openvpn\\tun3\\t.key"}};
  for (const Case& k : cases) EXPECT_EQ(k.file->LinuxPath(), k.path);
  EXPECT_EQ(v.devName(), "tun3");
  EXPECT_EQ(v.tunID(), 3);
  EXPECT_EQ(v.data().tunID, 3);
  // Numbers outside 0..1000 are ignored.
  v.SettunID(1001);
  v.SettunID(-2);
  EXPECT_EQ(v.tunID(), 3);
  v.AddLogStatus();
  EXPECT_EQ(v.data().log, "/var/log/openvpn.tun3.log");
  EXPECT_EQ(v.data().status, "/var/log/openvpn.tun3.st 5");
}

TEST(OpenVPN, GeneratingTheParsedTemplateDropsIfconfigAndKeepsTlsAuthOnlyWithItsKey) {
  for (bool withKey : {false, true}) {
    TLinuxConf_VPN v(0);
    if (withKey) v.data().TLSkey = "-----BEGIN OpenVPN Static key V1-----\r\n";
    const Lines before = v.conf()->data();
    v.fromData();
    const Lines& after = v.conf()->data();
    EXPECT_FALSE(AnyHolds(after, "ifconfig"));
    EXPECT_EQ(Has(after, "tls-auth /etc/openvpn/tun0/t.key 1"), withKey);
    EXPECT_EQ(AnyHolds(after, "tls-auth"), withKey);
    // Lines the record does not own stay where they were.
    for (const char* line : {"proto udp", "nobind", "persist-key", "ns-cert-type server", "verb 0",
                             "status-version 2", "#script-security 2", "# The server and its port."})
      EXPECT_EQ(IndexOf(after, line) >= 0, true) << line;
    EXPECT_EQ(IndexOf(after, "remote 192.168.55.250 1194"), IndexOf(before, "remote 192.168.55.250 1194"));
    EXPECT_EQ(v.tlskey()->content(), withKey ? "-----BEGIN OpenVPN Static key V1-----\r\n" : "");
    // Generating again changes nothing more.
    const Lines once = after;
    v.toData();
    v.fromData();
    EXPECT_EQ(v.conf()->data(), once);
  }
}

// A static key line naming a file of the administrator's stays as it is, with or without
// a key in the tunnel's own file; one naming the tunnel's own key goes without it.
TEST(OpenVPN, AStaticKeyLineOfAnotherPathStays) {
  struct Case {
    const char* line;
    bool withKey;
    const char* after;  // the key line generation leaves, empty for none
  };
  const Case cases[] = {
      {"tls-auth /root/keys/ta.key 1", false, "tls-auth /root/keys/ta.key 1"},
      {"tls-auth /root/keys/ta.key 1", true, "tls-auth /root/keys/ta.key 1"},
      {"tls-crypt /root/keys/tc.key", false, "tls-crypt /root/keys/tc.key"},
      {"tls-crypt /root/keys/tc.key", true, "tls-crypt /root/keys/tc.key"},
      {"tls-auth /etc/openvpn/tun1/t.key 0", false, ""},
      {"tls-auth /etc/openvpn/tun1/t.key 0", true, "tls-auth /etc/openvpn/tun1/t.key 0"},
      {"tls-crypt /etc/openvpn/tun1/t.key", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << (c.withKey ? " with" : " without") << " a key");
    TLinuxConf_VPN v(1);
    v.conf()->Setdata({"client", "dev tun1", "remote 10.0.0.1 1194", c.line, "verb 3"});
    v.tlskey()->Setcontent(c.withKey ? "-----BEGIN OpenVPN Static key V1-----\r\n" : "");
    v.toData();
    v.fromData();
    Lines keyLines;
    for (const std::string& l : v.conf()->data())
      if (l.starts_with("tls-")) keyLines.push_back(l);
    EXPECT_EQ(keyLines, *c.after ? Lines{c.after} : Lines{});
  }
}

TEST(OpenVPN, NumbersAreWrittenOrRemovedByTheirRules) {
  struct Case {
    void (*set)(TLinuxConf_VPN_Data&);
    const char* present;  // a line that must be there, or empty
    const char* absent;   // a directive whose line must be gone, or empty
  };
  const Case cases[] = {
      {[](TLinuxConf_VPN_Data& d) { d.replay_window_n = 64, d.replay_window_t = 15; }, "", "replay-window"},
      {[](TLinuxConf_VPN_Data& d) { d.replay_window_n = 128, d.replay_window_t = 15; }, "replay-window 128 15", ""},
      {[](TLinuxConf_VPN_Data& d) { d.inactive = 0; }, "inactive 0", ""},
      {[](TLinuxConf_VPN_Data& d) { d.inactive = -1; }, "", "inactive"},
      {[](TLinuxConf_VPN_Data& d) { d.ping = 0; }, "", "ping"},
      {[](TLinuxConf_VPN_Data& d) { d.ping = 25; }, "ping 25", ""},
      {[](TLinuxConf_VPN_Data& d) { d.ping_exit = 0; }, "", "ping-exit"},
      {[](TLinuxConf_VPN_Data& d) { d.tls_timeout = 0; }, "", "tls-timeout"},
      {[](TLinuxConf_VPN_Data& d) { d.fragment = 1300; }, "fragment 1300", ""},
      {[](TLinuxConf_VPN_Data& d) { d.fragment = 0; }, "", "fragment"},
      {[](TLinuxConf_VPN_Data& d) { d.cipher = ""; }, "", "cipher"},
      {[](TLinuxConf_VPN_Data& d) { d.cipher = "AES-256-GCM"; }, "cipher AES-256-GCM", ""},
      {[](TLinuxConf_VPN_Data& d) { d.LZOcompression = false; }, "#comp-lzo", "comp-lzo"},
      {[](TLinuxConf_VPN_Data& d) { d.remote = "remote vpn.example.org 443"; }, "remote vpn.example.org 443", ""},
  };
  for (const Case& k : cases) {
    TLinuxConf_VPN v(0);
    k.set(v.data());
    v.fromData();
    if (*k.present) {
      EXPECT_TRUE(Has(v.conf()->data(), k.present)) << k.present;
    }
    if (*k.absent) {
      const std::string prefix = std::string(k.absent) + " ";
      EXPECT_FALSE(std::any_of(v.conf()->data().begin(), v.conf()->data().end(),
                               [&](const std::string& l) { return l.starts_with(prefix) || l == k.absent; }))
          << k.absent;
    }
  }
  // The fragment line comes with mssfix.
  TLinuxConf_VPN v(0);
  v.data().fragment = 1300;
  v.fromData();
  EXPECT_TRUE(Has(v.conf()->data(), "mssfix"));
  v.toData();
  EXPECT_EQ(v.data().fragment, 1300);
}

TEST(OpenVPN, FlagsAreCommentedOutAndRestoredInPlace) {
  TLinuxConf_VPN v(0);
  // The flag's line follows "pull" in the template; generation keeps it there.
  auto afterPull = [&v] {
    const Lines& l = v.conf()->data();
    const int p = IndexOf(l, "pull") >= 0 ? IndexOf(l, "pull") : IndexOf(l, "#pull");
    return p >= 0 && p + 1 < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(p) + 1] : std::string();
  };
  EXPECT_EQ(afterPull(), "#route-nopull");
  v.data().route_nopull = true;
  v.fromData();
  EXPECT_EQ(afterPull(), "route-nopull");
  EXPECT_EQ(std::count(v.conf()->data().begin(), v.conf()->data().end(), "route-nopull"), 1);
  v.toData();
  EXPECT_TRUE(v.data().route_nopull);
  EXPECT_TRUE(v.routeNoPull());
  v.data().route_nopull = false;
  v.fromData();
  EXPECT_EQ(afterPull(), "#route-nopull");
  // route-nopull only goes with pull or client.
  v.data().route_nopull = true;
  v.data().pull = false;
  v.fromData();
  EXPECT_EQ(afterPull(), "#route-nopull");
  EXPECT_TRUE(Has(v.conf()->data(), "#pull"));
  // Without pull or client the ifconfig line stays.
  v.data().ifconfig = "ifconfig 10.8.0.2 10.8.0.1";
  v.fromData();
  EXPECT_TRUE(Has(v.conf()->data(), "ifconfig 10.8.0.2 10.8.0.1"));
  EXPECT_EQ(v.local_ip(), "10.8.0.2");
}

TEST(OpenVPN, InlineBlocksCountAsPresentAndAreNotParsed) {
  TLinuxConf_VPN v(0);
  v.conf()->Setdata({"client", "dev tun", "remote a.example 1194", "<ca>", "-----BEGIN CERTIFICATE-----",
                     "remote b.example 1", "Mtun0xY", "-----END CERTIFICATE-----", "</ca>", "cert /etc/openvpn/tun0/client.crt",
                     "key /etc/openvpn/tun0/client.key", "<dh>", "DH", "</dh>"});
  v.cert()->Setcontent("CERT");
  v.key()->Setcontent("KEY");
  v.toData();
  EXPECT_TRUE(v.isValid());
  EXPECT_EQ(v.displayPath("ca"), "inlined");
  EXPECT_EQ(v.displayPath("ca.crt"), "inlined");
  EXPECT_EQ(v.displayPath("dh"), "inlined");
  EXPECT_EQ(v.displayPath("cert"), "etc\\openvpn\\tun0\\client.crt");
  EXPECT_EQ(v.displayPath("client.key"), "etc\\openvpn\\tun0\\client.key");
  EXPECT_EQ(v.displayPath("tls-auth"), "");
  EXPECT_EQ(v.displayPath("verb"), "");
  EXPECT_EQ(v.data().remote, "remote a.example 1194");
  EXPECT_EQ(v.data().ca, "");
  EXPECT_EQ(v.data().cert, "CERT\r\n");
  EXPECT_TRUE(v.data().ok());
  // A block's text is kept as it is, even where it happens to hold "tun0".
  TLinuxConf_VPN t2(2);
  t2.conf()->Setdata(v.conf()->data());
  t2.cert()->Setcontent("CERT");
  t2.toData();
  t2.fromData();
  EXPECT_TRUE(Has(t2.conf()->data(), "Mtun0xY"));
  EXPECT_TRUE(Has(t2.conf()->data(), "dev tun2"));

  struct Case {
    Lines conf;
    bool valid;
  };
  const Case cases[] = {
      {{}, false},
      {{"<ca>", "C", "</ca>", "<cert>", "C", "</cert>", "<key>", "K", "</key>"}, true},
      {{"<ca>", "C", "</ca>", "<cert>", "C", "</cert>"}, false},
      // A file named by the standard path counts only with text.
      {{"<ca>", "C", "</ca>", "<cert>", "C", "</cert>", "key /etc/openvpn/tun0/client.key"}, false},
      {{"ca /etc/openvpn/tun0/ca.crt", "cert /etc/openvpn/tun0/client.crt", "key /etc/openvpn/tun0/client.key"},
       true},
      {{"ca /etc/openvpn/tun0/ca.crt", "cert /home/x/client.crt", "key /etc/openvpn/tun0/client.key"}, false},
  };
  for (const Case& k : cases) {
    TLinuxConf_VPN c(0);
    c.conf()->Setdata(k.conf);
    for (TLinuxConfFile* f : {c.ca(), c.cert(), c.key()}) f->Setcontent("X");
    c.key()->Setcontent(k.conf.size() == 7 ? "" : "X");
    c.toData();
    EXPECT_EQ(c.isValid(), k.valid) << testing::PrintToString(k.conf);
  }
}

TEST(OpenVPN, AnUnclosedBlockDoesNotSwallowTheLinesWrittenAfterIt) {
  TLinuxConf_VPN v(0);
  v.conf()->Setdata({"dev tun0", "<key>", "KEY"});
  v.toData();
  v.data().ping = 30;
  v.fromData();
  // tls-auth was written and then taken out again (no key); ping stays where it belongs.
  EXPECT_EQ(v.conf()->data(), (Lines{"dev tun0", "<key>", "KEY", "ping 30"}));
  v.fromData();
  EXPECT_EQ(v.conf()->data(), (Lines{"dev tun0", "<key>", "KEY", "ping 30"}));
}

// A bare "remote" names no server: the model takes the first line that does, and writing again
// and again keeps every remote line.
TEST(OpenVPN, ABareRemoteLineLosesNoLaterRemote) {
  const Lines cases[] = {
      {"client", "dev tun", "remote", "remote 203.0.113.7 {"},
      {"client", "dev tun", "remote", "remote 203.0.113.7 1194", "remote 198.51.100.2 1195"},
  };
  for (const Lines& conf : cases) {
    SCOPED_TRACE(testing::PrintToString(conf));
    TLinuxConf_VPN v(0);
    v.conf()->Setdata(conf);
    v.toData();
    EXPECT_EQ(v.data().remote, conf[3]);
    EXPECT_EQ(v.server_ip(), "203.0.113.7");
    for (int round = 0; round < 2; ++round) {
      v.fromData();
      v.toData();
      for (std::size_t k = 2; k < conf.size(); ++k) EXPECT_TRUE(Has(v.conf()->data(), conf[k])) << round << conf[k];
    }
  }
}

// A tunnel on a device the page does not set up (TAP, or a device of its own name) is
// kept as written through parsing, generating and the copies the OpenVPN page makes, is
// listed as no interface, and the load names its line.
TEST(OpenVPN, ATunnelOnAnotherDeviceIsKeptAsWritten) {
  struct Case {
    Lines dev;
    const char* named;  // the line named, empty for a tunnel of its own tunN
  };
  const Case cases[] = {
      {{"dev tap0"}, "dev tap0"},
      {{"dev-type tun", "dev\tsite"}, "dev\tsite"},
      {{"dev tun1", "dev-type tap"}, "dev-type tap"},
      {{"dev tun1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dev.back());
    Lines conf = {"client", "remote 10.0.0.1 1194", "ca /etc/openvpn/tun1/ca.crt", "tls-auth /etc/openvpn/tun1/t.key 1"};
    conf.insert(conf.begin() + 1, c.dev.begin(), c.dev.end());
    const bool kept = *c.named != '\0';
    TLinuxConf_VPNList list;
    list.AddVPN(1)->conf()->Setdata(conf);
    list.fromFiles();
    TLinuxConf_VPN* v = list.GetItem(0);
    EXPECT_EQ(v->keptAsWritten(), kept);
    EXPECT_EQ(v->otherDevice(), c.named);
    Lines names;
    list.GetIfListA(names);
    EXPECT_EQ(names, kept ? Lines{} : Lines{"tun1"});
    if (!kept) continue;
    EXPECT_EQ(conf[static_cast<std::size_t>(v->otherDeviceLine())], c.named);
    // Saved, then through the page: a working copy, every tunnel without a tab not ok, its
    // files written, and copied back.
    list.toFiles();
    TLinuxConf_VPNList page;
    page.CopyFrom(list);
    for (const auto& t : page) t->data().Setok(false);
    page.toFiles();
    list.CopyFrom(page);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->tunID(), 1);
    EXPECT_EQ(list.GetItem(0)->conf()->data(), conf);
  }
  // The load names the tunnel's file and line.
  test::LinuxDevice d("QBM");
  d.lc.ClearVPN();
  d.lc.AddVPN(2)->conf()->Setdata({"client", "proto udp", "dev tap0"});
  d.lc.fromFiles();
  EXPECT_TRUE(std::any_of(d.lc.problems().begin(), d.lc.problems().end(), [](const std::string& p) {
    return p.find("client2.conf: line 3 \"dev tap0\"") != std::string::npos && p.find("kept as written") != std::string::npos;
  })) << testing::PrintToString(d.lc.problems());
}

TEST(OpenVPN, TheTunnelListNumbersCopiesAndDropsTunnels) {
  TLinuxConf_VPNList list;
  list.AddVPN(0);
  list.AddVPN(2);
  TLinuxConf_VPN* t1 = list.AddVPN(-1);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->tunID(), 1);
  EXPECT_EQ(list.AddVPN(-1)->tunID(), 3);
  EXPECT_EQ(list.GetByIfName("tun2"), list.GetItem(1));
  EXPECT_EQ(list.GetByIfName("tun9"), nullptr);
  EXPECT_EQ(list.GetItem(4), nullptr);
  // A tunnel the user cleared is no longer ok and goes at the next generation.
  list.GetItem(1)->data().Setok(false);
  Lines names;
  list.GetIfListA(names);
  EXPECT_EQ(names, (Lines{"tun0", "tun1", "tun3"}));
  list.toFiles();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetByIfName("tun2"), nullptr);

  // A copy keeps the numbers, texts and flags of the source.
  list.GetItem(2)->data().cipher = "AES-128-GCM";
  list.GetItem(2)->data().ca = "CA";
  list.GetItem(0)->data().Setvalid(false);
  TLinuxConf_VPNList copy;
  copy.AddVPN(7);
  copy.CopyFrom(list);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetItem(2)->tunID(), 3);
  EXPECT_EQ(copy.GetItem(2)->data().cipher, "AES-128-GCM");
  EXPECT_EQ(copy.GetItem(2)->ca()->content(), "CA\r\n");
  EXPECT_FALSE(copy.GetItem(0)->data().ok());
  EXPECT_TRUE(copy.GetItem(1)->data().ok());
  EXPECT_EQ(copy.GetItem(1)->conf()->data(), list.GetItem(1)->conf()->data());

  // fromFiles parses the tunnels that are ok.
  copy.GetItem(1)->conf()->Setdata({"dev tun1", "ping 33"});
  copy.fromFiles();
  EXPECT_EQ(copy.GetItem(1)->data().ping, 33);
}

TEST(OpenVPN, FilesOverTheLimitReadAsEmpty) {
  test::TestSettings s;
  const std::string d = s.dir("sizes");
  test::WriteBytes(d + "limit.crt", std::string(TLinuxConf_VPN::MaxFileSize - 1, 'a') + "\n");
  test::WriteBytes(d + "over.crt", std::string(TLinuxConf_VPN::MaxFileSize, 'a') + "\n");
  TLinuxConf_VPN v(0);
  v.LoadFile(d + "limit.crt", "ca", false);
  EXPECT_EQ(v.ca()->data().size(), 1u);
  EXPECT_EQ(v.displayPath("ca"), "etc\\openvpn\\tun0\\ca.crt");
  v.LoadFile(d + "over.crt", "ca", false);
  EXPECT_TRUE(v.ca()->data().empty());
  EXPECT_FALSE(AnyHolds(v.conf()->data(), "ca /"));
  v.LoadFile(d + "over.crt", "config", false);
  EXPECT_TRUE(v.conf()->data().empty());
}

TEST(OpenVPN, LoadingKeyFilesInlineOrByPath) {
  test::TestSettings s;
  const std::string d = s.dir("keys");
  test::WriteBytes(d + "ca.pem", "-----BEGIN CERTIFICATE-----\nAAA\n");
  test::WriteBytes(d + "dh.pem", "DH PARAMS\n");
  test::WriteBytes(d + "ta.key", "STATIC KEY\n");
  TLinuxConf_VPN v(0);
  v.LoadFile(d + "ca.pem", "ca", true);
  Lines& conf = v.conf()->data();
  EXPECT_FALSE(AnyHolds(conf, "ca /etc"));
  EXPECT_EQ(conf[conf.size() - 4], "<ca>");
  EXPECT_EQ(conf.back(), "</ca>");
  EXPECT_TRUE(v.ca()->data().empty());
  // Loading again replaces the block instead of adding a second one.
  v.LoadFile(d + "ca.pem", "ca", true);
  EXPECT_EQ(std::count(conf.begin(), conf.end(), "<ca>"), 1);
  // By path: the block goes, the directive names the tunnel's file.
  v.LoadFile(d + "ca.pem", "ca.crt", false);
  EXPECT_EQ(std::count(conf.begin(), conf.end(), "<ca>"), 0);
  EXPECT_TRUE(Has(conf, "ca /etc/openvpn/tun0/ca.crt"));
  EXPECT_EQ(v.data().ca, "-----BEGIN CERTIFICATE-----\r\nAAA\r\n");
  // Directives without a file of their own become blocks; unknown ids do nothing.
  v.LoadFile(d + "dh.pem", "dh", false);
  EXPECT_TRUE(Has(conf, "<dh>"));
  const Lines before = conf;
  v.LoadFile(d + "dh.pem", "verb", false);
  EXPECT_EQ(conf, before);
  // tls-auth from a file drops a tls-crypt block.
  v.LoadFile(d + "ta.key", "tls-crypt", false);
  EXPECT_TRUE(Has(conf, "<tls-crypt>"));
  v.LoadFile(d + "ta.key", "tls-auth", false);
  EXPECT_FALSE(Has(conf, "<tls-crypt>"));
  // The direction of the line stays.
  EXPECT_TRUE(Has(conf, "tls-auth /etc/openvpn/tun0/t.key 1"));
  // No file: block and directive go.
  v.LoadFile(d + "missing.pem", "ca", false);
  EXPECT_FALSE(AnyHolds(conf, "ca /etc"));
}

TEST(OpenVPN, FileNamesOfDirectiveValues) {
  struct Case {
    const char* value;
    const char* name;
  };
  const Case cases[] = {
      {"ca.crt", "ca.crt"},
      {"  keys/ca.crt  ", "keys/ca.crt"},
      {"ta.key 1", "ta.key"},
      {"\"my keys/ca.crt\"", "my keys/ca.crt"},
      {"'my ca.crt'", "my ca.crt"},
      // Read unescaped it is longer, so it stays as written: the same file.
      {"keys\\\\ca.crt", "keys//ca.crt"},
      {"\"keys/ca.crt\"", "keys/ca.crt"},
      {"keys\\ca.crt", "keys/ca.crt"},
      {"", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(TLinuxConf_VPN::FileNameOfValue(k.value), k.name) << k.value;
}

// A provider's folder: a configuration naming its files and the files themselves.
std::string ProviderFolder(const test::TestSettings& s, const std::string& name, const std::string& conf) {
  const std::string d = s.dir(name);
  test::WriteBytes(d + "client.ovpn", conf);
  test::WriteBytes(d + "keys/ca.crt", "CA CERT\n");
  test::WriteBytes(d + "keys/client.crt", "CLIENT CERT\n");
  test::WriteBytes(d + "keys/client.key", "CLIENT KEY\n");
  test::WriteBytes(d + "ta.key", "TA KEY\n");
  return d;
}

const char* const kProviderConf =
    "client\ndev tun\nproto udp\nremote vpn.example.net 1194\nca keys/ca.crt\ncert keys\\client.crt\n"
    "key \"keys/client.key\"\ntls-auth ta.key 1\ncipher AES-256-CBC\nverb 3\n";

TEST(OpenVPN, ImportReadsTheFilesBelowTheConfigurationsFolder) {
  test::TestSettings s;
  const std::string d = ProviderFolder(s, "provider", kProviderConf);
  for (bool inlineAll : {false, true}) {
    TLinuxConf_VPN v(1);
    v.ImportConf(d + "client.ovpn", inlineAll);
    EXPECT_TRUE(v.importWarnings().empty()) << testing::PrintToString(v.importWarnings());
    const Lines& conf = v.conf()->data();
    EXPECT_TRUE(Has(conf, "remote vpn.example.net 1194"));
    EXPECT_TRUE(v.isValid());
    if (inlineAll) {
      EXPECT_EQ(v.displayPath("ca"), "inlined");
      EXPECT_TRUE(v.ca()->data().empty());
      EXPECT_EQ(conf[IndexOf(conf, "<ca>") + 1], "CA CERT");
      EXPECT_TRUE(Has(conf, "<tls-auth>"));
    } else {
      EXPECT_TRUE(Has(conf, "ca /etc/openvpn/tun1/ca.crt"));
      EXPECT_TRUE(Has(conf, "cert /etc/openvpn/tun1/client.crt"));
      EXPECT_TRUE(Has(conf, "key /etc/openvpn/tun1/client.key"));
      EXPECT_EQ(v.ca()->content(), "CA CERT\r\n");
      EXPECT_EQ(v.key()->content(), "CLIENT KEY\r\n");
      EXPECT_EQ(v.tlskey()->content(), "TA KEY\r\n");
    }
    v.toData();
    v.fromData();
    EXPECT_TRUE(Has(v.conf()->data(), "dev tun1"));
    EXPECT_EQ(Has(v.conf()->data(), "tls-auth /etc/openvpn/tun1/t.key 1"), !inlineAll);
  }
}

// A provider's file naming a device of its own is imported into the tunnel under the
// tunnel's number: its configuration, key files and interface stay its own.
TEST(OpenVPN, AnImportKeepsTheTunnelsOwnNumber) {
  test::TestSettings s;
  std::string conf = kProviderConf;
  conf.replace(conf.find("dev tun\n"), 8, "dev tun0\n");
  const std::string d = ProviderFolder(s, "numbered", conf);
  for (bool inlineAll : {false, true})
    for (int id : {1, 2}) {
      SCOPED_TRACE(std::to_string(id) + (inlineAll ? " inline" : " files"));
      TLinuxConf_VPNList list;
      list.AddVPN(0);
      TLinuxConf_VPN* v = list.AddVPN(id);
      v->ImportConf(d + "client.ovpn", inlineAll);
      v->toData();
      v->fromData();
      v->toData();
      EXPECT_EQ(v->tunID(), id);
      EXPECT_EQ(v->conf()->LinuxPath(), "etc\\openvpn\\client" + std::to_string(id) + ".conf");
      EXPECT_TRUE(Has(v->conf()->data(), "dev tun" + std::to_string(id)));
      EXPECT_TRUE(v->isValid());
      if (!inlineAll) {
        EXPECT_EQ(v->ca()->LinuxPath(), "etc\\openvpn\\tun" + std::to_string(id) + "\\ca.crt");
        EXPECT_EQ(v->ca()->content(), "CA CERT\r\n");
      }
      TStrings ifs;
      list.GetIfListA(ifs);
      EXPECT_EQ(ifs, (Lines{"tun0", "tun" + std::to_string(id)}));
    }
}

// A binary PKCS#12 bundle goes inline as the base64 OpenVPN reads there, and makes the
// tunnel valid; a DER certificate is no text and is not read.
TEST(OpenVPN, ABinaryBundleIsInlinedAsBase64AndADerCertificateIsRefused) {
  test::TestSettings s;
  const std::string d = s.dir("p12");
  test::WriteBytes(d + "client.ovpn", "client\ndev tun\nremote vpn.example.net 1194\npkcs12 client.p12\n");
  test::WriteBytes(d + "client.p12", std::string("\x30\x82\x00\xff\x00", 5));
  TLinuxConf_VPN v(1);
  v.ImportConf(d + "client.ovpn", false);
  const Lines& conf = v.conf()->data();
  const int at = IndexOf(conf, "<pkcs12>");
  ASSERT_GE(at, 0) << testing::PrintToString(conf);
  EXPECT_EQ(conf[static_cast<std::size_t>(at) + 1], "MIIA/wA=");
  EXPECT_EQ(conf[static_cast<std::size_t>(at) + 2], "</pkcs12>");
  EXPECT_TRUE(v.isValid());
  test::WriteBytes(d + "der.ovpn", "client\ndev tun\nca ca.der\n");
  test::WriteBytes(d + "ca.der", std::string("\x30\x82\x01\x0a\x02\x82\x01\x01\x00", 9));
  for (bool inlineAll : {false, true}) {
    TLinuxConf_VPN w(1);
    w.ImportConf(d + "der.ovpn", inlineAll);
    EXPECT_TRUE(AnyHolds(w.importWarnings(), "\"ca.der\" for ca is no text")) << testing::PrintToString(w.importWarnings());
    EXPECT_FALSE(AnyHolds(w.conf()->data(), "\xEF\xBF\xBD"));
    EXPECT_TRUE(w.ca()->data().empty());
  }
}

// Numbers are read from the first argument; the arguments after it stay in the line.
TEST(OpenVPN, TheFirstNumberIsReadAndTheRestOfTheLineStays) {
  TLinuxConf_VPN v(0);
  Lines conf = v.conf()->data();
  for (std::string& l : conf) {
    if (l == "inactive 3600") l = "inactive 3600 100000000";
    if (l == "ping 10") l = "ping 15";
    if (l == "ping-exit 60") l = "ping-exit 120";
    if (l == "tls-timeout 20") l = "tls-timeout 5";
  }
  conf.push_back("fragment 1300 mtu");
  v.conf()->Setdata(conf);
  v.toData();
  EXPECT_EQ(v.data().inactive, 3600);
  EXPECT_EQ(v.data().ping, 15);
  EXPECT_EQ(v.data().ping_exit, 120);
  EXPECT_EQ(v.data().tls_timeout, 5);
  EXPECT_EQ(v.data().fragment, 1300);
  v.fromData();
  for (const char* kept : {"inactive 3600 100000000", "fragment 1300 mtu", "ping 15", "ping-exit 120", "tls-timeout 5"})
    EXPECT_TRUE(Has(v.conf()->data(), kept)) << kept;
  v.data().inactive = 60;
  v.data().fragment = 1200;
  v.fromData();
  EXPECT_TRUE(Has(v.conf()->data(), "inactive 60 100000000"));
  EXPECT_TRUE(Has(v.conf()->data(), "fragment 1200 mtu"));
}

// The direction of tls-auth stays: inline it goes into key-direction, with a file it stays
// on the line, and a line without one keeps none.
TEST(OpenVPN, TheDirectionOfTlsAuthStays) {
  test::TestSettings s;
  struct Case {
    const char* line;
    bool inlineAll;
    const char* expected;  // a line of the result
    const char* absent;
  } cases[] = {
      {"tls-auth ta.key 1", true, "key-direction 1", "tls-auth /etc"},
      {"tls-auth ta.key 0", false, "tls-auth /etc/openvpn/tun1/t.key 0", "key-direction"},
      {"tls-auth ta.key", false, "tls-auth /etc/openvpn/tun1/t.key", "key-direction"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string conf = kProviderConf;
    conf.replace(conf.find("tls-auth ta.key 1"), 17, c.line);
    const std::string d = ProviderFolder(s, "dir" + std::to_string(++n), conf);
    TLinuxConf_VPN v(1);
    v.ImportConf(d + "client.ovpn", c.inlineAll);
    v.toData();
    v.fromData();
    EXPECT_TRUE(Has(v.conf()->data(), c.expected)) << testing::PrintToString(v.conf()->data());
    EXPECT_FALSE(AnyHolds(v.conf()->data(), c.absent)) << testing::PrintToString(v.conf()->data());
  }
}

// Only the device and the tunnel's paths follow the tunnel's number: host names and other
// texts holding "tun0" stay.
TEST(OpenVPN, OnlyTheDeviceAndItsPathsFollowTheNumber) {
  TLinuxConf_VPN v(2);
  Lines conf = {"client", "dev tun0", "remote tun0.example.net 1194", "verify-x509-name gw-tun0-server name",
                "ca /etc/openvpn/tun0/ca.crt", "log /var/log/openvpn.tun0.log"};
  v.conf()->Setdata(conf);
  v.toData();
  v.SettunID(2);
  v.fromData();
  for (const char* line : {"dev tun2", "remote tun0.example.net 1194", "verify-x509-name gw-tun0-server name",
                           "ca /etc/openvpn/tun2/ca.crt", "log /var/log/openvpn.tun2.log"})
    EXPECT_TRUE(Has(v.conf()->data(), line)) << line << testing::PrintToString(v.conf()->data());
}

// What the import does not bring, what OpenVPN refuses and what reaches beyond the tunnel
// is reported, each with its line.
TEST(OpenVPN, AnImportReportsMissingFilesLongLinesAndDirectivesThatReachTheDevice) {
  test::TestSettings s;
  const std::string d = s.dir("lacking");
  test::WriteBytes(d + "client.ovpn", "client\ndev tun\nremote\tvpn.example.net\t1194\nca ca.crt\ncert client.crt\n"
                                      "key client.key\nauth-user-pass creds.txt\ncrl-verify crl.pem\nsecret static.key\n"
                                      "dh dh.pem\nmanagement 0.0.0.0 7505\nlog-append /etc/profile\nwritepid /etc/x\n"
                                      "config other.conf\nproviders legacy\n# " +
                                          std::string(260, 'x') + "\n");
  test::WriteBytes(d + "ca.crt", "CA CERT\n");
  TLinuxConf_VPN v(1);
  v.ImportConf(d + "client.ovpn", false);
  const Lines& w = v.importWarnings();
  for (const char* part :
       {"\"cert client.crt\": the import holds no such file; the directive was taken out",
        "\"key client.key\": the import holds no such file; the directive was taken out",
        "\"auth-user-pass creds.txt\" names a file the import does not bring",
        "\"crl-verify crl.pem\": the import holds no such file; OpenVPN will not start unless the device has it",
        "\"secret static.key\": the import holds no such file", "\"dh dh.pem\": the import holds no such file",
        "line 11: \"management 0.0.0.0 7505\" opens a control port", "line 12: \"log-append /etc/profile\" writes a file",
        "line 13: \"writepid /etc/x\" writes a file", "line 14: \"config other.conf\" reads another configuration",
        "line 15: \"providers legacy\" loads crypto provider code", "line 16: the line is longer than 254 bytes"})
    EXPECT_TRUE(AnyHolds(w, part)) << part << testing::PrintToString(w);
  EXPECT_FALSE(AnyHolds(w, "\"ca ca.crt\""));
  // A remote line parted by tabs is the tunnel's remote.
  v.toData();
  EXPECT_EQ(v.server_ip(), "vpn.example.net");
  EXPECT_EQ(v.server_port(), "1194");
  v.fromData();
  EXPECT_EQ(std::count_if(v.conf()->data().begin(), v.conf()->data().end(),
                          [](const std::string& l) { return l.rfind("remote", 0) == 0; }),
            1);
}

// A bare auth-user-pass asks on the console, which a tunnel started on the device has
// not; a status file of the provider's would be shared by every tunnel imported from it.
TEST(OpenVPN, AnImportReportsAConsolePromptAndNumbersTheStatusFile) {
  test::TestSettings s;
  const std::string d = s.dir("prompt");
  test::WriteBytes(d + "client.ovpn", "client\ndev tun\nremote vpn.example.net 1194\nauth-user-pass\n"
                                      "status /var/log/openvpn-status.log 20\n");
  for (int id : {1, 2}) {
    SCOPED_TRACE(id);
    TLinuxConf_VPN v(id);
    v.ImportConf(d + "client.ovpn", false);
    EXPECT_TRUE(AnyHolds(v.importWarnings(), "line 4: \"auth-user-pass\" asks for a user name and password"))
        << testing::PrintToString(v.importWarnings());
    const std::string own = "status /var/log/openvpn.tun" + std::to_string(id) + ".st 20";
    EXPECT_TRUE(Has(v.conf()->data(), own)) << testing::PrintToString(v.conf()->data());
    v.toData();
    EXPECT_EQ(v.data().status, "/var/log/openvpn.tun" + std::to_string(id) + ".st 20");
  }
}

TEST(OpenVPN, ImportNeverReadsOutsideItsOwnFolder) {
  test::TestSettings s;
  const std::string secretDir = s.dir("secret");
  test::WriteBytes(secretDir + "id_rsa", "PRIVATE\n");
  const std::string d = ProviderFolder(
      s, "hostile",
      "client\ndev tun\nca ../secret/id_rsa\ncert /etc/passwd\nkey keys/link.key\ndh keys/../../secret/id_rsa\n"
      "tls-auth ta.key 1\n");
  fs::create_symlink(secretDir + "id_rsa", d + "keys/link.key");
  TLinuxConf_VPN v(0);
  v.ImportConf(d + "client.ovpn", false);
  for (TLinuxConfFile* f : {v.ca(), v.cert(), v.key()}) EXPECT_TRUE(f->data().empty()) << f->LinuxPath();
  EXPECT_FALSE(AnyHolds(v.conf()->data(), "PRIVATE"));
  EXPECT_FALSE(AnyHolds(v.conf()->data(), "root:"));
  EXPECT_EQ(v.tlskey()->content(), "TA KEY\r\n");
  const Lines& w = v.importWarnings();
  for (const char* named : {"ca ../secret/id_rsa", "key keys/link.key", "dh keys/../../secret/id_rsa"})
    EXPECT_TRUE(Has(w, std::string("WARNING: \"") + named + "\" names a file outside the imported folder; it was "
                                                             "not read"))
        << named << testing::PrintToString(w);
  // An absolute name is looked for inside the folder, as the older platform did; the
  // folder has no such file.
  EXPECT_FALSE(AnyHolds(w, "/etc/passwd\" names a file outside"));
  EXPECT_TRUE(Has(w, "WARNING: \"cert /etc/passwd\": the import holds no such file; the directive was taken out"))
      << testing::PrintToString(w);
  test::WriteBytes(d + "etc/passwd", "INSIDE\n");
  TLinuxConf_VPN again(0);
  again.ImportConf(d + "client.ovpn", false);
  EXPECT_EQ(again.cert()->content(), "INSIDE\r\n");
}

TEST(OpenVPN, DirectivesThatRunProgramsAreKeptAndReported) {
  test::TestSettings s;
  const std::string d = ProviderFolder(s, "scripts",
                                       std::string(kProviderConf) +
                                           "script-security 2\nup /etc/openvpn/up.sh\n  down \"/etc/openvpn/down.sh\"\n"
                                           "plugin /usr/lib/openvpn/plugin.so\n#up /commented.sh\n"
                                           "<ca>\nup inside a block\n</ca>\n");
  TLinuxConf_VPN v(0);
  v.ImportConf(d + "client.ovpn", false);
  const Lines& w = v.importWarnings();
  ASSERT_EQ(w.size(), 4u) << testing::PrintToString(w);
  EXPECT_EQ(w[0], "WARNING: \"client.ovpn\", line 11: \"script-security 2\" lets the tunnel run programs on the device");
  EXPECT_EQ(w[1], "WARNING: \"client.ovpn\", line 12: \"up /etc/openvpn/up.sh\" lets the tunnel run programs on the "
                  "device");
  EXPECT_NE(w[2].find("line 13: \"down \"/etc/openvpn/down.sh\"\""), std::string::npos) << w[2];
  EXPECT_NE(w[3].find("\"plugin /usr/lib/openvpn/plugin.so\""), std::string::npos) << w[3];
  // The lines stay as the provider wrote them.
  for (const char* line : {"script-security 2", "up /etc/openvpn/up.sh", "plugin /usr/lib/openvpn/plugin.so"})
    EXPECT_TRUE(Has(v.conf()->data(), line)) << line;
}

TEST(OpenVPN, DirectivesThatRunProgramsAreReportedHoweverTheyAreWritten) {
  test::TestSettings s;
  const std::string pad(255, 'A');
  struct Case {
    std::string conf;
    std::string line;
  };
  const Case cases[] = {
      // OpenVPN takes a leading "--", blanks of any kind and quoted names.
      {"--up /x.sh\n", "--up /x.sh"},
      {"up\t/x.sh\n", "up\t/x.sh"},
      {"\"up\" /x.sh\n", "\"up\" /x.sh"},
      {"'script-security' 2\n", "'script-security' 2"},
      // Lines that OpenVPN reads outside any inline block: a block ends at the first
      // line that starts with its closing tag, also in the second 255 bytes of a long
      // line, and a block of any name hides its text.
      {"<ca>\nC\n</ca>#\nup /x.sh\n<dh>\n</ca>\n</dh>\n", "up /x.sh"},
      {"<ca>\nC\n" + pad + "</ca>\nup /x.sh\n<dh>\n</ca>\n</dh>\n", "up /x.sh"},
      {"<auth-user-pass>\n<ca>\n</auth-user-pass>\nup /x.sh\n<auth-user-pass>\n</ca>\n</auth-user-pass>\n",
       "up /x.sh"},
      // More that has the device run a program or load code.
      {"iproute /x.sh\n", "iproute /x.sh"},
      {"tls-crypt-v2-verify /x.sh\n", "tls-crypt-v2-verify /x.sh"},
      {"pkcs11-providers /x.so\n", "pkcs11-providers /x.so"},
  };
  int n = 0;
  for (const Case& k : cases) {
    const std::string d = ProviderFolder(s, "written" + std::to_string(++n), k.conf);
    TLinuxConf_VPN v(0);
    v.ImportConf(d + "client.ovpn", false);
    EXPECT_TRUE(AnyHolds(v.importWarnings(), "\"" + k.line + "\" lets the tunnel run programs"))
        << k.conf << testing::PrintToString(v.importWarnings());
  }
  // Not directives: comments, words after the first, the text of a block.
  const std::string d = ProviderFolder(s, "quiet",
                                       "; up /x.sh\n  # up /x.sh\nverb 3 up\n<auth-user-pass>\nup /x.sh\n"
                                       "</auth-user-pass>\n<connection>\nremote a.example\n</connection>\n");
  TLinuxConf_VPN v(0);
  v.ImportConf(d + "client.ovpn", false);
  EXPECT_TRUE(v.importWarnings().empty()) << testing::PrintToString(v.importWarnings());
}

// A file read into an inline block must not end the block and go on as configuration.
TEST(OpenVPN, AFileThatWouldEndItsInlineBlockIsNotRead) {
  test::TestSettings s;
  const std::string d = ProviderFolder(s, "ending", kProviderConf);
  test::WriteBytes(d + "keys/ca.crt", "CA CERT\n</ca>\nscript-security 2\nup /x.sh\n<ca>\nCA CERT\n");
  test::WriteBytes(d + "dh.pem", "DH\n  </dh> x\nup /x.sh\n");
  {
    std::ofstream(d + "client.ovpn", std::ios::app) << "dh dh.pem\n";
  }
  TLinuxConf_VPN v(0);
  v.ImportConf(d + "client.ovpn", true);
  const Lines& w = v.importWarnings();
  EXPECT_TRUE(Has(w, "WARNING: \"ca.crt\" holds \"</ca>\", which would end its inline block; it was not read"))
      << testing::PrintToString(w);
  EXPECT_TRUE(AnyHolds(w, "\"dh.pem\" holds \"</dh>\"")) << testing::PrintToString(w);
  EXPECT_FALSE(AnyHolds(v.conf()->data(), "/x.sh"));
  EXPECT_FALSE(v.isInlined(0));
  EXPECT_EQ(v.displayPath("cert"), "inlined");
  // Kept in a file of its own, the same text cannot reach the configuration.
  TLinuxConf_VPN f(0);
  f.ImportConf(d + "client.ovpn", false);
  EXPECT_NE(f.ca()->content().find("up /x.sh"), std::string::npos);
}

TEST(OpenVPN, ArchivesAreImportedThroughSevenZip) {
  test::TestSettings s;
  const std::string d = ProviderFolder(s, "zipped", kProviderConf);
  ASSERT_TRUE(test::RunIn(d, {"zip", "-qr", "provider.zip", "client.ovpn", "keys", "ta.key"}));
  ASSERT_TRUE(test::RunIn(d, {"tar", "-czf", "provider.tgz", "client.ovpn", "keys", "ta.key"}));
  for (const char* archive : {"provider.zip", "provider.tgz"}) {
    TLinuxConf_VPN v(0);
    // A name that is no configuration goes to the archive import.
    v.ImportConf(d + archive, false);
    EXPECT_TRUE(v.importWarnings().empty()) << testing::PrintToString(v.importWarnings());
    EXPECT_TRUE(v.isValid()) << archive;
    EXPECT_EQ(v.ca()->content(), "CA CERT\r\n") << archive;
    EXPECT_TRUE(s.leftInWorkFolder().empty());
  }

  struct Bad {
    std::string file;
    std::string bytes;
    const char* says;
  };
  const Bad bad[] = {
      {"broken.7z", "7z\xBC\xAF\x27\x1C garbage", "ERROR: Cannot unpack"},
      {"huge.zip", std::string(TLinuxConf_VPN::MaxFileSize + 1, 'z'), "is larger than 100000 bytes"},
      {"empty.tar", std::string(1024, '\0'), "holds no \".conf\" or \".ovpn\" file"},
  };
  for (const Bad& b : bad) {
    test::WriteBytes(d + b.file, b.bytes);
    TLinuxConf_VPN v(0);
    const Lines before = v.conf()->data();
    v.ImportArchive(d + b.file, false);
    ASSERT_EQ(v.importWarnings().size(), 1u) << b.file;
    EXPECT_NE(v.importWarnings()[0].find(b.says), std::string::npos) << v.importWarnings()[0];
    EXPECT_EQ(v.conf()->data(), before) << b.file;
    EXPECT_TRUE(s.leftInWorkFolder().empty());
  }
  TLinuxConf_VPN v(0);
  v.ImportArchive(d + "missing.7z", false);
  ASSERT_EQ(v.importWarnings().size(), 1u);
  EXPECT_NE(v.importWarnings()[0].find("does not exist"), std::string::npos);
}

TEST(OpenVPN, TheLastConfigurationOfAFolderIsImported) {
  test::TestSettings s;
  const std::string d = s.dir("find");
  EXPECT_EQ(TLinuxConf_VPN::FindConfInFolder(d), "");
  test::WriteBytes(d + "a/x.ovpn", "");
  test::WriteBytes(d + "b/y.ovpn", "");
  EXPECT_EQ(TLinuxConf_VPN::FindConfInFolder(d), d + "b/y.ovpn");
  test::WriteBytes(d + "a/z.conf", "");
  EXPECT_EQ(TLinuxConf_VPN::FindConfInFolder(d), d + "a/z.conf");
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Real keys for OpenVPN: a CA, a client certificate signed by it and a static TLS key.
bool MakeKeys(const std::string& d) {
  return test::RunIn(d, {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                         "ca.crt", "-subj", "/CN=test-ca", "-days", "2"}) &&
         test::RunIn(d, {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "client.key", "-out",
                         "client.csr", "-subj", "/CN=test-client"}) &&
         test::RunIn(d, {"openssl", "x509", "-req", "-in", "client.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                         "-CAcreateserial", "-out", "client.crt", "-days", "2"}) &&
         test::RunIn(d, {"openvpn", "--genkey", "secret", "ta.key"});
}

// Why OpenVPN cannot be run in a network namespace of its own here; empty when it can.
std::string OpenVPNUnavailable() {
  if (std::string why = test::NetnsUnavailable(); !why.empty()) return why;
  for (const char* tool : {"openvpn", "openssl", "timeout"})
    if (!test::ToolOnPath(tool) && test::FindTool(tool).empty()) return std::string(tool) + " is not installed";
  return {};
}

// The keys MakeKeys wrote, as inline blocks at the end of the configuration.
void AppendInlineKeys(Lines& conf, const std::string& keys, bool tlsAuth) {
  for (const auto& [tag, file] : {std::pair{"ca", "ca.crt"}, std::pair{"cert", "client.crt"},
                                  std::pair{"key", "client.key"}, std::pair{"tls-auth", "ta.key"}}) {
    if (!tlsAuth && std::string(tag) == "tls-auth") continue;
    conf.push_back(std::string("<") + tag + ">");
    for (const std::string& l : SplitLines(test::ReadFile(keys + file))) conf.push_back(l);
    conf.push_back(std::string("</") + tag + ">");
  }
}

void WriteLines(const std::string& path, const Lines& text) {
  std::string bytes;
  for (const std::string& l : text) bytes += l + "\n";
  test::WriteBytes(path, bytes);
}

// OpenVPN takes the configuration when it gets as far as its link to the server. It runs
// in a network namespace of its own, where nothing it sends leaves the namespace.
void ExpectOpenVPNTakes(const std::string& log, const std::string& what) {
  EXPECT_EQ(log.find("Options error"), std::string::npos) << what << "\n" << log;
  EXPECT_NE(log.find("UDPv4 link remote: [AF_INET]127.0.0.1:1194"), std::string::npos) << what << "\n" << log;
}

TEST(OpenVPN, GeneratedConfigurationsAreTakenByOpenVPN) {
  if (const std::string why = OpenVPNUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestSettings s;
  const std::string keys = s.dir("keys");
  ASSERT_TRUE(MakeKeys(keys));
  const std::string openvpn = test::FindTool("openvpn");

  // A provider's configuration imported with its keys inline: OpenVPN reads the direction
  // of tls-auth and both numbers of inactive as the provider wrote them.
  test::WriteBytes(keys + "provider.ovpn",
                   "client\ndev tun\nproto udp\nremote 127.0.0.1 1194\nnobind\nca ca.crt\ncert client.crt\n"
                   "key client.key\ntls-auth ta.key 1\ninactive 3600 100000000\nremote-cert-tls server\nverb 3\n");
  {
    TLinuxConf_VPN v(0);
    v.ImportConf(keys + "provider.ovpn", true);
    ASSERT_TRUE(v.importWarnings().empty()) << testing::PrintToString(v.importWarnings());
    v.toData();
    v.fromData();
    const std::string tree = s.dir("inline");
    ASSERT_TRUE(v.conf()->SaveAsLinuxFileD(tree));
    const test::TToolRun r = test::RunTool(
        {"timeout", "3", "unshare", "-n", openvpn, "--config", tree + "etc/openvpn/client0.conf", "--verb", "4"}, true);
    ASSERT_TRUE(r.started);
    ExpectOpenVPNTakes(r.output, "inline keys");
    for (const char* read : {"  key_direction = 1", "  inactivity_timeout = 3600", "  inactivity_minimum_bytes = 100000000"})
      EXPECT_NE(r.output.find(read), std::string::npos) << read << "\n" << r.output;
  }

  // The template of tunnel 2 with key files at its standard paths, where the device has them.
  const test::TToolRun probe = test::RunTool({"unshare", "-m", "true"}, true);
  if (!probe.started || probe.exitCode != 0) GTEST_SKIP() << "cannot create a mount namespace here: " << probe.output;
  if (!std::filesystem::is_directory("/etc/openvpn")) GTEST_SKIP() << "no /etc/openvpn to stand in for";
  TLinuxConf_VPN v(2);
  v.toData();
  v.data().remote = "remote 127.0.0.1 1194";
  v.data().ifconfig.clear();
  v.fromData();
  for (const auto& [id, file] : {std::pair{"ca", "ca.crt"}, std::pair{"cert", "client.crt"},
                                 std::pair{"key", "client.key"}, std::pair{"tls-auth", "ta.key"}})
    v.LoadFile(keys + file, id, false);
  v.toData();
  v.data().log = "/var/log/openvpn.tun2.log";
  v.fromData();
  EXPECT_TRUE(v.isValid());
  const std::string tree = s.dir("device");
  for (TLinuxConfFile* f : {v.conf(), v.ca(), v.cert(), v.key(), v.tlskey()}) ASSERT_TRUE(f->SaveAsLinuxFileD(tree));
  std::filesystem::create_directories(tree + "var/log");
  const test::TToolRun r = test::RunTool(
      {"timeout", "3", "unshare", "-m", "-n", "sh", "-c",
       "mount --bind \"$1etc/openvpn\" /etc/openvpn && mount --bind \"$1var/log\" /var/log && "
       "exec \"$2\" --config /etc/openvpn/client2.conf --verb 3",
       "sh", tree, openvpn},
      true);
  ASSERT_TRUE(r.started);
  ExpectOpenVPNTakes(test::ReadFile(tree + "var/log/openvpn.tun2.log") + r.output, "template of tunnel 2");
}

// The settings OpenVPN prints at --verb 4, without times and the configuration's own name.
std::string OpenVPNSettings(const std::string& output) {
  std::string settings;
  for (std::string line : SplitLines(output)) {
    const std::size_t at = line.find(" us=");
    if (at != std::string::npos) line = line.substr(line.find(' ', at + 1) + 1);
    if (line.rfind("  ", 0) != 0 || line.find(" = ") == std::string::npos || line.find("config = ") != std::string::npos)
      continue;
    settings += line + "\n";
  }
  return settings;
}

// A hand-written configuration in the forms OpenVPN allows, loaded into the model and
// written back without an edit: OpenVPN reads the same settings from both.
TEST(OpenVPN, AHandWrittenConfigurationReadsTheSameAfterARoundTrip) {
  if (const std::string why = OpenVPNUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestSettings s;
  const std::string keys = s.dir("keys");
  ASSERT_TRUE(MakeKeys(keys));
  const std::string openvpn = test::FindTool("openvpn");
  Lines conf = {"client",
                "dev tun2",
                "proto udp",
                "remote\t127.0.0.1\t1194",
                "remote tun0.example.net 1195",
                "nobind",
                "inactive 3600 100000000",
                "ping 15",
                "ping-exit 120",
                "tls-timeout 5",
                "fragment 1300 mtu",
                "mssfix",
                "verify-x509-name gw-tun0-server name",
                "remote-cert-tls server",
                "key-direction 1",
                "verb 3"};
  AppendInlineKeys(conf, keys, true);
  TLinuxConf_VPN v(2);
  v.conf()->Setdata(conf);
  v.toData();
  v.fromData();
  EXPECT_EQ(v.tunID(), 2);
  auto settings = [&](const Lines& text, const std::string& name) {
    const std::string path = s.dir(name) + "client2.conf";
    WriteLines(path, text);
    const test::TToolRun r = test::RunTool({"timeout", "3", "unshare", "-n", openvpn, "--config", path, "--verb", "4"}, true);
    EXPECT_EQ(r.output.find("Options error"), std::string::npos) << name << "\n" << r.output;
    return OpenVPNSettings(r.output);
  };
  const std::string before = settings(conf, "before"), after = settings(v.conf()->data(), "after");
  for (const char* read : {"inactivity_minimum_bytes = 100000000", "remote = 'tun0.example.net'", "key_direction = 1",
                           "fragment = 1300", "verify_x509_name = 'gw-tun0-server'"})
    EXPECT_NE(before.find(read), std::string::npos) << read << "\n" << before;
  EXPECT_EQ(after, before) << testing::PrintToString(v.conf()->data());
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Repeated single-valued options (OpenVPN takes the last) and tabs between words, loaded
// into the model and written without an edit: OpenVPN reads the first writing as it read
// the file, and a second reading writes the same text.
TEST(OpenVPN, RepeatedOptionsAndTabsReadAsOpenVPNReadsThem) {
  if (const std::string why = OpenVPNUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::TestSettings s;
  const std::string keys = s.dir("keys");
  ASSERT_TRUE(MakeKeys(keys));
  const std::string openvpn = test::FindTool("openvpn");
  struct Case {
    const char* what;
    Lines lines;
    const char* read;  // a setting OpenVPN reads from the file, or empty where it refuses it
  };
  const Case cases[] = {
      {"later lines win",
       {"inactive 3600 100000000", "inactive 60", "fragment 1300 mtu", "mssfix", "fragment 1200", "ping 15",
        "ping 20", "ping-exit 120", "ping-exit 90", "tls-timeout 5", "tls-timeout 3"},
       "inactivity_timeout = 60"},
      {"a later line switches off",
       {"inactive 3600", "inactive -1", "replay-window 128 30", "replay-window 64 15", "ping 15", "ping 0"},
       "inactivity_timeout = 0"},
      {"tabs part the words",
       {"remote\tvpn2.example.net\t1195\t", "cipher\tAES-256-GCM", "auth\tSHA256", "replay-window\t128 30",
        "inactive\t120"},
       "replay_window = 128"},
      {"refused by OpenVPN", {"fragment 1300", "fragment 0", "inactive 5", "inactive x"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lines conf = {"client", "dev tun2", "proto udp", "remote 127.0.0.1 1194", "nobind", "verb 3"};
    conf.insert(conf.end(), c.lines.begin(), c.lines.end());
    AppendInlineKeys(conf, keys, false);
    TLinuxConf_VPN v(2);
    v.conf()->Setdata(conf);
    v.toData();
    v.fromData();
    const Lines once = v.conf()->data();
    v.toData();
    v.fromData();
    // The lines before the inline blocks are shown; the blocks are compared too.
    auto head = [](const Lines& l) { return Lines(l.begin(), std::find(l.begin(), l.end(), "<ca>")); };
    EXPECT_EQ(head(v.conf()->data()), head(once));
    EXPECT_TRUE(v.conf()->data() == once);
    auto settings = [&](const Lines& text, const std::string& name) {
      const std::string path = s.dir(name) + "client2.conf";
      WriteLines(path, text);
      const test::TToolRun r =
          test::RunTool({"timeout", "1", "unshare", "-n", openvpn, "--config", path, "--verb", "4"}, true);
      const bool refused = r.output.find("Options error") != std::string::npos;
      EXPECT_EQ(refused, !*c.read) << name << "\n" << r.output;
      return refused ? std::string("refused") : OpenVPNSettings(r.output);
    };
    const std::string before = settings(conf, "before"), after = settings(once, "after");
    EXPECT_NE(before.find(c.read), std::string::npos) << c.read << "\n" << before;
    EXPECT_EQ(after, before) << testing::PrintToString(head(once));
  }
}

}  // namespace
}  // namespace gw
