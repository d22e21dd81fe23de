#include "setup_LinuxConf_NetIf.h"

#include <algorithm>

#include "IPTypes.h"
#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_general.h"

namespace gw {

namespace {

std::string Str(std::int32_t v) { return std::to_string(v); }

// Words at runs of blanks and tabs; a double-quoted part stays one word with its quotes.
TStrings SplitCommandWords(std::string_view text) {
  TStrings words;
  std::string w;
  bool quoted = false, have = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      w += c;
      have = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (have) words.push_back(std::move(w));
      w.clear();
      have = false;
    } else {
      w += c;
      have = true;
    }
  }
  if (have) words.push_back(std::move(w));
  return words;
}

// The word as dash reads it with its quotes removed; false when dash would expand,
// glob or run anything in it, or a quote is left open.
bool DashLiteralWord(std::string_view raw, std::string& word) {
  word.clear();
  char quote = 0;
  for (char c : raw) {
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        word += c;
    } else if (quote == '"') {
      if (c == '"')
        quote = 0;
      else if (c == '$' || c == '`' || c == '\\')
        return false;
      else
        word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (std::string_view("$`\\*?[]~;&|<>(){}! \t#").find(c) != std::string_view::npos) {
      return false;
    } else {
      word += c;
    }
  }
  return quote == 0;
}

// "a.b.c.d/n" with a dotted address and a prefix of 1 to 32 digits' worth.
bool IsAddressAndPrefix(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view prefix = text.substr(slash + 1);
  if (prefix.empty() || prefix.size() > 2 ||
      !std::all_of(prefix.begin(), prefix.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const int m = std::stoi(std::string(prefix));
  return m >= 1 && m <= 32 && IsValidIPv4(text.substr(0, slash));
}

// The second part of a name split at the separator or at blanks, as an integer; -1 when
// there are fewer than two parts or the part is no number.
std::int32_t SecondPartNumber(std::string_view name, char separator) {
  TStrings parts;
  std::string cur;
  bool inBlanks = false;
  for (char c : name) {
    if (c == ' ') {
      if (!inBlanks && !cur.empty()) parts.push_back(cur);
      if (!inBlanks) cur.clear();
      inBlanks = true;
      continue;
    }
    inBlanks = false;
    if (c == separator) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() || (!name.empty() && name.back() == separator)) parts.push_back(cur);
  if (parts.size() < 2) return -1;
  return StrToIntDef(parts[1], -1);
}

bool NetworkOf(const TLinuxConf_IpAndMask& entry, TIPv4_Network& net) {
  if (!entry.ok()) return false;
  try {
    net.SetFromText(entry.ipAndMask());
  } catch (const EIPv4Error&) {
    return false;
  }
  return true;
}

}  // namespace

// ---- command pairs ----

std::string TIpCommandPairs::Values(std::string_view word) const {
  for (const auto& [n, v] : FItems)
    if (SameText(n, word)) return v;
  return {};
}

bool TIpCommandPairs::Has(std::string_view word) const {
  return std::any_of(FItems.begin(), FItems.end(), [&](const auto& p) { return SameText(p.first, word); });
}

std::string TIpCommandPairs::First() const {
  if (FItems.empty()) return {};
  return FItems.front().first + "=" + FItems.front().second;
}

void ParseIpCommandPairs(std::string_view line, TIpCommandPairs& pairs) {
  pairs.Clear();
  std::string text(line);
  if (text.starts_with("ip ")) text = Trim(text.substr(3));
  const TStrings words = SplitCommandWords(text);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) pairs.Add(words[i], words[i + 1]);
}

// ---- one address ----

std::string TLinuxConf_IpAndMask::ipAndMask() const { return ipAddr + "/" + Str(mask); }

void TLinuxConf_IpAndMask::SetipAndMask(std::string_view text) {
  const TStrings parts = SplitString(text, "/");
  if (parts.size() != 2) return;
  ipAddr = parts[0];
  std::int32_t m = 0;
  if (!TryStrToInt(parts[1], m)) m = 24;
  mask = static_cast<std::uint8_t>(m < 0 || m > 255 ? 255 : m);
}

std::uint32_t TLinuxConf_IpAndMask::ipAddrI() const { return StrToIPv4Def(ipAddr).Value; }

bool TLinuxConf_IpAndMask::ok() const { return mask >= 1 && mask <= 32 && IsValidIPv4(ipAddr) && Fid >= 0; }

// ---- VLAN list ----

std::string TLInuxConf_VLANList::idRefusal(std::int32_t id) const {
  if (id >= 0 && id <= 4094) return {};
  return "VLAN id " + Str(id) + " is not one the kernel takes (0 to 4094)";
}

std::string TLInuxConf_AIPList::idRefusal(std::int32_t id) const {
  if (id < 0) return "alias id " + Str(id) + " is negative; no script line gives it an address";
  // The kernel takes labels of at most 15 bytes.
  if (const std::string label = baseName + ":" + Str(id); label.size() > 15)
    return "alias label " + label + " is longer than the 15 bytes the kernel takes";
  return {};
}

TLinuxConf_IpAndMask* TLInuxConf_VLANList::Add(std::int32_t id, const std::string& address, std::uint8_t prefix) {
  if (const std::string why = idRefusal(id); !why.empty()) throw ENetworkValueError(why);
  TLinuxConf_IpAndMask* e = ItemById(id);
  if (!e) e = Add();
  e->Setid(id);
  e->ipAddr = address;
  e->mask = prefix;
  return e;
}

TLinuxConf_IpAndMask* TLInuxConf_VLANList::Add() { return Add(std::make_unique<TLinuxConf_IpAndMask>()); }

TLinuxConf_IpAndMask* TLInuxConf_VLANList::ItemById(std::int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItems(i)->id() == id) return GetItems(i);
  return nullptr;
}

void TLInuxConf_VLANList::ipr2All(TStrings& lines) const {
  for (int i = 0; i < Count(); ++i) ipr2(i, lines);
}

std::int32_t TLInuxConf_VLANList::idFromIfname(std::string_view name) const { return SecondPartNumber(name, '.'); }

std::string TLInuxConf_VLANList::ifname(int index) const { return baseName + "." + Str(GetItems(index)->id()); }

void TLInuxConf_VLANList::ipr2(int index, TStrings& lines) const {
  const TLinuxConf_IpAndMask* e = GetItems(index);
  if (!e->ok() || !idRefusal(e->id()).empty()) return;
  const std::string sub = ifname(index);
  lines.push_back("ip link add link " + baseName + " name " + sub + " txqueuelen 1000 type vlan id " + Str(e->id()));
  lines.push_back("ip address add dev " + sub + " local " + e->ipAndMask());
  lines.push_back("ip link set " + sub + " up");
}

void TLInuxConf_VLANList::ipr2Bridge(int index, TStrings& lines, const TLinuxConf_Network_ethBrX& bridge) const {
  const TLinuxConf_IpAndMask* e = GetItems(index);
  if (!e->ok() || !idRefusal(e->id()).empty()) return;
  const std::string sub = baseName + "." + Str(e->id());
  lines.push_back("brctl addbr " + sub);
  bridge.stp.GetStpA(lines, sub);
  lines.push_back("ip address add dev " + sub + " local " + e->ipAndMask());
  lines.push_back("ip link set " + sub + " promisc on");
  lines.push_back("ip link set " + sub + " up");
  for (const std::string& m : bridge.interfaces())
    lines.push_back("/sbin/ebtables -t broute -A BROUTING -i " + m + " -p 0x8100 --vlan-id " + Str(e->id()) +
                    " -j DROP");
}

void TLInuxConf_VLANList::ipr2BridgeMember(int index, TStrings& lines, const std::string& member) const {
  const TLinuxConf_IpAndMask* e = GetItems(index);
  if (!e->ok() || !idRefusal(e->id()).empty()) return;
  const std::string n = Str(e->id());
  const std::string sub = member + "." + n;
  lines.push_back("ip link add link " + member + " name " + sub + " txqueuelen 1000 type vlan id " + n);
  lines.push_back("ip link set " + sub + " up");
  lines.push_back("brctl addif " + baseName + "." + n + " " + sub);
}

TLinuxConf_IpAndMask* TLInuxConf_VLANList::ReuseOrAppend(std::int32_t id) {
  TLinuxConf_IpAndMask* e = id > 0 ? ItemById(id) : nullptr;
  if (!e) e = Add();
  e->Setid(id);
  return e;
}

TLinuxConf_IpAndMask* TLInuxConf_VLANList::addByIpr2(std::string_view line) {
  std::string copy(line);
  if (const std::size_t p = copy.find("link add"); p != std::string::npos) copy.replace(p, 8, "linkx add");
  TIpCommandPairs pairs;
  ParseIpCommandPairs(copy, pairs);
  const std::string first = pairs.First();
  if (first == "linkx=add") return ReuseOrAppend(StrToIntDef(pairs.Values("id"), -1));
  if (first == "address=add") {
    TLinuxConf_IpAndMask* e = ReuseOrAppend(idFromIfname(pairs.Values("dev")));
    e->SetipAndMask(pairs.Values("local"));
    return e;
  }
  return nullptr;
}

// ---- additional addresses ----

std::int32_t TLInuxConf_AIPList::idFromIfname(std::string_view name) const { return SecondPartNumber(name, ':'); }

std::string TLInuxConf_AIPList::ifname(int index) const { return baseName + ":" + Str(GetItems(index)->id()); }

void TLInuxConf_AIPList::ipr2(int index, TStrings& lines) const {
  const TLinuxConf_IpAndMask* e = GetItems(index);
  if (!e->ok() || !idRefusal(e->id()).empty()) return;
  lines.push_back("ip address add dev " + baseName + " local " + e->ipAndMask() + " label " + ifname(index));
}

TLinuxConf_IpAndMask* TLInuxConf_AIPList::addByIpr2(std::string_view line) {
  TIpCommandPairs pairs;
  ParseIpCommandPairs(line, pairs);
  TLinuxConf_IpAndMask* e = ReuseOrAppend(idFromIfname(pairs.Values("label")));
  e->SetipAndMask(pairs.Values("local"));
  return e;
}

// ---- interfaces ----

TLinuxConf_Network_ethX::TLinuxConf_Network_ethX()
    : Faip(std::make_unique<TLInuxConf_AIPList>()), Fvlan(std::make_unique<TLInuxConf_VLANList>()) {
  Faip->baseName = Fifname;
  Fvlan->baseName = Fifname;
}

TLinuxConf_Network_ethX::~TLinuxConf_Network_ethX() {
  Faip->ClearAndFree();
  Fvlan->ClearAndFree();
}

void TLinuxConf_Network_ethX::Setid(std::int32_t value) {
  Fid = value;
  // Only a virtual interface takes its name from its number; renaming a port or a bridge
  // here would leave its lists under the old name.
  if (isVirtual()) Fifname = "virtual" + Str(value);
}

void TLinuxConf_Network_ethX::Setifname(const std::string& name) {
  CheckIfName(name, "Interface name");
  Fifname = name;
  if (isVirtual()) {
    if (const std::size_t p = name.find("virtual"); p != std::string::npos) {
      std::int32_t n = 0;
      if (TryStrToInt(std::string(name).erase(p, 7), n)) Fid = n;
    }
  }
  Faip->baseName = name;
  Fvlan->baseName = name;
}

void TLinuxConf_Network_ethX::SetkeepLinkAddr(const std::string& line) {
  if (!line.empty() && !IsValidLinkAddrCommand(line))
    throw ENetworkValueError("Link address command \"" + line +
                             "\" is not of the form \"ip link set NAME address MAC\"");
  FkeepLinkAddr = line;
}

void TLinuxConf_Network_ethX::Setgateway(const std::string& address) {
  const std::string a = Trim(address);
  if (!a.empty()) CheckIPv4Address(a, "Gateway");
  Fgateway = IsNoGatewayAddress(a) ? std::string() : a;
}

void TLinuxConf_Network_ethX::Geteth_iproute2Text(TStrings& lines) const {
  if (isVirtual()) lines.push_back("ip tuntap add dev " + Fifname + (mask == 32 ? " mode tun" : " mode tap"));
  if (ok()) lines.push_back("ip address add dev " + Fifname + " local " + ipAndMask());
  if (!FkeepLinkAddr.empty()) lines.push_back(FkeepLinkAddr);
  if (isBridge()) lines.push_back("ip link set " + Fifname + " promisc on");
  lines.push_back("ip link set " + Fifname + " up");
}

std::string TLinuxConf_Network_ethX::Seteth_iproute2Text(std::string_view line) {
  TIpCommandPairs pairs;
  ParseIpCommandPairs(line, pairs);
  std::string refusal;
  if (pairs.Has("local")) {
    std::string word;
    const std::string raw = pairs.Values("local");
    if (!DashLiteralWord(raw, word))
      refusal = "address \"" + raw + "\" is not a literal word (the shell would expand or run it)";
    else if (!IsAddressAndPrefix(word))
      refusal = "address \"" + word + "\" is not of the form address/prefix";
    else
      SetipAndMask(word);
  }
  if (isVirtual()) {
    const std::string dev = Trim(pairs.Values("dev"));
    // A name that is no interface name stays out of the scripts: the number's name stays.
    if (!dev.empty() && IsValidIfName(dev)) Setifname(dev);
  }
  return refusal;
}

bool TLinuxConf_Network_ethX::isInNetwork(std::string_view address, std::string& name) const {
  TIPv4_Network net;
  if (NetworkOf(*this, net) && net.ipInSubnet(address)) {
    name = Fifname;
    return true;
  }
  for (int i = 0; i < Fvlan->Count(); ++i) {
    if (NetworkOf(*Fvlan->Items(i), net) && net.ipInSubnet(address)) {
      name = Fvlan->ifname(i);
      return true;
    }
  }
  return false;
}

bool TLinuxConf_Network_ethX::isIpmInNetwork(std::string_view network, std::string& name,
                                             std::string& address) const {
  auto inside = [&](const TIPv4_Network& net) {
    try {
      return net.ipmInSubnet(network);
    } catch (const EIPv4Error&) {
      return false;
    }
  };
  TIPv4_Network net;
  if (NetworkOf(*this, net) && inside(net)) {
    name = Fifname;
    address = ipAddr;
    return true;
  }
  for (int i = 0; i < Fvlan->Count(); ++i) {
    if (NetworkOf(*Fvlan->Items(i), net) && inside(net)) {
      name = Fvlan->ifname(i);
      address = Fvlan->Items(i)->ipAddr;
      return true;
    }
  }
  return false;
}

// ---- bridges ----

namespace {

void CheckStpRange(std::string_view what, std::int32_t value, std::int32_t lo, std::int32_t hi) {
  if (value < lo || value > hi)
    throw ENetworkValueError("STP " + std::string(what) + " " + Str(value) + " is outside " + Str(lo) + " to " +
                             Str(hi) + ", which the kernel takes");
}

}  // namespace

void TLinuxConf_Network_ethBrXSTP::Setpriority(std::int32_t value) {
  CheckStpRange("priority", value, 0, 65535);
  priority = value;
}

void TLinuxConf_Network_ethBrXSTP::Setfd(std::int32_t value) {
  CheckStpRange("forward delay", value, 2, 30);
  fd = value;
}

void TLinuxConf_Network_ethBrXSTP::Sethello(std::int32_t value) {
  CheckStpRange("hello time", value, 1, 10);
  hello = value;
}

void TLinuxConf_Network_ethBrXSTP::Setmaxage(std::int32_t value) {
  CheckStpRange("maximum age", value, 6, 40);
  maxage = value;
}

std::string TLinuxConf_Network_ethBrXSTP::refusal() const {
  TLinuxConf_Network_ethBrXSTP check;
  try {
    check.Setpriority(priority);
    check.Setfd(fd);
    check.Sethello(hello);
    check.Setmaxage(maxage);
  } catch (const ENetworkValueError& e) {
    return e.what();
  }
  return {};
}

void TLinuxConf_Network_ethBrXSTP::GetStpA(TStrings& lines, const std::string& name) const {
  if (!enabled) {
    lines.push_back("brctl stp " + name + " off");
    return;
  }
  lines.push_back("brctl stp " + name + " on");
  lines.push_back("brctl setbridgeprio " + name + " " + Str(priority));
  lines.push_back("brctl setfd " + name + " " + Str(fd));
  lines.push_back("brctl sethello " + name + " " + Str(hello));
  lines.push_back("brctl setmaxage " + name + " " + Str(maxage));
}

TLinuxConf_Network_ethBrX::TLinuxConf_Network_ethBrX() { stp.defaults(); }

void TLinuxConf_Network_ethBrX::Setinterfaces(const TStrings& names) {
  for (const std::string& n : names) CheckIfName(n, "Bridge member");
  Finterfaces.clear();
  for (const std::string& n : names) AddInterface(n);
}

void TLinuxConf_Network_ethBrX::AddInterface(const std::string& name) {
  CheckIfName(name, "Bridge member");
  // A port named twice is one member: it must not make a one-port bridge look working.
  if (!HasInterface(name)) Finterfaces.push_back(name);
}

std::string TLinuxConf_Network_ethBrX::interfacesText() const {
  TStrings quoted;
  for (const std::string& n : Finterfaces) {
    const bool needs = n.empty() || std::any_of(n.begin(), n.end(), [](char c) {
      return static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',';
    });
    quoted.push_back(needs ? "\"" + StringReplaceAll(n, "\"", "\"\"") + "\"" : n);
  }
  return JoinStrings(quoted, ",");
}

void TLinuxConf_Network_ethBrX::SetinterfacesText(std::string_view text) {
  TStrings names;
  if (!text.empty()) names = SplitDelimitedStrict(text, ',');
  Setinterfaces(names);
}

bool TLinuxConf_Network_ethBrX::HasInterface(std::string_view name) const {
  return std::any_of(Finterfaces.begin(), Finterfaces.end(), [&](const std::string& n) { return SameText(n, name); });
}

// ---- virtual interfaces ----

TLinuxConf_Network_VifX* TLinuxConf_VifList::Add(std::int32_t id, const std::string& address, std::uint8_t prefix) {
  auto v = std::make_unique<TLinuxConf_Network_VifX>();
  v->Setid(id);
  v->Setifname("virtual" + Str(id));
  v->ipAddr = address;
  v->mask = prefix;
  v->enabled = true;
  return Add(std::move(v));
}

// ---- DHCP range ----

std::string TDHCP_range::toLine() const {
  if (Fifname.empty() || start_IP.empty() || end_IP.empty() || !enabled) return {};
  const std::string base = "dhcp-range=" + Fifname + "," + start_IP + "," + end_IP;
  // A range read without a lease time keeps dnsmasq's default.
  if (noLeaseTime && options.empty()) return base;
  return base + "," + (options.empty() ? "12h" : options);
}

void TDHCP_range::Setifname(const std::string& name) {
  Fifname = name;
  ifIndex = -1;
  std::size_t p = name.find('.');
  if (p == std::string::npos) p = name.find(':');
  ifBaseName = p == std::string::npos ? name : name.substr(0, p);
  std::string digits;
  for (char c : ifBaseName)
    if (c >= '0' && c <= '9') digits += c;
  if (!digits.empty()) ifIndex = StrToIntDef(digits, -1);
}

void TDHCP_range::fromLine(std::string_view line) {
  enabled = false;
  constexpr std::string_view kKey = "dhcp-range=";
  if (!line.starts_with(kKey)) return;
  TStrings parts = SplitString(line.substr(kKey.size()), ",");
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  // Three fields are a range too: dnsmasq gives it its default lease time.
  if (parts.size() < 3) return;
  enabled = true;
  noLeaseTime = parts.size() == 3;
  Setifname(parts[0] == "lan" ? std::string("eth0") : parts[0]);
  start_IP = parts[1];
  end_IP = parts[2];
  // Four fields end in the lease time, which is always written as 12h; longer lines keep
  // what follows the end address.
  options = parts.size() <= 4 ? std::string() : JoinStrings(TStrings(parts.begin() + 3, parts.end()), ",");
}

}  // namespace gw
