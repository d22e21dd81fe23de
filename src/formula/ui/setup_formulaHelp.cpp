#include "setup_formulaHelp.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Column 0 of a row with an object: a 5-wide line on its right, red for an object not in use.
class TBorderDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    QStyledItemDelegate::paint(p, opt, idx);
    const QVariant v = idx.data(Qt::UserRole);
    if (idx.column() != 0 || !v.isValid()) return;
    const QRect r = opt.rect;
    p->fillRect(QRect(r.right() - 4, r.top(), 5, r.height()),
                v.toBool() ? QColor(Qt::red) : opt.palette.color(QPalette::Button));
  }
};

}  // namespace

TFormulaHelpForm::TFormulaHelpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("FormulaHelpForm");
  setWindowTitle("Formula Edit");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  QFont f("Tahoma");
  f.setPixelSize(11);
  setFont(f);
  resize(524, 322);
  setMinimumSize(350, 300);
  setMaximumSize(1000, 800);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setHandleWidth(5);
  auto* panel2 = new QWidget(Splitter1);
  panel2->setObjectName("Panel2");
  auto* l2 = new QVBoxLayout(panel2);
  l2->setContentsMargins(4, 5, 4, 5);
  FormulaEdit = new QTextEdit(panel2);
  FormulaEdit->setObjectName("FormulaEdit");
  FormulaEdit->setAcceptRichText(false);
  FormulaEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  l2->addWidget(FormulaEdit);
  auto* panel1 = new QWidget(Splitter1);
  panel1->setObjectName("Panel1");
  auto* l1 = new QVBoxLayout(panel1);
  l1->setContentsMargins(4, 5, 4, 5);
  objTable = new QTableWidget(panel1);
  objTable->setObjectName("objTable");
  objTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  objTable->setSelectionMode(QAbstractItemView::SingleSelection);
  objTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  objTable->verticalHeader()->hide();
  objTable->verticalHeader()->setDefaultSectionSize(18);
  objTable->setItemDelegate(new TBorderDelegate(objTable));
  QFont bold = objTable->horizontalHeader()->font();
  bold.setBold(true);
  objTable->horizontalHeader()->setFont(bold);
  l1->addWidget(objTable);
  Splitter1->addWidget(panel2);
  Splitter1->addWidget(panel1);
  Splitter1->setSizes({94, 200});
  lay->addWidget(Splitter1, 1);
  Label_Error = new QLabel(this);
  Label_Error->setObjectName("Label_Error");
  Label_Error->setContentsMargins(4, 2, 4, 4);
  Label_Error->setWordWrap(true);
  lay->addWidget(Label_Error);

  FormulaEdit->installEventFilter(this);
  FormulaEdit->viewport()->installEventFilter(this);
  connect(objTable, &QTableWidget::currentCellChanged, this, GuardSlot([this](int row, int, int, int) {
            if (!FFilling) objTableSelectCell(row);
          }));
}

namespace {

// The edit box's text with its line breaks as "\n". toPlainText() would also turn a
// no-break space into a blank, and OK without an edit would change the formula.
std::string EditText(const QTextEdit* e) {
  QString t = e->document()->toRawText();
  t.replace(QChar::ParagraphSeparator, u'\n');
  t.replace(QChar::LineSeparator, u'\n');
  return t.toStdString();
}

}  // namespace

std::string TFormulaHelpForm::formula() const { return TFormulaHelpLogic::JoinLines(EditText(FormulaEdit)); }

void TFormulaHelpForm::Setformula(const std::string& text) {
  FLogic.SetFormula(MainConfigData(), text);
  FFilling = true;
  FormulaEdit->setPlainText(Q(text));
  FFilling = false;
  rebuildTable();
  colour();
}

void TFormulaHelpForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (EditText(FormulaEdit) != FLogic.editorText()) FormulaEdit->setPlainText(Q(FLogic.editorText()));
  colour();
}

void TFormulaHelpForm::closeEvent(QCloseEvent* e) {
  // The window's close box ends the edit as the formula grid expects: the text is taken.
  e->accept();
  accept();
}

bool TFormulaHelpForm::eventFilter(QObject* o, QEvent* e) {
  if (o == FormulaEdit && e->type() == QEvent::KeyRelease) Guarded([this] { FormulaEditKeyUp(); });
  if (o == FormulaEdit->viewport() && e->type() == QEvent::MouseButtonRelease)
    Guarded([this] { FormulaEditClick(); });
  return QDialog::eventFilter(o, e);
}

void TFormulaHelpForm::FormulaEditKeyUp() {
  if (FLogic.EditorChanged(MainConfigData(), EditText(FormulaEdit))) {
    rebuildTable();
    colour();
  }
}

void TFormulaHelpForm::FormulaEditClick() {
  FLogic.ClickAt(FormulaEdit->textCursor().position());
  colour();
  selectActiveRow();
}

void TFormulaHelpForm::objTableSelectCell(int row) {
  FLogic.SelectRow(row + 1);
  colour();
}

void TFormulaHelpForm::rebuildTable() {
  FFilling = true;
  objTable->setUpdatesEnabled(false);
  objTable->clear();
  const auto& rows = FLogic.rows();
  objTable->setColumnCount(4);
  objTable->setRowCount(static_cast<int>(rows.size()));
  QStringList head;
  for (const char* h : TFormulaHelpLogic::Header()) head << h;
  objTable->setHorizontalHeaderLabels(head);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& row = rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < 4; ++c) {
      auto* it = new QTableWidgetItem(Q(row.cells[static_cast<std::size_t>(c)]));
      if (c == 0 && row.obj) it->setData(Qt::UserRole, row.redBorder);
      if (!row.hint.empty()) it->setToolTip(Q(row.hint));
      objTable->setItem(r, c, it);
    }
  }
  objTable->resizeColumnsToContents();
  for (int c = 0; c < 4; ++c) objTable->setColumnWidth(c, objTable->columnWidth(c) + 8);
  objTable->setUpdatesEnabled(true);
  FFilling = false;
}

void TFormulaHelpForm::colour() {
  FFilling = true;
  QTextCursor keep = FormulaEdit->textCursor();
  const int vs = FormulaEdit->verticalScrollBar()->value();
  FormulaEdit->setUpdatesEnabled(false);
  QTextCursor all(FormulaEdit->document());
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
  const int len = static_cast<int>(FormulaEdit->toPlainText().size());
  for (const auto& s : FLogic.spans()) {
    if (s.pos < 0 || s.pos >= len) continue;
    QTextCursor c(FormulaEdit->document());
    c.setPosition(s.pos);
    c.setPosition(std::min(len, s.pos + s.len), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    if (s.style == TFormulaHelpLogic::stActive) {
      f.setFontWeight(QFont::Bold);
      f.setFontUnderline(true);
    } else {
      f.setForeground(s.style == TFormulaHelpLogic::stRed ? QColor(Qt::red) : QColor(Qt::blue));
    }
    c.mergeCharFormat(f);
  }
  FormulaEdit->setTextCursor(keep);
  FormulaEdit->verticalScrollBar()->setValue(vs);
  FormulaEdit->setUpdatesEnabled(true);
  Label_Error->setText(Q(FLogic.errTxt()));
  FFilling = false;
}

void TFormulaHelpForm::selectActiveRow() {
  const int r = FLogic.ActiveRow();
  FFilling = true;
  if (r > 0) {
    objTable->selectRow(r - 1);
    objTable->scrollToItem(objTable->item(r - 1, 0), QAbstractItemView::PositionAtCenter);
  } else if (!FLogic.active().valid()) {
    objTable->clearSelection();
  }
  FFilling = false;
}

TFormulaHelpForm* GetFormulaHelpForm() { return GetForm<TFormulaHelpForm>(); }

bool EditFormulaText(std::string& text) {
  TFormulaHelpForm* f = GetFormulaHelpForm();
  f->Setformula(text);
  if (ShowModal(*f) != QDialog::Accepted) return false;
  const std::string out = f->formula();
  if (out == text) return false;
  text = out;
  return true;
}

bool EditFormula(ObjektFrm& frm) {
  std::string text = frm.Formula();
  if (!EditFormulaText(text)) return false;
  frm.SetFormula(text);
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  return true;
}

}  // namespace gw
