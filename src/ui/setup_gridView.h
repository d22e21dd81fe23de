#pragma once
// The grid the adapters drive: counts, fixed rows and columns, stored texts and objects,
// per-cell callbacks for virtual text, colours, borders, hints and editors, node rows
// with spans, focus, selection, scrolling and repaint requests. TGridView holds the state
// every implementation shares; TQtGrid shows it, TFakeGrid records what was asked of it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gw {

// In-place editors a cell may ask for.
enum TGridEditorType : std::uint8_t { edNone, edNormal, edComboEdit, edComboList, edCheckBox, edEllipsis, edSpinEdit };

struct TGridCellBorders {
  bool left = false, top = false, right = false, bottom = false;
  std::uint32_t colour = 0;  // $00BBGGRR
};

// The grid's popup menu: items are rebuilt on each popup by its owner.
struct TGridMenuItem {
  std::string caption;  // "-" is a separator
  std::function<void()> onClick;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  std::vector<TGridMenuItem> items;  // a sub-menu when not empty
};

class TGridPopupMenu {
 public:
  std::vector<TGridMenuItem> items;
  std::function<void()> OnPopup;
  void Clear() { items.clear(); }
  TGridMenuItem& Add(std::string caption, std::function<void()> onClick = {}) {
    TGridMenuItem& item = items.emplace_back();
    item.caption = std::move(caption);
    item.onClick = std::move(onClick);
    return item;
  }
  // Raises OnPopup, as the toolkit does right before the menu opens.
  void Popup() {
    if (OnPopup) OnPopup();
  }
};

// Every event the grid raises. An unset one is skipped. Cell queries take (col, row),
// clicks (row, col), as the adapters are written.
struct TGridEvents {
  std::function<bool(std::int32_t row)> OnBeforeContractNode, OnBeforeExpandNode;
  std::function<void(char& key)> OnKeyPress;
  std::function<void(std::int32_t x, std::int32_t y)> OnMouseDown;
  std::function<void(std::int32_t col, std::int32_t row, bool& allow)> OnAutoAdvance;
  std::function<void(std::int32_t row, std::int32_t col, bool& canEdit)> OnCanEditCell;
  std::function<void(std::int32_t col, std::int32_t row, std::string& title, std::string& text)> OnCellBalloon;
  std::function<void(std::int32_t oldRow, std::int32_t oldCol, std::int32_t newRow, std::int32_t newCol,
                     bool& allow)>
      OnCellChanging;
  std::function<void(std::int32_t col, std::int32_t row)> OnCellsChanged;
  std::function<void(std::int32_t col, std::int32_t row, std::string& value, bool& valid)> OnCellValidate;
  std::function<void(std::int32_t row, std::int32_t col)> OnClickCell;
  std::function<void(std::int32_t col, std::int32_t row, std::string& value)> OnClipboardAfterPasteCell;
  std::function<void(std::int32_t col, std::int32_t row, std::int32_t itemIndex, const std::string& value)>
      OnComboChange;
  std::function<void(std::int32_t row, std::int32_t col)> OnComboCloseUp;
  std::function<void(std::int32_t col, std::int32_t row, std::int32_t itemIndex, const std::string& value,
                     void* object)>
      OnComboObjectChange;
  std::function<void(std::int32_t row)> OnContractNode;
  std::function<void(std::int32_t row, std::int32_t col)> OnDblClickCell;
  std::function<void(std::int32_t col, std::int32_t row)> OnEditCellDone;
  std::function<void(std::int32_t col, std::int32_t row, const std::string& value)> OnEditChange;
  std::function<void(std::int32_t col, std::int32_t row, std::string& value)> OnEllipsClick;
  std::function<void(std::int32_t row)> OnExpandNode;
  std::function<void(std::int32_t col, std::int32_t row, double value)> OnFloatSpinClick;
  std::function<void(std::int32_t col, std::int32_t row, int& alignment)> OnGetAlignment;  // Qt::Alignment bits
  std::function<void(std::int32_t col, std::int32_t row, TGridCellBorders& borders)> OnGetCellBorder;
  std::function<void(std::int32_t col, std::int32_t row, std::uint32_t& colour, bool& bold)> OnGetCellColor;
  // The background of a row's header (the view draws the last fixed column as its row
  // header); colour comes in as button face.
  std::function<void(std::int32_t row, std::uint32_t& colour)> OnGetRowHeaderColor;
  std::function<void(std::int32_t col, std::int32_t row, std::string& value)> OnGetDisplText;
  std::function<void(std::int32_t col, std::int32_t row, TGridEditorType& editor)> OnGetEditorType;
  std::function<void(std::int32_t col, std::int32_t row, std::vector<std::string>& items)> OnGetEditorProp;
  std::function<void(std::int32_t col, std::int32_t row, std::string& value)> OnGetEditText;
  std::function<void(std::int32_t col, std::int32_t row, std::string& format)> OnGetFloatFormat;
  std::function<void(std::int32_t row, std::int32_t col, std::string& hint)> OnGridHint;
  std::function<void(std::int32_t zoom)> OnIntelliZoom;
  std::function<void(std::int32_t row, std::int32_t col)> OnRightClickCell;
  std::function<void(std::int32_t col, std::int32_t row, std::int32_t value)> OnSpinClick;
  std::function<void(std::int32_t col, std::int32_t& width)> OnUpdateColumnSize;
};

struct TGridRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class TGridView {
 public:
  static constexpr std::uint32_t clWindow = 0x00FFFFFF;
  static constexpr std::uint32_t clBtnFace = 0x00F0F0F0;

  TGridView() = default;
  TGridView(const TGridView&) = delete;
  TGridView& operator=(const TGridView&) = delete;
  virtual ~TGridView() = default;

  TGridEvents& events() { return FEvents; }
  // Every event off at once, whoever set it.
  void ClearEvents() { FEvents = TGridEvents{}; }

  // ---- Shape ----
  std::int32_t RowCount() const { return FRowCount; }
  std::int32_t ColCount() const { return FColCount; }
  std::int32_t FixedRows() const { return FFixedRows; }
  std::int32_t FixedCols() const { return FFixedCols; }
  void SetRowCount(std::int32_t n);
  void SetColCount(std::int32_t n);
  void SetFixedRows(std::int32_t n);
  void SetFixedCols(std::int32_t n);
  // Rows inserted before (removed from) row, with the texts, objects, heights and node
  // rows below it moved along.
  void InsertRows(std::int32_t row, std::int32_t count);
  void RemoveRows(std::int32_t row, std::int32_t count);

  // ---- Stored texts and objects (sparse: a virtual grid stores none) ----
  std::string Cells(std::int32_t col, std::int32_t row) const;
  void SetCells(std::int32_t col, std::int32_t row, std::string text);
  void* Objects(std::int32_t col, std::int32_t row) const;
  void SetObjects(std::int32_t col, std::int32_t row, void* object);
  // Objects of every cell cleared, with the events off while it happens.
  void ClearObjects();
  void ClearCells();

  // The text a cell shows: its stored text, then what OnGetDisplText makes of it.
  std::string DisplayText(std::int32_t col, std::int32_t row);
  std::string EditText(std::int32_t col, std::int32_t row);
  TGridEditorType EditorType(std::int32_t col, std::int32_t row);
  std::vector<std::string> EditorItems(std::int32_t col, std::int32_t row);
  bool CanEdit(std::int32_t col, std::int32_t row);
  // Colour and boldness of a cell: fixed cells button face, others the grid colour
  // unless OnGetCellColor says otherwise.
  std::uint32_t CellColour(std::int32_t col, std::int32_t row, bool* bold = nullptr);
  // A row header's own colour: false while it is button face (or nobody says otherwise).
  bool RowHeaderColour(std::int32_t row, std::uint32_t& colour);
  std::string Hint(std::int32_t col, std::int32_t row);
  TGridCellBorders Borders(std::int32_t col, std::int32_t row);
  // An edit accepted by the user: validated, then OnCellsChanged and OnEditCellDone.
  // False when OnCellValidate refused it.
  bool CommitEdit(std::int32_t col, std::int32_t row, std::string value);
  // A click as the user makes it: the current cell moves there, then OnClickCell.
  void Click(std::int32_t row, std::int32_t col);
  void DblClick(std::int32_t row, std::int32_t col);
  void RightClick(std::int32_t row, std::int32_t col);

  // ---- Sizes ----
  std::int32_t DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(std::int32_t h);
  std::int32_t DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(std::int32_t w);
  std::int32_t ColWidths(std::int32_t col) const;
  void SetColWidths(std::int32_t col, std::int32_t w);
  std::int32_t RowHeights(std::int32_t row) const;
  void SetRowHeights(std::int32_t row, std::int32_t h);
  virtual std::int32_t CellTextWidth(std::int32_t col, std::int32_t row);
  virtual std::int32_t CellTextHeight(std::int32_t col, std::int32_t row);
  virtual std::int32_t CellGraphicWidth(std::int32_t /*col*/, std::int32_t /*row*/) { return 0; }
  std::int32_t XOffset() const { return 2; }
  std::int32_t YOffset() const { return 2; }
  std::int32_t GridLineWidth() const { return 1; }
  void AutoSizeCol(std::int32_t col);
  void AutoSizeRow(std::int32_t row);
  void AutoSizeColumns();

  // ---- Node rows: a node row folds the span of rows below it ----
  void AddNode(std::int32_t row, std::int32_t span);
  void RemoveNode(std::int32_t row);
  void RemoveAllNodes();
  bool IsNode(std::int32_t row) const { return FNodes.contains(row); }
  std::int32_t NodeSpan(std::int32_t row) const;
  bool NodeExpanded(std::int32_t row) const;
  void ExpandNode(std::int32_t row);
  void ContractNode(std::int32_t row);
  bool RowHidden(std::int32_t row) const;
  // RowHidden of every row, found in one pass over the nodes.
  std::vector<bool> HiddenRows() const;

  // ---- Focus, selection, scrolling ----
  std::int32_t Row() const { return FRow; }
  std::int32_t Col() const { return FCol; }
  void SetCurrent(std::int32_t col, std::int32_t row);
  TGridRect Selection() const { return FSelection; }
  void SetSelection(TGridRect r);
  std::int32_t TopRow() const { return FTopRow; }
  void SetTopRow(std::int32_t row);
  virtual void ScrollInView(std::int32_t col, std::int32_t row);
  virtual void SetFocus() {}
  virtual bool Focused() const { return false; }
  virtual void HideInplaceEdit() {}

  // ---- Painting ----
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  bool Updating() const { return FUpdating > 0; }
  virtual void Repaint() {}
  virtual void RepaintCell(std::int32_t /*col*/, std::int32_t /*row*/) {}
  virtual void RepaintRow(std::int32_t row) { RepaintCell(-1, row); }

  // ---- Look, menu, modes ----
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool v) { FEnabled = v; }
  std::uint32_t Color() const { return FColor; }
  virtual void SetColor(std::uint32_t c);
  TGridPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TGridPopupMenu* m) { FPopupMenu = m; }
  bool VirtualEdit() const { return FVirtualEdit; }
  void SetVirtualEdit(bool v) { FVirtualEdit = v; }
  bool Editing() const { return FEditing; }
  void SetEditing(bool v) { FEditing = v; }
  // Why the last refused edit was refused, set by the validation handler; a view shows it.
  std::string InvalidEntryTitle, InvalidEntryText;

 protected:
  // The shape or the stored data changed: an implementation relays it to its view.
  virtual void ShapeChanged() {}
  virtual void CurrentChanged() {}
  virtual void NodesChanged() {}
  virtual void SizesChanged() {}

  TGridEvents FEvents;

 private:
  using Key = std::pair<std::int32_t, std::int32_t>;  // (col, row)
  std::int32_t FRowCount = 0, FColCount = 0, FFixedRows = 0, FFixedCols = 0;
  std::map<Key, std::string> FCells;
  std::map<Key, void*> FObjects;
  std::int32_t FDefaultRowHeight = 22, FDefaultColWidth = 64;
  std::map<std::int32_t, std::int32_t> FColWidths, FRowHeights;
  struct Node {
    std::int32_t span = 1;
    bool expanded = true;
  };
  std::map<std::int32_t, Node> FNodes;
  std::int32_t FRow = 0, FCol = 0, FTopRow = 0;
  TGridRect FSelection;
  std::int32_t FUpdating = 0;
  bool FEnabled = true;
  std::uint32_t FColor = clWindow;
  TGridPopupMenu* FPopupMenu = nullptr;
  bool FVirtualEdit = false;
  bool FEditing = true;
};

// A grid for tests: no window; it counts repaints and keeps a log of the calls that show
// nothing in the state (focus, repaints, editor hiding).
class TFakeGrid : public TGridView {
 public:
  std::vector<std::string> log;
  std::int32_t repaints = 0;
  std::int32_t shapeChanges = 0;
  std::int32_t charWidth = 7;  // a text's width is its byte count times this

  void Repaint() override {
    ++repaints;
    log.push_back("Repaint");
  }
  void RepaintCell(std::int32_t col, std::int32_t row) override {
    ++repaints;
    log.push_back("RepaintCell " + std::to_string(col) + "," + std::to_string(row));
  }
  void SetFocus() override {
    FFocused = true;
    log.push_back("SetFocus");
  }
  bool Focused() const override { return FFocused; }
  void HideInplaceEdit() override { log.push_back("HideInplaceEdit"); }
  std::int32_t CellTextWidth(std::int32_t col, std::int32_t row) override {
    return static_cast<std::int32_t>(DisplayText(col, row).size()) * charWidth;
  }
  std::int32_t CellTextHeight(std::int32_t, std::int32_t) override { return 16; }

 protected:
  void ShapeChanged() override { ++shapeChanges; }

 private:
  bool FFocused = false;
};

}  // namespace gw
