/*
 * Builds and runs five modal dialogs that edit the setup document: send reset, TCP/IP, time, modem
 * and interval groups. The four settings dialogs copy document values into their controls when
 * opened, let change handlers hold typed text to its range, and write back in their OK handler.
 * Each of those handlers notes or compares the old values, so confChange is called on a real
 * difference and not on a plain OK. The reset dialog stores nothing and hands its choice to the
 * caller. Small free functions hold the parsing and range rules, and the handlers share them.
 */
#include "setup_olderSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <charconv>
#include <optional>

#include "IPTypes.h"
#include "gw_error.h"
#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_generalConf.h"
#include "setup_messages.h"
#include "setup_modemSetup.h"
#include "setup_productConfSettings.h"
#include "setup_upDown.h"
#include "setup_validColour.h"

namespace gw {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }

// A whole decimal number (sign allowed); none for anything else.
std::optional<long long> IntOf(std::string_view s) {
  // std::from_chars takes a leading minus but not a plus, so the plus is cut off first. A lone "+"
  // is then empty and gives none.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Both tests are needed: the error code catches text without digits and values too big for long
  // long, and the end pointer catches trailing characters, so "12a" gives none and not 12.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string NoSpaces(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

// The pattern also matches empty text, so a field can be cleared while typing. A validator filters
// what the user types but not setText, and with plus set it lets "+" stand anywhere;
// PhoneNumberText later accepts it in first place only. The parent owns the validator.
QValidator* DigitsOnly(QObject* parent, bool plus = false) {
  return new QRegularExpressionValidator(QRegularExpression(plus ? "[0-9+]*" : "[0-9]*"), parent);
}

// Makes the two buttons as children of the dialog and hands them back through ok and cancel, still
// unconnected: the caller must connect both. The returned layout has no parent until the caller
// puts it into a layout or widget. OK is the default button, so Enter triggers it.
QHBoxLayout* ButtonRow(QDialog* d, const char* okName, const char* okText, const char* cancelName,
                       QPushButton** ok, QPushButton** cancel) {
  auto* row = new QHBoxLayout;
  *ok = new QPushButton(okText, d);
  (*ok)->setObjectName(okName);
  (*ok)->setDefault(true);
  *cancel = new QPushButton("Cancel", d);
  (*cancel)->setObjectName(cancelName);
  row->addStretch();
  row->addWidget(*ok);
  row->addWidget(*cancel);
  return row;
}

}  // namespace

// ---- Send reset ----

std::string ControllerText(const std::string& text) {
  // Holds the number to one byte: "256" becomes "255", while "255" comes back as it is. Empty text
  // stays empty, so the field can be cleared during typing.
  const auto v = IntOf(text);
  return v && *v >= 256 ? "255" : text;
}

TresetForm::TresetForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TresetForm");
  setWindowTitle("Send Reset");
  auto* top = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox("Reset Controller Number and Code", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* form = new QFormLayout(GroupBox1);
  ComboBoxCode = new QComboBox(GroupBox1);
  ComboBoxCode->setObjectName("ComboBoxCode");
  ComboBoxCode->addItems({"1 - Reset", "2 - Reset + Clear Buffers", "3 - Reset + Clear Setup"});
  form->addRow("Code:", ComboBoxCode);
  MaskEdit1 = new QLineEdit("1", GroupBox1);
  MaskEdit1->setObjectName("MaskEdit1");
  MaskEdit1->setValidator(DigitsOnly(MaskEdit1));
  Label2 = new QLabel("Controller:", GroupBox1);
  Label2->setObjectName("Label2");
  form->addRow(Label2, MaskEdit1);
  top->addWidget(GroupBox1);
  QPushButton *ok, *cancel;
  top->addLayout(ButtonRow(this, "btnOK", "OK", "btnCancel", &ok, &cancel));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // MaskEdit1Change may call setText, which emits this signal again. The second pass ends it,
  // since "255" maps to itself.
  connect(MaskEdit1, &QLineEdit::textChanged, this, GuardSlot([this](const QString&) { MaskEdit1Change(); }));
  // The controller stays the first one: the field is kept for a device that needs it.
  MaskEdit1->hide();
  Label2->hide();
  GroupBox1->setTitle("Reset Code and meaning");
}

void TresetForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// Each show starts again at the first code, whatever was chosen before. The controller text is not
// touched here.
void TresetForm::FormShow() { ComboBoxCode->setCurrentIndex(0); }

void TresetForm::MaskEdit1Change() {
  const std::string t = ControllerText(S(MaskEdit1));
  if (t != S(MaskEdit1)) MaskEdit1->setText(Q(t));
}

// The code is the item's place plus one, so the order of the items added in the constructor is
// part of the result: index 1, "2 - Reset + Clear Buffers", gives 2.
int TresetForm::ResetCode() const { return ComboBoxCode->currentIndex() + 1; }

// An empty field has no number and counts as controller 1, the same value the field starts with.
int TresetForm::ControllerNumber() const {
  const auto v = IntOf(S(MaskEdit1));
  return v ? static_cast<int>(*v) : 1;
}

// Fills choice only after OK; on Cancel it returns false and the caller's values stay as they
// were. The controls are read after the dialog has closed, so they still hold what the user chose.
bool AskReset(TResetChoice& choice) {
  TresetForm* f = GetResetForm();
  if (ShowModal(*f) != QDialog::Accepted) return false;
  choice.controller = f->ControllerNumber();
  choice.code = f->ResetCode();
  return true;
}

// ---- Older TCP/IP settings ----

bool IPTextWellFormed(const std::string& text) {
  // Only the dots are counted here, after spaces are dropped; the four parts are left to
  // IPv4TextToAddr. That keeps the test cheap enough to run on every keystroke for the field's
  // colour.
  const std::string t = NoSpaces(text);
  return std::count(t.begin(), t.end(), '.') == 3;
}

// Returns the address rewritten from its parsed value, or an empty string when the text does not
// have exactly three dots.
std::string isValidIP(const std::string& text) {
  if (!IPTextWellFormed(text)) return {};
  return AddrToIPv4Text(IPv4TextToAddr(NoSpaces(text)));
}

// Two fallbacks apply: text that is no number gives 0, while a number outside 0..32 gives 24. So
// "" gives 0, "33" and "-1" give 24, and " 16 " gives 16.
int NetMaskPosition(const std::string& text) {
  const auto v = IntOf(Trim(text));
  if (!v) return 0;
  return *v < 0 || *v > 32 ? 24 : static_cast<int>(*v);
}

std::string DottedNetMask(int bits) {
  // For 20 bits the shift is 12: 1 << 12 is 4096, less one is 0xFFF, and the complement is
  // 0xFFFFF000, which prints as 255.255.240.0. Zero bits must be handled apart, because shifting a
  // 32-bit value by 32 is undefined in C++.
  const std::uint32_t m = bits <= 0 ? 0 : bits >= 32 ? 0xFFFFFFFFU : ~((std::uint32_t{1} << (32 - bits)) - 1);
  return std::to_string(m >> 24) + "." + std::to_string((m >> 16) & 0xFF) + "." + std::to_string((m >> 8) & 0xFF) +
         "." + std::to_string(m & 0xFF);
}

// Maps text to a port in 1..65534: "" and "0" give "1", "70000" gives "65534". Text already in
// range comes back unchanged, with any spaces around it, so callers trim before they parse the
// result.
std::string PortText(const std::string& text) {
  const auto v = IntOf(Trim(text));
  if (!v || *v < 1) return "1";
  if (*v > 65534) return "65534";
  return text;
}

// The order matters: the widgets come first, then the FConfiguredParts list, then the signals, and
// the fill from the document last. The fill relies on connected handlers to mend the port, update
// the dotted mask and colour the addresses.
TtcpIpForm::TtcpIpForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TtcpIpForm");
  setWindowTitle("Tcp/Ip Settings");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* top = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox("IEC 104 Ethernet IP Address Configuration", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* g = new QVBoxLayout(GroupBox1);
  // Every row is a widget of its own with a horizontal layout, so FormShow can hide the port or
  // gateway row as a whole. The other code here relies on that layout being a QHBoxLayout.
  auto panel = [&](const char* name) {
    auto* w = new QWidget(GroupBox1);
    w->setObjectName(name);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    g->addWidget(w);
    return w;
  };
  auto label = [](QWidget* p, const char* text, const char* name) {
    auto* l = new QLabel(text, p);
    l->setObjectName(name);
    // All labels get the width of the longest caption, so the edits beside them start in one
    // column.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance("NetMask bit count:") + 8);
    p->layout()->addWidget(l);
    return l;
  };
  QWidget* radio = panel("Panel_Radio");
  RadioButtonConfiguredAs = new QRadioButton("Configured As:", radio);
  RadioButtonConfiguredAs->setObjectName("RadioButtonConfiguredAs");
  RadioButtonNotConfigured = new QRadioButton("Not Used", radio);
  RadioButtonNotConfigured->setObjectName("RadioButtonNotConfigured");
  RadioButtonNotConfigured->setChecked(true);
  radio->layout()->addWidget(RadioButtonConfiguredAs);
  radio->layout()->addWidget(RadioButtonNotConfigured);
  // layout() returns a plain QLayout, which has no addStretch; the cast is valid because panel
  // always installs a QHBoxLayout.
  static_cast<QHBoxLayout*>(radio->layout())->addStretch();

  QWidget* ip = panel("Panel_IP");
  QLabel* ipLabel = label(ip, "IP address:", "LabelIP");
  MaskEditIPAddress = new QLineEdit("192.168.0.1", ip);
  MaskEditIPAddress->setObjectName("MaskEditIPAddress");
  MaskEditIPAddress->setMaxLength(20);
  ip->layout()->addWidget(MaskEditIPAddress);

  QWidget* mask = panel("Panel_Mask");
  QLabel* maskLabel = label(mask, "NetMask bit count:", "LabelMaskBits");
  EditNetMask = new QLineEdit("24", mask);
  EditNetMask->setObjectName("EditNetMask");
  EditNetMask->setFixedWidth(EditNetMask->fontMetrics().horizontalAdvance("0000") + 12);
  UpDownNetMask = new TUpDown(EditNetMask, 0, 32, mask);
  UpDownNetMask->setObjectName("UpDownNetMask");
  LabelNetMask = new QLabel("255.255.255.0", mask);
  LabelNetMask->setObjectName("LabelNetMask");
  mask->layout()->addWidget(EditNetMask);
  mask->layout()->addWidget(UpDownNetMask);
  mask->layout()->addWidget(LabelNetMask);
  static_cast<QHBoxLayout*>(mask->layout())->addStretch();
  LabelNetMask->setMinimumWidth(LabelNetMask->fontMetrics().horizontalAdvance("255.255.255.255") + 8);

  Panel_Port = panel("Panel_Port");
  QLabel* portLabel = label(Panel_Port, "Port:", "LabelPort");
  EditPort = new QLineEdit("2048", Panel_Port);
  EditPort->setObjectName("EditPort");
  Panel_Port->layout()->addWidget(EditPort);

  Panel_GWIP = panel("Panel_GWIP");
  label(Panel_GWIP, "GW IP address:", "LabelGWIP");
  MaskEditGWIPAddress = new QLineEdit("192.168.0.1", Panel_GWIP);
  MaskEditGWIPAddress->setObjectName("MaskEditGWIPAddress");
  MaskEditGWIPAddress->setMaxLength(20);
  Panel_GWIP->layout()->addWidget(MaskEditGWIPAddress);
  top->addWidget(GroupBox1);

  QPushButton *ok, *cancel;
  auto* buttons = new QWidget(this);
  buttons->setObjectName("Panel_Buttons");
  auto* bl = ButtonRow(this, "ButtonOK", "OK", "ButtonCancel", &ok, &cancel);
  bl->setContentsMargins(0, 0, 0, 0);
  buttons->setLayout(bl);
  top->addWidget(buttons);

  // These widgets are switched together by EnableConfigured. The port edit is handled there by
  // name, and the gateway edit is in neither place, so it stays enabled whichever radio button is
  // chosen.
  FConfiguredParts[0] = ipLabel;
  FConfiguredParts[1] = maskLabel;
  FConfiguredParts[2] = portLabel;
  FConfiguredParts[3] = MaskEditIPAddress;
  FConfiguredParts[4] = EditNetMask;
  FConfiguredParts[5] = UpDownNetMask;
  FConfiguredParts[6] = LabelNetMask;
  // Must come after the list is filled, since EnableConfigured calls through its pointers. It
  // matches the initial choice, Not Used.
  EnableConfigured(false);
  EditPort->setEnabled(false);

  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { ButtonOKClick(); }));
  connect(cancel, &QPushButton::clicked, this, GuardSlot([this] { ButtonCancelClick(); }));
  // A switch between the two radio buttons emits toggled from both, once with false and once with
  // true. Testing on lets just the newly chosen side act.
  connect(RadioButtonConfiguredAs, &QRadioButton::toggled, this, GuardSlot([this](bool on) {
            if (on) RadioButtonConfiguredAsClick();
          }));
  connect(RadioButtonNotConfigured, &QRadioButton::toggled, this, GuardSlot([this](bool on) {
            if (on) RadioButtonNotConfiguredClick();
          }));
  for (QLineEdit* e : {MaskEditIPAddress, MaskEditGWIPAddress})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this, e](const QString&) { MaskEditIPAddressChange(e); }));
  connect(EditNetMask, &QLineEdit::textChanged, this, GuardSlot([this](const QString&) { MaskEditNetmaskChange(); }));
  // The second connection is for leaving the field: while it has focus an empty edit is left
  // alone, and once focus is gone the same handler can write the 0.
  connect(EditNetMask, &QLineEdit::editingFinished, this, GuardSlot([this] { MaskEditNetmaskChange(); }));
  connect(EditPort, &QLineEdit::textChanged, this, GuardSlot([this](const QString&) { EditPortChange(); }));
  connect(EditPort, &QLineEdit::editingFinished, this, GuardSlot([this] { EditPortChange(); }));

  // Creation fills from the document; every show sets the choice again.
  if (TGWSetupData* d = MainConfigData()) {
    // LoadControls reads through the document pointer, so it runs inside this test; without a
    // document the form keeps the defaults given above.
    LoadControls();
    const std::string t = NoSpaces(d->GeneralConf->IpAddress);
    (IPv4TextToAddr(t) != 0 ? RadioButtonConfiguredAs : RadioButtonNotConfigured)->setChecked(true);
  }
}

void TtcpIpForm::EnableConfigured(bool on) {
  // Only enables or disables: the texts stay in the controls, so switching to Not Used and back
  // loses nothing typed.
  for (QWidget* w : FConfiguredParts) w->setEnabled(on);
  EditPort->setEnabled(on);
}

// Copies the document into the controls, for construction, every show and Cancel alike. It leaves
// the radio buttons to its callers. The document must exist.
void TtcpIpForm::LoadControls() {
  const TGeneralConf& g = *MainConfigData()->GeneralConf;
  MaskEditIPAddress->setText(Q(g.IpAddress));
  MaskEditGWIPAddress->setText(Q(g.GWIpAddress()));
  UpDownNetMask->SetPosition(g.netMaskBitCount);
  // Setting the text runs EditPortChange at once when the text differs, so the next read already
  // sees the mended form. A stored 65535 shows as "65534", and ButtonOKClick recognises that text
  // as untouched.
  EditPort->setText(QString::number(g.XPortPort));
  // The edit shows a stored port outside 1..65534 mended; untouched, the port stays as stored.
  FShownPortText = S(EditPort);
}

void TtcpIpForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TtcpIpForm::FormShow() {
  TGWSetupData* d = MainConfigData();
  // Must be read before the radio buttons are set below: it keeps the choice the form held before
  // this show, which ButtonCancelClick puts back.
  prevRadioBtnNotUsed = RadioButtonNotConfigured->isChecked();
  // Version 6 shows the gateway row and offers neither the port nor the Not Used choice; other
  // versions show the reverse.
  const bool v6 = d->gwVersion() == 6;
  GroupBox1->setTitle(v6 ? "Ethernet IP Address Configuration" : "IEC 104 Ethernet IP Address Configuration");
  RadioButtonNotConfigured->setVisible(!v6);
  Panel_Port->setVisible(!v6);
  Panel_GWIP->setVisible(v6);
  (d->GeneralConf->TcpIPConfigured ? RadioButtonConfiguredAs : RadioButtonNotConfigured)->setChecked(true);
  // Called directly because toggled is not emitted when the radio button already had this state,
  // and the parts would then keep their old enabled state.
  EnableConfigured(d->GeneralConf->TcpIPConfigured);
  LoadControls();
  // Rows may have been shown or hidden above, so the dialog is fitted to what is left.
  adjustSize();
}

void TtcpIpForm::RadioButtonConfiguredAsClick() { EnableConfigured(true); }
void TtcpIpForm::RadioButtonNotConfiguredClick() { EnableConfigured(false); }

// Colours the one edit that changed and blocks nothing; the address itself is parsed in
// ButtonOKClick.
void TtcpIpForm::MaskEditIPAddressChange(QLineEdit* edit) { SetValidColour(edit, IPTextWellFormed(S(edit))); }

void TtcpIpForm::MaskEditNetmaskChange() {
  const int p = NetMaskPosition(S(EditNetMask));
  // Comparing with the canonical number also tidies forms such as "024", which reads 24 and is
  // rewritten. Typing "33" gives p = 24, so the position goes to 24. Once text and number agree
  // nothing is set, which ends the chain of textChanged signals.
  if (QString::number(p) != EditNetMask->text().trimmed()) {
    // An empty edit stays empty while typing; the position reads 0.
    if (!(EditNetMask->text().trimmed().isEmpty() && EditNetMask->hasFocus())) UpDownNetMask->SetPosition(p);
  }
  LabelNetMask->setText(Q(DottedNetMask(p)));
}

void TtcpIpForm::EditPortChange() {
  const std::string t = PortText(S(EditPort));
  // setText brings this handler in again; PortText returns its own results unchanged, so the
  // second call does nothing.
  if (t != S(EditPort)) EditPort->setText(Q(t));
}

void TtcpIpForm::ButtonOKClick() {
  // Runs before anything is written, so after the message the document is unchanged and the dialog
  // stays open with the typed text.
  if (IPv4TextToAddr(NoSpaces(S(MaskEditIPAddress))) == kINADDR_NONE) {
    ShowMessage("Illegal IP Address!", "Error", mtError);
    return;
  }
  TGWSetupData* d = MainConfigData();
  TGeneralConf& g = *d->GeneralConf;
  const bool configured = RadioButtonConfiguredAs->isChecked();
  const std::string ip = configured ? S(MaskEditIPAddress) : "0.0.0.0";
  // NetMaskPosition yields 0..32, so the cast to one byte loses nothing.
  const auto mask = static_cast<std::uint8_t>(NetMaskPosition(S(EditNetMask)));
  // Text equal to what was shown means the port was not edited, and the stored number is taken
  // even if it lies outside 1..65534. Edited text goes through PortText, so the number fits 16
  // bits.
  const auto port = S(EditPort) == FShownPortText
                        ? g.XPortPort
                        : static_cast<std::uint16_t>(IntOf(Trim(PortText(S(EditPort)))).value_or(1));
  const bool changed = g.TcpIPConfigured != configured || g.IpAddress != ip ||
                       g.GWIpAddress() != (S(MaskEditGWIPAddress).empty() ? "0.0.0.0" : S(MaskEditGWIPAddress)) ||
                       g.netMaskBitCount != mask || (d->gwVersion() != 6 && g.XPortPort != port);
  g.TcpIPConfigured = configured;
  g.IpAddress = ip;
  g.SetGWIpAddress(S(MaskEditGWIPAddress));
  g.netMaskBitCount = mask;
  // Only the QB5 kind shows the port: a hidden field keeps what the file gave.
  if (d->gwVersion() != 6) g.XPortPort = port;
  accept();
  if (changed) d->confChange(true);
}

void TtcpIpForm::ButtonCancelClick() {
  // Puts the document's values back over the edits, so abandoned typing does not remain in the
  // controls. The radio choice then returns to the one noted by FormShow.
  LoadControls();
  (prevRadioBtnNotUsed ? RadioButtonNotConfigured : RadioButtonConfiguredAs)->setChecked(true);
  reject();
}

// ---- Older time settings ----

int CorrectionIndexOf(int correction) { return correction >= -12 && correction <= 12 ? correction + 12 : -1; }

int ZoneCorrectionIndex(const std::string& offset1) {
  // Text that is no whole number counts as 0. Hours -12..12 map to items 0..24: "5" gives 17,
  // "-12" gives 0, and "14" is past the end and gives 12, the item "0".
  const long long v = IntOf(offset1).value_or(0);
  // Offsets past the list's ends (POSIX allows up to 24 hours) take the item "0".
  return v >= -12 && v <= 12 ? static_cast<int>(v) + 12 : 12;
}

TFormGeneralSettings::TFormGeneralSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormGeneralSettings");
  setWindowTitle("Time Settings");
  auto* top = new QVBoxLayout(this);
  auto* options = new QGroupBox("Options", this);
  options->setObjectName("GroupBoxOptions");
  auto* ol = new QVBoxLayout(options);

  auto* timeouts = new QGroupBox("Timeouts", options);
  timeouts->setObjectName("GroupBoxTimeouts");
  auto* tl = new QHBoxLayout(timeouts);
  tl->addWidget(new QLabel("Device initialization", timeouts));
  Edit1 = new QLineEdit("20", timeouts);
  Edit1->setObjectName("Edit1");
  Edit1->setValidator(DigitsOnly(Edit1));
  Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance("000000") + 12);
  UpDown1 = new TUpDown(Edit1, 0, 32767, timeouts);
  UpDown1->setObjectName("UpDown1");
  tl->addWidget(Edit1);
  tl->addWidget(UpDown1);
  tl->addWidget(new QLabel("seconds", timeouts));
  tl->addStretch();
  ol->addWidget(timeouts);

  auto* zone = new QGroupBox("Time Zone", options);
  zone->setObjectName("GroupBoxTimeZone");
  auto* zl = new QGridLayout(zone);
  ComboBoxTimeZoneCorrection = new QComboBox(zone);
  ComboBoxTimeZoneCorrection->setObjectName("ComboBoxTimeZoneCorrection");
  // Item i stands for i - 12 hours. CorrectionIndexOf and ZoneCorrectionIndex depend on this
  // order, and Button1Click reads the hour back from the item's text.
  for (int h = -12; h <= 12; ++h) ComboBoxTimeZoneCorrection->addItem(QString::number(h));
  Label3 = new QLabel("Time zone correction", zone);
  Label3->setObjectName("Label3");
  auto* hours = new QLabel("hours", zone);
  zl->addWidget(Label3, 0, 0);
  zl->addWidget(ComboBoxTimeZoneCorrection, 0, 1);
  zl->addWidget(hours, 0, 2);
  CheckBoxDaylightSavings = new QCheckBox("Use daylight savings", zone);
  CheckBoxDaylightSavings->setObjectName("CheckBoxDaylightSavings");
  zl->addWidget(CheckBoxDaylightSavings, 1, 0, 1, 3);
  CheckBoxEnableGPS = new QCheckBox("enable GPS", zone);
  CheckBoxEnableGPS->setObjectName("CheckBoxEnableGPS");
  zl->addWidget(CheckBoxEnableGPS, 2, 0, 1, 3);
  Label4 = new QLabel("GPS port:", zone);
  Label4->setObjectName("Label4");
  comboGPSPort = new QComboBox(zone);
  comboGPSPort->setObjectName("comboGPSPort");
  zl->addWidget(Label4, 3, 0);
  zl->addWidget(comboGPSPort, 3, 1, 1, 2);
  ComboBox_TZList = new QComboBox(zone);
  ComboBox_TZList->setObjectName("ComboBox_TZList");
  zl->addWidget(ComboBox_TZList, 4, 0, 1, 3);
  zl->setColumnStretch(3, 1);
  // Starts hidden; FormShow reveals the port choice when the product has more than one GPS port.
  Label4->hide();
  comboGPSPort->hide();
  ol->addWidget(zone);
  top->addWidget(options);

  QPushButton *ok, *cancel;
  top->addLayout(ButtonRow(this, "Button1", "OK", "Button2", &ok, &cancel));
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // activated is sent for a user's choice and not for setCurrentIndex, so filling the list in
  // FormShow does not overwrite the correction and daylight settings loaded from the document.
  connect(ComboBox_TZList, &QComboBox::activated, this, GuardSlot([this](int) { ComboBox_TZListChange(); }));

  // The port number travels as item data, which Button1Click turns into a TGWGeneralGPSPort.
  for (int i = 0; i < 3; ++i) comboGPSPort->addItem(Q(std::string(GPSPortNames[static_cast<std::size_t>(i)])), i);
  comboGPSPort->setCurrentIndex(0);
}

// Loads the stored values but neither the zone list nor the visibility, which FormShow sets.
// OpenOlderTimeSettings calls this before showing the dialog.
void TFormGeneralSettings::LoadFromDocument() {
  TGWSetupData* d = MainConfigData();
  TGeneralConf& g = *d->GeneralConf;
  UpDown1->SetPosition(g.DevInitTimeout);
  // A stored correction outside -12..12 gives index -1, so no item is selected. That empty
  // selection tells Button1Click to leave the stored value alone.
  ComboBoxTimeZoneCorrection->setCurrentIndex(CorrectionIndexOf(g.timeZoneCorrection));
  // The stored flag runs the other way round from the box: 0 means daylight savings is used.
  // Button1Click writes it with the same inversion, and the two must stay in step.
  CheckBoxDaylightSavings->setChecked(g.useDaylightSavings == 0);
  CheckBoxEnableGPS->setChecked(g.GPSEnabled == 1);
  // Held to the last item, so a stored port beyond the list still selects an entry.
  comboGPSPort->setCurrentIndex(std::min<int>(g.GPSPortStored(), comboGPSPort->count() - 1));
}

void TFormGeneralSettings::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TFormGeneralSettings::FormShow() {
  TGWSetupData* d = MainConfigData();
  // The number of GPS ports decides between two ways of working: without any, the correction and
  // daylight box are set by hand; with some, they follow the chosen time zone.
  const int gps = d->product()->GPSPortCount();
  if (gps <= 0) {
    // The list type is spelled out because the widgets have different pointer types, from which a
    // braced list cannot deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_TZList, Label4, CheckBoxEnableGPS, comboGPSPort})
      w->hide();
    // The hidden box is cleared as well, so it holds no check the user cannot see.
    CheckBoxEnableGPS->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxTimeZoneCorrection, CheckBoxDaylightSavings, Label3})
      w->setEnabled(true);
  } else {
    // Items hold names, not zone pointers: the zone list may be read anew between shows.
    ComboBox_TZList->clear();
    TTimeZoneList& zones = d->TimeZoneList();
    // GetTz may give null for an entry, which is then skipped; item numbers can therefore differ
    // from zone numbers, and zones are looked up by name instead.
    for (int i = 0; i < zones.Count(); ++i)
      if (TPosixTimezoneString* z = zones.GetTz(i)) ComboBox_TZList->addItem(Q(z->name()));
    if (TPosixTimezoneString* local = zones.localtimeObj()) {
      ComboBox_TZList->setCurrentIndex(ComboBox_TZList->findText(Q(local->name())));
      ComboBox_TZList->setToolTip(Q(local->TZFileFormat()));
    } else {
      // With no local zone nothing is selected, and Button1Click then leaves the local zone unset
      // rather than taking the first in the list.
      ComboBox_TZList->setCurrentIndex(-1);
    }
    ComboBox_TZList->show();
    CheckBoxEnableGPS->show();
    Label4->setVisible(gps > 1);
    comboGPSPort->setVisible(gps > 1);
    // Disabled controls can still be set by code: ComboBox_TZListChange fills them from the zone,
    // and Button1Click reads them as usual.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBoxTimeZoneCorrection, CheckBoxDaylightSavings, Label3})
      w->setEnabled(false);
  }
  adjustSize();
}

void TFormGeneralSettings::ComboBox_TZListChange() {
  if (ComboBox_TZList->currentIndex() < 0) return;
  const TPosixTimezoneString* z =
      MainConfigData()->TimeZoneList().GetbyNameObj(ComboBox_TZList->currentText().toStdString());
  if (!z) return;
  ComboBox_TZList->setToolTip(Q(z->TZFileFormat()));
  // A zone that names a daylight time has the box checked; an empty dst text clears it.
  CheckBoxDaylightSavings->setChecked(!z->dst().empty());
  ComboBoxTimeZoneCorrection->setCurrentIndex(ZoneCorrectionIndex(z->offset1()));
}

void TFormGeneralSettings::Button1Click() {
  TGWSetupData* d = MainConfigData();
  TGeneralConf& g = *d->GeneralConf;
  TTimeZoneList& zones = d->TimeZoneList();
  TLinuxConf* lc = MainLinuxConf();
  // The old state is gathered before the first write, for the comparison at the end. The zone is
  // compared by pointer, while the file's content is copied as text because Setcontent below may
  // replace it.
  const TPosixTimezoneString* oldLocal = zones.localtimeObj();
  const std::string oldTZ = lc && lc->file_TZ ? lc->file_TZ->content() : std::string();
  const auto oldTimeout = g.DevInitTimeout;
  const auto oldCorr = g.timeZoneCorrection;
  const auto oldDst = g.useDaylightSavings;
  const auto oldGPS = g.GPSEnabled;
  const auto oldPort = g.GPSPortStored();

  g.DevInitTimeout = static_cast<std::uint16_t>(UpDown1->Position());
  // A stored correction outside the list keeps its value while no item is chosen.
  if (ComboBoxTimeZoneCorrection->currentIndex() >= 0)
    g.timeZoneCorrection = static_cast<std::int8_t>(ComboBoxTimeZoneCorrection->currentText().toInt());
  g.useDaylightSavings = CheckBoxDaylightSavings->isChecked() ? 0 : 1;
  const int gps = d->product()->GPSPortCount();
  // An index the product has no port for falls back to the first item, so the port read below is
  // one it offers.
  if (comboGPSPort->currentIndex() < 0 || comboGPSPort->currentIndex() >= gps) comboGPSPort->setCurrentIndex(0);
  if (gps > 0) {
    const bool enable = CheckBoxEnableGPS->isChecked();
    const auto port = static_cast<TGWGeneralGPSPort>(comboGPSPort->currentData().toInt());
    // The GPS port's own settings go back to the defaults on a switch: only a real change does it.
    if (enable != (g.GPSEnabled == 1) || (enable && port != g.GPSPortStored())) d->setGPSPort(enable, port);
  }
  // The zone list is shown only with GPS ports; without them its last choice is stale.
  if (gps > 0) {
    if (ComboBox_TZList->currentIndex() >= 0)
      if (const TPosixTimezoneString* z = zones.GetbyNameObj(ComboBox_TZList->currentText().toStdString()))
        zones.SetlocaltimeObj(z);
    // Uses the list's local zone rather than the combo box, so the file's text also follows when
    // no item is chosen but a local zone is already set.
    if (lc && lc->file_TZ && zones.localtimeObj()) lc->file_TZ->Setcontent(zones.localtimeObj()->TZFileFormat());
  }
  // Comes after the TZ content is set, so that the frame, if there is one, takes over the new text
  // and not the old.
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  // Compares what is stored now, not what the controls say. GPSEnabled and the port are not
  // assigned in this method, so reading them back shows what setGPSPort did.
  const bool changed = oldTimeout != g.DevInitTimeout || oldCorr != g.timeZoneCorrection ||
                       oldDst != g.useDaylightSavings || oldGPS != g.GPSEnabled || oldPort != g.GPSPortStored() ||
                       oldLocal != zones.localtimeObj() || (lc && lc->file_TZ && oldTZ != lc->file_TZ->content());
  if (changed) d->confChange(true);
  accept();
}

// ---- Older modem settings ----

std::string ClampNumberText(const std::string& text, long max) {
  // With a limit of 255, "300" becomes "255" and "12" stays as typed. Text without a number passes
  // through, so an edit can be emptied; ApplyModemEntry refuses it on OK.
  const auto v = IntOf(text);
  return v && *v > max ? std::to_string(max) : text;
}

bool PhoneNumberText(const std::string& text) {
  std::string_view t = text;
  // A plus is allowed in first place only, so "+49123" passes and "49+123" does not. Empty text
  // passes, as there is no character to refuse.
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

// The digit count of the number at word w: bits 4-7 of word 0 for the first, else bits 0-3
// of the word before it.
void SetModemDigitCount(ModemSetup& m, std::size_t w, std::size_t count) {
  // The count fills four bits. With 14 digits and w = 1, word 0 gets 0x00E0 in its second nibble;
  // with w = 7, word 6 gets 0x000E in its lowest. The masks leave the other twelve bits as they
  // were.
  const auto c = static_cast<std::uint16_t>(count & 0xFU);
  if (w == 1)
    m.Data[0] = static_cast<std::uint16_t>((m.Data[0] & ~0x00F0U) | (c << 4));
  else
    m.Data[w - 1] = static_cast<std::uint16_t>((m.Data[w - 1] & ~0x000FU) | c);
}

}  // namespace

bool ApplyModemEntry(const TModemEntry& e, ModemSetup& m) {
  // Built on a copy and stored whole: a bad field leaves the record as it was.
  ModemSetup n = m;
  // Refuses empty text, negative values and anything above max. Each max equals the limit of the
  // type cast to below, so those casts cannot cut a value.
  auto number = [](const std::string& t, long long max, long long& out) {
    const auto v = IntOf(t);
    if (!v || *v < 0 || *v > max) return false;
    out = *v;
    return true;
  };
  long long conn = 0, maxDur = 0, devId = 0, minLen = 0;
  if (!number(e.connTimeout, 255, conn)) return false;
  n.SetConnTimeout(static_cast<std::uint8_t>(conn));
  n.SetNRCheckingEnabled(e.nrChecking);
  if (!number(e.maxConnDur, 65535, maxDur) || !number(e.devId, 65535, devId) || !number(e.minCallLen, 255, minLen))
    return false;
  n.SetMaxConnDur(static_cast<std::uint16_t>(maxDur));
  n.SetDevId(static_cast<std::uint16_t>(devId));
  n.SetMinCallLen(static_cast<std::uint8_t>(minLen));
  // Start words of the six numbers, in the order of TModemEntry::numbers. ModemEntryOf and
  // TFormModemSettings::Numbers must keep that order, or a number would land in another one's
  // place.
  static constexpr std::size_t kWords[6] = {1, 7, 11, 15, 19, 23};
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string& t = e.numbers[i];
    // An unchanged number is passed over before any check, so a stored one that PhoneNumberText or
    // SetPhoneNr would refuse does not stop the other fields from being saved.
    if (t == m.GetPhoneNr(kWords[i])) continue;
    if (!PhoneNumberText(t)) return false;
    try {
      // Fourteen digits fit while the leading part stays below the "+" mark: the first is 0.
      if (t.size() == ModemSetup::kMaxDigits + 1 && t[0] == '0') {
        // For "01234567890123" the thirteen digits after the 0 are stored, then the count is set
        // to 14 so that the leading 0 still counts as a digit. The count must be written second,
        // over whatever SetPhoneNr left there.
        n.SetPhoneNr(kWords[i], std::string_view(t).substr(1));
        SetModemDigitCount(n, kWords[i], t.size());
      } else {
        n.SetPhoneNr(kWords[i], t);
      }
    } catch (const Error&) {
      return false;
    }
  }
  m = n;
  return true;
}

// The way back from the record to text, for filling the form. The order of the numbers must match
// kWords in ApplyModemEntry.
TModemEntry ModemEntryOf(const ModemSetup& m) {
  TModemEntry e;
  e.connTimeout = std::to_string(m.GetConnTimeout());
  e.maxConnDur = std::to_string(m.GetMaxConnDur());
  e.devId = std::to_string(m.GetDevId());
  e.minCallLen = std::to_string(m.GetMinCallLen());
  e.nrChecking = m.GetNRCheckingEnabled();
  e.numbers = {m.GetCallOutNr(), m.GetCallIn1Nr(), m.GetCallIn2Nr(),
               m.GetCallIn3Nr(), m.GetCallIn4Nr(), m.GetCallIn5Nr()};
  return e;
}

TFormModemSettings::TFormModemSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormModemSettings");
  setWindowTitle("Modem Settings");
  auto* top = new QVBoxLayout(this);
  auto edit = [this](QFormLayout* f, QWidget* box, const char* name, const char* label, int maxLen, bool plus) {
    auto* e = new QLineEdit(box);
    e->setObjectName(name);
    // The length limit also cuts text given by setText, so a longer stored number appears
    // shortened; FormShow and Entry allow for that.
    e->setMaxLength(maxLen);
    e->setValidator(DigitsOnly(e, plus));
    f->addRow(label, e);
    return e;
  };
  auto* out = new QGroupBox("Out", this);
  out->setObjectName("GroupBoxOut");
  auto* of = new QFormLayout(out);
  LabeledEditConnTimeout = edit(of, out, "LabeledEditConnTimeout", "Connection connecting timeout:", 3, false);
  LabeledEditMaxConnDur = edit(of, out, "LabeledEditMaxConnDur", "Maximum connection duration:", 5, false);
  LabeledEditCallOutNr = edit(of, out, "LabeledEditCallOutNr", "Number to call 1:", 14, true);
  LabeledEditCallIn1Nr = edit(of, out, "LabeledEditCallIn1Nr", "Number to call 2:", 14, true);
  LabeledEditCallIn2Nr = edit(of, out, "LabeledEditCallIn2Nr", "Number to call 3:", 14, true);
  LabeledEditDevId = edit(of, out, "LabeledEditDevId", "Unique device ID:", 14, false);
  LabeledEditMinCallLen = edit(of, out, "LabeledEditMinCallLen", "Minimum connection duration:", 14, false);
  top->addWidget(out);
  auto* in = new QGroupBox("In", this);
  in->setObjectName("GroupBoxIn");
  auto* inf = new QFormLayout(in);
  CheckBoxNRCheckingEnabled = new QCheckBox("Enable number checking", in);
  CheckBoxNRCheckingEnabled->setObjectName("CheckBoxNRCheckingEnabled");
  inf->addRow(CheckBoxNRCheckingEnabled);
  LabeledEditCallIn3Nr = edit(inf, in, "LabeledEditCallIn3Nr", "Number 1:", 14, true);
  LabeledEditCallIn4Nr = edit(inf, in, "LabeledEditCallIn4Nr", "Number 2:", 14, true);
  LabeledEditCallIn5Nr = edit(inf, in, "LabeledEditCallIn5Nr", "Number 3:", 14, true);
  top->addWidget(in);
  // The signal is connected further down, so the state of the three "In" numbers is set by hand
  // once.
  CheckBoxNRCheckingEnabledClick();
  QPushButton *ok, *cancel;
  top->addLayout(ButtonRow(this, "ButtonOK", "OK", "ButtonCancel", &ok, &cancel));
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { ButtonOKClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CheckBoxNRCheckingEnabled, &QCheckBox::toggled, this,
          GuardSlot([this](bool) { CheckBoxNRCheckingEnabledClick(); }));
  const std::pair<QLineEdit*, long> limits[] = {{LabeledEditConnTimeout, 255},
                                                {LabeledEditMinCallLen, 255},
                                                {LabeledEditMaxConnDur, 65535},
                                                {LabeledEditDevId, 65535}};
  // The lambda copies e and max because limits is gone when the constructor returns. Writing the
  // clamped text emits textChanged again, and the second pass finds nothing to change.
  for (const auto& [e, max] : limits)
    connect(e, &QLineEdit::textChanged, this, GuardSlot([e, max](const QString& t) {
              const std::string c = ClampNumberText(t.toStdString(), max);
              if (c != t.toStdString()) e->setText(Q(c));
            }));
}

std::array<QLineEdit*, 6> TFormModemSettings::Numbers() const {
  return {LabeledEditCallOutNr, LabeledEditCallIn1Nr, LabeledEditCallIn2Nr,
          LabeledEditCallIn3Nr, LabeledEditCallIn4Nr, LabeledEditCallIn5Nr};
}

void TFormModemSettings::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TFormModemSettings::FormShow() {
  const TModemEntry e = ModemEntryOf(MainConfigData()->ModemStp);
  LabeledEditConnTimeout->setText(Q(e.connTimeout));
  LabeledEditMaxConnDur->setText(Q(e.maxConnDur));
  LabeledEditDevId->setText(Q(e.devId));
  LabeledEditMinCallLen->setText(Q(e.minCallLen));
  CheckBoxNRCheckingEnabled->setChecked(e.nrChecking);
  // setChecked emits toggled only on a change, so the edits are brought into line here in every
  // case.
  CheckBoxNRCheckingEnabledClick();
  const auto edits = Numbers();
  for (std::size_t i = 0; i < 6; ++i) {
    // Two texts are kept per number: the stored one, and what the edit made of it. A stored
    // "123456789012345" appears as "12345678901234"; while the edit still reads so, Entry gives
    // back the full number.
    edits[i]->setText(Q(e.numbers[i]));
    FShownNumbers[i] = e.numbers[i];
    FEditNumbers[i] = S(edits[i]);
  }
}

void TFormModemSettings::CheckBoxNRCheckingEnabledClick() {
  const bool on = CheckBoxNRCheckingEnabled->isChecked();
  // Only the enabled state changes. The numbers stay in their edits, and Entry still reads them
  // with checking off.
  for (QLineEdit* e : {LabeledEditCallIn3Nr, LabeledEditCallIn4Nr, LabeledEditCallIn5Nr}) e->setEnabled(on);
}

TModemEntry TFormModemSettings::Entry() const {
  TModemEntry e;
  e.connTimeout = S(LabeledEditConnTimeout);
  e.maxConnDur = S(LabeledEditMaxConnDur);
  e.devId = S(LabeledEditDevId);
  e.minCallLen = S(LabeledEditMinCallLen);
  e.nrChecking = CheckBoxNRCheckingEnabled->isChecked();
  const auto edits = Numbers();
  for (std::size_t i = 0; i < 6; ++i) {
    e.numbers[i] = S(edits[i]);
    // A number longer than its edit is not stored cut unless the user changed it.
    if (e.numbers[i] == FEditNumbers[i]) e.numbers[i] = FShownNumbers[i];
  }
  return e;
}

void TFormModemSettings::ButtonOKClick() {
  TGWSetupData* d = MainConfigData();
  // ApplyModemEntry writes straight into the document's record, so a copy is needed to tell
  // afterwards whether anything changed.
  const ModemSetup before = d->ModemStp;
  // On a refused field the record is untouched, and returning before accept keeps the dialog open
  // with the entries.
  if (!ApplyModemEntry(Entry(), d->ModemStp)) {
    ShowMessage(kModemInputError, "Input Error", mtError);
    return;
  }
  accept();
  if (!(before == d->ModemStp)) d->confChange(true);
}

// ---- Interval groups ----

TIntervalGroupsForm::TIntervalGroupsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TIntervalGroupsForm");
  setWindowTitle("Interval Groups");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* top = new QVBoxLayout(this);
  auto* title = new QLabel("Periodical sending of analog measurements", this);
  title->setObjectName("Label1");
  top->addWidget(title);
  auto* box = new QGroupBox("Groups of Analog Measurement Intervals", this);
  box->setObjectName("GroupBox1");
  auto* grid = new QGridLayout(box);
  // Group n sits at index n - 1 in Edits and UpDowns, the same index FormShow and Button_OKClick
  // use for analogGroups and FShown.
  for (int i = 0; i < 3; ++i) {
    grid->addWidget(new QLabel(QString("Group %1:").arg(i + 1), box), i, 0);
    Edits[static_cast<std::size_t>(i)] = new QLineEdit("20", box);
    QLineEdit* e = Edits[static_cast<std::size_t>(i)];
    e->setObjectName(QString("Edit_G%1").arg(i + 1));
    e->setValidator(DigitsOnly(e));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance("000000") + 12);
    UpDowns[static_cast<std::size_t>(i)] = new TUpDown(e, 0, 32767, box);
    UpDowns[static_cast<std::size_t>(i)]->setObjectName(QString("UpDown_G%1").arg(i + 1));
    grid->addWidget(e, i, 1);
    grid->addWidget(UpDowns[static_cast<std::size_t>(i)], i, 2);
    grid->addWidget(new QLabel("seconds", box), i, 3);
  }
  grid->setColumnStretch(4, 1);
  top->addWidget(box);
  QPushButton *ok, *cancel;
  top->addLayout(ButtonRow(this, "Button_OK", "OK", "Button_Cancel", &ok, &cancel));
  connect(ok, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TIntervalGroupsForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TIntervalGroupsForm::FormShow() {
  const auto& g = MainConfigData()->GeneralConf->analogGroups;
  // A file can give a word above the range: shown as it is, not held to the range.
  for (std::size_t i = 0; i < 3; ++i) {
    // The order matters: the position is set first, then the edit gets the stored number. A word
    // of 40000 is above the position's 32767 but still shows as 40000, and the text kept in FShown
    // marks it as unedited.
    UpDowns[i]->SetPosition(g[i]);
    Edits[i]->setText(QString::number(g[i]));
    FShown[i] = Edits[i]->text();
  }
}

void TIntervalGroupsForm::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  auto& g = d->GeneralConf->analogGroups;
  const auto before = g;
  // A group whose text was not touched keeps its stored word, even one above 32767. An edited
  // group takes the position, which lies in 0..32767 and fits the 16-bit field.
  for (std::size_t i = 0; i < 3; ++i)
    if (Edits[i]->text() != FShown[i]) g[i] = static_cast<std::uint16_t>(UpDowns[i]->Position());
  accept();
  if (g != before) d->confChange(true);
}

TresetForm* GetResetForm() { return GetForm<TresetForm>(); }
TtcpIpForm* GetTcpIpForm() { return GetForm<TtcpIpForm>(); }
TFormGeneralSettings* GetFormGeneralSettings() { return GetForm<TFormGeneralSettings>(); }
TFormModemSettings* GetFormModemSettings() { return GetForm<TFormModemSettings>(); }
TIntervalGroupsForm* GetIntervalGroupsForm() { return GetForm<TIntervalGroupsForm>(); }

// No separate load is needed: the form's FormShow fills the controls. The result tells whether OK
// closed the dialog, not whether a value changed.
bool OpenTcpIpSettings() { return ShowModal(*GetTcpIpForm()) == QDialog::Accepted; }

bool OpenOlderTimeSettings() {
  TFormGeneralSettings* f = GetFormGeneralSettings();
  // Must run before the dialog is shown: FormShow does not read these values, and for a product
  // without GPS ports it clears the GPS box set here.
  f->LoadFromDocument();
  return ShowModal(*f) == QDialog::Accepted;
}

bool OpenModemSettings() { return ShowModal(*GetFormModemSettings()) == QDialog::Accepted; }
bool OpenIntervalGroups() { return ShowModal(*GetIntervalGroupsForm()) == QDialog::Accepted; }

}  // namespace gw
