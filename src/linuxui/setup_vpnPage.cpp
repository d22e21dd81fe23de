#include "setup_vpnPage.h"

#include <algorithm>

#include "gw_text.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_general.h"

namespace gw::vpnpage {

namespace {

// As OpenVPN reads the line: a tab parts words as a blank does.
std::vector<std::string> Words(const std::string& line) { return TLinuxConf_VPN::LineWords(line); }

}  // namespace

TRemote SplitRemote(const std::string& line) {
  TRemote r;
  const std::vector<std::string> w = Words(line);
  if (w.empty() || w[0] != "remote") return r;
  if (w.size() > 1) r.server = w[1];
  if (w.size() > 2) r.port = w[2];
  if (w.size() > 3) r.third = w[3];
  return r;
}

std::string JoinRemote(const std::string& server, const std::string& port, const std::string& third) {
  std::string s = "remote " + server + " " + port;
  if (!third.empty()) s += " " + third;
  return s;
}

std::pair<std::string, std::string> SplitIfconfig(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.empty() || w[0] != "ifconfig") return {};
  return {w.size() > 1 ? w[1] : std::string(), w.size() > 2 ? w[2] : std::string()};
}

std::string PortShown(const TRemote& r, bool hasRemote) {
  // A port word that is no port number (a service name, say) is shown as it stands, so
  // that OK refuses it with the reason rather than writing another port.
  if (!hasRemote) return {};
  return r.port;
}

std::string NumberShown(std::int32_t value, std::int32_t lo, std::int32_t hi) {
  if (value < 0) return {};
  return std::to_string(std::clamp(value, lo, hi));
}

std::int32_t NumberRead(const std::string& text, std::int32_t def) { return StrToIntDef(text, def); }

bool HostValid(const std::string& text) {
  // Host names are case-blind; the checks take lower case only.
  return !text.empty() && IsValidIPv4OrHostName(LowerCase(text));
}

// OpenVPN takes a port in decimal digits only: anything else goes to the resolver as a
// service name ("0x1BB" and "$1BB" among them).
bool PortValid(const std::string& text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) && IsValidPortText(text);
}

const std::vector<std::string>& AuthList() {
  static const std::vector<std::string> l{"SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
  return l;
}

const std::vector<std::string>& CipherList() {
  static const std::vector<std::string> l{"BF-CBC",      "DES-CBC",     "RC2-CBC",     "DES-EDE-CBC", "DES-EDE3-CBC",
                                          "DESX-CBC",    "RC2-40-CBC",  "CAST5-CBC",   "RC2-64-CBC",  "AES-128-CBC",
                                          "AES-128-GCM", "AES-192-CBC", "AES-192-GCM", "AES-256-CBC", "AES-256-GCM"};
  return l;
}

}  // namespace gw::vpnpage
