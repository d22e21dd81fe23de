/*
 * Checks and converts the texts of the settings pages with free functions that keep no state. The
 * NAT functions all rest on NatLanInterface, which looks for the local network holding a text. The
 * use list travels as name=ports lines: read into a list, changed by ReplaceInterface through port
 * ranges, and written back as text. The route checks use the same network class as the NAT lookup,
 * with parse errors turned into a plain false.
 */
#include "setup_netSettingsRules.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_IPV4Net.h"
#include "setup_IntegerRange.h"
#include "setup_general.h"

namespace gw {

namespace {

// SetFromText throws on text it can't take; turning that into false lets callers test it within a
// condition. After false, net must not be used.
bool ParseNetwork(std::string_view text, TIPv4_Network& net) {
  try {
    net.SetFromText(text);
    return true;
  } catch (...) {
    return false;
  }
}

bool AddressIn(std::string_view addr, std::string_view netText) {
  TIPv4_Network net;
  return ParseNetwork(netText, net) && net.ipInSubnet(addr);
}

bool NetworkWithin(std::string_view inner, std::string_view outer) {
  TIPv4_Network net;
  if (!ParseNetwork(outer, net)) return false;
  // The outer network has parsed by now; this second guard is for an inner text that ipmInSubnet
  // throws on.
  try {
    return net.ipmInSubnet(inner);
  } catch (...) {
    return false;
  }
}

}  // namespace

std::string NatLanInterface(std::string_view lan, const TStrings& checkList) {
  // The form of the text picks the containment test: a lone address is looked up in the network, a
  // text with a prefix must lie within it as a whole. A text of neither form matches no line.
  const bool plain = IsValidIPv4Text(lan, kIPv4Plain);
  const bool withPrefix = IsValidIPv4Text(lan, kIPv4WithPrefix | kIPv4NetworkPrefix);
  for (const std::string& line : checkList) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string_view value = std::string_view(line).substr(eq + 1);
    if ((plain && AddressIn(lan, value)) || (withPrefix && NetworkWithin(lan, value))) return line.substr(0, eq);
  }
  return {};
}

bool NatLanValid(std::string_view lan, const TStrings& checkList) {
  if (IsValidIPv4Text(lan, kIPv4Plain)) return !NatLanInterface(lan, checkList).empty();
  // Narrower than the lookup: an address with a prefix that is no network finds an interface in
  // NatLanInterface, yet is refused here.
  return IsValidIPv4Text(lan, kIPv4NetworkPrefix) && !NatLanInterface(lan, checkList).empty();
}

bool NatWanValid(std::string_view wan) {
  // The list check takes an empty text as valid, so emptiness has to be refused first.
  if (wan.empty()) return false;
  // Two separate calls refuse a mix of addresses and networks; one call with both flags, as in
  // ManagerListValid, would let it through.
  return IsValidIPv4List(wan, kIPv4Plain) || IsValidIPv4List(wan, kIPv4NetworkPrefix);
}

std::string NatLanDisplay(std::string_view lan, const TStrings& checkList) {
  const std::string ifname = NatLanInterface(lan, checkList);
  if (ifname.empty()) return std::string(lan);
  return std::string(lan) + " (" + ifname + ")";
}

TNameValueStrings UseListFromText(std::string_view text) {
  TNameValueStrings list;
  for (const std::string& line : TextToLines(text)) {
    const std::size_t eq = line.find('=');
    // Lines without "=" or without a name are dropped. The split is at the first "=", so a later
    // one stays in the value.
    if (eq == std::string::npos || eq == 0) continue;
    list.Add(line.substr(0, eq), line.substr(eq + 1));
  }
  return list;
}

std::string UseListToText(const TNameValueStrings& list) {
  TStrings lines;
  for (const auto& [n, v] : list) lines.push_back(n + "=" + v);
  return LinesToText(lines);
}

std::string UsedPorts(const TNameValueStrings& useList, std::string_view ifname) {
  return TIntegerRange(useList.Values(ifname)).rangeString();
}

void ReplaceInterface(TNameValueStrings& useList, const std::string& ifname, const std::string& target) {
  // Both ranges are read before the list is written. If ports 1 and 2 use ifname and port 3 uses
  // target, target ends up with all three and the line of ifname goes.
  TIntegerRange range(useList.Values(ifname));
  const TIntegerRange own(useList.Values(target));
  range.Add(&own);
  useList.SetValues(target, range.rangeString());
  // When both names mean the same interface, deleting the line would lose the ports just stored.
  if (!SameText(target, ifname)) {
    const int i = useList.IndexOfName(ifname);
    if (i >= 0) useList.Delete(i);
  }
}

bool LeaseCountValid(std::string_view text) {
  std::int32_t v = 0;
  return TryStrToInt(text, v) && v >= 0;
}

std::string LeaseCountToStore(std::string_view text) {
  return LeaseCountValid(text) ? std::string(text) : std::string("1000");
}

bool GatewayFromDhcp(std::string_view gwip) { return gwip.empty() || gwip == "0.0.0.0"; }

std::string WanText(const std::vector<std::string>& checked) {
  if (checked.empty()) return "-";
  std::string s;
  for (const std::string& n : checked) s += (s.empty() ? "" : ",") + n;
  return s;
}

std::vector<std::string> WanItems(std::string_view text) {
  std::vector<std::string> items;
  for (const std::string& raw : SplitString(text, ",")) {
    const std::string t = Trim(raw);
    if (!t.empty()) items.push_back(t);
  }
  // A lone "-" stays, so the text WanText gives for no interfaces reads back as one item; "eth0,-"
  // becomes just eth0.
  if (items.size() > 1) std::erase(items, std::string("-"));
  return items;
}

bool ManagerListValid(std::string_view text) {
  return IsValidIPv4List(text, kIPv4Plain | kIPv4WithPrefix | kIPv4NetworkPrefix);
}

std::vector<std::string> AllowedSerialPorts(const std::vector<bool>& inProductSet, int portCount,
                                            const std::vector<int>& protocols) {
  std::vector<std::string> out;
  // The index counts from 0 and the result from 1: index 2, in the set, below portCount and with
  // protocol kNoProtocol, gives "3". Indexes past the end of either vector are skipped, so the
  // vectors may be shorter than portCount.
  for (int i = 0; i < 256; ++i) {
    const bool inSet = i < static_cast<int>(inProductSet.size()) && inProductSet[static_cast<std::size_t>(i)];
    if (!inSet || i >= portCount || i >= static_cast<int>(protocols.size())) continue;
    if (protocols[static_cast<std::size_t>(i)] == kNoProtocol) out.push_back(std::to_string(i + 1));
  }
  return out;
}

bool RouteGatewaysValid(std::string_view gateways, std::string_view ifIPAndMask) {
  const std::string t = Trim(gateways);
  if (t.empty() || ifIPAndMask.empty()) return false;
  TIPv4_Network net;
  // An interface whose address is still the unspecified one has no usable network, so no gateway
  // is accepted for it.
  if (!ParseNetwork(ifIPAndMask, net) || net.ip() == TIPv4{}) return false;
  for (const std::string& item : SplitString(t, ",")) {
    if (!IsValidIPv4Text(item, kIPv4Plain) || !net.ipInSubnet(item)) return false;
  }
  return true;
}

bool RouteSubnetsValid(std::string_view subnets) { return IsValidIPv4List(Trim(subnets), kIPv4NetworkPrefix); }

std::vector<std::string> GatewayChoices(const std::vector<std::string>& gatewayCells) {
  std::vector<std::string> out;
  for (const std::string& cell : gatewayCells)
    for (const std::string& item : SplitString(Trim(cell), ","))
      if (IsValidIPv4Text(item, kIPv4Plain) && std::find(out.begin(), out.end(), item) == out.end())
        out.push_back(item);
  return out;
}

}  // namespace gw
