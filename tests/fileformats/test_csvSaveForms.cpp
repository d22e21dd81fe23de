// The bytes a save writes: the encoding of the whole text with its warning, the number
// form of floating-point cells and the rows made of cells.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string_view>

#include "csv_fixture.h"
#include "gw_text.h"

namespace gw {
namespace {

using namespace std::string_view_literals;
using test::CSVFixture;
using Cells = std::vector<std::string>;

// Bytes and warnings as the conversion of the whole text through iconv, followed by the
// round trip that finds the first character lost, wrote them.
TEST(CSVSaveForms, EncodedFileBytesAndTheirWarning) {
  struct Case {
    Cells lines;
    const char* encoding;
    std::string_view bytes;
    const char* warning;
  };
  const Case cases[] = {
      {{",.,74", "'1,'Zurich,'a\"b"}, "1252", ",.,74\r\n'1,'Zurich,'a\"b\r\n"sv, ""},
      {{",.,74", "Z\xC3\xBCrich \xE2\x82\xAC"}, "1252", ",.,74\r\nZ\xFCrich \x80\r\n"sv, ""},
      {{"\xD0\x96,.,74", "ok"}, "1252", "?,.,74\r\nok\r\n"sv,
       "102 Line 1: the character \"\xD0\x96\" cannot be written in the encoding \"1252 (ANSI - Latin I)\" and is written as \"?\""},
      {{",.,74", "a\xD0\x96" "b\xD0\x97", "c"}, "1252", ",.,74\r\na?b?\r\nc\r\n"sv,
       "102 Line 2: the character \"\xD0\x96\" cannot be written in the encoding \"1252 (ANSI - Latin I)\" and is written as \"?\""},
      {{",.,74", "ok", "end\xD0\x96"}, "1252", ",.,74\r\nok\r\nend?\r\n"sv,
       "102 Line 3: the character \"\xD0\x96\" cannot be written in the encoding \"1252 (ANSI - Latin I)\" and is written as \"?\""},
      // A "?" of the text itself is no loss; a byte the code page leaves undefined goes through.
      {{",.,74", "\xC2\x81?", "a?\xD0\x96"}, "1252", ",.,74\r\n\x81?\r\na??\r\n"sv,
       "102 Line 3: the character \"\xD0\x96\" cannot be written in the encoding \"1252 (ANSI - Latin I)\" and is written as \"?\""},
      {{",.,74", "\xD0\x96uk"}, "1251", ",.,74\r\n\xC6uk\r\n"sv, ""},
      {{",.,74", "\xE6\x97\xA5\xE6\x9C\xAC"}, "932", ",.,74\r\n\x93\xFA\x96{\r\n"sv, ""},
      {{",.,74", "x\xC3\xBC"}, "ascii", ",.,74\r\nx?\r\n"sv,
       "102 Line 2: the character \"\xC3\xBC\" cannot be written in the encoding \"ascii\" and is written as \"?\""},
      {{",.,74", "ok"}, "ascii", ",.,74\r\nok\r\n"sv, ""},
      // Code pages that do not write ASCII as itself.
      {{",.,74", "ok"}, "IBM037", "kKk\xF7\xF4\r%\x96\x92\r%"sv, ""},
      {{",.,74", "a+b~\\"}, "UTF-7", ",.,74\r\na+-b+AH4AXA\r\n"sv, ""},
      {{",.,74", "a\xC3\xBC"}, "UTF-7", ",.,74\r\na+APw\r\n"sv, ""},
      // UTF-8 without a mark, invalid bytes replaced; UTF-16 with its mark.
      {{",.,74", "ok"}, "utf8", ",.,74\r\nok\r\n"sv, ""},
      {{",.,74", "Z\xC3\xBCrich", "bad\xFF"}, "utf8", ",.,74\r\nZ\xC3\xBCrich\r\nbad\xEF\xBF\xBD\r\n"sv, ""},
      {{",.,74", "ok"}, "1200", "\xFF\xFE,\x00.\x00,\x00\x37\x00\x34\x00\r\x00\n\x00o\x00k\x00\r\x00\n\x00"sv, ""},
      {{"Z\xC3\xBC", "\xF0\x9F\x98\x80"}, "1201", "\xFE\xFF\x00Z\x00\xFC\x00\r\x00\n\xD8=\xDE\x00\x00\r\x00\n"sv, ""},
      {{}, "1200", "\xFF\xFE"sv, ""},
      {{}, "1252", ""sv, ""},
      {{""}, "1252", "\r\n"sv, ""},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    const TEncoding e = EncodingFromName(c.encoding);
    EXPECT_EQ(x.f.EncodeFileLines(c.lines, e), c.bytes) << c.encoding << " " << JoinStrings(c.lines, "|");
    EXPECT_EQ(x.m.lines, *c.warning ? Cells{c.warning} : Cells{}) << c.encoding << " " << JoinStrings(c.lines, "|");
  }
}

TEST(CSVSaveForms, EncodingsThatKeepAscii) {
  const std::pair<const char*, bool> cases[] = {{"1252", true},  {"1257", true},   {"932", true},  {"KOI8-R", true},
                                                {"ascii", true}, {"utf8", true},   {"1200", false}, {"1201", false},
                                                {"IBM037", false}, {"UTF-7", false}};
  for (const auto& [name, keeps] : cases) {
    const TEncoding e = EncodingFromName(name);
    EXPECT_EQ(e.KeepsAscii(), keeps) << name;
    // Asked twice, the answer stands.
    EXPECT_EQ(e.KeepsAscii(), keeps) << name;
  }
}


// The number form in a table, and against the general six-decimal conversion (rounded,
// trailing zeros and a bare separator dropped, "-0" as "0") over many values near the
// roundings that matter.
TEST(CSVSaveForms, FloatingPointCells) {
  struct Case {
    double v;
    const char* point;  // with "." as the decimal separator
    const char* comma;  // with ","
  };
  const Case cases[] = {
      {0, "0", "0"},
      {-0.0, "0", "0"},
      {1e-7, "0", "0"},
      {-1e-7, "0", "0"},
      {-5e-7, "0", "0"},
      {1e-300, "0", "0"},
      {0.5, "0.5", "0,5"},
      {-2.25, "-2.25", "-2,25"},
      {-7, "-7", "-7"},
      {100, "100", "100"},
      {0.1, "0.1", "0,1"},
      {static_cast<double>(0.1f), "0.1", "0,1"},
      {0.015625, "0.015625", "0,015625"},
      {1.0 / 3, "0.333333", "0,333333"},
      {-2.0 / 3, "-0.666667", "-0,666667"},
      {123456.789, "123456.789", "123456,789"},
      {-123456.789, "-123456.789", "-123456,789"},
      {12345678.9, "12345678.9", "12345678,9"},
      // Rounding at the sixth decimal, the binary value deciding.
      {0.0000015, "0.000002", "0,000002"},
      {0.0000025, "0.000003", "0,000003"},
      {1.0000005, "1.000001", "1,000001"},
      {2.9999995, "2.999999", "2,999999"},
      {0.1234565, "0.123456", "0,123456"},
      {999999.9999995, "999999.999999", "999999,999999"},
      // Large values, all their digits.
      {1e15, "1000000000000000", "1000000000000000"},
      {9007199254740993.0, "9007199254740992", "9007199254740992"},
      {-1e20, "-100000000000000000000", "-100000000000000000000"},
      {std::nan(""), "0", "0"},
      {-HUGE_VAL, "0", "0"},
  };
  CSVFixture x;
  for (const Case& c : cases) {
    x.f.csvFormatSettings.DecimalSeparator = '.';
    EXPECT_EQ(x.f.FormatFloat(c.v), c.point) << c.v;
    x.f.csvFormatSettings.DecimalSeparator = ',';
    EXPECT_EQ(x.f.FormatFloat(c.v), c.comma) << c.v;
  }
  const std::string max = x.f.FormatFloat(1.7976931348623157e308);
  EXPECT_EQ(max.size(), 309u);
  EXPECT_TRUE(max.starts_with("17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154045895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845513394230458323690322294816580855933212334827479782620414472316873817718091929988125040402618412485836"));

  auto general = [](double v, char decimal) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    std::string s(buf, r.ptr);
    const std::size_t dot = s.find('.');
    std::size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == '0') --end;
    if (end == dot + 1) end = dot;
    s.resize(end);
    if (end > dot) s[dot] = decimal;
    return s == "-0" ? std::string("0") : s;
  };
  std::mt19937_64 random(20241231);
  std::uniform_int_distribution<int> exponent(-9, 12);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<std::int64_t> micros(-2000000000, 2000000000);
  x.f.csvFormatSettings.DecimalSeparator = ',';
  for (int i = 0; i < 20000; ++i) {
    double v = unit(random) * std::pow(10.0, exponent(random));
    if (i % 4 == 1) v = static_cast<double>(static_cast<float>(v));
    // Halfway between two six-decimal values, and one step of the double to either side.
    if (i % 4 == 2) v = (static_cast<double>(micros(random)) + 0.5) / 1e6;
    if (i % 4 == 3) v = std::nextafter((static_cast<double>(micros(random)) + 0.5) / 1e6, i % 8 < 4 ? -1e30 : 1e30);
    ASSERT_EQ(x.f.FormatFloat(v), general(v, ',')) << std::hexfloat << v;
  }
}

// A value that is no number cannot be read back: the cell holds 0 and the save says so.
TEST(CSVSaveForms, ValuesThatAreNoNumberAreWrittenAsZeroWithAWarning) {
  CSVFixture x;
  x.f.AddInt(7);
  x.f.AddFloat(1.5);
  x.f.AddFloat(std::nan(""));
  x.f.AddFloat(HUGE_VAL);
  x.f.AddFloat(-HUGE_VAL);
  EXPECT_EQ(x.f.RowText(), "'7;'1.5;'0;'0;'0");
  const std::string said = "A value that is no number (";
  EXPECT_EQ(x.m.Of(csvnWarning),
            (std::vector<std::string>{said + "NaN) is written as 0: cell 3 of the row that starts \"'7\"",
                                      said + "+inf) is written as 0: cell 4 of the row that starts \"'7\"",
                                      said + "-inf) is written as 0: cell 5 of the row that starts \"'7\""}));
}

// Cells as the row writes them: quoted where they hold the delimiter or a quote, the
// escape prefix in front of values, line breaks of a text as blanks.
TEST(CSVSaveForms, RowsOfCells) {
  CSVFixture x;
  x.f.SetdeLimiter(';');
  x.f.csvFormatSettings.DecimalSeparator = '.';
  x.f.AddCaption("Nr");
  x.f.AddInt(-9223372036854775807LL - 1);
  x.f.AddIntN(7, 2);
  x.f.AddBool(true);
  x.f.AddString("a;b");
  x.f.AddString("say \"hi\"");
  x.f.AddString("one\r\ntwo\rthree\nfour\r\r\n");
  x.f.AddString("");
  x.f.AddFloat(-0.25);
  x.f.AddString(std::string(40, 'x') + ";");
  TStrings out;
  x.f.WriteRow(out);
  x.f.AddString("");
  x.f.WriteRow(out);
  x.f.AddCaption("");
  x.f.WriteRow(out);
  EXPECT_EQ(out, (Cells{"Nr;'-9223372036854775808;'7;'7;'1;\"'a;b\";\"'say \"\"hi\"\"\";'one two three four  ;';'-0.25;\"'" +
                            std::string(40, 'x') + ";\"",
                        "'", "\"\""}));
  EXPECT_TRUE(x.f.csvRow.empty());

  // Number cells behind any escape prefix, long ones too.
  for (const char* prefix : {"", "'", "0123456789abcdef"}) {
    CSVFixture y;
    y.f.DateEscapeSt = prefix;
    y.f.csvFormatSettings.DecimalSeparator = ',';
    y.f.AddInt(-12);
    y.f.AddFloat(2.5);
    y.f.AddBool(false);
    const std::string p(prefix);
    EXPECT_EQ(y.f.csvRow, (Cells{p + "-12", p + "2,5", p + "0"})) << prefix;
  }
}

}  // namespace
}  // namespace gw
