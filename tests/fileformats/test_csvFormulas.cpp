// The formula section of the CSV file: written and read back over the formula dialects
// and versions, and the cells the reader decides by the file.
#include <gtest/gtest.h>

#include "csv_objects_fixture.h"

namespace gw {
namespace {

using test::Cells;
using test::TObjRoundTrip;

// Flattens a formula into a map from field name to text, so two formulas can be compared with
// test::Diff and a single field picked out by name. It starts from the shared test::Fields map,
// drops some keys and adds the values read here.
std::map<std::string, std::string> FrmFields(ObjektFrm& f) {
  auto n = [](auto v) { return std::to_string(v); };
  auto m = test::Fields(f);
  // Keys erased here take no part in the comparisons below; erasing a key the map does not hold
  // does nothing.
  for (const char* k : {"down", "downStr", "giOff", "s61850", "wtime", "steppoint", "channelNr", "analogGroup",
                        "medEv", "errEv", "onEv", "offEv", "profile", "subDown", "fnCode", "infoCode", "index",
                        "ifr", "opcId"})
    m.erase(k);
  m["formula"] = f.Formula();
  m["opcLink"] = n(f.FrmOPCLinkID);
  m["dido"] = n(f.DIDO);
  m["alarmNr"] = n(f.alarmNr);
  m["doao"] = f.DOAOName();
  m["exec"] = n(f.byte_FormulaExecutionCount());
  m["delay"] = n(f.FormulaDelay.val);
  m["deny"] = f.FormulaDenyDOName();
  m["blink"] = n(f.byte_FormulaBlinkLED());
  m["first"] = n(f.enableFirstControl);
  return m;
}

// Gives the fields values to recognise after a load but leaves the formula text to the caller. The
// version test tells a read cell from a skipped one only where the value here differs from that of
// a new formula, so keep new values away from the defaults.
void FillFormula(ObjektFrm& f) {
  f.FrmOPCLinkID = 12;
  f.SetobjectType(otAI);
  f.SetobjectSubTypeUp(3);
  f.invertResult = 1;
  f.SetobjectAddrUp(9001);
  f.MidDeadBand = 125;
  f.HighDeadBand = 6;
  f.LowMax = 1.5f;
  f.HiMax = 150;
  f.forbiddenPorts2().Setplusform("1+7");
  f.DIDO = 2;
  f.alarmNr = 4;
  f.SetComment("sum of both");
  f.critMin = 3;
  f.critMax = 7;
  f.callingforbidden = 1;
  f.SetDOAOName("1200");
  f.Setbyte_FormulaExecutionCount(2);
  f.FormulaDelay.val = 120000;
  f.SetFormulaDenyDOName("1300");
  f.Setbyte_FormulaBlinkLED(1);
  f.enableFirstControl = 1;
  // The two log flags are opposite on purpose: for this AI formula the version test expects
  // noCsvLog to come back as 1 up to version 60 and as 0 from 61, while noMainLog is 1 either way.
  f.noCsvLog = false;
  f.noMainLog = true;
  f.noFlags = 3;
  f.FilterChange = false;
  f.SetAddrName("Total");
}

TEST(CSVFormulas, EveryDialectReadsBackAsWritten) {
  const char* texts[] = {"@1 + @2",     "@1/@2*@3",           "[C]@1 + @2", "[L]@1/@2*@3", "[L]@1 + @2",
                         "[N]@1/@2*@3", "sin @1 + 2",         "@1 > 2.5 ? 1 : 0", ""};
  for (const char* code : {"VU6", "QB5"}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(code) + " " + text);
      TObjRoundTrip rt(code);
      ObjektFrm* f = rt.AddFormula();
      FillFormula(*f);
      f->SetFormula(text);
      rt.RoundTrip();
      ASSERT_EQ(rt.b.doc->FormulaCount(), 1);
      // Taken after the round trip, because a save can rewrite the source formula's own text, as
      // the decimal-comma test below shows.
      auto want = FrmFields(*f);
      auto got = FrmFields(*rt.b.doc->GetFrmObjX(0));
      // For QB5 five fields are left out of the comparison. They go from both maps, since a key
      // left in one alone would be a difference.
      if (std::string_view(code) == "QB5")
        for (const char* k : {"noCsvLog", "noMainLog", "noFlags", "filterChange", "addrName"}) want.erase(k), got.erase(k);
      EXPECT_EQ(test::Diff(want, got), std::vector<std::string>{});
      EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
    }
  }
}

TEST(CSVFormulas, CellsReadBackByTheirVersion) {
  // Here from is the first file version that carries the field's cell: a file of version 70 gives
  // the default addrName, one of version 71 gives "Total". The formula starts at 0, so its text is
  // expected from each version tried.
  const struct {
    const char* field;
    std::int32_t from;
  } columns[] = {{"opcLink", 53}, {"doao", 2}, {"exec", 4}, {"delay", 4}, {"deny", 4}, {"blink", 4},
                 {"first", 25}, {"noFlags", 63}, {"filterChange", 64}, {"addrName", 71}, {"formula", 0}};
  TObjRoundTrip fresh("VU6");
  const auto defaults = FrmFields(*fresh.AddFormula());
  // The versions stand on both sides of the steps in the table, such as 24 and 25 for "first" or
  // 52 and 53 for "opcLink"; 60 and 61 are the step of the log flags.
  for (std::int32_t v : {1, 2, 3, 4, 24, 25, 52, 53, 60, 61, 62, 63, 64, 70, 71, 74}) {
    SCOPED_TRACE("version " + std::to_string(v));
    TObjRoundTrip rt("VU6");
    ObjektFrm* f = rt.AddFormula();
    FillFormula(*f);
    f->SetFormula("@1 + @2");
    rt.RoundTrip(v);
    const auto want = FrmFields(*f);
    const auto got = FrmFields(*rt.b.doc->GetFrmObjX(0));
    for (const auto& c : columns) {
      // A file without the output column clears the output.
      const std::string old = std::string_view(c.field) == "doao" ? "" : defaults.at(c.field);
      EXPECT_EQ(got.at(c.field), v >= c.from ? want.at(c.field) : old) << c.field;
    }
    // An AI formula of an old file logs nothing; from version 61 its cells decide.
    EXPECT_EQ(got.at("noCsvLog"), v <= 60 ? "1" : "0");
    EXPECT_EQ(got.at("noMainLog"), "1");
  }
}

TEST(CSVFormulas, ADecimalCommaIsSavedAsAPointAndStays) {
  TObjRoundTrip rt("VU6");
  ObjektFrm* f = rt.AddFormula();
  f->SetFormula("@1 * 2,5 + 0,25");
  rt.RoundTrip();
  // The source formula is checked as well: the save puts the points into the document it writes
  // from, not just into the line.
  EXPECT_EQ(f->Formula(), "@1 * 2.5 + 0.25");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->Formula(), "@1 * 2.5 + 0.25");
}

// Only a number's comma is its decimal comma: one elsewhere is part of what the text
// says, and a point there would say something else ("@1.5" names an address).
TEST(CSVFormulas, OnlyTheDecimalCommaOfANumberBecomesAPoint) {
  // The text in saved is expected in the source after the save and in the loaded formula. In "(@1
  // + @2) * 0,5" the comma stands between the digits of a number and changes; in "@1,5" it follows
  // an address, and in "@1 + ,5" no digit comes before it, so both stay.
  struct Case {
    const char* text;
    const char* saved;
  } cases[] = {{"'@1,5+2", "'@1,5+2"},
               {"@1,5+2", "@1,5+2"},
               {"(@1 + @2) * 0,5", "(@1 + @2) * 0.5"},
               {"1,5 + @2 + 2,25", "1.5 + @2 + 2.25"},
               {"@1 + ,5", "@1 + ,5"},
               {"@1,5", "@1,5"},
               // A text that does not read is saved as written: a point would make it another.
               {"1,5e2*@1", "1,5e2*@1"},
               {"2,5 * (1 + 2", "2,5 * (1 + 2"}};
  for (const Case& c : cases) {
    TObjRoundTrip rt("VU6");
    ObjektFrm* f = rt.AddFormula();
    f->SetFormula(c.text);
    rt.RoundTrip();
    EXPECT_EQ(f->Formula(), c.saved) << c.text;
    EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->Formula(), c.saved) << c.text;
  }
}

TEST(CSVFormulas, WithoutTheOutputCaptionNoOutputCellIsRead) {
  TObjRoundTrip rt("VU6");
  // Version 1 lies below 2, the first version with an output column, and the 18 captions end at
  // callingForbidden. The nineteenth cell, "surplus", must therefore neither become the output
  // name nor be reported.
  rt.lines = {";.;1;VU6;Date:31/12/24 14:05:07", "#Formula Object Configuration",
              "#ObjTyp;ObjSubTypUp;Invert;ObjAddrUp;DB1;DB2;RawMax;RawMin;ScaleMax;ScaleMin;ForbbPorts;Mod;LED/DOnr;"
              "Formula;Comment;critMin;critMax;callingForbidden",
              "'1;'0;'0;'77;'0;'2;'0;'0;'0;'0;'0;'1;'0;'@1+1;'note;'0;'0;'1;'surplus"};
  rt.Read();
  ObjektFrm* f = rt.b.doc->GetFrmObjX(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->DOAOName(), "");
  EXPECT_EQ(f->callingforbidden, 1);
  EXPECT_EQ(f->Comment(), "note");
  EXPECT_EQ(f->objectAddrUp(), 77u);
  EXPECT_EQ(rt.b.m.Of(csvnError), std::vector<std::string>{});
}

TEST(CSVFormulas, QB5RowsHave25Columns) {
  for (std::int32_t v : {52, 53, 74}) {
    SCOPED_TRACE(v);
    TObjRoundTrip rt("QB5");
    rt.AddFormula();
    rt.Save(v);
    const auto s = rt.Section("#Formula Object Configuration");
    ASSERT_EQ(s.size(), 3u);
    // Element 0 is the keyword, 1 the caption line and 2 the only row. The row gains one cell at
    // version 53, the same step that opcLink has in the version table above.
    EXPECT_EQ(Cells(s[2]).size(), v < 53 ? 24u : 25u);
  }
}

TEST(CSVFormulas, TheSectionWithoutFormulas) {
  // With no formula, a file before version 40 still gets the keyword and the caption line, hence
  // the size of 2. From 40 on they are written only when FkeepHeaders asks for them.
  const struct {
    bool keepHeaders;
    std::int32_t version;
    bool written;
  } cases[] = {{false, 74, false}, {false, 40, false}, {false, 39, true}, {true, 74, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + (c.keepHeaders ? " for the editor" : ""));
    TObjRoundTrip rt("VU6");
    rt.a.f.FkeepHeaders = c.keepHeaders;
    rt.Save(c.version);
    const auto s = rt.Section("#Formula Object Configuration");
    EXPECT_EQ(s.size(), c.written ? 2u : 0u);
  }
}

TEST(CSVFormulas, LineBreaksInFormulasAndCommentsStayInTheirLine) {
  TObjRoundTrip rt("VU6");
  ObjektFrm* f = rt.AddFormula();
  // The pair "\r\n" must become one blank, not two. The second formula shows that the break did
  // not split the first row and push the next one out of place.
  f->SetFormula("@1 +\r\n@2");
  f->SetComment("two\nlines");
  rt.AddFormula()->SetFormula("@3");
  rt.RoundTrip();
  ASSERT_EQ(rt.b.doc->FormulaCount(), 2);
  EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->Formula(), "@1 + @2");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(0)->Comment(), "two lines");
  EXPECT_EQ(rt.b.doc->GetFrmObjX(1)->Formula(), "@3");
}

TEST(CSVFormulas, ValuesThatDoNotFitAreReported) {
  TObjRoundTrip rt("VU6");
  rt.lines = {";.;74;VU6;Date:31/12/24 14:05:07", "#Formula Object Configuration", "#OPCLinkID;ObjTyp",
              "'0;'256;'0;'0;'1;'0;'2;'0;'0;'0;'0;';'1;'0;'@1;';'0;'0;'0;'0;'0;'0;'0;'0;'0;'0;'0;'0;'1;'"};
  rt.Read();
  ObjektFrm* f = rt.b.doc->GetFrmObjX(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->objectType(), otDI);
  // Lines count from 1 and positions from 0, in the row without its apostrophes: "0;" fills
  // positions 0 and 1, so 256 starts at 2. The bad cell costs only its own value; the formula is
  // still added, with the type otDI.
  EXPECT_EQ(rt.b.m.Of(csvnError),
            std::vector<std::string>{"Number out of range on line 4 at position 2: "
                                     "0;256;0;0;1;0;2;0;0;0;0;;1;0;@1;;0;0;0;0;0;0;0;0;0;0;0;0;1;"});
}

}  // namespace
}  // namespace gw
