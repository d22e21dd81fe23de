#include <gtest/gtest.h>

#include "setup_frm.h"
#include "setup_frm_convert.h"

using namespace gw;

namespace {

TFrmToken NotFound99(const TFrmToken& t) {
  TFrmToken r = t;
  if (t.addr() == "99") r.errType = ftet_addr_not_found;
  return r;
}

}  // namespace

TEST(FrmParser, EmptyFormula) {
  TFrmParser p;
  p.Setfrm("");
  EXPECT_EQ(p.errText(), "Empty formula");
  EXPECT_TRUE(p.hasError());
  TFrmParser n;
  n.Setr("N");
  n.Setfrm("  ");
  EXPECT_EQ(n.errText(), "Empty formula");
  TFrmParser b;
  b.Setr("[B]");
  b.SetXMLBased(false);
  b.Setfrm("");
  EXPECT_TRUE(b.OK());
  EXPECT_EQ(b.Getbin().Count(), 0);
}

// Derived forms are kept while the text and the settings that judge it stay; a change
// of the judge or of the default dialect reads the text again, so that the parser then
// answers as a fresh one with those settings would (also for the storage form).
TEST(FrmParser, Caching) {
  TFrmParser p;
  p.Setfrm("@1 + @2");
  const TXMLFormulaLegacyBase* tree = &p.Getxml();
  const TFrmTokenList* infix = &p.GetInfix();
  p.Setfrm("@1 + @2");
  EXPECT_EQ(&p.Getxml(), tree);
  EXPECT_EQ(&p.GetInfix(), infix);
  p.Setfrm("");
  EXPECT_EQ(p.Getxml().InfixStr(), "");
  EXPECT_TRUE(p.hasError());

  struct Settings {
    bool xml = true;
    bool useBinError = true;
    const char* dialect = "C";
  };
  struct Case {
    const char* text;
    Settings before, after;
  } cases[] = {
      // Read as legacy text the binary steps give sin(@1+2), the tree sin(@1)+2.
      {"sin @1 + 2", {true, true, "C"}, {false, true, "C"}},
      {"sin @1 + 2", {false, true, "C"}, {true, true, "C"}},
      {"@1/@2*@3", {true, true, "C"}, {false, true, "C"}},
      {"@1/@2*@3", {true, true, "C"}, {true, true, "L"}},
      {"@1/@2*@3", {true, true, "L"}, {true, true, "C"}},
      {"@1 * (@2 * @3)", {true, true, "C"}, {true, true, "N"}},
      {"[L]@1 + x", {true, true, "C"}, {true, false, "C"}},
      {"[L]@1 + @2;3", {true, false, "C"}, {true, true, "C"}},
      {"", {false, true, "B"}, {false, true, "C"}},
  };
  auto apply = [](TFrmParser& q, const Settings& st) {
    q.SetXMLBased(st.xml);
    q.SetLegacyXMLUseBinError(st.useBinError);
    q.Setr(st.dialect);
  };
  for (const auto& c : cases) {
    for (bool viaStorage : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + " to " + c.after.dialect + (c.after.xml ? " xml" : " bin") +
                   (viaStorage ? " set as stored" : ""));
      TFrmParser q;
      apply(q, c.before);
      viaStorage ? q.Setfrm_L(c.text) : q.Setfrm(c.text);
      (void)q.Getfrm_L();  // fills the comparison cache under the old settings
      (void)q.errText();
      apply(q, c.after);
      TFrmParser fresh;
      apply(fresh, c.after);
      viaStorage ? fresh.Setfrm_L(c.text) : fresh.Setfrm(c.text);
      // Stored text read under the old settings became the text they gave it; read
      // again, it is read under the new ones.
      for (int again = viaStorage ? 1 : 0; again < 2; ++again) {
        if (again) viaStorage ? q.Setfrm_L(c.text) : q.Setfrm(c.text);
        EXPECT_EQ(q.rulesUsedType(), fresh.rulesUsedType());
        EXPECT_EQ(q.errText(), fresh.errText());
        EXPECT_EQ(q.Getxml().InfixStr(), fresh.Getxml().InfixStr());
        EXPECT_EQ(q.Getbin().InfixStr(), fresh.Getbin().InfixStr());
        EXPECT_EQ(q.Getfrm(), fresh.Getfrm());
        EXPECT_EQ(q.Getfrm_L(), fresh.Getfrm_L());
      }
    }
  }
  // The storage form of the example: plain for the tree, marked for the binary steps.
  TFrmParser s;
  s.Setfrm("sin @1 + 2");
  EXPECT_EQ(s.Getfrm_L(), "sin @1 + 2");
  s.SetXMLBased(false);
  s.Setfrm("sin @1 + 2");
  EXPECT_EQ(s.Getfrm_L(), "[C]sin @1 + 2");
  s.Setfrm_L("sin @1 + 2");
  EXPECT_EQ(s.Getfrm(), "[L]sin @1 + 2");
  s.Setr("L");
  s.Setfrm("@1/@2*@3");
  EXPECT_EQ(s.rulesUsedType(), frmL);
}

// The binary steps handed out by Getbin are the caller's to change until ClearBin or a
// new text: a change of the judge or the dialect neither frees nor refills them.
TEST(FrmParser, HandedOutStepsOutliveASettingChange) {
  struct Case {
    const char* what;
    void (*change)(TFrmParser&);
  } cases[] = {
      {"judge", [](TFrmParser& p) { p.SetXMLBased(false); }},
      {"legacy judge", [](TFrmParser& p) { p.SetLegacyXMLUseBinError(false); }},
      {"dialect", [](TFrmParser& p) { p.Setr("L"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFrmParser p;
    p.Setfrm("sin @1 + 2");
    TFormulaMembersList& mine = p.Getbin();
    mine.Clear();
    mine.AddNew().setV(7, 0, kOperandConst, 77);
    c.change(p);
    TFormulaMembersList& again = p.Getbin();
    EXPECT_EQ(&again, &mine);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again[0].operand, 77u);
    // Asked afresh, they follow the new settings.
    p.ClearBin();
    TFrmParser fresh;
    c.change(fresh);
    fresh.Setfrm("sin @1 + 2");
    EXPECT_EQ(p.Getbin().InfixStr(), fresh.Getbin().InfixStr());
    EXPECT_EQ(p.Getbin().Count(), fresh.Getbin().Count());
  }
}

// A name that is no dialect leaves the default dialect as it was: the text is read by
// the dialect the storage form then names, so its meaning survives a save and a load.
TEST(FrmParser, UnknownDefaultDialectIsRefused) {
  for (const char* name : {"", "Z", "c", "[c]", "[C", "CC", "[X]"}) {
    for (bool xml : {true, false}) {
      SCOPED_TRACE(std::string("'") + name + "'" + (xml ? " xml" : " bin"));
      TFrmParser p;
      p.SetXMLBased(xml);
      p.Setr("N");
      p.Setfrm("sin @1 + 2");
      EXPECT_FALSE(p.Setr(name));
      EXPECT_EQ(p.r(), "[N]");
      EXPECT_EQ(p.rulesUsedType(), frmN);
      p.Setfrm("@1/@2*@3 + sin @1 + 2");
      EXPECT_EQ(p.frmWR(), "[N]@1/@2*@3 + sin @1 + 2");
      TFrmParser stored;
      stored.SetXMLBased(xml);
      stored.Setr("L");
      stored.Setfrm(p.Getfrm_L());
      EXPECT_EQ(stored.Getxml().InfixStr(), p.Getxml().InfixStr());
      EXPECT_EQ(stored.Getbin().InfixStr(), p.Getbin().InfixStr());
    }
  }
  TFrmParser p;
  EXPECT_TRUE(p.Setr("[B]"));
  EXPECT_FALSE(p.Setrt(frm_init));
  EXPECT_EQ(p.rt(), frmB);
}

TEST(FrmParser, DefaultDialect) {
  TFrmParser p;
  p.Setfrm("@1");
  // A text without marker means what the default says, also when it was set before.
  p.Setr("[N]");
  EXPECT_EQ(p.rulesUsedType(), frmN);
  EXPECT_EQ(p.frmWR(), "[N]@1");
  p.Setfrm("@1");
  EXPECT_EQ(p.rulesUsedType(), frmN);
  p.Setfrm("@2");
  EXPECT_EQ(p.rulesUsedType(), frmN);
  EXPECT_EQ(p.frmWR(), "[N]@2");
  p.Setfrm("[B]@2");
  EXPECT_EQ(p.rulesUsedType(), frmB);
  EXPECT_EQ(p.frmNR(), "@2");
  p.Setrt(frmL);
  EXPECT_EQ(p.r(), "[L]");
  p.Setfrm("@1 + @2");
  EXPECT_EQ(p.rulesUsedType(), frmL);
  // Folding follows the dialect: frmN folds across parentheses.
  TFrmParser n;
  n.Setr("N");
  n.Setfrm("@1 * (@2 * @3)");
  EXPECT_EQ(n.Getxml().InfixStr(), "@1*@2*@3");
  n.Setfrm("[C]@1 * (@2 * @3)");
  EXPECT_EQ(n.Getxml().InfixStr(), "@1*(@2*@3)");
}

TEST(FrmParser, LegacyTexts) {
  TFrmParser p;
  p.Setfrm("[L]@1 + @2");
  EXPECT_TRUE(p.OK());
  EXPECT_EQ(p.Getxml().InfixStr(), "@1+@2");
  EXPECT_EQ(p.Getbin().InfixStr(), "@1+@2");
  // Errors come from the legacy binary conversion, positions moved past the marker.
  p.Setfrm("[L]@1 + x");
  EXPECT_EQ(p.errText(), "Parse Error: Unknown Component Beginning at 6");
  EXPECT_EQ(p.errToken().errType, ftet_custom);
  EXPECT_EQ(p.errToken().pos, 9);
  EXPECT_EQ(p.errToken().token, "x");
  p.Setfrm("[L]2(@1)");
  EXPECT_EQ(p.errText(), "Parse Error: Missing operator at 2");
  EXPECT_EQ(p.errToken().token, "(");
  EXPECT_EQ(p.errToken().pos, 5);
  p.SetXMLBased(false);
  p.Setfrm("[L]@1 % 2");
  EXPECT_EQ(p.errText(), "Convert Error: Operator \"%\" has no binary form. Beginning at: 4");
  EXPECT_EQ(p.Getbin().Count(), 0);
  // An exception of the clock-time rewriting reads "Parse error".
  for (bool xml : {true, false}) {
    TFrmParser q;
    q.SetXMLBased(xml);
    q.Setfrm("[L]@1 > 99999999999:00");
    EXPECT_EQ(q.errText(), "Parse error");
    EXPECT_EQ(q.errToken().errType, ftet_custom);
  }
  // Without the binary error the tree judges alone.
  TFrmParser t;
  t.SetLegacyXMLUseBinError(false);
  t.Setfrm("[L]@1 % 2");
  EXPECT_TRUE(t.OK());
  EXPECT_EQ(t.Getxml().InfixStr(), "@1%2");
  t.Setfrm("[L]@1 + x");
  EXPECT_EQ(t.errText(), "Parse error");
  // Legacy address tokens carry no tokenizer errors.
  TFrmParser a;
  a.Setfrm("[L]@1 @2");
  ASSERT_EQ(a.GetaddrList().Count(), 2);
  EXPECT_TRUE(a.GetaddrList()[1].OK());
  // Time constants and now are rewritten unless the text has "if" or "integral".
  TFrmParser tm;
  tm.SetXMLBased(false);
  tm.Setfrm("[L]@5 > 1:30");
  EXPECT_EQ(tm.Getbin().InfixStr(), "@5>5400");
  tm.Setfrm("[L]now + 1");
  EXPECT_EQ(tm.Getbin().InfixStr(), "time+1");
  tm.Setfrm("[L]if(@1 > now; 1; 2)");
  EXPECT_TRUE(tm.hasError());
}

TEST(FrmParser, BinZeroOnErrAndFrmID) {
  TFrmParser p;
  p.SetXMLBased(false);
  p.SetBinZeroOnErr(true);
  p.SetfrmID(5);
  for (const char* bad : {"@1 +", "[L]@1 +", "@1 % 2", "-5"}) {
    p.Setfrm(bad);
    ASSERT_EQ(p.Getbin().Count(), 1) << bad;
    const FormulaMember& m = p.Getbin()[0];
    EXPECT_EQ(m.formulaID, 5) << bad;
    EXPECT_EQ(m.operation, 0);
    EXPECT_EQ(m.operandType, 1);
    EXPECT_EQ(m.operand, 0u);
  }
  TFrmParser q;
  q.SetXMLBased(false);
  q.Setfrm("(@1 + @2) * 3");
  q.SetfrmID(2);
  TFormulaMembersList& copy = q.Getbin();
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy[0].formulaID, 2);
  q.SetfrmID(7);
  EXPECT_EQ(q.GetfrmID(), 7);
  EXPECT_EQ(q.Getbin()[0].formulaID, 2);  // the copy handed out stays
  q.ClearBin();
  EXPECT_EQ(q.Getbin()[2].formulaID, 7);
  EXPECT_EQ(q.Getbin()[2].ToWords(), (std::array<std::uint16_t, 4>{7, 0x010C, 0x0000, 0x4040}));
}

TEST(FrmParser, Positions) {
  TFrmParser p;
  p.Setfrm("[C]@1");
  EXPECT_EQ(p.GetByPos(0), InitialToken());
  EXPECT_EQ(p.GetByPos(6), InitialToken());
  EXPECT_EQ(p.GetByPos(1).typ, ftt_special);
  EXPECT_EQ(p.GetByPos(3).token, "[C]");
  EXPECT_EQ(p.GetByPos(4).token, "@1");
  p.Setfrm("ä + @1");
  EXPECT_EQ(p.GetByPos(5).token, "@1");
  EXPECT_EQ(p.errToken().pos, 1);
}

TEST(FrmParser, Callbacks) {
  TFrmParser p;
  p.Setfrm("@99");
  EXPECT_EQ(p.errText(), "");
  p.OnCheckAddr = NotFound99;
  EXPECT_EQ(p.errText(), "No such object address \"@99\" (at 1)");
  p.SetXMLBased(false);
  EXPECT_EQ(p.errText(), "No such object address \"@99\" (at 1)");
  p.SetXMLBased(true);
  int pyCalls = 0;
  p.OnCheckPy = [&](const TFrmToken& t) {
    ++pyCalls;
    TFrmToken r = t;
    if (t.argc != 2) r.errType = ftet_py_argc;
    return r;
  };
  p.Setfrm("pyMean(@1; @2) + pyMax(@3)");
  EXPECT_EQ(p.GetpyList().Count(), 2);
  EXPECT_EQ(p.errText(), "Incorrect argument count for \"pyMax\" (at 18)");
  EXPECT_EQ(pyCalls, 2);
  p.Setfrm("pyMean(@1; @99)");
  EXPECT_EQ(p.errToken().errType, ftet_addr_not_found);
  p.Setfrm("[L]@99 + 1");
  EXPECT_EQ(p.errToken().errType, ftet_addr_not_found);
  // Lists of the text.
  p.Setfrm("@1 + 2 * 12:30 - @2");
  EXPECT_EQ(p.GetaddrList().TextS(), "@1 @2");
  EXPECT_EQ(p.GetconstList().TextS(), "2 12:30");
  EXPECT_EQ(p.GetvalList().TextS(), "@1 2 12:30 @2");
}

TEST(FrmParser, StorageForm) {
  struct Case {
    const char* text;  // set with Setfrm, default frmC
    const char* stored;
  } cases[] = {
      {"@1 + @2", "@1 + @2"},
      {"@1/@2*@3", "[C]@1/@2*@3"},
      {"[C]@1/@2*@3", "[C][C]@1/@2*@3"},
      {"[C]@1 + @2", "[C]@1 + @2"},
      {"[L]@1/@2*@3", "@1/@2*@3"},
      {"[L]@1 + @2", "[L]@1 + @2"},
      {"[N]@1/@2*@3", "[N]@1/@2*@3"},
      // A faulty legacy text keeps its marker: read plain it would become a sound formula.
      {"[L]@x_y", "[L]@x_y"},
      // Reading back adds one marker only.
      {"[L][L]@1/@2*@3", "[L][L]@1/@2*@3"},
  };
  for (const auto& c : cases) {
    TFrmParser p;
    p.Setfrm(c.text);
    EXPECT_EQ(p.Getfrm_L(), c.stored) << c.text;
    TFrmParser back;
    back.Setfrm_L(c.stored);
    EXPECT_EQ(back.Getfrm(), c.text) << c.stored;
  }
  TFrmParser p;
  p.Setfrm_L("@1/@2*@3");
  EXPECT_EQ(p.Getfrm(), "[L]@1/@2*@3");
  EXPECT_EQ(p.Getfrm_L(), "@1/@2*@3");
  // Binary judging compares the step renderings.
  TFrmParser b;
  b.SetXMLBased(false);
  b.Setfrm("@1/@2*@3");
  EXPECT_EQ(b.Getfrm_L(), "@1/@2*@3");
  b.Setfrm("sin @1 + @2");
  EXPECT_EQ(b.Getfrm_L(), "[C]sin @1 + @2");
  // A legacy default keeps texts as they are.
  TFrmParser l;
  l.Setr("L");
  l.Setfrm("@1/@2*@3");
  EXPECT_EQ(l.Getfrm_L(), "@1/@2*@3");
}

TEST(FrmParser, CopyKeepsMeaning) {
  TFrmParser legacy;
  legacy.Setr("L");
  legacy.Setfrm("@1/@2*@3");
  TFrmParser c;
  c.CopyFrom(legacy);
  EXPECT_EQ(c.Getfrm(), "[L]@1/@2*@3");
  legacy.Setfrm("@1 + @2");
  c.CopyFrom(legacy);
  EXPECT_EQ(c.Getfrm(), "@1 + @2");
  TFrmParser same;
  same.CopyFrom(c);
  EXPECT_EQ(same.Getfrm(), "@1 + @2");
}

// A copy taken before it is prepared for its document keeps the source's meaning under
// the judge and default it is then given; once prepared, or given a text of its own,
// it follows its settings again.
TEST(FrmParser, CopyKeepsMeaningWhenPreparedLater) {
  struct Case {
    bool fromXML;
    const char* fromDialect;
    const char* text;
    bool toXML;
    const char* toDialect;
    const char* held;  // the copy's text once prepared
  } cases[] = {
      {true, "C", "@1 dbl @2 + 1", false, "B", "[C]@1 dbl @2 + 1"},
      {true, "C", "@1/@2*@3", true, "L", "[C]@1/@2*@3"},
      {true, "L", "@1/@2*@3", true, "L", "@1/@2*@3"},
      {true, "L", "@1/@2*@3", true, "C", "[L]@1/@2*@3"},
      {false, "B", "sin @1 + @2", false, "B", "sin @1 + @2"},
      {false, "B", "sin @1 + @2", true, "C", "[B]sin @1 + @2"},
      {true, "C", "@1 + @2", false, "B", "@1 + @2"},
      {true, "C", "", true, "L", ""},
  };
  for (const Case& c : cases) {
    TFrmParser src;
    src.SetJudgeAndDialect(c.fromXML, c.fromDialect);
    src.Setfrm(c.text);
    TFrmParser copy;
    copy.CopyFrom(src);
    copy.SetJudgeAndDialect(c.toXML, c.toDialect);
    EXPECT_EQ(copy.Getfrm(), c.held) << c.text << " to " << c.toDialect;
    // Later changes of the settings read the text again, as for any formula.
    copy.SetJudgeAndDialect(c.fromXML, c.fromDialect);
    EXPECT_EQ(copy.Getfrm(), c.held) << c.text;
    TFrmParser own;
    own.CopyFrom(src);
    own.Setfrm("@5");
    own.SetJudgeAndDialect(c.toXML, c.toDialect);
    EXPECT_EQ(own.Getfrm(), "@5") << c.text;
  }
}

TEST(FrmParser, LegacyWarnings) {
  struct Case {
    const char* text;
    bool xml;
    const char* warning;  // "" for none
  } cases[] = {
      {"[L]@1/@2*@3", true, "Formula \"[L]@1/@2*@3\": the legacy rules compute @1*@2*@3 where ordinary arithmetic reads (@1/@2)*@3"},
      {"[L]@1/@2*@3", false, ""},
      {"[L]@1/@2/@3", true, "Formula \"[L]@1/@2/@3\": the legacy rules compute @1/(@2/@3) where ordinary arithmetic reads (@1/@2)/@3"},
      {"[L]@1/@2/@3", false, ""},
      {"[L]sin @1 + @2", false, "Formula \"[L]sin @1 + @2\": the legacy binary steps compute sin(@1+@2) where ordinary arithmetic reads sin(@1)+@2"},
      {"[L]sin @1 + @2", true, ""},
      {"[L]@1 = 1 and @2 = 2", false,
       "Formula \"[L]@1 = 1 and @2 = 2\": the legacy binary steps compute (@1=(1and@2))=2 where ordinary arithmetic reads (@1=1)and(@2=2)"},
      {"[L]@1 xor @2 * 3", true, "Formula \"[L]@1 xor @2 * 3\": the legacy rules compute (@1xor@2)*3 where ordinary arithmetic reads @1xor(@2*3)"},
      {"[L]@1 + @2 * @3 - @4", true, ""},
      {"[L]@1 + @2 * @3 - @4", false, ""},
      {"[L]2^3^2", true, ""},
      {"[L]integral(@1;@2)", true, ""},
      {"[L]integral(@1;@2)", false, "Formula \"[L]integral(@1;@2)\": the legacy binary steps compute @1 and leave integral(@2) unused"},
      {"[L]integral(@1;@2;@3)", false,
       "Formula \"[L]integral(@1;@2;@3)\": the legacy binary steps compute @1 and leave @2, integral(@3) unused"},
      {"[L]if(@1>5;@2;@3)", false, "Formula \"[L]if(@1>5;@2;@3)\": the legacy binary steps compute @1 and leave 5, if(@2>@3) unused"},
      // The tree does not read clock times: it refuses the text, so there is nothing to compare.
      {"[L]@1>1:30", true, ""},
      {"[L]@1>1:30", false, ""},
      {"@1/@2*@3", true, ""},
      {"[L]@1 + x", true, ""},
      // A bit-wise operand that is infinite at every sample cannot be compared.
      {"[L]@1 / 0 bwxor 3", false, ""},
  };
  for (const auto& c : cases) {
    TFrmParser p;
    p.SetXMLBased(c.xml);
    p.Setfrm(c.text);
    auto w = p.LegacyWarnings();
    if (*c.warning) {
      ASSERT_EQ(w.size(), 1u) << c.text << " xml=" << c.xml;
      EXPECT_EQ(w[0], c.warning);
    } else {
      EXPECT_TRUE(w.empty()) << c.text << " xml=" << c.xml << ": " << (w.empty() ? "" : w[0]);
    }
  }
}

// Legacy texts: ":" and ";" separate the arguments of if and integral only; operands
// with nothing else between them are refused as "@1 @2" is, by either judge.
TEST(FrmParser, LegacySeparatorsOnlyInArguments) {
  struct Case {
    const char* text;
    const char* binError;  // "" when sound
  } cases[] = {
      {"[L]@1 + 2;3", "Parse Error: Missing operator at 7"},
      {"[L]sin(@1;@2)", "Parse Error: Missing operator at 7"},
      {"[L]@1;@2", "Parse Error: Missing operator at 3"},
      {"[L]@1 @2", "Parse Error: Missing operator at 4"},
      {"[L]if(@1>5;@2;@3)", ""},
      {"[L]integral(@1;@2)", ""},
      {"[L]if(@1>5;@2;@3) + 1", ""},
  };
  for (const auto& c : cases) {
    for (bool useBinError : {true, false}) {
      SCOPED_TRACE(std::string(c.text) + (useBinError ? "" : " tree alone"));
      TFrmParser p;
      p.SetLegacyXMLUseBinError(useBinError);
      p.Setfrm(c.text);
      EXPECT_EQ(p.errText(), !*c.binError ? "" : useBinError ? c.binError : "Parse error");
      if (!*c.binError) {
        EXPECT_NE(p.Getxml().opStr(), "?");
      }
      p.SetXMLBased(false);
      EXPECT_EQ(p.errText(), c.binError);
    }
  }
}

// Constants the binary steps cannot hold are refused, not wrapped or made 0.
TEST(FrmParser, ConstantsTheStepsCannotHold) {
  const std::string tiny = "0." + std::string(48, '0') + "1";  // 1E-49
  struct Case {
    std::string text;
    std::string error;  // "" when sound
    std::string steps;
  } cases[] = {
      {"@1 > 596524:00", "Bad or inaccurate constant \"596524:00\" (at 6)", ""},
      {"@1 > 99999999999:00", "Bad or inaccurate constant \"99999999999:00\" (at 6)", ""},
      {"@1 > 596523:00", "", "@1>2.147483E9"},
      {"@1 / " + tiny, "Bad or inaccurate constant \"0.0000000000000...000001\" (at 6)", ""},
      {"@1 / 0,5", "", "@1/0.5"},
      {"@1 * 0", "", "@1*0"},
      {"[L]@1 > 596524:00", "Parse error", ""},
      {"[L]@1 / " + tiny, "Parse Error: Floating point underflow. Beginning at: 6", ""},
  };
  for (const auto& c : cases) {
    TFrmParser p;
    p.SetXMLBased(false);
    p.Setfrm(c.text);
    EXPECT_EQ(p.errText(), c.error) << c.text;
    EXPECT_EQ(p.Getbin().InfixStr(), c.steps) << c.text;
  }
  EXPECT_EQ(ConvertLegacyFormulaText("@1 > 596524:00"), "@1 > 596524:00");
}

// Errors of legacy texts point at what the user wrote, however the text was rewritten.
TEST(FrmParser, LegacyErrorPositions) {
  struct Case {
    const char* text;
    std::int32_t pos;
    const char* token;
  } cases[] = {
      {"[L]@1 > 12:00:05 + x", 20, "x"},
      {"[L]@1 = 1 + x", 13, "x"},
      {"[L]@1 <= 2 >= 3 + x", 19, "x"},
      {"[L]now() + 1:30 + 2(@1)", 20, "("},
      {"[L]@1 = 1,5,5", 9, "1,5,5"},
  };
  for (const auto& c : cases) {
    for (bool xml : {true, false}) {
      TFrmParser p;
      p.SetXMLBased(xml);
      p.Setfrm(c.text);
      TFrmToken e = p.errToken();
      EXPECT_EQ(e.pos, c.pos) << c.text;
      EXPECT_EQ(e.token, c.token) << c.text;
      EXPECT_EQ(p.errText().substr(p.errText().rfind(' ') + 1), std::to_string(c.pos - 3)) << p.errText();
    }
  }
}

// A text with bytes that are not UTF-8 is refused with an error naming them, in every
// dialect and by either judge, and is kept byte for byte (stored and read back).
TEST(FrmParser, TextsThatAreNotUtf8) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"@1 +\xFF 2", "Invalid UTF-8 byte \"\\xFF\" (at 5)"},
      {"[L]@1 + \xC3", "Invalid UTF-8 byte \"\\xC3\" (at 9)"},
      {"[N]\xE4@1", "Invalid UTF-8 byte \"\\xE4\" (at 4)"},
      {"@1\xC3\x28", "Invalid UTF-8 byte \"\\xC3\" (at 3)"},
  };
  for (const auto& c : cases) {
    for (const char* d : {"C", "B", "L"}) {
      for (bool xml : {true, false}) {
        SCOPED_TRACE(std::string(c.error) + " dialect " + d + (xml ? " xml" : " bin"));
        TFrmParser p;
        p.Setr(d);
        p.SetXMLBased(xml);
        p.SetLegacyXMLUseBinError(xml);
        p.Setfrm(c.text);
        EXPECT_EQ(p.errText(), c.error);
        EXPECT_EQ(p.errToken().errType, ftet_bad_utf8);
        EXPECT_EQ(p.Getfrm(), c.text);
        std::string stored = p.Getfrm_L();
        EXPECT_EQ(stored.find("\xEF\xBF\xBD"), std::string::npos);
        TFrmParser back;
        back.Setr(d);
        back.SetXMLBased(xml);
        back.Setfrm_L(stored);
        EXPECT_EQ(back.Getfrm(), c.text);
      }
    }
  }
}
