#include "setup_IPV4Net.h"

#include <bit>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

void TIPv4_Network::SetIP(TIPv4 v) {
  Fip = v;
  Recalculate();
}

void TIPv4_Network::SetMask(TIPv4 v) {
  Fmask = v;
  Recalculate();
}

void TIPv4_Network::SetIPText(std::string_view text) {
  if (Trim(text).empty()) {
    Fip = TIPv4();
    return;
  }
  SetIP(StrToIPv4(text));
}

void TIPv4_Network::SetMaskText(std::string_view text) {
  if (Utf16Length(text) > 2) {
    SetMask(StrToIPv4(text));
    return;
  }
  const std::string mask = PrefixToIPv4Mask(StrToIntDef(text, 24));
  if (mask.empty()) throw EIPv4Error("'" + std::string(text) + "' is not a valid IPv4 mask");
  SetMask(StrToIPv4(mask));
}

void TIPv4_Network::SetFromText(std::string_view text) {
  const std::vector<std::string> parts = SplitString(text, "/");
  if (parts.size() != 2) throw EIPv4Error("'" + std::string(text) + "' is not a valid IPv4 address/mask");
  // Both parts or neither: a bad mask must not leave the new address with the old mask.
  TIPv4_Network n = *this;
  n.SetIPText(parts[0]);
  n.SetMaskText(parts[1]);
  *this = std::move(n);
}

void TIPv4_Network::Recalculate() {
  const std::uint32_t ip = Fip.Value;
  const std::uint32_t m = Fmask.Value;
  Fnetwork = ip & m;
  Fbroadcast = ip | ~m;
  if (Fbroadcast.Value - Fnetwork.Value > 1) {
    Ffirst = Fnetwork.Value + 1;
    Flast = Fbroadcast.Value - 1;
  } else {
    // /31 and /32 have no reserved addresses.
    Ffirst = Fnetwork;
    Flast = Fbroadcast;
  }
  FhostCount = Flast.Value - Ffirst.Value + 1;
  Fs_ip = IPv4ToStr(Fip);
  Fs_mask = IPv4ToStr(Fmask);
  Fs_network = IPv4ToStr(Fnetwork);
  Fs_first = IPv4ToStr(Ffirst);
  Fs_last = IPv4ToStr(Flast);
  Fs_broadcast = IPv4ToStr(Fbroadcast);
  const std::string prefix = std::to_string(std::popcount(m));
  Fs_NetworkAndMask = Fs_network + "/" + prefix;
  Fs_IpAndMask = Fs_ip + "/" + prefix;
}

bool TIPv4_Network::ipIsNetwork(std::string_view text) const {
  try {
    return ipIsNetwork(StrToIPv4(text));
  } catch (const EIPv4Error&) {
    return false;
  }
}

bool TIPv4_Network::ipIsBroadcast(std::string_view text) const {
  try {
    return ipIsBroadcast(StrToIPv4(text));
  } catch (const EIPv4Error&) {
    return false;
  }
}

bool TIPv4_Network::ipInSubnet(TIPv4 v, bool full) const {
  if (full) return Fnetwork <= v && v <= Fbroadcast;
  return Ffirst <= v && v <= Flast;
}

bool TIPv4_Network::ipInSubnet(std::string_view text, bool full) const {
  try {
    return ipInSubnet(StrToIPv4(text), full);
  } catch (const EIPv4Error&) {
    return false;
  }
}

bool TIPv4_Network::ipmInSubnet(const TIPv4_Network& other) const {
  return ipInSubnet(other.Fip, true) && Fmask <= other.Fmask;
}

bool TIPv4_Network::ipmInSubnet(std::string_view text) const {
  TIPv4_Network other;
  other.SetFromText(text);
  return ipmInSubnet(other);
}

}  // namespace gw
