#pragma once
// What the OpenVPN client page reads from and writes into a tunnel's lines, without a
// window: the remote and ifconfig lines, the number fields and the field checks.
#include <cstdint>
#include <string>
#include <vector>

namespace gw::vpnpage {

struct TRemote {
  std::string server, port, third;
};
// "remote host port [proto]", its words as OpenVPN parts them: words past the fourth are
// dropped; a line not starting with "remote" gives nothing.
TRemote SplitRemote(const std::string& line);
std::string JoinRemote(const std::string& server, const std::string& port, const std::string& third);
// "ifconfig local remote": the two addresses, or nothing.
std::pair<std::string, std::string> SplitIfconfig(const std::string& line);
// The port word as the page shows it, as it stands; empty when missing.
std::string PortShown(const TRemote& r, bool hasRemote);
// A stored number as its field shows it: clamped into the spin's range, empty when negative.
std::string NumberShown(std::int32_t value, std::int32_t lo, std::int32_t hi);
// A field read back: whole number, else def.
std::int32_t NumberRead(const std::string& text, std::int32_t def);
// Server address and the two tunnel addresses: host name (case-blind) or dotted IPv4.
bool HostValid(const std::string& text);
// A port in decimal digits, 1 to 65535.
bool PortValid(const std::string& text);

// The lists of the two drop-downs, in the order they offer them.
const std::vector<std::string>& AuthList();
const std::vector<std::string>& CipherList();

}  // namespace gw::vpnpage
