// racoon.conf, psk.txt and the setkey policy scripts: the racoon setup.
#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_IPSecHelpers.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_general.h"

namespace gw {

using ipsec::CommaItems;
using ipsec::Fmt;
using ipsec::JoinItem;
using ipsec::Shown;

namespace {

// Used when a network is written and when the policy script is read back, so a form CheckNetwork
// accepts is also known as an address by fromRacoon.
constexpr std::int32_t kAnyIPv4Form = kIPv4Plain | kIPv4WithPrefix | kIPv4NetworkPrefix;

// The Diffie-Hellman groups racoon knows by number.
bool RacoonGroup(std::uint8_t g) { return g == 1 || g == 2 || g == 5 || (g >= 14 && g <= 18); }

// BuildRacoon reports each bad value through here. The throw leaves it before CommitRacoon runs,
// so one refused value keeps all four files as they were.
[[noreturn]] void Refuse(const std::string& text) { throw EIPsecValueError("IPsec: " + text); }

// n is the position in IPsecList, counted from 0, while racoon.conf numbers from 1: "connection 0"
// in a message is the block with "ph1id 1".
std::string ConnName(int n, const std::string& peer) { return Fmt("connection %d (peer %s)", n, Shown(peer).c_str()); }

// Peers stand in racoon.conf, psk.txt and inside double quotes of the policy scripts.
// "remote anonymous" would be a block for any peer.
void CheckPeer(const std::string& what, const std::string& peer) {
  // Host names compare without regard to case, as they do in DNS.
  if (!IsValidIPv4OrHostName(LowerCase(peer))) Refuse("the peer " + Shown(peer) + " of " + what + " is no IPv4 address or host name");
  if (SameText(peer, "anonymous")) Refuse("the peer " + Shown(peer) + " of " + what + " would stand for any peer");
}

// what names the network ("the remote network"); the text follows it in the message.
void CheckNetwork(const std::string& what, const std::string& network, const std::string& of = "") {
  if (!IsValidIPv4Text(network, kAnyIPv4Form))
    Refuse(what + " " + Shown(network) + of + " is no IPv4 address or network");
}

// A key is never shown.
void CheckKey(const std::string& what, const std::string& key) {
  // A line break in a key would end its psk.txt line and start another entry, with a peer of its
  // own.
  if (ipsec::HasControl(key)) Refuse("the pre-shared key of " + what + " may not hold control characters");
}

// The name ends up inside double quotes of a shell test, so quotes, "$", backquotes and blanks are
// kept out by listing what is allowed. An empty name passes: BuildRacoon uses one when there is no
// parent, and the scripts then act only on an empty $1.
void CheckInterfaceName(const std::string& name) {
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-' || c == ':' || c == '@'))
      Refuse("the WAN interface " + Shown(name) + " may hold only letters, digits and . _ - : @");
}

// The level stands unquoted between "log " and ";", so a blank or ";" in it would change the
// statement. An empty level is refused too, since "log ;" names none.
void CheckLogLevel(const std::string& level) {
  if (level.empty() || !std::all_of(level.begin(), level.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      }))
    Refuse("the racoon log level " + Shown(level) + " may hold only letters and digits");
}

// racoon's lifetime units; anything else counts as seconds.
std::int64_t UnitFactor(const std::string& unit) {
  if (unit == "min" || unit == "mins" || unit == "minute" || unit == "minutes") return 60;
  if (unit == "hour" || unit == "hours") return 3600;
  // "sec" ends here, and so does the ";" that LifetimeText passes on when a line has no unit.
  return 1;
}

// The words of a block line with its first ";" a word of its own.
TStrings BlockWords(const std::string& line) {
  // "ph1id 3;" becomes the words "ph1id", "3" and ";". Left joined, "3;" would not parse as a
  // number and the caller's default would replace it.
  std::string s = line;
  const std::size_t p = s.find(';');
  if (p != std::string::npos) s = s.substr(0, p) + " ; " + s.substr(p + 1);
  TStrings words;
  SplitQuotedWords(s, words);
  return words;
}

// A word that is missing and a word that is no number both give def, so callers need no length
// check of their own.
std::int32_t WordNumber(const TStrings& words, std::size_t i, std::int32_t def) {
  return i < words.size() ? StrToIntDef(words[i], def) : def;
}

// "lifetime time N unit;" in seconds, as decimal text.
std::string LifetimeText(const TStrings& words) {
  // "lifetime time 8 hour;" gives "28800", and "lifetime time 30;" gives "30". A line without a
  // readable number gives "120". The product is taken in 64 bits because 1000000 hours are
  // 3600000000 seconds, more than 32 bits hold; the clamp then makes that 2147483647.
  std::int32_t n = 0;
  if (words.size() < 3 || !TryStrToInt(words[2], n)) return "120";
  const std::int64_t s = static_cast<std::int64_t>(n) * UnitFactor(words.size() > 3 ? words[3] : "");
  return std::to_string(std::clamp<std::int64_t>(s, INT32_MIN, INT32_MAX));
}

// racoon reads a key as the rest of its psk.txt line after the blanks that follow the
// peer, and one beginning with "0x" as hexadecimal; it has no Base64 form. A key held in
// the "0x" or "0s" form, or one racoon would read otherwise (leading blanks, a "0x" that
// is no hexadecimal), goes in hexadecimal, so racoon uses the octets strongSwan would.
std::string RacoonKey(const std::string& key) {
  // The rfind test catches what IsHexPrefixed turns down, such as "0xyz": racoon would still take
  // the leading "0x" as the mark of a hexadecimal key.
  const bool plain = !IsHexPrefixed(key) && !IsBase64Prefixed(key) && key.rfind("0x", 0) != 0 &&
                     (key.empty() || (key.front() != ' ' && key.front() != '\t'));
  if (plain) return key;
  static const char kDigits[] = "0123456789abcdef";
  std::string hex = "0x";
  for (const char c : SecretOctets(key)) {
    // Where char is signed, an octet above 127 would be negative and index before the digit table.
    // As unsigned, the octet 167 gives "a" and then "7".
    const auto u = static_cast<unsigned char>(c);
    hex += kDigits[u >> 4];
    hex += kDigits[u & 15];
  }
  return hex;
}

// Holds one parsed "remote" or "sainfo" block outside IPsecList until the numbers in both are
// compared. The item sits behind a pointer, so it keeps its address when the vector of scratches
// grows.
struct Scratch {
  std::unique_ptr<TLinuxConf_IPsecSS_Item> item = std::make_unique<TLinuxConf_IPsecSS_Item>();
};

}  // namespace

// Copies lines from start until the braces balance and sets index to the line that closes the
// block. The opening brace has to be on the start line: without it the depth is 0 at once and the
// block is that one line. When the braces never balance, block holds all remaining lines and index
// keeps its old value.
void TLinuxConf_IPsec_strongSwan::readBraceBlock(const TStrings& lines, int start, TStrings& block, int& index) {
  block.clear();
  int depth = 0;
  for (int i = start; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    block.push_back(l);
    depth += static_cast<int>(std::count(l.begin(), l.end(), '{')) - static_cast<int>(std::count(l.begin(), l.end(), '}'));
    if (depth <= 0) {
      index = i;
      return;
    }
  }
}

// Works in two passes: the first only checks, the second composes the four texts in memory. No
// file object is changed here, which is what lets a refusal in the middle of the list leave a
// consistent set. Anything newly written to a text needs its check in the first pass.
TLinuxConf_IPsec_strongSwan::RacoonTexts TLinuxConf_IPsec_strongSwan::BuildRacoon() {
  RacoonTexts t;
  const bool linked = l2tpIPsecLinked();
  // lacs is set exactly when linked is true; the racoon.conf part below tests linked and then uses
  // lacs without a test of its own.
  TLACLNSStringList* lacs = linked ? &Fl2tp->laclnsListd() : nullptr;
  const TLinuxConf_L2TP_LNS* lns = linked && Fl2tp->lns().enabled ? &Fl2tp->lns() : nullptr;

  // Everything that reaches a file is checked first.
  CheckLogLevel(Flog);
  const std::string wan = Fparent ? Fparent->WANInterface() : std::string();
  CheckInterfaceName(wan);
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    // The same test stands in each later pass, so a disabled connection may hold unfinished values
    // without blocking the others. It still counts in n, which leaves a gap in the numbers: with
    // the second of three disabled, the file has ph1id 1 and 3.
    if (!item.ipsec_enabled) continue;
    const std::string what = ConnName(n, item.ph1RemotePeer);
    CheckPeer(Fmt("connection %d", n), item.ph1RemotePeer);
    CheckKey(what, item.ph1PreSharedKey);
    // racoon speaks IKEv1 only: a connection asked for IKEv2 would never come up.
    if (item.IKEv == "2") Refuse(what + ": racoon has no IKEv2");
    // A proposal racoon has no words for would leave racoon.conf unreadable.
    const TIPSecSSProposalList& p1 = item.ph1P;
    const TIPSecSSProposalList& p2 = item.ph2P;
    // The tables are indexed by the model's enumerators, and an empty entry means racoon has no
    // word for that algorithm. The reader's match skips empty entries by the same rule.
    if (ArrEncryption[p1.GetEncryption()].empty())
      Refuse(what + ": racoon has no phase-1 encryption \"" + std::string(EncryptionKeyword(p1.GetEncryption())) + "\"");
    if (ArrAuthentication1[p1.GetAuthentication()].empty())
      Refuse(what + ": racoon has no phase-1 hash \"" + std::string(IntegrityKeyword(p1.GetAuthentication())) + "\"");
    if (!RacoonGroup(p1.GetDHGroup()))
      Refuse(what + Fmt(": racoon has no phase-1 DH group %d", p1.GetDHGroup()));
    if (ArrEncryption[p2.GetEncryption()].empty())
      Refuse(what + ": racoon has no phase-2 encryption \"" + std::string(EncryptionKeyword(p2.GetEncryption())) + "\"");
    // Phase 2 has its own table: the same enumerator is looked up in ArrAuthentication1 for
    // hash_algorithm and in ArrAuthentication2 for authentication_algorithm.
    if (ArrAuthentication2[p2.GetAuthentication()].empty())
      Refuse(what + ": racoon has no phase-2 authentication \"" +
             std::string(IntegrityKeyword(p2.GetAuthentication())) + "\"");
    // A pfs_group line is written into each sainfo block, so group 0 is refused here like any
    // other number outside the list.
    if (!RacoonGroup(p2.GetDHGroup())) Refuse(what + Fmt(": racoon has no phase-2 PFS group %d", p2.GetDHGroup()));
    // Both lists map a local network to a comma list of remote ones. ph2SA_net feeds the sainfo
    // blocks and ph2SP_net the setkey policies, so either can carry a bad network into a file.
    for (const TNameValueList* list : {&item.ph2SA_net(), &item.ph2SP_net()})
      for (const auto& [name, value] : list->Items()) {
        CheckNetwork(what + ": the local network", LocalNetwork(name), " (of " + Shown(name) + ")");
        for (const std::string& remote : CommaItems(value)) CheckNetwork(what + ": the remote network", remote);
      }
  }
  if (lacs)
    for (int i = 0; i < lacs->Count(); ++i) {
      const TLinuxConf_L2TP_LAC* lac = lacs->GetLACLNSObjects(i);
      CheckPeer(Fmt("the L2TP tunnel %d", lac->IfIndex()), lac->RemoteIP);
      CheckKey(Fmt("the L2TP tunnel %d", lac->IfIndex()), lac->ipsec_psk);
    }
  // Only the key is checked, because the server's psk.txt line stands under "*" and names no peer.
  if (lns) CheckKey("the L2TP server", lns->ipsec_psk);

  // psk.txt
  for (const auto& item : IPsecList)
    if (item->ipsec_enabled) t.psk.push_back(item->ph1RemotePeer + " " + RacoonKey(item->ph1PreSharedKey));
  if (lacs)
    for (int i = 0; i < lacs->Count(); ++i)
      t.psk.push_back(lacs->GetLACLNSObjects(i)->RemoteIP + " " + RacoonKey(lacs->GetLACLNSObjects(i)->ipsec_psk));
  if (lns) t.psk.push_back("* " + RacoonKey(lns->ipsec_psk));

  // racoon.conf
  TStrings& c = t.conf;
  c.push_back("log " + Flog + ";");
  c.push_back("path pre_shared_key \"/etc/racoon/psk.txt\";");
  c.emplace_back();
  if (linked) {
    TStrings text;
    for (int i = 0; i < lacs->Count(); ++i) {
      LoadDefaultLines("RACOONCONF_LAC", text);
      // LNS-AADRESS is the marker that the tunnel's address replaces. It has to be spelled as in
      // the RACOONCONF_LAC text, or the marker itself would land in racoon.conf.
      for (const std::string& l : text) c.push_back(StringReplaceAll(l, "LNS-AADRESS", lacs->GetLACLNSObjects(i)->RemoteIP));
      c.emplace_back();
    }
    if (lns) {
      LoadDefaultLines("RACOONCONF_LNS", text);
      c.insert(c.end(), text.begin(), text.end());
      c.emplace_back();
    }
    LoadDefaultLines("RACOONCONF_SAINFO", text);
    c.insert(c.end(), text.begin(), text.end());
    c.emplace_back();
  }
  for (int n = 0; n < IPsecList.Count(); ++n) {
    const TLinuxConf_IPsecSS_Item& item = *IPsecList.GetItems(n);
    if (!item.ipsec_enabled) continue;
    // Written as ph1id here and as remoteid in the sainfo blocks, which ties them together.
    // Counting starts at 1 because fromRacoon passes over numbers of 0 and below.
    const int number = n + 1;
    const char* peer = item.ph1RemotePeer.c_str();
    c.push_back(Fmt("remote %s {", peer));
    c.push_back(Fmt("    ph1id %d;", number));
    c.emplace_back();
    c.push_back("    exchange_mode main;");
    c.emplace_back();
    c.push_back("    my_identifier address;");
    c.push_back(Fmt("    peers_identifier address %s;", peer));
    c.push_back("    verify_identifier on;");
    c.emplace_back();
    c.push_back("    initial_contact on;");
    c.push_back("    passive off;");
    c.emplace_back();
    c.push_back("    proposal_check obey;");
    c.emplace_back();
    c.push_back("    nat_traversal on;");
    c.emplace_back();
    // Leaving the dpd_ lines out is how "off" is stored: fromRacoon starts each remote block with
    // DPD off and turns it on at the first such line.
    if (item.DPD_enable) {
      c.push_back(Fmt("    dpd_delay %d;", item.dpd_delay));
      c.push_back(Fmt("    dpd_retry %d;", item.dpd_retry));
      c.push_back(Fmt("    dpd_maxfail %d;", item.dpd_maxfail));
      c.emplace_back();
    }
    c.push_back("    script \"/etc/racoon/phase1_tun\" phase1_up;");
    c.push_back("    script \"/etc/racoon/phase1_tun\" phase1_down;");
    c.push_back("    script \"/etc/racoon/phase1_tun\" phase1_dead;");
    c.emplace_back();
    c.push_back("    proposal {");
    c.push_back(Fmt("        lifetime time %d sec;", TimeToSeconds(item.ph1Keylife, 0)));
    c.push_back("        encryption_algorithm " + ArrEncryption[item.ph1P.GetEncryption()] + ";");
    c.push_back("        hash_algorithm " + ArrAuthentication1[item.ph1P.GetAuthentication()] + ";");
    c.push_back(Fmt("        dh_group %d;", item.ph1P.GetDHGroup()));
    c.push_back("        authentication_method pre_shared_key;");
    c.push_back("    }");
    c.push_back("}");
    c.emplace_back();
    for (const auto& [name, value] : item.ph2SA_net().Items())
      for (const std::string& remote : CommaItems(value)) {
        // One block for each pair: a local network L with remotes A and B gives two sainfo blocks
        // with the same remoteid. fromRacoon takes the networks by word position, 2 for the local
        // and 5 for the remote one, so the order of words here must stay.
        c.push_back(Fmt("sainfo address %s any address %s any {", LocalNetwork(name).c_str(), remote.c_str()));
        c.push_back(Fmt("    remoteid %d;", number));
        c.push_back(Fmt("    pfs_group %d;", item.ph2P.GetDHGroup()));
        c.push_back(Fmt("    lifetime time %d sec;", TimeToSeconds(item.ph2Keylife, 0)));
        c.push_back("    encryption_algorithm " + ArrEncryption[item.ph2P.GetEncryption()] + ";");
        c.push_back("    authentication_algorithm " + ArrAuthentication2[item.ph2P.GetAuthentication()] + ";");
        c.push_back("    compression_algorithm deflate;");
        c.push_back("}");
        c.emplace_back();
      }
  }

  // the policy scripts
  const TStrings head = {"#!/bin/sh",
                         "# This script is called with the following arguments:",
                         "#    Arg  Name                          Example",
                         "#    $1   WAN Interface name            ppp0",
                         "#    $2   WAN IP                        12.34.56.78;",
                         "",
                         Fmt("if [ \"$1\" = \"%s\" ]; then", wan.c_str())};
  // Both scripts open the same "if" on the interface name and are closed by "fi" at the end; for
  // any other interface they do nothing.
  t.up = head;
  t.down = head;
  // Besides logging, this line keeps the "if" body from being empty, which the shell would reject
  // when there is no tunnel and no policy.
  t.up.push_back("    logger \"ipsec-ip-up: config for $1:$2\"");
  t.down.push_back("    logger \"ipsec-ip-down: config for $1:$2\"");
  // Starts with the quote that closes the one each echo line opens. Double quotes are needed
  // there, as the shell must replace $2 by the WAN address before setkey reads the command.
  const std::string setkey = "\" | /usr/sbin/setkey -c";
  if (lacs)
    for (int i = 0; i < lacs->Count(); ++i) {
      const TLinuxConf_L2TP_LAC* lac = lacs->GetLACLNSObjects(i);
      const char* a = lac->RemoteIP.c_str();
      const TStrings both = {
          Fmt("    # LAC %d", lac->IfIndex()),
          Fmt("    /bin/echo \"deleteall $2 %s esp", a) + setkey,
          Fmt("    /bin/echo \"deleteall %s $2 esp", a) + setkey,
          Fmt("    /bin/echo \"spddelete $2/32 %s/32 udp -P out ipsec esp/transport//require;", a) + setkey,
          Fmt("    /bin/echo \"spddelete %s/32 $2/32 udp -P in ipsec esp/transport//require;", a) + setkey};
      // The deletions go into the up script as well, ahead of the spdadd lines, so running it
      // again replaces the policies instead of adding to ones already present. The down script
      // gets the deletions alone.
      t.up.insert(t.up.end(), both.begin(), both.end());
      t.down.insert(t.down.end(), both.begin(), both.end());
      t.up.push_back(Fmt("    /bin/echo \"spdadd $2/32 %s/32 udp -P out ipsec esp/transport//require;", a) + setkey);
      t.up.push_back(Fmt("    /bin/echo \"spdadd %s/32 $2/32 udp -P in ipsec esp/transport//require;", a) + setkey);
      t.up.emplace_back();
      t.down.emplace_back();
    }
  for (const auto& item : IPsecList) {
    if (!item->ipsec_enabled) continue;
    const char* p = item->ph1RemotePeer.c_str();
    for (const auto& [name, value] : item->ph2SP_net().Items()) {
      const std::string local = LocalNetwork(name);
      const char* l = local.c_str();
      for (const std::string& remote : CommaItems(value)) {
        const char* r = remote.c_str();
        const TStrings both = {
            Fmt("    # IPsec policy for peer %s from local %s to remote %s", p, l, r),
            Fmt("    /bin/echo \"spddelete %s %s any -P out ipsec esp/tunnel/$2-%s/unique;", l, r, p) + setkey,
            Fmt("    /bin/echo \"spddelete %s %s any -P in ipsec esp/tunnel/%s-$2/unique;", r, l, p) + setkey};
        t.up.insert(t.up.end(), both.begin(), both.end());
        t.down.insert(t.down.end(), both.begin(), both.end());
        // fromRacoon recovers the policies from this "out" line, by "spdadd ", " out " and the
        // text "esp/tunnel/$2-" before the peer. A change of its form must be made there too.
        t.up.push_back(Fmt("    /bin/echo \"spdadd %s %s any -P out ipsec esp/tunnel/$2-%s/unique;", l, r, p) + setkey);
        t.up.push_back(Fmt("    /bin/echo \"spdadd %s %s any -P in ipsec esp/tunnel/%s-$2/unique;", r, l, p) + setkey);
        t.up.emplace_back();
        t.down.emplace_back();
      }
    }
  }
  t.up.push_back("fi");
  t.down.push_back("fi");
  return t;
}

// Takes texts that BuildRacoon has finished and checks nothing itself, so it should get no others.
void TLinuxConf_IPsec_strongSwan::CommitRacoon(RacoonTexts&& t) {
  file_psk_txt->Setdata(t.psk);
  file_racoon_conf->Setdata(t.conf);
  file_ipsec_ipup->Setdata(t.up);
  file_ipsec_ipdown->Setdata(t.down);
  // The ipsec-tools file takes its default text only while a connection or the L2TP link uses
  // IPsec; otherwise it is left as it is.
  if (ipsec_enabled() || l2tpIPsecLinked()) LoadFileDefaults(file_ipsec_tools_conf);
}

void TLinuxConf_IPsec_strongSwan::genRacoon() { CommitRacoon(BuildRacoon()); }

// The order matters: racoon.conf fills IPsecList first, then psk.txt and the up script are matched
// to its items by peer. Items are added to the list and nothing is removed from it here.
void TLinuxConf_IPsec_strongSwan::fromRacoon() {
  const TStrings& conf = file_racoon_conf->data();
  if (Fparent && Fparent->L2TPModel()) {
    bool anonymous = false;
    for (const std::string& l : conf) anonymous = anonymous || LowerCase(l).find("sainfo anonymous") != std::string::npos;
    Fparent->L2TPModel()->Setipsec_enabled(anonymous);
  }
  TStrings excluded = {"anonymous"};
  // The remote blocks of L2TP tunnels stand in the same racoon.conf. Unless their peers are
  // excluded, each tunnel would come back as an ordinary connection too.
  if (l2tpIPsecLinked())
    for (int i = 0; i < Fl2tp->laclnsListd().Count(); ++i) excluded.push_back(Fl2tp->laclnsListd().GetLACLNSObjects(i)->RemoteIP);
  auto isExcluded = [&](const std::string& peer) {
    return std::any_of(excluded.begin(), excluded.end(), [&](const std::string& e) { return SameText(e, peer); });
  };
  // Stands when the file has no log line, so the level of an earlier read does not linger.
  Flog = "info";

  // Keywords are matched in lower case; the peer keeps the case it is written in.
  TStrings lower, trimmed;
  // Both lists keep one entry for each line of conf, so an index into lower also finds the
  // original spelling in trimmed.
  for (const std::string& l : conf) {
    trimmed.push_back(Trim(l));
    lower.push_back(LowerCase(trimmed.back()));
  }
  std::vector<Scratch> sainfos, remotes;
  // Looks only at the text before the first ";". The blank put before the table word keeps a word
  // like "des" from matching inside "3des". The search does not stop at a hit: if several entries
  // match, set runs for each and the last one in the table stays.
  auto match = [](const std::string& line, const std::string* table, int count, auto&& set) {
    const std::string upTo = line.substr(0, line.find(';'));
    for (int i = 0; i < count; ++i)
      if (!table[i].empty() && upTo.find(" " + table[i]) != std::string::npos) set(i);
  };
  auto matchEncryption = [&](TIPSecSSProposalList& p, const std::string& line) {
    match(line, ArrEncryption, kIPsecEncryptionCount, [&](int i) {
      p.SetEncryption(static_cast<TIPsecEncryption>(i));
      // Whichever Blowfish key length matched, the model ends up with the one value ipse_Blowfish.
      if (i >= ipse_Blowfish128 && i <= ipse_Blowfish256) p.SetEncryption(ipse_Blowfish);
    });
  };
  auto matchAuthentication = [&](TIPSecSSProposalList& p, const std::string& line, const std::string* table) {
    match(line, table, kIPsecAuthenticationCount,
          [&](int i) { p.SetAuthentication(static_cast<TIPsecAuthentication>(i)); });
  };

  for (int i = 0; i < static_cast<int>(lower.size()); ++i) {
    const std::string& line = lower[static_cast<std::size_t>(i)];
    TStrings words;
    SplitQuotedWords(line, words);
    if (line.compare(0, 4, "log ") == 0) {
      TStrings w;
      SplitQuotedWords(StringReplaceAll(line, ";", ""), w);
      if (w.size() > 1) Flog = w[1];
    } else if (line.compare(0, 7, "sainfo ") == 0) {
      Scratch& s = sainfos.emplace_back();
      // A complete header, "sainfo address L any address R any {", has 8 words. A shorter one such
      // as "sainfo anonymous {" names no pair of networks, and its block is not read.
      if (words.size() <= 6) continue;
      TLinuxConf_IPsecSS_Item& e = *s.item;
      // The way back from LocalNetwork in BuildRacoon: the address in the file is turned into the
      // name the model uses. Without a parent the address itself is kept.
      e.localSubX = Fparent ? Fparent->getNetworkIfname(words[2]) : words[2];
      e.remoteSubX = words[5];
      // Number for a block without a remoteid line. Remote blocks start from 1 as well, so a file
      // that uses no numbers still has its blocks joined.
      e.remoteID = 1;
      TStrings block;
      // i serves as start, which is passed by value, and as index, which is a reference. It ends
      // on the closing line, so the outer loop goes on behind the block.
      readBraceBlock(lower, i, block, i);
      for (std::size_t b = 1; b < block.size(); ++b) {
        const TStrings w = BlockWords(block[b]);
        if (w.size() <= 1) continue;
        const std::string& l = block[b];
        if (l.compare(0, 8, "remoteid") == 0) e.remoteID = WordNumber(w, 1, 1);
        if (l.compare(0, 9, "pfs_group") == 0)
          e.ph2P.SetDHGroup(static_cast<std::uint8_t>(WordNumber(w, 1, 5)));
        else if (l.compare(0, 8, "lifetime") == 0)
          e.ph2Keylife = LifetimeText(w);
        else if (l.compare(0, 20, "encryption_algorithm") == 0)
          matchEncryption(e.ph2P, l);
        else if (l.compare(0, 24, "authentication_algorithm") == 0)
          matchAuthentication(e.ph2P, l, ArrAuthentication2);
      }
    } else if (line.compare(0, 7, "remote ") == 0) {
      Scratch& s = remotes.emplace_back();
      TLinuxConf_IPsecSS_Item& e = *s.item;
      e.DPD_enable = false;
      TStrings original;
      SplitQuotedWords(trimmed[static_cast<std::size_t>(i)], original);
      if (words.size() <= 1 || isExcluded(words[1])) continue;
      e.ipsec_enabled = true;
      e.remoteID = 1;
      // The name comes from the line as written, since lower has lost its case; the second word of
      // the lowered line is only a fallback.
      e.ph1RemotePeer = original.size() > 1 ? original[1] : words[1];
      TStrings block;
      readBraceBlock(lower, i, block, i);
      for (std::size_t b = 1; b < block.size(); ++b) {
        const TStrings w = BlockWords(block[b]);
        if (w.size() <= 1) continue;
        const std::string& l = block[b];
        if (l.compare(0, 5, "ph1id") == 0) e.remoteID = WordNumber(w, 1, 1);
        if (l.compare(0, 8, "dh_group") == 0) {
          e.ph1P.SetDHGroup(static_cast<std::uint8_t>(WordNumber(w, 1, 5)));
        } else if (l.compare(0, 8, "lifetime") == 0) {
          e.ph1Keylife = LifetimeText(w);
        } else if (l.compare(0, 20, "encryption_algorithm") == 0) {
          matchEncryption(e.ph1P, l);
        } else if (l.compare(0, 14, "hash_algorithm") == 0) {
          matchAuthentication(e.ph1P, l, ArrAuthentication1);
        } else if (l.compare(0, 9, "dpd_delay") == 0) {
          // Any one of the three dpd_ lines turns DPD on; values whose lines are missing stay as
          // the new item had them.
          e.dpd_delay = static_cast<std::uint16_t>(WordNumber(w, 1, 60));
          e.DPD_enable = true;
        } else if (l.compare(0, 9, "dpd_retry") == 0) {
          e.dpd_retry = static_cast<std::uint16_t>(WordNumber(w, 1, 5));
          e.DPD_enable = true;
        } else if (l.compare(0, 11, "dpd_maxfail") == 0) {
          e.dpd_maxfail = static_cast<std::uint16_t>(WordNumber(w, 1, 5));
          e.DPD_enable = true;
        }
      }
    }
  }

  // A remote block and its sainfo blocks share one number.
  for (Scratch& r : remotes) {
    TLinuxConf_IPsecSS_Item& e = *r.item;
    if (e.remoteID <= 0) continue;
    e.ph2SA_net().Clear();
    for (const Scratch& s : sainfos) {
      const TLinuxConf_IPsecSS_Item& si = *s.item;
      if (si.remoteID != e.remoteID) continue;
      // A connection has a single phase-2 proposal and lifetime, so when its sainfo blocks differ
      // the last one counts. BuildRacoon writes the same values into all of them.
      e.ph2P = si.ph2P;
      e.ph2Keylife = si.ph2Keylife;
      // Collects the remotes by local network: blocks L to A and L to B become one entry L holding
      // both A and B.
      e.ph2SA_net().SetValue(si.localSubX, JoinItem(e.ph2SA_net().Value(si.localSubX), si.remoteSubX));
    }
    // The list gets a copy, because the scratch item is destroyed when this method returns.
    IPsecList.Add(e.Clone());
  }

  // Keys: racoon reads the identifier up to the first white space, the key after it.
  TStrings pskFirst, pskRest;
  for (const std::string& raw : file_psk_txt->data()) {
    const std::string l = TrimLeft(raw);
    if (l.empty() || l[0] == '#') continue;
    const std::size_t p = l.find_first_of(" \t");
    if (p == std::string::npos) continue;
    const std::size_t k = l.find_first_not_of(" \t", p);
    if (k == std::string::npos) continue;
    pskFirst.push_back(l.substr(0, p));
    // Everything from the first character of the key is kept, inner and trailing blanks too: "peer
    // my key" gives "my key". A line with a peer but no key has been passed over by now.
    pskRest.push_back(l.substr(k));
  }
  for (const auto& item : IPsecList) {
    if (!item->ipsec_enabled) continue;
    // Cleared first, so a connection with no line in psk.txt ends without a key rather than with
    // an old one. When a peer is listed twice, the later line wins.
    item->ph1PreSharedKey.clear();
    for (std::size_t j = 0; j < pskFirst.size(); ++j)
      if (SameText(pskFirst[j], item->ph1RemotePeer)) item->ph1PreSharedKey = pskRest[j];
  }
  if (l2tpIPsecLinked()) {
    Fl2tp->lns().ipsec_psk.clear();
    for (std::size_t j = 0; j < pskFirst.size(); ++j) {
      // BuildRacoon files the L2TP server's key under "*"; any other identifier is looked up among
      // the tunnels by their remote address.
      if (pskFirst[j] == "*") {
        Fl2tp->lns().ipsec_psk = pskRest[j];
      } else if (TLinuxConf_L2TP_LAC* lac = Fl2tp->laclnsListd().findByRemoteIP(pskFirst[j])) {
        lac->ipsec_psk = pskRest[j];
      }
    }
  }

  // Policies: "spdadd <local> <remote> any -P out ipsec esp/tunnel/$2-<peer>/unique;"
  TNameValueList pairsOfPeer;
  for (const std::string& raw : file_ipsec_ipup->data()) {
    // Only the "out" lines are read, as each "in" line holds the same pair the other way round.
    if (raw.find("spdadd ") == std::string::npos || raw.find(" out ") == std::string::npos) continue;
    int n = 0;
    std::string local, remote, peer;
    for (const std::string& word : SplitString(Trim(raw), " ")) {
      // n counts just the words with a dot: 0 is the local network, 1 the remote one and 2 the
      // tunnel word with the peer. Words like "any" and "-P" are passed over.
      if (word.find('.') == std::string::npos) continue;
      if (IsValidIPv4Text(word, kAnyIPv4Form)) {
        if (n == 0) local = Fparent ? Fparent->getNetworkIfname(word) : word;
        if (n == 1) remote = word;
        if (n == 2) peer = word;
      } else if (n == 2) {
        // The peer ends the tunnel word; a peer that only begins it is another one.
        const std::size_t at = word.find("esp/tunnel/$2-");
        std::string exact;
        if (at != std::string::npos) {
          // 14 is the length of "esp/tunnel/$2-". From "esp/tunnel/$2-gw.example/unique;" this
          // leaves "gw.example/unique;", and the cut at the next "/" gives "gw.example".
          exact = word.substr(at + 14);
          exact = exact.substr(0, exact.find('/'));
        }
        const TLinuxConf_IPsecSS_Item* found = nullptr;
        for (const auto& item : IPsecList)
          if (!exact.empty() && SameText(item->ph1RemotePeer, exact)) {
            found = item.get();
            break;
          }
        // Only when no peer equals the name exactly is one accepted that merely occurs in the
        // word. Trying this first could give the policy to a peer whose name is part of a longer
        // one.
        if (!found)
          for (const auto& item : IPsecList)
            if (!item->ph1RemotePeer.empty() && word.find(item->ph1RemotePeer) != std::string::npos) {
              found = item.get();
              break;
            }
        // The item's own spelling is stored, so the lookup by ph1RemotePeer further down finds the
        // pairs even if the script writes the name in another case.
        if (found) peer = found->ph1RemotePeer;
      }
      ++n;
    }
    // The policies of L2TP tunnels drop out here: their "$2/32" has no dot and
    // "esp/transport//require;" has none either, so n stops at 1.
    if (n == 3) pairsOfPeer.SetValue(peer, JoinItem(pairsOfPeer.Value(peer), local + "=" + remote));
  }
  for (const auto& item : IPsecList) {
    if (!item->ipsec_enabled) continue;
    // The script decides alone: a connection without a policy line in it ends with no policies.
    item->ph2SP_net().Clear();
    for (const std::string& pair : CommaItems(pairsOfPeer.Value(item->ph1RemotePeer))) {
      const std::size_t eq = pair.find('=');
      const std::string name = pair.substr(0, eq), value = eq == std::string::npos ? "" : pair.substr(eq + 1);
      if (name.empty()) continue;
      // Groups the pairs again by local network: "L=A" and "L=B" become one entry L with both
      // remotes, the form BuildRacoon walks through.
      item->ph2SP_net().SetValue(name, JoinItem(item->ph2SP_net().Value(name), value));
    }
  }
  readZXTconf();
}

}  // namespace gw
