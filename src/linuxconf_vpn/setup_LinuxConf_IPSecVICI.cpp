// swanctl.conf: the VICI setup of strongSwan.
#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_L2TP.h"

namespace gw {

using ipsec::CommaItems;
using ipsec::FindSection;
using ipsec::IsUnreadProposal;
using ipsec::Fmt;
using ipsec::NumberedSections;
using ipsec::ValueOf;

namespace {

// Entry n of IPsecList owns connections.conN and secrets.ike-N, and its children repeat the
// number: for n = 2 and m = 0 the child is connections.con2.children.con2_0. The paths carry no
// trailing dot, so they serve for finding or removing a section; callers add the dot before a key.
std::string ConnPath(std::int32_t n) { return Fmt("connections.con%d", n); }
std::string ChildName(std::int32_t n, std::int32_t m) { return Fmt("con%d_%d", n, m); }
std::string SecretPath(std::int32_t n) { return Fmt("secrets.ike-%d", n); }
// charon's IKE rekey time where the file gives none.
constexpr std::int32_t kIKERekeyDefault = 4 * 3600;
// The same for a child's rekey time, one hour. genVICI compares against both to decide whether a
// key the file lacks may stay absent.
constexpr std::int32_t kChildRekeyDefault = 3600;

// The caller passes the connection path with its trailing dot. The LAC and LNS connections share
// these keys; the last two go through SetKVP like the model's own values, not through SetDefault.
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
  // Protocol 17 is UDP and 1701 the L2TP port. The local side is narrowed to that port, while the
  // remote side takes UDP from whatever port the peer uses.
  s.SetDefault(ch + "local_ts", "dynamic[17/1701]");
  s.SetDefault(ch + "remote_ts", "dynamic[17]");
  s.SetDefault(ch + "dpd_action", "trap");
}

}  // namespace

// Handles one endpoint per call: lac wins if both are given, and nothing is written if both are
// null. Values from the model go in with SetKVP, fixed choices with SetDefault.
void TLinuxConf_IPsec_strongSwan::genVICIL2TP(const TLinuxConf_L2TP_LAC* lac, const TLinuxConf_L2TP_LNS* lns) {
  TVICIFormat& s = FVICI;
  if (lac) {
    // The interface index is part of both section names, so genVICI can tell later which LAC
    // sections still have a tunnel, and fromVICI can find the secret of each LAC.
    const std::string name = Fmt("l2tp-lac-lns%d", lac->IfIndex());
    const std::string c = "connections." + name + ".";
    s.SetKVP(c + "remote_addrs", lac->RemoteIP);
    s.SetDefault(c + "local.id", "%any");
    s.SetDefault(c + "local.auth", "psk");
    s.SetKVP(c + "remote.id", lac->RemoteIP);
    s.SetDefault(c + "remote.auth", "psk");
    const std::string ch = c + "children." + name + ".";
    // The LAC knows its peer and brings the child up as soon as the connection is loaded. The LNS
    // below accepts any peer and so can only trap.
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

// Edits the FVICI tree in place, then turns it into text. The order matters: L2TP sections first,
// then renumbering, then connections, then secrets, and the removal of surplus sections after
// that.
void TLinuxConf_IPsec_strongSwan::genVICI(TStrings& lines) {
  TVICIFormat& s = FVICI;
  std::vector<std::int32_t> lacIndexes;
  if (l2tpIPsecLinked()) {
    TLACLNSStringList& lacs = Fl2tp->laclnsListd();
    for (int i = 0; i < lacs.Count(); ++i) {
      genVICIL2TP(lacs.GetLACLNSObjects(i), nullptr);
      // Remembers the tunnels that still exist. When L2TP is not linked to IPsec the list stays
      // empty, so the two loops below remove every LAC section.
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

  // Must run before the loop below, which looks up the old section of entry n under con<n>.
  // Without it, an entry that moved would inherit the keys of another connection.
  RenumberVICI();
  // Per connection: whether its peer is the one the file gave it (read before any change).
  std::vector<bool> peerKept(static_cast<std::size_t>(IPsecList.Count()), false);
  for (int n = 0; n < IPsecList.Count(); ++n) {
    TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    // A disabled entry writes nothing but still uses up its position: with entry 1 disabled, the
    // others write con0 and con2.
    if (!item.ipsec_enabled) continue;
    const std::string c = ConnPath(n) + ".";
    // Looked up before the first key is written, since writing creates the section and a new
    // connection would then pass for one of the file.
    const TConfSection* had = FindSection(s, ConnPath(n));
    // A connection of the file keeps what the file leaves to charon's defaults; keys of our
    // own choice go into new connections only.
    const bool fresh = had == nullptr;
    auto ownDefault = [&](const std::string& key, const std::string& value) {
      if (fresh) s.SetDefault(c + key, value);
    };
    // A key the file leaves out stays out while the model holds what charon takes for it.
    auto setUnlessDefault = [&](const std::string& key, const std::string& value, bool isDefault) {
      if (fresh || s.HasKey(c + key) || !isDefault) s.SetKVP(c + key, value);
    };
    // The identities stay as the file gives them while the peer stays.
    const bool samePeer = !fresh && ValueOf(had, "remote_addrs") == item.ph1RemotePeer;
    peerKept[static_cast<std::size_t>(n)] = samePeer;
    const bool dpd = item.DPD_enable && item.dpd_delay != 0;
    s.SetKVP(c + "version", item.IKEv);
    ownDefault("unique", "replace");
    ownDefault("fragmentation", "yes");
    s.SetKVP(c + "remote_addrs", item.ph1RemotePeer);
    ownDefault("local.id", "%any");
    s.SetKVP(c + "local.auth", "psk");
    if (!samePeer) s.SetKVP(c + "remote.id", item.ph1RemotePeer);
    s.SetKVP(c + "remote.auth", "psk");
    setUnlessDefault("dpd_delay", dpd ? SecondsText(item.dpd_delay) : "0s", !dpd);
    // The timeout covers one delay more than the allowed failures: a delay of 30 with 5 failures
    // gives 180 seconds, and fromVICI gets back 180 / 30 - 1 = 5. Zero failures is also what
    // fromVICI reads from an absent timeout, so that case counts as the default.
    setUnlessDefault("dpd_timeout", dpd ? SecondsText((item.dpd_maxfail + 1) * item.dpd_delay) : "0s",
                     !dpd || item.dpd_maxfail == 0);
    // Compared in seconds, so "4h" and "14400s" both count as the default. The fallback of -1
    // matches no default, so a text that can't be read as a time is written out, not dropped.
    setUnlessDefault("rekey_time", AddSecondsUnit(item.ph1Keylife, item.ph1Keylife),
                     TimeToSeconds(item.ph1Keylife, -1) == kIKERekeyDefault);
    // The format has to be set before GetText, and before IsUnreadProposal, which compares texts
    // in that same format.
    item.ph1P.t = FFormat;
    setUnlessDefault("proposals", item.ph1P.GetText(), IsUnreadProposal(item.ph1P));
    std::int32_t m = 0;
    item.ph2P.t = FFormat;
    for (const auto& [name, value] : item.ph2SA_net().Items()) {
      const TStrings remotes = CommaItems(value);
      // Normally each remote network gets a child of its own. A child of the file that listed
      // several takes them in one step: with remotes A, B, C and an old con0_0 holding A,B, con0_0
      // keeps both and con0_1 gets C.
      for (std::size_t r = 0; r < remotes.size();) {
        const std::string ch = c + "children." + ChildName(n, m) + ".";
        const TConfSection* hadChild = FindSection(s, c + "children." + ChildName(n, m));
        const bool freshChild = hadChild == nullptr;
        auto childDefault = [&](const std::string& key, const std::string& value) {
          if (freshChild) s.SetDefault(ch + key, value);
        };
        // A child of the file with several remote networks keeps them while the model
        // lists them in its order.
        std::string remoteTs = remotes[r];
        std::size_t taken = 1;
        if (!freshChild && ValueOf(hadChild, "local_ts") == LocalNetwork(name)) {
          const TStrings own = CommaItems(ValueOf(hadChild, "remote_ts"));
          // The length check has to come first, because std::equal reads as many items from
          // remotes as own holds and would run past the end. A single network needs no special
          // case, as remotes[r] already covers it.
          if (own.size() > 1 && r + own.size() <= remotes.size() &&
              std::equal(own.begin(), own.end(), remotes.begin() + static_cast<std::ptrdiff_t>(r))) {
            remoteTs = ValueOf(hadChild, "remote_ts");
            taken = own.size();
          }
        }
        childDefault("mode", "tunnel");
        childDefault("policies", "yes");
        // As for the connection: a key the child leaves out stays out while it holds charon's default.
        auto childUnlessDefault = [&](const std::string& key, const std::string& value, bool isDefault) {
          if (freshChild || s.HasKey(ch + key) || !isDefault) s.SetKVP(ch + key, value);
        };
        childUnlessDefault("esp_proposals", item.ph2P.GetText(), IsUnreadProposal(item.ph2P));
        childUnlessDefault("rekey_time", AddSecondsUnit(item.ph2Keylife, item.ph2Keylife),
                           TimeToSeconds(item.ph2Keylife, -1) == kChildRekeyDefault);
        childUnlessDefault("sha256_96", item.ph2P.IsSHA256_96() ? "yes" : "no", !item.ph2P.IsSHA256_96());
        childDefault("updown", "/usr/libexec/ipsec/_updown iptables");
        childDefault("ipcomp", "yes");
        s.SetKVP(ch + "local_ts", LocalNetwork(name));
        s.SetKVP(ch + "remote_ts", remoteTs);
        childDefault("start_action", "trap");
        // With DPD on, a new child gets the action and an existing one keeps what it has. With DPD
        // off the key is removed from either.
        if (freshChild && dpd)
          s.SetDefault(ch + "dpd_action", "trap");
        else if (!dpd)
          s.Remove(ch + "dpd_action");
        r += taken;
        ++m;
      }
    }
    // m is now the number of children written, so higher numbers are left over from the file. If
    // con1 had four children and now needs two, con1_2 and con1_3 go.
    for (std::int32_t old : NumberedSections(FindSection(s, c + "children"), Fmt("con%d_", n)))
      if (old >= m) s.Remove(c + "children." + ChildName(n, old));
  }
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    const std::string sec = SecretPath(n) + ".";
    // A secret of the file keeps the identities it names while its connection keeps its peer.
    const bool freshSecret = FindSection(s, SecretPath(n)) == nullptr;
    s.SetKVP(sec + "secret", EncodeSecret(item.ph1PreSharedKey));
    if (freshSecret) s.SetDefault(sec + "id-0", "%any");
    // A changed peer needs a new id-1 even in an existing section, or the secret would stay tied
    // to the old address.
    if (freshSecret || !peerKept[static_cast<std::size_t>(n)]) s.SetKVP(sec + "id-1", item.ph1RemotePeer);
  }
  // Connections past the end of the list go, with their keys.
  for (std::int32_t n : NumberedSections(FindSection(s, "connections"), "con"))
    if (n >= IPsecList.Count()) s.Remove(ConnPath(n));
  for (std::int32_t n : NumberedSections(FindSection(s, "secrets"), "ike-"))
    if (n >= IPsecList.Count()) s.Remove(SecretPath(n));
  SettleNumbers();
  s.GetStrings(lines);
}

// The sections of each connection read from the file move to its position now; those of
// connections gone go.
void TLinuxConf_IPsec_strongSwan::RenumberVICI() {
  TConfSection* connections = nullptr;
  TConfSection* secrets = nullptr;
  // Either pointer stays null when the file has no such section, hence the null checks further
  // down.
  FVICI.TryGetSection("connections", connections);
  FVICI.TryGetSection("secrets", secrets);
  struct Move {
    std::int32_t from, to;
  };
  std::vector<Move> moves;
  // All moves are collected before anything is renamed, so the numbers here are still those of the
  // file. A negative target means the connection is gone.
  for (std::int32_t k : NumberedSections(connections, "con")) moves.push_back({k, NewNumber(k)});
  // Secrets without a connection of the same number need a move of their own; the others are
  // covered by the move of their connection.
  for (std::int32_t k : NumberedSections(secrets, "ike-"))
    if (!connections || !connections->IsSection(Fmt("con%d", k))) moves.push_back({k, NewNumber(k)});
  // Neither trimmed away nor the conf sections' mark of a repeated key.
  const std::string parked = "\x7F";
  for (const Move& mv : moves) {
    if (mv.to == mv.from) continue;
    if (connections && connections->IsSection(Fmt("con%d", mv.from))) {
      if (mv.to < 0) {
        connections->Remove(Fmt("con%d", mv.from));
      } else {
        connections->RenameLocalSection(Fmt("con%d", mv.from), parked + Fmt("con%d", mv.to));
        TConfSection* children = nullptr;
        if (connections->FindLocalSection(parked + Fmt("con%d", mv.to))->IsSection("children"))
          children = connections->GetLocalSection(parked + Fmt("con%d", mv.to))->GetLocalSection("children");
        // Child names contain the connection's number, so they change too: moving con3 to 1 turns
        // con3_0 into con1_0. The part after the underscore stays.
        for (std::int32_t m : NumberedSections(children, Fmt("con%d_", mv.from)))
          children->RenameLocalSection(ChildName(mv.from, m), parked + ChildName(mv.to, m));
      }
    }
    if (secrets && secrets->IsSection(Fmt("ike-%d", mv.from))) {
      if (mv.to < 0)
        secrets->Remove(Fmt("ike-%d", mv.from));
      else
        secrets->RenameLocalSection(Fmt("ike-%d", mv.from), parked + Fmt("ike-%d", mv.to));
    }
  }
  // Second pass, run once every section has left its old name. It loops over copies of the key
  // lists because renaming changes the lists themselves. The children are renamed before their
  // connection, while the pointer to it is still at hand.
  auto unpark = [&](TConfSection* section) {
    if (!section) return;
    for (const std::string& name : TStrings(section->keys()))
      if (name.rfind(parked, 0) == 0 && section->IsSection(name)) {
        TConfSection* child = section->GetLocalSection(name);
        if (child->IsSection("children")) {
          TConfSection* children = child->GetLocalSection("children");
          for (const std::string& cn : TStrings(children->keys()))
            if (cn.rfind(parked, 0) == 0) children->RenameLocalSection(cn, cn.substr(parked.size()));
        }
        section->RenameLocalSection(name, name.substr(parked.size()));
      }
  };
  unpark(connections);
  unpark(secrets);
}

// Keeps the parsed tree in FVICI as well as filling the model, so a later genVICI works on the
// file's own sections.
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
    // The number in the file can differ from the position in the list: con0 and con2 alone become
    // the first and second entry.
    item.FparsedID = n;
    item.ipsec_enabled = true;
    item.IKEv = ValueOf(c, "version");
    item.ph1P.t = FFormat;
    item.ph1P.SetText(ValueOf(c, "proposals"));
    item.ph1RemotePeer = ValueOf(c, "remote_addrs");
    // An absent key gives 4h, the same time as kIKERekeyDefault, so genVICI leaves it absent. The
    // child's 3600s below pairs with kChildRekeyDefault in the same way.
    item.ph1Keylife = AddSecondsUnit(ValueOf(c, "rekey_time"), "4h");
    item.DPD_enable = false;
    const std::int32_t delay = TimeToSeconds(ValueOf(c, "dpd_delay"), 0);
    if (delay > 0) {
      item.DPD_enable = true;
      item.dpd_delay = static_cast<std::uint16_t>(std::min(delay, 65535));
      // The check for a positive delay also guards this division. An absent timeout gives -1 here,
      // which the clamp turns into 0.
      const std::int32_t fails = TimeToSeconds(ValueOf(c, "dpd_timeout"), 0) / delay - 1;
      item.dpd_maxfail = static_cast<std::uint16_t>(std::clamp(fails, 0, 65535));
    }
    const TConfSection* children = c->FindLocalSection("children");
    // The model holds one set of phase 2 settings per connection, taken from child 0. The other
    // children add only their network pairs, and genVICI gives the same proposals to all children.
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
      // Matched by interface index, the name genVICIL2TP writes. A tunnel without a section keeps
      // the key it has.
      if (const TConfSection* sec = secrets->FindLocalSection(Fmt("ike-l2tp-lac-%d", lac->IfIndex())))
        lac->ipsec_psk = DecodeSecretPrintable(ValueOf(sec, "secret"));
    }
    if (const TConfSection* sec = secrets->FindLocalSection("ike-l2tp-lns"))
      Fl2tp->lns().ipsec_psk = DecodeSecretPrintable(ValueOf(sec, "secret"));
  }
}

namespace ipsec {

// True when the list gives the same text as a copy reset through SetText, meaning it holds nothing
// worth writing. Working on a copy leaves the caller's list alone and keeps its format, so both
// texts are comparable.
bool IsUnreadProposal(const TIPSecSSProposalList& list) {
  TIPSecSSProposalList blank = list;
  blank.SetText("");
  return blank.GetText() == list.GetText();
}

}  // namespace ipsec

}  // namespace gw
