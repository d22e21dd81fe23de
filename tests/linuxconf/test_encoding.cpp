/*
 * Checks how encoding names, byte order marks and the first line of a CSV text lead to an
 * encoding, and how text is then decoded to UTF-8 and encoded back. The tests walk tables of
 * inputs with the expected kind, code page or stream position. Inputs for the functions that take
 * a path are written to a temporary file, which the test removes again. The default code page is
 * shared by the whole process, and bytes without a mark are decoded with it, so the one test that
 * changes it must put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "gw_text.h"
#include "setup_LinuxConf_encoding.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The process id in the name keeps test programs running side by side apart. The unnamed stream is
// closed at the end of its statement, so the bytes are on disk before the path is returned.
std::string TempFile(const std::string& name, const std::string& bytes) {
  fs::path p = fs::temp_directory_path() / ("gw_enc_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

// Case, outer blanks and text after a leading number do not matter. A number that stands for a
// Unicode encoding gives that kind, not ek_CodePage: 65001 gives ek_UTF8 and 1200 gives
// ek_UTF16LE.
TEST(EncodingNames, FixedNamesAndAliases) {
  struct Case {
    const char* name;
    TEncodingKind kind;
    std::uint32_t codePage;
  } cases[] = {
      {"UTF-8", ek_UTF8, 65001},       {"utf8", ek_UTF8, 65001},        {" Utf8 ", ek_UTF8, 65001},
      {"ascii", ek_ASCII, 20127},      {"ASCII", ek_ASCII, 20127},      {"1257", ek_CodePage, 1257},
      {"1257 (ANSI - Baltic)", ek_CodePage, 1257},                      {"(1250)", ek_CodePage, 1250},
      {"windows-1251", ek_CodePage, 1251},                              {"CP1252", ek_CodePage, 1252},
      {"iso-8859-15", ek_CodePage, 28605},                              {"koi8-r", ek_CodePage, 20866},
      {"1200 (Unicode)", ek_UTF16LE, 1200},                             {"utf-16be", ek_UTF16BE, 1201},
      {"65001", ek_UTF8, 65001},
  };
  for (const auto& c : cases) {
    TEncoding e = EncodingFromName(c.name);
    EXPECT_EQ(e.Kind(), c.kind) << c.name;
    EXPECT_EQ(e.CodePage(), c.codePage) << c.name;
  }
  EXPECT_EQ(EncodingToName(TEncoding::UTF8()), "utf8");
  EXPECT_EQ(EncodingToName(TEncoding::ASCII()), "ascii");
}

TEST(EncodingNames, EveryNameReadsBackAndCodePagesStartWithTheirNumber) {
  const TEncoding encodings[] = {
      TEncoding::UTF8(),  TEncoding::ASCII(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
      TEncoding::FromCodePage(1250), TEncoding::FromCodePage(1252), TEncoding::FromCodePage(1257),
      TEncoding::FromCodePage(866),  TEncoding::FromCodePage(28591), TEncoding::FromCodePage(21866),
  };
  for (const auto& e : encodings) {
    const std::string n = EncodingToName(e);
    EXPECT_TRUE(EncodingFromName(n) == e) << n;
    // rfind with start 0 matches only at the very beginning, so this is a prefix test: code page
    // 1257 must give a name starting with "1257 ". The blank keeps a longer number from passing.
    if (e.Kind() == ek_CodePage) {
      EXPECT_EQ(n.rfind(std::to_string(e.CodePage()) + " ", 0), 0U) << n;
    }
  }
}

TEST(EncodingNames, EmptyAndAnsiFollowTheCodePageSetting) {
  // The checks below are EXPECT, not ASSERT, so a failed one still reaches the line that restores
  // the setting.
  const std::string saved = DefaultCodePage();
  EXPECT_EQ(EncodingFromName("").CodePage(), 1252U);
  EXPECT_EQ(EncodingFromName("   ").CodePage(), 1252U);
  SetDefaultCodePage("WINDOWS-1257");
  EXPECT_EQ(EncodingFromName("ANSI").CodePage(), 1257U);
  EXPECT_EQ(TEncoding::ANSI().Decode("\xE4"), "\xC3\xA4");  // a-umlaut in 1257 too
  EXPECT_EQ(TEncoding::ANSI().Decode("\xF0"), "\xC5\xA1");  // s-caron in 1257, eth in 1252
  SetDefaultCodePage(saved);
  // The same byte reads differently again after the restore, so ANSI() has to look at the setting
  // at the time of the call and not keep the first answer.
  EXPECT_EQ(TEncoding::ANSI().Decode("\xF0"), "\xC3\xB0");
}

// The last name holds a NUL byte, so its length is given; a plain literal would end before it.
TEST(EncodingNames, UnknownNamesRaiseNamingTheName) {
  // Blanks, brackets and stray characters alone (iconv would read the locale's charset).
  const std::string names[] = {"klingon-8", "99999 (nothing)", "0", "x-no-such (12)", "(", "( )", "\v()", ";\x13)",
                               "--", "utf\x01" "8", "cp;1252", std::string("\0N", 2)};
  for (const std::string& name : names) {
    try {
      EncodingFromName(name);
      ADD_FAILURE() << name << " accepted";
    } catch (const EEncodingError& e) {
      EXPECT_NE(std::string(e.what()).find(Trim(name)), std::string::npos) << e.what();
    }
  }
}

// A mark cut short, such as the two bytes EF BB, counts as no mark, and the stream must then stand
// at 0 again so that no text is lost.
TEST(EncodingBOM, BuffersStreamsAndFiles) {
  struct Case {
    std::string bytes;
    bool found;
    TEncodingKind kind;
    std::size_t pos;
  } cases[] = {
      {"\xEF\xBB\xBF" "abc", true, ek_UTF8, 3},
      {"\xFF\xFE" "a\0"s, true, ek_UTF16LE, 2},
      {"\xFE\xFF\0a"s, true, ek_UTF16BE, 2},
      {"abc", false, ek_CodePage, 0},
      {"\xEF\xBB", false, ek_CodePage, 0},
      {"", false, ek_CodePage, 0},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    // Starts as UTF-8 so that the cases expecting ek_CodePage show that the detection sets the
    // encoding even when it finds no mark.
    TEncoding e = TEncoding::UTF8();
    EXPECT_EQ(DetectStreamBOM(in, e), c.found) << c.bytes;
    EXPECT_EQ(e.Kind(), c.kind) << c.bytes;
    // tellg gives -1 on a failed stream, so the short and empty inputs also check that the
    // detection clears the state left by reading past the end.
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), c.pos) << c.bytes;
    const std::string f = TempFile("bom", c.bytes);
    EXPECT_EQ(FileHasBOM(f), c.found);
    fs::remove(f);
  }
  EXPECT_THROW(FileHasBOM("/nonexistent/dir/file.csv"), Error);
}

TEST(EncodingBOM, TextDecodingSkipsTheMark) {
  EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBF" "a\xC3\xA4", std::nullopt), "a\xC3\xA4");
  // The length is given because the UTF-16 bytes contain NULs: two for the mark and two for each
  // of the two characters make 6.
  EXPECT_EQ(DecodeTextBytes(std::string("\xFF\xFE" "a\0\xE4\0", 6), std::nullopt), "a\xC3\xA4");
  EXPECT_EQ(DecodeTextBytes(std::string("\xFE\xFF\0a\0\xE4", 6), std::nullopt), "a\xC3\xA4");
  EXPECT_EQ(DecodeTextBytes("a\xE4", std::nullopt), "a\xC3\xA4");  // no mark: ANSI
  EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBF" "a", TEncoding::UTF8()), "a");
  EXPECT_EQ(DecodeTextBytes("a\xC3\xA4", TEncoding::UTF8()), "a\xC3\xA4");
  // An encoding given wins over a mark of another one: the mark stays as text.
  EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBF", TEncoding::FromCodePage(1252)), "\xC3\xAF\xC2\xBB\xC2\xBF");
}

TEST(EncodingBOM, EncodeDecodeRoundTrip) {
  const std::string text = "A\xC3\xA4\xE2\x82\xAC";  // A, a-umlaut, euro sign
  for (const auto& e : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode(),
                        TEncoding::FromCodePage(1252)})
    EXPECT_EQ(e.Decode(e.Encode(text)), text) << EncodingToName(e);
  EXPECT_EQ(TEncoding::ASCII().Encode(text), "A??");
  EXPECT_EQ(TEncoding::FromCodePage(1252).Encode(text), "A\xE4\x80");
}

// The line's first character separates the fields, and the search starts after the decimal
// separator. Of several names the last non-empty one counts, and ascii takes back an earlier find.
// A separator inside quotes does not split a field.
TEST(EncodingFirstLine, Table) {
  struct Case {
    const char* line;
    bool found;
    TEncodingKind kind;
  } cases[] = {
      {";.;Encoding: utf8", true, ek_UTF8},
      {";,;x;ENCODING:UTF-8;y", true, ek_UTF8},
      {";.;Encoding: ascii", false, ek_CodePage},
      {";.;version 9;saved", false, ek_CodePage},
      {";Encoding: utf8;x", false, ek_CodePage},  // the second field is the decimal separator
      {"Enc:", false, ek_CodePage},
      {";utf", false, ek_CodePage},
      {";.;\"a;b\";Encoding: 1257", true, ek_CodePage},
      {";.;Encoding: utf8;Encoding: 1252", true, ek_CodePage},
      {";.;Encoding: 1252;Encoding: ", true, ek_CodePage},  // an empty name changes nothing
      {";.;Encoding: utf8;Encoding: ascii", false, ek_CodePage},
      {"\t.\tEncoding: utf8", true, ek_UTF8},
  };
  for (const auto& c : cases) {
    auto e = EncodingFromFirstLine(c.line);
    EXPECT_EQ(e.has_value(), c.found) << c.line;
    if (e && c.found) {
      EXPECT_EQ(e->Kind(), c.kind) << c.line;
    }
  }
  // An unknown name raises an error; it is not treated like a line that names no encoding.
  EXPECT_THROW(EncodingFromFirstLine(";.;Encoding: klingon-8"), EEncodingError);
}

// A byte order mark outranks the name in the text: the first case names 1252 but is UTF-8. A name
// on the second line is not looked at.
TEST(EncodingFirstLine, FileDetection) {
  struct Case {
    std::string bytes;
    bool found;
    TEncodingKind kind;
  } cases[] = {
      {"\xEF\xBB\xBF;.;Encoding: 1252\r\n", true, ek_UTF8},
      {";.;Encoding: utf8\r\nrest", true, ek_UTF8},
      {";.;Encoding: ascii\n", false, ek_CodePage},
      {";.;nothing\n;.;Encoding: utf8\n", false, ek_CodePage},
      {"", false, ek_CodePage},
  };
  for (const auto& c : cases) {
    const std::string f = TempFile("first", c.bytes);
    auto e = DetectFileEncoding(f);
    EXPECT_EQ(e.has_value(), c.found) << c.bytes;
    if (e && c.found) {
      EXPECT_EQ(e->Kind(), c.kind) << c.bytes;
    }
    fs::remove(f);
  }
}

}  // namespace
}  // namespace gw
