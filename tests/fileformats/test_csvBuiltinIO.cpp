// The CSV sections of the built-in I/O: the ZRK filter, indicator and button settings,
// the QBM inputs and outputs in the older and the newer layout, the street-light
// controller's inputs and outputs, and the QBM I/O text of the BIN image. Written, read
// back and compared field by field; then damaged and hand-made files.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "csv_fixture.h"
#include "gw_text.h"
#include "setup_CSVFileFormat_io.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_pseudo.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::CSVFixture;
using Cells = std::vector<std::string>;

// ---------------------------------------------------------------------------------------
// Helpers

TStrings Save(CSVFixture& x, std::int32_t version = TCSVFormat::CurrentCSVVersion) {
  TStrings out;
  // The version is set for this one save and put back afterwards, so a later save through the same
  // fixture does not inherit an old layout.
  x.f.SaveCSVVersion = version;
  x.f.saveCSVConf(out, false, 0);
  x.f.SaveCSVVersion = TCSVFormat::CurrentCSVVersion;
  return out;
}

// Only the line is lower-cased, so a keyword in the table has to be in lower case to match. It is
// compared as a prefix, so text after the keyword on the same line does no harm.
bool IsMainKeyword(const std::string& line) {
  const std::string low = LowerCase(line);
  return std::any_of(CSVMainSections.begin(), CSVMainSections.end(),
                     [&](const TCSVKeyword& k) { return low.starts_with(k.keyword); });
}

// Unlike IsMainKeyword this compares the whole line and its case, so it also pins down the exact
// spelling the writer uses.
bool HasSection(const TStrings& lines, const std::string& keyword) {
  return std::find(lines.begin(), lines.end(), keyword) != lines.end();
}

// The lines of one section, its keyword line first, up to the next main keyword.
TStrings Section(const TStrings& lines, const std::string& keyword) {
  TStrings r;
  auto it = std::find(lines.begin(), lines.end(), keyword);
  // A section that is not there gives an empty list. Tests that go on to index the result
  // therefore check its size first or rely on the section being written.
  if (it == lines.end()) return r;
  r.push_back(*it++);
  for (; it != lines.end() && !IsMainKeyword(*it); ++it) r.push_back(*it);
  return r;
}

// Row by row, so that a difference names its row.
void ExpectSameRows(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // Without this check the loop could read past the end of the wanted rows. A failed ASSERT leaves
  // only this helper, and the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "row " << i;
}

std::string ForbText(const Objekt& o) { return o.forbiddenPorts2().rangeString(); }

// Every field the built-in I/O sections carry, as one text.
std::string Fields(const ObjektZRK& o) {
  // The order is type, sub-types up and down, invert, down and up address, comment, ports,
  // calling; then the input filter, the pulse, the analog values, and last ifr and the OPC id. A
  // test below spells out a whole result as a literal, so a change of order or separator must be
  // made there too.
  const FilterDIClass& d = o.fDI();
  std::string s = o.ioTypeS() + "|" + std::to_string(o.objectSubTypeUp()) + "|" +
                  std::to_string(o.objectSubTypeDown) + "|" + std::to_string(o.invertResult) + "|" +
                  std::to_string(o.objectAddrDown()) + "|" + std::to_string(o.AddrUpHolder().objectAddrUp()) + "|" +
                  o.Comment() + "|" + ForbText(o) + "|" + std::to_string(o.callingforbidden) + "|";
  s += std::to_string(d.tolerantPhase) + "," + std::to_string(d.intolerantPhase) + "," +
       std::to_string(d.filterBasePeriod) + "," + std::to_string(d.bounceCnt) + "," + std::to_string(d.lockDownMult) +
       "," + std::to_string(d.counterImpulseCount) + "|" + std::to_string(o.fDO().pulseLength) + "," +
       std::to_string(o.fDO().pulseCount) + "|";
  s += std::to_string(o.MidDeadBand) + "," + std::to_string(o.HighDeadBand) + "," + std::to_string(o.LowMax) + "," +
       std::to_string(o.LowMin) + "," + std::to_string(o.HiMax) + "," + std::to_string(o.HiMin) + "," +
       std::to_string(o.critMin) + "," + std::to_string(o.critMax) + "|" + std::to_string(o.fAI().averagePeriod) +
       "," + std::to_string(o.fAI().zeroZone) + "|" + std::to_string(o.ifr()) + "|" + std::to_string(o.IoOpcId());
  return s;
}

// Shared by all newer-layout comparisons. A street-light field that is not listed here could be
// lost on the way through a file without any test noticing.
std::string StreetLight(const Objekt& o) {
  return std::to_string(o.SlID) + "," + std::to_string(o.Feeder) + "," + std::to_string(o.Position) + "," +
         std::to_string(o.FType) + "," + o.BrowseName + "," + std::to_string(o.NodeID) + "," + o.OffState + "," +
         o.OnState + "," + std::to_string(o.Used) + "," + std::to_string(o.AlarmMin) + "," +
         std::to_string(o.AlarmMax) + "," + o.AlarmCheck + "," + std::to_string(o.FeedbackID) + "," + o.UnitStr +
         "," + std::to_string(o.PeriodicSave);
}

// Distinct values in every field of a digital input, output or analog object.
void FillDigital(ObjektZRK& o, int k, bool input) {
  // Most values are k plus an offset of their own, so a value that slips into a neighbouring
  // column or row shows up. For k = 61: invert 1, address 1061, ports "2,8" (3 + 61 % 7 = 8),
  // tolerant 62, intolerant 2061, base period 361, bounce 9, lock-out 2, counter 60061.
  o.invertResult = static_cast<std::uint8_t>(k % 2);
  if (input) o.SetobjectSubTypeUp(static_cast<std::uint8_t>((k / 2) % 2));
  o.SetobjectAddrUp(static_cast<std::uint32_t>(1000 + k));
  // Every fifth comment contains a comma, which the writer must carry through whatever delimiter
  // is in use.
  o.SetComment("c" + std::to_string(k) + (k % 5 == 0 ? ", with comma" : ""));
  o.forbiddenPorts2().SetrangeString(k % 3 == 0 ? "" : "2," + std::to_string(3 + k % 7));
  o.callingforbidden = static_cast<std::uint8_t>(k % 3);
  // Only what the row of an input or an output carries.
  if (input) {
    FilterDIClass& d = o.fDI();
    d.tolerantPhase = static_cast<std::uint8_t>(k % 250 + 1);
    d.intolerantPhase = static_cast<std::uint16_t>(2000 + k);
    d.filterBasePeriod = static_cast<std::uint16_t>(300 + k);
    d.bounceCnt = static_cast<std::uint8_t>(k % 9 + 2);
    d.lockDownMult = static_cast<std::uint8_t>(k % 4 + 1);
    // 60000 + k lies above 32767 and below 65536, so it comes back only if the cell is treated as
    // an unsigned 16-bit number.
    d.counterImpulseCount = static_cast<std::uint16_t>(60000 + k);
  } else {
    o.fDO().pulseLength = static_cast<std::uint16_t>(100 + k);
  }
}

void FillAnalog(ObjektZRK& o, int k, bool output) {
  o.SetobjectAddrUp(static_cast<std::uint32_t>(5000 + k));
  o.SetComment("a" + std::to_string(k));
  // Inputs have three range codes, 0 to 2, and outputs two, 0 and 1. A code outside these has no
  // name in the file and would not survive the round trip.
  o.objectSubTypeDown = static_cast<std::uint8_t>(output ? k % 2 : k % 3);
  // The document keeps this dead band in hundredths and the file shows units: k = 84 gives 738,
  // written as 7.38. The upper dead band and the two critical limits are kept in halves, so 87 is
  // written as 43.5.
  o.MidDeadBand = static_cast<std::uint16_t>(150 + 7 * k);
  o.HighDeadBand = static_cast<std::uint8_t>(3 + k);
  o.LowMax = 27648.5f + static_cast<float>(k);
  o.LowMin = -0.25f * static_cast<float>(k);
  o.HiMax = 123456.789f;
  o.HiMin = -3.5f;
  o.critMin = static_cast<std::uint8_t>(k);
  o.critMax = static_cast<std::uint8_t>(2 * k + 1);
  o.callingforbidden = static_cast<std::uint8_t>(k % 2);
  o.forbiddenPorts2().SetrangeString("1," + std::to_string(4 + k % 6));
  if (!output) {
    o.fAI().averagePeriod = static_cast<std::uint16_t>(40 + k);
    o.fAI().zeroZone = static_cast<std::uint8_t>(k + 2);
  }
}

void FillZRK(TGWSetupData& doc) {
  // One counter runs through all objects, so no two share a value. Modules 0 to 3 get 1 to 80, the
  // three digital objects 81 to 83 and the eight analog ones 84 to 91. The expected rows further
  // down depend on this numbering.
  int k = 1;
  for (int m = 0; m < 4; ++m)
    for (int j = 0; j < 20; ++j) FillDigital(*doc.GetDIDOobj(m, j), k++, j < 16);
  // Indices 0 and 1 are digital inputs and 2 is a digital output; 3 to 8 are analog inputs, 9 and
  // 10 analog outputs.
  for (int j = 0; j < 3; ++j) FillDigital(*doc.GetZRKDIDOAIobj(j), k++, j < 2);
  for (int j = 3; j < 11; ++j) FillAnalog(*doc.GetZRKDIDOAIobj(j), k++, j >= 9);
}

// What the filter sections carry of one built-in object: the filter buttons and the
// modules have no analog part, the outputs no input filter.
std::vector<std::string> ZRKFields(const TGWSetupData& doc, bool buttons) {
  // Module 3 holds the filter buttons. Only its 16 inputs are in a file, so its last four objects
  // are left out here although FillZRK gives them values.
  std::vector<std::string> r;
  for (int m = 0; m < 4; ++m) {
    if (m == 3 && !buttons) continue;
    for (int j = 0; j < (m == 3 ? 16 : 20); ++j) r.push_back(Fields(*doc.GetDIDOobj(m, j)));
  }
  for (int j = 0; j < 11; ++j) r.push_back(Fields(*doc.GetZRKDIDOAIobj(j)));
  return r;
}

// ---------------------------------------------------------------------------------------
// ZRK: written and read back

struct TZRKCase {
  const char* code;
  std::int32_t version;
};

class ZRKRoundTrip : public ::testing::TestWithParam<TZRKCase> {};

TEST_P(ZRKRoundTrip, EveryFilterAndPanelValueComesBack) {
  const TZRKCase c = GetParam();
  CSVFixture x(c.code);
  FillZRK(*x.doc);
  x.doc->LEDPanelIndicatorStates = {true, false, true, false, false, false, false, false};
  // An input whose up address uses all 32 bits.
  x.doc->GetDIDOobj(1, 5)->SetobjectAddrUp(4294967295U);
  const TStrings lines = Save(x, c.version);
  // Nothing may be reported on saving, not even a warning. The port lists of the fill functions
  // have at most two ports, each below 32, so they also fit the binary form of version 34.
  EXPECT_TRUE(x.m.lines.empty()) << x.m.lines.front();

  CSVFixture y(c.code);
  ASSERT_TRUE(y.f.loadCSVConf(lines));
  EXPECT_TRUE(y.m.Of(csvnError).empty()) << y.m.Of(csvnError).front();
  // The filter buttons come from version 13 on.
  const bool buttons = c.version >= 13;
  ExpectSameRows(ZRKFields(*y.doc, buttons), ZRKFields(*x.doc, buttons));
  if (!buttons) {
    // Untouched by the file: still the defaults.
    CSVFixture z(c.code);
    // The module is compared with a fresh document, because x holds filled-in values which a file
    // below version 13 has no place for.
    for (int j = 0; j < 16; ++j) EXPECT_EQ(Fields(*y.doc->GetDIDOobj(3, j)), Fields(*z.doc->GetDIDOobj(3, j)));
  }
  // Below version 13 the button panel is always there, and the filter count follows it.
  const std::array<bool, 8> panel = buttons ? std::array<bool, 8>{true, false, true, false, false, true, false, true}
                                            : std::array<bool, 8>{true, false, true, true, false, true, false, false};
  // The first four entries come from the file and the last four are their opposites: true, false,
  // true, false is followed by false, true, false, true. The last four were saved as false, so the
  // reader must have worked them out.
  EXPECT_EQ(y.doc->LEDPanelIndicatorStates, panel);
  CSVFixture z(c.code);
  EXPECT_EQ(y.doc->GeneralConf->DiDoDevicefilterCount, buttons ? z.doc->GeneralConf->DiDoDevicefilterCount : 3);
}

// The versions stand on both sides of each change in the layout: 35 and 34 for the form of the
// forbidden ports, 13 and 12 for the filter buttons and the panel column.
INSTANTIATE_TEST_SUITE_P(Versions, ZRKRoundTrip,
                         ::testing::Values(TZRKCase{"ZRK-A", 74}, TZRKCase{"ZRK-A", 35}, TZRKCase{"ZRK-A", 34},
                                           TZRKCase{"ZRK-A", 14}, TZRKCase{"ZRK-A", 13}, TZRKCase{"ZRK-A", 12},
                                           TZRKCase{"QB5", 74}, TZRKCase{"QB5", 34}));

TEST(ZRKSections, ColumnsAndRowsOfEachVersion) {
  CSVFixture x("ZRK-A");
  FillZRK(*x.doc);
  const TStrings v74 = Save(x);
  const TStrings filter = Section(v74, "#ZRK Filter Configuration");
  // Keyword; buttons: marker, captions, 16; three modules of 2 + 16 and 2 + 4; digital
  // 2 + 3; analog 2 + 8.
  ASSERT_EQ(filter.size(), 1U + 18 + 3 * (18 + 6) + 5 + 10);
  // The fixed indices below follow from the sizes: the buttons take 1 to 18, each module 24 lines
  // from 19 on, the digital block starts at 19 + 72 = 91 and the analog block at 96. A line added
  // to any block moves all indices after it.
  EXPECT_EQ(filter[1], "#DI Filter Buttons");
  EXPECT_EQ(filter[2],
            "#ObjTyp;ObjSubType;Invert;DI no.;ObjAddrUp;Comment;ForbbPorts;callingForbidden;tolPhase;inTolPhase;"
            "filBasePer;bounceCnt;lockDownMult;cntImpCnt");
  // The first button is module 3, input 0, so k = 61. The marker "+" joins the ports, because the
  // cell must not contain the list's own comma form.
  EXPECT_EQ(filter[3], "'DI;'Single;'1;'1;'1061;'c61;'2+8;'1;'62;'2061;'361;'9;'2;'60061");
  EXPECT_EQ(filter[19], "#DI Filters");
  EXPECT_EQ(filter[37], "#DO Filters");
  EXPECT_EQ(filter[38], "#ObjSubTyp;Invert;DO no.;ObjAddrUp;Comment;ForbbPorts;callingForbidden;pulseLen");
  // Comparison starts after the sub-type, which the fill leaves at its default. The first output
  // of module 0 has k = 17: invert 1, number 1, address 1017, ports "2,6" written as 2+6, calling
  // 2 and pulse 117.
  EXPECT_EQ(filter[39].substr(filter[39].find(";'1;'1;")), ";'1;'1;'1017;'c17;'2+6;'2;'117");
  EXPECT_EQ(filter[91], "#ZRK Digital Filters");
  EXPECT_EQ(filter[92],
            "#ObjTyp;ObjSubTyp;Invert;DI/DO no.;ObjAddrUp;Comment;ForbbPorts;callingForbidden;tolPhase;inTolPhase;"
            "filBasePer;bounceCnt;lockDownMult;cntImpCnt;pulseLen");
  EXPECT_TRUE(filter[95].starts_with("'DO;")) << filter[95];
  // One set of columns serves inputs and outputs here. The output has no input filter, so its six
  // filter cells are 0 and only the pulse length, 100 + 83, is real.
  EXPECT_TRUE(filter[95].ends_with(";'0;'0;'0;'0;'0;'0;'183")) << filter[95];
  EXPECT_EQ(filter[96], "#ZRK Analog Filters");
  EXPECT_EQ(filter[97],
            "#ObjTyp;ObjSubTyp;measScale;AI/AO no.;ObjAddrUp;Comment;DB1;DB2;RawMax;RawMin;ScaleMax;ScaleMin;"
            "ForbbPorts;CritMin;CritMax;callingForbidden;avgPer;zeroZone");
  // k = 84 traced through the scaling: 738 / 100 = 7.38, 87 / 2 = 43.5, 84 / 2 = 42 and 169 / 2 =
  // 84.5. The raw maximum is 27648.5 + 84, and the scaled maximum shows the nearest value a float
  // can hold to 123456.789.
  EXPECT_EQ(filter[98], "'AI;'Normalized;'\u00b1 Range;'1;'5084;'a84;'7.38;'43.5;'27732.5;'-21;'123456.789062;'-3.5;"
                        "'1+4;'42;'84.5;'0;'124;'86");
  EXPECT_EQ(filter[104].substr(0, 16), "'AO;'Normalized;");
  // 15 separators make 16 cells against 18 captions: an output row stops before the averaging
  // period and the zero zone, which only inputs have.
  EXPECT_EQ(std::count(filter[104].begin(), filter[104].end(), ';'), 15);
  EXPECT_EQ(Section(v74, "#ZRK Additional Info"),
            (Cells{"#ZRK Additional Info", "#LEDPanel1Indicator;LEDPanel2Indicator;LEDPanel3Indicator;ButtonPanel",
                   "'0;'0;'0;'0"}));

  // Version 34: the forbidden ports in binary form; version 12: no escape prefix, no
  // filter buttons, no button-panel column.
  const TStrings v34 = Save(x, 34);
  const TStrings f34 = Section(v34, "#ZRK Filter Configuration");
  // Ports 2 and 8 packed in 5-bit groups.
  EXPECT_EQ(f34[3], "'DI;'Single;'1;'1;'1061;'c61;'72;'1;'62;'2061;'361;'9;'2;'60061");
  const TStrings v12 = Save(x, 12);
  const TStrings f12 = Section(v12, "#ZRK Filter Configuration");
  EXPECT_EQ(f12[1], "#DI Filters");
  // This is 18 lines shorter than version 74, which is exactly the button block of marker,
  // captions and 16 rows.
  EXPECT_EQ(f12.size(), 1U + 3 * (18 + 6) + 5 + 10);
  EXPECT_EQ(Section(v12, "#ZRK Additional Info"),
            (Cells{"#ZRK Additional Info", "#LEDPanel1Indicator;LEDPanel2Indicator;LEDPanel3Indicator", "0;0;0"}));
}

TEST(ZRKSections, OutputsLeaveTheSaveAsOutputs) {
  CSVFixture x("ZRK-A");
  // The types are made wrong on purpose. Saving is expected to put an output type back into the
  // document itself, not just into the text, so a save can change the objects it writes.
  for (int j : {2, 9, 10}) x.doc->GetZRKDIDOAIobj(j)->SetobjectType(otAI);
  const TStrings lines = Save(x);
  for (int j : {2, 9, 10}) EXPECT_GE(x.doc->GetZRKDIDOAIobj(j)->objectType(), 100) << j;
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(2)->objectType(), otDO);
  const TStrings analog = Section(lines, "#ZRK Filter Configuration");
  // The second line from the end is object 9, the first analog output. Its row starts with DO, so
  // the type put back for it is the digital output type.
  EXPECT_TRUE(analog[analog.size() - 2].starts_with("'DO;'")) << analog[analog.size() - 2];
}

// Which built-in I/O sections a product writes, at the current version and at 39.
struct TPresenceCase {
  // The four flags say which section keywords must be present. The filter flag covers two
  // sections, since "#ZRK Additional Info" always appears together with the filter section in
  // these cases.
  const char* code;
  std::int32_t version;
  bool zrk, qbm, qbm2, vuv;
};

class BuiltinIOPresence : public ::testing::TestWithParam<TPresenceCase> {};

TEST_P(BuiltinIOPresence, SectionsFollowTheProduct) {
  const TPresenceCase c = GetParam();
  CSVFixture x(c.code);
  const TStrings lines = Save(x, c.version);
  EXPECT_EQ(HasSection(lines, "#ZRK Filter Configuration"), c.zrk);
  EXPECT_EQ(HasSection(lines, "#ZRK Additional Info"), c.zrk);
  EXPECT_EQ(HasSection(lines, "#QBM IO"), c.qbm);
  EXPECT_EQ(HasSection(lines, "#QBM2 IO"), c.qbm2);
  EXPECT_EQ(HasSection(lines, "#VUV IO"), c.vuv);
}

// The rows mark the borders: "#QBM2 IO" is there at 41 and gone at 40, "#VUV IO" is there at 52
// and gone at 51, and at 39 a filter section also appears for products that have no such inputs.
INSTANTIATE_TEST_SUITE_P(
    Products, BuiltinIOPresence,
    ::testing::Values(TPresenceCase{"QB5", 74, true, false, false, false},
                      TPresenceCase{"ZRK-A", 74, true, false, false, false},
                      // ZRK-XA writes neither, whatever the version.
                      TPresenceCase{"ZRK-XA", 74, false, false, false, false},
                      TPresenceCase{"ZRK-XA", 39, false, false, false, false},
                      TPresenceCase{"VU6", 74, false, false, false, false},
                      // Below 40 the sections without content are written too.
                      TPresenceCase{"VU6", 39, true, false, false, false},
                      TPresenceCase{"QBM-C", 74, false, true, false, false},
                      TPresenceCase{"QBM-C", 41, false, true, false, false},
                      TPresenceCase{"QBM", 74, false, false, false, false},
                      TPresenceCase{"QBM", 39, true, true, false, false},
                      TPresenceCase{"QBM-C1-D", 74, false, false, true, false},
                      TPresenceCase{"QBM-C1-D", 41, false, false, true, false},
                      TPresenceCase{"QBM-C1-D", 40, false, false, false, false},
                      TPresenceCase{"QBM-C1-D", 39, true, true, false, false},
                      // The HLG never has the older layout's section.
                      TPresenceCase{"HLK-CL-S4-DD", 74, false, false, true, false},
                      TPresenceCase{"HLK-CL-S4-DD", 39, true, false, false, false},
                      TPresenceCase{"HLK-LA-R4-HH", 74, false, false, false, true},
                      TPresenceCase{"HLK-LA-R4-HH", 52, false, false, false, true},
                      TPresenceCase{"HLK-LA-R4-HH", 51, false, false, false, false}));

// ---------------------------------------------------------------------------------------
// ZRK: hand-made and damaged files

const char* kDIRow = "'DI;'DB;'1;'3;'77;'%s;'2+5;'1;'9;'10;'11;'12;'13;'14";

// The placeholder is replaced by a plain text search, not by a format call, so a comment
// containing a percent sign would go through unchanged. Every row made here has the same DI number
// 3.
std::string DIRow(const std::string& comment) {
  std::string s = kDIRow;
  s.replace(s.find("%s"), 2, comment);
  return s;
}

TEST(ZRKReading, FourthDIFiltersBlockAndTheRestOfTheSectionAreNotParsed) {
  CSVFixture x("ZRK-A");
  const TStrings lines{";,;74;ZRK-A",
                       "#ZRK Filter Configuration",
                       "#DI Filters",
                       "#ObjTyp;ObjSubType",
                       DIRow("m0"),
                       "#DO Filters",
                       "'DB;'1;'2;'88;'o0;'None;'0;'700",
                       "#DI Filters",
                       DIRow("m1"),
                       "#DI Filters",
                       DIRow("m2"),
                       "#DI Filters",
                       "#ObjTyp;ObjSubType",
                       DIRow("m3"),
                       DIRow("m3b"),
                       "#DO Filters",
                       "'DB;'1;'2;'88;'o1;'None;'0;'701",
                       "#ZRK Additional Info",
                       "#LEDPanel1Indicator;LEDPanel2Indicator;LEDPanel3Indicator;ButtonPanel",
                       "'1;'1;'0;'1"};
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  // Each "#DI Filters" line moves on to the next module, and rows fill a module in file order. All
  // these rows carry the number 3, yet each lands in the first input of its module.
  for (int m = 0; m < 3; ++m) EXPECT_EQ(x.doc->GetDIDOobj(m, 0)->Comment(), "m" + std::to_string(m));
  // The outputs of a module come after its 16 inputs, so index 16 is the first output. "#DO
  // Filters" stays in the module that the last "#DI Filters" opened.
  EXPECT_EQ(x.doc->GetDIDOobj(0, 16)->Comment(), "o0");
  EXPECT_EQ(x.doc->GetDIDOobj(0, 16)->fDO().pulseLength, 700);
  // The second "#DO Filters" came after the section ended: module 1 keeps its defaults.
  EXPECT_EQ(x.doc->GetDIDOobj(1, 16)->Comment(), "");
  EXPECT_EQ(x.doc->GetDIDOobj(1, 16)->fDO().pulseLength, 1500);
  const ObjektZRK& o = *x.doc->GetDIDOobj(2, 0);
  // The cells of DIRow in the order of Fields: the sub-type DB is the 1 after DI, the number 3 is
  // the down address, 77 the up address, and 9 to 14 are the filter. The rest are defaults, since
  // an input row does not carry them.
  EXPECT_EQ(Fields(o), "DI|1|0|1|3|77|m2|2,5|1|9,10,11,12,13,14|1500,1|0,4,0.000000,0.000000,0.000000,0.000000,0,0|0,0|0|0");
  // The panel section after them is read again.
  EXPECT_EQ(x.doc->LEDPanelIndicatorStates, (std::array<bool, 8>{true, true, false, true, false, false, true, false}));
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
  EXPECT_EQ(x.m.Of(csvnInfo), (Cells{"Section from row 12 not parsed (not needed)",
                                     "Section from row 15 not parsed (not needed)", "3 lines not parsed"}));
}

TEST(ZRKReading, FourthDigitalRowEndsTheSectionAndSeventeenthDIRowIsIgnored) {
  CSVFixture x("ZRK-A");
  TStrings lines{";.;74;ZRK-A", "#ZRK Filter Configuration", "#DI Filters"};
  // A module has 16 inputs, so "r16" is one row too many. It must be skipped without running over
  // into index 16, the first output.
  for (int j = 0; j < 17; ++j) lines.push_back(DIRow("r" + std::to_string(j)));
  lines.push_back("#ZRK Digital Filters");
  // DIRow has 14 cells and this block 15 columns. The missing pulse length brings no error,
  // because that cell is only asked for in the row of an output.
  lines.push_back(DIRow("d0"));
  lines.push_back(DIRow("d1"));
  lines.push_back("'DO;'DB;'1;'1;'44;'d2;'None;'0;'0;'0;'0;'0;'0;'0;'321");
  lines.push_back(DIRow("d3"));
  lines.push_back("#ZRK Analog Filters");
  lines.push_back("'AI;'Normalized;'4..20mA;'1;'5084;'a0;'1.5;'2;'3;'4;'5;'6;'None;'1;'2;'0;'7;'8");
  // Rows that are left unread are reported as information and not as errors, and the load still
  // succeeds.
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  EXPECT_EQ(x.doc->GetDIDOobj(0, 15)->Comment(), "r15");
  // The seventeenth row did not reach the module's outputs.
  EXPECT_EQ(x.doc->GetDIDOobj(0, 16)->Comment(), "");
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(1)->Comment(), "d1");
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(2)->Comment(), "d2");
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(2)->fDO().pulseLength, 321);
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(2)->objectAddrUp(), 44U);
  // The analog row after the fourth digital row is not read.
  EXPECT_EQ(x.doc->GetZRKDIDOAIobj(3)->Comment(), "");
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
  EXPECT_EQ(x.m.Of(csvnInfo), (Cells{"Section from row 25 not parsed (not needed)", "2 lines not parsed"}));
}

TEST(ZRKReading, MeasurementRangeNames) {
  struct TRange {
    // The code is preset to "before". A known name changes it to its own code, and for an unknown
    // name "after" equals "before". The same text can have different codes: "4..20mA" is 2 for an
    // input and 1 for an output, and "4..20ma" is unknown because case counts.
    const char* cell;
    bool output;
    std::uint8_t before, after;
  };
  for (const TRange& r : {TRange{"\u00b1 Range", false, 2, 0}, TRange{"+ Range", false, 0, 1},
                          TRange{"4..20mA", false, 0, 2}, TRange{"0..20mA", false, 1, 1},
                          TRange{"0..20mA", true, 1, 0}, TRange{"4..20mA", true, 0, 1},
                          TRange{"+ Range", true, 1, 1}, TRange{"4..20ma", false, 1, 1}}) {
    CSVFixture x("ZRK-A");
    TStrings lines{";.;74;ZRK-A", "#ZRK Filter Configuration", "#ZRK Analog Filters"};
    const std::string row = std::string(r.output ? "'AO" : "'AI") + ";'Normalized;'" + r.cell +
                            ";'1;'2;'x;'1.5;'2;'3;'4;'5;'6;'None;'1;'2;'0;'7;'8";
    // Analog rows are placed by their order, not by their type or number. Eight equal rows fill
    // all eight objects, so both object 3 and object 9 receive the cell under test.
    for (int j = 0; j < 8; ++j) lines.push_back(row);
    // Read without emptying the document first: an unknown name keeps the range it had.
    TCSVDispatch only{{csvs_ZRKFilter, TCSVLineReader{ReadCSVZRKFilterLine}}};
    ObjektZRK& o = *x.doc->GetZRKDIDOAIobj(r.output ? 9 : 3);
    o.objectSubTypeDown = r.before;
    // ReadLines is used in place of loadCSVConf because the latter empties the document first,
    // which would wipe the preset code.
    ASSERT_TRUE(x.f.ReadLines(lines, only));
    EXPECT_EQ(o.objectSubTypeDown, r.after) << r.cell << (r.output ? " output" : " input");
    // The type comes from the row's first cell.
    EXPECT_EQ(o.objectType(), r.output ? otAO : otAI);
  }
}

TEST(ZRKReading, EveryCellMessageAsSpelt) {
  CSVFixture x("ZRK-A");
  const std::string longComment(101, 'x');
  const TStrings lines{
      ";.;74;ZRK-A",
      "#ZRK Filter Configuration",
      "#DI Filters",
      // A byte, a word and a 32-bit address one past their ranges; a cut comment.
      "'DI;'SN;'0;'3;'4294967296;'" + longComment + ";'None;'256;'300;'65536;'1;'1;'1;'1",
      // Short row: every missing cell reported, nothing taken from elsewhere.
      "'CN;'SN;'2;'x",
      "#ZRK Analog Filters",
      "'AI;'Normalized;'+ Range;'1;'2;'c;'655.36;'128;'1e39;'4;'5;'6;'None;'128;'-1;'0;'7;'8",
      "#ZRK Additional Info",
      "'1"};
  // Refused cells do not make the load fail. A caller learns of them from the messages of kind
  // csvnError, here 23 in all.
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  const ObjektZRK& a = *x.doc->GetDIDOobj(0, 0);
  // A number out of range is neither clipped nor wrapped: 4294967296 does not become 4294967295,
  // and the field stays at its default. The same holds for 256 in a byte and 65536 in a word, both
  // of which leave the 5 they had.
  EXPECT_EQ(a.objectAddrUp(), 0U);
  EXPECT_EQ(a.Comment(), std::string(100, 'x'));
  EXPECT_EQ(a.callingforbidden, 0);
  EXPECT_EQ(a.fDI().tolerantPhase, 5);
  EXPECT_EQ(a.fDI().intolerantPhase, 5);
  const ObjektZRK& b = *x.doc->GetDIDOobj(0, 1);
  EXPECT_EQ(b.objectType(), otCN);
  // A 2 in the invert cell reads as not inverted, and no message is given for it.
  EXPECT_EQ(b.invertResult, 0);
  const ObjektZRK& ai = *x.doc->GetZRKDIDOAIobj(3);
  EXPECT_EQ(ai.MidDeadBand, 0);  // the document's default stays
  // The limits apply after scaling: 655.36 * 100 = 65536 is one too many for a word, and 128 * 2 =
  // 256 one too many for a byte. 1e39 is beyond the range of a float.
  EXPECT_EQ(ai.HighDeadBand, 4);
  EXPECT_EQ(ai.LowMax, 0.0f);
  EXPECT_EQ(ai.critMin, 0);
  const std::string l4 = "DI;SN;0;3;4294967296;" + longComment + ";None;256;300;65536;1;1;1;1";
  const std::string l5 = "CN;SN;2;x";
  const std::string l7 = "AI;Normalized;+ Range;1;2;c;655.36;128;1e39;4;5;6;None;128;-1;0;7;8";
  EXPECT_EQ(x.m.Of(csvnError),
            (Cells{
                "Number out of range on line 4 at position 10: " + l4,
                "Number out of range on line 4 at position 128: " + l4,
                "Number out of range on line 4 at position 132: " + l4,
                "Number out of range on line 4 at position 136: " + l4,
                "Illegal Number on line 5 at position 8: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing String on line 5 at position 9: " + l5,
                "Missing String on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Missing Number on line 5 at position 9: " + l5,
                "Number out of range on line 7 at position 28: " + l7,
                "Number out of range on line 7 at position 35: " + l7,
                "Number out of range on line 7 at position 39: " + l7,
                "Number out of range on line 7 at position 55: " + l7,
                "Number out of range on line 7 at position 59: " + l7,
                "Missing Boolean on line 9 at position 1: 1",
                "Missing Boolean on line 9 at position 1: 1",
                "Missing Boolean on line 9 at position 1: 1",
            }));
  // A long comment is cut with a warning: it does not refuse the file.
  EXPECT_EQ(x.m.Of(csvnWarning), Cells{"Comment cut to 100 characters on line 4 at position 21: " + l4});
}

TEST(ZRKWriting, RangeWithoutNameIsReported) {
  CSVFixture x("ZRK-A");
  // Inputs know the codes 0 to 2 and outputs 0 and 1, so 3 and 2 are each the first code without a
  // name. The messages count inputs and outputs separately from 1: object 4 is input 2, object 10
  // is output 2.
  x.doc->GetZRKDIDOAIobj(4)->objectSubTypeDown = 3;
  x.doc->GetZRKDIDOAIobj(10)->objectSubTypeDown = 2;
  const TStrings lines = Save(x);
  EXPECT_EQ(x.m.Of(csvnWarning), (Cells{"Measurement range 3 of analog input 2 has no name and is written empty",
                                        "Measurement range 2 of analog output 2 has no name and is written empty"}));
  const TStrings s = Section(lines, "#ZRK Filter Configuration");
  // The analog block ends with eight rows, so the seventh from the end is object 4. The empty cell
  // keeps its apostrophe and its separator, so the columns after it stay in place.
  EXPECT_TRUE(s[s.size() - 7].starts_with("'AI;'Normalized;';'2;")) << s[s.size() - 7];
  EXPECT_TRUE(s.back().starts_with("'AO;'Normalized;';'5;")) << s.back();
}

TEST(ZRKWriting, ForbiddenPortsTheBinaryFormCannotHoldAreReported) {
  CSVFixture x("ZRK-A");
  // The binary form gives each port five bits and has room for three ports. So 40 is too large and
  // dropped, the fourth port of "1,3,5,7" is cut off, and "3,31" just fits, as 31 is the largest
  // five-bit number.
  x.doc->GetDIDOobj(1, 4)->forbiddenPorts2().SetrangeString("2,40");
  x.doc->GetZRKDIDOAIobj(10)->forbiddenPorts2().SetrangeString("1,3,5,7");
  x.doc->GetDIDOobj(0, 0)->forbiddenPorts2().SetrangeString("3,31");
  const TStrings lines = Save(x, 34);
  EXPECT_EQ(x.m.Of(csvnWarning),
            (Cells{"Forbidden ports 2,40 of DI/DO module 2 input 5 cannot be written in file version 34: written as 2",
                   "Forbidden ports 1,3,5,7 of analog output 2 cannot be written in file version 34: written as 1,3,5"}));
  CSVFixture y("ZRK-A");
  // Reading the file back confirms that the warning told the truth about what was written.
  ASSERT_TRUE(y.f.loadCSVConf(lines));
  EXPECT_EQ(ForbText(*y.doc->GetDIDOobj(0, 0)), "3,31");
  EXPECT_EQ(ForbText(*y.doc->GetDIDOobj(1, 4)), "2");
  // From version 35 on the text form holds them all.
  x.m.lines.clear();
  Save(x, 35);
  EXPECT_EQ(x.m.Of(csvnWarning), Cells{});
}

// ---------------------------------------------------------------------------------------
// QBM, older layout

// Output sub-types that read back as written. Below 8 the pulse part reads "INH" and
// comes back as 8 more.
constexpr std::uint8_t kOutputSubTypes[] = {9, 10, 16, 27, 33, 40, 41, 11};

// Inputs use k from 1 and outputs from 40, so the two groups share no address. The comments are
// replaced by plain ones.
void FillQBMOld(TQBMioData& io) {
  for (int i = 0; i < io.countDI(); ++i) {
    ObjektZRK& o = *io.GetoDI(i);
    FillDigital(o, i + 1, true);
    o.SetComment("in " + std::to_string(i));
  }
  for (int i = 0; i < io.countDO(); ++i) {
    ObjektZRK& o = *io.GetoDO(i);
    FillDigital(o, 40 + i, false);
    o.SetComment("out " + std::to_string(i));
    o.objectSubTypeDown = kOutputSubTypes[i % 8];
    // A count other than 1 is set on purpose: this layout has no column for it, and the comparison
    // then shows that the reader puts 1 there.
    o.fDO().pulseCount = 9;
  }
}

// What "#QBM IO" carries of an input or an output.
std::string QBMOldFields(const ObjektZRK& o, bool input, bool calling) {
  // The calling flag is reduced to 0 or 1, since the file has only Yes and No for it: a 2 is
  // written as Yes and reads back as 1. It is compared only for the version that has the column.
  const FilterDIClass& d = o.fDI();
  std::string s = std::to_string(input ? o.objectSubTypeUp() : o.objectSubTypeDown) + "|" +
                  std::to_string(o.invertResult) + "|" + std::to_string(o.AddrUpHolder().objectAddrUp()) + "|" +
                  ForbText(o) + "|" +
                  o.Comment() + "|";
  if (input)
    s += std::to_string(d.tolerantPhase) + "," + std::to_string(d.intolerantPhase) + "," +
         std::to_string(d.filterBasePeriod) + "," + std::to_string(d.bounceCnt) + "," +
         std::to_string(d.lockDownMult) + (calling ? "|" + std::to_string(o.callingforbidden != 0) : "");
  else
    s += std::to_string(o.fDO().pulseLength) + "," + std::to_string(o.fDO().pulseCount);
  return s;
}

std::vector<std::string> QBMOldAll(const TQBMioData& io, bool calling, bool readBack) {
  std::vector<std::string> r;
  for (int i = 0; i < io.countDI(); ++i) r.push_back(QBMOldFields(*io.GetoDI(i), true, calling));
  // For the object that was written, the pulse count at the end of the text is replaced by 1,
  // which is what the reader leaves. The cut at the last comma works only while the count is the
  // last item in QBMOldFields.
  for (int i = 0; i < io.countDO(); ++i) {
    std::string s = QBMOldFields(*io.GetoDO(i), false, false);
    // The reader sets every output's pulse count to 1.
    if (!readBack) s = s.substr(0, s.rfind(',')) + ",1";
    r.push_back(s);
  }
  return r;
}

class QBMOldRoundTrip : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(QBMOldRoundTrip, InputsAndOutputsComeBack) {
  const std::int32_t version = GetParam();
  CSVFixture x("QBM-C");
  FillQBMOld(*x.doc->qbmio0);
  const TStrings lines = Save(x, version);
  const TStrings s = Section(lines, "#QBM IO");
  // Keyword, then marker, captions and eight inputs, then marker, captions and three outputs.
  ASSERT_EQ(s.size(), 1U + 2 + 8 + 2 + 3);
  EXPECT_EQ(s[1], "#DI");
  EXPECT_EQ(s[2], version == 26 ? "#Nr;SubType;Invert;Obj.addr^;Forb.ports;Forb.calling;Tolerant [ms];Intolerant [ms];"
                                  "Base Time [ms];Times;Lock.out.mult;Comment"
                                : "#Nr;SubType;Invert;Obj.addr^;Forb.ports;Tolerant [ms];Intolerant [ms];"
                                  "Base Time [ms];Times;Lock.out.mult;Comment");
  // Files below version 15 have no apostrophe in front of their cells.
  const std::string p = version < 15 ? "" : "'";
  // Input 0 has k = 1: ports 2 and 3 + 1 = 4, bounce 1 + 2 = 3 and lock-out 1 + 1 = 2. Version 26
  // has one cell more, the calling flag after the ports.
  EXPECT_EQ(s[3], version == 26 ? "'1;'Single;'Yes;'1001;'2+4;'Yes;'2;'2001;'301;'3;'2;'in 0"
                                : p + "1;" + p + "Single;" + p + "Yes;" + p + "1001;" + p + "2+4;" + p + "2;" + p +
                                      "2001;" + p + "301;" + p + "3;" + p + "2;" + p + "in 0");
  EXPECT_EQ(s[11], "#DO");
  EXPECT_EQ(s[12], "#Nr;SubType;Invert;Obj.addr^;Forb.ports;Persistent;Pulse Len [ms];Comment");
  // Output 0 has k = 40: an even number gives "No" for invert, the ports are 2 and 3 + 40 % 7 = 8,
  // and the pulse is 140. Sub-type 9 is written as "DB D.Ex INH".
  EXPECT_EQ(StringReplaceAll(s[13], "'", ""), "1;DB D.Ex INH;No;1040;2+8;No;140;out 0");

  CSVFixture y("QBM-C");
  ASSERT_TRUE(y.f.loadCSVConf(lines));
  EXPECT_EQ(y.m.Of(csvnError), Cells{});
  const bool calling = version == 26;
  ExpectSameRows(QBMOldAll(*y.doc->qbmio0, calling, true), QBMOldAll(*x.doc->qbmio0, calling, false));
}

// 27, 26 and 25 surround the one version with the calling column, and 14 covers cells without
// apostrophes.
INSTANTIATE_TEST_SUITE_P(Versions, QBMOldRoundTrip, ::testing::Values(74, 41, 27, 26, 25, 14));

TEST(QBMOldReading, InvertTextsModesAndExtraRows) {
  CSVFixture x("QBM-C");
  TStrings lines{";.;74;QBM-C", "#QBM IO", "#Nr;SubType"};
  // Rows before any marker are inputs.
  for (const char* inv : {"Yes", "1", "yes", "TRUE", "No"})
    lines.push_back(std::string("'0;'Double;'") + inv + ";'7;'None;'1;'2;'3;'4;'5;'x");
  lines.push_back("#DO");
  // There are five rows for three outputs. Their pulse lengths 200 to 204 tell which rows were
  // taken.
  for (int i = 0; i < 5; ++i) lines.push_back("'0;'DB D.Ex INH;'Yes;'8;'None;'Yes;'" + std::to_string(200 + i) + ";'o");
  lines.push_back("#DI");
  // A repeated "#DI" starts again at the first input, so this row overwrites the first one read.
  // The row numbers are all 0 and play no part in this layout.
  lines.push_back("'0;'Single;'1;'9;'None;'1;'2;'3;'4;'5;'again");
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  const TQBMioData& io = *x.doc->qbmio0;
  std::string inv;
  for (int i = 0; i < 5; ++i) inv += std::to_string(io.GetoDI(i)->invertResult);
  // Only "Yes" and "1" mean inverted. "yes" and "TRUE" count as no, so the spelling matters.
  EXPECT_EQ(inv, "11000");
  EXPECT_EQ(io.GetoDI(0)->Comment(), "again");
  EXPECT_EQ(io.GetoDI(1)->objectSubTypeUp(), 1);
  // Three outputs; the two further rows are ignored without a message.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(io.GetoDO(i)->fDO().pulseLength, 200 + i);
    EXPECT_EQ(io.GetoDO(i)->fDO().pulseCount, 1);
  }
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
  EXPECT_EQ(x.m.Of(csvnInfo), Cells{});
}

// ---------------------------------------------------------------------------------------
// QBM, newer layouts

void FillXio(TXioData& io, int base) {
  // The base shifts all values, so inputs and outputs stay apart: outputs start 60 further on. The
  // OPC ids have ranges of their own, from 700 and from 800.
  for (int i = 0; i < io.countDI(); ++i) {
    ObjektZRK& o = *io.GetoDI(i);
    FillDigital(o, base + i, true);
    // An object without up address keeps none.
    if (i % 7 == 3) {
      o.Setifr(1);
      o.SetobjectAddrUp(0);
    }
    o.SetIoOpcId(700 + i);
  }
  for (int i = 0; i < io.countDO(); ++i) {
    ObjektZRK& o = *io.GetoDO(i);
    FillDigital(o, base + 60 + i, false);
    o.objectSubTypeDown = kOutputSubTypes[i % 8];
    // In contrast to the older layout, the newer ones have a column for the pulse count, so each
    // output gets a different one.
    o.fDO().pulseCount = static_cast<std::uint16_t>(3 + i);
    o.SetIoOpcId(800 + i);
  }
}

void FillStreetLight(TXioData& io) {
  // Item 0 is the status object, which these sections do not write, so the filling starts at 1.
  for (int i = 1; i < io.obj().Count(); ++i) {
    Objekt& o = *io.obj().Items(i);
    o.SlID = 10 + i;
    o.Feeder = i % 4;
    o.Position = 100 + i;
    o.FType = static_cast<std::uint8_t>(i % 3);
    o.BrowseName = "lamp" + std::to_string(i);
    o.NodeID = 3000 + i;
    o.OffState = "dark";
    o.OnState = "lit";
    o.Used = i % 2 == 0;
    // A negative limit checks that the sign survives the file.
    o.AlarmMin = -i;
    o.AlarmMax = i * 10;
    o.AlarmCheck = "chk";
    o.FeedbackID = 55 + i;
    o.UnitStr = "V";
    o.PeriodicSave = i % 3 == 0;
  }
}

// What the newer sections carry of an input or an output: the input filter of an input,
// the pulse of an output, the OPC id and the street-light group when told. The down
// address is the layout's; the up address is the one in use (the second half of a double
// input has none, and the object section, read into the pseudo device, says so too).
std::vector<std::string> XioFields(const TXioData& io, bool opc, bool group) {
  std::vector<std::string> r;
  // One function serves both kinds, because they differ only in the part for the filter or the
  // pulse. The two flags add the columns that exist only in some versions or with a certain port,
  // so a test can leave out what its file cannot carry.
  auto one = [&](const ObjektZRK& o, bool input) {
    const FilterDIClass& d = o.fDI();
    std::string s = o.ioTypeS() + "|" + std::to_string(o.objectSubTypeUp()) + "|" +
                    std::to_string(o.objectSubTypeDown) + "|" + std::to_string(o.invertResult) + "|" +
                    std::to_string(o.objectAddrDown()) + "|" + std::to_string(o.objectAddrUp()) + "|" +
                    o.Comment() + "|" + ForbText(o) + "|" + std::to_string(o.ifr()) + "|";
    if (input)
      s += std::to_string(d.tolerantPhase) + "," + std::to_string(d.intolerantPhase) + "," +
           std::to_string(d.filterBasePeriod) + "," + std::to_string(d.bounceCnt) + "," +
           std::to_string(d.lockDownMult);
    else
      s += std::to_string(o.fDO().pulseLength) + "," + std::to_string(o.fDO().pulseCount);
    if (opc) s += "|" + std::to_string(o.IoOpcId());
    if (group) s += "|" + StreetLight(o);
    r.push_back(s);
  };
  for (int i = 0; i < io.countDI(); ++i) one(*io.GetoDI(i), true);
  for (int i = 0; i < io.countDO(); ++i) one(*io.GetoDO(i), false);
  return r;
}

struct TQBM2Case {
  const char* code;
  std::int32_t version;
  bool opc;
};

class QBM2RoundTrip : public ::testing::TestWithParam<TQBM2Case> {};

TEST_P(QBM2RoundTrip, InputsAndOutputsComeBack) {
  const TQBM2Case c = GetParam();
  CSVFixture x(c.code);
  FillXio(*x.doc->qbmio0, 1);
  FillStreetLight(*x.doc->qbmio0);
  // The port must exist before the save: with a port of protocol 34 the writer adds the OPC id and
  // the street-light columns to each row.
  if (c.opc) x.doc->AddPortsPS(nullptr, -1, 1)->Protocol = 34;
  const TStrings lines = Save(x, c.version);
  const TStrings s = Section(lines, "#QBM2 IO");
  // Keyword and captions, then one row for each object but the status object.
  ASSERT_EQ(s.size(), 2U + static_cast<std::size_t>(x.doc->qbmio0->obj().Count() - 1));
  std::string caption =
      "#Nr;ObjTyp;SubTypUp;SubTypDn;Invert;Obj.addr^;Forb.ports;Tolerant [ms];Intolerant [ms];Base Time [ms];Times;"
      "Lock.out.mult;Pulse Len [ms];Pulse Count;Comment";
  // Version 49 brought the IFR column, and 48 is tested as the last version without it.
  if (c.version >= 49) caption += ";IFR";
  if (c.opc)
    caption += ";OPCLinkID;Nr;Feeder;Pos;BType;FType;BrowseName;NodeID;Name;Off;On;Used;AlarmMin;AlarmMax;"
               "AlarmCheck;FeedbackID;Unit;PeriodicSave";
  EXPECT_EQ(s[1], caption);

  // What a file of that version cannot hold reads back as 0.
  if (c.version < 49)
    for (int i = 1; i < x.doc->qbmio0->obj().Count(); ++i) x.doc->qbmio0->obj().Items(i)->Setifr(0);

  CSVFixture y(c.code);
  // The port with protocol 34 comes back with the port section and tells the reader of
  // OPC for electric.
  ASSERT_TRUE(y.f.loadCSVConf(lines));
  EXPECT_EQ(y.m.Of(csvnError), Cells{});
  // Which halves of double inputs are off follows from the inputs, as the program works
  // it out before it shows or saves them.
  x.doc->updateIOObjectsEnabled();
  // Both documents need this step. If only one were updated, the second halves of double inputs
  // would differ in their up address although the file was read correctly.
  y.doc->updateIOObjectsEnabled();
  ExpectSameRows(XioFields(*y.doc->qbmio0, c.opc, c.opc), XioFields(*x.doc->qbmio0, c.opc, c.opc));
  // The layout's down addresses stay.
  CSVFixture z(c.code);
  // The rows have no column for the down address, so the outputs must still match a fresh document
  // of the same product.
  for (int i = 0; i < z.doc->qbmio0->countDO(); ++i)
    EXPECT_EQ(y.doc->qbmio0->GetoDO(i)->objectAddrDown(), z.doc->qbmio0->GetoDO(i)->objectAddrDown());
}

INSTANTIATE_TEST_SUITE_P(Layouts, QBM2RoundTrip,
                         ::testing::Values(TQBM2Case{"QBM-C1-D", 74, false}, TQBM2Case{"QBM-C1-E", 74, false},
                                           TQBM2Case{"QBM-C1-E", 74, true}, TQBM2Case{"HLK-CL-S4-DD", 74, true},
                                           TQBM2Case{"QBM-C1-D", 49, false}, TQBM2Case{"QBM-C1-D", 48, false},
                                           TQBM2Case{"QBM-C1-B", 74, false}));

// A row's number names its point, as the writer numbers them: the status object is 0, the
// inputs follow, then the outputs (the first output of QBM-C1-D's 8 inputs is 9).
TEST(QBM2Reading, OtherTypesAreDroppedAndRowsGoToTheirNumber) {
  CSVFixture x("QBM-C1-D");
  // The row numbers in the file below rely on this: with eight inputs, 9 is the first output.
  ASSERT_EQ(x.doc->qbmio0->countDI(), 8);
  const TStrings lines{";.;74;QBM-C1-D",
                       "#QBM2 IO",
                       "'1;'DI;'SN;'Normal;'0;'11;'None;'1;'2;'3;'4;'5;'0;'0;'first;'0",
                       "'2;'AI;'NR;'0;'0;'12;'None;'1;'2;'3;'4;'5;'0;'0;'analog;'0",
                       "'9;' do ;'0;'0;'1;'13;'None;'0;'0;'0;'0;'0;'250;'4;'out;'1",
                       "'2;'di;'DB;'Normal;'1;'14;'1+2;'6;'7;'8;'9;'10;'0;'0;'second;'0",
                       "'5;'CN;'0;'0;'0;'15;'None;'0;'0;'0;'0;'0;'0;'0;'count;'0"};
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  const TQBMioData& io = *x.doc->qbmio0;
  // The AI row with number 2 is dropped, and the later "di" row with the same number fills that
  // input. Type names are taken in any case and with blanks around them, as " do " shows.
  EXPECT_EQ(io.GetoDI(0)->Comment(), "first");
  EXPECT_EQ(io.GetoDI(1)->Comment(), "second");
  EXPECT_EQ(io.GetoDI(1)->objectSubTypeUp(), 1);
  EXPECT_EQ(io.GetoDI(1)->fDI().lockDownMult, 10);
  EXPECT_EQ(io.GetoDI(2)->Comment(), "");
  EXPECT_EQ(io.GetoDO(0)->Comment(), "out");
  // The flag and the address are separate cells, so the flag is taken from the file even though
  // the row also gives the address 13.
  EXPECT_EQ(io.GetoDO(0)->ifr(), 1);
  EXPECT_EQ(io.GetoDO(0)->fDO().pulseCount, 4);
  EXPECT_EQ(io.GetoDO(0)->objectType(), otDO);
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
}

// A row left out moves no other; a number beyond the layout or of the other kind is
// reported with its line, and a row with no number takes the next point of its kind.
TEST(QBM2Reading, NumbersOutsideTheLayoutAreReported) {
  CSVFixture x("QBM-C1-D");
  const TStrings lines{";.;74;QBM-C1-D",
                       "#QBM2 IO",
                       "'3;'DI;'SN;'Normal;'0;'11;'None;'1;'2;'3;'4;'5;'0;'0;'third;'0",
                       "';'DI;'SN;'Normal;'0;'11;'None;'1;'2;'3;'4;'5;'0;'0;'fourth;'0",
                       "'9;'DI;'SN;'Normal;'0;'11;'None;'1;'2;'3;'4;'5;'0;'0;'input on an output;'0",
                       "'2;'DO;'0;'0;'1;'13;'None;'0;'0;'0;'0;'0;'250;'4;'output on an input;'1",
                       "'99;'DI;'SN;'Normal;'0;'11;'None;'1;'2;'3;'4;'5;'0;'0;'far;'0"};
  x.f.loadCSVConf(lines);
  const TQBMioData& io = *x.doc->qbmio0;
  EXPECT_EQ(io.GetoDI(0)->Comment(), "");
  EXPECT_EQ(io.GetoDI(2)->Comment(), "third");
  // The row without a number follows number 3, so it takes input 4, which is index 3.
  EXPECT_EQ(io.GetoDI(3)->Comment(), "fourth");
  // The row "9;DI" names an output's place. It is refused as a whole, so neither its comment nor
  // its type reaches that output.
  EXPECT_EQ(io.GetoDO(0)->Comment(), "");
  const auto errors = x.m.Of(csvnError);
  // Each bad row gives one error, at position 0 because the number is the first cell. The rows
  // before them keep their effect.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_TRUE(errors[0].starts_with("No built-in input has the number 9 on line 5 at position 0")) << errors[0];
  EXPECT_TRUE(errors[1].starts_with("No built-in output has the number 2 on line 6 at position 0")) << errors[1];
  EXPECT_TRUE(errors[2].starts_with("No built-in input has the number 99 on line 7 at position 0")) << errors[2];
}

TEST(QBM2Reading, AnOutputThatHadNoUpAddressTakesTheFilesAddress) {
  CSVFixture x("QBM-C1-D");
  const TStrings lines{";.;74;QBM-C1-D", "#QBM2 IO", "'9;'DO;'0;'DB S.Ex S-P.D;'1;'13;'None;'0;'0;'0;'0;'0;'250;'1;'out;'0"};
  TCSVDispatch only{{csvs_QBM2IO, TCSVLineReader{ReadCSVQBM2IOLine}}};
  // Read without emptying the document: the output still has its flag for no address.
  x.doc->qbmio0->GetoDO(0)->Setifr(1);
  ASSERT_TRUE(x.f.ReadLines(lines, only));
  // The 0 in the last cell must clear the flag, so that the address 13 of the same row is in use
  // afterwards.
  EXPECT_EQ(x.doc->qbmio0->GetoDO(0)->ifr(), 0);
  EXPECT_EQ(x.doc->qbmio0->GetoDO(0)->objectAddrUp(), 13U);
}

// ---------------------------------------------------------------------------------------
// Street-light controller

class VUVRoundTrip : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(VUVRoundTrip, InputsAndOutputsComeBackByVersion) {
  const std::int32_t version = GetParam();
  CSVFixture x("HLK-LA-R4-HH");
  FillXio(*x.doc->slcio0, 3);
  FillStreetLight(*x.doc->slcio0);
  const TStrings lines = Save(x, version);
  const TStrings s = Section(lines, "#VUV IO");
  // As in the QBM section, the status object has no row.
  ASSERT_EQ(s.size(), 2U + static_cast<std::size_t>(x.doc->slcio0->obj().Count() - 1));
  std::string caption = "#Nr";
  // Here the OPC id is the second column, where the QBM section puts it after IFR. It depends on
  // the version alone and needs no port of protocol 34.
  if (version >= 54) caption += ";OPCLinkID";
  caption += ";ObjTyp;SubTypUp;SubTypDn;Invert;Obj.addr^;Forb.ports;Tolerant [ms];Intolerant [ms];Base Time [ms];"
             "Times;Lock.out.mult;Pulse Len [ms];Pulse Count;Comment;IFR";
  if (version >= 55) caption += ";Nr;Feeder;Pos;BType;FType;BrowseName;NodeID";
  // The Name column came one version before the other street-light columns and stands in the
  // middle of them, so in version 54 it follows IFR directly.
  if (version >= 54) caption += ";Name";
  if (version >= 55) caption += ";Off;On;Used;AlarmMin;AlarmMax;AlarmCheck;FeedbackID;Unit;PeriodicSave";
  EXPECT_EQ(s[1], caption);
  // Cells and captions agree in number.
  for (std::size_t i = 2; i < s.size(); ++i)
    EXPECT_EQ(std::count(s[i].begin(), s[i].end(), ';'), std::count(caption.begin(), caption.end(), ';')) << i;

  // What a file of that version cannot hold keeps its default.
  CSVFixture z("HLK-LA-R4-HH");
  // The written document is set back to what the file could hold, after the save and before the
  // comparison. Doing it before the save would hide a writer that puts values into columns of the
  // wrong version.
  for (int i = 1; i < x.doc->slcio0->obj().Count(); ++i) {
    Objekt& o = *x.doc->slcio0->obj().Items(i);
    const Objekt& d = *z.doc->slcio0->obj().Items(i);
    if (version < 54) o.SetIoOpcId(0);
    if (version < 55) {
      o.SlID = d.SlID, o.Feeder = d.Feeder, o.Position = d.Position, o.FType = d.FType;
      o.BrowseName = d.BrowseName, o.NodeID = d.NodeID, o.OffState = d.OffState, o.OnState = d.OnState;
      o.Used = d.Used, o.AlarmMin = d.AlarmMin, o.AlarmMax = d.AlarmMax, o.AlarmCheck = d.AlarmCheck;
      o.FeedbackID = d.FeedbackID, o.UnitStr = d.UnitStr, o.PeriodicSave = d.PeriodicSave;
    }
  }

  CSVFixture y("HLK-LA-R4-HH");
  ASSERT_TRUE(y.f.loadCSVConf(lines));
  EXPECT_EQ(y.m.Of(csvnError), Cells{});
  x.doc->updateIOObjectsEnabled();
  y.doc->updateIOObjectsEnabled();
  ExpectSameRows(XioFields(*y.doc->slcio0, true, true), XioFields(*x.doc->slcio0, true, true));
}

// 55, 54 and 53 stand around the two steps in which columns were added, and 52 is the lowest
// version with this section.
INSTANTIATE_TEST_SUITE_P(Versions, VUVRoundTrip, ::testing::Values(74, 55, 54, 53, 52));

// ---------------------------------------------------------------------------------------
// The QBM I/O text part of the BIN image

struct TBinCase {
  const char* code;
  char delimiter;
};

class QBMIOText : public ::testing::TestWithParam<TBinCase> {};

TEST_P(QBMIOText, WrittenWithItsDelimiterWithoutApostrophesAndReadBack) {
  const TBinCase c = GetParam();
  CSVFixture x(c.code);
  FillXio(*x.doc->qbmio0, 1);
  // The comment has an apostrophe, which this text cannot hold, and a comma, which in the runs
  // with a comma delimiter is the delimiter itself. Only the apostrophe may be lost.
  x.doc->qbmio0->GetoDI(0)->SetComment("it's, here");
  TStrings text;
  GetQBMIOSectionCSV(x.f, text, c.delimiter);
  ASSERT_FALSE(text.empty());
  // The writer works with other settings for apostrophe and delimiter for a while. Both must be
  // back afterwards, or the next normal save from the same object would use them.
  EXPECT_EQ(x.f.DateEscapeSt, "'");
  EXPECT_EQ(x.f.deLimiter(), ';');
  for (const std::string& l : text) EXPECT_EQ(l.find('\''), std::string::npos) << l;
  // The caption line is searched for, because the older layout has a "#DI" marker in front of it
  // and the newer one does not.
  const auto caption = std::find_if(text.begin(), text.end(), [](const std::string& l) {
    return l.find("Tolerant [ms]") != std::string::npos;
  });
  ASSERT_NE(caption, text.end());
  EXPECT_NE(caption->find(std::string(1, c.delimiter) + "Tolerant [ms]" + c.delimiter), std::string::npos) << *caption;
  EXPECT_EQ(x.m.Of(csvnWarning), (Cells{"Apostrophe removed from the value \"it's, here\": this file cannot hold it"}));

  CSVFixture y(c.code);
  // Blank lines and apostrophes the text may have gained elsewhere do not matter.
  TStrings back = text;
  // A line of nothing but delimiters has to be skipped, whichever delimiter is in force. The
  // foreign section added at the end must stop the reading, so that its row is not taken as an
  // input or output.
  back.insert(back.begin() + 1, ";;,,");
  back.push_back("#Object Configuration");
  back.push_back("'1;'2;'3");
  // The rows are read by the version the image's own header gave.
  y.f.SetconfFileVer(TCSVFormat::CurrentCSVVersion);
  readQBMIOSectionCSV(y.f, back, c.delimiter);
  // Not even an information message may come from the blank line or the foreign section.
  EXPECT_EQ(y.m.lines, Cells{});
  EXPECT_EQ(y.f.deLimiter(), ';');
  // The expected value is the comment as the warning announced it, without the apostrophe and with
  // the comma.
  x.doc->qbmio0->GetoDI(0)->SetComment("its, here");
  // The product decides the layout, and with it the fields that can be compared. No port of
  // protocol 34 is added here, so the OPC id and the street-light group are left out.
  const bool newer = x.doc->product()->IsNewQBMioType();
  if (newer) {
    EXPECT_EQ(XioFields(*y.doc->qbmio0, false, false), XioFields(*x.doc->qbmio0, false, false));
  } else {
    EXPECT_EQ(QBMOldAll(*y.doc->qbmio0, false, true), QBMOldAll(*x.doc->qbmio0, false, false));
  }
}

INSTANTIATE_TEST_SUITE_P(Products, QBMIOText,
                         ::testing::Values(TBinCase{"QBM-C", ','}, TBinCase{"QBM-C", ';'},
                                           TBinCase{"QBM-C1-E", ','}, TBinCase{"QBM-C1-E", '\t'}));

TEST(BuiltinIOSockets, SocketLinesAreIgnoredWithoutAMessage) {
  CSVFixture x("ZRK-XA");
  // The keyword is in lower case, the marker appears in two spellings and the rows differ in
  // length. None of this may cause an error or a note about unread lines.
  const TStrings lines{",.,74,ZRK-XA", "#zrk-xa sockets", "#socket", "'1,'2,'3", "#Socket", "'4", "'5,'6"};
  ASSERT_TRUE(x.f.loadCSVConf(lines));
  EXPECT_EQ(x.m.Of(csvnError), Cells{});
  EXPECT_EQ(x.m.Of(csvnInfo), Cells{});
}

}  // namespace
}  // namespace gw
