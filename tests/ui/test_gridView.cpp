// The grid state the adapters drive, through the recording fake and the Qt grid.
#include <gtest/gtest.h>


#include <QComboBox>

#include "gw_qt_test_support.h"
#include "setup_gridView.h"
#include "setup_qtGrid.h"

namespace gw {
namespace {

TEST(GridView, DisplayTextIsAskedOfTheCallbackOverTheStoredText) {
  TFakeGrid g;
  g.SetColCount(2);
  g.SetRowCount(3);
  g.SetCells(0, 0, "Header");
  g.SetCells(1, 1, "stored");
  EXPECT_EQ(g.DisplayText(1, 1), "stored");
  g.events().OnGetDisplText = [](std::int32_t c, std::int32_t r, std::string& v) {
    if (r > 0) v = "c" + std::to_string(c) + "r" + std::to_string(r);
  };
  EXPECT_EQ(g.DisplayText(0, 0), "Header");
  EXPECT_EQ(g.DisplayText(1, 1), "c1r1");
  EXPECT_EQ(g.DisplayText(0, 2), "c0r2");
}

TEST(GridView, ClearEventsSilencesEveryEvent) {
  TFakeGrid g;
  g.SetColCount(2);
  g.SetRowCount(2);
  int calls = 0;
  g.events().OnClickCell = [&](std::int32_t, std::int32_t) { ++calls; };
  g.events().OnGetDisplText = [&](std::int32_t, std::int32_t, std::string&) { ++calls; };
  g.events().OnCellValidate = [&](std::int32_t, std::int32_t, std::string&, bool&) { ++calls; };
  g.events().OnUpdateColumnSize = [&](std::int32_t, std::int32_t&) { ++calls; };
  g.ClearEvents();
  g.Click(1, 1);
  g.DisplayText(1, 1);
  g.CommitEdit(1, 1, "x");
  g.AutoSizeCol(0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(g.Row(), 1);  // the click still moved the current cell
}

TEST(GridView, ValidationRefusesAnEditAndAVirtualGridStoresNoText) {
  TFakeGrid g;
  g.SetColCount(2);
  g.SetRowCount(2);
  g.SetVirtualEdit(true);
  std::vector<std::string> written;
  g.events().OnCellValidate = [&](std::int32_t, std::int32_t, std::string& v, bool& ok) {
    ok = v != "bad";
    if (ok) written.push_back(v);
  };
  EXPECT_FALSE(g.CommitEdit(1, 1, "bad"));
  EXPECT_TRUE(g.CommitEdit(1, 1, "good"));
  EXPECT_EQ(written, std::vector<std::string>{"good"});
  EXPECT_EQ(g.Cells(1, 1), "");
}

TEST(GridView, NodesFoldTheirSpanAndAskFirst) {
  TFakeGrid g;
  g.SetColCount(1);
  g.SetRowCount(10);
  g.AddNode(2, 4);  // rows 3..5 belong to it
  g.ContractNode(2);
  const std::pair<int, bool> rows[] = {{2, false}, {3, true}, {5, true}, {6, false}, {1, false}};
  for (auto [row, hidden] : rows) EXPECT_EQ(g.RowHidden(row), hidden) << row;
  bool allow = false;
  g.events().OnBeforeExpandNode = [&](std::int32_t) { return allow; };
  g.ExpandNode(2);
  EXPECT_TRUE(g.RowHidden(3));
  allow = true;
  g.ExpandNode(2);
  EXPECT_FALSE(g.RowHidden(3));
}

TEST(GridView, ClearObjectsRaisesNoEvent) {
  TFakeGrid g;
  g.SetColCount(1);
  g.SetRowCount(3);
  int a = 1;
  g.SetObjects(0, 1, &a);
  int calls = 0;
  g.events().OnGetDisplText = [&](std::int32_t, std::int32_t, std::string&) { ++calls; };
  g.ClearObjects();
  EXPECT_EQ(g.Objects(0, 1), nullptr);
  g.DisplayText(0, 1);
  EXPECT_EQ(calls, 1);  // the events are back on afterwards
}

TEST(GridView, FixedCellsAreButtonFaceUnlessTheColourEventSaysOtherwise) {
  TFakeGrid g;
  g.SetColCount(3);
  g.SetRowCount(3);
  g.SetFixedRows(1);
  EXPECT_EQ(g.CellColour(1, 0), TGridView::clBtnFace);
  EXPECT_EQ(g.CellColour(1, 1), TGridView::clWindow);
  g.events().OnGetCellColor = [](std::int32_t c, std::int32_t, std::uint32_t& colour, bool& bold) {
    if (c == 2) {
      colour = 0x00AAAAFF;
      bold = true;
    }
  };
  bool bold = false;
  EXPECT_EQ(g.CellColour(2, 1, &bold), 0x00AAAAFFu);
  EXPECT_TRUE(bold);
}

TEST(GridView, PopupMenuRaisesItsEventBeforeShowing) {
  TGridPopupMenu m;
  int built = 0;
  m.OnPopup = [&] {
    m.Clear();
    m.Add("One");
    ++built;
  };
  m.Popup();
  m.Popup();
  EXPECT_EQ(built, 2);
  ASSERT_EQ(m.items.size(), 1u);
  EXPECT_EQ(m.items[0].caption, "One");
}

TEST(QtGrid, TheModelAsksForTheVisibleCellsOnlyAndHeadersComeFromTheFixedRow) {
  test::QtApp();
  TQtGrid g;
  g.resize(600, 400);
  g.SetColCount(4);
  g.SetRowCount(100001);
  g.SetFixedRows(1);
  for (int c = 0; c < 4; ++c) g.SetCells(c, 0, "Col" + std::to_string(c));
  long asked = 0;
  g.events().OnGetDisplText = [&](std::int32_t c, std::int32_t r, std::string& v) {
    if (r == 0) return;
    ++asked;
    v = std::to_string(r) + ":" + std::to_string(c);
  };
  g.show();
  g.ScrollInView(0, 90000);
  QApplication::processEvents();
  (void)g.grab();
  EXPECT_EQ(g.model()->rowCount(), 100000);
  EXPECT_EQ(g.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Col2");
  EXPECT_EQ(g.model()->data(g.model()->index(89999, 1), Qt::DisplayRole).toString(), "90000:1");
  // A painted screen asks for a screenful of cells, not for all 400,000.
  EXPECT_LT(asked, 20000);
  EXPECT_GT(asked, 0);
}

TEST(QtGrid, ColoursHintsAndEditsGoThroughTheCallbacks) {
  test::QtApp();
  TQtGrid g;
  g.SetColCount(2);
  g.SetRowCount(3);
  g.SetFixedRows(1);
  g.SetVirtualEdit(true);
  std::string value;
  g.events().OnGetCellColor = [](std::int32_t, std::int32_t r, std::uint32_t& c, bool&) {
    if (r == 2) c = 0x004A6EFF;
  };
  g.events().OnGridHint = [](std::int32_t r, std::int32_t c, std::string& h) {
    h = "hint " + std::to_string(r) + "," + std::to_string(c);
  };
  g.events().OnCanEditCell = [](std::int32_t, std::int32_t c, bool& can) { can = c == 1; };
  g.events().OnCellValidate = [&](std::int32_t, std::int32_t, std::string& v, bool& ok) {
    value = v;
    ok = true;
  };
  QAbstractItemModel* m = g.model();
  const QColor bg = m->data(m->index(1, 0), Qt::BackgroundRole).value<QBrush>().color();
  EXPECT_EQ(bg, QColor(255, 110, 74));  // $00BBGGRR read as blue 4A, green 6E, red FF
  EXPECT_EQ(m->data(m->index(0, 1), Qt::ToolTipRole).toString(), "hint 1,1");
  EXPECT_FALSE(m->flags(m->index(0, 0)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(m->flags(m->index(0, 1)).testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(m->setData(m->index(1, 1), "typed", Qt::EditRole));
  EXPECT_EQ(value, "typed");
}

TEST(QtGrid, RowHeadersTakeTheColourTheirHookGives) {
  test::QtApp();
  TQtGrid g;
  g.SetColCount(3);
  g.SetRowCount(5);
  g.SetFixedRows(1);
  g.SetFixedCols(1);
  QAbstractItemModel* m = g.model();
  EXPECT_FALSE(m->headerData(1, Qt::Vertical, Qt::BackgroundRole).isValid()) << "no hook: the style's face";
  std::vector<std::int32_t> asked;
  g.events().OnGetRowHeaderColor = [&](std::int32_t row, std::uint32_t& c) {
    asked.push_back(row);
    if (row == 2) c = 0x0090EE90;
    if (row == 3) c = TGridView::clBtnFace;
  };
  // Section 1 is grid row 2 (the fixed header row comes first).
  EXPECT_EQ(m->headerData(1, Qt::Vertical, Qt::BackgroundRole).value<QBrush>().color(), QColor(0x90, 0xEE, 0x90));
  EXPECT_EQ(asked, (std::vector<std::int32_t>{2}));
  EXPECT_FALSE(m->headerData(0, Qt::Vertical, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(m->headerData(2, Qt::Vertical, Qt::BackgroundRole).isValid()) << "button face: nothing of its own";
  EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
}

TEST(QtGrid, AFoldedNodeHidesItsRows) {
  test::QtApp();
  TQtGrid g;
  g.SetColCount(1);
  g.SetRowCount(6);
  g.SetFixedRows(1);
  g.AddNode(1, 3);
  g.ContractNode(1);
  EXPECT_FALSE(g.isRowHidden(0));  // grid row 1, the node
  EXPECT_TRUE(g.isRowHidden(1));
  EXPECT_TRUE(g.isRowHidden(2));
  EXPECT_FALSE(g.isRowHidden(3));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(QtGrid, AListCellOpensADropDownWithTheItemsOfTheCallback) {
  test::QtApp();
  TQtGrid g;
  g.SetColCount(2);
  g.SetRowCount(2);
  g.SetFixedRows(1);
  g.SetVirtualEdit(true);
  g.events().OnGetEditorType = [](std::int32_t c, std::int32_t, TGridEditorType& t) {
    t = c == 1 ? edComboList : edNormal;
  };
  g.events().OnGetEditorProp = [](std::int32_t, std::int32_t, std::vector<std::string>& items) {
    items = {"DI", "AI", "CN"};
  };
  std::string written;
  g.events().OnCellValidate = [&](std::int32_t, std::int32_t, std::string& v, bool& ok) {
    written = v;
    ok = true;
  };
  g.show();
  const QModelIndex i = g.model()->index(0, 1);
  g.setCurrentIndex(i);
  g.edit(i);
  auto* box = g.viewport()->findChild<QComboBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(1), "AI");
  EXPECT_FALSE(box->isEditable());
  box->setCurrentIndex(2);
  g.itemDelegate()->setModelData(box, g.model(), i);
  EXPECT_EQ(written, "CN");
}

}  // namespace
}  // namespace gw
