/*
 * Checks the iptables lines that TLinuxConf_FW appends to a list for one service at a time. A call
 * to varInit sets the options, and allowPort or allowSSH then turns them into a comment line
 * followed by commands. The object keeps state between calls, namely options, action letter,
 * prefix and the lists of known rules, so several tests call it repeatedly and look at what
 * carries over. The last test hands a generated log prefix to iptables itself.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "gw_test_support.h"
#include "gw_text.h"
#include "setup_LinuxConf_FW.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

const std::string kRestrict =
    "    # Restrict the number of parallel connections to a server per client IP address (or client address block)";

// The port group starts with a connection limit that the SSH group does not have. With logging,
// the LOG rule must stand before the ACCEPT rule, because ACCEPT ends the walk through the chain
// and a later LOG would never see the packet. $1 and $5 go out unexpanded, for the shell that runs
// the script.
TEST(FirewallFragments, PortAndSshGroupsOfAnLnsUser) {
  struct Case {
    const char* name;
    bool log;
    bool ssh;
    std::string letter;
    Lines expected;
  } cases[] = {
      {"port without log",
       false,
       false,
       "A",
       {kRestrict,
        "    /usr/sbin/iptables -t filter -A INPUT -i $1 -p tcp --syn --dport 2404 -m connlimit --connlimit-above 50 "
        "-j DROP",
        "    # Allow services for L2TP LNS($1) - IEC104",
        "    /usr/sbin/iptables -t filter -A INPUT -i $1 -s $5 -p tcp --dport 2404 --sport 1024:65535 -m conntrack "
        "--ctstate NEW -j ACCEPT"}},
      {"port with log, delete form",
       true,
       false,
       "D",
       {kRestrict,
        "    /usr/sbin/iptables -t filter -D INPUT -i $1 -p tcp --syn --dport 2404 -m connlimit --connlimit-above 50 "
        "-j DROP",
        "    # Allow services for L2TP LNS($1) - IEC104",
        "    /usr/sbin/iptables -t filter -D INPUT -i $1 -s $5 -p tcp --dport 2404 --sport 1024:65535 -m conntrack "
        "--ctstate NEW -j LOG --log-level info --log-prefix \"IEC104 \"",
        "    /usr/sbin/iptables -t filter -D INPUT -i $1 -s $5 -p tcp --dport 2404 --sport 1024:65535 -m conntrack "
        "--ctstate NEW -j ACCEPT"}},
      {"ssh with log",
       true,
       true,
       "A",
       {"    # Allow services for L2TP LNS($1) - SSH",
        "    /usr/sbin/iptables -t filter -A INPUT -i $1 -s $5 -p tcp --dport 22 --sport 1024:65535 -m conntrack "
        "--ctstate NEW -j LOG --log-level info --log-prefix \"SSH \"",
        "    /usr/sbin/iptables -t filter -A INPUT -i $1 -s $5 -p tcp --dport 22 --sport 1024:65535 -m conntrack "
        "--ctstate NEW -j ACCEPT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLinuxConf_FW fw;
    fw.spacing = "    ";
    // The action is set to "A" in each row, so the -D in the second row can come only from the
    // letter passed to the call. For SSH, port and service stay empty, as the method supplies 22
    // and the name itself.
    fw.varInit(c.log, "$1", "$5", "", c.ssh ? "" : "2404", "L2TP LNS", c.ssh ? "" : "IEC104", "LNS", "A");
    Lines out;
    if (c.ssh)
      fw.allowSSH(out, c.letter);
    else
      fw.allowPort(out, c.letter);
    EXPECT_EQ(out, c.expected);
  }
}

// No interface and "any" must give the same text: neither an -i option nor brackets after the
// name. An empty action still results in -A.
TEST(FirewallFragments, EmptyOptionsAndTheAnyInterfaceLeaveNoTrace) {
  TLinuxConf_FW fw;
  Lines out;
  fw.varInit(false, "", "", "", "", "LAN", "", "", "");
  fw.allowSSH(out);
  fw.varInit(false, "any", "", "", "", "LAN", "", "", "A");
  fw.allowSSH(out);
  EXPECT_EQ(out, (Lines{"# Allow services for LAN - SSH",
                        "/usr/sbin/iptables -t filter -A INPUT -p tcp --dport 22 --sport 1024:65535 -m conntrack "
                        "--ctstate NEW -j ACCEPT",
                        "# Allow services for LAN - SSH",
                        "/usr/sbin/iptables -t filter -A INPUT -p tcp --dport 22 --sport 1024:65535 -m conntrack "
                        "--ctstate NEW -j ACCEPT"}));

  // "any" after a named interface drops the restriction again; the prefix stands before
  // the SSH command only.
  fw.varInit(false, "eth0", "", "10.0.0.1", "", "LAN", "", "", "A");
  fw.prefix = "# ";
  out.clear();
  fw.allowSSH(out);
  EXPECT_EQ(out.at(0), "# Allow services for LAN(eth0) - SSH");
  EXPECT_EQ(out.at(1), "# /usr/sbin/iptables -t filter -A INPUT -i eth0 -d 10.0.0.1 -p tcp --dport 22 --sport "
                       "1024:65535 -m conntrack --ctstate NEW -j ACCEPT");
  fw.varInit(false, "any", "", "", "", "LAN", "", "", "");
  out.clear();
  fw.allowSSH(out);
  EXPECT_EQ(out.at(0), "# Allow services for LAN - SSH");
}

TEST(FirewallFragments, SuppressionListsAndClear) {
  TLinuxConf_FW fw;
  fw.varInit(false, "$1", "$5", "", "80", "L2TP LNS", "HTTP", "", "A");
  Lines first;
  fw.allowPort(first);
  // The four lines are the restriction's comment, the DROP rule, the service's comment and the
  // ACCEPT rule. The checks below refer to them by these positions.
  ASSERT_EQ(first.size(), 4U);

  // A known DROP line (compared without regard to case) is not repeated.
  fw.dropRuleIDs()->push_back(UpperCase(fw.RuleDrop));
  Lines second;
  fw.allowPort(second);
  // The comment above the DROP rule goes with it, so no heading is left standing without a
  // command.
  EXPECT_EQ(second, (Lines{first[2], first[3]}));

  // A known base rule writes nothing at all.
  fw.acceptRuleIDs()->push_back(fw.tmpRule);
  // tmpRule still holds the base rule of the last allowPort call. Once it is known, that port
  // writes nothing more, while SSH has a different base rule and still gets its two lines.
  Lines third;
  fw.allowPort(third);
  fw.allowSSH(third);
  EXPECT_EQ(third.size(), 2U) << "only the SSH group";

  // Lists of the caller's own, or none.
  Lines mine{first[1]};
  fw.SetdropRuleIDs(&mine);
  // Without an accept list nothing counts as known, so the ACCEPT pair that was held back above is
  // written again.
  fw.SetacceptRuleIDs(nullptr);
  Lines fourth;
  fw.allowPort(fourth);
  EXPECT_EQ(fourth, (Lines{first[2], first[3]}));
  // Taking the drop list away does not bring the restriction back: the DROP pair is still left
  // out.
  fw.SetdropRuleIDs(nullptr);
  Lines fifth;
  fw.allowPort(fifth);
  EXPECT_EQ(fifth, (Lines{first[2], first[3]}));

  fw.SetdropRuleIDs(&mine);
  fw.Clear();
  // Clear empties the list it was pointed to, even though that list belongs to the caller.
  EXPECT_TRUE(mine.empty());
  EXPECT_EQ(fw.acceptDeny, " -A");
  EXPECT_TRUE(fw.ifname.empty() && fw.source.empty() && fw.port.empty() && !fw.log);
}

TEST(FirewallFragments, DeleteActionStaysUntilAnotherLetterIsSet) {
  TLinuxConf_FW fw;
  fw.varInit(false, "$1", "$5", "", "22", "L2TP LNS", "SSH", "", "A");
  Lines out;
  fw.allowSSH(out, "D");
  fw.allowSSH(out);
  fw.allowSSH(out, "");
  // Each call adds a comment and a command, so the commands are at the odd indexes. The calls
  // without a letter and with an empty one must both keep the "D" of the first.
  for (std::size_t i = 1; i < out.size(); i += 2) EXPECT_NE(out[i].find(" -D INPUT"), std::string::npos) << out[i];
  // Empty interface and source leave the earlier $1 and $5 in place, whereas the action "A" does
  // replace the "D".
  fw.varInit(false, "", "", "", "", "L2TP LNS", "SSH", "", "A");
  out.clear();
  fw.allowSSH(out);
  EXPECT_NE(out.at(1).find(" -A INPUT -i $1 -s $5"), std::string::npos) << "options kept from the earlier call";

  // Services a rule writer has nothing to add for.
  Lines none;
  fw.allowDHCP(none);
  fw.allowDNS(none);
  fw.allowNTP(none);
  EXPECT_TRUE(none.empty());
}

// iptables takes a log prefix of 29 bytes at most: a longer service name is shortened, on
// a character boundary, keeping the blank after it.
TEST(FirewallFragments, ALongServiceNameGivesALogPrefixIptablesTakes) {
  // The blank counts towards the 29 bytes, which leaves 28 for the name. A name of 28 bytes stays
  // whole and one of 29 loses its last. In the last row a two-byte character fills bytes 28 and
  // 29; cutting after 28 would split it, so it is dropped entirely and the prefix has 28 bytes.
  struct Case {
    std::string service, prefix;
  } cases[] = {
      {"IEC104", "IEC104 "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01 "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01 "},
      {"Telecontrol service of the north substation", "Telecontrol service of the n "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0\xC3\xBC", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0 "},
  };
  for (const Case& c : cases) {
    TLinuxConf_FW fw;
    fw.varInit(true, "", "", "", " --dport 2404", "L2TP LNS", c.service, "", "A");
    Lines out;
    fw.allowPort(out);
    ASSERT_FALSE(out.empty());
    const std::string expected = "--log-prefix \"" + c.prefix + "\"";
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& l) {
      return l.size() >= expected.size() && l.compare(l.size() - expected.size(), expected.size(), expected) == 0;
    })) << c.service << "\n" << ::testing::PrintToString(out);
  }
}

// iptables itself keeps the whole prefix of a long service name (1.8 would cut a longer one
// without a word; older versions refuse it).
TEST(FirewallFragments, IptablesKeepsTheLogPrefixOfALongServiceName) {
  if (!test::ToolOnPath("iptables") && access("/usr/sbin/iptables", X_OK) != 0)
    GTEST_SKIP() << "iptables is not installed (scripts/deps installs it)";
  TLinuxConf_FW fw;
  fw.varInit(true, "", "", "", " --dport 2404", "L2TP LNS", "Telecontrol service of the north substation", "", "A");
  Lines out;
  fw.allowPort(out);
  std::string prefix;
  // The search text is 14 characters long, and the closing quote is the last character of the
  // line. Taking p + 15 off the line's length therefore leaves the prefix with its trailing blank,
  // 29 characters here.
  for (const std::string& l : out)
    if (const std::size_t p = l.find("--log-prefix \""); p != std::string::npos)
      prefix = l.substr(p + 14, l.size() - p - 15);
  ASSERT_FALSE(prefix.empty()) << ::testing::PrintToString(out);
  // The rule goes into a new network namespace, so the host's own rules are not touched. The
  // prefix is passed as an argument and reaches the script as $1, which keeps its blanks without
  // further quoting.
  const test::TToolRun r = test::RunTool(
      {"unshare", "-n", "sh", "-c",
       "iptables -A INPUT -p tcp --dport 2404 -j LOG --log-level info --log-prefix \"$1\" && iptables -S INPUT", "sh",
       prefix},
      true);
  // An error from unshare itself names the tool in the output. It says nothing about the prefix,
  // so the test is skipped and not failed.
  if (!r.started || r.output.find("unshare") != std::string::npos)
    GTEST_SKIP() << "cannot run iptables in a network namespace of its own here: " << r.output;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("--log-prefix \"" + prefix + "\""), std::string::npos) << prefix << "\n" << r.output;
}

}  // namespace
}  // namespace gw
