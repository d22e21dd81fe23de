/*
 * Judges the WireGuard page's texts after trimming them, and walks the interfaces for the first
 * one, or the first peer, that is incomplete. The walk applies the same optional port and key
 * rules as the single fields, so a text a field accepts is not refused later by those rules.
 */
#include "setup_wgPage.h"

#include "gw_text.h"
#include "setup_LinuxConf_WG.h"
#include "setup_general.h"
#include "setup_wireguard.h"

namespace gw::wgpage {

bool AddressListValid(const std::string& text) {
  const std::string t = Trim(text);
  return !t.empty() && IsValidIPv4ListTrim(t, kIPv4Plain | kIPv4WithPrefix | kIPv4NetworkPrefix);
}

bool OptionalPortValid(const std::string& text) {
  const std::string t = Trim(text);
  return t.empty() || IsWGPort(t);
}

bool KeyValid(const std::string& text) { return IsWGKey(Trim(text)); }

bool OptionalKeyValid(const std::string& text) {
  const std::string t = Trim(text);
  return t.empty() || IsWGKey(t);
}

std::string FirstDropped(TLinuxConf_WG& wg) {
  for (const auto& f : wg.List()) {
    TWGINIConf* c = f->conf();
    TWGSectionContent* itf = c->I();
    if (!itf->completeI() || !OptionalPortValid(itf->pListenPort()))
      return f->ifname() + ": the interface needs a valid private key, an address and a listen port of 1..65535 or none";
    TWGSectionContentList& peers = c->PeerList();
    int shown = 0;
    for (int k = 0; k < peers.Count(); ++k) {
      TWGSectionContent* p = peers.Items(k);
      if (p->remove) continue;
      if (!p->completeP() || !OptionalKeyValid(p->pPresharedKey()) || !OptionalPortValid(p->pPersistentKeepalive()))
        return f->ifname() + ": Peer " + std::to_string(shown) +
               " needs a valid public key, allowed IPs, a valid preshared key or none and a keepalive of 1..65535 or "
               "none";
      // Counts peers not marked removed, so the number named is the position among those left,
      // from 0: with the first of three removed, a bad third one is Peer 1.
      ++shown;
    }
  }
  return {};
}

}  // namespace gw::wgpage
