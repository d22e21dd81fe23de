/*
 * Feeds generated formulas through tokenizing, conversion and the TFrmParser facade and checks
 * properties instead of fixed results. Random fragments go to the tokenizer and the facade, where
 * the text must come back unchanged. Generated arithmetic goes through infix tokens, postfix
 * tokens and then binary steps or an XML tree, whose values must match a reference evaluator.
 */
#include <gtest/gtest.h>

#include <random>

#include "frm_test_eval.h"
#include "gw_text.h"
#include "setup_KalvexXML_Formula.h"
#include "setup_frm.h"

using namespace gw;

namespace {

// Random texts from pieces of the formula language and of what is not.
std::string RandomText(std::mt19937& rng) {
  static const char* const pieces[] = {
      "@", "@1", "@12.a", "@x_y", "1", "2,5", "3.25", ".", ",", "1.2.3", "12:30", ":", ";", "(", ")", " ", "\t",
      "\r\n", "+", "-", "*", "/", "^", "%", "<", "<=", ">", ">=", "=", "&", "and", "AND", "or", "xor", "dbl",
      "sin", "sqrt", "sqr", "log10", "log", "integral", "integral_kvr", "if", "now", "time", "py", "pyMean",
      "[C]", "[N]", "[B]", "[L]", "[x]", "x", "ä", "😀", "\"", "#", "€", "bwand", "le", "ge", "eq", "not"};
  // Both bounds are inclusive, hence the minus one for the last index. A draw of 0 pieces gives
  // the empty text, so that case can occur as well.
  std::uniform_int_distribution<int> n(0, 12), p(0, static_cast<int>(std::size(pieces)) - 1);
  std::string s;
  for (int i = n(rng); i > 0; --i) s += pieces[p(rng)];
  return s;
}

}  // namespace

TEST(FrmProperty, TokensSpellOutTheInput) {
  std::mt19937 rng(20261226);
  for (int i = 0; i < 4000; ++i) {
    std::string s = RandomText(rng);
    for (TFrmRulesType d : {frmC, frmN, frmB}) {
      TFrmTokenList l;
      formulaToTokensT(s, l, d);
      ASSERT_EQ(l.Text(), s) << s;
      // Positions run on without gaps, counted in UTF-16 code units.
      std::int32_t pos = 1;
      for (const auto& t : l) {
        // For "😀+@1" the expected positions are 1, 3 and 4, because the first token advances pos
        // by two units.
        ASSERT_EQ(t.pos, pos) << s << " at token " << t.token;
        pos += static_cast<std::int32_t>(Utf16Length(t.token));
      }
    }
  }
}

TEST(FrmProperty, BinaryStepsComputeTheInfixValue) {
  frmtest::ArithGen gen(7);
  int compared = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string s = gen.Next();
    frmtest::RefEval ref(s);
    std::optional<double> want = ref.Run();
    ASSERT_TRUE(want.has_value()) << "reference refused " << s;
    // A non-finite result or a maxAbs above 1e9 gives the tolerance nothing sensible to compare,
    // so the formula is skipped and not counted.
    if (!std::isfinite(*want) || ref.maxAbs > 1e9) continue;
    for (TFrmRulesType d : {frmC, frmB}) {
      TFrmTokenList infix, postfix;
      ASSERT_FALSE(formulaToTokensT(s, infix, d).hasError()) << s;
      ASSERT_FALSE(InfixToPostfixT(infix, postfix, d).hasError()) << s;
      TFormulaMembersList steps;
      ASSERT_FALSE(PostfixToBin(postfix, steps, SelectFormulaRules(d)).hasError()) << s;
      std::optional<double> got = frmtest::EvalSteps(steps);
      ASSERT_TRUE(got.has_value()) << s;
      ASSERT_TRUE(frmtest::Close(*got, *want, ref.maxAbs, ref.ops)) << s << " steps " << *got << " want " << *want;
      // The steps rendered back read the same.
      frmtest::RefEval back(steps.InfixStr());
      std::optional<double> again = back.Run();
      ASSERT_TRUE(again.has_value()) << steps.InfixStr();
      ASSERT_TRUE(frmtest::Close(*again, *want, ref.maxAbs, ref.ops)) << s << " -> " << steps.InfixStr();
    }
    // The tree rendering, with its folded chains, reads the same in every dialect.
    for (TFrmRulesType d : {frmC, frmN, frmB}) {
      TFrmTokenList infix, postfix;
      formulaToTokensT(s, infix, d);
      InfixToPostfixT(infix, postfix, d);
      std::unique_ptr<TXMLFormula> root;
      // For frmN this is the first error result that is checked; the two calls before it are
      // asserted for frmC and frmB in the loop above.
      ASSERT_FALSE(PostfixToXML(postfix, root, SelectFormulaRules(d)).hasError()) << s;
      frmtest::RefEval tree(root->InfixStr());
      std::optional<double> t = tree.Run();
      ASSERT_TRUE(t.has_value()) << root->InfixStr();
      ASSERT_TRUE(frmtest::Close(*t, *want, ref.maxAbs + tree.maxAbs, ref.ops)) << s << " -> " << root->InfixStr();
    }
    ++compared;
  }
  // Out of 4000 formulas at most 999 may be skipped; without this bound the test could pass having
  // compared nothing.
  EXPECT_GT(compared, 3000);
}

// Any text, in any dialect and judging form, yields an answer and a storage form that
// reads back to the same text.
TEST(FrmProperty, FacadeAnswersEveryText) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 1500; ++i) {
    std::string s = RandomText(rng);
    for (const char* d : {"C", "N", "B", "L"}) {
      for (bool xml : {true, false}) {
        TFrmParser p;
        p.Setr(d);
        p.SetXMLBased(xml);
        p.SetBinZeroOnErr(true);
        p.Setfrm(s);
        std::string e = p.errText();
        ASSERT_EQ(p.hasError(), !e.empty() || p.errToken().hasError()) << s;
        (void)p.Getxml().InfixStr();
        // The conditional covers the whole condition: a parser with an error and XML off must
        // still hold at least one step, while the other combinations may hold none.
        ASSERT_GE(p.Getbin().Count(), p.hasError() && !xml ? 1 : 0) << s;
        (void)p.Getbin().InfixStr();
        (void)p.LegacyWarnings();
        std::string stored = p.Getfrm_L();
        TFrmParser back;
        // The reader gets the same dialect and XML setting as p before the stored text, so the
        // round trip is judged under equal settings.
        back.Setr(d);
        back.SetXMLBased(xml);
        back.Setfrm_L(stored);
        ASSERT_EQ(back.Getfrm(), s) << "dialect " << d << " xml " << xml << " stored " << stored;
      }
    }
  }
}
