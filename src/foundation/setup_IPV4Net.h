#pragma once
// An IPv4 address with its mask and what follows from them: network, broadcast,
// first and last host, host count and the address/prefix texts.
#include <cstdint>
#include <string>
#include <string_view>

#include "IPTypes.h"

namespace gw {

struct TIPv4_Network {
  TIPv4 Fbroadcast;
  TIPv4 Flast;
  std::string Fs_first;
  TIPv4 Fnetwork;
  std::string Fs_ip;
  TIPv4 Fmask;  // any 32-bit value; contiguity is not enforced
  std::string Fs_broadcast;
  std::string Fs_last;
  std::string Fs_network;
  std::string Fs_mask;
  TIPv4 Ffirst;
  TIPv4 Fip;
  std::uint32_t FhostCount = 0;
  std::string Fs_IpAndMask;       // address "/" number of one-bits of the mask
  std::string Fs_NetworkAndMask;  // network "/" number of one-bits of the mask

  TIPv4 ip() const { return Fip; }
  TIPv4 mask() const { return Fmask; }
  TIPv4 network() const { return Fnetwork; }
  TIPv4 broadcast() const { return Fbroadcast; }
  TIPv4 first() const { return Ffirst; }
  TIPv4 last() const { return Flast; }
  std::uint32_t hostCount() const { return FhostCount; }
  const std::string& s_ip() const { return Fs_ip; }
  const std::string& s_mask() const { return Fs_mask; }
  const std::string& s_network() const { return Fs_network; }
  const std::string& s_broadcast() const { return Fs_broadcast; }
  const std::string& s_first() const { return Fs_first; }
  const std::string& s_last() const { return Fs_last; }
  const std::string& s_IpAndMask() const { return Fs_IpAndMask; }
  const std::string& s_NetworkAndMask() const { return Fs_NetworkAndMask; }

  void SetIP(TIPv4 v);
  void SetMask(TIPv4 v);
  // Empty (after trimming) sets only the address to 0; otherwise may raise EIPv4Error.
  void SetIPText(std::string_view text);
  // More than two characters: a dotted mask; else a prefix length, 24 when unreadable.
  // A prefix outside 0..32 raises EIPv4Error "'<prefix>' is not a valid IPv4 mask".
  void SetMaskText(std::string_view text);
  // "address/mask" replaces the whole record; any other text raises EIPv4Error and
  // leaves the record as it was.
  void SetFromText(std::string_view text);
  void Recalculate();

  bool ipIsNetwork(TIPv4 v) const { return v == Fnetwork; }
  bool ipIsNetwork(std::string_view text) const;
  bool ipIsBroadcast(TIPv4 v) const { return v == Fbroadcast; }
  bool ipIsBroadcast(std::string_view text) const;
  // full: network..broadcast; otherwise first..last host. Texts that do not parse: false.
  bool ipInSubnet(TIPv4 v, bool full = true) const;
  bool ipInSubnet(std::string_view text, bool full = true) const;
  // The other network lies within this one and is not wider.
  bool ipmInSubnet(const TIPv4_Network& other) const;
  // Raises EIPv4Error for a malformed text.
  bool ipmInSubnet(std::string_view text) const;
};

}  // namespace gw
