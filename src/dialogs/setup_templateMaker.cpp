// The template maker's window.
#include "setup_templateMaker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "AppParamsConfig.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_deviceTemplate.h"
#include "setup_forms.h"
#include "setup_messages.h"

namespace gw {

namespace {

// Configuration strings are std::string in UTF-8; Qt widgets need QString, so text crosses over
// here.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Cutting through QString counts UTF-16 units instead of bytes, so a two-byte letter such as "é"
// counts once and is not split. A text shorter than n comes back whole.
std::string FirstChars(const std::string& s, int n) { return QString::fromStdString(s).left(n).toStdString(); }

// Set by the constructor and cleared by the destructor, so Form_TemplateMakerIfAny can find the
// window without creating it.
TForm_TemplateMaker* Instance = nullptr;

// Puts two widgets side by side in a new panel. The layout reparents both to that panel, which
// then owns them, so callers may create them without a parent. The stretch of 1 gives spare width
// to b while a keeps its own.
QWidget* Row(QWidget* parent, QWidget* a, QWidget* b) {
  auto* w = new QWidget(parent);
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(a);
  l->addWidget(b, 1);
  return w;
}

}  // namespace

// The number is passed in counting from 1. The quotes stay even around an empty comment: "Port", 2
// and "" give Port 2, "".
std::string TemplateSourceCaption(const std::string& kind, int number, const std::string& comment) {
  return kind + " " + std::to_string(number) + ", \"" + FirstChars(comment, 20) + "\"";
}

TForm_TemplateMaker::TForm_TemplateMaker(QWidget* parent) : QDialog(parent) {
  Instance = this;
  setObjectName("Form_TemplateMaker");
  setWindowTitle("Create Device Template");
  setMinimumWidth(180);
  auto* top = new QVBoxLayout(this);

  GroupBox_From = new QGroupBox("Template From", this);
  GroupBox_From->setObjectName("GroupBox_From");
  auto* from = new QVBoxLayout(GroupBox_From);
  RadioButton_DeviceTemplate = new QRadioButton("Device:");
  RadioButton_DeviceTemplate->setObjectName("RadioButton_DeviceTemplate");
  // The two source buttons sit in different panels, and Qt's automatic exclusion works only among
  // siblings. It is off for both, and RadioButton_DeviceTemplateClick keeps them exclusive
  // instead.
  RadioButton_DeviceTemplate->setAutoExclusive(false);
  RadioButton_DeviceTemplate->setChecked(true);
  ComboBox_Device = new QComboBox;
  ComboBox_Device->setObjectName("ComboBox_Device");
  Panel_Dev = Row(GroupBox_From, RadioButton_DeviceTemplate, ComboBox_Device);
  Panel_Dev->setObjectName("Panel_Dev");
  RadioButton_PortTemplate = new QRadioButton("Port:");
  RadioButton_PortTemplate->setObjectName("RadioButton_PortTemplate");
  RadioButton_PortTemplate->setAutoExclusive(false);
  ComboBox_Port = new QComboBox;
  ComboBox_Port->setObjectName("ComboBox_Port");
  Panel_Port = Row(GroupBox_From, RadioButton_PortTemplate, ComboBox_Port);
  Panel_Port->setObjectName("Panel_Port");
  // The two labels share one width so that the lists line up.
  const int w = std::max(RadioButton_DeviceTemplate->sizeHint().width(), RadioButton_PortTemplate->sizeHint().width());
  RadioButton_DeviceTemplate->setMinimumWidth(w);
  RadioButton_PortTemplate->setMinimumWidth(w);
  from->addWidget(Panel_Dev);
  from->addWidget(Panel_Port);
  top->addWidget(GroupBox_From);

  Edit_name = new QLineEdit("template");
  Edit_name->setObjectName("Edit_name");
  Panel_TemplateName = Row(this, new QLabel("Template Name:"), Edit_name);
  Panel_TemplateName->setObjectName("Panel_TemplateName");
  top->addWidget(Panel_TemplateName);

  GroupBox_PortType = new QGroupBox("Port Creation", this);
  GroupBox_PortType->setObjectName("GroupBox_PortType");
  auto* pt = new QVBoxLayout(GroupBox_PortType);
  // These three share one parent, so Qt's automatic exclusion keeps a single one checked and no
  // click handler is needed.
  RadioButton_NoPort = new QRadioButton("Do not create port");
  RadioButton_NoPort->setObjectName("RadioButton_NoPort");
  RadioButton_IfPort = new QRadioButton("Create port if no suitable port available");
  RadioButton_IfPort->setObjectName("RadioButton_IfPort");
  RadioButton_IfPort->setChecked(true);
  RadioButton_Port = new QRadioButton("Create port");
  RadioButton_Port->setObjectName("RadioButton_Port");
  pt->addWidget(RadioButton_NoPort);
  pt->addWidget(RadioButton_IfPort);
  pt->addWidget(RadioButton_Port);
  top->addWidget(GroupBox_PortType);

  GroupBox_ObjUpAddr = new QGroupBox("Object Up.addr.", this);
  GroupBox_ObjUpAddr->setObjectName("GroupBox_ObjUpAddr");
  auto* ua = new QVBoxLayout(GroupBox_ObjUpAddr);
  CheckBox_Increment = new QCheckBox("Copy down.Addr and Increment by:");
  CheckBox_Increment->setObjectName("CheckBox_Increment");
  Edit_Increment = new QLineEdit("10000");
  Edit_Increment->setObjectName("Edit_Increment");
  ua->addWidget(Row(GroupBox_ObjUpAddr, CheckBox_Increment, Edit_Increment));
  Edit_prefix = new QLineEdit;
  Edit_prefix->setObjectName("Edit_prefix");
  Panel_prefix = Row(GroupBox_ObjUpAddr, new QLabel("Comment prefix:"), Edit_prefix);
  Panel_prefix->setObjectName("Panel_prefix");
  ua->addWidget(Panel_prefix);
  top->addWidget(GroupBox_ObjUpAddr);

  GroupBox_Other = new QGroupBox("Other", this);
  GroupBox_Other->setObjectName("GroupBox_Other");
  auto* ot = new QVBoxLayout(GroupBox_Other);
  CheckBox_AddFormulas = new QCheckBox("Add Formulas (copy all formulas)");
  CheckBox_AddFormulas->setObjectName("CheckBox_AddFormulas");
  ot->addWidget(CheckBox_AddFormulas);
  top->addWidget(GroupBox_Other);

  Panel_Buttons = new QWidget(this);
  Panel_Buttons->setObjectName("Panel_Buttons");
  auto* bl = new QHBoxLayout(Panel_Buttons);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->addStretch(1);
  Button_OK = new QPushButton("Create");
  Button_OK->setObjectName("Button_OK");
  Button_OK->setDefault(true);
  Button_Cancel = new QPushButton("Cancel");
  Button_Cancel->setObjectName("Button_Cancel");
  bl->addWidget(Button_OK);
  bl->addWidget(Button_Cancel);
  top->addWidget(Panel_Buttons);
  // Ties the window to its layout's size hint: it shrinks or grows when UpdateLayout hides or
  // shows a group, and the user can't resize it.
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, GuardSlot([this] { Button_CancelClick(); }));
  connect(RadioButton_DeviceTemplate, &QRadioButton::clicked, this,
          GuardSlot([this] { RadioButton_DeviceTemplateClick(RadioButton_DeviceTemplate); }));
  connect(RadioButton_PortTemplate, &QRadioButton::clicked, this,
          GuardSlot([this] { RadioButton_DeviceTemplateClick(RadioButton_PortTemplate); }));
  // activated fires only on a choice by the user, so clearing and refilling the lists in
  // FillSources doesn't run these handlers.
  connect(ComboBox_Device, &QComboBox::activated, this, GuardSlot([this](int) { ComboBox_DeviceChange(); }));
  connect(ComboBox_Port, &QComboBox::activated, this, GuardSlot([this](int) { ComboBox_PortChange(); }));
  connect(CheckBox_Increment, &QCheckBox::clicked, this, GuardSlot([this] { CheckBox_IncrementClick(); }));
  connect(Edit_Increment, &QLineEdit::textEdited, this, GuardSlot([this] { Edit_IncrementChange(); }));
}

TForm_TemplateMaker::~TForm_TemplateMaker() {
  if (Instance == this) Instance = nullptr;
}

// Presets the device for the next showing. The pointer is not owned. FDevSet makes FormShow check
// the device button, so call this before the window is shown; a null v leaves the choice of button
// to FormShow's defaults.
void TForm_TemplateMaker::Setdev(Device* v) {
  FDev = v;
  FDevSet = v != nullptr;
}

void TForm_TemplateMaker::Setprt(Port* v) {
  FPrt = v;
  FPrtSet = v != nullptr;
}

void TForm_TemplateMaker::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

// Rebuilds both lists from the current configuration, then restores the earlier choices. Each item
// carries the raw object pointer as its data, so the lists must be refilled or cleared when the
// configuration changes.
void TForm_TemplateMaker::FillSources() {
  TGWSetupData* d = MainConfigData();
  ComboBox_Device->clear();
  ComboBox_Port->clear();
  if (d) {
    for (int i = 0; i < d->DeviceCount(); ++i) {
      Device* dev = d->GetDevF(i);
      ComboBox_Device->addItem(Q(TemplateSourceCaption("Device", i + 1, dev->Comment())),
                               QVariant::fromValue(static_cast<void*>(dev)));
    }
    for (int i = 0; i < d->PortCount(); ++i) {
      Port* p = d->GetPrt(i);
      // Only ports of protocol 0 are listed, but the caption keeps the position among all ports:
      // if the first port is skipped, the second still reads "Port 2".
      if (p->protocol() != 0) continue;
      ComboBox_Port->addItem(Q(TemplateSourceCaption("Port", i + 1, p->Comment())),
                             QVariant::fromValue(static_cast<void*>(p)));
    }
  }
  // Finds the earlier choice by comparing pointers, without dereferencing it, so it may point to
  // an object already removed. If it isn't listed, the first entry is taken; an empty list gives
  // index -1 and a null choice.
  const auto select = [](QComboBox* box, auto*& chosen) {
    int at = chosen ? box->findData(QVariant::fromValue(static_cast<void*>(chosen))) : -1;
    if (at < 0 && box->count() > 0) at = 0;
    box->setCurrentIndex(at);
    // chosen is a reference to a pointer, so the reference is stripped to get a type that void*
    // can be cast to.
    chosen = at < 0 ? nullptr : static_cast<std::remove_reference_t<decltype(chosen)>>(box->itemData(at).value<void*>());
  };
  select(ComboBox_Device, FDev);
  select(ComboBox_Port, FPrt);
}

// Fills the lists, then picks the source button: a preset from Setdev or Setprt decides, otherwise
// whichever list has entries. With both lists empty and no preset the buttons stay as they were.
void TForm_TemplateMaker::FormShow() {
  FillSources();
  UpdateLayout();
  if (FDevSet || FPrtSet) {
    RadioButton_DeviceTemplate->setChecked(FDevSet);
    RadioButton_PortTemplate->setChecked(FPrtSet);
  } else if (ComboBox_Device->count() > 0 || ComboBox_Port->count() > 0) {
    // Devices win when both exist.
    RadioButton_PortTemplate->setChecked(ComboBox_Port->count() > 0);
    RadioButton_DeviceTemplate->setChecked(ComboBox_Device->count() > 0);
    if (RadioButton_DeviceTemplate->isChecked()) RadioButton_PortTemplate->setChecked(false);
  }
  // Runs again because the visible groups depend on the buttons just set.
  UpdateLayout();
  // A preset counts for one showing only; the next one falls back to the defaults unless it is set
  // again.
  FDevSet = false;
  FPrtSet = false;
}

void TForm_TemplateMaker::SourcesChanged() {
  FillSources();
  UpdateLayout();
}

// Clearing the lists before UpdateLayout matters: with index -1, ChosenDevice returns before it
// looks into the configuration's device list.
void TForm_TemplateMaker::ForgetSources() {
  FDev = nullptr;
  FPrt = nullptr;
  FDevSet = FPrtSet = false;
  ComboBox_Device->clear();
  ComboBox_Port->clear();
  UpdateLayout();
}

// The lists are filled when shown; the main window may have removed an entry since.
Device* TForm_TemplateMaker::ChosenDevice() const {
  // FDev is looked up in the live list before it is handed out, so callers don't dereference a
  // removed device. No selection, no configuration or a missing entry gives null.
  const TGWSetupData* d = MainConfigData();
  return ComboBox_Device->currentIndex() >= 0 && d && d->DeviceList->IndexOf(FDev) >= 0 ? FDev : nullptr;
}

Port* TForm_TemplateMaker::ChosenPort() const {
  const TGWSetupData* d = MainConfigData();
  return ComboBox_Port->currentIndex() >= 0 && d && d->PortList->IndexOf(FPrt) >= 0 ? FPrt : nullptr;
}

// Derives every enabled and visible state from the lists, buttons and check box. Run it after
// changing any of these.
void TForm_TemplateMaker::UpdateLayout() {
  const bool devs = ComboBox_Device->count() > 0, ports = ComboBox_Port->count() > 0;
  Panel_Dev->setEnabled(devs);
  Panel_Port->setEnabled(ports);
  Device* dev = ChosenDevice();
  // Port creation applies to a port source, or to a device whose PortNr() is not 102. With the
  // device button checked but no device available, the group is hidden.
  GroupBox_PortType->setVisible(RadioButton_PortTemplate->isChecked() ||
                                (RadioButton_DeviceTemplate->isChecked() && dev && dev->PortNr() != 102));
  GroupBox_ObjUpAddr->setVisible(RadioButton_PortTemplate->isChecked());
  Edit_Increment->setEnabled(CheckBox_Increment->isChecked());
  Button_OK->setEnabled(devs || ports);
  adjustSize();
}

void TForm_TemplateMaker::RadioButton_DeviceTemplateClick(QRadioButton* sender) {
  if (sender == RadioButton_DeviceTemplate) RadioButton_PortTemplate->setChecked(false);
  else RadioButton_DeviceTemplate->setChecked(false);
  // Without automatic exclusion a click on the checked button unchecks it, so it is checked again
  // here.
  sender->setChecked(true);
  UpdateLayout();
}

void TForm_TemplateMaker::ComboBox_DeviceChange() {
  const int i = ComboBox_Device->currentIndex();
  FDev = i < 0 ? nullptr : static_cast<Device*>(ComboBox_Device->itemData(i).value<void*>());
  UpdateLayout();
}

// No UpdateLayout here: the layout depends on whether ports exist, not on which one is chosen.
void TForm_TemplateMaker::ComboBox_PortChange() {
  const int i = ComboBox_Port->currentIndex();
  FPrt = i < 0 ? nullptr : static_cast<Port*>(ComboBox_Port->itemData(i).value<void*>());
}

// Normalizes the text on each edit: "007" becomes "7", while "12x" or a number beyond int becomes
// "0". setText doesn't emit textEdited, so this doesn't call itself.
void TForm_TemplateMaker::Edit_IncrementChange() {
  bool ok = false;
  const int v = Edit_Increment->text().toInt(&ok);
  const QString t = QString::number(ok ? v : 0);
  if (t != Edit_Increment->text()) Edit_Increment->setText(t);
}

std::string TForm_TemplateMaker::Mark() const {
  if (RadioButton_NoPort->isChecked()) return "Temp";
  if (RadioButton_IfPort->isChecked()) return "Req";
  return {};
}

// Checks folder, source, name and overwriting in that order before writing, and returns at the
// first failure. The window stays open afterwards, so another template can be made.
void TForm_TemplateMaker::Button_OKClick() {
  const std::string folder = TSettings::Instance().TemplateDir();
  std::error_code ec;
  // The error_code overload doesn't throw on a file system error; the directory test below decides
  // whether the folder is usable.
  std::filesystem::create_directories(folder, ec);
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    ShowMessage("Template creation failed (1)", "Failed", mtError);
    return;
  }
  TTemplateSource source;
  // At most one of the two pointers gets set; the device button is asked first.
  if (RadioButton_DeviceTemplate->isChecked()) source.dev = ChosenDevice();
  else if (RadioButton_PortTemplate->isChecked()) source.prt = ChosenPort();
  if (!source.dev && !source.prt) {
    const bool device = RadioButton_DeviceTemplate->isChecked();
    // A message appears only when something had been chosen and has since left the configuration.
    // With nothing chosen the click ends silently.
    if (device ? FDev != nullptr : RadioButton_PortTemplate->isChecked() && FPrt) {
      ShowMessage(std::string("The chosen ") + (device ? "device" : "port") +
                      " is no longer in the configuration: choose again.",
                  "Failed", mtError);
      SourcesChanged();
    }
    return;
  }
  // The name must name a file in the template folder, nowhere else.
  const std::string name = Edit_name->text().toStdString();
  std::string reason;
  if (!CheckTemplateName(name, reason)) {
    ShowMessage(reason, "Error", mtError);
    return;
  }
  const std::string file = TemplateFileName(folder, name);
  if (std::filesystem::exists(file, ec) &&
      Confirm("Template already exists. Overwrite template?", "Overwrite", mtConfirmation, mbYesNo, mbNo) != mbYes)
    return;
  bool ok = false;
  // -1 tells the writer that the box is unchecked. When checked, "10000" passes 10000, and text
  // that isn't a number passes 0, which is what toInt returns on failure.
  const std::int32_t increment = CheckBox_Increment->isChecked() ? Edit_Increment->text().toInt(&ok) : -1;
  TGWSetupData* d = MainConfigData();
  if (!d) return;
  WriteDeviceTemplate(*d, source, CheckBox_AddFormulas->isChecked(), Mark(), file, increment,
                      Edit_prefix->text().toStdString(), TEncoding::ANSI());
  if (std::filesystem::exists(file, ec)) ShowMessage("Template created", "Success", mtInformation);
  else ShowMessage("Template creation failed (2)", "Failed", mtError);
}

TForm_TemplateMaker* GetForm_TemplateMaker() { return GetForm<TForm_TemplateMaker>(); }

TForm_TemplateMaker* Form_TemplateMakerIfAny() { return Instance; }

}  // namespace gw
