#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "l2tp_fixture.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using test::AddTunnel;

bool Has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// Two tunnels to one peer address under different local names: pppd picks the secret by
// the client name, so each line belongs to its own tunnel. Expected: both passwords read back.
TEST(OutsideL2TPSecrets, TunnelsSharingARemoteAddressKeepTheirOwnPasswords) {
  TLinuxConf_L2TP m;
  AddTunnel(m, 101, "192.0.2.1", "", "gw-a", "alpha");
  AddTunnel(m, 102, "192.0.2.1", "", "gw-b", "bravo");
  m.fromData();
  ASSERT_TRUE(Has(m.file_chap_secrets->data(), "gw-a * \"alpha\" 192.0.2.1"));
  TLinuxConf_L2TP back;
  back.CopyFiles(m);
  back.toData();
  ASSERT_EQ(back.laclnsListd().Count(), 2);
  EXPECT_EQ(back.laclnsListd().GetLACLNSObjects(0)->password, "alpha");
  EXPECT_EQ(back.laclnsListd().GetLACLNSObjects(1)->password, "bravo");
  // Saved again with no edit, both lines must still be there.
  back.fromData();
  EXPECT_TRUE(Has(back.file_chap_secrets->data(), "gw-a * \"alpha\" 192.0.2.1"))
      << ::testing::PrintToString(back.file_chap_secrets->data());
}

// A dial-in user whose fixed address equals a tunnel's peer address is still a user of the
// server: pppd's server side matches its own name (column one), never the tunnel's.
// Expected: alice stays a server user, the tunnel keeps its own password.
TEST(OutsideL2TPSecrets, AServerUserIsNotTakenForATunnelOfTheSameAddress) {
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata({"[global]", "[lns default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20",
                               "[lac far]", "lns = 10.8.0.5", "hostname = gw"});
  m.file_chap_secrets->Setdata({"gw * \"tunnel\" 10.8.0.5", "alice * \"a pw\" 10.8.0.5"});
  m.toData();
  ASSERT_EQ(m.laclnsListd().Count(), 1);
  EXPECT_EQ(m.laclnsListd().GetLACLNSObjects(0)->password, "tunnel");
  EXPECT_EQ(m.lns().chap_entries, Lines{"alice * \"a pw\" 10.8.0.5"});
}

// pppd takes "#" after the address as the start of a comment: the line still holds a user.
// Expected: the user is listed and her ip-up route survives a load and a save without edit.
TEST(OutsideL2TPSecrets, AUserLineWithATrailingCommentStaysAUser) {
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata({"[global]", "[lns default]", "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20"});
  m.file_chap_secrets->Setdata({"alice * \"a pw\" 10.8.0.5 # branch office"});
  m.file_l2tp_ipup->Setdata({"if [ \"$5\" = \"10.8.0.5\" ]; then", "    /sbin/ip route add 192.168.5.0/24 via $5", "fi"});
  m.toData();
  TStrings ifs;
  m.GetIfListA(ifs);
  EXPECT_EQ(ifs, Lines{"pppX(alice)"});
  m.fromData();
  EXPECT_TRUE(Has(m.file_l2tp_ipup->data(), "    /sbin/ip route add 192.168.5.0/24 via $5"))
      << ::testing::PrintToString(m.file_l2tp_ipup->data());
}

// A user line read as pppd's getword reads it: quotes of either kind group and go, even
// inside a word, a backslash escapes, and "#" outside quotes ends the word and the line.
TEST(L2TPSecrets, AUserLineReadsAsPppdReadsIt) {
  struct Case {
    const char* line;
    const char* user;  // empty: the line holds no user
    const char* password;
  };
  const Case cases[] = {
      {"alice * \"a pw\" 10.8.0.5", "alice", "a pw"},
      {"alice * 'a pw' 10.8.0.5", "alice", "a pw"},
      {"alice * a\\ pw 10.8.0.5", "alice", "a pw"},
      {"alice\t*\t'it\"s'\t10.8.0.5", "alice", "it\"s"},
      {"alice * \"say 'hi'\" 10.8.0.5", "alice", "say 'hi'"},
      {"alice * a\"b c\"d 10.8.0.5", "alice", "ab cd"},
      {"alice * a\\sb\\101\\x42 10.8.0.5", "alice", "a bAB"},
      {"'al ice' * pw 10.8.0.5", "al ice", "pw"},
      {"alice * \"#pw\" 10.8.0.5", "alice", "#pw"},
      {"alice * \\#pw 10.8.0.5", "alice", "#pw"},
      {"alice * pw#x 10.8.0.5", "", ""},  // "pw", then a comment: three words
      {"# alice * pw 10.8.0.5", "", ""},
      {"alice * 'a pw 10.8.0.5", "", ""},  // the quote runs to the line's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TLinuxConf_L2TP_LNS_User u;
    u.SetchapEntry(c.line);
    EXPECT_EQ(u.user, c.user);
    EXPECT_EQ(u.password, c.password);
    EXPECT_EQ(u.ipaddr, *c.user ? "10.8.0.5" : "");
  }
}

// A tunnel section with its own "name" key: xl2tpd hands that name to pppd, which looks up
// its secret under it. Expected: the written chap-secrets line starts with that name.
TEST(OutsideL2TPSecrets, TheSecretLineFollowsTheAuthenticationName) {
  TLinuxConf_L2TP m;
  m.file_xl2tpd_conf->Setdata({"[global]", "[lac office]", "lns = 192.0.2.1", "hostname = gw1", "name = gw1-auth",
                               "pppoptfile = /etc/l2tp/ppp101_options"});
  m.file_chap_secrets->Setdata({"gw1-auth * \"tunnel pw\" 192.0.2.1"});
  m.toData();
  ASSERT_EQ(m.laclnsListd().Count(), 1);
  m.fromData();
  EXPECT_EQ(m.file_chap_secrets->data(), Lines{"gw1-auth * \"tunnel pw\" 192.0.2.1"});
}

}  // namespace
}  // namespace gw
