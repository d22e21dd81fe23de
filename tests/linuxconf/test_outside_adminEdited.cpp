// Tried from outside: device files as an administrator edits them, loaded and saved with
// no edit, and read by the program that reads them on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "archive_fixture.h"
#include "gw_test_support.h"
#include "gw_text.h"
#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_ptp4l.h"

namespace gw {
namespace {

using test::Lines;

bool Has(const TStrings& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What ptp4l takes for an option from an instance file ("config item SECTION.KEY is VALUE"
// at log level 7; "(null)" is the global section), or "refused" when it refuses the file.
// Port eth0 stands as lo.
std::string Ptp4lItem(const std::string& ptp4l, const TStrings& lines, const std::string& key) {
  test::TempDir dir;
  std::string text;
  for (const std::string& l : lines) text += (l == "[eth0]" ? "[lo]" : l) + "\n";
  dir.write("p.cfg", text);
  const test::TToolRun r =
      test::RunTool({"unshare", "-n", "timeout", "1", ptp4l, "-f", dir.path("p.cfg"), "-m", "-l", "7"}, true);
  if (r.output.find("failed to parse configuration file") != std::string::npos) return "refused";
  const std::string item = "config item " + key + " is ";
  const std::size_t at = r.output.find(item);
  if (at == std::string::npos) return "not printed";
  const std::size_t from = at + item.size();
  return r.output.substr(from, r.output.find('\n', from) - from);
}

// ptp4l reads section heads without regard to letter case: "[Global]" is the global
// section, not a port. Load and save keep what ptp4l takes from it and list no port "Global".
TEST(AdminEditedOutside, PTPGlobalSectionInAnotherCase) {
  const std::string ptp4l = test::FindTool("ptp4l");
  ASSERT_FALSE(ptp4l.empty()) << "ptp4l (linuxptp) is not installed";
  const TStrings file = {"[Global]", "time_stamping software", "slaveOnly\t\t1", "domainNumber\t24",
                         "delay_mechanism P2P", "", "[eth0]"};
  TLinuxConf_PTP p;
  p.file()->Setdata(file);
  p.toData();
  EXPECT_EQ(p.ptp4l().eth(), "eth0");
  EXPECT_EQ(p.ptp4l().domainNr(), "24");
  EXPECT_EQ(p.ptp4l().role(), "Slave");
  p.fromData();
  for (const char* key : {"(null).slaveOnly", "(null).domainNumber", "lo.delay_mechanism"}) {
    const std::string before = Ptp4lItem(ptp4l, file, key);
    ASSERT_TRUE(before != "refused" && before != "not printed") << key;
    EXPECT_EQ(Ptp4lItem(ptp4l, p.file()->data(), key), before) << key << "\n" << p.file()->content();
  }
}

// Keys an OpenVPN client reads: a CA, a client certificate and its key, a static key.
bool MakeOpenVPNKeys(const std::string& d) {
  return test::RunIn(d, {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                         "ca.crt", "-subj", "/CN=ca", "-days", "2"}) &&
         test::RunIn(d, {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "client.key", "-out",
                         "client.crt", "-subj", "/CN=client", "-days", "2"}) &&
         test::RunIn(d, {"openvpn", "--genkey", "secret", "ta.key"});
}

// The key file settings OpenVPN prints at --verb 4 for a configuration.
std::string OpenVPNKeySettings(const std::string& openvpn, const std::string& path) {
  const test::TToolRun r = test::RunTool({"timeout", "3", "unshare", "-n", openvpn, "--config", path, "--verb", "4"}, true);
  std::string settings;
  for (const std::string& line : SplitLines(r.output)) {
    if (line.find("Options error") != std::string::npos) settings += line + "\n";
    for (const char* key : {"tls_auth_file = ", "tls_crypt_file = ", "key_direction = "})
      if (const std::size_t at = line.find(key); at != std::string::npos) settings += line.substr(at) + "\n";
  }
  return settings;
}

// A tunnel whose static key lies elsewhere on the device ("tls-auth" or "tls-crypt" with
// a path of the administrator's): load and save with no edit leave the line, and OpenVPN
// reads the same key settings from both files.
TEST(AdminEditedOutside, OpenVPNStaticKeyAtAnotherPathStays) {
  const std::string openvpn = test::FindTool("openvpn");
  ASSERT_FALSE(openvpn.empty()) << "openvpn is not installed";
  test::TempDir dir;
  const std::string keys = dir.path("keys") + "/";
  std::filesystem::create_directories(keys);
  ASSERT_TRUE(MakeOpenVPNKeys(keys));
  for (const std::string& line : {"tls-auth " + keys + "ta.key 1", "tls-crypt " + keys + "ta.key"}) {
    SCOPED_TRACE(line);
    const TStrings conf = {"client", "dev tun0", "proto udp", "remote 127.0.0.1 1194", "nobind",
                           "ca " + keys + "ca.crt", "cert " + keys + "client.crt", "key " + keys + "client.key",
                           line, "verb 3"};
    TLinuxConf_VPN v(0);
    v.conf()->Setdata(conf);
    v.toData();
    v.fromData();
    EXPECT_TRUE(Has(v.conf()->data(), line)) << testing::PrintToString(v.conf()->data());
    auto write = [&](const TStrings& lines, const std::string& name) {
      std::string text;
      for (const std::string& l : lines) text += l + "\n";
      dir.write(name, text);
      return dir.path(name);
    };
    const std::string before = OpenVPNKeySettings(openvpn, write(conf, "before.conf"));
    EXPECT_NE(before.find(keys + "ta.key"), std::string::npos) << before;
    EXPECT_EQ(OpenVPNKeySettings(openvpn, write(v.conf()->data(), "after.conf")), before);
  }
}

struct KindDoc : TLinuxConfDocument {
  TForm_SetupVer GetgwVersion2() const override { return svQBM; }
};

// dnsmasq drops the double quotes around a value: a quoted domain or lease limit is the
// same value as the bare one. Load and save keep it, with no warning.
TEST(AdminEditedOutside, DnsmasqQuotedValuesAreTheirValues) {
  const std::string dnsmasq = test::FindTool("dnsmasq");
  ASSERT_FALSE(dnsmasq.empty()) << "dnsmasq is not installed";
  struct Case {
    const char* line;
    const char* key;    // the line written back starts with it
    const char* value;  // and holds this value, quoted or not
  };
  const Case cases[] = {
      {"domain=\"office.example\"", "domain=", "office.example"},
      {"dhcp-lease-max=\"150\"", "dhcp-lease-max=", "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    KindDoc doc;
    TLinuxConf lc{&doc};
    lc.loadDefaults();
    TLinuxConfFile* f = lc.network1()->file_dns_conf;
    TStrings lines = f->data();
    std::erase_if(lines, [&](const std::string& l) { return l.starts_with(c.key); });
    lines.push_back(c.line);
    f->Setdata(lines);
    {
      // dnsmasq takes the file as written.
      test::TempDir dir;
      ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
      const test::TToolRun r =
          test::RunTool({dnsmasq, "--test", "-C", dir.path(DevicePathToLocal(f->LinuxPath()))}, true);
      ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    lc.fromFiles();
    EXPECT_EQ(lc.problems(), TStrings{});
    lc.toFiles();
    const bool kept = std::any_of(f->data().begin(), f->data().end(), [&](const std::string& l) {
      return l == std::string(c.key) + c.value || l == std::string(c.key) + "\"" + c.value + "\"";
    });
    EXPECT_TRUE(kept) << f->content();
  }
}

// The commands dash runs for "S40network start", with ip replaced by one that prints them.
std::string StartCommands(const TStrings& script) {
  test::TempDir dir;
  std::string text;
  for (const std::string& l : script) text += l + "\n";
  dir.write("S40network", text);
  dir.write("bin/ip", "#!/bin/sh\necho \"ip $*\"\n");
  std::filesystem::permissions(dir.path("bin/ip"), std::filesystem::perms::owner_all);
  const test::TToolRun r = test::RunTool(
      {"unshare", "-n", "env", "PATH=" + dir.path("bin") + ":/usr/sbin:/usr/bin:/sbin:/bin", "dash",
       dir.path("S40network"), "start"},
      true);
  return r.output;
}

// A line of the network start script where the shell never runs it at start (after the
// script's exit, in stop()) or a route an administrator commented out: load and save with
// no edit leave what dash runs at start as it was, and the commented line is kept or named.
TEST(AdminEditedOutside, NetworkScriptLinesOutsideTheStartBlock) {
  ASSERT_FALSE(test::FindTool("dash").empty()) << "dash is not installed";
  struct Case {
    const char* after;  // the line the new lines follow
    TStrings lines;
  };
  const Case cases[] = {
      {"exit $?", {"ip route add 10.66.0.0/16 via 192.168.0.254"}},
      {"#STOPCONFIG", {"ip route add 10.99.0.0/16 via 192.168.0.253"}},
      {"ip link set eth0 up", {"#ip route add 10.88.0.0/16 via 192.168.0.254"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    KindDoc doc;
    TLinuxConf lc{&doc};
    lc.loadDefaults();
    TLinuxConfFile* f = lc.Getfile_network_eth(0);
    TStrings lines = f->data();
    const auto at = std::find(lines.begin(), lines.end(), c.after);
    ASSERT_NE(at, lines.end()) << f->content();
    lines.insert(at + 1, c.lines.begin(), c.lines.end());
    f->Setdata(lines);
    const std::string before = StartCommands(lines);
    ASSERT_NE(before.find("ip link set eth0 up"), std::string::npos) << before;
    lc.fromFiles();
    lc.toFiles();
    EXPECT_EQ(StartCommands(f->data()), before) << f->content();
    const bool named = std::any_of(lc.problems().begin(), lc.problems().end(),
                                   [&](const std::string& p) { return p.find(c.lines[0]) != std::string::npos; });
    EXPECT_TRUE(named || Has(f->data(), c.lines[0])) << f->content();
  }
}

// A settings file the init scripts source, in forms that set or clear a key for good:
// the value read is the one dash holds after sourcing the file.
TEST(AdminEditedOutside, ShellValuesReadAsDashEndsWithThem) {
  ASSERT_FALSE(test::FindTool("dash").empty()) << "dash is not installed";
  const TStrings cases[] = {
      {"SYSLOGD_REMOTE=yes", "readonly SYSLOGD_REMOTE_SERVER=10.0.0.5"},
      {"SYSLOGD_REMOTE_SERVER=10.0.0.5", "{ SYSLOGD_REMOTE_SERVER=10.0.0.6; }"},
      {"SYSLOGD_REMOTE_SERVER=10.0.0.5", "unset SYSLOGD_REMOTE_SERVER"},
      {"SYSLOGD_REMOTE_SERVER=10.0.0.5", "return 0", "SYSLOGD_REMOTE_SERVER=10.0.0.6"},
  };
  for (const TStrings& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c));
    test::TempDir dir;
    std::string text;
    for (const std::string& l : c) text += l + "\n";
    dir.write("syslogd", text);
    const test::TToolRun r = test::RunTool(
        {"dash", "-c", ". \"$1\"; printf '%s' \"$SYSLOGD_REMOTE_SERVER\"", "sh", dir.path("syslogd")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ShellKeyValue(c, "SYSLOGD_REMOTE_SERVER"), r.output);
  }
}

// ptp4l ignores comments; an administrator's comment lines are kept all the same, also
// when the same text stands twice in a section.
TEST(AdminEditedOutside, PTPRepeatedCommentLinesStay) {
  TLinuxConf_PTP p;
  p.file()->Setdata({"[global]", "# ---- bay 4 ----", "slaveOnly 1", "# ---- bay 4 ----", "domainNumber 3", "", "[eth0]"});
  p.toData();
  p.fromData();
  EXPECT_EQ(std::count(p.file()->data().begin(), p.file()->data().end(), "# ---- bay 4 ----"), 2)
      << p.file()->content();
}

// pppd reads a secret in quotes of either kind or with its blank behind a backslash (its
// getword): the line holds a dial-in user with a fixed address, who is listed, and whose
// route in the up script survives a load and a save with no edit.
TEST(AdminEditedOutside, L2TPUserWithASecretInAnotherQuotingStaysAUser) {
  for (const char* line : {"alice * 'a pw' 10.8.0.5", "alice * a\\ pw 10.8.0.5"}) {
    SCOPED_TRACE(line);
    TLinuxConf_L2TP m;
    m.file_xl2tpd_conf->Setdata({"[global]", "[lns default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20"});
    m.file_chap_secrets->Setdata({line});
    m.file_l2tp_ipup->Setdata({"if [ \"$5\" = \"10.8.0.5\" ]; then", "    /sbin/ip route add 192.168.5.0/24 via $5", "fi"});
    m.toData();
    TStrings ifs;
    m.GetIfListA(ifs);
    EXPECT_EQ(ifs, Lines({"pppX(alice)"}));
    m.fromData();
    EXPECT_TRUE(Has(m.file_l2tp_ipup->data(), "    /sbin/ip route add 192.168.5.0/24 via $5")) << m.file_l2tp_ipup->content();
  }
}

// ptp4l reads numbers as strtol with base 0 does ("024" is octal 20) and refuses a value
// with anything after the number: load and save with no edit leave the domain ptp4l
// takes, or the refusal, as it was.
TEST(AdminEditedOutside, PTPDomainNumberReadAsPtp4lReadsIt) {
  const std::string ptp4l = test::FindTool("ptp4l");
  ASSERT_FALSE(ptp4l.empty()) << "ptp4l (linuxptp) is not installed";
  for (const char* value : {"024", "5 # site", "5.0"}) {
    SCOPED_TRACE(value);
    const TStrings file = {"[global]", "time_stamping software", std::string("domainNumber ") + value, "", "[eth0]"};
    const std::string before = Ptp4lItem(ptp4l, file, "(null).domainNumber");
    ASSERT_TRUE(before == "20" || before == "refused") << before;
    TLinuxConf_PTP p;
    p.file()->Setdata(file);
    p.toData();
    p.fromData();
    EXPECT_EQ(Ptp4lItem(ptp4l, p.file()->data(), "(null).domainNumber"), before) << p.file()->content();
  }
}

// A client tunnel on a TAP device or on a device of its own name ("dev-type tun" with
// "dev site"): OpenVPN takes the file; load and save with no edit keep the tunnel in the
// configuration or say why it is left out.
TEST(AdminEditedOutside, OpenVPNTunnelOnAnotherDeviceIsKeptOrReported) {
  const std::string openvpn = test::FindTool("openvpn");
  ASSERT_FALSE(openvpn.empty()) << "openvpn is not installed";
  test::TempDir dir;
  const std::string keys = dir.path("keys") + "/";
  std::filesystem::create_directories(keys);
  ASSERT_TRUE(MakeOpenVPNKeys(keys));
  const TStrings devices[] = {{"dev tap0"}, {"dev-type tun", "dev site"}};
  for (const TStrings& dev : devices) {
    SCOPED_TRACE(dev.back());
    auto conf = [&](const std::string& folder) {
      TStrings lines = {"client", "proto udp", "remote 127.0.0.1 1194", "nobind", "ca " + folder + "ca.crt",
                        "cert " + folder + "client.crt", "key " + folder + "client.key", "verb 3"};
      lines.insert(lines.begin() + 1, dev.begin(), dev.end());
      return lines;
    };
    std::string text;
    for (const std::string& l : conf(keys)) text += l + "\n";
    dir.write("client1.conf", text);
    const test::TToolRun r =
        test::RunTool({"timeout", "2", "unshare", "-n", openvpn, "--config", dir.path("client1.conf")}, true);
    ASSERT_EQ(r.output.find("Options error"), std::string::npos) << r.output;

    test::LinuxDevice d("QBM");
    d.lc.ClearVPN();
    TLinuxConf_VPN* v = d.lc.AddVPN(1);
    v->conf()->Setdata(conf("/etc/openvpn/tun1/"));
    v->ca()->Setcontent(test::ReadFile(keys + "ca.crt"));
    v->cert()->Setcontent(test::ReadFile(keys + "client.crt"));
    v->key()->Setcontent(test::ReadFile(keys + "client.key"));
    d.lc.fromFiles();
    d.lc.toFiles();
    const bool kept = d.lc.VPNList().GetByIfName("tun1") != nullptr;
    const bool named = std::any_of(d.lc.problems().begin(), d.lc.problems().end(),
                                   [](const std::string& p) { return p.find("client1.conf") != std::string::npos; });
    EXPECT_TRUE(kept || named) << testing::PrintToString(d.lc.problems());
  }
}

// A route of the start block with a comment after it: the warning that names it says what
// the save does with it. It is written back (without the comment), so a warning must not
// say that it is not.
TEST(AdminEditedOutside, NetworkScriptRouteWithACommentIsNotSaidToBeDropped) {
  KindDoc doc;
  TLinuxConf lc{&doc};
  lc.loadDefaults();
  TLinuxConfFile* f = lc.Getfile_network_eth(0);
  TStrings lines = f->data();
  const auto at = std::find(lines.begin(), lines.end(), "ip link set eth0 up");
  ASSERT_NE(at, lines.end()) << f->content();
  lines.insert(at + 1, "ip route add 10.77.0.0/16 via 192.168.0.254 # site B");
  f->Setdata(lines);
  lc.fromFiles();
  lc.toFiles();
  const bool written = Has(f->data(), "ip route add 10.77.0.0/16 via 192.168.0.254");
  for (const std::string& p : lc.problems())
    if (p.find("10.77.0.0/16") != std::string::npos) {
      EXPECT_FALSE(written && p.find("not written back") != std::string::npos) << p << "\n" << f->content();
    }
}

// A SIM PIN is a secret (its files are saved for their owner only): a PIN the load leaves
// out is named by what it is, never shown in the warning, as a refused community is not.
TEST(AdminEditedOutside, ARefusedSIMPINIsNotShownInTheWarning) {
  struct Case {
    const char* line;
    const char* pin;
  };
  const Case cases[] = {{"PIN=12345678901", "12345678901"}, {"PIN=\"98 76\"", "98 76"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::LinuxDevice d("QBM");
    d.lc.file_sim1_conf->Setdata({"APN=m2m", c.line});
    d.lc.fromFiles();
    ASSERT_FALSE(d.lc.problems().empty());
    for (const std::string& p : d.lc.problems()) EXPECT_EQ(p.find(c.pin), std::string::npos) << p;
  }
}

}  // namespace
}  // namespace gw
