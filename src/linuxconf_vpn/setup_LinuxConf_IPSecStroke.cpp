// ipsec.conf and ipsec.secrets: the stroke setup of strongSwan.
#include <algorithm>
#include <functional>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {

using ipsec::CommaItems;
using ipsec::Fmt;
using ipsec::NumberedSections;
using ipsec::ValueOf;

namespace {

std::string Conn(std::int32_t n) { return Fmt("conn con%d", n); }
std::string SubConn(std::int32_t n, std::int32_t m) { return Fmt("conn con%d_%d", n, m); }
std::string LACConn(std::int32_t index) { return Fmt("conn l2tp-lac-lns%d", index); }

bool IsBlankLine(const std::string& s) { return Trim(s).empty(); }

// "# conn con<N>" at the start of a line, nothing after the number.
bool ConnMarkerNumber(const std::string& line, std::int32_t& n) {
  static const std::string head = "# conn con";
  return line.size() > head.size() && StartsText(head, line) &&
         ipsec::ParseIndex(std::string_view(line).substr(head.size()), n);
}

// The numbers M of the sections "conn con<N>_<M>", ascending.
std::vector<std::int32_t> SubNumbers(const TConfSection& store, std::int32_t n) {
  return NumberedSections(&store, Fmt("conn con%d_", n));
}

// The numbers N of the main sections "conn con<N>".
std::vector<std::int32_t> MainNumbers(const TConfSection& store) { return NumberedSections(&store, "conn con"); }

// A key of a connection as the starter reads it: the section's own line, else that of the
// sections its also= lines name (in their order, each with its own also= lines), else that
// of "conn %default". False when none of them has the key.
bool EffectiveValue(const TConfSection& store, const std::string& conn, const std::string& key, std::string& value) {
  TStrings seen;
  std::function<bool(const std::string&)> find = [&](const std::string& name) {
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;
    seen.push_back(name);
    const TConfSection* c = store.FindLocalSection(name);
    if (!c) return false;
    if (c->TryGetValue(key, value)) return true;
    for (const std::string& k : c->keys()) {
      if (TConfSection::KeyName(k) != "also" || c->IsSection(k)) continue;
      const std::string* other = c->LocalEntry(k);
      if (other && find("conn " + Trim(*other))) return true;
    }
    return false;
  };
  return find(conn) || find("conn %default");
}

std::string EffectiveValue(const TConfSection& store, const std::string& conn, const std::string& key) {
  std::string value;
  return EffectiveValue(store, conn, key, value) ? value : std::string();
}

// Written when the connection has no value of its own and none from also= or %default.
void SetDefaultUnlessInherited(TConfSection& store, const std::string& conn, const std::string& key,
                               const std::string& value) {
  std::string v;
  if (!EffectiveValue(store, conn, key, v)) store.SetKVP(conn + "." + key, value);
}

// The identities before " : " of a secrets line, blank-separated; false for a line that
// is no secret (comments, blank lines, include).
bool SecretSelectors(const std::string& line, std::string& ids) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == '#' || StartsText("include", t)) return false;
  std::size_t p = t.find(" : ");
  if (p == std::string::npos) p = t.rfind(':', t.find_first_of("\"'"));
  if (p == std::string::npos) return false;
  ids = Trim(std::string_view(t).substr(0, p));
  return true;
}

bool HasWord(const std::string& words, const std::string& word) {
  if (word.empty()) return false;
  std::size_t at = 0;
  while (at < words.size()) {
    const std::size_t end = std::min(words.find_first_of(" \t", at), words.size());
    if (words.compare(at, end - at, word) == 0) return true;
    at = words.find_first_not_of(" \t", end);
    if (at == std::string::npos) break;
  }
  return false;
}

// The identities a connection uses as the starter reads it: leftid (else left) and rightid
// (else right).
void ConnectionIDs(const TConfSection& store, const std::string& conn, std::string& local, std::string& remote) {
  local = EffectiveValue(store, conn, "leftid");
  if (local.empty()) local = EffectiveValue(store, conn, "left");
  remote = EffectiveValue(store, conn, "rightid");
  if (remote.empty()) remote = EffectiveValue(store, conn, "right");
}

}  // namespace

std::string TLinuxConf_IPsec_strongSwan::ikeVersionKeyword(const std::string& ikev) {
  if (ikev == "1") return "ikev1";
  if (ikev == "2") return "ikev2";
  return "ike";
}

std::string TLinuxConf_IPsec_strongSwan::ikeVersionNumber(const std::string& keyword) {
  if (keyword == "ikev1") return "1";
  if (keyword == "ikev2") return "2";
  return "0";
}

void TLinuxConf_IPsec_strongSwan::genStrokeL2TP(const TLinuxConf_L2TP_LAC* lac, const TLinuxConf_L2TP_LNS* lns) {
  TStrokeFormat& s = FStroke;
  if (lac) {
    const std::string c = LACConn(lac->IfIndex()) + ".";
    s.SetDefault(c + "also", "l2tp");
    s.SetDefault(c + "auto", "start");
    // The peer follows the tunnel's address, as the secrets entry does.
    s.SetKVP(c + "right", lac->RemoteIP);
    s.SetKVP(c + "rightid", lac->RemoteIP);
    return;
  }
  if (lns) {
    s.SetDefault("conn l2tp-lns.also", "l2tp");
    s.SetDefault("conn l2tp-lns.auto", "route");
    s.SetDefault("conn l2tp-lns.right", "%any");
    return;
  }
  static const char* const kKeys[][2] = {
      {"left", "%defaultroute"},
      {"leftprotoport", "17/1701"},
      {"rightprotoport", "17"},
      {"leftauth", "psk"},
      {"rightauth", "psk"},
      {"keyexchange", "ikev1"},
      {"fragmentation", "yes"},
      {"authby", "secret"},
      {"dpddelay", "60s"},
      {"dpdtimeout", "360s"},
      {"ike", "3des-sha1-modp1024"},
      {"ikelifetime", "28800s"},
      {"esp", "aes256-sha1-modp1024,aes128-sha1-modp1024,aes256-sha1,aes128-sha1"},
      {"lifetime", "1800s"},
      {"sha256_96", "no"},
      {"installpolicy", "yes"},
      {"type", "transport"},
      {"dpdaction", "hold"},
      {"compress", "no"},
      {"leftfirewall", "yes"},
  };
  for (const auto& kv : kKeys) s.SetDefault(std::string("conn l2tp.") + kv[0], kv[1]);
}

void TLinuxConf_IPsec_strongSwan::genStroke(TStrings& lines) {
  TStrokeFormat& s = FStroke;
  if (ipsec_enabled() || l2tpIPsecLinked()) s.SetDefault("config setup.uniqueids", "yes");

  // L2TP over IPsec; sections of tunnels that are gone go, whatever their number.
  std::vector<std::int32_t> lacIndexes;
  if (l2tpIPsecLinked()) {
    genStrokeL2TP(nullptr, nullptr);
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i) {
      genStrokeL2TP(lacs.GetLACLNSObjects(i), nullptr);
      lacIndexes.push_back(lacs.GetLACLNSObjects(i)->IfIndex());
    }
    if (Fl2tp->lns().enabled)
      genStrokeL2TP(nullptr, &Fl2tp->lns());
    else
      s.Remove("conn l2tp-lns");
  } else {
    s.Remove("conn l2tp");
    s.Remove("conn l2tp-lns");
  }
  for (std::int32_t index : NumberedSections(&s, "conn l2tp-lac-lns"))
    if (std::find(lacIndexes.begin(), lacIndexes.end(), index) == lacIndexes.end()) s.Remove(LACConn(index));

  RenumberStroke();
  for (int n = 0; n < IPsecList.Count(); ++n) {
    TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    const std::string c = Conn(n) + ".";
    const bool fresh = !s.IsSection(Conn(n));
    // The identity stays as the file gives it while the peer stays.
    const bool samePeer = !fresh && EffectiveValue(s, Conn(n), "right") == item.ph1RemotePeer;
    // A connection of the file with its selectors on itself (no subnet sections).
    const bool ownSelectors = !fresh && SubNumbers(s, n).empty() &&
                              !(EffectiveValue(s, Conn(n), "leftsubnet").empty() &&
                                EffectiveValue(s, Conn(n), "rightsubnet").empty());
    // Keys written only where missing keep what the connection takes from also= and %default.
    const std::string conn = Conn(n);
    // A connection of the file keeps what it leaves to the starter's defaults; keys of our
    // own choice go into new connections only.
    auto ownDefault = [&](const std::string& key, const std::string& value) {
      if (fresh) SetDefaultUnlessInherited(s, conn, key, value);
    };
    // A key the connection leaves out stays out while the model holds the starter's default.
    auto setUnlessDefault = [&](const std::string& key, const std::string& value, bool isDefault) {
      std::string had;
      if (fresh || EffectiveValue(s, conn, key, had) || !isDefault) s.SetKVP(c + key, value);
    };
    const std::string authby = EffectiveValue(s, conn, "authby");
    const bool pskByAuthby = authby == "secret" || authby == "psk";
    setUnlessDefault("keyexchange", ikeVersionKeyword(item.IKEv), ikeVersionKeyword(item.IKEv) == "ike");
    // The starter's own default, written also into a connection of the file.
    SetDefaultUnlessInherited(s, conn, "fragmentation", "yes");
    SetDefaultUnlessInherited(s, conn, "authby", "secret");
    setUnlessDefault("leftauth", "psk", pskByAuthby);
    s.SetKVP(c + "right", item.ph1RemotePeer);
    if (!samePeer) s.SetKVP(c + "rightid", item.ph1RemotePeer);
    setUnlessDefault("rightauth", "psk", pskByAuthby);
    if (item.DPD_enable) {
      s.SetKVP(c + "dpddelay", SecondsText(item.dpd_delay));
      // Where the connection gives none, the starter's 150 s read as failures of the delay
      // may not come back as 150 s (20 s: 7 failures, 140 s); it stays out then.
      const std::int32_t timeout = (item.dpd_maxfail + 1) * item.dpd_delay;
      setUnlessDefault("dpdtimeout", SecondsText(timeout),
                       timeout != 150 && item.dpd_maxfail == 150 / item.dpd_delay - 1);
      const std::string action = EffectiveValue(s, conn, "dpdaction");
      if (action.empty() || action == "none") s.SetKVP(c + "dpdaction", "restart");
    } else {
      s.Remove(c + "dpddelay");
      s.Remove(c + "dpdtimeout");
      setUnlessDefault("dpdaction", "none", true);
    }
    item.ph1P.t = FFormat;
    setUnlessDefault("ike", item.ph1P.GetText(), ipsec::IsUnreadProposal(item.ph1P));
    setUnlessDefault("ikelifetime", AddSecondsUnit(item.ph1Keylife, item.ph1Keylife),
                     TimeToSeconds(item.ph1Keylife, -1) == 3 * 3600);
    item.ph2P.t = FFormat;
    setUnlessDefault("esp", item.ph2P.GetText(), ipsec::IsUnreadProposal(item.ph2P));
    setUnlessDefault("lifetime", AddSecondsUnit(item.ph2Keylife, item.ph2Keylife),
                     TimeToSeconds(item.ph2Keylife, -1) == 3600);
    setUnlessDefault("sha256_96", item.ph2P.IsSHA256_96() ? "yes" : "no", !item.ph2P.IsSHA256_96());
    ownDefault("installpolicy", "yes");
    ownDefault("type", "tunnel");
    ownDefault("compress", "yes");
    ownDefault("leftfirewall", "yes");

    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [name, value] : item.ph2SA_net().Items())
      for (const std::string& remote : CommaItems(value)) pairs.emplace_back(name, remote);
    // A connection with several remote networks of its own keeps them on itself (one
    // child SA, as the starter read it) while the model holds just those.
    const bool oneLocal = !pairs.empty() && std::all_of(pairs.begin(), pairs.end(), [&](const auto& p) {
      return p.first == pairs[0].first;
    });
    TStrings remotes;
    for (const auto& p : pairs) remotes.push_back(p.second);
    const bool ownAsRead = ownSelectors && oneLocal && remotes.size() > 1 &&
                           EffectiveValue(s, Conn(n), "leftsubnet") == LocalNetwork(pairs[0].first) &&
                           CommaItems(EffectiveValue(s, Conn(n), "rightsubnet")) == remotes;
    if (ownAsRead) continue;
    if (ownSelectors && pairs.size() == 1) {
      // It stays one connection: a subnet section beside it would be loaded as well.
      const std::string local = LocalNetwork(pairs[0].first);
      if (EffectiveValue(s, Conn(n), "leftsubnet") != local) s.SetKVP(c + "leftsubnet", local);
      if (EffectiveValue(s, Conn(n), "rightsubnet") != pairs[0].second) s.SetKVP(c + "rightsubnet", pairs[0].second);
      continue;
    }
    // Subnet sections for a connection that the starter loads itself: it lends them its
    // keys and is no longer loaded.
    std::string ownAuto;
    if (ownSelectors && !pairs.empty()) {
      ownAuto = EffectiveValue(s, Conn(n), "auto");
      if (ownAuto == "ignore") ownAuto.clear();
      if (!ownAuto.empty()) s.SetKVP(c + "auto", "ignore");
    }
    std::int32_t m = 0;
    for (const auto& [name, remote] : pairs) {
      const std::string sc = SubConn(n, m) + ".";
      s.SetKVP(sc + "also", Fmt("con%d", n));
      if (!ownAuto.empty())
        s.SetKVP(sc + "auto", ownAuto);
      else
        SetDefaultUnlessInherited(s, SubConn(n, m), "auto", "route");
      s.SetKVP(sc + "leftsubnet", LocalNetwork(name));
      s.SetKVP(sc + "rightsubnet", remote);
      ++m;
    }
    for (std::int32_t old : SubNumbers(s, n))
      if (old >= m) s.Remove(SubConn(n, old));
  }

  // Connections past the end of the list go, with their subnet sections.
  for (std::int32_t n : MainNumbers(s))
    if (n >= IPsecList.Count()) s.Remove(Conn(n));
  for (const std::string& name : TStrings(s.keys())) {
    const std::size_t us = name.find('_');
    std::int32_t n = 0, m = 0;
    if (us == std::string::npos || name.compare(0, 8, "conn con") != 0 || !s.IsSection(name)) continue;
    if (ipsec::ParseIndex(std::string_view(name).substr(8, us - 8), n) &&
        ipsec::ParseIndex(std::string_view(name).substr(us + 1), m) && n >= IPsecList.Count())
      s.Remove(name);
  }
  SettleNumbers();
  s.GetStrings(lines);
}

// The sections of each connection read from the file move to its position now (its subnet
// sections with it); those of connections gone go.
void TLinuxConf_IPsec_strongSwan::RenumberStroke() {
  TStrokeFormat& s = FStroke;
  // A line break is in no name read from a file, nor is it the mark of a repeated key; and
  // only the sections parked here are named back.
  const std::string parked = "conn \n";
  std::vector<std::string> moved;
  for (std::int32_t k : MainNumbers(s)) {
    const std::int32_t to = NewNumber(k);
    if (to == k) continue;
    for (std::int32_t m : SubNumbers(s, k)) {
      if (to < 0) {
        s.Remove(SubConn(k, m));
        continue;
      }
      TConfSection* sub = s.GetLocalSection(SubConn(k, m));
      const std::string* also = sub->LocalEntry("also");
      if (also && Trim(*also) == Fmt("con%d", k)) sub->SetLocalKVP("also", Fmt("con%d", to));
      if (s.RenameLocalSection(SubConn(k, m), parked + Fmt("con%d_%d", to, m))) moved.push_back(Fmt("con%d_%d", to, m));
    }
    if (to < 0)
      s.Remove(Conn(k));
    else if (s.RenameLocalSection(Conn(k), parked + Fmt("con%d", to)))
      moved.push_back(Fmt("con%d", to));
  }
  for (const std::string& name : moved) s.RenameLocalSection(parked + name, "conn " + name);
}

void TLinuxConf_IPsec_strongSwan::fromStroke(const TStrings& lines) {
  FStroke.SetStrings(lines);
  if (Fparent && Fparent->L2TPModel()) Fparent->L2TPModel()->Setipsec_enabled(FStroke.IsSection("conn l2tp"));
  for (std::int32_t n : MainNumbers(FStroke)) {
    const std::string conn = Conn(n);
    auto value = [&](const std::string& key) { return EffectiveValue(FStroke, conn, key); };
    TLinuxConf_IPsecSS_Item& item = *IPsecList.AddNew();
    item.FparsedID = n;
    item.ipsec_enabled = true;
    item.IKEv = ikeVersionNumber(value("keyexchange"));
    item.ph1P.t = FFormat;
    item.ph1P.SetText(value("ike"));
    item.ph1RemotePeer = value("right");
    // The starter's defaults: 3 h for IKE, 1 h for ESP.
    item.ph1Keylife = AddSecondsUnit(value("ikelifetime"), "3h");
    const std::string action = value("dpdaction");
    item.DPD_enable = action == "clear" || action == "hold" || action == "restart";
    if (item.DPD_enable) {
      const std::int32_t delay = TimeToSeconds(value("dpddelay"), 0);
      item.dpd_delay = static_cast<std::uint16_t>(std::clamp(delay, 0, 65535));
      if (delay > 0) {
        // Without the key the starter takes 150 s.
        const std::int32_t fails = TimeToSeconds(value("dpdtimeout"), 150) / delay - 1;
        item.dpd_maxfail = static_cast<std::uint16_t>(std::clamp(fails, 0, 65535));
      }
    }
    item.ph2P.t = FFormat;
    item.ph2P.SetText(value("esp"));
    item.ph2Keylife = AddSecondsUnit(value("lifetime"), "3600s");
    item.ph2P.Setsha256_96(value("sha256_96") == "yes");
    const std::vector<std::int32_t> subs = SubNumbers(FStroke, n);
    for (std::int32_t m : subs) {
      const TConfSection* sc = FStroke.FindLocalSection(SubConn(n, m));
      addSubnetPair(item, ValueOf(sc, "leftsubnet"), ValueOf(sc, "rightsubnet"));
    }
    if (subs.empty()) addSubnetPair(item, value("leftsubnet"), value("rightsubnet"));
  }
}

// ---- ipsec.secrets ----

void TLinuxConf_IPsec_strongSwan::appendSecret(TStrings& lines, const std::string& marker, const std::string& peer,
                                               const std::string& key) {
  if (!lines.empty() && !IsBlankLine(lines.back())) lines.emplace_back();
  lines.push_back(marker);
  // An empty key is written as an empty quoted string: strongSwan stops reading the file
  // at a key line without a key.
  lines.push_back(peer + " : PSK " + (key.empty() ? std::string("\"\"") : key));
}

void TLinuxConf_IPsec_strongSwan::CheckSecrets() {
  // A line break in a peer would start a secrets line of its own (a key for any peer); a
  // blank separates identities, so "192.0.2.1 %any" would give the key to any peer and
  // "192.0.2.1 : PSK other" would set another key.
  auto check = [](const std::string& what, const std::string& peer) {
    if (ipsec::HasControl(peer))
      throw EIPsecValueError("IPsec: the peer " + ipsec::Shown(peer) + " of " + what + " may not hold control characters");
    if (peer.find(' ') != std::string::npos)
      throw EIPsecValueError("IPsec: the peer " + ipsec::Shown(peer) + " of " + what + " may not hold blanks");
  };
  for (int n = 0; n < IPsecList.Count(); ++n) check(Fmt("connection %d", n), IPsecList.GetItems(n)->ph1RemotePeer);
  if (l2tpIPsecLinked()) {
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i)
      check(Fmt("the L2TP tunnel %d", lacs.GetLACLNSObjects(i)->IfIndex()), lacs.GetLACLNSObjects(i)->RemoteIP);
  }
}

void TLinuxConf_IPsec_strongSwan::genSecrets(TStrings& lines) {
  CheckSecrets();
  TStrings l = lines;
  // The model's own entries go, each marker with the key line below it.
  int remembered = -1;
  for (int i = static_cast<int>(l.size()) - 1; i >= 0; --i) {
    std::int32_t n = 0;
    const std::string trimmed = Trim(l[static_cast<std::size_t>(i)]);
    const bool marker = ConnMarkerNumber(l[static_cast<std::size_t>(i)], n) || StartsText("# conn l2tp", trimmed);
    if (marker) {
      if (remembered >= 0) l.erase(l.begin() + remembered);
      l.erase(l.begin() + i);
      remembered = -1;
      continue;
    }
    if (l[static_cast<std::size_t>(i)].find(':') != std::string::npos) remembered = i;
  }
  // Runs of blank lines shrink to one; blank lines at the end go.
  bool belowBlank = true;
  for (int i = static_cast<int>(l.size()) - 1; i >= 0; --i) {
    const bool blank = IsBlankLine(l[static_cast<std::size_t>(i)]);
    if (blank && belowBlank)
      l.erase(l.begin() + i);
    else
      belowBlank = blank;
  }
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    // A key read from a line of the user's stays in that line, which charon picks by the
    // connection's identities.
    bool inUsersLine = false;
    if (!item.FsecretIDs.empty())
      for (std::string& line : l) {
        std::string ids, key;
        if (!SecretSelectors(line, ids) || ids != item.FsecretIDs || !parseSecretLine(line, key)) continue;
        if (key != item.ph1PreSharedKey) line = ids + " : PSK " + EncodeSecret(item.ph1PreSharedKey);
        inUsersLine = true;
        break;
      }
    if (!inUsersLine)
      appendSecret(l, Fmt("# conn con%d", n), item.ph1RemotePeer, EncodeSecret(item.ph1PreSharedKey));
  }
  if (l2tpIPsecLinked()) {
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i) {
      const TLinuxConf_L2TP_LAC* lac = lacs.GetLACLNSObjects(i);
      appendSecret(l, Fmt("# conn l2tp-lac-lns%d", lac->IfIndex()), lac->RemoteIP, EncodeSecret(lac->ipsec_psk));
    }
    if (Fl2tp->lns().enabled) appendSecret(l, "# conn l2tp-lns", "%any", EncodeSecret(Fl2tp->lns().ipsec_psk));
  }
  lines = std::move(l);
}

void TLinuxConf_IPsec_strongSwan::fromSecrets(const TStrings& lines) {
  const bool linked = l2tpIPsecLinked();
  static const std::string lacHead = "# conn l2tp-lac-lns";
  std::vector<const TLinuxConf_IPsecSS_Item*> keyed;
  std::vector<bool> ownEntry(lines.size(), false);
  for (int i = static_cast<int>(lines.size()) - 2; i >= 0; --i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::string& below = lines[static_cast<std::size_t>(i) + 1];
    std::string key;
    std::int32_t n = 0;
    if (StartsText("# conn ", Trim(line))) ownEntry[static_cast<std::size_t>(i) + 1] = true;
    if (ConnMarkerNumber(line, n)) {
      TLinuxConf_IPsecSS_Item* item = IPsecList.ItemByParsedID(n);
      if (item && parseSecretLine(below, key)) {
        item->ph1PreSharedKey = key;
        keyed.push_back(item);
      }
    } else if (linked && line.size() > lacHead.size() && StartsText(lacHead, line) &&
               ipsec::ParseIndex(std::string_view(line).substr(lacHead.size()), n)) {
      TLinuxConf_L2TP_LAC* lac = Fl2tp->laclnsListd().findByIFIndex(n);
      if (lac && parseSecretLine(below, key)) lac->ipsec_psk = key;
    } else if (linked && line.size() == 15 && StartsText("# conn l2tp-lns", line)) {
      if (parseSecretLine(below, key)) Fl2tp->lns().ipsec_psk = key;
    }
  }
  // A connection without an entry of ours takes the key charon gives it: the line of the
  // user's naming both its identities, else one of them, else none (the first such line).
  for (const auto& holder : IPsecList) {
    TLinuxConf_IPsecSS_Item& item = *holder;
    if (item.FparsedID < 0 || std::find(keyed.begin(), keyed.end(), &item) != keyed.end()) continue;
    std::string local, remote;
    ConnectionIDs(FStroke, Conn(item.FparsedID), local, remote);
    int best = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string ids, key;
      if (ownEntry[i] || !SecretSelectors(lines[i], ids) || !parseSecretLine(lines[i], key)) continue;
      const bool anyID = ids.empty();
      const int score = anyID ? 0 : (HasWord(ids, remote) ? 2 : 0) + (HasWord(ids, local) ? 1 : 0);
      if (!anyID && score == 0) continue;
      if (score > best) {
        best = score;
        item.ph1PreSharedKey = key;
        item.FsecretIDs = ids;
      }
    }
  }
}

bool TLinuxConf_IPsec_strongSwan::parseSecretLine(const std::string& line, std::string& key) {
  // strongSwan ends the selectors at " : ", so IPv6 addresses keep their colons; a line
  // without it is read at its first ":".
  std::size_t p = line.find(" : ");
  std::size_t restAt = 0;
  if (p != std::string::npos) {
    restAt = p + 3;
  } else {
    p = line.find(':');
    if (p == std::string::npos) return false;
    restAt = p + 1;
  }
  std::string_view rest(line);
  rest.remove_prefix(restAt);
  auto skipBlanks = [](std::string_view& v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  };
  skipBlanks(rest);
  const std::size_t typeEnd = rest.find_first_of(" \t");
  if (typeEnd == std::string_view::npos || rest.substr(0, typeEnd) != "PSK") return false;
  rest.remove_prefix(typeEnd);
  skipBlanks(rest);
  if (rest.empty()) return false;
  if (rest.front() == '"' || rest.front() == '\'') {
    // A quoted key is taken as it stands, blanks included.
    const std::size_t close = rest.find(rest.front(), 1);
    if (close == std::string_view::npos) return false;
    key = std::string(rest.substr(1, close - 1));
    return true;
  }
  key = DecodeSecretPrintable(rest.substr(0, rest.find_first_of(" \t")));
  return true;
}

}  // namespace gw
