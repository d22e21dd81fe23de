/*
 * Edits a network bridge, its member interfaces and its spanning-tree settings, on copies that
 * reach the model only through Apply. SetbrX loads the widgets from a model object and remembers
 * its address; the inner spanning-tree frame works on its own copy, which each edit updates at
 * once. Values the model's setters refuse may stay visible, marked by colour, and Apply then skips
 * them one by one. Questions asked before Apply, such as whether an interface belongs to the
 * bridge, are answered from a scratch bridge refilled from the typed list.
 */
#include "setup_Frame_Bridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gw_text.h"
#include "setup_LinuxConf_NetValues.h"
#include "setup_netFrameRules.h"
#include "setup_validColour.h"

namespace gw {

namespace {

// Callers create the field without a parent; it is reparented to the new row here, so Qt deletes
// it together with the row.
QWidget* Row(QWidget* parent, const char* name, const char* caption, QWidget* field) {
  auto* p = new QWidget(parent);
  p->setObjectName(name);
  auto* h = new QHBoxLayout(p);
  h->setContentsMargins(0, 0, 0, 0);
  auto* l = new QLabel(caption, p);
  l->setMinimumWidth(125);
  h->addWidget(l);
  field->setParent(p);
  h->addWidget(field, 1);
  return p;
}

TUpDownEdit* StpNumber(const char* name) {
  auto* e = new TUpDownEdit;
  e->setObjectName(name);
  // Typed values are not limited; the arrows keep to 0..32767.
  e->setRange(-999999, 999999);
  e->SetArrowRange(0, 32767);
  return e;
}

// Typed text that is no number puts back the last accepted value. A value the kernel
// would refuse is marked; the model then keeps its own.
void Number(TUpDownEdit* e, std::int32_t& field, void (TLinuxConf_Network_ethBrXSTP::*check)(std::int32_t)) {
  std::int32_t v = 0;
  if (TryStrToInt(e->text().toStdString(), v)) field = v;
  // Text that gave no number differs from the stored value and is replaced: with 15 stored, typing
  // "abc" leaves the field at 15 and puts "15" back.
  if (e->text() != QString::number(field)) {
    // Without the blocker setValue would emit textChanged and call this function again from within
    // itself.
    const QSignalBlocker b(e);
    e->setValue(field);
  }
  // The setter is tried on a throwaway object, so its exception only decides the colour. The field
  // keeps the refused number, which is why Apply has to guard its own setter calls.
  TLinuxConf_Network_ethBrXSTP probe;
  bool ok = true;
  try {
    (probe.*check)(field);
  } catch (const ENetworkValueError&) {
    ok = false;
  }
  SetValidColour(e, ok);
}

}  // namespace

TFrame_STP::TFrame_STP(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_STP = new QGroupBox("Spanning Tree Protocol (STP)", this);
  GroupBox_STP->setObjectName("GroupBox_STP");
  outer->addWidget(GroupBox_STP);
  auto* v = new QVBoxLayout(GroupBox_STP);
  CheckBox_STP = new QCheckBox("Enable STP", GroupBox_STP);
  CheckBox_STP->setObjectName("CheckBox_STP");
  v->addWidget(CheckBox_STP);
  ComboBox_Priority = new QComboBox;
  ComboBox_Priority->setObjectName("ComboBox_Priority");
  Panel_Priority = Row(GroupBox_STP, "Panel_Priority", "Priority:", ComboBox_Priority);
  Edit_ForwardDelay = StpNumber("Edit_ForwardDelay");
  Panel_ForwardDelay = Row(GroupBox_STP, "Panel_ForwardDelay", "Forward delay:", Edit_ForwardDelay);
  Edit_HelloTime = StpNumber("Edit_HelloTime");
  Panel_HelloTime = Row(GroupBox_STP, "Panel_HelloTime", "Hello time:", Edit_HelloTime);
  Edit_MaxMessageAge = StpNumber("Edit_MaxMessageAge");
  Panel_MaxMessageAge = Row(GroupBox_STP, "Panel_MaxMessageAge", "Max message age:", Edit_MaxMessageAge);
  for (QWidget* p : {Panel_Priority, Panel_ForwardDelay, Panel_HelloTime, Panel_MaxMessageAge}) v->addWidget(p);
  Show();
  // Sixteen entries, 0 to 61440 in steps of 4096, each with its number as item data for findData
  // to match; 32768, for instance, sits at index 8.
  for (int p = 0; p <= 61440; p += 4096) ComboBox_Priority->addItem(QString::number(p), p);
  // Show ran above while the box was still empty and could select nothing, so the entry is chosen
  // again now that the items exist.
  ComboBox_Priority->setCurrentIndex(ComboBox_Priority->findData(Fstp.priority));
  // The clicked and activated signals come from user action only, so setting these widgets from
  // code in Show does not run the handlers.
  connect(CheckBox_STP, &QCheckBox::clicked, this, [this] { CheckBox_STPClick(); });
  connect(ComboBox_Priority, &QComboBox::activated, this, [this] {
    if (ComboBox_Priority->currentIndex() >= 0) Fstp.priority = ComboBox_Priority->currentData().toInt();
  });
  connect(Edit_ForwardDelay, &QSpinBox::textChanged, this,
          [this] { Number(Edit_ForwardDelay, Fstp.fd, &TLinuxConf_Network_ethBrXSTP::Setfd); });
  connect(Edit_HelloTime, &QSpinBox::textChanged, this,
          [this] { Number(Edit_HelloTime, Fstp.hello, &TLinuxConf_Network_ethBrXSTP::Sethello); });
  connect(Edit_MaxMessageAge, &QSpinBox::textChanged, this,
          [this] { Number(Edit_MaxMessageAge, Fstp.maxage, &TLinuxConf_Network_ethBrXSTP::Setmaxage); });
  UpdateVisual();
}

void TFrame_STP::Show() {
  CheckBox_STP->setChecked(Fstp.enabled);
  // findData needs an exact match, so the priority is rounded before the lookup. The rounded
  // number stays in the copy even if the user never touches the box.
  Fstp.priority = RoundStpPriority(Fstp.priority);
  ComboBox_Priority->setCurrentIndex(ComboBox_Priority->findData(Fstp.priority));
  {
    const QSignalBlocker b1(Edit_ForwardDelay), b2(Edit_HelloTime), b3(Edit_MaxMessageAge);
    Edit_ForwardDelay->setValue(Fstp.fd);
    Edit_HelloTime->setValue(Fstp.hello);
    Edit_MaxMessageAge->setValue(Fstp.maxage);
  }
  // The signals were blocked above, so the colours are refreshed by direct calls; this also covers
  // values that did not change.
  Number(Edit_ForwardDelay, Fstp.fd, &TLinuxConf_Network_ethBrXSTP::Setfd);
  Number(Edit_HelloTime, Fstp.hello, &TLinuxConf_Network_ethBrXSTP::Sethello);
  Number(Edit_MaxMessageAge, Fstp.maxage, &TLinuxConf_Network_ethBrXSTP::Setmaxage);
}

void TFrame_STP::Setstp(const TLinuxConf_Network_ethBrXSTP& s) {
  Fstp = s;
  Show();
  UpdateVisual();
}

void TFrame_STP::CheckBox_STPClick() {
  Fstp.enabled = CheckBox_STP->isChecked();
  UpdateVisual();
}

// Hiding the rows leaves their values alone, so they return unchanged when the box is ticked
// again.
void TFrame_STP::UpdateVisual() {
  const bool on = CheckBox_STP->isChecked();
  for (QWidget* p : {Panel_Priority, Panel_ForwardDelay, Panel_HelloTime, Panel_MaxMessageAge}) p->setVisible(on);
}

TFrame_Bridge::TFrame_Bridge(QWidget* parent) : QWidget(parent), Fdata(std::make_unique<TLinuxConf_Network_ethBrX>()) {
  // The scratch bridge stays enabled throughout; isValidData tests the check box separately.
  Fdata->enabled = true;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  GroupBox_Bridge = new QGroupBox("Bridge", this);
  GroupBox_Bridge->setObjectName("GroupBox_Bridge");
  outer->addWidget(GroupBox_Bridge);
  auto* v = new QVBoxLayout(GroupBox_Bridge);
  CheckBox_EnableBridge = new QCheckBox("Enable bridge", GroupBox_Bridge);
  CheckBox_EnableBridge->setObjectName("CheckBox_EnableBridge");
  v->addWidget(CheckBox_EnableBridge);
  Edit_BridgeInterfaces = new QLineEdit;
  Edit_BridgeInterfaces->setObjectName("Edit_BridgeInterfaces");
  Panel_Interfaces = Row(GroupBox_Bridge, "Panel_Interfaces", "Interfaces:", Edit_BridgeInterfaces);
  v->addWidget(Panel_Interfaces);
  Frame_STP1 = new TFrame_STP(GroupBox_Bridge);
  Frame_STP1->setObjectName("Frame_STP1");
  v->addWidget(Frame_STP1);
  connect(Edit_BridgeInterfaces, &QLineEdit::textChanged, this,
          [this] { SetValidColour(Edit_BridgeInterfaces, validateIfList(Edit_BridgeInterfaces->text().toStdString())); });
  connect(Frame_STP1->CheckBox_STP, &QCheckBox::clicked, this, [this] { updateVisual(); });
  // No textChanged has been emitted yet, so the colour of the untouched edit is set by hand.
  SetValidColour(Edit_BridgeInterfaces, validateIfList({}));
  updateVisual();
}

TFrame_Bridge::~TFrame_Bridge() = default;

bool TFrame_Bridge::validateIfList(const std::string& text) { return ValidateBridgeIfList(text); }

// The pointer is kept, not a copy, so the object must live until the last Apply. Null detaches the
// frame: the widgets keep their contents and Apply does nothing.
void TFrame_Bridge::SetbrX(TLinuxConf_Network_ethBrX* br) {
  FbrX = br;
  if (!br) return;
  FmodelEnabled = br->enabled;
  // The box shows bridgeOK, which can differ from the enabled flag; both are remembered so that
  // Apply can tell a user's change from that difference.
  FshownChecked = br->bridgeOK();
  CheckBox_EnableBridge->setChecked(FshownChecked);
  Edit_BridgeInterfaces->setText(QString::fromStdString(JoinCommaList(br->interfaces())));
  Frame_STP1->Setstp(br->stp);
  updateVisual();
}

// Each call empties and refills the same object, so a reference from an earlier call shows the
// newer contents. Names that fail IsValidIfName are left out.
const TLinuxConf_Network_ethBrX& TFrame_Bridge::tmpData() {
  Fdata->ClearInterfaces();
  // Names compare without the blanks typed around them.
  for (const std::string& m : BridgeMembers(Edit_BridgeInterfaces->text().toStdString()))
    if (IsValidIfName(m)) Fdata->AddInterface(m);
  return *Fdata;
}

bool TFrame_Bridge::isValidData() {
  // tmpData runs only when the box is ticked. TagValid is asked as well because tmpData silently
  // drops bad names, so the rest of a faulty list could still pass.
  return CheckBox_EnableBridge->isChecked() && tmpData().bridgeOK() && TagValid(Edit_BridgeInterfaces);
}

// The order matters: isValidData refills the scratch bridge before HasInterface looks into it, and
// when it gives false the stale contents are not consulted.
bool TFrame_Bridge::isInBridge(const std::string& ifname) { return isValidData() && Fdata->HasInterface(ifname); }

void TFrame_Bridge::CheckBox_EnableBridgeClick() { updateVisual(); }

void TFrame_Bridge::updateVisual() {
  const bool on = CheckBox_EnableBridge->isChecked();
  Panel_Interfaces->setVisible(on);
  Frame_STP1->setVisible(on);
  Frame_STP1->UpdateVisual();
}

void TFrame_Bridge::Apply() {
  if (!FbrX) return;
  const bool checked = CheckBox_EnableBridge->isChecked();
  // An untouched box writes the model's own flag back: with enabled true but bridgeOK false it was
  // shown unticked, and leaving it so keeps enabled true. Only a changed box writes its own state.
  FbrX->enabled = checked == FshownChecked ? FmodelEnabled : checked;
  // A list the model would refuse keeps the one it has (the edit shows it as invalid).
  if (validateIfList(Edit_BridgeInterfaces->text().toStdString())) {
    TStrings members = BridgeMembers(Edit_BridgeInterfaces->text().toStdString());
    try {
      FbrX->Setinterfaces(members);
    } catch (const ENetworkValueError&) {
      // Apply runs from OK: a list the model still refuses keeps the one it has.
    }
  }
  // Each spanning-tree value the kernel would refuse keeps the model's.
  const TLinuxConf_Network_ethBrXSTP& s = Frame_STP1->stp();
  FbrX->stp.enabled = s.enabled;
  // Each setter gets its own try block, so a refused forward delay does not stop the hello time or
  // maximum age from being stored.
  auto set = [](auto&& setter, std::int32_t v) {
    try {
      setter(v);
    } catch (const ENetworkValueError&) {
    }
  };
  set([&](std::int32_t v) { FbrX->stp.Setpriority(v); }, s.priority);
  set([&](std::int32_t v) { FbrX->stp.Setfd(v); }, s.fd);
  set([&](std::int32_t v) { FbrX->stp.Sethello(v); }, s.hello);
  set([&](std::int32_t v) { FbrX->stp.Setmaxage(v); }, s.maxage);
}

}  // namespace gw
