// Splitting CSV lines into cells: tricky lines with each delimiter, and random lines
// against a plain character-by-character splitter, reusing the cells of earlier lines.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <random>

#include "csv_fixture.h"
#include "gw_text.h"
#include "setup_CSVFileFormat.h"

namespace gw {
namespace {

using Cells = std::vector<std::string>;
using Views = std::vector<std::string_view>;

Cells Copied(const Views& v) { return Cells(v.begin(), v.end()); }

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
    std::string unquoted = "a longer stale text that has its own heap room";
    Views cells{"stale", unquoted, "", "x", "y", "z"};
    SplitCSVLine(c.raw, c.delimiter, c.escapes, line, unquoted, cells);
    EXPECT_EQ(Copied(cells), c.cells) << c.raw;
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
  std::string line, unquoted;
  Views cells;
  for (int round = 0; round < 20000; ++round) {
    // The quote and the apostrophe too: the first line may name either.
    const char delimiter = ";,\t\"'"[rng() % 5];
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
    SplitCSVLine(raw, delimiter, escapes, line, unquoted, cells);
    // The cells are the format's own text: the raw line may go.
    const std::string shown = raw;
    raw.assign(raw.size(), '~');
    ASSERT_EQ(Copied(cells), refCells) << shown;
    ASSERT_EQ(line, refLine) << shown;
    for (const std::string_view c : cells) {
      const bool inLine = c.empty() || (c.data() >= line.data() && c.data() + c.size() <= line.data() + line.size());
      const bool inUnquoted =
          c.data() >= unquoted.data() && c.data() + c.size() <= unquoted.data() + unquoted.size();
      ASSERT_TRUE(inLine || inUnquoted) << shown;
    }
  }
}


// Lines without quotes, the common kind, of every length around the 16-byte blocks the
// splitter looks at, with delimiters close together, far apart and at either end.
TEST(CSVSplitting, RandomLinesWithoutQuotesSplitAsThePlainSplitterDoes) {
  std::mt19937 rng(4711);
  struct Case {
    char delimiter;
    const char* alphabet;
  };
  const Case cases[] = {{';', ";;'ab1"}, {';', ";'abcdefghijklmnop"}, {',', ",';x"}, {'\t', "\t'\xC3\xBC; "}, {'x', "x'ab"}};
  std::string line, unquoted;
  Views cells;
  for (const Case& c : cases) {
    const std::string alphabet = c.alphabet;
    for (int round = 0; round < 4000; ++round) {
      const bool escapes = rng() % 4 != 0;
      std::string raw;
      const std::size_t len = rng() % 70;
      for (std::size_t k = 0; k < len; ++k) raw += alphabet[rng() % alphabet.size()];
      std::string refLine;
      Cells refCells;
      ReferenceSplit(raw, c.delimiter, escapes, refLine, refCells);
      SplitCSVLine(raw, c.delimiter, escapes, line, unquoted, cells);
      ASSERT_EQ(Copied(cells), refCells) << raw;
      ASSERT_EQ(line, refLine) << raw;
    }
  }
}

// Long lines without quotes, ones whose quote comes late and ones full of doubled quotes:
// cells far apart and close together (a line of hundreds of cells), lines over 64 KB,
// lengths of no whole number of blocks, a delimiter or an apostrophe at either end, CRs.
TEST(CSVSplitting, LongLinesSplitAsThePlainSplitterDoes) {
  std::mt19937 rng(1229);
  std::string line, unquoted;
  Views cells;
  struct Case {
    char delimiter;
    const char* alphabet;
    std::size_t most;
  };
  const Case cases[] = {{';', ";'abc", 700},   {';', ";;;;'a", 900},  {',', ",'x\r1234567", 600},
                        {';', "ab;'\r", 70000}, {'\t', "\t'a;", 3000}, {';', ";", 1000},
                        {';', ";'ab\"\"\"", 500}};
  for (const Case& c : cases) {
    const std::string alphabet = c.alphabet;
    for (int round = 0; round < (c.most > 10000 ? 8 : 300); ++round) {
      const bool escapes = rng() % 4 != 0;
      const std::size_t len = c.most > 10000 ? c.most + rng() % 40 : rng() % c.most;
      std::string raw;
      for (std::size_t k = 0; k < len; ++k) raw += alphabet[rng() % alphabet.size()];
      // A quote now and then, most often far into the line.
      if (!raw.empty() && rng() % 4 == 0) raw[raw.size() - 1 - rng() % std::min<std::size_t>(raw.size(), 40)] = '"';
      std::string refLine;
      Cells refCells;
      ReferenceSplit(raw, c.delimiter, escapes, refLine, refCells);
      SplitCSVLine(raw, c.delimiter, escapes, line, unquoted, cells);
      const std::string shown = raw.substr(0, 200);
      raw.assign(raw.size(), '~');
      ASSERT_EQ(Copied(cells), refCells) << len << ": " << shown;
      ASSERT_EQ(line, refLine) << len << ": " << shown;
    }
  }
}

// A line is split where it lies: cells at the very end of a heap block of its own size
// are read without a byte past it (AddressSanitizer sees those).
TEST(CSVSplitting, LinesAtTheEndOfTheirMemorySplitWithinIt) {
  std::string line, unquoted;
  Views cells;
  for (std::size_t len = 1; len <= 80; ++len) {
    for (const char* alphabet : {";'ab", "';", "a", ";"}) {
      const std::size_t m = std::strlen(alphabet);
      const auto raw = std::make_unique<char[]>(len);
      for (std::size_t k = 0; k < len; ++k) raw[k] = alphabet[(k * 7 + len) % m];
      const std::string_view view(raw.get(), len);
      std::string refLine;
      Cells refCells;
      ReferenceSplit(view, ';', true, refLine, refCells);
      SplitCSVLine(view, ';', true, line, unquoted, cells);
      ASSERT_EQ(Copied(cells), refCells) << view;
      ASSERT_EQ(line, refLine) << view;
    }
  }
}

// Decimal cells read as the library reads the same number written with a point, to the
// last bit, whatever the count of digits around the separator.
TEST(CSVSplitting, DecimalCellsReadAsTheLibraryReadsThem) {
  test::CSVFixture x;
  std::mt19937 rng(11);
  for (const char decimal : {'.', ','}) {
    x.f.csvFormatSettings.DecimalSeparator = decimal;
    for (int round = 0; round < 20000; ++round) {
      std::string cell, plain;
      const unsigned sign = rng() % 4;
      if (sign == 0) cell += '-', plain += '-';
      if (sign == 1) cell += '+';
      const std::size_t before = rng() % 12, after = rng() % 12;
      for (std::size_t k = 0; k < before; ++k) cell += static_cast<char>('0' + rng() % 10);
      if (after > 0 || rng() % 2) cell += decimal;
      for (std::size_t k = 0; k < after; ++k) cell += static_cast<char>('0' + rng() % 10);
      for (const char c : cell.substr(sign < 2 ? 1 : 0)) plain += c == decimal ? '.' : c;
      double expected = 0;
      const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
      if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) continue;  // no digits
      x.f.csvCells = {cell};
      x.f.CurRowPos = 0;
      const double got = x.f.ReadFloat();
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << cell << " " << got << " " << expected;
    }
  }
  EXPECT_TRUE(x.m.lines.empty());
  // Separators a first line may name that are also blanks, signs or exponent marks.
  struct Case {
    char decimal;
    const char* cell;
    double value;
  };
  for (const Case& c : {Case{' ', " 5", 5}, Case{' ', "1 5", 1.5}, Case{' ', "-2 25 ", -2.25}, Case{'e', "1e5", 1.5},
                        Case{'-', "-1-5", -1.5}, Case{'.', " 0.5", 0.5}, Case{'.', "+.5", 0.5}, Case{'.', "5.", 5},
                        Case{'.', "-0", -0.0}, Case{',', "1234567890123,45", 1234567890123.45}}) {
    x.f.csvFormatSettings.DecimalSeparator = c.decimal;
    x.f.csvCells = {c.cell};
    x.f.CurRowPos = 0;
    const double got = x.f.ReadFloat();
    EXPECT_EQ(std::memcmp(&got, &c.value, sizeof got), 0) << '"' << c.cell << "\" " << got;
  }
  EXPECT_TRUE(x.m.lines.empty());
}

TEST(CSVSplitting, TheCellItselfIsReadWithoutACopyAndAMissingOneIsReportedAsByTheCopy) {
  test::CSVFixture x;
  x.f.confFileCurrentPos = 4;
  x.f.csvLine = "a;b";
  x.f.csvCells = {std::string_view(x.f.csvLine).substr(0, 1), std::string_view(x.f.csvLine).substr(2, 1)};
  x.f.CurRowPos = 0;
  EXPECT_EQ(x.f.ReadStringRef().data(), x.f.csvLine.data());
  EXPECT_EQ(x.f.ReadString(), "b");
  EXPECT_EQ(x.f.ReadStringRef(), "");
  EXPECT_EQ(x.f.ReadString(), "");
  ASSERT_EQ(x.m.lines.size(), 2u);
  EXPECT_EQ(x.m.lines[0], x.m.lines[1]);
  EXPECT_NE(x.m.lines[0].find("Missing String on line 5 at position 3: a;b"), std::string::npos) << x.m.lines[0];
  EXPECT_EQ(x.f.CurRowPos, 4);
}

}  // namespace
}  // namespace gw
