// L2TP, IPsec and WireGuard as members of the Linux side of a configuration: created with
// their links to it, reset, parsed, generated and copied in its orders, and listed by its
// interface queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "l2tp_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_productConfSettings.h"
#include "wg_keys.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// A QBM-C document with the server ports its ports would open.
struct PortsDocument : TLinuxConfDocument {
  PortsDocument() { product.SetCode("QBM-C"); }
  TForm_SetupVer GetgwVersion2() const override { return product.baseForm(); }
  const TProductConfSettings* GetProduct() const override { return &product; }
  std::string getIFnameAndTCPPorts() const override { return ports; }
  TProductConfSettings product;
  // Handed out unchanged by getIFnameAndTCPPorts; it stays empty unless a test fills it before the
  // scripts are written.
  std::string ports;
};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of every file the Linux side holds in its lists and in its VPN models, by path.
Files AllFiles(const TLinuxConf& lc) {
  // The path is the key, so two entries with one path would collapse into the one added last.
  Files files;
  auto list = [&](const TLinuxConfFileList* l) {
    for (const TLinuxConfFile* f : *l) files[f->LinuxPath()] = f->content();
  };
  list(lc.LinuxConfFileList());
  list(lc.l2tp()->LinuxConfFileList());
  list(lc.l2tp()->lns().LinuxConfFileList());
  const TLACLNSStringList& lacs = lc.l2tp()->laclnsList();
  // Each tunnel has its own options file, held in the tunnel's object and not in the lists above,
  // so these are gathered one tunnel at a time.
  for (int i = 0; i < lacs.Count(); ++i) list(lacs.GetLACLNSObjects(i)->LinuxConfFileList());
  list(lc.ipsec()->LinuxConfFileList());
  for (const auto& w : lc.wg()->List()) files[w->LinuxPath()] = w->content();
  return files;
}

// Builds a complete interface with one peer. Port and allowed address are the same for every
// caller; only the keys and the interface address differ.
Lines WireGuardText(const char* privateKey, const std::string& address, const char* peer) {
  return {"[Interface]", std::string("PrivateKey = ") + privateKey, "Address = " + address, "ListenPort = 51820", "",
          "[Peer]",      std::string("PublicKey = ") + peer,        "AllowedIPs = 10.100.0.2/32"};
}

// An L2TP server with a user of fixed address and one tunnel, both over IPsec; an IPsec
// connection whose remote network is routed through eth0; one WireGuard interface.
void Configure(TLinuxConf& lc, const std::string& setup) {
  TLinuxConf_L2TP& l = *lc.l2tp();
  l.lns().enabled = true;
  l.lns().localIP = "10.8.0.1";
  l.lns().remoteIPRange = "10.8.0.10-10.8.0.20";
  // The address at the end of the entry makes alice a user of fixed address. The route below is
  // tied to that same address, and it reaches the up script as a route via $5, the argument in
  // which pppd passes the remote address.
  l.lns().chap_entries = {"alice * \"pw a\" 10.8.0.5"};
  l.lns().routes = {"10.8.0.5=10.50.0.0/16"};
  l.lns().ipsec_psk = "server key";
  // The unit 105 gives the tunnel its names: the section lns105 in xl2tpd.conf and the options
  // file ppp105_options.
  test::AddTunnel(l, 105, "192.0.2.7", "10.30.0.0/24", "gw1", "secret")->ipsec_psk = "tunnel key";
  l.Setipsec_enabled(true);

  TLinuxConf_IPsec_strongSwan& s = *lc.ipsec();
  // The setup decides which IPsec files are written: racoon.conf for racoon, ipsec.conf for stroke
  // and swanctl.conf for vici.
  s.SetsetupFormat(setup);
  TLinuxConf_IPsecSS_Item* c = s.IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph1RemotePeer = "198.51.100.1";
  c->ph1PreSharedKey = "office key";
  c->ph2SA_net().SetValue("eth0", "10.9.0.0/16");
  c->ph2SP_net().SetValue("eth0", "10.9.0.0/16");
  c->addRouteToSelf = true;
  // On parsing, addRouteToSelf is taken from this line of the main configuration text, where 0 is
  // the connection's position in the list. Without the line the flag set above would not come back
  // after fromFiles.
  lc.file_zxt_conf_txt->data().push_back("IPSec.0.AddRoutesForSelf=1");

  lc.wg()->Add("")->Setdata(WireGuardText(test::kWgPriv1, "10.100.0.1/24", test::kWgPub2));
  // The list is written from its parsed content, so the text is parsed as soon as it is set.
  lc.wg()->toData();
  lc.network1()->SetwanInterfaces({"eth0"});
}

TEST(LinuxConfVPNMembers, CreatedWithTheirLinksAndResetByTheDefaults) {
  PortsDocument doc;
  // The configuration keeps the pointer to the document, as ZXTData shows below, so the document
  // is declared first and outlives it.
  TLinuxConf lc(&doc);
  // TLinuxConf is the parent under two different base types. The cast turns its address into the
  // base pointer that the member holds before the two are compared.
  EXPECT_EQ(lc.l2tp()->parent(), static_cast<TLinuxConfVPNParent*>(&lc));
  EXPECT_EQ(lc.wg()->parent(), static_cast<TLinuxConfVPNParent*>(&lc));
  EXPECT_EQ(lc.ipsec()->parent(), static_cast<TLinuxConfIPsecParent*>(&lc));
  EXPECT_EQ(lc.l2tp()->ZXTData(), &doc);
  EXPECT_EQ(lc.L2TPModel(), lc.l2tp());

  lc.loadDefaults();
  // Everything is switched on and written once, so that the second loadDefaults has models and
  // files to clear.
  Configure(lc, "vici");
  lc.toFiles();
  lc.loadDefaults();
  EXPECT_FALSE(lc.l2tp()->lns().enabled);
  EXPECT_EQ(lc.l2tp()->laclnsListd().Count(), 0);
  EXPECT_FALSE(lc.l2tp()->ipsec_enabled());
  EXPECT_EQ(lc.ipsec()->IPsecList.Count(), 0);
  EXPECT_EQ(lc.ipsec()->setupFormat(), "racoon");
  EXPECT_TRUE(lc.ipsec()->file_swanctl_conf->data().empty());
  EXPECT_EQ(lc.wg()->List().Count(), 0);
  // All IPsec files empty: the next write is racoon's, with nothing enabled.
  lc.toFiles();
  // The global section is written even with the server off and no tunnel left.
  EXPECT_EQ(lc.l2tp()->file_xl2tpd_conf->data(),
            Lines({"[global]", "port = 1701", "auth file = /etc/l2tp/l2tp-secrets", ""}));
  EXPECT_TRUE(lc.ipsec()->file_swanctl_conf->data().empty());
  EXPECT_EQ(lc.ipsec()->file_racoon_conf->data().size(), 3U);
}

// Parsing what the models wrote and writing it again changes no byte of any file, in each
// of the IPsec setups the device can use.
TEST(LinuxConfVPNMembers, FilesModelsFilesKeepsEveryFile) {
  // A fresh document and configuration for each setup keep files of one setup out of the next
  // comparison.
  for (const char* setup : {"racoon", "stroke", "vici"}) {
    SCOPED_TRACE(setup);
    PortsDocument doc;
    TLinuxConf lc(&doc);
    lc.SetUseDate(46385.5);  // both writings carry the same time in the information text
    lc.loadDefaults();
    Configure(lc, setup);
    lc.toFiles();
    const Files first = AllFiles(lc);
    // These checks make sure the first writing holds the configured parts; otherwise two equally
    // empty results would pass the comparison at the end.
    EXPECT_TRUE(Holds(first.at("etc\\l2tp\\xl2tpd.conf"), "[lac lns105]"));
    EXPECT_TRUE(Holds(first.at("etc\\l2tp\\xl2tpd.conf"), "ipsec saref = yes"));
    EXPECT_TRUE(Holds(first.at("etc\\l2tp\\ppp105_options"), "unit 105"));
    EXPECT_TRUE(Holds(first.at("etc\\ppp\\l2tp-ip-up"), "/sbin/ip route add 10.50.0.0/16 via $5"));
    EXPECT_TRUE(Holds(first.at("etc\\wireguard\\wg0.conf"), std::string("PublicKey = ") + test::kWgPub2));
    // The route that addRouteToSelf asks for is written to the network start script, not to an
    // IPsec file. Gateway and source are the same address.
    EXPECT_TRUE(Holds(first.at("etc\\init.d\\S40network"),
                      "ip route add to 10.9.0.0/16 via 192.168.0.111 src 192.168.0.111"));
    const std::string setupFile = std::string(setup) == "racoon"   ? "etc\\racoon\\racoon.conf"
                                  : std::string(setup) == "stroke" ? "etc\\ipsec.conf"
                                                                   : "etc\\swanctl\\swanctl.conf";
    EXPECT_TRUE(Holds(first.at(setupFile), "198.51.100.1")) << first.at(setupFile);

    lc.fromFiles();
    const TLinuxConf_L2TP& l = *lc.l2tp();
    // The models are checked between the two writings. The asserts on the counts stop the test
    // before an element of an empty list is read.
    ASSERT_EQ(l.laclnsListd().Count(), 1);
    EXPECT_EQ(l.laclnsListd().GetLACLNSObjects(0)->password, "secret");
    EXPECT_EQ(l.laclnsListd().GetLACLNSObjects(0)->route, "10.30.0.0/24");
    EXPECT_TRUE(l.lns().enabled);
    EXPECT_EQ(lc.ipsec()->setupFormat(), setup);
    ASSERT_EQ(lc.ipsec()->IPsecList.Count(), 1);
    EXPECT_TRUE(lc.ipsec()->IPsecList.GetItems(0)->addRouteToSelf);
    EXPECT_EQ(lc.wg()->List().Count(), 1);

    lc.toFiles();
    const Files second = AllFiles(lc);
    // Equal sizes together with a match for each path of the first map prove that no file was
    // added either. The fallback text reports a lost file as a difference, where at() would throw.
    EXPECT_EQ(second.size(), first.size());
    for (const auto& [path, text] : first) EXPECT_EQ(second.count(path) ? second.at(path) : "(missing)", text) << path;
  }
}

TEST(LinuxConfVPNMembers, ACopyByFilesStandsOnItsOwn) {
  PortsDocument doc;
  TLinuxConf src(&doc), dst(&doc);
  src.loadDefaults();
  dst.loadDefaults();
  Configure(src, "vici");
  src.toFiles();
  const Files before = AllFiles(src);

  dst.CopyByFiles(src);
  // The copied files are compared before the copy is written again, so this checks the copying
  // itself and not a new generation from the models.
  for (const char* path : {"etc\\l2tp\\xl2tpd.conf", "etc\\ppp\\chap-secrets", "etc\\l2tp\\dialer.conf",
                           "etc\\ppp\\l2tp-ip-up", "etc\\ppp\\l2tp-ip-down", "etc\\l2tp\\pppx_options",
                           "etc\\l2tp\\ppp105_options", "etc\\swanctl\\swanctl.conf", "etc\\wireguard\\wg0.conf",
                           "etc\\init.d\\S40network"})
    EXPECT_EQ(AllFiles(dst).at(path), before.at(path)) << path;
  const TLinuxConf_L2TP_LAC* copied = dst.l2tp()->laclnsListd().GetLACLNSObjects(0);
  // A different address shows that the copy made its own tunnel object. If it were shared, the
  // route changed below would change in the source too.
  EXPECT_NE(copied, src.l2tp()->laclnsListd().GetLACLNSObjects(0));
  EXPECT_EQ(copied->IfIndex(), 105);
  EXPECT_EQ(copied->ipsec_psk, "tunnel key");
  EXPECT_TRUE(dst.l2tp()->ipsec_enabled());
  EXPECT_EQ(dst.ipsec()->setupFormat(), "vici");
  ASSERT_EQ(dst.ipsec()->IPsecList.Count(), 1);
  EXPECT_EQ(dst.ipsec()->IPsecList.GetItems(0)->ph1PreSharedKey, "office key");
  EXPECT_TRUE(dst.ipsec()->IPsecList.GetItems(0)->addRouteToSelf);
  ASSERT_EQ(dst.wg()->List().Count(), 1);
  EXPECT_NE(dst.wg()->List().Items(0), src.wg()->List().Items(0));

  // Changing the copy leaves the source as it was, files and models.
  dst.l2tp()->laclnsListd().GetLACLNSObjects(0)->route = "10.31.0.0/24";
  dst.l2tp()->lns().chap_entries.push_back("bob * \"pw b\" 10.8.0.6");
  dst.ipsec()->IPsecList.GetItems(0)->ph1RemotePeer = "198.51.100.2";
  // wg0 came with the copy, so the empty name resolves to wg1, the file looked for below.
  dst.wg()->Add("")->Setdata(WireGuardText(test::kWgPriv2, "10.101.0.1/24", test::kWgPub1));
  dst.wg()->toData();
  dst.toFiles();
  EXPECT_TRUE(Holds(AllFiles(dst).at("etc\\ppp\\l2tp-ip-up"), "10.31.0.0/24"));
  EXPECT_TRUE(Holds(AllFiles(dst).at("etc\\swanctl\\swanctl.conf"), "198.51.100.2"));
  EXPECT_EQ(AllFiles(dst).count("etc\\wireguard\\wg1.conf"), 1U);
  // Comparing the whole maps covers both paths and texts. These are the source's files as they
  // stand, not written again, so the models are checked separately below.
  EXPECT_EQ(AllFiles(src), before);
  EXPECT_EQ(src.l2tp()->laclnsListd().GetLACLNSObjects(0)->route, "10.30.0.0/24");
  EXPECT_EQ(src.l2tp()->lns().chap_entries.size(), 1U);
  EXPECT_EQ(src.ipsec()->IPsecList.GetItems(0)->ph1RemotePeer, "198.51.100.1");
  EXPECT_EQ(src.wg()->List().Count(), 1);
}

TEST(LinuxConfVPNMembers, WhatACopyByFilesTakes) {
  // The lambdas capture nothing, which lets them be stored as plain function pointers. prepare may
  // touch both sides before the copy, and holds sees only the target.
  struct Case {
    const char* what;
    void (*prepare)(TLinuxConf& src, TLinuxConf& dst);
    bool (*holds)(const TLinuxConf& dst);
  } cases[] = {
      {"the server's flag travels even before its section is written",
       [](TLinuxConf& s, TLinuxConf&) { s.l2tp()->lns().enabled = true; },
       [](const TLinuxConf& d) { return d.l2tp()->lns().enabled; }},
      {"the copy's own server goes",
       [](TLinuxConf&, TLinuxConf& d) {
         // The target gets a server and a written file of its own, so the case proves that an
         // empty source clears both the flag and the text.
         d.l2tp()->lns().enabled = true;
         d.l2tp()->fromData();
       },
       [](const TLinuxConf& d) { return !d.l2tp()->lns().enabled && d.l2tp()->file_xl2tpd_conf->data().empty(); }},
      {"a tunnel's options file takes the path of its unit",
       [](TLinuxConf& s, TLinuxConf&) {
         test::AddTunnel(*s.l2tp(), 107, "192.0.2.9");
         s.l2tp()->fromData();
       },
       [](const TLinuxConf& d) {
         // The tunnel has to arrive in both lists: laclnsList with the options file and its path,
         // and laclnsListd with the tunnel's settings. Unit 107 gives ppp107_options in both
         // spellings of the path.
         const TLACLNSStringList& l = d.l2tp()->laclnsList();
         return l.Count() == 1 && l.Strings(0) == "/etc/l2tp/ppp107_options" &&
                l.GetLACLNSObjects(0)->file_pppX_options->LinuxPath() == "etc\\l2tp\\ppp107_options" &&
                d.l2tp()->laclnsListd().Count() == 1 && d.l2tp()->laclnsListd().GetLACLNSObjects(0)->IfIndex() == 107;
       }},
      {"L2TP over IPsec travels where no IPsec file tells",
       [](TLinuxConf& s, TLinuxConf&) {
         test::AddTunnel(*s.l2tp(), 101, "192.0.2.9");
         s.l2tp()->Setipsec_enabled(true);
         // The L2TP files are written but the IPsec model is not, so no IPsec file exists from
         // which the flag could be read; it has to be copied by itself.
         s.l2tp()->fromData();
       },
       [](const TLinuxConf& d) { return d.l2tp()->ipsec_enabled(); }},
      {"the setup comes from the copied files",
       [](TLinuxConf& s, TLinuxConf&) {
         // The target still has the default racoon setup, and nothing sets it to stroke except the
         // files that arrive.
         s.ipsec()->SetsetupFormat("stroke");
         s.ipsec()->IPsecList.AddNew()->ipsec_enabled = true;
         s.ipsec()->IPsecList.GetItems(0)->ph1RemotePeer = "198.51.100.1";
         s.ipsec()->IPsecList.GetItems(0)->ph1PreSharedKey = "k";
         s.ipsec()->fromData();
       },
       [](const TLinuxConf& d) { return d.ipsec()->setupFormat() == "stroke" && d.ipsec()->IPsecList.Count() == 1; }},
      {"without IPsec files the copy's own setup goes back to racoon",
       [](TLinuxConf&, TLinuxConf& d) { d.ipsec()->SetsetupFormat("vici"); },
       [](const TLinuxConf& d) { return d.ipsec()->setupFormat() == "racoon" && d.ipsec()->IPsecList.Count() == 0; }},
      {"the copy's own WireGuard interfaces go, the source's come",
       [](TLinuxConf& s, TLinuxConf& d) {
         // Neither interface has been parsed with toData; valid() on the target shows that the
         // copy parses the text it takes.
         d.wg()->Add("wg5")->Setdata(WireGuardText(test::kWgPriv2, "10.105.0.1/24", test::kWgPub1));
         s.wg()->Add("wg2")->Setdata(WireGuardText(test::kWgPriv1, "10.102.0.1/24", test::kWgPub2));
       },
       [](const TLinuxConf& d) {
         return d.wg()->List().Count() == 1 && d.wg()->hasIF("wg2") && d.wg()->List().Items(0)->valid();
       }},
  };
  for (const Case& c : cases) {
    // Each case gets a new pair, so nothing that one prepare did can reach another.
    PortsDocument doc;
    TLinuxConf src(&doc), dst(&doc);
    src.loadDefaults();
    dst.loadDefaults();
    c.prepare(src, dst);
    dst.CopyByFiles(src);
    EXPECT_TRUE(c.holds(dst)) << c.what;
  }
}

// The models write what the aggregate tells them: the firewall mode and logging, the
// document's server ports, the WAN interface, the L2TP tunnels, the main configuration text.
TEST(LinuxConfVPNMembers, TheModelsReadTheAggregate) {
  PortsDocument doc;
  // One port belongs to eth0 and one to the L2TP user alice. The L2TP up script must open the
  // second, 2404, and leave 502 alone.
  doc.ports = "eth0;5;0.0.0.0;502;ModBus;\npppX(alice);5;0.0.0.0;2404;IEC104;\n";
  TLinuxConf lc(&doc);
  lc.loadDefaults();
  lc.l2tp()->lns().enabled = true;
  lc.l2tp()->lns().chap_entries = {"alice * \"a\" 10.8.0.5"};
  // The script is a text made by fromData, so it has to be generated again after each change of
  // the firewall mode or logging.
  const auto upScript = [&] {
    lc.l2tp()->fromData();
    return lc.l2tp()->file_l2tp_ipup->content();
  };
  lc.file_S39iptables->Setmode(lcm_FullAutomatic);
  lc.network1()->FWLogging = true;
  const std::string up = upScript();
  EXPECT_TRUE(Holds(up, "-A INPUT -i $1 -s $5 -p tcp --dport 2404 --sport 1024:65535 -m conntrack --ctstate NEW -j "
                        "LOG --log-level info --log-prefix \"IEC104 \""))
      << up;
  EXPECT_FALSE(Holds(up, "--dport 502"));
  // In this mode the script carries no firewall part at all, although the document still names the
  // ports.
  lc.file_S39iptables->Setmode(lcm_SAutomatic);
  EXPECT_FALSE(Holds(upScript(), "## FW"));

  lc.network1()->SetwanInterfaces({"eth0", "ppp0"});
  // Two interfaces are WAN interfaces here and ppp0 is the chosen one; the IPsec script has to
  // test for that one.
  lc.network1()->SetwanInterface("ppp0");
  TLinuxConf_IPsecSS_Item* c = lc.ipsec()->IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph1RemotePeer = "198.51.100.1";
  c->ph1PreSharedKey = "k";
  c->ph2SP_net().SetValue("eth0", "10.9.0.0/16");
  lc.ipsec()->fromData();
  EXPECT_TRUE(Holds(lc.ipsec()->file_ipsec_ipup->content(), "if [ \"$1\" = \"ppp0\" ]; then"));
  EXPECT_EQ(static_cast<const TLinuxConf&>(lc).WANInterface(), "ppp0");

  test::AddTunnel(*lc.l2tp(), 101, "192.0.2.9");
  lc.l2tp()->Setipsec_enabled(true);
  lc.ipsec()->SetsetupFormat("vici");
  // The IPsec model asks the L2TP model for its tunnels, so the connection for unit 101 appears
  // although l2tp()->fromData has not run since the tunnel was added.
  lc.ipsec()->fromData();
  EXPECT_TRUE(Holds(lc.ipsec()->file_swanctl_conf->content(), "  l2tp-lac-lns101 {"));

  // Key in lower case and value true, where Configure writes mixed case and 1: both spellings
  // switch the flag on.
  lc.file_zxt_conf_txt->data().push_back("ipsec.0.addroutesforself=true");
  lc.ipsec()->toData();
  // One item only: the connection written for the L2TP tunnel is not read back as a connection of
  // the list.
  ASSERT_EQ(lc.ipsec()->IPsecList.Count(), 1);
  EXPECT_TRUE(lc.ipsec()->IPsecList.GetItems(0)->addRouteToSelf);
}

// The addresses and names of the tunnel and link interfaces next to the network model's.
struct QueryDevice {
  PortsDocument doc;
  TLinuxConf lc{&doc};
  // Bound to a part of lc, so doc, lc and n have to stay declared in this order.
  TLinuxConf_Network1& n = *lc.network1();
  QueryDevice() {
    lc.loadDefaults();
    n.eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    n.AddSX()->Setlocal_ip("10.60.0.1");
    // Brings the network model's lists up to date after the VLAN and the serial link were added.
    n.updateLists();
    TLinuxConf_VPN* fixed = lc.AddVPN(0);
    fixed->data().pull = false;
    // The first address is the tunnel's own and the second its peer's, so the query for tun0 gives
    // 10.8.0.2.
    fixed->data().ifconfig = "ifconfig 10.8.0.2 10.8.0.1";
    fixed->fromData();
    lc.AddVPN(1);  // the template pulls its address from the server
    test::AddTunnel(*lc.l2tp(), 101, "192.0.2.7");
    lc.l2tp()->lns().enabled = true;
    // The three forms of a user: a fixed address, a star for any address, and no address field.
    // Only alice gets an address and a place in the interface list.
    lc.l2tp()->lns().chap_entries = {"alice * \"a\" 10.20.0.5", "bob * \"b\" *", "carol * \"c\""};
    lc.l2tp()->fromData();  // the tunnel's options file joins the list the queries read
    lc.wg()->Add("wg0");
    lc.wg()->Add("serial0");
  }
};

TEST(LinuxConfVPNMembers, AddressOfTunnelAndLinkInterfaces) {
  QueryDevice d;
  // tun1 has an empty address because it pulls one from the server; without this check the empty
  // result could have another cause.
  ASSERT_TRUE(d.lc.VPNList().GetItem(1)->pull());
  struct Case {
    const char* name;
    const char* ip;
  };
  for (const Case& c : {Case{"eth0.5", "10.5.0.1"}, Case{"tun0", "10.8.0.2"}, Case{"tun1", ""}, Case{"ppp101", ""},
                        Case{"pppX(alice)", "10.20.0.5"}, Case{"pppX(bob)", ""}, Case{"pppX(carol)", ""},
                        Case{"serial0", "10.60.0.1"}, Case{"wg0", ""}, Case{"ppp0", ""}})
    EXPECT_EQ(d.lc.getIFIP(c.name), c.ip) << c.name;
  // A tunnel that is not set up and a server that is off have no addresses.
  d.lc.VPNList().GetItem(0)->data().Setok(false);
  d.lc.l2tp()->lns().enabled = false;
  EXPECT_EQ(d.lc.getIFIP("tun0"), "");
  EXPECT_EQ(d.lc.getIFIP("pppX(alice)"), "");
}

TEST(LinuxConfVPNMembers, InterfaceListsHoldTheTunnels) {
  QueryDevice d;
  // The query appends, so the entry already in the list must stay in front.
  Lines names{"keep"};
  d.lc.interfacesListA(names);
  EXPECT_EQ(names, Lines({"keep", "eth0", "eth0.5", "tun0", "tun1", "ppp101", "pppX(alice)", "wg0", "serial0",
                          "serial0"}));
  TNameValueStrings ips;
  d.lc.ipListC(ips);
  ASSERT_EQ(ips.Count(), 3);
  EXPECT_EQ(ips.Values("eth0.5"), "10.5.0.1");
  EXPECT_EQ(ips.Values("tun0"), "10.8.0.2");
  // An interface without an address is left out, not entered with an empty value. Values alone
  // could not tell the two apart.
  EXPECT_EQ(ips.IndexOfName("tun1"), -1);
}

}  // namespace
}  // namespace gw
