#include "setup_Frame_VirtualInterfaces.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

#include "gw_text.h"
#include "setup_Frame_VLAN.h"
#include "setup_validColour.h"

namespace gw {

namespace {
std::int32_t FrameId(const TFrame_VirtualInterface* f) { return f->Frame_IDIPMask1->id(); }
}  // namespace

TFrame_IDIPMask::TFrame_IDIPMask(QWidget* parent) : QWidget(parent), Fdata(std::make_unique<TLinuxConf_IpAndMask>()) {
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  Edit_id = new TUpDownEdit(this);
  Edit_id->setObjectName("Edit_id");
  // Typed ids are not limited to the arrows' 0..4095 (the name stays a valid one).
  Edit_id->setRange(0, 99999);
  Edit_id->SetArrowRange(0, 4095);
  form->addRow("id:", Edit_id);
  Edit_IP = new QLineEdit(this);
  Edit_IP->setObjectName("Edit_IP");
  form->addRow("IP:", Edit_IP);
  Edit_mask = new TMaskEdit(this);
  Edit_mask->setObjectName("Edit_mask");
  Label_mask2 = new QLabel(this);
  Label_mask2->setObjectName("Label_mask2");
  auto* maskRow = new QHBoxLayout;
  maskRow->addWidget(Edit_mask);
  maskRow->addWidget(Label_mask2, 1);
  form->addRow("Mask:", maskRow);
  connect(Edit_id, &QSpinBox::textChanged, this, [this] { Fdata->Setid(StrToIntDef(Edit_id->text().toStdString(), 0)); });
  connect(Edit_IP, &QLineEdit::textChanged, this, [this] {
    CheckAddressEdit(Edit_IP);
    Fdata->ipAddr = Edit_IP->text().toStdString();
  });
  connect(Edit_mask, &QSpinBox::textChanged, this, [this] {
    Edit_mask->Check(Label_mask2);
    Fdata->mask = static_cast<std::uint8_t>(Edit_mask->prefix(32));
  });
  Fdata->mask = 32;
  updateVisual();
  CheckAddressEdit(Edit_IP);
  Edit_mask->Check(Label_mask2);
}

TFrame_IDIPMask::~TFrame_IDIPMask() = default;

void TFrame_IDIPMask::Setid(std::int32_t id) {
  Fdata->Setid(id);
  Edit_id->setValue(id);
}

void TFrame_IDIPMask::Setip(const std::string& ip) {
  Fdata->ipAddr = ip;
  Edit_IP->setText(QString::fromStdString(ip));
}

void TFrame_IDIPMask::Setmask(std::uint8_t mask) {
  Fdata->mask = mask;
  Edit_mask->setValue(mask);
  Edit_mask->Check(Label_mask2);
}

void TFrame_IDIPMask::SetipAndMask(const std::string& text) {
  std::string address;
  std::int32_t prefix = -1;
  SplitIpAndMask(text, address, prefix);
  if (prefix < 0) return;
  Fdata->ipAddr = address;
  Fdata->mask = static_cast<std::uint8_t>(prefix);
  updateVisual();
}

void TFrame_IDIPMask::Setdata(const TLinuxConf_IpAndMask& entry) {
  Fdata->Setid(entry.id());
  Fdata->ipAddr = entry.ipAddr;
  Fdata->mask = entry.mask;
  updateVisual();
}

void TFrame_IDIPMask::updateVisual() {
  const std::int32_t id = Fdata->id();
  const std::string ip = Fdata->ipAddr;
  const std::uint8_t mask = Fdata->mask;
  Edit_id->setValue(id);
  Edit_IP->setText(QString::fromStdString(ip));
  Edit_mask->setValue(mask);
  // The edits' handlers ran with the shown values; the record keeps what it held.
  Fdata->Setid(id);
  Fdata->ipAddr = ip;
  Fdata->mask = mask;
  Edit_mask->Check(Label_mask2);
}

bool TFrame_IDIPMask::isDataValid() const { return TagValid(Edit_IP) && TagValid(Edit_mask); }

// ---- one interface ----

TFrame_VirtualInterface::TFrame_VirtualInterface(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_vif = new QGroupBox("virtual0", this);
  GroupBox_vif->setObjectName("GroupBox_vif");
  outer->addWidget(GroupBox_vif);
  auto* row = new QHBoxLayout(GroupBox_vif);
  Frame_IDIPMask1 = new TFrame_IDIPMask(GroupBox_vif);
  Frame_IDIPMask1->setObjectName("Frame_IDIPMask1");
  row->addWidget(Frame_IDIPMask1, 1);
  BitBtn_delete = new QPushButton("X", GroupBox_vif);
  BitBtn_delete->setObjectName("BitBtn_delete");
  BitBtn_delete->setToolTip("Delete");
  BitBtn_delete->setFixedWidth(28);
  row->addWidget(BitBtn_delete, 0, Qt::AlignTop);
  connect(Frame_IDIPMask1->Edit_id, &QSpinBox::textChanged, this, [this] { Caption(); });
}

void TFrame_VirtualInterface::Caption() {
  GroupBox_vif->setTitle(QString::fromStdString(ifname() + " (" + Fportlist + ")"));
}

void TFrame_VirtualInterface::Setdata(const TLinuxConf_Network_VifX* entry) {
  if (!entry) return;
  Frame_IDIPMask1->Setdata(*entry);
  Fenabled = entry->enabled;
  Fcomment = entry->comment;
  Caption();
}

void TFrame_VirtualInterface::Setportlist(const std::string& p) {
  Fportlist = p;
  Caption();
}

void TFrame_VirtualInterface::SetDuplicate(bool dup) {
  Fduplicate = dup;
  SetValidColour(Frame_IDIPMask1->Edit_id, !dup);
}

bool TFrame_VirtualInterface::AddToList(TLinuxConf_VifList& list) const {
  if (!isDataValid()) return false;
  TLinuxConf_Network_VifX* v = list.Add(Frame_IDIPMask1->id(), Frame_IDIPMask1->ip(), Frame_IDIPMask1->mask());
  v->enabled = Fenabled;
  v->comment = Fcomment;
  return true;
}

// ---- the tab ----

TFrame_VirtualInterfaces::TFrame_VirtualInterfaces(QWidget* parent) : QWidget(parent) {
  QVBoxLayout* stack = nullptr;
  QWidget* inner = BuildFrameStackTab(this, "Add Virtual Interface", Panel_Buttons, Button_Add, ScrollBox1, stack);
  FList = std::make_unique<TChildFrameStack<TFrame_VirtualInterface>>(inner, stack);
  connect(Button_Add, &QPushButton::clicked, this, [this] { Button_AddClick(); });
}

TFrame_VirtualInterfaces::~TFrame_VirtualInterfaces() = default;

TFrame_VirtualInterface* TFrame_VirtualInterfaces::AddFrame() {
  TFrame_VirtualInterface* f = FList->Add("Frame_VIF");
  connect(f->BitBtn_delete, &QPushButton::clicked, this, [this, f] { DeleteFrame(f); });
  connect(f->Frame_IDIPMask1->Edit_id, &QSpinBox::textChanged, this, [this] { MarkDuplicates(); });
  return f;
}

void TFrame_VirtualInterfaces::Button_AddClick() {
  const std::int32_t id = FList->FreeId(0, FrameId);
  TFrame_VirtualInterface* f = AddFrame();
  f->Frame_IDIPMask1->Setid(id);
  f->Setportlist({});
  f->show();
  MarkDuplicates();
}

void TFrame_VirtualInterfaces::SetvifList(TLinuxConf_VifList* list) {
  FVIFList = list;
  if (!list) return;
  FList->Clear();
  for (int i = 0; i < list->Count(); ++i) {
    const TLinuxConf_Network_VifX* e = list->Items(i);
    TFrame_VirtualInterface* f = FList->ById(e->id(), FrameId);
    if (!f) f = AddFrame();
    f->Setdata(e);
    f->show();
  }
  MarkDuplicates();
}

void TFrame_VirtualInterfaces::DeleteFrame(TFrame_VirtualInterface* f) {
  bool allow = true;
  if (onBeforeDeleteVIF) onBeforeDeleteVIF(this, f, f->ifname(), allow);
  if (allow) FList->Remove(f);
  MarkDuplicates();
  UpdateVisual();
}

void TFrame_VirtualInterfaces::MarkDuplicates() {
  std::set<std::int32_t> seen;
  for (TFrame_VirtualInterface* f : FList->items()) f->SetDuplicate(!seen.insert(FrameId(f)).second);
}

void TFrame_VirtualInterfaces::UpdateVisual() {
  TNameValueStrings use;
  if (onGetIfUseList && onGetIfUseList(this, use))
    for (TFrame_VirtualInterface* f : FList->items()) f->Setportlist(use.Values(f->ifname()));
}

void TFrame_VirtualInterfaces::tmpIFListA(TStrings& dest, bool all) const {
  for (TFrame_VirtualInterface* f : FList->items())
    if (all || f->isDataValid()) dest.push_back(f->ifname());
}

void TFrame_VirtualInterfaces::Apply() {
  if (!FVIFList) return;
  FVIFList->ClearAndFree();
  for (TFrame_VirtualInterface* f : FList->items()) f->AddToList(*FVIFList);
}

}  // namespace gw
