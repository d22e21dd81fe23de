// The device's Linux side as the program reads it from its files: every file of the
// aggregate (network, NTP and GPS, SNMP, modem chat and SIM files, terminals, PTP, L2TP,
// IPsec in its setups, WireGuard, OpenVPN, COMTRADE, the Python functions, the web server,
// the logging configuration) read into the models and written back: what the first
// reading of the outside files writes reads and writes again the same.
// Input: one byte choosing the product (bits 0-1), the IPsec setup (bits 2-3) and which
// optional models get an entry besides one serial PPP link
// and one terminal (bit 4 a WireGuard interface, bit 5 a PTP instance, bit 6
// an OpenVPN tunnel, bit 7 a web server port); then records split at 0 bytes, each a byte
// choosing the file by its place in the list and the file's text.
// GW_FUZZ_LIST=1 prints the list's places and paths (for seeds).
#include <algorithm>
#include <cstdio>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_IPSec.h"
#include "setup_LinuxConf_PTP.h"
#include "setup_LinuxConf_Comtrade.h"
#include "setup_LinuxConf_Py.h"
#include "setup_LinuxConf_Terminal.h"
#include "setup_LinuxConf_VPN.h"
#include "setup_LinuxConf_WG.h"
#include "setup_LinuxConf_WS.h"
#include "setup_LinuxConf_L2TP.h"
#include "setup_productConfSettings.h"

using namespace gw;

namespace {

struct FuzzDoc : TLinuxConfDocument {
  explicit FuzzDoc(const char* code) { product.SetCode(code); }
  TForm_SetupVer GetgwVersion2() const override { return product.baseForm(); }
  const TProductConfSettings* GetProduct() const override { return &product; }
  TProductConfSettings product;
};

// The files of the aggregate and of every model in it, each once.
std::vector<TLinuxConfFile*> Files(TLinuxConf& lc) {
  std::vector<TLinuxConfFile*> r;
  auto add = [&r](const TLinuxConfGeneral* m) {
    for (TLinuxConfFile* f : *m->LinuxConfFileList())
      if (std::find(r.begin(), r.end(), f) == r.end()) r.push_back(f);
  };
  add(&lc);
  for (const auto& s : lc.network1()->sx()) add(s.get());
  add(lc.ipsec());
  add(lc.l2tp());
  add(lc.wg());
  for (const auto& w : lc.wg()->List()) r.push_back(w.get());
  for (const auto& p : *lc.PTPList()) r.push_back(p->conf());
  add(&lc.PTPList()->manualPTP());
  for (const auto& t : *lc.terminals()) add(t.get());
  for (const auto& v : lc.VPNList()) add(v.get());
  add(lc.comtrade());
  for (TLinuxConfFile* f : {lc.comtrade()->providers()->conf(), lc.comtrade()->servers()->conf(),
                            lc.comtrade()->settings()->conf()})
    if (std::find(r.begin(), r.end(), f) == r.end()) r.push_back(f);
  add(lc.functionsPy());
  for (const auto& w : lc.file_WebServerFiles_list()) add(w.get());
  for (const auto& w : lc.file_WebServer_SSL_list()) add(w.get());
  return r;
}

std::vector<TStrings> Texts(const std::vector<TLinuxConfFile*>& files) {
  std::vector<TStrings> r;
  for (const TLinuxConfFile* f : files) r.push_back(f->data());
  return r;
}

std::string Differences(const std::vector<TLinuxConfFile*>& files, const std::vector<TStrings>& before) {
  std::string r;
  const std::vector<TStrings> now = Texts(files);
  for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
    if (now[i] == before[i]) continue;
    r += "--- " + files[i]->LinuxPath() + " was\n";
    for (const auto& l : before[i]) r += fuzz::Shown(l) + "\n";
    r += "--- and is\n";
    for (const auto& l : now[i]) r += fuzz::Shown(l) + "\n";
  }
  if (now.size() != before.size()) r += "the number of files changed";
  return r;
}

// A known fault of the first reading, reported and being looked at: vanko-gps.conf's keys
// are set and removed at their first line, case-blind, while the shell reads the last one
// ("port=" twice loses one line a writing).
bool OnlyKnownFirstRoundChanges(const std::vector<TLinuxConfFile*>& files, const std::vector<TStrings>& before) {
  const std::vector<TStrings> now = Texts(files);
  for (std::size_t i = 0; i < now.size() && i < before.size(); ++i) {
    if (now[i] == before[i]) continue;
    if (files[i]->LinuxPath().find("vanko-gps.conf") == std::string::npos) return false;
  }
  return now.size() == before.size();
}

// One reading and writing; false when the program refused a value on the way.
bool Round(TLinuxConf& lc) {
  if (fuzz::Refused([&] { lc.fromFiles(); })) return false;
  for (const std::string& p : lc.problems())
    GW_FUZZ_CHECK(p.rfind("WARNING: ", 0) == 0, "a problem line without its mark: " + fuzz::Shown(p));
  return !fuzz::Refused([&] { lc.toFiles(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kCodes[] = {"VU6E", "QBM-C", "ZRK-A", "HLK-GL-S4-O"};
  static const char* const kSetups[] = {"stroke", "vici", "racoon", ""};
  const std::uint8_t head = data[0];
  FuzzDoc doc(kCodes[head & 3]);
  TLinuxConf lc(&doc);
  // The information text carries the time of writing: the same in every round.
  lc.SetUseDate(45657.5);
  lc.loadDefaults();
  lc.ipsec()->SetsetupFormat(kSetups[(head >> 2) & 3]);
  lc.network1()->AddSX();
  lc.terminals()->Add(2);
  if (head & 0x10) lc.wg()->Add("wg0");
  if (head & 0x20) lc.PTPList()->AddPTP("0");
  if (head & 0x40) lc.AddVPN(-1);
  if (head & 0x80) {
    lc.AddWebServerFiles(443);
    lc.AddWebServerSSL(443);
  }
  const std::vector<TLinuxConfFile*> files = Files(lc);
  static const bool list = [&] {
    const char* v = std::getenv("GW_FUZZ_LIST");
    if (v && *v == '1')
      for (std::size_t i = 0; i < files.size(); ++i) std::fprintf(stderr, "%zu %s\n", i, files[i]->LinuxPath().c_str());
    return true;
  }();
  (void)list;

  std::size_t at = 1;
  while (at < size) {
    std::size_t end = at;
    while (end < size && data[end] != 0) ++end;
    if (end > at) {
      TLinuxConfFile* f = files[data[at] % files.size()];
      f->Setdata(TextToLines(std::string_view(reinterpret_cast<const char*>(data) + at + 1, end - at - 1)));
    }
    at = end + 1;
  }

  // The certificate sets as the settings dialog takes and gives them back.
  for (const auto& w : lc.file_WebServer_SSL_list()) {
    const TStrings cert = w->cert()->data(), key = w->key()->data();
    w->toData();
    w->fromData();
    GW_FUZZ_CHECK(w->cert()->data() == cert && w->key()->data() == key, "a certificate set changed on its way through the dialog");
  }
  // The first writing is compared: a value lost or changed when the outside file is
  // first read shows as a file that the second reading writes differently.
  if (!Round(lc)) return 0;
  const std::vector<TLinuxConfFile*> now = Files(lc);
  const std::vector<TStrings> once = Texts(now);
  GW_FUZZ_CHECK(Round(lc), "written files were refused when read again");
  GW_FUZZ_CHECK(Files(lc) == now, "the models' files changed when read again");
  const std::string diff = Differences(now, once);
  if (!diff.empty() && fuzz::SkipKnown() && OnlyKnownFirstRoundChanges(now, once)) return 0;
  GW_FUZZ_CHECK(diff.empty(), "writing what was read changed the files:\n" + diff);
  return 0;
}
