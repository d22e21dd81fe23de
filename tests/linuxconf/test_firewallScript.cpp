/*
 * Checks the iptables rules generated from the network model and the document's port list, and the
 * start script that takes them in. The tests change the model held by the fixture, then either ask
 * for the bare rules or have the script written, and compare whole lines, blanks included. When
 * the script is generated directly, the mode is set and the lists are refreshed beforehand;
 * toFiles does the complete write by itself. The last tests put a configuration using many kinds
 * of rule into a small template, let dash and shellcheck read it, and run it in a network
 * namespace of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gw_text.h"
#include "firewall_fixture.h"

namespace gw {
namespace {

using test::Fw;
using test::Has;
using test::Lines;
using L = std::vector<std::string>;

// A small firewall template in the device's form: start with the marker, stop, restart.
const char* const kTemplate =
    "#!/bin/sh\n"
    "\n"
    "start() {\n"
    "    /bin/echo -n \"Configure iptables:start ... \"\n"
    "    # Remove any old rules\n"
    "    /usr/sbin/iptables -t filter -F\n"
    "    /usr/sbin/iptables -t filter -X\n"
    "    /usr/sbin/iptables -t nat -F\n"
    "    /usr/sbin/iptables -t nat -X\n"
    "    # Default policies\n"
    "    /usr/sbin/iptables -t filter -P INPUT DROP\n"
    "    /usr/sbin/iptables -t filter -P FORWARD ACCEPT\n"
    "    # Unrestricted loopback interface IPv4 and IPv6\n"
    "    /usr/sbin/iptables -t filter -A INPUT -i lo -j ACCEPT\n"
    "    # GENERATION\n"
    "\n"
    "    /bin/echo \"done\"\n"
    "}\n"
    "\n"
    "stop() {\n"
    "    /usr/sbin/iptables -t filter -F\n"
    "    /usr/sbin/iptables -t nat -F\n"
    "    /usr/sbin/iptables -t filter -P INPUT ACCEPT\n"
    "}\n"
    "\n"
    "case \"$1\" in\n"
    "  start) start ;;\n"
    "  stop) stop ;;\n"
    "  restart|reload) stop; start ;;\n"
    "  *) echo \"Usage: $0 {start|stop|restart}\"; exit 1 ;;\n"
    "esac\n"
    "exit $?\n";

// Compares whole lines, so a different indent or a trailing blank does not count as a match. The
// cast lets the result be compared with plain int numbers.
int CountOf(const L& lines, const std::string& line) { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }

// The common start of an input rule, with the script's indent and a closing blank, so the rest is
// appended directly. A rule that goes on without "-i" holds for every interface.
const std::string kIn = "    /usr/sbin/iptables -t filter -A INPUT ";

TEST(FirewallScript, OneLanPortBlock) {
  Fw t;
  EXPECT_EQ(t.rules(),
            Lines({"    # Allow ping", "    /usr/sbin/iptables -t filter -A INPUT -p icmp --icmp-type echo-request -j ACCEPT", "",
                   "    # Allow sessions already established",
                   "    /usr/sbin/iptables -t filter -A INPUT -m conntrack --ctstate RELATED,ESTABLISHED -j ACCEPT", "",
                   "    # Allow services for (eth0) - SSH",
                   "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport 22 "
                   "--sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT",
                   "", "    # Allow services for LAN(eth0) - DNS",
                   "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p udp --dport 53 "
                   "-m conntrack --ctstate NEW -j ACCEPT",
                   "", "", ""}));
  EXPECT_TRUE(t.problems.empty()) << ::testing::PrintToString(t.problems);
}

// Manual and semi-automatic mode leave the text in the file as it is; off and full automatic
// replace it.
TEST(FirewallScript, Modes) {
  const L hand = Lines({"#!/bin/sh", "# edited by hand", "iptables -F"});
  struct Case {
    const char* code;
    TLinuxConfFileMode mode;
    bool keepsHand;
  };
  for (const Case& c : {Case{"QBM-C", lcm_Manual, true}, Case{"QBM-C", lcm_SAutomatic, true},
                        Case{"ZRK-A", lcm_Manual, true}, Case{"QBM-C", lcm_FullAutomaticOFF, false},
                        Case{"ZRK-A", lcm_FullAutomaticOFF, false}, Case{"QBM-C", lcm_FullAutomatic, false}}) {
    Fw t(c.code);
    TLinuxConfFile* f = t.lc.file_S39iptables;
    f->Setmode(c.mode);
    // The hand-written text goes in before the generation, so that the result shows whether it was
    // kept or replaced.
    f->Setdata(hand);
    t.n.updateLists();
    t.lc.toIPtablesFile();
    const std::string what = std::string(c.code) + " mode " + std::to_string(c.mode);
    if (c.keepsHand) {
      EXPECT_EQ(f->data(), hand) << what;
      continue;
    }
    EXPECT_NE(f->data(), hand) << what;
    if (c.mode == lcm_FullAutomaticOFF) {
      TStrings off;
      // The expected text is loaded through the same file object, so it follows the device kind of
      // the case.
      f->LoadDefaultLines("S39IPTABLES_OFF", off);
      EXPECT_EQ(f->data(), off) << what;
      // The ZRK-A kind has no off script: the firewall script is empty there.
      if (std::string(c.code) == "ZRK-A") {
        EXPECT_TRUE(f->data().empty()) << what;
      }
    } else {
      TStrings def;
      f->LoadDefaultLines("S39IPTABLES", def);
      // Generated from the kind's template: its marker is filled with the rules.
      if (Has(def, kFirewallMarker)) {
        EXPECT_FALSE(Has(f->data(), kFirewallMarker)) << what;
        EXPECT_TRUE(Has(f->data(), "    # Allow ping")) << what;
      } else {
        EXPECT_EQ(f->data(), def) << what;
      }
    }
  }
}

// The kinds' real templates: the off script of the QBM set as the device expects it, none
// on ZRK-A, and automatic mode on QBM filling the template's marker with the rules.
TEST(FirewallScript, RealTemplates) {
  {
    Fw t("QBM-C");
    TLinuxConfFile* f = t.lc.file_S39iptables;
    f->Setmode(lcm_FullAutomaticOFF);
    t.lc.toIPtablesFile();
    const L& off = f->data();
    ASSERT_GE(off.size(), 4u);
    EXPECT_EQ(L(off.begin(), off.begin() + 4),
              Lines({"#!/bin/sh", "# Auto generated iptables rules for Vanko devices.", "# Manual changes will be lost.",
                     "# If manual changes are needed change the firewall mode to Manual."}));
    // Open input, the IPv6 loopback rules only, no marker.
    const auto startEnd = std::find(off.begin(), off.end(), "stop() {");
    // Only the lines before stop() are looked at, so that an ACCEPT policy set while stopping
    // cannot satisfy the check on the start part.
    const L start(off.begin(), startEnd);
    EXPECT_TRUE(Has(start, "    /usr/sbin/iptables -t filter -P INPUT ACCEPT"));
    EXPECT_FALSE(Has(off, "    /usr/sbin/iptables -t filter -P INPUT DROP"));
    const auto lo = std::find(off.begin(), off.end(), "    # Unrestricted loopback interface for IPv6");
    // The two lines after the heading are compared next, so the heading must be there with at
    // least two lines behind it.
    ASSERT_LE(lo + 3, off.end());
    EXPECT_EQ(L(lo + 1, lo + 3), Lines({"    /usr/sbin/ip6tables -t filter -A INPUT -i lo -j ACCEPT",
                                        "    /usr/sbin/ip6tables -t filter -A OUTPUT -o lo -j ACCEPT"}));
    EXPECT_FALSE(Has(off, "    /usr/sbin/iptables -t filter -A INPUT -i lo -j ACCEPT"));
    EXPECT_FALSE(Has(off, kFirewallMarker));
  }
  {
    Fw t("ZRK-A");
    TLinuxConfFile* f = t.lc.file_S39iptables;
    f->Setmode(lcm_FullAutomaticOFF);
    // The file is given some text first; otherwise an empty result would not show that the off
    // mode emptied it.
    f->Setdata(Lines({"#!/bin/sh", "# edited"}));
    t.lc.toIPtablesFile();
    EXPECT_TRUE(f->data().empty()) << f->content();
  }
  {
    Fw t("QBM-C");
    TLinuxConfFile* f = t.lc.file_S39iptables;
    f->Setmode(lcm_FullAutomatic);
    // toIPtablesFile is called directly here, without the rest of a write, so the network's lists
    // are refreshed by hand first.
    t.n.updateLists();
    t.lc.toIPtablesFile();
    const L& s = f->data();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "#!/bin/sh");
    EXPECT_FALSE(Has(s, kFirewallMarker));
    // The rules stand after the loopback lines and before the start's closing lines.
    const auto lo = std::find(s.begin(), s.end(), "    /usr/sbin/iptables -t filter -A INPUT -i lo -j ACCEPT");
    const auto ssh = std::find(s.begin(), s.end(),
                               kIn + "-i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport 22 --sport 1024:65535 "
                                     "-m conntrack --ctstate NEW -j ACCEPT");
    const auto stop = std::find(s.begin(), s.end(), "stop() {");
    // A line that is not found gives end(), which breaks the strict order for the loopback and the
    // SSH line, so this also proves that both are present.
    EXPECT_TRUE(lo < ssh && ssh < stop) << f->content();
    EXPECT_TRUE(Has(s, "    /usr/sbin/iptables -t filter -P INPUT DROP"));
  }
}

// toFiles generates the script in automatic mode only, from the model as it is now.
TEST(FirewallScript, ToFilesGeneratesItInAutomaticModeOnly) {
  // An eth0 without address or mask makes the generator warn, so the warning serves as the sign
  // that it ran. In manual mode the same model must stay without this warning.
  for (const TLinuxConfFileMode mode : {lcm_FullAutomatic, lcm_Manual}) {
    Fw t;
    t.lc.file_S39iptables->Setmode(mode);
    t.n.updateLists();
    t.eth(0)->ipAddr.clear();
    t.eth(0)->mask = 0;
    t.lc.toFiles();
    const auto& p = t.lc.firewallProblems();
    const bool warned = std::any_of(p.begin(), p.end(), [](const std::string& l) {
      return l.find("management interface eth0 has no address") != std::string::npos;
    });
    EXPECT_EQ(warned, mode == lcm_FullAutomatic) << ::testing::PrintToString(p);
    // The warnings reach the aggregate's problems, once however often it is written.
    t.lc.toFiles();
    // Two writes have been made by now and the count is still 1: a new write has to replace the
    // earlier warnings, not add to them.
    const auto& all = t.lc.problems();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& l) { return l.find("management interface eth0 has no address") != std::string::npos; }),
              mode == lcm_FullAutomatic ? 1 : 0)
        << ::testing::PrintToString(all);
  }
  // The rules follow the network model as the same write leaves it: an address changed
  // just before, with no list refreshed by hand, shows in them.
  Fw t;
  t.lc.file_S39iptables->Setmode(lcm_FullAutomatic);
  t.eth(0)->SetipAndMask("10.9.0.1/16");
  t.lc.toFiles();
  EXPECT_TRUE(Has(t.lc.file_S39iptables->data(), kIn + "-i eth0 -s 10.9.0.0/16 -d 10.9.0.1 -p tcp --dport 22 --sport 1024:65535 "
                                                        "-m conntrack --ctstate NEW -j ACCEPT"))
      << t.lc.file_S39iptables->content();
  // The tunnel's addresses come from its record only when its step writes the tunnel's
  // file: the firewall step comes after it.
  Fw v;
  v.lc.file_S39iptables->Setmode(lcm_FullAutomatic);
  TLinuxConf_VPN* tun = v.lc.VPNList().AddVPN(0, &v.doc);
  tun->conf()->Setdata(Lines({"client", "dev tun0", "remote 203.0.113.1 1194", "ifconfig 10.8.0.2 10.8.0.1"}));
  tun->toData();
  tun->data().ifconfig = "ifconfig 10.8.0.6 10.8.0.5";
  v.n.SetsshInterface(Lines({"tun0"}));
  v.lc.toFiles();
  EXPECT_TRUE(Has(v.lc.file_S39iptables->data(), kIn + "-i tun0 -s 10.8.0.5 -d 10.8.0.6 -p tcp --dport 22 --sport 1024:65535 "
                                                        "-m conntrack --ctstate NEW -j ACCEPT"))
      << v.lc.file_S39iptables->content();
}

// A WireGuard interface the write leaves out (no usable private key) has no port opened:
// the rules written are those a second load and save writes again.
TEST(FirewallScript, WireGuardPortsFollowTheInterfacesWritten) {
  // This rule has no interface and no source address, so its presence depends only on whether the
  // tunnel with this listen port is written.
  const std::string rule = kIn + "-p udp --dport 51820 -m conntrack --ctstate NEW -j ACCEPT";
  struct Case {
    const char* keyLine;
    bool written;
  } cases[] = {
      {"PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=", true},
      {"PrivateKey < yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=", false},
      {"# no key yet", false},
  };
  // The second case has the key text but "<" in place of "=", so the line sets no key; the third
  // has only a comment. Both must end like a missing key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyLine);
    Fw t;
    t.lc.file_S39iptables->Setmode(lcm_FullAutomatic);
    TLinuxConf_WG_Conf* f = t.lc.wg()->List().AddWG("wg0");
    f->Setdata(Lines({"[Interface]", c.keyLine, "Address = 10.1.0.1/24", "ListenPort = 51820"}));
    t.lc.wg()->toData();
    t.lc.toFiles();
    // The write takes an interface without a usable key out of the list as well, so the count
    // falls to 0.
    EXPECT_EQ(t.lc.wg()->List().Count(), c.written ? 1 : 0);
    EXPECT_EQ(Has(t.lc.file_S39iptables->data(), rule), c.written) << t.lc.file_S39iptables->content();
    // Written again from the WireGuard files as they now stand.
    const L once = t.lc.file_S39iptables->data();
    t.lc.wg()->toData();
    t.lc.toFiles();
    EXPECT_EQ(t.lc.file_S39iptables->data(), once);
  }
}

// The marker counts only as a whole line with its four leading blanks, and only the first one is
// replaced: the second marker in the list stays. Without a marker the function returns false and
// leaves the lines untouched.
TEST(FirewallScript, MarkerReplacement) {
  L t = Lines({"a", "    # GENERATION", "b", "    # GENERATION"});
  EXPECT_TRUE(InsertFirewallRules(t, Lines({"x", "y"})));
  EXPECT_EQ(t, Lines({"a", "x", "y", "b", "    # GENERATION"}));
  L none = Lines({"a", "# GENERATION", "b"});
  EXPECT_FALSE(InsertFirewallRules(none, Lines({"x"})));
  EXPECT_EQ(none, Lines({"a", "# GENERATION", "b"}));
}

// Repeated entries are merged: eth0 given twice for SSH makes one group, and the second entry for
// port 502 is dropped together with its name "Other", so the first name stays in the comment.
TEST(FirewallScript, ServerGroupsAreWrittenOnceWithOneLimitLinePerPort) {
  Fw t;
  t.n.SetsshInterface(Lines({"eth0", "eth0"}));
  t.doc.ports = "eth0;5;;502;ModBus;\neth0;5;;502;Other;\neth0;5;;2404;IEC104;\nany;5;10.1.1.1;80;HTTP;\n";
  const L r = t.rules();
  EXPECT_EQ(CountOf(r, "    # Allow services for (eth0) - SSH"), 1);
  const std::string limitText =
      "    # Restrict the number of parallel connections to a server per client IP address (or client address block)";
  auto at = std::find(r.begin(), r.end(), limitText);
  ASSERT_NE(at, r.end());
  // The comparison runs from the first limit line to the end of the rules, so nothing may follow
  // the server groups. In each group the connlimit DROP stands before the ACCEPT, because iptables
  // takes the first rule that decides: after the ACCEPT, a client's 51st parallel connection would
  // already be let in.
  const L server(at, r.end());
  EXPECT_EQ(server,
            Lines({limitText.c_str(), "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -p tcp --syn --dport 502 -m connlimit --connlimit-above 50 -j DROP",
                   "    # Allow services for (eth0) - ModBus",
                   "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport 502 "
                   "--sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT",
                   "", limitText.c_str(),
                   "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -p tcp --syn --dport 2404 -m connlimit --connlimit-above 50 -j DROP",
                   "    # Allow services for (eth0) - IEC104",
                   "    /usr/sbin/iptables -t filter -A INPUT -i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport 2404 "
                   "--sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT",
                   "", limitText.c_str(),
                   "    /usr/sbin/iptables -t filter -A INPUT -p tcp --syn --dport 80 -m connlimit --connlimit-above 50 -j DROP",
                   "    # Allow services for any - HTTP",
                   "    /usr/sbin/iptables -t filter -A INPUT -p tcp --dport 80 --sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT",
                   ""}));
}

// A LOG rule lets the packet go on to the next rule, while ACCEPT and DROP end its way through the
// chain. The log line therefore has to come first and match the same packets.
TEST(FirewallScript, LoggingPutsALogLineBeforeEachAcceptAndDrop) {
  Fw t;
  t.n.FWLogging = true;
  t.eth(1)->enabled = true;
  t.n.SetwanInterfaces(Lines({"eth1"}));
  t.n.blockWANLeak = true;
  t.doc.ports = "eth0;5;;502;ModBus;\n";
  const L r = t.rules();
  EXPECT_TRUE(Has(r, kIn + "-i eth0 -s 192.168.0.0/24 -d 192.168.0.111 -p tcp --dport 502 --sport 1024:65535 -m "
                           "conntrack --ctstate NEW -j LOG --log-level info --log-prefix \"ModBus \""));
  int accepts = 0, drops = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const std::string& l = r[i];
    // Ping, established sessions and rules outside the INPUT chain are left out of the count, and
    // so are the connection limits on the drop side: these are not expected to have a log line.
    const bool accept = l.ends_with(" -j ACCEPT") && l.find("-A INPUT") != std::string::npos &&
                        l.find("icmp") == std::string::npos && l.find("ESTABLISHED") == std::string::npos;
    const bool drop = l.ends_with(" -j DROP") && l.find("connlimit") == std::string::npos;
    if (!accept && !drop) continue;
    ASSERT_GT(i, 0U);
    // Everything before the last " -j " is the match part. The line above must start with exactly
    // this text and then go on with the LOG target, so a log line with another match fails.
    const std::string base = l.substr(0, l.rfind(" -j "));
    EXPECT_TRUE(r[i - 1].starts_with(base + " -j LOG --log-level info --log-prefix \"")) << l;
    // The flags add 0 or 1. The counts below keep the loop from passing without having found any
    // rule to check.
    accepts += accept;
    drops += drop;
  }
  EXPECT_EQ(drops, 11);  // every private network on the one WAN interface
  // At least SSH, DNS and the ModBus server on eth0 are accepted here.
  EXPECT_GE(accepts, 3);
  t.n.FWLogging = false;
  for (const std::string& l : t.rules()) EXPECT_EQ(l.find(" -j LOG "), std::string::npos) << l;
}

TEST(FirewallScript, OneToOneNatRules) {
  Fw t;
  t.eth(1)->enabled = true;
  t.n.SetwanInterfaces(Lines({"eth1"}));
  t.lc.enableNAT = true;
  TNameValueStrings nat;
  nat.SetValues("10.1.0.0/24", "192.0.2.0/24");
  nat.SetValues("10.1.0.5", "192.0.2.5");
  t.n.Setnat1to1(nat);
  const L r = t.rules();
  auto at = std::find(r.begin(), r.end(), "    # 1:1 SNAT, DNAT and NETMAP rules");
  ASSERT_NE(at, r.end());
  EXPECT_EQ(L(at, r.end()),
            Lines({"    # 1:1 SNAT, DNAT and NETMAP rules",
                   "    /usr/sbin/iptables -t nat -A PREROUTING -d 192.0.2.0/24 -j NETMAP --to 10.1.0.0/24",
                   "    /usr/sbin/iptables -t nat -A POSTROUTING -s 10.1.0.0/24 -j NETMAP --to 192.0.2.0/24",
                   "    /usr/sbin/iptables -t nat -A PREROUTING -d 192.0.2.5 -j DNAT --to-destination 10.1.0.5",
                   "    /usr/sbin/iptables -t nat -A POSTROUTING -s 10.1.0.5 -j SNAT --to-source 192.0.2.5",
                   "    # 1:1 needs ARP proxy support", "    /bin/echo 1 > /proc/sys/net/ipv4/conf/all/proxy_arp", "",
                   "    # Overwrite WAN address for LAN addresses",
                   "    /usr/sbin/iptables -t nat -A POSTROUTING -o eth1 -j MASQUERADE", ""}));
  // Without a WAN interface no NAT rule at all.
  t.n.SetwanInterfaces({});
  for (const std::string& l : t.rules()) EXPECT_EQ(l.find("-t nat"), std::string::npos) << l;
}

// A server reached through IPsec is opened on each WAN interface for each remote network, and only
// for packets that match the ipsec policy, so the same addresses arriving without the tunnel are
// not accepted by these rules.
TEST(FirewallScript, IPsecTransportAndTunnelServerGroups) {
  Fw t;
  t.eth(1)->enabled = true;
  t.eth(2)->enabled = true;
  t.n.SetwanInterfaces(Lines({"eth1", "eth2"}));
  TLinuxConf_IPsecSS_Item* c = t.lc.ipsec()->IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph2SP_net().SetValue("eth0", "10.50.0.0/24,10.60.0.0/24");
  t.doc.ports = "ipsec0:eth0;5;;502;ModBus;\n";
  const L r = t.rules();
  for (const char* w : {"eth1", "eth2"}) {
    const std::string i = kIn + "-i " + w;
    EXPECT_TRUE(Has(r, i + " -p udp --dport 500 -m conntrack --ctstate NEW -j ACCEPT")) << w;
    // The blank at the end belongs to the expected line.
    EXPECT_TRUE(Has(r, i + " -p udp --dport 4500 -m conntrack --ctstate NEW -j ACCEPT ")) << w;
    EXPECT_TRUE(Has(r, i + " -p esp -m conntrack --ctstate NEW -j ACCEPT")) << w;
    for (const char* net : {"10.50.0.0/24", "10.60.0.0/24"})
      EXPECT_EQ(CountOf(r, i + " -m policy --dir in --pol ipsec -s " + net +
                               " -d 192.168.0.111 -p tcp --dport 502 --sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT"),
                1)
          << w << " " << net;
  }
  // Two WAN interfaces times two remote networks give 4 groups.
  EXPECT_EQ(CountOf(r, "    # Allow services for (ipsec:eth0) - ModBus"), 4);
  // Tunnel traffic is forwarded and keeps its addresses, per remote network and WAN interface.
  t.n.blockWANLeak = true;
  // With both switches on, tunnel traffic needs exceptions. The remote networks are private ones,
  // which the block would drop on their way out through the WAN, and masquerading would change the
  // source address so that it no longer fits the tunnel. An ACCEPT in the nat chain ends the chain
  // before that happens.
  t.lc.enableNAT = true;
  const L fwd = t.rules();
  // The headings appear once, although four rules stand under each of them.
  EXPECT_EQ(CountOf(fwd, "    # Forwarding for IPsec tunnels"), 1);
  EXPECT_EQ(CountOf(fwd, "    # Dont overwrite WAN address for IPsec tunnels"), 1);
  for (const char* w : {"eth1", "eth2"})
    for (const char* net : {"10.50.0.0/24", "10.60.0.0/24"}) {
      EXPECT_TRUE(Has(fwd, std::string("    /usr/sbin/iptables -t filter -A FORWARD -o ") + w + " -s 192.168.0.0/24 -d " +
                               net + " -j ACCEPT"))
          << w << " " << net;
      EXPECT_TRUE(Has(fwd, std::string("    /usr/sbin/iptables -t nat -A POSTROUTING -o ") + w +
                               " -m policy --dir out --pol ipsec -s 192.168.0.0/24 -d " + net + " -j ACCEPT"))
          << w << " " << net;
    }
  // Both are switched off again for the L2TP part below. The list r was taken before they were
  // switched on and before the L2TP server was enabled.
  t.n.blockWANLeak = false;
  t.lc.enableNAT = false;
  // The L2TP server off: no port 1701.
  for (const std::string& l : r) EXPECT_EQ(l.find("1701"), std::string::npos) << l;
  // IPsec off and the L2TP server on: its own port on each WAN interface, no policy match.
  c->ipsec_enabled = false;
  t.lc.l2tp()->lns().enabled = true;
  // A port other than the usual 1701 shows that the rule takes the number from the model.
  t.lc.l2tp()->udpPort = 1702;
  const L l2 = t.rules();
  for (const char* w : {"eth1", "eth2"})
    EXPECT_TRUE(Has(l2, kIn + "-i " + w + " -p udp --dport 1702 -m conntrack --ctstate NEW -j ACCEPT")) << w;
  // The blank after 500 keeps a longer port number that begins with 500 from matching.
  for (const std::string& l : l2) EXPECT_EQ(l.find("--dport 500 "), std::string::npos) << l;
}

// SSH on every interface, the WAN included, is no answer to a management port without
// an address: nothing is opened and the check says so; a bridge that holds the port serves.
TEST(FirewallScript, ManagementPortWithoutAddressOpensNoSSHEverywhere) {
  Fw t;
  // Address and mask are both cleared, so there is no network from which the SSH rule's source
  // could be derived.
  t.eth(0)->ipAddr.clear();
  t.eth(0)->mask = 0;
  L r = t.rules();
  for (const std::string& l : r) EXPECT_EQ(l.find("--dport 22"), std::string::npos) << l;
  EXPECT_TRUE(t.warned("management interface eth0 has no address")) << ::testing::PrintToString(t.problems);
  TLinuxConf_Network_ethBrX* b = t.n.br().Items(0);
  t.eth(1)->enabled = true;
  b->enabled = true;
  b->Setinterfaces(Lines({"eth0", "eth1"}));
  b->SetipAndMask("10.10.0.1/24");
  r = t.rules();
  EXPECT_TRUE(Has(r, kIn + "-i br0 -s 10.10.0.0/24 -d 10.10.0.1 -p tcp --dport 22 --sport 1024:65535 -m conntrack "
                           "--ctstate NEW -j ACCEPT"));
  // A rule that goes on with "-p" directly after the INPUT part has no "-i" and would open SSH on
  // all interfaces.
  for (const std::string& l : r) EXPECT_FALSE(l.starts_with(kIn + "-p tcp --dport 22")) << l;
}

TEST(FirewallScript, ServerOpenToEveryClientOnAWanIsWarnedAbout) {
  struct Case {
    const char* client;
    bool warned;
    const char* part;
  };
  for (const Case& c : {Case{"0.0.0.0", true, "-d 192.168.1.111 "}, Case{"", true, "-d 192.168.1.111 "},
                        Case{"203.0.113.7", false, "-s 203.0.113.7 -d 192.168.1.111 "}}) {
    Fw t;
    t.eth(1)->enabled = true;
    t.n.SetwanInterfaces(Lines({"eth1"}));
    t.doc.ports = std::string("eth1;5;") + c.client + ";2404;IEC104;\n";
    const L r = t.rules();
    EXPECT_TRUE(Has(r, kIn + "-i eth1 " + c.part + "-p tcp --dport 2404 --sport 1024:65535 -m conntrack --ctstate NEW -j ACCEPT"))
        << c.client;
    EXPECT_EQ(t.warned("server port 2404 on WAN interface eth1"), c.warned) << c.client;
  }
}

// What the document or a model hands over is checked before it stands in a line: a value
// that would run a command, add an option or break the quoting never reaches the script.
TEST(FirewallScript, HostileValuesNeverReachTheScript) {
  // Each case puts one bad value into a fresh fixture, through the port list or a model. Single
  // fields are set to text with a command, an extra option, a quote or a backtick in it.
  struct Case {
    const char* what;
    std::function<void(Fw&)> set;
  };
  const Case cases[] = {
      {"service name", [](Fw& t) { t.doc.ports = "eth0;5;;502;Mod\"Bus$(reboot);\n"; }},
      {"client address", [](Fw& t) { t.doc.ports = "eth0;5;10.0.0.1 -j ACCEPT $(reboot);502;ModBus;\n"; }},
      {"port", [](Fw& t) { t.doc.ports = "eth0;5;;502$(reboot);ModBus;\n"; }},
      {"interface", [](Fw& t) { t.doc.ports = "eth0`reboot`;5;;502;ModBus;\n"; }},
      {"SNMP manager", [](Fw& t) {
         t.lc.snmp()->enabled = true;
         t.lc.snmp()->ManagerNetblocks = Lines({"10.0.0.0/8 -j ACCEPT; reboot"});
       }},
      {"SNMP agent", [](Fw& t) {
         t.lc.snmp()->enabled = true;
         t.lc.snmp()->AgentInterface = "eth0;reboot";
         t.lc.snmp()->ManagerNetblocks = Lines({"10.0.0.0/8"});
       }},
      {"WireGuard tunnel name", [](Fw& t) {
         TLinuxConf_WG_Conf* f = t.lc.wg()->List().AddWG("wg$(reboot)");
         f->Setdata(Lines({"[Interface]", "PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=", "ListenPort = 51820"}));
         t.lc.wg()->toData();
       }},
      {"WireGuard port", [](Fw& t) {
         TLinuxConf_WG_Conf* f = t.lc.wg()->List().AddWG("wg0");
         f->Setdata(Lines({"[Interface]", "PrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=",
                           "ListenPort = 51820;reboot"}));
         // If the model drops the port, the firewall has nothing to warn about. The exception
         // thrown below then counts as a refusal, so the check for a warning is skipped.
         t.lc.wg()->toData();
         // The tunnel model's reader may drop it before the firewall sees it.
         if (f->port().empty()) throw std::runtime_error("the tunnel model took no port");
       }},
      {"DHCP range", [](Fw& t) { t.eth(0)->eth_dhcprange = Lines({"dhcp-range=eth0$(reboot),192.168.0.10,192.168.0.20,12h"}); }},
      {"IPsec remote network", [](Fw& t) {
         t.eth(1)->enabled = true;
         t.n.SetwanInterfaces(Lines({"eth1"}));
         t.n.blockWANLeak = true;
         TLinuxConf_IPsecSS_Item* c = t.lc.ipsec()->IPsecList.AddNew();
         c->ipsec_enabled = true;
         c->ph2SP_net().SetValue("eth0", "10.5.0.0/24;reboot");
       }},
  };
  for (const Case& c : cases) {
    Fw t;
    // Set when the value was refused before the generator could see it; only then may the list of
    // problems stay empty.
    bool refused = false;
    try {
      c.set(t);
    } catch (const std::exception&) {
      refused = true;  // the model refuses it already; the script is checked all the same
    }
    // The bare rules are searched and not the finished script, because the template itself uses
    // $0, $1 and $?, while no rule needs a dollar sign or a backtick.
    const L r = t.rules();
    for (const std::string& l : r)
      EXPECT_TRUE(l.find("reboot") == std::string::npos && l.find('`') == std::string::npos &&
                  l.find('$') == std::string::npos)
          << c.what << ": " << l;
    // A value that was taken over must not vanish silently: at least one problem has to be
    // reported for it.
    if (!refused) {
      EXPECT_FALSE(t.problems.empty()) << c.what;
    }
    for (const std::string& p : t.problems) EXPECT_TRUE(p.starts_with("WARNING: etc\\init.d\\S39iptables: ")) << p;
  }
  // The models' setters refuse what their own checks find.
  Fw t;
  // The tests above set most values past these setters; here only the refusal matters, so any type
  // of exception is accepted.
  EXPECT_ANY_THROW(t.n.SetwanInterfaces(Lines({"eth1;reboot"})));
  EXPECT_ANY_THROW(t.n.SetsshInterface(Lines({"eth0 $(reboot)"})));
  TNameValueStrings m;
  m.SetValues("eth0", "10.0.0.1 $(reboot)");
  EXPECT_ANY_THROW(t.n.SetsshManagerNetIP_NVPL(m));
}

// A configuration that opens something of every kind.
void EveryRule(Fw& t) {
  t.n.FWLogging = true;
  t.eth(1)->enabled = true;
  t.eth(2)->enabled = true;
  // Adds VLAN 5 on eth0, which is why the test that runs the script also creates an interface
  // named eth0.5.
  t.eth(0)->vlan()->Add(5, "10.5.0.1", 24);
  t.eth(0)->eth_dhcprange = Lines({"dhcp-range=eth0,192.168.0.10,192.168.0.20,12h"});
  t.n.SetwanInterfaces(Lines({"eth2"}));
  t.n.blockWANLeak = true;
  t.lc.enableNAT = true;
  TNameValueStrings nat;
  // One pair of networks and one pair of single addresses, so that both the NETMAP and the DNAT
  // and SNAT forms are generated.
  nat.SetValues("10.1.0.0/24", "192.0.2.0/24");
  nat.SetValues("192.168.1.5", "198.51.100.5");
  t.n.Setnat1to1(nat);
  TNameValueStrings m;
  // The managers for eth1 are a network and a single address, separated by a comma.
  m.SetValues("eth1", "192.168.1.0/24,192.168.1.200");
  t.n.SetsshInterface(Lines({"eth0", "eth1"}));
  t.n.SetsshManagerNetIP_NVPL(m);
  t.lc.ntp()->server_enabled = true;
  t.lc.snmp()->enabled = true;
  t.lc.snmp()->AgentInterface = "eth0";
  t.lc.snmp()->ManagerNetblocks = Lines({"192.168.0.0/24"});
  TLinuxConf_IPsecSS_Item* c = t.lc.ipsec()->IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph2SP_net().SetValue("eth0", "10.50.0.0/24");
  t.lc.l2tp()->lns().enabled = true;
  // One server each on the LAN port, on the WAN port for a client network, on any interface, and
  // behind the IPsec tunnel.
  t.doc.ports = "eth0;5;;502;ModBus;\neth2;5;203.0.113.0/24;2404;IEC104;\nany;5;;443;HTTPS;\nipsec0:eth0;5;;8080;HTTP;\n";
}

// Puts the rules in place of the small template's marker and writes the result into the given
// folder. The path returned is of use only as long as that folder exists.
std::string WriteScript(const test::TempDir& dir, const L& rules) {
  L text = SplitLines(kTemplate);
  EXPECT_TRUE(InsertFirewallRules(text, rules));
  dir.write("S39iptables", LinesToText(text, "\n"));
  return dir.path("S39iptables");
}

TEST(FirewallScript, ScriptPassesDashAndShellcheck) {
  // A missing tool fails this test and does not skip it, so the script cannot go unchecked
  // unnoticed.
  ASSERT_TRUE(test::ToolOnPath("dash")) << "dash is installed by scripts/deps";
  ASSERT_TRUE(test::ToolOnPath("shellcheck")) << "shellcheck is installed by scripts/deps";
  Fw t;
  EveryRule(t);
  const L r = t.rules();
  test::TempDir dir;
  const std::string path = WriteScript(dir, r);
  // With -n dash only parses the script and runs nothing, so no iptables and no special rights are
  // needed.
  test::TToolRun run = test::RunTool({"dash", "-n", path}, true);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The device's echo (busybox) takes -n; every other finding counts.
  run = test::RunTool({"shellcheck", "-s", "sh", "-e", "SC3037", path}, true);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(FirewallScript, StartRunsInANetworkNamespace) {
  // The function returns the reason why a namespace cannot be used, or an empty text if it can.
  if (const std::string why = test::NetnsUnavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_FALSE(test::FindTool("iptables").empty()) << "iptables is installed by scripts/deps";
  Fw t;
  EveryRule(t);
  const L r = t.rules();
  test::TempDir dir;
  // The device's own paths are not there: the script runs with the tools found here.
  L text = SplitLines(kTemplate);
  ASSERT_TRUE(InsertFirewallRules(text, r));
  const std::string ipt = test::FindTool("iptables");
  // The rules keep their options; only the path of iptables is changed to the one found here. The
  // line that switches on the ARP proxy writes to /dev/null, so the run leaves the kernel setting
  // alone.
  for (std::string& l : text) {
    l = StringReplaceAll(l, "/usr/sbin/iptables", ipt);
    l = StringReplaceAll(l, "/bin/echo 1 > /proc/sys/net/ipv4/conf/all/proxy_arp", "/bin/echo 1 > /dev/null");
  }
  dir.write("S39iptables", LinesToText(text, "\n"));
  // With set -e a failing setup command ends the runner at once, and the exit code checked below
  // reports it.
  std::string runner = "set -e\nip link set lo up\n";
  const char* addrs[] = {"192.168.0.111/24", "192.168.1.111/24", "192.168.2.111/24"};
  // Each port is one end of a veth pair, so no hardware is needed; the other end is set up as well
  // so that the link comes up. The addresses are those the rules above use for eth0 to eth2.
  for (int i = 0; i < 3; ++i) {
    const std::string e = "eth" + std::to_string(i);
    runner += "ip link add " + e + " type veth peer name peer" + std::to_string(i) + "\nip link set peer" +
              std::to_string(i) + " up\nip address add dev " + e + " local " + addrs[i] + "\nip link set " + e + " up\n";
  }
  // Where the kernel has no VLAN support, a second veth pair takes the name eth0.5 instead.
  runner += "ip link add link eth0 name eth0.5 type vlan id 5 2>/dev/null || ip link add eth0.5 type veth peer name peer5\n";
  // After the start, the filter and nat tables are listed into the same output, so the checks
  // below see what the kernel took over and not only what the script said.
  runner += "dash -e '" + dir.path("S39iptables") + "' start\n" + ipt + " -S\n" + ipt + " -t nat -S\n";
  dir.write("runner.sh", runner);
  // unshare -n gives the runner its own network, so the interfaces and rules do not touch the
  // machine's and are gone when it ends.
  const test::TToolRun run = test::RunTool({"unshare", "-n", "dash", dir.path("runner.sh")}, true);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // dash -e stops at the first failing rule, before "done"; iptables names itself in errors.
  EXPECT_NE(run.output.find("Configure iptables:start ... done"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("iptables v"), std::string::npos) << run.output;
  // These texts are in the form iptables lists its rules, not in the form the script gives them: a
  // single address gets /32, the addresses come before the interface, and --syn shows as
  // --tcp-flags FIN,SYN,RST,ACK SYN.
  for (const char* expected : {"-A INPUT -s 192.168.0.0/24 -d 192.168.0.111/32 -i eth0 -p tcp -m tcp --sport 1024:65535 --dport 502",
                               "-A INPUT -s 203.0.113.0/24 -d 192.168.2.111/32 -i eth2 -p tcp -m tcp --sport 1024:65535 --dport 2404",
                               "-A INPUT -i eth0 -p tcp -m tcp --dport 502 --tcp-flags FIN,SYN,RST,ACK SYN -m connlimit --connlimit-above 50",
                               "-j NETMAP --to 10.1.0.0/24", "-o eth2 -j MASQUERADE"})
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
}

}  // namespace
}  // namespace gw
