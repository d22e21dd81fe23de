/*
 * Provides the small frames in which a DHCP range, a VLAN and an additional address are edited.
 * The VLAN and address frames are filled from a model entry by Setvlan or Setaip, or start from a
 * device and id given to init, and AddToList later puts their values into a model list. Change
 * handlers mark each edit, and isDataValid reads those marks instead of parsing again. A VLAN
 * frame embeds a range frame and lends it its own isDataValid, so an invalid VLAN yields no range
 * line. FethBaseName must be set before Setvlan or Setaip, which build the device name from it.
 */
#include "setup_Frame_VLAN.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_general.h"
#include "setup_netFrameRules.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* DeleteButton(QWidget* parent) {
  auto* b = new QPushButton("X", parent);
  b->setObjectName("BitBtn_delete");
  b->setToolTip("Delete");
  b->setFixedWidth(28);
  return b;
}

// A group box with a form as its own layout (a nested one would keep stale sizes when
// the DHCP rows come and go).
QGroupBox* Group(QWidget* frame, const char* name, const char* caption, QFormLayout*& form) {
  auto* outer = new QVBoxLayout(frame);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* g = new QGroupBox(caption, frame);
  g->setObjectName(name);
  outer->addWidget(g);
  // Constructing the form on the group installs it as the group's layout; it goes back through the
  // reference so that the caller can add its rows.
  form = new QFormLayout(g);
  return g;
}

// The first row's field with the delete button at the top right.
QHBoxLayout* WithDelete(QWidget* field, QPushButton* del) {
  // The row has no parent yet. When addRow takes it, Qt moves the delete button from the frame
  // into the group box.
  auto* h = new QHBoxLayout;
  h->addWidget(field, 1);
  h->addWidget(del);
  return h;
}

QHBoxLayout* MaskRow(QWidget* mask, QLabel* dotted) {
  auto* h = new QHBoxLayout;
  h->addWidget(mask);
  h->addWidget(dotted, 1);
  return h;
}

}  // namespace

// Without a slash, find gives npos, so the whole text becomes the address and prefix is -1, which
// the SetipAndMask methods take as leave the mask alone. Text ending in /16 gives 16, and a part
// after the slash that is not a number gives 24.
void SplitIpAndMask(const std::string& text, std::string& address, std::int32_t& prefix) {
  const std::size_t p = text.find('/');
  address = text.substr(0, p);
  prefix = p == std::string::npos ? -1 : StrToIntDef(std::string_view(text).substr(p + 1), 24);
}

// ---- DHCP range ----

TFrame_DHCPrange::TFrame_DHCPrange(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_DHCP = new QGroupBox("DHCP", this);
  GroupBox_DHCP->setObjectName("GroupBox_DHCP");
  outer->addWidget(GroupBox_DHCP);
  auto* form = new QFormLayout(GroupBox_DHCP);
  CheckBox_enableDHCP = new QCheckBox("Enable", GroupBox_DHCP);
  CheckBox_enableDHCP->setObjectName("CheckBox_enableDHCP");
  form->addRow(CheckBox_enableDHCP);
  Label_start = new QLabel("Start IP address:", GroupBox_DHCP);
  Label_start->setObjectName("Label_start");
  Edit_StartIP = new QLineEdit(GroupBox_DHCP);
  Edit_StartIP->setObjectName("Edit_StartIP");
  form->addRow(Label_start, Edit_StartIP);
  Label_end = new QLabel("End IP address:", GroupBox_DHCP);
  Label_end->setObjectName("Label_end");
  Edit_EndIP = new QLineEdit(GroupBox_DHCP);
  Edit_EndIP->setObjectName("Edit_EndIP");
  form->addRow(Label_end, Edit_EndIP);
  connect(Edit_StartIP, &QLineEdit::textChanged, this, [this] { Edit_StartIPChange(Edit_StartIP); });
  connect(Edit_EndIP, &QLineEdit::textChanged, this, [this] { Edit_StartIPChange(Edit_EndIP); });
  // clicked fires for the user's clicks but not for setChecked, so SetdhcpRangeString has to bring
  // the rows up to date itself.
  connect(CheckBox_enableDHCP, &QCheckBox::clicked, this, [this] { updateVisual(); });
  // Gives both empty edits their first mark. Each call ends in updateVisual, which hides the
  // address rows because the box starts unchecked.
  Edit_StartIPChange(Edit_EndIP);
  Edit_StartIPChange(Edit_StartIP);
}

void TFrame_DHCPrange::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Rows shown or hidden while the frame was not on screen left stale sizes behind.
  updateGeometry();
}

void TFrame_DHCPrange::SetCaption(const QString& caption) { GroupBox_DHCP->setTitle(caption); }

// The mark is set before updateVisual so that the colours drawn there follow the new state.
void TFrame_DHCPrange::Edit_StartIPChange(QLineEdit* e) {
  SetValidColour(e, IsValidIPv4(e->text().toStdString()));
  updateVisual();
}

void TFrame_DHCPrange::updateVisual() {
  const bool on = CheckBox_enableDHCP->isChecked();
  // The casts give the braced list a single element type, which a mix of QLabel and QLineEdit
  // pointers would not have.
  for (QWidget* w : {static_cast<QWidget*>(Label_start), static_cast<QWidget*>(Edit_StartIP),
                     static_cast<QWidget*>(Label_end), static_cast<QWidget*>(Edit_EndIP)}) {
    w->setEnabled(on);
    w->setVisible(on);
  }
  // The colours are refreshed after the loop because the edits have just been enabled or disabled.
  UpdateEditColour(Edit_StartIP);
  UpdateEditColour(Edit_EndIP);
}

// The check box plays no part: a range that is switched off also needs two valid addresses to
// count as valid. A missing FownerValid counts as consent.
bool TFrame_DHCPrange::isDataValid() const {
  if (!TagValid(Edit_StartIP) || !TagValid(Edit_EndIP)) return false;
  return !FownerValid || FownerValid();
}

// An empty result means the frame is not valid, and FDhcpRange is then left untouched. Otherwise
// only three fields are overwritten, so whatever else fromLine read from a longer line goes out
// again in toLine.
std::string TFrame_DHCPrange::dhcpRangeString() {
  if (!isDataValid()) return {};
  FDhcpRange.enabled = CheckBox_enableDHCP->isChecked();
  FDhcpRange.start_IP = Edit_StartIP->text().toStdString();
  FDhcpRange.end_IP = Edit_EndIP->text().toStdString();
  return FDhcpRange.toLine();
}

void TFrame_DHCPrange::SetdhcpRangeString(const std::string& text) {
  // The model's reader: three fields and longer lines (whose netmask and further fields
  // are written back as they were) enable the range; anything else only disables it.
  FDhcpRange.fromLine(text);
  CheckBox_enableDHCP->setChecked(FDhcpRange.enabled);
  {
    // Both texts are replaced before either handler runs, so no handler sees a new start beside an
    // old end. The two calls below then do the marking that the blocked signals would have done.
    const QSignalBlocker b1(Edit_StartIP), b2(Edit_EndIP);
    Edit_StartIP->setText(Q(FDhcpRange.start_IP));
    Edit_EndIP->setText(Q(FDhcpRange.end_IP));
  }
  Edit_StartIPChange(Edit_EndIP);
  Edit_StartIPChange(Edit_StartIP);
}

// ---- VLAN ----

TFrame_VLAN::TFrame_VLAN(QWidget* parent) : QWidget(parent) {
  // Created on the frame because the group box does not exist yet; the first row takes it over.
  BitBtn_delete = DeleteButton(this);
  QFormLayout* form = nullptr;
  GroupBox_VLAN0 = Group(this, "GroupBox_VLAN0", "eth0.2", form);
  Edit_VLAN_id = new TUpDownEdit(GroupBox_VLAN0);
  Edit_VLAN_id->setObjectName("Edit_VLAN_id");
  // Typing may go past the bounds (the change handler brings it back); the arrows not.
  Edit_VLAN_id->setRange(0, 99999);
  Edit_VLAN_id->SetArrowRange(2, kMaxVlanId);
  Edit_VLAN_id->setValue(2);
  form->addRow("VLAN id:", WithDelete(Edit_VLAN_id, BitBtn_delete));
  Edit_VLAN_IP = new QLineEdit(GroupBox_VLAN0);
  Edit_VLAN_IP->setObjectName("Edit_VLAN_IP");
  form->addRow("IP:", Edit_VLAN_IP);
  Edit_VLAN_mask = new TMaskEdit(GroupBox_VLAN0);
  Edit_VLAN_mask->setObjectName("Edit_VLAN_mask");
  Label_VLAN_mask2 = new QLabel("255.255.255.0", GroupBox_VLAN0);
  Label_VLAN_mask2->setObjectName("Label_VLAN_mask2");
  form->addRow("Mask:", MaskRow(Edit_VLAN_mask, Label_VLAN_mask2));
  Frame_DHCPrange1 = new TFrame_DHCPrange(GroupBox_VLAN0);
  Frame_DHCPrange1->setObjectName("Frame_DHCPrange1");
  // The range frame is a child of this one, so the captured pointer lasts as long as the callback
  // can be used. The test covers a duplicate id too, which keeps the range of a duplicate VLAN
  // from being written.
  Frame_DHCPrange1->FownerValid = [this] { return isDataValid(); };
  form->addRow(Frame_DHCPrange1);
  Frame_DHCPrange1->SetdhcpRangeString({});
  connect(Edit_VLAN_id, &QSpinBox::textChanged, this, [this] { Edit_VLAN_idChange(); });
  connect(Edit_VLAN_IP, &QLineEdit::textChanged, this, [this] { CheckAddressEdit(Edit_VLAN_IP); });
  connect(Edit_VLAN_mask, &QSpinBox::textChanged, this, [this] { Edit_VLAN_mask->Check(Label_VLAN_mask2); });
  // The value 2 was set before the signal was connected, so the handler runs once by hand to fill
  // Fid, the name and the caption.
  Edit_VLAN_idChange();
  CheckAddressEdit(Edit_VLAN_IP);
  Edit_VLAN_mask->Check(Label_VLAN_mask2);
}

void TFrame_VLAN::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Its range may have grown while it was hidden; the stack must ask again.
  updateGeometry();
}

// The range has to name the same device as the VLAN, so both change here together: eth0 and id 2
// make both eth0.2. Setting Fname directly would leave the range on the old device.
void TFrame_VLAN::SetName(const std::string& name) {
  Fname = name;
  Frame_DHCPrange1->FDhcpRange.Setifname(Fname);
}

void TFrame_VLAN::Caption() {
  GroupBox_VLAN0->setTitle(Q("VLAN " + Fname + " (" + Fportlist + ")"));
}

void TFrame_VLAN::Edit_VLAN_idChange() {
  const std::string text = Edit_VLAN_id->text().toStdString();
  // When the text gives no id, Fid and the name keep the last accepted one, and only the colour
  // shows that the box differs.
  if (const std::optional<std::int32_t> v = VlanIdFromText(text)) {
    Fid = std::to_string(*v);
    if (std::to_string(*v) != text) {
      // Without the blocker, correcting the box would call this handler again from within itself.
      // Other slots on the same signal still run for the user's edit and find the corrected id.
      const QSignalBlocker b(Edit_VLAN_id);
      Edit_VLAN_id->setValue(*v);
    }
    SetName(Fdev + "." + Fid);
  }
  UpdateIdColour();
  Caption();
}

void TFrame_VLAN::init(const std::string& dev, const std::string& id) {
  Fid = id;
  // Fdev must be in place before setValue below, whose signal rebuilds the name from it. The name
  // and caption are also set directly because a box that already shows the id, as a new frame does
  // for 2, sends no signal.
  Fdev = dev;
  SetName(dev + "." + id);
  Caption();
  Edit_VLAN_id->setValue(StrToIntDef(id, 2));
}

// Null is stored and changes nothing else. The id handler is bypassed here, so the steps it would
// take, from Fid to the colour, are done one by one.
void TFrame_VLAN::Setvlan(const TLinuxConf_IpAndMask* v) {
  Fvlan = v;
  if (!v) return;
  Fid = std::to_string(v->id());
  Fdev = FethBaseName;
  SetName(FethBaseName + "." + Fid);
  Caption();
  {
    // An id read from the files stays as it is until the user edits it.
    const QSignalBlocker b(Edit_VLAN_id);
    Edit_VLAN_id->setValue(v->id());
  }
  // Needs Fid and the box text both set, since it compares the two.
  UpdateIdColour();
  SetipAndMask(v->ipAddr + "/" + std::to_string(v->mask));
}

std::string TFrame_VLAN::ipAndMask() const {
  return Edit_VLAN_IP->text().toStdString() + "/" + Edit_VLAN_mask->text().toStdString();
}

void TFrame_VLAN::SetipAndMask(const std::string& text) {
  std::string address;
  std::int32_t prefix = -1;
  SplitIpAndMask(text, address, prefix);
  Edit_VLAN_IP->setText(Q(address));
  // A negative prefix means the text had no mask, so the one shown stays. Check runs in either
  // case because setting an equal value sends no signal.
  if (prefix >= 0) Edit_VLAN_mask->setValue(prefix);
  Edit_VLAN_mask->Check(Label_VLAN_mask2);
}

std::string TFrame_VLAN::ip() const { return Edit_VLAN_IP->text().toStdString(); }
std::uint8_t TFrame_VLAN::mask() const { return static_cast<std::uint8_t>(Edit_VLAN_mask->prefix(24)); }
// Reads the last accepted id, not the text in the box, so the two can differ while the user types.
// Falls back to 2 when Fid is not a number.
std::int32_t TFrame_VLAN::id() const { return StrToIntDef(Fid, 2); }

void TFrame_VLAN::Setportlist(const std::string& p) {
  Fportlist = p;
  Caption();
}

// The flag goes into the same mark as a bad id, so isDataValid turns false and AddToList skips the
// frame.
void TFrame_VLAN::SetDuplicate(bool dup) {
  Fduplicate = dup;
  UpdateIdColour();
}

void TFrame_VLAN::UpdateIdColour() {
  // A typed id the frame cannot take (such as 1) is marked: the frame still holds the one
  // before. An id read from the files is what the frame holds.
  const std::string text = Edit_VLAN_id->text().toStdString();
  // With Fid at 2, typing 1 yields no id and the text differs from Fid, so the box is marked. An
  // entry loaded with id 1 has Fid 1, equal to the text, and passes.
  SetValidColour(Edit_VLAN_id, !Fduplicate && (VlanIdFromText(text).has_value() || text == Fid));
}

bool TFrame_VLAN::isDataValid() const {
  // The constructor already gives the frame an id and a name, so it is the test on Fdev that stops
  // a frame not yet tied to a device.
  return !Fdev.empty() && !Fname.empty() && !Fid.empty() && TagValid(Edit_VLAN_id) && TagValid(Edit_VLAN_IP) &&
         TagValid(Edit_VLAN_mask);
}

bool TFrame_VLAN::AddToList(TLInuxConf_VLANList& list) const {
  // Passing the frame's own checks is not enough: an id loaded from the files skips the typing
  // rules, so the list has its say too. An empty refusal text means the id is accepted; on false
  // the list is unchanged.
  if (!isDataValid() || !list.idRefusal(id()).empty()) return false;
  list.Add(id(), ip(), mask());
  return true;
}

// ---- additional address ----

TFrame_AdditionalIP::TFrame_AdditionalIP(QWidget* parent) : QWidget(parent) {
  BitBtn_delete = DeleteButton(this);
  QFormLayout* form = nullptr;
  GroupBox_Additional0 = Group(this, "GroupBox_Additional0", "eth0:1", form);
  Edit_IP_eth01 = new QLineEdit(GroupBox_Additional0);
  Edit_IP_eth01->setObjectName("Edit_IP_eth01");
  form->addRow("IP address:", WithDelete(Edit_IP_eth01, BitBtn_delete));
  Edit_Mask_eth01 = new TMaskEdit(GroupBox_Additional0);
  Edit_Mask_eth01->setObjectName("Edit_Mask_eth01");
  Label_Mask_eth01b = new QLabel("255.255.255.0", GroupBox_Additional0);
  Label_Mask_eth01b->setObjectName("Label_Mask_eth01b");
  form->addRow("Mask:", MaskRow(Edit_Mask_eth01, Label_Mask_eth01b));
  connect(Edit_IP_eth01, &QLineEdit::textChanged, this, [this] { CheckAddressEdit(Edit_IP_eth01); });
  connect(Edit_Mask_eth01, &QSpinBox::textChanged, this, [this] { Edit_Mask_eth01->Check(Label_Mask_eth01b); });
  CheckAddressEdit(Edit_IP_eth01);
  Edit_Mask_eth01->Check(Label_Mask_eth01b);
}

void TFrame_AdditionalIP::Caption() {
  GroupBox_Additional0->setTitle(Q("Additional IP " + Fname + " (" + Fportlist + ")"));
}

// There is no id box in this frame, so the id stays as given here or in Setaip. Device eth0 and id
// 1 give the label eth0:1.
void TFrame_AdditionalIP::init(const std::string& dev, std::int32_t id) {
  Fid = id;
  Fname = dev + ":" + std::to_string(id);
  Fdev = dev;
  Caption();
}

// Null is stored and leaves the widgets as they were. Otherwise the id and label come from the
// entry and FethBaseName, and the address and mask pass through SetipAndMask as one text.
void TFrame_AdditionalIP::Setaip(const TLinuxConf_IpAndMask* a) {
  Faip = a;
  if (!a) return;
  Fid = a->id();
  Fname = FethBaseName + ":" + std::to_string(Fid);
  Fdev = FethBaseName;
  SetipAndMask(a->ipAddr + "/" + std::to_string(a->mask));
  Caption();
}

std::string TFrame_AdditionalIP::ipAndMask() const {
  return Edit_IP_eth01->text().toStdString() + "/" + Edit_Mask_eth01->text().toStdString();
}

void TFrame_AdditionalIP::SetipAndMask(const std::string& text) {
  std::string address;
  std::int32_t prefix = -1;
  SplitIpAndMask(text, address, prefix);
  Edit_IP_eth01->setText(Q(address));
  // As in the VLAN frame, text without a slash leaves the mask as it is.
  if (prefix >= 0) Edit_Mask_eth01->setValue(prefix);
  Edit_Mask_eth01->Check(Label_Mask_eth01b);
}

std::string TFrame_AdditionalIP::ip() const { return Edit_IP_eth01->text().toStdString(); }
std::uint8_t TFrame_AdditionalIP::mask() const { return static_cast<std::uint8_t>(Edit_Mask_eth01->prefix(24)); }

void TFrame_AdditionalIP::Setportlist(const std::string& p) {
  Fportlist = p;
  Caption();
}

bool TFrame_AdditionalIP::isDataValid() const {
  // No mark for the id is needed, since the user cannot type one.
  return !Fdev.empty() && !Fname.empty() && TagValid(Edit_IP_eth01) && TagValid(Edit_Mask_eth01);
}

bool TFrame_AdditionalIP::AddToList(TLInuxConf_AIPList& list) const {
  // Clashes of ids are left to the list: its refusal makes this return false and nothing is added.
  if (!isDataValid() || !list.idRefusal(Fid).empty()) return false;
  list.Add(Fid, ip(), mask());
  return true;
}

}  // namespace gw
