/*
 * Shows one interface from a TLinuxConf_Network_ethX for editing and writes the widgets back to it
 * when Apply runs. SetethX loads the address fields, rebuilds the two stacks of child frames and
 * deals the DHCP lines out to the frames whose device they name; Apply gathers all of it again.
 * The base name ties the parts together: names such as eth0:1 and eth0.2 are built from it, and
 * the list methods and IpAndMask report or look up those names. Change handlers mark each edit as
 * valid or not, and ipValid and the children's isDataValid read the marks.
 */
#include "setup_Frame_InterfaceConfig.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <set>

#include "gw_text.h"
#include "setup_general.h"
#include "setup_validColour.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
// The stacks know nothing about ids, so ById and FreeId are handed these as key readers.
std::int32_t AipId(const TFrame_AdditionalIP* f) { return f->id(); }
std::int32_t VlanId(const TFrame_VLAN* f) { return f->id(); }
}  // namespace

TFrame_InterfaceConfig::TFrame_InterfaceConfig(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Label_DisabledInfo = new QLabel(this);
  Label_DisabledInfo->setObjectName("Label_DisabledInfo");
  Label_DisabledInfo->hide();
  outer->addWidget(Label_DisabledInfo);
  ScrollBox_ethX = new QScrollArea(this);
  ScrollBox_ethX->setObjectName("ScrollBox_ethX");
  ScrollBox_ethX->setWidgetResizable(true);
  ScrollBox_ethX->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(ScrollBox_ethX);
  auto* inner = new QWidget(ScrollBox_ethX);
  auto* v = new QVBoxLayout(inner);
  ScrollBox_ethX->setWidget(inner);

  GroupBox_IP = new QGroupBox("TCP/IP Settings (ethX)", inner);
  GroupBox_IP->setObjectName("GroupBox_IP");
  auto* form = new QFormLayout(GroupBox_IP);
  Edit_IP = new QLineEdit(GroupBox_IP);
  Edit_IP->setObjectName("Edit_IP");
  form->addRow("IP address:", Edit_IP);
  Edit_Mask = new TMaskEdit(GroupBox_IP);
  Edit_Mask->setObjectName("Edit_Mask");
  MaskFullLabel = new QLabel("255.255.255.0", GroupBox_IP);
  MaskFullLabel->setObjectName("MaskFullLabel");
  auto* maskRow = new QHBoxLayout;
  maskRow->addWidget(Edit_Mask);
  maskRow->addWidget(MaskFullLabel, 1);
  form->addRow("Mask:", maskRow);
  Edit_GW = new QLineEdit(GroupBox_IP);
  Edit_GW->setObjectName("Edit_GW");
  form->addRow("Gateway:", Edit_GW);
  Edit_Comment = new QLineEdit(GroupBox_IP);
  Edit_Comment->setObjectName("Edit_Comment");
  form->addRow("Comment:", Edit_Comment);
  v->addWidget(GroupBox_IP);

  Frame_DHCPrange1 = new TFrame_DHCPrange(inner);
  Frame_DHCPrange1->setObjectName("Frame_DHCPrange1");
  Frame_DHCPrange1->SetCaption("DHCP Server (ethX)");
  v->addWidget(Frame_DHCPrange1);

  Panel_Buttons = new QWidget(inner);
  Panel_Buttons->setObjectName("Panel_Buttons");
  auto* buttons = new QHBoxLayout(Panel_Buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  Button_AddIP = new QPushButton("Add Additional IP", Panel_Buttons);
  Button_AddIP->setObjectName("Button_AddIP");
  Button_AddVLAN = new QPushButton("Add VLAN", Panel_Buttons);
  Button_AddVLAN->setObjectName("Button_AddVLAN");
  // Each takes half of the panel.
  buttons->addWidget(Button_AddIP, 1);
  buttons->addWidget(Button_AddVLAN, 1);
  v->addWidget(Panel_Buttons);

  auto* aipLayout = new QVBoxLayout;
  aipLayout->setContentsMargins(3, 0, 3, 0);
  auto* vlanLayout = new QVBoxLayout;
  vlanLayout->setContentsMargins(3, 0, 3, 0);
  v->addLayout(aipLayout);
  v->addLayout(vlanLayout);
  v->addStretch(1);
  // Both stacks must exist before RefreshButtons at the end of the constructor, which reads their
  // counts.
  FAdditionalIPList = std::make_unique<TChildFrameStack<TFrame_AdditionalIP>>(inner, aipLayout);
  FVLANList = std::make_unique<TChildFrameStack<TFrame_VLAN>>(inner, vlanLayout);

  connect(Edit_IP, &QLineEdit::textChanged, this, [this] { CheckAddressEdit(Edit_IP); });
  connect(Edit_GW, &QLineEdit::textChanged, this, [this] { CheckAddressEdit(Edit_GW); });
  connect(Edit_Mask, &QSpinBox::textChanged, this, [this] { Edit_Mask->Check(MaskFullLabel); });
  connect(Button_AddIP, &QPushButton::clicked, this, [this] { Button_AddIPClick(); });
  connect(Button_AddVLAN, &QPushButton::clicked, this, [this] { Button_AddVLANClick(); });
  // No textChanged has fired for the untouched fields, so the checks run once by hand to give
  // ipValid and the mask label a first state.
  CheckAddressEdit(Edit_IP);
  CheckAddressEdit(Edit_GW);
  Edit_Mask->Check(MaskFullLabel);
  Frame_DHCPrange1->SetdhcpRangeString({});
  RefreshButtons();
}

TFrame_InterfaceConfig::~TFrame_InterfaceConfig() = default;

// Changes the titles and the stored name only. Child frames keep the name they were given, so
// SetethX passes it on to each, and the DHCP range gets it in Apply.
void TFrame_InterfaceConfig::SetethBaseName(const std::string& name) {
  FethBaseName = name;
  GroupBox_IP->setTitle(Q("TCP/IP Settings (" + name + ")"));
  Frame_DHCPrange1->SetCaption(Q("DHCP Server (" + name + ")"));
}

// The gateway is left out on purpose of the callers: a bad gateway does not keep the interface out
// of the lists or drop its DHCP line.
bool TFrame_InterfaceConfig::ipValid() const { return TagValid(Edit_IP) && TagValid(Edit_Mask); }

// The new frame has no device name yet, so the caller must follow with init or with SetethBaseName
// and Setaip. The connection ends with the frame's button, so the captured pointer is not used
// after the frame is gone.
TFrame_AdditionalIP* TFrame_InterfaceConfig::AddAIP() {
  TFrame_AdditionalIP* f = FAdditionalIPList->Add("Frame_AdditionalIP_" + FethBaseName);
  connect(f->BitBtn_delete, &QPushButton::clicked, this, [this, f] { DeleteChild(f); });
  return f;
}

TFrame_VLAN* TFrame_InterfaceConfig::AddVLAN() {
  TFrame_VLAN* f = FVLANList->Add("Frame_VLAN_" + FethBaseName);
  connect(f->BitBtn_delete, &QPushButton::clicked, this, [this, f] { DeleteChild(f); });
  // Qt runs slots in the order they were connected. The frame connected its own handler in its
  // constructor, so id() already returns the new number when the duplicates are marked here.
  connect(f->Edit_VLAN_id, &QSpinBox::textChanged, this, [this] { MarkDuplicateVlans(); });
  return f;
}

// The page keeps the pointer and edits the object in Apply, so the object must stay alive until
// then or be replaced by another call. Null just detaches the page: the widgets keep their
// contents and Apply does nothing.
void TFrame_InterfaceConfig::SetethX(TLinuxConf_Network_ethX* ethX) {
  FethX = ethX;
  if (!ethX) return;
  SetethBaseName(ethX->ifname());
  Edit_IP->setText(Q(ethX->ipAddr));
  Edit_Mask->setValue(ethX->mask);
  // A spin box that already holds the value emits no signal, so the label and mark are refreshed
  // by hand.
  Edit_Mask->Check(MaskFullLabel);
  Edit_GW->setText(Q(ethX->gateway()));
  Edit_Comment->setText(Q(ethX->comment));

  FAdditionalIPList->Clear();
  for (int i = 0; i < ethX->aip()->Count(); ++i) {
    const TLinuxConf_IpAndMask* e = ethX->aip()->Items(i);
    // The stack was just cleared, so a hit means an earlier entry had the same id. Two entries
    // with id 3 therefore share one frame, which shows the second.
    TFrame_AdditionalIP* f = FAdditionalIPList->ById(e->id(), AipId);
    if (!f) f = AddAIP();
    // The name has to come before Setaip, which builds the label from it: eth0 and id 1 give
    // eth0:1.
    f->SetethBaseName(FethBaseName);
    f->Setaip(e);
    f->setVisible(FbridgedTo.empty());
  }
  FVLANList->Clear();
  for (int i = 0; i < ethX->vlan()->Count(); ++i) {
    const TLinuxConf_IpAndMask* e = ethX->vlan()->Items(i);
    TFrame_VLAN* f = FVLANList->ById(e->id(), VlanId);
    if (!f) f = AddVLAN();
    f->SetethBaseName(FethBaseName);
    f->Setvlan(e);
    f->setVisible(FbridgedTo.empty());
  }
  MarkDuplicateVlans();

  // This frame outlives the change of interface, so without the reset an interface with no range
  // line would show the range of the one before.
  Frame_DHCPrange1->SetdhcpRangeString({});
  for (TFrame_VLAN* f : FVLANList->items()) f->Frame_DHCPrange1->SetdhcpRangeString({});
  FotherRanges.clear();
  // With base eth0 and one VLAN eth0.2, an enabled line for eth0 goes to the page's own range
  // frame and one for eth0.2 to that VLAN. A line for another device, or one that is not enabled,
  // is kept word for word for Apply.
  for (const std::string& line : ethX->eth_dhcprange) {
    TDHCP_range r;
    r.fromLine(line);
    if (r.enabled && r.ifname() == FethBaseName) {
      Frame_DHCPrange1->SetdhcpRangeString(line);
      continue;
    }
    bool taken = false;
    for (TFrame_VLAN* f : FVLANList->items())
      if (r.enabled && r.ifname() == f->devName()) {
        f->Frame_DHCPrange1->SetdhcpRangeString(line);
        taken = true;
        break;
      }
    if (!taken) FotherRanges.push_back(line);
  }
  RefreshButtons();
}

// The limit is tested here as well as in RefreshButtons because the method is public and can be
// called without the button.
void TFrame_InterfaceConfig::Button_AddIPClick() {
  if (FAdditionalIPList->Count() >= kMaxAdditionalIP) return;
  const std::int32_t id = FAdditionalIPList->FreeId(1, AipId);
  TFrame_AdditionalIP* f = AddAIP();
  f->init(FethBaseName, id);
  f->show();
  RefreshButtons();
}

void TFrame_InterfaceConfig::Button_AddVLANClick() {
  if (FVLANList->Count() >= kMaxVLAN) return;
  // The id is chosen before the frame is added. A fresh VLAN frame already reports id 2, so a
  // later search would count the new frame itself and take 2 for used.
  const std::int32_t id = FVLANList->FreeId(2, VlanId);
  TFrame_VLAN* f = AddVLAN();
  f->init(FethBaseName, std::to_string(id));
  f->show();
  MarkDuplicateVlans();
  RefreshButtons();
}

// With no hook set, allow stays true and the child goes; a hook vetoes by clearing it. The hook
// runs before the removal, while the frame can still give its name.
void TFrame_InterfaceConfig::DeleteChild(QWidget* child) {
  bool allow = true;
  if (auto* v = qobject_cast<TFrame_VLAN*>(child)) {
    if (onBeforeDeleteVLAN) onBeforeDeleteVLAN(this, v, v->devName(), allow);
    if (allow) FVLANList->Remove(v);
    // Removing one holder of an id can clear another: of two VLANs with id 2, the second loses its
    // mark once the first is deleted.
    MarkDuplicateVlans();
  } else if (auto* a = qobject_cast<TFrame_AdditionalIP*>(child)) {
    if (onBeforeDeleteAIP) onBeforeDeleteAIP(this, a, a->devlabel(), allow);
    if (allow) FAdditionalIPList->Remove(a);
  }
  UpdateVisual();
}

void TFrame_InterfaceConfig::MarkDuplicateVlans() {
  std::set<std::int32_t> seen;
  // insert reports false for an id already in the set, so ids 2, 3, 2 mark just the third frame.
  // Every frame is set on each pass, which also lifts old marks.
  for (TFrame_VLAN* f : FVLANList->items()) f->SetDuplicate(!seen.insert(f->id()).second);
}

void TFrame_InterfaceConfig::RefreshButtons() {
  const int na = FAdditionalIPList->Count(), nv = FVLANList->Count();
  Button_AddIP->setEnabled(na < kMaxAdditionalIP);
  Button_AddIP->setText(QString("Add Additional IP (%1/%2)").arg(na).arg(kMaxAdditionalIP));
  Button_AddVLAN->setEnabled(nv < kMaxVLAN);
  Button_AddVLAN->setText(QString("Add VLAN (%1/%2)").arg(nv).arg(kMaxVLAN));
}

void TFrame_InterfaceConfig::UpdateVisual() {
  TNameValueStrings use;
  // Without a handler, or when it returns false, the titles stay as they are and only the buttons
  // and gateway are refreshed.
  if (onGetIfUseList && onGetIfUseList(this, use)) {
    GroupBox_IP->setTitle(Q("TCP/IP settings (" + FethBaseName + ") (" + use.Values(FethBaseName) + ")"));
    for (TFrame_AdditionalIP* f : FAdditionalIPList->items()) f->Setportlist(use.Values(f->devlabel()));
    for (TFrame_VLAN* f : FVLANList->items()) f->Setportlist(use.Values(f->devName()));
  }
  RefreshButtons();
  Edit_GW->setEnabled(FSplit);
  UpdateEditColour(Edit_GW);
}

void TFrame_InterfaceConfig::bridged(const std::string& br) {
  // The name is stored because SetethX reads it to hide frames it creates later. An empty name
  // means not bridged. Hidden frames stay in the stacks, so Apply still writes them.
  FbridgedTo = br;
  Label_DisabledInfo->setVisible(!br.empty());
  Label_DisabledInfo->setText(Q("Bridge (" + br + ")"));
  for (TFrame_AdditionalIP* f : FAdditionalIPList->items()) f->setVisible(br.empty());
  for (TFrame_VLAN* f : FVLANList->items()) f->setVisible(br.empty());
}

void TFrame_InterfaceConfig::Apply() {
  if (!FethX) return;
  FethX->ipAddr = Edit_IP->text().toStdString();
  FethX->mask = static_cast<std::uint8_t>(prefix());
  // The model takes only an empty gateway or an address; anything else keeps the last one.
  const std::string gw = Edit_GW->text().toStdString();
  if (gw.empty() || IsValidIPv4(Trim(gw))) FethX->Setgateway(gw);
  FethX->comment = Edit_Comment->text().toStdString();
  // The lists are emptied and refilled, so deleted and refused frames drop out of the model.
  // AddToList reads the frames' own ids and widgets, not the entries they were loaded from, which
  // have gone by now.
  FethX->aip()->ClearAndFree();
  for (TFrame_AdditionalIP* f : FAdditionalIPList->items()) f->AddToList(*FethX->aip());
  FethX->vlan()->ClearAndFree();
  for (TFrame_VLAN* f : FVLANList->items()) f->AddToList(*FethX->vlan());
  TStrings lines;
  // The constructor gives this range frame no FownerValid, so the address is tested here; VLAN
  // ranges test theirs below. The name is set first because SetethBaseName changes only the
  // caption.
  if (ipValid()) {
    Frame_DHCPrange1->FDhcpRange.Setifname(FethBaseName);
    if (std::string l = Frame_DHCPrange1->dhcpRangeString(); !l.empty()) lines.push_back(l);
  }
  for (TFrame_VLAN* f : FVLANList->items())
    if (f->isDataValid())
      if (std::string l = f->Frame_DHCPrange1->dhcpRangeString(); !l.empty()) lines.push_back(l);
  for (const std::string& l : FotherRanges) lines.push_back(l);
  FethX->eth_dhcprange = lines;
}

// With all false, a VLAN marked as duplicate is left out too, since the mark makes its isDataValid
// false.
void TFrame_InterfaceConfig::tmpIFListA(TStrings& dest, bool all) const {
  if (all || ipValid()) dest.push_back(FethBaseName);
  for (TFrame_AdditionalIP* f : FAdditionalIPList->items())
    if (all || f->isDataValid()) dest.push_back(f->devlabel());
  for (TFrame_VLAN* f : FVLANList->items())
    if (all || f->isDataValid()) dest.push_back(f->devName());
}

// Entries take the form eth0=address/24. Additional addresses are not listed here, unlike in
// tmpIFListA.
void TFrame_InterfaceConfig::tmpIFIPMaskListA(TStrings& dest, bool all) const {
  if (all || ipValid()) dest.push_back(FethBaseName + "=" + Edit_IP->text().toStdString() + "/" + std::to_string(prefix()));
  for (TFrame_VLAN* f : FVLANList->items())
    if (all || f->isDataValid()) dest.push_back(f->devName() + "=" + f->ipAndMask());
}

// Returns the values as they stand in the widgets, valid or not. ppp0 and names that match no
// frame give an empty string.
std::string TFrame_InterfaceConfig::IpAndMask(const std::string& ifname) const {
  if (ifname == FethBaseName) return Edit_IP->text().toStdString() + "/" + std::to_string(prefix());
  if (ifname == "ppp0") return {};
  for (TFrame_VLAN* f : FVLANList->items())
    if (f->devName() == ifname) return f->ipAndMask();
  for (TFrame_AdditionalIP* f : FAdditionalIPList->items())
    if (f->devlabel() == ifname) return f->ipAndMask();
  return {};
}

}  // namespace gw
