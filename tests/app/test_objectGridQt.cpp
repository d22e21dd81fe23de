// The object grid on the real table view, offscreen: a large configuration fills it,
// scrolls, and an edit typed into a cell reaches the object.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTest>

#include "gw_qt_test_support.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"

namespace gw {
namespace {

TEST(ObjectGridQt, EightThousandObjectsFillScrollAndTakeAnEdit) {
  test::QtApp();
  TGWSetupData doc;
  doc.product()->SetCode("HLK-CL-S4-N");
  doc.initDefaults();
  doc.ResetArrays();
  Port* p = doc.AddPortsPS(nullptr, -1, 1);
  p->SetProtocol(1);
  constexpr int kDevices = 64, kPerDevice = 128;  // 8,192 objects
  for (int i = 0; i < kDevices; ++i) {
    Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
    d->SetPortNr(p->id());
    if (d->objectCount() < kPerDevice) doc.AddObjectsPS(d, nullptr, -1, kPerDevice - d->objectCount());
    d->nodeOpen = i % 2 == 0;  // half of them open
  }
  ASSERT_EQ(doc.TotalObjectCount(), kDevices * kPerDevice);
  TQtGrid grid;
  grid.resize(900, 600);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  const int rows = kDevices / 2 * kPerDevice + kDevices / 2;
  EXPECT_EQ(grid.RowCount(), rows + 1);
  QAbstractItemModel* m = grid.model();
  EXPECT_EQ(m->rowCount(), rows);
  // Off tree mode every object has its row.
  a.SetobjectExpandCollapseEnabled(false);
  a.dataToGrid(&doc);
  EXPECT_EQ(m->rowCount(), kDevices * kPerDevice);
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  QApplication::processEvents();
  grid.scrollToBottom();
  QApplication::processEvents();
  // The last row shows the last object of the last device.
  Device* last = doc.GetDevF(kDevices - 1);
  const int comment = a.FieldColumn(gw_ofComment);
  ASSERT_GE(comment, 0);
  Objekt* o = last->ObjectList().Items(kPerDevice - 1);
  EXPECT_EQ(grid.Objects(a.ObjCol, grid.RowCount() - 1), o);
  const QModelIndex cell = m->index(m->rowCount() - 1, comment);
  ASSERT_TRUE(m->flags(cell).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(m->setData(cell, "Feeder 64", Qt::EditRole));
  EXPECT_EQ(o->Comment(), "Feeder 64");
  EXPECT_EQ(m->data(cell, Qt::DisplayRole).toString(), "Feeder 64");
  EXPECT_TRUE(doc.confChanged());
  // A refused value stays out of the object.
  const int index = a.FieldColumn(gw_ofIndex);
  ASSERT_GE(index, 0);
  o->index = 7;
  EXPECT_FALSE(m->setData(m->index(m->rowCount() - 1, index), "999", Qt::EditRole));
  EXPECT_EQ(o->index, 7);
  // A refused down address says why.
  const int down = a.FieldColumn(gw_ofObjAddrDown);
  ASSERT_GE(down, 0);
  EXPECT_FALSE(m->setData(m->index(m->rowCount() - 1, down), "99999999", Qt::EditRole));
  EXPECT_EQ(grid.InvalidEntryTitle, "Error!");
  EXPECT_EQ(grid.InvalidEntryText.rfind("Allowed value range: 0..", 0), 0U) << grid.InvalidEntryText;
  // Moving into a cell the object has not is refused: the current cell goes back.
  int disabled = -1;
  for (int c = 1; c < grid.ColCount() && disabled < 0; ++c)
    if (a.IsCellDisabled(c, grid.RowCount() - 1) && a.ColumnField(c) != gw_ofEmpty) disabled = c;
  ASSERT_GE(disabled, 0);
  grid.setCurrentIndex(cell);
  QApplication::processEvents();
  grid.setCurrentIndex(m->index(m->rowCount() - 1, disabled));
  QApplication::processEvents();
  EXPECT_EQ(grid.currentIndex(), cell);
  EXPECT_EQ(grid.Col(), comment);
  a.disableEvents();
}

// A press moves the current cell before the click arrives: the click's commands must run once.
void ClickAt(TQtGrid& grid, std::int32_t row, std::int32_t col) {
  const QModelIndex i = grid.model()->index(row - grid.FixedRows(), col - grid.FixedCols());
  grid.scrollTo(i);
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(i).center());
  QApplication::processEvents();
}

TEST(ObjectGridQt, AMouseClickRunsTheCellsCommandOnce) {
  test::QtApp();
  ObjectCellDialogs() = TObjectCellDialogs{};
  int opened = 0;
  ObjectCellDialogs().EditObjectSubTypeUp = [&](Objekt&) {
    ++opened;
    return false;
  };
  TGWSetupData doc;
  doc.product()->SetCode("QB5");
  doc.initDefaults();
  doc.ResetArrays();
  Port* p = doc.AddPortsPS(nullptr, -1, 1);
  p->SetProtocol(1);
  Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
  dev->SetPortNr(p->id());
  dev->SetInUse(true);
  if (dev->objectCount() < 4) doc.AddObjectsPS(dev, nullptr, -1, 4 - dev->objectCount());
  dev->nodeOpen = false;
  TQtGrid grid;
  grid.resize(900, 400);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  ASSERT_EQ(grid.RowCount(), 2);
  // The node button's cell of the closed group: one click opens it.
  ClickAt(grid, 1, 0);
  EXPECT_TRUE(dev->nodeOpen);
  EXPECT_EQ(grid.RowCount(), dev->objectCount() + 1);
  // The up sub-type of a QB5 object: one click, one dialog.
  std::int32_t col = a.FieldColumn(gw_ofSubTypeUp);
  if (col < 0) col = a.FieldColumn(gw_ofSubType);
  ASSERT_GE(col, 0);
  Objekt* o = dev->ObjectList().Items(2);
  o->SetobjectType(0);
  ASSERT_FALSE(a.IsCellDisabled(col, a.RowOf(o)));
  ClickAt(grid, a.RowOf(o), col);
  EXPECT_EQ(opened, 1);
  // Moving there with the keys opens nothing.
  grid.setCurrentIndex(grid.model()->index(a.RowOf(o) - 2, col));
  grid.setCurrentIndex(grid.model()->index(a.RowOf(o) - 1, col));
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  a.disableEvents();
  ObjectCellDialogs() = TObjectCellDialogs{};
}

}  // namespace
}  // namespace gw
