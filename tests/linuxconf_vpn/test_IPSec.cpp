// The IPsec model: its files, its queries, the setup recognised from the files, the
// route flags of the main configuration text and the routes of the network scripts.
#include <gtest/gtest.h>

#include <algorithm>

#include "gw_test_support.h"
#include "ipsec_fixture.h"
#include "setup_LinuxConf_IPSec.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using test::AddConnection;
using test::FakeIPsecParent;

TEST(IPsecModel, ANewModelHoldsTheRacoonSetupAndItsFiles) {
  TLinuxConf_IPsec_strongSwan m;
  EXPECT_EQ(m.setupFormat(), "racoon");
  EXPECT_EQ(m.log(), "info");
  EXPECT_EQ(m.IPsecList.Count(), 0);
  // In the order of the model's own list, since the loop compares by position; a file added in the
  // middle shifts the ones after it.
  const char* const paths[] = {"etc\\ipsec.conf",        "etc\\ipsec.secrets",      "etc\\swanctl\\swanctl.conf",
                               "etc\\racoon\\racoon.conf", "etc\\racoon\\psk.txt",  "etc\\racoon\\ipsec-ip-up",
                               "etc\\racoon\\ipsec-ip-down", "etc\\ipsec-tools.conf"};
  ASSERT_EQ(m.LinuxConfFileList()->Count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m.LinuxConfFileList()->GetItems(i)->LinuxPath(), paths[i]);
    EXPECT_EQ(m.LinuxConfFileList()->GetItems(i)->mode(), lcm_Manual);
    // Only the last entry, index 7, starts with text; the other seven must be empty.
    EXPECT_EQ(m.LinuxConfFileList()->GetItems(i)->data().empty(), i != 7) << paths[i];
  }
  EXPECT_EQ(m.file_ipsec_tools_conf->data(), Lines({"#!/usr/sbin/setkey -f", "", "flush;", "spdflush;"}));
  EXPECT_FALSE(m.ipsec_enabled());
}

TEST(IPsecModel, LoadDefaultsForgetsEverything) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  // Each kind of state gets a value that differs from its default first, so a reset that misses
  // one shows up below.
  AddConnection(m, "192.0.2.1");
  m.SetsetupFormat("VICI");
  m.Setlog("debug");
  // These key/value pairs are kept apart from IPsecList, so emptying the list alone would leave
  // them behind.
  m.VICI().SetKVP("connections.x.version", "2");
  m.file_psk_txt->Setdata({"x y"});
  m.loadDefaults();
  EXPECT_EQ(m.setupFormat(), "racoon");
  EXPECT_EQ(m.log(), "info");
  EXPECT_EQ(m.IPsecList.Count(), 0);
  EXPECT_TRUE(m.VICI().keys().empty());
  EXPECT_TRUE(m.file_psk_txt->data().empty());
}

TEST(IPsecModel, PropertiesOfTheSetup) {
  TLinuxConf_IPsec_strongSwan m;
  // The setter folds case: "Stroke" reads back as "stroke", the spelling the setup is compared
  // with.
  m.SetsetupFormat("Stroke");
  EXPECT_EQ(m.setupFormat(), "stroke");
  EXPECT_TRUE(m.strongSwan());
  EXPECT_FALSE(m.racoon());
  // A log level of blanks counts as none given and falls back to "info".
  m.Setlog("  ");
  EXPECT_EQ(m.log(), "info");
  m.Setlog("debug2");
  EXPECT_EQ(m.log(), "debug2");

  // In use by the connections there are: the model's, or those a file read holds that the
  // model keeps as written; never by how long a file is.
  struct Case {
    const char* what;
    Lines swanctl, ipsecConf, racoonConf;  // read when any is given
    bool enabledConnection, result;
  } cases[] = {{"nothing", {}, {}, {}, false, false},
               {"swanctl.conf without connections", {"secrets {", "  ike-x {", "    secret = abc", "  }", "}"}, {}, {},
                false, false},
               {"swanctl.conf with a connection", {"connections {", "  office {", "    version = 2", "  }", "}"}, {}, {},
                false, true},
               {"ipsec.conf without connections", {}, {"config setup", "\tuniqueids=no", "conn %default", "\tkeyexchange=ikev2"},
                {}, false, false},
               {"ipsec.conf with a connection", {}, {"config setup", "conn office", "\tright=192.0.2.1"}, {}, false, true},
               // L2TP's connections follow the L2TP model, which judges them itself.
               {"ipsec.conf with L2TP's connections alone", {},
                {"conn l2tp", "\tauto=add", "conn l2tp-lns", "\talso=l2tp", "conn l2tp-lac-lns101", "\talso=l2tp"}, {},
                false, false},
               {"swanctl.conf with L2TP's connections alone",
                {"connections {", "  l2tp-lns {", "    version = 1", "  }", "  l2tp-lac-lns7 {", "    version = 1", "  }", "}"},
                {}, {}, false, false},
               {"a connection named like L2TP's is the file's own", {}, {"conn l2tp-office", "\tright=192.0.2.1"}, {},
                false, true},
               {"racoon.conf without a peer", {}, {}, {"# a", "# b", "# c", "log info;", "", "# d", "# e"}, false, false},
               {"racoon.conf with a peer", {}, {}, {"remote 192.0.2.10 {", "    exchange_mode main;", "}"}, false, true},
               {"a connection", {}, {}, {}, true, true}};
  for (const auto& c : cases) {
    TLinuxConf_IPsec_strongSwan x;
    x.file_swanctl_conf->Setdata(c.swanctl);
    x.file_ipsec_conf->Setdata(c.ipsecConf);
    x.file_racoon_conf->Setdata(c.racoonConf);
    // toData replaces the connection list, so the extra connection is added after it; added
    // before, it would be gone again. The rows without file text skip the read and keep the new
    // model's racoon setup.
    if (!c.swanctl.empty() || !c.ipsecConf.empty() || !c.racoonConf.empty()) x.toData();
    AddConnection(x, "192.0.2.1")->ipsec_enabled = c.enabledConnection;
    EXPECT_EQ(x.ipsec_enabled(), c.result) << c.what;
    // The two narrower queries are the general answer limited to one setup, so at most the one for
    // the current setup may say yes.
    EXPECT_EQ(x.racoon_ipsec_enabled(), c.result && x.racoon()) << c.what;
    EXPECT_EQ(x.strongSwan_ipsec_enabled(), c.result && x.strongSwan()) << c.what;
    // Under "cli" both narrower queries say no, even in the rows where a connection is enabled or
    // a file holds one.
    x.SetsetupFormat("cli");
    EXPECT_FALSE(x.racoon_ipsec_enabled() || x.strongSwan_ipsec_enabled()) << c.what;
  }
}

TEST(IPsecModel, InterfaceNamesOfTheConnections) {
  TLinuxConf_IPsec_strongSwan m;
  for (const char* peer : {"192.0.2.1", "192.0.2.2", "192.0.2.3"}) AddConnection(m, peer, "eth1", "10.0.0.0/8");
  // Switching off the middle connection checks that the names keep counting by list position: the
  // third stays ipsec2 and doesn't move up to ipsec1.
  m.IPsecList.GetItems(1)->ipsec_enabled = false;
  // Connection 2 now has networks behind two interfaces, eth1 from the call above and eth0 from
  // here, and so gets two names in the list.
  m.IPsecList.GetItems(2)->ph2SP_net().SetValue("eth0", "10.9.0.0/16");
  // The number after "ipsec" is the position in the list, and the interface is what follows the
  // first colon, so "ipsec0:eth0:1" gives connection 0 and eth0:1. Without a colon the name comes
  // back whole. The two lookups are independent: "ipsec-1:eth0" finds no connection but still
  // yields eth0. Case matters, as "IPSEC1" shows.
  struct Case {
    const char* name;
    int connection;  // -1: none
    const char* eth;
  } cases[] = {{"ipsec2:eth1", 2, "eth1"}, {"ipsec2", 2, "ipsec2"}, {"ipsec0:eth0:1", 0, "eth0:1"},
               {"ipsecX", -1, "ipsecX"}, {"ipsec9", -1, "ipsec9"}, {"ipsec-1:eth0", -1, "eth0"},
               {"ipsec:eth0", -1, "eth0"}, {"IPSEC1", -1, "IPSEC1"}, {"eth1", -1, "eth1"}};
  for (const auto& c : cases) {
    TLinuxConf_IPsecSS_Item* item = m.GetipsecN(c.name);
    EXPECT_EQ(item, c.connection < 0 ? nullptr : m.IPsecList.GetItems(c.connection)) << c.name;
    EXPECT_EQ(TLinuxConf_IPsec_strongSwan::ipsecEth(c.name), c.eth) << c.name;
  }
  TStrings names = {"keep"};
  // The names are appended, so "keep" stays in front. Connection 1 is left out because it is not
  // enabled.
  m.GetIfListA(names);
  EXPECT_EQ(names, TStrings({"keep", "ipsec0:eth1", "ipsec2:eth1", "ipsec2:eth0"}));
  // The networks can be asked for with the full name or the bare interface; an interface the
  // connection doesn't have gives an empty string, not an error.
  EXPECT_EQ(m.IPsecList.GetItems(2)->GetnetworksN("ipsec2:eth0"), "10.9.0.0/16");
  EXPECT_EQ(m.IPsecList.GetItems(2)->GetnetworksN("eth1"), "10.0.0.0/8");
  EXPECT_EQ(m.IPsecList.GetItems(2)->GetnetworksN("ipsec2:eth7"), "");
}

TEST(IPsecModel, ItemByParsedIDAndClone) {
  TLinuxConf_IPsec_strongSwan m;
  // The ids differ from the positions on purpose: position 1 holds id 3, and position 2 holds -1,
  // the mark of a connection not read from a file.
  for (int id : {0, 3, -1}) m.IPsecList.AddNew()->FparsedID = id;
  EXPECT_EQ(m.IPsecList.ItemByParsedID(0), m.IPsecList.GetItems(0));
  EXPECT_EQ(m.IPsecList.ItemByParsedID(3), m.IPsecList.GetItems(1));
  EXPECT_EQ(m.IPsecList.ItemByParsedID(2), m.IPsecList.GetItems(2)) << "never read: its position counts";
  // Position 1 is no match because that connection has a parsed id of its own, 3; the position
  // counts only where the id is -1.
  EXPECT_EQ(m.IPsecList.ItemByParsedID(1), nullptr);
  EXPECT_EQ(m.IPsecList.ItemByParsedID(7), nullptr);

  TLinuxConf_IPsecSS_Item s;
  s.FparsedID = 4;
  s.localSubX = "eth0";
  s.remoteID = 2;
  s.ph1PreSharedKey = "k";
  s.ph2SA_net().SetValue("eth0", "10.0.0.0/8");
  s.ph2P.SetEncryption(ipse_3DES);
  const auto c = s.Clone();
  // The copy has not been read from a file, so its parsed id goes back to -1 and localSubX to
  // empty, while keys, networks and proposals carry over.
  EXPECT_EQ(c->FparsedID, -1);
  EXPECT_EQ(c->localSubX, "");
  EXPECT_EQ(c->remoteID, 2);
  EXPECT_EQ(c->ph1PreSharedKey, "k");
  EXPECT_EQ(c->ph2SA_net().Value("eth0"), "10.0.0.0/8");
  EXPECT_EQ(c->ph2P.GetEncryption(), ipse_3DES);
}

TEST(IPsecModel, AConnectionStartsWithTheInitialValues) {
  const TLinuxConf_IPsecSS_Item c;
  EXPECT_EQ(c.IKEv, "0");
  EXPECT_EQ(c.ph1P.GetText(), "aes256-sha256-modp2048,default");
  EXPECT_EQ(c.ph2P.GetText(), "aes256-sha384-modp2048,default");
  // The flag sets the phase 2 proposals apart from those of phase 1, which have the same type.
  EXPECT_TRUE(c.ph2P.forESP);
  EXPECT_FALSE(c.ph1P.forESP);
  EXPECT_EQ(c.ph1Keylife, "12h");
  EXPECT_EQ(c.ph2Keylife, "1h");
  EXPECT_TRUE(c.DPD_enable);
  EXPECT_EQ(c.dpd_delay, 60);
  EXPECT_EQ(c.dpd_retry, 5);
  EXPECT_EQ(c.dpd_maxfail, 5);
  EXPECT_FALSE(c.ipsec_enabled);
  // -1 stands for none here and in FparsedID, since 0 is a real value: a lookup for parsed id 0
  // finds a connection.
  EXPECT_EQ(c.remoteID, -1);
  EXPECT_EQ(c.FparsedID, -1);
}

TEST(IPsecSetup, RecognisedFromTheFiles) {
  // Each text names a different peer, so the peer found tells which file the connections were read
  // from.
  const Lines stroke = {"conn con0", "\tright=192.0.2.1"};
  const Lines vici = {"connections {", "  con0 {", "    remote_addrs = 192.0.2.2", "  }", "}"};
  const Lines racoon = {"remote 192.0.2.3 {", "}"};
  // The rows fix the precedence. A file that is just the marker line gives "cli"; otherwise any
  // line in swanctl.conf, even an empty one, gives "vici"; then ipsec.conf gives "stroke" and
  // racoon.conf "racoon". With the marker plus a second line, swanctl.conf is read as an ordinary
  // file, so the peer in ipsec.conf is ignored.
  struct Case {
    const char* what;
    Lines swanctl, ipsecConf, racoonConf;
    const char* setup;
    const char* peer;  // nullptr: no connection
  } cases[] = {
      {"marker in swanctl.conf", {"# Ignore this file"}, stroke, racoon, "cli", nullptr},
      {"marker in ipsec.conf", {}, {"# Ignore this file"}, racoon, "cli", nullptr},
      {"a marker with a second line is none", {"# Ignore this file", ""}, stroke, {}, "vici", nullptr},
      {"one empty line makes VICI", {""}, stroke, racoon, "vici", nullptr},
      {"VICI", vici, stroke, racoon, "vici", "192.0.2.2"},
      {"stroke", {}, stroke, racoon, "stroke", "192.0.2.1"},
      {"racoon", {}, {}, racoon, "racoon", "192.0.2.3"},
      {"nothing keeps the setup", {}, {}, {}, "stroke", nullptr},
  };
  for (const auto& c : cases) {
    TLinuxConf_IPsec_strongSwan m;
    // A setup other than the default "racoon" and a connection found in no file: the last row then
    // shows that empty files keep the setup but still clear the list.
    m.SetsetupFormat("stroke");
    AddConnection(m, "198.51.100.1");
    m.file_swanctl_conf->Setdata(c.swanctl);
    m.file_ipsec_conf->Setdata(c.ipsecConf);
    m.file_racoon_conf->Setdata(c.racoonConf);
    m.toData();
    EXPECT_EQ(m.setupFormat(), c.setup) << c.what;
    // Stops the test on a wrong count, before the first item is taken from a list that may be
    // empty.
    ASSERT_EQ(m.IPsecList.Count(), c.peer ? 1 : 0) << c.what;
    if (c.peer) {
      EXPECT_EQ(m.IPsecList.GetItems(0)->ph1RemotePeer, c.peer) << c.what;
    }
  }
}

TEST(IPsecSetup, EachSetupWritesItsFilesAndEmptiesTheOthers) {
  struct Case {
    const char* setup;
    bool swanctl, ipsecConf, secrets, racoon;  // non-empty afterwards
  } cases[] = {{"vici", true, false, false, false},
               {"stroke", false, true, true, false},
               {"racoon", false, false, false, true}};
  for (const auto& c : cases) {
    FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m(&parent);
    // Old text goes into these files first, so an empty one afterwards was emptied by the write
    // and wasn't merely left alone. ipsec-tools.conf needs none, as a new model already fills it.
    for (TLinuxConfFile* f : {m.file_ipsec_conf, m.file_ipsec_secrets, m.file_swanctl_conf, m.file_racoon_conf,
                              m.file_psk_txt, m.file_ipsec_ipup, m.file_ipsec_ipdown})
      f->Setdata({"old"});
    AddConnection(m, "192.0.2.1", "eth0", "10.0.0.0/24", "k");
    m.SetsetupFormat(c.setup);
    m.fromData();
    EXPECT_EQ(!m.file_swanctl_conf->data().empty(), c.swanctl) << c.setup;
    EXPECT_EQ(!m.file_ipsec_conf->data().empty(), c.ipsecConf) << c.setup;
    EXPECT_EQ(!m.file_ipsec_secrets->data().empty(), c.secrets) << c.setup;
    // The racoon files go together: all five have text under "racoon" and all five are empty under
    // the other setups.
    for (TLinuxConfFile* f : {m.file_racoon_conf, m.file_psk_txt, m.file_ipsec_ipup, m.file_ipsec_ipdown,
                              m.file_ipsec_tools_conf})
      EXPECT_EQ(!f->data().empty(), c.racoon) << c.setup << " " << f->LinuxPath();
  }
}

TEST(IPsecSetup, TheCliSetupKeepsItsMarkersAndTouchesNothingElse) {
  TLinuxConf_IPsec_strongSwan m;
  m.file_swanctl_conf->Setdata({"# Ignore this file"});
  m.file_ipsec_conf->Setdata({"conn con0", "\tright=192.0.2.1"});
  m.file_ipsec_secrets->Setdata({"x : PSK y"});
  m.file_racoon_conf->Setdata({"log info;"});
  // The marker in swanctl.conf decides alone, so the connection in ipsec.conf is not read into the
  // model.
  m.toData();
  EXPECT_EQ(m.setupFormat(), "cli");
  EXPECT_EQ(m.IPsecList.Count(), 0);
  // Writing puts the marker into both strongSwan configuration files and replaces the connection
  // text in ipsec.conf; the secrets and the racoon files stay as they were.
  m.fromData();
  EXPECT_EQ(m.file_ipsec_conf->data(), Lines({"# Ignore this file"}));
  EXPECT_EQ(m.file_swanctl_conf->data(), Lines({"# Ignore this file"}));
  EXPECT_EQ(m.file_ipsec_secrets->data(), Lines({"x : PSK y"}));
  EXPECT_EQ(m.file_racoon_conf->data(), Lines({"log info;"}));
  // A setup name the model does not know changes no file.
  m.SetsetupFormat("other");
  m.file_ipsec_conf->Setdata({"mine"});
  m.fromData();
  EXPECT_EQ(m.file_ipsec_conf->data(), Lines({"mine"}));
}

TEST(IPsecSetup, AfterDefaultsEverythingEmptyStaysRacoon) {
  TLinuxConf_IPsec_strongSwan m;
  // There is nothing to recognise a setup from, so the default stays.
  m.toData();
  EXPECT_EQ(m.setupFormat(), "racoon");
  m.fromData();
  // Even without connections racoon.conf gets its general part, with the level from log(), "info".
  EXPECT_EQ(m.file_racoon_conf->data(), Lines({"log info;", "path pre_shared_key \"/etc/racoon/psk.txt\";", ""}));
  EXPECT_EQ(m.file_ipsec_ipup->data().back(), "fi");
}

// The connections carry over to another setup, written in its syntax.
TEST(IPsecSetup, AChangeOfSetupKeepsTheConnections) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  // The "!" closing the ike line makes that list strict, while the esp line has none. That is why
  // the swanctl.conf lines below end in ",default" for ESP but not for IKE.
  m.file_ipsec_conf->Setdata({"conn con0", "\tright=192.0.2.1", "\tkeyexchange=ikev1",
                              "\tike=aes256-sha256-modp2048,aes128-sha1-modp1024!", "\tesp=aes128-sha1-modp1024",
                              "\tdpdaction=restart", "\tdpddelay=30s", "\tdpdtimeout=90s", "\tleftsubnet=192.168.1.0/24",
                              "\trightsubnet=10.0.0.0/24"});
  m.file_ipsec_secrets->Setdata({"# conn con0", "192.0.2.1 : PSK \"the key\""});
  m.toData();
  // The change has to come after toData, which would recognise "stroke" from ipsec.conf and undo
  // it.
  m.SetsetupFormat("vici");
  m.fromData();
  // The key is written as base64 behind strongSwan's 0s prefix, so its blank needs no quoting:
  // "the key" becomes dGhlIGtleQ==.
  const Lines& l = m.file_swanctl_conf->data();
  for (const char* s : {"    version = 1", "    proposals = aes256-sha256-modp2048,aes128-sha1-modp1024",
                        "        esp_proposals = aes128-sha1-modp1024,default", "    dpd_timeout = 90s",
                        "        local_ts = 192.168.1.0/24", "    secret = 0sdGhlIGtleQ=="})
    EXPECT_NE(std::find(l.begin(), l.end(), s), l.end()) << s;
  EXPECT_TRUE(m.file_ipsec_conf->data().empty());
  EXPECT_TRUE(m.file_ipsec_secrets->data().empty());
}

TEST(IPsecMainConfiguration, RouteFlagsOfEnabledConnections) {
  // The key is matched without regard to case; "1", "TRUE" and 7 switch the flag on, "false" and
  // "yes" don't. The last row names only connection 1, so connection 0 has no line of its own and
  // ends with its flag off.
  struct Case {
    const char* line;
    bool flag;
  } cases[] = {{"IPsec.0.AddRoutesForSelf=1", true},  {"ipsec.0.addroutesforself=TRUE", true},
               {"IPSec.0.AddRoutesForSelf=7", true},  {"IPsec.0.AddRoutesForSelf=false", false},
               {"IPsec.0.AddRoutesForSelf=yes", false}, {"IPsec.1.AddRoutesForSelf=1", false}};
  for (const auto& c : cases) {
    FakeIPsecParent parent;
    TLinuxConf_IPsec_strongSwan m(&parent);
    // Starts at the opposite of the expected value, so the check passes only if reading really set
    // the flag.
    AddConnection(m, "192.0.2.1")->addRouteToSelf = !c.flag;
    TLinuxConf_IPsecSS_Item* off = AddConnection(m, "192.0.2.2");
    off->ipsec_enabled = false;
    off->addRouteToSelf = true;
    parent.zxt = {"Other=1", c.line};
    m.readZXTconf();
    EXPECT_EQ(m.IPsecList.GetItems(0)->addRouteToSelf, c.flag) << c.line;
    EXPECT_TRUE(off->addRouteToSelf) << "a connection not enabled keeps its flag";
    const TStrings given = {c.line};
    m.IPsecList.GetItems(0)->addRouteToSelf = !c.flag;
    // The same line is now handed over directly instead of coming from the parent's text; the flag
    // was turned round again before, so this call has to set it by itself.
    m.readZXTconf(&given);
    EXPECT_EQ(m.IPsecList.GetItems(0)->addRouteToSelf, c.flag) << c.line;
  }
  // With IPsec off no flag changes.
  TLinuxConf_IPsec_strongSwan m;
  // A new connection starts out not enabled, which leaves IPsec off for the whole model.
  TLinuxConf_IPsecSS_Item* c = m.IPsecList.AddNew();
  const TStrings given = {"IPsec.0.AddRoutesForSelf=1"};
  m.readZXTconf(&given);
  EXPECT_FALSE(c->addRouteToSelf);
}

TEST(IPsecRoutes, RoutesForOneLocalInterface) {
  FakeIPsecParent parent;
  TLinuxConf_IPsec_strongSwan m(&parent);
  // Networks separated by commas become one route line each, so this entry alone gives two.
  TLinuxConf_IPsecSS_Item* a = AddConnection(m, "192.0.2.1", "eth0", "10.0.0.0/24,10.1.0.0/24");
  a->addRouteToSelf = true;
  a->ph2SP_net().SetValue("eth0.5", "10.5.0.0/16");
  AddConnection(m, "192.0.2.2", "eth0", "10.2.0.0/24");  // no routes wanted
  TStrings lines = {"# Routes"};
  // The routes are appended, so the line already there stays first.
  m.RoutesFor("eth0", lines);
  EXPECT_EQ(lines, TStrings({"# Routes", "ip route add to 10.0.0.0/24 via 192.168.1.1 src 192.168.1.1",
                             "ip route add to 10.1.0.0/24 via 192.168.1.1 src 192.168.1.1",
                             "ip route add to 10.5.0.0/16 via 192.168.5.1 src 192.168.5.1"}));
  TStrings none;
  m.RoutesFor("eth1", none);
  EXPECT_TRUE(none.empty());

  // The lines are shell commands, where the ";" would begin a second one. A value that is no IPv4
  // network therefore raises an error naming it and its interface.
  a->ph2SA_net().SetValue("eth0", "10.0.0.0/24;reboot");
  EXPECT_EQ(test::ErrorOf([&] { m.RoutesFor("eth0", none); }),
            "IPsec: the remote network \"10.0.0.0/24;reboot\" behind eth0 is no IPv4 network");
}

TEST(IPsecRoutes, WithoutTheAggregateTheEntryNameIsTheInterface) {
  TLinuxConf_IPsec_strongSwan m;
  // The interface addresses come from the parent; with none, the name "br0" is matched as it
  // stands and the places after "via" and "src" stay empty.
  AddConnection(m, "192.0.2.1", "br0", "10.0.0.0/24")->addRouteToSelf = true;
  TStrings lines;
  m.RoutesFor("br0", lines);
  EXPECT_EQ(lines, TStrings({"ip route add to 10.0.0.0/24 via  src "}));
}

}  // namespace
}  // namespace gw
