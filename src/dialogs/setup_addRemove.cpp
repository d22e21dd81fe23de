#include "setup_addRemove.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_data_pseudo.h"
#include "setup_forms.h"
#include "setup_launchers.h"

namespace gw {

namespace {

constexpr std::int32_t kVirtualPort = 102;

TGWSetupData& Doc() { return *MainConfigData(); }

// A dialog of the family: border of a dialog, Escape closes, made once.
QDialog* FamilyDialog(QDialog* d, const char* name, const char* caption) {
  d->setObjectName(name);
  d->setWindowTitle(caption);
  d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  return d;
}

TUpDownEdit* Number(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* e = new TUpDownEdit(parent);
  e->setObjectName(name);
  e->setRange(lo, hi);
  e->setValue(value);
  // Room for five digits whatever the range of the moment.
  e->setMinimumWidth(70);
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text) {
  auto* b = new QRadioButton(text, parent);
  b->setObjectName(name);
  return b;
}

// Both coupled while stepping: the first never passes the last.
void CoupleRange(TUpDownEdit* first, TUpDownEdit* last) {
  first->onChanging = [first, last](int v) {
    (void)first;
    if (v > last->value()) {
      QSignalBlocker b(last);
      last->setValue(v);
    }
  };
  last->onChanging = [first](int v) {
    if (v < first->value()) {
      QSignalBlocker b(first);
      first->setValue(v);
    }
  };
}

// Runs an add; the dialog closes with OK only when the document took it.
template <class F>
void AddAndClose(QDialog* d, F&& add) {
  try {
    add();
  } catch (const std::exception& e) {
    ReportException(e.what());
    return;
  }
  d->accept();
}

void ToFront(QDialog* d) {
  if (d->isVisible()) {
    d->raise();
    d->activateWindow();
  }
}

int Clamp32000(int v) { return std::clamp(v, 0, 32000); }

void FillNumbers(QComboBox* c, int n) {
  c->clear();
  for (int i = 1; i <= n; ++i) c->addItem(QString::number(i));
}

// How many may be added: at least one while there is room, none when there is not.
void RoomToAdd(TUpDownEdit* e, int room) {
  e->setMaximum(Clamp32000(room));
  e->setMinimum(std::min(1, e->maximum()));
}

QComboBox* BasedOnCombo(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEnabled(false);
  return c;
}

// The dialog's own button under its options, on the right.
QPushButton* BottomButton(QDialog* d, QVBoxLayout* v, const char* name, const char* text, bool isDefault) {
  QPushButton* b = Button(d, name, text);
  b->setDefault(isDefault);
  v->addWidget(b, 0, Qt::AlignRight);
  return b;
}

// Choosing r enables the widgets of `on` and disables those of `off`.
void EnableOnChoice(QDialog* d, QRadioButton* r, std::initializer_list<QWidget*> on,
                    std::initializer_list<QWidget*> off = {}) {
  QObject::connect(r, &QRadioButton::clicked, d, [en = std::vector<QWidget*>(on), dis = std::vector<QWidget*>(off)] {
    for (QWidget* w : en) w->setEnabled(true);
    for (QWidget* w : dis) w->setEnabled(false);
  });
}

}  // namespace

void RenumberAfterPortRemoval(TGWSetupBaseData& doc, std::int32_t from, std::int32_t count) {
  if (count <= 0) return;
  const std::int32_t first = from + 1, last = from + count;  // 1-based, removed
  // Ports past the removed ones move down; a set of all ports stays all ports.
  auto renumber = [&](TIntegerRange& g) {
    if (g.isEmpty() || g.isMaxRange()) return;
    TIntegerRange moved;
    moved.MinMaxAddVal(g.minAddVal(), g.maxAddVal());
    for (std::int64_t k = 0; k < g.Count(); ++k) {
      const std::int32_t n = g.Getnumber(static_cast<std::int32_t>(k));
      if (n > last)
        moved.Add(n - count);
      else if (n < first)
        moved.Add(n);
    }
    g.SetrangeString(moved.rangeString());
  };
  for (TIntegerRangeList* l :
       {&doc.GeneralConf->portMirroring2(), &doc.GeneralConf->transparent(), &doc.GeneralConf->DirectProtoTrans2()}) {
    for (std::int32_t i = 0; i < l->Count(); ++i)
      if (TIntegerRange* g = l->GetElem(i)) renumber(*g);
  }
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i)
    for (std::int32_t j = 0; j < doc.GetDevF(i)->objectCount(); ++j)
      if (Objekt* o = doc.GetObjF(i, j)) renumber(o->forbiddenPorts2());
  for (std::int32_t i = 0; i < doc.FormulaCount(); ++i)
    if (Objekt* o = doc.GetFrmObj(i)) renumber(o->forbiddenPorts2());
  // The modem's and the built-in I/O's objects are held outside the lists between saves.
  for (const TSpecialPort* h : {static_cast<const TSpecialPort*>(doc.gprs.get()),
                                static_cast<const TSpecialPort*>(doc.qbmio0.get()),
                                static_cast<const TSpecialPort*>(doc.slcio0.get())}) {
    if (!h || !h->dev() || doc.DeviceList->IndexOf(h->dev()) >= 0) continue;
    for (Objekt* o : h->obj()) renumber(o->forbiddenPorts2());
  }
  for (std::int32_t i = 0; i < doc.DeviceCount(); ++i) {
    Device* d = doc.GetDevF(i);
    const std::int32_t p = d->PortNr();
    if (p == 100 || p == 101 || p == kVirtualPort) continue;
    if (p > from + count - 1)
      d->StorePortNr(p - count);
    else if (p >= from)
      d->SetPortNr(kVirtualPort);
  }
  // The ports' notification went out before the devices moved: one for everything.
  doc.BeginUpdate();
  doc.EndUpdate();
}

void TAddRemoveDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

TRemoveRangeDialog::TRemoveRangeDialog(QWidget* parent, const char* name, const char* caption, const char* boxTitle,
                                       const char* fromLabel, const char* untilLabel)
    : TAddRemoveDialog(parent) {
  FamilyDialog(this, name, caption);
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(boxTitle, this);
  auto* f = new QFormLayout(box);
  fromEdit = Number(box, "fromEdit", 1, 32, 1);
  untilEdit = Number(box, "untilEdit", 1, 32, 1);
  f->addRow(fromLabel, fromEdit);
  f->addRow(untilLabel, untilEdit);
  v->addWidget(box);
  auto* h = new QHBoxLayout();
  removeButton = Button(this, "removeButton", "Remove");
  removeAll = Button(this, "removeAll", "Remove All");
  h->addWidget(removeButton);
  h->addWidget(removeAll);
  v->addLayout(h);
  CoupleRange(fromEdit, untilEdit);
  connect(removeButton, &QPushButton::clicked, this, GuardSlot([this] { removeButtonClick(); }));
  connect(removeAll, &QPushButton::clicked, this, GuardSlot([this] { removeAllClick(); }));
}

void TRemoveRangeDialog::ShowRange(std::int32_t count, std::int32_t id) {
  const int n = std::max(1, count);
  fromEdit->setMaximum(n);
  untilEdit->setMaximum(n);
  fromEdit->setValue(id + 1);
  untilEdit->setValue(id + 1);
}

// ---- Add Ports or Devices ----

TAddBasedOnDialog::TAddBasedOnDialog(QWidget* parent, const char* name, const char* caption, const char* boxTitle,
                                     const char* countLabel, const char* basedLabel, const char* numberLabel)
    : TAddRemoveDialog(parent) {
  FamilyDialog(this, name, caption);
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(boxTitle, this);
  options = new QFormLayout(box);
  nrToAdd = Number(box, "nrToAdd", 1, 32, 1);
  options->addRow(countLabel, nrToAdd);
  options->addRow(new QLabel(basedLabel, box));
  defDevSets = Radio(box, "defDevSets", "Default settings");
  defDevSets->setChecked(true);
  devNrSets = Radio(box, "devNrSets", numberLabel);
  ComboBox1 = BasedOnCombo(box, "ComboBox1");
  options->addRow(defDevSets);
  options->addRow(devNrSets, ComboBox1);
  v->addWidget(box);
  Button1 = BottomButton(this, v, "Button1", "Add", true);
  EnableOnChoice(this, defDevSets, {}, {ComboBox1});
  EnableOnChoice(this, devNrSets, {ComboBox1});
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
}

void TAddBasedOnDialog::ShowRoom(std::int32_t hardLimit) {
  const std::int32_t n = Entries();
  if (n == 0) defDevSets->setChecked(true);
  devNrSets->setEnabled(n > 0);
  ComboBox1->setEnabled(devNrSets->isChecked());
  RoomToAdd(nrToAdd, hardLimit - n);
  RefreshComboList();
}

void TAddBasedOnDialog::RefreshComboList() {
  FillNumbers(ComboBox1, Entries());
  ComboBox1->setCurrentIndex(ComboBox1->count() ? 0 : -1);
}

// ---- Add Ports ----

TaddPort::TaddPort(QWidget* parent)
    : TAddBasedOnDialog(parent, "addPort", "Add Ports", "Add Ports Options", "Number of ports to add",
                        "New port(s) are based on", "Port number") {}

std::int32_t TaddPort::Entries() const { return Doc().PortCount(); }

void TaddPort::FormShow() { ShowRoom(Doc().PortHardLimit()); }

void TaddPort::Button1Click() {
  AddAndClose(this, [this] {
    TGWSetupData& d = Doc();
    const int n = nrToAdd->value();
    if (n > 0) {
      if (defDevSets->isChecked() || ComboBox1->currentIndex() < 0)
        d.AddPortsP(nullptr, -1, n);
      else
        d.AddPorts(ComboBox1->currentIndex(), -1, n);
    }
    RefreshComboList();
  });
}

// ---- Remove Ports ----

TremovePort::TremovePort(QWidget* parent)
    : TRemoveRangeDialog(parent, "removePort", "Remove Ports", "Remove Port Range", "Start removing from port nr (inc)",
                         "Remove until port nr (incl)") {}

void TremovePort::FormShow() { ShowRange(Doc().PortCount(), prtId); }

void TremovePort::removeButtonClick() {
  TGWSetupData& d = Doc();
  if (d.PortCount() == 0) {
    accept();
    return;
  }
  std::int32_t from = fromEdit->value() - 1;
  const std::int32_t last = std::max(from, untilEdit->value() - 1);
  const std::int32_t count = last - from + 1;
  // The document takes the last port for an index past the list.
  if (from < 0 || from >= d.PortCount()) from = d.PortCount() - 1;
  const std::int32_t removed = d.RemovePorts(from, count);
  RenumberAfterPortRemoval(d, from, removed);
  if (removed > 0) accept();
  ToFront(this);
}

// Unlike the bare list operation, groups and devices do not keep naming the removed ports.
void TremovePort::removeAllClick() {
  if (!ConfirmDeleteAllPorts(this)) return;
  TGWSetupData& d = Doc();
  const std::int32_t n = d.PortCount();
  d.RemoveAllPorts();
  RenumberAfterPortRemoval(d, 0, n);
  accept();
}

// ---- Add Devices ----

TaddDevice::TaddDevice(QWidget* parent)
    : TAddBasedOnDialog(parent, "addDevice", "Add Devices", "Add Devices Options", "Number of devices to add",
                        "New device(s) are based on", "Device number") {
  chkCopyObj = new QCheckBox("Copy Objects Also", options->parentWidget());
  chkCopyObj->setObjectName("chkCopyObj");
  chkCopyObj->setChecked(true);
  chkCopyObj->setEnabled(false);
  options->addRow(chkCopyObj);
  EnableOnChoice(this, defDevSets, {}, {chkCopyObj});
  EnableOnChoice(this, devNrSets, {chkCopyObj});
}

std::int32_t TaddDevice::Entries() const { return Doc().DeviceCount(); }

void TaddDevice::FormShow() {
  ShowRoom(Doc().DeviceHardLimit());
  chkCopyObj->setEnabled(devNrSets->isChecked());
}

void TaddDevice::Button1Click() {
  AddAndClose(this, [this] {
    TGWSetupData& d = Doc();
    const int n = nrToAdd->value();
    if (n > 0) {
      if (defDevSets->isChecked() || ComboBox1->currentIndex() < 0)
        d.AddDevicesP(nullptr, false, -1, n);
      else
        d.AddDevices(ComboBox1->currentIndex(), chkCopyObj->isChecked(), -1, n);
    }
    RefreshComboList();
  });
}

// ---- Remove Devices ----

TremoveDevice::TremoveDevice(QWidget* parent)
    : TRemoveRangeDialog(parent, "removeDevice", "Remove Devices", "Remove Device Range",
                         "Start removing from device nr (inc)", "Remove until device nr (incl)") {}

void TremoveDevice::FormShow() { ShowRange(Doc().DeviceCount(), devId); }

void TremoveDevice::removeButtonClick() {
  TGWSetupData& d = Doc();
  if (d.DeviceCount() == 0) {
    accept();
    return;
  }
  const std::int32_t from = fromEdit->value() - 1;
  const std::int32_t last = std::max(from, untilEdit->value() - 1);
  if (d.RemoveDevices(from, last - from + 1) > 0) accept();
  ToFront(this);
}

// Closes with OK: the caller then brings its object lists up to date.
void TremoveDevice::removeAllClick() {
  if (!ConfirmDeleteDeviceObjects(this)) return;
  Doc().RemoveAllDevices();
  accept();
}

// ---- Add Objects ----

TaddObjectForm::TaddObjectForm(QWidget* parent) : TAddRemoveDialog(parent) {
  FamilyDialog(this, "addObjectForm", "Add Objects to Device");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox("Add Objects to Selected Device", this);
  auto* f = new QFormLayout(box);
  edNrToAdd = Number(box, "edNrToAdd", 1, 32000, 1);
  edIntoDev = Number(box, "edIntoDev", 1, 1, 1);
  edAftObj = Number(box, "edAftObj", 1, 1, 1);
  f->addRow("Nr. of Objects to add", edNrToAdd);
  f->addRow("Add into Device nr", edIntoDev);
  f->addRow("Add after this Object", edAftObj);
  f->addRow(new QLabel("New Objects will be based on", box));
  btnDef = Radio(box, "btnDef", "Default Settings");
  btnDef->setChecked(true);
  btnBased = Radio(box, "btnBased", "on Device");
  edBasedDev = Number(box, "edBasedDev", 1, 1, 1);
  Label5 = new QLabel("and on Object", box);
  Label5->setObjectName("Label5");
  edBasedObj = Number(box, "edBasedObj", 1, 1, 1);
  f->addRow(btnDef);
  f->addRow(btnBased, edBasedDev);
  f->addRow(Label5, edBasedObj);
  v->addWidget(box);
  btnAdd = BottomButton(this, v, "btnAdd", "Add", true);
  BasedEnabled(false);
  connect(btnDef, &QRadioButton::clicked, this, [this] { BasedEnabled(false); });
  connect(btnBased, &QRadioButton::clicked, this, [this] { BasedEnabled(true); });
  connect(edIntoDev, &QSpinBox::valueChanged, this, GuardSlot([this] { edIntoDevChange(); }));
  connect(edBasedDev, &QSpinBox::valueChanged, this, GuardSlot([this] { edBasedDevChange(); }));
  connect(btnAdd, &QPushButton::clicked, this, GuardSlot([this] { btnAddClick(); }));
}

void TaddObjectForm::BasedEnabled(bool b) {
  edBasedDev->setEnabled(b);
  edBasedObj->setEnabled(b);
  Label5->setEnabled(b);
}

void TaddObjectForm::FormShow() {
  TGWSetupData& d = Doc();
  RoomToAdd(edNrToAdd, d.ObjectHardLimit() - d.TotalObjectCount());
  const int devs = std::max(1, d.DeviceCount());
  edIntoDev->setMaximum(devs);
  edBasedDev->setMaximum(devs);
  {
    QSignalBlocker b(edIntoDev);
    edIntoDev->setValue(devNr + 1);
  }
  const int n = d.DeviceCount() ? std::max(1, d.GetDevF(edIntoDev->value() - 1)->objectCount()) : 1;
  edAftObj->setMaximum(n);
  edBasedObj->setMaximum(n);
  edAftObj->setValue(objNr + 1);
  {
    QSignalBlocker b(edBasedDev);
    edBasedDev->setValue(edIntoDev->value());
  }
  edBasedObj->setValue(edAftObj->value());
  BasedEnabled(btnBased->isChecked());
}

void TaddObjectForm::edIntoDevChange() {
  TGWSetupData& d = Doc();
  if (d.DeviceCount() == 0) return;
  edAftObj->setMaximum(std::max(1, d.GetDevF(edIntoDev->value() - 1)->objectCount()));
}

void TaddObjectForm::edBasedDevChange() {
  TGWSetupData& d = Doc();
  if (d.DeviceCount() == 0) return;
  edBasedObj->setMaximum(std::max(1, d.GetDevF(edBasedDev->value() - 1)->objectCount()));
}

void TaddObjectForm::btnAddClick() {
  AddAndClose(this, [this] {
    TGWSetupData& d = Doc();
    if (d.DeviceCount() == 0) return;
    const int dev = edIntoDev->value() - 1;
    const int pos = edAftObj->value();
    const int n = edNrToAdd->value();
    if (n <= 0) return;
    if (btnDef->isChecked())
      d.AddObjectsP(dev, nullptr, pos, n);
    else
      d.AddObjects(dev, edBasedDev->value() - 1, edBasedObj->value() - 1, pos, n);
  });
}

// ---- Remove Objects ----

TremoveObjectForm::TremoveObjectForm(QWidget* parent) : TAddRemoveDialog(parent) {
  FamilyDialog(this, "removeObjectForm", "Remove Objects from Device");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox("Remove Objects from Selected Device", this);
  auto* f = new QFormLayout(box);
  edFromDev = Number(box, "edFromDev", 1, 1, 1);
  edFromObj = Number(box, "edFromObj", 2, 2, 2);
  f->addRow("Remove objects from device", edFromDev);
  f->addRow("Starting from object", edFromObj);
  f->addRow(new QLabel("and", box));
  chkUntObj = Radio(box, "chkUntObj", "until object number");
  chkUntObj->setChecked(true);
  edUntObj = Number(box, "edUntObj", 2, 2, 2);
  edUntObj->setSuffix("  (incl.)");
  chkCntObj = Radio(box, "chkCntObj", "number of objects");
  edCntObj = Number(box, "edCntObj", 1, 1, 1);
  edCntObj->setEnabled(false);
  f->addRow(chkUntObj, edUntObj);
  f->addRow(chkCntObj, edCntObj);
  v->addWidget(box);
  btnRemove = BottomButton(this, v, "btnRemove", "Remove", false);
  // The two object numbers settle against each other when the user leaves them (edExit);
  // what is typed counts at once, so "Remove" without leaving the edit takes it.
  EnableOnChoice(this, chkUntObj, {edUntObj}, {edCntObj});
  EnableOnChoice(this, chkCntObj, {edCntObj}, {edUntObj});
  connect(edFromDev, &QSpinBox::valueChanged, this, GuardSlot([this] { edFromDevChange(); }));
  connect(edFromObj, &QSpinBox::editingFinished, this, GuardSlot([this] { edExit(edFromObj); }));
  connect(edUntObj, &QSpinBox::editingFinished, this, GuardSlot([this] { edExit(edUntObj); }));
  connect(btnRemove, &QPushButton::clicked, this, GuardSlot([this] { btnRemoveClick(); }));
}

std::int32_t TremoveObjectForm::ObjCount(std::int32_t devNr1) const {
  TGWSetupData& d = Doc();
  if (devNr1 < 1 || devNr1 > d.DeviceCount()) return 0;
  return d.GetDevF(devNr1 - 1)->objectCount();
}

void TremoveObjectForm::FormShow() {
  edFromDev->setMaximum(std::max(1, Doc().DeviceCount()));
  {
    QSignalBlocker b(edFromDev);
    edFromDev->setValue(devNr + 1);
  }
  edFromDevChange();
  const int o = std::max(2, objNr + 1);
  edFromObj->setValue(o);
  edUntObj->setValue(o);
  edCntObj->setMaximum(std::max(1, ObjCount(edFromDev->value()) - edFromObj->value() + 1));
}

void TremoveObjectForm::edFromDevChange() {
  const int n = std::max(2, ObjCount(edFromDev->value()));
  edFromObj->setMaximum(n);
  edUntObj->setMaximum(n);
  edCntObj->setMaximum(std::max(1, ObjCount(edFromDev->value()) - edFromObj->value() + 1));
}

void TremoveObjectForm::edExit(QSpinBox* ed) {
  Delayed = ed;
  if (ed == edFromObj) {
    edCntObj->setMaximum(std::max(1, ObjCount(edFromDev->value()) - edFromObj->value() + 1));
    if (edUntObj->value() < edFromObj->value()) edUntObj->setValue(edFromObj->value());
  } else if (ed == edUntObj) {
    if (edFromObj->value() > edUntObj->value()) edFromObj->setValue(edUntObj->value());
  }
  Delayed = nullptr;
}

void TremoveObjectForm::btnRemoveClick() {
  const int first = edFromObj->value() - 1;
  int count;
  if (chkUntObj->isChecked()) {
    const int last = std::max(first, edUntObj->value() - 1);
    count = last - first + 1;
  } else {
    count = edCntObj->value();
  }
  if (Doc().DeviceCount() > 0 && Doc().RemoveObjects(edFromDev->value() - 1, first, count) > 0) accept();
  ToFront(this);
}

// ---- Add Formulas ----

TformulaAddForm::TformulaAddForm(QWidget* parent) : TAddRemoveDialog(parent) {
  FamilyDialog(this, "formulaAddForm", "Add Formulas");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox("Add new Formulas", this);
  auto* f = new QFormLayout(box);
  edNrToAdd = Number(box, "edNrToAdd", 1, 32, 1);
  f->addRow("Number of formulas to add", edNrToAdd);
  f->addRow(new QLabel("New formula(s) are based on", box));
  chkDefFrmSets = Radio(box, "chkDefFrmSets", "Default settings");
  chkDefFrmSets->setChecked(true);
  chkFrmNrSets = Radio(box, "chkFrmNrSets", "Formula number");
  cmbBsdOn = BasedOnCombo(box, "cmbBsdOn");
  f->addRow(chkDefFrmSets);
  f->addRow(chkFrmNrSets, cmbBsdOn);
  v->addWidget(box);
  btnOK = BottomButton(this, v, "btnOK", "Add", true);
  EnableOnChoice(this, chkDefFrmSets, {}, {cmbBsdOn});
  EnableOnChoice(this, chkFrmNrSets, {cmbBsdOn});
  connect(btnOK, &QPushButton::clicked, this, GuardSlot([this] { btnOKClick(); }));
}

void TformulaAddForm::FormShow() {
  TGWSetupData& d = Doc();
  const int n = d.FormulaCount();
  RoomToAdd(edNrToAdd, d.FormulaHardLimit() - n);
  if (n == 0) chkDefFrmSets->setChecked(true);
  chkFrmNrSets->setEnabled(n > 0);
  cmbBsdOn->setEnabled(chkFrmNrSets->isChecked());
  FillNumbers(cmbBsdOn, n);
  cmbBsdOn->setCurrentIndex(n == 0 ? -1 : std::min(objNr, n - 1));
}

void TformulaAddForm::btnOKClick() {
  AddAndClose(this, [this] {
    TGWSetupData& d = Doc();
    const int n = edNrToAdd->value();
    if (n <= 0) return;
    if (chkDefFrmSets->isChecked() || cmbBsdOn->currentIndex() < 0)
      d.AddFormulasP(nullptr, objNr + 1, n);
    else
      d.AddFormulas(cmbBsdOn->currentIndex(), objNr + 1, n);
    chkFrmNrSets->setEnabled(true);
  });
}

// ---- Remove Formulas ----

TremoveFormulaForm::TremoveFormulaForm(QWidget* parent) : TAddRemoveDialog(parent) {
  FamilyDialog(this, "removeFormulaForm", "Remove Formula");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox("Remove Formulas", this);
  auto* f = new QFormLayout(box);
  fromEdit = Number(box, "fromEdit", 1, 9999, 1);
  f->addRow("Start removing from formula nr (incl)", fromEdit);
  f->addRow(new QLabel("Remove", box));
  untilRadio = Radio(box, "untilRadio", "until formula nr (incl)");
  untilRadio->setChecked(true);
  untilEdit = Number(box, "untilEdit", 1, 9999, 1);
  countRadio = Radio(box, "countRadio", "number of formulas");
  countEdit = Number(box, "countEdit", 1, 9999, 1);
  countEdit->setEnabled(false);
  f->addRow(untilRadio, untilEdit);
  f->addRow(countRadio, countEdit);
  v->addWidget(box);
  btnRm = BottomButton(this, v, "btnRm", "Remove", false);
  fromEdit->onChanging = [this](int val) { FirstChanging(val); };
  untilEdit->onChanging = [this](int val) {
    if (val < fromEdit->value()) {
      QSignalBlocker b(fromEdit);
      fromEdit->setValue(val);
    }
  };
  EnableOnChoice(this, untilRadio, {untilEdit}, {countEdit});
  EnableOnChoice(this, countRadio, {countEdit}, {untilEdit});
  connect(btnRm, &QPushButton::clicked, this, GuardSlot([this] { btnRmClick(); }));
}

void TremoveFormulaForm::FirstChanging(int v) {
  v = std::min(v, fromEdit->maximum());
  if (untilEdit->value() < v) untilEdit->setValue(v);
  const int n = Doc().FormulaCount();
  countEdit->setMaximum(std::max(1, n + 1 - v));
}

void TremoveFormulaForm::FormShow() {
  const int n = std::max(1, Doc().FormulaCount());
  fromEdit->setMaximum(n);
  untilEdit->setMaximum(n);
  fromEdit->setValue(frmId + 1);
  untilEdit->setValue(frmId + 1);
  // The count's room follows the first number now shown, not the one of the last show.
  countEdit->setMaximum(std::max(1, n + 1 - fromEdit->value()));
}

// Closes with OK only when formulas went: a count of 0 or less removes nothing.
void TremoveFormulaForm::btnRmClick() {
  const int first = fromEdit->value() - 1;
  const int count = untilRadio->isChecked() ? untilEdit->value() - fromEdit->value() + 1 : countEdit->value();
  if (Doc().FormulaCount() > 0 && count > 0 && Doc().RemoveFormulas(first, count) > 0) accept();
  ToFront(this);
}

TaddPort* GetAddPort() { return GetForm<TaddPort>(); }
TremovePort* GetRemovePort() { return GetForm<TremovePort>(); }
TaddDevice* GetAddDevice() { return GetForm<TaddDevice>(); }
TremoveDevice* GetRemoveDevice() { return GetForm<TremoveDevice>(); }
TaddObjectForm* GetAddObjectForm() { return GetForm<TaddObjectForm>(); }
TremoveObjectForm* GetRemoveObjectForm() { return GetForm<TremoveObjectForm>(); }
TformulaAddForm* GetFormulaAddForm() { return GetForm<TformulaAddForm>(); }
TremoveFormulaForm* GetRemoveFormulaForm() { return GetForm<TremoveFormulaForm>(); }

}  // namespace gw
