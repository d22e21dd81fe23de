/*
 * Runs a debounced search for references to an up address and shows the hits in a table. Showing
 * the window and editing the text both restart one single-shot timer, whose timeout tests the text
 * and then calls FillRefGrid. That method asks for the current document on each search, lets
 * FindRefRows collect the hits as strings, and rebuilds the table from them. Called directly,
 * FillRefGrid searches even for blank text, because only the timer's path tests for it.
 */
#include "setup_FindRef.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_findAddrRef.h"
#include "setup_forms.h"
#include "setup_modelRoutines.h"

namespace gw {

// Each finder fills a list of pairs: the key points to the record that refers to the address, the
// value is the text for the last column. The rows hold only strings, so they stay usable after the
// document changes or is replaced.
std::vector<TFindRefRow> FindRefRows(TGWSetupBaseData& conf, const std::string& findAddr) {
  TAddrRefResult<Objekt> objs;
  TAddrRefResult<Device> devs;
  TAddrRefResult<Port> prts;
  FindAllReferencesToObjUpAddrObj(conf, findAddr, &objs);
  FindAllReferencesToObjUpAddrDev(conf, findAddr, &devs);
  FindAllReferencesToObjUpAddrPrt(conf, findAddr, &prts);
  std::vector<TFindRefRow> rows;
  for (const auto& p : objs) rows.push_back({ObjectDisplayId(*p.Key), p.Key->ioTypeS(), p.Key->Comment(), p.Value});
  // Ids count from 0 but are shown from 1, so the device with id 0 appears as "D1". Devices and
  // ports leave the type column empty.
  for (const auto& p : devs)
    rows.push_back({"D" + std::to_string(p.Key->id() + 1), "", p.Key->Comment(), p.Value});
  for (const auto& p : prts)
    rows.push_back({"P" + std::to_string(p.Key->id() + 1), "", p.Key->Comment(), p.Value});
  return rows;
}

TFindRefForm::TFindRefForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("FindRefForm");
  setWindowTitle("Find");
  // Replaces the whole set of flags, so Qt::Tool has to be repeated here to keep the window a tool
  // window.
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMinimumSize(300, 200);
  setMaximumSize(1000, 800);

  FOptPanel = new QWidget(this);
  FOptPanel->setObjectName("OptPanel");
  FOptPanel->setFixedHeight(35);
  auto* opt = new QHBoxLayout(FOptPanel);
  opt->setContentsMargins(6, 4, 6, 4);
  FLabel1 = new QLabel("Up address to find:", FOptPanel);
  FLabel1->setObjectName("Label1");
  FEditAddr = new QLineEdit("0", FOptPanel);
  FEditAddr->setObjectName("EditAddr");
  opt->addWidget(FLabel1);
  opt->addWidget(FEditAddr, 1);

  FRefGrid = new QTableWidget(2, 4, this);
  FRefGrid->setObjectName("RefGrid");
  FRefGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FRefGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FRefGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FRefGrid->verticalHeader()->hide();
  FRefGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  FRefGrid->horizontalHeader()->setFixedHeight(22);
  // FillRefGrid reads this header font back to make the first column bold as well.
  QFont bold = FRefGrid->horizontalHeader()->font();
  bold.setBold(true);
  FRefGrid->horizontalHeader()->setFont(bold);
  FRefGrid->setHorizontalHeaderLabels({"", "Type", "Comment", "Table Headers"});

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addWidget(FOptPanel);
  lay->addWidget(FRefGrid, 1);

  FTimer1 = new QTimer(this);
  FTimer1->setObjectName("Timer1");
  FTimer1->setInterval(DebounceMs);
  FTimer1->setSingleShot(true);
  connect(FTimer1, &QTimer::timeout, this, GuardSlot([this] { Timer1Timer(); }));
  // Connected after the edit got its initial "0", so constructing the form does not start a
  // search.
  connect(FEditAddr, &QLineEdit::textChanged, this, GuardSlot([this] { EditAddrChange(); }));

  // The minimum height of 200 set above wins over 162, so the window opens at 384 by 200.
  resize(384, 162 < minimumHeight() ? minimumHeight() : 162);
  if (QScreen* s = QApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

std::string TFindRefForm::findAddr() const { return FEditAddr->text().toStdString(); }

// A text that differs from the present one fires textChanged and so schedules a search; setting
// the same text again does not.
void TFindRefForm::SetfindAddr(const std::string& v) { FEditAddr->setText(QString::fromStdString(v)); }

void TFindRefForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and do not search again.
  if (!e->spontaneous()) FTimer1->start();
}

// Each change restarts the full wait: edits at 0, 300 and 500 ms give one search, at 900 ms.
void TFindRefForm::EditAddrChange() {
  FTimer1->stop();
  FTimer1->start();
}

void TFindRefForm::Timer1Timer() {
  // Matters when this is called directly: it cancels a pending timeout that would otherwise repeat
  // the search.
  FTimer1->stop();
  // Blank and control characters around the text count as empty.
  if (!FEditAddr->text().trimmed().isEmpty()) FillRefGrid();
}

void TFindRefForm::FillRefGrid() {
  // Counted before the document is asked for, so a search without a document, or one that throws,
  // counts too.
  ++FSearchCount;
  std::vector<TFindRefRow> rows;
  if (TGWSetupData* conf = MainConfigData()) rows = FindRefRows(*conf, findAddr());
  // No hits still give one blank row; five hits give five rows.
  const int count = std::max<int>(static_cast<int>(rows.size()), 1);
  FRefGrid->setUpdatesEnabled(false);
  FRefGrid->clearContents();
  FRefGrid->setColumnCount(4);
  FRefGrid->setRowCount(count);
  FRefGrid->setHorizontalHeaderLabels({"", "Type", "Comment", "Table Headers"});
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 4; ++c) {
      // The table takes ownership of the item in setItem, and clearContents deletes it at the next
      // search.
      auto* item = new QTableWidgetItem(QString::fromStdString(rows[static_cast<std::size_t>(r)][c]));
      item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
      if (c == 0) item->setFont(FRefGrid->horizontalHeader()->font());
      FRefGrid->setItem(r, c, item);
    }
  FRefGrid->resizeColumnsToContents();
  for (int c = 0; c < 4; ++c) FRefGrid->setColumnWidth(c, FRefGrid->columnWidth(c) + 4);
  FRefGrid->setUpdatesEnabled(true);
}

TFindRefForm* GetFindRefForm() { return GetForm<TFindRefForm>(); }

}  // namespace gw
