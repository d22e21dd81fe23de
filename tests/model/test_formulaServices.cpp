// What the document answers its formula parsers, and how a formula that does not convert
// reaches the check file and the writer of a BIN image.
#include <gtest/gtest.h>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Py.h"
#include "setup_binfrm.h"
#include "setup_data_fixture.h"
#include "setup_frm.h"

namespace gw {
namespace {

using test::AddDevice;
using test::AddFormula;
using test::AddPort;
using test::MakeDoc;

TEST(FormulaServices, DefaultDialectByProductAndLegacyOption) {
  struct Case {
    const char* code;
    bool legacy;
    char dialect;
  } cases[] = {{"VU6e", false, 'C'}, {"VU6e", true, 'L'}, {"QB5", false, 'B'}, {"QB5", true, 'L'}};
  for (const Case& c : cases) {
    auto doc = MakeDoc(c.code);
    doc->UseLegacyFormula = c.legacy;
    EXPECT_EQ(doc->GetDefaultFormulaParser(), c.dialect) << c.code << c.legacy;
    ObjektFrm* f = AddFormula(*doc, "@1");
    EXPECT_EQ(f->parser().rt(), RulesTypeFromText(std::string(1, c.dialect))) << c.code;
    EXPECT_EQ(f->parser().XMLBased(), doc->product()->bsetupGroup_XML()) << c.code;
  }
}

TEST(FormulaServices, AddressesAreCheckedAgainstTheObjects) {
  auto doc = MakeDoc("VU6e");
  Device* d = AddDevice(*doc, AddPort(*doc, 1), 3);
  struct Obj {
    std::uint8_t type;
    std::uint32_t up;
    const char* name;
  } objs[] = {{otDO, 10, "valve"}, {otAO, 11, "setpoint"}, {otAI, 12, "temp"}};
  for (int j = 0; j < 3; ++j) {
    Objekt* o = d->ObjectList().Items(j + 1);
    o->SetobjectType(objs[j].type);
    o->SetobjectAddrUp(objs[j].up);
    o->SetAddrName(objs[j].name);
  }
  struct Case {
    const char* formula;
    TTokenErrType err;
  } cases[] = {
      {"@10", ftet_addr_is_DO}, {"@valve", ftet_addr_is_DO}, {"@11", ftet_addr_is_AO},
      {"@12+1", ftet_init},     {"@temp", ftet_init},        {"@0", ftet_addr_not_found},
      {"@13", ftet_addr_not_found}, {"@nobody", ftet_addr_not_found},
  };
  for (const Case& c : cases) {
    ObjektFrm* f = AddFormula(*doc, c.formula);
    EXPECT_EQ(f->parser().errToken().errType, c.err) << c.formula;
    EXPECT_EQ(doc->formulaToRPNTest(f), c.err == ftet_init) << c.formula;
  }
}

TEST(FormulaServices, PythonCallsNeedAFunctionOfTheDevice) {
  auto doc = MakeDoc("VU6e");
  AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(5);
  EXPECT_FALSE(doc->hasPy());
  TLinuxConf_Py& py = *doc->LinuxConf().functionsPy();
  py.file_functions_py->Setcontent("def pyScale(x, k):\n    return x * k\n");
  py.toData();
  EXPECT_TRUE(doc->hasPy());  // the file has text, though no formula calls it
  struct Case {
    const char* name;
    std::int32_t argc;
    TTokenErrType err;
  } cases[] = {
      {"pyScale", 2, ftet_init},         {"pyScale", 3, ftet_py_argc}, {"pyScale", 0, ftet_py_zero_argc},
      {"pyOffset", 2, ftet_py_not_found}, {"pyOffset", 0, ftet_py_not_found},
  };
  for (const Case& c : cases) {
    TFrmToken call;
    call.token = c.name;
    call.argc = c.argc;
    EXPECT_EQ(doc->CheckFrmPy(call).errType, c.err) << c.name << " " << c.argc;
  }
  // Through a formula's own parser.
  EXPECT_TRUE(doc->formulaToRPNTest(AddFormula(*doc, "pyScale(@5;2)")));
  EXPECT_FALSE(doc->formulaToRPNTest(AddFormula(*doc, "pyScale(@5;2;3)")));
  EXPECT_FALSE(doc->formulaToRPNTest(AddFormula(*doc, "pyOffset(@5)")));

  auto other = MakeDoc("VU6e");
  AddFormula(*other, "pyOffset(@5)");
  EXPECT_TRUE(other->hasPy());  // no file, but a formula calls one
}

TEST(FormulaServices, ConversionReportsAndKeepsTheErrorCode) {
  auto doc = MakeDoc("VU6e");
  AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(5);
  ObjektFrm* good = AddFormula(*doc, "@5*2");
  ObjektFrm* bad = AddFormula(*doc, "@5*(");
  std::string code = "untouched";
  EXPECT_TRUE(doc->formulaToRPN(good, code));
  EXPECT_EQ(code, "untouched");
  EXPECT_TRUE(doc->formulaToRPN_e(good));  // no handler: only the result
  EXPECT_FALSE(doc->formulaToRPN(bad, code));
  EXPECT_EQ(code, bad->parser().errText());
  EXPECT_FALSE(code.empty());

  std::vector<std::string> reports;
  doc->OnStatusMessage = [&](TGWSetupBaseData*, const void* subject, const std::string& status,
                             const std::string& msg) {
    reports.push_back((subject == good ? "good " : subject == bad ? "bad " : "? ") + status + ": " + msg);
  };
  doc->formulaToRPN_e(good);
  doc->formulaToRPN_e(bad);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "good OK: Formula OK");
  EXPECT_EQ(reports[1], "bad Error: " + bad->parser().errText());
}

TEST(FormulaServices, AFormulaThatDoesNotConvertIsNeverSavedAsIfItWereTheConstant) {
  auto doc = MakeDoc("QB5");
  AddDevice(*doc, AddPort(*doc, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(5);
  AddFormula(*doc, "@5+1");
  ObjektFrm* bad = AddFormula(*doc, "@5+");
  // The writer's fallback keeps the image valid but tells that the formula is lost.
  std::string err;
  EXPECT_FALSE(doc->formulaToRPN0(bad, err));
  EXPECT_EQ(err, "Formula 2: " + bad->parser().errText());
  const TFormulaMembersList& m = bad->FormulaMembers();
  ASSERT_EQ(m.Count(), 1);
  EXPECT_EQ(m[0].formulaID, 1);
  EXPECT_EQ(m[0].operation, 0);
  EXPECT_EQ(m[0].operandType, 1);
  EXPECT_EQ(m[0].operand, 0u);
  // The save's check names it, and the caller learns that the check failed.
  {
    TSaveBracket bracket(*doc);
    EXPECT_FALSE(doc->SaveCheckOK());
    const auto errors = doc->SaveCheckErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "ERROR: Formula 2: " + bad->parser().errText());
  }
  bad->SetFormula("@5+2");
  {
    TSaveBracket bracket(*doc);
    EXPECT_TRUE(doc->SaveCheckOK());
    EXPECT_TRUE(doc->SaveCheckErrors().empty());
  }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// A formula copied from another document (a paste, a conversion to another product) is
// judged by the document it is in now: its objects, its product's judge and its
// formula option, also once the source document is gone.
TEST(FormulaServices, ACopiedFormulaAnswersToItsNewDocument) {
  auto src = MakeDoc("VU6e");
  AddDevice(*src, AddPort(*src, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(11);
  ObjektFrm* f = AddFormula(*src, "@11");
  ASSERT_TRUE(src->formulaToRPNTest(f));
  struct Case {
    const char* code;
    bool legacy;
    bool object11;  // the new document has an object at 11
    TFrmRulesType dialect;
  } cases[] = {
      {"VU6e", false, false, frmC}, {"VU6e", false, true, frmC}, {"QB5", false, false, frmB}, {"VU6e", true, false, frmL}};
  for (const Case& c : cases) {
    auto dst = MakeDoc(c.code);
    dst->UseLegacyFormula = c.legacy;
    if (c.object11) AddDevice(*dst, AddPort(*dst, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(11);
    auto* g = static_cast<ObjektFrm*>(dst->AddFormulasP(f, -1, 1));
    EXPECT_EQ(g->parser().XMLBased(), dst->product()->bsetupGroup_XML()) << c.code;
    EXPECT_EQ(g->parser().rt(), c.dialect) << c.code << c.legacy;
    if (!c.legacy) {
      EXPECT_EQ(dst->formulaToRPNTest(g), c.object11) << c.code;
    }
  }
  auto dst = MakeDoc("VU6e");
  auto* g = static_cast<ObjektFrm*>(dst->AddFormulasP(f, -1, 1));
  src.reset();
  EXPECT_FALSE(dst->formulaToRPNTest(g));
  AddDevice(*dst, AddPort(*dst, 1), 1)->ObjectList().Items(1)->SetobjectAddrUp(11);
  EXPECT_TRUE(dst->formulaToRPNTest(g));
}

// A copy keeps what the formula computes, whatever judge and default dialect the new
// document has: a paste, a copy onto an existing formula and a conversion to another
// product alike. Between documents of one kind the text stays as it was.
TEST(FormulaServices, ACopiedFormulaKeepsItsMeaningInTheNewDocument) {
  struct Kind {
    const char* code;
    bool legacy;
  };
  const Kind vu6{"VU6e", false}, vu6L{"VU6e", true}, qb5{"QB5", false}, qb5L{"QB5", true};
  enum Path { paste, onto, convert };
  struct Case {
    Kind from, to;
    const char* text;
  } cases[] = {
      {vu6, qb5, "@1 dbl @2 + 1"}, {vu6, vu6L, "@1/@2*@3"},     {vu6L, vu6, "@1/@2*@3"},
      {qb5, vu6, "@1 dbl @2 + 1"}, {qb5, vu6, "sin @1 + @2"},   {vu6, qb5L, "@1/@2*@3"},
      {qb5L, qb5, "@1/@2*@3"},     {vu6L, qb5, "@1/@2*@3"},     {vu6, vu6, "@1 dbl @2 + 1"},
      {vu6L, vu6L, "@1/@2*@3"},    {qb5, qb5, "sin @1 + @2"},   {qb5L, qb5L, "@1/@2*@3"},
      {vu6, qb5, "[C]@1/@2*@3"},   {vu6L, vu6, "[C]@1/@2*@3"},  {vu6, vu6L, ""},
      // Where the legacy readings of the two judges differ.
      {vu6L, qb5, "@1/@2/@3"},     {vu6L, qb5L, "@1/@2*@3"},    {qb5L, vu6L, "@1/@2*@3"},
      {qb5L, vu6, "sin @1 + @2"},  {vu6L, qb5L, "sin @1 + @2"}, {qb5L, vu6L, "sin @1 + @2"},
      {vu6L, qb5, "@1 dbl @2 + 1"}, {qb5L, vu6, "not @1 and @2"}, {vu6L, qb5L, "not @1 and @2"},
  };
  // What a formula of doc computes, in the form its judge uses.
  auto reading = [](TGWSetupData& doc, ObjektFrm& f) {
    TFrmParser& p = f.parser();
    if (doc.product()->bsetupGroup_XML()) return p.Getxml().InfixStr();
    p.ClearBin();
    return p.Getbin().InfixStr();
  };
  // The same, as one ordinary-arithmetic tree writes it: the forms of different judges
  // (the legacy tree, the binary steps, the tree) compare.
  auto meaning = [&](TGWSetupData& doc, ObjektFrm& f) {
    const std::string r = reading(doc, f);
    if (r.empty()) return r;
    TFrmParser ordinary;
    ordinary.Setfrm("[C]" + r);
    return ordinary.hasError() ? "fault: " + r : ordinary.Getxml().InfixStr();
  };
  int meaningWouldChange = 0;
  for (const Case& c : cases) {
    for (Path path : {paste, onto, convert}) {
      auto src = MakeDoc(c.from.code);
      src->UseLegacyFormula = c.from.legacy;
      ObjektFrm* f = AddFormula(*src, c.text);
      auto dst = MakeDoc(c.to.code);
      dst->UseLegacyFormula = c.to.legacy;
      ObjektFrm* g = nullptr;
      if (path == paste) {
        g = static_cast<ObjektFrm*>(dst->AddFormulasP(f, -1, 1));
      } else if (path == onto) {
        g = AddFormula(*dst, "@9");
        (void)g->parser();
        g->CopyObj(f);
      } else {
        dst->CopyFrom(src.get(), true);
        ASSERT_EQ(dst->FormulaCount(), 1);
        g = static_cast<ObjektFrm*>(dst->GetFrmObj(0));
      }
      ASSERT_NE(g, nullptr);
      const std::string where = std::string(c.from.code) + (c.from.legacy ? "/L" : "") + " -> " + c.to.code +
                                (c.to.legacy ? "/L" : "") + " \"" + c.text + "\" path " + std::to_string(path);
      // The copy computes what the source computed there, by that document's judge (an
      // empty text has nothing to keep and stays empty).
      const std::string computed = *c.text ? meaning(*src, *f) : meaning(*dst, *AddFormula(*dst, ""));
      ObjektFrm* plain = AddFormula(*dst, c.text);
      EXPECT_EQ(meaning(*dst, *g), computed) << where << " holds \"" << g->Formula() << '"';
      if (meaning(*dst, *plain) != computed) ++meaningWouldChange;
      if (!*c.text || (std::string(c.from.code) == c.to.code && c.from.legacy == c.to.legacy)) {
        EXPECT_EQ(g->Formula(), c.text) << where;
      }
      // The stored form reads back to the same meaning in the new document.
      ObjektFrm* back = AddFormula(*dst, "");
      back->SetFormulaL(g->FormulaL());
      EXPECT_EQ(meaning(*dst, *back), computed) << where;
    }
  }
  // The table holds copies that a plain re-reading would change.
  EXPECT_GE(meaningWouldChange, 3 * 5);
}

// The judge and dialect follow a change of the product or of the formula option, and
// the binary steps carry the formula's current number, as the BIN image needs.
TEST(FormulaServices, ExistingFormulasFollowTheDocument) {
  auto doc = MakeDoc("VU6e");
  AddFormula(*doc, "1");
  ObjektFrm* f = AddFormula(*doc, "@1+2");
  ASSERT_TRUE(f->parser().XMLBased());
  doc->UseLegacyFormula = true;
  EXPECT_EQ(f->parser().rt(), frmL);
  doc->UseLegacyFormula = false;
  doc->product()->SetCode("QB5");
  EXPECT_FALSE(f->parser().XMLBased());
  EXPECT_EQ(f->parser().rt(), frmB);
  for (std::int32_t expected : {1, 0}) {
    f->parser().ClearBin();
    ASSERT_GT(f->FormulaMembers().Count(), 0);
    for (std::int32_t i = 0; i < f->FormulaMembers().Count(); ++i)
      EXPECT_EQ(f->FormulaMembers()[i].formulaID, expected) << i;
    doc->RemoveFormulas(0, 1);
  }
}

// What a formula computes, as one ordinary-arithmetic tree writes it, whatever judge
// its document has: the forms of the judges (tree, legacy tree, binary steps) compare.
std::string Computed(TGWSetupData& doc, ObjektFrm& f) {
  TFrmParser& p = f.parser();
  std::string r;
  if (doc.product()->bsetupGroup_XML()) {
    r = p.Getxml().InfixStr();
  } else {
    TFrmParser fresh;
    fresh.SetJudgeAndDialect(p.XMLBased(), p.r());
    fresh.Setfrm(p.Getfrm());
    r = fresh.Getbin().InfixStr();
  }
  TFrmParser ordinary;
  ordinary.Setfrm("[C]" + r);
  return ordinary.hasError() ? "fault: " + r : ordinary.Getxml().InfixStr();
}

// A change of the product or of the formula option: every formula goes on computing
// what it computed, and its steps follow (for the BIN image and for a copy).
TEST(FormulaServices, AChangeOfProductOrOptionKeepsWhatFormulasCompute) {
  struct Case {
    const char* code;
    bool legacy;
    const char* toCode;
    bool toLegacy;
  } changes[] = {{"VU6e", false, "QB5", false}, {"QB5", false, "VU6e", false}, {"VU6e", false, "VU6e", true},
                 {"VU6e", true, "VU6e", false}, {"QB5", true, "VU6e", false},  {"VU6e", true, "QB5", false},
                 {"QB5", false, "QB5", true}};
  for (const Case& c : changes)
    for (const char* text : {"sin @1 + @2", "@1/@2*@3", "@1/@2/@3", "@1 dbl @2 + 1", "not @1 and @2", "@1+@2"}) {
      const std::string where = std::string(c.code) + (c.legacy ? "/L" : "") + " -> " + c.toCode +
                                (c.toLegacy ? "/L" : "") + " \"" + text + "\"";
      auto doc = MakeDoc(c.code);
      doc->UseLegacyFormula = c.legacy;
      ObjektFrm* f = AddFormula(*doc, text);
      const std::string before = Computed(*doc, *f);
      (void)f->FormulaMembers();  // handed out before the change
      auto other = MakeDoc(c.toCode);
      other->UseLegacyFormula = c.toLegacy;
      doc->product()->SetCode(c.toCode);
      doc->UseLegacyFormula = c.toLegacy;
      // A copy made first, from the formula not asked since the change.
      ObjektFrm* copy = static_cast<ObjektFrm*>(other->AddFormulasP(f, -1, 1));
      EXPECT_EQ(Computed(*doc, *f), before) << where << " holds \"" << f->Formula() << '"';
      // The steps handed out are those of the current reading.
      ObjektFrm* same = AddFormula(*doc, f->Formula());
      EXPECT_EQ(f->FormulaMembers().InfixStr(), same->FormulaMembers().InfixStr()) << where;
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(Computed(*other, *copy), before) << where << " copy holds \"" << copy->Formula() << '"';
      ObjektFrm* sameThere = AddFormula(*other, copy->Formula());
      EXPECT_EQ(copy->FormulaMembers().InfixStr(), sameThere->FormulaMembers().InfixStr()) << where;
    }
}

}  // namespace
}  // namespace gw
