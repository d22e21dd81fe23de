#pragma once
// Values of the network model that end up in the device's shell scripts and command
// lines (interface names, addresses, networks, gateways, link-address commands), their
// checks, and the two list forms the network files are kept in: ordered name=value
// lists and key=value text lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gw_error.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

// A value the network model refuses: it would not mean on the device what it says here.
class ENetworkValueError : public Error {
 public:
  using Error::Error;
};

// A Linux interface name as the scripts use it: 1 to 15 characters of letters, digits,
// "_", "-" and "." (a VLAN is "eth0.5"), not starting with "-" (it would read as an
// option) and not "." or "..".
bool IsValidIfName(std::string_view text);
// An interface name or an address label ("eth0:1"): as an interface name, ":" allowed.
bool IsValidIfLabel(std::string_view text);
// A name the interface lists offer (a management interface is chosen from them): an
// interface name or address label, a WireGuard name with "+", "ipsec<N>:" followed by a
// connection's local interface or network, or "pppX(<user>)" for a dial-in user. Nothing
// that a script line or the main configuration text would read differently: no blanks,
// control characters, quotes, "=", "," or shell characters.
bool IsValidListedIfName(std::string_view text);
// Six pairs of hexadecimal digits separated by ":".
bool IsValidMacAddress(std::string_view text);
// "ip link set [dev] NAME address MAC" and nothing else: the one command line an
// interface keeps verbatim.
bool IsValidLinkAddrCommand(std::string_view text);
// Labels of letters, digits, "_" and "-" joined by "." (no blanks, "/", "," or control
// characters); at most 253 characters. The empty text is not a name.
bool IsValidDnsName(std::string_view text);
// A canonical dotted address ("10.0.0.1").
bool IsValidIPv4Address(std::string_view text);
// A canonical network with its prefix ("10.0.0.0/8", a single host "10.0.0.1/32").
bool IsValidIPv4NetworkText(std::string_view text);
// An address or such a network.
bool IsValidIPv4AddressOrNetwork(std::string_view text);
// A next hop: an IPv4 address, or an interface name that does not look like a broken
// address (it holds a letter).
bool IsValidGatewayText(std::string_view text);
// The unspecified address 0.0.0.0, by which the general settings say "no gateway".
bool IsNoGatewayAddress(std::string_view text);
// Decimal digits only, at most nine of them.
bool IsValidDecimalText(std::string_view text);
// No line break or other control character.
bool IsSingleLineText(std::string_view text);

// Raise ENetworkValueError naming what the value was meant to be.
void CheckIfName(std::string_view text, std::string_view what);
void CheckIPv4Address(std::string_view text, std::string_view what);
void CheckIPv4AddressOrNetwork(std::string_view text, std::string_view what);

// Name=value pairs in order; names compare without regard to letter case. Setting an
// empty value removes the name; setting a name that is there keeps its place. Lookups in
// a long list go through an index, so a list of many thousand routes builds in linear time.
class TNameValueStrings {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool empty() const { return FItems.empty(); }
  const std::string& Names(int i) const { return FItems.at(static_cast<std::size_t>(i)).first; }
  const std::string& ValueFromIndex(int i) const { return FItems.at(static_cast<std::size_t>(i)).second; }
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;
  void SetValues(const std::string& name, const std::string& value);
  // Appends the pair even when the name is there.
  void Add(const std::string& name, const std::string& value);
  // Appends an item to the comma list of the value at i, in place.
  void AppendToValue(int i, std::string_view item);
  void Delete(int i);
  void Clear();
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  friend bool operator==(const TNameValueStrings& a, const TNameValueStrings& b) { return a.FItems == b.FItems; }

 private:
  void Appended() const;
  std::vector<std::pair<std::string, std::string>> FItems;
  // Lower-case name -> first position; made by the first lookup in a long list, kept up
  // by appends, dropped by a removal.
  mutable std::unordered_map<std::string, int> FIndex;
  mutable bool FIndexed = false;
};

// Key=value text lines: the line of a key is the first whose text before the first
// separator, blanks and tabs around it dropped, equals the key without regard to letter
// case (dnsmasq takes " domain = x" as the domain line, so the model must too).
int KeyLineIndex(const TStrings& lines, std::string_view key, char separator = '=');
// The rest of the key's line after the separator, trimmed; empty when there is none.
std::string KeyLineValue(const TStrings& lines, std::string_view key, char separator = '=');
// Replaces the key's line or appends "key=value"; an empty value deletes the line.
void SetKeyLineValue(TStrings& lines, const std::string& key, const std::string& value, char separator = '=');

// Words of a list text split at every ","; an empty list is the empty text.
TStrings SplitCommaList(std::string_view text);
std::string JoinCommaList(const TStrings& items);
// Whether a comma list holds the item (letter case counts).
bool CommaListHas(std::string_view list, std::string_view item);

}  // namespace gw
