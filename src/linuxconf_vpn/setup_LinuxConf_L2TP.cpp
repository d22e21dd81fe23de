#include "setup_LinuxConf_L2TP.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "gw_text.h"
#include "setup_general.h"

namespace gw {

namespace {

const char kIndent[] = "    ";
// Marks an entry of the chap-secrets order list as "a user's line stood before kept line k".
constexpr std::size_t kUserSlot = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

// ---- named values ----

std::size_t FindName(const TStrings& lines, const std::string& name, char sep) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t p = lines[i].find(sep);
    if (p != std::string::npos && SameText(std::string_view(lines[i]).substr(0, p), name)) return i;
  }
  return std::string::npos;
}

std::string GetNamedValue(const TStrings& lines, const std::string& name, char sep = '=') {
  const std::size_t i = FindName(lines, name, sep);
  if (i == std::string::npos) return {};
  return lines[i].substr(lines[i].find(sep) + 1);
}

void SetNamedValue(TStrings& lines, const std::string& name, const std::string& value, char sep = '=') {
  const std::size_t i = FindName(lines, name, sep);
  if (value.empty()) {
    if (i != std::string::npos) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  std::string line = name + sep + value;
  if (i == std::string::npos)
    lines.push_back(std::move(line));
  else
    lines[i] = std::move(line);
}

// The values of name=value lines by name, the first line of a name winning as in
// GetNamedValue: one pass over the lines for any number of lookups.
class TNamedValues {
 public:
  explicit TNamedValues(const TStrings& lines, char sep = '=') {
    FValues.reserve(lines.size());
    for (const std::string& line : lines)
      if (const std::size_t p = line.find(sep); p != std::string::npos)
        FValues.try_emplace(LowerCase(std::string_view(line).substr(0, p)), line.substr(p + 1));
  }
  std::string Get(const std::string& name) const {
    const auto it = FValues.find(LowerCase(name));
    return it == FValues.end() ? std::string() : it->second;
  }

 private:
  std::unordered_map<std::string, std::string> FValues;
};

TStrings WithoutBlanksAroundEquals(const TStrings& lines) {
  TStrings copy = lines;
  for (std::string& s : copy) s = StringReplaceAll(s, " = ", "=");
  return copy;
}

// ---- checks of values that go into device files and scripts ----

// A value as it appears in a message: control characters made visible.
std::string Shown(const std::string& v) { return ShownValue(v); }

[[noreturn]] void Refuse(const std::string& what, const std::string& value, const std::string& rule) {
  throw EL2TPValueError("L2TP: " + what + " " + Shown(value) + " " + rule);
}

bool HasControl(std::string_view v) {
  return std::any_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Names stand in section heads of xl2tpd.conf (where ";" and "#" begin comments), as a
// column of chap-secrets (where quotes group words and "*" matches any name) and inside
// double quotes of the down script.
void CheckName(const std::string& what, const std::string& v) {
  static const std::string_view forbidden = "\"'`$\\;#[]*";
  for (char c : v)
    if (c == ' ' || forbidden.find(c) != std::string_view::npos || HasControl(std::string_view(&c, 1)))
      Refuse(what, v, "may not hold blanks, control characters or any of \" ' ` $ \\ ; # [ ] *");
}

// pppd reads the secret between double quotes and takes a backslash as an escape. The
// message never shows the secret.
void CheckSecret(const std::string& what, const std::string& v) {
  if (v.find('"') != std::string::npos || v.find('\\') != std::string::npos || HasControl(v))
    throw EL2TPValueError("L2TP: " + what + " may not hold a double quote, a backslash or control characters");
}

void CheckAddressOrHost(const std::string& what, const std::string& v) {
  if (!v.empty() && !IsValidIPv4OrHostName(v)) Refuse(what, v, "is no IPv4 address or host name");
}

void CheckAddress(const std::string& what, const std::string& v) {
  if (!v.empty() && !IsValidIPv4(v)) Refuse(what, v, "is no IPv4 address");
}

void CheckRange(const std::string& what, const std::string& v) {
  if (v.empty()) return;
  const std::size_t p = v.find('-');
  const bool ok = p == std::string::npos ? IsValidIPv4(v) : IsValidIPv4(v.substr(0, p)) && IsValidIPv4(v.substr(p + 1));
  if (!ok) Refuse(what, v, "is no address range of the form first-last");
}

// Whole lines kept as they were read (tabs and all) must still be one line.
void CheckLine(const std::string& what, const std::string& v) {
  if (v.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) Refuse(what, v, "may not hold a line break");
}

// Routes are written as "/sbin/ip route add <network> via $5" and read back only in the
// canonical network form, so nothing else is accepted.
TStrings RouteNetworks(const std::string& what, const std::string& route) {
  TStrings nets;
  for (const std::string& item : SplitString(route, ",")) {
    const std::string net = Trim(item);
    if (net.empty() && !HasControl(item)) continue;
    if (!IsValidIPv4Text(net, kIPv4NetworkPrefix) || HasControl(item))
      Refuse(what, item, "is no network in the form address/prefix with the host part zero (such as 10.1.0.0/16)");
    nets.push_back(net);
  }
  return nets;
}

// A user's fixed address stands in a test of the scripts.
void CheckUserAddress(const std::string& what, const std::string& v) {
  if (!IsValidIPv4Text(v, kIPv4Plain | kIPv4NetworkPrefix)) Refuse(what, v, "is no IPv4 address");
}

// Texts written inside double quotes of a script line (a LOG prefix).
void CheckQuotedText(const std::string& what, const std::string& v) {
  for (char c : v)
    if (c == '"' || c == '$' || c == '`' || c == '\\' || HasControl(std::string_view(&c, 1)))
      Refuse(what, v, "may not hold \" $ ` \\ or control characters");
}

// A port in decimal digits: "$50" reads as a number elsewhere, but in the script it is
// the fifth argument followed by 0.
bool IsDecimalPort(const std::string& v) {
  return !v.empty() && v.size() <= 5 && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         IsValidPortText(v);
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The words of a secrets line as pppd's getword reads them: blanks part words, quotes of
// either kind group (and go), a backslash takes the next character as C does ("\n",
// "\s" for a blank, octal and "\x" hex) or as it stands, and a "#" outside quotes ends
// the word and begins a comment up to the line's end. A word ends where a NUL stands in it.
void SecretWords(const std::string& line, TStrings& words) {
  words.clear();
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  auto octal = [](char c) { return c >= '0' && c <= '7'; };
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const std::size_t n = line.size();
  std::size_t i = 0;
  for (;;) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n || line[i] == '#') return;
    std::string w;
    bool cut = false;
    auto put = [&](char c) {
      if (c == '\0') cut = true;
      if (!cut) w += c;
    };
    char quoted = 0;
    while (i < n) {
      char c = line[i];
      if (c == '\\') {
        if (++i >= n) break;  // a backslash at the line's end joins the next line
        c = line[i++];
        switch (c) {
          case 'a': put('\a'); break;
          case 'b': put('\b'); break;
          case 'f': put('\f'); break;
          case 'n': put('\n'); break;
          case 'r': put('\r'); break;
          case 's': put(' '); break;
          case 't': put('\t'); break;
          default:
            if (octal(c)) {
              int v = c - '0';
              for (int k = 0; k < 2 && i < n && octal(line[i]); ++k) v = v * 8 + (line[i++] - '0');
              put(static_cast<char>(v));
            } else if (c == 'x') {
              int v = 0;
              for (int k = 0; k < 2 && i < n && hex(line[i]); ++k, ++i)
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0'
                                                                                  : (line[i] | 0x20) - 'a' + 10);
              put(static_cast<char>(v));
            } else {
              put(c);
            }
        }
        continue;
      }
      if (quoted) {
        if (c == quoted) {
          quoted = 0;
          ++i;
          continue;
        }
      } else if (c == '"' || c == '\'') {
        quoted = c;
        ++i;
        continue;
      } else if (blank(c) || c == '#') {
        break;
      }
      put(c);
      ++i;
    }
    words.push_back(std::move(w));
  }
}

// A line of xl2tpd.conf as xl2tpd reads it: a ";" starts a comment, blanks and tabs
// around the line, the key and the "=" do not count. Key lines come out as "key=value".
std::string XL2TPDLine(std::string_view line) {
  std::string t(line.substr(0, line.find(';')));
  for (char& c : t)
    if (c == '\t') c = ' ';
  // xl2tpd reads section kinds and keys without regard to case: they are read in lower case.
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) {
    std::string head = CollapseSpaces(t);
    if (head.size() > 2 && head.front() == '[' && head.back() == ']') {
      const std::size_t kind = std::min(head.find(' '), head.size() - 1);
      head = "[" + LowerCase(head.substr(1, kind - 1)) + head.substr(kind);
    }
    return head;
  }
  return LowerCase(CollapseSpaces(t.substr(0, eq))) + "=" + Trim(t.substr(eq + 1));
}

}  // namespace

std::string L2TPConditionKey(const std::string& line) {
  const std::size_t a = line.find('[');
  if (a == std::string::npos) return {};
  const std::size_t b = line.find(']', a + 1);
  if (b == std::string::npos) return {};
  return LowerCase(Trim(line.substr(a, b - a + 1)));
}

// ---------------------------------------------------------------- LAC

TLinuxConf_L2TP_LAC::TLinuxConf_L2TP_LAC() {
  file_pppX_options = AddConfFile("etc\\l2tp\\pppX_options", "PPPLACOPTIONS");
  loadDefaults();
}

TLinuxConf_L2TP_LAC::TLinuxConf_L2TP_LAC(const TLinuxConf_L2TP_LAC* source) : TLinuxConf_L2TP_LAC() {
  if (!source) return;
  pppoptfile = source->pppoptfile;
  FIfIndex = source->FIfIndex;
  cType = source->cType;
  file_pppX_options->SetLinuxPath(source->file_pppX_options->LinuxPath());
  file_pppX_options->Setdata(source->file_pppX_options->data());
}

void TLinuxConf_L2TP_LAC::loadDefaults() {
  file_pppX_options->SetResName("PPPLACOPTIONS");
  LoadFileDefaults(file_pppX_options);
}

void TLinuxConf_L2TP_LAC::xl2tpd_LAC_default(TStrings& lines) const {
  LoadDefaultLines("XL2TPDLACCONF", lines, svNone);
}

std::string TLinuxConf_L2TP_LAC::RemoteHostUserName() const {
  return FRemoteHostUserName.empty() ? "lns" + std::to_string(FIfIndex) : FRemoteHostUserName;
}

std::string TLinuxConf_L2TP_LAC::ifname() const { return "ppp" + std::to_string(FIfIndex); }

void TLinuxConf_L2TP_LAC::CheckValues() const {
  const std::string t = "tunnel " + ifname() + ":";
  CheckName(t + " the remote name", RemoteHostUserName());
  CheckName(t + " the local name", LocalHostUserName);
  CheckName(t + " the authentication name", AuthName());
  CheckAddressOrHost(t + " the remote address", RemoteIP);
  CheckSecret(t + " the password", password);
  RouteNetworks(t + " the route", route);
}

void TLinuxConf_L2TP_LAC::fromData() {
  // An options file read or written before keeps what the user set in it.
  file_pppX_options->SetResName("PPPLACOPTIONS");
  if (file_pppX_options->data().empty()) LoadFileDefaults(file_pppX_options);
  file_pppX_options->SetLinuxPath("etc\\l2tp\\ppp" + std::to_string(FIfIndex) + "_options");

  // A section read from the file keeps its other keys.
  const bool read = !xl2tpd_section.empty();
  if (!read) xl2tpd_LAC_default(xl2tpd_section);
  const std::string head = "[lac " + RemoteHostUserName() + "]";
  if (xl2tpd_section.empty())
    xl2tpd_section.push_back(head);
  else
    xl2tpd_section[0] = head;
  const TStrings plain = WithoutBlanksAroundEquals(xl2tpd_section);
  // "name" (what pppd authenticates as) follows "hostname" unless the file gives it a
  // value of its own or leaves it out.
  const bool hasName = FindName(plain, "name", '=') != std::string::npos;
  const bool ownName = read && (!hasName || Trim(GetNamedValue(plain, "name")) != Trim(GetNamedValue(plain, "hostname")));
  SetNamedValue(xl2tpd_section, "lns", RemoteIP);
  SetNamedValue(xl2tpd_section, "hostname", LocalHostUserName);
  if (!ownName) SetNamedValue(xl2tpd_section, "name", LocalHostUserName);
  pppoptfile = file_pppX_options->LinuxPathN();
  SetNamedValue(xl2tpd_section, "pppoptfile", pppoptfile);

  // pppd reads an empty field as none: the line would be read shifted. A tunnel without a
  // password gets no line: an empty secret would let any peer in under a "*" name.
  chap_entry.clear();
  if (!password.empty()) chap_entry = ChapClient() + " * \"" + password + "\" " + ChapAddress();
  dialer_entry = ifname() + " " + RemoteHostUserName();
  if (model && model->ipsec_enabled()) dialer_entry += " " + RemoteIP;

  TStrings options = file_pppX_options->data();
  SetNamedValue(options, "unit", std::to_string(FIfIndex), ' ');
  file_pppX_options->Setdata(options);
}

std::string TLinuxConf_L2TP_LAC::AuthName() const {
  const TStrings plain = WithoutBlanksAroundEquals(xl2tpd_section);
  const std::string name = Trim(GetNamedValue(plain, "name"));
  // A name equal to the section's hostname follows the hostname (see fromData).
  if (name.empty() || name == Trim(GetNamedValue(plain, "hostname"))) return LocalHostUserName;
  return name;
}

std::string TLinuxConf_L2TP_LAC::ChapClient() const {
  const std::string name = AuthName();
  return name.empty() ? "*" : name;
}

std::string TLinuxConf_L2TP_LAC::ChapAddress() const { return RemoteIP.empty() ? "*" : RemoteIP; }

void TLinuxConf_L2TP_LAC::from_xl2tpd() {
  if (xl2tpd_section.empty()) return;
  CollapseSpacesInLines(xl2tpd_section);
  const TStrings copy = WithoutBlanksAroundEquals(xl2tpd_section);
  const std::string& first = xl2tpd_section.front();
  std::string name = first.size() > 4 ? first.substr(4) : std::string();
  if (!name.empty()) name.pop_back();
  FRemoteHostUserName = Trim(name);
  RemoteIP = GetNamedValue(copy, "lns");
  LocalHostUserName = GetNamedValue(copy, "hostname");
  pppoptfile = GetNamedValue(copy, "pppoptfile");
}

void TLinuxConf_L2TP_LAC::from_pppX() {
  std::bitset<256> digits;
  for (char c = '0'; c <= '9'; ++c) digits.set(static_cast<unsigned char>(c));
  for (const std::string& line : file_pppX_options->data()) {
    if (!StartsWith(Trim(line), "unit ")) continue;
    const std::string d = KeepCharsInSet(line, digits);
    if (d.empty()) continue;
    FIfIndex = StrToIntDef(d, 1);
  }
}

void TLinuxConf_L2TP_LAC::toData() {
  from_xl2tpd();
  from_pppX();
}

// ---------------------------------------------------------------- LNS

TLinuxConf_L2TP_LNS::TLinuxConf_L2TP_LNS() {
  file_pppx_options = AddConfFile("etc\\l2tp\\pppx_options", "PPPLNSOPTIONS");
  loadDefaults();
}

void TLinuxConf_L2TP_LNS::loadDefaults() {
  LoadFileDefaults(file_pppx_options);
  enabled = false;
  localIP.clear();
  remoteIPRange.clear();
  ipsec_psk.clear();
  routes.clear();
  xl2tpd_section.clear();
  chap_entries.clear();
}

std::string TLinuxConf_L2TP_LNS::xl2tpd_LNS_default() const { return DefaultText("XL2TPDLNSCONF", svNone); }

void TLinuxConf_L2TP_LNS::CheckValues() const {
  CheckAddress("server: the local address", localIP);
  CheckRange("server: the address pool", remoteIPRange);
  const TNamedValues routeOf(routes);
  for (const std::string& line : chap_entries) {
    CheckLine("server: the user line", line);
    TLinuxConf_L2TP_LNS_User u;
    u.SetchapEntry(line);
    if (u.ipaddr.empty() || u.ipaddr == "*") continue;
    CheckUserAddress("server: the address of user " + Shown(u.user), u.ipaddr);
    RouteNetworks("server: the route of " + u.ipaddr, routeOf.Get(u.ipaddr));
  }
}

void TLinuxConf_L2TP_LNS::fromData() {
  // The options file and a section read from the file keep what the user set in them.
  if (file_pppx_options->data().empty()) LoadFileDefaults(file_pppx_options);
  TStrings section = xl2tpd_section.empty() ? SplitLines(xl2tpd_LNS_default()) : xl2tpd_section;
  SetNamedValue(section, "local ip", localIP);
  SetNamedValue(section, "ip range", remoteIPRange);
  pppoptfile = file_pppx_options->LinuxPathN();
  SetNamedValue(section, "pppoptfile", pppoptfile);
  xl2tpd_section = std::move(section);
}

void TLinuxConf_L2TP_LNS::from_xl2tpd() {
  if (xl2tpd_section.empty()) return;
  enabled = true;
  TStrings copy = xl2tpd_section;
  CollapseSpacesInLines(copy);
  copy = WithoutBlanksAroundEquals(copy);
  localIP = GetNamedValue(copy, "local ip");
  remoteIPRange = GetNamedValue(copy, "ip range");
  pppoptfile = GetNamedValue(copy, "pppoptfile");
}

std::string TLinuxConf_L2TP_LNS::GetRoute(const std::string& address) const { return GetNamedValue(routes, address); }

// ---------------------------------------------------------------- users

std::string TLinuxConf_L2TP_LNS_User::chapEntry() const {
  const std::string t = "server user " + Shown(user) + ":";
  if (!user.empty()) CheckName(t + " the name", user);
  CheckSecret(t + " the password", password);
  if (!ipaddr.empty() && ipaddr != "*") CheckUserAddress(t + " the address", ipaddr);
  return user + " * \"" + password + "\" " + ipaddr;
}

void TLinuxConf_L2TP_LNS_User::SetchapEntry(const std::string& line) {
  TStrings words;
  SecretWords(line, words);
  // pppd skips comments; one of four words is still no user.
  if (words.size() != 4) return;
  user = words[0];
  password = words[2];
  ipaddr = words[3];
}

std::string TLinuxConf_L2TP_LNS_User::dynIF() const { return "pppX(" + user + ")"; }

// ---------------------------------------------------------------- tunnel list

int TLACLNSStringList::AddLACLNSObject(const std::string& key, TLinuxConf_L2TP_LAC* entry) {
  const std::string k = key.empty() && entry ? entry->pppoptfile : key;
  if (entry) entry->parent = this;
  FItems.emplace_back(k, entry);
  return Count() - 1;
}

void TLACLNSStringList::ClearF(bool freeEntries) {
  std::vector<std::pair<std::string, TLinuxConf_L2TP_LAC*>> items = std::move(FItems);
  FItems.clear();
  if (freeEntries)
    for (auto& [key, entry] : items) delete entry;
}

int TLACLNSStringList::IndexOf(const std::string& key) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameText(FItems[i].first, key)) return static_cast<int>(i);
  return -1;
}

TLinuxConf_L2TP_LAC* TLACLNSStringList::findByIFIndex(std::int32_t index) const {
  for (const auto& [key, e] : FItems)
    if (e && e->IfIndex() == index) return e;
  return nullptr;
}

TLinuxConf_L2TP_LAC* TLACLNSStringList::findByRemoteIP(const std::string& text) const {
  TLinuxConf_L2TP_LAC* found = nullptr;
  for (const auto& [key, e] : FItems)
    if (e && e->RemoteIP == text) found = e;
  return found;
}

TLinuxConf_L2TP_LAC* TLACLNSStringList::findByRemoteName(const std::string& text) const {
  TLinuxConf_L2TP_LAC* found = nullptr;
  for (const auto& [key, e] : FItems)
    if (e && e->RemoteHostUserName() == text) found = e;
  return found;
}

// ---------------------------------------------------------------- model

TLinuxConf_L2TP::TLinuxConf_L2TP(TLinuxConfDocument* doc, TLinuxConfVPNParent* parent)
    : FlaclnsList(std::make_unique<TLACLNSStringList>()),
      FlaclnsListd(std::make_unique<TLACLNSStringList>()),
      FlaclnsListf(std::make_unique<TLACLNSStringList>()),
      Flns(std::make_unique<TLinuxConf_L2TP_LNS>()),
      Fparent(parent) {
  FZXTData = doc;
  file_l2tp_secrets = AddConfFile("etc\\l2tp\\l2tp-secrets", "");
  file_chap_secrets = AddConfFile("etc\\ppp\\chap-secrets", "");
  file_pap_secrets = AddConfFile("etc\\ppp\\pap-secrets", "");
  file_xl2tpd_conf = AddConfFile("etc\\l2tp\\xl2tpd.conf", "");
  file_dialer_conf = AddConfFile("etc\\l2tp\\dialer.conf", "");
  file_l2tp_ipup = AddConfFile("etc\\ppp\\l2tp-ip-up", "");
  file_l2tp_ipdown = AddConfFile("etc\\ppp\\l2tp-ip-down", "");
  for (TLinuxConfFile* f : {file_l2tp_secrets, file_chap_secrets, file_pap_secrets}) f->Setsecret(true);
  for (TLinuxConfFile* f : {file_l2tp_ipup, file_l2tp_ipdown}) f->Setexecutable(true);
  loadDefaults();
}

TLinuxConf_L2TP::~TLinuxConf_L2TP() {
  FlaclnsList->ClearF(true);
  FlaclnsListd->ClearF(true);
  FlaclnsListf->ClearF(true);
}

void TLinuxConf_L2TP::loadDefaults() {
  udpPort = 1701;
  xl2tpd_global.clear();
  chap_kept.clear();
  Fchap_tunnel_lines.clear();
  Setipsec_enabled(false);
  persistRegions.clear();
  for (TLinuxConfFile* f : {file_l2tp_secrets, file_chap_secrets, file_pap_secrets, file_xl2tpd_conf,
                            file_dialer_conf, file_l2tp_ipup, file_l2tp_ipdown})
    LoadFileDefaults(f);
  FlaclnsList->ClearF(true);
  FlaclnsListd->ClearF(true);
  FlaclnsListf->ClearF(true);
  Flns->loadDefaults();
}

bool TLinuxConf_L2TP::ipsec_enabled() const { return Fipsec_enabled && (Flns->enabled || !FlaclnsListd->empty()); }

void TLinuxConf_L2TP::Setipsec_enabled(bool v) {
  Fipsec_enabled = v;
  FlaclnsList->ipsec_enabled = v;
  FlaclnsListd->ipsec_enabled = v;
  FlaclnsListf->ipsec_enabled = v;
}

std::unique_ptr<TLACLNSStringList> TLinuxConf_L2TP::ReplaceList(std::unique_ptr<TLACLNSStringList>& mine,
                                                                std::unique_ptr<TLACLNSStringList> list) {
  if (!list) list = std::make_unique<TLACLNSStringList>();
  std::swap(mine, list);
  // The list handed back may hold entries the caller has freed: nothing of it is touched.
  mine->ipsec_enabled = Fipsec_enabled;
  return list;
}

std::unique_ptr<TLACLNSStringList> TLinuxConf_L2TP::SetlaclnsList(std::unique_ptr<TLACLNSStringList> list) {
  return ReplaceList(FlaclnsList, std::move(list));
}

std::unique_ptr<TLACLNSStringList> TLinuxConf_L2TP::SetlaclnsListd(std::unique_ptr<TLACLNSStringList> list) {
  return ReplaceList(FlaclnsListd, std::move(list));
}

std::unique_ptr<TLACLNSStringList> TLinuxConf_L2TP::SetlaclnsListf(std::unique_ptr<TLACLNSStringList> list) {
  return ReplaceList(FlaclnsListf, std::move(list));
}

void TLinuxConf_L2TP::CheckValues() const {
  if (udpPort < 1 || udpPort > 65535) Refuse("the UDP port", std::to_string(udpPort), "is not from 1 to 65535");
  if (Flns->enabled) Flns->CheckValues();
  for (int i = 0; i < FlaclnsListd->Count(); ++i)
    if (const TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(i)) e->CheckValues();
}

void TLinuxConf_L2TP::fromData() {
  CheckValues();
  // The scripts first: a value they cannot take stops the write before any file changes.
  TStrings up;
  TStrings down;
  BuildScripts(up, down);
  TStrings conf{"[global]", "port = " + std::to_string(udpPort), "auth file = /etc/l2tp/l2tp-secrets"};
  if (Flns->enabled) conf.push_back("access control = no");
  if (ipsec_enabled()) conf.push_back("ipsec saref = yes");
  for (std::size_t i = 1; i < xl2tpd_global.size(); ++i) {
    const std::string& line = xl2tpd_global[i];
    const std::string key = LowerCase(Trim(line.substr(0, line.find('='))));
    if (Trim(line).empty() || key == "port" || key == "auth file" || (key == "access control" && Flns->enabled) ||
        (key == "ipsec saref" && ipsec_enabled()))
      continue;
    conf.push_back(line);
  }
  conf.emplace_back();
  TStrings dialer;

  FlaclnsList->ClearF(true);
  if (Flns->enabled) {
    Flns->fromData();
    conf.insert(conf.end(), Flns->xl2tpd_section.begin(), Flns->xl2tpd_section.end());
  }
  for (int i = 0; i < FlaclnsListd->Count(); ++i) {
    TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(i);
    if (!e) continue;
    e->model = this;
    e->fromData();
    e->model = nullptr;
  }
  // A tunnel's line read from the file stays where it stood, as written while its
  // password is unchanged; the line of a tunnel that is gone or renamed goes with it.
  TStrings chap;
  std::vector<bool> placed(static_cast<std::size_t>(FlaclnsListd->Count()), false);
  // The users go back between the kept lines where they were read while their number is
  // the same; otherwise after them.
  const std::size_t slots = static_cast<std::size_t>(
      std::count_if(Fchap_tunnel_lines.begin(), Fchap_tunnel_lines.end(), [](std::size_t v) { return (v & kUserSlot) != 0; }));
  const bool inPlace = Flns->enabled && slots == Flns->chap_entries.size();
  std::size_t nextUser = 0;
  auto usersBefore = [&](std::size_t k) {
    if (!inPlace) return;
    for (std::size_t v : Fchap_tunnel_lines)
      if (v == (kUserSlot | k)) chap.push_back(Flns->chap_entries[nextUser++]);
  };
  for (std::size_t k = 0; k < chap_kept.size(); ++k) {
    usersBefore(k);
    const std::string& line = chap_kept[k];
    if (std::find(Fchap_tunnel_lines.begin(), Fchap_tunnel_lines.end(), k) == Fchap_tunnel_lines.end()) {
      chap.push_back(line);
      continue;
    }
    TStrings words;
    SecretWords(line, words);
    const int owner = words.size() == 4 ? TunnelOfChapWords(words, placed) : -1;
    if (owner < 0) continue;
    placed[static_cast<std::size_t>(owner)] = true;
    const TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(owner);
    if (e->password == words[2])
      chap.push_back(line);
    else if (!e->chap_entry.empty())
      chap.push_back(e->chap_entry);
  }
  usersBefore(chap_kept.size());
  if (Flns->enabled && !inPlace) chap.insert(chap.end(), Flns->chap_entries.begin(), Flns->chap_entries.end());
  for (int i = 0; i < FlaclnsListd->Count(); ++i) {
    TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(i);
    if (!e) continue;
    FlaclnsList->AddLACLNSObject("", new TLinuxConf_L2TP_LAC(e));
    conf.insert(conf.end(), e->xl2tpd_section.begin(), e->xl2tpd_section.end());
    if (!placed[static_cast<std::size_t>(i)] && !e->chap_entry.empty()) chap.push_back(e->chap_entry);
    dialer.push_back(e->dialer_entry);
  }
  conf.insert(conf.end(), xl2tpd_other.begin(), xl2tpd_other.end());
  file_xl2tpd_conf->Setdata(conf);
  file_chap_secrets->Setdata(chap);
  file_dialer_conf->Setdata(dialer);
  file_l2tp_ipup->Setdata(up);
  file_l2tp_ipdown->Setdata(down);
}

void TLinuxConf_L2TP::toData() {
  xl2tpd_global.clear();
  xl2tpd_other.clear();
  Fproblems.clear();
  TStrings conf;
  for (const std::string& line : file_xl2tpd_conf->data()) conf.push_back(XL2TPDLine(line));
  std::vector<std::pair<std::size_t, std::string>> heads;
  for (std::size_t i = 0; i < conf.size(); ++i) {
    const std::string t = Trim(conf[i]);
    if (!t.empty() && t.front() == '[' && t.back() == ']') heads.emplace_back(i, t);
  }
  FlaclnsListd->ClearF(true);
  // The tunnels last written by their options file (lower case), the first of a key winning.
  std::unordered_map<std::string, const TLinuxConf_L2TP_LAC*> written;
  for (int i = FlaclnsList->Count() - 1; i >= 0; --i)
    written[LowerCase(FlaclnsList->Strings(i))] = FlaclnsList->GetLACLNSObjects(i);
  for (std::size_t h = 0; h < heads.size(); ++h) {
    const std::size_t from = heads[h].first;
    const std::size_t to = h + 1 < heads.size() ? heads[h + 1].first : conf.size();
    const TStrings section(conf.begin() + static_cast<std::ptrdiff_t>(from),
                           conf.begin() + static_cast<std::ptrdiff_t>(to));
    const std::string& head = heads[h].second;
    if (head == "[global]") {
      udpPort = StrToIntDef(GetNamedValue(WithoutBlanksAroundEquals(section), "port"), 1701);
      xl2tpd_global = WithoutBlanksAroundEquals(section);
    } else if (StartsWith(head, "[lns ")) {
      Flns->xl2tpd_section = section;
      Flns->from_xl2tpd();
    } else if (StartsWith(head, "[lac ")) {
      auto e = std::make_unique<TLinuxConf_L2TP_LAC>();
      e->udpPort = udpPort;
      e->xl2tpd_section = section;
      e->from_xl2tpd();
      if (const auto k = written.find(LowerCase(e->pppoptfile)); k != written.end()) {
        if (const TLinuxConf_L2TP_LAC* known = k->second) {
          e->file_pppX_options->Setdata(known->file_pppX_options->data());
          e->file_pppX_options->SetLinuxPath(known->file_pppX_options->LinuxPath());
          e->SetIfIndex(known->IfIndex());
          e->route = known->route;
        }
      }
      e->from_pppX();
      FlaclnsListd->AddLACLNSObject("", e.release());
    } else {
      // xl2tpd refuses the file for it; it stays as written and is reported.
      const TStrings& raw = file_xl2tpd_conf->data();
      xl2tpd_other.insert(xl2tpd_other.end(), raw.begin() + static_cast<std::ptrdiff_t>(from),
                          raw.begin() + static_cast<std::ptrdiff_t>(to));
      Fproblems.push_back(FileWarning(file_xl2tpd_conf, "line " + std::to_string(from + 1) + ": " + Trim(file_xl2tpd_conf->data()[from]) +
                                                            " is no section xl2tpd knows; it is kept as written"));
    }
  }

  Flns->chap_entries.clear();
  chap_kept.clear();
  // pppd finds a tunnel's secret by the client name (the tunnel's authentication name);
  // the writer puts the remote address in the last column, "*" takes any. A line of a
  // tunnel's name and address belongs to the first such tunnel still without one and
  // stays in its place; every other line is a user of the server.
  Fchap_tunnel_lines.clear();
  std::vector<bool> taken(static_cast<std::size_t>(FlaclnsListd->Count()), false);
  for (const std::string& line : file_chap_secrets->data()) {
    TStrings words;
    SecretWords(line, words);
    if (words.size() != 4) {
      chap_kept.push_back(line);
      continue;
    }
    const int owner = TunnelOfChapWords(words, taken);
    if (owner < 0) {
      Flns->chap_entries.push_back(line);
      Fchap_tunnel_lines.push_back(kUserSlot | chap_kept.size());
      continue;
    }
    taken[static_cast<std::size_t>(owner)] = true;
    FlaclnsListd->GetLACLNSObjects(owner)->password = words[2];
    Fchap_tunnel_lines.push_back(chap_kept.size());
    chap_kept.push_back(line);
  }
  from_ipup();
}

int TLinuxConf_L2TP::TunnelOfChapWords(const TStrings& words, const std::vector<bool>& taken) const {
  int loose = -1;
  for (int i = 0; i < FlaclnsListd->Count(); ++i) {
    const TLinuxConf_L2TP_LAC* c = FlaclnsListd->GetLACLNSObjects(i);
    if (!c || taken[static_cast<std::size_t>(i)] || words[0] != c->ChapClient()) continue;
    if (words[3] == c->ChapAddress()) return i;
    if (words[3] == "*" && loose < 0) loose = i;
  }
  return loose;
}

void TLinuxConf_L2TP::gen_ip_updown() {
  TStrings up;
  TStrings down;
  BuildScripts(up, down);
  file_l2tp_ipup->Setdata(up);
  file_l2tp_ipdown->Setdata(down);
}

void TLinuxConf_L2TP::BuildScripts(TStrings& up, TStrings& down) {
  up = {"#!/bin/sh",
              "#    $1   Interface name                ppp0",
              "#    $2   The tty                       ttyS1",
              "#    $3   The link speed                38400",
              "#    $4   Local IP number               12.34.56.78",
              "#    $5   Peer  IP number               12.34.56.99",
              "#    $6   Optional \"ipparam\" value      foo",
              ""};
  down = up;
  const std::string in = kIndent;
  int branches = 0;
  auto both = [&](const std::string& line) {
    up.push_back(line);
    down.push_back(line);
  };

  for (int i = 0; i < FlaclnsListd->Count(); ++i) {
    const TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(i);
    if (!e) continue;
    const std::string t = "tunnel " + e->ifname() + ":";
    const std::string remote = e->RemoteHostUserName();
    CheckName(t + " the remote name", remote);
    const TStrings nets = RouteNetworks(t + " the route", e->route);
    both(std::string(branches == 0 ? "if" : "elif") + " [ \"$1\" = \"" + e->ifname() + "\" ]; then");
    up.push_back(in + "logger \"L2TP LAC up: if = $1,Local IP = $4,Peer IP = $5\"");
    down.push_back(in + "logger \"L2TP LAC down: if = $1,Local IP = $4,Peer IP = $5\"");
    for (const std::string& net : nets) {
      up.push_back(in + "/sbin/ip route add " + net + " via $5");
      down.push_back(in + "/bin/echo \"d " + remote + "\" > /etc/l2tp/l2tp-control");
    }
    ++branches;
  }

  if (Flns->enabled) {
    const TLinuxConfFileMode mode = Fparent ? Fparent->FirewallMode() : lcm_Manual;
    const TNamedValues routeOf(Flns->routes);
    for (const std::string& line : Flns->chap_entries) {
      TLinuxConf_L2TP_LNS_User u;
      u.SetchapEntry(line);
      if (u.ipaddr.empty() || u.ipaddr == "*") continue;
      CheckUserAddress("server: the address of user " + Shown(u.user), u.ipaddr);
      const TStrings nets = RouteNetworks("server: the route of " + u.ipaddr, routeOf.Get(u.ipaddr));
      const std::string cond =
          std::string(branches == 0 ? "if" : "elif") + " [ \"$5\" = \"" + u.ipaddr + "\" ]; then";
      both(cond);
      up.push_back(in + "logger \"L2TP LNS up: if = $1,Local IP = $4,Peer IP = $5\"");
      for (const std::string& net : nets) up.push_back(in + "/sbin/ip route add " + net + " via $5");
      down.push_back(in + "logger \"L2TP LNS down: if = $1,Local IP = $4,Peer IP = $5\"");

      if (mode == lcm_FullAutomatic) {
        both("");
        both(in + "## FW BEGIN");
        fw.Clear();
        fw.spacing = in;
        const std::string dyn = u.dynIF();
        const bool logging = Fparent->FWLogging();
        const TStrings& ssh = Fparent->sshInterface();
        if (std::any_of(ssh.begin(), ssh.end(), [&](const std::string& s) { return SameText(s, dyn); })) {
          fw.varInit(logging, "$1", "$5", "", "", "L2TP LNS", "", "LNS", "A");
          fw.allowSSH(up);
          fw.allowSSH(down, "D");
        }
        for (const std::string& portLine : SplitLines(Fparent->getIFnameAndTCPPorts())) {
          const TStrings f = SplitString(portLine, ";");
          if (f.empty() || f[0] != dyn) continue;
          const std::string portText = f.size() > 3 ? f[3] : std::string();
          const std::string serviceText = f.size() > 4 ? f[4] : std::string();
          if (!IsDecimalPort(portText))
            Refuse("server: the port of a service on " + dyn, portText, "is no port number");
          CheckQuotedText("server: the service name on " + dyn, serviceText);
          fw.varInit(logging, "$1", "$5", "", portText, "L2TP LNS", serviceText, "LNS", "A");
          fw.allowPort(up);
          fw.allowPort(down, "D");
        }
        up.push_back(in + "## FW END");
        up.emplace_back();
        down.push_back(in + "## FW END");
        down.emplace_back();
      } else if (mode == lcm_Manual) {
        const std::string key = L2TPConditionKey(cond);
        for (auto [suffix, target] : {std::pair{"_up", &up}, std::pair{"_down", &down}}) {
          auto it = persistRegions.find(key + suffix);
          if (it == persistRegions.end()) continue;
          for (const std::string& l : it->second) CheckLine("server: the kept firewall line", l);
          target->emplace_back();
          target->push_back(in + "## FW BEGIN");
          target->insert(target->end(), it->second.begin(), it->second.end());
          target->push_back(in + "## FW END");
          target->emplace_back();
        }
      }
      ++branches;
    }
  }

  if (branches > 0) both("else");
  up.push_back(in + "logger \"L2TP LAC | LNS up:$1,$2,$3,$4,$5,$6\"");
  down.push_back(in + "logger \"L2TP LAC | LNS down:$1,$2,$3,$4,$5,$6\"");
  if (branches > 0) both("fi");
}

void TLinuxConf_L2TP::from_ipup() {
  for (int i = 0; i < FlaclnsListd->Count(); ++i)
    if (TLinuxConf_L2TP_LAC* e = FlaclnsListd->GetLACLNSObjects(i)) e->route.clear();
  Flns->routes.clear();
  persistRegions.clear();

  for (auto [suffix, file] : {std::pair{"_up", file_l2tp_ipup}, std::pair{"_down", file_l2tp_ipdown}}) {
    TStrings* open = nullptr;
    std::string condition;
    for (const std::string& line : file->data()) {
      const std::string t = Trim(line);
      const std::string lower = LowerCase(t);
      if (StartsWith(lower, "if") || StartsWith(lower, "elif")) {
        condition = lower;
        if (open) open->clear();
      } else if (StartsWith(t, "## FW BEGIN")) {
        if (open) open->clear();
        open = &persistRegions[L2TPConditionKey(condition) + suffix];
        open->clear();
      } else if (StartsWith(t, "## FW END")) {
        open = nullptr;
      } else if (open) {
        open->push_back(line);
      }
    }
  }

  TLinuxConf_L2TP_LAC* tunnel = nullptr;
  std::string address;
  // The server's routes by user address (in lower case: names compare that way), in the
  // order the addresses first come.
  std::vector<std::pair<std::string, std::string>> lnsRoutes;
  std::unordered_map<std::string, std::size_t> lnsRouteAt;
  for (const std::string& line : file_l2tp_ipup->data()) {
    const std::string t = LowerCase(Trim(line));
    if (StartsWith(t, "if") || StartsWith(t, "elif")) {
      std::int32_t unit = 0;
      const std::size_t p = t.find("\"ppp");
      if (p != std::string::npos) {
        const std::size_t from = p + 4;
        const std::size_t q = t.find('"', from);
        unit = StrToIntDef(t.substr(from, q == std::string::npos ? std::string::npos : q - from), 0);
      }
      tunnel = unit > 0 ? FlaclnsListd->findByIFIndex(unit) : nullptr;
      address.clear();
      if (!tunnel) {
        const std::size_t eq = t.find('=');
        const std::size_t q1 = eq == std::string::npos ? std::string::npos : t.find('"', eq + 1);
        const std::size_t q2 = q1 == std::string::npos ? std::string::npos : t.find('"', q1 + 1);
        if (q2 != std::string::npos) address = t.substr(q1 + 1, q2 - q1 - 1);
      }
    } else if (StartsWith(t, "/sbin/ip")) {
      const std::string net = FirstValidIPv4Item(t, ' ', kIPv4NetworkPrefix);
      if (net.empty()) continue;
      std::string* route = tunnel ? &tunnel->route : nullptr;
      if (!tunnel) {
        const auto [at, added] = lnsRouteAt.try_emplace(LowerCase(address), lnsRoutes.size());
        if (added) lnsRoutes.emplace_back(address, std::string());
        route = &lnsRoutes[at->second].second;
      }
      if (!route->empty()) *route += ',';
      *route += net;
    }
  }
  for (auto& [name, route] : lnsRoutes) Flns->routes.push_back(name + "=" + route);
}

void TLinuxConf_L2TP::GetIfListA(TStrings& list) const {
  for (int i = 0; i < FlaclnsList->Count(); ++i)
    if (const TLinuxConf_L2TP_LAC* e = FlaclnsList->GetLACLNSObjects(i)) list.push_back(e->ifname());
  if (!Flns->enabled) return;
  for (const std::string& line : Flns->chap_entries) {
    TLinuxConf_L2TP_LNS_User u;
    u.SetchapEntry(line);
    if (!u.ipaddr.empty() && u.ipaddr != "*" && !u.user.empty()) list.push_back(u.dynIF());
  }
}

void TLinuxConf_L2TP::CopyFiles(const TLinuxConf_L2TP& source) {
  loadDefaults();
  Flns->enabled = source.Flns->enabled;
  file_xl2tpd_conf->Setdata(source.file_xl2tpd_conf->data());
  file_chap_secrets->Setdata(source.file_chap_secrets->data());
  file_dialer_conf->Setdata(source.file_dialer_conf->data());
  file_l2tp_secrets->Setdata(source.file_l2tp_secrets->data());
  file_l2tp_ipup->Setdata(source.file_l2tp_ipup->data());
  file_l2tp_ipdown->Setdata(source.file_l2tp_ipdown->data());
  Flns->file_pppx_options->Setdata(source.Flns->file_pppx_options->data());
  for (int i = 0; i < source.FlaclnsList->Count(); ++i) {
    const TLinuxConf_L2TP_LAC* src = source.FlaclnsList->GetLACLNSObjects(i);
    if (!src) continue;
    auto e = std::make_unique<TLinuxConf_L2TP_LAC>();
    e->file_pppX_options->SetLinuxPath("etc\\l2tp\\ppp" + std::to_string(src->IfIndex()) + "_options");
    e->file_pppX_options->Setdata(src->file_pppX_options->data());
    e->pppoptfile = e->file_pppX_options->LinuxPathN();
    TLinuxConf_L2TP_LAC* raw = e.release();
    FlaclnsList->AddLACLNSObject("", raw);
    raw->toData();
  }
  Setipsec_enabled(source.Fipsec_enabled);
}

}  // namespace gw
