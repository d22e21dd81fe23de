// The settings the document shares with its Linux configuration: the device address,
// gateway and additional addresses of older setups against the network files, the
// interface names a port may use, the server sockets the firewall opens, and the
// address of the web server.
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "gw_text.h"
#include "setup_IntegerRange.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_NTP.h"
#include "setup_LinuxConf_Py.h"
#include "setup_LinuxConf_Net.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {

std::string WithoutBlanks(const std::string& s) { return StringReplaceAll(s, " ", ""); }

std::string AddrKey(const std::string& address, std::int32_t prefix) { return address + "/" + std::to_string(prefix); }

// The names of a comma-separated interface text, trimmed, empty ones dropped.
TStrings SplitNames(const std::string& text) {
  TStrings out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string name = Trim(std::string_view(text).substr(start, comma - start));
    if (!name.empty()) out.push_back(std::move(name));
    start = comma + 1;
  }
  return out;
}

bool ContainsText(const TStrings& list, const std::string& s) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return SameText(x, s); });
}

// A name list whose values are integer-range texts, keys compared without regard to
// letter case, in the order the keys first came. A key that would break its line (a line
// break or another control character, or the "=" that ends it) is left out: no interface
// has such a name.
class TRangeByName {
 public:
  void Add(const std::string& key, std::int32_t value) {
    if (key.find('=') != std::string::npos ||
        std::any_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
      return;
    auto it = std::find_if(Fitems.begin(), Fitems.end(), [&](const auto& p) { return SameText(p.first, key); });
    if (it == Fitems.end()) {
      Fitems.emplace_back(key, TIntegerRange());
      it = std::prev(Fitems.end());
    }
    it->second.Add(value);
  }
  std::string Text() const {
    TStrings lines;
    for (const auto& [k, r] : Fitems) lines.push_back(k + "=" + r.rangeString());
    return LinesToText(lines);
  }

 private:
  std::vector<std::pair<std::string, TIntegerRange>> Fitems;
};

}  // namespace

std::string TGWSetupData::InterfaceIPAddress(const std::string& ifname) { return LinuxConf().getIFIP(ifname); }

// ---------------------------------------------------------------------------------------
// Device address and additional addresses

void TGWSetupData::toLinuxConf() {
  TLinuxConf& lc = LinuxConf();
  TLinuxConf_Network1& net = *lc.network1();
  TGeneralConf& g = *GeneralConf;
  TLinuxConf_Network_ethX* eth0 = net.eth().Count() > 0 ? net.eth().Items(0) : nullptr;
  // The prefix the device address has: the configuration's when it gives one (a file
  // without the setting holds 0), else the interface's own.
  std::int32_t prefix = g.netMaskBitCount;
  if (prefix == 0 && eth0) prefix = eth0->mask;
  if (!g.IpAddress.empty() && eth0) {
    // A bad address, prefix or gateway is refused before anything has changed: the
    // interface's script would come up without any address.
    const std::string ip = WithoutBlanks(g.IpAddress);
    CheckIPv4Address(ip, "Device IP address");
    if (g.netMaskBitCount > 32)
      throw ENetworkValueError("Device network prefix " + std::to_string(g.netMaskBitCount) + " is above 32");
    // The script writes no address with prefix 0: the device would be unreachable.
    if (prefix == 0)
      throw ENetworkValueError("Device IP address " + ip +
                               " has no network prefix, neither in the configuration nor on eth0");
    net.Setgwip(WithoutBlanks(g.GWIpAddress()));
    eth0->ipAddr = ip;
    eth0->mask = static_cast<std::uint8_t>(prefix);
    eth0->Seteth_iproute2Text("ip address add dev eth0 local " + AddrKey(eth0->ipAddr, prefix));
  }
  // Still 3 while it switches to 4: the general settings report the change first.
  if (g.setupVer() <= 3) {
    std::vector<std::pair<std::string, std::string>> names{{AddrKey(g.IpAddress, prefix), "eth0"}};
    // The aliases that ports made (eth0:N named after port N-1, which uses it) are made
    // anew from the ports: one whose port lost its address would stay on the device
    // otherwise. Other aliases stay.
    auto ownAlias = [](const Port* p) { return "eth0:" + std::to_string(p->id() + 1); };
    TStrings madeByPorts;
    for (const Port* p : *PortList)
      if (p->ifname == ownAlias(p)) madeByPorts.push_back(p->ifname);
    if (eth0)
      for (Port* p : *PortList)
        if (p->ifname == ownAlias(p))
          for (int k = eth0->aip()->Count() - 1; k >= 0; --k)
            if (eth0->aip()->Items(k)->id() == p->id() + 1) eth0->aip()->Delete(k);
    for (Port* p : *PortList) {
      const std::string addr = p->tcp_ip().GetNetworkText();
      // A prefix no address can have would give the port an alias the script leaves out.
      if (addr == "0.0.0.0" || p->tcp_ip().GetMaskBits() > 32) {
        // A port without an address of its own is on the device address again, also
        // when it shared another port's alias.
        if (eth0 && ((p->ifname == ownAlias(p) && !net.GetIPM(p->ifname)) || ContainsText(madeByPorts, p->ifname)))
          p->ifname = "eth0";
        continue;
      }
      const std::string key = AddrKey(addr, p->tcp_ip().GetMaskBits());
      auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == key; });
      if (it == names.end()) {
        const std::int32_t nr = p->id() + 1;
        names.emplace_back(key, "eth0:" + std::to_string(nr));
        it = std::prev(names.end());
        if (eth0) eth0->aip()->Add(nr, addr, p->tcp_ip().GetMaskBits());
      }
      p->ifname = it->second;
    }
  }
  lc.toNTP();
  // With GPS time the device needs no NTP servers of its own.
  if (product()->bsetupGroup_v3v4Switch() && g.GPSEnabled == 1) {
    lc.ntp()->client_enabled = false;
    lc.ntp()->clientlist.clear();
    lc.fromNTP();
  }
  lc.fromNetwork1();
  if (product()->bsetupGroup_newLinuxConf()) g.StoresetupVer(4);
}

void TGWSetupData::fromLinuxConf() {
  TLinuxConf_Network1& net = *LinuxConf().network1();
  if (net.eth().Count() == 0) return;
  const TLinuxConf_Network_ethX* eth0 = net.eth().Items(0);
  GeneralConf->IpAddress = eth0->ipAddr;
  GeneralConf->SetGWIpAddress(net.gwip());
  GeneralConf->netMaskBitCount = eth0->mask;
}

void TGWSetupData::fromLinuxConfTov3() {
  fromLinuxConf();
  if (GeneralConf->setupVer() > 3) fixv3AdditionalIP();
}

void TGWSetupData::fixv3AdditionalIP() {
  const std::string device = AddrKey(GeneralConf->IpAddress, GeneralConf->netMaskBitCount);
  for (Port* p : *PortList) {
    const std::string addr = p->tcp_ip().GetNetworkText();
    if (addr == "0.0.0.0") continue;
    if (AddrKey(addr, p->tcp_ip().GetMaskBits()) == device) p->tcp_ipRef().SetNetworkText("0.0.0.0");
  }
}

// ---------------------------------------------------------------------------------------
// COMTRADE providers

void TGWSetupData::updateComtradeFromPorts() {
  TLinuxConf_ComtradeList& list = LinuxConf().comtrade()->providers()->list();
  list.ClearAndFree();
  for (Port* p : *PortList) {
    if (p->Protocol != 13 || !p->comtrade) continue;
    TLinuxConf_Comtrade_data* e = list.Add(std::make_unique<TLinuxConf_Comtrade_data>());
    e->providerIP = p->GetIfIPAddrDef("127.0.0.1");
    e->providerPort = p->tcp_ip().GetPort();
    e->iedIP = p->tcp_ip().GetIPText();
    e->folder = p->comtradeLF;
  }
}

void TGWSetupData::updateComtradeToPorts() {
  // IED address -> the first IEC 61850 port with it.
  std::map<std::string, Port*> byIP;
  for (Port* p : *PortList) {
    p->comtrade = false;
    if (p->Protocol == 13) byIP.emplace(p->tcp_ip().GetIPText(), p);
  }
  for (const auto& e : LinuxConf().comtrade()->providers()->list()) {
    auto it = byIP.find(e->iedIP);
    if (it == byIP.end()) continue;
    it->second->comtrade = true;
    it->second->comtradeLF = e->folder;
  }
}

// ---------------------------------------------------------------------------------------
// Interface names

void TGWSetupData::getIfnameListStl(TStrings& stl) {
  TLinuxConf& lc = LinuxConf();
  if (lc.network1()->WANInterfaceConfigured()) stl.push_back("WAN");
  lc.ipsec()->GetIfListA(stl);
  lc.interfacesListA(stl);
  if (GeneralConf->GPRSModem_enabled) stl.insert(stl.begin(), "ppp0");
  stl.insert(stl.begin(), "any");
}

std::string TGWSetupData::getIfnameList() {
  TStrings l;
  getIfnameListStl(l);
  return LinesToText(l);
}

void TGWSetupData::getIfNameWithCommentListStl(TStrings& stl) {
  TLinuxConf& lc = LinuxConf();
  if (lc.network1()->WANInterfaceConfigured()) stl.push_back("WAN");
  lc.ipsec()->GetIfListA(stl);
  TStrings names;
  lc.interfacesListA(names);
  for (const std::string& n : names) {
    const TLinuxConf_Network_ethX* e = lc.network1()->GetIfaceAN(n);
    stl.push_back(e ? n + " (" + e->comment + ")" : n);
  }
  if (GeneralConf->GPRSModem_enabled) stl.insert(stl.begin(), "ppp0");
  stl.insert(stl.begin(), "any");
}

std::string TGWSetupData::GetInvalidPortIF(const Port* prt) {
  if (!prt || Trim(prt->ifname).empty()) return {};
  TStrings known, shown;
  getIfnameListStl(known);
  getIfNameWithCommentListStl(shown);
  std::string out;
  for (const std::string& n : SplitNames(prt->ifname)) {
    if (ContainsText(known, n) || ContainsText(shown, n)) continue;
    out += (out.empty() ? "" : ",") + n;
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Server sockets and pairs

std::string TGWSetupData::getIFnameAndTCPPorts() const {
  TStrings lines;
  const TLinuxConf_Network1* net = FLinuxConf ? FLinuxConf->network1() : nullptr;
  for (const Port* p : *PortList) {
    const std::uint8_t ct = p->connectionType();
    if (p->Protocol == 22 || (ct != gw_pctTcpIP && ct != gw_pctTcpIPServer)) continue;
    std::string service;
    switch (p->Protocol) {
      case 14: service = p->WebServerSSLEnabled ? "HTTPS" : "HTTP"; break;
      case 0:
      case 20: service = "IEC104"; break;
      case 2: service = "ModBus"; break;
      case 34: service = "OPC"; break;
      case 1:
        if (ct == gw_pctTcpIPServer) service = "IEC104";
        break;
      default: break;
    }
    if (service.empty()) continue;
    TStrings ifaces;
    if (p->ifname == "WAN") {
      if (net) ifaces = net->wanInterfaces();
    } else {
      ifaces = SplitNames(p->ifname);
    }
    const std::string ip = p->tcp_ip().GetIPText();
    for (const std::string& i : ifaces) {
      // A text that is no interface name could carry the separators of these lines:
      // the firewall would open what its fields make up.
      if (!IsValidIfLabel(i)) continue;
      auto line = [&](std::uint32_t port, const std::string& svc) {
        lines.push_back(i + ";5;" + ip + ";" + std::to_string(port) + ";" + svc + ";");
      };
      line(p->tcp_ip().GetPort(), service);
      if (p->Protocol == 14 && p->httpWebSocketPort != 0) line(p->httpWebSocketPort, "WebSocket");
    }
  }
  // Sorted and unique as a sorted string list keeps them: letter case ignored.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  lines.erase(std::unique(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
                return SameText(a, b);
              }),
              lines.end());
  return LinesToText(lines);
}

std::string TGWSetupData::getIFNameNetPortPairs() {
  TRangeByName pairs;
  for (Port* p : *PortList) {
    const std::uint8_t ct = p->connectionType();
    if (ct == gw_pctTcpIP || ct == gw_pctTcpIPClient || ct == gw_pctTcpIPServer)
      pairs.Add(p->ifname, p->tcp_ip().GetPort());
  }
  return pairs.Text();
}

std::string TGWSetupData::getIFNamePortNrPairs() {
  TRangeByName pairs;
  for (Port* p : *PortList) {
    const std::uint8_t ct = p->connectionType();
    if (ct == gw_pctTcpIP || ct == gw_pctTcpIPClient || ct == gw_pctTcpIPServer) pairs.Add(p->ifname, p->id() + 1);
  }
  return pairs.Text();
}

// ---------------------------------------------------------------------------------------
// Web server

std::string TGWSetupData::getWebServerUrl(const Port* prt, const std::string& defIP) {
  if (!prt) prt = getFirstPortWith(std::uint8_t{14});
  if (!prt) return "http://192.168.0.111";
  TLinuxConf& lc = LinuxConf();
  std::string n = prt->ifname;
  const bool any = SameText(n, "any");
  if (any || SameText(n, "WAN")) {
    const std::string holder = lc.getIPPArentIF(defIP);
    TStrings candidates;
    if (any) lc.interfacesListA(candidates);
    else candidates = lc.network1()->wanInterfaces();
    std::sort(candidates.begin(), candidates.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    if (!holder.empty() && ContainsText(candidates, holder)) n = holder;
    else if (!candidates.empty()) n = candidates.front();
  }
  std::string a = lc.getIFIP(n);
  if (a.empty()) a = defIP;
  return (prt->WebServerSSLEnabled ? "https://" : "http://") + a + ":" + std::to_string(prt->tcp_ip().GetPort());
}

// ---------------------------------------------------------------------------------------
// functions.py

bool TGWSetupData::FunctionsPyHasLines() { return !LinuxConf().functionsPy()->file_functions_py->data().empty(); }

std::int32_t TGWSetupData::FunctionsPyArgc(const std::string& name) { return LinuxConf().functionsPy()->argc(name); }

}  // namespace gw
