#pragma once
// A configuration written by one CSV format and read back into a second document.
#include <gtest/gtest.h>

#include <string>

#include "csv_fixture.h"

namespace gw::test {

struct CSVSectionTrip {
  CSVFixture src, dst;
  TStrings lines;

  explicit CSVSectionTrip(const char* code = "VU6") : src(code), dst(code) {}

  // Writes src in the given version and reads the lines into dst.
  void Run(std::int32_t version = TCSVFormat::CurrentCSVVersion) {
    src.f.SaveCSVVersion = version;
    lines.clear();
    EXPECT_TRUE(src.f.saveCSVConf(lines, false, 0));
    src.f.SaveCSVVersion = TCSVFormat::CurrentCSVVersion;
    EXPECT_TRUE(dst.f.loadCSVConf(lines));
  }
  // A section's lines: its keyword, its caption line and its data lines; empty when the
  // file has no such section.
  TStrings Section(const std::string& keyword) const {
    TStrings r;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != keyword) continue;
      r.push_back(lines[i]);
      std::size_t j = i + 1;
      if (j < lines.size() && lines[j].starts_with("#")) r.push_back(lines[j++]);
      for (; j < lines.size() && !lines[j].starts_with("#"); ++j) r.push_back(lines[j]);
      break;
    }
    return r;
  }
};

}  // namespace gw::test
