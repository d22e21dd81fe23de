#include "setup_LinuxConf_VPN.h"

#include <algorithm>
#include <filesystem>

#include "a7z.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"

namespace gw {

namespace fs = std::filesystem;

const char* const TLinuxConf_VPN::KeyNames[KeyCount] = {
    "ca",     "cert",       "dh",       "extra-certs", "key", "pkcs12", "secret", "crl-verify", "http-proxy-user-pass",
    "tls-auth", "tls-crypt"};

namespace {

constexpr int kCa = 0, kCert = 1, kKey = 4, kPkcs12 = 5, kTlsAuth = 9;

// OpenVPN 2.6 refuses a configuration with a line longer than this (its buffer of 256
// bytes takes the line end too).
constexpr std::size_t kMaxLine = 254;

// The four key files: their index, standard file name and record text.
struct TKeyFileRow {
  int index;
  const char* file;
};
constexpr TKeyFileRow kKeyFiles[] = {{kCa, "ca.crt"}, {kCert, "client.crt"}, {kKey, "client.key"}, {kTlsAuth, "t.key"}};

// Directives that have the device run programs or load code when the tunnel starts.
constexpr const char* kRunsPrograms[] = {
    "up",         "down",           "script-security", "plugin",        "route-up",
    "route-pre-down", "ipchange",   "tls-verify",      "auth-user-pass-verify", "client-connect",
    "client-disconnect", "learn-address", "iproute", "tls-crypt-v2-verify", "pkcs11-providers"};

// Directives that reach beyond the tunnel on the device, with what they do there.
struct TReach {
  const char* directive;
  const char* does;
};
constexpr TReach kReachesTheDevice[] = {
    {"management", "opens a control port on the device that asks for no password"},
    {"log-append", "writes a file of its choice on the device"},
    {"writepid", "writes a file of its choice on the device"},
    {"config", "reads another configuration file of the device"},
    {"providers", "loads crypto provider code into OpenVPN"},
};

// OpenVPN's blanks: isspace in the C locale.
bool OvpnSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words of a configuration line as OpenVPN reads them: blanks of any kind part them,
// "#" or ";" at the start of a word begins a comment, a double-quoted word takes
// backslash escapes, a single-quoted one is taken as it stands, a backslash elsewhere
// takes the next character as it is, and the line ends at a NUL.
std::vector<std::string> OvpnWords(std::string_view line) {
  enum { Between, Plain, Double, Single } state = Between;
  std::vector<std::string> words;
  std::string w;
  bool escaped = false;
  for (const char c : line) {
    if (c == '\0') break;
    if (!escaped && c == '\\' && state != Single) {
      escaped = true;
      continue;
    }
    const bool esc = escaped;
    escaped = false;
    switch (state) {
      case Between:
        if (OvpnSpace(c)) break;
        if (c == '#' || c == ';') return words;
        if (!esc && c == '"') {
          state = Double;
        } else if (!esc && c == '\'') {
          state = Single;
        } else {
          w += c;
          state = Plain;
        }
        break;
      case Plain:
        if (!esc && OvpnSpace(c)) {
          words.push_back(std::move(w));
          w.clear();
          state = Between;
        } else {
          w += c;
        }
        break;
      case Double:
      case Single:
        if ((state == Double && !esc && c == '"') || (state == Single && c == '\'')) {
          words.push_back(std::move(w));
          w.clear();
          state = Between;
        } else {
          w += c;
        }
        break;
    }
  }
  if (state != Between) words.push_back(std::move(w));
  return words;
}

// The option a line sets for OpenVPN ("--up" is "up"), empty for none.
std::string OvpnDirective(std::string_view line) {
  const std::vector<std::string> w = OvpnWords(line);
  if (w.empty()) return {};
  return w[0].starts_with("--") ? w[0].substr(2) : w[0];
}

// The text after the directive and the blanks after it, trailing blanks left out.
std::string OvpnArguments(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && OvpnSpace(line[i])) ++i;
  while (i < line.size() && !OvpnSpace(line[i])) ++i;
  while (i < line.size() && OvpnSpace(line[i])) ++i;
  std::size_t end = line.size();
  while (end > i && OvpnSpace(line[end - 1])) --end;
  return std::string(line.substr(i, end - i));
}

// The first argument of a line as a number; def when it has none or it is no number.
std::int32_t FirstArgNumber(std::string_view line, std::int32_t def) {
  const std::vector<std::string> w = OvpnWords(line);
  std::int32_t v = 0;
  return w.size() > 1 && TryStrToInt(w[1], v) ? v : def;
}

// The line with the tunnel's own device in the forms that name it: "dev tun0" (or "dev
// tun"), its key file folder and its log files. Host names and other texts stay.
std::string WithOwnDevice(const std::string& line, const std::string& dev) {
  const std::vector<std::string> w = OvpnWords(line);
  if (w.size() == 2 && (w[0] == "dev" || w[0] == "--dev") && (w[1] == "tun0" || w[1] == "tun")) return "dev " + dev;
  std::string l = StringReplaceAll(line, "/etc/openvpn/tun0/", "/etc/openvpn/" + dev + "/");
  return StringReplaceAll(l, "/var/log/openvpn.tun0.", "/var/log/openvpn." + dev + ".");
}

// Text OpenVPN reads as such: no NUL and valid UTF-8 (a DER or PKCS#12 file is neither).
bool IsText(std::string_view bytes) { return bytes.find('\0') == std::string_view::npos && IsValidUtf8(bytes); }

std::string Base64Lines(std::string_view bytes, TStrings& lines) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  lines.clear();
  for (std::size_t i = 0; i < out.size(); i += 64) lines.push_back(out.substr(i, 64));
  return out;
}

// Whether the line opens an inline block for OpenVPN (its one word "<name>"); its name.
// The text of a connection block is configuration, so it counts as no block here, and
// neither does a closing tag.
bool OvpnOpensBlock(std::string_view line, std::string& name) {
  // Most lines hold no tag: the words are not split for them (every block scan asks).
  if (line.find('<') == std::string_view::npos) return false;
  const std::string d = OvpnDirective(line);
  if (OvpnWords(line).size() != 1 || d.size() < 2 || d.front() != '<' || d.back() != '>') return false;
  name = d.substr(1, d.size() - 2);
  return name != "connection" && !name.starts_with('/');
}

// Whether the line ends the block whose closing tag is given. OpenVPN ends it at the
// first line that starts with the tag after blanks, where a line longer than 255 bytes
// is read in pieces of 255; a line that holds the tag anywhere counts, to be sure.
bool OvpnClosesBlock(std::string_view line, const std::string& closing) {
  return line.find(closing) != std::string_view::npos;
}

// Every decimal digit of the text, as one number; def when there is none or it is too long.
std::int32_t DigitsNumber(const std::string& text, std::int32_t def, bool* had = nullptr) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  if (had) *had = !d.empty();
  std::int32_t v = 0;
  return !d.empty() && TryStrToInt(d, v) ? v : def;
}

std::string ReplaceFirst(const std::string& s, const std::string& from) {
  const std::size_t p = s.find(from);
  if (p == std::string::npos) return s;
  return s.substr(0, p) + s.substr(p + from.size());
}

// The first item of a text split at blanks with the quote character grouping: a quoted
// item loses its quotes (a doubled quote inside stands for one).
std::string FirstItem(const std::string& s, char quote) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  std::string item;
  if (i < n && s[i] == quote) {
    ++i;
    while (i < n) {
      if (s[i] == quote) {
        if (i + 1 < n && s[i + 1] == quote) {
          item += quote;
          i += 2;
          continue;
        }
        break;
      }
      item += s[i++];
    }
    return item;
  }
  while (i < n && static_cast<unsigned char>(s[i]) > ' ') item += s[i++];
  return item;
}

bool IsBelow(const fs::path& p, const fs::path& root) {
  auto a = p.begin(), b = root.begin();
  for (; b != root.end(); ++a, ++b) {
    if (b->empty() && std::next(b) == root.end()) break;  // a trailing separator
    if (a == p.end() || *a != *b) return false;
  }
  return a != p.end();
}

std::string OpeningTag(int i) { return std::string("<") + TLinuxConf_VPN::KeyNames[i] + ">"; }
std::string ClosingTag(int i) { return std::string("</") + TLinuxConf_VPN::KeyNames[i] + ">"; }

}  // namespace

// ---- record ----

std::string TLinuxConf_VPN_Data::remote2() const { return ReplaceFirst(remote, "remote "); }
std::string TLinuxConf_VPN_Data::ifconfig2() const { return ReplaceFirst(ifconfig, "ifconfig "); }

void TLinuxConf_VPN_Data::SetParseDefaults() {
  remote.clear();
  ca.clear();
  cert.clear();
  key.clear();
  TLSkey.clear();
  ifconfig.clear();
  tunID = -1;
  client = tls_client = pull = route_nopull = false;
  fragment = 0;
  LZOcompression = false;
  tls_timeout = inactive = ping = ping_exit = -1;
  replay_window_n = 64;
  replay_window_t = 15;
  Fok = false;
  cipher.clear();
  auth.clear();
  log.clear();
  status.clear();
}

// ---- tunnel ----

TLinuxConf_VPN::TLinuxConf_VPN(std::int32_t i, TLinuxConfDocument* doc) : Fdata(std::make_unique<TLinuxConf_VPN_Data>()) {
  SetZXTData(doc);
  Fconf = AddConfFile("etc\\openvpn\\client0.conf", "VPNCLIENTCONF");
  Fconf->Setmode(lcm_FullAutomatic);
  Fca = AddConfFile("etc\\openvpn\\tun0\\ca.crt", "");
  Fcert = AddConfFile("etc\\openvpn\\tun0\\client.crt", "");
  Fkey = AddConfFile("etc\\openvpn\\tun0\\client.key", "");
  FTLSkey = AddConfFile("etc\\openvpn\\tun0\\t.key", "");
  for (TLinuxConfFile* f : {Fca, Fcert, Fkey, FTLSkey}) f->Setmode(lcm_SAutomatic);
  // The private keys; the configuration may hold them inline.
  for (TLinuxConfFile* f : {Fconf, Fkey, FTLSkey}) f->Setsecret(true);
  loadDefaults(i);
  toData();
}

TLinuxConf_VPN::~TLinuxConf_VPN() = default;

void TLinuxConf_VPN::SettunID(std::int32_t i) {
  if (i < 0 || i > 1000) return;
  FtunID = i;
  const std::string n = std::to_string(i);
  Fconf->SetLinuxPath("etc\\openvpn\\client" + n + ".conf");
  Fca->SetLinuxPath("etc\\openvpn\\tun" + n + "\\ca.crt");
  Fcert->SetLinuxPath("etc\\openvpn\\tun" + n + "\\client.crt");
  Fkey->SetLinuxPath("etc\\openvpn\\tun" + n + "\\client.key");
  FTLSkey->SetLinuxPath("etc\\openvpn\\tun" + n + "\\t.key");
}

void TLinuxConf_VPN::loadDefaults(std::int32_t i) {
  SettunID(i);
  Fconf->LoadDefaults();
  if (i != 0) {
    TStrings lines = Fconf->data();
    for (std::string& l : lines) l = StringReplaceAll(l, "tun0", devName());
    Fconf->Setdata(lines);
  }
  for (TLinuxConfFile* f : {Fca, Fcert, Fkey, FTLSkey}) f->LoadDefaults();
}

int TLinuxConf_VPN::KeyIndex(const std::string& name) {
  const std::string t = Trim(name);
  for (int i = 0; i < KeyCount; ++i)
    if (t == KeyNames[i]) return i;
  for (const TKeyFileRow& r : kKeyFiles)
    if (t == r.file) return r.index;
  return -1;
}

TLinuxConfFile* TLinuxConf_VPN::KeyFileOf(int index) const {
  switch (index) {
    case kCa: return Fca;
    case kCert: return Fcert;
    case kKey: return Fkey;
    case kTlsAuth: return FTLSkey;
    default: return nullptr;
  }
}

std::string* TLinuxConf_VPN::KeyTextOf(int index) {
  switch (index) {
    case kCa: return &Fdata->ca;
    case kCert: return &Fdata->cert;
    case kKey: return &Fdata->key;
    case kTlsAuth: return &Fdata->TLSkey;
    default: return nullptr;
  }
}

// ---- name/value lines ----

// Which lines lie inside an inline block, tags included: their text (a certificate dump,
// say) may look like directives but never is one. An opening tag without its closing tag
// opens no block, so that lines written after it stay lines of the configuration.
struct TBlockSpan {
  std::size_t first, last;  // the lines of the opening and the closing tag
  std::string name;
};

static std::vector<TBlockSpan> BlockSpans(const TStrings& lines) {
  std::vector<TBlockSpan> spans;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name;
    if (!OvpnOpensBlock(lines[i], name)) continue;
    const std::string closing = "</" + name + ">";
    std::size_t end = i + 1;
    while (end < lines.size() && !OvpnClosesBlock(lines[end], closing)) ++end;
    if (end == lines.size()) break;  // OpenVPN refuses the file; what follows stays lines
    spans.push_back({i, end, name});
    i = end;
  }
  return spans;
}

static std::vector<bool> BlockLines(const TStrings& lines) {
  std::vector<bool> in(lines.size(), false);
  for (const TBlockSpan& b : BlockSpans(lines))
    std::fill(in.begin() + static_cast<std::ptrdiff_t>(b.first), in.begin() + static_cast<std::ptrdiff_t>(b.last + 1),
              true);
  return in;
}

namespace {

// "remote" lines make a list that OpenVPN tries in order; of every other directive the
// model reads, a later line replaces an earlier one.
bool OvpnListDirective(const std::string& name) { return name == "remote"; }

// Whether the line sets the directive with a value. Blanks of any kind part the directive
// from its value, as OpenVPN reads it.
bool SetsDirective(const std::string& line, const std::string& name) {
  return SameText(OvpnDirective(line), name) && !OvpnArguments(line).empty();
}

}  // namespace

int TLinuxConf_VPN::ValueIndex(const std::string& name) const {
  // The line OpenVPN takes: the first of a list, else the last.
  const TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = BlockLines(lines);
  int found = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i] || !SetsDirective(lines[i], name)) continue;
    found = static_cast<int>(i);
    if (OvpnListDirective(name)) break;
  }
  return found;
}

std::int32_t TLinuxConf_VPN::NumberValue(const std::string& name, std::int32_t def, std::int32_t absent) const {
  const int i = ValueIndex(name);
  return i < 0 ? absent : FirstArgNumber(Fconf->data()[static_cast<std::size_t>(i)], def);
}

std::string TLinuxConf_VPN::FirstWordValue(const std::string& name) const {
  const int i = ValueIndex(name);
  if (i < 0) return {};
  const std::vector<std::string> w = OvpnWords(Fconf->data()[static_cast<std::size_t>(i)]);
  return w.size() > 1 ? w[1] : std::string();
}

void TLinuxConf_VPN::ReplayWindowValue(std::int32_t& n, std::int32_t& t) const {
  const int i = ValueIndex("replay-window");
  const std::vector<std::string> w =
      i < 0 ? std::vector<std::string>{} : OvpnWords(Fconf->data()[static_cast<std::size_t>(i)]);
  n = DigitsNumber(w.size() > 1 ? w[1] : "", 64);
  t = DigitsNumber(w.size() > 2 ? w[2] : "", 15);
}

std::string TLinuxConf_VPN::Value(const std::string& name) const {
  const int i = ValueIndex(name);
  if (i < 0) return {};
  return OvpnArguments(Fconf->data()[static_cast<std::size_t>(i)]);
}

void TLinuxConf_VPN::SetFirstArg(const std::string& name, const std::string& value) {
  const int i = ValueIndex(name);
  if (value.empty() || i < 0) {
    SetValue(name, value);
    return;
  }
  // The arguments after the first stay ("inactive 3600 100000", "fragment 1300 mtu").
  std::string& line = Fconf->data()[static_cast<std::size_t>(i)];
  const std::vector<std::string> w = OvpnWords(line);
  if (w.size() > 1 && w[1] == value) return;
  std::string text = name + " " + value;
  for (std::size_t k = 2; k < w.size(); ++k) text += " " + w[k];
  line = text;
  Fconf->Setupdated(true);
}

void TLinuxConf_VPN::SetValue(const std::string& name, const std::string& value) {
  const int i = ValueIndex(name);
  TStrings& lines = Fconf->data();
  if (value.empty() && !OvpnListDirective(name)) {
    // Every line goes: an earlier one left would be the one OpenVPN takes.
    const std::vector<bool> inBlock = BlockLines(lines);
    for (std::size_t k = lines.size(); k-- > 0;)
      if (!inBlock[k] && SetsDirective(lines[k], name)) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
  } else if (value.empty()) {
    if (i >= 0) lines.erase(lines.begin() + i);
  } else if (i >= 0) {
    lines[static_cast<std::size_t>(i)] = name + " " + value;
  } else {
    lines.push_back(name + " " + value);
  }
  Fconf->Setupdated(true);
}

void TLinuxConf_VPN::SetFlagLine(const std::string& name, bool on) {
  TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = BlockLines(lines);
  auto find = [&](const std::string& text) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!inBlock[i] && Trim(lines[i]) == text) return lines.begin() + static_cast<std::ptrdiff_t>(i);
    return lines.end();
  };
  if (on) {
    if (find(name) != lines.end()) return;
    if (auto c = find("#" + name); c != lines.end())
      *c = name;
    else
      lines.push_back(name);
  } else if (auto l = find(name); l != lines.end()) {
    *l = "#" + name;
  }
  Fconf->Setupdated(true);
}

// ---- scanning ----

void TLinuxConf_VPN::ResetInlined() {
  FInlined.reset();
  FInlineTag = -1;
}

void TLinuxConf_VPN::ResetPathSet() { FPathSet.reset(); }

std::vector<bool> TLinuxConf_VPN::InlineBlockLines(const TStrings& lines) { return BlockLines(lines); }

std::vector<std::string> TLinuxConf_VPN::LineWords(std::string_view line) { return OvpnWords(line); }

std::vector<bool> TLinuxConf_VPN::TrackInlineBlocks(const TStrings& lines) {
  for (const TBlockSpan& b : BlockSpans(lines))
    for (int i = 0; i < KeyCount; ++i)
      if (b.name == KeyNames[i]) FInlined.set(static_cast<std::size_t>(i));
  return BlockLines(lines);
}

void TLinuxConf_VPN::MarkStandardPath(const std::string& line) {
  for (const TKeyFileRow& r : kKeyFiles)
    if (line.find(" /etc/openvpn/tun" + std::to_string(FtunID) + "/" + r.file) != std::string::npos)
      FPathSet.set(static_cast<std::size_t>(r.index));
}

void TLinuxConf_VPN::ScanConf() {
  ResetInlined();
  ResetPathSet();
  const TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = TrackInlineBlocks(lines);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!inBlock[i]) MarkStandardPath(Trim(lines[i]));
}

bool TLinuxConf_VPN::subnetTopology() const {
  const TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = InlineBlockLines(lines);
  bool subnet = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (inBlock[i]) continue;
    const std::string t = Trim(lines[i]);
    if (OvpnDirective(t) == "topology") subnet = OvpnArguments(t) == "subnet";
  }
  return subnet;
}

void TLinuxConf_VPN::ParseRemote(const std::string& line) {
  const std::vector<std::string> w = OvpnWords(line);
  if (w.empty() || w[0] != "remote") return;
  if (w.size() > 1) Fserver_ip = w[1];
  if (w.size() > 2) Fserver_port = w[2];
}

void TLinuxConf_VPN::ParseIfconfig(const std::string& line) {
  Flocal_ip.clear();
  Fremote_ip.clear();
  const std::vector<std::string> w = OvpnWords(line);
  if (w.empty() || w[0] != "ifconfig") return;
  if (w.size() > 1) Flocal_ip = w[1];
  if (w.size() > 2) Fremote_ip = w[2];
}

// ---- parsing ----

void TLinuxConf_VPN::toData() {
  TLinuxConf_VPN_Data& d = *Fdata;
  d.SetParseDefaults();
  ResetInlined();
  ResetPathSet();
  bool haveRemote = false;
  const TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = TrackInlineBlocks(lines);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (inBlock[n]) continue;
    const std::string t = Trim(lines[n]);
    MarkStandardPath(t);
    const std::string first = OvpnDirective(t);
    if (first == "remote") {
      // A bare "remote" names no server: the one taken is the line the writer replaces.
      if (!haveRemote && !OvpnArguments(t).empty()) {
        d.remote = "remote " + OvpnArguments(t);
        haveRemote = true;
      }
    } else if (first == "ifconfig") {
      d.ifconfig = "ifconfig " + OvpnArguments(t);
    } else if (first == "dev" && OvpnArguments(t).starts_with("tun")) {
      bool had = false;
      const std::int32_t n = DigitsNumber(OvpnArguments(t), -1, &had);
      if (had && n >= 0) {
        SettunID(n);
        d.tunID = n;
        d.Fok = true;
      } else {
        d.Fok = FtunID >= 0;
      }
    } else if (t == "client") {
      d.client = true;
    } else if (t == "tls-client") {
      d.tls_client = true;
    } else if (t == "pull") {
      d.pull = true;
    } else if (t == "route-nopull") {
      d.route_nopull = true;
    } else if (t == "comp-lzo") {
      d.LZOcompression = true;
    }
  }
  // The values OpenVPN takes, read as the generation compares them. Of the numbers the
  // first argument; what follows it stays in the line.
  d.fragment = NumberValue("fragment", 0, 0);
  ReplayWindowValue(d.replay_window_n, d.replay_window_t);
  d.ping = NumberValue("ping", 10, -1);
  d.ping_exit = NumberValue("ping-exit", 60, -1);
  d.inactive = NumberValue("inactive", 0, -1);
  d.tls_timeout = NumberValue("tls-timeout", 2, -1);
  d.cipher = FirstWordValue("cipher");
  d.auth = FirstWordValue("auth");
  d.log = Value("log");
  d.status = Value("status");
  // OpenVPN takes the last "dev" and "dev-type" lines. A TAP device or one of another
  // name is none the model sets up: such a tunnel is kept as written, not as tunN.
  FOtherDevice.clear();
  FOtherDeviceLine = -1;
  const int devAt = ValueIndex("dev");
  const std::string dev = FirstWordValue("dev"), devType = FirstWordValue("dev-type");
  if (devAt >= 0 && (!dev.starts_with("tun") || (!devType.empty() && devType != "tun"))) {
    FOtherDeviceLine = ValueIndex(dev.starts_with("tun") ? "dev-type" : "dev");
    FOtherDevice = Trim(lines[static_cast<std::size_t>(FOtherDeviceLine)]);
    d.Fok = false;
  }
  FInlineTag = -1;
  ParseRemote(d.remote);
  ParseIfconfig(d.ifconfig);
  FPull = d.pull;
  FRouteNoPull = d.route_nopull;
  for (const TKeyFileRow& r : kKeyFiles) {
    const auto i = static_cast<std::size_t>(r.index);
    if (!FInlined[i] && FPathSet[i]) *KeyTextOf(r.index) = KeyFileOf(r.index)->content();
  }
}

// ---- generating ----

void TLinuxConf_VPN::fromData() {
  TLinuxConf_VPN_Data& d = *Fdata;
  SetValue("remote", d.remote2());
  SetValue("ifconfig", d.ifconfig2());
  SetFlagLine("client", d.client);
  SetFlagLine("tls-client", d.tls_client);
  SetFlagLine("pull", d.pull);
  if (d.pull || d.client) SetValue("ifconfig", "");
  SetFlagLine("route-nopull", (d.pull || d.client) && d.route_nopull);
  SetFlagLine("comp-lzo", d.LZOcompression);
  ParseRemote(d.remote);
  ParseIfconfig(d.ifconfig);
  // A static key line naming a file of the administrator's, not the tunnel's own t.key,
  // is theirs: it stays as it is.
  auto ownKey = [&](const char* name) {
    const int i = ValueIndex(name);
    if (i < 0) return true;
    const std::vector<std::string> w = OvpnWords(Fconf->data()[static_cast<std::size_t>(i)]);
    return w.size() < 2 || w[1] == "/etc/openvpn/tun0/t.key" || w[1] == "/etc/openvpn/" + devName() + "/t.key";
  };
  const bool ownAuth = ownKey("tls-auth"), ownCrypt = ownKey("tls-crypt");
  if (Value("tls-crypt").empty() && ownAuth) {
    // The direction stays as the line has it; a new line takes the client's.
    const std::vector<std::string> had = OvpnWords("tls-auth " + Value("tls-auth"));
    const std::string direction = ValueIndex("tls-auth") < 0 ? "1" : had.size() > 2 ? had[2] : "";
    SetValue("tls-auth", "/etc/openvpn/tun0/t.key" + (direction.empty() ? "" : " " + direction));
  }
  if (d.TLSkey.empty()) {
    if (ownAuth) SetValue("tls-auth", "");
    if (ownCrypt) SetValue("tls-crypt", "");
  }
  // A value the file already gives leaves its lines as they are: a repeated option, a tab
  // between words or a value the device takes as another says what it said.
  if (d.fragment != NumberValue("fragment", 0, 0)) {
    SetFlagLine("mssfix", d.fragment > 0);
    SetFirstArg("fragment", d.fragment > 0 ? std::to_string(d.fragment) : "");
  }
  std::int32_t windowN = 0, windowT = 0;
  ReplayWindowValue(windowN, windowT);
  if (d.replay_window_n != windowN || d.replay_window_t != windowT)
    SetValue("replay-window", d.replay_window_n == 64 && d.replay_window_t == 15
                                  ? ""
                                  : std::to_string(d.replay_window_n) + " " + std::to_string(d.replay_window_t));
  if (d.ping != NumberValue("ping", 10, -1)) SetFirstArg("ping", d.ping > 0 ? std::to_string(d.ping) : "");
  if (d.ping_exit != NumberValue("ping-exit", 60, -1))
    SetFirstArg("ping-exit", d.ping_exit > 0 ? std::to_string(d.ping_exit) : "");
  if (d.inactive != NumberValue("inactive", 0, -1))
    SetFirstArg("inactive", d.inactive >= 0 ? std::to_string(d.inactive) : "");
  if (d.tls_timeout != NumberValue("tls-timeout", 2, -1))
    SetFirstArg("tls-timeout", d.tls_timeout > 0 ? std::to_string(d.tls_timeout) : "");
  if (d.cipher != FirstWordValue("cipher")) SetValue("cipher", d.cipher);
  if (d.auth != FirstWordValue("auth")) SetValue("auth", d.auth);
  if (d.log != Value("log")) SetValue("log", d.log);
  if (d.status != Value("status")) SetValue("status", d.status);
  // The tunnel's own device where a line names it, never inside inline blocks, whose
  // text (base64 of a certificate, say) may happen to hold "tun0".
  TStrings lines = Fconf->data();
  const std::vector<bool> inBlock = BlockLines(lines);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!inBlock[i]) lines[i] = WithOwnDevice(lines[i], devName());
  Fconf->Setdata(lines);
  Fca->Setcontent(d.ca);
  Fcert->Setcontent(d.cert);
  Fkey->Setcontent(d.key);
  FTLSkey->Setcontent(d.TLSkey);
  FPull = d.pull;
  FRouteNoPull = d.route_nopull;
}

bool TLinuxConf_VPN::isValid() const {
  if (Fconf->data().empty()) return false;
  // An inline PKCS#12 bundle brings the certificates and the key.
  if (FInlined[kPkcs12]) return true;
  for (int i : {kCa, kCert, kKey}) {
    const auto b = static_cast<std::size_t>(i);
    if (FInlined[b]) continue;
    if (!FPathSet[b] || KeyFileOf(i)->content().empty()) return false;
  }
  return true;
}

std::string TLinuxConf_VPN::displayPath(const std::string& fname) const {
  const int i = KeyIndex(fname);
  if (i < 0) return {};
  if (FInlined[static_cast<std::size_t>(i)]) return "inlined";
  const TLinuxConfFile* f = KeyFileOf(i);
  if (!f) return {};
  const std::string& text = i == kCa ? Fdata->ca : i == kCert ? Fdata->cert : i == kKey ? Fdata->key : Fdata->TLSkey;
  return text.empty() ? std::string() : f->LinuxPath();
}

void TLinuxConf_VPN::AddLogStatus() {
  Fdata->log = "/var/log/openvpn.tun" + std::to_string(FtunID) + ".log";
  Fdata->status = "/var/log/openvpn.tun" + std::to_string(FtunID) + ".st 5";
}

void TLinuxConf_VPN::CopyFrom(const TLinuxConf_VPN& other) {
  if (&other == this) return;
  // The other tunnel's texts and record, generated here under its number: what its own
  // generation would write, without touching it.
  Fconf->Setdata(other.conf()->data());
  Fca->Setdata(other.ca()->data());
  Fcert->Setdata(other.cert()->data());
  Fkey->Setdata(other.key()->data());
  FTLSkey->Setdata(other.tlskey()->data());
  *Fdata = other.data();
  SettunID(other.tunID());
  if (!other.keptAsWritten()) fromData();
  toData();
  Fdata->FValid = other.data().FValid;
  Fdata->Fok = other.data().ok();
}

// ---- inline blocks and key files ----

void TLinuxConf_VPN::SetInlineBlock(const TStrings& lines, const std::string& name) {
  const int i = KeyIndex(name);
  if (i < 0) return;
  TStrings& conf = Fconf->data();
  // Without lines the blocks go; with lines they are replaced, so that none is doubled.
  const std::vector<TBlockSpan> spans = BlockSpans(conf);
  for (auto b = spans.rbegin(); b != spans.rend(); ++b)
    if (b->name == KeyNames[i])
      conf.erase(conf.begin() + static_cast<std::ptrdiff_t>(b->first),
                 conf.begin() + static_cast<std::ptrdiff_t>(b->last + 1));
  if (!lines.empty()) {
    SetValue(KeyNames[i], "");
    conf.push_back(OpeningTag(i));
    conf.insert(conf.end(), lines.begin(), lines.end());
    conf.push_back(ClosingTag(i));
  }
  Fconf->Setupdated(true);
}

void TLinuxConf_VPN::SetKeyFile(const TStrings* lines, const std::string& name) {
  const int i = KeyIndex(name);
  TLinuxConfFile* f = KeyFileOf(i);
  if (!f) return;
  // What follows the file name (the direction of tls-auth) stays.
  const std::vector<std::string> had = OvpnWords("x " + Value(KeyNames[i]));
  std::string rest;
  for (std::size_t k = 2; k < had.size(); ++k) rest += " " + had[k];
  if (lines == &f->data()) {
    SetValue(KeyNames[i], f->LinuxPathN() + rest);
  } else {
    TStrings copy = lines ? *lines : TStrings{};
    f->Setdata(copy);
    SetValue(KeyNames[i], copy.empty() ? std::string() : f->LinuxPathN() + rest);
  }
  KeyFileChanged(i);
}

void TLinuxConf_VPN::KeyFileChanged(int index) {
  if (std::string* text = KeyTextOf(index)) *text = KeyFileOf(index)->content();
}

bool TLinuxConf_VPN::LoadTextFile(TStrings& lines, const std::string& fname, std::int64_t limit, std::string* raw) {
  lines.clear();
  if (raw) raw->clear();
  const std::int64_t size = FileSizeOf(fname);
  std::error_code ec;
  if (size < 0 || size > limit || !fs::is_regular_file(fname, ec)) return false;
  std::string bytes;
  if (ReadFileBytes(fname, bytes) != frOK) return false;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  lines = SplitLines(bytes);
  if (raw) *raw = std::move(bytes);
  return true;
}

bool TLinuxConf_VPN::TextOrWarn(const std::string& raw, int index, const std::string& fname) {
  if (IsText(raw)) return true;
  Warn("WARNING: \"" + fs::path(fname).filename().string() + "\" for " + KeyNames[index] +
       " is no text (a DER or binary file); OpenVPN takes it only as PEM text here; it was not read");
  return false;
}

void TLinuxConf_VPN::LoadKeyFile(int index, const std::string& fname, bool inlineFile) {
  TLinuxConfFile* f = KeyFileOf(index);
  const std::string name = KeyNames[index];
  TStrings lines;
  std::string raw;
  LoadTextFile(lines, fname, MaxFileSize, &raw);
  if (!TextOrWarn(raw, index, fname)) lines.clear();
  if (lines.empty()) {
    f->Setdata({});
    SetInlineBlock({}, name);
    SetValue(name, "");
  } else if (inlineFile) {
    if (!FitsInline(lines, index, fname)) lines.clear();
    // An inline tls-auth takes its direction from key-direction.
    const std::vector<std::string> had = OvpnWords("x " + Value(name));
    if (index == kTlsAuth && !lines.empty() && had.size() > 2 && Value("key-direction").empty())
      SetValue("key-direction", had[2]);
    SetInlineBlock(lines, name);
    f->Setdata({});
    SetValue(name, "");
  } else {
    f->Setdata(lines);
    SetInlineBlock({}, name);
    SetKeyFile(&f->data(), name);
    if (index == kTlsAuth) SetInlineBlock({}, "tls-crypt");
  }
  KeyFileChanged(index);
}

void TLinuxConf_VPN::LoadFile(const std::string& fname, const std::string& id, bool inlineFile) {
  if (id == "config") {
    TStrings lines;
    LoadTextFile(lines, fname, MaxFileSize);
    Fconf->Setdata(lines);
    return;
  }
  const int i = KeyIndex(id);
  if (i < 0) return;
  if (KeyFileOf(i)) {
    LoadKeyFile(i, fname, inlineFile);
    return;
  }
  TStrings lines;
  std::string raw;
  LoadTextFile(lines, fname, MaxFileSize, &raw);
  if (i == kPkcs12 && !IsText(raw)) {
    // OpenVPN reads an inline PKCS#12 bundle as base64.
    Base64Lines(raw, lines);
    SetInlineBlock(lines, KeyNames[i]);
    return;
  }
  if (!TextOrWarn(raw, i, fname) || !FitsInline(lines, i, fname)) lines.clear();
  SetInlineBlock(lines, KeyNames[i]);
}

bool TLinuxConf_VPN::FitsInline(const TStrings& lines, int index, const std::string& fname) {
  const std::string closing = ClosingTag(index);
  if (std::none_of(lines.begin(), lines.end(), [&](const std::string& l) { return OvpnClosesBlock(l, closing); }))
    return true;
  // Whatever followed the tag would be read as configuration.
  Warn("WARNING: \"" + fs::path(fname).filename().string() + "\" holds \"" + closing +
       "\", which would end its inline block; it was not read");
  return false;
}

// ---- import ----

std::string TLinuxConf_VPN::FileNameOfValue(const std::string& value) {
  const std::string t = Trim(value);
  std::string a = FirstItem(t, '"');
  a = StringReplaceAll(a, "\\\\", "\\");
  a = StringReplaceAll(a, "\\ ", " ");
  // A single-quoted name is longer read that way; a double-quoted one is not, however
  // much its quotes add.
  const std::string b = FirstItem(t, '\'');
  if (b.size() > a.size() && !t.starts_with('"')) a = b;
  return StringReplaceAll(a, "\\", "/");
}

std::string TLinuxConf_VPN::FindConfInFolder(const std::string& folder) {
  std::vector<std::string> files;
  ListFiles(folder, true, files);
  std::sort(files.begin(), files.end());
  std::string conf, ovpn;
  for (const std::string& f : files) {
    if (f.ends_with(".conf")) conf = f;
    if (f.ends_with(".ovpn")) ovpn = f;
  }
  return conf.empty() ? ovpn : conf;
}

void TLinuxConf_VPN::Warn(const std::string& text) { FImportWarnings.push_back(text); }

void TLinuxConf_VPN::ImportConf(const std::string& fname, bool inlineAll) {
  FImportWarnings.clear();
  if (!fname.ends_with(".ovpn") && !fname.ends_with(".conf")) {
    ImportArchive(fname, inlineAll);
    return;
  }
  ImportConfIn(fname, inlineAll, fs::path(fname).parent_path().string());
}

void TLinuxConf_VPN::ImportConfIn(const std::string& fname, bool inlineAll, const std::string& root) {
  const std::string shown = fs::path(fname).filename().string();
  if (FileSizeOf(fname) > MaxFileSize)
    Warn("WARNING: \"" + shown + "\" is larger than " + std::to_string(MaxFileSize) + " bytes; it was not read");
  LoadFile(fname, "config", false);
  {
    // The tunnel keeps its own number, whatever device the provider's file names.
    TStrings& conf = Fconf->data();
    const std::vector<bool> inBlock = BlockLines(conf);
    for (std::size_t n = 0; n < conf.size(); ++n) {
      const std::vector<std::string> w = OvpnWords(conf[n]);
      // So is its status file: tunnels imported from one file would share it.
      if (!inBlock[n] && OvpnDirective(conf[n]) == "status" && w.size() >= 2 && w.size() <= 3) {
        conf[n] = "status /var/log/openvpn.tun" + std::to_string(FtunID) + ".st" + (w.size() == 3 ? " " + w[2] : "");
        continue;
      }
      if (inBlock[n] || w.size() != 2 || OvpnDirective(conf[n]) != "dev" || !w[1].starts_with("tun") ||
          w[1].size() == 3 || !std::all_of(w[1].begin() + 3, w[1].end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      conf[n] = "dev " + devName();
    }
  }
  ScanConf();
  // Kept as the provider wrote them, but the user should know before they reach a device.
  const TStrings& lines = Fconf->data();
  const std::vector<bool> inBlock = BlockLines(lines);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string where = "WARNING: \"" + shown + "\", line " + std::to_string(n + 1) + ": ";
    if (lines[n].size() > kMaxLine)
      Warn(where + "the line is longer than " + std::to_string(kMaxLine) + " bytes, which OpenVPN refuses");
    if (inBlock[n]) continue;
    const std::string t = Trim(lines[n]);
    const std::string first = OvpnDirective(lines[n]);
    for (const char* d : kRunsPrograms)
      if (first == d) {
        Warn(where + "\"" + t + "\" lets the tunnel run programs on the device");
        break;
      }
    for (const TReach& r : kReachesTheDevice)
      if (first == r.directive) Warn(where + "\"" + t + "\" " + r.does);
    // Files the import never brings.
    if (first == "auth-user-pass" && OvpnWords(t).size() == 1)
      Warn(where + "\"" + t + "\" asks for a user name and password on the console, which a tunnel started on "
                   "the device cannot answer; name a file holding them");
    if ((first == "auth-user-pass" || first == "askpass" || first == "tls-crypt-v2") && OvpnWords(t).size() > 1)
      Warn(where + "\"" + t + "\" names a file the import does not bring; OpenVPN will not start unless the device has it");
  }
  const fs::path folder = fs::path(fname).parent_path();
  std::error_code ec;
  const fs::path rootReal = fs::weakly_canonical(root.empty() ? fs::path(".") : fs::path(root), ec);
  for (int i = 0; i < KeyCount; ++i) {
    if (FInlined[static_cast<std::size_t>(i)]) continue;
    const std::string value = Value(KeyNames[i]);
    std::string name = FileNameOfValue(value);
    if (name.empty()) {
      LoadFile("", KeyNames[i], inlineAll);
      continue;
    }
    // The older platform joined the folder and the name, so a leading separator stayed
    // inside the folder; a name never reaches outside the import's own folder.
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    const fs::path real = fs::weakly_canonical(folder / name, ec);
    const std::string what = std::string(KeyNames[i]) + " " + Trim(value);
    if (ec || !IsBelow(real, rootReal)) {
      Warn("WARNING: \"" + what + "\" names a file outside the imported folder; it was not read");
      LoadFile("", KeyNames[i], inlineAll);
      continue;
    }
    if (!fs::is_regular_file(real, ec))
      Warn("WARNING: \"" + what + "\": the import holds no such file; " +
           (KeyFileOf(i) ? std::string("the directive was taken out")
                         : std::string("OpenVPN will not start unless the device has it")));
    else if (FileSizeOf(real.string()) > MaxFileSize)
      Warn("WARNING: \"" + what + "\": the file is larger than " + std::to_string(MaxFileSize) +
           " bytes; it was not read");
    LoadFile(real.string(), KeyNames[i], inlineAll);
  }
  ScanConf();
}

void TLinuxConf_VPN::ImportArchive(const std::string& fname, bool inlineAll) {
  FImportWarnings.clear();
  const std::int64_t size = FileSizeOf(fname);
  if (size < 0) {
    Warn("ERROR: The archive \"" + fname + "\" does not exist");
    return;
  }
  if (size > MaxFileSize) {
    Warn("ERROR: The archive \"" + fname + "\" is larger than " + std::to_string(MaxFileSize) +
         " bytes; nothing was imported");
    return;
  }
  bool found = false;
  const std::string err = ExtractArchiveWith7Zip(
      fname,
      [&](const std::string& folder) {
        const std::string conf = FindConfInFolder(folder);
        if (conf.empty()) return;
        found = true;
        ImportConfIn(conf, inlineAll, folder);
      },
      true);
  if (!err.empty())
    Warn("ERROR: " + err);
  else if (!found)
    Warn("ERROR: The archive \"" + fname + "\" holds no \".conf\" or \".ovpn\" file; nothing was imported");
}

// ---- list ----

TLinuxConf_VPN* TLinuxConf_VPNList::GetItem(int index) const {
  return index >= 0 && index < Count() ? FList[static_cast<std::size_t>(index)].get() : nullptr;
}

std::int32_t TLinuxConf_VPNList::FreeTunID() const {
  for (std::int32_t id = 0; id <= 255; ++id)
    if (std::none_of(FList.begin(), FList.end(), [id](const auto& v) { return v->tunID() == id; })) return id;
  return -1;
}

TLinuxConf_VPN* TLinuxConf_VPNList::AddVPN(std::int32_t tunID, TLinuxConfDocument* doc) {
  if (tunID < 0) tunID = FreeTunID();
  if (tunID < 0) return nullptr;
  FList.push_back(std::make_unique<TLinuxConf_VPN>(tunID, doc));
  return FList.back().get();
}

void TLinuxConf_VPNList::CopyFrom(const TLinuxConf_VPNList& other, TLinuxConfDocument* doc) {
  if (&other == this) return;
  Clear();
  for (const auto& v : other.FList)
    if (TLinuxConf_VPN* t = AddVPN(-1, doc)) t->CopyFrom(*v);
}

void TLinuxConf_VPNList::fromFiles() {
  for (const auto& v : FList)
    if (v->data().ok() || v->keptAsWritten()) v->toData();
}

void TLinuxConf_VPNList::toFiles() {
  for (std::size_t i = FList.size(); i-- > 0;) {
    if (FList[i]->data().ok())
      FList[i]->fromData();
    else if (!FList[i]->keptAsWritten())
      FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

TLinuxConf_VPN* TLinuxConf_VPNList::GetByIfName(const std::string& name) const {
  for (const auto& v : FList)
    if (v->devName() == name) return v.get();
  return nullptr;
}

void TLinuxConf_VPNList::GetIfListA(TStrings& list) const {
  for (const auto& v : FList)
    if (v->data().ok()) list.push_back(v->devName());
}

}  // namespace gw
