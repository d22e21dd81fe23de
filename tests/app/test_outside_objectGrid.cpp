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
TEST(OutsideObjectGrid, DelayConfirmedUnchangedKeepsTheDelay) {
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
TEST(OutsideObjectGrid, ScaleConfirmedUnchangedKeepsASmallValue) {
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

// Every float column of an AI the same way: a value its cell rounds stays when the cell is
// confirmed unchanged, and a typed value is still written and marks the document.
TEST(OutsideObjectGrid, FloatColumnsConfirmedUnchangedKeepTheirValue) {
  struct Case {
    TGWObjectFields field;
    float Objekt::*member;
  };
  const Case cases[] = {{gw_ofRawMin, &Objekt::LowMin},
                        {gw_ofRawMax, &Objekt::LowMax},
                        {gw_ofScaleMin, &Objekt::HiMin},
                        {gw_ofScaleMax, &Objekt::HiMax}};
  for (const Case& c : cases) {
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
    TFakeGrid g;
    TDataToGridObjects a(&g);
    a.dataToGrid(d.get());
    const std::int32_t col = a.FieldColumn(c.field);
    const std::int32_t row = a.RowOf(o);
    ASSERT_GE(col, 0) << int(c.field);
    ASSERT_GE(row, 1) << int(c.field);
    for (float v : {1.5e-7f, -2.5e-9f, 0.1234567f}) {
      o->*c.member = v;
      d->confSaved();
      const std::string text = g.EditText(col, row);
      EXPECT_TRUE(g.CommitEdit(col, row, text));
      EXPECT_EQ(o->*c.member, v) << int(c.field) << " edited as \"" << text << "\"";
      EXPECT_FALSE(d->confChanged()) << int(c.field);
    }
    EXPECT_TRUE(g.CommitEdit(col, row, "2.5"));
    EXPECT_EQ(o->*c.member, 2.5f) << int(c.field);
    EXPECT_TRUE(d->confChanged()) << int(c.field);
  }
}

// A delay the user types is still written.
TEST(OutsideObjectGrid, DelayTypedIsWritten) {
  auto d = std::make_unique<TGWSetupData>();
  d->product()->SetCode("HLK-CL-S4-N");
  d->initDefaults();
  d->ResetArrays();
  d->AddFormulasPS(nullptr, -1, 1);
  ObjektFrm* f = d->GetFrmObjX(0);
  f->FormulaDelay.val = 40;
  d->confSaved();
  TFakeGrid g;
  OutsideFrmGrid a(&g);
  a.Fill(d.get());
  const std::int32_t col = a.FieldColumn(gw_offDelay);
  ASSERT_GE(col, 0);
  EXPECT_TRUE(g.CommitEdit(col, 1, "1.5"));
  EXPECT_EQ(f->FormulaDelay.val, 1500u);
  EXPECT_TRUE(d->confChanged());
}

}  // namespace
}  // namespace gw
