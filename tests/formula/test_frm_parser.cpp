#include <gtest/gtest.h>

#include "setup_frm.h"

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

TEST(FrmParser, Caching) {
  TFrmParser p;
  p.Setfrm("@1 + @2");
  const TXMLFormulaLegacyBase* tree = &p.Getxml();
  TFormulaMembersList* bin = &p.Getbin();
  const TFrmTokenList* infix = &p.GetInfix();
  p.Setfrm("@1 + @2");
  EXPECT_EQ(&p.Getxml(), tree);
  EXPECT_EQ(&p.Getbin(), bin);
  EXPECT_EQ(&p.GetInfix(), infix);
  EXPECT_EQ(p.Getxml().InfixStr(), "@1+@2");
  p.Setfrm("");
  EXPECT_EQ(p.Getfrm(), "");
  EXPECT_EQ(p.Getxml().InfixStr(), "");
  EXPECT_TRUE(p.hasError());
}

TEST(FrmParser, DefaultDialect) {
  TFrmParser p;
  p.Setfrm("@1");
  p.Setr("[N]");
  EXPECT_EQ(p.rulesUsedType(), frmC);
  p.Setfrm("@1");
  EXPECT_EQ(p.rulesUsedType(), frmC);
  EXPECT_EQ(p.frmWR(), "[C]@1");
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
      // The tree does not read clock times: ":" splits the formula into an unnamed node.
      {"[L]@1>1:30", true, "Formula \"[L]@1>1:30\": the legacy rules compute ?(@1>1;30) where ordinary arithmetic reads @1>1:30"},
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
