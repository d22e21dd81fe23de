/*
 * Pins down the rule tables of the C, N and B dialects: the spelling an operand is written with,
 * the spellings accepted as input, and settings that differ between the dialects. It also checks
 * how a marker text becomes a rules type and how that type selects one of the shared rule objects.
 */
#include <gtest/gtest.h>

#include "setup_frm_rules.h"

using namespace gw;

TEST(FrmRules, OutputSpellings) {
  // Among these cases def reaches the output for the two py operands, where it is the function's
  // own name; for fop_init with "x" the result stays empty.
  struct Case {
    TFormulaOperand op;
    const char* def;
    const char* want;
  } cases[] = {
      {fop_Eq, "", "="},        {fop_Le, "", "<="},     {fop_Ge, "", ">="},   {fop_And, "", "and"},
      {fop_time, "", "time"},   {fop_Mod, "", "%"},     {fop_Assign, "", "assign"},
      {fop_py, "pyMean", "pyMean"}, {fop_py_simple, "pyX", "pyX"}, {fop_init, "x", ""},
      {fop_Lt, "", "<"},        {fop_Integral_kvr, "", "integral_kvr"}, {fop_Pow, "", "^"},
  };
  for (const auto& c : cases)
    for (const TFrmRules* r : {&FrmRulesC(), &FrmRulesN(), &FrmRulesB()})
      EXPECT_EQ(r->toInputStr(c.op, c.def), c.want) << int(c.op);
}

TEST(FrmRules, DialectSettings) {
  EXPECT_EQ(FrmRulesB().a_op[fop_Dbl].p, 1);
  EXPECT_EQ(FrmRulesC().a_op[fop_Dbl].p, 62);
  EXPECT_EQ(FrmRulesN().a_op[fop_Dbl].p, 62);
  EXPECT_EQ(FrmRulesB().FindInput("DBL")->p, 1);
  EXPECT_EQ(FrmRulesC().mergeOp.ToMask(), 0x6014u);
  EXPECT_EQ(FrmRulesN().mergeOp.ToMask(), 0xE0FCu);
  EXPECT_EQ(FrmRulesB().mergeOp.ToMask(), 0x6014u);
  EXPECT_TRUE(FrmRulesN().ignorelvl);
  EXPECT_FALSE(FrmRulesC().ignorelvl);
  EXPECT_TRUE(FrmRulesB().binFun);
  EXPECT_FALSE(FrmRulesB().emptyErr);
  EXPECT_TRUE(FrmRulesC().emptyErr);
  // Operands without a table row keep priority 0 and no XML name.
  EXPECT_EQ(FrmRulesC().a_op[fop_Assign].p, 0);
  EXPECT_EQ(FrmRulesC().a_op[fop_py_simple].xml, "");
  EXPECT_EQ(FrmRulesC().a_op[fop_Pow].typ, ftt_rop);
  EXPECT_EQ(FrmRulesC().d_xml.at("gt").bin, 0x13);
  EXPECT_EQ(FrmRulesC().d_bin.at(0x0E).op, fop_Pow);
}

TEST(FrmRules, InputSpellingsIgnoreCase) {
  struct Case {
    const char* s;
    TFormulaOperand op;
  } cases[] = {{"AND", fop_And}, {"And", fop_And}, {"&", fop_And}, {"Sin", fop_Sin},
               {"NOW", fop_time}, {"<=", fop_Le}, {"Integral_KVR", fop_Integral_kvr}};
  for (const auto& c : cases) {
    const TFrmOpRec* r = FrmRulesC().FindInput(c.s);
    ASSERT_NE(r, nullptr) << c.s;
    EXPECT_EQ(r->op, c.op) << c.s;
  }
  // "gt" is a key of d_xml, yet it is no input spelling, so the lookup by input text must give
  // null.
  EXPECT_EQ(FrmRulesC().FindInput("lt"), nullptr);
  EXPECT_EQ(FrmRulesC().FindInput("gt"), nullptr);
}

TEST(FrmRules, Markers) {
  struct Case {
    const char* text;
    TFrmRulesType marker;
    TFrmRulesType fromText;
  } cases[] = {
      {"[C]", frmC, frmC}, {"[c]", frm_init, frm_init}, {"[X]", frm_init, frm_init},
      {"[C", frm_init, frm_init}, {"[C]@1+2", frmC, frmC}, {"N", frm_init, frmN},
      {"[N]", frmN, frmN}, {"L", frm_init, frmL}, {"[B]", frmB, frmB}, {"", frm_init, frm_init},
  };
  // The marker form needs the brackets and an upper-case letter at the start of the text and
  // ignores what follows, as in "[C]@1+2". The plain-text form also takes a bare "N" or "L".
  for (const auto& c : cases) {
    EXPECT_EQ(RulesTypeFromMarker(c.text), c.marker) << c.text;
    EXPECT_EQ(RulesTypeFromText(c.text), c.fromText) << c.text;
  }
  EXPECT_EQ(RulesMarkerText(frmL), "[L]");
  EXPECT_EQ(RulesMarkerText(frm_init), "");
  EXPECT_EQ(&SelectFormulaRules(frmL), &FrmRulesC());
  // The second argument is a fallback: it applies for frm_init, while a named type such as frmB
  // overrides it. Addresses are compared, so the very same object must come back.
  EXPECT_EQ(&SelectFormulaRules(frm_init, &FrmRulesN()), &FrmRulesN());
  EXPECT_EQ(&SelectFormulaRules(frmB, &FrmRulesN()), &FrmRulesB());
}
