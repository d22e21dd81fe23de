// A formula's text through a CSV save and load, under each judge and default dialect a
// document can have: the text read back is the one saved, a second save writes the
// same bytes, and a load gives what setting the saved text on a prepared document gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "csv_fixture.h"
#include "setup_frm.h"

namespace gw {
namespace {

using test::MakeDoc;

struct DocKind {
  const char* code;  // VU6 judges formulas by their XML tree, QB5 by their binary steps
  bool legacy;       // the document's own formulas are in the legacy dialect
  char dialect;      // the default dialect that gives
};

const DocKind kKinds[] = {{"VU6", false, 'C'}, {"VU6", true, 'L'}, {"QB5", false, 'B'}, {"QB5", true, 'L'}};

// Texts whose legacy reading agrees with or differs from the ordinary one, with each
// marker, and faulty ones.
const char* const kTexts[] = {
    "@1 + @2",
    "@1/@2*@3",           // the legacy tree reads @1*@2*@3
    "@1 dbl @2 + 1",      // "dbl" binds weakest in the binary-function dialect
    "@1 - @2 - @3",
    "sin @1 + @2",        // the binary-function dialect reads sin(@1 + @2)
    "[B]sin @1 + @2",
    "@1 = 1 and @2 = 2",  // no "=" in the binary steps but in the legacy ones
    "[L]@1 = 1 and @2 = 2",
    "[C]@1/@2*@3",
    "[C][C]@1/@2*@3",
    "[L]@1/@2*@3",
    "[L]@1 + @2",
    "[B]@1/@2*@3",
    "[B]@1 dbl @2 + 1",
    "[N]@1 * (@2 * @3)",
    "@1 >= 10 xor @2 <> 3",  // faulty in every dialect
    "@1 +",
    "@obj_1 + @2.sub",       // names: no legacy reading
    "",
};

std::unique_ptr<TGWSetupData> Doc(const DocKind& k) {
  auto doc = MakeDoc(k.code);
  doc->UseLegacyFormula = k.legacy;
  return doc;
}

// A formula as a user gets it: added to the document, then its text typed in.
ObjektFrm* Typed(TGWSetupData& doc, const std::string& text) {
  doc.AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = doc.GetFrmObjX(doc.FormulaCount() - 1);
  f->parser();
  f->SetFormula(text);
  return f;
}

TStrings Save(TGWSetupData& doc) {
  TCSVFormat f;
  f.SetGWSetup(&doc);
  TStrings lines;
  EXPECT_TRUE(f.saveCSVConf(lines, false, 0));
  return lines;
}

// The section's keyword, captions and rows.
TStrings FormulaSection(const TStrings& lines) {
  TStrings r;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "#Formula Object Configuration") continue;
    r.push_back(lines[i]);
    for (std::size_t j = i + 1; j < lines.size() && (j == i + 1 || !lines[j].starts_with("#")); ++j)
      r.push_back(lines[j]);
    break;
  }
  return r;
}

void Load(TGWSetupData& doc, const TStrings& lines) {
  TCSVFormat f;
  f.SetGWSetup(&doc);
  EXPECT_TRUE(f.loadCSVConf(lines));
}

std::string Show(const std::string& s) { return "\"" + s + "\""; }

TEST(CSVFormulaDialects, ALoadKeepsEachTextUnderEveryJudgeAndDialect) {
  for (const DocKind& k : kKinds) {
    // The table reaches the storage form's markers: some texts are stored otherwise.
    int storedOtherwise = 0;
    for (const char* text : kTexts) {
      SCOPED_TRACE(std::string(k.code) + (k.legacy ? " legacy " : " ") + Show(text));
      auto a = Doc(k);
      ObjektFrm* typed = Typed(*a, text);
      ASSERT_EQ(typed->parser().rt(), RulesTypeFromText(std::string(1, k.dialect)));
      const std::string stored = typed->FormulaL();
      if (stored != text) ++storedOtherwise;
      const TStrings first = Save(*a);

      auto b = Doc(k);
      Load(*b, first);
      ASSERT_EQ(b->FormulaCount(), 1);
      ObjektFrm* loaded = b->GetFrmObjX(0);

      // What the stored text gives on a document that is ready for it.
      auto c = Doc(k);
      c->AddFormulasPS(nullptr, -1, 1);
      ObjektFrm* direct = c->GetFrmObjX(0);
      direct->parser();
      direct->SetFormulaL(stored);

      EXPECT_EQ(Show(loaded->Formula()), Show(direct->Formula())) << "stored " << Show(stored);
      EXPECT_EQ(Show(loaded->Formula()), Show(typed->Formula())) << "stored " << Show(stored);
      EXPECT_EQ(loaded->parser().frmWR(), typed->parser().frmWR());
      EXPECT_EQ(Show(loaded->FormulaL()), Show(stored));
      EXPECT_EQ(FormulaSection(Save(*b)), FormulaSection(first));
    }
    // A legacy document stores each text as it stands.
    if (k.legacy)
      EXPECT_EQ(storedOtherwise, 0) << k.code;
    else
      EXPECT_GE(storedOtherwise, 2) << k.code;
  }
}

// The stored text is read by the rules of the document the formula is in, also when
// nothing has asked for its parser yet (an object made without a model to copy).
TEST(CSVFormulaDialects, AStoredTextIsReadByTheDocumentsRulesBeforeAnyOtherUse) {
  for (const DocKind& k : kKinds) {
    for (const char* text : kTexts) {
      SCOPED_TRACE(std::string(k.code) + (k.legacy ? " legacy " : " ") + Show(text));
      auto doc = Doc(k);
      const std::string stored = Typed(*doc, text)->FormulaL();
      const std::string typed = doc->GetFrmObjX(0)->Formula();
      ObjektFrm fresh(nullptr, false);
      fresh.Setparent(doc.get());
      fresh.SetFormulaL(stored);
      EXPECT_EQ(Show(fresh.Formula()), Show(typed)) << "stored " << Show(stored);
      EXPECT_EQ(Show(fresh.FormulaL()), Show(stored));
    }
  }
}

// A text without marker means what the document's default marker in front of it means.
TEST(CSVFormulaDialects, ATextWithoutMarkerReadsAsTheDefaultDialect) {
  auto postfix = [](TFrmParser& p) {
    std::string s;
    for (const TFrmToken& t : p.GetPostfix())
      s += t.token + "/" + std::to_string(t.typ) + "/" + std::to_string(t.opType) + "/" + std::to_string(t.errType) +
           "/" + std::to_string(t.argc) + " ";
    return s;
  };
  for (const DocKind& k : kKinds) {
    for (const char* text : kTexts) {
      if (text[0] == '[') continue;
      SCOPED_TRACE(std::string(k.code) + (k.legacy ? " legacy " : " ") + Show(text));
      auto doc = Doc(k);
      TFrmParser& plain = Typed(*doc, text)->parser();
      TFrmParser& marked = Typed(*doc, "[" + std::string(1, k.dialect) + "]" + text)->parser();
      EXPECT_EQ(plain.frmWR(), marked.frmWR());
      EXPECT_EQ(postfix(plain), postfix(marked));
      EXPECT_EQ(plain.errToken().errType, marked.errToken().errType);
      EXPECT_EQ(plain.Getxml().InfixStr(), marked.Getxml().InfixStr());
      EXPECT_EQ(plain.Getbin().InfixStr(), marked.Getbin().InfixStr());
    }
  }
}

// A formula cell holding bytes a row cannot carry (a 0 byte, which the writer turns
// into a blank) is judged as the text the save writes: saved, loaded and saved again, it
// gives the same lines, and it reads back as what the first load read.
TEST(CSVFormulaDialects, ACellWithBytesTheRowCannotCarrySavesStably) {
  using namespace std::string_literals;
  const std::string texts[] = {
      "@100 * \0\0\0 2,5"s,   // decimal comma: the legacy reading differs under the XML judge
      "@1/@2\0*@3"s,          // the legacy tree reads @1*@2*@3
      "@1 +\0@2"s,
      "\0@1 + 1,5"s,
  };
  for (const DocKind& k : kKinds) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(k.code) + (k.legacy ? " legacy " : " ") + Show(text));
      // A file whose formula cell holds the text as it stands.
      auto a = Doc(k);
      Typed(*a, "@1");
      TStrings file = Save(*a);
      bool placed = false;
      for (std::string& line : file) {
        const std::size_t at = line.find(";'@1;");
        if (at == std::string::npos) continue;
        line.replace(at + 2, 2, text);
        placed = true;
      }
      ASSERT_TRUE(placed);
      // The same file with blanks for the 0 bytes: the load reads what it reads.
      TStrings blanks = file;
      for (std::string& line : blanks) std::replace(line.begin(), line.end(), '\0', ' ');

      auto b = Doc(k);
      Load(*b, file);
      ASSERT_EQ(b->FormulaCount(), 1);
      auto d = Doc(k);
      Load(*d, blanks);
      EXPECT_EQ(Show(b->GetFrmObjX(0)->parser().frmWR()), Show(d->GetFrmObjX(0)->parser().frmWR()));
      const TStrings first = Save(*b);
      const std::string firstWR = b->GetFrmObjX(0)->parser().frmWR();
      auto c = Doc(k);
      Load(*c, first);
      ASSERT_EQ(c->FormulaCount(), 1);
      EXPECT_EQ(FormulaSection(Save(*c)), FormulaSection(first));
      EXPECT_EQ(Show(c->GetFrmObjX(0)->parser().frmWR()), Show(firstWR));
      EXPECT_EQ(c->GetFrmObjX(0)->parser().errText(), b->GetFrmObjX(0)->parser().errText());
    }
  }
}

}  // namespace
}  // namespace gw
