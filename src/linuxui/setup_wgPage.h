#pragma once
// The WireGuard page's field checks and what OK would lose, without a window.
#include <string>

namespace gw {
class TLinuxConf_WG;
}

namespace gw::wgpage {

// "Address:" and "Allowed IPs:": not empty, every comma item an address or network.
bool AddressListValid(const std::string& text);
// "Listen Port:" and "Keepalive:": empty or 1..65535.
bool OptionalPortValid(const std::string& text);
// "Private Key:" and "Public Key:": a WireGuard key.
bool KeyValid(const std::string& text);
// "Preshared Key:": empty or a WireGuard key.
bool OptionalKeyValid(const std::string& text);
// The first interface or peer the file writing would leave out, named with its reason;
// empty when everything is kept. Peers marked removed do not count.
std::string FirstDropped(TLinuxConf_WG& wg);

}  // namespace gw::wgpage
