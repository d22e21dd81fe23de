// racoon.conf, psk.txt and the setkey policy scripts written and read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "gw_test_support.h"
#include "ipsec_fixture.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_IPSec.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using test::AddConnection;
using test::FakeIPsecParent;

// The whole line is compared, indentation included, so a line that is present with another indent
// counts as missing.
bool HasLine(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// Both policy scripts begin with these lines. The last one opens a shell if on the interface in
// $1, so each expected script below has to end with "fi".
const Lines kScriptHead = {"#!/bin/sh",
                           "# This script is called with the following arguments:",
                           "#    Arg  Name                          Example",
                           "#    $1   WAN Interface name            ppp0",
                           "#    $2   WAN IP                        12.34.56.78;",
                           "",
                           "if [ \"$1\" = \"ppp0\" ]; then"};

// The parts are joined in the order given, without separators, and an empty line has to be passed
// as a part of its own. This lets the up and down scripts share the head and the policy deletions.
Lines Concat(std::initializer_list<Lines> parts) {
  Lines r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

// The parent is declared before the model because the model is constructed with its address, and
// members are built in order of declaration. No format is set here: the tests rely on racoon being
// what a new model writes.
struct RacoonModel {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m{&parent};
  // The files have to be copied before toData(), which fills the connections from them. The target
  // gets file contents rather than the connection list of m, so whatever it holds afterwards has
  // been through the text.
  void ReadInto(TLinuxConf_IPsec_strongSwan& r) {
    r.CopyFiles(m);
    r.toData();
  }
};

// Disabled connections write nothing but still use up their number. The enabled one has list index
// 2 and is therefore written as ph1id 3 and remoteid 3. Both lifetimes are written in seconds:
// 43200 is 12 hours and 3600 is one hour.
TEST(IPsecRacoon, TheThirdConnectionWritesItsNumberAndSeconds) {
  RacoonModel r;
  AddConnection(r.m, "192.0.2.1")->ipsec_enabled = false;
  AddConnection(r.m, "192.0.2.2")->ipsec_enabled = false;
  AddConnection(r.m, "192.0.2.10", "eth0", "10.0.0.0/24", "two words");
  r.m.fromData();
  // The number ties the two blocks together: ph1id in the remote block and remoteid in the sainfo
  // block must agree, or the networks could not be matched to their peer on reading.
  const Lines conf = {"log info;",
                      "path pre_shared_key \"/etc/racoon/psk.txt\";",
                      "",
                      "remote 192.0.2.10 {",
                      "    ph1id 3;",
                      "",
                      "    exchange_mode main;",
                      "",
                      "    my_identifier address;",
                      "    peers_identifier address 192.0.2.10;",
                      "    verify_identifier on;",
                      "",
                      "    initial_contact on;",
                      "    passive off;",
                      "",
                      "    proposal_check obey;",
                      "",
                      "    nat_traversal on;",
                      "",
                      "    dpd_delay 60;",
                      "    dpd_retry 5;",
                      "    dpd_maxfail 5;",
                      "",
                      "    script \"/etc/racoon/phase1_tun\" phase1_up;",
                      "    script \"/etc/racoon/phase1_tun\" phase1_down;",
                      "    script \"/etc/racoon/phase1_tun\" phase1_dead;",
                      "",
                      "    proposal {",
                      "        lifetime time 43200 sec;",
                      "        encryption_algorithm aes 256;",
                      "        hash_algorithm sha256;",
                      "        dh_group 14;",
                      "        authentication_method pre_shared_key;",
                      "    }",
                      "}",
                      "",
                      "sainfo address 192.168.1.0/24 any address 10.0.0.0/24 any {",
                      "    remoteid 3;",
                      "    pfs_group 14;",
                      "    lifetime time 3600 sec;",
                      "    encryption_algorithm aes 256;",
                      "    authentication_algorithm hmac_sha384;",
                      "    compression_algorithm deflate;",
                      "}",
                      ""};
  EXPECT_EQ(r.m.file_racoon_conf->data(), conf);
  // The disabled peers have no key line. The key stands unquoted after the first blank, so its own
  // blank needs no escaping.
  EXPECT_EQ(r.m.file_psk_txt->data(), Lines({"192.0.2.10 two words"}));
  // The up and the down script both contain these deletions. $2 stays in the text and is filled in
  // by the shell when the script runs, since double quotes allow expansion. The "in" policy swaps
  // the networks as well as the tunnel ends.
  const Lines policy = {
      "    # IPsec policy for peer 192.0.2.10 from local 192.168.1.0/24 to remote 10.0.0.0/24",
      "    /bin/echo \"spddelete 192.168.1.0/24 10.0.0.0/24 any -P out ipsec esp/tunnel/$2-192.0.2.10/unique;\" | "
      "/usr/sbin/setkey -c",
      "    /bin/echo \"spddelete 10.0.0.0/24 192.168.1.0/24 any -P in ipsec esp/tunnel/192.0.2.10-$2/unique;\" | "
      "/usr/sbin/setkey -c"};
  // The same two policies with spdadd. They appear in the up script only, after the deletions, so
  // a second run for the same address first removes what the earlier run had added.
  const Lines add = {
      "    /bin/echo \"spdadd 192.168.1.0/24 10.0.0.0/24 any -P out ipsec esp/tunnel/$2-192.0.2.10/unique;\" | "
      "/usr/sbin/setkey -c",
      "    /bin/echo \"spdadd 10.0.0.0/24 192.168.1.0/24 any -P in ipsec esp/tunnel/192.0.2.10-$2/unique;\" | "
      "/usr/sbin/setkey -c"};
  EXPECT_EQ(r.m.file_ipsec_ipup->data(),
            Concat({kScriptHead, {"    logger \"ipsec-ip-up: config for $1:$2\""}, policy, add, {"", "fi"}}));
  EXPECT_EQ(r.m.file_ipsec_ipdown->data(),
            Concat({kScriptHead, {"    logger \"ipsec-ip-down: config for $1:$2\""}, policy, {"", "fi"}}));
  // This file holds no policies. It empties the kernel's associations and policies, and the
  // scripts add the policies once the WAN address is known.
  EXPECT_EQ(r.m.file_ipsec_tools_conf->data(), Lines({"#!/usr/sbin/setkey -f", "", "flush;", "spdflush;"}));

  TLinuxConf_IPsec_strongSwan b(&r.parent);
  r.ReadInto(b);
  EXPECT_EQ(b.setupFormat(), "racoon");
  // The two disabled connections left no trace in the files, so they are gone after reading. The
  // one that remains has index 0 but keeps 3 as its remoteID: position and number are separate
  // things.
  ASSERT_EQ(b.IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& c = *b.IPsecList.GetItems(0);
  EXPECT_EQ(c.ph1RemotePeer, "192.0.2.10");
  EXPECT_EQ(c.ph1PreSharedKey, "two words");
  // The unit is not restored: the model gets the seconds as plain text.
  EXPECT_EQ(c.ph1Keylife, "43200");
  EXPECT_EQ(c.ph2Keylife, "3600");
  EXPECT_EQ(c.remoteID, 3);
  EXPECT_EQ(c.ph1P.GetEncryption(), ipse_AES256);
  EXPECT_EQ(c.ph1P.GetAuthentication(), ipsa_SHA2_256);
  EXPECT_EQ(c.ph1P.GetDHGroup(), 14);
  EXPECT_EQ(c.ph2P.GetAuthentication(), ipsa_SHA2_384);
  EXPECT_EQ(c.ph2P.GetDHGroup(), 14);
  EXPECT_TRUE(c.DPD_enable);
  EXPECT_EQ(c.ph2SA_net().Value("eth0"), "10.0.0.0/24");
  EXPECT_EQ(c.ph2SP_net().Value("eth0"), "10.0.0.0/24");
}

// Each row spoils one setting of a connection that could otherwise be written. The write has to
// fail before the first file is touched, because a configuration replaced halfway would not match
// the other files.
TEST(IPsecRacoon, AProposalRacoonCannotExpressIsRefused) {
  // The lambdas capture nothing, which is what allows them to be stored as plain function
  // pointers. For ipsa_none the message has empty quotes, as that setting has no word to show.
  struct Case {
    void (*change)(TLinuxConf_IPsecSS_Item&);
    const char* message;
  } cases[] = {
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph1P.SetEncryption(ipse_AES192); },
       "racoon has no phase-1 encryption \"aes192\""},
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph2P.SetEncryption(ipse_AES128GCM128); },
       "racoon has no phase-2 encryption \"aes128gcm128\""},
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph1P.SetAuthentication(ipsa_AES_XCBC); },
       "racoon has no phase-1 hash \"aesxcbc\""},
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph2P.SetAuthentication(ipsa_none); },
       "racoon has no phase-2 authentication \"\""},
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph1P.SetDHGroup(19); }, "racoon has no phase-1 DH group 19"},
      {[](TLinuxConf_IPsecSS_Item& c) { c.ph2P.SetDHGroup(0); }, "racoon has no phase-2 PFS group 0"},
  };
  for (const auto& c : cases) {
    // A new model for each row keeps one row's change out of the next.
    RacoonModel r;
    // A new model would write "log info;", so "log debug;" shows whether racoon.conf was
    // rewritten. ipsec.conf belongs to another format and is watched too.
    r.m.file_racoon_conf->Setdata({"log debug;"});
    r.m.file_ipsec_conf->Setdata({"kept"});
    c.change(*AddConnection(r.m, "192.0.2.10", "eth0", "10.0.0.0/24"));
    // Messages count connections from 0, by list index, unlike the ph1id in the file, which starts
    // at 1.
    EXPECT_EQ(test::ErrorOf([&] { r.m.fromData(); }), std::string("IPsec: connection 0 (peer \"192.0.2.10\"): ") + c.message);
    EXPECT_EQ(r.m.file_racoon_conf->data(), Lines({"log debug;"}));
    EXPECT_EQ(r.m.file_ipsec_conf->data(), Lines({"kept"}));
  }
}

TEST(IPsecRacoon, AlgorithmsAndNumbersReadFromUserBlocks) {
  RacoonModel r;
  r.m.file_racoon_conf->Setdata({"log notify;",
                                 "remote Peer.Example.ORG {",
                                 "  ph1id 2;",
                                 "  dpd_delay 70000;",
                                 "  proposal {",
                                 "    lifetime time 8 hour;",
                                 "    encryption_algorithm blowfish;",
                                 "    hash_algorithm md5, sha1;",
                                 "    dh_group modp1024;",
                                 "  }",
                                 "}",
                                 "sainfo address 192.168.1.0/24 any address 10.1.0.0/16 any {",
                                 "  remoteid 2;",
                                 "  lifetime time 30 min;",
                                 "  encryption_algorithm aes 128, aes 256;",
                                 "  authentication_algorithm hmac_sha256;",
                                 "}",
                                 "sainfo address 10.50.0.0/16 any address 10.2.0.0/16 any {",
                                 "  remoteid 2;",
                                 "  pfs_group 2;",
                                 "}",
                                 "sainfo address 192.168.1.0/24 any address 10.5.0.0/16 any {",
                                 "  remoteid 5;",
                                 "}"});
  // The peer is in small letters here and in capitals in racoon.conf, and a tab separates it from
  // the key. Names are matched without regard to case, while the key keeps its case and its
  // blanks.
  r.m.file_psk_txt->Setdata({"# keys", "peer.example.org\tmixed Case key"});
  r.m.toData();
  EXPECT_EQ(r.m.log(), "notify");
  ASSERT_EQ(r.m.IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& c = *r.m.IPsecList.GetItems(0);
  EXPECT_EQ(c.ph1RemotePeer, "Peer.Example.ORG");
  EXPECT_EQ(c.ph1PreSharedKey, "mixed Case key");
  EXPECT_NO_THROW(r.m.fromData()) << "a host name in capitals is written as read";
  // Index 3 because a written file starts with the log line, the path line and an empty line.
  EXPECT_EQ(r.m.file_racoon_conf->data()[3], "remote Peer.Example.ORG {");
  // Units are converted to seconds: 8 hours * 3600 = 28800.
  EXPECT_EQ(c.ph1Keylife, "28800");
  // The delay is kept in 16 bits, so a larger number wraps around: 70000 - 65536 = 4464.
  EXPECT_EQ(c.dpd_delay, 70000 % 65536);
  EXPECT_EQ(c.ph1P.GetEncryption(), ipse_Blowfish);
  // Of a list such as "md5, sha1" the last name the model knows is taken.
  EXPECT_EQ(c.ph1P.GetAuthentication(), ipsa_SHA1);
  EXPECT_EQ(c.ph1P.GetDHGroup(), 5);  // names are no numbers
  // The later sainfo block gives the phase-2 values; both give their networks.
  EXPECT_EQ(c.ph2P.GetDHGroup(), 2);
  // The second block has no lifetime line, and the 30 min of the first block do not carry over to
  // it. The initial value is the text "1h", not a number of seconds.
  EXPECT_EQ(c.ph2Keylife, "1h");  // the initial value of that block
  EXPECT_EQ(c.ph2SA_net().Value("eth0"), "10.1.0.0/16");
  EXPECT_EQ(c.ph2SA_net().Value("10.50.0.0/16"), "10.2.0.0/16");
  EXPECT_EQ(c.ph2SA_net().Items().size(), 2u);
}

TEST(IPsecRacoon, FirstSainfoValues) {
  RacoonModel r;
  // Neither block has a number here, and the sainfo block is still assigned to the one remote
  // block. The second encryption_algorithm line names a cipher without a racoon word and must not
  // undo the first.
  r.m.file_racoon_conf->Setdata({"remote 192.0.2.10 {", "}",
                                 "sainfo address 192.168.1.0/24 any address 10.1.0.0/16 any {",
                                 "  lifetime time 30 min;", "  encryption_algorithm aes 128, aes 256;",
                                 "  authentication_algorithm hmac_sha256;", "  encryption_algorithm aes192;", "}"});
  r.m.toData();
  const TLinuxConf_IPsecSS_Item& c = *r.m.IPsecList.GetItems(0);
  // 30 minutes * 60 = 1800 seconds.
  EXPECT_EQ(c.ph2Keylife, "1800");
  EXPECT_EQ(c.ph2P.GetEncryption(), ipse_AES256);  // aes192 has no racoon word: unchanged
  EXPECT_TRUE(c.ph2P.IsSHA256_96());
  // The remote block is empty, so nothing in it asks for dead peer detection.
  EXPECT_FALSE(c.DPD_enable);
}

TEST(IPsecRacoon, ServerTunnelAndAnonymousBlocksAreNoConnections) {
  RacoonModel r;
  TLinuxConf_L2TP l2tp;
  // The tunnels have to be known before toData(), because reading compares the peers with them and
  // puts keys into them.
  r.parent.l2tp = &l2tp;
  test::AddTunnel(l2tp, 101, "198.51.100.1");
  r.m.file_racoon_conf->Setdata({"remote 198.51.100.1 {", "  ph1id 1;", "}", "remote anonymous {", "}",
                                 "sainfo anonymous {", "  pfs_group 2;", "}", "remote 192.0.2.10 {", "  ph1id 4;", "}",
                                 "sainfo address 192.168.1.0/24 any address 10.1.0.0/16 any {", "  remoteid 4;", "}"});
  // Each line has another owner: the address of tunnel 101, "*" for the server, and the peer of
  // the connection.
  r.m.file_psk_txt->Setdata({"198.51.100.1 lac key", "* server key", "192.0.2.10 own"});
  r.m.toData();
  EXPECT_TRUE(l2tp.ipsec_enabled()) << "sainfo anonymous means L2TP over IPsec";
  ASSERT_EQ(r.m.IPsecList.Count(), 1);
  EXPECT_EQ(r.m.IPsecList.GetItems(0)->ph1RemotePeer, "192.0.2.10");
  EXPECT_EQ(r.m.IPsecList.GetItems(0)->ph1PreSharedKey, "own");
  EXPECT_EQ(l2tp.laclnsListd().GetLACLNSObjects(0)->ipsec_psk, "lac key");
  EXPECT_EQ(l2tp.lns().ipsec_psk, "server key");
}

TEST(IPsecRacoon, PoliciesReadBackToTheirPeer) {
  RacoonModel r;
  // The first peer's address begins the second's.
  TLinuxConf_IPsecSS_Item* a = AddConnection(r.m, "192.0.2.1", "eth0", "10.1.0.0/16");
  TLinuxConf_IPsecSS_Item* b = AddConnection(r.m, "192.0.2.10", "eth1", "10.2.0.0/16,10.3.0.0/16");
  // For the first connection this replaces the policy network of eth0. The second one was added
  // with eth1, so eth0 becomes a further entry. The policy networks now differ from those in
  // ph2SA_net(), and mixing up the two on reading would show.
  a->ph2SP_net().SetValue("eth0", "10.11.0.0/16");
  b->ph2SP_net().SetValue("eth0", "10.12.0.0/16");
  r.m.fromData();
  TLinuxConf_IPsec_strongSwan back(&r.parent);
  r.ReadInto(back);
  ASSERT_EQ(back.IPsecList.Count(), 2);
  // Whole maps are compared, so a policy assigned to the wrong peer fails for both connections:
  // one has an entry too many, the other one too few.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(back.IPsecList.GetItems(i)->ph2SP_net().Items(), r.m.IPsecList.GetItems(i)->ph2SP_net().Items()) << i;
  // A name is "ipsec", the list index, a colon and the interface. The interfaces come in the order
  // in which the entries were made, so eth1 stands before eth0 for the second connection.
  TStrings names;
  back.GetIfListA(names);
  EXPECT_EQ(names, TStrings({"ipsec0:eth0", "ipsec1:eth1", "ipsec1:eth0"}));
}

TEST(IPsecRacoon, NothingEnabledWritesTheHeadersOnly) {
  RacoonModel r;
  r.m.file_ipsec_tools_conf->Setdata({"# mine"});
  r.m.fromData();
  EXPECT_EQ(r.m.file_racoon_conf->data(), Lines({"log info;", "path pre_shared_key \"/etc/racoon/psk.txt\";", ""}));
  // The logger line stays even without policies. A shell if needs at least one command between
  // then and fi, or the script would be a syntax error.
  EXPECT_EQ(r.m.file_ipsec_ipup->data(), Concat({kScriptHead, {"    logger \"ipsec-ip-up: config for $1:$2\"", "fi"}}));
  EXPECT_EQ(r.m.file_ipsec_ipdown->data(),
            Concat({kScriptHead, {"    logger \"ipsec-ip-down: config for $1:$2\"", "fi"}}));
  // The flush commands are written only when there is something to set up, so a file edited by
  // hand is left alone here.
  EXPECT_EQ(r.m.file_ipsec_tools_conf->data(), Lines({"# mine"}));
  EXPECT_TRUE(r.m.file_psk_txt->data().empty());
}

TEST(IPsecRacoon, L2TPOverIPsecBlocksAndPolicies) {
  RacoonModel r;
  TLinuxConf_L2TP l2tp;
  r.parent.l2tp = &l2tp;
  l2tp.Setipsec_enabled(true);
  test::AddTunnel(l2tp, 105, "198.51.100.5")->ipsec_psk = "lac";
  l2tp.lns().enabled = true;
  l2tp.lns().ipsec_psk = "srv";
  r.m.fromData();
  const Lines& c = r.m.file_racoon_conf->data();
  // The indices below need this size. The sum follows the layout: 3 head lines, 29 for the
  // tunnel's remote block, 33 for the anonymous one and 8 for the sainfo block.
  ASSERT_GE(c.size(), 3u + 29 + 33 + 8);
  EXPECT_EQ(c[3], "remote 198.51.100.5 {");
  // In a connection's block this is the seventh line, here it is the fifth: a tunnel has no ph1id
  // line and no empty line after it.
  EXPECT_EQ(c[7], "    peers_identifier address 198.51.100.5;");
  EXPECT_EQ(c[31], "");
  EXPECT_EQ(c[32], "remote anonymous {");
  // 3 + 29 = 32 is where the anonymous block starts, and 33 lines later comes the sainfo block.
  EXPECT_EQ(c[32 + 33], "sainfo anonymous {");
  EXPECT_EQ(c.back(), "");
  EXPECT_EQ(r.m.file_psk_txt->data(), Lines({"198.51.100.5 lac", "* srv"}));
  const Lines& up = r.m.file_ipsec_ipup->data();
  EXPECT_TRUE(HasLine(up, "    # LAC 105"));
  // L2TP uses transport mode between the two hosts, so the policy covers udp from a /32 to a /32
  // and leaves the tunnel ends empty between the slashes.
  EXPECT_TRUE(HasLine(up, "    /bin/echo \"spdadd 198.51.100.5/32 $2/32 udp -P in ipsec esp/transport//require;\" | "
                          "/usr/sbin/setkey -c"));
  // The down script may delete policies but must not add one.
  EXPECT_FALSE(HasLine(r.m.file_ipsec_ipdown->data(),
                       "    /bin/echo \"spdadd $2/32 198.51.100.5/32 udp -P out ipsec esp/transport//require;\" | "
                       "/usr/sbin/setkey -c"));
  // The same four lines as for a connection: L2TP over IPsec alone is enough for this file to be
  // written.
  EXPECT_EQ(r.m.file_ipsec_tools_conf->data().size(), 4u);
}

// Values that would change a line of racoon.conf or a command of the policy scripts.
TEST(IPsecRacoon, HostileValuesAreRefusedAndNoFileChanges) {
  // The change gets the parent, the model and the connection, as the bad value may sit in any of
  // them. Line breaks in a value are shown as \n, which keeps a message on one line. The row for
  // the key names the connection but does not quote the key. "Anonymous" is refused in any case,
  // since racoon's word for it matches every peer.
  struct Case {
    const char* what;
    void (*change)(test::FakeIPsecParent&, TLinuxConf_IPsec_strongSwan&, TLinuxConf_IPsecSS_Item&);
    const char* message;
  } cases[] = {
      {"peer", [](auto&, auto&, auto& c) { c.ph1RemotePeer = "192.0.2.10; reboot"; },
       "IPsec: the peer \"192.0.2.10; reboot\" of connection 0 is no IPv4 address or host name"},
      {"any peer", [](auto&, auto&, auto& c) { c.ph1RemotePeer = "Anonymous"; },
       "IPsec: the peer \"Anonymous\" of connection 0 would stand for any peer"},
      {"peer with quote", [](auto&, auto&, auto& c) { c.ph1RemotePeer = "x\"$(reboot)\""; },
       "IPsec: the peer \"x\"$(reboot)\"\" of connection 0 is no IPv4 address or host name"},
      {"remote network", [](auto&, auto&, auto& c) { c.ph2SP_net().SetValue("eth0", "10.0.0.0/24\";reboot;\""); },
       "IPsec: connection 0 (peer \"192.0.2.10\"): the remote network \"10.0.0.0/24\";reboot;\"\" is no IPv4 address "
       "or network"},
      {"policy interface", [](auto&, auto&, auto& c) { c.ph2SP_net().SetValue("$(reboot)", "10.0.0.0/24"); },
       "IPsec: connection 0 (peer \"192.0.2.10\"): the local network \"$(reboot)\" (of \"$(reboot)\") is no IPv4 "
       "address or network"},
      {"remote network with line break", [](auto&, auto&, auto& c) { c.ph2SA_net().SetValue("eth0", "10.0.0.0/24\nx"); },
       "IPsec: connection 0 (peer \"192.0.2.10\"): the remote network \"10.0.0.0/24\\nx\" is no IPv4 address or network"},
      {"WAN interface", [](auto& p, auto&, auto&) { p.wan = "ppp0\" ]; reboot; [ \""; },
       "IPsec: the WAN interface \"ppp0\" ]; reboot; [ \"\" may hold only letters, digits and . _ - : @"},
      {"log level", [](auto&, auto& m, auto&) { m.Setlog("info;\nscript \"/tmp/x\" phase1_up"); },
       "IPsec: the racoon log level \"info;\\nscript \"/tmp/x\" phase1_up\" may hold only letters and digits"},
      {"key", [](auto&, auto&, auto& c) { c.ph1PreSharedKey = "secret\n10.9.9.9 other"; },
       "IPsec: the pre-shared key of connection 0 (peer \"192.0.2.10\") may not hold control characters"},
      {"IKE version", [](auto&, auto&, auto& c) { c.IKEv = "2"; },
       "IPsec: connection 0 (peer \"192.0.2.10\"): racoon has no IKEv2"},
  };
  for (const auto& c : cases) {
    RacoonModel r;
    // All four files get a known line first, so that even a single file written before the check
    // failed would be noticed.
    for (TLinuxConfFile* f : {r.m.file_racoon_conf, r.m.file_psk_txt, r.m.file_ipsec_ipup, r.m.file_ipsec_ipdown})
      f->Setdata({"before"});
    // The connection is valid until the row changes it, so the error can come from that change
    // alone.
    TLinuxConf_IPsecSS_Item* item = AddConnection(r.m, "192.0.2.10", "eth0", "10.0.0.0/24", "k");
    c.change(r.parent, r.m, *item);
    EXPECT_EQ(test::ErrorOf([&] { r.m.fromData(); }), c.message) << c.what;
    for (TLinuxConfFile* f : {r.m.file_racoon_conf, r.m.file_psk_txt, r.m.file_ipsec_ipup, r.m.file_ipsec_ipdown})
      EXPECT_EQ(f->data(), Lines({"before"})) << c.what;
  }
}

// racoon takes a key as the rest of its psk.txt line and "0x..." as hexadecimal, and has
// no Base64: a key read from a strongSwan file in its encoded form, or one racoon would
// read otherwise, is written as the octets strongSwan uses, and read back they stay so.
TEST(IPsecRacoon, KeysReachPskTxtAsTheOctetsStrongSwanUses) {
  // A key goes out as text where racoon reads it as the same octets, and otherwise in hexadecimal.
  // " leading blank" begins with 0x20 because racoon would skip the blank. "0xZZ" is no valid
  // hexadecimal, so its four characters are the key and are written as 30 78 5a 5a.
  struct Case {
    const char* key;
    const char* line;  // in psk.txt, after the peer and one blank
  } cases[] = {
      {"plain key", "plain key"},
      {"trailing blank ", "trailing blank "},
      {"J\xC3\xBCrgen #1", "J\xC3\xBCrgen #1"},
      {"0x4142", "0x4142"},
      {"0X4142", "0x4142"},
      {"0sYWJj", "0x616263"},
      {"0sSsO8cmdlbiDigqw=", "0x4ac3bc7267656e20e282ac"},
      {" leading blank", "0x206c656164696e6720626c616e6b"},
      {"0xZZ", "0x30785a5a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeIPsecParent parent;
    TLinuxConf_L2TP l2tp;
    parent.l2tp = &l2tp;
    l2tp.Setipsec_enabled(true);
    // The same key is given to a tunnel, the server and a connection, because each has its own
    // line in psk.txt and all three have to follow the same rule.
    test::AddTunnel(l2tp, 101, "198.51.100.1")->ipsec_psk = c.key;
    l2tp.lns().enabled = true;
    l2tp.lns().ipsec_psk = c.key;
    TLinuxConf_IPsec_strongSwan m(&parent);
    AddConnection(m, "192.0.2.10", "eth0", "10.0.0.0/24", c.key);
    m.fromData();
    EXPECT_EQ(m.file_psk_txt->data(), Lines({std::string("192.0.2.10 ") + c.line, std::string("198.51.100.1 ") + c.line,
                                             std::string("* ") + c.line}));
    // This model shares the parent, so toData() also overwrites the server key in l2tp, which is
    // checked below.
    TLinuxConf_IPsec_strongSwan back(&parent);
    back.CopyFiles(m);
    back.toData();
    ASSERT_EQ(back.IPsecList.Count(), 1);
    // The octets are compared, not the text: a key given as 0s... comes back as 0x..., spelled
    // differently but the same secret.
    EXPECT_EQ(SecretOctets(back.IPsecList.GetItems(0)->ph1PreSharedKey), SecretOctets(c.key));
    EXPECT_EQ(SecretOctets(l2tp.lns().ipsec_psk), SecretOctets(c.key));
  }
}

TEST(IPsecRacoon, BraceBlocks) {
  const Lines l = {"remote a {", "  x {", "  }", "}", "after", "open {", "  {"};
  Lines block;
  int index = -1;
  TLinuxConf_IPsec_strongSwan::readBraceBlock(l, 0, block, index);
  EXPECT_EQ(block, Lines(l.begin(), l.begin() + 4));
  EXPECT_EQ(index, 3);
  // A line without a brace is a block of one line, and the index is that line itself.
  TLinuxConf_IPsec_strongSwan::readBraceBlock(l, 4, block, index);
  EXPECT_EQ(block, Lines({"after"}));
  EXPECT_EQ(index, 4);
  TLinuxConf_IPsec_strongSwan::readBraceBlock(l, 5, block, index);
  EXPECT_EQ(block, Lines({"open {", "  {"}));
  EXPECT_EQ(index, 4) << "a block that never closes leaves the index";
}

}  // namespace
}  // namespace gw
