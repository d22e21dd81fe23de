// The object grid tried from outside: faults shown by disabled tests until they are mended.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw {
namespace {

struct OutsideFrmGrid : TDataToGridMainObj {
  using TDataToGridMainObj::TDataToGridMainObj;
  void Fill(TGWSetupData* d) {
    HookGridEvents();
    SetZXTData(d);
    FFS.init(frmTable, d);
    SetCaptions();
    ResetGrid(d->FormulaCount() + 1);
    for (std::int32_t i = 0; i < d->FormulaCount(); ++i) {
      grid()->SetObjects(DevCol, i + 1, d->FormulaDev());
      grid()->SetObjects(ObjCol, i + 1, d->GetFrmObj(i));
    }
  }
};

// Expected: a delay cell opened and confirmed without a change (the editor's own text handed
// back, as Enter or a click elsewhere does) keeps the formula's delay. Delays a file holds in
// milliseconds are now rounded to tenths (40 ms becomes 0) without the document being marked,
// as the mark compares the cell texts only.
TEST(OutsideObjectGrid, DISABLED_DelayConfirmedUnchangedKeepsTheDelay) {
  auto d = std::make_unique<TGWSetupData>();
  d->product()->SetCode("HLK-CL-S4-N");
  d->initDefaults();
  d->ResetArrays();
  d->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = d->GetFrmObjX(0);
  TFakeGrid g;
  OutsideFrmGrid a(&g);
  a.Fill(d.get());
  const std::int32_t col = a.FieldColumn(gw_offDelay);
  ASSERT_GE(col, 0);
  const std::uint32_t delays[] = {40, 1234, 1234567, 36000100};
  for (std::uint32_t ms : delays) {
    f->FormulaDelay.val = ms;
    d->confSaved();
    const std::string text = g.EditText(col, 1);
    EXPECT_TRUE(g.CommitEdit(col, 1, text)) << ms;
    EXPECT_EQ(f->FormulaDelay.val, ms) << ms << " edited as \"" << text << "\"";
    EXPECT_FALSE(d->confChanged()) << ms;
  }
}

// Expected: an AI's scaling value confirmed unchanged in its cell keeps its value; the cell shows
// six decimals, so a small factor read from a file (1.5e-7) now turns into 0.
TEST(OutsideObjectGrid, DISABLED_ScaleConfirmedUnchangedKeepsASmallValue) {
  auto d = std::make_unique<TGWSetupData>();
  d->product()->SetCode("HLK-CL-S4-N");
  d->initDefaults();
  d->ResetArrays();
  Port* p = d->AddPortsPS(nullptr, -1, 1);
  p->SetProtocol(1);
  Device* dev = d->AddDevicesPS(nullptr, false, -1, 1);
  dev->SetPortNr(p->id());
  if (dev->objectCount() < 3) d->AddObjectsPS(dev, nullptr, -1, 3 - dev->objectCount());
  dev->nodeOpen = true;
  dev->SetInUse(true);
  Objekt* o = dev->ObjectList().Items(1);
  o->SetobjectType(1);
  o->HiMax = 1.5e-7f;
  TFakeGrid g;
  TDataToGridObjects a(&g);
  a.dataToGrid(d.get());
  const std::int32_t col = a.FieldColumn(gw_ofScaleMax);
  const std::int32_t row = a.RowOf(o);
  ASSERT_GE(col, 0);
  ASSERT_GE(row, 1);
  const std::string text = g.EditText(col, row);
  EXPECT_TRUE(g.CommitEdit(col, row, text));
  EXPECT_EQ(o->HiMax, 1.5e-7f) << "edited as \"" << text << "\"";
}

}  // namespace
}  // namespace gw
