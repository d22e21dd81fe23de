#include <gtest/gtest.h>

#include <string>

#include "setup_frm.h"
#include "setup_frm_convert.h"
#include "setup_frm_legacy.h"

using namespace gw;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string Nested(const std::string& open, int levels) { return Repeat(open, levels) + "@1" + Repeat(")", levels); }

}  // namespace

// Nesting beyond the limit is refused where it is exceeded, and nothing that walks a
// formula (rendering, comparison, copy, conversion, destruction) runs out of stack.
TEST(FrmDepth, DeepNestingIsRefusedWhereItIsExceeded) {
  const int over = kMaxFormulaDepth + 1;
  struct Case {
    std::string text;
    std::int32_t pos;  // of the token where the depth is exceeded
    std::string token;
  } cases[] = {
      {Nested("sin(", 30000), 4 * over, "("},
      {Nested("sin(", 400000), 4 * over, "("},
      {Nested("(", 400000), over, "("},
      {"[N]" + Nested("(@1+", 30000), 4 * over, "("},
      // A chain the tree cannot fold grows a level per operator.
      {"@1" + Repeat("*@1", 30000), 3 * kMaxFormulaDepth, "*"},
      {"[B]" + Repeat("sin ", 30000) + "@1", 0, "sin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    TFrmParser p;
    p.Setfrm(c.text);
    ASSERT_TRUE(p.hasError());
    TFrmToken e = p.errToken();
    EXPECT_EQ(e.errType, ftet_too_deep);
    EXPECT_EQ(e.token, c.token);
    if (c.pos > 0) {
      EXPECT_EQ(e.pos, c.pos);
    }
    EXPECT_EQ(p.errText().rfind("Nesting too deep at \"" + c.token + "\"", 0), 0u) << p.errText();
    EXPECT_EQ(p.Getxml().InfixStr(), "");
    EXPECT_TRUE(p.Getxml().SimilarTo(*p.Getxml().MakeCopy()));
    EXPECT_EQ(p.Getfrm_L(), c.text);
    TFrmParser copy;
    copy.Setr("L");
    copy.CopyFrom(p);
    EXPECT_TRUE(copy.hasError());
    EXPECT_EQ(ConvertLegacyFormulaText(c.text), c.text);
    p.SetXMLBased(false);
    (void)p.Getbin().InfixStr();
  }
  // Up to the limit a formula is sound.
  TFrmParser ok;
  ok.Setfrm(Nested("sin(", kMaxFormulaDepth - 1));
  EXPECT_TRUE(ok.OK()) << ok.errText();
  EXPECT_EQ(ok.Getxml().InfixStr(), Nested("sin(", kMaxFormulaDepth - 1));
  ok.Setfrm("@1" + Repeat("*@1", kMaxFormulaDepth - 1));
  EXPECT_TRUE(ok.OK()) << ok.errText();
}

TEST(FrmDepth, LegacyTextsRefuseDeepNesting) {
  struct Case {
    std::string text;
    bool useBinError;
    std::string error;
  } cases[] = {
      {"[L]" + Nested("(", 30000), true,
       "Parse Error: Nesting too deep. Beginning at: " + std::to_string(kMaxFormulaDepth + 1)},
      {"[L]" + Nested("sin(", 400000), true,
       "Parse Error: Nesting too deep. Beginning at: " + std::to_string(4 * (kMaxFormulaDepth + 1))},
      {"[L]" + Nested("(", 400000), false, "Parse error"},
      {"[L]" + Nested("(@1+", 30000), false, "Parse error"},
      {"[L]@1" + Repeat("*@1", 30000), false, "Parse error"},
  };
  for (const auto& c : cases) {
    for (bool xml : {true, false}) {
      SCOPED_TRACE(c.text.substr(0, 12) + (xml ? " xml" : " bin"));
      TFrmParser p;
      p.SetXMLBased(xml);
      p.SetLegacyXMLUseBinError(c.useBinError);
      p.Setfrm(c.text);
      if (xml) {
        EXPECT_TRUE(p.hasError());
        EXPECT_EQ(p.errText(), c.error);
      }
      EXPECT_EQ(p.Getxml().InfixStr(), TFormulaType().InfixStr());  // the empty legacy tree
      (void)p.Getbin().InfixStr();
      // Saved and read back, it is the same text.
      TFrmParser back;
      back.SetXMLBased(xml);
      back.SetLegacyXMLUseBinError(c.useBinError);
      back.Setfrm_L(p.Getfrm_L());
      EXPECT_EQ(back.Getfrm(), c.text);
    }
  }
}

// However a tree came to be, freeing it takes no stack per level.
TEST(FrmDepth, DeepTreesAreFreedWithoutRecursion) {
  {
    auto root = std::make_unique<TXMLFormula>();
    TXMLFormula* at = root.get();
    for (int i = 0; i < 400000; ++i) {
      auto next = std::make_unique<TXMLFormula>();
      TXMLFormula* n = next.get();
      at->variables.push_back(std::move(next));
      at = n;
    }
  }
  {
    auto root = std::make_unique<TFormulaType>();
    TFormulaType* at = root.get();
    for (int i = 0; i < 400000; ++i) {
      auto next = std::make_unique<TFormulaType>();
      TFormulaType* n = next.get();
      at->variables.push_back(std::move(next));
      at->variables.push_back(std::make_unique<TFormulaType>());
      at = n;
    }
  }
  SUCCEED();
}
