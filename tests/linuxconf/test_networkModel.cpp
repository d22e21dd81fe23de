#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include "linux_test_doc.h"
#include "setup_LinuxConf_NTP.h"

namespace gw {
namespace {

using test::Lines;
using L = std::vector<std::string>;

bool Contains(const L& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(NetworkModel, InterfacesAndScriptsPerProduct) {
  struct Case {
    const char* code;  // nullptr: a document without a product (no port count)
    int eth, br;
  };
  for (const Case& c : {Case{nullptr, 1, 0}, Case{"QBM-C", 1, 0}, Case{"VU6E", 3, 1}, Case{"HLK-GL-S4-O", 6, 3}}) {
    const std::string what = c.code ? c.code : "no product";
    test::ProductDoc doc(c.code);
    TLinuxConf lc(&doc);
    TLinuxConf_Network1& n = *lc.network1();
    ASSERT_EQ(n.eth().Count(), c.eth) << what;
    ASSERT_EQ(n.br().Count(), c.br) << what;
    ASSERT_EQ(n.file_network_eth()->Count(), c.eth) << what;
    for (int i = 0; i < c.eth; ++i) {
      EXPECT_EQ(n.eth().Items(i)->ifname(), "eth" + std::to_string(i)) << what;
      EXPECT_EQ(n.eth().Items(i)->id(), i) << what;
      EXPECT_TRUE(n.eth().Items(i)->enabled) << what;
      const TLinuxConfFile* f = lc.Getfile_network_eth(i);
      EXPECT_EQ(f->LinuxPathN(), i == 0 ? "/etc/init.d/S40network" : "/etc/init.d/network_eth" + std::to_string(i));
      EXPECT_EQ(f->mode(), lcm_SAutomatic);
      EXPECT_GE(lc.LinuxConfFileList()->IndexOf(f), 0) << "scripts are in the aggregate's list too";
    }
    for (int i = 0; i < c.br; ++i) {
      EXPECT_EQ(n.br().Items(i)->ifname(), "br" + std::to_string(i)) << what;
      EXPECT_FALSE(n.br().Items(i)->enabled) << what;
      EXPECT_EQ(n.br().Items(i)->mask, 24) << what;
    }
    EXPECT_EQ(lc.Getfile_network_eth(c.eth), nullptr);
    EXPECT_EQ(n.sshInterface(), Lines({"eth0"}));
    EXPECT_EQ(n.vif().Count(), 0);
    EXPECT_EQ(n.sx().Count(), 0);
  }
  // The third port's script is the common default with its number in every place.
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  const std::string text = lc.Getfile_network_eth(2)->content();
  EXPECT_NE(text.find("ip address add dev eth2 local 192.168.2.111/24"), std::string::npos);
  EXPECT_NE(text.find("# ETH2 BEGIN"), std::string::npos);
  EXPECT_EQ(text.find("[XYZ]"), std::string::npos);
  // The defaults give each port the address of its default script.
  lc.loadDefaults();
  EXPECT_EQ(lc.network1()->eth().Items(2)->ipAndMask(), "192.168.2.111/24");
}

TEST(NetworkModel, ValidInterfaces) {
  test::ProductDoc doc("VU6E");
  TLinuxConf lc(&doc);
  TLinuxConf_Network1& n = *lc.network1();
  TLinuxConf_Network_ethBrX* br = n.br().Items(0);
  n.AddVif();
  auto valid = [&] {
    std::string r;
    for (int i = 0; i < n.ifCount(); ++i) r += n.GetIface(i) ? n.GetIface(i)->ifname() + " " : std::string("- ");
    return r;
  };
  EXPECT_EQ(valid(), "eth0 eth1 eth2 - virtual0 ");  // the bridge is off
  br->enabled = true;
  br->Setinterfaces(Lines({"eth1"}));
  EXPECT_EQ(valid(), "eth0 eth1 eth2 - virtual0 ");  // one member is no bridge
  br->Setinterfaces(Lines({"ETH1", "eth2"}));
  EXPECT_EQ(valid(), "eth0 - - br0 virtual0 ");  // members are matched without regard to case
  EXPECT_TRUE(n.isBridged("eth2"));
  EXPECT_TRUE(n.isBridged());
  EXPECT_EQ(n.isInBridge(n.eth().Items(1)), br);
  EXPECT_EQ(n.isInBridge(n.eth().Items(0)), nullptr);
  n.eth().Items(0)->enabled = false;
  n.vif().Items(0)->enabled = false;
  EXPECT_EQ(valid(), "- - - br0 - ");
  EXPECT_EQ(n.GetIfaceValid(0), br);
  EXPECT_EQ(n.GetIfaceValid(1), nullptr);
  EXPECT_EQ(n.GetIfaceA(0), n.eth().Items(0));
  EXPECT_EQ(n.GetIfaceA(-1), nullptr);
  EXPECT_EQ(n.GetIfaceAN("br0"), br);
  EXPECT_EQ(n.GetIfaceAN("BR0"), nullptr);  // names are exact here
}

// A VU6e device with some addresses, a VLAN and an alias, after the defaults.
struct Net3 : test::LinuxDevice {
  Net3() : LinuxDevice("VU6E") {
    n.eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    n.eth().Items(0)->aip()->Add(1, "10.0.1.1", 24);
    n.eth().Items(1)->ipAddr.clear();
    n.updateLists();
  }
};

TEST(NetworkModel, AddressQueries) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  L names;
  n.getIfnameListA(names);
  EXPECT_EQ(names, Lines({"eth0", "eth0:1", "eth0.5", "eth2"}));  // eth1 has no address
  names.clear();
  n.vlanInterfaceListA(names);
  n.vlanIPListA(names);
  EXPECT_EQ(names, Lines({"eth0.5", "10.5.0.1"}));
  struct Case {
    const char* name;
    const char* ipm;
    const char* network;
  };
  const Case cases[] = {
      {"ETH0", "192.168.0.111/24", "192.168.0.0/24"}, {"eth0.5", "10.5.0.1/24", "10.5.0.0/24"},
      {"eth0:1", "10.0.1.1/24", "10.0.1.0/24"},        {"eth1", "/24", ""},  // no address, no network
      {"10.1.2.3/8", "", "10.0.0.0/8"},                {"10.0.0.0/8", "", "10.0.0.0/8"},
      {"junk", "", ""},                                 {"br0", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(n.getEthIPAndMask(c.name), c.ipm) << c.name;
    EXPECT_EQ(n.getEthNetwork(c.name), c.network) << c.name;
  }
  EXPECT_EQ(n.getIPPArentIF("10.5.0.200"), "eth0.5");
  EXPECT_EQ(n.getIPPArentIF("172.16.0.1"), "");  // eth1 without an address holds no address
  EXPECT_EQ(n.getNetworkIfname("192.168.2.0/24"), "eth2");
  EXPECT_EQ(n.getNetworkIfname("0.0.0.0/0"), "0.0.0.0/0");
  EXPECT_EQ(n.GetIPM("eth0.5"), n.eth().Items(0)->vlan()->Items(0));
  EXPECT_EQ(n.GetIPM("eth0:1"), n.eth().Items(0)->aip()->Items(0));
  EXPECT_EQ(n.GetIPM("eth2"), n.eth().Items(2));
  EXPECT_EQ(n.GetIPM("eth0.9"), nullptr);
  EXPECT_TRUE(n.hasValidIP("eth0", false));
  EXPECT_FALSE(n.hasValidIP("eth1", true));
  EXPECT_TRUE(n.hasValidIP("tun0", true));
  EXPECT_FALSE(n.hasValidIP("tun0", false));
}

TEST(NetworkModel, DnsAndDhcpFile) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  TStrings dns = n.file_dns_conf->data();
  for (const char* r : {"dhcp-range=eth0,192.168.0.50,192.168.0.60,12h", "  dhcp-range=lan,192.168.0.70,192.168.0.80,1h",
                        "dhcp-range=eth1,192.168.1.50,192.168.1.60,12h",
                        "dhcp-range=eth0.5,10.5.0.50,10.5.0.60,255.255.255.0,2h",  // kept with its netmask
                        "dhcp-range=br0,10.9.0.50,10.9.0.60,12h",    // the bridge does not work: dropped, reported
                        // Not an interface's: kept where it stands (dnsmasq takes the first
                        // field for a tag).
                        "dhcp-range=eth7,10.7.0.50,10.7.0.60,12h",
                        // No lease time: still eth2's range (dnsmasq's default lease time).
                        "dhcp-range=eth2,192.168.2.50,192.168.2.60"})
    dns.push_back(r);
  SetKeyLineValue(dns, "dhcp-lease-max", "150");
  SetKeyLineValue(dns, "domain", "plant.example");
  n.file_dns_conf->Setdata(dns);
  n.toData();
  EXPECT_EQ(n.domain(), "plant.example");
  EXPECT_EQ(n.eth0_dhcp_count(), "150");
  EXPECT_EQ(n.problems(), Lines({"WARNING: etc\\dns.conf: \"dhcp-range=br0,10.9.0.50,10.9.0.60,12h\" is for br0, which is "
                                 "disabled or a bridge member; it is dropped when the file is written"}));
  EXPECT_EQ(n.eth().Items(0)->eth_dhcprange,
            Lines({"dhcp-range=eth0,192.168.0.50,192.168.0.60,12h", "dhcp-range=lan,192.168.0.70,192.168.0.80,1h",
                   "dhcp-range=eth0.5,10.5.0.50,10.5.0.60,255.255.255.0,2h"}));
  n.eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);  // reading the scripts dropped the test's VLAN
  n.eth().Items(1)->ipAddr.clear();
  n.fromData();
  const L& out = n.file_dns_conf->data();
  SCOPED_TRACE(n.file_dns_conf->content());
  EXPECT_TRUE(Contains(out, "resolv-file=/etc/ppp/resolv.conf"));
  EXPECT_TRUE(Contains(out, "domain=plant.example"));
  EXPECT_TRUE(Contains(out, "local=/plant.example/"));
  EXPECT_TRUE(Contains(out, "interface=lo,eth0,eth2,eth0.5"));
  EXPECT_TRUE(Contains(out, "listen-address=127.0.0.1,192.168.0.111,192.168.2.111,10.5.0.1"));
  EXPECT_TRUE(Contains(out, "dhcp-lease-max=150"));
  EXPECT_TRUE(Contains(out, "domain-needed"));  // the kind's own lines stay
  L ranges;
  for (const std::string& l : out)
    if (l.starts_with("dhcp-range=")) ranges.push_back(l);
  // eth1 has no address but is a valid port: its range is written.
  EXPECT_EQ(ranges, Lines({"dhcp-range=eth7,10.7.0.50,10.7.0.60,12h", "dhcp-range=eth0,192.168.0.50,192.168.0.60,12h",
                           "dhcp-range=lan,192.168.0.70,192.168.0.80,1h",
                           "dhcp-range=eth0.5,10.5.0.50,10.5.0.60,255.255.255.0,2h",
                           "dhcp-range=eth1,192.168.1.50,192.168.1.60,12h",
                           "dhcp-range=eth2,192.168.2.50,192.168.2.60"}));

  // One name server points dnsmasq at the resolver file; no domain gives "//".
  n.Setnameservers(Lines({"10.0.0.53"}));
  n.Setdomain("");
  n.Seteth0_dhcp_count("");
  // A port in a working bridge loses its ranges on the next write.
  n.br().Items(0)->enabled = true;
  n.br().Items(0)->Setinterfaces(Lines({"eth1", "eth2"}));
  n.fromData();
  const L& out2 = n.file_dns_conf->data();
  EXPECT_TRUE(Contains(out2, "resolv-file=/etc/resolv.conf"));
  EXPECT_FALSE(std::any_of(out2.begin(), out2.end(), [](const std::string& l) { return l.starts_with("domain="); }));
  EXPECT_TRUE(Contains(out2, "local=//"));
  EXPECT_TRUE(Contains(out2, "rebind-domain-ok=//"));
  EXPECT_FALSE(std::any_of(out2.begin(), out2.end(), [](const std::string& l) { return l.starts_with("dhcp-lease-max"); }));
  EXPECT_FALSE(Contains(out2, "dhcp-range=eth1,192.168.1.50,192.168.1.60,12h"));
}

TEST(NetworkModel, GeneratedDnsFilePassesDnsmasqsCheck) {
  const std::string dnsmasq = test::FindTool("dnsmasq");
  ASSERT_FALSE(dnsmasq.empty()) << "dnsmasq (package dnsmasq-base) is installed by scripts/deps";
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.Setdomain("plant.example");
  n.Seteth0_dhcp_count("64");
  n.Setnameservers(Lines({"10.0.0.53", "2001:db8::53"}));
  n.eth().Items(0)->eth_dhcprange = Lines({"dhcp-range=eth0,192.168.0.50,192.168.0.60,12h",
                                           "dhcp-range=eth0.5,10.5.0.50,10.5.0.60,255.255.255.0,2h"});
  n.fromData();
  test::TempDir dir;
  ASSERT_TRUE(n.file_dns_conf->SaveAsLinuxFileD(dir.folder()));
  const test::TToolRun r = test::RunTool({dnsmasq, "--test", "--conf-file=" + dir.path("etc/dns.conf")}, true);
  EXPECT_EQ(r.exitCode, 0) << r.output << n.file_dns_conf->content();
}

// dnsmasq takes blanks and tabs around a key and its "=": such a line is the key's line,
// so a write neither repeats the key (dnsmasq refuses a repeated dhcp-leasefile or
// dhcp-lease-max and serves nothing) nor loses the value.
TEST(NetworkModel, HandWrittenDnsFileIsReadAsDnsmasqReadsIt) {
  const std::string dnsmasq = test::FindTool("dnsmasq");
  ASSERT_FALSE(dnsmasq.empty()) << "dnsmasq (package dnsmasq-base) is installed by scripts/deps";
  struct Case {
    L lines;
    std::string domain, count;
    L ranges;
  };
  const Case cases[] = {
      {Lines({"dhcp-leasefile = /var/log/dhcp.leases", "dhcp-lease-max = 50"}), "", "50", {}},
      {Lines({"  dhcp-lease-max=50", "\tdomain\t=\tplant.example"}), "plant.example", "50", {}},
      {Lines({"domain=plant.example   ", "dhcp-lease-max=50\t"}), "plant.example", "50", {}},
      {Lines({"dhcp-range = eth0,192.168.0.50,192.168.0.60,12h"}), "", "",
       Lines({"dhcp-range=eth0,192.168.0.50,192.168.0.60,12h"})},
  };
  for (const Case& c : cases) {
    Net3 t;
    TLinuxConf_Network1& n = t.n;
    L dns = n.file_dns_conf->data();
    std::erase_if(dns,
                  [](const std::string& l) { return l.starts_with("dhcp-leasefile") || l.starts_with("domain="); });
    dns.insert(dns.end(), c.lines.begin(), c.lines.end());
    n.file_dns_conf->Setdata(dns);
    SCOPED_TRACE(n.file_dns_conf->content());
    n.toData();
    EXPECT_EQ(n.domain(), c.domain);
    EXPECT_EQ(n.eth0_dhcp_count(), c.count);
    EXPECT_EQ(n.eth().Items(0)->eth_dhcprange, c.ranges);
    n.fromData();
    test::TempDir dir;
    ASSERT_TRUE(n.file_dns_conf->SaveAsLinuxFileD(dir.folder()));
    const test::TToolRun r = test::RunTool({dnsmasq, "--test", "--conf-file=" + dir.path("etc/dns.conf")}, true);
    EXPECT_EQ(r.exitCode, 0) << r.output << n.file_dns_conf->content();
    n.toData();
    EXPECT_EQ(n.domain(), c.domain);
    EXPECT_EQ(n.eth0_dhcp_count(), c.count);
  }
}

// What dnsmasq itself reads from a file, started in a private network namespace with the
// device's ports: its DHCP ranges and its local-only domains, as it logs them.
std::vector<std::string> DnsmasqReads(const std::string& output, const std::string& from, const std::string& to) {
  std::vector<std::string> read;
  const std::size_t begin = output.find(from);
  const std::size_t end = output.find(to, begin == std::string::npos ? 0 : begin);
  std::istringstream in(output.substr(begin == std::string::npos ? output.size() : begin,
                                      end == std::string::npos ? std::string::npos : end - begin));
  for (std::string l; std::getline(in, l);)
    if (l.find("IP range") != std::string::npos || l.find("locally-known") != std::string::npos) read.push_back(l);
  std::sort(read.begin(), read.end());
  read.erase(std::unique(read.begin(), read.end()), read.end());
  return read;
}

// A hand-edited dns.conf with ranges in dnsmasq's other forms and a domain with an
// address range: loaded and saved, dnsmasq reads the same ranges and the same local
// domain from the written file as from the hand-edited one.
TEST(NetworkModel, DnsmasqReadsTheSameRangesAndDomainFromTheWrittenFile) {
  const std::string dnsmasq = test::FindTool("dnsmasq");
  ASSERT_FALSE(dnsmasq.empty()) << "dnsmasq (package dnsmasq-base) is installed by scripts/deps";
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  test::ProductDoc doc{"VU6E"};
  TLinuxConf lc{&doc};
  lc.loadDefaults();
  TLinuxConf_Network1& n = *lc.network1();
  n.fromData();
  L edited = n.file_dns_conf->data();
  std::erase_if(edited, [](const std::string& l) { return l.starts_with("domain=") || l.starts_with("local="); });
  for (const char* l : {"domain=example.org,192.168.0.0/24", "local=/example.org/",
                        "dhcp-range=192.168.0.100,192.168.0.200,12h",
                        "dhcp-range=set:office,192.168.1.20,192.168.1.30,255.255.255.0,24h",
                        "dhcp-range=eth2,192.168.2.50,192.168.2.60,12h", "dhcp-range=eth2,192.168.2.70,192.168.2.80"})
    edited.push_back(l);
  n.file_dns_conf->Setdata(edited);
  test::TempDir dir;
  ASSERT_TRUE(n.file_dns_conf->SaveAsLinuxFileD(dir.folder()));
  std::filesystem::rename(dir.path("etc/dns.conf"), dir.path("edited.conf"));
  n.toData();
  EXPECT_EQ(n.domain(), "example.org");
  EXPECT_TRUE(n.problems().empty()) << n.problems()[0];
  n.fromData();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(lc.Getfile_network_eth(i)->SaveAsLinuxFileD(dir.folder()));
  ASSERT_TRUE(n.file_dns_conf->SaveAsLinuxFileD(dir.folder()));
  auto run = [&](const std::string& file) {
    return "timeout 1 " + dnsmasq + " -d --conf-file=" + dir.path(file) + " --pid-file=" + dir.path("pid") +
           " -u root --no-hosts --no-resolv 2>&1 || true\n";
  };
  const test::TToolRun r =
      test::RunScriptsInNamespace(lc, 3, dir, "mount -t tmpfs none /var/log\n",
                                  "echo '== edited'\n" + run("edited.conf") + "echo '== written'\n" + run("etc/dns.conf"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const L before = DnsmasqReads(r.output, "== edited", "== written");
  const L after = DnsmasqReads(r.output, "== written", "\n\n\n");
  EXPECT_EQ(before.size(), 5U) << r.output;
  EXPECT_EQ(after, before) << r.output << "\n" << n.file_dns_conf->content();
}

// dnsmasq runs the program of a dhcp-script line as root: a range value must not bring
// a line of its own into the file.
TEST(NetworkModel, RangeLinesThatWouldAddOptionsAreNotWritten) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.eth().Items(0)->eth_dhcprange = Lines({"dhcp-range=eth0,192.168.0.50,192.168.0.60,12h\ndhcp-script=/tmp/x",
                                           "dhcp-range=eth0,192.168.0.61,192.168.0.62,12h\rdhcp-script=/tmp/x",
                                           "dhcp-script=/tmp/x", "dhcp-range=eth0,192.168.0.70,192.168.0.80,12h"});
  n.fromData();
  const std::string text = n.file_dns_conf->content();
  EXPECT_EQ(text.find("dhcp-script"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\ndhcp-range=eth0,192.168.0.70,192.168.0.80,12h\r\n"), std::string::npos) << text;
}

TEST(NetworkModel, ResolverFile) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.file_resolv_conf->Setdata(Lines({"# nameserver 10.9.9.9 is the backup", "nameserver 10.0.0.1", "",
                                     "nameserver 10.0.0.2 # office", "search plant.example",
                                     "nameserver\t10.0.0.3", "Nameserver 10.0.0.4", "  nameserver   10.0.0.5  "}));
  n.toData();
  // As glibc reads it: "nameserver" at the line's start, then blanks or tabs; the address
  // ends at a blank, "#" or ";".
  EXPECT_EQ(n.nameservers(), Lines({"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
  const TStrings read = n.file_resolv_conf->data();
  n.fromData();
  EXPECT_EQ(n.file_resolv_conf->data(), read);
  // The model's lines go where the first stood; a kept address keeps its line.
  n.Setnameservers(Lines({"10.0.0.3", "10.0.0.9"}));
  n.fromData();
  EXPECT_EQ(n.file_resolv_conf->data(),
            Lines({"# nameserver 10.9.9.9 is the backup", "nameserver\t10.0.0.3", "", "nameserver 10.0.0.9",
                   "search plant.example", "Nameserver 10.0.0.4", "  nameserver   10.0.0.5  "}));
  // A name glibc cannot use is reported, and so is a line only dnsmasq reads.
  n.file_resolv_conf->Setdata(Lines({"nameserver dns.example", "nameserver 10.0.0.1", " nameserver 10.0.0.6"}));
  n.toData();
  EXPECT_EQ(n.nameservers(), Lines({"10.0.0.1"}));
  EXPECT_EQ(n.problems(),
            Lines({"WARNING: etc\\resolv.conf: name server \"dns.example\" is not an IP address; it is dropped",
                   "WARNING: etc\\resolv.conf: \" nameserver 10.0.0.6\" is read by dnsmasq but not by the C library; "
                   "it is kept as it is"}));
}

TEST(NetworkModel, HostsFile) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  ASSERT_EQ(n.hostname(), "gateway");
  n.file_hosts->Setdata(Lines({"127.0.0.1  localhost", "10.0.0.5 printer", "10.0.0.5 PRINTER",
                               "192.168.0.111   gateway", "# plant hosts"}));
  n.toData();
  EXPECT_EQ(n.statichosts(), Lines({"10.0.0.5 printer", "# plant hosts"}));
  n.eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
  n.updateLists();
  n.fromData();
  // The default NTP setup serves the local clock: its line follows localhost.
  ASSERT_TRUE(t.lc.ntp()->server_enabled);
  EXPECT_EQ(n.file_hosts->data(),
            Lines({"10.0.0.5 printer", "# plant hosts", "127.0.0.1 localhost", "127.127.1.0 ntp_local_server",
                   "192.168.0.111 gateway", "192.168.1.111 gateway", "192.168.2.111 gateway", "10.5.0.1 gateway"}));
  EXPECT_EQ(n.statichosts(), n.file_hosts->data());
  // Read back, the generated lines are recognised again; without a host name only
  // localhost is generated.
  n.toData();
  EXPECT_EQ(n.statichosts(), Lines({"10.0.0.5 printer", "# plant hosts"}));
  n.Sethostname("");
  n.fromData();
  EXPECT_EQ(n.file_hosts->data(),
            Lines({"10.0.0.5 printer", "# plant hosts", "127.0.0.1 localhost", "127.127.1.0 ntp_local_server"}));
  EXPECT_TRUE(n.file_hostname->data().empty());
}

// A generated line written by hand with a tab is still recognised, so a changed address
// leaves no line with the old one behind (the resolver would answer with the first).
TEST(NetworkModel, HostsLinesWithTabsAreTheGeneratedOnes) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.file_hosts->Setdata(Lines({"127.0.0.1\tlocalhost", "192.168.0.111\tgateway", "10.0.0.5\tprinter"}));
  n.toData();
  EXPECT_EQ(n.statichosts(), Lines({"10.0.0.5 printer"}));
  n.eth().Items(0)->SetipAndMask("192.168.0.112/24");
  n.fromData();
  const L& out = n.file_hosts->data();
  EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](const std::string& l) { return l.starts_with("192.168.0.111"); }))
      << n.file_hosts->content();
  EXPECT_EQ(std::count(out.begin(), out.end(), "127.0.0.1 localhost"), 1);
  EXPECT_TRUE(Contains(out, "192.168.0.112 gateway"));
}

TEST(NetworkModel, WanInterfaces) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  // The kind's main configuration text makes eth0 the WAN; dropping it leaves none.
  EXPECT_EQ(n.wanInterfaces(), Lines({"eth0"}));
  n.SetwanInterface("");
  EXPECT_EQ(n.wanInterface(), "");
  EXPECT_FALSE(n.WANInterfaceConfigured());
  n.SetwanInterface("-");
  EXPECT_EQ(n.wanInterface(), "-");
  EXPECT_FALSE(n.WANInterfaceConfigured());
  n.SetwanInterface("eth1");
  EXPECT_EQ(n.wanInterfaces(), Lines({"eth1"}));  // "-" went with the old name
  EXPECT_TRUE(n.WANInterfaceConfigured());
  EXPECT_TRUE(n.isWan("ETH1"));
  n.SetwanInterfaces(Lines({"eth2", "ETH0", "eth0"}));
  EXPECT_EQ(n.wanInterfaces(), Lines({"ETH0", "eth2"}));
  EXPECT_EQ(n.wanInterface(), "ETH0");  // the stored name is no longer listed
  n.SetwanInterface("  ");
  EXPECT_EQ(n.wanInterfaces(), Lines({"eth2"}));
  EXPECT_EQ(n.wanInterface(), "eth2");
  EXPECT_THROW(n.SetwanInterface("eth0;reboot"), ENetworkValueError);
  EXPECT_EQ(n.wanInterfaces(), Lines({"eth2"}));
}

TEST(NetworkModel, SettersRefuseWhatWouldChangeTheFiles) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.Setgwip("10.0.0.254");
  TNameValueStrings good;
  good.SetValues("192.168.0.254", "10.10.0.0/16,10.20.0.1/32");
  n.Setroutes(good);
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  auto nv = [](const char* name, const char* value) {
    TNameValueStrings l;
    l.SetValues(name, value);
    return l;
  };
  const Case cases[] = {
      {"host name", [&] { n.Sethostname("gw one"); }},
      {"host name", [&] { n.Sethostname("gw\n10.0.0.1 evil"); }},
      {"domain", [&] { n.Setdomain("a/b"); }},
      {"domain", [&] { n.Setdomain("a,b"); }},
      {"gateway", [&] { n.Setgwip("10.0.0.1 dev eth0"); }},
      {"gateway", [&] { n.Setgwip("$(reboot)"); }},
      {"gateway", [&] { n.Setgwip("10.0.0.258"); }},  // no address, and no interface name either
      {"lease limit", [&] { n.Seteth0_dhcp_count("10;"); }},
      {"name server", [&] { n.Setnameservers(Lines({"8.8.8.8\nnameserver 1.1.1.1"})); }},
      {"name server", [&] { n.Setnameservers(Lines({"dns.example"})); }},
      {"hosts", [&] { n.Setstatichosts(Lines({"10.0.0.1 a\n10.0.0.2 b"})); }},
      {"ssh", [&] { n.SetsshInterface(Lines({"eth0,eth1"})); }},
      {"ssh managers", [&] { n.SetsshManagerNetIP_NVPL(nv("eth0", "10.0.0.0/8,any")); }},
      {"routes", [&] { n.Setroutes(nv("10.0.0.254", "10.10.0.1/16")); }},  // not a network address
      {"routes", [&] { n.Setroutes(nv("router", "10.10.0.0/16")); }},
      {"routes", [&] { n.Setroutes(nv("10.99.0.2", "10.200.0.0/16")); }},  // in no network of the scripts
      {"host name", [&] { n.Sethostname(std::string(32, 'h') + "." + std::string(32, 'h')); }},  // 65 bytes
      {"gateways", [&] { n.Setgateways(nv("eth0", "10.0.0.0/24")); }},
      {"nat", [&] { n.Setnat1to1(nv("192.168.0.10", "203.0.113.5 dev eth9")); }},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(c.set(), ENetworkValueError) << c.what;
  }
  EXPECT_EQ(n.hostname(), "gateway");
  EXPECT_EQ(n.gwip(), "10.0.0.254");
  EXPECT_EQ(n.routes(), good);
  EXPECT_TRUE(n.nameservers().empty());
  // What the device accepts is taken.
  n.Setgwip("ppp0");
  n.Setnameservers(Lines({"10.0.0.1", "2001:db8::1", "fe80::1%eth0"}));
  n.Sethostname("GW-Plant-7");
  n.Setnat1to1(nv("192.168.0.0/24", "203.0.113.0/24"));
  EXPECT_EQ(n.gwip(), "ppp0");
}

TEST(NetworkModel, ManagementInterfacesAreWhatTheInterfaceListsOffer) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  // Every name the lists offer, whatever model it comes from.
  const TStrings offered{"eth0",        "eth0:1",          "eth0.100",         "any",
                      "WAN",         "ppp0",            "pppX(alice)",      "pppX(j.doe-2)",
                      "wg+office",   "ipsec0:eth0",     "ipsec12:eth0.100", "ipsec3:10.1.0.0/24",
                      "ipsec4:fd00::/64"};
  for (const std::string& name : offered) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(n.SetsshInterface(TStrings{name}));
    EXPECT_EQ(n.sshInterface(), TStrings{name});
    TNameValueStrings managers;
    managers.SetValues(name, "10.0.0.0/8");
    EXPECT_NO_THROW(n.SetsshManagerNetIP_NVPL(managers));
  }
  // Still refused: what would change a line of a script or of the main configuration text.
  const TStrings refused{"pppX(al ice)", "pppX(a;reboot)", "pppX($(id))", "pppX(a\nb)", "pppX()",   "pppX(a,b)",
                      "pppX(a)b",     "ipsec0:a b",     "ipsec0:$x",   "ipsec0:10.1.0.0/24;x",
                      "wg=1",         "eth0 eth1",      "-eth0",       "pppX(a\"b)", "pppX(a=b)"};
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    EXPECT_THROW(n.SetsshInterface(TStrings{name}), ENetworkValueError);
    TNameValueStrings managers;
    managers.SetValues(name, "10.0.0.0/8");
    EXPECT_THROW(n.SetsshManagerNetIP_NVPL(managers), ENetworkValueError);
  }
  EXPECT_EQ(n.sshInterface(), TStrings{offered.back()});
}

TEST(NetworkModel, ValuesTheFilesHoldAreCheckedWhenRead) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  n.file_hostname->Setcontent("gw one\r\n");
  TStrings dns = n.file_dns_conf->data();
  SetKeyLineValue(dns, "domain", "a/b");
  SetKeyLineValue(dns, "dhcp-lease-max", "lots");
  n.file_dns_conf->Setdata(dns);
  n.toData();
  EXPECT_EQ(n.hostname(), "");
  EXPECT_EQ(n.domain(), "");
  EXPECT_EQ(n.eth0_dhcp_count(), "");
  EXPECT_EQ(n.problems(), Lines({"WARNING: etc\\hostname: host name \"gw one\" is not valid; it is left empty",
                                 "WARNING: etc\\dns.conf: domain \"a/b\" is not valid; it is left empty",
                                 "WARNING: etc\\dns.conf: dhcp-lease-max \"lots\" is not a number; it is left empty"}));
  n.toData();
  EXPECT_EQ(n.problems().size(), 3U);  // each read starts afresh
}

TEST(NetworkModel, SerialInterfacesTakeTheDefaultRouteOfTheirPeer) {
  Net3 t;
  TLinuxConf_Network1& n = t.n;
  TLinuxConf_SerialIF_data* a = n.AddSX();
  TLinuxConf_SerialIF_data* b = n.AddSX();
  TLinuxConf_SerialIF_data* c = n.AddSX();
  EXPECT_EQ(b->id(), 1);
  a->Setremote_ip("10.60.0.2");
  b->Setremote_ip("10.61.0.2");
  n.Setgwip("10.60.0.2");
  n.fromData();
  EXPECT_EQ(KeyLineValue(a->conf()->data(), "DEFAULT_ROUTE"), "\"yes\"");
  EXPECT_EQ(KeyLineValue(b->conf()->data(), "DEFAULT_ROUTE"), "\"no\"");
  // No peer address is no default route, also when there is no gateway either.
  n.Setgwip("");
  n.fromData();
  EXPECT_EQ(KeyLineValue(c->conf()->data(), "DEFAULT_ROUTE"), "\"no\"");
}

// A long list (such as thousands of routes) finds names as a short one does.
TEST(NetworkModel, LongNameValueListsFindNamesAsShortOnes) {
  for (int n : {4, 40}) {
    TNameValueStrings l;
    for (int i = 0; i < n; ++i) l.SetValues("GW" + std::to_string(i), "v" + std::to_string(i));
    l.Add("gw1", "second");  // a repeated name: the first one answers
    EXPECT_EQ(l.Values("gw1"), "v1") << n;
    EXPECT_EQ(l.IndexOfName("Gw3"), 3) << n;
    l.SetValues("gw2", "");  // removed: the names behind it move up
    EXPECT_EQ(l.IndexOfName("GW2"), -1) << n;
    EXPECT_EQ(l.IndexOfName("gw3"), 2) << n;
    l.Delete(0);
    EXPECT_EQ(l.IndexOfName("gw1"), 0) << n;
    l.SetValues("gw3", "changed");  // keeps its place
    EXPECT_EQ(l.IndexOfName("gw3"), 1) << n;
    EXPECT_EQ(l.ValueFromIndex(1), "changed") << n;
    l.SetValues("new", "x");
    EXPECT_EQ(l.IndexOfName("NEW"), l.Count() - 1) << n;
    l.AppendToValue(l.IndexOfName("new"), "y");
    EXPECT_EQ(l.Values("new"), "x,y") << n;
    TNameValueStrings copy = l;
    EXPECT_EQ(copy, l) << n;
    EXPECT_EQ(copy.Values("gw1"), "v1") << n;
    l.Clear();
    EXPECT_EQ(l.IndexOfName("gw1"), -1) << n;
  }
}

}  // namespace
}  // namespace gw
