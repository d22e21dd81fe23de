#include "setup_gridView.h"

#include <algorithm>

namespace gw {

void TGridView::SetRowCount(std::int32_t n) {
  n = std::max(n, 0);
  if (n == FRowCount) return;
  FRowCount = n;
  std::erase_if(FCells, [n](const auto& e) { return e.first.second >= n; });
  std::erase_if(FObjects, [n](const auto& e) { return e.first.second >= n; });
  std::erase_if(FNodes, [n](const auto& e) { return e.first >= n; });
  if (FRow >= n) FRow = std::max(n - 1, 0);
  ShapeChanged();
}

void TGridView::SetColCount(std::int32_t n) {
  n = std::max(n, 0);
  if (n == FColCount) return;
  FColCount = n;
  std::erase_if(FCells, [n](const auto& e) { return e.first.first >= n; });
  std::erase_if(FObjects, [n](const auto& e) { return e.first.first >= n; });
  if (FCol >= n) FCol = std::max(n - 1, 0);
  ShapeChanged();
}

void TGridView::SetFixedRows(std::int32_t n) {
  FFixedRows = std::max(n, 0);
  ShapeChanged();
}

void TGridView::SetFixedCols(std::int32_t n) {
  FFixedCols = std::max(n, 0);
  ShapeChanged();
}

std::string TGridView::Cells(std::int32_t col, std::int32_t row) const {
  const auto it = FCells.find({col, row});
  return it == FCells.end() ? std::string() : it->second;
}

void TGridView::SetCells(std::int32_t col, std::int32_t row, std::string text) {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return;
  if (text.empty())
    FCells.erase({col, row});
  else
    FCells[{col, row}] = std::move(text);
  RepaintCell(col, row);
}

void* TGridView::Objects(std::int32_t col, std::int32_t row) const {
  const auto it = FObjects.find({col, row});
  return it == FObjects.end() ? nullptr : it->second;
}

void TGridView::SetObjects(std::int32_t col, std::int32_t row, void* object) {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return;
  if (object)
    FObjects[{col, row}] = object;
  else
    FObjects.erase({col, row});
}

void TGridView::ClearObjects() {
  TGridEvents saved = std::move(FEvents);
  FEvents = TGridEvents{};
  FObjects.clear();
  FEvents = std::move(saved);
}

void TGridView::ClearCells() {
  FCells.clear();
  Repaint();
}

std::string TGridView::DisplayText(std::int32_t col, std::int32_t row) {
  std::string v = Cells(col, row);
  if (FEvents.OnGetDisplText) FEvents.OnGetDisplText(col, row, v);
  return v;
}

std::string TGridView::EditText(std::int32_t col, std::int32_t row) {
  std::string v = DisplayText(col, row);
  if (FEvents.OnGetEditText) FEvents.OnGetEditText(col, row, v);
  return v;
}

TGridEditorType TGridView::EditorType(std::int32_t col, std::int32_t row) {
  TGridEditorType t = edNormal;
  if (FEvents.OnGetEditorType) FEvents.OnGetEditorType(col, row, t);
  return t;
}

std::vector<std::string> TGridView::EditorItems(std::int32_t col, std::int32_t row) {
  std::vector<std::string> items;
  if (FEvents.OnGetEditorProp) FEvents.OnGetEditorProp(col, row, items);
  return items;
}

bool TGridView::CanEdit(std::int32_t col, std::int32_t row) {
  if (!FEditing || !FEnabled || row < FFixedRows || col < FFixedCols) return false;
  bool can = true;
  if (FEvents.OnCanEditCell) FEvents.OnCanEditCell(row, col, can);
  return can;
}

std::uint32_t TGridView::CellColour(std::int32_t col, std::int32_t row, bool* bold) {
  const bool fixed = row < FFixedRows || col < FFixedCols;
  std::uint32_t c = fixed ? clBtnFace : FColor;
  bool b = false;
  if (FEvents.OnGetCellColor) FEvents.OnGetCellColor(col, row, c, b);
  if (bold) *bold = b;
  return c;
}

bool TGridView::RowHeaderColour(std::int32_t row, std::uint32_t& colour) {
  colour = clBtnFace;
  if (FEvents.OnGetRowHeaderColor) FEvents.OnGetRowHeaderColor(row, colour);
  return colour != clBtnFace;
}

std::string TGridView::Hint(std::int32_t col, std::int32_t row) {
  std::string h;
  if (FEvents.OnGridHint) FEvents.OnGridHint(row, col, h);
  return h;
}

TGridCellBorders TGridView::Borders(std::int32_t col, std::int32_t row) {
  TGridCellBorders b;
  if (FEvents.OnGetCellBorder) FEvents.OnGetCellBorder(col, row, b);
  return b;
}

bool TGridView::CommitEdit(std::int32_t col, std::int32_t row, std::string value) {
  bool valid = true;
  if (FEvents.OnCellValidate) FEvents.OnCellValidate(col, row, value, valid);
  if (!valid) return false;
  // A virtual grid hands the text to the adapter only; a plain one keeps it.
  if (!FVirtualEdit) SetCells(col, row, value);
  if (FEvents.OnCellsChanged) FEvents.OnCellsChanged(col, row);
  if (FEvents.OnEditCellDone) FEvents.OnEditCellDone(col, row);
  RepaintCell(col, row);
  return true;
}

void TGridView::Click(std::int32_t row, std::int32_t col) {
  SetCurrent(col, row);
  if (FEvents.OnClickCell) FEvents.OnClickCell(row, col);
}

void TGridView::DblClick(std::int32_t row, std::int32_t col) {
  if (FEvents.OnDblClickCell) FEvents.OnDblClickCell(row, col);
}

void TGridView::RightClick(std::int32_t row, std::int32_t col) {
  if (FEvents.OnRightClickCell) FEvents.OnRightClickCell(row, col);
}

void TGridView::SetDefaultRowHeight(std::int32_t h) {
  FDefaultRowHeight = std::max(h, 1);
  FRowHeights.clear();
  SizesChanged();
}

void TGridView::SetDefaultColWidth(std::int32_t w) {
  FDefaultColWidth = std::max(w, 1);
  SizesChanged();
}

std::int32_t TGridView::ColWidths(std::int32_t col) const {
  const auto it = FColWidths.find(col);
  return it == FColWidths.end() ? FDefaultColWidth : it->second;
}

void TGridView::SetColWidths(std::int32_t col, std::int32_t w) {
  FColWidths[col] = std::max(w, 0);
  SizesChanged();
}

std::int32_t TGridView::RowHeights(std::int32_t row) const {
  const auto it = FRowHeights.find(row);
  return it == FRowHeights.end() ? FDefaultRowHeight : it->second;
}

void TGridView::SetRowHeights(std::int32_t row, std::int32_t h) {
  FRowHeights[row] = std::max(h, 0);
  SizesChanged();
}

std::int32_t TGridView::CellTextWidth(std::int32_t col, std::int32_t row) {
  return static_cast<std::int32_t>(DisplayText(col, row).size()) * 7;
}

std::int32_t TGridView::CellTextHeight(std::int32_t, std::int32_t) { return 16; }

void TGridView::AutoSizeCol(std::int32_t col) {
  std::int32_t w = 10;
  for (std::int32_t r = 0; r < FRowCount; ++r)
    if (!RowHidden(r)) w = std::max(w, CellTextWidth(col, r) + 2 * XOffset() + 2 * GridLineWidth() + 2);
  if (FEvents.OnUpdateColumnSize) FEvents.OnUpdateColumnSize(col, w);
  SetColWidths(col, w);
}

void TGridView::AutoSizeRow(std::int32_t row) {
  std::int32_t h = 10;
  for (std::int32_t c = 0; c < FColCount; ++c) h = std::max(h, CellTextHeight(c, row) + 2 * YOffset());
  SetRowHeights(row, h);
}

void TGridView::AutoSizeColumns() {
  for (std::int32_t c = 0; c < FColCount; ++c) AutoSizeCol(c);
}

namespace {
// Keys of rows at or below `from` moved by `by`; keys of removed rows dropped first.
template <class M, class RowOf, class Make>
void ShiftRows(M& m, std::int32_t from, std::int32_t by, RowOf rowOf, Make make) {
  M moved;
  for (auto it = m.begin(); it != m.end();) {
    const std::int32_t r = rowOf(it->first);
    if (r >= from) {
      if (by > 0 || r >= from - by) moved.emplace(make(it->first, r + by), std::move(it->second));
      it = m.erase(it);
    } else {
      ++it;
    }
  }
  m.merge(moved);
}
}  // namespace

void TGridView::InsertRows(std::int32_t row, std::int32_t count) {
  if (count <= 0 || row < 0 || row > FRowCount) return;
  using K = std::pair<std::int32_t, std::int32_t>;
  auto rowOfKey = [](const K& k) { return k.second; };
  auto makeKey = [](const K& k, std::int32_t r) { return K{k.first, r}; };
  auto rowOfInt = [](std::int32_t k) { return k; };
  auto makeInt = [](std::int32_t, std::int32_t r) { return r; };
  ShiftRows(FCells, row, count, rowOfKey, makeKey);
  ShiftRows(FObjects, row, count, rowOfKey, makeKey);
  ShiftRows(FRowHeights, row, count, rowOfInt, makeInt);
  ShiftRows(FNodes, row, count, rowOfInt, makeInt);
  FRowCount += count;
  if (FRow >= row) FRow += count;
  ShapeChanged();
  NodesChanged();
}

void TGridView::RemoveRows(std::int32_t row, std::int32_t count) {
  if (row < 0 || row >= FRowCount) return;
  count = std::min(count, FRowCount - row);
  if (count <= 0) return;
  using K = std::pair<std::int32_t, std::int32_t>;
  auto rowOfKey = [](const K& k) { return k.second; };
  auto makeKey = [](const K& k, std::int32_t r) { return K{k.first, r}; };
  auto rowOfInt = [](std::int32_t k) { return k; };
  auto makeInt = [](std::int32_t, std::int32_t r) { return r; };
  ShiftRows(FCells, row, -count, rowOfKey, makeKey);
  ShiftRows(FObjects, row, -count, rowOfKey, makeKey);
  ShiftRows(FRowHeights, row, -count, rowOfInt, makeInt);
  ShiftRows(FNodes, row, -count, rowOfInt, makeInt);
  FRowCount -= count;
  if (FRow >= row + count) FRow -= count;
  else if (FRow >= row) FRow = std::min(row, std::max(FRowCount - 1, 0));
  ShapeChanged();
  NodesChanged();
}

void TGridView::AddNode(std::int32_t row, std::int32_t span) {
  if (row < 0 || row >= FRowCount) return;
  FNodes[row] = Node{std::max(span, 1), true};
  NodesChanged();
}

void TGridView::RemoveNode(std::int32_t row) {
  FNodes.erase(row);
  NodesChanged();
}

void TGridView::RemoveAllNodes() {
  FNodes.clear();
  NodesChanged();
}

std::int32_t TGridView::NodeSpan(std::int32_t row) const {
  const auto it = FNodes.find(row);
  return it == FNodes.end() ? 0 : it->second.span;
}

bool TGridView::NodeExpanded(std::int32_t row) const {
  const auto it = FNodes.find(row);
  return it == FNodes.end() || it->second.expanded;
}

void TGridView::ExpandNode(std::int32_t row) {
  const auto it = FNodes.find(row);
  if (it == FNodes.end() || it->second.expanded) return;
  if (FEvents.OnBeforeExpandNode && !FEvents.OnBeforeExpandNode(row)) return;
  it->second.expanded = true;
  NodesChanged();
  if (FEvents.OnExpandNode) FEvents.OnExpandNode(row);
}

void TGridView::ContractNode(std::int32_t row) {
  const auto it = FNodes.find(row);
  if (it == FNodes.end() || !it->second.expanded) return;
  if (FEvents.OnBeforeContractNode && !FEvents.OnBeforeContractNode(row)) return;
  it->second.expanded = false;
  NodesChanged();
  if (FEvents.OnContractNode) FEvents.OnContractNode(row);
}

bool TGridView::RowHidden(std::int32_t row) const {
  // The node rows at or above row whose folded span reaches it.
  for (auto it = FNodes.begin(); it != FNodes.end() && it->first < row; ++it)
    if (!it->second.expanded && row < it->first + it->second.span) return true;
  return false;
}

std::vector<bool> TGridView::HiddenRows() const {
  std::vector<bool> hidden(std::size_t(std::max(FRowCount, 0)), false);
  for (const auto& [row, node] : FNodes)
    if (!node.expanded)
      for (std::int32_t r = row + 1; r < std::min(row + node.span, FRowCount); ++r) hidden[std::size_t(r)] = true;
  return hidden;
}

void TGridView::SetCurrent(std::int32_t col, std::int32_t row) {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return;
  FCol = col;
  FRow = row;
  FSelection = {col, row, col, row};
  CurrentChanged();
}

void TGridView::SetSelection(TGridRect r) {
  FSelection = r;
  FCol = r.left;
  FRow = r.top;
  CurrentChanged();
}

void TGridView::SetTopRow(std::int32_t row) {
  FTopRow = std::clamp(row, FFixedRows, std::max(FRowCount - 1, FFixedRows));
  CurrentChanged();
}

void TGridView::ScrollInView(std::int32_t col, std::int32_t row) {
  (void)col;
  if (row != FTopRow) SetTopRow(row);
}

void TGridView::EndUpdate() {
  if (FUpdating > 0 && --FUpdating == 0) {
    ShapeChanged();
    Repaint();
  }
}

void TGridView::SetColor(std::uint32_t c) {
  FColor = c;
  Repaint();
}

}  // namespace gw
