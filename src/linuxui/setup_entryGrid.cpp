/*
 * Keeps a table of typed entries with a blank row at the bottom, growing when that row is filled
 * and shrinking when an entry is cleared or its X is clicked. Each data cell holds two texts: the
 * typed one under kRawRole, which editors, Cell and Rows use, and the displayed one, which
 * Decorate derives from it. An editor writes the raw text, the model raises cellChanged, and
 * CellEdited adjusts the rows, redecorates and calls OnChanged. The grid's own writes raise the
 * same signal, so they run with FBusy set.
 */
#include "setup_entryGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "gw_text.h"
#include "setup_forms.h"
#include "setup_validColour.h"

namespace gw {

namespace {

// Kept apart from the display text, so that a label supplied by Display never ends up in an editor
// or in Rows.
constexpr int kRawRole = Qt::UserRole + 1;
constexpr int kOriginRole = Qt::UserRole + 2;

// Drop-down editors where the grid offers choices; the raw text is edited, not the label.
class TEntryDelegate : public QStyledItemDelegate {
 public:
  // The grid is both Qt parent and FGrid, so the delegate lives no longer than the grid whose
  // callbacks it uses.
  explicit TEntryDelegate(TEntryGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    if (FGrid->Choices) {
      const std::vector<std::string> c = FGrid->Choices(index.column());
      if (!c.empty()) {
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        for (const std::string& s : c) box->addItem(QString::fromStdString(s));
        Follow(box->lineEdit(), index);
        return box;
      }
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, o, index);
    // The default editor need not be a line edit; the cast then gives null and Follow does
    // nothing.
    Follow(qobject_cast<QLineEdit*>(w), index);
    return w;
  }
  // The editor takes the cell's colour with every keystroke.
  void Follow(QLineEdit* e, const QModelIndex& index) const {
    if (!e) return;
    TEntryGrid* grid = FGrid;
    const int row = index.row(), col = index.column();
    QObject::connect(e, &QLineEdit::textChanged, e, [grid, e, row, col](const QString& text) {
      // A verdict of 0 counts as good here, so only -1 colours the editor.
      SetValidColour(e, grid->EditorVerdict(row, col, text.toStdString()) >= 0);
    });
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QString raw = index.data(kRawRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      box->setCurrentText(raw);
      return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(editor)) {
      e->setText(raw);
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QString text;
    if (auto* box = qobject_cast<QComboBox*>(editor)) text = box->currentText();
    else if (auto* e = qobject_cast<QLineEdit*>(editor)) text = e->text();
    // Writing kRawRole alone leaves the old label in place until CellEdited runs Decorate. Writing
    // an unchanged text raises no signal, so leaving an editor untouched changes nothing.
    model->setData(index, text, kRawRole);
  }

 private:
  TEntryGrid* FGrid;
};

}  // namespace

TEntryGrid::TEntryGrid(const QStringList& captions, int dataCol, bool deleteColumn, int maxEntries,
                       TRemoveRule rule, QWidget* parent)
    : QTableWidget(1, static_cast<int>(captions.size()), parent),
      FDataCol(dataCol),
      FDeleteColumn(deleteColumn),
      FMaxEntries(maxEntries),
      FRule(rule) {
  setHorizontalHeaderLabels(captions);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setStretchLastSection(true);
  setColumnWidth(0, 30);
  if (FDeleteColumn) setColumnWidth(1, 20);
  setItemDelegate(new TEntryDelegate(this));
  setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::AnyKeyPressed);
  // Runs before the signals are connected and before a caller can set Verdict or Display; it turns
  // the single initial row into the entry row.
  Decorate();
  connect(this, &QTableWidget::cellChanged, this, GuardSlot([this](int r, int c) {
            if (!FBusy && c >= FDataCol) CellEdited(r, c);
          }));
  connect(this, &QTableWidget::cellClicked, this, GuardSlot([this](int r, int c) { CellClicked(r, c); }));
}

std::string TEntryGrid::Cell(int row, int col) const {
  const QTableWidgetItem* it = item(row, col);
  return it ? it->data(kRawRole).toString().toStdString() : std::string();
}

// Only the creation of a missing item is silenced. The write of the text itself runs under the
// caller's FBusy, so a call from outside the grid passes through CellEdited like typed input and
// can add or remove rows.
void TEntryGrid::SetCell(int row, int col, const std::string& text) {
  QTableWidgetItem* it = item(row, col);
  if (!it) {
    const bool was = FBusy;
    FBusy = true;
    setItem(row, col, it = new QTableWidgetItem());
    FBusy = was;
  }
  it->setData(kRawRole, QString::fromStdString(text));
}

// The origin sits on the item of the first data column, so it moves along when rows above are
// removed.
void TEntryGrid::SetRowOrigin(int row, int origin) {
  if (row < 0 || row >= rowCount()) return;
  if (!item(row, FDataCol)) SetCell(row, FDataCol, std::string());
  item(row, FDataCol)->setData(kOriginRole, origin);
}

int TEntryGrid::RowOrigin(int row) const {
  const QTableWidgetItem* it = row >= 0 && row < rowCount() ? item(row, FDataCol) : nullptr;
  const QVariant v = it ? it->data(kOriginRole) : QVariant();
  // Rows the user typed have no origin and report -1, which tells them from rows the caller
  // tagged.
  return v.isValid() ? v.toInt() : -1;
}

void TEntryGrid::SetEntries(const std::vector<TRow>& rows) {
  FBusy = true;
  // Drops the old items along with their origins, so no row inherits the tag of an earlier entry.
  clearContents();
  // With FMaxEntries 4, three entries give four table rows, the last one blank; four entries also
  // give four, with no blank row. Zero or less means no limit.
  const bool full = FMaxEntries > 0 && static_cast<int>(rows.size()) >= FMaxEntries;
  setRowCount(static_cast<int>(rows.size()) + (full ? 0 : 1));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
      SetCell(r, FDataCol + c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  FBusy = false;
  Decorate();
}

std::vector<TEntryGrid::TRow> TEntryGrid::Rows() const {
  std::vector<TRow> out;
  for (int r = 0; r < rowCount(); ++r) {
    TRow row;
    for (int c = FDataCol; c < columnCount(); ++c) row.push_back(Cell(r, c));
    out.push_back(row);
  }
  return out;
}

// Typing in the last row makes it an entry and appends a new blank row while the limit allows.
// Clearing a cell higher up removes the row: at once under rrCellEmpty, only when all its data
// cells are blank under rrRowEmpty.
void TEntryGrid::CellEdited(int row, int col) {
  if (FBusy) return;
  const std::string text = Trim(Cell(row, col));
  const int last = rowCount() - 1;
  FBusy = true;
  if (row == last) {
    if (!text.empty() && (FMaxEntries <= 0 || rowCount() < FMaxEntries)) insertRow(rowCount());
  } else if (rowCount() > 2) {
    bool empty = text.empty();
    if (FRule == rrRowEmpty)
      for (int c = FDataCol; c < columnCount(); ++c) empty = empty && Trim(Cell(row, c)).empty();
    if (empty) removeRow(row);
  }
  // Adds nothing after the append above, since the last row is then blank. It matters for a full
  // grid: with a limit of 3 and rows A, B, C, clearing B leaves A, C and a blank row is added.
  EnsureEntryRow();
  FBusy = false;
  Decorate();
  if (OnChanged) OnChanged();
}

void TEntryGrid::CellClicked(int row, int col) {
  if (!FDeleteColumn || col != 1 || row < 0 || row >= rowCount() - 1) return;
  FBusy = true;
  removeRow(row);
  EnsureEntryRow();
  FBusy = false;
  Decorate();
  if (OnChanged) OnChanged();
}

void TEntryGrid::EnsureEntryRow() {
  // A full grid that lost a row gets its entry row back.
  if (rowCount() == 0) {
    insertRow(0);
    return;
  }
  bool lastEmpty = true;
  for (int c = FDataCol; c < columnCount(); ++c) lastEmpty = lastEmpty && Trim(Cell(rowCount() - 1, c)).empty();
  if (!lastEmpty && (FMaxEntries <= 0 || rowCount() < FMaxEntries)) insertRow(rowCount());
}

void TEntryGrid::Decorate() {
  const bool was = FBusy;
  FBusy = true;
  // A full grid has no entry row left: the last row then numbers too.
  const bool full = FMaxEntries > 0 && rowCount() >= FMaxEntries && !Rows().empty() &&
                    !Trim(Cell(rowCount() - 1, FDataCol)).empty();
  for (int r = 0; r < rowCount(); ++r) {
    const bool entryRow = r == rowCount() - 1 && !full;
    for (int c = 0; c < FDataCol; ++c) {
      QTableWidgetItem* it = item(r, c);
      if (!it) setItem(r, c, it = new QTableWidgetItem());
      // Without the editable flag the number and the X cannot be typed over.
      it->setFlags(Qt::ItemIsEnabled);
      it->setText(entryRow ? QString() : (c == 0 ? QString("%1.").arg(r + 1) : QString("X")));
    }
    for (int c = FDataCol; c < columnCount(); ++c) {
      if (!item(r, c)) setItem(r, c, new QTableWidgetItem());
      const std::string raw = Cell(r, c);
      const std::string shown = Display ? Display(r, c, raw) : raw;
      item(r, c)->setText(QString::fromStdString(shown));
    }
  }
  FBusy = was;
  Recolour();
  FitHeight();
}

void TEntryGrid::Recolour() {
  const bool was = FBusy;
  FBusy = true;
  // One snapshot serves the whole pass; each cell is judged with its full row, so a verdict may
  // depend on neighbouring cells.
  const std::vector<TRow> rows = Rows();
  for (int r = 0; r < rowCount(); ++r)
    for (int c = FDataCol; c < columnCount(); ++c) {
      const int v = Verdict ? Verdict(r, c, rows[static_cast<std::size_t>(r)]) : 0;
      if (QTableWidgetItem* it = item(r, c)) it->setBackground(v < 0 ? kInvalidColour : WindowColour());
    }
  FBusy = was;
}

// Judges the row as if the text being typed were already stored. Verdict gets the table column,
// while cells starts at FDataCol: with FDataCol 2, column 3 is cells[1].
int TEntryGrid::EditorVerdict(int row, int col, const std::string& text) const {
  if (!Verdict || row < 0 || row >= rowCount() || col < FDataCol) return 0;
  TRow cells;
  for (int c = FDataCol; c < columnCount(); ++c) cells.push_back(c == col ? text : Cell(row, c));
  return Verdict(row, col, cells);
}

// Searches row by row, left to right, and includes the blank entry row, so Verdict must not return
// -1 for a blank last row that is acceptable. col is written only when a row is found.
int TEntryGrid::FirstInvalid(int& col) const {
  if (!Verdict) return -1;
  const std::vector<TRow> rows = Rows();
  for (int r = 0; r < rowCount(); ++r)
    for (int c = FDataCol; c < columnCount(); ++c)
      if (Verdict(r, c, rows[static_cast<std::size_t>(r)]) < 0) {
        col = c;
        return r;
      }
  return -1;
}

void TEntryGrid::FitHeight() {
  // The header's own size: a grid on a hidden page has no laid-out header yet.
  const int h = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
  // Four rows of 20 pixels under a 24 pixel header give 4 * 20 + 24 + 3 = 107.
  setFixedHeight(rowCount() * verticalHeader()->defaultSectionSize() + h + 3);
  // Under a hidden group the layouts keep the old height cached and would not grow when it
  // is shown: every enclosing layout learns the new one now.
  for (QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
    w->updateGeometry();
    if (QLayout* l = w->parentWidget() ? w->parentWidget()->layout() : nullptr) l->invalidate();
  }
}

}  // namespace gw
