// Faults found by trying the network and service files from outside; each test shows
// one and stays disabled until it is mended.
#include <gtest/gtest.h>

#include <algorithm>

#include "linux_test_doc.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_SNMP.h"
#include "setup_ptp4l.h"

namespace gw {
namespace {

using test::Lines;

struct Dev : test::LinuxDevice {
  Dev() : LinuxDevice("VU6E") {}
};

bool Holds(const TLinuxConfFile* f, const std::string& line) {
  return std::find(f->data().begin(), f->data().end(), line) != f->data().end();
}

bool Reported(const TStrings& problems, const std::string& text) {
  return std::any_of(problems.begin(), problems.end(),
                     [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

// Route lines the shell runs at boot, typed into the first port's script: after a load
// and a save each is still there or named in a warning. All of them vanish silently.
TEST(OutsideV5, HandWrittenRouteLinesAreKeptOrReported) {
  const char* const lines[] = {
      "ip route add 10.66.0.0/16 via 192.168.0.254 table 5",     // policy routing
      "ip route add 10.67.0.0/16 dev eth0",                      // no gateway
      "ip route replace 10.68.0.0/16 via 192.168.0.254",         // replace
      "ip route add 10.69.0.5 via 192.168.0.254",                // host route without /32
      "ip route add blackhole 10.70.0.0/16",                     // a route type
      "ip route add 10.71.0.0/16 via 192.168.0.254 metric 5",    // the metric goes
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Dev d;
    d.n.fromData();
    TLinuxConfFile* s = d.lc.Getfile_network_eth(0);
    TStrings edited = s->data();
    auto end = std::find(edited.begin(), edited.end(), "# ETH0 END");
    ASSERT_NE(end, edited.end());
    edited.insert(end, line);
    s->Setdata(edited);
    d.n.toData();
    const TStrings problems = d.n.problems();
    d.n.fromData();
    EXPECT_TRUE(Holds(s, line) || Reported(problems, line)) << s->content();
  }
}

// The bridge's own STP line edited by hand while its VLAN bridge keeps the old value:
// the kernel runs br0 with 4096, the model reads (and writes back) 65535, no warning.
TEST(OutsideV5, ABridgesOwnStpLineIsNotOverriddenByItsVlanBridge) {
  Dev d;
  auto* br = d.n.br().Items(0);
  br->enabled = true;
  br->Setinterfaces(Lines({"eth1", "eth2"}));
  br->SetipAndMask("10.10.0.1/24");
  br->stp.enabled = true;
  br->stp.Setpriority(65535);
  br->vlan()->Add(7, "10.7.0.1", 24);
  d.n.fromData();
  TLinuxConfFile* s = d.lc.Getfile_network_eth(0);
  TStrings edited = s->data();
  auto it = std::find(edited.begin(), edited.end(), "brctl setbridgeprio br0 65535");
  ASSERT_NE(it, edited.end());
  *it = "brctl setbridgeprio br0 4096";
  s->Setdata(edited);
  d.n.toData();
  // The kernel's value is the model's, so the line is written again.
  EXPECT_EQ(d.n.br().Items(0)->stp.priority, 4096);
  const TStrings problems = d.n.problems();
  d.n.fromData();
  EXPECT_TRUE(Holds(s, "brctl setbridgeprio br0 4096") || Reported(problems, "setbridgeprio br0 4096"))
      << s->content();
}

// etc/default/snmpd as the shell reads it: each of these runs the agent (checked with
// sh), the model reads "disabled" and the save comments out both files.
TEST(OutsideV5, SnmpdRunIsReadAsTheShellReadsIt) {
  const TStrings cases[] = {{"SNMPDRUN=yes # on"}, {"export SNMPDRUN=yes"}, {"SNMPDRUN=no", "SNMPDRUN=yes"}};
  for (const TStrings& def : cases) {
    SCOPED_TRACE(def.back());
    Dev d;
    TLinuxConf_SNMP& s = *d.lc.snmp();
    s.file_snmpd_conf->Setdata({"rocommunity pub"});
    s.file_snmpd->Setdata(def);
    s.toData();
    EXPECT_TRUE(s.enabled);
    s.toFile();
    EXPECT_TRUE(Holds(s.file_snmpd_conf, "rocommunity pub")) << s.file_snmpd_conf->content();
  }
}

// snmpd answers sysLocation with the last syslocation line ("Second", asked over SNMP);
// the model reads the first and the save writes only "First".
TEST(OutsideV5, TheLastSyslocationCounts) {
  Dev d;
  TLinuxConf_SNMP& s = *d.lc.snmp();
  s.file_snmpd_conf->Setdata({"syslocation First", "syslocation Second", "rocommunity pub"});
  s.file_snmpd->Setdata({"SNMPDRUN=yes"});
  s.toData();
  EXPECT_EQ(s.SystemLocation, "Second");
  s.toFile();
  EXPECT_FALSE(Holds(s.file_snmpd_conf, "syslocation First") && !Holds(s.file_snmpd_conf, "syslocation Second"))
      << s.file_snmpd_conf->content();
}

// dnsmasq takes the last of two domain lines (a host asked over DNS answers under
// "office.example"), and ends a value at " #": the model reads "lan" and writes
// local=/lan/, and drops a commented domain or lease limit line from the file.
TEST(OutsideV5, DnsConfIsReadAsDnsmasqReadsIt) {
  struct Case {
    TStrings add;
    const char* domain;
    const char* keptLine;
  };
  const Case cases[] = {
      {{"domain=lan", "domain=office.example"}, "office.example", "domain=office.example"},
      {{"domain=office.example # site"}, "office.example", nullptr},
      {{"dhcp-lease-max=150 # cap"}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add.back());
    Dev d;
    d.n.fromData();
    TStrings l = d.n.file_dns_conf->data();
    std::erase_if(l, [](const std::string& s) {
      return s.starts_with("domain=") || s.starts_with("local=") || s.starts_with("rebind-domain-ok=");
    });
    l.insert(l.end(), c.add.begin(), c.add.end());
    d.n.file_dns_conf->Setdata(l);
    d.n.toData();
    EXPECT_EQ(d.n.domain(), c.domain);
    if (c.add.back().starts_with("dhcp-lease-max")) {
      EXPECT_EQ(d.n.eth0_dhcp_count(), "150");
    }
    d.n.fromData();
    if (c.keptLine) {
      EXPECT_TRUE(Holds(d.n.file_dns_conf, c.keptLine));
    }
    if (*c.domain) {
      EXPECT_TRUE(Holds(d.n.file_dns_conf, std::string("local=/") + c.domain + "/")) << d.n.file_dns_conf->content();
    }
  }
}

// gpsd's shared-memory reference clock, a common hand edit: ntpd reads both lines, the
// save drops them without a word when no PTP instance has that number.
TEST(OutsideV5, AGpsdReferenceClockIsKeptOrReported) {
  Dev d;
  d.lc.file_ntp_conf->Setdata({"server 127.127.28.0 minpoll 4", "fudge 127.127.28.0 refid GPS",
                               "server ntp1.example.org iburst"});
  d.lc.toNTP();
  const TStrings problems = d.lc.problems();
  d.lc.fromNTP();
  for (const char* line : {"server 127.127.28.0 minpoll 4", "fudge 127.127.28.0 refid GPS"})
    EXPECT_TRUE(Holds(d.lc.file_ntp_conf, line) || Reported(problems, line)) << line;
}

// ptp4l runs a port for a section "[lo x]" (checked with ptp4l -m); the model leaves it
// out of the interface list and keeps it in the file with no word.
TEST(OutsideV5, APtpSectionNoInterfaceNameIsReported) {
  TPTP4LFormat f;
  f.SetStrings({"[global]", "time_stamping software", "[eth0]", "[lo x]"});
  TPTP4LConf c;
  c.FromConf(f);
  TStrings out;
  c.ToConf(f);
  f.GetStrings(out);
  const bool kept = std::find(out.begin(), out.end(), "[lo x]") != out.end();
  EXPECT_FALSE(kept && c.eth() == "eth0") << "ptp4l runs a port the model does not list";
}

// "hostname -F" refuses these ("the specified hostname is invalid"); the setter takes
// them. A host name file with a comment line, which hostname -F skips, is refused.
TEST(OutsideV5, HostNamesAreTheOnesHostnameTakes) {
  for (const char* name : {"gw-", "gw_01", "gw-.plant"}) {
    Dev d;
    EXPECT_THROW(d.n.Sethostname(name), ENetworkValueError) << name;
  }
  Dev d;
  d.n.file_hostname->Setdata({"# set by the installer", "gw-01"});
  d.n.toData();
  EXPECT_EQ(d.n.hostname(), "gw-01");
  // hostname -F takes one label of all 64 bytes (a DNS label stops at 63); 65 it refuses.
  const std::string label(64, 'g');
  d.n.file_hostname->Setdata({label});
  d.n.toData();
  EXPECT_EQ(d.n.hostname(), label);
  d.n.Sethostname(label);
  EXPECT_THROW(d.n.Sethostname(label + "g"), ENetworkValueError);
}

// An alias id the writer leaves out is taken by the setter: the model holds an address
// the device never gets.
TEST(OutsideV5, AnAliasTheScriptLeavesOutIsRefused) {
  Dev d;
  try {
    d.n.eth().Items(0)->aip()->Add(-1, "10.3.0.1", 24);
  } catch (const ENetworkValueError&) {
    return;
  }
  d.n.fromData();
  EXPECT_NE(d.lc.Getfile_network_eth(0)->content().find("10.3.0.1/24"), std::string::npos);
}

// A save a model refuses changes no file: a route whose gateway lay in an alias that is
// gone (hosts was rewritten with the new name while hostname and the scripts kept the
// old one), or a location snmpd cannot read (refused after the network files).
TEST(OutsideV5, ARefusedSaveWritesNoFile) {
  for (int refusal = 0; refusal < 2; ++refusal) {
    SCOPED_TRACE(refusal);
    Dev d;
    d.n.eth().Items(0)->aip()->Add(1, "10.3.0.1", 24);
    TNameValueStrings routes;
    routes.Add("10.3.0.9", "10.200.0.0/16");
    d.n.Setroutes(routes);
    d.n.Sethostname("before");
    d.lc.snmp()->enabled = true;
    d.lc.toFiles();
    std::vector<std::string> before;
    for (const TLinuxConfFile* f : *d.lc.LinuxConfFileList()) before.push_back(f->content());
    d.n.Sethostname("after");
    if (refusal == 0) {
      d.n.eth().Items(0)->aip()->ClearAndFree();
      EXPECT_THROW(d.lc.toFiles(), ENetworkValueError);
    } else {
      d.lc.snmp()->SystemLocation = "room \"4\"";
      EXPECT_THROW(d.lc.toFiles(), ESNMPValueError);
    }
    std::size_t i = 0;
    for (const TLinuxConfFile* f : *d.lc.LinuxConfFileList()) {
      ASSERT_LT(i, before.size());
      EXPECT_EQ(f->content(), before[i++]) << f->LinuxPath();
    }
  }
}

// A kept line that the writing leaves out (its reference clock is a PTP instance's now)
// leaves no blank line behind it: a second writing gives the same file.
TEST(OutsideV5, NtpConfWrittenTwiceIsTheSame) {
  Dev d;
  TLinuxConf_PTP* p = d.lc.PTPList()->AddPTP("0");
  p->ptp4l().Seteth("eth0");
  p->ptp4l().SetNTPStratum("3");
  d.lc.file_ntp_conf->Setdata({"server 127.127.28.0 minpoll 4", "server ntp1.example.org iburst"});
  d.lc.toNTP();
  d.lc.fromNTP();
  const TStrings once = d.lc.file_ntp_conf->data();
  d.lc.toNTP();
  d.lc.fromNTP();
  EXPECT_EQ(d.lc.file_ntp_conf->data(), once);
}

}  // namespace
}  // namespace gw
