#pragma once
// What the IPsec tests share: a stand-in for the aggregate (interfaces with their
// addresses, the WAN interface, the L2TP model, the main configuration lines) and
// connections built in a line.
#include <map>
#include <string>
#include <utility>

#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_L2TP.h"
#include "l2tp_fixture.h"
#include "setup_general.h"

namespace gw::test {

struct FakeIPsecParent : TLinuxConfIPsecParent {
  // interface -> {address, network/prefix}
  std::map<std::string, std::pair<std::string, std::string>> interfaces = {
      {"eth0", {"192.168.1.1", "192.168.1.0/24"}},
      {"eth1", {"172.16.0.1", "172.16.0.0/16"}},
      {"eth0.5", {"192.168.5.1", "192.168.5.0/24"}},
  };
  std::string wan = "ppp0";
  TLinuxConf_L2TP* l2tp = nullptr;
  TStrings zxt;

  std::string getEthNetwork(std::string_view ifname) const override {
    auto it = interfaces.find(std::string(ifname));
    if (it != interfaces.end()) return it->second.second;
    return IsValidIPv4Text(ifname, kIPv4NetworkPrefix) ? std::string(ifname) : std::string();
  }
  std::string getNetworkIfname(std::string_view network) const override {
    for (const auto& [name, a] : interfaces)
      if (a.second == network) return name;
    return std::string(network);
  }
  std::string getEthIP(std::string_view ifname) const override {
    auto it = interfaces.find(std::string(ifname));
    return it == interfaces.end() ? std::string() : it->second.first;
  }
  std::string ParentIF(std::string_view ifname) const override {
    std::string n(ifname);
    if (n.rfind("eth", 0) != 0) return n;
    const std::size_t p = n.find_first_of(".:");
    return p == std::string::npos ? n : n.substr(0, p);
  }
  std::string WANInterface() const override { return wan; }
  TLinuxConf_L2TP* L2TPModel() const override { return l2tp; }
  const TStrings& ZXTConfLines() const override { return zxt; }
};

// An enabled connection to the peer with one local interface and its remote networks.
inline TLinuxConf_IPsecSS_Item* AddConnection(TLinuxConf_IPsec_strongSwan& m, const std::string& peer,
                                              const std::string& local = "", const std::string& remotes = "",
                                              const std::string& key = "k") {
  TLinuxConf_IPsecSS_Item* c = m.IPsecList.AddNew();
  c->ipsec_enabled = true;
  c->ph1RemotePeer = peer;
  c->ph1PreSharedKey = key;
  if (!local.empty()) {
    c->ph2SA_net().SetValue(local, remotes);
    c->ph2SP_net().SetValue(local, remotes);
  }
  return c;
}

// Two L2TP tunnels over IPsec and the L2TP server, in the given IPsec setup.
struct IPsecL2TPSetup {
  FakeIPsecParent parent;
  TLinuxConf_L2TP l2tp;
  TLinuxConf_IPsec_strongSwan m{&parent};
  explicit IPsecL2TPSetup(const char* setupFormat) {
    parent.l2tp = &l2tp;
    l2tp.Setipsec_enabled(true);
    AddTunnel(l2tp, 101, "198.51.100.1")->ipsec_psk = "lac1";
    AddTunnel(l2tp, 102, "198.51.100.2")->ipsec_psk = "lac2";
    l2tp.lns().enabled = true;
    l2tp.lns().ipsec_psk = "server";
    m.SetsetupFormat(setupFormat);
  }
};

}  // namespace gw::test
