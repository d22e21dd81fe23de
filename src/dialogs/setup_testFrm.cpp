// The formula converters' window.
#include "setup_testFrm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "setup_forms.h"

namespace gw {

namespace {

// The MD5 column: the fingerprint's colour bars under its first four digits.
class TMD5Delegate : public QStyledItemDelegate {
 public:
  TMD5Delegate(TTestFrmLogic& logic, QObject* parent) : QStyledItemDelegate(parent), FLogic(logic) {}
  // Rows 1 to 4 hold digests. The bar width is whole pixels, so a cell 103 wide with five bars
  // gets 20 each and three pixels at the right stay plain.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    if (row >= 1 && row <= 4) {
      int k = 0;
      const auto bars = MD5Bars(FLogic.md5[static_cast<std::size_t>(row)], k);
      if (k > 0) {
        const QRect r = option.rect;
        const int w = r.width() / k;
        for (int i = 0; i < k; ++i) {
          const TMD5Bar& b = bars[static_cast<std::size_t>(i)];
          const QColor c(b.r, b.g, b.b);
          p->fillRect(QRect(r.left() + i * w, r.top(), w, r.height()), c);
        }
      }
    }
    // The base class draws after the bars; before them, its digits would be covered by the
    // colours.
    QStyledItemDelegate::paint(p, option, index);
  }

 private:
  TTestFrmLogic& FLogic;
};

}  // namespace

// Builds the whole window in code. The edits get their first texts before their signals are
// connected, so construction converts nothing and the first results come from FormShow.
TTestFrm::TTestFrm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("TestFrm");
  setWindowTitle("Test Formula Parsing");
  auto* l = new QVBoxLayout(this);
  Edit_frm = new QLineEdit("@1+@2+@3");
  Edit_frm->setObjectName("Edit_frm");
  Edit_invalid = new QLineEdit("Delimited list of invalid addresses like @4, @5-as-AO or Python function like py1 [L]");
  Edit_invalid->setObjectName("Edit_invalid");
  grid1 = new QTableWidget(5, 3, this);
  grid1->setObjectName("grid1");
  grid1->horizontalHeader()->hide();
  grid1->verticalHeader()->hide();
  grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The delegate keeps a reference to logic and reads the digests at paint time, so it needs no
  // copy of them in the table's items.
  grid1->setItemDelegateForColumn(1, new TMD5Delegate(logic, grid1));
  const char* heads[] = {"", "Old BIN", "New BIN", "Old XML", "New XML"};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) grid1->setItem(r, c, new QTableWidgetItem);
  for (int r = 1; r < 5; ++r) grid1->item(r, 0)->setText(heads[r]);
  grid1->item(0, 1)->setText("MD5");
  grid1->item(0, 2)->setText("Parse result");
  for (int c = 0; c < 3; ++c) {
    QFont f = grid1->item(0, c)->font();
    f.setBold(true);
    grid1->item(0, c)->setFont(f);
  }
  l->addWidget(Edit_frm);
  l->addWidget(Edit_invalid);
  l->addWidget(grid1, 1);
  resize(640, 240);
  connect(Edit_frm, &QLineEdit::textChanged, this, GuardSlot([this] { Edit_frmChange(); }));
  connect(Edit_invalid, &QLineEdit::textChanged, this, GuardSlot([this] { Edit_invalidChange(); }));
}

void TTestFrm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  FormShow();
}

// The list is read before UpdateData because the converters ask logic which addresses are invalid
// while they run. A list read afterwards would show only at the next change.
void TTestFrm::FormShow() {
  logic.readInvalidList(Edit_invalid->text().toStdString());
  UpdateData();
}

void TTestFrm::Edit_frmChange() { UpdateData(); }

void TTestFrm::Edit_invalidChange() {
  logic.readInvalidList(Edit_invalid->text().toStdString());
  UpdateData();
}

void TTestFrm::UpdateData() {
  logic.UpdateData(Edit_frm->text().toStdString());
  Refresh();
}

void TTestFrm::Refresh() {
  for (int r = 1; r <= 4; ++r) {
    grid1->item(r, 1)->setText(QString::fromStdString(logic.md5[static_cast<std::size_t>(r)].substr(0, 4)));
    grid1->item(r, 2)->setText(QString::fromStdString(logic.frm[static_cast<std::size_t>(r)]));
  }
  grid1->resizeColumnsToContents();
  // Four pixels more than the contents need, added after each fitting so that the margin does not
  // grow from one refresh to the next.
  for (int c = 0; c < 3; ++c) grid1->setColumnWidth(c, grid1->columnWidth(c) + 4);
  // The bars use digits beyond the four shown. A new digest with the same first four leaves the
  // item's text as it was, so the repaint is asked for here.
  grid1->viewport()->update();
}

TTestFrm* GetTestFrm() { return GetForm<TTestFrm>(); }

}  // namespace gw
