#pragma once
// A configuration written by one CSV format and read back into a second document.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "csv_fixture.h"

namespace gw::test {

// A number as the field tables show it.
inline std::string Str(std::int64_t v) { return std::to_string(v); }

// One column of a section: its caption, the file version from which it is written (0:
// always), how a test sets it and how it shows it on the records of type Model.
template <class... Model>
struct CSVSectionField {
  const char* name;
  std::int32_t from;
  std::function<void(Model&...)> set;
  std::function<std::string(Model&...)> get;
  // Read from a file older than the column, when that is not the model's default.
  std::optional<std::string> older = std::nullopt;
};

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
