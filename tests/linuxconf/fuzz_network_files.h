#pragma once
// Fuzzing entries for the readers of the network files (start scripts, dnsmasq
// configuration, resolver, hosts, host name, serial PPP files). A libFuzzer harness is
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) { return gw::fuzz::NetworkFiles(d, n); }
// Each entry checks more than "no crash": hostile file text never reaches a generated
// command line, and what is written reads back to the same files.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_productConfSettings.h"

namespace gw::fuzz {

struct FuzzDoc : TLinuxConfDocument {
  explicit FuzzDoc(const char* code) { product.SetCode(code); }
  TForm_SetupVer GetgwVersion2() const override { return product.baseForm(); }
  const TProductConfSettings* GetProduct() const override { return &product; }
  TProductConfSettings product;
};

inline void Require(bool ok, const std::string& what) {
  if (!ok) throw std::logic_error(what);
}

// Characters of the command lines the model writes itself.
inline bool IsPlainCommandLine(std::string_view line) {
  for (char c : line) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view(" ._:/#-'").find(c) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

inline std::vector<std::vector<std::string>> FileTexts(const TLinuxConf& lc) {
  std::vector<std::vector<std::string>> r;
  for (const TLinuxConfFile* f : *lc.LinuxConfFileList()) r.push_back(f->data());
  for (const auto& s : lc.network1()->sx()) r.push_back(s->conf()->data());
  return r;
}

// The input is split at 0 bytes into the texts of: the first port's start script, the
// second port's, the dnsmasq file, the resolver, the hosts file, the host name and one
// serial PPP file. The first byte picks the product (with or without bridges and virtual
// interfaces).
inline int NetworkFiles(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kCodes[] = {"VU6E", "QBM-C", "ZRK-A", "HLK-GL-S4-O"};
  FuzzDoc doc(kCodes[data[0] % 4]);
  std::vector<std::string> parts(1);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(7);
  TLinuxConf lc(&doc);
  lc.SetUseDate(45657.5);  // the information text's time of writing, the same every round
  lc.loadDefaults();
  TLinuxConf_Network1& n = *lc.network1();
  std::vector<TStrings> defaults;
  for (int i = 0; i < n.file_network_eth()->Count(); ++i) defaults.push_back(n.file_network_eth()->GetItems(i)->data());
  n.file_network_eth()->GetItems(0)->Setcontent(parts[0]);
  if (n.file_network_eth()->Count() > 1) n.file_network_eth()->GetItems(1)->Setcontent(parts[1]);
  n.file_dns_conf->Setcontent(parts[2]);
  n.file_resolv_conf->Setcontent(parts[3]);
  n.file_hosts->Setcontent(parts[4]);
  n.file_hostname->Setcontent(parts[5]);
  n.AddSX()->conf()->Setcontent(parts[6]);
  const TStrings serialRead = n.sx().Items(0)->conf()->data();

  lc.fromFiles();
  lc.toFiles();
  // A start script is its default text with the model's own lines in place.
  for (int i = 0; i < n.file_network_eth()->Count(); ++i) {
    for (const std::string& line : n.file_network_eth()->GetItems(i)->data()) {
      const auto& d = defaults[static_cast<std::size_t>(i)];
      if (std::find(d.begin(), d.end(), line) != d.end()) continue;
      Require(IsPlainCommandLine(line), "start script line not of the model's own: " + line);
    }
  }
  // The shell that sources the serial file runs no command of the model's: what it runs
  // besides assignments stood in the file read, and the addresses are assigned in quotes.
  auto commands = [](const TStrings& lines) {
    const TShellScript sh = ScanShell(lines);
    std::vector<std::string> r;
    for (const TShellSpan& o : sh.other) r.push_back(sh.text.substr(o.begin, o.end - o.begin));
    return r;
  };
  const std::vector<std::string> read = commands(serialRead);
  // In a file of plain words only (no quote, operator, expansion or reserved word, no join at
  // its end) every statement the model leaves aside that is nothing but "KEY=word" words is
  // one the shell assigns: the model would write its own value where the shell does not take it.
  const std::string readText = LinesToText(serialRead, "\n");
  const bool plain = readText.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.= \t\n\\") == std::string::npos &&
                     !readText.ends_with("\\\n");
  auto words = [](std::string t) {
    for (std::size_t j; (j = t.find("\\\n")) != std::string::npos;) t.erase(j, 2);
    std::vector<std::string> w;
    for (std::size_t i = 0; i < t.size();) {
      const std::size_t b = t.find_first_not_of(" \t\n", i);
      if (b == std::string::npos) break;
      std::size_t e = t.find_first_of(" \t\n", b);
      if (e == std::string::npos) e = t.size();
      w.push_back(t.substr(b, e - b));
      i = e;
    }
    return w;
  };
  auto isAssignment = [](const std::string& w) {
    const std::size_t eq = w.find('=');
    if (eq == 0 || eq == std::string::npos || (w[0] >= '0' && w[0] <= '9')) return false;
    for (std::size_t k = 0; k < w.size(); ++k) {
      const char c = w[k];
      const bool name = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      if (k != eq && !name && !(k > eq && c == '.')) return false;
    }
    return true;
  };
  static const std::string_view kReserved[] = {"if", "then", "else", "elif", "fi", "do", "done", "case", "esac",
                                               "while", "until", "for", "in", "!", "{", "}"};
  bool reserved = false;
  // After a "return" or "exit" the shell assigns nothing more.
  for (const std::string& w : words(readText))
    reserved = reserved || std::find(std::begin(kReserved), std::end(kReserved), w) != std::end(kReserved) ||
               w == "return" || w == "exit";
  if (plain && !reserved)
    for (const std::string& c : read) {
      std::vector<std::string> w = words(c);
      if (!w.empty() && w[0] == "export") w.erase(w.begin());
      Require(w.empty() || !std::all_of(w.begin(), w.end(), isAssignment), "serial assignment not modelled: " + c);
    }
  const TStrings& written = n.sx().Items(0)->conf()->data();
  for (const std::string& c : commands(written))
    Require(std::find(read.begin(), read.end(), c) != read.end(), "serial file runs what it did not: " + c);
  for (const TShellAssignment& a : ScanShell(written).top) {
    if (!SameText(a.key, "SERIALIF_LOCAL_IP") && !SameText(a.key, "SERIALIF_REMOTE_IP")) continue;
    Require(a.raw == "\"" + a.value + "\"" && a.value.find_first_not_of("0123456789.") == std::string::npos,
            "serial address: " + a.key + "=" + a.raw);
  }
  // What was written reads back to the same files, once a first round has dropped what
  // the files hold and the model cannot write (a 1:1 NAT address in no network).
  lc.fromFiles();
  lc.toFiles();
  const auto once = FileTexts(lc);
  lc.fromFiles();
  lc.toFiles();
  Require(FileTexts(lc) == once, "writing what was read changed the files");
  return 0;
}

}  // namespace gw::fuzz
