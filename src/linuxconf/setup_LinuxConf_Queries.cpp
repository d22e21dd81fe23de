// Which interfaces the device has and which address, network and parent each carries,
// across the network model and the tunnel and link models.
#include "gw_text.h"
#include "setup_LinuxConf.h"

namespace gw {

void TLinuxConf::fromNetwork1() { Fnetwork1->fromData(); }

void TLinuxConf::toNetwork1() { Fnetwork1->toData(); }

std::string TLinuxConf::getEthIPAndMask(std::string_view ifname) const {
  std::string r = Fnetwork1->getEthIPAndMask(ifname);
  // The network model lists an interface without an address as "/0".
  if (r.starts_with("/")) r.clear();
  return r;
}

std::string TLinuxConf::getEthNetwork(std::string_view ifname) const { return Fnetwork1->getEthNetwork(ifname); }

std::string TLinuxConf::getIPPArentIF(std::string_view address) const { return Fnetwork1->getIPPArentIF(address); }

std::string TLinuxConf::getNetworkIfname(std::string_view network) const {
  return Fnetwork1->getNetworkIfname(network);
}

void TLinuxConf::getIfnameListA(TStrings& list) const { Fnetwork1->getIfnameListA(list); }

void TLinuxConf::getIfnameListC(TStrings& list) const {
  list.clear();
  getIfnameListA(list);
}

void TLinuxConf::vlanInterfaceListA(TStrings& list) const { Fnetwork1->vlanInterfaceListA(list); }

void TLinuxConf::vlanInterfaceListC(TStrings& list) const {
  list.clear();
  vlanInterfaceListA(list);
}

void TLinuxConf::vlanIPListA(TStrings& list) const { Fnetwork1->vlanIPListA(list); }

void TLinuxConf::vlanIPListC(TStrings& list) const {
  list.clear();
  vlanIPListA(list);
}

std::string TLinuxConf::getEthIP(std::string_view ifname) const {
  const std::string ipm = getEthIPAndMask(ifname);
  return ipm.substr(0, ipm.find('/'));
}

TIPv4_Network TLinuxConf::getIFnet(std::string_view ifname) const {
  TIPv4_Network net;
  const std::string ipm = getEthIPAndMask(ifname);
  try {
    net.SetFromText(ipm.empty() ? std::string_view("0.0.0.0/24") : std::string_view(ipm));
  } catch (const EIPv4Error&) {
    net = TIPv4_Network();
    net.SetFromText("0.0.0.0/24");
  }
  return net;
}

std::string TLinuxConf::getIFIP(std::string_view ifname) const {
  // A name the network model knows ends the search, with or without an address.
  if (const TLinuxConf_IpAndMask* e = Fnetwork1->GetIPM(ifname)) return e->ipAddr;
  // The OpenVPN tunnels, the L2TP concentrators and server users come here once their
  // models join, in that order.
  for (const auto& s : Fnetwork1->sx())
    if (s->ifname() == ifname) return s->local_ip();
  // WireGuard comes last once its model joins.
  return {};
}

std::string TLinuxConf::getParentIF(std::string_view ifname) {
  std::string result(ifname);
  if (!ifname.starts_with("eth")) return result;
  std::size_t p = ifname.find('.');
  if (p == std::string_view::npos) p = ifname.find(':');
  if (p == std::string_view::npos) return result;
  std::int32_t n = 0;
  if (TryStrToInt(ifname.substr(3, p - 3), n) && n >= 0) result = "eth" + std::to_string(n);
  return result;
}

void TLinuxConf::interfacesListA(TStrings& list) const {
  getIfnameListA(list);
  // The OpenVPN, L2TP and WireGuard interface names join here with their models.
  for (const auto& s : Fnetwork1->sx()) list.push_back(s->ifname());
}

void TLinuxConf::ipListA(TNameValueStrings& list) const {
  TStrings names;
  getIfnameListA(names);
  for (const std::string& name : names) {
    const std::string ip = getEthIP(name);
    if (!ip.empty()) list.Add(name, ip);
  }
  // The OpenVPN tunnels with a fixed address join here with their model.
}

void TLinuxConf::ipListC(TNameValueStrings& list) const {
  list.Clear();
  ipListA(list);
}

int TLinuxConf::isInNetworks(std::string_view address, const TNameValueStrings& list) {
  for (int i = 0; i < list.Count(); ++i) {
    // An entry without an address has no network (it would read as 0.0.0.0/0).
    if (list.ValueFromIndex(i).starts_with("/")) continue;
    TIPv4_Network net;
    try {
      net.SetFromText(list.ValueFromIndex(i));
    } catch (const EIPv4Error&) {
      continue;
    }
    if (net.ipInSubnet(address)) return i;
  }
  return -1;
}

void TLinuxConf::ipAndMaskListFromIproute2(std::string_view text, TNameValueStrings& result) {
  ipAndMaskListFromIproute2(SplitLines(text), result);
}

void TLinuxConf::ipAndMaskListFromIproute2(const TStrings& lines, TNameValueStrings& result) {
  result.Clear();
  TIpCommandPairs pairs;
  for (const std::string& line : lines) {
    ParseIpCommandPairs(line, pairs);
    if (pairs.First() != "address=add") continue;
    std::string name = pairs.Values("label");
    if (name.empty()) name = pairs.Values("dev");
    const std::string address = pairs.Values("local");
    if (!name.empty() && !address.empty()) result.SetValues(name, address);
  }
}

}  // namespace gw
