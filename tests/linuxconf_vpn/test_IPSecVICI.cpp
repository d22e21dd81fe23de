// swanctl.conf written from the connections and read back.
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

// A line matches whole, leading blanks included, so the indentation in an expected string also
// says how deep the key must stand in the file.
bool HasLine(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

std::string Text(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// The parent is declared before the model because members are built in that order and the model is
// given the parent's address. Write returns a copy of the file's lines, so a result taken earlier
// stays as it was when the model is written again.
struct ViciModel {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m{&parent};
  ViciModel() { m.SetsetupFormat("vici"); }
  Lines Write() {
    m.fromData();
    return m.file_swanctl_conf->data();
  }
};

// Compares the whole file, so a changed default, key order or indentation shows here first. The
// dpd_timeout is the delay times one more than the allowed failures: 60 * (5 + 1) = 360s, and
// reading turns it back into a dpd_maxfail of 5. The key "secret" goes out as 0s followed by its
// Base64 form, which spares the file any quoting of the key's characters.
TEST(IPsecVICI, OneConnectionFromAnEmptyStore) {
  ViciModel v;
  AddConnection(v.m, "192.0.2.10", "eth0", "10.0.0.0/24", "secret")->IKEv = "2";
  const Lines expected = {"connections {",
                          "  con0 {",
                          "    version = 2",
                          "    unique = replace",
                          "    fragmentation = yes",
                          "    remote_addrs = 192.0.2.10",
                          "    local {",
                          "      id = %any",
                          "      auth = psk",
                          "    }",
                          "    remote {",
                          "      id = 192.0.2.10",
                          "      auth = psk",
                          "    }",
                          "    dpd_delay = 60s",
                          "    dpd_timeout = 360s",
                          "    rekey_time = 12h",
                          "    proposals = aes256-sha256-modp2048,default",
                          "    children {",
                          "      con0_0 {",
                          "        mode = tunnel",
                          "        policies = yes",
                          "        esp_proposals = aes256-sha384-modp2048,default",
                          "        rekey_time = 1h",
                          "        sha256_96 = no",
                          "        updown = /usr/libexec/ipsec/_updown iptables",
                          "        ipcomp = yes",
                          "        local_ts = 192.168.1.0/24",
                          "        remote_ts = 10.0.0.0/24",
                          "        start_action = trap",
                          "        dpd_action = trap",
                          "      }",
                          "    }",
                          "  }",
                          "}",
                          "secrets {",
                          "  ike-0 {",
                          "    secret = 0sc2VjcmV0",
                          "    id-0 = %any",
                          "    id-1 = 192.0.2.10",
                          "  }",
                          "}"};
  EXPECT_EQ(v.Write(), expected);
  // With the vici format chosen, the files of the other two setups must stay empty.
  EXPECT_TRUE(v.m.file_ipsec_conf->data().empty());
  EXPECT_TRUE(v.m.file_racoon_conf->data().empty());

  // A second model gets nothing but the files, so the values checked below must come from the text
  // and cannot be left over in the first model.
  TLinuxConf_IPsec_strongSwan r(&v.parent);
  r.CopyFiles(v.m);
  r.toData();
  EXPECT_EQ(r.setupFormat(), "vici");
  ASSERT_EQ(r.IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& b = *r.IPsecList.GetItems(0);
  EXPECT_EQ(b.IKEv, "2");
  EXPECT_EQ(b.ph1PreSharedKey, "secret");
  EXPECT_EQ(b.ph1RemotePeer, "192.0.2.10");
  EXPECT_TRUE(b.DPD_enable);
  EXPECT_EQ(b.dpd_maxfail, 5);
  EXPECT_EQ(b.ph1P.GetText(), "aes256-sha256-modp2048,default");
  EXPECT_EQ(b.ph2P.GetText(), "aes256-sha384-modp2048,default");
  // The one remote_ts of the child fills both the SA net and the SP net on reading.
  EXPECT_EQ(b.ph2SA_net().Value("eth0"), "10.0.0.0/24");
  EXPECT_EQ(b.ph2SP_net().Value("eth0"), "10.0.0.0/24");
}

// A first proposal of the dialog's choices strongSwan cannot take is refused in both
// strongSwan setups before a file changes; a text the file holds in a form of its own is
// written as it stands.
TEST(IPsecStrongSwan, AProposalStrongSwanCannotTakeIsRefused) {
  // Each row sets encryption, authentication and group 14 on one proposal. IKE needs an integrity
  // algorithm, or a PRF with a GCM cipher: aes128gcm128-modp2048 is refused,
  // aes128gcm128-prfsha256-modp2048 is taken. ESP is less strict: aes128-modp2048 without
  // integrity passes there, and next to GCM the DES choice does not even reach the text.
  struct Case {
    bool esp;
    TIPsecEncryption e;
    TIPsecAuthentication a;
    const char* text;  // the first proposal's text afterwards
    const char* lacks;  // empty: taken
  } cases[] = {
      {false, ipse_AES256, ipsa_none, "aes256-modp2048", "an integrity algorithm"},
      {false, ipse_AES256, ipsa_3DES, "aes256-3des-modp2048", "an integrity algorithm"},
      {false, ipse_AES128GCM128, ipsa_none, "aes128gcm128-modp2048", "a PRF algorithm"},
      {false, ipse_none, ipsa_SHA1, "sha1-modp2048", "an encryption algorithm"},
      {true, ipse_3DES, ipsa_DES, "3des-des-modp2048",
       "an integrity algorithm (strongSwan has no DES or 3DES integrity)"},
      {true, ipse_AES128GCM128, ipsa_DES, "aes128gcm128-modp2048", ""},
      {true, ipse_AES128, ipsa_none, "aes128-modp2048", ""},
      {false, ipse_AES128GCM128, ipsa_SHA2_256, "aes128gcm128-prfsha256-modp2048", ""},
  };
  // Both setups run the same rows and must give the same message, so the check may not depend on
  // which file would be written.
  for (const char* setup : {"vici", "stroke"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(setup) + " " + c.text);
      FakeIPsecParent parent;
      TLinuxConf_IPsec_strongSwan m(&parent);
      m.SetsetupFormat(setup);
      // Both files get a marker line, whichever setup is active. A refusal that came after part of
      // the writing would replace it.
      m.file_swanctl_conf->Setdata({"# before"});
      m.file_ipsec_conf->Setdata({"# before"});
      TLinuxConf_IPsecSS_Item* item = AddConnection(m, "192.0.2.1", "eth0", "10.0.0.0/24", "k");
      // A reference, not a copy: the setters below have to change the proposal list inside the
      // connection.
      TIPSecSSProposalList& p = c.esp ? item->ph2P : item->ph1P;
      p.SetEncryption(c.e);
      p.SetAuthentication(c.a);
      p.SetDHGroup(14);
      // The setters rebuild the text of the first proposal. If that text were wrong, the message
      // compared further down would fail for a reason of its own, so the row stops here.
      ASSERT_EQ(p.FfirstP, c.text);
      const std::string error = test::ErrorOf([&] { m.fromData(); });
      // A row that is taken ends here, since its files have been written and no longer hold the
      // marker.
      if (*c.lacks == 0) {
        EXPECT_EQ(error, "");
        continue;
      }
      // The message names the connection by its index from 0 and by its peer, then the proposal as
      // text, so the user can find the entry to change.
      EXPECT_EQ(error, std::string("IPsec: connection 0 (peer \"192.0.2.1\"): the ") + (c.esp ? "ESP" : "IKE") +
                           " proposal \"" + c.text + "\" lacks " + c.lacks);
      EXPECT_EQ(m.file_swanctl_conf->data(), Lines({"# before"}));
      EXPECT_EQ(m.file_ipsec_conf->data(), Lines({"# before"}));
    }
  // A proposal of keywords the tables do not know is the file's: it goes out as read.
  ViciModel v;
  v.m.file_swanctl_conf->Setdata({"connections {", "  con0 {", "    remote_addrs = 192.0.2.1",
                                  "    proposals = chacha20poly1305-prfsha256-x25519", "  }", "}"});
  v.m.toData();
  // The text read has no secrets section, and a connection without a key is refused on writing.
  // The key is set so that the proposal is what this write tests.
  v.m.IPsecList.GetItems(0)->ph1PreSharedKey = "k";
  EXPECT_TRUE(HasLine(v.Write(), "    proposals = chacha20poly1305-prfsha256-x25519"));
}

// A delay of 0 makes the timeout 0 as well, whatever the number of failures. Both keys are still
// written as 0s, but the child loses its dpd_action line, and reading the result gives DPD_enable
// as false.
TEST(IPsecVICI, DpdWithoutDelayIsWrittenOffAndReadsBackOff) {
  ViciModel v;
  AddConnection(v.m, "192.0.2.10", "eth0", "10.0.0.0/24")->dpd_delay = 0;
  const Lines l = v.Write();
  EXPECT_TRUE(HasLine(l, "    dpd_delay = 0s"));
  EXPECT_TRUE(HasLine(l, "    dpd_timeout = 0s"));
  EXPECT_FALSE(HasLine(l, "        dpd_action = trap"));
  v.m.toData();
  EXPECT_FALSE(v.m.IPsecList.GetItems(0)->DPD_enable);
}

// The values differ from those a new connection gets (tunnel, trap), so a write that fell back on
// the defaults would be noticed. The pools section belongs to no connection and has to pass
// through. Its one-line office block comes back spread over several lines, which is why addrs is
// looked for on a line of its own.
TEST(IPsecVICI, WhatTheUserTypedSurvives) {
  ViciModel v;
  v.m.file_swanctl_conf->Setdata({"connections {", "  con0 {", "    version = 1", "    remote_addrs = 192.0.2.10",
                                  "    children {", "      con0_0 {", "        mode = transport",
                                  "        start_action = start", "        local_ts = 192.168.1.0/24",
                                  "        remote_ts = 10.0.0.0/24", "      }", "    }", "  }", "}", "pools {",
                                  "  office { addrs = 10.3.0.0/24 }", "}"});
  v.m.toData();
  ASSERT_EQ(v.m.IPsecList.Count(), 1);
  EXPECT_EQ(v.m.IPsecList.GetItems(0)->IKEv, "1");
  v.m.IPsecList.GetItems(0)->ph1PreSharedKey = "k";
  const Lines l = v.Write();
  for (const char* kept : {"        mode = transport", "        start_action = start", "pools {", "    addrs = 10.3.0.0/24",
                           "    version = 1"})
    EXPECT_TRUE(HasLine(l, kept)) << kept;
}

// The phase 2 proposals and lifetime are read from the child numbered 0. With con0_1 alone, its
// aes128-sha1 and 20m are not taken over and the initial values stay, while its remote_ts still
// reaches the phase 2 nets.
TEST(IPsecVICI, AMissingFirstChildKeepsTheInitialPhaseTwo) {
  ViciModel v;
  v.m.file_swanctl_conf->Setdata({"connections {", "  con0 {", "    children {", "      con0_1 {",
                                  "        esp_proposals = aes128-sha1", "        rekey_time = 20m",
                                  "        local_ts = 192.168.1.0/24", "        remote_ts = 10.7.0.0/16", "      }",
                                  "    }", "  }", "}"});
  v.m.toData();
  const TLinuxConf_IPsecSS_Item& b = *v.m.IPsecList.GetItems(0);
  EXPECT_EQ(b.ph2P.GetText(), "aes256-sha384-modp2048,default");
  EXPECT_EQ(b.ph2Keylife, "1h");
  EXPECT_EQ(b.ph2SA_net().Value("eth0"), "10.7.0.0/16");
  // A connection without a version line reads as an empty IKEv, not as a default, and the write
  // below puts out the key with nothing after the blank.
  EXPECT_EQ(b.IKEv, "");
  v.m.IPsecList.GetItems(0)->ph1PreSharedKey = "k";
  EXPECT_TRUE(HasLine(v.Write(), "    version = "));
}

// Such a secret stays in the model in its 0s form, prefix included, and is written back unchanged.
// Encoding it again as if it were typed text would give a different key. The connection has no
// keys and the secret no ids, yet the two are still brought together.
TEST(IPsecVICI, ASecretThatIsNoTextStaysAsWritten) {
  ViciModel v;
  v.m.file_swanctl_conf->Setdata(
      {"connections {", "  con0 {", "  }", "}", "secrets {", "  ike-0 {", "    secret = 0sAAEC", "  }", "}"});
  v.m.toData();
  EXPECT_EQ(v.m.IPsecList.GetItems(0)->ph1PreSharedKey, "0sAAEC");
  EXPECT_TRUE(HasLine(v.Write(), "    secret = 0sAAEC"));
}

// Eleven connections give the first two-digit name, con10. Sorted as text it would come before
// con2, so the checks on index 10 fail unless the sections are read in the order of their numbers.
TEST(IPsecVICI, ConnectionsPastTheTenthReadBackAndGoneOnesAreRemoved) {
  ViciModel v;
  for (int n = 0; n < 11; ++n)
    AddConnection(v.m, "192.0.2." + std::to_string(n + 1), "eth0", "10.0." + std::to_string(n) + ".0/24",
                  "k" + std::to_string(n));
  v.Write();
  TLinuxConf_IPsec_strongSwan r(&v.parent);
  r.CopyFiles(v.m);
  r.toData();
  ASSERT_EQ(r.IPsecList.Count(), 11);
  EXPECT_EQ(r.IPsecList.GetItems(10)->ph1PreSharedKey, "k10");
  EXPECT_EQ(r.IPsecList.GetItems(10)->ph2SA_net().Value("eth0"), "10.0.10.0/24");
  // The file still holds con10 and ike-10 from the first write. The next write has to take both
  // out, or the deleted connection would still be loaded with its key.
  v.m.IPsecList.Delete(10);
  const Lines l = v.Write();
  EXPECT_FALSE(HasLine(l, "  con10 {"));
  EXPECT_FALSE(HasLine(l, "  ike-10 {"));
  EXPECT_TRUE(HasLine(l, "  con9 {"));
}

// Keys set by hand in a connection stay with it when a connection before it is deleted,
// and go with a deleted one.
// Identities the file gives a connection and its secret stay while the peer stays; a new
// peer brings its own.
TEST(IPsecVICI, TheIdentitiesOfTheFileStayUntilThePeerChanges) {
  ViciModel v;
  // The identity holds a blank and a #, which would start a comment outside quotes, so the quotes
  // must survive the round trip in both sections.
  v.m.file_swanctl_conf->Setdata({"connections {", "  con0 {", "    remote_addrs = 192.0.2.10", "    remote {",
                                  "      auth = psk", "      id = \"CN=peer #1\"", "    }", "  }", "}", "secrets {",
                                  "  ike-0 {", "    secret = s3cret", "    id-1 = \"CN=peer #1\"", "  }", "}"});
  v.m.toData();
  ASSERT_EQ(v.m.IPsecList.Count(), 1);
  Lines l = v.Write();
  EXPECT_TRUE(HasLine(l, "      id = \"CN=peer #1\"")) << Text(l);
  EXPECT_TRUE(HasLine(l, "    id-1 = \"CN=peer #1\"")) << Text(l);
  // The secret read from the file names no id-0, so the usual %any line is not added to it.
  EXPECT_FALSE(HasLine(l, "    id-0 = %any")) << Text(l);
  // A new peer address replaces the remote id and the secret's id-1 together. If one kept the old
  // identity, the key would no longer be found for this peer.
  v.m.IPsecList.GetItems(0)->ph1RemotePeer = "192.0.2.20";
  l = v.Write();
  EXPECT_TRUE(HasLine(l, "      id = 192.0.2.20")) << Text(l);
  EXPECT_TRUE(HasLine(l, "    id-1 = 192.0.2.20")) << Text(l);
}

TEST(IPsecVICI, HandSetKeysFollowTheirConnectionWhenOneBeforeIsDeleted) {
  ViciModel v;
  AddConnection(v.m, "192.0.2.10", "eth0", "10.0.0.0/24", "key A");
  AddConnection(v.m, "192.0.2.20", "eth0", "10.1.0.0/24", "key B");
  Lines l = v.Write();
  int ids = 0;
  // Six blanks and %any match the id of the local sections alone: the remote ids are the peer
  // addresses, and id-0 in the secrets has another key and depth. The first hit is therefore con0
  // (site-A) and the second con1 (site-B).
  for (std::string& line : l)
    if (line == "      id = %any") line = ++ids == 1 ? "      id = site-A@example.com" : "      id = site-B@example.com";
  ASSERT_EQ(ids, 2);
  TLinuxConf_IPsec_strongSwan r(&v.parent);
  r.file_swanctl_conf->Setdata(l);
  r.toData();
  ASSERT_EQ(r.IPsecList.Count(), 2);
  // The second connection moves from con1 to con0. Its hand-set id has to move along, although the
  // con0 section in the file still carries the id of the deleted one.
  r.IPsecList.Delete(0);
  r.fromData();
  const Lines once = r.file_swanctl_conf->data();
  EXPECT_TRUE(HasLine(once, "      id = site-B@example.com")) << Text(once);
  EXPECT_FALSE(HasLine(once, "      id = site-A@example.com")) << Text(once);
  EXPECT_FALSE(HasLine(once, "  con1 {"));
  // A second write and a new connection change nothing of it.
  AddConnection(r, "192.0.2.30", "eth0", "10.2.0.0/24", "key C");
  r.fromData();
  TLinuxConf_IPsec_strongSwan back(&v.parent);
  back.CopyFiles(r);
  back.toData();
  ASSERT_EQ(back.IPsecList.Count(), 2);
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph1RemotePeer, "192.0.2.20");
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph1PreSharedKey, "key B");
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SA_net().Value("eth0"), "10.1.0.0/24");
  EXPECT_EQ(back.IPsecList.GetItems(1)->ph1PreSharedKey, "key C");
  const Lines twice = r.file_swanctl_conf->data();
  // Exactly one hit shows that the id was neither lost in the second write nor copied to the
  // connection added after it.
  EXPECT_EQ(std::count(twice.begin(), twice.end(), "      id = site-B@example.com"), 1);
  EXPECT_FALSE(HasLine(twice, "      id = site-A@example.com"));
}

// What strongSwan would take otherwise is refused before any file changes: an empty key
// (stroke loads it as the key, VICI drops the secret) and a DPD timeout past 32 bits.
TEST(IPsecStrongSwan, AnEmptyKeyAndADpdTimeoutPast32BitsAreRefused) {
  // A delay and a failure count of 65535 each give 65535 * 65536 = 4294901760 seconds, above the
  // largest signed 32-bit value, 2147483647. The product has to be formed in a wider type for this
  // to be noticed.
  struct Case {
    const char* format;
    const char* key;
    std::uint16_t delay, maxfail;
    const char* reason;
  } cases[] = {{"vici", "", 60, 5, "no pre-shared key"},
               {"stroke", "", 60, 5, "no pre-shared key"},
               {"vici", "k", 65535, 65535, "DPD timeout"},
               {"stroke", "k", 65535, 65535, "DPD timeout"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " " + c.reason);
    FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m(&parent);
    m.SetsetupFormat(c.format);
    TLinuxConf_IPsecSS_Item* item = AddConnection(m, "192.0.2.10", "eth0", "10.0.0.0/24", c.key);
    item->dpd_delay = c.delay;
    item->dpd_maxfail = c.maxfail;
    const Lines before = {"# left as it was"};
    // The settings file and the secrets file both get the marker, so that a refusal coming between
    // the writing of the two would show.
    m.file_swanctl_conf->Setdata(before);
    m.file_ipsec_secrets->Setdata(before);
    // Caught by hand so that a write that wrongly succeeds prints what it put into the files. An
    // exception of another type leaves the block and fails the test.
    try {
      m.fromData();
      ADD_FAILURE() << "written: " << Text(m.file_swanctl_conf->data())
                    << Text(m.file_ipsec_secrets->data());
    } catch (const EIPsecValueError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.file_swanctl_conf->data(), before);
    EXPECT_EQ(m.file_ipsec_secrets->data(), before);
  }
  // The longest timeout that fits reads back as written.
  ViciModel v;
  TLinuxConf_IPsecSS_Item* item = AddConnection(v.m, "192.0.2.10", "eth0", "10.0.0.0/24", "k");
  item->dpd_delay = 65535;
  // 65535 * (32767 + 1) = 2147450880, still below 2147483647. One more failure would give
  // 2147516415, which is above it.
  item->dpd_maxfail = 32767;
  EXPECT_TRUE(HasLine(v.Write(), "    dpd_timeout = 2147450880s"));
  v.m.toData();
  EXPECT_EQ(v.m.IPsecList.GetItems(0)->dpd_maxfail, 32767);
}

struct ViciL2TP : ::testing::Test, test::IPsecL2TPSetup {
  ViciL2TP() : IPsecL2TPSetup("vici") {}
};

TEST_F(ViciL2TP, TunnelSectionsAreWrittenReadAndRemoved) {
  m.fromData();
  // A reference to the file's own lines, unlike the copies in the tests above: the checks after
  // the second fromData look through it at the new text.
  const Lines& l = m.file_swanctl_conf->data();
  // Gives the index of the first line that matches, or the number of lines if there is none.
  const auto at = [&](const std::string& x) { return std::find(l.begin(), l.end(), x) - l.begin(); };
  ASSERT_TRUE(HasLine(l, "  l2tp-lac-lns101 {"));
  // The child comes before the common keys: it is made first.
  EXPECT_LT(at("        start_action = start"), at("    version = 1"));
  for (const char* s : {"    remote_addrs = 198.51.100.2", "  l2tp-lns {", "        local_ts = dynamic[17/1701]",
                        "    proposals = 3des-sha1-modp1024", "  ike-l2tp-lac-101 {", "  ike-l2tp-lns {",
                        "    secret = 0sc2VydmVy"})
    EXPECT_TRUE(HasLine(l, s)) << s;

  // The keys are cleared, and below the enabled flag too, after the file was written. Whatever the
  // checks then find in l2tp must have been put back by toData.
  for (int i = 0; i < 2; ++i) l2tp.laclnsListd().GetLACLNSObjects(i)->ipsec_psk.clear();
  l2tp.lns().ipsec_psk.clear();
  TLinuxConf_IPsec_strongSwan r(&parent);
  r.CopyFiles(m);
  l2tp.Setipsec_enabled(false);
  r.toData();
  EXPECT_TRUE(l2tp.ipsec_enabled());
  EXPECT_EQ(l2tp.laclnsListd().GetLACLNSObjects(1)->ipsec_psk, "lac2");
  EXPECT_EQ(l2tp.lns().ipsec_psk, "server");

  // The second object is deleted by hand, and the first is handed to a new list that replaces the
  // old one. After the delete only entry 0 of the old list may be used.
  delete l2tp.laclnsListd().GetLACLNSObjects(1);
  auto kept = std::make_unique<TLACLNSStringList>();
  kept->AddLACLNSObject("", l2tp.laclnsListd().GetLACLNSObjects(0));
  l2tp.SetlaclnsListd(std::move(kept));
  // The tunnel that is gone must lose its connection section and its secret, while the section of
  // the one that stays is kept.
  m.fromData();
  EXPECT_FALSE(HasLine(l, "  l2tp-lac-lns102 {"));
  EXPECT_FALSE(HasLine(l, "  ike-l2tp-lac-102 {"));
  EXPECT_TRUE(HasLine(l, "  l2tp-lac-lns101 {"));
}

}  // namespace
}  // namespace gw
