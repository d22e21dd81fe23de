#include "setup_Frame_serialif_list.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

#include "gw_text.h"
#include "setup_general.h"
#include "setup_validColour.h"

namespace gw {

namespace {

std::int32_t FrameId(const TFrame_serialif_item* f) { return f->Frame_serialif1->id(); }

TUpDownEdit* Number(QWidget* parent, const char* name, int lo, int hi, int arrowLo, int arrowHi) {
  auto* e = new TUpDownEdit(parent);
  e->setObjectName(name);
  e->setRange(lo, hi);
  e->SetArrowRange(arrowLo, arrowHi);
  return e;
}

// The text as a whole number, 0 when it is none, written back into the field.
template <class Field>
std::int32_t Whole(Field* f, const QString& text) {
  const std::int32_t v = StrToIntDef(text.toStdString(), 0);
  if (text != QString::number(v)) {
    const QSignalBlocker b(f);
    if constexpr (std::is_same_v<Field, QComboBox>)
      f->setEditText(QString::number(v));
    else
      f->setText(QString::number(v));
  }
  return v;
}

}  // namespace

TFrame_serialif::TFrame_serialif(QWidget* parent)
    : QWidget(parent), Fdata(std::make_unique<TLinuxConf_SerialIF_data>()) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  // Typed numbers are not limited to the arrows' range; the id stays one the model takes.
  Edit_id = Number(this, "Edit_id", 0, 1000000, 0, 4095);
  form->addRow("id:", Edit_id);
  Edit_localIP = new QLineEdit(this);
  Edit_localIP->setObjectName("Edit_localIP");
  form->addRow("Local ip:", Edit_localIP);
  Edit_remoteIP = new QLineEdit(this);
  Edit_remoteIP->setObjectName("Edit_remoteIP");
  form->addRow("Remote ip:", Edit_remoteIP);
  ComboBox_port = new QComboBox(this);
  ComboBox_port->setObjectName("ComboBox_port");
  ComboBox_port->setEditable(true);
  form->addRow("Port:", ComboBox_port);
  Edit_baud = new QLineEdit(this);
  Edit_baud->setObjectName("Edit_baud");
  form->addRow("Baudrate:", Edit_baud);
  Edit_mru = Number(this, "Edit_mru", 0, 999999, 128, 16384);
  form->addRow("MRU:", Edit_mru);
  Edit_mtu = Number(this, "Edit_mtu", 0, 999999, 128, 16384);
  form->addRow("MTU:", Edit_mtu);
  for (TUpDownEdit* e : {Edit_id, Edit_mru, Edit_mtu})
    connect(e, &QSpinBox::textChanged, this, [this, e] { Edit_idChange(e); });
  connect(Edit_localIP, &QLineEdit::textChanged, this, [this] { Edit_localIPChange(Edit_localIP); });
  connect(Edit_remoteIP, &QLineEdit::textChanged, this, [this] { Edit_localIPChange(Edit_remoteIP); });
  connect(Edit_baud, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!Fshowing) Fdata->Setbaudrate(Whole(Edit_baud, t));
  });
  connect(ComboBox_port, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!Fshowing) Fdata->Settty(Whole(ComboBox_port, t));
  });
  updateVisual();
  Edit_localIPChange(Edit_localIP);
  Edit_localIPChange(Edit_remoteIP);
}

TFrame_serialif::~TFrame_serialif() = default;

void TFrame_serialif::Edit_idChange(TUpDownEdit* e) {
  if (Fshowing) return;
  std::int32_t v = 0;
  if (!TryStrToInt(e->text().toStdString(), v)) return;  // an emptied field keeps the value
  if (e == Edit_id)
    Fdata->Setid(v);
  else if (e == Edit_mru)
    Fdata->Setmru(v);
  else
    Fdata->Setmtu(v);
}

void TFrame_serialif::Edit_localIPChange(QLineEdit* e) {
  // The link's file takes only a plain address.
  const std::string t = e->text().toStdString();
  const bool ok = IsValidIPv4WithPrefix(t, 0);
  SetValidColour(e, ok);
  if (!ok || Fshowing) return;
  if (e == Edit_localIP)
    Fdata->Setlocal_ip(t);
  else
    Fdata->Setremote_ip(t);
}

void TFrame_serialif::Setid(std::int32_t id) {
  Fdata->Setid(id);
  updateVisual();
}

void TFrame_serialif::Setdata(const TLinuxConf_SerialIF_data& entry) {
  Fdata->Copy(entry);
  Fdata->SetstoredPath(entry.storedPath());
  updateVisual();
}

bool TFrame_serialif::isDataValid() const { return TagValid(Edit_localIP) && TagValid(Edit_remoteIP); }

void TFrame_serialif::updateVisual() {
  Fshowing = true;
  Edit_id->setValue(Fdata->id());
  Edit_localIP->setText(QString::fromStdString(Fdata->local_ip()));
  Edit_remoteIP->setText(QString::fromStdString(Fdata->remote_ip()));
  Edit_mru->setValue(Fdata->mru());
  Edit_mtu->setValue(Fdata->mtu());
  ComboBox_port->setEditText(QString::number(Fdata->tty()));
  Edit_baud->setText(QString::number(Fdata->baudrate()));
  Fshowing = false;
  Edit_localIPChange(Edit_localIP);
  Edit_localIPChange(Edit_remoteIP);
}

// ---- one link ----

TFrame_serialif_item::TFrame_serialif_item(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_serialx = new QGroupBox("SerialX", this);
  GroupBox_serialx->setObjectName("GroupBox_serialx");
  outer->addWidget(GroupBox_serialx);
  auto* row = new QHBoxLayout(GroupBox_serialx);
  Frame_serialif1 = new TFrame_serialif(GroupBox_serialx);
  Frame_serialif1->setObjectName("Frame_serialif1");
  row->addWidget(Frame_serialif1, 1);
  BitBtn_delete = new QPushButton("X", GroupBox_serialx);
  BitBtn_delete->setObjectName("BitBtn_delete");
  BitBtn_delete->setToolTip("Delete");
  BitBtn_delete->setFixedWidth(28);
  row->addWidget(BitBtn_delete, 0, Qt::AlignTop);
  connect(Frame_serialif1->Edit_id, &QSpinBox::textChanged, this, [this] { Caption(); });
}

void TFrame_serialif_item::Caption() {
  GroupBox_serialx->setTitle(QString::fromStdString(ifname() + " (" + Fportlist + ")"));
}

void TFrame_serialif_item::Setdata(const TLinuxConf_SerialIF_data* entry) {
  if (!entry) return;
  Frame_serialif1->Setdata(*entry);
  Caption();
}

void TFrame_serialif_item::Setportlist(const std::string& p) {
  Fportlist = p;
  Caption();
}

void TFrame_serialif_item::SetDuplicate(bool dup) {
  Fduplicate = dup;
  SetValidColour(Frame_serialif1->Edit_id, !dup);
}

bool TFrame_serialif_item::AddToList(TLinuxConf_serialXList& list) const {
  if (!isDataValid()) return false;
  TLinuxConf_SerialIF_data* s = list.AddCopy(Frame_serialif1->data());
  // So that a renumbered link's old file is taken away when the tree is saved.
  s->SetstoredPath(Frame_serialif1->data().storedPath());
  return true;
}

// ---- the tab ----

TFrame_serialif_list::TFrame_serialif_list(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* stack = nullptr;
  QWidget* inner = BuildFrameStackTab(this, "Add Serial PPP Interface", Panel_Buttons, Button_Add, ScrollBox1, stack);
  FList = std::make_unique<TChildFrameStack<TFrame_serialif_item>>(inner, stack);
  connect(Button_Add, &QPushButton::clicked, this, [this] { Button_AddClick(); });
}

TFrame_serialif_list::~TFrame_serialif_list() = default;

TFrame_serialif_item* TFrame_serialif_list::AddFrame() {
  TFrame_serialif_item* f = FList->Add("Frame_SX");
  connect(f->BitBtn_delete, &QPushButton::clicked, this, [this, f] { DeleteFrame(f); });
  connect(f->Frame_serialif1->Edit_id, &QSpinBox::textChanged, this, [this] { MarkDuplicates(); });
  return f;
}

void TFrame_serialif_list::Button_AddClick() {
  const std::int32_t id = FList->FreeId(0, FrameId);
  TFrame_serialif_item* f = AddFrame();
  f->Frame_serialif1->Setid(id);
  f->Setportlist({});
  f->show();
  MarkDuplicates();
  UpdateVisual();
}

void TFrame_serialif_list::SetsxList(TLinuxConf_serialXList* list) {
  FSXList = list;
  if (!list) return;
  FList->Clear();
  for (int i = 0; i < list->Count(); ++i) {
    const TLinuxConf_SerialIF_data* e = list->Items(i);
    TFrame_serialif_item* f = FList->ById(e->id(), FrameId);
    if (!f) f = AddFrame();
    f->Setdata(e);
    f->show();
  }
  MarkDuplicates();
}

void TFrame_serialif_list::DeleteFrame(TFrame_serialif_item* f) {
  bool allow = true;
  if (onBeforeDeleteSX) onBeforeDeleteSX(this, f, f->ifname(), allow);
  if (allow) FList->Remove(f);
  MarkDuplicates();
  TNameValueStrings use;
  if (onGetIfUseList && onGetIfUseList(this, use))
    for (TFrame_serialif_item* i : FList->items()) i->Setportlist(use.Values(i->ifname()));
}

void TFrame_serialif_list::MarkDuplicates() {
  std::set<std::int32_t> seen;
  for (TFrame_serialif_item* f : FList->items()) f->SetDuplicate(!seen.insert(FrameId(f)).second);
}

void TFrame_serialif_list::UpdateVisual() {
  TNameValueStrings use;
  if (onGetIfUseList && onGetIfUseList(this, use))
    for (TFrame_serialif_item* f : FList->items()) f->Setportlist(use.Values(f->ifname()));
  TStrings ports;
  if (onGetAllowedPorts) onGetAllowedPorts(this, ports);
  for (TFrame_serialif_item* f : FList->items()) {
    QComboBox* box = f->Frame_serialif1->ComboBox_port;
    const QSignalBlocker b(box);
    const QString text = box->currentText();
    box->clear();
    for (const std::string& p : ports) box->addItem(QString::fromStdString(p));
    box->setEditText(text);
  }
}

void TFrame_serialif_list::tmpIFListA(TStrings& dest, bool all) const {
  for (TFrame_serialif_item* f : FList->items())
    if (all || f->isDataValid()) dest.push_back(f->ifname());
}

void TFrame_serialif_list::Apply() {
  if (!FSXList) return;
  FSXList->ClearAndFree();
  for (TFrame_serialif_item* f : FList->items()) f->AddToList(*FSXList);
}

}  // namespace gw
