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

// Expected: a translation group of one real port, completed with the built-in I/O, never
// names real port 1 for the built-in I/O port in the check file (outside a save that
// pseudo port is numbered like the first real port).
TEST(OutsideCheckSave, TranslationWithTheBuiltInIONamesNoRealPortForIt) {
  FileFixture a("QBM-C1-D");
  ASSERT_TRUE(a.f.FileLoad("defaults.csv"));
  TGWSetupData& doc = *a.doc;
  Port* up = doc.AddPortsPS(nullptr, -1, 1);
  up->Protocol = 0;
  up->SetupProtocolSubVersion(4);  // IEC 104 up: the one side of a translation pair
  doc.GeneralConf->DirectProtoTrans2().Add("1");
  TStrings saved;
  ASSERT_TRUE(a.f.saveCSVConf(saved, false, 0));
  const TStrings lines = With(doc.LinuxConf().file_check->data(), "translation");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(With(lines, "Port 1 "), TStrings{});
}

}  // namespace
}  // namespace gw::test
