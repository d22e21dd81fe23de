// The IPsec model against the Linux side's real network model: local networks, routes and
// the WAN interface come from the aggregate's interfaces. The adapter is what the
// aggregate answers for the model.
#include <gtest/gtest.h>

#include <algorithm>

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

struct AggregateParent : TLinuxConfIPsecParent {
  explicit AggregateParent(TLinuxConf& a) : lc(a) {}
  std::string getEthNetwork(std::string_view ifname) const override { return lc.getEthNetwork(ifname); }
  std::string getNetworkIfname(std::string_view network) const override { return lc.getNetworkIfname(network); }
  std::string getEthIP(std::string_view ifname) const override { return lc.getEthIP(ifname); }
  std::string ParentIF(std::string_view ifname) const override { return TLinuxConf::getParentIF(ifname); }
  std::string WANInterface() const override { return lc.network1()->wanInterface(); }
  TLinuxConf_L2TP* L2TPModel() const override { return nullptr; }
  const TStrings& ZXTConfLines() const override { return lc.file_zxt_conf_txt->data(); }
  TLinuxConf& lc;
};

struct Device {
  QBMDocument doc;
  TLinuxConf lc{&doc};
  AggregateParent parent{lc};
  TLinuxConf_IPsec_strongSwan ipsec{&parent};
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
  TLinuxConf_IPsec_strongSwan back(&d.parent);
  back.CopyFiles(d.ipsec);
  back.toData();
  ASSERT_EQ(back.IPsecList.Count(), 1);
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SA_net().Value("eth0.5"), "10.9.0.0/16");
  EXPECT_EQ(back.IPsecList.GetItems(0)->ph2SP_net().Value("eth0.5"), "10.9.0.0/16");
  EXPECT_TRUE(back.IPsecList.GetItems(0)->addRouteToSelf);
}

}  // namespace
}  // namespace gw
