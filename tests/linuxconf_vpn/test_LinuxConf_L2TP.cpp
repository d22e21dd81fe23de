/*
 * Checks the L2TP model in both directions: fields to file texts and back again. A test typically
 * fills a model's server part and its tunnels, calls fromData() to generate the texts, or sets the
 * texts by hand and calls toData() to parse them, then compares lines. The scripts can also be
 * handled alone, with gen_ip_updown() to write them and from_ipup() to read them. Two tunnel lists
 * matter throughout: laclnsListd() holds the tunnels being edited, while laclnsList() holds the
 * copies made when files are written, whose option files later give the unit numbers. Firewall
 * blocks depend on the parent passed to the constructor, and refused values surface as exceptions
 * before a text changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gw_test_support.h"
#include "l2tp_fixture.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using test::AddTunnel;
using test::FakeVPNParent;

// The lines a generated configuration starts with when the port is the default. Optional global
// keys follow them, then one empty line, then the sections, so expected texts are built as
// kGlobal, extras, {""}, sections.
const Lines kGlobal{"[global]", "port = 1701", "auth file = /etc/l2tp/l2tp-secrets"};

// Joins line lists in the order given. An empty list adds nothing, which lets a case leave out an
// optional line with Lines{}, whereas {""} adds one empty line.
Lines Concat(std::initializer_list<Lines> parts) {
  Lines r;
  for (const Lines& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST(L2TPFiles, DefaultsWriteTheGlobalSectionOnly) {
  TLinuxConf_L2TP m;
  EXPECT_EQ(m.udpPort, 1701);
  EXPECT_FALSE(m.lns().enabled);
  EXPECT_TRUE(m.laclnsListd().empty());
  // The flag alone, with neither tunnels nor a server, does not turn on SAref.
  m.Setipsec_enabled(true);
  EXPECT_FALSE(m.ipsec_enabled());
  m.fromData();
  // Even with no section to follow, the empty line that closes the global part is written, so the
  // expected text has four lines and not three.
  EXPECT_EQ(m.file_xl2tpd_conf->data(), Concat({kGlobal, {""}}));
  EXPECT_TRUE(m.file_chap_secrets->data().empty());
  EXPECT_TRUE(m.file_dialer_conf->data().empty());
  // The files no generator touches keep their (empty) defaults.
  EXPECT_TRUE(m.file_l2tp_secrets->data().empty());
  EXPECT_TRUE(m.file_pap_secrets->data().empty());
}

// Follows one tunnel through the texts that mention it: its section, the dialer line, the secrets
// line and its own pppd options. The IPsec flag changes two of them: the dialer line gains the
// remote address and the global part gains the saref key.
TEST(L2TPFiles, TunnelSectionsDialerAndUnitLines) {
  // The part of a tunnel section that does not depend on the names. The order counts, because
  // whole line lists are compared. The unit number shows up in the options path: unit 105 gives
  // ppp105_options.
  const Lines sectionTail{"require authentication=no", "refuse pap=yes", "require chap=yes", "tunnel rws=256",
                          "flow bit=yes",           "challenge=no",   "hidden bit=no",    "redial=yes",
                          "redial timeout=10",      "max redials=5",  "ppp debug=no",     "pppoptfile=/etc/l2tp/ppp105_options"};
  struct Case {
    const char* name;
    std::string local;
    std::string remoteName;
    bool ipsec;
    Lines section;
    std::string dialer;
  } cases[] = {
      {"no names", "", "", false, Concat({{"[lac lns105]", "lns=192.0.2.1"}, sectionTail}), "ppp105 lns105"},
      {"over IPsec", "", "", true, Concat({{"[lac lns105]", "lns=192.0.2.1"}, sectionTail}),
       "ppp105 lns105 192.0.2.1"},
      {"both names", "gw1", "office", false,
       Concat({{"[lac office]", "lns=192.0.2.1", "hostname=gw1", "name=gw1"}, sectionTail}), "ppp105 office"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLinuxConf_L2TP m;
    TLinuxConf_L2TP_LAC* e = AddTunnel(m, 105, "192.0.2.1", "", c.local, "s3cret pass");
    // An empty remote name is a case of its own: the section name then falls back to "lns" plus
    // the unit, so unit 105 becomes "[lac lns105]". With "office" set, the section and the dialer
    // line both use that instead.
    e->SetRemoteHostUserName(c.remoteName);
    m.Setipsec_enabled(c.ipsec);
    m.fromData();
    EXPECT_EQ(e->xl2tpd_section, c.section);
    EXPECT_EQ(m.file_dialer_conf->data(), Lines{c.dialer});
    // No name: "*", which pppd reads as any, where an empty field would shift the line.
    EXPECT_EQ(m.file_chap_secrets->data(), Lines{(c.local.empty() ? "*" : c.local) + " * \"s3cret pass\" 192.0.2.1"});
    // The saref key belongs to the global part, so it has to come before the empty line. After
    // that line the tunnel's section follows exactly as stored in xl2tpd_section.
    EXPECT_EQ(m.file_xl2tpd_conf->data(),
              Concat({kGlobal, c.ipsec ? Lines{"ipsec saref = yes"} : Lines{}, {""}, c.section}));
    // LinuxPath() gives the path with backslashes and no leading slash, unlike the key of the
    // written list below, which is the path as the daemon sees it.
    EXPECT_EQ(e->file_pppX_options->LinuxPath(), "etc\\l2tp\\ppp105_options");
    const Lines& opts = e->file_pppX_options->data();
    // Two counts are needed: the first finds the tunnel's own unit line, the second shows that no
    // other line starting with "unit" is left beside it, such as one with the template's number.
    EXPECT_EQ(std::count(opts.begin(), opts.end(), "unit 105"), 1);
    EXPECT_EQ(std::count_if(opts.begin(), opts.end(), [](const std::string& l) { return l.rfind("unit", 0) == 0; }),
              1);
    EXPECT_NE(std::find(opts.begin(), opts.end(), "ipparam \"LAC\""), opts.end());
    // The written list holds a copy keyed by the options path.
    ASSERT_EQ(m.laclnsList().Count(), 1);
    EXPECT_EQ(m.laclnsList().Strings(0), "/etc/l2tp/ppp105_options");
    // A separate object means that later edits of the tunnel do not alter what the written list
    // recorded. The unit number must still have been carried over to the copy.
    EXPECT_NE(m.laclnsList().GetLACLNSObjects(0), e);
    EXPECT_EQ(m.laclnsList().GetLACLNSObjects(0)->IfIndex(), 105);
  }
}

// With the server enabled, its section comes before the tunnel sections, and its users come before
// the tunnel lines in chap-secrets.
TEST(L2TPFiles, ServerSectionAndUsers) {
  TLinuxConf_L2TP m;
  m.lns().enabled = true;
  m.lns().localIP = "10.8.0.1";
  m.lns().remoteIPRange = "10.8.0.10-10.8.0.20";
  m.lns().chap_entries = {"alice * \"pw a\" 10.8.0.5", "bob * \"pw b\" *"};
  AddTunnel(m, 101, "192.0.2.7", "", "gw1", "t");
  m.fromData();
  const Lines server{"[lns default]",          "exclusive=no",   "local ip=10.8.0.1", "assign ip=yes",
                     "ip range=10.8.0.10-10.8.0.20", "refuse pap=yes", "require chap=yes",  "tunnel rws=256",
                     "challenge=no",           "ppp debug=no",   "pppoptfile=/etc/l2tp/pppx_options"};
  const Lines& conf = m.file_xl2tpd_conf->data();
  // Guards the iterator ranges below: they run to index 5 + 11 = 16, and forming them past the end
  // of a shorter vector would be undefined. An ASSERT stops the test here, where an EXPECT would
  // go on.
  ASSERT_GE(conf.size(), 5 + server.size());
  // Five lines come before the server section: the three of kGlobal, the access control key and
  // the empty line.
  EXPECT_EQ(Lines(conf.begin(), conf.begin() + 5), Concat({kGlobal, {"access control = no", ""}}));
  EXPECT_EQ(Lines(conf.begin() + 5, conf.begin() + 5 + static_cast<long>(server.size())), server);
  EXPECT_EQ(conf.at(5 + server.size()), "[lac lns101]") << "no empty line between the sections";
  EXPECT_EQ(m.file_chap_secrets->data(),
            (Lines{"alice * \"pw a\" 10.8.0.5", "bob * \"pw b\" *", "gw1 * \"t\" 192.0.2.7"}));
  const Lines& opts = m.lns().file_pppx_options->data();
  EXPECT_NE(std::find(opts.begin(), opts.end(), "require-chap"), opts.end());
  EXPECT_NE(std::find(opts.begin(), opts.end(), "ipparam \"LNS\""), opts.end());

  TStrings ifs;
  m.GetIfListA(ifs);
  // The tunnel comes first, under its unit name. Of the users just alice is listed, since her line
  // has a fixed address; bob has "*" and gets no interface name.
  EXPECT_EQ(ifs, (Lines{"ppp101", "pppX(alice)"}));
}

// A full round trip with two tunnels, one under its fallback name and one under a given name.
// Names, addresses, passwords and routes come from different texts, so this also checks that the
// parts are matched to the right tunnel.
TEST(L2TPFiles, ParsingWhatWasWrittenGivesTheTunnelsBack) {
  TLinuxConf_L2TP m;
  m.lns().enabled = true;
  m.lns().localIP = "10.8.0.1";
  m.lns().chap_entries = {"alice * \"pw a\" 10.8.0.5"};
  AddTunnel(m, 103, "192.0.2.1", "10.1.0.0/16", "gw1", "first pw");
  TLinuxConf_L2TP_LAC* second = AddTunnel(m, 104, "198.51.100.9", "", "gw2", "second");
  second->SetRemoteHostUserName("office");
  m.fromData();

  // Into the same model: the option files of the written list give the unit numbers.
  m.toData();
  // An ASSERT, because the entries are dereferenced right after. toData() must replace the edited
  // list and not append to it, or the count would be four.
  ASSERT_EQ(m.laclnsListd().Count(), 2);
  const TLinuxConf_L2TP_LAC* a = m.laclnsListd().GetLACLNSObjects(0);
  const TLinuxConf_L2TP_LAC* b = m.laclnsListd().GetLACLNSObjects(1);
  EXPECT_EQ(a->IfIndex(), 103);
  // The tunnel had no remote name, but its section was written as "[lac lns103]", so the parser
  // finds the fallback name there.
  EXPECT_EQ(a->RemoteHostUserName(), "lns103");
  EXPECT_EQ(a->RemoteIP, "192.0.2.1");
  EXPECT_EQ(a->LocalHostUserName, "gw1");
  EXPECT_EQ(a->password, "first pw");
  // Routes are not in the xl2tpd configuration. This one comes back from the branch for ppp103 in
  // the up script, which is why the unit has to be known first.
  EXPECT_EQ(a->route, "10.1.0.0/16");
  EXPECT_EQ(b->IfIndex(), 104);
  EXPECT_EQ(b->RemoteHostUserName(), "office");
  EXPECT_EQ(b->password, "second");
  EXPECT_TRUE(m.lns().enabled);
  EXPECT_EQ(m.lns().localIP, "10.8.0.1");
  EXPECT_EQ(m.lns().chap_entries, Lines{"alice * \"pw a\" 10.8.0.5"});

  // Into a fresh model without those option files the unit is the options template's.
  TLinuxConf_L2TP fresh;
  // Just two texts are handed over, without the written list and its option files, so nothing
  // tells this model that the units were 103 and 104.
  fresh.file_xl2tpd_conf->Setdata(m.file_xl2tpd_conf->data());
  fresh.file_chap_secrets->Setdata(m.file_chap_secrets->data());
  fresh.toData();
  ASSERT_EQ(fresh.laclnsListd().Count(), 2);
  EXPECT_EQ(fresh.laclnsListd().GetLACLNSObjects(0)->IfIndex(), 101);
  // The password is still found without the unit, because the secrets line is matched by local
  // name and remote address: "gw2" and 198.51.100.9.
  EXPECT_EQ(fresh.laclnsListd().GetLACLNSObjects(1)->password, "second");
}

// Shows how secrets lines are sorted. A four-word line that matches a tunnel supplies that
// tunnel's password, another four-word line becomes a server user, and the rest is kept as text.
TEST(L2TPFiles, ChapSecretsLinesAndTheServerState) {
  TLinuxConf_L2TP m;
  m.lns().enabled = true;
  m.file_xl2tpd_conf->Setdata({"[global]", "port = 1702", "", "[lac far]", "lns = 192.0.2.1", "hostname = gw"});
  // Quotes hold a word together: "tunnel secret" counts as one, so the first line has four words.
  // The last line also has four, and is told apart by its leading "#".
  m.file_chap_secrets->Setdata({"gw * \"tunnel secret\" 192.0.2.1", "carol * \"c\" 10.8.0.9",
                                "three words only", "one two three four five", "# client server secret"});
  m.toData();
  EXPECT_EQ(m.udpPort, 1702);
  ASSERT_EQ(m.laclnsListd().Count(), 1);
  const TLinuxConf_L2TP_LAC* e = m.laclnsListd().GetLACLNSObjects(0);
  EXPECT_EQ(e->RemoteHostUserName(), "far");
  EXPECT_EQ(e->RemoteIP, "192.0.2.1");
  EXPECT_EQ(e->LocalHostUserName, "gw");
  EXPECT_EQ(e->password, "tunnel secret");
  // The section has no port of its own, so the tunnel takes the global one.
  EXPECT_EQ(e->udpPort, 1702);
  EXPECT_EQ(m.lns().chap_entries, (Lines{"carol * \"c\" 10.8.0.9"}));
  // A comment line is kept as written, with the lines of other forms.
  EXPECT_EQ(m.chap_kept, (Lines{"gw * \"tunnel secret\" 192.0.2.1", "three words only", "one two three four five",
                                "# client server secret"}));
  EXPECT_TRUE(m.lns().enabled) << "no [lns] section leaves the server as it was";

  // A four-word comment is kept in the file but is no user: no interface, no branch.
  TStrings ifs;
  m.GetIfListA(ifs);
  EXPECT_EQ(ifs, Lines{"pppX(carol)"});
  m.fromData();
  const Lines& up = m.file_l2tp_ipup->data();
  EXPECT_EQ(std::count_if(up.begin(), up.end(), [](const std::string& l) { return l.find("[ \"$5\"") != l.npos; }), 1);

  // A port that is not a number falls back to the default 1701. It does not leave the 1702 from
  // the previous load in place.
  m.file_xl2tpd_conf->Setdata({"[global]", "port = x"});
  m.toData();
  EXPECT_EQ(m.udpPort, 1701);
}

// xl2tpd cuts a line at ";" and drops blanks and tabs around keys and values; pppd
// separates the words of a secrets line at blanks and tabs. Hand-written files in that
// freedom of form are read as the daemons read them.
TEST(L2TPFiles, HandWrittenFilesAreReadAsTheDaemonsReadThem) {
  // One hand-written configuration and the values expected from it. The first case covers comments
  // after ";", the second covers tabs and repeated blanks, also inside a key ("local  ip") and
  // inside the brackets of a section name.
  struct Case {
    Lines conf;
    int port;
    std::string localIP, range, remote, lns;
  };
  const Case cases[] = {
      {{"[global]", "port = 1702 ; not the standard one", "[lns default]", "local ip = 10.8.0.1 ; the server side",
        "ip range = 10.8.0.10-10.8.0.20;pool", "[lac office] ; main site", "lns = 192.0.2.1 ; far end"},
       1702, "10.8.0.1", "10.8.0.10-10.8.0.20", "office", "192.0.2.1"},
      {{"[global]", "port\t=\t1703", "\t[lns default]", "local  ip  =  10.8.0.2", "ip range=10.8.0.30-10.8.0.40  ",
        "[lac  far ]", "\tlns=192.0.2.2"},
       1703, "10.8.0.2", "10.8.0.30-10.8.0.40", "far", "192.0.2.2"},
  };
  for (const Case& c : cases) {
    TLinuxConf_L2TP m;
    m.file_xl2tpd_conf->Setdata(c.conf);
    m.toData();
    // The port line differs between the cases, so it serves as the label in failure messages.
    SCOPED_TRACE(c.conf[1]);
    EXPECT_EQ(m.udpPort, c.port);
    EXPECT_TRUE(m.lns().enabled);
    EXPECT_EQ(m.lns().localIP, c.localIP);
    EXPECT_EQ(m.lns().remoteIPRange, c.range);
    ASSERT_EQ(m.laclnsListd().Count(), 1);
    EXPECT_EQ(m.laclnsListd().GetLACLNSObjects(0)->RemoteHostUserName(), c.remote);
    EXPECT_EQ(m.laclnsListd().GetLACLNSObjects(0)->RemoteIP, c.lns);
    EXPECT_NO_THROW(m.fromData());
    // Saving writes the port in the normal form: "port = 1702 ; not the standard one" comes out as
    // "port = 1702".
    EXPECT_EQ(m.file_xl2tpd_conf->data()[1], "port = " + std::to_string(c.port));
  }

  // The second half uses tabs in chap-secrets and a route in the up script. The server is enabled
  // by hand because this configuration has no [lns] section that would do it.
  TLinuxConf_L2TP m;
  m.lns().enabled = true;
  m.file_xl2tpd_conf->Setdata({"[global]", "[lac far]", "lns = 192.0.2.1", "hostname = gw"});
  m.file_chap_secrets->Setdata({"# client\tserver\tsecret\t\tIP addresses", "alice\t*\t\"pw a\"\t10.8.0.5",
                                "gw\t*\t\"tunnel pw\"\t192.0.2.1"});
  m.file_l2tp_ipup->Setdata({"if [ \"$5\" = \"10.8.0.5\" ]; then", "    /sbin/ip route add 192.168.5.0/24 via $5", "fi"});
  m.toData();
  EXPECT_EQ(m.laclnsListd().GetLACLNSObjects(0)->password, "tunnel pw");
  EXPECT_EQ(m.lns().chap_entries, Lines{"alice\t*\t\"pw a\"\t10.8.0.5"});
  TStrings ifs;
  m.GetIfListA(ifs);
  EXPECT_EQ(ifs, Lines{"pppX(alice)"});
  m.fromData();
  // The user keeps her line, her branch and her route; the comment stays above.
  EXPECT_EQ(m.file_chap_secrets->data()[0], "# client\tserver\tsecret\t\tIP addresses");
  // The user line is stored and written back as text, tabs included, instead of being rebuilt from
  // its fields.
  EXPECT_EQ(m.file_chap_secrets->data()[1], "alice\t*\t\"pw a\"\t10.8.0.5");
  const Lines& up = m.file_l2tp_ipup->data();
  EXPECT_NE(std::find(up.begin(), up.end(), "    /sbin/ip route add 192.168.5.0/24 via $5"), up.end());
}

// A tunnel without a local name or a remote address: its chap-secrets line still has four
// words as pppd reads them, and its password reads back.
TEST(L2TPFiles, ATunnelWithAnEmptyNameOrAddressKeepsItsPassword) {
  // The line field is the expected secrets line, with "*" in place of whichever of the two values
  // is empty.
  struct Case {
    std::string local, remote, line;
  } cases[] = {{"", "192.0.2.1", "* * \"secret1\" 192.0.2.1"},
               {"gw", "", "gw * \"secret1\" *"},
               {"", "", "* * \"secret1\" *"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TLinuxConf_L2TP m;
    m.lns().enabled = true;
    // A server user whose address is "*" too. Reading back must not mistake him for the tunnel,
    // even when the tunnel's own line is made of wildcards.
    m.lns().chap_entries = {"bob * \"bob pw\" *"};
    AddTunnel(m, 101, c.remote, "", c.local, "secret1");
    m.fromData();
    const Lines& chap = m.file_chap_secrets->data();
    EXPECT_NE(std::find(chap.begin(), chap.end(), c.line), chap.end()) << ::testing::PrintToString(chap);
    TLinuxConf_L2TP back;
    // Only texts travel to the second model before toData(), so the password checked below has
    // really been parsed and is not left over from the fields.
    back.CopyFiles(m);
    back.toData();
    ASSERT_EQ(back.laclnsListd().Count(), 1);
    EXPECT_EQ(back.laclnsListd().GetLACLNSObjects(0)->password, "secret1");
    EXPECT_EQ(back.lns().chap_entries, Lines{"bob * \"bob pw\" *"});
  }
}

// What the user set by hand in the files and xl2tpd or pppd read survives a load and a save
// without an edit: keys of [global], of the server and of a tunnel section, options of the
// pppd files, and comments of chap-secrets.
TEST(L2TPFiles, HandEditsTheDaemonsReadSurviveALoadAndASave) {
  // Loads hand-edited texts, saves them, then repeats the cycle with a second model to show that
  // the result is stable.
  TLinuxConf_L2TP m;
  // The tunnel has a hostname and a different name. The secrets line below uses the name,
  // gw1-auth, so that is what the password has to be looked up by.
  m.file_xl2tpd_conf->Setdata({"[global]", "port = 1701", "listen-addr = 192.168.1.1", "", "[lns default]",
                               "local ip = 10.8.0.1", "ip range = 10.8.0.10-10.8.0.20", "name = gw-server",
                               "ppp debug = yes", "length bit = yes", "pppoptfile = /etc/l2tp/pppx_options", "",
                               "[lac office]", "lns = 192.0.2.1", "hostname = gw1", "name = gw1-auth",
                               "redial timeout = 30", "pppoptfile = /etc/l2tp/ppp101_options"});
  m.file_chap_secrets->Setdata({"# Secrets for CHAP", "# client server secret addresses",
                                "gw1-auth * \"tunnel pw\" 192.0.2.1", "alice * \"a\" 10.8.0.5"});
  const Lines options = {"mtu 1300", "mru 1300", "debug", "noauth"};
  m.lns().file_pppx_options->Setdata(options);
  m.toData();
  ASSERT_EQ(m.laclnsListd().Count(), 1);
  TLinuxConf_L2TP_LAC* lac = m.laclnsListd().GetLACLNSObjects(0);
  // The tunnel object exists only after toData(), so its options can be set no earlier than here,
  // whereas the server's options were set before the load.
  lac->file_pppX_options->Setdata(options);
  m.fromData();
  const Lines& conf = m.file_xl2tpd_conf->data();
  for (const char* kept : {"listen-addr=192.168.1.1", "name=gw-server", "ppp debug=yes", "length bit=yes",
                           "name=gw1-auth", "redial timeout=30", "hostname=gw1"})
    EXPECT_NE(std::find(conf.begin(), conf.end(), kept), conf.end()) << kept << "\n" << ::testing::PrintToString(conf);
  // The value 30 set by hand has to replace the usual "redial timeout=10", not stand next to it.
  EXPECT_EQ(std::count_if(conf.begin(), conf.end(), [](const std::string& l) { return l.rfind("redial timeout", 0) == 0; }),
            1);
  // The server's options must come out unchanged as a whole. For the tunnel just one line is
  // counted, because generating adds lines of its own there, such as the unit.
  EXPECT_EQ(m.lns().file_pppx_options->data(), options);
  EXPECT_EQ(std::count(lac->file_pppX_options->data().begin(), lac->file_pppX_options->data().end(), "mtu 1300"), 1);
  const Lines& chap = m.file_chap_secrets->data();
  for (const char* kept : {"# Secrets for CHAP", "# client server secret addresses"})
    EXPECT_NE(std::find(chap.begin(), chap.end(), kept), chap.end()) << kept;
  // Read again, the same.
  TLinuxConf_L2TP again;
  again.CopyFiles(m);
  // The server's options are handed over separately, in addition to CopyFiles(), so that both
  // models start the second cycle from the same option text.
  again.lns().file_pppx_options->Setdata(m.lns().file_pppx_options->data());
  again.toData();
  again.fromData();
  EXPECT_EQ(again.file_xl2tpd_conf->data(), conf);
  EXPECT_EQ(again.file_chap_secrets->data(), chap);
}

// Two tunnels deliberately share unit and address, to pin down which one a lookup returns: by unit
// the first, by address and by name the last.
TEST(L2TPFiles, TunnelListLookupsAndUserLines) {
  TLinuxConf_L2TP m;
  TLinuxConf_L2TP_LAC* a = AddTunnel(m, 7, "192.0.2.1");
  TLinuxConf_L2TP_LAC* b = AddTunnel(m, 7, "192.0.2.1");
  // Gives b explicitly the name that a has as its fallback, so both answer to "lns7".
  b->SetRemoteHostUserName("lns7");
  TLACLNSStringList& l = m.laclnsListd();
  EXPECT_EQ(l.findByIFIndex(7), a);
  EXPECT_EQ(l.findByRemoteIP("192.0.2.1"), b);
  EXPECT_EQ(l.findByRemoteName("lns7"), b) << "the fallback name counts too, the later entry wins";
  EXPECT_EQ(l.findByRemoteIP("192.0.2.10"), nullptr);
  // The entry points back to the list that holds it.
  EXPECT_EQ(a->parent, &l);

  TLinuxConf_L2TP_LNS_User u;
  u.SetchapEntry("alice * \"my pass\" 10.0.0.5");
  EXPECT_EQ(u.user, "alice");
  EXPECT_EQ(u.password, "my pass");
  EXPECT_EQ(u.ipaddr, "10.0.0.5");
  EXPECT_EQ(u.dynIF(), "pppX(alice)");
  EXPECT_EQ(u.chapEntry(), "alice * \"my pass\" 10.0.0.5");
  // A line that does not have four words is ignored as a whole, so the earlier user is not half
  // overwritten.
  u.SetchapEntry("bob * secret");
  EXPECT_EQ(u.user, "alice") << "three words change nothing";
}

TEST(L2TPFiles, TheDialerLineFollowsTheFlagOfTheModel) {
  // The entry reads the flag of the model whose tunnel it is, whatever list it was last
  // added to: a view of the dialog, freed or not, or a list that replaced the model's.
  enum How { viewFreed, viewKept, listReplaced };
  struct Case {
    const char* name;
    How how;
    bool ipsec;
    const char* dialer;
  } cases[] = {
      {"a view freed, IPsec on", viewFreed, true, "ppp105 lns105 192.0.2.1"},
      {"a view kept, IPsec on", viewKept, true, "ppp105 lns105 192.0.2.1"},
      {"a view kept, IPsec off", viewKept, false, "ppp105 lns105"},
      {"the list replaced, IPsec on", listReplaced, true, "ppp105 lns105 192.0.2.1"},
      {"the list replaced, IPsec off", listReplaced, false, "ppp105 lns105"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One tunnel in two lists with opposite flags. The model's flag is set before the tunnel is
    // added, and it has to decide in each of the three situations.
    TLinuxConf_L2TP m;
    m.Setipsec_enabled(c.ipsec);
    TLinuxConf_L2TP_LAC* e = AddTunnel(m, 105, "192.0.2.1");
    auto other = std::make_unique<TLACLNSStringList>();
    other->ipsec_enabled = !c.ipsec;
    // The same object is now in both lists, not a copy. If the dialer line followed the list added
    // to last, it would show the opposite of what the case expects.
    other->AddLACLNSObject("", e);
    // Destroys the view while the model still holds the tunnel. The tunnel has to survive this,
    // since fromData() below goes on using it.
    if (c.how == viewFreed) other.reset();
    if (c.how == listReplaced) {
      // The new list already holds the tunnel, and the old one is destroyed at the end of this
      // block. It is therefore emptied first with ClearF(false), so that it does not take the
      // tunnel with it.
      std::unique_ptr<TLACLNSStringList> old = m.SetlaclnsListd(std::move(other));
      old->ClearF(false);
    }
    m.fromData();
    EXPECT_EQ(m.file_dialer_conf->data(), Lines{c.dialer});
    // Putting in a list with the opposite flag must not change the model's own setting.
    EXPECT_EQ(m.ipsec_enabled(), c.ipsec);
  }
}

// ---- the up and down scripts ----

const char kHeader[] =
    "#!/bin/sh\n"
    "#    $1   Interface name                ppp0\n"
    "#    $2   The tty                       ttyS1\n"
    "#    $3   The link speed                38400\n"
    "#    $4   Local IP number               12.34.56.78\n"
    "#    $5   Peer  IP number               12.34.56.99\n"
    "#    $6   Optional \"ipparam\" value      foo\n"
    "\n";

// Returns the text as it lands on disk, line ends included, which data() does not show. The folder
// object has to live until the file has been read. EXPECT is used because a gtest ASSERT needs a
// function returning void.
std::string Saved(TLinuxConfFile* f) {
  test::TempFolder t;
  EXPECT_TRUE(f->SaveAsLinuxFile(t.path("f")));
  return test::ReadFile(t.path("f"));
}

TEST(L2TPScripts, OneTunnelWithTwoRoutesByteForByte) {
  TLinuxConf_L2TP m;
  // Routes are one comma-separated string. The up script gets one "ip route add" line for each
  // network, in the order given.
  AddTunnel(m, 101, "192.0.2.1", "10.1.0.0/16,10.2.0.0/16");
  m.fromData();
  EXPECT_EQ(Saved(m.file_l2tp_ipup), std::string(kHeader) +
                                         "if [ \"$1\" = \"ppp101\" ]; then\n"
                                         "    logger \"L2TP LAC up: if = $1,Local IP = $4,Peer IP = $5\"\n"
                                         "    /sbin/ip route add 10.1.0.0/16 via $5\n"
                                         "    /sbin/ip route add 10.2.0.0/16 via $5\n"
                                         "else\n"
                                         "    logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"\n"
                                         "fi\n");
  // The number of control lines is part of the expected bytes: two here, with two routes, and none
  // for the tunnel without routes in the next test.
  EXPECT_EQ(Saved(m.file_l2tp_ipdown), std::string(kHeader) +
                                           "if [ \"$1\" = \"ppp101\" ]; then\n"
                                           "    logger \"L2TP LAC down: if = $1,Local IP = $4,Peer IP = $5\"\n"
                                           "    /bin/echo \"d lns101\" > /etc/l2tp/l2tp-control\n"
                                           "    /bin/echo \"d lns101\" > /etc/l2tp/l2tp-control\n"
                                           "else\n"
                                           "    logger \"L2TP LAC | LNS down:$1,$2,$3,$4,$5,$6\"\n"
                                           "fi\n");
  // The field is cleared first, so the value checked below can come only from the script. The two
  // route lines are joined with a comma again, in file order.
  m.laclnsListd().GetLACLNSObjects(0)->route.clear();
  m.from_ipup();
  EXPECT_EQ(m.laclnsListd().GetLACLNSObjects(0)->route, "10.1.0.0/16,10.2.0.0/16");
}

// Shows what gives a branch and what does not. Without a branch the script is just the fallback
// logger line, with no "if" or "fi" around it; further branches after the first use "elif".
TEST(L2TPScripts, BranchesOfTunnelsAndServerUsers) {
  // Expected texts are given without the common header, which is put in front when comparing.
  struct Case {
    const char* name;
    Lines users;
    bool tunnelWithoutRoute;
    std::string upAfterHeader;
    std::string downAfterHeader;
  } cases[] = {
      {"nothing", {}, false, "    logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"\n",
       "    logger \"L2TP LAC | LNS down:$1,$2,$3,$4,$5,$6\"\n"},
      {"users without fixed address", {"a * \"x\" *", "c * \"z\""}, false,
       "    logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"\n",
       "    logger \"L2TP LAC | LNS down:$1,$2,$3,$4,$5,$6\"\n"},
      {"a tunnel without routes, a nameless user", {"\"\" * \"x\" 10.8.0.5"}, true,
       "if [ \"$1\" = \"ppp101\" ]; then\n"
       "    logger \"L2TP LAC up: if = $1,Local IP = $4,Peer IP = $5\"\n"
       "elif [ \"$5\" = \"10.8.0.5\" ]; then\n"
       "    logger \"L2TP LNS up: if = $1,Local IP = $4,Peer IP = $5\"\n"
       "    /sbin/ip route add 192.168.5.0/24 via $5\n"
       "else\n"
       "    logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"\n"
       "fi\n",
       "if [ \"$1\" = \"ppp101\" ]; then\n"
       "    logger \"L2TP LAC down: if = $1,Local IP = $4,Peer IP = $5\"\n"
       "elif [ \"$5\" = \"10.8.0.5\" ]; then\n"
       "    logger \"L2TP LNS down: if = $1,Local IP = $4,Peer IP = $5\"\n"
       "else\n"
       "    logger \"L2TP LAC | LNS down:$1,$2,$3,$4,$5,$6\"\n"
       "fi\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLinuxConf_L2TP m;
    m.lns().enabled = true;
    m.lns().chap_entries = c.users;
    m.lns().routes = {"10.8.0.5=192.168.5.0/24"};
    if (c.tunnelWithoutRoute) AddTunnel(m, 101, "192.0.2.1");
    m.gen_ip_updown();
    EXPECT_EQ(Saved(m.file_l2tp_ipup), kHeader + c.upAfterHeader);
    EXPECT_EQ(Saved(m.file_l2tp_ipdown), kHeader + c.downAfterHeader);
  }
}

// In full automatic mode the firewall rules come from the parent: its SSH interfaces and its list
// of ports. They go into the branch of the user whose interface name matches.
TEST(L2TPScripts, AutomaticFirewallBlocksOfServerUsers) {
  // Declared before the model that receives its address, so it is destroyed after it.
  FakeVPNParent parent;
  parent.mode = lcm_FullAutomatic;
  parent.ssh = {"eth0", "pppX(alice)"};
  // Three rows, of which one names alice's interface. The rows for eth0 and pppX(other) must
  // produce nothing, as neither belongs to a user of this server.
  parent.ports = "eth0;5;0.0.0.0;2404;IEC104;\npppX(alice);5;0.0.0.0;502;ModBus;\npppX(other);5;0.0.0.0;80;HTTP;\n";
  TLinuxConf_L2TP m(nullptr, &parent);
  m.lns().enabled = true;
  m.lns().chap_entries = {"alice * \"a\" 10.8.0.5", "bob * \"b\" 10.8.0.6"};
  m.gen_ip_updown();
  // Order matters inside the block: iptables takes the first rule that decides. The connection
  // limit of 50 has to come before the ACCEPT for port 502, or new connections would be accepted
  // without reaching it.
  const std::string upAlice =
      "if [ \"$5\" = \"10.8.0.5\" ]; then\n"
      "    logger \"L2TP LNS up: if = $1,Local IP = $4,Peer IP = $5\"\n"
      "\n"
      "    ## FW BEGIN\n"
      "    # Allow services for L2TP LNS($1) - SSH\n"
      "    /usr/sbin/iptables -t filter -A INPUT -i $1 -s $5 -p tcp --dport 22 --sport 1024:65535 -m conntrack "
      "--ctstate NEW -j ACCEPT\n"
      "    # Restrict the number of parallel connections to a server per client IP address (or client address "
      "block)\n"
      "    /usr/sbin/iptables -t filter -A INPUT -i $1 -p tcp --syn --dport 502 -m connlimit --connlimit-above 50 -j "
      "DROP\n"
      "    # Allow services for L2TP LNS($1) - ModBus\n"
      "    /usr/sbin/iptables -t filter -A INPUT -i $1 -s $5 -p tcp --dport 502 --sport 1024:65535 -m conntrack "
      "--ctstate NEW -j ACCEPT\n"
      "    ## FW END\n"
      "\n";
  // Bob has a fixed address but no services, so his branch has the block markers with nothing in
  // between.
  const std::string upBob =
      "elif [ \"$5\" = \"10.8.0.6\" ]; then\n"
      "    logger \"L2TP LNS up: if = $1,Local IP = $4,Peer IP = $5\"\n"
      "\n"
      "    ## FW BEGIN\n"
      "    ## FW END\n"
      "\n";
  EXPECT_EQ(Saved(m.file_l2tp_ipup), kHeader + upAlice + upBob +
                                         "else\n    logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"\nfi\n");
  const std::string down = Saved(m.file_l2tp_ipdown);
  // Deleting a rule with -D needs the same specification that added it, so the down script repeats
  // the rule with just the action changed.
  EXPECT_NE(down.find("    /usr/sbin/iptables -t filter -D INPUT -i $1 -s $5 -p tcp --dport 22 "), down.npos);
  EXPECT_NE(down.find("    /usr/sbin/iptables -t filter -D INPUT -i $1 -p tcp --syn --dport 502 "), down.npos);
  EXPECT_EQ(down.find("-A INPUT"), down.npos);

  // With logging every ACCEPT line has its LOG line before it.
  parent.logging = true;
  m.gen_ip_updown();
  const std::string logged = Saved(m.file_l2tp_ipup);
  // The order is needed because LOG lets the packet go on to the next rule, while ACCEPT ends the
  // walk through the chain. Behind the ACCEPT the LOG rule would not see accepted packets.
  EXPECT_NE(logged.find("--ctstate NEW -j LOG --log-level info --log-prefix \"SSH \"\n    /usr/sbin/iptables -t "
                        "filter -A INPUT -i $1 -s $5 -p tcp --dport 22 "),
            logged.npos);
  EXPECT_NE(logged.find("--log-prefix \"ModBus \""), logged.npos);

  // Off and semi-automatic modes write no blocks at all.
  for (TLinuxConfFileMode mode : {lcm_FullAutomaticOFF, lcm_SAutomatic}) {
    parent.mode = mode;
    m.gen_ip_updown();
    EXPECT_EQ(Saved(m.file_l2tp_ipup).find("## FW"), std::string::npos);
  }
}

// In manual mode the text between the FW markers belongs to the user: from_ipup() collects it into
// persistRegions and gen_ip_updown() puts it back.
TEST(L2TPScripts, HandWrittenBlocksSurviveInManualMode) {
  TLinuxConf_L2TP m;  // no aggregate: manual
  m.lns().enabled = true;
  m.lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  // Odd indentation, an empty line, a trailing comment and a tab, so that trimming or dropping a
  // line would show.
  const Lines userBlock{"      iptables -A INPUT -i $1 -j ACCEPT  # mine", "", "\tlogger done"};
  m.file_l2tp_ipup->Setdata(Concat({{"#!/bin/sh", "if [ \"$1\" = \"ppp101\" ]; then", "## FW BEGIN", "tunnel rule",
                                     "## FW END", "elif [ \"$5\" = \"10.8.0.5\" ]; then", "## FW BEGIN"},
                                    userBlock,
                                    {"    ## FW END", "    /sbin/ip route add 192.168.7.0/24 via $5",
                                     "    /sbin/ip route add 192.168.9.1 via $5", "fi"}}));
  m.file_l2tp_ipdown->Setdata({"if [ \"$5\" = \"10.8.0.5\" ]; then", "  ## FW BEGIN", "down rule", "  ## FW END", "fi"});
  m.from_ipup();
  // Regions are keyed by the branch condition plus "_up" or "_down", which keeps the blocks of the
  // two scripts apart. One from_ipup() call reads both scripts.
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.8.0.5\" ]_up"), userBlock);
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.8.0.5\" ]_down"), Lines{"down rule"});
  EXPECT_EQ(m.persistRegions.at("[ \"$1\" = \"ppp101\" ]_up"), Lines{"tunnel rule"});
  EXPECT_EQ(m.lns().GetRoute("10.8.0.5"), "192.168.7.0/24") << "a plain address is not read back";

  m.gen_ip_updown();
  const Lines& up = m.file_l2tp_ipup->data();
  auto it = std::find(up.begin(), up.end(), "if [ \"$5\" = \"10.8.0.5\" ]; then");
  ASSERT_NE(it, up.end());
  // Nine lines: condition, logger, route, empty line, opening marker, three user lines and closing
  // marker. The route now stands before the block, although it followed it in the hand-written
  // text.
  const Lines branch(it, it + 9);
  EXPECT_EQ(branch, Concat({{"if [ \"$5\" = \"10.8.0.5\" ]; then",
                             "    logger \"L2TP LNS up: if = $1,Local IP = $4,Peer IP = $5\"",
                             "    /sbin/ip route add 192.168.7.0/24 via $5", "", "    ## FW BEGIN"},
                            userBlock,
                            {"    ## FW END"}}));
  EXPECT_EQ(*(it + 9), "");
  EXPECT_EQ(std::find(up.begin(), up.end(), "tunnel rule"), up.end()) << "tunnel blocks are not written back";

  // Parsed once more, the block is the same.
  m.from_ipup();
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.8.0.5\" ]_up"), userBlock);
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.8.0.5\" ]_down"), Lines{"down rule"});
}

// Covers blocks that are not closed properly. A new condition ends an unfinished block, and text
// collected before a condition line is dropped.
TEST(L2TPScripts, BlocksWithoutEndAndConditionLines) {
  TLinuxConf_L2TP m;
  m.file_l2tp_ipup->Setdata({"if [ \"$5\" = \"10.0.0.1\" ]; then", "## FW BEGIN", "lost", "ifconfig $1 up",
                             "kept after the condition", "## FW END", "elif [ \"$5\" = \"10.0.0.2\" ]; then",
                             "## FW BEGIN", "emptied by the next condition", "elif [ \"$5\" = \"10.0.0.3\" ]; then",
                             "## FW BEGIN", "b3", "## FW END"});
  m.file_l2tp_ipdown->Setdata({});
  m.from_ipup();
  // "ifconfig" counts as a condition line: the open block is emptied and goes on.
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.0.0.1\" ]_up"), Lines{"kept after the condition"});
  // The region exists but is empty. If it were missing, at() would throw instead of returning an
  // empty list.
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.0.0.2\" ]_up"), Lines{});
  EXPECT_EQ(m.persistRegions.at("[ \"$5\" = \"10.0.0.3\" ]_up"), Lines{"b3"});
  // The key is the bare condition: leading blanks, the "elif" and the "; then" are removed and
  // letters become lower case, so differently typed scripts lead to the same region.
  EXPECT_EQ(L2TPConditionKey("  ELIF  [ \"$1\" = \"PPP5\" ]; then"), "[ \"$1\" = \"ppp5\" ]");
  // An "else" has no condition, so its key is empty.
  EXPECT_EQ(L2TPConditionKey("else"), "");
}

// ---- values that would change what a file or script does ----

TEST(L2TPValues, HostileValuesNeverReachAFile) {
  // The set function puts one unacceptable value into a model, and named is a piece of the message
  // that must report it.
  struct Case {
    const char* name;
    std::function<void(TLinuxConf_L2TP&)> set;
    std::string named;
    // True when the value would end up in the up or down script. gen_ip_updown() then has to
    // refuse it too; otherwise it must work, since a value bound for another file does not concern
    // the scripts.
    bool inScript;
  } cases[] = {
      {"remote name with a command",
       [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "192.0.2.1", "10.1.0.0/16")->SetRemoteHostUserName("\"; reboot; \""); },
       "\"\"; reboot; \"\"", true},
      {"local user name with a command",
       [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "192.0.2.1", "", "\"; reboot; \""); }, "\"\"; reboot; \"\"", false},
      {"route with a line break",
       [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "192.0.2.1", "10.1.0.0/16\nreboot"); }, "\"10.1.0.0/16\\nreboot\"",
       true},
      {"route that is no network", [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "192.0.2.1", "10.1.0.5/16"); },
       "\"10.1.0.5/16\"", true},
      {"password with a double quote",
       [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "192.0.2.1", "", "gw", "pa\"ss"); }, "the password may not", false},
      {"remote address with a command", [](TLinuxConf_L2TP& m) { AddTunnel(m, 101, "$(reboot)"); }, "\"$(reboot)\"",
       false},
      {"server user address from a device file",
       [](TLinuxConf_L2TP& m) {
         m.lns().enabled = true;
         m.lns().chap_entries = {"eve * \"x\" 10.0.0.5\";reboot;\""};
       },
       "reboot", true},
      {"server route with a command",
       [](TLinuxConf_L2TP& m) {
         m.lns().enabled = true;
         m.lns().chap_entries = {"eve * \"x\" 10.0.0.5"};
         m.lns().routes = {"10.0.0.5=10.9.0.0/16;reboot"};
       },
       "10.9.0.0/16;reboot", true},
      {"kept firewall line with a line break",
       [](TLinuxConf_L2TP& m) {
         m.lns().enabled = true;
         // The tabs here are acceptable input. What the message must point to is the line break
         // inside the kept rule below, shown escaped as \n.
         m.lns().chap_entries = {"eve * \"x\" 10.0.0.5", "tab\tseparated\tline\t*"};
         m.persistRegions["[ \"$5\" = \"10.0.0.5\" ]_up"] = {"\tiptables -A INPUT -i $1 -j ACCEPT\nreboot"};
       },
       "ACCEPT\\nreboot", true},
      {"server address pool with a line break",
       [](TLinuxConf_L2TP& m) {
         m.lns().enabled = true;
         // With the line break written as it is, the rest of the value would begin a section of
         // its own in the xl2tpd configuration.
         m.lns().remoteIPRange = "10.0.0.10-10.0.0.20\n[lac x]";
       },
       "\\n[lac x]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLinuxConf_L2TP m;
    // A first, valid save gives the texts something to lose, so that the comparison after the
    // failed save means more than two empty files.
    m.fromData();
    const Lines up = m.file_l2tp_ipup->data();
    const Lines conf = m.file_xl2tpd_conf->data();
    c.set(m);
    const std::string err = test::ErrorOf([&] { m.fromData(); });
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_EQ(err.rfind("L2TP: ", 0), 0U) << err;
    // Both texts are unchanged, so checking has to be finished before the first text is replaced.
    // Checking while writing could leave the files half new and half old.
    EXPECT_EQ(m.file_l2tp_ipup->data(), up);
    EXPECT_EQ(m.file_xl2tpd_conf->data(), conf);
    if (c.inScript)
      EXPECT_THROW(m.gen_ip_updown(), EL2TPValueError);
    else
      EXPECT_NO_THROW(m.gen_ip_updown());
  }

  // The same check when a server user line is made from its fields.
  TLinuxConf_L2TP_LNS_User u;
  u.user = "alice";
  u.password = "a\"b";
  u.ipaddr = "10.0.0.5";
  const std::string err = test::ErrorOf([&] { (void)u.chapEntry(); });
  EXPECT_NE(err.find("password"), std::string::npos);
  // The message may name the field but must not quote its value.
  EXPECT_EQ(err.find("a\"b"), std::string::npos) << "a secret is never shown: " << err;
  // The password is made valid so that the exception below can come only from the user name.
  u.password = "fine pass";
  u.user = "\"; reboot; \"";
  EXPECT_THROW((void)u.chapEntry(), EL2TPValueError);
}

// Ports and service names come from the parent's list and end up in iptables lines and comments,
// so they are checked like the model's own fields.
TEST(L2TPValues, ServicePortsOfTheDocumentAreChecked) {
  FakeVPNParent parent;
  parent.mode = lcm_FullAutomatic;
  TLinuxConf_L2TP m(nullptr, &parent);
  m.lns().enabled = true;
  m.lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  parent.ports = "pppX(alice);5;0.0.0.0;80\";reboot;\";HTTP;\n";
  EXPECT_THROW(m.gen_ip_updown(), EL2TPValueError);
  parent.ports = "pppX(alice);5;0.0.0.0;80;HT$(reboot)TP;\n";
  EXPECT_THROW(m.gen_ip_updown(), EL2TPValueError);
  // A number to the integer reader, the shell's fifth argument to the script.
  parent.ports = "pppX(alice);5;0.0.0.0;$50;HTTP;\n";
  EXPECT_THROW(m.gen_ip_updown(), EL2TPValueError);
  // A full save generates the scripts as well, so the bad port must stop it before the xl2tpd
  // configuration is set.
  EXPECT_THROW(m.fromData(), EL2TPValueError);
  EXPECT_TRUE(m.file_xl2tpd_conf->data().empty()) << "no file is written";
  parent.ports = "pppX(alice);5;0.0.0.0;80;port 80;\n";
  // A blank inside a service name is allowed; the check does not limit names to a single word.
  EXPECT_NO_THROW(m.gen_ip_updown());
}

// CopyFiles() carries over the texts, the written list and the server's enabled state. The edited
// tunnels appear in the copy only once toData() has parsed those texts.
TEST(L2TPFiles, CopyFilesTakesTheSourceTexts) {
  TLinuxConf_L2TP src;
  src.lns().enabled = true;
  src.lns().localIP = "10.8.0.1";
  src.lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  src.lns().routes = {"10.8.0.5=192.168.5.0/24"};
  AddTunnel(src, 102, "192.0.2.1", "10.1.0.0/16", "gw", "pw");
  src.Setipsec_enabled(true);
  // Generating does not touch this file, so its text must be set by hand to show that it is copied
  // too.
  src.file_l2tp_secrets->Setdata({"* * secret"});
  src.fromData();

  TLinuxConf_L2TP dst;
  dst.CopyFiles(src);
  EXPECT_TRUE(dst.lns().enabled);
  EXPECT_EQ(dst.file_xl2tpd_conf->data(), src.file_xl2tpd_conf->data());
  EXPECT_EQ(dst.file_l2tp_ipup->data(), src.file_l2tp_ipup->data());
  EXPECT_EQ(dst.file_l2tp_secrets->data(), Lines{"* * secret"});
  ASSERT_EQ(dst.laclnsList().Count(), 1);
  EXPECT_EQ(dst.laclnsList().GetLACLNSObjects(0)->IfIndex(), 102);
  EXPECT_EQ(dst.laclnsList().Strings(0), "/etc/l2tp/ppp102_options");
  dst.toData();
  ASSERT_EQ(dst.laclnsListd().Count(), 1);
  const TLinuxConf_L2TP_LAC* e = dst.laclnsListd().GetLACLNSObjects(0);
  // Unit 102 is found because the written list was copied with its option files. A model given
  // just the two main texts, as in the round-trip test, ends up with 101.
  EXPECT_EQ(e->IfIndex(), 102);
  EXPECT_EQ(e->password, "pw");
  EXPECT_EQ(e->route, "10.1.0.0/16");
  // The server route is recovered from the user's branch in the copied up script.
  EXPECT_EQ(dst.lns().GetRoute("10.8.0.5"), "192.168.5.0/24");
  EXPECT_TRUE(dst.ipsec_enabled());

  dst.loadDefaults();
  EXPECT_FALSE(dst.lns().enabled);
  EXPECT_TRUE(dst.laclnsList().empty() && dst.laclnsListd().empty());
  // After loadDefaults() the text is empty, without even the global section, which appears when
  // fromData() is called.
  EXPECT_TRUE(dst.file_xl2tpd_conf->data().empty());
}

}  // namespace
}  // namespace gw
