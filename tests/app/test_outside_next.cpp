// Faults found trying the object grid from outside; each test holds the behaviour expected.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <memory>

#include "gw_qt_test_support.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"

namespace gw {
namespace {

// The application exists before the grid widget.
struct AppFirst {
  AppFirst() { test::QtApp(); }
};

struct GridDoc : AppFirst {
  TGWSetupData doc;
  TQtGrid grid;
  std::unique_ptr<TDataToGridObjects> a;
  GridDoc() {
    doc.product()->SetCode("HLK-CL-S4-N");
    doc.initDefaults();
    doc.ResetArrays();
    Port* p = doc.AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(1);
    for (int i = 0; i < 3; ++i) {
      Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
      d->SetPortNr(p->id());
      doc.AddObjectsPS(d, nullptr, -1, 5);
    }
    grid.resize(900, 600);
    a = std::make_unique<TDataToGridObjects>(&grid);
    a->SetobjectExpandCollapseEnabled(false);
    a->dataToGrid(&doc);
  }
  ~GridDoc() { a->disableEvents(); }
};

// A down-address cell refuses a text that is not a whole number and keeps the address it had.
TEST(ObjectGridOutsideNext, DownAddressRefusesTextsThatAreNotNumbers) {
  GridDoc t;
  QAbstractItemModel* m = t.grid.model();
  auto* o = static_cast<Objekt*>(t.grid.Objects(t.a->ObjCol, t.grid.RowCount() - 1));
  ASSERT_NE(o, nullptr);
  const int col = t.a->FieldColumn(gw_ofObjAddrDown);
  ASSERT_GE(col, 0);
  const QModelIndex cell = m->index(m->rowCount() - 1, col);
  for (const char* text : {"abc", "12abc", "", "1e3", "5 ", "+"}) {
    o->SetobjectAddrDown(7);
    EXPECT_FALSE(m->setData(cell, QString::fromUtf8(text), Qt::EditRole)) << "'" << text << "'";
    EXPECT_EQ(o->objectAddrDown(), 7) << "'" << text << "'";
    EXPECT_EQ(m->data(cell, Qt::DisplayRole).toString(), "7") << "'" << text << "'";
  }
}

}  // namespace
}  // namespace gw
