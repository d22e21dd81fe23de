#pragma once
// For the tests of the BIN image: a document with its product's new configuration and the
// BIN format on it, and the image checksum worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "setup_BINFormat.h"

namespace gw::test {

// A document with its product's new configuration and a BIN format on it, which records
// what it reports.
struct BinFixture {
  std::unique_ptr<TGWSetupData> doc;
  TCSVFileFormat csv;
  TBINFileFormat bin;
  std::vector<std::string> errors;  // "title|message"

  explicit BinFixture(const char* code, bool defaults = true) : doc(MakeDoc(code)) {
    csv.SetGWSetup(doc.get());
    csv.SetUseDate(kSaveDate);
    if (defaults) {
      EXPECT_TRUE(csv.FileLoad(TCSVFileFormat::DefaultsName));
    }
    bin.SetGWSetup(doc.get());
    bin.SetcsvFormat(&csv);
    bin.SetOnError([this](const std::string& mes, const std::string& title, std::int32_t& ret) {
      errors.push_back(title + "|" + mes);
      ret = 0;
    });
  }
  // Ports for the tests' records: a new configuration of most products has none.
  void EnsurePorts(std::int32_t n) {
    while (doc->PortCount() < n) ASSERT_NE(doc->AddPortsPS(nullptr, doc->PortCount(), 1), nullptr);
  }
  std::vector<std::uint16_t> Write(std::int32_t setupVer = 3, bool gwPart = true) {
    std::vector<std::uint16_t> image;
    EXPECT_TRUE(bin.ObjectsToArray(image, setupVer, gwPart)) << (errors.empty() ? "" : errors.back());
    return image;
  }
  // The configuration as the CSV writer gives it, without the lines that name the save.
  std::vector<std::string> CSV() {
    csv.generateCSV(false, 0);
    return csv.CSVStringList();
  }
};

// The configuration as its CSV, without the first line (it names the save).
inline std::vector<std::string> Comparable(BinFixture& t) {
  std::vector<std::string> lines = t.CSV();
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// The image read into a fresh document of the product gives the CSV lines before.
inline void ExpectReadsBackAs(const char* code, const std::vector<std::uint16_t>& w,
                              const std::vector<std::string>& before) {
  BinFixture back(code);
  back.doc->ResetArrays();
  ASSERT_TRUE(back.bin.ArrayToObjects(w.data(), w.size())) << (back.errors.empty() ? "" : back.errors[0]);
  const std::vector<std::string> after = Comparable(back);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "line " << i + 2;
}

// The checksum worked out here: the words before the last summed with 0F0F.
inline std::uint16_t HandSum(const std::vector<std::uint16_t>& w) {
  std::uint32_t s = 0x0F0F;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) s += w[i];
  return static_cast<std::uint16_t>(s & 0xFFFF);
}

// An image edited by a test made whole again.
inline void Reseal(std::vector<std::uint16_t>& w) { w.back() = HandSum(w); }

}  // namespace gw::test
