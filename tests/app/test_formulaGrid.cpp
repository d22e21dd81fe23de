// The formulas grid on a document's formula table, against the recording grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "setup_data.h"
#include "setup_dataToGridFormulas.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

// A document set up for one product code, with the given number of formulas. With 0 nothing is
// added, which leaves the table empty.
struct Doc {
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  explicit Doc(const char* code, std::int32_t formulas) {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
    if (formulas > 0) d->AddFormulasPS(nullptr, -1, formulas);
  }
};

TEST(FormulaGrid, RowsAreTheFormulasOfTheDocument) {
  // The heading takes one row and the formulas one each, but at least one row stays below the
  // heading: 0 formulas give 2 rows, 3 give 4.
  struct Case {
    const char* code;
    std::int32_t formulas, rows;
  } cases[] = {{"HLK-CL-S4-N", 0, 2}, {"HLK-CL-S4-N", 3, 4}, {"QB5", 1, 2}};
  for (const auto& c : cases) {
    Doc doc(c.code, c.formulas);
    TFakeGrid g;
    TDataToGridFormulas a(&g);
    a.dataToGrid(doc.d.get());
    EXPECT_EQ(g.RowCount(), c.rows) << c.code << " " << c.formulas;
    EXPECT_EQ(a.ObjCol, 0);
    // Formula i lies in grid row i + 1, as row 0 is the heading. The row after the last formula
    // holds no object.
    for (std::int32_t i = 0; i < c.formulas; ++i) EXPECT_EQ(g.Objects(0, i + 1), doc.d->GetFrmObj(i));
    EXPECT_EQ(g.Objects(0, c.formulas + 1), nullptr);
    EXPECT_FALSE(a.needsColChange(doc.d.get()));
  }
}

TEST(FormulaGrid, CaptionsTypeListDidoAndAutoAdvance) {
  Doc doc("HLK-CL-S4-N", 2);
  ObjektFrm* f = doc.d->GetFrmObjX(1);
  // Starts as 0; once the formula is set and the grid filled it is 1, the value that the type list
  // below shows as "AI".
  f->DIDO = 0;
  f->SetFormula("@1 + @2");
  TFakeGrid g;
  TDataToGridFormulas a(&g);
  a.dataToGrid(doc.d.get());
  EXPECT_EQ(f->DIDO, 1);
  EXPECT_EQ(a.GetTableHeader(gw_ofObjnr), "No.");
  EXPECT_EQ(a.GetTableHeader(gw_ofCritMinFsOnEvNr), "Crit Min, %Fs");
  EXPECT_EQ(a.GetTableHeader(gw_ofCritMaxFsOffEvNr), "Crit Max, %Fs");
  EXPECT_EQ(a.GetTableHeader(gw_offFormula), "Formula");
  const std::int32_t fc = a.FieldColumn(gw_offFormula);
  // The column serves as an index further down, so the test stops if the field has none.
  ASSERT_GE(fc, 0);
  EXPECT_EQ(g.DisplayText(fc, 2), "@1 + @2");
  a.PrepareEditor(f, gw_ofType);
  EXPECT_EQ(a.Editor().items, (std::vector<std::string>{"DI", "AI"}));
  EXPECT_EQ(a.Editor().values, (std::vector<std::int32_t>{0, 1}));
  // Of these three cells the handler refuses the advance just at column 1, row 1; the same column
  // one row down and the next column in the same row allow it.
  struct Adv {
    std::int32_t col, row;
  } adv[] = {{1, 1}, {2, 1}, {1, 2}};
  const bool want[] = {false, true, true};
  for (std::size_t i = 0; i < 3; ++i) {
    // Starts as true, so a false result must come from the handler.
    bool allow = true;
    ASSERT_TRUE(g.events().OnAutoAdvance);
    g.events().OnAutoAdvance(adv[i].col, adv[i].row, allow);
    EXPECT_EQ(allow, want[i]) << i;
  }
  EXPECT_FALSE(g.events().OnGetAlignment);
}

TEST(FormulaGrid, AnEditGoesIntoTheFormulaAndUpdatePointersFollowsAReorder) {
  Doc doc("HLK-CL-S4-N", 2);
  TFakeGrid g;
  TDataToGridFormulas a(&g);
  a.dataToGrid(doc.d.get());
  // Clears the changed mark, so that the later check proves it was the edit that set it.
  doc.d->confSaved();
  const std::int32_t fc = a.FieldColumn(gw_offFormula);
  ASSERT_TRUE(g.CommitEdit(fc, 1, "@5 + 1"));
  EXPECT_EQ(doc.d->GetFrmObjX(0)->Formula(), "@5 + 1");
  EXPECT_TRUE(doc.d->confChanged());
  Objekt* first = doc.d->GetFrmObj(0);
  // Swaps the two formulas behind the grid's back. The grid still holds the old pointers until
  // updatePointers writes them again, after which the former first formula is in row 2.
  doc.d->FormulaDev()->ObjectList().Move(0, 1);
  a.updatePointers();
  EXPECT_EQ(g.Objects(0, 2), first);
  EXPECT_EQ(g.Objects(0, 1), doc.d->GetFrmObj(0));
}

}  // namespace
}  // namespace gw
