/*
 * Lets the user choose the forbidden ports of one object, or change a port list in the objects of
 * one or several devices. The Edit functions load a range into a shared window that is kept
 * between uses, run it modally and write the range back only after OK, so Cancel leaves it as it
 * was. In that window a ticked box and a typed list both end up in the range of Frame_prtGroup1,
 * and a click carries the port's whole redundancy group along. The add/remove window instead
 * checks its port and device texts first and then passes the normalised lists to one device or to
 * the configuration.
 */
#include "setup_forbPorts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cctype>
#include <string>

#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_messages.h"
#include "setup_productConfSettings.h"
#include "setup_prtGrouping.h"

namespace gw {

namespace {
// The ports an object's forbidden set runs over: 1..256.
constexpr std::int32_t kObjectPortsLast = 256;

// "all" or numbers of devices of the configuration; a list naming none is refused.
bool CheckDeviceList(const std::string& text, std::string& normal, std::string& reason) {
  // The upper limit is read at each check, so it follows the devices the configuration has now.
  const std::int32_t count = MainConfigData()->DeviceCount();
  if (!CheckRangeText(text, 1, count, "device", normal, reason)) return false;
  // CheckRangeText can accept a text that names nothing and then leaves normal empty. A device
  // list like that would give OK no target, so it is refused here with a reason of its own.
  if (normal.empty()) {
    reason = "The device list names no device (devices 1.." + std::to_string(count) + " or \"All\").";
    return false;
  }
  return true;
}

// Both variants are the same class. They differ in the limits of the range, in the ports listed as
// boxes and in whether ports can be typed.
TForm_ForbPorts* MakeForbPorts(bool qb5) {
  auto* f = new TForm_ForbPorts();
  TFrame_prtGroup* g = f->Frame_prtGroup1;
  if (qb5) {
    f->setObjectName("Form_ForbPortsQB5");
    g->Setcolumns(1);
    g->range().MinMaxAddVal(1, 10);
    g->initPorts(1, 10);
    g->Panel_Edit->hide();
    // The constructor sets a minimum height of 365, which would hold back the resize to 250 below;
    // the minimum has to be lowered first.
    f->setMinimumHeight(200);
    f->resize(f->width(), 250);
  } else {
    g->Setcolumns(2);
    // The range takes 1..256 while only 32 ports are listed at a time, so the limits and the
    // listed ports are set separately.
    g->range().MinMaxAddVal(1, 256);
    g->initPorts(1, 32);
  }
  return f;
}

// The template argument gives each variant a static pointer of its own, so the two windows never
// share a range or a size.
template <bool QB5>
TForm_ForbPorts* ForbPortsInstance() {
  static TForm_ForbPorts* form = nullptr;
  if (!form) {
    form = MakeForbPorts(QB5);
    // The callback also nulls the pointer, so that a call after the deletion builds a new window
    // instead of returning a dangling one.
    RegisterForm([] {
      delete form;
      form = nullptr;
    });
  }
  return form;
}

// Takes a zero-based index. PortOutOfRange() stands in where FindPrt finds nothing, so that
// FormShow can read the protocol of each listed port without a null check.
Port* PortAt(TGWSetupData& d, std::int32_t i) {
  Port* p = d.FindPrt(i);
  return p ? p : d.PortOutOfRange();
}

}  // namespace

TForm_ForbPorts::TForm_ForbPorts(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_ForbPorts");
  setWindowTitle("Forb.ports");
  setMinimumSize(160, 365);
  setMaximumSize(210, 410);
  resize(180, 380);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  Frame_prtGroup1 = new TFrame_prtGroup(this);
  Frame_prtGroup1->setObjectName("Frame_prtGroup1");
  Frame_prtGroup1->SetCaption("Select Forbidden Ports");
  Frame_prtGroup1->Button_Delete->hide();
  Frame_prtGroup1->CheckListBox_NoneAll->show();
  v->addWidget(Frame_prtGroup1, 1);
  auto* panel = new QHBoxLayout();
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  // In a QDialog an auto-default button is pressed by Enter. Here Enter in the text line only has
  // the text checked, so neither button may react to it.
  Button_OK->setAutoDefault(false);
  Button_Cancel->setAutoDefault(false);
  panel->addWidget(Button_OK);
  panel->addWidget(Button_Cancel);
  v->addLayout(panel);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Frame_prtGroup1, &TFrame_prtGroup::portToggled, this,
          GuardSlot([this](std::int32_t n, bool on) { PortClicked(n, on); }));
  // Enter in the text line is checked as OK checks it: a refused text stays for correction.
  Frame_prtGroup1->onCheckEditText = [this](std::string& text) { return CheckTypedPorts(text); };
  // The flag under UserRole + 1 is written by FormShow; an item without it counts as not greyed.
  Frame_prtGroup1->isGreyed = [this](std::int32_t i) {
    QListWidgetItem* it = Frame_prtGroup1->GCheckListBox1->item(i);
    return it && it->data(Qt::UserRole + 1).toBool();
  };
}

std::string TForm_ForbPorts::range() const {
  TIntegerRange& r = Frame_prtGroup1->range();
  return r.isMaxRange() ? "All" : r.rangeString();
}

void TForm_ForbPorts::Setrange(const std::string& v) {
  Frame_prtGroup1->range().SetrangeString(v);
  Frame_prtGroup1->updateAll();
}

// The window outlives a single use, so the port labels are rebuilt when it is shown, from the
// configuration as it is then.
void TForm_ForbPorts::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_ForbPorts::FormShow() {
  TGWSetupData& d = *MainConfigData();
  const bool r3 = d.product() && d.product()->bsetupGroup_Mirroring3();
  QListWidget* l = Frame_prtGroup1->GCheckListBox1;
  for (int i = 0; i < l->count(); ++i) {
    QListWidgetItem* it = l->item(i);
    const int n = it->data(Qt::UserRole).toInt();
    // An odd protocol number gives the port a "v" in its label and the flag that isGreyed reads.
    const bool down = PortAt(d, n - 1)->protocol() % 2 == 1;
    it->setData(Qt::UserRole + 1, down);
    // The group index is zero-based and negative for no group, so after adding one, 0 means none.
    // Port 5 with an odd protocol in group index 1 reads "Port 5v (2)", or "Port 5v (r2)" when the
    // product has Mirroring3.
    const std::int32_t g = d.isInRedundantPortGroup(n - 1) + 1;
    std::string t = "Port " + std::to_string(n) + (down ? "v" : "");
    if (g > 0) t += (r3 ? " (r" : " (") + std::to_string(g) + ")";
    it->setText(QString::fromStdString(t));
  }
  Frame_prtGroup1->updateAll();
}

void TForm_ForbPorts::PortClicked(std::int32_t portNr, bool checked) {
  // A port outside any group yields null, and its own box is then the whole change. Otherwise all
  // ports of the group are added or removed together, and updateAll shows the boxes that changed
  // along.
  TIntegerRange* g = MainConfigData()->isInRedundantPortGroupIR(portNr - 1);
  if (!g) return;
  if (checked)
    Frame_prtGroup1->range().Add(g);
  else
    Frame_prtGroup1->range().Remove(*g);
  Frame_prtGroup1->updateAll();
}

bool TForm_ForbPorts::CheckTypedPorts(std::string& text) {
  // The limits come from the window's own range, so the same check serves 1..256 and 1..10. The
  // text is replaced by its normalised form only when accepted.
  const TIntegerRange& r = Frame_prtGroup1->range();
  std::string normal, reason;
  if (!CheckRangeText(text, r.minAddVal(), r.maxAddVal(), "port", normal, reason)) {
    ShowMessage(reason, "Error", mtError);
    return false;
  }
  text = normal;
  return true;
}

void TForm_ForbPorts::Button_OKClick() {
  // Text typed without Enter counts (the QB5 window has no text line).
  if (Frame_prtGroup1->EditPending()) {
    std::string text = Frame_prtGroup1->GEdit1->text().toStdString();
    // Returning without accept() keeps the window open with the refused text still in the line.
    if (!CheckTypedPorts(text)) return;
    Frame_prtGroup1->range().SetrangeString(text);
  }
  accept();
}

TForm_ForbPorts* GetForm_ForbPorts() { return ForbPortsInstance<false>(); }
TForm_ForbPorts* GetForm_ForbPortsQB5() { return ForbPortsInstance<true>(); }

bool EditForbiddenPortRange(TIntegerRange& range) {
  TForm_ForbPorts* f = GetForm_ForbPorts();
  // The window is shared, so the range must be loaded before each showing; otherwise the selection
  // of the previous object would appear.
  f->Setrange(range.isMaxRange() ? "All" : range.rangeString());
  if (ShowModal(*f) != QDialog::Accepted) return false;
  range.SetrangeString(f->range());
  return true;
}

// The window lists ports 1..10 only: what it shows is what the set holds of them, and
// OK changes only those. An unchanged selection keeps the set as it was, so that a set
// reaching past port 10 is not turned into "all ports".
bool EditForbiddenPortRangeQB5(TIntegerRange& range) {
  TForm_ForbPorts* f = GetForm_ForbPortsQB5();
  // This copy is limited to 1..10 and serves twice: as the start selection and, after OK, as the
  // state to compare with.
  TIntegerRange shown;
  shown.MinMaxAddVal(1, 10);
  shown.SetrangeString(range.isMaxRange() ? "all" : range.rangeString());
  f->Setrange(range.isMaxRange() ? "All" : shown.rangeString());
  if (ShowModal(*f) != QDialog::Accepted) return false;
  TIntegerRange& chosen = f->Frame_prtGroup1->range();
  // With ports 1..10 and 15 in the set, all ten boxes start ticked. Left like that, the function
  // ends here and port 15 stays the only one past 10, instead of "All" being written below.
  if (chosen.rangeString() == shown.rangeString() && chosen.isMaxRange() == shown.isMaxRange()) return true;
  if (chosen.isMaxRange()) {
    range.SetrangeString("All");
    return true;
  }
  // Keeps the part of the set the window cannot show. From ports 3 and 12 with 3 and 5 chosen,
  // removing 1..10 leaves 12, and adding the choice gives 3, 5 and 12.
  TIntegerRange beyond;
  beyond.MinMaxAddVal(range.minAddVal(), range.maxAddVal());
  beyond.SetrangeString(range.rangeString());
  beyond.Remove("1..10");
  beyond.Add(&chosen);
  range.SetrangeString(beyond.rangeString());
  return true;
}

// The object's own set is handed over by reference, so an accepted window changes the object
// directly.
bool EditForbiddenPorts(Objekt& obj) { return EditForbiddenPortRange(obj.forbiddenPorts2()); }
bool EditForbiddenPortsQB5(Objekt& obj) { return EditForbiddenPortRangeQB5(obj.forbiddenPorts2()); }

// ---- add, remove or set in many objects ----

TForm_AddRemForbPorts::TForm_AddRemForbPorts(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_AddRemForbPorts");
  setWindowTitle("Add/Remove Ports");
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel("Ports:", this), 0, 0);
  Edit_PortList = new QLineEdit("None", this);
  Edit_PortList->setObjectName("Edit_PortList");
  g->addWidget(Edit_PortList, 0, 1);
  RadioButton1 = new QRadioButton("For device(s):", this);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton("For all devices", this);
  RadioButton2->setObjectName("RadioButton2");
  Edit_DeviceList = new QLineEdit(this);
  Edit_DeviceList->setObjectName("Edit_DeviceList");
  g->addWidget(RadioButton1, 1, 0);
  g->addWidget(Edit_DeviceList, 1, 1);
  g->addWidget(RadioButton2, 2, 0, 1, 2);
  LabelInfo = new QLabel(this);
  LabelInfo->setObjectName("LabelInfo");
  LabelInfo->setAlignment(Qt::AlignCenter);
  LabelInfo->hide();
  g->addWidget(LabelInfo, 3, 0, 1, 2);
  auto* panel = new QHBoxLayout();
  panel->addStretch(1);
  Button_OK = new QPushButton("OK", this);
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel", this);
  Button_Cancel->setObjectName("Button_Cancel");
  panel->addWidget(Button_OK);
  panel->addWidget(Button_Cancel);
  g->addLayout(panel, 4, 0, 1, 2);
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited fires for typing only, not for setText. FormShow and RadioButton2Click therefore
  // call Edit_DeviceListChange themselves after filling the line.
  connect(Edit_DeviceList, &QLineEdit::textEdited, this, GuardSlot([this] { Edit_DeviceListChange(); }));
  connect(RadioButton2, &QRadioButton::clicked, this, GuardSlot([this] { RadioButton2Click(); }));
}

// SetdevID and Setdev exclude each other: each resets what the other one set. A non-null FDev
// selects the single-device mode in FormShow and Button_OKClick.
void TForm_AddRemForbPorts::SetdevID(std::int32_t v) {
  FDev = nullptr;
  FDevID = v;
}

void TForm_AddRemForbPorts::Setdev(Device* v) {
  FDev = v;
  FDevID = -1;
}

void TForm_AddRemForbPorts::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TForm_AddRemForbPorts::FormShow() {
  static const char* const kCaption[] = {"Remove Forb.Ports", "Add Forb.Ports", "Set Forb.Ports"};
  static const char* const kButton[] = {"Remove", "Add", "Set"};
  // Maps typ 1..3 to index 0..2, so 3 gives "Set". Any other value gives "Add", which matches the
  // last branch in Button_OKClick; keep the two in step.
  const int t = typ >= 1 && typ <= 3 ? typ - 1 : 1;
  setWindowTitle(kCaption[t]);
  Button_OK->setText(kButton[t]);
  const bool single = FDev != nullptr;
  LabelInfo->setText(QString::fromStdString(FInfo));
  LabelInfo->setVisible(single);
  RadioButton1->setVisible(!single);
  RadioButton2->setVisible(!single);
  Edit_DeviceList->setVisible(!single);
  if (!single) {
    Edit_DeviceList->setText(QString::number(FDevID));
    Edit_DeviceListChange();
  }
}

// The buttons follow the text: "all" in any case and with blanks around it selects the second one,
// anything else the first.
void TForm_AddRemForbPorts::Edit_DeviceListChange() {
  const bool all = Edit_DeviceList->text().trimmed().compare("all", Qt::CaseInsensitive) == 0;
  RadioButton1->setChecked(!all);
  RadioButton2->setChecked(all);
}

// OK reads the device text and not the buttons, so the choice has to be put into the text.
void TForm_AddRemForbPorts::RadioButton2Click() {
  Edit_DeviceList->setText("All");
  Edit_DeviceListChange();
}

void TForm_AddRemForbPorts::Button_OKClick() {
  // Enter comes here too (OK is the default button): a text that is no port list is
  // refused with the reason and stays for correction, rather than applied in part. What
  // is applied is the checked list, as the check read it.
  std::string ports, reason;
  if (!CheckRangeText(Edit_PortList->text().toStdString(), 1, kObjectPortsLast, "port", ports, reason)) {
    ShowMessage(reason, "Error", mtError);
    Edit_PortList->setFocus();
    return;
  }
  std::string devs;
  // In the single-device mode the device line is hidden and not checked; devs then stays empty and
  // unused.
  if (!FDev && !CheckDeviceList(Edit_DeviceList->text().toStdString(), devs, reason)) {
    ShowMessage(reason, "Error", mtError);
    Edit_DeviceList->setFocus();
    return;
  }
  // Both texts have passed by now, so a refused device list cannot leave the ports half applied.
  if (FDev) {
    if (typ == 1)
      FDev->ForbPortsRemove(ports);
    else if (typ == 3)
      FDev->ForbPortsSet(ports);
    else
      FDev->ForbPortsAdd(ports);
  } else {
    TGWSetupData& d = *MainConfigData();
    if (typ == 1)
      d.ForbPortsRemove(ports, devs);
    else if (typ == 3)
      d.ForbPortsSet(ports, devs);
    else
      d.ForbPortsAdd(ports, devs);
  }
  accept();
}

TForm_AddRemForbPorts* GetForm_AddRemForbPorts() { return GetForm<TForm_AddRemForbPorts>(); }

}  // namespace gw
