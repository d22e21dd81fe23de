#include <gtest/gtest.h>

#include "model_fakes.h"
#include "setup_binfrm.h"
#include "setup_data_fixture.h"
#include "setup_frm.h"
#include "setup_modelRoutines.h"
#include "setup_typeDefs_frm.h"

using namespace gw;
using namespace gw::test;

namespace {
// A document whose name lookup knows one object name.
struct NamingDoc : FakeDoc {
  std::uint32_t NameToAddrHook(std::string_view text) override {
    if (text == "pump") return 1201;
    return TGWSetupCData::NameToAddrHook(text);
  }
};
}  // namespace

TEST(ObjektFrm, DefaultsAndNames) {
  ObjektFrm f;
  EXPECT_EQ(f.devName(), "f");
  EXPECT_EQ(f.AddrFullName(), "f.0.di");
  EXPECT_EQ(f.DOAOName(), "0");
  EXPECT_EQ(f.FormulaDenyDOName(), "0");
  EXPECT_EQ(f.DIDO, 1);
  EXPECT_EQ(f.FormulaExecutionCount, gw_etNone);
  EXPECT_EQ(f.FormulaDelay.val, 0u);
  EXPECT_EQ(f.Formula(), "");
  EXPECT_EQ(ObjectDisplayId(f), "F-1");
  TClickedCell c;
  c.obj = &f;
  EXPECT_EQ(c.frm(), &f);
  EXPECT_EQ(c.zrk(), nullptr);
}

TEST(ObjektFrm, ByteProperties) {
  ObjektFrm f;
  struct Case {
    std::uint8_t in, out;
  } cases[] = {{2, 2}, {4, 3}, {200, 3}, {0, 0}};
  for (auto c : cases) {
    f.Setbyte_FormulaExecutionCount(c.in);
    EXPECT_EQ(f.byte_FormulaExecutionCount(), c.out);
  }
  f.Setbyte_FormulaBlinkLED(9);
  EXPECT_TRUE(f.FormulaBlinkLED);
  EXPECT_EQ(f.byte_FormulaBlinkLED(), 1);
}

TEST(ObjektFrm, OutputAndDenyNames) {
  NamingDoc doc;
  ObjektFrm f;
  f.SetobjectAddrDown(17);
  EXPECT_EQ(f.objectAddrDownStr(), "17");
  f.SetobjectAddrDownStr("pump");
  EXPECT_EQ(f.objectAddrDown(), 0u);  // no document: the name is no number
  f.Setparent(&doc);
  EXPECT_EQ(f.objectAddrDown(), 1201u);
  f.SetFormulaDenyDOName("pump");
  EXPECT_EQ(f.FormulaDenyDO(), 1201u);
  f.SetFormulaDenyDO(5);
  EXPECT_EQ(f.FormulaDenyDOName(), "5");

  ObjektFrm lone;
  lone.SetFormulaDenyDOName("pump");
  EXPECT_EQ(lone.FormulaDenyDO(), 0u);
  lone.SetFormulaDenyDOName("12");
  EXPECT_EQ(lone.FormulaDenyDO(), 12u);

  // A copy holds the resolved output address as text.
  ObjektFrm copy(&f);
  EXPECT_EQ(copy.DOAOName(), "1201");
  EXPECT_EQ(copy.FormulaDenyDOName(), "5");
}

TEST(ObjektFrm, AddressesOfTheFormula) {
  ObjektFrm f;
  f.SetFormula("@5 + @5 * @7");
  EXPECT_EQ(f.addresses().Count(), 2);
  EXPECT_EQ(f.addresses().getAddrCount(5), 2);
  EXPECT_TRUE(f.isObjAddrInFormula(5));
  EXPECT_TRUE(f.isObjAddrInFormula(7));
  EXPECT_FALSE(f.isObjAddrInFormula(6));
  f.SetFormula("@6");
  EXPECT_TRUE(f.isObjAddrInFormula(6));
  EXPECT_FALSE(f.isObjAddrInFormula(5));
}

TEST(ObjektFrm, OpcAndCopy) {
  FakeDevice dev;
  dev.opcLinkId = 3;
  ObjektFrm f;
  f.SetOwnerDevice(&dev);
  f.FrmOPCLinkID = 4;
  EXPECT_FALSE(f.inOPC(3));
  EXPECT_TRUE(f.inOPC(4));

  f.SetFormula("@1 + @2");
  f.DIDO = 4;
  f.alarmNr = 2;
  f.Setbyte_FormulaExecutionCount(2);
  f.FormulaDelay.val = 1500;
  ObjektFrm c;
  c.Setid(3);
  c.CopyObj(&f);
  EXPECT_EQ(c.Formula(), "@1 + @2");
  EXPECT_EQ(c.DIDO, 4);
  EXPECT_EQ(c.alarmNr, 2);
  EXPECT_EQ(c.FormulaExecutionCount, gw_et5);
  EXPECT_EQ(c.FormulaDelay.val, 1500u);
  ASSERT_EQ(c.FormulaMembers().Count(), f.FormulaMembers().Count());
  for (int i = 0; i < c.FormulaMembers().Count(); ++i) EXPECT_EQ(c.FormulaMembers()[i].formulaID, 3);
}

namespace {
// A document that installs its checks as the full document does.
struct CheckingDoc : FakeDoc {
  int wired = 0;
  bool WireFormulaParser(TFrmParser& p) override {
    ++wired;
    p.SetXMLBased(false);
    p.OnCheckAddr = [](const TFrmToken& t) {
      TFrmToken r = t;
      if (t.addr() == "99") r.errType = ftet_addr_not_found;
      return r;
    };
    return true;
  }
};
}  // namespace

TEST(ObjektFrm, ParserIsWiredOnceWithinADocument) {
  CheckingDoc doc;
  ObjektFrm f;
  f.Setid(4);
  f.SetFormula("@99");
  // Without a document nothing checks the addresses.
  EXPECT_FALSE(f.parser().OnCheckAddr);
  EXPECT_TRUE(f.parser().LegacyXMLUseBinError());
  EXPECT_EQ(f.parser().GetfrmID(), 4);
  EXPECT_FALSE(f.parser().hasError());

  f.Setparent(&doc);
  EXPECT_TRUE(f.parser().hasError());
  f.parser();
  EXPECT_EQ(doc.wired, 1);
  EXPECT_FALSE(f.parser().XMLBased());
  f.SetFormula("@5");
  EXPECT_FALSE(f.parser().hasError());
}

TEST(ObjektFrm, CountedAsAlwaysInUse) {
  FakeDoc doc;
  FakeDevice dev;
  dev.inUse = false;
  ObjektFrm f;
  Attach(f, &dev, &doc);
  f.SetobjectAddrUp(40);
  f.SetAddrName("sum");
  EXPECT_EQ(f.upAddrState()->Id(cidAddrTypeInUse), "40_DI_1");
  EXPECT_EQ(doc.counter.GetNameCount("f.sum"), 1);
}

// A copy onto itself changes nothing: text, members and output stay.
TEST(ObjektFrm, CopyOntoItselfKeepsEverything) {
  FakeDoc doc;
  ObjektFrm f;
  f.Setparent(&doc);
  f.SetFormula("@1+@2");
  f.SetobjectAddrDownStr("pump");
  const std::uint16_t members = f.formulaMemberCount();
  ASSERT_GT(members, 0);
  f.CopyObj(&f);
  EXPECT_EQ(f.Formula(), "@1+@2");
  EXPECT_EQ(f.formulaMemberCount(), members);
  EXPECT_EQ(f.DOAOName(), "pump");
}

namespace {

// Everything a formula object shows of its formula, in one text; asking wires the
// parser, as any use does. Then the steps again from the parser's own reading, after a
// change of the zero-on-error setting (which reads nothing again).
std::string FormulaState(ObjektFrm& f) {
  std::string s;
  auto token = [&s](const char* what, const TFrmToken& t) {
    s += std::string(what) + "=" + t.token + "/" + std::to_string(t.pos) + "/" + std::to_string(t.typ) + "/" +
         std::to_string(t.errType) + ";";
  };
  auto members = [&s](const TFormulaMembersList& m) {
    s += "members:";
    for (int i = 0; i < m.Count(); ++i)
      s += std::to_string(m[i].formulaID) + "." + std::to_string(m[i].operation) + "." +
           std::to_string(m[i].operandType) + "." + std::to_string(m[i].operand) + ",";
    s += ";";
  };
  s += "text=" + f.Formula() + ";stored=" + f.FormulaL() + ";";
  TFrmParser& p = f.parser();
  s += "r=" + p.r() + ";rt=" + std::to_string(p.rt()) + ";xml=" + std::to_string(p.XMLBased()) +
       ";useBinErr=" + std::to_string(p.LegacyXMLUseBinError()) + ";zero=" + std::to_string(p.BinZeroOnErr()) +
       ";used=" + std::to_string(p.rulesUsedType()) + ";nr=" + p.frmNR() + ";wr=" + p.frmWR() +
       ";id=" + std::to_string(p.GetfrmID()) + ";ok=" + std::to_string(p.OK()) + ";err=" + p.errText() + ";";
  token("bin", p.GetbinT());
  token("xml", p.GetxmlT());
  s += "infix=" + p.GetInfix().Text() + "/" + std::to_string(p.GetInfix().Count()) + "/" +
       std::to_string(p.GetInfix().parsedWith) + "/" + std::to_string(p.GetInfix().FirstErrPos) + ";";
  s += "postfix=" + p.GetPostfix().Text() + "/" + std::to_string(p.GetPostfix().parsedWith) + ";";
  s += "addresses=" + std::to_string(f.addresses().Count()) + ";";
  for (const std::string& w : p.LegacyWarnings()) s += "warning=" + w + ";";
  members(f.FormulaMembers());
  s += "fields=" + std::to_string(f.DIDO) + "," + std::to_string(f.alarmNr) + "," + f.DOAOName() + "," +
       f.FormulaDenyDOName() + "," + std::to_string(f.FormulaDenyDO()) + "," + std::to_string(f.FrmOPCLinkID) + "," +
       std::to_string(f.FormulaExecutionCount) + "," + std::to_string(f.FormulaDelay.val) + "," +
       std::to_string(f.FormulaBlinkLED) + "," + std::to_string(f.enableFirstControl) + "," +
       std::to_string(f.objectAddrDown()) + "," + f.objectAddrDownStr() + ";";
  s += "object=" + std::to_string(f.RegisterObjAddr()) + "," + std::to_string(f.parent() != nullptr) + "," +
       std::to_string(f.GetgwVersion()) + "," + std::to_string(f.objectType()) + "," +
       std::to_string(f.objectSubTypeUp()) + "," + std::to_string(f.objectAddrUp()) + "," + f.AddrName() + "," +
       f.Comment() + "," + f.forbiddenPorts2().rangeString() + "," + std::to_string(f.index) + "," +
       std::to_string(f.HighDeadBand) + "," + std::to_string(f.intermediateEvNr) + "," + std::to_string(f.wtime) +
       "," + std::to_string(f.FilterChange) + "," + f.UnitStr + "," + std::to_string(f.errorCh()) + ";";
  p.SetBinZeroOnErr(true);
  p.ClearBin();
  members(f.FormulaMembers());
  return s;
}

}  // namespace

// A new formula object starts from the empty text without reading it twice, and a copy
// of an empty formula skips the copy of the parser: both show what an object reset and
// then copied in full shows, with every kind of original.
TEST(ObjektFrm, NewObjectsAsResetAndCopiedInFull) {
  struct Case {
    const char* name;
    const char* code;  // the document the original is in; none when empty
    bool legacy;
    const char* text;     // the original's formula; nullptr: untouched
    bool handedOut;       // the original's steps handed out and changed
  } cases[] = {
      {"lone, untouched", "", false, nullptr, false},
      {"lone, emptied", "", false, "", false},
      {"lone, formula", "", false, "@1+@2", false},
      {"lone, steps changed", "", false, nullptr, true},
      {"xml document, untouched", "VU6e", false, nullptr, false},
      {"xml document, steps changed", "VU6e", false, nullptr, true},
      {"xml document, invalid", "VU6e", false, "X1+X2", false},
      {"xml document, legacy text", "VU6e", false, "[L]@1*@2", false},
      {"binary document, untouched", "QB5", false, nullptr, false},
      {"binary document, formula", "QB5", false, "@3-1", false},
      {"legacy default, untouched", "VU6e", true, nullptr, false},
      {"legacy default, formula", "VU6e", true, "@1+@2*3", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TGWSetupData> doc;
    ObjektFrm lone;
    ObjektFrm* original = &lone;
    if (*c.code) {
      doc = test::MakeDoc(c.code);
      doc->UseLegacyFormula = c.legacy;
      doc->AddFormulasPS(nullptr, -1, 1);
      original = doc->GetFrmObjX(0);
      ASSERT_NE(original, nullptr) << c.name;
    }
    original->Setid(2);
    original->DIDO = 3;
    original->alarmNr = 7;
    if (c.text) original->SetFormula(c.text);
    if (c.handedOut) original->FormulaMembers().AddNew().setV(2, 1, 1, 42);
    if (doc) doc->UseLegacyFormula = c.legacy;

    // The old way: a reset object, then the full copy (parser and steps) onto it.
    ObjektFrm old;
    old.CopyObj(original);
    old.Setid(5);
    ObjektFrm made(original);
    made.Setid(5);
    EXPECT_EQ(FormulaState(made), FormulaState(old)) << c.name;

    // A used object reset, against a new one (a document's dialect stays with the
    // parser, so only outside one).
    if (doc) continue;
    for (bool reg : {true, false}) {
      ObjektFrm used(original, !reg);
      used.SetFormula("@4/2");
      used.FormulaMembers();
      used.DIDO = 9;
      used.FormulaBlinkLED = true;
      used.SetComment("used");
      used.initDef(reg);
      ObjektFrm fresh(nullptr, reg);
      EXPECT_EQ(FormulaState(used), FormulaState(fresh)) << c.name << reg;
    }
  }
}

// The empty text's tokens, kept from one reading, are those of a reading of their own.
TEST(ObjektFrm, EmptyTextTokensAsRead) {
  TFrmTokenList read;
  formulaToTokensT("", read, frm_init);
  for (const char* before : {"", "@1+@2", "[B]@1"}) {
    TFrmParser p;
    p.Setfrm(before);
    p.Setfrm("");
    EXPECT_EQ(p.GetInfix().Count(), read.Count()) << before;
    EXPECT_EQ(p.GetInfix().parsedWith, read.parsedWith) << before;
    EXPECT_EQ(p.GetInfix().FirstErrPos, read.FirstErrPos) << before;
    EXPECT_EQ(p.GetInfix().Text(), read.Text()) << before;
  }
}

// A copy onto a formula object whose steps were handed out (and changed) before takes
// the source's steps only, as a copy onto a new object does.
TEST(ObjektFrm, ACopyOntoAUsedFormulaTakesOnlyTheSourcesSteps) {
  for (const char* usedText : {"@4/2", "@1+@2+@3", ""}) {
    for (const char* sourceText : {"@1+@2", "", "@7*3"}) {
      SCOPED_TRACE(std::string(usedText) + " <- " + sourceText);
      ObjektFrm source;
      source.SetFormula(sourceText);
      source.FormulaMembers();
      ObjektFrm used;
      used.SetFormula(usedText);
      used.FormulaMembers().AddNew().setV(2, 1, 1, 42);
      used.CopyObj(&source);
      ObjektFrm fresh;
      fresh.CopyObj(&source);
      EXPECT_EQ(FormulaState(used), FormulaState(fresh));
      EXPECT_EQ(used.FormulaMembers().Count(), source.FormulaMembers().Count());
    }
  }
}
