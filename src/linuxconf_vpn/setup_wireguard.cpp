#include "setup_wireguard.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <cstdint>

#include "gw_text.h"
#include "setup_LinuxConf_strongSwanText.h"
#include "setup_fileFunctions.h"
#include "setup_general.h"

namespace gw {

namespace {

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void RefuseLineBreak(const std::string& what, const std::string& value) {
  if (!HasLineBreak(value)) return;
  std::string shown;
  for (char c : value) shown += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
  throw EWGValueError("WireGuard: " + what + " \"" + shown + "\" may not hold a line break");
}

// What wg and wg-quick read of a value: the text before a "#", trimmed.
std::string ValueWithoutComment(std::string_view value) {
  const std::size_t p = value.find('#');
  return Trim(p == std::string_view::npos ? value : value.substr(0, p));
}

// "[Interface]" or "[Peer]" in any letter case, a comment after it allowed; empty when the
// line is no section head.
std::string SectionHead(std::string_view trimmed) {
  const std::string head = ValueWithoutComment(trimmed);
  if (SameText(head, "[Interface]")) return "[Interface]";
  if (SameText(head, "[Peer]")) return "[Peer]";
  return {};
}

// At most 256 characters (UTF-16 units), never cut inside one.
std::string CommentText(const std::string& text) {
  if (Utf16Length(text) <= 256) return text;
  std::u16string w = Utf8ToUtf16(text).substr(0, 256);
  if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) w.pop_back();
  return Utf16ToUtf8(w);
}

}  // namespace

bool IsWGKey(const std::string& text) { return text.size() == 44 && IsBase64OfLength(text, 32); }

bool IsWGPort(const std::string& text) {
  // Decimal only, as wg reads it: "$CA6C" and "0x10" would pass as integers here but
  // wg refuses them, and the firewall script writes the port into a shell line.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), digit)) return false;
  const std::int32_t v = StrToIntDef(text, 0);
  return v >= 1 && v <= 65535;
}

bool IsWGServicePort(const std::string& text) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!text.empty() && std::all_of(text.begin(), text.end(), digit))
    return text.size() <= 5 && StrToIntDef(text, 70000) <= 65535;
  // wg asks getaddrinfo, which finds service names in the services database.
  if (text.empty() || text.size() > 64 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; }))
    return false;
  return getservbyname(text.c_str(), "udp") != nullptr;
}

bool IsWGKeepalive(const std::string& text) {
  if (SameText(text, "off")) return true;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.empty() || !std::all_of(text.begin(), text.end(), digit)) return false;
  const std::size_t first = text.find_first_not_of('0');
  return first == std::string::npos || (text.size() - first <= 5 && StrToIntDef(text.substr(first), 70000) <= 65535);
}

bool IsWGEndpoint(const std::string& text) {
  // wg splits at the last ":" (after "]" for a bracketed IPv6 address); host and port are
  // both needed.
  std::string host, port;
  if (!text.empty() && text[0] == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
    in6_addr a6{};
    if (inet_pton(AF_INET6, host.c_str(), &a6) != 1) return false;
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  return !host.empty() && host.find_first_of(" \t") == std::string::npos && IsWGServicePort(port);
}

bool IsWGFwMark(const std::string& text) {
  // "off", or a number of 32 bits in decimal or with "0x" in hexadecimal.
  if (SameText(text, "off")) return true;
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const bool hex = text.size() > 2 && text[0] == '0' && text[1] == 'x';
  const std::string digits = hex ? text.substr(2) : text;
  std::uint64_t v = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0) return false;
    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (v > UINT32_MAX) return false;
  }
  return !digits.empty();
}

bool IsWGAllowedIPs(const std::string& text) {
  for (const std::string& raw : SplitDelimitedStrict(text, ',')) {
    const std::string item = Trim(raw);
    const std::size_t slash = item.find('/');
    const std::string address = item.substr(0, slash);
    in_addr a4{};
    in6_addr a6{};
    const bool v4 = inet_pton(AF_INET, address.c_str(), &a4) == 1;
    if (!v4 && inet_pton(AF_INET6, address.c_str(), &a6) != 1) return false;
    if (slash == std::string::npos) continue;
    const std::string cidr = item.substr(slash + 1);
    // wg reads the length with strtoul: leading zeros are taken ("/032").
    if (cidr.empty() || !std::all_of(cidr.begin(), cidr.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    const std::size_t first = cidr.find_first_not_of('0');
    if (first != std::string::npos && (cidr.size() - first > 3 || StrToIntDef(cidr.substr(first), 999) > (v4 ? 32 : 128)))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------- value lists

std::string TWGStringList::GetDText(int index) const {
  std::vector<std::string> parts;
  parts.reserve(items.size());
  for (const std::string& s : items) parts.push_back(Trim(s));
  return JoinStrings(parts, index == 2 ? "; " : ", ");
}

void TWGStringList::SetDText(int index, const std::string& text) {
  items = SplitDelimitedStrict(text, index == 2 ? ';' : ',');
}

void TWGStringList::TrimEmptyEnd() {
  while (!items.empty() && items.back().empty()) items.pop_back();
}

bool TWGKeyLess::operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }

// ---------------------------------------------------------------- sections

const std::vector<std::string>& TWGSectionContent::KeyNames() {
  static const std::vector<std::string> names{
      "PrivateKey", "ListenPort", "FwMark",     "Address",    "DNS",          "MTU",
      "Table",      "PreUp",      "PostUp",     "PreDown",    "PostDown",     "SaveConfig",
      "PublicKey",  "PresharedKey", "Endpoint", "AllowedIPs", "PersistentKeepalive"};
  return names;
}

void TWGSectionContent::Setcomment(const std::string& text) {
  RefuseLineBreak("the comment", text);
  FComment = text;
}

void TWGSectionContent::Setfw(const TStrings& lines) {
  if (lines == FStlF) return;
  FStlF = lines;
  FPropUpdated = true;
}

void TWGSectionContent::AddFw(const std::string& line) {
  FStlF.push_back(line);
  FPropUpdated = true;
}

TWGStringList& TWGSectionContent::AddKV(const std::string& key, const std::string& value) {
  TWGStringList& list = FDict0[key];
  if (!Trim(value).empty()) list.items.push_back(value);
  return list;
}

void TWGSectionContent::AddG(const std::string& key, const std::string& value) {
  const std::string k = Trim(key);
  const std::string v = Trim(value);
  if (!k.empty() && !v.empty()) FStlG.push_back(k + " = " + v);
}

void TWGSectionContent::CopyToG(const std::string& key) {
  for (const std::string& v : GetItem(key).items) AddG(key, v);
}

TWGStringList& TWGSectionContent::GetItem(const std::string& key) { return FDict0[key]; }

const TWGStringList* TWGSectionContent::Find(const std::string& key) const {
  auto it = FDict0.find(key);
  return it == FDict0.end() ? nullptr : &it->second;
}

std::string TWGSectionContent::GetProp(int index) {
  const std::string& key = KeyNames().at(static_cast<std::size_t>(index));
  return GetItem(key).GetDText(index >= 7 && index <= 10 ? 2 : 1);
}

void TWGSectionContent::SetProp(int index, const std::string& text) {
  const std::string& key = KeyNames().at(static_cast<std::size_t>(index));
  RefuseLineBreak("the value of " + key, text);
  // wg and wg-quick end a value at "#": the rest would be dropped, also from a command.
  if (text.find('#') != std::string::npos)
    throw EWGValueError("WireGuard: the value of " + key + " \"" + text +
                        "\" may not hold \"#\" (wg and wg-quick read the rest of the line as a comment)");
  GetItem(key).SetDText(index >= 7 && index <= 10 ? 2 : 1, text);
  FPropUpdated = true;
}

void TWGSectionContent::GenText(TStrings& target, bool exact) {
  if (!FComment.empty()) target.push_back("## c:" + FComment);
  if (exact) {
    if (FPropUpdated) {
      FPropUpdated = false;
      FStlG.clear();
      for (const std::string& key : KeyNames()) CopyToG(key);
    }
    target.insert(target.end(), FStlG.begin(), FStlG.end());
  } else {
    TStrings lines;
    for (const auto& [key, list] : FDict0)
      for (const std::string& v : list.items)
        if (!Trim(v).empty()) lines.push_back(key + " = " + Trim(v));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    target.insert(target.end(), lines.begin(), lines.end());
  }
  if (!FStlF.empty()) {
    target.push_back("## FW BEGIN");
    target.insert(target.end(), FStlF.begin(), FStlF.end());
    target.push_back("## FW END");
  }
  target.insert(target.end(), FStlM.begin(), FStlM.end());
}

void TWGSectionContent::TrimLists() {
  while (!FStlM.empty() && FStlM.back().empty()) FStlM.pop_back();
  while (!FStlG.empty() && FStlG.back().empty()) FStlG.pop_back();
}

bool TWGSectionContent::completeI() const {
  const TWGStringList* key = Find("PrivateKey");
  const TWGStringList* address = Find("Address");
  return key && IsWGKey(key->DText1()) && address && !address->DText1().empty();
}

bool TWGSectionContent::completeP() const {
  const TWGStringList* key = Find("PublicKey");
  const TWGStringList* allowed = Find("AllowedIPs");
  return key && IsWGKey(key->DText1()) && allowed && !allowed->DText1().empty();
}

namespace {
// The first key the check refuses, as "Key = value"; empty when none.
std::string Refused(const std::map<std::string, TWGStringList, TWGKeyLess>& dict, const char* key,
                    bool (*check)(const std::string&)) {
  auto it = dict.find(key);
  if (it == dict.end() || it->second.DText1().empty() || check(it->second.DText1())) return {};
  return std::string(key) + " = " + it->second.DText1();
}

// Keys neither wg nor wg-quick knows make wg setconf refuse the file.
std::string UnknownKey(const std::map<std::string, TWGStringList, TWGKeyLess>& dict) {
  const std::vector<std::string>& names = TWGSectionContent::KeyNames();
  for (const auto& entry : dict)
    if (!entry.second.items.empty() &&
        std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, entry.first); }))
      return "\"" + entry.first + " = " + entry.second.DText1() + "\" (a key wg does not know)";
  return {};
}
}  // namespace

std::string TWGSectionContent::refusalI() const {
  if (!completeI()) return "no valid PrivateKey or no Address";
  for (const auto& [key, check] : {std::pair{"ListenPort", &IsWGServicePort}, std::pair{"FwMark", &IsWGFwMark}})
    if (std::string r = Refused(FDict0, key, check); !r.empty()) return "\"" + r + "\"";
  return UnknownKey(FDict0);
}

std::string TWGSectionContent::refusalP() const {
  if (!completeP()) return "no valid PublicKey or no AllowedIPs";
  for (const auto& [key, check] :
       {std::pair{"AllowedIPs", &IsWGAllowedIPs}, std::pair{"PersistentKeepalive", &IsWGKeepalive},
        std::pair{"PresharedKey", &IsWGKey}, std::pair{"Endpoint", &IsWGEndpoint}})
    if (std::string r = Refused(FDict0, key, check); !r.empty()) return "\"" + r + "\"";
  return UnknownKey(FDict0);
}

bool TWGSectionContent::validI() const { return refusalI().empty(); }
bool TWGSectionContent::validP() const { return refusalP().empty(); }

TWGSectionContent* TWGSectionContentList::AddNew() {
  FItems.push_back(std::make_unique<TWGSectionContent>());
  return FItems.back().get();
}

void TWGSectionContentList::Cleanup(bool InvalidP) {
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->remove || (InvalidP && !FItems[i]->completeP()))
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
}

// ---------------------------------------------------------------- file

TWGINIConf::TWGINIConf() { Clear(); }

void TWGINIConf::Clear() {
  FDict.clear();
  FMan.clear();
  dict("").AddNew();
}

TWGSectionContentList& TWGINIConf::dict(const std::string& head) {
  std::unique_ptr<TWGSectionContentList>& list = FDict[head];
  if (!list) list = std::make_unique<TWGSectionContentList>();
  return *list;
}

TWGSectionContent* TWGINIConf::AddI() { return dict("[Interface]").AddNew(); }
TWGSectionContent* TWGINIConf::AddP() { return dict("[Peer]").AddNew(); }

TWGSectionContent* TWGINIConf::AddP(const std::string& pubk, const std::string& prek, const std::string& ep,
                                    const std::string& aip) {
  TWGSectionContent* p = AddP();
  p->SetpPublicKey(pubk);
  p->SetpPresharedKey(prek);
  p->SetpEndPoint(ep);
  p->SetpAllowedIPs(aip);
  return p;
}

TWGSectionContent* TWGINIConf::GetP(int pI) {
  TWGSectionContentList& peers = PeerList();
  return pI < 0 || pI >= peers.Count() ? nullptr : peers.Items(pI);
}

void TWGINIConf::parseText(const TStrings& src) {
  std::string head;
  bool fileManual = false;
  bool sectionManual = false;
  bool fwOpen = false;
  auto current = [&]() -> TWGSectionContent* {
    TWGSectionContentList& list = dict(head);
    return list.empty() ? list.AddNew() : list.Last();
  };
  int lineNo = 0;
  for (const std::string& L : src) {
    ++lineNo;
    const std::string T = Trim(L);
    const std::string C = LowerCase(T);
    TWGSectionContent* sec = current();
    bool consumed = false;
    if (StartsWith(C, "## manual")) {
      if (head.empty())
        fileManual = true;
      else
        sectionManual = true;
    } else if (StartsWith(C, "## c:")) {
      // Among a section's manual lines the line stays where it stands.
      if (!sectionManual && sec->FComment.empty()) {
        sec->FComment = CommentText(T.substr(5));
        consumed = true;
      }
    } else if (const std::string h = SectionHead(T); !h.empty()) {
      sec->TrimLists();
      head = h;
      sectionManual = false;
      // A block without its end line ends with its section.
      fwOpen = false;
      sec = dict(head).AddNew();
      sec->line = lineNo;
      consumed = true;
    }
    if (fileManual) FMan.push_back(L);
    if (sectionManual) {
      // Firewall markers among manual lines stay manual lines.
      sec->FStlM.push_back(L);
      continue;
    }
    if (StartsWith(C, "## fw end")) {
      fwOpen = false;
      consumed = true;
    } else if (fwOpen) {
      sec->AddFw(L);
    } else if (StartsWith(C, "## fw begin")) {
      fwOpen = true;
    }
    if (fwOpen) continue;
    if (!consumed && !StartsWith(T, "#")) {
      const std::size_t eq = T.find('=');
      if (eq != std::string::npos) {
        const std::string key = Trim(std::string_view(T).substr(0, eq));
        const std::string value = Trim(std::string_view(T).substr(eq + 1));
        if (!key.empty() && !value.empty()) {
          sec->AddKV(key, ValueWithoutComment(value));
          sec->FStlG.push_back(key + " = " + value);
          consumed = true;
        }
      }
    }
    if (!consumed) sec->FStlG.push_back(T);
  }
  current()->TrimLists();
}

void TWGINIConf::GenText(TStrings& target) {
  TStrings out;
  if (!FMan.empty()) {
    out = FMan;
  } else {
    if (const TWGSectionContent* lead = dict("").Last(); lead && !lead->comment().empty())
      out.push_back("## c:" + lead->comment());
    TWGSectionContentList& interfaces = dict("[Interface]");
    if (!interfaces.empty()) {
      TWGSectionContent* i = interfaces.Items(0);
      if (OnGenFWRules) {
        TStrings rules = i->fw();
        OnGenFWRules(this, rules);
        i->Setfw(rules);
      }
      out.push_back("[Interface]");
      i->GenText(out, FExact);
    }
    TWGSectionContentList& peers = PeerList();
    for (int k = 0; k < peers.Count(); ++k) {
      out.emplace_back();
      out.push_back("[Peer]");
      peers.Items(k)->GenText(out, FExact);
    }
  }
  for (const std::string& line : out) RefuseLineBreak("the line", line);
  target = std::move(out);
}

void TWGINIConf::LoadFromStl(const TStrings& src) {
  Clear();
  parseText(src);
}

void TWGINIConf::SaveToStl(TStrings& target) {
  target.clear();
  GenText(target);
}

void TWGINIConf::LoadFromFile(const std::string& FileName) {
  // Read first: a file that cannot be read leaves the content as it was.
  std::string bytes;
  if (ReadFileBytes(FileName, bytes) != frOK) throw Error("Cannot read file \"" + FileName + "\"");
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.erase(0, 3);
  Clear();
  parseText(SplitLines(bytes));
}

void TWGINIConf::SaveToFile(const std::string& FileName) {
  TStrings lines;
  GenText(lines);
  // The file holds the private key: it is for its owner only (wg-quick warns about any
  // other mode), also when it replaces one others could read.
  if (WriteFileReplacing(FileName, LinesToText(lines, "\n"), nullptr, 0600) != fwOK)
    throw Error("Cannot write file \"" + FileName + "\"");
}

void TWGINIConf::CopyFrom(TWGINIConf& src) {
  TStrings tmp;
  src.SaveToStl(tmp);
  LoadFromStl(tmp);
}

std::string TWGINIConf::comment() {
  TWGSectionContentList& lead = dict("");
  return lead.empty() ? std::string() : lead.Last()->comment();
}

void TWGINIConf::Setcomment(const std::string& text) {
  TWGSectionContentList& lead = dict("");
  (lead.empty() ? lead.AddNew() : lead.Last())->Setcomment(text);
}

TWGSectionContent* TWGINIConf::I() {
  TWGSectionContentList& interfaces = dict("[Interface]");
  return interfaces.empty() ? interfaces.AddNew() : interfaces.Items(0);
}

bool TWGINIConf::valid() {
  if (!I()->validI()) return false;
  TWGSectionContentList& peers = PeerList();
  for (int k = 0; k < peers.Count(); ++k)
    if (!peers.Items(k)->validP()) return false;
  return true;
}

}  // namespace gw
