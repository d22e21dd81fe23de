// The frame of the CSV file: the first line, cells and quoting, the escape prefix,
// number forms, the section write rule, section keywords and encodings.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "csv_fixture.h"
#include "gw_text.h"

namespace gw {
namespace {

using test::CSVFixture;
using Cells = std::vector<std::string>;

// EXPECT is used because the ASSERT macros return void and cannot stand in a function that returns
// a value. A date that cannot be encoded is therefore reported as a failure, but the test still
// goes on with v.
TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  TDateTime v = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, mo, d, h, mi, s, 0}, v));
  return v;
}

// The line opens with the delimiter itself, the decimal separator and the delimiter again, so a
// reader can learn both characters before it has to split anything. The year is written with two
// digits, and the separator inside the date follows DateSeparator.
TEST(CSVLayout, FirstLineOfASave) {
  CSVFixture x("VU6-e0112-L1XX-C0");
  x.f.SetdeLimiter(',');
  x.f.SetdecSeparator('.');
  x.f.csvFormatSettings.DateSeparator = '.';
  x.f.SetUseDate(At(2024, 12, 31, 14, 5, 7));
  x.f.FSaveEncodingSt = "utf8";
  TStrings out;
  ASSERT_TRUE(x.f.saveCSVConf(out, false, 0));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], ",.,74,VU6-e0112-L1XX-C0,Date:31.12.24 14:05:07,Version:6.0.5.1535,P:Win64,Encoding:utf8");

  // The second save goes into the same list, and out[0] must again be the new first line, so
  // nothing of the first save may stay in front. With FSaveEncodingSt empty, the Encoding tag is
  // left out completely.
  x.f.SetdeLimiter(';');
  x.f.SetdecSeparator(',');
  x.f.csvFormatSettings.DateSeparator = '/';
  x.f.FSaveEncodingSt.clear();
  ASSERT_TRUE(x.f.saveCSVConf(out, false, 0));
  EXPECT_EQ(out[0], ";,;74;VU6-e0112-L1XX-C0;Date:31/12/24 14:05:07;Version:6.0.5.1535;P:Win64");
  // Only the header is rewritten: the date read stays.
  x.f.FSaveDT = "18/09/12 12:36";
  // HeaderLine takes the version from its argument, here 37 and not 74, and copies FSaveDT as
  // text. A stored date without seconds therefore stays without seconds.
  EXPECT_EQ(x.f.HeaderLine(37), ";,;37;VU6-e0112-L1XX-C0;Date:18/09/12 12:36;Version:6.0.5.1535;P:Win64");
}

// One first line and what must come of it. The field answer is the reply the fixture gives when
// the reader asks whether to go on. The fields code and tags count only for accepted lines.
struct THeaderCase {
  const char* line;
  std::int32_t answer;
  bool accepted;
  std::int32_t version;
  char delimiter, decimal;
  const char* code;
  const char* tags;  // date|version|platform|encoding
  const char* messages;
};

TEST(CSVLayout, ReadingTheFirstLine) {
  // Separators are taken by position: in ";;;74" the first character is the delimiter, the second
  // the decimal separator, and 74 follows the third. A version that is no number counts as 0 and
  // is accepted, a negative one is refused. Version 75 is above 74, so the reader asks: answer 0
  // goes on, csvnAnswerCancel stops.
  const THeaderCase cases[] = {
      {",.,74,VU6-e0112-L1XX-C0,Date:31.12.24 14:05:07,Version:6.0.5.1535,P:Win64,Encoding:utf8", 0, true, 74, ',',
       '.', "VU6-e0112-L1XX-C0", "31.12.24 14:05:07|6.0.5.1535|Win64|utf8", ""},
      // The decimal separator equals the delimiter: the version is still the third cell.
      {";;;74", 0, true, 74, ';', ';', "", "|||", ""},
      {";,;37;QB5", 0, true, 37, ';', ',', "QB5", "|||", ""},
      {",.,13", 0, true, 13, ',', '.', "", "|||", ""},
      {",.,abc,VU6", 0, true, 0, ',', '.', "VU6", "|||", ""},
      {",.,-3,VU6", 0, false, -3, ',', '.', "", "|||", "101 Invalid csv version: -3"},
      {",.,75,VU6", 0, true, 75, ',', '.', "VU6", "|||",
       "104 Configuration is saved with newer ZXT, might not open correctly! [Warning]"},
      {",.,75,VU6", csvnAnswerCancel, false, 75, ',', '.', "VU6", "|||",
       "104 Configuration is saved with newer ZXT, might not open correctly! [Warning]"},
      // Tags in any case and order, trimmed; a tag in the separator cell is not one.
      {",.,74,VU6,ENCODING: ascii ,p:Linux,DATE:1.2.3 4:05,version:7", 0, true, 74, ',', '.', "VU6",
       "1.2.3 4:05|7|Linux|ascii", ""},
      {",Date:x,74,VU6", 0, true, 74, ',', 'D', "VU6", "|||", ""},
      // Apostrophes never reach the first line's reading.
      {"',.,'74,'VU6", 0, true, 74, ',', '.', "VU6", "|||", ""},
      {",", 0, false, 0, ';', '.', "", "|||",
       "101 Unable to aquire decimal separator from conf file, operation aborted-1-,--,\r\n#x\r\n"},
      {"", 0, false, 0, ';', '.', "", "|||",
       "101 Unable to aquire decimal separator from conf file, operation aborted-1---\r\n#x\r\n"},
  };
  for (const THeaderCase& c : cases) {
    // A new fixture for each case, because messages and the FSave fields would otherwise carry
    // over from the line before.
    CSVFixture x;
    x.m.answer = c.answer;
    const TStrings lines{c.line, "#x"};
    // csvString is a pointer to the list, so lines has to live through the parse. The second line
    // "#x" is there because the message about a missing decimal separator quotes it too.
    x.f.csvString = &lines;
    EXPECT_EQ(x.f.ParseHeaderLine(), c.accepted) << c.line;
    std::string messages;
    // The messages are joined without a separator, so one comparison checks their number, order
    // and text. An empty string means that nothing was reported.
    for (const std::string& m : x.m.lines) messages += m;
    EXPECT_EQ(messages, c.messages) << c.line;
    // When the separators cannot be read there is no version to check either, so these columns are
    // skipped for such rows. A refused version or a cancelled load is still compared, since both
    // happen after the separators were read.
    if (!std::string(c.messages).starts_with("101 Unable")) {
      EXPECT_EQ(x.f.confFileVer(), c.version) << c.line;
      EXPECT_EQ(x.f.deLimiter(), c.delimiter) << c.line;
      EXPECT_EQ(x.f.decSeparator(), c.decimal) << c.line;
    }
    if (c.accepted) {
      EXPECT_EQ(x.f.FSaveCode, c.code) << c.line;
      EXPECT_EQ(x.f.FSaveDT + "|" + x.f.FSaveZXT + "|" + x.f.FSaveZXTP + "|" + x.f.FSaveEncodingSt, c.tags) << c.line;
    }
  }
  CSVFixture x;
  // A list without lines is a different case from a list whose first line is empty, and it has its
  // own message.
  const TStrings none;
  x.f.csvString = &none;
  EXPECT_FALSE(x.f.ParseHeaderLine());
  EXPECT_EQ(x.m.lines, Cells{"101 Unable to aquire separators from conf file, operation aborted-2-(0)"});
}

TEST(CSVLayout, SplittingLinesAsTheReaderDoes) {
  struct Case {
    const char* raw;
    Cells cells;
    const char* line;  // without the escape prefixes
  };
  // One apostrophe is dropped at the start of a cell, also directly inside its opening quote, so
  // "''lead" gives "'lead" and the one in O'Brien stays. A delimiter in quotes does not split, and
  // an open quote runs to the end of the line. Text after a closing quote starts a cell of its
  // own: "ab"cd gives ab and cd. An empty line has no cells, while a lone delimiter makes two.
  const Case cases[] = {
      {"'1;'abc;'", {"1", "abc", ""}, "1;abc;"},
      {"'1;\"'a;b\";'x", {"1", "a;b", "x"}, "1;\"a;b\";x"},
      {"'\"a;b\"", {"a;b"}, "\"a;b\""},  // the prefix before the quote, as older writers put it
      {"\"'\"\"q\"\"\";'", {"\"q\"", ""}, "\"\"\"q\"\"\";"},
      {"'O'Brien;''lead;'trail'", {"O'Brien", "'lead", "trail'"}, "O'Brien;'lead;trail'"},
      {";a", {"", "a"}, ";a"},
      {"a;", {"a", ""}, "a;"},
      {";", {"", ""}, ";"},
      {"", {}, ""},
      {"\"ab\"cd;e", {"ab", "cd", "e"}, "\"ab\"cd;e"},
      {"\"open;x", {"open;x"}, "\"open;x"},
      {"a,b;c", {"a,b", "c"}, "a,b;c"},
      {"#Port TCP/IP Configuration;;", {"#Port TCP/IP Configuration", "", ""}, "#Port TCP/IP Configuration;;"},
  };
  for (const Case& c : cases) {
    std::string line, unquoted;
    // The list starts with old entries to prove that the split replaces them. The empty line shows
    // it best, since it must leave no cells.
    std::vector<std::string_view> cells{"stale", "stale", "stale", "stale"};
    SplitCSVLine(c.raw, ';', true, line, unquoted, cells);
    // The cells are string_views and own no text, so they are copied into strings for the
    // comparison, while the buffers handed to the split are still alive.
    EXPECT_EQ(Cells(cells.begin(), cells.end()), c.cells) << c.raw;
    EXPECT_EQ(line, c.line) << c.raw;
  }
  std::string line, unquoted;
  std::vector<std::string_view> cells;
  // With the flag false the apostrophes are ordinary text and stay in the cells.
  SplitCSVLine("'a;'b", ';', false, line, unquoted, cells);
  EXPECT_EQ(Cells(cells.begin(), cells.end()), (Cells{"'a", "'b"}));
}

TEST(CSVLayout, ValuesComeBackAsWritten) {
  CSVFixture x;
  x.f.SetdeLimiter(',');
  // The delimiter is a comma here, so "a,b" needs quotes and "a;b" does not. The values with
  // apostrophes show that just one is added when writing and one removed when reading.
  const Cells values{"plain", "a,b", "quote\"d", "O'Brien", "'lead", "", "trail'", "#hash", "'", "a;b"};
  TStrings out;
  for (const std::string& v : values) x.f.AddString(v);
  x.f.AddInt(-3);
  x.f.AddBool(true);
  x.f.WriteRow(out);
  // WriteRow empties the row after writing it, so the next row starts without a separate ClearRow.
  EXPECT_TRUE(x.f.csvRow.empty());
  ASSERT_EQ(out.size(), 1u);
  // The prefix goes inside the quotes and inner quotes are doubled: quote"d becomes "'quote""d".
  // An empty value is written as a lone apostrophe, and numbers and booleans get the prefix as
  // well.
  EXPECT_EQ(out[0], "'plain,\"'a,b\",\"'quote\"\"d\",'O'Brien,''lead,','trail','#hash,'','a;b,'-3,'1");
  std::string line, unquoted;
  std::vector<std::string_view> backViews;
  SplitCSVLine(out[0], ',', true, line, unquoted, backViews);
  const Cells back(backViews.begin(), backViews.end());
  // Cells carry no type, so the integer and the boolean come back as the texts "-3" and "1".
  Cells expected = values;
  expected.push_back("-3");
  expected.push_back("1");
  EXPECT_EQ(back, expected);

  // A line break would start a new line: it becomes a blank.
  x.f.AddString("two\r\nlines\nhere\r");
  // The pair of carriage return and line feed gives one blank, not two, and the break at the end
  // leaves a blank there as well.
  EXPECT_EQ(x.f.RowText(), "'two lines here ");
  x.f.ClearRow();
  // Captions carry no prefix; one empty cell alone is written as two quotes.
  x.f.AddCaption("");
  // Without the quotes this row would be an empty line, which SplitCSVLine reads as no cells at
  // all, and the single empty cell would be lost.
  EXPECT_EQ(x.f.RowText(), "\"\"");
  x.f.ClearRow();
  x.f.AddCaption("PortNr");
  x.f.AddCaption("IP address");
  x.f.WriteCaptionLine(out);
  // WriteCaptionLine puts the # in front of the first caption and appends the line to out, so the
  // row written earlier stays and the captions are found at the back.
  EXPECT_EQ(out.back(), "#PortNr,IP address");
  EXPECT_TRUE(x.m.lines.empty());
}

TEST(CSVLayout, WithoutTheEscapePrefixAnApostropheIsRemovedAndTheSaveSaysSo) {
  CSVFixture x;
  // An empty DateEscapeSt switches the prefix off for text and numbers alike.
  x.f.DateEscapeSt.clear();
  x.f.AddString("O'Brien's");
  x.f.AddString("fine");
  x.f.AddInt(3);
  EXPECT_EQ(x.f.RowText(), "OBriens;fine;3");
  // Both apostrophes of the value are removed, but there is one message for the value, and it
  // quotes the text as it was before.
  EXPECT_EQ(x.m.lines, Cells{"102 Apostrophe removed from the value \"O'Brien's\": this file cannot hold it"});
}

TEST(CSVLayout, FloatingPointForm) {
  CSVFixture x;
  struct Case {
    double v;
    char decimal;
    const char* text;
  };
  // Values are rounded to six decimals and trailing zeros are cut, with the separator too if
  // nothing follows it: 1.23456789 gives 1.234568 and 100 stays 100. A tiny negative value that
  // rounds to zero must lose its sign, and 1e20 is written out without an exponent.
  const Case cases[] = {
      {0.5, ',', "0,5"},     {0.5, '.', "0.5"},         {1234567.0000001, '.', "1234567"},
      {1.23456789, '.', "1.234568"}, {100, '.', "100"}, {-2.25, ',', "-2,25"},
      {-0.0000001, '.', "0"}, {0.0000015, '.', "0.000002"}, {1e20, '.', "100000000000000000000"},
      {0, '.', "0"},
  };
  for (const Case& c : cases) {
    x.f.csvFormatSettings.DecimalSeparator = c.decimal;
    EXPECT_EQ(x.f.FormatFloat(c.v), c.text) << c.v;
  }
}

TEST(CSVLayout, ColumnsAndSectionsFollowTheSaveVersion) {
  CSVFixture x;
  x.f.SaveCSVVersion = 40;
  // The last argument is the first version that has the column. At save version 40 a column from
  // 40 is added and one from 41 is skipped without leaving an empty cell, so captions and values
  // must be given the same number or they shift against each other.
  x.f.AddCaption("old", 40);
  x.f.AddCaption("new", 41);
  x.f.AddInt(5, 40);
  x.f.AddString("s", 41);
  x.f.AddBool(false, 0);
  x.f.AddFloat(1.5, 41);
  x.f.AddIntN(7, 3, 12);
  x.f.AddIntN(8, 2, 74);
  // AddIntN repeats its value: 7 three times from version 12 gives three cells, while 8 from
  // version 74 gives none. The caption stands without a prefix, the values have one.
  EXPECT_EQ(x.f.csvRow, (Cells{"old", "'5", "'0", "'7", "'7", "'7"}));
  struct Case {
    std::int32_t save, from;
    bool content, written;
  };
  // A section newer than the save version is left out even if it has content, as with 44 against
  // 45. Otherwise content decides from version 40 on: an empty section from 22 is still written at
  // 39 but no longer at 40.
  for (const Case& c : {Case{39, 22, false, true}, Case{40, 22, false, false}, Case{40, 22, true, true},
                        Case{74, 45, false, false}, Case{44, 45, true, false}, Case{74, 0, true, true}}) {
    x.f.SaveCSVVersion = c.save;
    EXPECT_EQ(x.f.SectionWanted(c.from, c.content), c.written) << c.save << " " << c.from << " " << c.content;
  }
}

TEST(CSVLayout, KeywordsAreFoundByPrefixInAnyCaseMainListFirst) {
  struct Case {
    const char* line;
    std::int32_t main, sub;
  };
  // Names that begin alike are listed on purpose. #DI is the start of "#DI Filters", so a prefix
  // search that took the shorter name first would end in the wrong section. Two spellings,
  // #OPCOBJECTS and #SLObjects, lead to the same section.
  const Case cases[] = {
      {"#General Configuration", csvs_General, 0},
      {"#Port TCP/IP Configuration;;;;", csvs_PortTCPIP, 0},
      {"#PORT CONFIGURATION", csvs_Port, 0},
      {"#ReqPort Configuration", csvs_ReqPort, 0},
      {"#TempPort Configuration", csvs_TempPort, 0},
      {"#61850 ReportControl Configuration", csvs_61850ReportControl, 0},
      {"#OPCOBJECTS", csvs_SLObjects, 0},
      {"#SLObjects", csvs_SLObjects, 0},
      {"#QBM2 IO", csvs_QBM2IO, 0},
      {"#QBM IO", csvs_QBMIO, 0},
      {"#ZRK-XA Sockets", csvs_ZRKXASockets, 0},
      {"#History", csvs_History, 0},
      {"#dI fIlTeR bUtToNs", 0, csvs_DIFilterButtons},
      {"#DI Filters", 0, csvs_DIFilters},
      {"#DO Filters", 0, csvs_DOFilters},
      {"#ZRK Digital Filters", 0, csvs_ZRKDigitalFilters},
      {"#nextDeviceObjects 3", 0, csvs_NextDeviceObjects},
      {"#Socket", 0, csvs_Socket},
      {"#DI", 0, csvs_QBMIODIDO},
      {"#DO", 0, csvs_QBMIODIDO},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    // The value 77 is a marker: a sub section must leave mainSection as it was, so 77 has to
    // survive there. The count starts at -1 to show that a match sets it to 1 and does not add to
    // it.
    x.f.mainSection = 77;
    x.f.p_foundCount = -1;
    // MatchSectionLine works on the fixture's own line and cells, so the split has to fill these
    // fields first.
    SplitCSVLine(c.line, ';', true, x.f.csvLine, x.f.csvUnquoted, x.f.csvCells);
    x.f.MatchSectionLine();
    EXPECT_EQ(x.f.mainSection, c.main ? c.main : 77) << c.line;
    EXPECT_EQ(x.f.subSection, c.sub) << c.line;
    EXPECT_EQ(x.f.p_foundCount, 1) << c.line;
  }
  // The total of both keyword lists is fixed here, so adding or removing a keyword means changing
  // this number too.
  EXPECT_EQ(CSVMainSections.size() + CSVSubSections.size(), 35u);
}

TEST(CSVLayout, TheQBMIOMarkersChooseInputsOrOutputsByTheirExactName) {
  CSVFixture x;
  struct Case {
    const char* line;
    std::uint8_t part;
  };
  x.f.qbmioSection = 7;
  // The order matters, because one fixture runs through all the lines. #DO sets 100 and #DI sets
  // 0, while another case leaves the value alone: #do keeps the 0 before it and #Di keeps the 100.
  // The starting 7 shows that the first line really sets it.
  for (const Case& c : {Case{"#DO", 100}, Case{"#DI;;", 0}, Case{"#do", 0}, Case{"#DO", 100}, Case{"#Di", 100}}) {
    SplitCSVLine(c.line, ';', true, x.f.csvLine, x.f.csvUnquoted, x.f.csvCells);
    x.f.MatchSectionLine();
    EXPECT_EQ(x.f.qbmioSection, c.part) << c.line;
  }
}

TEST(CSVLayout, SeparatorsAndTheirDefaults) {
  CSVFixture x;
  EXPECT_EQ(x.f.deLimiter(), ';');
  EXPECT_EQ(x.f.decSeparator(), '.');
  EXPECT_TRUE(x.f.UseSystemDelimiters());
  // Setting separators by hand ends the use of the system ones. The same character may serve as
  // both.
  x.f.SetdeLimiter(',');
  x.f.SetdecSeparator(',');
  EXPECT_FALSE(x.f.UseSystemDelimiters());
  // Switching the system separators on only covers the chosen ones; switching them off brings the
  // two commas back.
  x.f.SetUseSystemDelimiters(true);
  EXPECT_EQ(std::string() + x.f.deLimiter() + x.f.decSeparator(), ";.");
  x.f.SetUseSystemDelimiters(false);
  EXPECT_EQ(std::string() + x.f.deLimiter() + x.f.decSeparator(), ",,");
  EXPECT_EQ(x.f.fileFormat(), gw_fileCSV);
  EXPECT_EQ(x.f.typename_(), "csv");
  EXPECT_EQ(x.f.SaveCSVVersion, 74);
  EXPECT_EQ(x.f.minver(), 0);
  EXPECT_EQ(x.f.DateEscapeSt, "'");
}

TEST(CSVLayout, FilesAreReadInTheEncodingOfTheirMarkOrTheirFirstLine) {
  const std::string utf8Body = ",.,74,VU6,Date:1.1.24 1:00,Encoding:utf8\r\n#x\r\nZ\xC3\xBCrich\r\n";
  struct Case {
    std::string bytes;
    const char* encoding;  // EncodingToName of the result
    const char* third;     // the third line as read
    const char* messages;
  };
  // A byte-order mark or the Encoding tag decides, and without either the file is read as ANSI:
  // the two UTF-8 bytes C3 BC then become two characters, written C3 83 C2 BC. The UTF-16 case
  // gives its length, 20, because the text holds NUL bytes, and its literal is split before the 7
  // so that \0 and 7 are not read as one octal escape.
  const Case cases[] = {
      {utf8Body, "utf8", "Z\xC3\xBCrich", ""},
      {",.,74,VU6\r\n#x\r\nZ\xC3\xBCrich\r\n", "", "Z\xC3\x83\xC2\xBCrich", ""},  // ANSI
      {"\xEF\xBB\xBF,.,74,VU6\r\n#x\r\nZ\xC3\xBCrich", "utf8", "Z\xC3\xBCrich", ""},
      {std::string("\xFF\xFE,\0.\0,\0" "7\0" "4\0\n\0#\0\n\0\xFC\0", 20), "", "\xC3\xBC", ""},
      {",.,74,VU6,Encoding:1257 (Baltic)\r\n#x\r\n\xF8\r\n", "1257", "\xC5\xB3", ""},
      {",.,74,VU6,Encoding:klingon\r\n#x\r\nZ\xC3\xBCrich\r\n", "", "Z\xC3\x83\xC2\xBCrich",
       "102 Unknown text encoding \"klingon\" in the first line: the file is read in the ANSI code page"},
      // A first line naming the code page over UTF-8 text: read as named, with a word.
      {",.,74,VU6,Encoding:1252\r\n#x\r\nZ\xC3\xBCrich\r\n", "", "Z\xC3\x83\xC2\xBCrich",
       "102 Line 3: the text reads as UTF-8 but is read in the code page \"1252 (ANSI - Latin I)\" (was the file "
       "saved again in UTF-8?)"},
      {",.,74,VU6,Encoding:1252\r\n#x\r\nZ\xFCrich\r\n", "", "Z\xC3\xBCrich", ""},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    TStrings lines;
    const TEncoding e = x.f.DecodeFileBytes(c.bytes, lines);
    const std::string name = EncodingToName(e);
    // An empty encoding in the table stands for ANSI, except where the bytes start with the UTF-16
    // mark.
    if (*c.encoding) {
      EXPECT_TRUE(name.starts_with(c.encoding)) << name;
    } else if (std::string(c.bytes).starts_with("\xFF\xFE")) {
      EXPECT_EQ(e.Kind(), ek_UTF16LE);
    } else {
      EXPECT_TRUE(e == TEncoding::ANSI()) << name;
    }
    // This must be an ASSERT, since lines[2] is read next. It also shows that a line break at the
    // end of the file adds no fourth line.
    ASSERT_EQ(lines.size(), 3u) << c.bytes;
    EXPECT_EQ(lines[2], c.third) << c.bytes;
    std::string messages;
    for (const std::string& m : x.m.lines) messages += m;
    EXPECT_EQ(messages, c.messages);
  }
}

// A first line of one repeated character (a file of commas, a sparse file of NUL bytes)
// is read in small memory: only the cells where its items stand are split. The child
// runs under a cap on its address space far below a cell per byte.
TEST(CSVLayout, AFirstLineOfOneRepeatedCharacterIsReadInSmallMemory) {
  for (const char c : {',', '\0'}) {
    // The limit holds for a whole process and could not simply be undone, so it is set in a child
    // and the other tests keep their memory.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // 40u << 20 is 41,943,040 characters. With a 16-byte string_view for each cell, a full split
      // would need 640 MiB, well over the 256 MiB allowed. The line is built before the
      // measurement, so it is already counted in the pages.
      TStrings lines{std::string(40u << 20, c), "'1"};
      CSVFixture x;
      long pages = 0;
      if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
      }
      // What the process holds now and 256 MiB more: the line is 40 MiB.
      const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
      const rlimit limit{cap, cap};
      // The child leaves by _exit, so it runs no exit handlers and does not flush output buffers
      // copied from the parent. Code 3 means that the limit could not be set, 2 an exception such
      // as a failed allocation, 1 a wrong result.
      if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      try {
        const bool ok = x.f.LoadInfoStl(lines);
        // The third cell of such a line holds no number, so the load succeeds with version 0.
        _exit(ok && x.f.confFileVer() == 0 ? 0 : 1);
      } catch (...) {
        _exit(2);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first. A child
    // killed by a signal fails the test as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "separator " << int(c) << ", status " << status;
  }
}

// A spreadsheet may save a file again in its code page and keep the first line: the
// bytes are not the UTF-8 it names, and reading them would turn each into U+FFFD.
TEST(CSVLayout, BytesThatAreNotTheUTF8TheFileNamesRefuseIt) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  // Lines are counted from 1 but bytes from 0, with the escape prefix included: in 'M\xE4 the
  // apostrophe is 0, M is 1 and the bad byte 2. Bytes are counted, not characters, so the valid
  // pair C3 BC before FC takes up 0 and 1.
  const Case cases[] = {
      {",.,74,VU6,Encoding:utf8\r\n#x\r\n'M\xE4rjamaa,'1\r\n",
       "101 Line 3: the byte 0xE4 at byte 2 of the line is not UTF-8, the encoding its first line names: the file is "
       "not read (was it saved again in another encoding?)"},
      {"\xEF\xBB\xBF,.,74,VU6\r\n\xC3\xBC\xFC",
       "101 Line 2: the byte 0xFC at byte 2 of the line is not UTF-8, the encoding its byte-order mark names: the file "
       "is not read (was it saved again in another encoding?)"},
      // An overlong form is no UTF-8 either.
      {",.,74,VU6,Encoding:UTF-8\r\n\xC0\xAF\r\n",
       "101 Line 2: the byte 0xC0 at byte 0 of the line is not UTF-8, the encoding its first line names: the file is "
       "not read (was it saved again in another encoding?)"},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    TStrings lines{"old"};
    const TEncoding e = x.f.DecodeFileBytes(c.bytes, lines);
    // The encoding returned is still UTF-8 after a refusal, so a caller can tell only by
    // FBytesRefused. The list is emptied, and the "old" entry must not pass for content of the
    // file.
    EXPECT_EQ(e.Kind(), ek_UTF8);
    EXPECT_TRUE(x.f.FBytesRefused);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(x.m.lines, std::vector<std::string>{c.error});
  }
  // The next good file is read again.
  CSVFixture x;
  TStrings lines;
  x.f.DecodeFileBytes("\xEF\xBB\xBF,.,74,VU6\r\n#x\r\n'M\xE4rjamaa", lines);
  // The same fixture reads a refused file and then a good one, which shows that FBytesRefused is
  // set anew by each read.
  x.f.DecodeFileBytes(",.,74,VU6,Encoding:utf8\r\n#x\r\nM\xC3\xA4rjamaa", lines);
  EXPECT_FALSE(x.f.FBytesRefused);
  EXPECT_EQ(lines.size(), 3u);
}

// A file of ASCII bytes alone reads as converting it whole would read it, in code pages
// that keep ASCII as it is and in those that do not.
TEST(CSVLayout, FilesOfAsciiBytesReadAsTheirFullConversion) {
  // Code page 1200 takes two bytes for a character and 37 is EBCDIC, so in both an ASCII byte does
  // not stand for its ASCII character. A shortcut that takes ASCII bytes over unchanged would be
  // wrong for them.
  const char* firstLines[] = {",.,74,VU6", ",.,74,VU6,Encoding:utf8", ",.,74,VU6,Encoding:1257 (Baltic)",
                              ",.,74,VU6,Encoding:1200 (Unicode)", ",.,74,VU6,Encoding:37 (IBM EBCDIC US-Canada)",
                              ",.,74,VU6,Encoding:20127 (US-ASCII)"};
  for (const char* first : firstLines) {
    CSVFixture x;
    const std::string bytes = std::string(first) + "\r\n#x~\\\r\n'1,'Zurich,'\t\r\n";
    TStrings lines;
    const TEncoding e = x.f.DecodeFileBytes(bytes, lines);
    // The expected lines are computed, not written down: the whole file is converted with the
    // encoding that was returned and then split.
    EXPECT_EQ(lines, SplitLines(e.Decode(bytes))) << first;
  }
}

TEST(CSVLayout, FilesAreWrittenWithTheMarkOfTheirEncodingExceptUTF8) {
  CSVFixture x;
  const TStrings lines{",.,74", "Z\xC3\xBCrich"};
  EXPECT_EQ(x.f.EncodeFileLines(lines, TEncoding::UTF8()), ",.,74\r\nZ\xC3\xBCrich\r\n");
  EXPECT_EQ(x.f.EncodeFileLines(lines, TEncoding::ANSI()), ",.,74\r\nZ\xFCrich\r\n");
  // The length 8 is the mark and three characters of two bytes each. The literal is split before
  // the a, which is a hex digit and would otherwise be read as part of \xFE.
  EXPECT_EQ(x.f.EncodeFileLines({"a"}, TEncoding::Unicode()), std::string("\xFF\xFE" "a\0\r\0\n\0", 8));
  EXPECT_TRUE(x.m.lines.empty());
  // A character the code page cannot hold is reported with its line.
  EXPECT_EQ(x.f.EncodeFileLines({",.,74", "ok", "\xD0\x96uk"}, TEncoding::ANSI()), ",.,74\r\nok\r\n?uk\r\n");
  // The two UTF-8 bytes of the character become a single question mark and one message, which
  // counts lines from 1. Only the start of the message is compared, so the rest of the encoding's
  // name is left open.
  ASSERT_EQ(x.m.lines.size(), 1u);
  EXPECT_TRUE(x.m.lines[0].starts_with("102 Line 3: the character \"\xD0\x96\" cannot be written in the encoding \"1252"))
      << x.m.lines[0];
}

}  // namespace
}  // namespace gw
