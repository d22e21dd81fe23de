// The device main configuration text (ZXT\zxt.conf.txt) and the information text
// (ZXT\zxt.info.txt), and the logging glue that stores its appenders in the main text.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_DelimitedText.h"
#include "setup_general.h"
#include "setup_productConfSettings.h"

namespace gw {

namespace {

// Keys in the order they were first set; an empty value removes its key.
class TKeyList {
 public:
  void Set(const std::string& key, const std::string& value) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return SameText(p.first, key); });
    if (value.empty()) {
      if (it != FItems.end()) FItems.erase(it);
      return;
    }
    // One key per line: a line break in a value would start a key of its own.
    std::string v = value;
    for (char& c : v)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (it != FItems.end())
      it->second = std::move(v);
    else
      FItems.emplace_back(key, std::move(v));
  }
  TStrings Lines() const {
    TStrings r;
    for (const auto& [key, value] : FItems) r.push_back(key + "=" + value);
    return r;
  }

 private:
  std::vector<std::pair<std::string, std::string>> FItems;
};

const char* Bit(bool v) { return v ? "1" : "0"; }

// "dd.mm.yyyy hh:nn:ss" of a local date and time in days since 1899-12-30.
std::string ZXTTime(TDateTime t) {
  using namespace std::chrono;
  const auto total = static_cast<long long>(std::floor(t * 86400.0 + 0.5));
  long long day = total / 86400;
  long long sec = total % 86400;
  if (sec < 0) {
    sec += 86400;
    --day;
  }
  const year_month_day ymd{sys_days{year{1899} / December / 30} + days{day}};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02lld:%02lld:%02lld", static_cast<unsigned>(ymd.day()),
                static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()), sec / 3600, sec / 60 % 60, sec % 60);
  return buf;
}

const char* FirewallModeText(TLinuxConfFileMode m) {
  switch (m) {
    case lcm_FullAutomatic: return "automatic";
    case lcm_FullAutomaticOFF: return "off";
    default: return "manual";
  }
}

// A switch of the text: "1" or anything beginning with "true", in any letter case.
bool SwitchOn(const std::string& v) {
  const std::string l = LowerCase(v);
  return l == "1" || l.starts_with("true");
}

// An integer (0 false, any other true) or "true"/"false" in any letter case.
bool ReadBool(const std::string& v, bool& out) {
  std::int32_t n = 0;
  if (TryStrToInt(v, n)) {
    out = n != 0;
    return true;
  }
  if (SameText(v, "true") || SameText(v, "false")) {
    out = SameText(v, "true");
    return true;
  }
  return false;
}

// The first line of each key, looked up without regard to case; the value is the rest
// of the line after the first "=".
class TKeyValues {
 public:
  explicit TKeyValues(const TStrings& lines) {
    for (const std::string& l : lines) {
      const auto eq = l.find('=');
      if (eq == std::string::npos) continue;
      FMap.emplace(LowerCase(l.substr(0, eq)), l.substr(eq + 1));
    }
  }
  bool Has(const std::string& key) const { return FMap.count(LowerCase(key)) != 0; }
  std::string Value(const std::string& key) const {
    auto it = FMap.find(LowerCase(key));
    return it == FMap.end() ? std::string() : it->second;
  }

 private:
  std::unordered_map<std::string, std::string> FMap;
};

}  // namespace

void TLinuxConf::genFileZXT() {
  const TSettings& s = TSettings::Instance();
  TLinuxConf_Network1& n = *Fnetwork1;
  TKeyList k;
  k.Set("utf8", std::to_string(useUTF8));
  const std::string ansi = EncodingToName(TEncoding::ANSI());
  k.Set("enc.ansi", ansi);
  k.Set("enc.default", ansi);
  k.Set("binVer", "4");
  k.Set("exeName", s.exeName());
  k.Set("ZXT.FileVersion", s.FileVersion());
  k.Set("ZXT.FilePlatform", s.FilePlatform());
  k.Set("time", ZXTTime(DateOrNow()));
  if (const TProductConfSettings* p = product()) k.Set("SetupDevice", p->code());
  k.Set("UserName", s.UserName());
  k.Set("ComputerNetName", s.ComputerNetName());
  // The information text holds the keys above, the head of the main text.
  const TStrings info = k.Lines();
  k.Set("WAN.Interface", n.wanInterface());
  k.Set("WAN.Interfaces", JoinStrings(n.wanInterfaces(), ","));
  k.Set("WAN.SplitAccess", Bit(n.splitAccess));
  for (int i = 0; i < n.ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = n.GetIfaceA(i);
    k.Set("Interface." + x->ifname() + ".GW", x->gateway());
    k.Set("Interface." + x->ifname() + ".Comment", x->comment);
  }
  k.Set("Firewall.mode", FirewallModeText(file_S39iptables->mode()));
  k.Set("Firewall.NAT", Bit(enableNAT));
  k.Set("Firewall.ManagementInterface", DelimitedListText(n.sshInterface(), ','));
  for (const auto& [name, value] : n.sshManagerNetIP_NVPL()) k.Set("Firewall.ManagementInterface." + name + ".access", value);
  if (Fipsec->ipsec_enabled())
    for (int i = 0; i < Fipsec->IPsecList.Count(); ++i)
      if (const TLinuxConf_IPsecSS_Item* t = Fipsec->IPsecList.GetItems(i); t->ipsec_enabled)
        k.Set("IPSec." + std::to_string(i) + ".AddRoutesForSelf", Bit(t->addRouteToSelf));
  k.Set("Firewall.WAN.BlockLocal", Bit(n.blockWANLeak));
  k.Set("Firewall.Logging", Bit(n.FWLogging));
  k.Set("snmp.enabled", Fsnmp->enabled ? "-1" : "0");
  if (Fsnmp->enabled) {
    k.Set("snmp.AgentInterface", Fsnmp->AgentInterface);
    k.Set("snmp.ManagerNetblocks", Fsnmp->ManagerNetblocksSt());
  }
  k.Set("ntp.server", Fntp->server_enabled ? "True" : "False");
  k.Set("logconf.appenders", FconfiguredAppenders);
  file_zxt_info_txt->Setcontent(LinesToText(info));
  const bool updated = file_zxt_conf_txt->updated();
  file_zxt_conf_txt->Setdata(k.Lines());
  file_zxt_conf_txt->Setupdated(updated);
}

void TLinuxConf::fromZXTConfFile() {
  const TLinuxConfFile* f = file_zxt_conf_txt;
  const TKeyValues v(f->data());
  TLinuxConf_Network1& n = *Fnetwork1;
  // A value the network model refuses is left out; the rest of the text still counts.
  const auto attempt = [&](const std::string& key, const std::string& value, const auto& set) {
    try {
      set();
      return true;
    } catch (const ENetworkValueError& e) {
      problem(f, key + " " + ShownValue(value) + ": " + e.what() + "; it is left out");
      return false;
    }
  };
  // A name of a port the product lacks (a copy from a larger product, a hand edit) would
  // put SSH or the WAN on no port at all.
  const auto lacksPort = [&](const std::string& key, const std::string& name) {
    const std::string port = missingPort(name);
    if (port.empty()) return false;
    problem(f, key + " " + ShownValue(name) + ": the product has no port " + port + "; it is left out");
    return true;
  };

  if (!TryStrToInt(Trim(v.Value("utf8")), useUTF8)) useUTF8 = 0;
  saved_enc_ansi_name = v.Value("enc.ansi");
  saved_enc_default_name = v.Value("enc.default");

  n.SetwanInterface("");
  TStrings wans;
  for (const std::string& w : SplitDelimitedList(v.Value("WAN.Interfaces"), ',', true)) {
    if (w.empty() || lacksPort("WAN.Interfaces", w)) continue;
    TStrings tried = wans;
    tried.push_back(w);
    if (attempt("WAN.Interfaces", w, [&] { n.SetwanInterfaces(tried); })) wans = std::move(tried);
  }
  n.SetwanInterfaces(wans);
  const std::string wan = v.Value("WAN.Interface");
  if (!lacksPort("WAN.Interface", Trim(wan))) attempt("WAN.Interface", wan, [&] { n.SetwanInterface(wan); });
  if (n.wanInterfaces().empty()) {
    TStrings def{"ppp0"};
    if (v.Value("SetupDevice") == "VU6e") def.push_back("eth0");
    n.SetwanInterfaces(def);
  }
  n.splitAccess = SwitchOn(v.Value("WAN.SplitAccess"));

  for (int i = 0; i < n.ifCount(); ++i) {
    TLinuxConf_Network_ethX* x = n.GetIfaceA(i);
    const std::string gwKey = "Interface." + x->ifname() + ".GW";
    const std::string gw = v.Value(gwKey);
    if (!attempt(gwKey, gw, [&] { x->Setgateway(gw); })) x->Setgateway("");
    x->comment = v.Value("Interface." + x->ifname() + ".Comment");
  }

  const std::string mode = LowerCase(v.Value("Firewall.mode"));
  TLinuxConfFileMode m = lcm_FullAutomaticOFF;
  if (mode.starts_with("auto"))
    m = lcm_FullAutomatic;
  else if (mode.starts_with("manual"))
    m = lcm_Manual;
  file_S39iptables->Setmode(m);
  enableNAT = SwitchOn(v.Value("Firewall.NAT"));

  TStrings ssh;
  for (const std::string& s : SplitDelimitedList(v.Value("Firewall.ManagementInterface"), ',')) {
    if (s.empty() || lacksPort("Firewall.ManagementInterface", s)) continue;
    TStrings tried = ssh;
    tried.push_back(s);
    if (attempt("Firewall.ManagementInterface", s, [&] { n.SetsshInterface(tried); })) ssh = std::move(tried);
  }
  if (ssh.empty()) ssh.push_back("eth0");
  n.SetsshInterface(ssh);
  TNameValueStrings access;
  n.SetsshManagerNetIP_NVPL(access);
  for (const std::string& s : ssh) {
    const std::string key = "Firewall.ManagementInterface." + s + ".access";
    const std::string value = v.Value(key);
    if (value.empty()) continue;
    TNameValueStrings tried = access;
    tried.SetValues(s, value);
    if (attempt(key, value, [&] { n.SetsshManagerNetIP_NVPL(tried); })) access = std::move(tried);
  }

  Fipsec->readZXTconf(&f->data());
  n.blockWANLeak = SwitchOn(v.Value("Firewall.WAN.BlockLocal"));
  n.FWLogging = SwitchOn(v.Value("Firewall.Logging"));

  // Only what this text holds of the SNMP agent is reset: the community lines' sources
  // and views read from snmpd.conf stay. A text without the switch (written by hand, or
  // before the switch joined it) leaves the agent as its own files start it, so that
  // reading such a configuration does not turn a running agent off.
  TLinuxConf_SNMP& snmp = *Fsnmp;
  if (v.Has("snmp.enabled")) {
    snmp.AgentInterface.clear();
    snmp.ManagerNetblocks.clear();
    bool on = false;
    snmp.enabled = ReadBool(v.Value("snmp.enabled"), on) && on;
  }
  if (snmp.enabled && v.Has("snmp.enabled")) {
    // Both reach the firewall script: an interface name ("any" for all) and IPv4
    // addresses or networks only.
    const std::string agent = Trim(v.Value("snmp.AgentInterface"));
    if (agent.empty() || agent == "any" || (!lacksPort("snmp.AgentInterface", agent) && attempt("snmp.AgentInterface", agent, [&] { CheckIfName(agent, "SNMP agent interface"); })))
      snmp.AgentInterface = agent;
    for (const std::string& b : SplitDelimitedList(v.Value("snmp.ManagerNetblocks"), ',')) {
      if (b.empty()) continue;
      if (IsValidIPv4Text(b, kIPv4Plain | kIPv4WithPrefix | kIPv4NetworkPrefix))
        snmp.ManagerNetblocks.push_back(b);
      else
        problem(f, "snmp.ManagerNetblocks " + ShownValue(b) + " is no IPv4 address or network; it is left out");
    }
  }

  Fntp->server_enabled_old = !v.Has("ntp.server");
  bool server = false;
  if (ReadBool(v.Value("ntp.server"), server)) Fntp->server_enabled = server;

  FconfiguredAppenders = v.Value("logconf.appenders");
}

std::string TLinuxConf::missingPort(std::string_view ifname) const {
  if (!product()) return {};
  const std::string port = getParentIF(ifname);
  std::int32_t i = 0;
  if (!port.starts_with("eth") || !TryStrToInt(port.substr(3), i) || i < 0) return {};
  return i >= Fnetwork1->eth().Count() ? port : std::string();
}

TLogConfXML* TLinuxConf::FromLogConf() {
  FlogConfXML.reset();
  auto x = std::make_unique<TLogConfXML>(false, false);
  try {
    x->Setxml(file_log_conf_xml->content());
  } catch (const ELogConfXMLError& e) {
    throw ELogConfXMLError(file_log_conf_xml->LinuxPath() + ": " + e.what());
  }
  x->Setappenders(FconfiguredAppenders);
  FlogConfXML = std::move(x);
  return FlogConfXML.get();
}

void TLinuxConf::ToLogConf() {
  if (!FlogConfXML) return;
  FconfiguredAppenders = FlogConfXML->appenders();
  file_log_conf_xml->Setcontent(FlogConfXML->xmlfs());
  genFileZXT();
}

}  // namespace gw
