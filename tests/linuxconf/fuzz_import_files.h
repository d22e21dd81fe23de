#pragma once
// Fuzzing entries for the readers of outside input of the tunnels and their imports: an
// OpenVPN configuration, the device's functions.py, 7-Zip's listing of an archive, and
// the COMTRADE list and settings files. A libFuzzer harness is
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) { return gw::fuzz::OpenVPNConf(d, n); }
// Each entry checks more than "no crash".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "a7z.h"
#include "gw_text.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_Py.h"
#include "setup_LinuxConf_VPN.h"

namespace gw::fuzz {

inline void Check(bool ok, const std::string& what) {
  if (!ok) throw std::logic_error("fuzz check failed: " + what);
}

inline std::string Text(const std::uint8_t* d, std::size_t n) { return std::string(reinterpret_cast<const char*>(d), n); }

// The lines of the inline blocks, tags included, in order.
inline std::vector<std::string> BlockLinesOf(const std::vector<std::string>& lines) {
  const std::vector<bool> in = TLinuxConf_VPN::InlineBlockLines(lines);
  std::vector<std::string> r;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (in[i]) r.push_back(lines[i]);
  return r;
}

// The directives and flags that generation writes itself.
inline bool IsModelLine(const std::string& line) {
  static const char* const owned[] = {"remote",  "ifconfig", "client",    "tls-client", "pull",   "route-nopull",
                                      "comp-lzo", "tls-auth", "tls-crypt", "mssfix",     "fragment", "replay-window",
                                      "ping",     "ping-exit", "inactive", "tls-timeout", "cipher", "auth",
                                      "log",      "status",   "dev"};
  std::string w = line.substr(0, line.find(' '));
  if (!w.empty() && w[0] == '#') w.erase(0, 1);
  return std::find_if(std::begin(owned), std::end(owned), [&w](const char* o) { return w == o; }) != std::end(owned);
}

// First byte: the tunnel; the rest: a configuration. Inline blocks come through unchanged
// and in order, and generation adds no line but its own directives.
inline int OpenVPNConf(const std::uint8_t* d, std::size_t n) {
  if (n == 0) return 0;
  static const std::int32_t tunnels[] = {0, 1, 3, 10};
  TLinuxConf_VPN v(tunnels[d[0] % 4]);
  const std::vector<std::string> in = TextToLines(Text(d + 1, n - 1));
  v.conf()->Setdata(in);
  v.toData();
  v.isValid();
  for (const char* id : {"ca", "ca.crt", "tls-auth", "dh", "verb"}) v.displayPath(id);
  v.fromData();
  const std::vector<std::string>& out = v.conf()->data();
  Check(BlockLinesOf(out) == BlockLinesOf(in), "an inline block changed");
  const std::vector<std::string> blocks = BlockLinesOf(out);
  for (const std::string& l : out) {
    if (std::find(in.begin(), in.end(), l) != in.end() || IsModelLine(l)) continue;
    if (std::find(blocks.begin(), blocks.end(), l) != blocks.end()) continue;
    // A line of the input with "tun0" turned into the tunnel's device where it names the
    // device or its paths (a host name holding "tun0" keeps it).
    const auto same = [&](std::string t) {
      for (const std::string& name : {std::string("tun0"), v.devName()})
        for (std::size_t p = t.find(name); p != std::string::npos; p = t.find(name, p + 1)) t.replace(p, name.size(), "\x01");
      return t;
    };
    const std::string mine = same(l);
    const bool renamed = std::any_of(in.begin(), in.end(), [&](const std::string& i) { return same(i) == mine; });
    Check(renamed, "generation wrote a line of its own: " + l);
  }
  TLinuxConf_VPN copy(5);
  copy.CopyFrom(v);
  Check(copy.data().ok() == v.data().ok(), "a copy changed the ok flag");
  return 0;
}

// functions.py: every recorded name is a py function of a definition line, with a count.
inline int PythonFunctions(const std::uint8_t* d, std::size_t n) {
  TLinuxConf_Py py;
  const std::vector<std::string> lines = TextToLines(Text(d, n));
  py.file_functions_py->Setdata(lines);
  py.toData();
  for (const auto& [name, count] : py.dict()) {
    Check(name.starts_with("py"), "a name without py: " + name);
    Check(count >= 0, "a negative count for " + name);
    const std::string& n = name;  // clang cannot capture a structured binding
    const bool defined = std::any_of(lines.begin(), lines.end(), [&n](const std::string& l) {
      return IsPyDefLine(l) && PyDefToCall(l).starts_with(n);
    });
    Check(defined, "no definition of " + name);
    Check(py.argc(name) == count, "argc differs for " + name);
  }
  return 0;
}

// 7-Zip's technical listing: what passes the check never leaves its folder and is no link
// or special file.
inline int ArchiveListing(const std::uint8_t* d, std::size_t n) {
  std::vector<TArchiveEntry> entries;
  std::string err;
  if (!ParseArchiveListing(TextToLines(Text(d, n)), entries, err)) {
    Check(!err.empty(), "a refused listing without a reason");
    return 0;
  }
  TArchiveLimits limits;
  limits.maxEntries = 50;
  limits.maxTotalBytes = 1u << 20;
  const std::string why = CheckArchiveEntries(entries, limits);
  if (!why.empty()) return 0;
  Check(entries.size() <= limits.maxEntries, "too many entries passed");
  for (const TArchiveEntry& e : entries) {
    Check(e.symLink.empty() && e.hardLink.empty(), "a link passed: " + e.path);
    Check(e.mode.empty() || std::string_view("lcbps").find(e.mode[0]) == std::string_view::npos,
          "a special file passed: " + e.path);
    Check(e.path.empty() || (e.path[0] != '/' && e.path[0] != '\\'), "an absolute name passed: " + e.path);
    std::string part;
    for (char c : e.path + "/") {
      if (c == '/' || c == '\\') {
        Check(part != "..", "a name leaving its folder passed: " + e.path);
        part.clear();
      } else {
        part += c;
      }
    }
  }
  return 0;
}

// The COMTRADE files: what is written reads back and writes the same again.
inline int ComtradeFiles(const std::uint8_t* d, std::size_t n) {
  const std::vector<std::string> lines = TextToLines(Text(d, n));
  TLinuxConf_Comtrade c;
  for (TLinuxConfFile* f : {c.providers()->conf(), c.servers()->conf(), c.settings()->conf()}) f->Setdata(lines);
  c.toData();
  c.fromData();
  Check(c.providers()->conf()->data().size() == lines.size() && c.servers()->conf()->data().size() == lines.size(),
        "a list line was lost or added");
  const std::vector<std::string> p1 = c.providers()->conf()->data(), s1 = c.servers()->conf()->data(),
                                 t1 = c.settings()->conf()->data();
  c.toData();
  const std::string path = c.settings()->path;
  Check(IsShellLineValue(path), "a path the settings line cannot hold: " + path);
  c.fromData();
  Check(c.providers()->conf()->data() == p1, "providers read back differently");
  Check(c.servers()->conf()->data() == s1, "SSH destinations read back differently");
  Check(c.settings()->conf()->data() == t1, "settings read back differently");
  c.toData();
  Check(c.settings()->path == path, "the path read back differently");
  return 0;
}

}  // namespace gw::fuzz
