// swanctl.conf: the VICI setup of strongSwan.
#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {

using ipsec::CommaItems;
using ipsec::FindSection;
using ipsec::Fmt;
using ipsec::NumberedSections;
using ipsec::ValueOf;

namespace {

std::string ConnPath(std::int32_t n) { return Fmt("connections.con%d", n); }
std::string ChildName(std::int32_t n, std::int32_t m) { return Fmt("con%d_%d", n, m); }
std::string SecretPath(std::int32_t n) { return Fmt("secrets.ike-%d", n); }

void CommonL2TPKeys(TVICIFormat& s, const std::string& c) {
  s.SetDefault(c + "version", "1");
  s.SetDefault(c + "unique", "replace");
  s.SetDefault(c + "fragmentation", "yes");
  s.SetDefault(c + "dpd_delay", "60s");
  s.SetDefault(c + "dpd_timeout", "360s");
  s.SetKVP(c + "rekey_time", "28800s");
  s.SetKVP(c + "proposals", "3des-sha1-modp1024");
}

void CommonL2TPChildKeys(TVICIFormat& s, const std::string& ch) {
  s.SetDefault(ch + "mode", "transport");
  s.SetDefault(ch + "policies", "yes");
  s.SetDefault(ch + "esp_proposals", "aes256-sha1-modp1024,aes128-sha1-modp1024,aes256-sha1,aes128-sha1,default");
  s.SetDefault(ch + "rekey_time", "1800s");
  s.SetDefault(ch + "sha256_96", "no");
  s.SetDefault(ch + "updown", "/usr/libexec/ipsec/_updown iptables");
  s.SetDefault(ch + "ipcomp", "no");
  s.SetDefault(ch + "local_ts", "dynamic[17/1701]");
  s.SetDefault(ch + "remote_ts", "dynamic[17]");
  s.SetDefault(ch + "dpd_action", "trap");
}

}  // namespace

void TLinuxConf_IPsec_strongSwan::genVICIL2TP(const TLinuxConf_L2TP_LAC* lac, const TLinuxConf_L2TP_LNS* lns) {
  TVICIFormat& s = FVICI;
  if (lac) {
    const std::string name = Fmt("l2tp-lac-lns%d", lac->IfIndex());
    const std::string c = "connections." + name + ".";
    s.SetKVP(c + "remote_addrs", lac->RemoteIP);
    s.SetDefault(c + "local.id", "%any");
    s.SetDefault(c + "local.auth", "psk");
    s.SetKVP(c + "remote.id", lac->RemoteIP);
    s.SetDefault(c + "remote.auth", "psk");
    const std::string ch = c + "children." + name + ".";
    s.SetDefault(ch + "start_action", "start");
    CommonL2TPChildKeys(s, ch);
    CommonL2TPKeys(s, c);
    const std::string sec = Fmt("secrets.ike-l2tp-lac-%d.", lac->IfIndex());
    s.SetKVP(sec + "secret", EncodeSecret(lac->ipsec_psk));
    s.SetDefault(sec + "id-0", "%any");
    s.SetKVP(sec + "id-1", lac->RemoteIP);
  } else if (lns) {
    const std::string c = "connections.l2tp-lns.";
    s.SetDefault(c + "remote_addrs", "%any");
    s.SetDefault(c + "local.id", "%any");
    s.SetDefault(c + "local.auth", "psk");
    s.SetDefault(c + "remote.id", "%any");
    s.SetDefault(c + "remote.auth", "psk");
    const std::string ch = c + "children.l2tp-lns.";
    s.SetDefault(ch + "start_action", "trap");
    CommonL2TPChildKeys(s, ch);
    CommonL2TPKeys(s, c);
    s.SetKVP("secrets.ike-l2tp-lns.secret", EncodeSecret(lns->ipsec_psk));
    s.SetDefault("secrets.ike-l2tp-lns.id-0", "%any");
  }
}

void TLinuxConf_IPsec_strongSwan::genVICI(TStrings& lines) {
  TVICIFormat& s = FVICI;
  std::vector<std::int32_t> lacIndexes;
  if (l2tpIPsecLinked()) {
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i) {
      genVICIL2TP(lacs.GetLACLNSObjects(i), nullptr);
      lacIndexes.push_back(lacs.GetLACLNSObjects(i)->IfIndex());
    }
    if (Fl2tp->lns().enabled) {
      genVICIL2TP(nullptr, &Fl2tp->lns());
    } else {
      s.Remove("connections.l2tp-lns");
      s.Remove("secrets.ike-l2tp-lns");
    }
  } else {
    s.Remove("connections.l2tp-lns");
    s.Remove("secrets.ike-l2tp-lns");
  }
  // Sections of tunnels that are gone go, whatever their number.
  auto gone = [&](std::int32_t index) {
    return std::find(lacIndexes.begin(), lacIndexes.end(), index) == lacIndexes.end();
  };
  for (std::int32_t index : NumberedSections(FindSection(s, "connections"), "l2tp-lac-lns"))
    if (gone(index)) s.Remove(Fmt("connections.l2tp-lac-lns%d", index));
  for (std::int32_t index : NumberedSections(FindSection(s, "secrets"), "ike-l2tp-lac-"))
    if (gone(index)) s.Remove(Fmt("secrets.ike-l2tp-lac-%d", index));

  for (int n = 0; n < IPsecList.Count(); ++n) {
    TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    const std::string c = ConnPath(n) + ".";
    const bool dpd = item.DPD_enable && item.dpd_delay != 0;
    s.SetKVP(c + "version", item.IKEv);
    s.SetDefault(c + "unique", "replace");
    s.SetDefault(c + "fragmentation", "yes");
    s.SetKVP(c + "remote_addrs", item.ph1RemotePeer);
    s.SetDefault(c + "local.id", "%any");
    s.SetKVP(c + "local.auth", "psk");
    s.SetKVP(c + "remote.id", item.ph1RemotePeer);
    s.SetKVP(c + "remote.auth", "psk");
    s.SetKVP(c + "dpd_delay", dpd ? SecondsText(item.dpd_delay) : "0s");
    s.SetKVP(c + "dpd_timeout", dpd ? SecondsText((item.dpd_maxfail + 1) * item.dpd_delay) : "0s");
    s.SetKVP(c + "rekey_time", AddSecondsUnit(item.ph1Keylife, item.ph1Keylife));
    item.ph1P.t = FFormat;
    s.SetKVP(c + "proposals", item.ph1P.GetText());
    std::int32_t m = 0;
    item.ph2P.t = FFormat;
    for (const auto& [name, value] : item.ph2SA_net().Items())
      for (const std::string& remote : CommaItems(value)) {
        const std::string ch = c + "children." + ChildName(n, m) + ".";
        s.SetDefault(ch + "mode", "tunnel");
        s.SetDefault(ch + "policies", "yes");
        s.SetKVP(ch + "esp_proposals", item.ph2P.GetText());
        s.SetKVP(ch + "rekey_time", AddSecondsUnit(item.ph2Keylife, item.ph2Keylife));
        s.SetKVP(ch + "sha256_96", item.ph2P.IsSHA256_96() ? "yes" : "no");
        s.SetDefault(ch + "updown", "/usr/libexec/ipsec/_updown iptables");
        s.SetDefault(ch + "ipcomp", "yes");
        s.SetKVP(ch + "local_ts", LocalNetwork(name));
        s.SetKVP(ch + "remote_ts", remote);
        s.SetDefault(ch + "start_action", "trap");
        if (dpd)
          s.SetDefault(ch + "dpd_action", "trap");
        else
          s.Remove(ch + "dpd_action");
        ++m;
      }
    for (std::int32_t old : NumberedSections(FindSection(s, c + "children"), Fmt("con%d_", n)))
      if (old >= m) s.Remove(c + "children." + ChildName(n, old));
  }
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    const std::string sec = SecretPath(n) + ".";
    s.SetKVP(sec + "secret", EncodeSecret(item.ph1PreSharedKey));
    s.SetDefault(sec + "id-0", "%any");
    s.SetKVP(sec + "id-1", item.ph1RemotePeer);
  }
  // Connections past the end of the list go, with their keys.
  for (std::int32_t n : NumberedSections(FindSection(s, "connections"), "con"))
    if (n >= IPsecList.Count()) s.Remove(ConnPath(n));
  for (std::int32_t n : NumberedSections(FindSection(s, "secrets"), "ike-"))
    if (n >= IPsecList.Count()) s.Remove(SecretPath(n));
  s.GetStrings(lines);
}

void TLinuxConf_IPsec_strongSwan::fromVICI(const TStrings& lines) {
  FVICI.SetStrings(lines);
  const TConfSection* connections = FindSection(FVICI, "connections");
  const TConfSection* secrets = FindSection(FVICI, "secrets");
  if (Fparent && Fparent->L2TPModel()) {
    const bool lns = connections && connections->IsSection("l2tp-lns");
    const bool lac = !NumberedSections(connections, "l2tp-lac-lns").empty();
    Fparent->L2TPModel()->Setipsec_enabled(lns || lac);
  }
  for (std::int32_t n : NumberedSections(connections, "con")) {
    const TConfSection* c = connections->FindLocalSection(Fmt("con%d", n));
    TLinuxConf_IPsecSS_Item& item = *IPsecList.AddNew();
    item.FparsedID = n;
    item.ipsec_enabled = true;
    item.IKEv = ValueOf(c, "version");
    item.ph1P.t = FFormat;
    item.ph1P.SetText(ValueOf(c, "proposals"));
    item.ph1RemotePeer = ValueOf(c, "remote_addrs");
    item.ph1Keylife = AddSecondsUnit(ValueOf(c, "rekey_time"), "3600s");
    item.DPD_enable = false;
    const std::int32_t delay = TimeToSeconds(ValueOf(c, "dpd_delay"), 0);
    if (delay > 0) {
      item.DPD_enable = true;
      item.dpd_delay = static_cast<std::uint16_t>(std::min(delay, 65535));
      const std::int32_t fails = TimeToSeconds(ValueOf(c, "dpd_timeout"), 0) / delay - 1;
      item.dpd_maxfail = static_cast<std::uint16_t>(std::clamp(fails, 0, 65535));
    }
    const TConfSection* children = c->FindLocalSection("children");
    if (const TConfSection* first = children ? children->FindLocalSection(ChildName(n, 0)) : nullptr) {
      item.ph2P.t = FFormat;
      item.ph2P.SetText(ValueOf(first, "esp_proposals"));
      item.ph2Keylife = AddSecondsUnit(ValueOf(first, "rekey_time"), "3600s");
      item.ph2P.Setsha256_96(ValueOf(first, "sha256_96") == "yes");
    }
    for (std::int32_t m : NumberedSections(children, Fmt("con%d_", n))) {
      const TConfSection* child = children->FindLocalSection(ChildName(n, m));
      addSubnetPair(item, ValueOf(child, "local_ts"), ValueOf(child, "remote_ts"));
    }
    if (const TConfSection* sec = secrets ? secrets->FindLocalSection(Fmt("ike-%d", n)) : nullptr)
      item.ph1PreSharedKey = DecodeSecretPrintable(ValueOf(sec, "secret"));
  }
  if (l2tpIPsecLinked() && secrets) {
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i) {
      TLinuxConf_L2TP_LAC* lac = lacs.GetLACLNSObjects(i);
      if (const TConfSection* sec = secrets->FindLocalSection(Fmt("ike-l2tp-lac-%d", lac->IfIndex())))
        lac->ipsec_psk = DecodeSecretPrintable(ValueOf(sec, "secret"));
    }
    if (const TConfSection* sec = secrets->FindLocalSection("ike-l2tp-lns"))
      Fl2tp->lns().ipsec_psk = DecodeSecretPrintable(ValueOf(sec, "secret"));
  }
}

}  // namespace gw
