// The consistency check of the save tried from outside on the products' own default
// configurations and on the built-in I/O that a save puts into the port list.
#include <gtest/gtest.h>

#include "csv_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_checkConf.h"

namespace gw::test {
namespace {

TStrings With(const TStrings& lines, const std::string& part) {
  TStrings out;
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

TStrings ErrorsOf(const TStrings& lines) {
  TStrings out;
  for (const auto& l : lines)
    if (l.rfind("ERROR: ", 0) == 0 || l.rfind("FATAL: ", 0) == 0) out.push_back(l);
  return out;
}

// Expected: a new configuration of every product, saved untouched, has no error in its
// check file.
TEST(OutsideCheckSave, EveryProductsDefaultConfigurationSavesWithoutError) {
  for (const char* code : {"QB5", "VU6", "VU6-e1112-R211-C0", "ZRK-A", "ZRK-XA", "QBM-C", "QBM-C1-D",
                           "QBM-C1-D-M1", "HLK-LB-R4-HH", "HLK-GL-G4-CC", "HLK-CL-S4-N", "HLK-CL-S4-DD-PI"}) {
    FileFixture a(code);
    ASSERT_TRUE(a.f.FileLoad("defaults.csv")) << code;
    TStrings saved;
    ASSERT_TRUE(a.f.saveCSVConf(saved, false, 0)) << code;
    EXPECT_EQ(ErrorsOf(a.doc->LinuxConf().file_check->data()), TStrings{}) << code;
    EXPECT_TRUE(a.doc->SaveCheckOK()) << code;
  }
}

// A translation group of one real port is completed with the built-in I/O, which always
// runs: a valid pair has no finding, and a finding names the built-in I/O port by the
// number the save gives it, never by real port 1's (outside a save the pseudo port is
// numbered like the first real port).
TEST(OutsideCheckSave, TranslationWithTheBuiltInIONamesNoRealPortForIt) {
  const struct {
    std::uint8_t protocol;
    std::int32_t subVersion;
    bool modemOn;
    TStrings lines;
  } cases[] = {
      {0, 4, false, {}},  // IEC 104 up: the other side of the pair
      // Two IEC 101 down sides: the finding names both ports.
      {1, 1, false, {"ERROR: Ports 1 and 2 are not valid translation port pair: one must be IEC101v and other IEC104^"}},
      // The modem's port goes in before the built-in I/O's.
      {1, 1, true, {"ERROR: Ports 1 and 3 are not valid translation port pair: one must be IEC101v and other IEC104^"}},
  };
  for (const auto& c : cases) {
    FileFixture a("QBM-C1-D");
    ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
    TGWSetupData& doc = *a.doc;
    ASSERT_EQ(doc.PortList->Count(), 0);
    doc.GeneralConf->GPRSModem_enabled = c.modemOn;
    Port* up = doc.AddPortsPS(nullptr, -1, 1);
    up->Protocol = c.protocol;
    if (c.protocol == 0) up->SetupProtocolSubVersion(c.subVersion);
    doc.GeneralConf->DirectProtoTrans2().Add("1");
    TStrings saved;
    ASSERT_TRUE(a.f.saveCSVConf(saved, false, 0));
    EXPECT_EQ(With(doc.LinuxConf().file_check->data(), "translation"), c.lines) << int(c.protocol) << c.modemOn;
  }
}

}  // namespace
}  // namespace gw::test
