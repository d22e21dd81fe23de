// The bytes a save writes: the encoding of the whole text with its warning, and the
// number form of floating-point cells.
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

}  // namespace
}  // namespace gw
