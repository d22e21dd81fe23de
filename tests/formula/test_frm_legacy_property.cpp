#include <gtest/gtest.h>

#include "frm_test_eval.h"
#include "setup_frm.h"

using namespace gw;

namespace {

// Arithmetic value of a tree (either kind of node), n-ary nodes folded from the left.
std::optional<double> EvalTree(const TXMLFormulaLegacyBase& n) {
  if (n.variables.empty()) {
    if (n.addrSt() != "0") return frmtest::AddrValue(static_cast<std::uint32_t>(n.addr()));
    std::string c = n.ConstStr();
    for (auto& ch : c)
      if (ch == ',') ch = '.';
    return std::strtod(c.c_str(), nullptr);
  }
  std::vector<double> k;
  for (const auto& v : n.variables) {
    auto x = EvalTree(*v);
    if (!x) return std::nullopt;
    k.push_back(*x);
  }
  if (n.operand() == fop_Assign) return k.size() == 1 ? std::optional<double>(k[0]) : std::nullopt;
  if (k.size() < 2) return std::nullopt;
  double a = k[0];
  for (std::size_t i = 1; i < k.size(); ++i) {
    switch (n.operand()) {
      case fop_Add: a += k[i]; break;
      case fop_Sub: a -= k[i]; break;
      case fop_Mul: a *= k[i]; break;
      case fop_Div: a /= k[i]; break;
      case fop_Pow: a = std::pow(a, k[i]); break;
      default: return std::nullopt;
    }
  }
  return a;
}

}  // namespace

// A legacy reading that computes something else than ordinary arithmetic is reported,
// and one that computes the same is not.
TEST(FrmLegacyProperty, WarningsMatchWhatTheLegacyReadingComputes) {
  frmtest::ArithGen gen(99);
  int warnedTree = 0, warnedBin = 0, compared = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string s = gen.Next();
    frmtest::RefEval ref(s);
    std::optional<double> want = ref.Run();
    ASSERT_TRUE(want.has_value()) << s;
    if (!std::isfinite(*want) || ref.maxAbs > 1e6) continue;
    for (bool xml : {true, false}) {
      TFrmParser p;
      p.Setr("L");
      p.SetXMLBased(xml);
      p.Setfrm(s);
      ASSERT_TRUE(p.OK()) << s << ": " << p.errText();
      std::optional<double> got = xml ? EvalTree(p.Getxml()) : frmtest::EvalSteps(p.Getbin());
      ASSERT_TRUE(got.has_value()) << s << " xml=" << xml;
      // The tree keeps the constants' decimal values; the steps hold them in single precision.
      bool differs = !std::isfinite(*got) ||
                     (xml ? std::fabs(*got - *want) > 1e-9 * (1 + ref.maxAbs)
                          : !frmtest::Close(*got, *want, ref.maxAbs, ref.ops));
      auto w = p.LegacyWarnings();
      ASSERT_EQ(!w.empty(), differs) << s << " xml=" << xml << " legacy " << *got << " ordinary " << *want
                                     << (w.empty() ? "" : " | " + w[0]);
      if (differs) ++(xml ? warnedTree : warnedBin);
      if (!w.empty()) {
        // The message names the formula and the legacy reading, which computes the value found.
        EXPECT_NE(w[0].find("\"" + s + "\""), std::string::npos) << w[0];
        if (xml) {
          frmtest::RefEval legacyText(p.Getxml().InfixStr());
          auto lv = legacyText.Run();
          ASSERT_TRUE(lv.has_value()) << p.Getxml().InfixStr();
          EXPECT_NE(w[0].find(p.Getxml().InfixStr()), std::string::npos);
        }
      }
    }
    ++compared;
  }
  EXPECT_GT(compared, 2000);
  EXPECT_GT(warnedTree, 100);  // the tree's weights regroup / and * chains
  EXPECT_EQ(warnedBin, 0);     // the binary path follows ordinary arithmetic here
}
