// The device main configuration text (ZXT\zxt.conf.txt) and the information text
// (ZXT\zxt.info.txt), and the logging glue that stores its appenders in the main text.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <unordered_set>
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

// Keys in the order they were first set; an empty value removes its key. Looked up
// through a hash of the lower-cased key: a configuration may carry thousands.
class TKeyList {
 public:
  void Set(const std::string& key, const std::string& value) {
    const std::string lower = LowerCase(key);
    auto it = FIndex.find(lower);
    if (value.empty()) {
      if (it != FIndex.end()) {
        FItems[it->second].reset();
        FIndex.erase(it);
      }
      return;
    }
    // One key per line: a line break in a value would start a key of its own.
    std::string v = value;
    for (char& c : v)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (it != FIndex.end()) {
      FItems[it->second]->second = std::move(v);
    } else {
      FIndex.emplace(lower, FItems.size());
      FItems.emplace_back(std::in_place, key, std::move(v));
    }
  }
  bool Has(const std::string& key) const { return FIndex.count(LowerCase(key)) != 0; }
  TStrings Lines() const {
    TStrings r;
    r.reserve(FIndex.size());
    for (const auto& item : FItems)
      if (item) r.push_back(item->first + "=" + item->second);
    return r;
  }

 private:
  std::vector<std::optional<std::pair<std::string, std::string>>> FItems;  // removed keys left empty
  std::unordered_map<std::string, std::size_t> FIndex;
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
// of the line after the first "=". Keys are taken as written, blanks included, as every
// reader of this text takes them. The lines no lookup takes are kept for a warning.
class TKeyValues {
 public:
  explicit TKeyValues(const TStrings& lines) {
    for (const std::string& l : lines) {
      if (Trim(l).empty()) continue;
      const auto eq = l.find('=');
      if (eq == std::string::npos) {
        FOdd.push_back(ShownValue(l) + " is no key=value line");
        continue;
      }
      const std::string key = l.substr(0, eq);
      if (key.empty() || Trim(key) != key) {
        FOdd.push_back(ShownValue(l) + " has no key or blanks around its key; it is not read");
        continue;
      }
      ++FPairs;
      const std::string lower = LowerCase(key);
      if (FMap.emplace(lower, l.substr(eq + 1)).second)
        FOrder.emplace_back(lower, key);
      else
        FOdd.push_back(ShownValue(l) + " repeats the key " + ShownValue(key) + "; only its first line is read");
    }
  }
  bool Has(const std::string& key) const { return FMap.count(Ask(key)) != 0; }
  std::string Value(const std::string& key) const {
    auto it = FMap.find(Ask(key));
    return it == FMap.end() ? std::string() : it->second;
  }
  // A key read elsewhere, or one only the information text's readers use.
  void Known(const std::string& key) const { Ask(key); }
  // No key=value line, or lines that are none: a missing, cut or binary text.
  bool Damaged() const { return FPairs == 0 || !FOdd.empty(); }
  const TStrings& OddLines() const { return FOdd; }
  // The keys no lookup asked for, as written, in their order.
  TStrings Unasked() const {
    TStrings r;
    for (const auto& [lower, key] : FOrder)
      if (!FAsked.count(lower)) r.push_back(key);
    return r;
  }
  // The value as read, of a key of the text.
  std::string Raw(const std::string& key) const {
    auto it = FMap.find(LowerCase(key));
    return it == FMap.end() ? std::string() : it->second;
  }

 private:
  std::string Ask(const std::string& key) const {
    std::string lower = LowerCase(key);
    FAsked.insert(lower);
    return lower;
  }
  std::unordered_map<std::string, std::string> FMap;
  std::vector<std::pair<std::string, std::string>> FOrder;  // lower-cased and as written
  mutable std::unordered_set<std::string> FAsked;
  TStrings FOdd;
  std::size_t FPairs = 0;
};

// "IPSec.<n>.AddRoutesForSelf", read by the IPsec model.
bool IsIPsecRouteKey(const std::string& key) {
  const std::string l = LowerCase(key);
  const std::string head = "ipsec.", tail = ".addroutesforself";
  if (l.size() <= head.size() + tail.size() || !l.starts_with(head) || !l.ends_with(tail)) return false;
  const std::string n = l.substr(head.size(), l.size() - head.size() - tail.size());
  return std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Firewall.mode": a value beginning with "auto", "off" or "manual"; anything else off.
TLinuxConfFileMode FirewallModeOf(const std::string& value) {
  const std::string mode = LowerCase(value);
  if (mode.starts_with("auto")) return lcm_FullAutomatic;
  if (mode.starts_with("manual")) return lcm_Manual;
  return lcm_FullAutomaticOFF;
}

// Lines past this many of one sort are counted, not shown.
constexpr std::size_t kShownLines = 10;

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
  for (const auto& [key, value] : FkeptZXTKeys)
    if (!k.Has(key)) k.Set(key, value);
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
    // Each name is checked alone; the list is set once (its setter sorts it).
    if (w.empty() || lacksPort("WAN.Interfaces", w)) continue;
    if (attempt("WAN.Interfaces", w, [&] { n.SetwanInterfaces(TStrings{w}); })) wans.push_back(w);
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

  TLinuxConfFileMode m = FirewallModeOf(v.Value("Firewall.mode"));
  // A text this program wrote always holds the mode after its head: without it the text
  // is missing, cut or no text, and the firewall must not go off unseen.
  if (!v.Has("Firewall.mode") && (v.Damaged() || v.Has("binVer"))) {
    TStrings def;
    LoadDefaultLines(f->ResName(), def);
    m = FirewallModeOf(TKeyValues(def).Value("Firewall.mode"));
    problem(f, std::string("holds no Firewall.mode (the text is missing, cut or no text); the firewall keeps the "
                           "product's default mode \"") + FirewallModeText(m) + "\"");
  }
  file_S39iptables->Setmode(m);
  enableNAT = SwitchOn(v.Value("Firewall.NAT"));

  TStrings ssh;
  for (const std::string& s : SplitDelimitedList(v.Value("Firewall.ManagementInterface"), ',')) {
    if (s.empty() || lacksPort("Firewall.ManagementInterface", s)) continue;
    if (attempt("Firewall.ManagementInterface", s, [&] { n.SetsshInterface(TStrings{s}); })) ssh.push_back(s);
  }
  if (ssh.empty()) ssh.push_back("eth0");
  n.SetsshInterface(ssh);
  TNameValueStrings access;
  n.SetsshManagerNetIP_NVPL(access);
  for (const std::string& s : ssh) {
    const std::string key = "Firewall.ManagementInterface." + s + ".access";
    const std::string value = v.Value(key);
    if (value.empty()) continue;
    TNameValueStrings one;
    one.SetValues(s, value);
    if (attempt(key, value, [&] { n.SetsshManagerNetIP_NVPL(one); })) access.SetValues(s, value);
  }
  n.SetsshManagerNetIP_NVPL(access);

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

  // What no step took is gone on the next write: named, so a hand edit is not lost unseen.
  for (const char* k : {"binVer", "exeName", "ZXT.FileVersion", "ZXT.FilePlatform", "time", "SetupDevice", "UserName",
                        "ComputerNetName", "snmp.AgentInterface", "snmp.ManagerNetblocks"})
    v.Known(k);
  const auto some = [&](const TStrings& lines, const auto& say) {
    for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i) say(lines[i]);
    if (lines.size() > kShownLines)
      problem(f, std::to_string(lines.size() - kShownLines) + " more such lines; they are not read");
  };
  some(v.OddLines(), [&](const std::string& l) { problem(f, "line " + l); });
  TStrings unknown = v.Unasked();
  std::erase_if(unknown, IsIPsecRouteKey);
  // Kept as written for the next write: what reads this text beside us may use them.
  FkeptZXTKeys.clear();
  for (const std::string& k : unknown) FkeptZXTKeys.emplace_back(k, v.Raw(k));
  some(unknown, [&](const std::string& k) {
    problem(f, "key " + ShownValue(k) +
                   " is no setting of this configuration (or names an interface or port it lacks); it is ignored "
                   "and kept as it stands");
  });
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
  // The model holds only appenders the file defines; the others stay selected (the file
  // may get them back) rather than vanish on the next write.
  FkeptAppenders.clear();
  const TStrings held = SplitDelimitedList(x->appenders(), ';');
  for (const std::string& a : SplitDelimitedList(FconfiguredAppenders, ';'))
    if (!a.empty() && std::find(held.begin(), held.end(), a) == held.end()) FkeptAppenders.push_back(a);
  FlogConfXML = std::move(x);
  return FlogConfXML.get();
}

void TLinuxConf::ToLogConf() {
  if (!FlogConfXML) return;
  TStrings names = SplitDelimitedList(FlogConfXML->appenders(), ';');
  for (const std::string& a : FkeptAppenders)
    if (std::find(names.begin(), names.end(), a) == names.end()) names.push_back(a);
  // In the model's order, so that taking and writing back unedited changes nothing.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  FconfiguredAppenders = DelimitedListText(names, ';');
  file_log_conf_xml->Setcontent(FlogConfXML->xmlfs());
  genFileZXT();
}

}  // namespace gw
