// The readers of imported files: an OpenVPN configuration, the device's functions.py,
// 7-Zip's technical listing of an archive and the COMTRADE list and settings files.
// Input: one byte choosing the reader, then its input. The entries are shared with the
// unit tests, which run them on fixed and mutated inputs; each checks more than "no crash"
// (inline blocks kept, recorded functions defined, no archive entry leaving its folder,
// COMTRADE files reading back the same).
#include "fuzz_import_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using Entry = int (*)(const std::uint8_t*, std::size_t);
  static const Entry entries[] = {gw::fuzz::OpenVPNConf, gw::fuzz::PythonFunctions, gw::fuzz::ArchiveListing,
                                  gw::fuzz::ComtradeFiles};
  return entries[data[0] % 4](data + 1, size - 1);
}
