// The OPC objects window.
#include "setup_slObjForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <limits>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_localTimeUTC.h"

namespace gw {

namespace {

// Kept for the next window of the run.
bool SLExcludeZeroIds = false;
int SLSortIndex = 0;
TFStreetLightObjForm* Instance = nullptr;

// "Feedback ID" a little wider than 70 pixels so that its caption is not cut.
const int kWidths[SLObjectFieldsCount] = {61, 51, 57, 65, 59, 120, 40, 70, 82, 60, 110, 90, 90, 70, 74, 101, 35, 53};

bool IsChoice(SLObjectFields f) { return f == sl_ofFeederType || f == sl_ofUsed || f == sl_ofPeriodicSave; }

bool IsNumber(SLObjectFields f) {
  return f == sl_ofFeeder || f == sl_ofPosition || f == sl_ofNodeID || f == sl_ofFeedback || f == sl_ofAlarmDown ||
         f == sl_ofAlarmUp;
}

// A number editor whose arrow steps go to the row at once; typed text goes the usual way.
class TSLSpin : public QSpinBox {
 public:
  TSLSpin(QWidget* parent, TFStreetLightObjForm* form, int gridRow, int col)
      : QSpinBox(parent), FForm(form), FRow(gridRow), FCol(col) {}
  void stepBy(int steps) override {
    QSpinBox::stepBy(steps);
    Guarded([&] { FForm->SpinCell(FRow, FCol, value()); });
  }

 private:
  TFStreetLightObjForm* FForm;
  int FRow, FCol;
};

// Choice lists for the three choice columns; text editors elsewhere.
class TSLDelegate : public QStyledItemDelegate {
 public:
  explicit TSLDelegate(TFStreetLightObjForm* form) : QStyledItemDelegate(form), FForm(form) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    TSLObject* r = nullptr;
    const SLObjectFields f = TSLObjectList::colToField(i.column());
    if (!FForm->SLObjectList.findSLObject(i.row() + 1, r)) return QStyledItemDelegate::createEditor(parent, o, i);
    if (IsNumber(f)) {
      auto* sp = new TSLSpin(parent, FForm, i.row() + 1, i.column());
      sp->setObjectName("SLSpinEditor");
      if (f == sl_ofFeeder || f == sl_ofPosition) sp->setRange(-9999, 99999);  // five characters
      else if (f == sl_ofNodeID) sp->setRange(0, std::numeric_limits<int>::max());
      else sp->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      return sp;
    }
    if (!IsChoice(f)) {
      QWidget* e = QStyledItemDelegate::createEditor(parent, o, i);
      if (auto* le = qobject_cast<QLineEdit*>(e); le && f == sl_ofBrowseName) le->setObjectName("SLBrowseEditor");
      return e;
    }
    auto* c = new QComboBox(parent);
    if (f == sl_ofFeederType) {
      for (const auto& [pos, name] : SLSubtypeChoices(r->FBaseType)) c->addItem(QString::fromStdString(name), pos);
      c->setCurrentIndex(std::max(0, c->findData(static_cast<int>(r->FFtype))));
    } else {
      c->addItems({"No", "Yes"});
      c->setCurrentIndex((f == sl_ofUsed ? r->FUsed : r->FPeriodicSave) == 1 ? 1 : 0);
    }
    // The columns are narrow: the open list shows the whole names.
    c->view()->setMinimumWidth(c->view()->sizeHintForColumn(0) + 24);
    return c;
  }
  void setEditorData(QWidget* editor, const QModelIndex& i) const override {
    TSLObject* r = nullptr;
    const SLObjectFields f = TSLObjectList::colToField(i.column());
    if (auto* sp = qobject_cast<QSpinBox*>(editor)) {
      const QSignalBlocker block(sp);
      if (FForm->SLObjectList.findSLObject(i.row() + 1, r))
        sp->setValue(std::stoi(TSLObjectList::SLObjGetDisplText(*r, f)));
      return;
    }
    if (auto* le = qobject_cast<QLineEdit*>(editor);
        le && f == sl_ofBrowseName && FForm->SLObjectList.findSLObject(i.row() + 1, r)) {
      le->setText(QString::fromStdString(r->FBrowseName).trimmed());
      return;
    }
    if (qobject_cast<QComboBox*>(editor)) return;  // chosen when made
    QStyledItemDelegate::setEditorData(editor, i);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* m, const QModelIndex& i) const override {
    if (auto* sp = qobject_cast<QSpinBox*>(editor)) {
      // An emptied cell stores 0.
      FForm->EditCell(i.row() + 1, i.column(), sp->cleanText().trimmed().toStdString());
      return;
    }
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
      const SLObjectFields f = TSLObjectList::colToField(i.column());
      FForm->ChooseCell(i.row() + 1, i.column(), f == sl_ofFeederType ? c->currentData().toInt() : c->currentIndex());
      return;
    }
    QStyledItemDelegate::setModelData(editor, m, i);
  }

 private:
  TFStreetLightObjForm* FForm;
};

}  // namespace

TFStreetLightObjForm::TFStreetLightObjForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("FStreetLightObjForm");
  setWindowTitle("OPC Objects");
  auto* top = new QVBoxLayout(this);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* pl = new QHBoxLayout(panel);
  pl->setContentsMargins(0, 0, 0, 0);
  pl->addWidget(new QLabel("Sort fields"));
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"Feeder;Pos", "Source", "Addr Up", "OPC Id"});
  pl->addWidget(ComboBox1);
  Button1 = new QPushButton("Sort");
  Button1->setObjectName("Button1");
  pl->addWidget(Button1);
  Checkopc = new QCheckBox("Excluding lines where OPC ID = 0");
  Checkopc->setObjectName("Checkopc");
  pl->addWidget(Checkopc);
  pl->addStretch(1);
  top->addWidget(panel);
  StreetLightObjGrid = new QTableWidget(0, static_cast<int>(SLObjectFieldsCount), this);
  StreetLightObjGrid->setObjectName("StreetLightObjGrid");
  QStringList heads;
  for (std::size_t c = 0; c < SLObjectFieldsCount; ++c) heads << SLObjectFieldCaptions[c];
  StreetLightObjGrid->setHorizontalHeaderLabels(heads);
  for (int c = 0; c < static_cast<int>(SLObjectFieldsCount); ++c) StreetLightObjGrid->setColumnWidth(c, kWidths[c]);
  StreetLightObjGrid->verticalHeader()->hide();
  StreetLightObjGrid->setItemDelegate(new TSLDelegate(this));
  top->addWidget(StreetLightObjGrid, 1);
  resize(1200, 500);
  SLObjectList.SetDocument(MainConfigData());
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  connect(Checkopc, &QCheckBox::clicked, this, GuardSlot([this] { CheckopcClick(); }));
  connect(StreetLightObjGrid, &QTableWidget::itemChanged, this, GuardSlot([this](QTableWidgetItem* it) {
            if (!FFilling) EditCell(it->row() + 1, it->column(), it->text().toStdString());
          }));
  connect(StreetLightObjGrid, &QTableWidget::cellClicked, this, GuardSlot([this](int r, int c) {
            const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
            ClickCell(r + 1, c, m & Qt::ControlModifier, m & Qt::ShiftModifier);
          }));
  Instance = this;
}

TFStreetLightObjForm::~TFStreetLightObjForm() {
  if (Instance == this) Instance = nullptr;
}

bool TFStreetLightObjForm::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) GuardSlot([this] { FormShow(); })();
  else if (e->type() == QEvent::WindowDeactivate) GuardSlot([this] { FormDeactivate(); })();
  return QWidget::event(e);
}

void TFStreetLightObjForm::closeEvent(QCloseEvent* e) {
  SLObjectList.saveSLObjValues();
  e->accept();
}

void TFStreetLightObjForm::synchronizeWithRegularObjects() {
  SLObjectList.SetDocument(MainConfigData());
  SLObjectList.excludeNoNode = Checkopc->isChecked();
  SLObjectList.synchronizeWithRegularObjects();
  Refill();
}

void TFStreetLightObjForm::FormShow() {
  synchronizeWithRegularObjects();
  Checkopc->setChecked(SLExcludeZeroIds);
  CheckopcClick();
  ComboBox1->setCurrentIndex(SLSortIndex);
  Button1Click();
}

void TFStreetLightObjForm::FormDeactivate() { SLObjectList.saveSLObjValues(); }

void TFStreetLightObjForm::Button1Click() {
  SLSortIndex = ComboBox1->currentIndex();
  TGWSetupData* d = SLObjectList.Document();
  if (d && d->confChanged()) SLObjectList.saveSLObjValues();
  const TSLSortOrder orders[] = {sl_soFeederPos, sl_soSource, sl_soAddrUp, sl_soNodeID};
  SLObjectList.Sort(SLSortIndex >= 0 && SLSortIndex < 4 ? orders[SLSortIndex] : sl_soSource);
  Refill();
}

void TFStreetLightObjForm::CheckopcClick() {
  SLExcludeZeroIds = Checkopc->isChecked();
  TGWSetupData* d = SLObjectList.Document();
  if (d && d->confChanged()) SLObjectList.saveSLObjValues();
  synchronizeWithRegularObjects();
}

bool TFStreetLightObjForm::CanEditCell(int gridRow, int col) const {
  TSLObject* r = nullptr;
  return SLObjectList.findSLObject(gridRow, r) && SLFieldEditable(*r, TSLObjectList::colToField(col));
}

void TFStreetLightObjForm::EditCell(int gridRow, int col, const std::string& text) {
  TSLObject* r = nullptr;
  if (!SLObjectList.findSLObject(gridRow, r)) return;
  const SLObjectFields f = TSLObjectList::colToField(col);
  if (!SLFieldEditable(*r, f) || IsChoice(f)) {
    PaintRow(gridRow);
    return;
  }
  if (f == sl_ofAlarmCheck && !SLAlarmCheckValid(text)) {
    r->FAlarmCheck.clear();
    PaintRow(gridRow);
    StreetLightObjGrid->setCurrentCell(gridRow - 1, col);
    return;
  }
  const std::string before = TSLObjectList::SLObjChangeID(*r, f);
  SLObjectList.SLObjEditChange(*r, f, text);
  if (TSLObjectList::SLObjChangeID(*r, f) != before && SLObjectList.Document()) SLObjectList.Document()->confChange(true);
  // Duplicate marks may have moved to other rows.
  if (f == sl_ofNodeID) Refill();
  else PaintRow(gridRow);
}

void TFStreetLightObjForm::ChooseCell(int gridRow, int col, int itemIndex) {
  TSLObject* r = nullptr;
  if (!SLObjectList.findSLObject(gridRow, r)) return;
  const SLObjectFields f = TSLObjectList::colToField(col);
  const std::string before = TSLObjectList::SLObjChangeID(*r, f);
  SLObjectList.SLObjComboObjectChange(*r, f, itemIndex);
  if (TSLObjectList::SLObjChangeID(*r, f) != before && SLObjectList.Document()) SLObjectList.Document()->confChange(true);
  Refill();
}

void TFStreetLightObjForm::SpinCell(int gridRow, int col, int value) {
  TSLObject* r = nullptr;
  if (!SLObjectList.findSLObject(gridRow, r)) return;
  const SLObjectFields f = TSLObjectList::colToField(col);
  if (!IsNumber(f) || !SLFieldEditable(*r, f)) return;
  SLObjectList.SLObjEditChange(*r, f, std::to_string(value));
  if (SLObjectList.Document()) SLObjectList.Document()->confChange(true);
  if (f == sl_ofNodeID) Refill();
  else PaintRow(gridRow);
}

void TFStreetLightObjForm::ClickCell(int gridRow, int col, bool ctrl, bool shift) {
  TSLObject* r = nullptr;
  const bool found = SLObjectList.findSLObject(gridRow, r);
  if (!ctrl || shift) {
    SLObjectList.SLPasteSource = nullptr;
    return;
  }
  if (SLObjectList.SLPasteSource && found) {
    SLObjectList.pasteFromCTRLAction(gridRow, col);
    SLObjectList.SLPasteSource = r;
    if (SLObjectList.Document()) SLObjectList.Document()->confChange(true);
    PaintRow(gridRow);
  } else if (!SLObjectList.SLPasteSource) {
    SLObjectList.SLPasteSource = found ? r : nullptr;
  }
}

void TFStreetLightObjForm::Refill() {
  FFilling = true;
  StreetLightObjGrid->setRowCount(SLObjectList.Count());
  for (int r = 1; r <= SLObjectList.Count(); ++r) PaintRow(r);
  FFilling = false;
}

void TFStreetLightObjForm::PaintRow(int gridRow) {
  TSLObject* r = nullptr;
  if (!SLObjectList.findSLObject(gridRow, r)) return;
  const bool was = FFilling;
  FFilling = true;
  const QColor grey(0xEF, 0xEF, 0xEF), yellow(0xFF, 0xFF, 0x00);
  for (int c = 0; c < static_cast<int>(SLObjectFieldsCount); ++c) {
    const SLObjectFields f = TSLObjectList::colToField(c);
    QTableWidgetItem* it = StreetLightObjGrid->item(gridRow - 1, c);
    if (!it) {
      it = new QTableWidgetItem;
      StreetLightObjGrid->setItem(gridRow - 1, c, it);
    }
    it->setText(QString::fromStdString(TSLObjectList::SLObjGetDisplText(*r, f)));
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (SLFieldEditable(*r, f)) fl |= Qt::ItemIsEditable;
    it->setFlags(fl);
    QBrush bg;
    if (f == sl_ofSource || f == sl_ofBaseType) bg = grey;
    else if (f == sl_ofNodeID && r->Dupnode) bg = yellow;
    else if (f == sl_ofAddrUp) bg = r->Dupaddr && r->FAddrUp != 0 ? yellow : grey;
    it->setBackground(bg);
    if (f == sl_ofAlarmCheck && !r->FAlarmCheck.empty())
      it->setToolTip(QString::fromStdString("UTC: " + LocalTimeTextToUTC(r->FAlarmCheck)));
  }
  FFilling = was;
}

TFStreetLightObjForm* GetFStreetLightObjForm() { return GetForm<TFStreetLightObjForm>(); }
TFStreetLightObjForm* FStreetLightObjFormIfAny() { return Instance; }

}  // namespace gw
