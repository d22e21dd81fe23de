// The IPsec model: its files, its connections, the queries the other Linux files ask,
// and the choice between the four setups.
#include "setup_LinuxConf_IPSec.h"

#include <algorithm>
#include <climits>

#include "gw_text.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_general.h"

namespace gw {

using ipsec::CommaItems;
using ipsec::Fmt;
using ipsec::JoinItem;

namespace {
// Written as the only line of swanctl.conf and ipsec.conf for the "cli" setup, and recognised by
// isIgnoreMarker in exactly this form; with another text, files already written would be read as
// real configurations.
const char kIgnoreMarker[] = "# Ignore this file";

// An integer (0 false) or "true"/"false" in any letter case; anything else false.
bool BoolValue(const std::string& text) {
  std::int32_t n = 0;
  if (TryStrToInt(text, n)) return n != 0;
  return SameText(text, "true");
}

// name=value lines: the value of the first line whose name matches without regard to case.
bool NamedValue(const TStrings& lines, const std::string& name, std::string& value) {
  // Only the first '=' splits a line, so "a=b=c" gives "b=c" for a. Blanks around the name count,
  // and value is left untouched when no line matches.
  for (const std::string& line : lines) {
    const std::size_t p = line.find('=');
    if (p != std::string::npos && SameText(std::string_view(line).substr(0, p), name)) {
      value = line.substr(p + 1);
      return true;
    }
  }
  return false;
}
}  // namespace

// ---- one connection ----

TLinuxConf_IPsecSS_Item::TLinuxConf_IPsecSS_Item() {
  ph1P.SetText("aes256-sha256-modp2048,default");
  ph2Keylife = "1h";
  ph2P.SetText("aes256-sha384-modp2048,default");
  ph2P.forESP = true;
}

std::unique_ptr<TLinuxConf_IPsecSS_Item> TLinuxConf_IPsecSS_Item::Clone() const {
  auto c = std::make_unique<TLinuxConf_IPsecSS_Item>();
  c->CopyValues(*this);
  return c;
}

// Clone relies on this list, so a new field has to be added here or copies lose it. FparsedID is
// not copied: a copy keeps the number its constructor gave it, not that of its source.
void TLinuxConf_IPsecSS_Item::CopyValues(const TLinuxConf_IPsecSS_Item& s) {
  IKEv = s.IKEv;
  ph1P = s.ph1P;
  ph1Keylife = s.ph1Keylife;
  ph1PreSharedKey = s.ph1PreSharedKey;
  ph1RemotePeer = s.ph1RemotePeer;
  ph2P = s.ph2P;
  ph2Keylife = s.ph2Keylife;
  Fph2SA_net = s.Fph2SA_net;
  Fph2SP_net = s.Fph2SP_net;
  addRouteToSelf = s.addRouteToSelf;
  DPD_enable = s.DPD_enable;
  dpd_delay = s.dpd_delay;
  dpd_retry = s.dpd_retry;
  dpd_maxfail = s.dpd_maxfail;
  ipsec_enabled = s.ipsec_enabled;
  remoteID = s.remoteID;
}

// The name may carry the tunnel part: "ipsec0:eth0" and "eth0" both look up eth0 in Fph2SP_net.
std::string TLinuxConf_IPsecSS_Item::GetnetworksN(std::string_view name) const {
  return Fph2SP_net.Value(TLinuxConf_IPsec_strongSwan::ipsecEth(name));
}

// ---- the list ----

TLinuxConf_IPsecSS_Item* TLinuxConf_IPsecSS_List::Add(std::unique_ptr<TLinuxConf_IPsecSS_Item> item) {
  // The list owns the item; the returned pointer is good only while the item stays in the list.
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TLinuxConf_IPsecSS_Item* TLinuxConf_IPsecSS_List::AddNew() { return Add(std::make_unique<TLinuxConf_IPsecSS_Item>()); }

// The index has to lie between 0 and Count() - 1, as nothing is checked here. Later items move
// down one place but keep their FparsedID, by which ItemByParsedID and NewNumber still find them.
void TLinuxConf_IPsecSS_List::Delete(int i) { FItems.erase(FItems.begin() + i); }

TLinuxConf_IPsecSS_Item* TLinuxConf_IPsecSS_List::ItemByParsedID(std::int32_t n) const {
  // The item at place n is taken when its number is n or still unset (-1); otherwise the list is
  // searched. With items read as 0, 1, 2 and the first deleted, asking for 1 meets number 2 at
  // place 1 and then finds number 1 at place 0. Asking for 0 gives null.
  if (n >= 0 && n < Count()) {
    TLinuxConf_IPsecSS_Item* at = GetItems(n);
    if (at->FparsedID == n || at->FparsedID == -1) return at;
  }
  for (const auto& item : FItems)
    if (item->FparsedID == n) return item.get();
  return nullptr;
}

// ---- the model ----

TLinuxConf_IPsec_strongSwan::TLinuxConf_IPsec_strongSwan(TLinuxConfIPsecParent* parent) : Fparent(parent) {
  // The files have to be added before loadDefaults runs, which uses these pointers without a test.
  file_ipsec_conf = AddConfFile("etc\\ipsec.conf", "");
  file_ipsec_secrets = AddConfFile("etc\\ipsec.secrets", "");
  file_swanctl_conf = AddConfFile("etc\\swanctl\\swanctl.conf", "");
  file_racoon_conf = AddConfFile("etc\\racoon\\racoon.conf", "");
  file_psk_txt = AddConfFile("etc\\racoon\\psk.txt", "");
  file_ipsec_ipup = AddConfFile("etc\\racoon\\ipsec-ip-up", "");
  file_ipsec_ipdown = AddConfFile("etc\\racoon\\ipsec-ip-down", "");
  file_ipsec_tools_conf = AddConfFile("etc\\ipsec-tools.conf", "IPSECTOOLSCONF");
  // The pre-shared keys (racoon refuses a psk.txt that others may read).
  for (TLinuxConfFile* f : {file_ipsec_secrets, file_swanctl_conf, file_psk_txt}) f->Setsecret(true);
  for (TLinuxConfFile* f : {file_ipsec_ipup, file_ipsec_ipdown}) f->Setexecutable(true);
  initRacoonTables();
  loadDefaults();
}

TLinuxConf_IPsec_strongSwan::~TLinuxConf_IPsec_strongSwan() {
  IPsecList.Clear();
  FreeConfFiles();
}

// Entries not set here stay empty, such as the DES ones of ArrAuthentication1. The Blowfish
// variants share one keyword without a key length, while the AES keywords carry theirs.
void TLinuxConf_IPsec_strongSwan::initRacoonTables() {
  for (auto& s : ArrEncryption) s.clear();
  for (auto& s : ArrAuthentication1) s.clear();
  for (auto& s : ArrAuthentication2) s.clear();
  ArrEncryption[ipse_DES] = "des";
  ArrEncryption[ipse_3DES] = "3des";
  ArrEncryption[ipse_Blowfish] = "blowfish";
  ArrEncryption[ipse_Blowfish128] = "blowfish";
  ArrEncryption[ipse_Blowfish192] = "blowfish";
  ArrEncryption[ipse_Blowfish256] = "blowfish";
  ArrEncryption[ipse_AES128] = "aes 128";
  ArrEncryption[ipse_AES256] = "aes 256";
  ArrAuthentication1[ipsa_MD5] = "md5";
  ArrAuthentication1[ipsa_SHA1] = "sha1";
  ArrAuthentication1[ipsa_SHA2_256] = "sha256";
  ArrAuthentication1[ipsa_SHA2_384] = "sha384";
  ArrAuthentication1[ipsa_SHA2_512] = "sha512";
  ArrAuthentication2[ipsa_DES] = "des";
  ArrAuthentication2[ipsa_3DES] = "3des";
  ArrAuthentication2[ipsa_MD5] = "hmac_md5";
  ArrAuthentication2[ipsa_SHA1] = "hmac_sha1";
  ArrAuthentication2[ipsa_SHA2_256] = "hmac_sha256";
  ArrAuthentication2[ipsa_SHA2_256_96b] = "hmac_sha256";
  ArrAuthentication2[ipsa_SHA2_384] = "hmac_sha384";
  ArrAuthentication2[ipsa_SHA2_512] = "hmac_sha512";
}

// Resets files and model together. Fl2tp goes back to null and stays so until l2tpIPsecLinked
// finds an L2TP model that uses IPsec.
void TLinuxConf_IPsec_strongSwan::loadDefaults() {
  for (TLinuxConfFile* f : {file_ipsec_conf, file_ipsec_secrets, file_swanctl_conf, file_racoon_conf, file_psk_txt,
                            file_ipsec_ipup, file_ipsec_ipdown, file_ipsec_tools_conf})
    LoadFileDefaults(f);
  FVICI.Clear();
  FStroke.Clear();
  Flog = "info";
  FFormat = "racoon";
  IPsecList.Clear();
  Fl2tp = nullptr;
}

// Only the lines of the files are copied; the connection list and the format stay as they are
// until toData runs.
void TLinuxConf_IPsec_strongSwan::CopyFiles(const TLinuxConf_IPsec_strongSwan& s) {
  file_ipsec_conf->Setdata(s.file_ipsec_conf->data());
  file_ipsec_secrets->Setdata(s.file_ipsec_secrets->data());
  file_swanctl_conf->Setdata(s.file_swanctl_conf->data());
  file_racoon_conf->Setdata(s.file_racoon_conf->data());
  file_psk_txt->Setdata(s.file_psk_txt->data());
  file_ipsec_ipup->Setdata(s.file_ipsec_ipup->data());
  file_ipsec_ipdown->Setdata(s.file_ipsec_ipdown->data());
  file_ipsec_tools_conf->Setdata(s.file_ipsec_tools_conf->data());
}

// fromData empties the files of setups not chosen, because toData picks the setup by which files
// hold lines: a swanctl.conf left behind would win over a new racoon.conf at the next reading.
void TLinuxConf_IPsec_strongSwan::ClearRacoon() {
  for (TLinuxConfFile* f : {file_racoon_conf, file_psk_txt, file_ipsec_ipup, file_ipsec_ipdown, file_ipsec_tools_conf})
    f->Setdata({});
}

void TLinuxConf_IPsec_strongSwan::ClearStroke() {
  file_ipsec_conf->Setdata({});
  file_ipsec_secrets->Setdata({});
}

void TLinuxConf_IPsec_strongSwan::ClearVICI() { file_swanctl_conf->Setdata({}); }

// Lower case matters, as the other methods compare the format exactly with "cli", "vici", "stroke"
// and "racoon".
void TLinuxConf_IPsec_strongSwan::SetsetupFormat(const std::string& v) { FFormat = LowerCase(v); }

// A value of blanks alone becomes "info"; any other is stored untrimmed.
void TLinuxConf_IPsec_strongSwan::Setlog(const std::string& v) { Flog = Trim(v).empty() ? "info" : v; }

namespace {

// Connection sections that follow the model (its connections and L2TP's), not the file.
bool ModelConnectionName(std::string_view name) {
  std::int32_t n = 0;
  if (name == "l2tp" || name == "l2tp-lns") return true;
  // The tail after the 12 characters of "l2tp-lac-lns" must parse as an index. Further down,
  // "con3_1" is split into 3 and 1, and both parts must parse.
  if (name.starts_with("l2tp-lac-lns")) return ipsec::ParseIndex(name.substr(12), n);
  if (!name.starts_with("con")) return false;
  name.remove_prefix(3);
  const std::size_t sub = name.find('_');
  if (sub == std::string_view::npos) return ipsec::ParseIndex(name, n);
  return ipsec::ParseIndex(name.substr(0, sub), n) && ipsec::ParseIndex(name.substr(sub + 1), n);
}

}  // namespace

bool TLinuxConf_IPsec_strongSwan::ipsec_enabled() const {
  // In use by the connections there are, not by the files' length: the first writing
  // changes that length (a blank line, comments dropped), and the hooks, firewall rules
  // and defaults that follow from it must not change with it.
  if (std::any_of(IPsecList.begin(), IPsecList.end(), [](const auto& i) { return i->ipsec_enabled; })) return true;
  // Connections of the file read that the model keeps as they stand (racoon.conf is
  // written from the model's alone; L2TP's connections follow the L2TP model).
  if (FFormat == "stroke") {
    // "conn %default" only holds values that other connections inherit, so it does not count as
    // one. The five characters of "conn " are cut off before the name is tested.
    for (const std::string& name : FStroke.keys())
      if (name.starts_with("conn ") && name != "conn %default" && FStroke.IsSection(name) &&
          !ModelConnectionName(std::string_view(name).substr(5)))
        return true;
  } else if (FFormat == "vici") {
    if (const TConfSection* c = ipsec::FindSection(FVICI, "connections"))
      for (const std::string& name : c->keys())
        if (c->IsSection(name) && !ModelConnectionName(name)) return true;
  }
  // For "racoon" and "cli" the enabled connections of the list alone decide.
  return false;
}

void TLinuxConf_IPsec_strongSwan::GetIfListA(TStrings& list) const {
  // The number is the place in the list, counting disabled connections too, so that GetipsecN can
  // turn "ipsec1:eth0" back into the second item. Names are appended to what the list already
  // holds.
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item* item = IPsecList.GetItems(n);
    if (!item->ipsec_enabled) continue;
    for (const auto& [name, value] : item->ph2SP_net().Items()) list.push_back(Fmt("ipsec%d:%s", n, name.c_str()));
  }
}

TLinuxConf_IPsecSS_Item* TLinuxConf_IPsec_strongSwan::GetipsecN(std::string_view name) const {
  if (name.substr(0, 5) != "ipsec") return nullptr;
  const std::size_t colon = name.find(':');
  // In "ipsec12:eth0" the colon is at 7, so two characters from position 5 give "12"; without a
  // colon the whole rest is the number. Text that is no number, or a number beyond the list, gives
  // null, so callers must test the result.
  const std::string_view number = colon == std::string_view::npos || colon == 0 ? name.substr(5) : name.substr(5, colon - 5);
  std::int32_t n = 0;
  if (!TryStrToInt(number, n) || n < 0 || n >= IPsecList.Count()) return nullptr;
  return IPsecList.GetItems(n);
}

// "ipsec0:eth0" gives "eth0", and "ipsec0" without a colon comes back whole. Names that do not
// start with "ipsec" are returned unchanged, so the colon of an alias such as "eth0:1" survives.
std::string TLinuxConf_IPsec_strongSwan::ipsecEth(std::string_view name) {
  if (name.substr(0, 5) != "ipsec") return std::string(name);
  const std::size_t colon = name.find(':');
  return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

// Fl2tp is set as a side effect, and only on success. On false it keeps its earlier value, so the
// result, not the pointer, tells whether the two are linked.
bool TLinuxConf_IPsec_strongSwan::l2tpIPsecLinked() {
  TLinuxConf_L2TP* l = Fparent ? Fparent->L2TPModel() : nullptr;
  if (!l || !l->ipsec_enabled()) return false;
  Fl2tp = l;
  return true;
}

void TLinuxConf_IPsec_strongSwan::addSubnetPair(TLinuxConf_IPsecSS_Item& item, const std::string& local,
                                                const std::string& remote) const {
  // Entries are keyed by what the parent returns for the local network, or by the network itself
  // when there is no parent.
  const std::string name = Fparent ? Fparent->getNetworkIfname(local) : local;
  std::string value = item.ph2SA_net().Value(name);
  // Several remotes of one local network gather in a single value. Both lists then get the value
  // built from ph2SA_net, so a differing ph2SP_net entry of that name is replaced.
  if (!remote.empty()) value = JoinItem(value, remote);
  item.ph2SA_net().SetValue(name, value);
  item.ph2SP_net().SetValue(name, value);
}

// A local network that names no interface (an IPv6 subnet read from ipsec.conf) stays as read.
// Blanks around an interface name are no part of it.
std::string TLinuxConf_IPsec_strongSwan::LocalNetwork(const std::string& entryName) const {
  const std::string name = Trim(entryName);
  const std::string network = Fparent ? Fparent->getEthNetwork(name) : std::string();
  return network.empty() ? name : network;
}

// ---- setup choice ----

bool TLinuxConf_IPsec_strongSwan::isIgnoreMarker(const TStrings& lines) {
  return lines.size() == 1 && lines.front() == kIgnoreMarker;
}

// The first match decides: the ignore marker, then swanctl.conf, ipsec.conf and racoon.conf. The
// marker has to be tested first, since a file holding it is not empty and would be parsed as a
// configuration. With none of these files filled, FFormat keeps its value and the list stays
// empty.
void TLinuxConf_IPsec_strongSwan::toData() {
  IPsecList.Clear();
  if (isIgnoreMarker(file_swanctl_conf->data()) || isIgnoreMarker(file_ipsec_conf->data())) {
    FFormat = "cli";
  } else if (!file_swanctl_conf->data().empty()) {
    FFormat = "vici";
    fromVICI(file_swanctl_conf->data());
  } else if (!file_ipsec_conf->data().empty()) {
    FFormat = "stroke";
    fromStroke(file_ipsec_conf->data());
    fromSecrets(file_ipsec_secrets->data());
  } else if (!file_racoon_conf->data().empty()) {
    FFormat = "racoon";
    fromRacoon();
  }
  // Comes last because it sets a flag on connections that the readers above have to create first.
  readZXTconf();
}

// A first proposal made of the dialog's choices (every keyword known) that strongSwan
// cannot take: an IKE proposal needs an encryption and an integrity or PRF algorithm (charon
// discards the connection otherwise), and strongSwan has no DES or 3DES integrity (the
// keyword would be read as a second cipher, leaving ESP without integrity). Proposals the
// file holds in a form of its own stay as they are.
void TLinuxConf_IPsec_strongSwan::CheckProposals() const {
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    for (const TIPSecSSProposalList* list : {&item.ph1P, &item.ph2P}) {
      const TIPSecSSProposal& p = list->FfirstR;
      // Just the first proposal of each list is examined; an unknown keyword in it, or no text at
      // all, ends the check for that list.
      if (p.FUnknown != 0 || list->FfirstP.empty()) continue;
      const bool ike = list == &item.ph1P;
      const bool desIntegrity = p.Authentication == ipsa_DES || p.Authentication == ipsa_3DES;
      // A GCM cipher brings its own integrity, so ESP needs nothing beside it, while IKE still
      // needs a PRF. With ipsa_DES, a plain AES cipher is refused in both lists for want of
      // integrity, but a GCM cipher only in the IKE list, for want of a PRF.
      const bool aead = EncryptionKeyword(p.Encryption).find("gcm") != std::string_view::npos;
      std::string lacks;
      if (ike && p.Encryption == ipse_none)
        lacks = "an encryption algorithm";
      else if (ike && (p.Authentication == ipsa_none || desIntegrity))
        lacks = aead ? "a PRF algorithm" : "an integrity algorithm";
      else if (!ike && !aead && desIntegrity)
        lacks = "an integrity algorithm (strongSwan has no DES or 3DES integrity)";
      if (lacks.empty()) continue;
      throw EIPsecValueError(Fmt("IPsec: connection %d (peer %s): the %s proposal \"%s\" lacks ", n,
                                 ipsec::Shown(item.ph1RemotePeer).c_str(), ike ? "IKE" : "ESP",
                                 list->FfirstP.c_str()) +
                             lacks);
    }
  }
}

// A section no connection was read from (its connection deleted, even when every one
// read is) goes: a new connection at its place gets none of its hand-set keys.
std::int32_t TLinuxConf_IPsec_strongSwan::NewNumber(std::int32_t k) const {
  // With connections read as 0, 1, 2 and the middle one deleted, 2 gives 1, its present place, and
  // 1 gives -1.
  for (int n = 0; n < IPsecList.Count(); ++n)
    if (IPsecList.GetItems(n)->FparsedID == k) return n;
  return -1;
}

// Makes the present places the numbers to match from now on. The old numbers are lost, so this
// must not run before the last NewNumber call that needs them.
void TLinuxConf_IPsec_strongSwan::SettleNumbers() {
  for (int n = 0; n < IPsecList.Count(); ++n) IPsecList.GetItems(n)->FparsedID = n;
}

// strongSwan takes an empty key (stroke) or drops the secret (VICI); a DPD timeout past
// the 32-bit seconds cannot be written.
void TLinuxConf_IPsec_strongSwan::CheckKeysAndTimes() const {
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    if (item.ph1PreSharedKey.empty())
      throw EIPsecValueError(Fmt("IPsec: connection %d (peer %s) has no pre-shared key", n,
                                 ipsec::Shown(item.ph1RemotePeer).c_str()));
    // Widened to 64 bits before the sum and the product, so that a too large timeout is seen and
    // reported instead of overflowing. With dpd_maxfail 5 and dpd_delay 10 the timeout is 60 s.
    const std::int64_t timeout = (static_cast<std::int64_t>(item.dpd_maxfail) + 1) * item.dpd_delay;
    if (item.DPD_enable && timeout > INT32_MAX)
      throw EIPsecValueError(Fmt("IPsec: connection %d (peer %s): the DPD timeout of %d failures of %d s is %lld s, "
                                 "more than %d s",
                                 n, ipsec::Shown(item.ph1RemotePeer).c_str(), item.dpd_maxfail, item.dpd_delay,
                                 static_cast<long long>(timeout), INT32_MAX));
  }
}

void TLinuxConf_IPsec_strongSwan::fromData() {
  // These checks, and CheckSecrets below, run ahead of the first Setdata, so when one of them
  // throws the files still hold their former lines.
  if (FFormat == "stroke" || FFormat == "vici") {
    CheckProposals();
    CheckKeysAndTimes();
  }
  if (FFormat == "cli") {
    // Both files get the marker in place of any configuration they held; the secrets and racoon
    // files are left alone.
    file_swanctl_conf->Setdata({kIgnoreMarker});
    file_ipsec_conf->Setdata({kIgnoreMarker});
  } else if (FFormat == "stroke") {
    CheckSecrets();
    ClearVICI();
    ClearRacoon();
    // The generators work on copies of the present lines, and each file is set only once its
    // generator has returned.
    TStrings conf = file_ipsec_conf->data(), secrets = file_ipsec_secrets->data();
    genStroke(conf);
    file_ipsec_conf->Setdata(conf);
    genSecrets(secrets);
    file_ipsec_secrets->Setdata(secrets);
  } else if (FFormat == "vici") {
    ClearStroke();
    ClearRacoon();
    TStrings conf = file_swanctl_conf->data();
    genVICI(conf);
    file_swanctl_conf->Setdata(conf);
  } else if (FFormat == "racoon") {
    // Building comes before clearing: if BuildRacoon throws, the stroke and VICI files are still
    // untouched.
    RacoonTexts texts = BuildRacoon();
    ClearStroke();
    ClearVICI();
    CommitRacoon(std::move(texts));
  }
}

void TLinuxConf_IPsec_strongSwan::readZXTconf(const TStrings* list) {
  TStrings scratch;
  // A list passed in is used even when it is empty; the parent's lines serve only when none is
  // passed.
  if (list)
    scratch = *list;
  else if (Fparent)
    scratch = Fparent->ZXTConfLines();
  const bool enabled = ipsec_enabled();
  for (int n = 0; n < IPsecList.Count(); ++n) {
    TLinuxConf_IPsecSS_Item* item = IPsecList.GetItems(n);
    if (!enabled || !item->ipsec_enabled) continue;
    std::string value;
    // The number in the key is the place in the list, so the first connection reads
    // "IPsec.0.AddRoutesForSelf". A missing key switches the flag off rather than keeping it,
    // while disabled connections are skipped above and keep theirs.
    item->addRouteToSelf = NamedValue(scratch, Fmt("IPsec.%d.AddRoutesForSelf", n), value) && BoolValue(value);
  }
}

void TLinuxConf_IPsec_strongSwan::RoutesFor(const std::string& ifname, TStrings& lines) const {
  // Routes are gathered aside and appended to the caller's lines at the very end, so a refused
  // address or network leaves those lines as they were.
  TStrings collected;
  auto entries = [&](const TNameValueList& list) {
    for (const auto& [name, value] : list.Items()) {
      // The entry is matched by the interface ParentIF gives for it, but the address below is
      // looked up for the entry's own name.
      const std::string parentIF = Fparent ? Fparent->ParentIF(name) : name;
      if (parentIF != ifname) continue;
      const std::string address = Fparent ? Fparent->getEthIP(name) : std::string();
      for (const std::string& remote : CommaItems(value)) {
        // The lines go into a shell script.
        if (!IsValidIPv4Text(remote, kIPv4Plain | kIPv4WithPrefix | kIPv4NetworkPrefix))
          throw EIPsecValueError("IPsec: the remote network " + ipsec::Shown(remote) + " behind " + name +
                                 " is no IPv4 network");
        if (!address.empty() && !IsValidIPv4(address))
          throw EIPsecValueError("IPsec: the address " + ipsec::Shown(address) + " of " + name + " is no IPv4 address");
        // The interface's own address serves as both gateway and source of the route.
        std::string cmd = Fmt("ip route add to %s via %s src %s", remote.c_str(), address.c_str(), address.c_str());
        // addSubnetPair stores the same networks in both lists read below, so repeats are
        // expected; adding an identical route twice would make the second ip command fail.
        if (std::find(collected.begin(), collected.end(), cmd) == collected.end()) collected.push_back(std::move(cmd));
      }
    }
  };
  for (const auto& item : IPsecList) {
    if (!item->addRouteToSelf) continue;
    entries(item->ph2SA_net());
    entries(item->ph2SP_net());
  }
  lines.insert(lines.end(), collected.begin(), collected.end());
}

}  // namespace gw
