#pragma once
// For the tests of the BIN image: a document with its product's new configuration and the
// BIN format on it, and the image checksum worked out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "csv_fixture.h"
#include "setup_BINFormat.h"
#include "setup_bzip.h"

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

// Where the text part starts: "BZh91AY&SY" at a word after the header, 0 when nowhere.
inline std::size_t TextPartStart(const std::vector<std::uint16_t>& w) {
  for (std::size_t i = 32; i + 5 < w.size(); ++i)
    if (w[i] == 0x5A42 && w[i + 1] == 0x3968 && w[i + 2] == 0x4131 && w[i + 3] == 0x2659 && w[i + 4] == 0x5953)
      return i;
  return 0;
}

// The text part unpacked (as far as it unpacks).
inline std::string TextPartOf(const std::vector<std::uint16_t>& w) {
  std::string packed;
  for (std::size_t k = TextPartStart(w); k + 1 < w.size(); ++k) {
    packed.push_back(static_cast<char>(w[k] & 0xFF));
    packed.push_back(static_cast<char>(w[k] >> 8));
  }
  std::string text;
  Bzip2DecompressRetry(text, packed);
  return text;
}

// The image with its text part replaced by `text`, packed anew and resealed.
inline std::vector<std::uint16_t> WithTextPart(const std::vector<std::uint16_t>& w, const std::string& text) {
  const std::size_t start = TextPartStart(w);
  EXPECT_GT(start, 0u);
  const std::string packed = Bzip2Compress(text);
  std::vector<std::uint16_t> out(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(start));
  for (std::size_t k = 0; k < packed.size(); k += 2)
    out.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(packed[k]) |
                                             (k + 1 < packed.size() ? static_cast<std::uint8_t>(packed[k + 1]) << 8 : 0)));
  out.push_back(0);
  out[0] = static_cast<std::uint16_t>(out.size());
  Reseal(out);
  return out;
}

// The words as a file, low byte first.
inline void WriteImageFile(const std::string& path, const std::vector<std::uint16_t>& w) {
  std::string b;
  for (std::uint16_t v : w) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
  }
  std::ofstream(path, std::ios::binary) << b;
}

}  // namespace gw::test
