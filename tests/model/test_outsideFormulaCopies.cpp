// Formulas copied across documents and judges: the forms each device computes, dumped
// for an outside evaluation on sample inputs (GW_FRM_DUMP names the output file).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "setup_binfrm.h"
#include "setup_data_fixture.h"
#include "setup_frm.h"

namespace gw {
namespace {

using test::AddFormula;
using test::MakeDoc;

// Gives the form in which the formula's own document computes it, marked X for XML steps or B for
// binary ones. A parser error goes in front without ending the dump, and an unknown object does
// not count as one.
std::string Judged(TGWSetupData& doc, ObjektFrm& f) {
  TFrmParser& p = f.parser();
  const std::string err = p.hasError() && p.errText().find("No such object") == std::string::npos ? "ERR:" + p.errText() + " " : "";
  if (doc.product()->bsetupGroup_XML()) return err + "X:" + p.Getxml().InfixStr();
  // Steps kept from an earlier reading or copy would hide how this parser reads the text, so they
  // are dropped before Getbin.
  p.ClearBin();
  return err + "B:" + p.Getbin().InfixStr();
}

// Runs only when disabled tests are asked for, with GW_FRM_DUMP set. It writes 320 rows: 4 source
// kinds by 4 target kinds by 20 texts.
TEST(OutsideFormulaCopies, DISABLED_Dump) {
  const char* out = std::getenv("GW_FRM_DUMP");
  ASSERT_NE(out, nullptr);
  std::ofstream o(out);
  struct Kind {
    const char* code;
    bool legacy;
  };
  const Kind kinds[] = {{"VU6e", false}, {"VU6e", true}, {"QB5", false}, {"QB5", true}};
  // Grouping can change the result: with 8, 4 and 2, @1/@2*@3 is 4 when read from the left, but 1
  // when the product is taken first.
  const char* texts[] = {"@1/@2*@3",      "@1/@2/@3",      "sin @1 + @2",  "@1 dbl @2 + 1", "not @1 and @2",
                         "@1-@2-@3",      "@1-@2+@3",      "@1*@2/@3",     "-@1*@2",        "@1,5+@2",
                         "@1 / 2,5 * @2", "@1+@2*@3",      "(@1+@2)*@3",   "@1/(@2*@3)",    "abs @1 - @2",
                         "@1*2,5-@2/0,5", "cos @1 * @2",   "@1 or @2 and @3", "sqrt @1 + @2", "@1 - -@2"};
  for (const Kind& a : kinds)
    for (const Kind& b : kinds)
      for (const char* t : texts) {
        auto src = MakeDoc(a.code);
        src->UseLegacyFormula = a.legacy;
        ObjektFrm* f = AddFormula(*src, t);
        auto dst = MakeDoc(b.code);
        dst->UseLegacyFormula = b.legacy;
        ObjektFrm* g = static_cast<ObjektFrm*>(dst->AddFormulasP(f, -1, 1));
        ASSERT_NE(g, nullptr);
        // Copied, then stored and read back there.
        ObjektFrm* back = AddFormula(*dst, "");
        // FormulaL is the stored form, so a difference between g and back is something lost in
        // storing or reading.
        back->SetFormulaL(g->FormulaL());
        // Whole-document conversion.
        auto conv = MakeDoc(b.code);
        conv->UseLegacyFormula = b.legacy;
        conv->CopyFrom(src.get(), true);
        ObjektFrm* h = static_cast<ObjektFrm*>(conv->GetFrmObj(0));
        // Nine columns split by tabs: both kinds (/L for legacy), the text, the judged original,
        // copy, read-back and converted formulas, then the copy's shown and stored text.
        o << a.code << (a.legacy ? "/L" : "") << "\t" << b.code << (b.legacy ? "/L" : "") << "\t" << t << "\t"
          << Judged(*src, *f) << "\t" << Judged(*dst, *g) << "\t" << Judged(*dst, *back) << "\t"
          << Judged(*conv, *h) << "\t" << g->Formula() << "\t" << g->FormulaL() << "\n";
      }
}

// Only the copying is timed; the source is filled before t0, with a last address that cycles from
// 3 to 52.
double CopySeconds(int n) {
  auto src = MakeDoc("VU6e");
  src->UseLegacyFormula = true;
  for (int i = 0; i < n; ++i) AddFormula(*src, "@1/@2*@" + std::to_string(i % 50 + 3));
  auto dst = MakeDoc("QB5");
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) dst->AddFormulasP(src->GetFrmObj(i), -1, 1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The count doubles at each step, so a time that doubles too points to linear cost, and one that
// quadruples to quadratic cost.
TEST(OutsideFormulaCopies, DISABLED_Scales) {
  for (int n : {2000, 4000, 8000}) std::printf("n=%d copy one at a time %.3fs\n", n, CopySeconds(n));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(OutsideFormulaCopies, DISABLED_DecimalPoints) {
  for (const char* t : {"[C]@1*2,5", "[L]@1*2,5", "[B]@1*2,5", "@1 * 2,5 ", "@1\t*\t2,5", "1,5e2*@1", "'@1*2,5",
                        "@1*2,5 # x", "@1*02,50", "sin(2,5)*@1", "@1*2,5;", " @1*2,5"}) {
    for (const char* code : {"VU6e", "QB5"}) {
      auto doc = test::MakeDoc(code);
      ObjektFrm* f = test::AddFormula(*doc, t);
      std::printf("%-5s %-14s -> %-14s err=%s\n", code, t, f->parser().WithDecimalPoints().c_str(),
                  f->parser().hasError() ? f->parser().errText().c_str() : "");
    }
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// Copied, then the source document is gone: the copy still reads (run under ASan).
TEST(OutsideFormulaCopies, DISABLED_CopyOutlivesItsSource) {
  for (bool legacy : {false, true}) {
    auto dst = test::MakeDoc("QB5");
    ObjektFrm* g = nullptr;
    TFormulaMembersList* held = nullptr;
    {
      auto src = test::MakeDoc("VU6e");
      src->UseLegacyFormula = legacy;
      ObjektFrm* f = test::AddFormula(*src, "@1/@2*@3");
      // Asking for the members makes the source hand out its steps before the copy. The pointer
      // dangles once src is gone and must not be read.
      held = &f->FormulaMembers();
      g = static_cast<ObjektFrm*>(dst->AddFormulasP(f, -1, 1));
    }
    (void)held;
    ASSERT_NE(g, nullptr);
    // The copy is now read under the opposite dialect and the XML product, after its source is
    // destroyed. Nothing is compared, so only a memory checker can report a stale pointer.
    dst->UseLegacyFormula = !legacy;
    dst->product()->SetCode("VU6e");
    std::printf("%s | %s\n", g->Formula().c_str(), g->FormulaMembers().InfixStr().c_str());
  }
}

}  // namespace
}  // namespace gw
