// What the network start scripts take from the IPsec and L2TP models: the routes of the
// connections' remote networks behind each interface and, with racoon, the hooks that set
// and clear the permanent security associations on the WAN interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "linux_test_doc.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

bool Has(const L& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
bool HasPart(const L& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The lines between a script's begin and end markers of a name, both included.
L Section(const TLinuxConfFile* f, const std::string& name) {
  const L& d = f->data();
  auto b = std::find(d.begin(), d.end(), "# " + name + " BEGIN");
  auto e = std::find(b, d.end(), "# " + name + " END");
  return e == d.end() ? L() : L(b, e + 1);
}

// The stop function's lines.
L StopLines(const TLinuxConfFile* f) {
  const L& d = f->data();
  auto b = std::find(d.begin(), d.end(), "stop() {");
  auto e = std::find(b, d.end(), "}");
  return b == d.end() ? L() : L(b + 1, e);
}

TLinuxConf_IPsecSS_Item* AddConnection(TLinuxConf& lc, const std::string& local, const std::string& remotes) {
  TLinuxConf_IPsecSS_Item* c = lc.ipsec()->IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph1RemotePeer = "198.51.100.1";
  c->ph1PreSharedKey = "office key";
  c->ph2SA_net().SetValue(local, remotes);
  c->ph2SP_net().SetValue(local, remotes);
  c->addRouteToSelf = true;
  return c;
}

const char* const kUp = "/etc/racoon/ipsec-ip-up eth0 192.168.0.111";
const char* const kDown = "/etc/racoon/ipsec-ip-down eth0 192.168.0.111";
const char* const kRoute9 = "ip route add to 10.9.0.0/16 via 192.168.0.111 src 192.168.0.111";

TEST(StartScriptsIPsec, RoutesAndRacoonHooksOfThePort) {
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  AddConnection(lc, "eth0", "10.9.0.0/16,10.10.0.0/16");
  lc.network1()->SetwanInterfaces(Lines({"eth0"}));
  lc.fromNetwork1();
  const TLinuxConfFile* s = lc.Getfile_network_eth(0);
  EXPECT_EQ(Section(s, "ETH0"),
            Lines({"# ETH0 BEGIN", "ip address add dev eth0 local 192.168.0.111/24", "ip link set eth0 up", "",
                   "# additional addresses", "", "# VLAN", "", "# Routes", kRoute9,
                   "ip route add to 10.10.0.0/16 via 192.168.0.111 src 192.168.0.111",
                   "# IPsec/L2TP LAC enable on interface, set permanent SA's", kUp, "", "# ETH0 END"}));
  EXPECT_EQ(StopLines(s), Lines({"\techo \"Stopping network...\"",
                                 "# IPsec/L2TP LAC enable on interface, clear permanent SA's", kDown,
                                 "\t/sbin/ip address flush dev eth0", "\t/sbin/ip link set eth0 down"}));
  // Read back, the IPsec lines are no routes of the network model.
  lc.toNetwork1();
  EXPECT_EQ(lc.network1()->routes().Count(), 0);
  EXPECT_EQ(lc.network1()->gwip(), "");
}

TEST(StartScriptsIPsec, WhenTheScriptsCarryRoutesAndHooks) {
  struct Case {
    const char* what;
    const char* setup;
    const char* local;     // the connection's local interface; none: no connection
    bool routeFlag;        // the connection's route flag
    bool l2tpOverIPsec;    // an L2TP tunnel over IPsec
    const char* wan;       // the WAN interface, or none
    const char* route;     // the route line the port's section holds, or none
    bool hooks;
  } cases[] = {
      {"no IPsec: neither", "racoon", nullptr, false, false, "eth0", nullptr, false},
      {"racoon on the WAN port: both", "racoon", "eth0", true, false, "eth0", kRoute9, true},
      {"strongSwan has no racoon hooks", "stroke", "eth0", true, false, "eth0", kRoute9, false},
      {"VICI neither", "vici", "eth0", true, false, "eth0", kRoute9, false},
      {"a port that is no WAN interface has no hooks", "racoon", "eth0", true, false, "ppp0", kRoute9, false},
      {"without the route flag no route", "racoon", "eth0", false, false, "eth0", nullptr, true},
      {"a VLAN's networks route through its port, from the VLAN's address", "stroke", "eth0.5", true, false, "eth0",
       "ip route add to 10.9.0.0/16 via 10.5.0.1 src 10.5.0.1", false},
      {"another port's networks are not this port's", "stroke", "eth1", true, false, "eth0", nullptr, false},
      {"L2TP over IPsec alone sets the hooks", "racoon", nullptr, false, true, "eth0", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProductDoc doc("QBM-C");
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    lc.network1()->eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    lc.ipsec()->SetsetupFormat(c.setup);
    if (c.local) AddConnection(lc, c.local, "10.9.0.0/16")->addRouteToSelf = c.routeFlag;
    if (c.l2tpOverIPsec) {
      auto* t = new TLinuxConf_L2TP_LAC();
      t->SetIfIndex(101);
      t->RemoteIP = "192.0.2.7";
      lc.l2tp()->laclnsListd().AddLACLNSObject("", t);
      lc.l2tp()->Setipsec_enabled(true);
    }
    lc.network1()->SetwanInterfaces(Lines({c.wan}));
    lc.fromNetwork1();
    const TLinuxConfFile* s = lc.Getfile_network_eth(0);
    const L section = Section(s, "ETH0");
    ASSERT_FALSE(section.empty());
    if (c.route)
      EXPECT_TRUE(Has(section, c.route));
    else
      EXPECT_FALSE(HasPart(section, "ip route add to "));
    EXPECT_EQ(Has(section, kUp), c.hooks);
    EXPECT_EQ(Has(StopLines(s), kDown), c.hooks);
  }
}

// A bridge's routes stand in its first member's script, in the bridge's part of it.
TEST(StartScriptsIPsec, BridgeRoutesGoWithItsFirstMember) {
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  TLinuxConf_Network_ethBrX* br = lc.network1()->br().Items(0);
  br->enabled = true;
  br->Setinterfaces(Lines({"eth1", "eth2"}));
  br->SetipAndMask("10.10.0.1/24");
  AddConnection(lc, "br0", "10.70.0.0/16");
  lc.fromNetwork1();
  const std::string route = "ip route add to 10.70.0.0/16 via 10.10.0.1 src 10.10.0.1";
  EXPECT_EQ(Section(lc.Getfile_network_eth(1), "BR0"),
            L({"# BR0 BEGIN", "brctl addif br0 eth1", "", "# VLAN", "", "# Routes", route, "", "# BR0 END"}));
  EXPECT_FALSE(Has(lc.Getfile_network_eth(2)->data(), route));
  EXPECT_FALSE(Has(lc.Getfile_network_eth(0)->data(), route));
}

// A remote network no route command may hold is refused before any network file changes,
// also when the whole Linux side is written.
TEST(StartScriptsIPsec, ARefusedRouteIsReportedAndNothingIsWritten) {
  struct Case {
    const char* remote;
    const char* message;
  } cases[] = {
      {"2001:db8::/32", "IPsec: the remote network \"2001:db8::/32\" behind eth0 is no IPv4 network"},
      {"10.9.0.0/16; reboot", "IPsec: the remote network \"10.9.0.0/16; reboot\" behind eth0 is no IPv4 network"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote);
    test::ProductDoc doc("QBM-C");
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    lc.fromNetwork1();
    const L script = lc.Getfile_network_eth(0)->data();
    const L hostname = lc.network1()->file_hostname->data();
    lc.network1()->Sethostname("renamed");
    AddConnection(lc, "eth0", c.remote);
    try {
      lc.fromNetwork1();
      ADD_FAILURE() << "no error";
    } catch (const EIPsecValueError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_THROW(lc.toFiles(), EIPsecValueError);
    EXPECT_EQ(lc.Getfile_network_eth(0)->data(), script);
    EXPECT_EQ(lc.network1()->file_hostname->data(), hostname);
    for (const std::string& l : lc.Getfile_network_eth(0)->data()) EXPECT_EQ(l.find("reboot"), std::string::npos);
  }
}

// The start script runs the racoon hook with the generated policy script in place (setkey
// only records what it is given), the IPsec routes go into the kernel, and stopping runs
// the other hook.
TEST(StartScriptsIPsec, ScriptsWithRoutesAndHooksRunInANetworkNamespace) {
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(test::ToolOnPath("dash")) << "dash is installed by scripts/deps";
  const test::TToolRun overlay = test::RunTool(
      {"unshare", "-m", "dash", "-ec",
       "d=$(mktemp -d); mkdir $d/u $d/w; mount -t overlay overlay -o lowerdir=/etc,upperdir=$d/u,workdir=$d/w /etc"},
      true);
  if (overlay.exitCode != 0) GTEST_SKIP() << "this kernel cannot mount an overlay file system: " << overlay.output;
  test::ProductDoc doc("QBM-C");
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  AddConnection(lc, "eth0", "10.9.0.0/16");
  lc.network1()->SetwanInterfaces(Lines({"eth0"}));
  lc.toFiles();
  test::TempDir dir;
  TLinuxConf_IPsec_strongSwan& s = *lc.ipsec();
  for (TLinuxConfFile* f : {lc.Getfile_network_eth(0), s.file_ipsec_ipup, s.file_ipsec_ipdown}) {
    ASSERT_TRUE(f->SaveAsLinuxFileD(dir.folder()));
    const test::TToolRun check = test::RunTool({"dash", "-n", dir.path(DevicePathToLocal(f->LinuxPath()))}, true);
    EXPECT_EQ(check.exitCode, 0) << f->LinuxPath() << ": " << check.output;
  }
  // /etc and /usr/sbin get writable layers of their own in the namespace: the policy
  // scripts go where the start script calls them, and a setkey that records its input.
  const std::string root = dir.path("");
  const std::string prelude =
      "mkdir " + root + "/eu " + root + "/ew " + root + "/su " + root + "/sw\n" +
      "mount -t overlay overlay -o lowerdir=/etc,upperdir=" + root + "/eu,workdir=" + root + "/ew /etc\n" +
      "mount -t overlay overlay -o lowerdir=/usr/sbin,upperdir=" + root + "/su,workdir=" + root + "/sw /usr/sbin\n" +
      "mkdir -p /etc/racoon\n" +
      "cp '" + root + "/etc/racoon/ipsec-ip-up' '" + root + "/etc/racoon/ipsec-ip-down' /etc/racoon/\n" +
      "chmod +x /etc/racoon/ipsec-ip-up /etc/racoon/ipsec-ip-down\n" +
      "printf '#!/bin/sh\\ncat >> " + root + "/setkey.log\\n' > /usr/sbin/setkey\n" +
      "chmod +x /usr/sbin/setkey\n";
  const std::string epilogue = "dash -e '" + dir.path("etc/init.d/S40network") + "' stop >/dev/null\n";
  const test::TToolRun r = test::RunScriptsInNamespace(lc, 1, dir, prelude, epilogue);
  ASSERT_EQ(r.exitCode, 0) << r.output << "\n" << lc.Getfile_network_eth(0)->content();
  EXPECT_NE(r.output.find("10.9.0.0/16 via 192.168.0.111 dev eth0 src 192.168.0.111"), std::string::npos) << r.output;
  std::ifstream in(dir.path("setkey.log"));
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("spdadd 192.168.0.0/24 10.9.0.0/16 any -P out ipsec esp/tunnel/192.168.0.111-198.51.100.1/"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("spddelete 192.168.0.0/24 10.9.0.0/16 any -P out"), std::string::npos) << log;
}

// IPsec is in use by the connections the files hold, not by their length: a file of
// comments enables nothing, and what the first writing of the files read gives (hooks in
// the WAN port's script, ipsec.conf's defaults) the second gives again.
TEST(StartScriptsIPsec, InUseByTheConnectionsOfTheFilesRead) {
  const L comments = {"# racoon, not set up yet", "#", "# remote 192.0.2.1 {", "#   exchange_mode main;", "# }",
                      "#", "log info;"};
  const L racoonPeer = {"remote 192.0.2.10 {", "    exchange_mode main;", "    proposal {",
                        "        encryption_algorithm aes 256;", "        hash_algorithm sha1;",
                        "        authentication_method pre_shared_key;", "        dh_group 2;", "    }", "}"};
  const L strokeSetup = {"config setup", "\tcharondebug=\"ike 1\""};
  const L strokeConn = {"config setup", "conn office", "\tright=192.0.2.20", "\tauto=start"};
  const L viciSecrets = {"secrets {", "  ike-office {", "    secret = abc", "  }", "}"};
  const L viciConn = {"connections {", "  office {", "    remote_addrs = 192.0.2.30", "  }", "}"};
  struct Case {
    const char* what;
    const char* setup;
    const char* file;
    L text;
    bool inUse;
  } cases[] = {
      {"racoon.conf of comments", "racoon", "etc\\racoon\\racoon.conf", comments, false},
      {"racoon.conf with a peer", "racoon", "etc\\racoon\\racoon.conf", racoonPeer, true},
      {"ipsec.conf of its setup alone", "stroke", "etc\\ipsec.conf", strokeSetup, false},
      {"ipsec.conf with a connection of its own", "stroke", "etc\\ipsec.conf", strokeConn, true},
      {"swanctl.conf of secrets alone", "vici", "etc\\swanctl\\swanctl.conf", viciSecrets, false},
      {"swanctl.conf with a connection of its own", "vici", "etc\\swanctl\\swanctl.conf", viciConn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProductDoc doc("QBM-C");
    TLinuxConf lc(&doc);
    lc.loadDefaults();
    lc.ipsec()->SetsetupFormat(c.setup);
    bool placed = false;
    for (TLinuxConfFile* f : *lc.ipsec()->LinuxConfFileList())
      if (f->LinuxPath() == c.file) {
        f->Setdata(c.text);
        placed = true;
      }
    ASSERT_TRUE(placed);
    lc.fromFiles();
    EXPECT_EQ(lc.ipsec()->ipsec_enabled(), c.inUse);
    lc.network1()->SetwanInterfaces(Lines({"eth0"}));
    lc.toFiles();
    const L script = lc.Getfile_network_eth(0)->data();
    std::vector<L> once;
    for (const TLinuxConfFile* f : *lc.ipsec()->LinuxConfFileList()) once.push_back(f->data());
    EXPECT_EQ(Has(Section(lc.Getfile_network_eth(0), "ETH0"), kUp), c.inUse && std::string(c.setup) == "racoon");
    lc.fromFiles();
    EXPECT_EQ(lc.ipsec()->ipsec_enabled(), c.inUse);
    lc.network1()->SetwanInterfaces(Lines({"eth0"}));
    lc.toFiles();
    EXPECT_EQ(lc.Getfile_network_eth(0)->data(), script);
    std::vector<L> twice;
    for (const TLinuxConfFile* f : *lc.ipsec()->LinuxConfFileList()) twice.push_back(f->data());
    EXPECT_EQ(twice, once);
  }
}

}  // namespace
}  // namespace gw
