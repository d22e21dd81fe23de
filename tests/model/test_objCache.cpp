// Which objects each formula uses, and which formulas are in use.
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "setup_ObjCache.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

using test::TestDoc;

// Device 0 in use with objects at up addresses 3, 20 and 100 (named "a", "b", "c"),
// device 1 not in use with an object at 50 (named "off").
struct FormulaDoc : TestDoc {
  FormulaDoc() {
    AddPortsPS(nullptr, -1, 1);
    GetPrt(0)->Protocol = 1;
    AddDevicesPS(nullptr, false, -1, 2);
    GetDev(0)->SetInUse(true);
    const std::pair<std::uint32_t, const char*> objs[] = {{3, "a"}, {20, "b"}, {100, "c"}};
    for (const auto& [addr, name] : objs) {
      Objekt* o = AddObjectsPS(GetDev(0), nullptr, -1, 1);
      o->SetobjectAddrUp(addr);
      o->SetAddrName(name);
    }
    Objekt* off = AddObjectsPS(GetDev(1), nullptr, -1, 1);
    off->SetobjectAddrUp(50);
    off->SetAddrName("off");
  }
  // A formula with the text at up address addr.
  ObjektFrm* Formula(const std::string& text, std::uint32_t addr) {
    auto* f = static_cast<ObjektFrm*>(AddFormulasP(nullptr, -1, 1));
    f->SetFormula(text);
    f->SetobjectAddrUp(addr);
    return f;
  }
};

TEST(ObjCache, CountsAndTheirOrder) {
  FormulaDoc doc;
  ObjektFrm* f = doc.Formula("@20+@100+@3+@b+@unknown+@0", 900);
  const TCounterDict<Objekt*>& dict = doc.cache().FrmObjCountDict(f);
  Objekt* b = doc.GetObj(0, 2);
  EXPECT_EQ(dict.Count(), 3);
  EXPECT_EQ(dict.Items(b), 2);  // once by address, once by name
  EXPECT_EQ(dict.Items(doc.GetObj(1, 1)), 0);  // not named by the formula
  std::vector<std::uint32_t> order;
  for (const auto& [obj, count] : doc.cache().FrmObjCountList(f)) order.push_back(obj->objectAddrUp());
  EXPECT_EQ(order, (std::vector<std::uint32_t>{100, 20, 3}));
  // Two calls without a change return the same containers.
  EXPECT_EQ(&doc.cache().FrmObjCountDict(f), &dict);
  ObjektFrm* none = doc.Formula("1+2", 901);
  EXPECT_EQ(doc.cache().FrmObjCountDict(none).Count(), 0);
}

TEST(ObjCache, FormulasInUse) {
  struct Case {
    const char* what;
    std::vector<const char*> texts;  // formula i has up address 900 + i
    std::vector<int> inUse;
    std::vector<std::pair<int, std::uint32_t>> notInUse;  // formula, address of the object
  };
  const Case cases[] = {
      {"refers to an unused device", {"@50+@3"}, {}, {{0, 50}}},
      {"refers only to such a formula", {"@50", "@900"}, {}, {{0, 50}, {1, 900}}},
      {"refers to itself and used objects", {"@901", "@901+@3"}, {0, 1}, {}},
      {"no references at all", {"1", "@nothing"}, {0, 1}, {}},
      {"a chain through three formulas", {"@901", "@902", "@50", "@3"}, {3}, {{0, 901}, {1, 902}, {2, 50}}},
      {"the first reference gone before", {"@902+@901", "@50", "@901"}, {}, {{0, 901}, {1, 50}, {2, 901}}},
  };
  for (const Case& c : cases) {
    FormulaDoc doc;
    std::vector<ObjektFrm*> f;
    for (std::size_t i = 0; i < c.texts.size(); ++i) f.push_back(doc.Formula(c.texts[i], 900 + static_cast<std::uint32_t>(i)));
    std::vector<int> inUse;
    for (ObjektFrm* x : doc.GetFormulaInUse()) inUse.push_back(x->id());
    EXPECT_EQ(inUse, c.inUse) << c.what;
    const auto& notInUse = doc.GetFormulaNotInUse();
    EXPECT_EQ(notInUse.size(), c.notInUse.size()) << c.what;
    for (const auto& [i, addr] : c.notInUse) {
      auto it = notInUse.find(f[static_cast<std::size_t>(i)]);
      ASSERT_NE(it, notInUse.end()) << c.what << " " << i;
      EXPECT_EQ(it->second->objectAddrUp(), addr) << c.what << " " << i;
    }
  }
}

// A built-in I/O object never makes a formula unused, whatever its device's use.
TEST(ObjCache, BuiltInObjectsNeverMakeAFormulaUnused) {
  FormulaDoc doc;
  ObjektZRK* io = doc.GetDIDOobj(0, 1);
  io->SetobjectAddrUp(700);
  ASSERT_FALSE(doc.ZRKDevices->Items(0)->InUse());
  doc.Formula("@700", 900);
  EXPECT_EQ(doc.GetFormulaInUse().size(), 1U);
}

// Every change of the document, every add and every remove rebuilds the answers, so
// that none of them holds a freed object.
TEST(ObjCache, RebuiltAfterChangesAddsAndRemoves) {
  FormulaDoc doc;
  ObjektFrm* f = doc.Formula("@50+@3", 900);
  ASSERT_TRUE(doc.GetFormulaInUse().empty());
  doc.GetDev(1)->SetInUse(true);
  ASSERT_EQ(doc.GetFormulaInUse().size(), 1U);  // without a change mark too
  doc.confChange(true);
  ASSERT_EQ(doc.GetFormulaInUse().size(), 1U);
  EXPECT_EQ(doc.cache().FC(), doc.confChangedCountTotal());

  EXPECT_EQ(doc.cache().FrmObjCountDict(f).Count(), 2);
  doc.RemoveDevices(1, 1);
  EXPECT_EQ(doc.cache().FrmObjCountDict(f).Count(), 1);
  doc.RemoveObjects(0, 1, 1);  // the object at 3
  EXPECT_EQ(doc.cache().FrmObjCountDict(f).Count(), 0);
  EXPECT_EQ(doc.cache().FrmObjCountList(f).size(), 0U);
  Objekt* back = doc.AddObjectsPS(doc.GetDev(0), nullptr, -1, 1);
  back->SetobjectAddrUp(3);
  EXPECT_EQ(doc.cache().FrmObjCountDict(f).Count(), 1);
  ObjektFrm* g = doc.Formula("@900", 901);
  ASSERT_EQ(doc.GetFormulaInUse().size(), 2U);
  doc.RemoveFormulas(0, 1);
  ASSERT_EQ(doc.GetFormulaInUse().size(), 1U);
  EXPECT_EQ(doc.GetFormulaInUse()[0], g);
  EXPECT_EQ(doc.cache().FrmObjCountDict(g).Count(), 0);
}

// Edits that add or remove nothing and mark no change (a program without a window marks
// none) still reach the answers: the use of a device, an up address, a name, a formula.
TEST(ObjCache, EditsWithoutAChangeMarkReachTheAnswers) {
  FormulaDoc doc;
  ObjektFrm* f = doc.Formula("@3+@b", 900);
  ObjektFrm* g = doc.Formula("@900", 901);
  Objekt* a = doc.GetObj(0, 1);
  Objekt* b = doc.GetObj(0, 2);
  auto inUse = [&] {
    std::vector<ObjektFrm*> r(doc.GetFormulaInUse().begin(), doc.GetFormulaInUse().end());
    return r;
  };
  auto counts = [&](ObjektFrm* x) {
    std::vector<std::pair<std::uint32_t, std::int32_t>> r;
    for (const auto& [obj, count] : doc.cache().FrmObjCountList(x)) r.emplace_back(obj->objectAddrUp(), count);
    return r;
  };
  using Counts = std::vector<std::pair<std::uint32_t, std::int32_t>>;
  const std::int32_t marks = doc.confChangedCountTotal();
  ASSERT_EQ(inUse(), (std::vector<ObjektFrm*>{f, g}));
  ASSERT_EQ(counts(f), (Counts{{20, 1}, {3, 1}}));
  doc.GetDev(0)->SetInUse(false);
  EXPECT_EQ(inUse(), (std::vector<ObjektFrm*>{}));
  doc.GetDev(0)->SetInUse(true);
  EXPECT_EQ(inUse(), (std::vector<ObjektFrm*>{f, g}));
  a->SetobjectAddrUp(4);  // "@3" names nothing now
  EXPECT_EQ(counts(f), (Counts{{20, 1}}));
  doc.GetObj(1, 1)->SetobjectAddrUp(3);  // the object of the unused device takes 3
  EXPECT_EQ(counts(f), (Counts{{20, 1}, {3, 1}}));
  EXPECT_EQ(inUse(), (std::vector<ObjektFrm*>{}));
  b->SetAddrName("renamed");
  EXPECT_EQ(counts(f), (Counts{{3, 1}}));
  f->SetFormula("@20+@100");
  EXPECT_EQ(counts(f), (Counts{{100, 1}, {20, 1}}));
  EXPECT_EQ(inUse(), (std::vector<ObjektFrm*>{f, g}));
  EXPECT_EQ(doc.confChangedCountTotal(), marks);
}

}  // namespace
}  // namespace gw