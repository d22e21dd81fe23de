#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz_import_files.h"

namespace gw {
namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

int Run(Entry e, const std::string& input) { return e(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()); }

// The seeds, then mutations of them: bytes replaced, lines doubled, cut short.
void RunMutated(Entry e, const std::vector<std::string>& seeds, unsigned rounds) {
  std::mt19937 rng(20261228);
  const std::string alphabet = "<>/\\\"' =,#\n\r\t.:$`0123456789abcdefghijklmnoptuvwxyzACEIKRT-";
  for (const std::string& s : seeds) EXPECT_NO_THROW(Run(e, s)) << s;
  for (unsigned i = 0; i < rounds; ++i) {
    std::string s = seeds[rng() % seeds.size()];
    const unsigned edits = 1 + rng() % 6;
    for (unsigned k = 0; k < edits && !s.empty(); ++k) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        case 0: s[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: s.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        case 2: s.erase(at, 1 + rng() % 8); break;
        default: s += s.substr(at, 40); break;
      }
    }
    ASSERT_NO_THROW(Run(e, s)) << testing::PrintToString(s);
  }
}

TEST(ImportFuzzEntries, OpenVPNConfigurations) {
  RunMutated(fuzz::OpenVPNConf,
             {std::string(1, '\x01') + "client\ndev tun\nremote a 1194\n<ca>\nMtun0\n</ca>\nping 10\nreplay-window 5\n",
              std::string(1, '\x02') + "dev tun0\nca /etc/openvpn/tun0/ca.crt\n#pull\n<tls-auth>\nK\n</tls-auth>\n",
              std::string(1, '\x00') + "<key>\nkey x\n<cert>\n</key>\nfragment 9\ncipher\nlog \n"},
             400);
}

TEST(ImportFuzzEntries, PythonFunctionLists) {
  RunMutated(fuzz::PythonFunctions,
             {"def pyScale(x, k):\ndef pyNow():\n  def pyA(a,b=2):\n", "def py(x):\ndef pyB(*a, **k):\ndef pyC(x: int) -> int:\n"},
             400);
}

TEST(ImportFuzzEntries, ArchiveListings) {
  RunMutated(fuzz::ArchiveListing,
             {"Path = a/b.txt\nFolder = -\nSize = 10\nMode = -rw-r--r--\n\nPath = d\nFolder = +\n",
              "Path = l\nSymbolic Link = /etc\nAttributes = A lrwxrwxrwx\n\nPath = ../x\nSize = 1\n"},
             400);
}

TEST(ImportFuzzEntries, ComtradeFiles) {
  RunMutated(fuzz::ComtradeFiles,
             {"127.0.0.1,7001,10.0.0.9,\"/rec,1\"\nFILES_PATH=\"/x\"\n\nuser,host,/in\n",
              "FILES_PATH=\"$(reboot)\\\"\"\nMOUNT_SD=yes\nIED_FILES_SIZE_MAX=7\na,\"b\"\"c\",d\n",
              // An open block after "&" on the line: the keys go before that line.
              std::string("127.0.0.1,7001,10.0\xcb.0.9,se\x01\0\0\x02" "3@&\0in(\x02", 39),
              // An open quote after a quote over lines: the keys go before the logical line.
              "1\xd5\xc8.000\r-9c,1\"\nFILES_P\xff.r\"e9c,1\"\nFILES_P\xff\xca\xff" "ATH=\"/)\"\n\nuser,host,/in\x02",
              // A here-document whose word opens a quote to the end.
              std::string("F<<<<<<\"\"b\0\x07\xd8ou\0@`\0\xd3\n", 21),
              // A block closed on a line that opens another: the keys go before the first.
              "Paty(xFILES_SIZE_MAX=\xff \nh =: \x01" "def l\n p{):(\nxde\nh = l\n",
              // The last line joined to what would follow it.
              "MOUNT_SD=yes\nIED_FILES_SIZE_MAX=7\na,*b\"\"c\",dMA\\\n"},
             400);
}

}  // namespace
}  // namespace gw
