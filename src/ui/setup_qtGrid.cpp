#include "setup_qtGrid.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include "setup_comboTextDelegate.h"
#include "setup_forms.h"

namespace gw {

namespace {

QColor FromBGR(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Editors by the cell's editor kind, their lists asked of the grid when they open.
class TGridDelegate : public TComboTextDelegate {
 public:
  explicit TGridDelegate(TQtGrid& grid) : TComboTextDelegate(&grid), FGrid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const auto col = FGrid.GridCol(index.column()), row = FGrid.GridRow(index.row());
    const TGridEditorType kind = FGrid.EditorType(col, row);
    if (kind == edComboList || kind == edComboEdit) {
      auto* box = new QComboBox(parent);
      box->setEditable(kind == edComboEdit);
      for (const std::string& item : FGrid.EditorItems(col, row)) box->addItem(Q(item));
      return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      const int i = box->findText(text);
      if (i >= 0) box->setCurrentIndex(i);
      else if (box->isEditable()) box->setEditText(text);
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

 private:
  TQtGrid& FGrid;
};

void FillMenu(QMenu& menu, const std::vector<TGridMenuItem>& items) {
  for (const TGridMenuItem& item : items) {
    if (!item.visible) continue;
    if (item.caption == "-") {
      menu.addSeparator();
      continue;
    }
    if (!item.items.empty()) {
      QMenu* sub = menu.addMenu(Q(item.caption));
      sub->setEnabled(item.enabled);
      FillMenu(*sub, item.items);
      continue;
    }
    QAction* a = menu.addAction(Q(item.caption));
    a->setEnabled(item.enabled);
    if (item.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (item.onClick) QObject::connect(a, &QAction::triggered, &menu, [f = item.onClick] { Guarded(f); });
  }
}

}  // namespace

TQtGridModel::TQtGridModel(TQtGrid& grid) : FGrid(grid) {}

int TQtGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FGrid.RowCount() - FGrid.FixedRows(), 0);
}

int TQtGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(FGrid.ColCount() - FGrid.FixedCols(), 0);
}

QVariant TQtGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto col = FGrid.GridCol(index.column()), row = FGrid.GridRow(index.row());
  QVariant result;
  Guarded([&] {
    switch (role) {
      case Qt::DisplayRole:
        result = Q(FGrid.DisplayText(col, row));
        break;
      case Qt::EditRole:
        result = Q(FGrid.EditText(col, row));
        break;
      case Qt::BackgroundRole:
        result = QBrush(FromBGR(FGrid.CellColour(col, row)));
        break;
      case Qt::FontRole: {
        bool bold = false;
        FGrid.CellColour(col, row, &bold);
        if (bold) {
          QFont f = FGrid.font();
          f.setBold(true);
          result = f;
        }
        break;
      }
      case Qt::ToolTipRole: {
        const std::string h = FGrid.Hint(col, row);
        if (!h.empty()) result = Q(h);
        break;
      }
      case Qt::TextAlignmentRole:
        if (FGrid.events().OnGetAlignment) {
          int a = int(Qt::AlignLeft | Qt::AlignVCenter);
          FGrid.events().OnGetAlignment(col, row, a);
          result = a;
        }
        break;
      default:
        break;
    }
  });
  return result;
}

bool TQtGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  bool ok = false;
  FGrid.InvalidEntryTitle.clear();
  FGrid.InvalidEntryText.clear();
  Guarded([&] { ok = FGrid.CommitEdit(FGrid.GridCol(index.column()), FGrid.GridRow(index.row()),
                                      value.toString().toStdString()); });
  if (ok) emit dataChanged(index, index);
  // The reason next to the cell, without a window to close.
  if (!ok && !FGrid.InvalidEntryText.empty()) {
    const QRect r = FGrid.visualRect(index);
    QString text = QString::fromStdString(FGrid.InvalidEntryText).replace("\r\n", "\n").trimmed();
    if (!FGrid.InvalidEntryTitle.empty()) text = QString::fromStdString(FGrid.InvalidEntryTitle) + "\n" + text;
    QToolTip::showText(FGrid.viewport()->mapToGlobal(r.bottomLeft()), text, FGrid.viewport());
  }
  return ok;
}

Qt::ItemFlags TQtGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const auto col = FGrid.GridCol(index.column()), row = FGrid.GridRow(index.row());
  bool editable = false;
  Guarded([&] { editable = FGrid.CanEdit(col, row) && FGrid.EditorType(col, row) != edNone; });
  if (editable) f |= Qt::ItemIsEditable;
  return f;
}

QVariant TQtGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::BackgroundRole && orientation == Qt::Vertical && FGrid.FixedCols() > 0) {
    QVariant result;
    Guarded([&] {
      std::uint32_t c = 0;
      if (FGrid.RowHeaderColour(FGrid.GridRow(section), c)) result = QBrush(FromBGR(c));
    });
    return result;
  }
  if (role != Qt::DisplayRole) return {};
  QVariant result;
  Guarded([&] {
    if (orientation == Qt::Horizontal && FGrid.FixedRows() > 0)
      result = Q(FGrid.DisplayText(FGrid.GridCol(section), FGrid.FixedRows() - 1));
    else if (orientation == Qt::Vertical && FGrid.FixedCols() > 0)
      result = Q(FGrid.DisplayText(FGrid.FixedCols() - 1, FGrid.GridRow(section)));
  });
  return result;
}

void TQtGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TQtGridModel::CellChanged(std::int32_t gridCol, std::int32_t gridRow) {
  const int r = gridRow - FGrid.FixedRows(), c = gridCol - FGrid.FixedCols();
  if (r < 0 || r >= rowCount()) return;
  if (c < 0) {
    emit dataChanged(index(r, 0), index(r, std::max(columnCount() - 1, 0)));
    return;
  }
  if (c >= columnCount()) return;
  emit dataChanged(index(r, c), index(r, c));
}

TQtGrid::TQtGrid(QWidget* parent) : QTableView(parent), FModel(*this) {
  setModel(&FModel);
  setItemDelegate(new TGridDelegate(*this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight());
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& i) {
    Guarded([&] { Click(GridRow(i.row()), GridCol(i.column())); });
  });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i, const QModelIndex& previous) {
            if (FApplying || !i.isValid()) return;
            const std::int32_t oldRow = Row(), oldCol = Col();
            bool allow = true;
            if (FEvents.OnCellChanging)
              Guarded([&] { FEvents.OnCellChanging(oldRow, oldCol, GridRow(i.row()), GridCol(i.column()), allow); });
            if (!allow && previous.isValid()) {
              // Back to the cell it came from, once the view has finished moving.
              const QPersistentModelIndex back(previous);
              QTimer::singleShot(0, this, [this, back] {
                if (!back.isValid()) return;
                FApplying = true;
                setCurrentIndex(back);
                FApplying = false;
              });
              return;
            }
            FApplying = true;
            TGridView::SetCurrent(GridCol(i.column()), GridRow(i.row()));
            FApplying = false;
          });
  ShapeChanged();
}

void TQtGrid::Repaint() {
  if (Updating()) return;
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

void TQtGrid::RepaintCell(std::int32_t col, std::int32_t row) {
  if (Updating()) return;
  FModel.CellChanged(col, row);
}

void TQtGrid::HideInplaceEdit() {
  if (QWidget* editor = indexWidget(currentIndex())) editor->close();
  if (state() == QAbstractItemView::EditingState) {
    // Commits what the editor holds, as leaving the cell does.
    setCurrentIndex(currentIndex());
  }
}

std::int32_t TQtGrid::CellTextWidth(std::int32_t col, std::int32_t row) {
  return fontMetrics().horizontalAdvance(Q(DisplayText(col, row)));
}

std::int32_t TQtGrid::CellTextHeight(std::int32_t, std::int32_t) { return fontMetrics().height(); }

void TQtGrid::SetEnabled(bool v) {
  TGridView::SetEnabled(v);
  setEnabled(v);
}

void TQtGrid::SetColor(std::uint32_t c) {
  TGridView::SetColor(c);
  QPalette p = palette();
  p.setColor(QPalette::Base, FromBGR(c));
  setPalette(p);
}

void TQtGrid::ScrollInView(std::int32_t col, std::int32_t row) {
  TGridView::ScrollInView(col, row);
  const QModelIndex i = FModel.index(row - FixedRows(), std::max(col - FixedCols(), 0));
  if (i.isValid()) scrollTo(i);
}

void TQtGrid::ShapeChanged() {
  if (Updating()) return;
  FModel.Reset();
  horizontalHeader()->setVisible(FixedRows() > 0);
  verticalHeader()->setVisible(FixedCols() > 0);
  SizesChanged();
  NodesChanged();
}

void TQtGrid::CurrentChanged() {
  if (FApplying) return;
  const QModelIndex i = FModel.index(Row() - FixedRows(), Col() - FixedCols());
  if (!i.isValid()) return;
  FApplying = true;
  setCurrentIndex(i);
  FApplying = false;
}

void TQtGrid::NodesChanged() {
  if (Updating()) return;
  // One pass over the nodes: a row-by-row RowHidden costs rows times nodes.
  const std::vector<bool> hidden = HiddenRows();
  for (int r = 0; r < FModel.rowCount(); ++r) {
    const auto gr = static_cast<std::size_t>(GridRow(r));
    const bool h = gr < hidden.size() && hidden[gr];
    if (h != isRowHidden(r)) setRowHidden(r, h);
  }
}

void TQtGrid::SizesChanged() {
  if (Updating()) return;
  verticalHeader()->setDefaultSectionSize(DefaultRowHeight());
  horizontalHeader()->setDefaultSectionSize(DefaultColWidth());
  // A width of 0 hides the column: the header keeps a minimum width otherwise.
  for (int c = 0; c < FModel.columnCount(); ++c) {
    const std::int32_t w = ColWidths(GridCol(c));
    setColumnHidden(c, w <= 0);
    if (w > 0) setColumnWidth(c, w);
  }
  if (FixedCols() > 0) verticalHeader()->setFixedWidth(std::max(ColWidths(FixedCols() - 1), 20));
}

void TQtGrid::contextMenuEvent(QContextMenuEvent* e) {
  const QModelIndex i = indexAt(e->pos());
  if (i.isValid()) Guarded([&] { RightClick(GridRow(i.row()), GridCol(i.column())); });
  TGridPopupMenu* m = PopupMenu();
  if (!m) return;
  Guarded([&] { m->Popup(); });
  QMenu menu(this);
  FillMenu(menu, m->items);
  if (!menu.isEmpty()) menu.exec(e->globalPos());
}

void TQtGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableView::mouseDoubleClickEvent(e);
  const QModelIndex i = currentIndex();
  if (i.isValid()) Guarded([&] { DblClick(GridRow(i.row()), GridCol(i.column())); });
}

void TQtGrid::keyPressEvent(QKeyEvent* e) {
  if (events().OnKeyPress && e->text().size() == 1 && e->text().at(0).unicode() < 128) {
    char key = char(e->text().at(0).unicode());
    Guarded([&] { events().OnKeyPress(key); });
    if (key == 0) return;
  }
  QTableView::keyPressEvent(e);
}

}  // namespace gw
