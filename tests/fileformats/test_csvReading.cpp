// Reading a CSV configuration: cell readers and their messages, section recognition,
// the dispatch with the document's limits, the end-of-load report, the history row from
// the first line, and loads that refuse their file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>

#include "csv_fixture.h"
#include "setup_UpAddrCounting.h"
#include "setup_saveHistoryData.h"

namespace gw {
namespace {

using test::CSVFixture;
using Cells = std::vector<std::string>;

// One data line of "#General Configuration" runs the script.
TCSVDispatch ScriptDispatch(std::function<void(TCSVFormat&)> script) {
  // No other section has an entry, so their rows never reach the script. The script is kept in the
  // dispatch, so what it captures by reference has to outlive the ReadLines call.
  return TCSVDispatch{{csvs_General, TCSVLineReader{std::move(script)}}};
}

TEST(CSVReading, BooleanCells) {
  CSVFixture x;
  std::string values;
  // The eleven cells read as 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1. Case does not matter, a leading
  // blank is accepted and a trailing one is not. "on", 2 and the empty cell give false without a
  // message. The twelfth ReadBool and the ReadBoolByte find no cell: they give 0 and a message
  // each.
  const TStrings lines{",.,74,VU6", "#General Configuration", "'1,'TRUE,'Yes,'on,'2,',' 1,'true ,'yEs,'$1,'01"};
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([&](TCSVFormat& f) {
    for (int i = 0; i < 12; ++i) values += f.ReadBool() ? '1' : '0';
    values += char('0' + f.ReadBoolByte());
  })));
  EXPECT_EQ(values, "1110001011100");
  EXPECT_EQ(x.m.Of(csvnError),
            (Cells{"Missing Boolean on line 3 at position 35: 1,TRUE,Yes,on,2,, 1,true ,yEs,$1,01",
                   "Missing Boolean on line 3 at position 35: 1,TRUE,Yes,on,2,, 1,true ,yEs,$1,01"}));
}

TEST(CSVReading, NumberAndTextCellsWithTheirMessages) {
  CSVFixture x;
  std::vector<std::string> got;
  const TStrings lines{";,;74;VU6", "#General Configuration", "'5;'x;';' -7;'$1F;'9999999999",
                       "'1,5;'-2;'1e3;'1.5;'abc;' 2,25 ;'1,5e-2", "'a;' 192.168. 0 .1 ;'300.1.1.1;'"};
  std::int32_t row = 0;
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([&](TCSVFormat& f) {
    auto put = [&](auto v) { got.push_back(std::to_string(v)); };
    if (row == 0) {
      // Six cells and eight reads. An empty cell is an illegal number, while a read past the last
      // cell is a missing one. 9999999999 does not fit into 32 bits and gives 0. ReadIntDef
      // answers 42 for the missing cell but reports it just as ReadInt does.
      for (int i = 0; i < 6; ++i) put(f.ReadInt());
      put(f.ReadInt());
      put(f.ReadIntDef(42));
    } else if (row == 1) {
      // The first line made the comma the decimal separator, for reading and for FormatFloat
      // alike, so 1.5 with a point is refused and gives 0. The line has seven cells, which makes
      // the eighth read a missing value.
      for (int i = 0; i < 8; ++i) got.push_back(f.FormatFloat(f.ReadFloat()));
    } else {
      got.push_back(f.ReadString());
      // Blanks inside an address are dropped, and 300 is too large for a part of one, so that cell
      // gives an empty text. The empty fourth cell passes as an empty address without a message,
      // while the two reads beyond the row report a missing string. The brackets make empty
      // results visible.
      got.push_back(f.ReadAddress());
      got.push_back(f.ReadAddress());
      got.push_back("[" + f.ReadAddress() + "]");
      got.push_back("[" + f.ReadString() + "]");
      got.push_back("[" + f.ReadAddress() + "]");
    }
    ++row;
  })));
  EXPECT_EQ(got, (Cells{"5", "0", "0", "-7", "31", "0", "0", "42",                        // integers
                        "1,5", "-2", "1000", "0", "0", "2,25", "0,015", "0",              // floats, file's ","
                        "a", "192.168.0.1", "", "[]", "[]", "[]"}));
  EXPECT_EQ(x.m.Of(csvnError),
            (Cells{
                "Illegal Number on line 3 at position 2: 5;x;; -7;$1F;9999999999",
                "Illegal Number on line 3 at position 4: 5;x;; -7;$1F;9999999999",
                "Illegal Number on line 3 at position 13: 5;x;; -7;$1F;9999999999",
                "Missing Number on line 3 at position 23: 5;x;; -7;$1F;9999999999",
                "Missing Number on line 3 at position 23: 5;x;; -7;$1F;9999999999",
                "Illegal Floating Point Value on line 4 at position 11: 1,5;-2;1e3;1.5;abc; 2,25 ;1,5e-2",
                "Illegal Floating Point Value on line 4 at position 15: 1,5;-2;1e3;1.5;abc; 2,25 ;1,5e-2",
                "Missing Floating Point Value on line 4 at position 32: 1,5;-2;1e3;1.5;abc; 2,25 ;1,5e-2",
                "Illegal IPv4 address \"300.1.1.1\" on line 5 at position 18: a; 192.168. 0 .1 ;300.1.1.1;",
                "Missing String on line 5 at position 28: a; 192.168. 0 .1 ;300.1.1.1;",
                "Missing String on line 5 at position 28: a; 192.168. 0 .1 ;300.1.1.1;",
            }));
  // The file's decimal separator held only while it was read.
  EXPECT_EQ(x.f.csvFormatSettings.DecimalSeparator, '.');
}

// A float whose exponent is too small for a double reads as 0, as strtod and other
// programs read it; one too large is no value.
TEST(CSVReading, FloatCellsBelowTheSmallestDoubleReadAsZero) {
  CSVFixture x;
  std::vector<double> got;
  // The size of the whole number decides, not its exponent: 100000e-309 is 1e-304 and reads as
  // that, although its exponent alone is below the range of a double. 0.0e-999 is simply zero.
  const TStrings lines{",.,74,VU6", "#General Configuration",
                       "'1e-400,'-1e-400,'0.000001e-320,'123e-330,'1e-310,'1e400,'-1e400,'100000e-309,'0.0e-999,"
                       "'1e-99999999999999999999"};
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([&](TCSVFormat& f) {
    for (int i = 0; i < 10; ++i) got.push_back(f.ReadFloat());
  })));
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], 0.0);
  // -0.0 compares equal to 0.0, so the sign bit is tested as well: a negative number too small for
  // a double keeps its sign.
  EXPECT_TRUE(std::signbit(got[1]) && got[1] == 0.0);
  EXPECT_EQ(got[2], 0.0);
  EXPECT_EQ(got[3], std::strtod("123e-330", nullptr));
  EXPECT_EQ(got[4], std::strtod("1e-310", nullptr));  // a subnormal, not 0
  // A number too large gives 0 too, so the value looks like that of one too small. The difference
  // is the message, expected below for the cells at positions 45 and 51 and for no others.
  EXPECT_EQ(got[5], 0.0);
  EXPECT_EQ(got[6], 0.0);
  EXPECT_EQ(got[7], 1e-304);
  EXPECT_EQ(got[8], 0.0);
  EXPECT_EQ(got[9], 0.0);
  const std::string line =
      "1e-400,-1e-400,0.000001e-320,123e-330,1e-310,1e400,-1e400,100000e-309,0.0e-999,1e-99999999999999999999";
  EXPECT_EQ(x.m.Of(csvnError), (Cells{"Illegal Floating Point Value on line 3 at position 45: " + line,
                                      "Illegal Floating Point Value on line 3 at position 51: " + line}));
}

// A spreadsheet writes a line break inside a cell (Alt+Enter) as a quoted cell over
// two lines: the row goes on on the next line, reported once; the break reads as a blank.
TEST(CSVReading, AQuotedCellWithALineBreakIsOneRowReportedOnce) {
  CSVFixture x;
  std::vector<std::string> rows;
  const TStrings lines{",.,74,VU6", "#General Configuration",
                       "'1,\"'two",                // 3: the cell goes on
                       "",                         // 4: an empty line inside it
                       "lines, \"\"quoted\"\"\",'3",  // 5: and closes
                       "'4,'5",                    // 6
                       "'6,\"never closed",          // 7: closes nowhere: the line alone
                       "'7,'8"};
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([&](TCSVFormat& f) {
    std::string row = std::to_string(f.confFileCurrentPos + 1) + ":";
    for (const std::string_view c : f.csvCells) row += "[" + std::string(c) + "]";
    rows.push_back(row);
  })));
  EXPECT_EQ(rows, (Cells{"3:[1][two  lines, \"quoted\"][3]", "6:[4][5]", "7:[6][never closed]", "8:[7][8]"}));
  EXPECT_EQ(x.m.Of(csvnWarning),
            Cells{"Line 3: a quoted cell holds a line break, read as a blank (lines 3-5 are one row)"});
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
}

TEST(CSVReading, PositionsCountCharactersNotBytes) {
  CSVFixture x;
  const TStrings lines{",.,74,VU6", "#General Configuration", "'Z\xC3\xBCrich,'x"};
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([](TCSVFormat& f) {
    f.ReadString();
    f.ReadInt();
  })));
  // The umlaut takes two bytes but counts once: six characters and the comma put x at position 7,
  // where bytes would give 8.
  EXPECT_EQ(x.m.Of(csvnError), Cells{"Illegal Number on line 3 at position 7: Z\xC3\xBCrich,x"});
}

TEST(CSVReading, SectionsCaptionsAndLinesNotParsed) {
  CSVFixture x;
  std::vector<std::string> seen;
  const TStrings lines{
      ",.,74,VU6",                 // 0
      "'before any keyword",       // 1 not parsed
      "#General Configuration",    // 2
      "#SetupVer,IP",              // 3 caption
      "#another,caption",          // 4 replaces it: no data line since the keyword
      "'1,'2",                     // 5 read
      "#not a keyword",            // 6 ends the section: a data line came
      "'3,'4",                     // 7 not parsed
      ";,;,",                      // 8 blank
      "'",                         // 9 blank once the prefix is gone
      "#Modem Configuration;;",    // 10 a section without reader
      "'x",                        // 11 not parsed, reported as the section's first line
      "'y",                        // 12 not parsed
      "#General Configuration",    // 13
      "'5",                        // 14 read, no caption
  };
  ASSERT_TRUE(x.f.ReadLines(lines, ScriptDispatch([&](TCSVFormat& f) {
    seen.push_back(f.ReadString() + " under [" + f.csvHeader + "]");
  })));
  // The first row sees the later of its two captions. The second General section has no caption,
  // so the empty brackets show that the old one was dropped at the keyword.
  EXPECT_EQ(seen, (Cells{"1 under [#another,caption]", "5 under []"}));
  // The lines of a section the dispatch leaves out are not needed; the others are named.
  EXPECT_EQ(x.m.lines, (Cells{"105 ", "103 Section from row 10 not parsed (not needed)", "103 4 lines not parsed",
                              "102 Line 2 not read: before the first section keyword",
                              "102 Line 8 not read: after \"#not a keyword\" (line 7), which is no section keyword"}));
  // Entries 1, 7, 11 and 12 are the four skipped lines. Of these, 1 and 7 count as unread; 11 and
  // 12 stand under a known keyword for which this dispatch has no reader.
  EXPECT_EQ(x.f.FLineCounts[csvs_General], 2);
  EXPECT_EQ(x.f.FLineCounts[csvs_Skip], 4);
  EXPECT_EQ(x.f.UnreadLineCount(), 2);
}

TEST(CSVReading, AnUnknownKeywordAfterAnEmptySectionIsNoCaption) {
  CSVFixture x;
  std::vector<std::string> seen;
  const TStrings lines{
      ",.,74,VU6",
      "#Port Configuration",           // 2: a section with no rows
      "#Prot,PortLinkAddr",            // 3: its caption
      "#Objekt Configuration",         // 4: mistyped, no caption of the port section
      "#Nr,ObjTyp,Comment",            // 5
      "'1,'DI,'a",                     // 6
      "'2,'DI,'b",                     // 7
      "#Time Zones",                   // 8
      "#Time zone list",               // 9: a caption of one text, right after its keyword
      "UTC##UTC",                      // 10
      "#Custom Section",               // 11
      "'x",                            // 12
      "#General Configuration",        // 13
      "'5",                            // 14
  };
  // Makes a reader that labels its rows with the section. The label is captured by value, because
  // the parameter is gone when the reader runs; the list is captured by reference, so the readers
  // share it.
  auto put = [&](const char* what) {
    return [&seen, what](TCSVFormat& f) {
      seen.push_back(std::string(what) + " " + f.ReadString() + " [" + f.csvHeader + "]");
    };
  };
  ASSERT_TRUE(x.f.ReadLines(lines, TCSVDispatch{{csvs_Port, TCSVLineReader{put("port")}},
                                                {csvs_TimeZones, TCSVLineReader{put("zone")}},
                                                {csvs_General, TCSVLineReader{put("general")}}}));
  EXPECT_EQ(seen, (Cells{"zone UTC##UTC [#Time zone list]", "general 5 []"}));
  EXPECT_EQ(x.m.Of(csvnWarning),
            (Cells{"Lines 6-7 not read: after \"#Objekt Configuration\" (line 4), which is no section keyword",
                   "Line 12 not read: after \"#Custom Section\" (line 11), which is no section keyword"}));
  EXPECT_EQ(x.f.UnreadLineCount(), 3);
}

TEST(CSVReading, ManyUnreadRunsAreNamedUpToTwentyAndCounted) {
  CSVFixture x;
  TStrings lines{",.,74,VU6", "'first"};
  for (int i = 0; i < 30; ++i) {
    lines.push_back("#unknown " + std::to_string(i));
    lines.push_back("'a");
    lines.push_back("'b");
  }
  ASSERT_TRUE(x.f.ReadLines(lines, TCSVDispatch{{csvs_General, TCSVLineReader{[](TCSVFormat&) {}}}}));
  const Cells w = x.m.Of(csvnWarning);
  ASSERT_EQ(w.size(), 21U);
  EXPECT_EQ(w[0], "Line 2 not read: before the first section keyword");
  EXPECT_EQ(w[1], "Lines 4-5 not read: after \"#unknown 0\" (line 3), which is no section keyword");
  // The file has 61 unread rows in 31 runs: one row before any keyword and 30 pairs. Twenty runs
  // are named, the single row and 19 pairs, which makes 39 rows. The closing message counts the
  // other 22.
  EXPECT_EQ(w[20], "22 more lines not read");
  EXPECT_EQ(x.f.UnreadLineCount(), 61);
}

TEST(CSVReading, FilterSetMarkersCountThemselves) {
  CSVFixture x;
  std::vector<std::string> seen;
  const TStrings lines{",.,74,VU6", "#ZRK Filter Configuration", "#DI Filter Buttons", "'a", "#DI Filters", "'b",
                       "#DO Filters",  "'c", "#DI Filters", "#DI Filters", "#DI Filters", "'d", "'e"};
  ASSERT_TRUE(x.f.ReadLines(lines, TCSVDispatch{{csvs_ZRKFilter, TCSVLineReader{[&](TCSVFormat& f) {
                                                   seen.push_back(f.ReadString() + std::to_string(f.subSection) + "/" +
                                                                  std::to_string(f.CSV_ZRKIO_DI_Count) + "/" +
                                                                  std::to_string(f.CSV_ZRKIO_DO_Count) + "/" +
                                                                  std::to_string(f.p_j));
                                                   ++f.p_j;
                                                 }}}}));
  // An entry holds the text, the subsection, the DI and DO counts and p_j. The counts start at -1
  // and go up with each marker, even for a set without rows: the marker before b makes the DI
  // count 0, the three before d make it 3. p_j is back at 0 after a marker and the reader raises
  // it, so e follows d with 1.
  EXPECT_EQ(seen, (Cells{"a3/-1/-1/0", "b4/0/-1/0", "c5/0/0/0", "d4/3/0/0", "e4/3/0/1"}));
}

// Readers that take one cell into each record they are given.
TCSVDispatch RecordDispatch() {
  // The type of the reader decides what a row becomes: the port, device, object or formula is
  // already made when the reader is called, which then just fills it. The single cell goes into
  // the comment, so a test can tell which row a record came from.
  return TCSVDispatch{
      {csvs_Port, TCSVPortReader{[](TCSVFormat& f, Port& p) { p.SetComment(f.ReadString()); }}},
      {csvs_ReqPort, TCSVPortReader{[](TCSVFormat& f, Port& p) { p.SetComment(f.ReadString()); }}},
      {csvs_TempPort, TCSVPortReader{[](TCSVFormat& f, Port& p) { p.SetComment(f.ReadString()); }}},
      {csvs_Device, TCSVDeviceReader{[](TCSVFormat& f, Device& d) { d.SetComment(f.ReadString()); }}},
      {csvs_Object, TCSVObjectReader{[](TCSVFormat& f, Objekt& o) { o.SetComment(f.ReadString()); }}},
      {csvs_Formula, TCSVFormulaReader{[](TCSVFormat& f, ObjektFrm& o) { o.SetComment(f.ReadString()); }}},
  };
}

void AddRows(TStrings& lines, const char* keyword, std::int32_t n) {
  lines.push_back(keyword);
  // Rows are numbered from 0, so in a list that began empty the record at index i has the comment
  // i.
  for (std::int32_t i = 0; i < n; ++i) lines.push_back("'" + std::to_string(i));
}

TEST(CSVReading, RowsBeyondTheLimitsAreCountedAndReported) {
  CSVFixture x;
  TGWSetupData& doc = *x.doc;
  ASSERT_TRUE(doc.limited());
  const std::int32_t ports = doc.PortHardLimit(), devices = doc.DeviceHardLimit(), formulas = doc.FormulaHardLimit();
  TStrings lines{",.,74,VU6"};
  // The three port kinds share one limit: these 300 rows give one warning with the number over it.
  // The line numbers expected below build on these counts, so a change here has to be carried over
  // to the 607.
  AddRows(lines, "#Port Configuration", 250);
  AddRows(lines, "#ReqPort Configuration", 30);
  AddRows(lines, "#TempPort Configuration", 20);
  AddRows(lines, "#Device Configuration", devices + 44);
  AddRows(lines, "#Object Configuration", doc.ObjectHardLimit() + 8);
  AddRows(lines, "#Formula Object Configuration", formulas + 6);
  // Ports or devices already in the document would take up part of the limits, so the lists are
  // emptied first.
  doc.RemoveAllPorts();
  doc.RemoveAllDevices();
  ASSERT_TRUE(x.f.ReadLines(lines, RecordDispatch()));
  EXPECT_EQ(doc.PortCount(), ports);
  // The reading leaves room for the port-status device a save adds; a load takes out
  // what is still over once that is out (CSVFile.AConfigurationAtItsLimitsOpensAgain).
  EXPECT_EQ(doc.DeviceCount(), devices + 1);
  EXPECT_EQ(doc.GetDevF(0)->objectCount(), doc.ObjectHardLimit());
  EXPECT_EQ(doc.FormulaCount(), formulas);
  EXPECT_EQ(doc.GetPrt(ports - 1)->Comment(), std::to_string(ports - 1));
  EXPECT_EQ(doc.GetDevF(devices - 1)->Comment(), std::to_string(devices - 1));
  // 607 is the line of the first object row, which rests on devices + 44 being 300, that is on a
  // device limit of 256. Of the 44 devices above the limit one is still read, so the warning says
  // 43.
  EXPECT_EQ(x.m.Of(csvnWarning),
            (Cells{std::to_string(300 - ports) + " ports not read (over " + std::to_string(ports) + " limit)",
                   "43 devices not read (over " + std::to_string(devices) + " limit)",
                   // 304 lines of ports, the device keyword and 300 rows, the object keyword
                   "8 objects not read (over limit), the first on line " + std::to_string(607 + doc.ObjectHardLimit()),
                   "6 formulas not read (over " + std::to_string(formulas) + " limit), the first on line " +
                       std::to_string(607 + doc.ObjectHardLimit() + 8 + 1 + formulas)}));
  EXPECT_EQ(x.m.Of(csvnInfo), Cells{});
}

// Exactly the limit reads whole and quietly; one row more is the first one reported.
TEST(CSVReading, EachLimitIsReportedFromTheFirstRowBeyondIt) {
  enum Kind { kPorts, kTempPorts, kDevices, kObjects, kFormulas };
  struct Case {
    Kind kind;
    std::int32_t beyond;  // rows over the limit
    const char* warning;  // "" for none; the limit's own figure follows "(over "
  };
  const Case cases[] = {
      {kPorts, 0, ""},          {kPorts, 1, "1 ports not read (over "},
      {kTempPorts, 1, "1 ports not read (over "},
      {kDevices, 0, ""},        {kDevices, 1, "1 devices not read (over "},
      {kObjects, 0, ""},        {kObjects, 1, "1 objects not read (over limit)"},
      {kFormulas, 0, ""},       {kFormulas, 1, "1 formulas not read (over "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " +" + std::to_string(c.beyond));
    CSVFixture x;
    TGWSetupData& doc = *x.doc;
    ASSERT_TRUE(doc.limited());
    doc.RemoveAllPorts();
    doc.RemoveAllDevices();
    TStrings lines{",.,74,VU6"};
    std::int32_t limit = 0;
    switch (c.kind) {
      case kPorts:
        limit = doc.PortHardLimit();
        AddRows(lines, "#Port Configuration", limit + c.beyond);
        break;
      case kTempPorts:
        // The port kinds count together: the row over the limit is the last kind's.
        limit = doc.PortHardLimit();
        // Leaves one place for the other kind. With 1 + beyond rows of that kind the total is the
        // limit plus beyond.
        AddRows(lines, "#Port Configuration", limit - 1);
        AddRows(lines, "#TempPort Configuration", 1 + c.beyond);
        break;
      case kDevices:
        // The line reader leaves room for the port-status device row that a save adds; the
        // whole load takes it out again.
        limit = doc.DeviceHardLimit() + 1;
        AddRows(lines, "#Device Configuration", limit + c.beyond);
        break;
      case kObjects:
        limit = doc.ObjectHardLimit();
        // The object rows need a device to go to, so one is read first.
        AddRows(lines, "#Device Configuration", 1);
        AddRows(lines, "#Object Configuration", limit + c.beyond);
        break;
      case kFormulas:
        limit = doc.FormulaHardLimit();
        AddRows(lines, "#Formula Object Configuration", limit + c.beyond);
        break;
    }
    ASSERT_TRUE(x.f.ReadLines(lines, RecordDispatch()));
    const std::int32_t read = c.kind == kPorts || c.kind == kTempPorts ? doc.PortCount()
                              : c.kind == kDevices                      ? doc.DeviceCount()
                              : c.kind == kObjects                      ? doc.GetDevF(0)->objectCount()
                                                                        : doc.FormulaCount();
    EXPECT_EQ(read, limit);
    const std::vector<std::string> warnings = x.m.Of(csvnWarning);
    if (*c.warning == '\0') {
      EXPECT_EQ(warnings, Cells{});
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << warnings[0];
    }
  }
}

TEST(CSVReading, TemplatePortRowsMarkTheirPorts) {
  CSVFixture x;
  x.doc->RemoveAllPorts();
  TStrings lines{",.,74,VU6"};
  AddRows(lines, "#Port Configuration", 1);
  AddRows(lines, "#ReqPort Configuration", 2);
  AddRows(lines, "#TempPort Configuration", 1);
  ASSERT_TRUE(x.f.ReadLines(lines, RecordDispatch()));
  std::string kinds;
  for (Port* p : *x.doc->PortList) kinds += p->templateReq() ? 'R' : p->templateTemp() ? 'T' : '-';
  EXPECT_EQ(kinds, "-RRT");
}

TEST(CSVReading, DeviceMarkersChooseWhereTheObjectsGo) {
  CSVFixture x;
  TGWSetupData& doc = *x.doc;
  doc.RemoveAllDevices();
  const TStrings lines{",.,74,VU6", "#Device Configuration", "'A", "'B", "'C", "'D",
                       "#Object Configuration", "#ObjTyp", "'a1", "'a2",
                       "#nextDeviceObjects 3", "'c1",
                       "#nextDeviceObjects x", "'d1",     // unreadable: the next device
                       "#nextDeviceObjects 9", "'lost",   // no such device
                       "#nextDeviceObjects 2;;", "#nextDeviceObjects 1", "'a3"};  // the last marker counts
  ASSERT_TRUE(x.f.ReadLines(lines, RecordDispatch()));
  std::string s;
  for (Device* d : *doc.DeviceList) {
    s += d->Comment() + ":";
    for (Objekt* o : d->ObjectList()) s += o->Comment() + ",";
    s += " ";
  }
  EXPECT_EQ(s, "A:a1,a2,a3, B: C:c1, D:d1, ");
  EXPECT_EQ(x.m.Of(csvnWarning), Cells{"1 objects not read (over limit), the first on line 16"});
}

// Each device's rows are numbered from 1: numbering that starts again without a marker
// line is refused with its line, not given to the device before. Rows all numbered alike
// (hand-made files) are read in order.
TEST(CSVReading, ObjectNumbersStartingAgainWithoutAMarkerAreRefused) {
  struct Case {
    std::vector<std::string> rows;
    std::string objects;
    Cells errors;
  };
  const Case cases[] = {
      {{"'1", "'2", "'1"}, "A:1,2, B: ",
       {"Object number 1 again without a \"#nextDeviceObjects\" line before it on line 9 at position 0: 1"}},
      {{"'1", "'1", "'1"}, "A:1,1,1, B: ", {}},
      {{"'0", "'0"}, "A:0,0, B: ", {}},
      {{"'1", "'2", "#nextDeviceObjects 2", "'1"}, "A:1,2, B:1, ", {}},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    TGWSetupData& doc = *x.doc;
    doc.RemoveAllDevices();
    TStrings lines{",.,74,VU6", "#Device Configuration", "'A", "'B", "#Object Configuration", "#Nr,ObjTyp"};
    for (const std::string& r : c.rows) lines.push_back(r);
    // The answer is left unchecked because the cases include a refused row as well as good ones;
    // the objects and the messages are compared instead.
    x.f.ReadLines(lines, RecordDispatch());
    std::string s;
    for (Device* d : *doc.DeviceList) {
      s += d->Comment() + ":";
      for (Objekt* o : d->ObjectList()) s += o->Comment() + ",";
      s += " ";
    }
    EXPECT_EQ(s, c.objects) << c.rows.size();
    EXPECT_EQ(x.m.Of(csvnError), c.errors);
    EXPECT_EQ(x.m.Of(csvnWarning), Cells{});
  }
}

// Checked under the undefined-behaviour sanitizer: the numbers must not wrap round.
TEST(CSVReading, DeviceMarkersAtTheIntegerBoundsNameNoDevice) {
  CSVFixture x;
  TGWSetupData& doc = *x.doc;
  doc.RemoveAllDevices();
  // A marker without a number means the next device. After 2147483647 that would be one above the
  // 32-bit range, and counting from 0 instead of 1 would take the smallest number one below it.
  // The four rows have to be dropped, and the explicit 1 must still lead back to A.
  const TStrings lines{",.,74,VU6", "#Device Configuration", "'A", "#Object Configuration", "#ObjTyp",
                       "#nextDeviceObjects -2147483648", "'lost1",
                       "#nextDeviceObjects 2147483647", "'lost2",
                       "#nextDeviceObjects", "'lost3", "#nextDeviceObjects", "'lost4",
                       "#nextDeviceObjects 1", "'a1"};
  ASSERT_TRUE(x.f.ReadLines(lines, RecordDispatch()));
  ASSERT_EQ(doc.DeviceCount(), 1);
  std::string s;
  for (Objekt* o : doc.GetDevF(0)->ObjectList()) s += o->Comment() + ",";
  EXPECT_EQ(s, "a1,");
  EXPECT_EQ(x.m.Of(csvnWarning), Cells{"4 objects not read (over limit), the first on line 7"});
}

TEST(CSVReading, AFileWithoutHistoryGainsARowFromItsFirstLine) {
  struct Case {
    const char* header;
    bool loadingDefault;
    const char* row;  // "" for none
  };
  // A known product code, a date or a version is enough for a row; the unknown code alone is not,
  // and loading the default configuration gives none. The date is read day first with a two-digit
  // year, and missing seconds become 00: 18/09/12 12:36 gives 2012-09-18T12:36:00.
  const Case cases[] = {
      {",.,74,VU6-e0112-L1XX-C0,Date:31.12.24 14:05:07,Version:6.0.5.1535,P:Win64", false,
       "0|2024-12-31T14:05:07|VU6-e0112-L1XX-C0|6.0.5.1535|Win64"},
      {",.,74,VU6-e0112-L1XX-C0,Date:31.12.24 14:05:07,Version:6.0.5.1535,P:Win64", true, ""},
      {",.,74,nonsense", false, ""},
      {",.,74,nonsense,Date:18/09/12 12:36", false, "0|2012-09-18T12:36:00|nonsense||"},
      {",.,74,,Version:5.1", false, "0|||5.1|"},
      {",.,30,QB5", false, "0||QB5||"},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    x.f.FLoadingDefault = c.loadingDefault;
    ASSERT_EQ(x.doc->saveHistory->Count(), 0);
    // The dispatch is empty, so no section is read and the row can come from the first line alone.
    ASSERT_TRUE(x.f.ReadLines({c.header}, TCSVDispatch{}));
    std::string row;
    if (x.doc->saveHistory->Count() == 1) {
      const TFileSaveHistoryDataElem& e = x.doc->saveHistory->GetItem(0);
      row = std::to_string(e.id) + "|" + e.dt + "|" + e.savedFor + "|" + e.zxtVer + "|" + e.zxtPlatform;
      EXPECT_EQ(e.savedIn + e.fwVer + e.devCode + e.devID + e.saveMedium + e.user() + e.pcName, "");
    }
    EXPECT_EQ(row, c.row) << c.header;
    // Two rows would leave the text empty and so pass in the cases that expect none, hence this
    // separate check.
    EXPECT_LE(x.doc->saveHistory->Count(), 1);
  }
}

TEST(CSVReading, AnExceptionInAReaderReachesTheCallerWithTheSeparatorRestored) {
  CSVFixture x;
  const TStrings lines{";,;74;VU6", "#General Configuration", "'1"};
  EXPECT_THROW(x.f.ReadLines(lines, ScriptDispatch([](TCSVFormat&) { throw std::runtime_error("reader"); })),
               std::runtime_error);
  EXPECT_EQ(x.f.csvFormatSettings.DecimalSeparator, '.');
}

// What the document's counter answers for every object, against a recount of the
// objects' own values: addresses, types, in-use, names, and the devices' repeated names.
// Address 0 is left out: the built-in devices' objects hold it too.
std::string CountsAgainstRecount(TGWSetupData& doc) {
  std::map<std::string, int> addr, addrTypeInUse, names;
  std::map<std::string, int> comments;
  for (Device* d : *doc.DeviceList) ++comments[d->Comment()];
  for (Device* d : *doc.DeviceList)
    for (Objekt* o : d->ObjectList()) {
      const std::string a = std::to_string(o->objectAddrUp());
      ++names[TUpAddrState::NameKey(o->AddrName())];
      // The name is counted before this line, so objects at address 0 still take part in the name
      // counts.
      if (a == "0") continue;
      ++addr[a];
      // The key joins address, type and the device's in-use flag, as in "10_DI_1". It has to have
      // the form of the counter's own key, because it is used for the lookup and compared with the
      // object's Id below.
      ++addrTypeInUse[a + "_" + o->ioTypeS() + "_" + (d->InUse() ? "1" : "0")];
    }
  std::string diff;
  TUpAddrCounter& c = *doc.GlobalUpAddrCounter;
  for (auto& [k, n] : addr)
    if (c.GetAddrCount(k) != n) diff += "count of " + k + ";";
  for (auto& [k, n] : addrTypeInUse)
    if (c.dictUpAddrTypeInUse().getCount(k) != n) diff += "count of " + k + ";";
  for (auto& [k, n] : names)
    if (k != "?" && c.GetNameCount(k) != n) diff += "count of name " + k + ";";
  for (Device* d : *doc.DeviceList) {
    if (d->hasRepeatedComment() != (comments[d->Comment()] > 1)) diff += "repeated " + d->Comment() + ";";
    for (Objekt* o : d->ObjectList()) {
      const std::string a = std::to_string(o->objectAddrUp());
      const std::string id = a + "_" + o->ioTypeS() + "_" + (d->InUse() ? "1" : "0");
      if (o->upAddrState()->Id(cidAddrTypeInUse) != id) diff += "id of " + o->Comment() + ";";
      if (o->duplicateUpAddr() != (o->objectAddrUp() != 0 && addr[a] > 1)) diff += "duplicate " + o->Comment() + ";";
      // Address 0 is never a duplicate. Here the whole key has to occur more than once, so the
      // same address with another type, or on a device not in use, does not count.
      if (o->upAddrState()->isDuplicateUpAddrTypeInUse() != (o->objectAddrUp() != 0 && d->InUse() && addrTypeInUse[id] > 1))
        diff += "duplicate in use " + o->Comment() + ";";
    }
  }
  return diff;
}

// The object lines' counts go in once, after the last line, or when the load fails
// half-way: either way they are what adding the objects one by one gives.
TEST(CSVReading, CountsAfterALoadAreThoseOfOneByOne) {
  const TCSVDispatch dispatch{
      {csvs_Device, TCSVDeviceReader{[](TCSVFormat& f, Device& d) {
         d.SetComment(f.ReadString());
         d.SetInUseBin(static_cast<std::uint8_t>(f.ReadInt()));
       }}},
      {csvs_Object, TCSVObjectReader{[](TCSVFormat& f, Objekt& o) {
         o.SetComment(f.ReadString());
         o.SetioTypeS(f.ReadString());
         o.SetobjectAddrUp(static_cast<std::uint32_t>(f.ReadInt()));
         const std::string name = f.ReadString();
         // Thrown after type and address are set but before the name, so the object is left half
         // filled when the load breaks off.
         if (name == "boom") throw std::runtime_error("reader");
         o.SetAddrName(name);
       }}},
  };
  struct Case {
    const char* what;
    TStrings objects;
    bool fails;
  } cases[] = {
      {"repeated addresses and names",
       {"#nextDeviceObjects 1", "'a1,'DI,'10,'flow", "'a2,'AI,'10,'Flow", "'a3,'DI,'11,'", "'a4,'DO,'0,'x",
        "#nextDeviceObjects 2", "'b1,'DI,'10,'level", "'b2,'AI,'12,'flow", "#nextDeviceObjects 3", "'c1,'DI,'10,'"},
       false},
      {"fails half-way",
       {"#nextDeviceObjects 1", "'a1,'DI,'10,'flow", "'a2,'AI,'10,'Flow", "#nextDeviceObjects 2", "'b1,'DI,'10,'level",
        "'b2,'AI,'77,'boom", "'b3,'DI,'10,'never"},
       true},
  };
  for (const Case& c : cases) {
    CSVFixture x;
    // The two devices named Pump give a repeated comment. Spare is not in use, so equal addresses
    // on it form a key of their own.
    TStrings lines{",.,74,VU6", "#Device Configuration", "'Pump,'1", "'Pump,'1", "'Spare,'0", "#Object Configuration",
                   "#ObjTyp"};
    lines.insert(lines.end(), c.objects.begin(), c.objects.end());
    if (c.fails) {
      EXPECT_THROW(x.f.ReadLines(lines, dispatch), std::runtime_error) << c.what;
      // These are b1 and b2: the object whose reader threw is already in the device, while the row
      // of b3 is no longer read.
      EXPECT_EQ(x.doc->GetDev(1)->objectCount(), 2) << c.what;
    } else {
      ASSERT_TRUE(x.f.ReadLines(lines, dispatch)) << c.what;
    }
    // Counts are held back while object lines are read. Whether the load ended well or not, none
    // may still be waiting and the holding back has to be off, or later changes would not be
    // counted at once.
    EXPECT_EQ(x.doc->GlobalUpAddrCounter->PendingCount(), 0u) << c.what;
    EXPECT_FALSE(x.doc->GlobalUpAddrCounter->Deferred()) << c.what;
    EXPECT_EQ(CountsAgainstRecount(*x.doc), "") << c.what;
    // Address 10 belongs to a1, a2, b1 and c1 in the first case and to a1, a2 and b1 in the
    // second.
    EXPECT_EQ(x.doc->GlobalUpAddrCounter->GetAddrCount(10), c.fails ? 3 : 4) << c.what;
    // And the counts follow later changes one by one.
    x.doc->GetObj(0, 0)->SetobjectAddrUp(99);
    // Putting Spare in use changes the keys of its objects: in the first case c1 goes from
    // "10_DI_0" to "10_DI_1" and so becomes a duplicate in use together with b1.
    x.doc->GetDev(2)->SetInUse(true);
    EXPECT_EQ(CountsAgainstRecount(*x.doc), "") << c.what;
  }
}

// ---------------------------------------------------------------------------------------
// Whole loads

struct LoadCase {
  const char* name;
  TStrings lines;
  std::int32_t answer;
  bool loaded;
};

TEST(CSVLoad, ARefusedFileLeavesTheDocumentAsItWasAndTheLoadFails) {
  const LoadCase cases[] = {
      {"empty file", {}, 0, false},
      {"first line too short", {",", "#Port Configuration", "'1"}, 0, false},
      {"negative version", {",.,-3,VU6", "#Port Configuration", "'1"}, 0, false},
      {"newer version, cancelled", {",.,75,VU6", "#Unknown"}, csvnAnswerCancel, false},
      {"newer version, accepted", {",.,75,VU6", "#Unknown"}, 0, true},
      {"current version", {";,;74;VU6", "#Unknown"}, 0, true},
  };
  for (const LoadCase& c : cases) {
    CSVFixture x;
    x.m.answer = c.answer;
    std::vector<std::string> events;
    x.f.tffevents()->SetonBeforeLoadF([&](TFileFormatEventsI*) { events.push_back("before"); });
    x.f.tffevents()->SetonFinishLoadF([&](TFileFormatEventsI*) { events.push_back("finish"); });
    Port* kept = x.doc->AddPortsPS(nullptr, -1, 1);
    kept->SetComment("kept");
    const std::int32_t ports = x.doc->PortCount();
    // Two commas are a pair that none of the refused first lines names; those with a decimal
    // separator have a point. Finding ",," afterwards shows that a refused file left the
    // separators alone.
    x.f.SetdeLimiter(',');
    x.f.SetdecSeparator(',');
    EXPECT_EQ(x.f.loadCSVConf(c.lines), c.loaded) << c.name;
    // Both events come once and in this order, even for an empty file, so a handler can rely on
    // them as a pair.
    EXPECT_EQ(events, (Cells{"before", "finish"})) << c.name;
    if (c.loaded) {
      EXPECT_EQ(x.doc->PortCount(), 0) << c.name;  // emptied, then read
      EXPECT_FALSE(x.doc->isDefaultConf()) << c.name;
    } else {
      EXPECT_EQ(x.doc->PortCount(), ports) << c.name;
      EXPECT_EQ(x.doc->GetPrt(ports - 1)->Comment(), "kept") << c.name;
      EXPECT_TRUE(x.doc->isDefaultConf()) << c.name;
      EXPECT_EQ(std::string() + x.f.deLimiter() + x.f.decSeparator(), ",,") << c.name;
    }
  }
}

TEST(CSVLoad, SeparatorsOfTheFileStayForTheNextSave) {
  CSVFixture x;
  ASSERT_TRUE(x.f.loadCSVConf({";,;74;VU6"}));
  EXPECT_EQ(std::string() + x.f.deLimiter() + x.f.decSeparator(), ";,");
  TStrings out;
  ASSERT_TRUE(x.f.saveCSVConf(out, false, 0));
  EXPECT_TRUE(out[0].starts_with(";,;74;VU6;Date:")) << out[0];
}

TEST(CSVLoad, WithoutAHandlerEveryQuestionGoesOn) {
  auto doc = test::MakeDoc("VU6");
  TCSVFormat f;
  f.SetGWSetup(doc.get());
  // Version 99 is newer than the current 74, which leads to a question that a handler could answer
  // with cancel. With no handler set, the load goes on.
  EXPECT_TRUE(f.loadCSVConf({",.,99,VU6", "#Unknown", "'1"}));
  EXPECT_EQ(f.confFileVer(), 99);
}

TEST(CSVLoad, OldLogSettingsAreRepairedOnlyForFilesUpToVersion60) {
  for (const auto& [version, keeps] : {std::pair{"60", true}, std::pair{"61", false}, std::pair{"13", true}}) {
    CSVFixture x;
    // The flag has to be on beforehand: the load leaves it on up to version 60 and clears it from
    // 61, which could not be seen if it started as false.
    x.doc->SetcanFixLogSettings(true);
    ASSERT_TRUE(x.f.loadCSVConf({std::string(",.,") + version + ",VU6"}));
    EXPECT_EQ(x.doc->canFixLogSettings(), keeps) << version;
  }
}

TEST(CSVLoad, AFailureWhileReadingStillFinishesTheLoad) {
  CSVFixture x;
  bool finished = false;
  x.f.tffevents()->SetonFinishLoadF([&](TFileFormatEventsI*) { finished = true; });
  x.f.SetOnCSVNotify([](TCSVFormat*, std::int32_t typ, const std::string&, const std::string&, std::int32_t&) {
    // Breaks out of a message callback in the middle of the load. The finish event still has to
    // come, the document no longer counts as the default one, and the decimal point is back in
    // place.
    if (typ == csvnInfo) throw std::runtime_error("window closed");
  });
  EXPECT_THROW(x.f.loadCSVConf({";,;74;VU6", "#Unknown", "'1"}), std::runtime_error);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(x.doc->isDefaultConf());  // the document was read into: the fixes ran
  EXPECT_EQ(x.f.csvFormatSettings.DecimalSeparator, '.');
}

TEST(CSVLoad, TheFirstLineAloneTellsProductVersionAndEncoding) {
  CSVFixture x;
  x.f.SetdeLimiter(',');
  EXPECT_TRUE(x.f.LoadInfoStl({";,;74;QB5;Encoding:utf8", "#Port Configuration", "'1"}));
  EXPECT_EQ(x.f.saveType().baseForm(), svQB5);
  EXPECT_EQ(x.f.confFileVer(), 74);
  EXPECT_EQ(x.f.FSaveEncodingSt, "utf8");
  // The line uses ';', yet the comma set before stays: a look at the first line must not change
  // how the next save is written.
  EXPECT_EQ(x.f.deLimiter(), ',');
  EXPECT_FALSE(x.f.LoadInfoStl({",.,-1,QB5"}));
  // The entry's name is found in any case and behind an apostrophe, and blanks around the value
  // are taken off.
  EXPECT_EQ(TCSVFormat::HeaderEncodingName("';';74;x;'ENCODING: utf-8 "), "utf-8");
  EXPECT_EQ(TCSVFormat::HeaderEncodingName(",Encoding:utf8,74"), "");
  TCSVFormat alone;
  EXPECT_FALSE(alone.LoadInfoStl({",.,74,QB5"}));  // no document
}

// An apostrophe inside the product code is the code's own; a spreadsheet's leading one
// marks a text cell.
TEST(CSVLoad, AnApostropheInTheProductCodeIsKept) {
  struct Case {
    const char* line;
    const char* code;
  };
  // The apostrophe in QB7-X'Y is not at the start of its cell and stays. In the last line one
  // stands even before the separators, so it has to be passed over before the delimiter and the
  // decimal separator are taken from the line.
  for (const Case& c : {Case{",.,74,QB7-X'Y,Date:01/02/26 10:00:00", "QB7-X'Y"}, Case{",.,74,'QB7-A,'Date:x", "QB7-A"},
                        Case{"',.,'74,'QB5", "QB5"}}) {
    CSVFixture x;
    EXPECT_TRUE(x.f.LoadInfoStl({c.line, "#Port Configuration"})) << c.line;
    EXPECT_EQ(x.f.saveType().code(), c.code) << c.line;
    EXPECT_EQ(x.f.FSaveCode, c.code) << c.line;
    EXPECT_EQ(x.f.confFileVer(), 74) << c.line;
  }
}

}  // namespace
}  // namespace gw
