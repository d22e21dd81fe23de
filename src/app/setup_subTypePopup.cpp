#include "setup_subTypePopup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "setup_forms.h"

namespace gw {

namespace {

void Fill(QComboBox* c, QLabel* l, const std::vector<std::string>& items, std::int32_t selected) {
  c->clear();
  for (const std::string& i : items) c->addItem(QString::fromStdString(i));
  c->setCurrentIndex(selected >= 0 && selected < c->count() ? selected : -1);
  c->setVisible(!items.empty());
  l->setVisible(!items.empty());
}

std::int32_t Pos(const QComboBox* c, std::int32_t loaded) {
  return c->isVisibleTo(c->parentWidget()) && c->currentIndex() >= 0 ? c->currentIndex() : loaded;
}

}  // namespace

TForm_SubTypeDown::TForm_SubTypeDown(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Output Object SubType");
  GroupBox2 = new QGroupBox("Output Object SubType", this);
  cmbType = new QComboBox(GroupBox2);
  cmbType2 = new QComboBox(GroupBox2);
  cmbType3 = new QComboBox(GroupBox2);
  ParameterSpinEdit = new QSpinBox(GroupBox2);
  lblType = new QLabel("Type:", GroupBox2);
  lblType2 = new QLabel("Command:", GroupBox2);
  lblType3 = new QLabel("Qualifier:", GroupBox2);
  lblParameter = new QLabel("Parameter:", GroupBox2);
  for (QComboBox* c : {cmbType, cmbType2, cmbType3}) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* form = new QFormLayout(GroupBox2);
  form->addRow(lblType, cmbType);
  form->addRow(lblType2, cmbType2);
  form->addRow(lblType3, cmbType3);
  form->addRow(lblParameter, ParameterSpinEdit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* top = new QVBoxLayout(this);
  top->addWidget(GroupBox2);
  top->addWidget(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(cmbType, &QComboBox::currentIndexChanged, this, GuardSlot([this] { KindChanged(); }));
}

void TForm_SubTypeDown::Load(TSubTypePopup popup, const TSubTypePopupLists& lists, const TSubTypePopupState& state) {
  FLoading = true;
  FPopup = popup;
  FLoaded = state;
  const bool dofn = popup == spFrame2;
  lblType->setText(dofn ? "Command:" : "Type:");
  lblType3->setText(lists.qualifiers.size() == 3 ? "Virtual output:" : "Qualifier:");
  Fill(cmbType, lblType, state.kindHidden ? std::vector<std::string>{} : lists.kinds, state.kind);
  Fill(cmbType2, lblType2, dofn ? std::vector<std::string>{} : lists.modes, state.mode);
  Fill(cmbType3, lblType3, popup == spFrame1 ? lists.qualifiers : std::vector<std::string>{}, state.qualifier);
  cmbType2->setEnabled(state.modeEnabled);
  ParameterSpinEdit->setVisible(dofn);
  lblParameter->setVisible(dofn);
  if (dofn) {
    const bool reset = state.kind == 1;
    ParameterSpinEdit->setRange(reset ? 1 : 0, reset ? 2 : 99);
    ParameterSpinEdit->setReadOnly(reset);
    ParameterSpinEdit->setValue(state.parameter);
  }
  FLoading = false;
}

// "LED" takes no command mode; "Reset process" takes a fixed parameter.
void TForm_SubTypeDown::KindChanged() {
  if (FLoading) return;
  if (FPopup == spFrame2) {
    const bool reset = cmbType->currentIndex() == 1;
    ParameterSpinEdit->setRange(reset ? 1 : 0, reset ? 2 : 99);
    ParameterSpinEdit->setValue(reset ? 1 : 0);
    ParameterSpinEdit->setReadOnly(reset);
    return;
  }
  cmbType2->setEnabled(cmbType->currentText() != "LED");
}

TSubTypePopupState TForm_SubTypeDown::Read() const {
  TSubTypePopupState s = FLoaded;
  s.kind = Pos(cmbType, FLoaded.kind);
  s.mode = Pos(cmbType2, FLoaded.mode);
  s.qualifier = Pos(cmbType3, FLoaded.qualifier);
  if (FPopup == spFrame2) s.parameter = ParameterSpinEdit->value();
  s.modeEnabled = cmbType2->isEnabled();
  return s;
}

bool RunSubTypeDownPopup(TSubTypePopup popup, const TSubTypePopupLists& lists, TSubTypePopupState& state) {
  TForm_SubTypeDown* f = GetForm<TForm_SubTypeDown>();
  f->Load(popup, lists, state);
  const TSubTypePopupState loaded = f->Read();
  if (ShowModal(*f) != QDialog::Accepted) return false;
  const TSubTypePopupState now = f->Read();
  if (now.kind == loaded.kind && now.mode == loaded.mode && now.qualifier == loaded.qualifier &&
      now.parameter == loaded.parameter)
    return false;
  state = now;
  return true;
}

}  // namespace gw
