// ipsec.conf and ipsec.secrets written from the connections and read back.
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

// Written keys have blanks around the equals sign, while the files given as input below have none.
// A match on "\tauto = add" therefore means the line was written by the model and is not the input
// left as it was.
bool HasLine(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

// Whole lines are compared, so "conn con1" is not found in "conn con1_0".
bool HasSection(const Lines& lines, const std::string& name) { return HasLine(lines, name); }

// The parent comes first because the model is built with its address. The format has to be set
// before the first write, since a new model writes racoon files.
struct StrokeModel {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m{&parent};
  StrokeModel() { m.SetsetupFormat("stroke"); }
  // The lines are returned as a copy, so the result of an earlier write stays as it was when the
  // model writes again.
  Lines Write() {
    m.fromData();
    return m.file_ipsec_conf->data();
  }
  // The files as a device would hand them back, read into a fresh model.
  std::unique_ptr<TLinuxConf_IPsec_strongSwan> ReadBack() {
    auto r = std::make_unique<TLinuxConf_IPsec_strongSwan>(&parent);
    r->CopyFiles(m);
    r->toData();
    return r;
  }
};

// Shared settings go into "conn con0", which has no auto line and so is not started itself. "conn
// con0_0" takes them over with also=, adds one pair of networks and is the section that gets
// loaded.
TEST(IPsecStroke, OneConnectionFromAnEmptyStoreGivesTheThirtyLines) {
  StrokeModel s;
  TLinuxConf_IPsecSS_Item* c = AddConnection(s.m, "192.0.2.10", "eth0", "10.0.0.0/24", "secret");
  c->IKEv = "2";
  // The timeout is calculated: a delay of 60 s and 5 allowed failures give 60 * (5 + 1) = 360 s.
  // The file starts with an empty line because the store was empty before.
  const Lines expected = {"",
                          "config setup",
                          "\tuniqueids = yes",
                          "",
                          "conn con0",
                          "\tkeyexchange = ikev2",
                          "\tfragmentation = yes",
                          "\tauthby = secret",
                          "\tleftauth = psk",
                          "\tright = 192.0.2.10",
                          "\trightid = 192.0.2.10",
                          "\trightauth = psk",
                          "\tdpddelay = 60s",
                          "\tdpdtimeout = 360s",
                          "\tdpdaction = restart",
                          "\tike = aes256-sha256-modp2048",
                          "\tikelifetime = 12h",
                          "\tesp = aes256-sha384-modp2048",
                          "\tlifetime = 1h",
                          "\tsha256_96 = no",
                          "\tinstallpolicy = yes",
                          "\ttype = tunnel",
                          "\tcompress = yes",
                          "\tleftfirewall = yes",
                          "",
                          "conn con0_0",
                          "\talso = con0",
                          "\tauto = route",
                          "\tleftsubnet = 192.168.1.0/24",
                          "\trightsubnet = 10.0.0.0/24"};
  EXPECT_EQ(s.Write(), expected);
  // The comment line is the marker by which the key is found again for con0. The prefix 0s says
  // that the key follows in Base64, so blanks or quotes in a key cannot break the line.
  EXPECT_EQ(s.m.file_ipsec_secrets->data(), Lines({"# conn con0", "192.0.2.10 : PSK 0sc2VjcmV0"}));

  auto r = s.ReadBack();
  EXPECT_EQ(r->setupFormat(), "stroke");
  ASSERT_EQ(r->IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& b = *r->IPsecList.GetItems(0);
  EXPECT_TRUE(b.ipsec_enabled);
  EXPECT_EQ(b.IKEv, "2");
  EXPECT_EQ(b.ph1RemotePeer, "192.0.2.10");
  EXPECT_EQ(b.ph1PreSharedKey, "secret");
  // Unlike in racoon.conf, lifetimes keep their unit here and come back as the text that was set.
  EXPECT_EQ(b.ph1Keylife, "12h");
  EXPECT_EQ(b.ph2Keylife, "1h");
  EXPECT_EQ(b.ph1P.GetText(), "aes256-sha256-modp2048");
  EXPECT_TRUE(b.ph1P.defaultP);
  EXPECT_EQ(b.ph2P.GetEncryption(), ipse_AES256);
  EXPECT_EQ(b.ph2P.GetAuthentication(), ipsa_SHA2_384);
  EXPECT_TRUE(b.DPD_enable);
  EXPECT_EQ(b.dpd_delay, 60);
  // The way back from the timeout: 360 / 60 - 1 = 5.
  EXPECT_EQ(b.dpd_maxfail, 5);
  EXPECT_EQ(b.ph2SA_net().Value("eth0"), "10.0.0.0/24");
  EXPECT_EQ(b.ph2SP_net().Value("eth0"), "10.0.0.0/24");
  EXPECT_EQ(b.FparsedID, 0);
}

// With detection on, "clear" and "hold" are valid choices and stay. "none" would contradict it and
// becomes "restart". With detection off, the action is "none" and the two time lines go.
TEST(IPsecStroke, DpdActionKeepsTheUsersChoiceUnlessDpdIsOff) {
  struct Case {
    const char* before;
    bool dpd;
    const char* after;
  } cases[] = {{"clear", true, "clear"}, {"hold", true, "hold"}, {"none", true, "restart"}, {"clear", false, "none"}};
  for (const auto& c : cases) {
    StrokeModel s;
    s.m.file_ipsec_conf->Setdata({"conn con0", std::string("\tdpdaction=") + c.before, "\tdpddelay=10s"});
    s.m.toData();
    ASSERT_EQ(s.m.IPsecList.Count(), 1);
    TLinuxConf_IPsecSS_Item& item = *s.m.IPsecList.GetItems(0);
    // Delay and failures are set by hand as well, so that all rows lead to the same timeout
    // whatever was read: 10 * (5 + 1) = 60 s. The file has no dpdtimeout from which the 5 could
    // come.
    item.DPD_enable = c.dpd;
    item.ph1PreSharedKey = "k";
    item.dpd_delay = 10;
    item.dpd_maxfail = 5;
    const Lines l = s.Write();
    EXPECT_TRUE(HasLine(l, std::string("\tdpdaction = ") + c.after)) << c.before;
    // The time lines must be there exactly when detection is on, so the result is compared with
    // the flag instead of being expected true.
    EXPECT_EQ(HasLine(l, "\tdpddelay = 10s"), c.dpd) << c.before;
    EXPECT_EQ(HasLine(l, "\tdpdtimeout = 60s"), c.dpd) << c.before;
  }
}

TEST(IPsecStroke, WhatTheUserWroteSurvivesAWrite) {
  StrokeModel s;
  // "conn other" does not have the name of a numbered connection. It is not read into the list,
  // but a write has to keep it with its keys.
  s.m.file_ipsec_conf->Setdata({"config setup", "\tcharondebug=\"ike 1\"", "conn con0", "\tright=192.0.2.1",
                                "\tleftsendcert=never", "\ttype=transport", "\tikelifetime=28800", "conn other",
                                "\tright=198.51.100.9", "\tauto=add"});
  s.m.toData();
  ASSERT_EQ(s.m.IPsecList.Count(), 1);
  TLinuxConf_IPsecSS_Item& c = *s.m.IPsecList.GetItems(0);
  // A number without a unit means seconds, and the unit is added on reading.
  EXPECT_EQ(c.ph1Keylife, "28800s");
  EXPECT_FALSE(c.DPD_enable);  // no dpdaction in the file
  // This lifetime is changed in the model, so its line has to be replaced, while the sendcert and
  // type lines beside it stay.
  c.ph1Keylife = "3h";
  c.ph1PreSharedKey = "k";
  const Lines l = s.Write();
  for (const char* kept : {"\tcharondebug = \"ike 1\"", "\tleftsendcert = never", "\ttype = transport", "conn other",
                           "\tright = 198.51.100.9", "\tauto = add", "\tikelifetime = 3h", "\tuniqueids = yes"})
    EXPECT_TRUE(HasLine(l, kept)) << kept;
}

// A connection takes what it lacks from the sections its also= lines name, then from
// "conn %default", as the starter reads it; the model reads the same, and a write adds no
// key of its own that would override what the connection takes from them.
TEST(IPsecStroke, KeysFromAlsoAndDefaultSectionsAreTheConnections) {
  StrokeModel s;
  // Several keys appear more than once to show which one wins. lifetime is 30m in con0 and 2h in
  // "more", esp differs between "base" and "more", and dpdaction is "hold" in "more" but "clear"
  // in %default. The nearer section has to win each time.
  s.m.file_ipsec_conf->Setdata({"conn %default", "\tkeyexchange=ikev2", "\tikelifetime=60m", "\tdpdaction=clear",
                                "\tdpddelay=30s", "\ttype=transport", "\tauthby=psk", "\tauto=add", "conn base",
                                "\tesp=aes128gcm16-ecp256", "\tcompress=no", "\talso=more", "conn more",
                                "\tesp=3des-md5", "\tlifetime=2h", "\tdpdaction=hold", "conn con0", "\talso=base",
                                "\tright=192.0.2.1", "\tlifetime=30m", "\tleftsubnet=192.168.1.0/24",
                                "\trightsubnet=10.0.0.0/24"});
  s.m.toData();
  ASSERT_EQ(s.m.IPsecList.Count(), 1);
  const TLinuxConf_IPsecSS_Item& c = *s.m.IPsecList.GetItems(0);
  EXPECT_EQ(c.IKEv, "2");
  EXPECT_EQ(c.ph1Keylife, "60m");
  EXPECT_EQ(c.ph2Keylife, "30m");  // its own line first
  EXPECT_EQ(c.ph2P.FfirstP, "aes128gcm16-ecp256");  // then also= before %default
  EXPECT_TRUE(c.DPD_enable);  // "hold" through base and more
  EXPECT_EQ(c.dpd_delay, 30);
  // 150 / 30 - 1 = 4.
  EXPECT_EQ(c.dpd_maxfail, 4) << "no dpdtimeout: the starter's 150 s";
  EXPECT_EQ(c.ph2SA_net().Value("eth0"), "10.0.0.0/24");
  s.m.IPsecList.GetItems(0)->ph1PreSharedKey = "k";
  const Lines l = s.Write();
  const auto con0 = std::find(l.begin(), l.end(), "conn con0");
  ASSERT_NE(con0, l.end());
  // Only the part from "conn con0" up to its first subnet section is searched, as the same keys
  // legitimately stand in the sections it takes them from.
  const Lines own(con0, std::find(con0, l.end(), "conn con0_0"));
  for (const char* inherited : {"\ttype", "\tauthby", "\tcompress", "\tdpdaction"})
    EXPECT_FALSE(std::any_of(own.begin(), own.end(), [&](const std::string& k) { return k.rfind(inherited, 0) == 0; }))
        << inherited;
  // These are written into the section itself, with the values that were read, so they change
  // nothing. The timeout is new in the file but equals the default: 30 * (4 + 1) = 150 s.
  for (const char* set : {"\tkeyexchange = ikev2", "\tikelifetime = 60m", "\tdpddelay = 30s", "\tdpdtimeout = 150s",
                          "\tesp = aes128gcm16-ecp256", "\tfragmentation = yes"})
    EXPECT_TRUE(HasLine(own, set)) << set;
  // The subnet section takes auto=add from %default too.
  const auto sub = std::find(l.begin(), l.end(), "conn con0_0");
  // In a connection without such a default, this section gets "auto = route". Here that line would
  // override the user's auto=add.
  EXPECT_FALSE(std::any_of(sub, l.end(), [](const std::string& k) { return k.rfind("\tauto", 0) == 0; }));
}

// Keys set by hand in a connection stay with it when a connection before it is deleted,
// and go with a deleted one.
TEST(IPsecStroke, HandSetKeysFollowTheirConnectionWhenOneBeforeIsDeleted) {
  StrokeModel s;
  AddConnection(s.m, "192.0.2.10", "eth0", "10.0.0.0/24", "key A");
  AddConnection(s.m, "192.0.2.20", "eth0", "10.1.0.0/24", "key B");
  Lines l = s.Write();
  // The section is searched for again in each round because the insertion invalidates iterators
  // into the vector. conn[8] is the digit at the end of "conn con0", and it decides between site-A
  // and site-B.
  for (const char* conn : {"conn con0", "conn con1"}) {
    auto at = std::find(l.begin(), l.end(), conn);
    ASSERT_NE(at, l.end());
    l.insert(at + 1, std::string("\tleftid=site-") + (conn[8] == '0' ? "A" : "B") + "@example.com");
  }
  auto r = std::make_unique<TLinuxConf_IPsec_strongSwan>(&s.parent);
  r->file_ipsec_conf->Setdata(l);
  r->file_ipsec_secrets->Setdata(s.m.file_ipsec_secrets->data());
  r->toData();
  ASSERT_EQ(r->IPsecList.Count(), 2);
  // The second connection moves to index 0 and has to be written as con0, together with its leftid
  // line. The connection added next takes the number con1 that this frees.
  r->IPsecList.Delete(0);
  AddConnection(*r, "192.0.2.30", "eth0", "10.2.0.0/24", "key C");
  r->fromData();
  // The second write is deliberate: the sections are already renumbered, and moving them once more
  // would give the hand-set key to the wrong connection.
  r->fromData();
  const Lines out = r->file_ipsec_conf->data();
  const auto con0 = std::find(out.begin(), out.end(), "conn con0");
  ASSERT_NE(con0, out.end());
  // The search starts one line further on and stops at the subnet section, so that the key is
  // found in con0 itself.
  const Lines own(con0, std::find(con0 + 1, out.end(), "conn con0_0"));
  EXPECT_TRUE(HasLine(own, "\tleftid = site-B@example.com")) << ::testing::PrintToString(out);
  EXPECT_TRUE(HasLine(own, "\tright = 192.0.2.20"));
  EXPECT_FALSE(HasLine(out, "\tleftid = site-A@example.com")) << ::testing::PrintToString(out);
  // Exactly one: the section was moved. A copy left under the old number would give the new
  // connection the identity of site B.
  EXPECT_EQ(std::count(out.begin(), out.end(), "\tleftid = site-B@example.com"), 1);
  EXPECT_TRUE(HasLine(out, "conn con1_0"));
  // Two connections use the numbers 0 and 1, so nothing may be left under a higher one.
  EXPECT_FALSE(HasLine(out, "conn con2"));
  TLinuxConf_IPsec_strongSwan back(&s.parent);
  back.CopyFiles(*r);
  back.toData();
  ASSERT_EQ(back.IPsecList.Count(), 2);
  // The keys in ipsec.secrets have to be renumbered in step with the sections, or a connection
  // would come back with its neighbour's key.
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph1PreSharedKey, "key B");
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SA_net().Value("eth0"), "10.1.0.0/24");
  EXPECT_EQ(back.IPsecList.GetItems(1)->ph1PreSharedKey, "key C");
}

// Renumbering parks sections under a name of its own: a user's section whose name starts
// like that is no section of ours and comes back as it stood.
TEST(IPsecStroke, RenumberingLeavesAUsersSectionOfAnyName) {
  StrokeModel s;
  AddConnection(s.m, "192.0.2.10", "eth0", "10.0.0.0/24", "key A");
  AddConnection(s.m, "192.0.2.20", "eth0", "10.1.0.0/24", "key B");
  Lines l = s.Write();
  // The literal is split because a hex escape takes in every hex digit that follows, and the "c"
  // of "con5" is one.
  for (const char* name : {"conn \x7F", "conn \x7F" "con5"}) {
    l.push_back(name);
    l.push_back("\tauto=ignore");
  }
  auto r = std::make_unique<TLinuxConf_IPsec_strongSwan>(&s.parent);
  r->file_ipsec_conf->Setdata(l);
  r->file_ipsec_secrets->Setdata(s.m.file_ipsec_secrets->data());
  r->toData();
  ASSERT_EQ(r->IPsecList.Count(), 2);
  // Without a deletion before it, con1 would keep its number and no section would have to be
  // moved.
  r->IPsecList.Delete(0);
  r->fromData();
  const Lines out = r->file_ipsec_conf->data();
  EXPECT_TRUE(HasSection(out, "conn \x7F")) << ::testing::PrintToString(out);
  EXPECT_TRUE(HasSection(out, "conn \x7F" "con5")) << ::testing::PrintToString(out);
  // Taking the character \x7F off the front of the user's names would leave an empty name in one
  // case and "con5" in the other. Neither may appear.
  EXPECT_FALSE(HasLine(out, "conn ")) << ::testing::PrintToString(out);
  EXPECT_FALSE(HasSection(out, "conn con5"));
  EXPECT_EQ(std::count(out.begin(), out.end(), "\tauto = ignore"), 2);
  EXPECT_TRUE(HasSection(out, "conn con0"));
  EXPECT_FALSE(HasSection(out, "conn con1"));
}

// A connection that carries its selectors itself stays one connection while it has one
// pair of networks; with more, its subnet sections are loaded in its place, never beside it.
TEST(IPsecStroke, AConnectionWithItsOwnSelectorsIsLoadedOnce) {
  StrokeModel s;
  // The networks and the auto line stand in con0 itself, not in a con0_0 as the model would write
  // them.
  s.m.file_ipsec_conf->Setdata({"conn con0", "\tright=192.0.2.10", "\tauto=route", "\tleftsubnet=192.168.1.0/24",
                                "\trightsubnet=10.1.0.0/16"});
  s.m.toData();
  ASSERT_EQ(s.m.IPsecList.Count(), 1);
  TLinuxConf_IPsecSS_Item& c = *s.m.IPsecList.GetItems(0);
  c.ph1PreSharedKey = "k";
  Lines l = s.Write();
  // With one pair of networks con0 is enough. A con0_0 next to it would load the same tunnel
  // twice.
  EXPECT_FALSE(HasSection(l, "conn con0_0")) << ::testing::PrintToString(l);
  EXPECT_TRUE(HasLine(l, "\tauto = route"));
  // A second remote network cannot go into con0 the same way, so the write changes to subnet
  // sections.
  c.ph2SA_net().SetValue("eth0", "10.1.0.0/16,10.2.0.0/16");
  l = s.Write();
  const auto con0 = std::find(l.begin(), l.end(), "conn con0");
  ASSERT_NE(con0, l.end());
  const Lines own(con0, std::find(con0, l.end(), "conn con0_0"));
  // con0 now only supplies settings to the others. Had it kept auto = route, its own pair would be
  // loaded in addition to theirs.
  EXPECT_TRUE(HasLine(own, "\tauto = ignore")) << ::testing::PrintToString(l);
  // One for each of con0_0 and con0_1, and none for con0.
  EXPECT_EQ(std::count(l.begin(), l.end(), "\tauto = route"), 2) << ::testing::PrintToString(l);
  EXPECT_TRUE(HasLine(l, "\trightsubnet = 10.2.0.0/16"));
}

TEST(IPsecStroke, ALocalNetworkOfNoInterfaceStaysAsRead) {
  StrokeModel s;
  // No interface of the parent has the first local network, while the second is that of eth0. The
  // first has to be kept as it was read, or the write would lose that pair.
  s.m.file_ipsec_conf->Setdata({"conn con0", "\tright=2001:db8::1", "conn con0_0", "\tleftsubnet=fd00:1::/64",
                                "\trightsubnet=fd00:2::/64", "conn con0_1", "\tleftsubnet=192.168.1.0/24",
                                "\trightsubnet=10.0.0.0/24"});
  s.m.toData();
  s.m.IPsecList.GetItems(0)->ph1PreSharedKey = "k";
  const Lines l = s.Write();
  EXPECT_TRUE(HasLine(l, "\tleftsubnet = fd00:1::/64"));
  EXPECT_TRUE(HasLine(l, "\trightsubnet = fd00:2::/64"));
  EXPECT_EQ(s.m.IPsecList.GetItems(0)->ph2SA_net().Value("eth0"), "10.0.0.0/24");
}

// The number of failures is timeout / delay - 1: 150 / 30 - 1 = 4, and 2m is 120 s, which gives 3.
// A timeout shorter than the delay would come out negative and is held at 0.
TEST(IPsecStroke, DpdTimesReadBack) {
  struct Case {
    const char* timeout;
    int maxfail;
  } cases[] = {{"150s", 4}, {"10s", 0}, {"2m", 3}};
  for (const auto& c : cases) {
    StrokeModel s;
    s.m.file_ipsec_conf->Setdata(
        {"conn con0", "\tdpddelay=30s", std::string("\tdpdtimeout=") + c.timeout, "\tdpdaction=hold"});
    s.m.toData();
    const TLinuxConf_IPsecSS_Item& b = *s.m.IPsecList.GetItems(0);
    EXPECT_TRUE(b.DPD_enable);
    EXPECT_EQ(b.dpd_delay, 30);
    EXPECT_EQ(b.dpd_maxfail, c.maxfail) << c.timeout;
  }
}

TEST(IPsecStroke, SubnetSectionsFollowTheNetworks) {
  StrokeModel s;
  // Each remote network gets a section of its own: two for eth0 and, with the next line, one for
  // eth1, numbered 0 to 2 in that order.
  TLinuxConf_IPsecSS_Item* c = AddConnection(s.m, "192.0.2.10", "eth0", "10.1.0.0/16,10.2.0.0/16");
  c->ph2SA_net().SetValue("eth1", "10.3.0.0/16");
  // Sections 3 and 12 are put into the store as leftovers. The gap between them matters: a cleanup
  // that stopped at the first missing number would remove 3 and leave 12.
  s.m.Stroke().SetKVP("conn con0_3.rightsubnet", "10.9.0.0/16");
  s.m.Stroke().SetKVP("conn con0_12.rightsubnet", "10.12.0.0/16");
  const Lines l = s.Write();
  // The position of a line, or the size of the list if the line is missing. The assertion that
  // follows makes sure the sections exist before the positions are used as indices.
  const auto at = [&](const std::string& x) { return std::find(l.begin(), l.end(), x) - l.begin(); };
  ASSERT_TRUE(HasSection(l, "conn con0_0") && HasSection(l, "conn con0_1") && HasSection(l, "conn con0_2"));
  // The lines after the section name are also, auto, leftsubnet and rightsubnet, so the networks
  // stand at +3 and +4.
  EXPECT_EQ(l[at("conn con0_0") + 3], "\tleftsubnet = 192.168.1.0/24");
  EXPECT_EQ(l[at("conn con0_0") + 4], "\trightsubnet = 10.1.0.0/16");
  EXPECT_EQ(l[at("conn con0_1") + 4], "\trightsubnet = 10.2.0.0/16");
  EXPECT_EQ(l[at("conn con0_2") + 3], "\tleftsubnet = 172.16.0.0/16");
  EXPECT_FALSE(HasSection(l, "conn con0_3"));
  EXPECT_FALSE(HasSection(l, "conn con0_12"));
}

TEST(IPsecStroke, ShrinkingTheListRemovesTheSectionsOfTheConnectionsGone) {
  StrokeModel s;
  for (const char* peer : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) AddConnection(s.m, peer, "eth0", "10.0.0.0/24");
  // The first write puts all three connections into the store. It keeps them between writes, so
  // the second write has to remove sections and not merely leave them out.
  s.Write();
  // Deleting from the end keeps the index of the other one valid.
  s.m.IPsecList.Delete(2);
  s.m.IPsecList.Delete(1);
  const Lines l = s.Write();
  EXPECT_TRUE(HasSection(l, "conn con0_0"));
  for (const char* gone : {"conn con1", "conn con1_0", "conn con2", "conn con2_0"}) EXPECT_FALSE(HasSection(l, gone));
  // The key of a deleted connection has to go as well, along with its marker.
  EXPECT_EQ(std::count(s.m.file_ipsec_secrets->data().begin(), s.m.file_ipsec_secrets->data().end(), "# conn con1"), 0);
}

// More than ten connections of more than ten networks each: every one reads back.
TEST(IPsecStroke, ConnectionsAndNetworksPastTheTenthReadBack) {
  StrokeModel s;
  for (int n = 0; n < 12; ++n) {
    std::string remotes;
    // The network of connection n and entry m is 10.n.m.0/24, so each of the 144 is unique and a
    // mix-up would show. Numbers up to 11 include con1 and con10 as well as con0_1 and con0_10,
    // where one name begins the other.
    for (int m = 0; m < 12; ++m) remotes += (m ? "," : "") + std::string("10.") + std::to_string(n) + "." + std::to_string(m) + ".0/24";
    AddConnection(s.m, "192.0.2." + std::to_string(n + 1), "eth0", remotes, "key" + std::to_string(n));
  }
  s.Write();
  auto r = s.ReadBack();
  ASSERT_EQ(r->IPsecList.Count(), 12);
  for (int n = 0; n < 12; ++n) {
    const TLinuxConf_IPsecSS_Item& b = *r->IPsecList.GetItems(n);
    EXPECT_EQ(b.ph1RemotePeer, "192.0.2." + std::to_string(n + 1));
    EXPECT_EQ(b.ph1PreSharedKey, "key" + std::to_string(n)) << n;
    EXPECT_EQ(b.ph2SA_net().Value("eth0"), s.m.IPsecList.GetItems(n)->ph2SA_net().Value("eth0")) << n;
  }
  // Written again, the files stay as they are: no entry is taken for a foreign one.
  r->SetsetupFormat("stroke");
  // This write starts from what was read, not from the original list. Equal files mean that
  // reading lost nothing and that no section or key was added twice.
  r->fromData();
  EXPECT_EQ(r->file_ipsec_conf->data(), s.m.file_ipsec_conf->data());
  EXPECT_EQ(r->file_ipsec_secrets->data(), s.m.file_ipsec_secrets->data());
}

TEST(IPsecSecrets, OwnEntriesAreReplacedAndForeignLinesStay) {
  StrokeModel s;
  AddConnection(s.m, "192.0.2.10", "", "", "new");
  // The model's entry is the marker and the key line below it. One empty line goes with it and the
  // other stays. The new entry is added at the end after an empty line, so the foreign key moves
  // to the front.
  s.m.file_ipsec_secrets->Setdata({"# conn con0", "192.0.2.10 : PSK 0sb2xk", "", "", "10.9.9.9 : PSK foreign"});
  s.m.fromData();
  EXPECT_EQ(s.m.file_ipsec_secrets->data(),
            Lines({"", "10.9.9.9 : PSK foreign", "", "# conn con0", "192.0.2.10 : PSK 0sbmV3"}));
}

TEST(IPsecSecrets, IndentedMarkersAndUnstoredConnections) {
  StrokeModel s;
  AddConnection(s.m, "192.0.2.10", "", "", "k0");
  TLinuxConf_IPsecSS_Item* draft = s.m.IPsecList.AddNew();  // never stored by a dialog
  draft->ph1RemotePeer = "198.51.100.2";
  // The model writes its marker at the start of the line. With blanks before it, the marker counts
  // as foreign, and so does the key below it, which must survive.
  s.m.file_ipsec_secrets->Setdata({"  # conn con0", "1.2.3.4 : PSK 0sAAAA"});
  s.m.fromData();
  const Lines& l = s.m.file_ipsec_secrets->data();
  // The draft gets an entry with an empty key in ipsec.secrets, although the next check finds no
  // section for it in ipsec.conf.
  EXPECT_EQ(l, Lines({"  # conn con0", "1.2.3.4 : PSK 0sAAAA", "", "# conn con0", "192.0.2.10 : PSK 0sazA=", "",
                      "# conn con1", "198.51.100.2 : PSK \"\""}));
  EXPECT_FALSE(HasSection(s.m.file_ipsec_conf->data(), "conn con1"));
  // The indented marker is not the model's: reading takes the key below the real one.
  auto r = s.ReadBack();
  EXPECT_EQ(r->IPsecList.GetItems(0)->ph1PreSharedKey, "k0");
}

TEST(IPsecSecrets, KeyLines) {
  // Encoded keys become text if they are printable, and otherwise keep their encoded form. A
  // quoted key ends at the next quote of the same kind, so 'it''s' gives "it", while a colon or #
  // within the quotes belongs to the key. The colon before PSK has to be told apart from those in
  // an IPv6 address.
  struct Case {
    const char* line;
    bool key;
    const char* value;
  } cases[] = {
      {"192.0.2.10 : PSK 0sc2VjcmV0", true, "secret"},
      {"192.0.2.10 : PSK 0x41424344", true, "ABCD"},
      {"192.0.2.10 : PSK plain", true, "plain"},
      {"192.0.2.10 : PSK \"two words\"", true, "two words"},
      {"192.0.2.10 : PSK 'it''s'", true, "it"},
      {"192.0.2.10 : PSK \"a:b # c\"", true, "a:b # c"},
      {"2001:db8::1 : PSK 0sc2VjcmV0", true, "secret"},
      {"2001:db8::1 %any : PSK \"v6 key\"", true, "v6 key"},
      {"192.0.2.10: PSK short", true, "short"},
      {"192.0.2.10 : PSK 0s/w==", true, "0s/w=="},  // a byte that is no printable text
      {"192.0.2.10 : PSK", false, ""},
      {"192.0.2.10 : PSK \"open", false, ""},
      {"192.0.2.10 : RSA key.pem", false, ""},
      {"192.0.2.10 PSK abc", false, ""},
  };
  for (const auto& c : cases) {
    // The start value shows that a refused line leaves the caller's string alone and does not
    // empty it.
    std::string key = "unchanged";
    EXPECT_EQ(TLinuxConf_IPsec_strongSwan::parseSecretLine(c.line, key), c.key) << c.line;
    EXPECT_EQ(key, c.key ? c.value : "unchanged") << c.line;
  }
}

// The marker for con1 is followed by an RSA line, which holds no shared key. The key stays as it
// was, here empty, and the key of con0 must not be taken for it.
TEST(IPsecSecrets, AKeyLineWithoutAKeyLeavesTheKey) {
  StrokeModel s;
  s.m.file_ipsec_conf->Setdata({"conn con0", "\tright=2001:db8::1", "conn con1", "\tright=192.0.2.10"});
  s.m.file_ipsec_secrets->Setdata({"# conn con0", "2001:db8::1 : PSK \"with blanks\"", "# conn con1",
                                   "192.0.2.10 : RSA key.pem"});
  s.m.toData();
  EXPECT_EQ(s.m.IPsecList.GetItems(0)->ph1PreSharedKey, "with blanks");
  EXPECT_EQ(s.m.IPsecList.GetItems(1)->ph1PreSharedKey, "");
}

TEST(IPsecSecrets, APeerWithALineBreakIsRefusedAndNothingChanges) {
  StrokeModel s;
  // The peer contains blanks too, but the message is about the line break: control characters are
  // checked before blanks.
  AddConnection(s.m, "192.0.2.10\n: PSK 0sAAAA", "", "", "k");
  s.m.file_swanctl_conf->Setdata({});
  // Files of more than one format are filled, as the refusal has to come before any of them is
  // written.
  s.m.file_ipsec_conf->Setdata({"conn con0"});
  s.m.file_racoon_conf->Setdata({"log info;"});
  const std::string e = test::ErrorOf([&] { s.m.fromData(); });
  EXPECT_EQ(e, "IPsec: the peer \"192.0.2.10\\n: PSK 0sAAAA\" of connection 0 may not hold control characters");
  EXPECT_EQ(s.m.file_ipsec_conf->data(), Lines({"conn con0"}));
  EXPECT_EQ(s.m.file_racoon_conf->data(), Lines({"log info;"}));
}

// A blank in a peer separates identities in ipsec.secrets: the key would serve further
// peers, or the rest of the line would be read as another key.
TEST(IPsecSecrets, APeerWithABlankIsRefusedAndNothingChanges) {
  struct Case {
    const char* peer;
    bool lac;  // the peer of an L2TP tunnel rather than of a connection
    const char* message;
  } cases[] = {
      {"192.0.2.10 : PSK other", false, "IPsec: the peer \"192.0.2.10 : PSK other\" of connection 0 may not hold blanks"},
      {"192.0.2.10 %any", false, "IPsec: the peer \"192.0.2.10 %any\" of connection 0 may not hold blanks"},
      {"192.0.2.10 %any", true, "IPsec: the peer \"192.0.2.10 %any\" of the L2TP tunnel 101 may not hold blanks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peer);
    StrokeModel s;
    TLinuxConf_L2TP l2tp;
    s.parent.l2tp = &l2tp;
    // The keys of the tunnels are written only while L2TP over IPsec is on. Without this the bad
    // tunnel peer would not come into play.
    l2tp.Setipsec_enabled(true);
    // One of the two peers is valid in each row, so the message has to name the other one, tunnel
    // or connection.
    test::AddTunnel(l2tp, 101, c.lac ? c.peer : "198.51.100.1")->ipsec_psk = "lac key";
    AddConnection(s.m, c.lac ? "192.0.2.10" : c.peer, "", "", "k");
    s.m.file_ipsec_conf->Setdata({"conn con0"});
    s.m.file_ipsec_secrets->Setdata({"# mine"});
    const std::string e = test::ErrorOf([&] { s.m.fromData(); });
    EXPECT_EQ(e, c.message);
    EXPECT_EQ(s.m.file_ipsec_conf->data(), Lines({"conn con0"}));
    EXPECT_EQ(s.m.file_ipsec_secrets->data(), Lines({"# mine"}));
  }
}

// The setup supplies the model, the parent and an L2TP configuration with two tunnels, 101 and
// 102, and a server, all with keys. gtest builds it anew for each test, so the changes one test
// makes do not reach the next.
struct StrokeL2TP : ::testing::Test, test::IPsecL2TPSetup {
  StrokeL2TP() : IPsecL2TPSetup("stroke") {}
};

TEST_F(StrokeL2TP, SectionsAndKeysOfTheTunnelsAndTheServer) {
  m.fromData();
  // This is a reference to the file's own lines, not a copy. The checks after the second
  // fromData() use it again and see the new contents.
  const Lines& l = m.file_ipsec_conf->data();
  for (const char* s : {"conn l2tp", "\tesp = aes256-sha1-modp1024,aes128-sha1-modp1024,aes256-sha1,aes128-sha1",
                        "\ttype = transport", "conn l2tp-lac-lns101", "\tright = 198.51.100.1", "conn l2tp-lac-lns102",
                        "conn l2tp-lns", "\tright = %any", "\tuniqueids = yes"})
    EXPECT_TRUE(HasLine(l, s)) << s;
  // The tunnels come first, in list order, then the server, whose peer is %any because its clients
  // have no fixed address.
  EXPECT_EQ(m.file_ipsec_secrets->data(),
            Lines({"# conn l2tp-lac-lns101", "198.51.100.1 : PSK 0sbGFjMQ==", "", "# conn l2tp-lac-lns102",
                   "198.51.100.2 : PSK 0sbGFjMg==", "", "# conn l2tp-lns", "%any : PSK 0sc2VydmVy"}));

  // A tunnel gone and another moved: its sections go, the peer follows the address.
  l2tp.laclnsListd().GetLACLNSObjects(0)->RemoteIP = "198.51.100.7";
  // The list does not own its tunnels: the removed one is deleted by hand, and the first is
  // carried over into a new list. The old list must be replaced before the next write, since it
  // still holds the deleted pointer.
  delete l2tp.laclnsListd().GetLACLNSObjects(1);
  auto kept = std::make_unique<TLACLNSStringList>();
  kept->AddLACLNSObject("", l2tp.laclnsListd().GetLACLNSObjects(0));
  l2tp.SetlaclnsListd(std::move(kept));
  l2tp.lns().enabled = false;
  m.fromData();
  // The section keeps its name, which comes from the tunnel's number, and only the peer in it is
  // replaced.
  EXPECT_TRUE(HasLine(l, "\tright = 198.51.100.7"));
  EXPECT_FALSE(HasLine(l, "\tright = 198.51.100.1"));
  EXPECT_FALSE(HasLine(l, "conn l2tp-lac-lns102"));
  EXPECT_FALSE(HasLine(l, "conn l2tp-lns"));

  // The keys read back.
  l2tp.laclnsListd().GetLACLNSObjects(0)->ipsec_psk.clear();
  // The model shares the parent, so the keys go into the same l2tp. The tunnel's key was cleared
  // just before, so "lac1" can only come from the file.
  TLinuxConf_IPsec_strongSwan r(&parent);
  r.CopyFiles(m);
  r.toData();
  EXPECT_TRUE(l2tp.ipsec_enabled());
  EXPECT_EQ(l2tp.laclnsListd().GetLACLNSObjects(0)->ipsec_psk, "lac1");
}

TEST_F(StrokeL2TP, WithoutL2TPOverIPsecItsSectionsGo) {
  m.fromData();
  // The tunnels and the server stay configured. Switching off the flag alone has to remove what
  // the first write put into both files.
  l2tp.Setipsec_enabled(false);
  m.fromData();
  for (const char* s : {"conn l2tp", "conn l2tp-lac-lns101", "conn l2tp-lac-lns102", "conn l2tp-lns"})
    EXPECT_FALSE(HasLine(m.file_ipsec_conf->data(), s)) << s;
  // There is no connection in this model, so not even an empty line may remain of the entries.
  EXPECT_TRUE(m.file_ipsec_secrets->data().empty());
}

}  // namespace
}  // namespace gw
