/*
 * Checks the path from formula text to tokens and on to normalized spelling, rewritten legacy text
 * or postfix order. Token lists are compared through their text forms, so spelling and order are
 * tested together.
 */
#include <gtest/gtest.h>

#include "setup_frm_convert.h"

using namespace gw;

TEST(FrmConvert, NormalizeTokens) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"10.00", "10"}, {"0.0", "0"}, {"1,50", "1.5"}, {"2.0", "2"}, {"007", "7"}, {"100", "100"},
      {"&", "and"},    {"AND", "and"}, {"eq", "="},   {"le", "<="}, {"GE", ">="},  {"now", "time"},
      {"SIN", "sin"},  {"PyMean", "PyMean"}, {"12:30", "45000"}, {"@AbC", "@AbC"},
  };
  // A clock time becomes seconds: "12:30" gives 12*3600 + 30*60 = 45000. Function names outside
  // the built-in spelling, such as "PyMean", keep their case.
  for (const auto& c : cases) {
    TFrmTokenList l;
    formulaToTokens(c.text, l);
    NormalizeTokenList(l);
    EXPECT_EQ(l.Text(), c.want) << c.text;
  }
  TFrmTokenList e;
  formulaToTokens(".5", e);
  EXPECT_EQ(NormalizeTokenList(e).Text(), ".5");
  // Only the given types are touched.
  TFrmToken t;
  t.token = "AND";
  t.typ = ftt_op;
  t.opType = fop_And;
  NormalizeTokenSpelling(t, TTokenTypeSet{ftt_fun});
  EXPECT_EQ(t.token, "AND");
}

// Converted text loses its spaces and the parentheses it can do without; "@1 + )" and "@1 @2" come
// back unchanged, spaces included.
TEST(FrmConvert, LegacyTextConversion) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"", ""},
      {"@1 & @2", "@1and@2"},
      {"@1 * (@2 * @3)", "@1*@2*@3"},
      {"@1 eq 2,50", "@1=2.5"},
      {"now + 1", "time+1"},
      {"@1 + )", "@1 + )"},
      {"-5", "-5"},
      {"@1 @2", "@1 @2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertLegacyFormulaText(c.text), c.want) << c.text;
}

TEST(FrmConvert, PostfixOfText) {
  TFrmTokenList out;
  TFrmToken r = formulaToPostfix("pyF(@1; 2) ", out);
  EXPECT_FALSE(r.hasError());
  // The suffix "|2" is the number of arguments in the call, which postfix order alone would not
  // show.
  EXPECT_EQ(out.TextC(), "@1 2 pyF|2");
  EXPECT_EQ(out.parsedWith, frmC);
  TFrmTokenList b;
  formulaToPostfixT("sin @1 + 2", b, frmB);
  // Under frmB, sin without parentheses takes the whole sum after it, so it comes out last.
  EXPECT_EQ(b.TextS(), "@1 2 + sin");
  TFrmTokenList e;
  EXPECT_EQ(formulaToPostfix("1 +", e).errType, ftet_init);
  EXPECT_EQ(formulaToPostfix("(1", e).errType, ftet_parenthesis_mismatch);
}
