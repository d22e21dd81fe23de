// The network settings shared between the configuration and its Linux side: aliases of
// older setups, the interface names ports may use, the server sockets the firewall opens
// and the web server's address.
#include <gtest/gtest.h>

#include "linux_sync_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_Net.h"
#include "setup_data_fixture.h"

namespace gw {
namespace {

using test::AddPort;
using test::MakeDoc;
using test::Eth0;
using test::SetAdditional;
using test::V3Doc;

Port* TcpPort(TGWSetupData& doc, std::uint8_t protocol, std::uint8_t conn, const char* ifname, std::uint16_t port,
              const char* ip = "0.0.0.0") {
  Port* p = AddPort(doc, protocol, conn);
  p->ifname = ifname;
  p->tcp_ipRef().SetPort(port);
  p->tcp_ipRef().SetIPText(ip);
  return p;
}

TEST(LinuxSync, OlderSetupsAdditionalAddressesBecomeAliases) {
  auto doc = V3Doc();
  doc->GeneralConf->SetGWIpAddress("10.0.0.254");
  Port* a = AddPort(*doc, 0);
  Port* b = AddPort(*doc, 0);
  Port* same = AddPort(*doc, 0);
  Port* none = AddPort(*doc, 0);
  Port* other = AddPort(*doc, 0);
  SetAdditional(a, "192.168.7.1", 24);
  SetAdditional(b, "192.168.7.1", 24);
  SetAdditional(same, "10.0.0.1", 24);
  none->ifname = "eth1";
  SetAdditional(other, "192.168.8.1", 16);
  doc->toLinuxConf();
  TLinuxConf_Network_ethX& eth0 = Eth0(*doc);
  EXPECT_EQ(eth0.ipAddr, "10.0.0.1");
  EXPECT_EQ(eth0.mask, 24);
  EXPECT_EQ(doc->LinuxConf().network1()->gwip(), "10.0.0.254");
  EXPECT_EQ(a->ifname, "eth0:1");
  EXPECT_EQ(b->ifname, "eth0:1");  // one alias, named after the first port
  EXPECT_EQ(same->ifname, "eth0");
  EXPECT_EQ(none->ifname, "eth1");
  EXPECT_EQ(other->ifname, "eth0:5");
  ASSERT_EQ(eth0.aip()->Count(), 2);
  EXPECT_EQ(eth0.aip()->ItemById(1)->ipAndMask(), "192.168.7.1/24");
  EXPECT_EQ(eth0.aip()->ItemById(5)->ipAndMask(), "192.168.8.1/16");
  EXPECT_EQ(doc->GeneralConf->setupVer(), 4);  // the product has the new Linux side
  // The network file holds the device address and both aliases.
  const std::string script = doc->LinuxConf().Getfile_network_eth(0)->content();
  EXPECT_NE(script.find("10.0.0.1/24"), std::string::npos) << script;
  EXPECT_NE(script.find("192.168.8.1/16"), std::string::npos) << script;
}

TEST(LinuxSync, WithoutADeviceAddressTheInterfaceStaysAsItWas) {
  auto doc = MakeDoc("VU6e");
  doc->GeneralConf->StoresetupVer(3);
  Eth0(*doc).ipAddr = "172.16.0.9";
  doc->LinuxConf().network1()->Setgwip("172.16.0.1");
  doc->GeneralConf->IpAddress = "";
  SetAdditional(AddPort(*doc, 0), "192.168.7.1", 24);
  doc->toLinuxConf();
  EXPECT_EQ(Eth0(*doc).ipAddr, "172.16.0.9");
  EXPECT_EQ(doc->LinuxConf().network1()->gwip(), "172.16.0.1");
  EXPECT_EQ(Eth0(*doc).aip()->Count(), 1);
}

TEST(LinuxSync, BackToAnOlderSetup) {
  auto doc = MakeDoc("VU6e");
  Eth0(*doc).ipAddr = "10.5.0.2";
  Eth0(*doc).mask = 16;
  doc->LinuxConf().network1()->Setgwip("");
  doc->GeneralConf->StoresetupVer(4);
  Port* dup = AddPort(*doc, 0);
  Port* otherPrefix = AddPort(*doc, 0);
  SetAdditional(dup, "10.5.0.2", 16);
  SetAdditional(otherPrefix, "10.5.0.2", 24);  // only the address matches: kept
  doc->fromLinuxConfTov3();
  EXPECT_EQ(doc->GeneralConf->IpAddress, "10.5.0.2");
  EXPECT_EQ(doc->GeneralConf->netMaskBitCount, 16);
  EXPECT_EQ(doc->GeneralConf->GWIpAddress(), "0.0.0.0");
  EXPECT_EQ(dup->tcp_ip().GetNetworkText(), "0.0.0.0");
  EXPECT_EQ(otherPrefix->tcp_ip().GetNetworkText(), "10.5.0.2");
}

// 3 -> 4 -> 3 -> 4 with a port's additional address removed in between: the alias the
// port made goes with it (the device would answer on an address nobody configured),
// the port is on the device address again, and an alias no port made stays.
TEST(LinuxSync, AliasesMadeFromPortsAreRebuiltFromThePorts) {
  auto doc = V3Doc();
  Port* a = AddPort(*doc, 0);
  Port* b = AddPort(*doc, 0);
  SetAdditional(a, "192.168.7.1", 24);
  doc->toLinuxConf();
  ASSERT_EQ(doc->GeneralConf->setupVer(), 4);
  EXPECT_EQ(a->ifname, "eth0:1");
  Eth0(*doc).aip()->Add(9, "10.9.9.1", 24);  // made on the Linux side
  doc->fromLinuxConfTov3();
  doc->GeneralConf->StoresetupVer(3);
  SetAdditional(a, "0.0.0.0", 0);
  SetAdditional(b, "192.168.9.1", 24);
  doc->toLinuxConf();
  TLinuxConf_Network_ethX& eth0 = Eth0(*doc);
  EXPECT_EQ(eth0.aip()->ItemById(1), nullptr);
  ASSERT_NE(eth0.aip()->ItemById(2), nullptr);
  EXPECT_EQ(eth0.aip()->ItemById(2)->ipAndMask(), "192.168.9.1/24");
  ASSERT_NE(eth0.aip()->ItemById(9), nullptr);
  EXPECT_EQ(a->ifname, "eth0");
  EXPECT_EQ(b->ifname, "eth0:2");
  const std::string script = doc->LinuxConf().Getfile_network_eth(0)->content();
  EXPECT_EQ(script.find("192.168.7.1/24"), std::string::npos) << script;
  EXPECT_NE(script.find("ip address add dev eth0 local 192.168.9.1/24 label eth0:2"), std::string::npos) << script;
  EXPECT_NE(script.find("10.9.9.1/24 label eth0:9"), std::string::npos) << script;
}

// A configuration without the prefix (0) leaves the port its own; one above 32 is refused.
TEST(LinuxSync, APrefixOf0KeepsThePortsPrefix) {
  auto doc = MakeDoc("VU6e");
  Eth0(*doc).SetipAndMask("192.168.0.111/24");
  doc->GeneralConf->IpAddress = "192.168.0.112";
  doc->GeneralConf->netMaskBitCount = 0;
  doc->toLinuxConf();
  EXPECT_EQ(Eth0(*doc).ipAndMask(), "192.168.0.112/24");
  EXPECT_NE(doc->LinuxConf().Getfile_network_eth(0)->content().find("ip address add dev eth0 local 192.168.0.112/24"),
            std::string::npos);
  doc->GeneralConf->netMaskBitCount = 16;
  doc->toLinuxConf();
  EXPECT_EQ(Eth0(*doc).ipAndMask(), "192.168.0.112/16");
  doc->GeneralConf->netMaskBitCount = 33;
  EXPECT_THROW(doc->toLinuxConf(), ENetworkValueError);
  EXPECT_EQ(Eth0(*doc).ipAndMask(), "192.168.0.112/16");
}

TEST(LinuxSync, ServerSocketLines) {
  auto doc = MakeDoc("VU6e");
  doc->LinuxConf().network1()->SetwanInterfaces({"ppp0", "eth1"});
  TcpPort(*doc, 0, gw_pctTcpIPServer, "eth0", 2404, "10.0.0.7");
  TcpPort(*doc, 20, gw_pctTcpIP, "eth0,eth2", 2405);
  TcpPort(*doc, 2, gw_pctTcpIPServer, "WAN", 502);
  Port* web = TcpPort(*doc, 14, gw_pctTcpIPServer, "eth0", 443);
  web->WebServerSSLEnabled = true;
  web->httpWebSocketPort = 90;
  Port* plain = TcpPort(*doc, 14, gw_pctTcpIPServer, "eth0", 80);
  plain->httpWebSocketPort = 0;
  TcpPort(*doc, 34, gw_pctTcpIPServer, "eth1", 4840);
  TcpPort(*doc, 1, gw_pctTcpIPServer, "eth1", 2406);
  TcpPort(*doc, 1, gw_pctTcpIP, "eth1", 2407);        // a 104 master on a legacy socket: none
  TcpPort(*doc, 0, gw_pctTcpIPClient, "eth0", 2408);  // a client opens no server socket
  TcpPort(*doc, 22, gw_pctTcpIPServer, "eth0", 2409);
  TcpPort(*doc, 3, gw_pctTcpIPServer, "eth0", 2410);  // no service of the firewall's
  TcpPort(*doc, 0, gw_pctTcpIPServer, "eth0", 2404, "10.0.0.7");  // the same line once
  EXPECT_EQ(doc->getIFnameAndTCPPorts(),
            "eth0;5;0.0.0.0;2405;IEC104;\r\n"
            "eth0;5;0.0.0.0;443;HTTPS;\r\n"
            "eth0;5;0.0.0.0;80;HTTP;\r\n"
            "eth0;5;0.0.0.0;90;WebSocket;\r\n"
            "eth0;5;10.0.0.7;2404;IEC104;\r\n"
            "eth1;5;0.0.0.0;2406;IEC104;\r\n"
            "eth1;5;0.0.0.0;4840;OPC;\r\n"
            "eth1;5;0.0.0.0;502;ModBus;\r\n"
            "eth2;5;0.0.0.0;2405;IEC104;\r\n"
            "ppp0;5;0.0.0.0;502;ModBus;\r\n");
  // The Linux side asks through its document interface.
  const TLinuxConfDocument& asLinuxDoc = *doc;
  EXPECT_EQ(asLinuxDoc.getIFnameAndTCPPorts(), doc->getIFnameAndTCPPorts());
}

TEST(LinuxSync, InterfacePairs) {
  auto doc = MakeDoc("VU6e");
  TcpPort(*doc, 0, gw_pctTcpIPServer, "eth0", 2404);
  AddPort(*doc, 1);  // serial: none
  TcpPort(*doc, 1, gw_pctTcpIPClient, "eth0", 2405);
  TcpPort(*doc, 2, gw_pctTcpIP, "eth1,eth2", 502);
  TcpPort(*doc, 0, gw_pctTcpIPServer, "ETH0", 2406);
  EXPECT_EQ(doc->getIFNameNetPortPairs(), "eth0=2404..2406\r\neth1,eth2=502\r\n");
  EXPECT_EQ(doc->getIFNamePortNrPairs(), "eth0=1,3,5\r\neth1,eth2=4\r\n");
}

// An interface text that would break the lines or their "=" gives no line; the other
// ports still give theirs.
TEST(LinuxSync, InterfacePairsLeaveOutNamesThatBreakTheLines) {
  for (const char* bad : {"eth0\r\nppp0", "eth1\nx=1", "eth0=9", "eth\x01"}) {
    auto doc = MakeDoc("VU6e");
    TcpPort(*doc, 0, gw_pctTcpIPServer, "eth0", 2404);
    TcpPort(*doc, 0, gw_pctTcpIPServer, bad, 2405);
    EXPECT_EQ(doc->getIFNameNetPortPairs(), "eth0=2404\r\n") << bad;
    EXPECT_EQ(doc->getIFNamePortNrPairs(), "eth0=1\r\n") << bad;
  }
}

TEST(LinuxSync, InterfaceNamesOfPorts) {
  auto doc = MakeDoc("VU6e");
  doc->GeneralConf->GPRSModem_enabled = true;
  Eth0(*doc).comment = "LAN";
  doc->LinuxConf().network1()->SetwanInterfaces({"eth1"});
  TStrings names{"mine"};
  doc->getIfnameListStl(names);
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(names[0], "any");
  EXPECT_EQ(names[1], "ppp0");
  EXPECT_EQ(names[2], "mine");
  TStrings shown;
  doc->getIfNameWithCommentListStl(shown);
  EXPECT_EQ(shown[0], "any");
  EXPECT_EQ(shown[1], "ppp0");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "eth0 (LAN)"), shown.end());
  Port* p = AddPort(*doc, 0);
  p->ifname = "ANY,eth0, tun7 ,Wan,bogus";
  EXPECT_EQ(doc->GetInvalidPortIF(p), "tun7,bogus");
  p->ifname = "";
  EXPECT_EQ(doc->GetInvalidPortIF(p), "");
}

TEST(LinuxSync, InterfaceNamesOfIPsecConnections) {
  auto doc = MakeDoc("VU6e");
  doc->LinuxConf().network1()->SetwanInterfaces({"eth1"});
  TLinuxConf_IPsecSS_Item* on = doc->LinuxConf().ipsec()->IPsecList.AddNew();
  on->ipsec_enabled = true;
  on->ph2SP_net().SetValue("eth0", "10.9.0.0/16");
  TLinuxConf_IPsecSS_Item* off = doc->LinuxConf().ipsec()->IPsecList.AddNew();
  off->ph2SP_net().SetValue("eth0", "10.8.0.0/16");
  TStrings linux;
  doc->LinuxConf().interfacesListA(linux);
  TStrings names;
  doc->getIfnameListStl(names);
  TStrings expected{"any", "WAN", "ipsec0:eth0"};
  expected.insert(expected.end(), linux.begin(), linux.end());
  EXPECT_EQ(names, expected);
  TStrings shown;
  doc->getIfNameWithCommentListStl(shown);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(TStrings(shown.begin(), shown.begin() + 3), (TStrings{"any", "WAN", "ipsec0:eth0"}));
  Port* p = AddPort(*doc, 0);
  p->ifname = "IPSEC0:eth0,ipsec1:eth0";
  EXPECT_EQ(doc->GetInvalidPortIF(p), "ipsec1:eth0") << "a connection that is off has no interface";
}

TEST(LinuxSync, WebServerAddress) {
  auto doc = MakeDoc("VU6e");
  EXPECT_EQ(doc->getWebServerUrl(nullptr, "10.1.1.1"), "http://192.168.0.111");
  Eth0(*doc).ipAddr = "10.0.0.1";
  Port* web = TcpPort(*doc, 14, gw_pctTcpIPServer, "eth0", 8080);
  EXPECT_EQ(doc->getWebServerUrl(nullptr, "10.1.1.1"), "http://10.0.0.1:8080");
  web->ifname = "nothere";
  EXPECT_EQ(doc->getWebServerUrl(web, "10.1.1.1"), "http://10.1.1.1:8080");
  web->ifname = "any";
  web->WebServerSSLEnabled = true;
  TStrings names;
  doc->LinuxConf().interfacesListA(names);
  std::sort(names.begin(), names.end());
  const std::string first = doc->LinuxConf().getIFIP(names.front());
  EXPECT_EQ(doc->getWebServerUrl(web, "192.0.2.1"),
            "https://" + (first.empty() ? std::string("192.0.2.1") : first) + ":8080");
  EXPECT_EQ(doc->getWebServerUrl(web, "10.0.0.1"), "https://10.0.0.1:8080");  // the interface holding it
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(LinuxSync, WithGpsTimeTheSwitchToVersion4TurnsTheNtpClientOff) {
  for (std::uint8_t gps : {std::uint8_t{1}, std::uint8_t{0}}) {
    auto doc = test::MakeDoc("VU6");
    ASSERT_TRUE(doc->product()->bsetupGroup_v3v4Switch());
    TLinuxConf& lc = doc->LinuxConf();
    lc.ntp()->client_enabled = true;
    lc.ntp()->clientlist = {"server 192.0.2.10 iburst"};
    lc.fromNTP();
    lc.ntp()->clientlist.clear();  // the files, not the model, say what is configured
    doc->GeneralConf->GPSEnabled = gps;
    doc->GeneralConf->StoresetupVer(3);
    doc->toLinuxConf();
    EXPECT_EQ(lc.ntp()->client_enabled, gps == 0) << int(gps);
    const bool serverInFile = lc.file_ntp_conf->content().find("192.0.2.10") != std::string::npos;
    EXPECT_EQ(serverInFile, gps == 0) << lc.file_ntp_conf->content();
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(LinuxSync, ComtradeProvidersFollowTheIEC61850Ports) {
  auto doc = test::MakeDoc("VU6e");
  doc->LinuxConf().network1()->eth().Items(0)->ipAddr = "10.0.0.1";
  Port* a = TcpPort(*doc, 13, gw_pctTcpIPClient, "eth0", 102, "10.0.0.50");
  Port* b = TcpPort(*doc, 13, gw_pctTcpIPClient, "", 103, "10.0.0.51");
  Port* off = TcpPort(*doc, 13, gw_pctTcpIPClient, "eth0", 104, "10.0.0.52");
  Port* notIec = TcpPort(*doc, 0, gw_pctTcpIPServer, "eth0", 2404, "10.0.0.53");
  a->comtrade = b->comtrade = notIec->comtrade = true;
  a->comtradeLF = "/data/a";
  b->comtradeLF = "/data/b";
  doc->updateComtradeFromPorts();
  auto& list = doc->LinuxConf().comtrade()->providers()->list();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->providerIP, "10.0.0.1");
  EXPECT_EQ(list.Items(0)->providerPort, 102);
  EXPECT_EQ(list.Items(0)->iedIP, "10.0.0.50");
  EXPECT_EQ(list.Items(0)->folder, "/data/a");
  EXPECT_EQ(list.Items(1)->providerIP, "");  // no interface named: GetIfIPAddrDef gives none
  EXPECT_EQ(list.Items(1)->iedIP, "10.0.0.51");

  // Back: two providers for one IED address; the later folder wins on the first port.
  Port* a2 = TcpPort(*doc, 13, gw_pctTcpIPClient, "eth0", 105, "10.0.0.50");
  list.Items(1)->iedIP = "10.0.0.50";
  list.Items(1)->folder = "/data/later";
  doc->updateComtradeToPorts();
  EXPECT_TRUE(a->comtrade);
  EXPECT_EQ(a->comtradeLF, "/data/later");
  EXPECT_FALSE(a2->comtrade);
  EXPECT_FALSE(b->comtrade);
  EXPECT_FALSE(off->comtrade);
  EXPECT_FALSE(notIec->comtrade);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Switching to setup version 4 with a device address, prefix or gateway the network
// script cannot hold: refused, and the interface, its script and the version stay.
TEST(LinuxSync, ABadDeviceAddressIsRefusedBeforeTheInterfaceChanges) {
  struct Case {
    const char* ip;
    std::uint8_t prefix;
    const char* gw;
  } cases[] = {
      {"300.1.1.1", 24, "10.0.0.254"}, {"10.0.0.1;reboot", 24, "10.0.0.254"}, {"fe80::1", 64, "10.0.0.254"},
      {"10.0.0.1", 33, "10.0.0.254"},  {"10.0.0.1", 24, "10.0.0.254;reboot"},
  };
  for (const Case& c : cases) {
    auto doc = MakeDoc("VU6e");
    doc->GeneralConf->StoresetupVer(3);
    doc->GeneralConf->IpAddress = c.ip;
    doc->GeneralConf->netMaskBitCount = c.prefix;
    doc->GeneralConf->SetGWIpAddress(c.gw);
    const std::string ip = Eth0(*doc).ipAddr, gw = doc->LinuxConf().network1()->gwip();
    const std::string script = doc->LinuxConf().Getfile_network_eth(0)->content();
    EXPECT_THROW(doc->GeneralConf->SetsetupVer(4), ENetworkValueError) << c.ip << "/" << int(c.prefix) << " " << c.gw;
    EXPECT_EQ(Eth0(*doc).ipAddr, ip) << c.ip;
    EXPECT_EQ(doc->LinuxConf().network1()->gwip(), gw) << c.ip;
    EXPECT_EQ(doc->LinuxConf().Getfile_network_eth(0)->content(), script) << c.ip;
    EXPECT_EQ(doc->GeneralConf->setupVer(), 3) << c.ip;
  }
}

// The general settings keep "no gateway" as 0.0.0.0: the Linux side gets no default route.
TEST(LinuxSync, NoGatewayGivesNoDefaultRoute) {
  auto doc = V3Doc();
  doc->GeneralConf->SetGWIpAddress("");
  ASSERT_EQ(doc->GeneralConf->GWIpAddress(), "0.0.0.0");
  doc->toLinuxConf();
  EXPECT_EQ(doc->LinuxConf().network1()->gwip(), "");
  const std::string script = doc->LinuxConf().Getfile_network_eth(0)->content();
  EXPECT_EQ(script.find("default"), std::string::npos) << script;
}

// An additional address whose prefix no address can have becomes no alias, and its
// port keeps its interface.
TEST(LinuxSync, AnAdditionalAddressWithABadPrefixBecomesNoAlias) {
  auto doc = V3Doc();
  Port* good = AddPort(*doc, 0);
  SetAdditional(good, "192.168.7.1", 24);
  Port* bad = AddPort(*doc, 0);
  bad->ifname = "eth1";
  SetAdditional(bad, "192.168.9.1", 40);
  doc->toLinuxConf();
  EXPECT_EQ(Eth0(*doc).aip()->Count(), 1);
  EXPECT_EQ(good->ifname, "eth0:1");
  EXPECT_EQ(bad->ifname, "eth1");
}

// An interface text with the lines' separators in it gives no server-socket line: the
// L2TP script would open the port and service its fields make up.
TEST(LinuxSync, ServerSocketLinesOnlyForInterfaceNames) {
  auto doc = MakeDoc("VU6e");
  for (const char* name : {"ppp0;5;0.0.0.0;22;SSH", "eth1\nppp0;5;0.0.0.0;23;TELNET", "$(reboot)", "eth0:1", "eth2"})
    TcpPort(*doc, 0, gw_pctTcpIPServer, name, 2404);
  EXPECT_EQ(doc->getIFnameAndTCPPorts(),
            "eth0:1;5;0.0.0.0;2404;IEC104;\r\n"
            "eth2;5;0.0.0.0;2404;IEC104;\r\n");
}

}  // namespace
}  // namespace gw
