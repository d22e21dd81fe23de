#include "setup_LinuxConf_Net.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <unordered_map>

#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_NTP.h"
#include "setup_general.h"
#include "setup_productConfSettings.h"

namespace fs = std::filesystem;

namespace gw {

namespace {

std::string Str(std::int32_t v) { return std::to_string(v); }

std::string Quoted(std::string_view v) { return "\"" + std::string(v) + "\""; }

bool IsValidNameServer(std::string_view text) {
  if (IsValidIPv4Address(text)) return true;
  std::string addr(text);
  if (const std::size_t p = addr.find('%'); p != std::string::npos) {
    if (!IsValidIfName(addr.substr(p + 1))) return false;
    addr.resize(p);
  }
  in6_addr a6{};
  return addr.find(':') != std::string::npos && inet_pton(AF_INET6, addr.c_str(), &a6) == 1;
}

// The network of an address/prefix text; false for a text without an address.
bool NetworkOfText(std::string_view ipm, TIPv4_Network& net) {
  if (ipm.empty() || ipm.front() == '/') return false;
  try {
    net.SetFromText(ipm);
  } catch (const EIPv4Error&) {
    return false;
  }
  return true;
}

// Lines compared without regard to letter case; the first of equal lines stays.
void AddUniqueLine(TStrings& lines, const std::string& line) {
  if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return SameText(l, line); }))
    lines.push_back(line);
}

// The lines without repeats (letter case aside), the first of each kept: one pass, for
// hosts files of many thousand lines.
TStrings UniqueLines(const TStrings& lines) {
  TStrings unique;
  std::unordered_set<std::string> seen;
  for (const std::string& l : lines)
    if (seen.insert(LowerCase(l)).second) unique.push_back(l);
  return unique;
}

void RemoveLine(TStrings& lines, std::string_view line) {
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return SameText(l, line); });
  if (it != lines.end()) lines.erase(it);
}

// Where dnsmasq ends a line: a "#" at its start or after a blank or tab, outside double
// quotes, begins a comment.
std::size_t DnsmasqCommentStart(std::string_view line) {
  bool quoted = false, white = true;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Within quotes \" and \\ are escapes.
    if (quoted && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '#' && white) return i;
    white = c == ' ' || c == '\t';
  }
  return line.size();
}

// A value as dnsmasq takes it: double quotes dropped, and within them the escapes \",
// \\, \t, \n, \r, \b and \e resolved. A quote left open (dnsmasq refuses the file) gives
// the text as written.
std::string DnsmasqUnquoted(std::string_view text) {
  std::string r;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"') {
      r += text[i];
      continue;
    }
    for (++i; i < text.size() && text[i] != '"'; ++i) {
      char c = text[i];
      if (c == '\\' && i + 1 < text.size() && std::string_view("\"tnebr\\").find(text[i + 1]) != std::string_view::npos) {
        const char e = text[++i];
        c = e == 't' ? '\t' : e == 'n' ? '\n' : e == 'b' ? '\b' : e == 'r' ? '\r' : e == 'e' ? '\033' : e;
      }
      r += c;
    }
    if (i >= text.size()) return std::string(text);
  }
  return r;
}

// The index of the last line of a dns.conf key, as dnsmasq reads it (blanks around the
// key and the "=", a trailing comment, quotes), and its value; -1 for none. dnsmasq takes
// the last of a key that holds one value.
int DnsmasqKeyLine(const TStrings& lines, std::string_view key, std::string* value = nullptr) {
  int found = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l(lines[i]);
    const std::string_view t = l.substr(0, DnsmasqCommentStart(l));
    const std::size_t p = t.find('=');
    if (p == std::string_view::npos || Trim(t.substr(0, p)) != key) continue;
    found = static_cast<int>(i);
    if (value) *value = DnsmasqUnquoted(Trim(t.substr(p + 1)));
  }
  return found;
}

std::string DnsmasqValue(const TStrings& lines, std::string_view key) {
  std::string v;
  DnsmasqKeyLine(lines, key, &v);
  return v;
}

// Sets the line dnsmasq takes for a key, keeping its comment; an empty value takes every
// line of the key away (an earlier one would count again).
void SetDnsmasqValue(TStrings& lines, const std::string& key, const std::string& value) {
  const int i = DnsmasqKeyLine(lines, key);
  if (value.empty()) {
    std::erase_if(lines, [&](const std::string& l) { return DnsmasqKeyLine({l}, key) == 0; });
    return;
  }
  if (i < 0) {
    lines.push_back(key + "=" + value);
    return;
  }
  std::string& line = lines[static_cast<std::size_t>(i)];
  const std::size_t c = DnsmasqCommentStart(line);
  line = key + "=" + value + (c < line.size() ? " " + line.substr(c) : std::string());
}

// A "dhcp-range" line as dnsmasq reads it (blanks and tabs around the key and the "="
// allowed) in the form "dhcp-range=VALUE"; empty for any other line.
std::string DhcpRangeLine(std::string_view line) {
  const std::string_view t = line.substr(0, DnsmasqCommentStart(line));
  const std::size_t p = t.find('=');
  if (p == std::string_view::npos || Trim(t.substr(0, p)) != "dhcp-range") return {};
  return "dhcp-range=" + Trim(t.substr(p + 1));
}

// A host name the device takes: "hostname -F" refuses more than 64 bytes.
constexpr std::size_t kMaxHostName = 64;

// Why "hostname -F" refuses a name; empty when it takes it. Labels of letters, digits and
// "-", none empty or beginning or ending with "-"; a single label may have all 64 bytes.
std::string HostNameRefusal(std::string_view name) {
  if (name.size() > kMaxHostName) return "is longer than 64 bytes";
  for (const std::string& label : SplitString(name, ".")) {
    if (label.empty()) return "has an empty label";
    if (label.front() == '-' || label.back() == '-') return "has a label beginning or ending with \"-\"";
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return "holds a character other than letters, digits, \"-\" and \".\"";
  }
  return {};
}

bool IsDeviceHostName(std::string_view name) { return HostNameRefusal(name).empty(); }

// The name "hostname -F" takes from a host name file: the first line that is neither
// blank nor begins with "#", trimmed.
std::string HostNameOfFile(const TStrings& lines) {
  for (const std::string& l : lines)
    if (!l.empty() && l[0] != '#' && !Trim(l).empty()) return Trim(l);
  return {};
}

// The address of a line glibc's resolver reads as a name server: "nameserver" at the very
// start, a blank or tab, then the address up to a blank, tab, ";" or "#". False for any
// other line.
bool ResolverNameServer(std::string_view line, std::string& address) {
  constexpr std::string_view kKey = "nameserver";
  if (!line.starts_with(kKey) || line.size() == kKey.size() || (line[kKey.size()] != ' ' && line[kKey.size()] != '\t'))
    return false;
  std::string_view rest = line.substr(kKey.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
  address = std::string(rest.substr(0, rest.find_first_of(";# \t\r\n")));
  return true;
}

void CheckListedIfName(std::string_view text, std::string_view what) {
  if (!IsValidListedIfName(text))
    throw ENetworkValueError(std::string(what) + " \"" + std::string(text) + "\" is not a valid interface name");
}

void CheckNameValueList(const TNameValueStrings& list, const char* nameWhat, bool nameIsIf, const char* valueWhat) {
  for (const auto& [name, value] : list) {
    if (nameIsIf)
      CheckListedIfName(name, nameWhat);
    else
      CheckIPv4AddressOrNetwork(name, nameWhat);
    for (const std::string& v : SplitCommaList(value)) CheckIPv4AddressOrNetwork(v, valueWhat);
  }
}

}  // namespace

// ---- creation ----

TLinuxConf_Network1::TLinuxConf_Network1(TLinuxConf* parent)
    : Fparent(parent), Ffile_network_eth(std::make_unique<TLinuxConfFileList>(parent->LinuxConfFileList())) {
  TLinuxConfFileList* list = parent->LinuxConfFileList();
  TLinuxConfDocument* doc = parent->ZXTData();
  file_dns_conf = list->AddLinuxConfFile("etc\\dns.conf", "DNSCONF", doc);
  file_hostname = list->AddLinuxConfFile("etc\\hostname", "HOSTNAME", doc);
  file_resolv_conf = list->AddLinuxConfFile("etc\\resolv.conf", "RESOLVCONF", doc);
  file_hosts = list->AddLinuxConfFile("etc\\hosts", "HOSTS", doc);
  file_resolv_conf->addAlterPath("etc\\resolv.conf");
  file_resolv_conf->addAlterPath("etc\\ppp\\resolv.conf");
  LoadDefaults();
}

TLinuxConf_Network1::~TLinuxConf_Network1() {
  FEthList.ClearAndFree();
  FBrList.ClearAndFree();
  FVirtualList.ClearAndFree();
  FserialXList.ClearAndFree();
  Ffile_network_eth->ClearAndFree();
  // The files stand in the aggregate's list, which may have freed them already
  // (FreeConfFiles); only those still listed are freed here.
  const TLinuxConfFileList* list = Fparent->LinuxConfFileList();
  for (TLinuxConfFile* f : {file_dns_conf, file_hostname, file_resolv_conf, file_hosts})
    if (list && list->IndexOf(f) >= 0) delete f;
}

void TLinuxConf_Network1::LoadDefaults() {
  tableid = 1;
  FwanInterfaces.clear();
  splitAccess = false;
  FsshInterface = {"eth0"};
  FsshManagerNetIP_NVPL.Clear();
  Froutes.Clear();
  Fgateways.Clear();
  Fnat1to1.Clear();
  for (TLinuxConfFile* f : {file_dns_conf, file_hostname, file_resolv_conf, file_hosts}) f->LoadDefaults("");
  Ffile_network_eth->ClearAndFree();
  FEthList.ClearAndFree();
  FBrList.ClearAndFree();
  FVirtualList.ClearAndFree();
  FserialXList.ClearAndFree();
  const TProductConfSettings* p = Fparent->product();
  // Without a product there is no port count; every device has at least one port.
  const int ethCount = std::max(1, p ? p->ethCount() : 0);
  const int bridgeCount = p ? p->bridgeCount() : 0;
  for (int i = 0; i < ethCount; ++i) AddEth();
  for (int i = 0; i < bridgeCount; ++i) AddBr();
  Ffile_network_eth->makeDef();
}

TLinuxConf_Network_ethX* TLinuxConf_Network1::AddEth() {
  const int n = FEthList.Count();
  auto e = std::make_unique<TLinuxConf_Network_ethX>();
  e->enabled = true;
  e->Setid(n);
  e->Setifname("eth" + Str(n));
  TLinuxConfFile* script =
      n == 0 ? Ffile_network_eth->AddLinuxConfFile("etc\\init.d\\S40network", "S40NETWORK", Fparent->ZXTData())
             : Ffile_network_eth->AddLinuxConfFile("etc\\init.d\\network_eth" + Str(n), "NETWORKETHX",
                                                   Fparent->ZXTData());
  if (n != 0) script->defaults().SetValue("[XYZ]", Str(n));
  script->Setmode(lcm_SAutomatic);
  script->Setexecutable(true);
  return FEthList.Add(std::move(e));
}

TLinuxConf_Network_ethBrX* TLinuxConf_Network1::AddBr() {
  const int n = FBrList.Count();
  auto b = std::make_unique<TLinuxConf_Network_ethBrX>();
  b->enabled = false;
  b->Setid(n);
  b->Setifname("br" + Str(n));
  b->mask = 24;
  return FBrList.Add(std::move(b));
}

TLinuxConf_Network_VifX* TLinuxConf_Network1::AddVif() {
  const int n = FVirtualList.Count();
  auto v = std::make_unique<TLinuxConf_Network_VifX>();
  v->enabled = true;
  v->Setid(n);
  v->Setifname("virtual" + Str(n));
  v->mask = 30;
  return FVirtualList.Add(std::move(v));
}

TLinuxConf_SerialIF_data* TLinuxConf_Network1::AddSX() {
  auto s = std::make_unique<TLinuxConf_SerialIF_data>();
  s->Setid(FserialXList.Count());
  return FserialXList.Add(std::move(s));
}

// ---- checked settings ----

void TLinuxConf_Network1::Setnameservers(const TStrings& list) {
  for (const std::string& s : list)
    if (!s.empty() && !IsValidNameServer(s))
      throw ENetworkValueError("Name server " + Quoted(s) + " is not an IP address");
  Fnameservers = list;
}

void TLinuxConf_Network1::Setstatichosts(const TStrings& list) {
  for (const std::string& s : list)
    if (!IsSingleLineText(s)) throw ENetworkValueError("Hosts line " + Quoted(s) + " holds a line break");
  Fstatichosts = list;
}

void TLinuxConf_Network1::SetsshInterface(const TStrings& names) {
  for (const std::string& n : names) CheckListedIfName(n, "SSH interface");
  FsshInterface = names;
}

void TLinuxConf_Network1::SetsshManagerNetIP_NVPL(const TNameValueStrings& list) {
  CheckNameValueList(list, "SSH interface", true, "SSH manager address");
  FsshManagerNetIP_NVPL = list;
}

void TLinuxConf_Network1::Setgateways(const TNameValueStrings& list) {
  for (const auto& [name, value] : list) {
    CheckIfName(name, "Gateway interface");
    for (const std::string& v : SplitCommaList(value)) CheckIPv4Address(v, "Gateway");
  }
  Fgateways = list;
}

void TLinuxConf_Network1::Setroutes(const TNameValueStrings& list) {
  const TRouteNetworks nets = routeNetworks();
  for (const auto& [name, value] : list) {
    CheckIPv4Address(name, "Route gateway");
    if (!routeInterface(nets, name))
      throw ENetworkValueError("Route gateway " + Quoted(name) +
                               " lies in no network of an Ethernet port, bridge or virtual interface: no start script "
                               "could add the route");
    for (const std::string& v : SplitCommaList(value))
      if (!IsValidIPv4NetworkText(v))
        throw ENetworkValueError("Route destination " + Quoted(v) + " is not a network such as 10.0.0.0/8");
  }
  Froutes = list;
}

void TLinuxConf_Network1::Setnat1to1(const TNameValueStrings& list) {
  CheckNameValueList(list, "1:1 NAT address", false, "1:1 NAT outside address");
  Fnat1to1 = list;
}

void TLinuxConf_Network1::SetwanInterfaces(const TStrings& names) {
  for (const std::string& n : names)
    if (n != "-") CheckIfName(n, "WAN interface");
  // Sorted without regard to case; of names equal so, the first given stays.
  TStrings sorted = names;
  std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return SameText(a, b); }),
               sorted.end());
  FwanInterfaces = std::move(sorted);
}

void TLinuxConf_Network1::Sethostname(const std::string& name) {
  if (const std::string why = HostNameRefusal(name); !name.empty() && !why.empty())
    throw ENetworkValueError("Host name " + Quoted(name) + " " + why + "; the device would keep its old name");
  Fhostname = name;
}

void TLinuxConf_Network1::Setgwip(const std::string& value) {
  if (!value.empty() && !IsValidGatewayText(value))
    throw ENetworkValueError("Default gateway " + Quoted(value) + " is neither an IPv4 address nor an interface name");
  // A route "via 0.0.0.0" is none: the device would come up without its other routes.
  Fgwip = IsNoGatewayAddress(value) ? std::string() : value;
}

void TLinuxConf_Network1::Setdomain(const std::string& name) {
  if (!name.empty() && !IsValidDnsName(name)) throw ENetworkValueError("Domain " + Quoted(name) + " is not valid");
  Fdomain = name;
}

void TLinuxConf_Network1::Seteth0_dhcp_count(const std::string& count) {
  if (!count.empty() && !IsValidDecimalText(count))
    throw ENetworkValueError("DHCP lease limit " + Quoted(count) + " is not a number");
  Feth0_dhcp_count = count;
}

void TLinuxConf_Network1::problem(const TLinuxConfFile* file, const std::string& text) {
  Fproblems.push_back(FileWarning(file, text));
}

// ---- files ----

void TLinuxConf_Network1::fromData() {
  updateLists();
  std::vector<TScriptBlock> blocks;
  buildNetworkBlocks(blocks);
  file_hostname->Setcontent(Fhostname);
  toDnsFile();
  toHostFile();
  toResolvFile();
  writeNetworkBlocks(blocks);
  for (const auto& s : FserialXList) {
    // A link without a peer address is no default route, even while there is no gateway.
    s->SetdefRoute(!s->remote_ip().empty() && s->remote_ip() == Fgwip);
    s->fromData();
  }
}

void TLinuxConf_Network1::checkBeforeWrite() {
  updateLists();
  std::vector<TScriptBlock> blocks;
  buildNetworkBlocks(blocks);
}

void TLinuxConf_Network1::toData() {
  Fproblems.clear();
  const std::string host = HostNameOfFile(file_hostname->data());
  Fhostname.clear();
  if (host.empty() || IsDeviceHostName(host))
    Fhostname = host;
  else
    problem(file_hostname, "host name " + Quoted(host) + " is not valid; it is left empty");
  fromDnsFile();
  fromResolvFile();
  fromNetworkFiles();
  updateLists();
  fromHostFile();
  reportUnwrittenScriptLines();
  // A range of an interface the scripts do not set up is not written again.
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIfaceA(i);
    if (x && !GetIface(i))
      for (const std::string& r : x->eth_dhcprange)
        problem(file_dns_conf, Quoted(r) + " is for " + x->ifname() +
                                   ", which is disabled or a bridge member; it is dropped when the file is written");
  }
  for (const auto& s : FserialXList) {
    s->toData();
    Fproblems.insert(Fproblems.end(), s->problems().begin(), s->problems().end());
  }
  // A default gateway in no network of the interfaces (nor a link's peer): the kernel
  // refuses the start script's default route and the device is left without one.
  if (IsValidIPv4Address(Fgwip) && !routeInterface(routeNetworks(), Fgwip) &&
      std::none_of(FserialXList.begin(), FserialXList.end(), [this](const auto& s) { return s->remote_ip() == Fgwip; }))
    if (const TLinuxConf_Network_ethX* x = gatewayInterface())
      problem(nullptr, "interface " + x->ifname() + ": gateway " + Quoted(Fgwip) +
                           " lies in none of its networks; the kernel refuses the default route through it");
}

void TLinuxConf_Network1::addToLists(const TLinuxConf_Network_ethX& x) {
  auto put = [&](const std::string& name, const TLinuxConf_IpAndMask& e) {
    interfaceIPMaskHash.SetValues(name, e.ipAndMask());
    interfaceHash.SetValues(name, e.ipAddr);
  };
  put(x.ifname(), x);
  for (int i = 0; i < x.aip()->Count(); ++i) put(x.aip()->ifname(i), *x.aip()->Items(i));
  for (int i = 0; i < x.vlan()->Count(); ++i) {
    const std::string name = x.vlan()->ifname(i);
    put(name, *x.vlan()->Items(i));
    vlanInterfaceHash.SetValues(name, x.vlan()->Items(i)->ipAddr);
  }
}

void TLinuxConf_Network1::updateLists() {
  interfaceHash.Clear();
  vlanInterfaceHash.Clear();
  interfaceIPMaskHash.Clear();
  for (const auto& e : FEthList)
    if (!isBridged(e->ifname())) addToLists(*e);
  for (const auto& b : FBrList)
    if (b->enabled) addToLists(*b);
  for (const auto& v : FVirtualList)
    if (!isBridged(v->ifname())) addToLists(*v);
}

void TLinuxConf_Network1::toDnsFile() {
  TStrings lines = file_dns_conf->data();
  SetKeyLineValue(lines, "resolv-file", Fnameservers.empty() ? "/etc/ppp/resolv.conf" : "/etc/resolv.conf");
  SetDnsmasqValue(lines, "domain", Fdomain.empty() ? Fdomain : Fdomain + FdomainRest);
  SetKeyLineValue(lines, "local", "/" + Fdomain + "/");
  SetKeyLineValue(lines, "rebind-domain-ok", "/" + Fdomain + "/");
  TStrings names{"lo"}, addresses{"127.0.0.1"};
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIface(i);
    // An address that is not a plain dotted one is never written.
    if (x && IsValidIPv4Address(x->ipAddr) && x->ipAddrI() != 0) {
      names.push_back(x->ifname());
      addresses.push_back(x->ipAddr);
    }
  }
  for (const auto& [name, address] : vlanInterfaceHash) {
    if (!IsValidIPv4Address(address)) continue;
    names.push_back(name);
    addresses.push_back(address);
  }
  SetKeyLineValue(lines, "interface", JoinCommaList(names));
  SetKeyLineValue(lines, "listen-address", JoinCommaList(addresses));
  SetDnsmasqValue(lines, "dhcp-lease-max", Feth0_dhcp_count);
  SetKeyLineValue(lines, "dhcp-leasefile", "/var/log/dhcp.leases");
  TStrings ranges;
  for (int i = 0; i < ifCount(); ++i)
    if (const TLinuxConf_Network_ethX* x = GetIface(i))
      for (const std::string& r : x->eth_dhcprange)
        // A line break would hand dnsmasq an option of its own (dhcp-script runs a
        // program), so only single range lines are written.
        if (IsSingleLineText(r) && r.starts_with("dhcp-range=")) ranges.push_back(r);
  // The interfaces' ranges go; a range in another form (the addresses first, a tag) is
  // the user's and stays where it is.
  std::erase_if(lines, [&](const std::string& l) {
    const std::string t = DhcpRangeLine(l);
    return !t.empty() && (rangeOwner(t) || std::find(ranges.begin(), ranges.end(), t) != ranges.end());
  });
  lines.insert(lines.end(), ranges.begin(), ranges.end());
  file_dns_conf->Setdata(lines);
}

TLinuxConf_Network_ethX* TLinuxConf_Network1::rangeOwner(const std::string& rangeLine) const {
  TDHCP_range r;
  r.fromLine(rangeLine);
  if (!r.enabled || r.ifIndex < 0) return nullptr;
  if (r.ifname().starts_with("eth") && r.ifIndex < FEthList.Count()) return FEthList.Items(r.ifIndex);
  if (r.ifname().starts_with("br") && r.ifIndex < FBrList.Count()) return FBrList.Items(r.ifIndex);
  return nullptr;
}

void TLinuxConf_Network1::fromDnsFile() {
  const TStrings& lines = file_dns_conf->data();
  // dnsmasq: "domain=NAME[,RANGE[,local]]"; the model holds the name and keeps the rest.
  const std::string value = DnsmasqValue(lines, "domain");
  const std::size_t comma = value.find(',');
  const std::string domain = Trim(value.substr(0, comma));
  Fdomain.clear();
  FdomainRest.clear();
  if (domain.empty() || IsValidDnsName(domain)) {
    Fdomain = domain;
    if (comma != std::string::npos) FdomainRest = value.substr(comma);
  } else {
    problem(file_dns_conf, "domain " + Quoted(value) + " is not valid; it is left empty");
  }
  const std::string count = DnsmasqValue(lines, "dhcp-lease-max");
  Feth0_dhcp_count.clear();
  if (count.empty() || IsValidDecimalText(count))
    Feth0_dhcp_count = count;
  else
    problem(file_dns_conf, "dhcp-lease-max " + Quoted(count) + " is not a number; it is left empty");
  for (const auto& e : FEthList) e->eth_dhcprange.clear();
  for (const auto& b : FBrList) b->eth_dhcprange.clear();
  for (const std::string& line : lines) {
    const std::string t = DhcpRangeLine(line);
    if (t.empty()) continue;
    if (TLinuxConf_Network_ethX* x = rangeOwner(t)) x->eth_dhcprange.push_back(t);
  }
}

void TLinuxConf_Network1::toResolvFile() {
  const TStrings& old = file_resolv_conf->data();
  // The name server lines as glibc reads them are the model's: its lines take their
  // places in order (more follow the last, fewer leave the rest out), and a line for an
  // address still listed keeps its text (and so its comment). Every other line stays.
  // Address -> its old lines in order, each taken once: one pass, for long files.
  std::unordered_map<std::string, std::deque<std::string>> oldServers;
  std::string address;
  std::size_t slots = 0;
  for (const std::string& l : old)
    if (ResolverNameServer(l, address)) {
      oldServers[address].push_back(l);
      ++slots;
    }
  TStrings servers;
  for (const std::string& s : Fnameservers) {
    if (s.empty()) continue;
    auto it = oldServers.find(s);
    if (it != oldServers.end() && !it->second.empty()) {
      servers.push_back(std::move(it->second.front()));
      it->second.pop_front();
    } else {
      servers.push_back("nameserver " + s);
    }
  }
  TStrings lines;
  std::size_t next = 0, seen = 0;
  for (const std::string& l : old) {
    if (!ResolverNameServer(l, address)) {
      lines.push_back(l);
      continue;
    }
    ++seen;
    if (next < servers.size()) lines.push_back(servers[next++]);
    if (seen == slots)
      while (next < servers.size()) lines.push_back(servers[next++]);
  }
  while (next < servers.size()) lines.push_back(servers[next++]);
  file_resolv_conf->Setdata(lines);
}

void TLinuxConf_Network1::fromResolvFile() {
  Fnameservers.clear();
  std::string address;
  for (const std::string& line : file_resolv_conf->data()) {
    if (!ResolverNameServer(line, address)) {
      // dnsmasq skips blanks before the keyword, glibc does not: the two would disagree.
      if (line != TrimLeft(line) && ResolverNameServer(TrimLeft(line), address))
        problem(file_resolv_conf, Quoted(line) + " is read by dnsmasq but not by the C library; it is kept as it is");
      continue;
    }
    if (IsValidNameServer(address))
      Fnameservers.push_back(address);
    else
      problem(file_resolv_conf, "name server " + Quoted(address) + " is not an IP address; it is dropped");
  }
}

void TLinuxConf_Network1::removeGeneratedHosts(TStrings& hosts) const {
  // A tab separates the words of a hosts line as a blank does ("127.0.0.1<TAB>localhost"
  // is the usual form): such a line is one of the generated ones too.
  for (std::string& h : hosts) std::replace(h.begin(), h.end(), '\t', ' ');
  CollapseBlanksInLines(hosts);
  hosts = UniqueLines(hosts);
  for (int i = 0; i < ifCount(); ++i)
    if (const TLinuxConf_Network_ethX* x = GetIface(i)) RemoveLine(hosts, x->ipAddr + " " + Fhostname);
  RemoveLine(hosts, "127.127.1.0 ntp_local_server");
  RemoveLine(hosts, "127.0.0.1 localhost");
  for (const auto& [name, address] : vlanInterfaceHash) RemoveLine(hosts, address + " " + Fhostname);
}

void TLinuxConf_Network1::addGeneratedHosts(TStrings& hosts) const {
  AddUniqueLine(hosts, "127.0.0.1 localhost");
  if (ntpServerEnabled()) AddUniqueLine(hosts, "127.127.1.0 ntp_local_server");
  if (Fhostname.empty()) return;
  for (int i = 0; i < ifCount(); ++i) {
    const TLinuxConf_Network_ethX* x = GetIface(i);
    if (x && IsValidIPv4Address(x->ipAddr) && x->ipAddrI() != 0) AddUniqueLine(hosts, x->ipAddr + " " + Fhostname);
  }
  for (const auto& [name, address] : vlanInterfaceHash)
    if (IsValidIPv4Address(address)) AddUniqueLine(hosts, address + " " + Fhostname);
}

void TLinuxConf_Network1::toHostFile() {
  TStrings hosts = UniqueLines(Fstatichosts);
  removeGeneratedHosts(hosts);
  addGeneratedHosts(hosts);
  Fstatichosts = hosts;
  file_hosts->Setdata(Fstatichosts);
}

void TLinuxConf_Network1::fromHostFile() {
  TStrings hosts = UniqueLines(file_hosts->data());
  removeGeneratedHosts(hosts);
  Fstatichosts = hosts;
}

// ---- serial files in a tree ----

void TLinuxConf_Network1::loadSerialFiles(const std::string& folder) {
  FserialXList.ClearAndFree();
  for (int n = 0; n <= 150; ++n) {
    const std::string rel = "etc/ppp/serial" + Str(n) + ".conf";
    std::error_code ec;
    if (!fs::is_regular_file(folder + rel, ec)) continue;
    auto s = std::make_unique<TLinuxConf_SerialIF_data>();
    s->Setid(n);
    if (!s->Getconf()->LoadAsLinuxFileD(folder)) continue;
    s->SetstoredPath(s->Getconf()->LinuxPath());
    s->toData();
    FserialXList.Add(std::move(s));
  }
}

void TLinuxConf_Network1::saveSerialFiles(const std::string& folder) {
  TStrings paths;
  for (const auto& s : FserialXList) paths.push_back(s->Getconf()->LinuxPath());
  auto uses = [&](const std::string& p) { return std::count(paths.begin(), paths.end(), p); };
  for (const auto& s : FserialXList) {
    const std::string now = s->Getconf()->LinuxPath();
    s->Getconf()->SaveAsLinuxFileD(folder);
    const std::string old = s->storedPath();
    // The copy under the old number goes, unless another interface writes that file now
    // or this one shares its new file with another (then both copies are kept).
    if (!old.empty() && old != now && uses(old) == 0 && uses(now) == 1) {
      // Never through a link out of the tree.
      std::error_code ec;
      fs::remove(TreeFileName(folder, old), ec);
    }
    s->SetstoredPath(now);
  }
}

// ---- queries ----

int TLinuxConf_Network1::ifCount() const { return FEthList.Count() + FBrList.Count() + FVirtualList.Count(); }

TLinuxConf_Network_ethX* TLinuxConf_Network1::GetIfaceA(int i) const {
  if (i < 0) return nullptr;
  if (i < FEthList.Count()) return FEthList.Items(i);
  i -= FEthList.Count();
  if (i < FBrList.Count()) return FBrList.Items(i);
  i -= FBrList.Count();
  if (i < FVirtualList.Count()) return FVirtualList.Items(i);
  return nullptr;
}

TLinuxConf_Network_ethX* TLinuxConf_Network1::GetIface(int i) const {
  TLinuxConf_Network_ethX* x = GetIfaceA(i);
  if (!x) return nullptr;
  if (x->isBridge()) return static_cast<TLinuxConf_Network_ethBrX*>(x)->bridgeOK() && !isBridged(x->ifname()) ? x
                                                                                                          : nullptr;
  if (!x->enabled || isBridged(x->ifname())) return nullptr;
  return x;
}

TLinuxConf_Network_ethX* TLinuxConf_Network1::GetIfaceAN(std::string_view name) const {
  for (const auto& e : FEthList)
    if (e->ifname() == name) return e.get();
  for (const auto& b : FBrList)
    if (b->ifname() == name) return b.get();
  for (const auto& v : FVirtualList)
    if (v->ifname() == name) return v.get();
  return nullptr;
}

TLinuxConf_Network_ethX* TLinuxConf_Network1::GetIfaceValid(int i) const {
  for (int k = 0; k < ifCount(); ++k) {
    TLinuxConf_Network_ethX* x = GetIface(k);
    if (x && i-- == 0) return x;
  }
  return nullptr;
}

TLinuxConf_IpAndMask* TLinuxConf_Network1::GetIPM(std::string_view name) const {
  for (int i = 0; i < ifCount(); ++i) {
    TLinuxConf_Network_ethX* x = GetIfaceA(i);
    if (x->ifname() == name) return x;
    if (!name.starts_with(x->ifname())) continue;
    for (int k = 0; k < x->aip()->Count(); ++k)
      if (x->aip()->ifname(k) == name) return x->aip()->Items(k);
    for (int k = 0; k < x->vlan()->Count(); ++k)
      if (x->vlan()->ifname(k) == name) return x->vlan()->Items(k);
  }
  return nullptr;
}

void TLinuxConf_Network1::getIfnameListA(TStrings& list) const {
  for (const auto& p : interfaceHash) list.push_back(p.first);
}

void TLinuxConf_Network1::vlanInterfaceListA(TStrings& list) const {
  for (const auto& p : vlanInterfaceHash) list.push_back(p.first);
}

void TLinuxConf_Network1::vlanIPListA(TStrings& list) const {
  for (const auto& p : vlanInterfaceHash) list.push_back(p.second);
}

std::string TLinuxConf_Network1::getEthIPAndMask(std::string_view name) const {
  return interfaceIPMaskHash.Values(name);
}

std::string TLinuxConf_Network1::getEthNetwork(std::string_view name) const {
  TIPv4_Network net;
  if (interfaceIPMaskHash.IndexOfName(name) >= 0) {
    // An interface without an address has no network (not 0.0.0.0/0).
    return NetworkOfText(interfaceIPMaskHash.Values(name), net) ? net.Fs_NetworkAndMask : std::string();
  }
  if (IsValidIPv4Text(name, kIPv4WithPrefix | kIPv4NetworkPrefix) && NetworkOfText(name, net))
    return net.Fs_NetworkAndMask;
  return {};
}

std::string TLinuxConf_Network1::getIPPArentIF(std::string_view address) const {
  for (const auto& [name, ipm] : interfaceIPMaskHash) {
    TIPv4_Network net;
    if (NetworkOfText(ipm, net) && net.ipInSubnet(address)) return name;
  }
  return {};
}

std::string TLinuxConf_Network1::getNetworkIfname(std::string_view network) const {
  for (const auto& [name, ipm] : interfaceIPMaskHash) {
    TIPv4_Network net;
    if (NetworkOfText(ipm, net) && net.Fs_NetworkAndMask == network) return name;
  }
  return std::string(network);
}

bool TLinuxConf_Network1::isBridged(std::string_view name) const {
  return std::any_of(FBrList.begin(), FBrList.end(),
                     [&](const auto& b) { return b->bridgeOK() && b->HasInterface(name); });
}

bool TLinuxConf_Network1::isBridged() const {
  return std::any_of(FEthList.begin(), FEthList.end(), [&](const auto& e) { return isBridged(e->ifname()); });
}

TLinuxConf_Network_ethBrX* TLinuxConf_Network1::isInBridge(const TLinuxConf_Network_ethX* iface) const {
  if (!iface) return nullptr;
  for (const auto& b : FBrList)
    if (b->bridgeOK() && b->HasInterface(iface->ifname())) return b.get();
  return nullptr;
}

bool TLinuxConf_Network1::isWan(std::string_view name) const {
  return std::any_of(FwanInterfaces.begin(), FwanInterfaces.end(), [&](const std::string& w) { return SameText(w, name); });
}

std::string TLinuxConf_Network1::wanInterfaceName() const {
  if (FwanInterfaces.empty()) return {};
  return isWan(FwanInterface) ? FwanInterface : FwanInterfaces.front();
}

std::string TLinuxConf_Network1::wanInterface() {
  FwanInterface = wanInterfaceName();
  return FwanInterface;
}

void TLinuxConf_Network1::SetwanInterface(const std::string& name) {
  const std::string t = Trim(name);
  if (!t.empty() && t != "-") CheckIfName(t, "WAN interface");
  auto it = std::find_if(FwanInterfaces.begin(), FwanInterfaces.end(),
                         [&](const std::string& w) { return SameText(w, FwanInterface); });
  if (it != FwanInterfaces.end()) FwanInterfaces.erase(it);
  if (!t.empty() && !isWan(t)) {
    TStrings names = FwanInterfaces;
    names.push_back(t);
    SetwanInterfaces(names);
  }
  FwanInterface = name;
}

bool TLinuxConf_Network1::WANInterfaceConfigured() {
  const std::string w = wanInterface();
  return !w.empty() && w != "-";
}

bool TLinuxConf_Network1::hasValidIP(std::string_view name, bool def) const {
  if (const TLinuxConf_Network_ethX* x = GetIfaceAN(name)) return !x->ipAddr.empty();
  return def;
}

// ---- what other models decide ----

// The IPsec model decides whether the scripts carry its routes and the racoon hooks; the
// L2TP model whether its tunnels run over IPsec.
bool TLinuxConf_Network1::ipsecEnabled() const { return Fparent->ipsec() && Fparent->ipsec()->ipsec_enabled(); }
bool TLinuxConf_Network1::ipsecRacoon() const { return Fparent->ipsec() && Fparent->ipsec()->racoon(); }
bool TLinuxConf_Network1::l2tpIpsecEnabled() const { return Fparent->l2tp() && Fparent->l2tp()->ipsec_enabled(); }
void TLinuxConf_Network1::ipsecRoutesFor(const std::string& ifname, TStrings& lines) const {
  if (Fparent->ipsec()) Fparent->ipsec()->RoutesFor(ifname, lines);
}
bool TLinuxConf_Network1::ntpServerEnabled() const { return Fparent->ntp() && Fparent->ntp()->server_enabled; }

}  // namespace gw
