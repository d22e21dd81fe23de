#pragma once
// The rules of the TCP/IP settings, the 1:1 NAT table, the interface replacement and the
// static routes that need no window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_LinuxConf_NetValues.h"

namespace gw {

// ---- 1:1 NAT ----
// The interface of the first check-list line (name=address/prefix) whose network holds the
// LAN text: a plain address inside it, or a canonical address/prefix within it; empty when
// none does.
std::string NatLanInterface(std::string_view lan, const TStrings& checkList);
// A plain address inside a local network, or a network (no host bits) within one.
bool NatLanValid(std::string_view lan, const TStrings& checkList);
// Addresses only or networks only, comma separated; not empty.
bool NatWanValid(std::string_view wan);
// What the LAN cell shows: "text (interface)" when an interface holds it.
std::string NatLanDisplay(std::string_view lan, const TStrings& checkList);
inline constexpr int kMaxNatPairs = 20;

// ---- interface-use list (interface name = port range) ----
TNameValueStrings UseListFromText(std::string_view text);
std::string UseListToText(const TNameValueStrings& list);
// The ports of the interface move to the target (joined with the target's own); the
// interface's line goes unless it is the target.
void ReplaceInterface(TNameValueStrings& useList, const std::string& ifname, const std::string& target);
// The canonical port range of the interface, empty when no port uses it.
std::string UsedPorts(const TNameValueStrings& useList, std::string_view ifname);

// ---- Global page ----
// The lease count stored: the text when it is a whole number of 0 or more, else "1000".
std::string LeaseCountToStore(std::string_view text);
bool LeaseCountValid(std::string_view text);
// The gateway counts as "from WAN via DHCP" when empty or the unspecified address.
bool GatewayFromDhcp(std::string_view gwip);
// The WAN drop-down text: checked names joined by ",", "-" for none.
std::string WanText(const std::vector<std::string>& checked);
// Items of a WAN text; a "-" among several is dropped.
std::vector<std::string> WanItems(std::string_view text);
// A comma list of addresses, address/prefix or networks (the manager list); empty allowed.
bool ManagerListValid(std::string_view text);
// Port numbers (from 1) that may carry a serial IP interface: in the product's set, below
// the port count, and with no protocol.
std::vector<std::string> AllowedSerialPorts(const std::vector<bool>& inProductSet, int portCount,
                                            const std::vector<int>& protocols);
inline constexpr int kNoProtocol = 22;

// ---- static routes ----
// Every item a plain address within the interface's network (address/prefix text; empty:
// none accepted), at least one item.
bool RouteGatewaysValid(std::string_view gateways, std::string_view ifIPAndMask);
// Every comma item a network in network/prefix form; empty is valid.
bool RouteSubnetsValid(std::string_view subnets);
// The plain addresses of the gateway cells, in order, no duplicates.
std::vector<std::string> GatewayChoices(const std::vector<std::string>& gatewayCells);
inline constexpr int kMaxRouteRows = 32;

}  // namespace gw
