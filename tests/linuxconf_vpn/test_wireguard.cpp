#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gw_test_support.h"
#include "l2tp_fixture.h"
#include "setup_wireguard.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using namespace test;

const std::string P1 = kWgPriv1;
const std::string U1 = kWgPub1;
const std::string U2 = kWgPub2;

Lines Regenerated(const Lines& in, bool exact = true) {
  TWGINIConf c;
  c.Setexact(exact);
  c.LoadFromStl(in);
  Lines out;
  c.SaveToStl(out);
  return out;
}

TEST(WireGuardText, FilesComeBackLineForLine) {
  struct Case {
    const char* name;
    Lines file;
  } cases[] = {
      {"interface and peer",
       {"[Interface]", "PrivateKey = " + P1, "Address = 10.0.0.1/24", "ListenPort = 51820", "", "[Peer]",
        "PublicKey = " + U1, "AllowedIPs = 10.0.0.2/32"}},
      {"comments, blank and foreign lines",
       {"## c:office link", "[Interface]", "## c: the box", "# note", "PrivateKey = " + P1, "Address = 10.0.0.1/24",
        "PostUp = iptables -A FORWARD -i %i -j ACCEPT", "Unknown = kept", "plain text", "", "[Peer]",
        "## c:laptop", "PublicKey = " + U1, "AllowedIPs = 10.0.0.2/32, 10.0.1.0/24", "Endpoint = vpn.example.org:51820"}},
      {"manual lines in a peer, a firewall block among them",
       {"[Interface]", "PrivateKey = " + P1, "Address = 10.0.0.1/24", "", "[Peer]", "PublicKey = " + U1,
        "AllowedIPs = 10.0.0.2/32", "## manual", "  PersistentKeepalive=25", "## FW BEGIN", "rule", "## FW END",
        "## c: not a comment here", "", "[Peer]", "PublicKey = " + U2, "AllowedIPs = 10.0.0.3/32"}},
      {"the whole file manual",
       {"## manual", "[Interface]", "privatekey=whatever", "", "", "[Peer]", "anything"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Regenerated(c.file), c.file);
  }
}

TEST(WireGuardText, ManualMarkersAndComments) {
  // Lines before a leading "## manual" are not written.
  EXPECT_EQ(Regenerated({"# before", "## Manual", "[Interface]", "x"}), (Lines{"## Manual", "[Interface]", "x"}));

  // Key lines among a peer's manual lines fill no keys.
  TWGINIConf c;
  c.LoadFromStl({"[Interface]", "PrivateKey = " + P1, "Address = 10.0.0.1/24", "[Peer]", "AllowedIPs = 10.0.0.2/32",
                 "## manual", "PublicKey = " + U1});
  EXPECT_TRUE(c.I()->validI());
  EXPECT_FALSE(c.GetP(0)->validP());
  EXPECT_EQ(c.GetP(0)->manual(), (Lines{"## manual", "PublicKey = " + U1}));

  // "## C:" in any case; the text is kept as it was, a blank after the colon included;
  // a second comment line is a plain line.
  EXPECT_EQ(Regenerated({"[Interface]", "## C: Office", "## c:second", "PrivateKey = " + P1}),
            (Lines{"[Interface]", "## c: Office", "## c:second", "PrivateKey = " + P1}));
  c.LoadFromStl({"## c:" + std::string(300, 'x')});
  EXPECT_EQ(c.comment().size(), 256U);
}

TEST(WireGuardText, KeysAndHeadsAreReadAsWgQuickReadsThem) {
  struct Case {
    const char* name;
    Lines file;
  } cases[] = {
      {"lower-case head and keys", {"[interface]", "privatekey = " + P1, "address = 10.0.0.1/24"}},
      {"comment after a value and a head", {"[Interface] # wg0", "PrivateKey = " + P1 + " # laptop", "Address=10.0.0.1/24"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWGINIConf w;
    w.LoadFromStl(c.file);
    EXPECT_TRUE(w.valid());
    EXPECT_EQ(w.I()->pPrivateKey(), P1);
    EXPECT_EQ(w.I()->pAddress(), "10.0.0.1/24");
    Lines out;
    w.SaveToStl(out);
    EXPECT_EQ(out.at(0), "[Interface]");
  }
}

TEST(WireGuardText, PropertiesSplitJoinAndRebuild) {
  TWGINIConf c;
  c.LoadFromStl({"[Interface]", "## c:box", "# note", "PrivateKey = " + P1, "Foreign = x", "", "Address = 10.0.0.1/24",
                 "## manual", "keep me"});
  TWGSectionContent* i = c.I();
  i->SetpPostUp("iptables -A FORWARD -i %i -j ACCEPT; ip route add 10.9.0.0/16 dev %i");
  TWGSectionContent* p = c.AddP(U1, kWgPsk, "", "10.0.0.0/24, 10.1.0.0/24");
  EXPECT_EQ(p->pAllowedIPs(), "10.0.0.0/24, 10.1.0.0/24");
  EXPECT_EQ(i->pPostUp(), "iptables -A FORWARD -i %i -j ACCEPT; ip route add 10.9.0.0/16 dev %i");
  Lines out;
  c.SaveToStl(out);
  EXPECT_EQ(out, (Lines{"[Interface]", "## c:box", "PrivateKey = " + P1, "Address = 10.0.0.1/24",
                        "PostUp = iptables -A FORWARD -i %i -j ACCEPT", "PostUp = ip route add 10.9.0.0/16 dev %i",
                        "## manual", "keep me", "", "[Peer]", "PublicKey = " + U1, "PresharedKey = " + std::string(kWgPsk),
                        "AllowedIPs = 10.0.0.0/24", "AllowedIPs = 10.1.0.0/24"}));

  // A firewall block marks its section as changed too.
  EXPECT_EQ(Regenerated({"[Interface]", "# note", "PrivateKey = " + P1, "## FW BEGIN", "  r1", "## FW END"}),
            (Lines{"[Interface]", "PrivateKey = " + P1, "## FW BEGIN", "  r1", "## FW END"}));

  // Sorted key lines when not exact.
  EXPECT_EQ(Regenerated({"[Interface]", "PrivateKey = " + P1, "address = 10.0.0.1/24", "# gone"}, false),
            (Lines{"[Interface]", "address = 10.0.0.1/24", "PrivateKey = " + P1}));
}

TEST(WireGuardText, FirewallRulesFromTheOwner) {
  TWGINIConf c;
  c.LoadFromStl({"[Interface]", "# note", "PrivateKey = " + P1});
  c.OnGenFWRules = [&](TWGINIConf* sender, TStrings& rules) {
    EXPECT_EQ(sender, &c);
    rules = {"iptables -A INPUT -p udp --dport 51820 -j ACCEPT"};
  };
  Lines out;
  c.SaveToStl(out);
  EXPECT_EQ(out, (Lines{"[Interface]", "PrivateKey = " + P1, "## FW BEGIN",
                        "iptables -A INPUT -p udp --dport 51820 -j ACCEPT", "## FW END"}));
  // A block without its end line ends with its section instead of taking the peers.
  TWGINIConf open;
  open.LoadFromStl({"[Interface]", "PrivateKey = " + P1, "Address = 10.0.0.1/24", "## FW BEGIN", "rule", "[Peer]",
                    "PublicKey = " + U1, "AllowedIPs = 10.0.0.2/32"});
  EXPECT_EQ(open.I()->fw(), Lines{"rule"});
  EXPECT_TRUE(open.valid());
  // A handler that changes nothing leaves the text as parsed.
  TWGINIConf d;
  d.LoadFromStl({"[Interface]", "# note", "PrivateKey = " + P1});
  d.OnGenFWRules = [](TWGINIConf*, TStrings&) {};
  d.SaveToStl(out);
  EXPECT_EQ(out, (Lines{"[Interface]", "# note", "PrivateKey = " + P1}));
}

TEST(WireGuardText, Validity) {
  struct Case {
    const char* name;
    Lines file;
    bool validI;
    bool validP;
  } cases[] = {
      {"complete", {"ListenPort = 51820", "PersistentKeepalive = 25"}, true, true},
      {"no listen port", {}, true, true},
      // wg takes 0 (a port of the kernel's choice) and service names.
      {"listen port 0", {"ListenPort = 0"}, true, true},
      {"listen port by name", {"ListenPort = https"}, true, true},
      {"listen port 70000", {"ListenPort = 70000"}, false, true},
      {"listen port text", {"ListenPort = abc"}, false, true},
      // wg reads decimal numbers only.
      {"listen port in hexadecimal", {"ListenPort = $CA6C"}, false, true},
      {"listen port with 0x", {"ListenPort = 0x10"}, false, true},
      {"keep-alive in hexadecimal", {"PersistentKeepalive = $19"}, true, false},
      {"keep-alive 0", {"PersistentKeepalive = 0"}, true, true},
      {"keep-alive off", {"PersistentKeepalive = off"}, true, true},
      {"keep-alive 65536", {"PersistentKeepalive = 65536"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWGSectionContent s;
    s.AddKV("PrivateKey", P1);
    s.AddKV("Address", "10.0.0.1/24");
    s.AddKV("PublicKey", U1);
    s.AddKV("AllowedIPs", "10.0.0.2/32");
    for (const std::string& kv : c.file) {
      const std::size_t eq = kv.find(" = ");
      s.AddKV(kv.substr(0, eq), kv.substr(eq + 3));
    }
    EXPECT_EQ(s.validI(), c.validI);
    EXPECT_EQ(s.validP(), c.validP);
  }
  TWGSectionContent noAddress;
  noAddress.AddKV("PrivateKey", P1);
  EXPECT_FALSE(noAddress.validI());
  TWGSectionContent noAllowed;
  noAllowed.AddKV("PublicKey", U1);
  EXPECT_FALSE(noAllowed.validP());

  // No interface section: not valid, and asking adds one.
  TWGINIConf c;
  c.LoadFromStl({"[Peer]", "PublicKey = " + U1, "AllowedIPs = 10.0.0.2/32"});
  EXPECT_FALSE(c.valid());
  Lines out;
  c.SaveToStl(out);
  EXPECT_EQ(out.at(0), "[Interface]");
  EXPECT_NE(c.GetP(0), nullptr);
  EXPECT_EQ(c.GetP(-1), nullptr);
  EXPECT_EQ(c.GetP(1), nullptr);
}

// What wg setconf refuses, valid() refuses too; the forms wg takes stay valid.
TEST(WireGuardText, ValidityChecksWhatWgChecks) {
  struct Case {
    const char* key;
    const char* value;
    bool peer;  // a key of the peer section, else of the interface
    bool valid;
  } cases[] = {
      {"PresharedKey", "notakey", true, false},
      {"PresharedKey", kWgPsk, true, true},
      {"Endpoint", "vpn.example.com", true, false},
      {"Endpoint", "vpn.example.com:", true, false},
      {"Endpoint", "vpn.example.com:51820", true, true},
      {"Endpoint", "192.0.2.7:51820", true, true},
      {"Endpoint", "[2001:db8::7]:51820", true, true},
      {"Endpoint", "[2001:db8::7]", true, false},
      {"Endpoint", "192.0.2.7:70000", true, false},
      {"Endpoint", "192.0.2.7:https", true, true},
      {"Endpoint", "192.0.2.7:no-such-service", true, false},
      {"AllowedIPs", "10.7.0.2/032", true, true},
      {"AllowedIPs", "10.7.0.2/0033", true, false},
      {"AllowedIPs", "10.30.0.0/33", true, false},
      {"AllowedIPs", "10.30.0.0/16, fd00::/129", true, false},
      {"AllowedIPs", "10.30.0.0/16, fd00::/64, 10.1.2.3", true, true},
      {"AllowedIPs", "10.30.0.0/16, host.example.com", true, false},
      {"FwMark", "abc", false, false},
      {"FwMark", "0x10", false, true},
      {"FwMark", "4660", false, true},
      {"FwMark", "off", false, true},
      {"FwMark", "0x100000000", false, false},
      {"Fwmarks", "1", false, false},
      {"Persistentkeepalive", "25", true, true},
      {"Endpiont", "192.0.2.7:51820", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    TWGSectionContent s;
    if (c.peer) {
      s.AddKV("PublicKey", U1);
      s.AddKV("AllowedIPs", "10.0.0.2/32");
    } else {
      s.AddKV("PrivateKey", P1);
      s.AddKV("Address", "10.0.0.1/24");
    }
    TWGStringList& list = s.GetItem(c.key);
    list.SetDText1(c.value);
    EXPECT_EQ(c.peer ? s.validP() : s.validI(), c.valid);
  }
}

// wg and wg-quick end a value at "#": a value holding one is refused and stays as it was.
TEST(WireGuardText, AHashInAValueIsRefused) {
  struct Case {
    int index;
    const char* value;
  } cases[] = {{8, "echo up#1; echo two"}, {14, "192.0.2.7:51820#primary"}, {3, "10.0.0.1/24 #office"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TWGSectionContent s;
    s.SetProp(c.index, "kept");
    try {
      s.SetProp(c.index, c.value);
      ADD_FAILURE() << "taken";
    } catch (const EWGValueError& e) {
      EXPECT_NE(std::string(e.what()).find("#"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.GetProp(c.index), "kept");
  }
}

TEST(WireGuardText, KeyForm) {
  struct Case {
    std::string text;
    bool key;
  } cases[] = {
      {P1, true},
      {U2, true},
      {P1.substr(1), false},
      {P1 + "A", false},
      {P1.substr(0, 42) + "h=", false},  // bits past the 32 octets
      {P1.substr(0, 43) + "A", false},
      {std::string(44, '*'), false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWGKey(c.text), c.key) << c.text;
}

TEST(WireGuardText, LineBreaksInValuesAreRefused) {
  TWGINIConf c;
  c.LoadFromStl({"[Interface]", "PrivateKey = " + P1, "Address = 10.0.0.1/24"});
  const std::string err = ErrorOf([&] { c.I()->SetpAddress("10.0.0.1/24\nPostUp = reboot"); });
  EXPECT_NE(err.find("Address"), std::string::npos) << err;
  EXPECT_NE(err.find("\\nPostUp = reboot"), std::string::npos) << err;
  EXPECT_EQ(c.I()->pAddress(), "10.0.0.1/24");
  EXPECT_THROW(c.I()->Setcomment("a\rb"), EWGValueError);
  c.I()->manual().push_back("x\ny");
  Lines out{"unchanged"};
  EXPECT_THROW(c.SaveToStl(out), EWGValueError);
}

TEST(WireGuardText, FilesOnDiskAndCopies) {
  TempFolder t;
  {
    std::ofstream f(t.path("wg0.conf"), std::ios::binary);
    f << "\xEF\xBB\xBF[Interface]\r\nPrivateKey = " << P1 << "\r\nAddress = 10.0.0.1/24\r\n";
  }
  TWGINIConf c;
  c.LoadFromFile(t.path("wg0.conf"));
  EXPECT_TRUE(c.valid());
  c.SaveToFile(t.path("out.conf"));
  EXPECT_EQ(ReadFile(t.path("out.conf")), "[Interface]\nPrivateKey = " + P1 + "\nAddress = 10.0.0.1/24\n");
  // The private key is for the owner only.
  struct stat st {};
  ASSERT_EQ(stat(t.path("out.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);
  ASSERT_EQ(chmod(t.path("out.conf").c_str(), 0644), 0);
  c.SaveToFile(t.path("out.conf"));
  ASSERT_EQ(stat(t.path("out.conf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U) << "a replaced file others could read";
  EXPECT_NE(ErrorOf([&] { c.LoadFromFile(t.path("missing.conf")); }).find("missing.conf"), std::string::npos);
  EXPECT_TRUE(c.valid()) << "a file that cannot be read changes nothing";

  TWGINIConf copy;
  c.I()->SetpListenPort("51820");
  copy.CopyFrom(c);
  EXPECT_EQ(copy.I()->pListenPort(), "51820");
  EXPECT_EQ(copy.I()->pPrivateKey(), P1);
}

}  // namespace
}  // namespace gw
