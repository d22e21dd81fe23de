// Splitting CSV lines into cells: tricky lines with each delimiter, and random lines
// against a plain character-by-character splitter, reusing the cells of earlier lines.
#include <gtest/gtest.h>

#include <random>

#include "gw_text.h"
#include "setup_CSVFileFormat.h"

namespace gw {
namespace {

using Cells = std::vector<std::string>;

// The reader's rules one character at a time: a leading apostrophe (or one just inside
// the opening quote) is dropped, quotes hold delimiters and doubled quotes, text after a
// closing quote starts a cell, and a delimiter at the end leaves an empty cell.
void ReferenceSplit(std::string_view raw, char delimiter, bool escapes, std::string& line, Cells& cells) {
  line.clear();
  cells.clear();
  std::size_t i = 0;
  const std::size_t n = raw.size();
  while (i < n) {
    std::string cell;
    bool prefixed = false;
    if (escapes && raw[i] == '\'') {
      prefixed = true;
      ++i;
    }
    if (i < n && raw[i] == '"') {
      line += '"';
      ++i;
      if (escapes && !prefixed && i < n && raw[i] == '\'') ++i;
      while (i < n) {
        if (raw[i] == '"' && i + 1 < n && raw[i + 1] == '"') {
          cell += '"';
          line += "\"\"";
          i += 2;
        } else if (raw[i] == '"') {
          line += '"';
          ++i;
          break;
        } else {
          cell += raw[i];
          line += raw[i];
          ++i;
        }
      }
    } else {
      while (i < n && raw[i] != delimiter) {
        cell += raw[i];
        line += raw[i];
        ++i;
      }
    }
    cells.push_back(cell);
    if (i < n && raw[i] == delimiter) {
      line += delimiter;
      ++i;
      if (i == n) cells.emplace_back();
    }
  }
}

TEST(CSVSplitting, TrickyLines) {
  struct Case {
    char delimiter;
    bool escapes;
    const char* raw;
    Cells cells;
    const char* line;
  };
  const Case cases[] = {
      {';', true, "'a;;'b;", {"a", "", "b", ""}, "a;;b;"},
      {';', true, ";;", {"", "", ""}, ";;"},
      {';', true, "'", {""}, ""},
      {';', true, "''", {"'"}, "'"},
      {';', true, "'\"'x\";'y", {"'x", "y"}, "\"'x\";y"},  // only one prefix is dropped
      {';', true, "\"'x\"", {"x"}, "\"x\""},
      {';', true, "\"\"", {""}, "\"\""},
      {';', true, "\"\";\"\"", {"", ""}, "\"\";\"\""},
      {';', true, "\"a\"\"", {"a\""}, "\"a\"\""},
      {';', true, "\"a\";", {"a", ""}, "\"a\";"},
      {';', true, "\"a\"'b;c", {"a", "b", "c"}, "\"a\"b;c"},
      {';', true, "a\"b;c'd", {"a\"b", "c'd"}, "a\"b;c'd"},
      {';', true, "'a;'b\r", {"a", "b\r"}, "a;b\r"},
      {';', true, "\"a\rb;\";c", {"a\rb;", "c"}, "\"a\rb;\";c"},
      {';', true, "'Z\xC3\xBCrich;'\xE2\x82\xAC;\"'\xC3\xA9;\"", {"Z\xC3\xBCrich", "\xE2\x82\xAC", "\xC3\xA9;"},
       "Z\xC3\xBCrich;\xE2\x82\xAC;\"\xC3\xA9;\""},
      {';', false, "'a;\"'b\";''", {"'a", "'b", "''"}, "'a;\"'b\";''"},
      {',', true, "'1,\"'a,b\",'x;y,", {"1", "a,b", "x;y", ""}, "1,\"a,b\",x;y,"},
      {',', true, "#Nr,ObjTyp", {"#Nr", "ObjTyp"}, "#Nr,ObjTyp"},
      {'\t', true, "'a\t'b;c\t\"'d\te\"\t", {"a", "b;c", "d\te", ""}, "a\tb;c\t\"d\te\"\t"},
      {'\t', false, "\t", {"", ""}, "\t"},
  };
  for (const Case& c : cases) {
    std::string line = "stale";
    Cells cells{"stale", "a longer stale cell that has its own heap room", "", "x", "y", "z"};
    SplitCSVLine(c.raw, c.delimiter, c.escapes, line, cells);
    EXPECT_EQ(cells, c.cells) << c.raw;
    EXPECT_EQ(line, c.line) << c.raw;
    std::string refLine;
    Cells refCells;
    ReferenceSplit(c.raw, c.delimiter, c.escapes, refLine, refCells);
    EXPECT_EQ(refCells, c.cells) << c.raw;
    EXPECT_EQ(refLine, c.line) << c.raw;
  }
}

TEST(CSVSplitting, RandomLinesSplitAsThePlainSplitterDoes) {
  std::mt19937 rng(20261229);
  // Few characters, so that quotes, prefixes and delimiters meet often; long runs of
  // letters now and then, so that cells outgrow the strings' own room.
  const std::string alphabet = ";,\t\"\"''ab #\r\xC3\xBC";
  std::string line;
  Cells cells;
  for (int round = 0; round < 20000; ++round) {
    const char delimiter = ";,\t"[rng() % 3];
    const bool escapes = rng() % 4 != 0;
    std::string raw;
    const std::size_t len = rng() % 40;
    for (std::size_t k = 0; k < len; ++k) {
      if (rng() % 16 == 0)
        raw.append(rng() % 30, 'x');
      else
        raw += alphabet[rng() % alphabet.size()];
    }
    std::string refLine;
    Cells refCells;
    ReferenceSplit(raw, delimiter, escapes, refLine, refCells);
    SplitCSVLine(raw, delimiter, escapes, line, cells);
    ASSERT_EQ(cells, refCells) << raw;
    ASSERT_EQ(line, refLine) << raw;
  }
}

}  // namespace
}  // namespace gw
