// The IPsec model against the Linux side's real network model: local networks, routes and
// the WAN interface come from the aggregate's interfaces, through what the aggregate
// answers its IPsec model.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using Lines = std::vector<std::string>;

struct QBMDocument : TLinuxConfDocument {
  QBMDocument() { product.SetCode("QBM-C"); }
  TForm_SetupVer GetgwVersion2() const override { return product.baseForm(); }
  const TProductConfSettings* GetProduct() const override { return &product; }
  TProductConfSettings product;
};

struct Device {
  QBMDocument doc;
  TLinuxConf lc{&doc};
  // A model of its own that reads the aggregate as the aggregate's own model does.
  TLinuxConf_IPsec_strongSwan ipsec{&lc};
  Device() {
    lc.loadDefaults();
    lc.network1()->eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    lc.network1()->updateLists();
    lc.network1()->SetwanInterface("ppp0");
  }
};

bool Has(const Lines& lines, const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); }

TEST(IPsecOnTheLinuxSide, NetworksRoutesAndTheWanInterfaceComeFromTheInterfaces) {
  Device d;
  TLinuxConf_IPsecSS_Item* c = d.ipsec.IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph1RemotePeer = "192.0.2.10";
  c->ph1PreSharedKey = "k";
  c->ph2SA_net().SetValue("eth0.5", "10.9.0.0/16");
  c->ph2SP_net().SetValue("eth0.5", "10.9.0.0/16");
  c->addRouteToSelf = true;

  TStrings routes;
  d.ipsec.RoutesFor("eth0", routes);
  EXPECT_EQ(routes, TStrings({"ip route add to 10.9.0.0/16 via 10.5.0.1 src 10.5.0.1"}));

  d.ipsec.SetsetupFormat("stroke");
  d.ipsec.fromData();
  EXPECT_TRUE(Has(d.ipsec.file_ipsec_conf->data(), "\tleftsubnet = 10.5.0.0/24"));
  d.ipsec.SetsetupFormat("racoon");
  d.ipsec.fromData();
  EXPECT_TRUE(Has(d.ipsec.file_ipsec_ipup->data(), "if [ \"$1\" = \"ppp0\" ]; then"));
  EXPECT_TRUE(Has(d.ipsec.file_racoon_conf->data(), "sainfo address 10.5.0.0/24 any address 10.9.0.0/16 any {"));

  // Read back, the local network is the interface again; the route flag comes from the
  // main configuration text.
  d.lc.file_zxt_conf_txt->data().push_back("IPSec.0.AddRoutesForSelf=1");
  TLinuxConf_IPsec_strongSwan back(&d.lc);
  back.CopyFiles(d.ipsec);
  back.toData();
  ASSERT_EQ(back.IPsecList.Count(), 1);
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SA_net().Value("eth0.5"), "10.9.0.0/16");
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SP_net().Value("eth0.5"), "10.9.0.0/16");
  EXPECT_TRUE(back.IPsecList.GetItems(0)->addRouteToSelf);
}

// What a connection of the model is, as far as every setup keeps it.
std::string Described(const TLinuxConf_IPsecSS_Item& c) {
  std::string s = c.ph1RemotePeer + " key=" + c.ph1PreSharedKey + " ike=" + c.ph1P.FfirstP + " esp=" + c.ph2P.FfirstP;
  for (const auto& [name, value] : c.ph2SA_net().Items()) s += " " + name + "=" + value;
  return s;
}

// A configuration of more than ten connections and an L2TP tunnel over IPsec, in every
// setup, copied through its files into another one and the source freed; then a connection
// removed and put in again at the end. Nothing the model owns is lost, and the copy owns
// nothing of the source (run it under AddressSanitizer too).
TEST(IPsecOnTheLinuxSide, ACopyOutlivesItsSourceAndConnectionsMove) {
  for (const char* setup : {"stroke", "vici", "racoon"}) {
    SCOPED_TRACE(setup);
    QBMDocument doc;
    auto source = std::make_unique<TLinuxConf>(&doc);
    source->loadDefaults();
    source->network1()->eth().Items(0)->vlan()->Add(5, "10.5.0.1", 24);
    source->network1()->updateLists();
    source->network1()->SetwanInterface("ppp0");
    source->l2tp()->Setipsec_enabled(true);
    auto* lac = new TLinuxConf_L2TP_LAC();
    lac->SetIfIndex(101);
    lac->RemoteIP = "198.51.100.1";
    lac->ipsec_psk = "lac key";
    source->l2tp()->laclnsListd().AddLACLNSObject("", lac);
    std::vector<std::string> expected;
    for (int n = 0; n < 12; ++n) {
      TLinuxConf_IPsecSS_Item* c = source->ipsec()->IPsecList.AddNew();
      c->ipsec_enabled = true;
      c->ph1RemotePeer = "192.0.2." + std::to_string(n + 1);
      c->ph1PreSharedKey = "key " + std::to_string(n);
      for (const std::string ifname : {"eth0", "eth0.5"}) {
        const std::string nets = "10." + std::to_string(n) + "." + (ifname == "eth0" ? "0" : "1") + ".0/24";
        c->ph2SA_net().SetValue(ifname, nets);
        c->ph2SP_net().SetValue(ifname, nets);
      }
      expected.push_back(Described(*c));
    }
    source->ipsec()->SetsetupFormat(setup);
    source->toFiles();
    TLinuxConf copy(&doc);
    copy.CopyByFiles(*source);
    source.reset();
    copy.fromFiles();
    EXPECT_EQ(copy.ipsec()->setupFormat(), setup);
    ASSERT_EQ(copy.ipsec()->IPsecList.Count(), 12);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(Described(*copy.ipsec()->IPsecList.GetItems(n)), expected[n]) << n;
    ASSERT_EQ(copy.l2tp()->laclnsListd().Count(), 1);
    EXPECT_EQ(copy.l2tp()->laclnsListd().GetLACLNSObjects(0)->ipsec_psk, "lac key");

    TLinuxConf_IPsecSS_List& list = copy.ipsec()->IPsecList;
    std::unique_ptr<TLinuxConf_IPsecSS_Item> moved = list.GetItems(0)->Clone();
    list.Delete(0);
    list.Add(std::move(moved));
    copy.toFiles();
    copy.fromFiles();
    ASSERT_EQ(list.Count(), 12);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(Described(*list.GetItems(n)), expected[(n + 1) % 12]) << n;
  }
}

}  // namespace
}  // namespace gw
