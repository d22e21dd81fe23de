// The built-in I/O grids on the QBM, street-light and ZRK configurations, against the
// recording grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_dataToGridIO.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {
namespace {

// A document set up for one product code, which decides the built-in I/O that the grids below
// show.
struct Doc {
  std::unique_ptr<TGWSetupData> d = std::make_unique<TGWSetupData>();
  explicit Doc(const char* code) {
    d->product()->SetCode(code);
    d->initDefaults();
    d->ResetArrays();
  }
};

// The captions from left to right as the grid has them: column to field, field to caption. A wrong
// column order therefore shows up as well as a wrong text.
std::vector<std::string> Headers(TDataToGridMainObj& a, TGridView& g) {
  std::vector<std::string> r;
  for (std::int32_t c = 0; c < g.ColCount(); ++c) r.push_back(a.GetTableHeader(a.ColumnField(c)));
  return r;
}

TEST(IoGrids, QbmGridsByTagAndIoType) {
  // The tag picks the objects: 0 the inputs, 1 the outputs, 2 the others. The product code decides
  // between the old and the new layout of the same table. Empty headers mean that the captions are
  // not compared.
  struct Case {
    const char* code;
    std::int32_t tag;
    TObjGridType kind;
    std::int32_t rows;
    std::vector<std::string> headers;
  } cases[] = {
      {"QBM-C", 0, qbmioDI_old, 9, {"Nr", "SubType ^", "Invert", "Obj. Addr. ^", "Comment", "Forb. Ports"}},
      {"QBM-C", 1, qbmioDO_old, 4,
       {"Nr", "SubType v", "Invert", "Obj. Addr. ^", "Comment", "Forb. Ports", "Pulse Len [ms]"}},
      {"QBM-C", 2, qbmioXX, 2, {}},  // no other objects: header and one empty row
      {"QBM-C1-D-M1", 0, qbmioDI, 9, {}},
      {"QBM-C1-D-M1", 1, qbmioDO, 4, {}},
  };
  for (const auto& c : cases) {
    Doc doc(c.code);
    TFakeGrid g;
    TDataToGridQBMIO a(&g);
    a.SetTag(c.tag);
    a.dataToGrid(doc.d.get());
    EXPECT_EQ(a.GridKind(doc.d.get()), c.kind) << c.code << " " << c.tag;
    EXPECT_EQ(g.RowCount(), c.rows) << c.code << " " << c.tag;
    if (!c.headers.empty()) {
      EXPECT_EQ(Headers(a, g), c.headers) << c.code << " " << c.tag;
    }
    // Leaves out the grid with no objects, whose single row below the heading has nothing to point
    // to.
    if (c.rows > 2) {
      // The first data row carries both its object and, in a column of its own, the device the
      // object belongs to.
      EXPECT_EQ(g.Objects(a.ObjCol, 1), c.tag == 1 ? doc.d->qbmio0->GetoDO(0) : doc.d->qbmio0->GetoDI(0));
      EXPECT_EQ(g.Objects(a.DevCol, 1), doc.d->qbmio0->dev());
    }
    EXPECT_FALSE(a.needsColChange(doc.d.get()));
    EXPECT_FALSE(g.events().OnGetAlignment);
  }
}

TEST(IoGrids, QbmOutputSubTypeListStoresItsCode) {
  Doc doc("QBM-C1-D-M1");
  TFakeGrid g;
  TDataToGridQBMIO a(&g);
  a.SetTag(1);
  a.dataToGrid(doc.d.get());
  Objekt* o = doc.d->qbmio0->GetoDO(0);
  ASSERT_NE(o, nullptr);
  // The list of ten subtypes is checked for an output of this type, so the test stops if the
  // product sets up another.
  ASSERT_EQ(o->objectType(), 100);
  TObjEditorType e = oedDefault;
  a.GetEditorType(o, gw_ofSubTypeDown, e);
  EXPECT_EQ(e, oedComboList);
  a.PrepareEditor(o, gw_ofSubTypeDown);
  ASSERT_EQ(a.Editor().items.size(), 10U);
  EXPECT_EQ(a.Editor().items[8], "DB S.Ex L-P.D");
  // The list position is not what gets stored: choosing position 8 writes the code 35 to the
  // object.
  a.ApplyComboChoice(o, gw_ofSubTypeDown, 8, "DB S.Ex L-P.D");
  EXPECT_EQ(o->objectSubTypeDown, 35);
  // The way back: preparing the editor again must turn the stored 35 into position 8.
  a.PrepareEditor(o, gw_ofSubTypeDown);
  EXPECT_EQ(a.Editor().selected, 8);
  a.ApplyComboChoice(o, gw_ofIFR, 1, "Yes");
  EXPECT_EQ(o->ifr(), 1);
}

TEST(IoGrids, StreetLightGridsMarkTheirNumberRows) {
  Doc doc("HLK-LB-R4-HH");
  ASSERT_EQ(doc.d->product()->ioType(), gw_iotVUV39DI8DO);
  TFakeGrid g;
  TDataToGridHLKLIO a(&g);
  a.dataToGrid(doc.d.get());
  EXPECT_EQ(g.RowCount(), doc.d->slcio0->countDI() + 1);
  EXPECT_EQ(Headers(a, g).front(), "Nr");
  // The rows just outside and just inside both ends of the marked range 9 to 15. An unmarked row
  // leaves the brush at the 0 it started with.
  for (std::int32_t row : {8, 9, 15, 16}) {
    std::uint32_t brush = 0, font = 0;
    a.GetFixedCellColours(row, 0, brush, font);
    EXPECT_EQ(brush, row >= 9 && row <= 15 ? TDataToGridHLKLIO::clLightGreen : 0U) << row;
  }
  TFakeGrid g2;
  TDataToGridHLKLIO out(&g2);
  out.SetTag(1);
  out.dataToGrid(doc.d.get());
  EXPECT_EQ(g2.RowCount(), doc.d->slcio0->countDO() + 1);
  Objekt* o = doc.d->slcio0->GetoDO(0);
  out.PrepareEditor(o, gw_ofSubTypeDown);
  EXPECT_EQ(out.Editor().items, (std::vector<std::string>{"SN D.Ex PRST", "SN S.Ex PRST"}));
  // Here too the code is stored and not the position: 1 becomes 42.
  out.ApplyComboChoice(o, gw_ofSubTypeDown, 1, "SN S.Ex PRST");
  EXPECT_EQ(o->objectSubTypeDown, 42);

  // A product of another kind: row 10, which lies within the marks above, must stay without a
  // colour.
  Doc plain("HLK-CL-S4-N");
  TDataToGridHLKLIO none(&g);
  none.dataToGrid(plain.d.get());
  std::uint32_t brush = 0, font = 0;
  none.GetFixedCellColours(10, 0, brush, font);
  EXPECT_EQ(brush, 0U);
}

// The number column is the view's row header: the marks reach it through the header hook.
TEST(IoGrids, StreetLightRowHeadersTakeTheMarks) {
  const struct {
    const char* code;
    std::int32_t tag;
    // The marked range moves with the product, 9 to 15 for one and 13 to 19 for another, so it
    // cannot be a fixed pair of rows.
    std::int32_t first, last;  // marked grid rows, first > last for none
  } cases[] = {{"HLK-LB-R4-HH", 0, 9, 15}, {"HLK-LA-R4-HH", 0, 13, 19}, {"HLK-CL-S4-N", 0, 1, 0}};
  for (const auto& c : cases) {
    Doc doc(c.code);
    TFakeGrid g;
    TDataToGridHLKLIO a(&g);
    a.SetTag(c.tag);
    a.dataToGrid(doc.d.get());
    // Goes on to row 20 even if the grid is shorter, so the row after the last possible mark at 19
    // is checked too.
    for (std::int32_t row = 1; row < std::max(g.RowCount(), 21); ++row) {
      std::uint32_t colour = 0;
      const bool marked = row >= c.first && row <= c.last;
      // The result says whether the row is marked, but the colour is filled in either way: an
      // unmarked row returns false and gets the normal button colour.
      EXPECT_EQ(g.RowHeaderColour(row, colour), marked) << c.code << " row " << row;
      EXPECT_EQ(colour, marked ? TDataToGridHLKLIO::clLightGreen : TGridView::clBtnFace) << c.code << " row " << row;
    }
  }
  // The QBM grid marks nothing.
  Doc qbm("QBM-C1-D-M1");
  TFakeGrid g;
  TDataToGridQBMIO a(&g);
  a.dataToGrid(qbm.d.get());
  std::uint32_t colour = 0;
  // Row 9 is the first marked row of one street-light product, yet here it must stay plain.
  EXPECT_FALSE(g.RowHeaderColour(9, colour));
}

TEST(IoGrids, ZrkGridsByTag) {
  Doc doc("ZRK-A");
  // The tag stands for a kind of table and a device together: 0 and 8 are the same kind on devices
  // 0 and 3, and 4 is the second kind on device 1. The caption of the number column follows the
  // kind.
  struct Case {
    std::int32_t tag;
    TObjGridType kind;
    std::int32_t dev, rows;
    const char* noCaption;
  } cases[] = {{0, zrkioX1, 0, 17, "DI no."}, {4, zrkioX2, 1, 5, "DO no."},  {6, zrkioY1, 0, 4, "DI/DO no."},
               {7, zrkioY2, 0, 9, "AI/AO no."}, {8, zrkioX1, 3, 17, "DI no."}};
  for (const auto& c : cases) {
    TFakeGrid g;
    TDataToGridZRKObjects a(&g);
    a.SetTag(c.tag);
    a.dataToGrid(doc.d.get());
    EXPECT_EQ(a.GridKind(), c.kind);
    EXPECT_EQ(a.DeviceIndex(), c.dev);
    EXPECT_EQ(g.RowCount(), c.rows) << c.tag;
    EXPECT_EQ(a.GetTableHeader(gw_ozrkDIDOAIAOno), c.noCaption);
    EXPECT_EQ(a.GetTableHeader(gw_ofForbPorts), "Forb. Ports");
    // Tables of one family share one run of objects. The first kind shows 16 of them below its
    // heading, so the second starts at index 16; likewise zrkioY1 shows three and zrkioY2 starts
    // at 3.
    Objekt* first = c.kind == zrkioX1   ? doc.d->GetDIDOobj(c.dev, 0)
                    : c.kind == zrkioX2 ? doc.d->GetDIDOobj(c.dev, 16)
                    : c.kind == zrkioY1 ? doc.d->GetZRKDIDOAIobj(0)
                                        : doc.d->GetZRKDIDOAIobj(3);
    EXPECT_EQ(g.Objects(a.ObjCol, 1), first) << c.tag;
  }
  // The type of an input: "DI" or "CN", but not in the buttons grid.
  TFakeGrid g;
  TDataToGridZRKObjects a(&g);
  a.dataToGrid(doc.d.get());
  Objekt* in = doc.d->GetDIDOobj(0, 0);
  ASSERT_NE(in, nullptr);
  // Type 0 is the first entry, "DI", which is why the editor has position 0 selected below.
  ASSERT_EQ(in->objectType(), 0);
  TObjEditorType e = oedDefault;
  a.GetEditorType(in, gw_ofType, e);
  EXPECT_EQ(e, oedComboEdit);
  a.PrepareEditor(in, gw_ofType);
  EXPECT_EQ(a.Editor().items, (std::vector<std::string>{"DI", "CN"}));
  EXPECT_EQ(a.Editor().selected, 0);
  // Changing the tag is enough, without filling the grid again: the same object's type can no
  // longer be edited. The variable still holds oedComboEdit, so oedNone must have been written by
  // the call.
  a.SetTag(8);
  a.GetEditorType(in, gw_ofType, e);
  EXPECT_EQ(e, oedNone);
}

}  // namespace
}  // namespace gw
