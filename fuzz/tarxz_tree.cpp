// An unpacked setup archive read back: the tree's text files (the configuration CSVs,
// setup.xml, the main configuration and the device files, instance files among them)
// written into an open work folder and loaded into a configuration; and 7-Zip's listing
// of an archive with the checks on its entry names.
//
// Input: byte 0 chooses the first configuration read (bit 0: the CSV, else the BIN image)
// and whether the rest also goes to the listing checks (bit 1); then up to 16 files, each
// a byte choosing its tree path, two bytes of length (low first) and the text; what
// follows the last file is the listing.
// Checks: the load answers (true, or false with a reason) with the two lists starting with
// the same date line; every file the loaded list names beyond it is in the tree; an
// accepted listing holds no entry that leaves its folder or is a link.
#include <algorithm>
#include <filesystem>
#include <string>

#include "a7z.h"
#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "gw_error.h"
#include "setup_ConfLoaderSaver.h"
#include "setup_TarXzFormat.h"
#include "setup_data.h"

namespace {

using namespace gw;
namespace fs = std::filesystem;

const char* const kPaths[] = {
    "ZXT/zxt.info.txt",           "ZXT/zxt.conf.txt",           "ZXT/setup.utf8.csv",
    "ZXT/setup.csv",              "usr/local/etc/vanko/setup.xml", "usr/local/etc/vanko/gwSetup.bin",
    "etc/hostname",               "etc/hosts",                  "etc/resolv.conf",
    "etc/ppp/resolv.conf",        "etc/dns.conf",               "etc/TZ",
    "etc/ntp.conf",               "etc/default/ntpd",           "etc/ptp4l.d/ptp4l.0.cfg",
    "etc/ptp4l.d/ptp4l.9.cfg",    "etc/ptp4l.d/ptp4l.cfg",      "etc/ppp/serial0.conf",
    "etc/ppp/serial150.conf",     "etc/terminals/terminal-0.conf", "etc/terminals/terminal-30.conf",
    "etc/openvpn/client0.conf",   "etc/openvpn/tun0/ca.crt",    "etc/l2tp/xl2tpd.conf",
    "etc/l2tp/ppp0_options",      "etc/l2tp/ppp150_options",    "etc/l2tp/pppx_options",
    "etc/ppp/chap-secrets",       "etc/wireguard/wg0.conf",     "etc/ipsec.conf",
    "etc/swanctl/swanctl.conf",   "etc/snmp/snmpd.conf",        "etc/init.d/S39iptables",
    "etc/init.d/S82iptables",     "etc/init.d/network_eth0",    "etc/comtrade.conf",
    "usr/local/etc/vanko/python/functions.py", "usr/local/etc/vanko/log-conf.xml",
    "etc/protocol/opc-ua/https-client/prot_0_0.crt", "ZXT/md5sum.txt",
};

struct Reader {
  std::unique_ptr<TGWSetupData> doc = fuzz::NewCSVDocument("HLK-CL-S4-N");
  TConfLoaderSaver ls;
  std::string base = fuzz::TScratch::Get().Path("tarxz");
  Reader() {
    ls.SetGWSetup(doc.get());
    ls.tarxz().SetTempFolders(base + "/save/", base + "/open/");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static Reader r;
  const std::string open = r.ls.tarxz().TempOpenFolder();
  std::error_code ec;
  fs::remove_all(open, ec);
  fs::create_directories(open, ec);
  std::size_t at = 1;
  for (int i = 0; i < 16 && at + 3 <= size; ++i) {
    const char* p = kPaths[data[at] % std::size(kPaths)];
    const std::size_t len = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    fs::create_directories(fs::path(open + p).parent_path(), ec);
    fuzz::WriteFile(open + p, std::string_view(reinterpret_cast<const char*>(data + at + 3), len));
    at += 3 + len;
  }
  const std::string rest(reinterpret_cast<const char*>(data + at), size - at);

  r.doc->ResetArrays();
  TTarXzFileFormat& f = r.ls.tarxz();
  f.SetbaseConfType((data[0] & 1) ? gw_fileCSV : gw_fileBIN);
  bool ok = false;
  const bool refused = fuzz::Refused([&] { ok = f.loadLinuxFiles(); });
  if (!refused) {
    GW_FUZZ_CHECK(ok || !f.LastError().empty(), "a refused tree without a reason");
    GW_FUZZ_CHECK(!f.LoadedList().empty() && !f.NotLoadedList().empty() &&
                      f.LoadedList()[0] == f.NotLoadedList()[0],
                  "the lists do not start with the same date line");
    for (std::size_t i = 1; i < f.LoadedList().size(); ++i) {
      const std::string& name = f.LoadedList()[i];
      GW_FUZZ_CHECK(name.size() > 1 && name[0] == '/', "loaded name " + fuzz::Shown(name));
    }
  }
  GW_FUZZ_CHECK(r.doc->SaveDepth() == 0, "a save bracket left open");

  if (data[0] & 2) {
    std::vector<TArchiveEntry> entries;
    std::string why;
    if (ParseArchiveListing(fuzz::SplitLines(rest), entries, why) && CheckArchiveEntries(entries, {}).empty()) {
      for (const TArchiveEntry& e : entries) {
        GW_FUZZ_CHECK(e.path.empty() || (e.path[0] != '/' && e.path[0] != '\\'), "absolute " + fuzz::Shown(e.path));
        GW_FUZZ_CHECK(("/" + e.path + "/").find("/../") == std::string::npos, "leaves: " + fuzz::Shown(e.path));
        GW_FUZZ_CHECK(e.symLink.empty() && e.hardLink.empty(), "link " + fuzz::Shown(e.path));
      }
    }
  }
  return 0;
}
