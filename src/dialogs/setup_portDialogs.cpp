/*
 * Edits one port or device through modal dialogs: IP settings with the web server options, the
 * modem chat file, SMS and the DNP scan periods. An Edit... function hands the object to its form
 * and shows it; the widgets are filled from the object, and OK writes them back, so leaving
 * without OK keeps the object as it was. The object must be set before the show, because loading
 * and saving skip a null pointer. The IP and SMS forms mark the configuration as changed at each
 * successful OK, while the chat and DNP functions compare the state before and after and mark real
 * differences.
 */
#include "setup_portDialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "IPTypes.h"
#include "gw_text.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_fileDialogs.h"
#include "setup_forms.h"
#include "setup_namedWidgets.h"
#include "setup_messages.h"
#include "setup_validColour.h"

namespace gw {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string NoBlanks(std::string t) {
  std::erase_if(t, [](char c) { return c == ' ' || c == '\t'; });
  return t;
}
constexpr auto Edit = NamedEdit;
constexpr auto Check = NamedCheck;
constexpr auto Button = NamedButton;
// The pattern also matches an empty text, so callers must handle an emptied edit. A validator
// restricts what the user types, not what setText puts in. The edit is the validator's parent and
// deletes it.
void DigitsOnly(QLineEdit* e) {
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
}
}  // namespace

// ---- Window-free rules ----
std::string MaskBitsText(std::int32_t n) {
  n = std::clamp(n, 0, 32);
  // Shifting a 32-bit value by 32 is undefined, so a count of 0 has its own case. 24 bits shift by
  // 8 and give 0xFFFFFF00.
  const std::uint32_t m = n == 0 ? 0U : 0xFFFFFFFFU << (32 - n);
  return IPv4ToStr(TIPv4(m));
}

// Tells an unreadable text from an unusable number: "" and "abc" give 0, while "33" and "-1" give
// 24. The result is within 0..32 in each case.
std::int32_t MaskBitsFromText(const std::string& text) {
  std::int32_t v;
  if (!TryStrToInt(Trim(text), v)) return 0;
  return v < 0 || v > 32 ? 24 : v;
}

// Reads 64 bits so that a number past the 32-bit range is still cut to the maximum: "5000000000"
// and "70000" both give "65534". "0", negative numbers and unreadable texts give "1".
std::string ClampedPortText(const std::string& text) {
  std::int64_t v;
  if (!TryStrToInt64(Trim(text), v) || v <= 0) return "1";
  return std::to_string(std::min<std::int64_t>(v, 65534));
}

// Counts the dots before trusting the parser, which would also take shorter forms; "10.0.1" has
// two dots and fails.
bool IsMaskEditIPv4(const std::string& text) {
  const std::string t = NoBlanks(text);
  return std::count(t.begin(), t.end(), '.') == 3 && IPv4TextToAddr(t) != kINADDR_NONE;
}

// The first test guards std::stoi, which throws on empty, non-numeric or overflowing text: at most
// five digits remain, so the largest value is 99999. A leading zero is refused, which rules out
// "0" and "080".
bool IsPlainPortNumber(const std::string& text) {
  if (text.empty() || text.size() > 5 || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const int v = std::stoi(text);
  return v >= 1 && v <= 65535;
}

// A free number stays. A taken one becomes the highest used plus one, not the next gap: 7001 with
// {7001, 7003} in use gives 7004. Finding current proves the list is not empty, so the maximum can
// be dereferenced.
std::int32_t NextProviderPort(std::int32_t current, const std::vector<std::int32_t>& used) {
  if (std::find(used.begin(), used.end(), current) == used.end()) return current;
  return *std::max_element(used.begin(), used.end()) + 1;
}

// ---- Web server options ----
TFrame_HTTP_Options::TFrame_HTTP_Options(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_HTTP_Options");
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  GroupBox = new QGroupBox("http", this);
  GroupBox->setObjectName("GroupBox_http");
  top->addWidget(GroupBox);
  auto* l = new QFormLayout(GroupBox);
  CheckBox_ForbOutputs = Check(GroupBox, "CheckBox_ForbOutputs", "Forbid output control");
  CheckBox_ForbidFileTransfer =
      Check(GroupBox, "CheckBox_ForbidFileTransfer", "Forbid File Transfer (config && firmware)");
  CheckBox_EnableLogging = Check(GroupBox, "CheckBox_EnableLogging",
                                 "Enable GW application logs (vu6log.xml, console.log, events.csv, ...)");
  CheckBox_EnableSyslog = Check(GroupBox, "CheckBox_EnableSyslog", "Enable syslog (/var/log/messages)");
  CheckBox_EnableEvents = Check(GroupBox, "CheckBox_EnableEvents", "Enable events (vu6event.xml)");
  CheckBox_EnableGenInfo =
      Check(GroupBox, "CheckBox_EnableGenInfo", "Enable general information (firmware.html, info.html)");
  CheckBox_EnableConfig = Check(GroupBox, "CheckBox_EnableConfig", "Enable configuration (vu6config.xml)");
  CheckBox_EnableSms = Check(GroupBox, "CheckBox_EnableSms", "Enable SMS");
  Edit_Name = Edit(GroupBox, "Edit_Name");
  Edit_Password = Edit(GroupBox, "Edit_Password");
  Edit_Password->setEchoMode(QLineEdit::Password);
  Edit_WebSocketPort = Edit(GroupBox, "Edit_WebSocketPort");
  for (QCheckBox* c : {CheckBox_ForbOutputs, CheckBox_EnableLogging, CheckBox_EnableSyslog, CheckBox_EnableEvents,
                       CheckBox_EnableGenInfo, CheckBox_EnableConfig})
    l->addRow(c);
  l->addRow("User:", Edit_Name);
  l->addRow("Password:", Edit_Password);
  l->addRow("WebSocket Port:", Edit_WebSocketPort);
  l->addRow(CheckBox_ForbidFileTransfer);
  l->addRow(CheckBox_EnableSms);
  // toggled also fires when setChecked changes the box from code, so the file transfer box follows
  // in Init too.
  connect(CheckBox_ForbOutputs, &QCheckBox::toggled, this, GuardSlot([this] { ForbOutputsClick(); }));
  connect(Edit_WebSocketPort, &QLineEdit::textChanged, this,
          GuardSlot([this] { SetValidColour(Edit_WebSocketPort, IsPlainPortNumber(S(Edit_WebSocketPort->text()))); }));
}

// Forbidding outputs includes forbidding file transfer: that box is checked and locked. Clearing
// the output box unlocks it but leaves it checked, and the user decides from there.
void TFrame_HTTP_Options::ForbOutputsClick() {
  if (CheckBox_ForbOutputs->isChecked()) CheckBox_ForbidFileTransfer->setChecked(true);
  CheckBox_ForbidFileTransfer->setEnabled(!CheckBox_ForbOutputs->isChecked());
}

void TFrame_HTTP_Options::Init(const Port& p) {
  Edit_Name->setText(Q(p.httpUser));
  Edit_Password->setText(Q(p.httpPassword));
  Edit_WebSocketPort->setText(QString::number(p.httpWebSocketPort));
  CheckBox_ForbOutputs->setChecked(p.httpForbOutputs);
  // After the output box, whose check may have set it.
  CheckBox_ForbidFileTransfer->setChecked(p.httpForbidFileTransfer || p.httpForbOutputs);
  // Called directly because toggled stays silent when the output box already had the loaded state;
  // the file transfer box would otherwise keep the enabled state left by the previous port.
  ForbOutputsClick();
  CheckBox_EnableLogging->setChecked(p.httpEnableLogging);
  CheckBox_EnableSyslog->setChecked(p.httpEnableSysLog);
  CheckBox_EnableEvents->setChecked(p.httpEnableEvents);
  CheckBox_EnableGenInfo->setChecked(p.httpEnableGenInfo);
  CheckBox_EnableConfig->setChecked(p.httpEnableConfig);
  CheckBox_EnableSms->setChecked(p.httpEnableSms);
}

void TFrame_HTTP_Options::Apply(Port& p) const {
  p.httpUser = S(Edit_Name->text());
  p.httpPassword = S(Edit_Password->text());
  std::int32_t ws;
  // A text that is no number or lies outside 0..65535 leaves the port's WebSocket number as it
  // was. 0 is accepted here although the edit's colour check refuses it.
  if (TryStrToInt(Trim(S(Edit_WebSocketPort->text())), ws) && ws >= 0 && ws <= 65535)
    p.httpWebSocketPort = static_cast<std::uint16_t>(ws);
  p.httpForbOutputs = CheckBox_ForbOutputs->isChecked();
  // isChecked also works on a disabled box, so a file transfer ban forced by the output box is
  // stored.
  p.httpForbidFileTransfer = CheckBox_ForbidFileTransfer->isChecked();
  p.httpEnableLogging = CheckBox_EnableLogging->isChecked();
  p.httpEnableSysLog = CheckBox_EnableSyslog->isChecked();
  p.httpEnableEvents = CheckBox_EnableEvents->isChecked();
  p.httpEnableGenInfo = CheckBox_EnableGenInfo->isChecked();
  p.httpEnableConfig = CheckBox_EnableConfig->isChecked();
  p.httpEnableSms = CheckBox_EnableSms->isChecked();
}

// ---- IP settings ----
TTcpIpForm2::TTcpIpForm2(QWidget* parent) : QDialog(parent) {
  setObjectName("TcpIpForm2");
  setWindowTitle("IP settings");
  auto* top = new QVBoxLayout(this);
  // Ties the window to its layout's size hint, so it shrinks and grows as FormShow hides and shows
  // groups.
  top->setSizeConstraint(QLayout::SetFixedSize);
  GroupBox1 = new QGroupBox("IP settings", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* g = new QGridLayout(GroupBox1);
  auto label = [&](const char* name, const char* text) {
    auto* l = new QLabel(text, GroupBox1);
    l->setObjectName(name);
    return l;
  };
  Label6 = label("Label6", "RFC 1006 port:");
  Edit1 = Edit(GroupBox1, "Edit1");
  // A fixed display: the edit is disabled and OK does not read it.
  Edit1->setText("102");
  Edit1->setEnabled(false);
  Label1 = label("Label1", "Other's side IP address:");
  MaskEditIPAddress = Edit(GroupBox1, "MaskEditIPAddress");
  MaskEditIPAddress->setMaxLength(20);
  Label4 = label("Label4", "Provider IP address:");
  MaskEditGWIPAddress = Edit(GroupBox1, "MaskEditGWIPAddress");
  MaskEditGWIPAddress->setMaxLength(20);
  Label2 = label("Label2", "Mask bit count:");
  EditNetMask = Edit(GroupBox1, "EditNetMask");
  UpDownNetMask = new QSpinBox(GroupBox1);
  UpDownNetMask->setObjectName("UpDownNetMask");
  UpDownNetMask->setRange(0, 32);
  Label5 = label("Label5", "Provider mask");
  LabelNetMask = label("LabelNetMask", "");
  Label3 = label("Label3", "Provider port:");
  EditPort = Edit(GroupBox1, "EditPort");
  // r is the current grid row; the last widget of each row advances it with r++, so an inserted
  // row needs the increment on its last widget as well.
  int r = 0;
  g->addWidget(Label6, r, 0);
  g->addWidget(Edit1, r++, 1, 1, 2);
  g->addWidget(Label1, r, 0);
  g->addWidget(MaskEditIPAddress, r++, 1, 1, 2);
  g->addWidget(Label4, r, 0);
  g->addWidget(MaskEditGWIPAddress, r++, 1, 1, 2);
  g->addWidget(Label2, r, 0);
  g->addWidget(EditNetMask, r, 1);
  g->addWidget(UpDownNetMask, r++, 2);
  g->addWidget(Label5, r, 0);
  g->addWidget(LabelNetMask, r++, 1, 1, 2);
  g->addWidget(Label3, r, 0);
  g->addWidget(EditPort, r++, 1, 1, 2);
  top->addWidget(GroupBox1);
  GroupBox_GPRS = new QGroupBox("GPRS settings", this);
  GroupBox_GPRS->setObjectName("GroupBox_GPRS");
  auto* gp = new QHBoxLayout(GroupBox_GPRS);
  CheckBox_gprsID = Check(GroupBox_GPRS, "CheckBox_gprsID", "Device ID for TDC:");
  Edit_gprsID = Edit(GroupBox_GPRS, "Edit_gprsID");
  gp->addWidget(CheckBox_gprsID);
  gp->addWidget(Edit_gprsID);
  top->addWidget(GroupBox_GPRS);
  Frame_HTTP_Options1 = new TFrame_HTTP_Options(this);
  Frame_HTTP_Options1->setObjectName("Frame_HTTP_Options1");
  top->addWidget(Frame_HTTP_Options1);
  auto* pnl = new QWidget(this);
  pnl->setObjectName("Panel_Buttons");
  auto* b = new QHBoxLayout(pnl);
  b->addStretch();
  ButtonOK = Button(pnl, "ButtonOK", "OK");
  ButtonOK->setDefault(true);
  ButtonCancel = Button(pnl, "ButtonCancel", "Cancel");
  b->addWidget(ButtonOK);
  b->addWidget(ButtonCancel);
  top->addWidget(pnl);
  connect(ButtonOK, &QPushButton::clicked, this, GuardSlot([this] { ButtonOKClick(); }));
  // Plain reject is enough, since the port is not written before OK.
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited reports typing and not setText, so MaskChange can rewrite the edit without being
  // started again.
  connect(EditNetMask, &QLineEdit::textEdited, this, GuardSlot([this] { MaskChange(); }));
  connect(Edit_gprsID, &QLineEdit::textEdited, this, GuardSlot([this] { MaskChange(); }));
  connect(UpDownNetMask, &QSpinBox::valueChanged, this, GuardSlot([this](int v) {
            // Rewrites the text just when it stands for another count, so a change that began in
            // the edit does not overwrite it from here; the arrows of the spin box do.
            if (MaskBitsFromText(S(EditNetMask->text())) != v) EditNetMask->setText(QString::number(v));
            LabelNetMask->setText(Q(MaskBitsText(v)));
          }));
  // PortChange runs while typing and again on leaving the edit. Neither signal follows from
  // setText, so numbers set by FormShow or ProviderAddressExit are not clamped on the way in.
  connect(EditPort, &QLineEdit::editingFinished, this, GuardSlot([this] { PortChange(); }));
  connect(EditPort, &QLineEdit::textEdited, this, GuardSlot([this] { PortChange(); }));
  // textChanged covers setText too, so a newly loaded address is coloured like a typed one.
  for (QLineEdit* e : {MaskEditIPAddress, MaskEditGWIPAddress})
    connect(e, &QLineEdit::textChanged, this, GuardSlot([this, e] { AddressChange(e); }));
  connect(MaskEditGWIPAddress, &QLineEdit::editingFinished, this, GuardSlot([this] { ProviderAddressExit(); }));
}

void TTcpIpForm2::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// Asks for the frame's own hidden flag, which FormShow sets. isVisible would also be false
// whenever the dialog itself is not on screen.
bool TTcpIpForm2::WebOptionsShown() const { return !Frame_HTTP_Options1->isHidden(); }

void TTcpIpForm2::FormShow() {
  if (!Fprt) return;
  TGWSetupData* doc = MainConfigData();
  const TCPIP& t = Fprt->tcp_ip();
  MaskEditIPAddress->setText(Q(t.GetIPText()));
  MaskEditGWIPAddress->setText(Q(t.GetNetworkText()));
  UpDownNetMask->setValue(t.GetMaskBits());
  EditNetMask->setText(QString::number(t.GetMaskBits()));
  // Set here as well, because valueChanged does not fire when the spin box already held this count
  // from an earlier show.
  LabelNetMask->setText(Q(MaskBitsText(t.GetMaskBits())));
  EditPort->setText(QString::number(t.GetPort()));
  // Must be taken before the provider default below can put 7001 into the edit: that default then
  // differs from the shown text, and OK stores it as a change.
  FShownPort = S(EditPort->text());
  const std::uint8_t proto = Fprt->protocol();
  // Seeding with 7001 keeps the list non-empty for max_element and treats 7001 as taken, so a
  // provider with a real address moves on to a higher number.
  IEC61850UsedPrts = {7001};
  if (doc)
    for (std::int32_t i = 0; i < doc->PortCount(); ++i) {
      Port* p = doc->GetPrt(i);
      // The edited port is left out, or its own number would count as taken and be moved at each
      // visit.
      if (p && p != Fprt && p->protocol() == 13) IEC61850UsedPrts.push_back(p->tcp_ip().GetPort());
    }
  if (proto == 13 && NoBlanks(S(MaskEditGWIPAddress->text())) == "0.0.0.0") EditPort->setText("7001");
  Edit_gprsID->setText(Q(Fprt->GprsDeviceIdentificationStr()));
  // Taken back from the edit, so the comparison at OK sees the same text, including any cut the
  // edit made.
  FShownGprsID = S(Edit_gprsID->text());
  CheckBox_gprsID->setChecked(Fprt->useGprsDeviceIdentification);
  // Ids count from 0 and the title from 1: id 0 reads "Port 1".
  GroupBox1->setTitle(QString("Port %1").arg(Fprt->id() + 1));
  const bool iec61850 = proto == 13;
  Label6->setText(iec61850 ? "Port (RFC 1006): " : "");
  Label6->setVisible(iec61850);
  Edit1->setVisible(iec61850);
  Label1->setText(iec61850 ? "IED IP Address: " : "Other's side IP Address: ");
  Label4->setText(iec61850 ? "Provider IP Address: " : "Additional IP Address: ");
  Label5->setText(iec61850 ? "Provider Mask: " : "Mask: ");
  Label2->setText("Mask Bit Count: ");
  Label3->setText(iec61850 ? "Provider Port: " : "Port: ");
  if (iec61850) currentProvPrt = *std::max_element(IEC61850UsedPrts.begin(), IEC61850UsedPrts.end());
  GroupBox_GPRS->setVisible(proto == 0 || proto == 1);
  const TForm_SetupVer k = doc ? doc->gwVersion2() : svNone;
  const bool web = proto == 14 && (k == svVU6 || k == svVU6e || k == svZRK_A || k == svQB7);
  Frame_HTTP_Options1->setVisible(web);
  // Filled just when shown; OK applies the frame under the same condition, so stale boxes from
  // another port are not written.
  if (web) Frame_HTTP_Options1->Init(*Fprt);
  adjustSize();
}

// Normalises after each keystroke: an emptied edit turns into "0" and "33" into "24". Edit, spin
// box and dotted mask then agree on one count.
void TTcpIpForm2::MaskChange() {
  const std::int32_t n = MaskBitsFromText(S(EditNetMask->text()));
  UpDownNetMask->setValue(n);
  EditNetMask->setText(QString::number(n));
  LabelNetMask->setText(Q(MaskBitsText(n)));
}

void TTcpIpForm2::PortChange() {
  // The number loaded from the port is exempt from the clamp, so a stored 0 or 65535 is not
  // rewritten as long as it stands in the edit.
  if (S(EditPort->text()) == FShownPort) return;
  const std::string t = ClampedPortText(S(EditPort->text()));
  // Setting the text moves the cursor to the end, so an acceptable text is left alone.
  if (S(EditPort->text()) != t) EditPort->setText(Q(t));
}

void TTcpIpForm2::AddressChange(QLineEdit* e) {
  // The colour alone: the verdict is taken again at OK.
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, IsMaskEditIPv4(S(e->text())) ? QColor(Qt::white) : QColor(0xFF, 0x6E, 0x4A));
  e->setPalette(pal);
}

void TTcpIpForm2::ProviderAddressExit() {
  if (!Fprt || Fprt->protocol() != 13) return;
  if (NoBlanks(S(MaskEditGWIPAddress->text())) == "0.0.0.0") {
    EditPort->setText("7001");
    return;
  }
  const std::int32_t port = StrToIntDef(Trim(S(EditPort->text())), 0);
  const std::int32_t next = NextProviderPort(port, IEC61850UsedPrts);
  if (next != port) {
    EditPort->setText(QString::number(next));
    currentProvPrt = next;
  }
}

// An address needs its three dots: "10" would be read as 0.0.0.10.
void TTcpIpForm2::ButtonOKClick() {
  if (!Fprt) return;
  // Both addresses are checked before the first write, so a refusal leaves the port untouched and
  // the dialog open.
  if (!IsMaskEditIPv4(S(MaskEditIPAddress->text())) || !IsMaskEditIPv4(S(MaskEditGWIPAddress->text()))) {
    ShowMessage("Illegal IP Address!", "Error", mtError);
    return;
  }
  // An untouched field keeps the number, also one longer than the field shows.
  if (S(Edit_gprsID->text()) != FShownGprsID)
    Fprt->SetGprsDeviceIdentificationStr(std::to_string(StrToIntDef(Trim(S(Edit_gprsID->text())), 0)));
  Fprt->useGprsDeviceIdentification = CheckBox_gprsID->isChecked();
  TCPIP& t = Fprt->tcp_ipRef();
  t.SetIPText(NoBlanks(S(MaskEditIPAddress->text())));
  // MaskBitsFromText stays within 0..32, so the narrowing cast loses nothing.
  t.SetMaskBits(static_cast<std::uint8_t>(MaskBitsFromText(S(EditNetMask->text()))));
  // A port the user did not touch keeps its number, also 0 or 65535 that the edit would not take.
  if (S(EditPort->text()) != FShownPort)
    t.SetPort(static_cast<std::uint16_t>(StrToIntDef(ClampedPortText(S(EditPort->text())), 1)));
  t.SetNetworkText(NoBlanks(S(MaskEditGWIPAddress->text())));
  if (WebOptionsShown()) Frame_HTTP_Options1->Apply(*Fprt);
  // Marks the configuration without comparing old and new values, so an OK with nothing edited
  // counts as a change too.
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  accept();
}

TTcpIpForm2* GetTcpIpForm2() { return GetForm<TTcpIpForm2>(); }

bool EditPortIPSettings(TGWSetupData&, Port& prt) {
  TTcpIpForm2* f = GetTcpIpForm2();
  // A form already on screen is editing some port; changing its pointer now would make its OK
  // write that port's texts into this one.
  if (f->isVisible()) return false;
  // Must precede ShowModal, whose show event loads the widgets from this port.
  f->Setprt(&prt);
  return ShowModal(*f) == QDialog::Accepted;
}

// ---- Chat file ----
TChatFileForm::TChatFileForm(QWidget* parent) : QDialog(parent) {
  setObjectName("ChatFileForm");
  setWindowTitle("Modem Settings");
  auto* top = new QVBoxLayout(this);
  auto* pnl = new QHBoxLayout();
  Button1 = Button(this, "Button1", "Open");
  Button2 = Button(this, "Button2", "OK");
  CheckBox1 = Check(this, "CheckBox1", "Use DTR as power signal");
  Edit1 = Edit(this, "Edit1");
  DigitsOnly(Edit1);
  Edit1->setMaximumWidth(80);
  pnl->addWidget(Button1);
  pnl->addWidget(Button2);
  pnl->addWidget(CheckBox1);
  pnl->addStretch();
  pnl->addWidget(new QLabel("Connection check period:", this));
  pnl->addWidget(Edit1);
  top->addLayout(pnl);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  top->addWidget(Memo1);
  resize(640, 420);
  // Button1 opens a script file and Button2 is the OK button.
  connect(Button1, &QPushButton::clicked, this, GuardSlot([this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, GuardSlot([this] { Button2Click(); }));
}

void TChatFileForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TChatFileForm::FormShow() {
  if (!Fport) return;
  // Keeps the script as stored beside what the memo makes of it. Reading the memo back normalises
  // line ends, so "a\r\nb" returns as "a\nb"; FShownText holds that form, and Button2Click
  // compares against it to detect an edit.
  Ftext = Fport->chatFileText();
  Fname = Fport->chatFile;
  Memo1->setPlainText(Q(Ftext));
  FShownText = S(Memo1->toPlainText());
  Edit1->setText(QString::number(Fport->ConnectionCheckPeriod));
  setWindowTitle(Q("Modem Settings: " + Fname));
  // Loaded even where the box is hidden below, because OK stores its state for every port; a
  // hidden box thus hands back the value it was given.
  CheckBox1->setChecked(Fport->UseDtrAsPower);
  CheckBox1->setVisible(Fport->id() == 1);
}

void TChatFileForm::Button1Click() {
  TFileDialogRequest req;
  req.title = "Open";
  req.filter = "Any filetype(*)|*";
  req.fileName = Fname;
  const std::string name = AskFileName(req, this);
  if (name.empty()) return;
  // The name is taken before the file is looked at, so a name without a readable file is kept
  // while the memo stays as it is.
  Fname = name;
  std::error_code ec;
  // The overload with an error code does not throw when the path can't be examined; the result is
  // then false.
  if (!std::filesystem::is_regular_file(name, ec)) return;
  // Binary mode keeps "\r\n" as it is in the file, which Button2Click relies on to choose the line
  // ends.
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  std::ostringstream s;
  s << in.rdbuf();
  // Ftext and FShownText are renewed together, so a file opened and left unedited is stored byte
  // for byte.
  Ftext = s.str();
  Memo1->setPlainText(Q(Ftext));
  FShownText = S(Memo1->toPlainText());
}

// An empty period keeps the one the port has: the edit takes digits only.
void TChatFileForm::Button2Click() {
  if (Fport) {
    // The memo cannot show every byte nor line end of a chat script: an unedited text is
    // written back as it came. An edited one has lines with "\n" only, or "\r\n" if it came so.
    std::string text = S(Memo1->toPlainText());
    if (text == FShownText) {
      text = Ftext;
    } else if (Ftext.find("\r\n") != std::string::npos) {
      // The memo's text separates lines with "\n" alone, so putting "\r" before each one can't
      // double it: "a\nb" becomes "a\r\nb". One "\r\n" in the script is enough to choose this form
      // for all its lines.
      std::string crlf;
      for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
      }
      text = crlf;
    }
    Fport->SetchatFileText(text);
    Fport->chatFile = Fname;
    Fport->UseDtrAsPower = CheckBox1->isChecked();
    Fport->ConnectionCheckPeriod = StrToIntDef(Trim(S(Edit1->text())), Fport->ConnectionCheckPeriod);
  }
  accept();
}

TChatFileForm* GetChatFileForm() { return GetForm<TChatFileForm>(); }

namespace {
// Joins what the dialog can change into one text for comparison. The separator byte keeps fields
// from running together: text "ab" with name "c" must differ from "a" with "bc".
std::string ChatState(const Port& p) {
  return p.chatFileText() + '\x01' + p.chatFile + '\x01' + (p.UseDtrAsPower ? "1" : "0") + '\x01' +
         std::to_string(p.ConnectionCheckPeriod);
}
}  // namespace

bool EditPortChatFile(TGWSetupData& doc, Port& prt) {
  TChatFileForm* f = GetChatFileForm();
  if (f->isVisible()) return false;
  f->Setprt(&prt);
  const std::string before = ChatState(prt);
  // The state is compared after the dialog has closed, so an OK without a difference returns false
  // and does not mark the configuration.
  const bool ok = ShowModal(*f) == QDialog::Accepted && ChatState(prt) != before;
  if (ok) doc.confChange(true);
  return ok;
}

// ---- SMS ----
TFrame_SMS::TFrame_SMS(QWidget* parent) : QWidget(parent) {
  setObjectName("Frame_SMS");
  auto* l = new QFormLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  Edit_PhoneNumber = Edit(this, "Edit_PhoneNumber");
  Edit_MaxSMSCount = Edit(this, "Edit_MaxSMSCount");
  CheckBox_AllowReboot = Check(this, "CheckBox_AllowReboot", "Allow reboot command");
  CheckBox_AllowCommands = Check(this, "CheckBox_AllowCommands", "Allow commands (digital and analog)");
  l->addRow("Phone:", Edit_PhoneNumber);
  l->addRow("Max number of daily SMS'es:", Edit_MaxSMSCount);
  l->addRow(CheckBox_AllowReboot);
  l->addRow(CheckBox_AllowCommands);
  // MaxSMSCountChange sets the text again from inside this signal. The second round finds it
  // already normal and stops.
  connect(Edit_MaxSMSCount, &QLineEdit::textChanged, this, GuardSlot([this] { MaxSMSCountChange(); }));
}

// Keeps a plain number in the edit at all times: an emptied edit and "abc" turn into "0", and "05"
// into "5".
void TFrame_SMS::MaxSMSCountChange() {
  const QString t = QString::number(StrToIntDef(Trim(S(Edit_MaxSMSCount->text())), 0));
  if (Edit_MaxSMSCount->text() != t) Edit_MaxSMSCount->setText(t);
}

TForm_SMS::TForm_SMS(QWidget* parent) : QDialog(parent) {
  setObjectName("Form_SMS");
  setWindowTitle("SMS");
  auto* top = new QVBoxLayout(this);
  top->setSizeConstraint(QLayout::SetFixedSize);
  Frame_SMS1 = new TFrame_SMS(this);
  Frame_SMS1->setObjectName("Frame_SMS1");
  top->addWidget(Frame_SMS1);
  CheckBox_ForbPort = Check(this, "CheckBox_ForbPort", "Forbid this port for all objects");
  // A starting state and not a port setting: FormShow does not load this box, so a later show
  // finds it as the user left it.
  CheckBox_ForbPort->setChecked(true);
  top->addWidget(CheckBox_ForbPort);
  top->addLayout(OkCancelRow(this, Button_OK, Button_Cancel));
  connect(Button_OK, &QPushButton::clicked, this, GuardSlot([this] { Button_OKClick(); }));
  connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_SMS::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

// accept() and reject() both end here, so the form lets go of the port however it closes.
// Button_OKClick must therefore write before calling accept(), and each show needs prt set anew.
void TForm_SMS::done(int r) {
  prt = nullptr;
  QDialog::done(r);
}

void TForm_SMS::FormShow() {
  // Without a port the frame is greyed out, and Button_OKClick skips the write on the same
  // condition.
  Frame_SMS1->setEnabled(prt != nullptr);
  if (!prt) return;
  const ProtoSMSData& s = prt->SMSData;
  Frame_SMS1->Edit_PhoneNumber->setText(Q(s.PhoneNumber));
  Frame_SMS1->Edit_MaxSMSCount->setText(QString::number(s.MaxSMSCount));
  Frame_SMS1->CheckBox_AllowReboot->setChecked(s.AllowReboot);
  Frame_SMS1->CheckBox_AllowCommands->setChecked(s.AllowCommands);
}

void TForm_SMS::Button_OKClick() {
  TGWSetupData* d = MainConfigData();
  if (prt && Frame_SMS1->isEnabled()) {
    ProtoSMSData& s = prt->SMSData;
    s.PhoneNumber = S(Frame_SMS1->Edit_PhoneNumber->text());
    s.MaxSMSCount = StrToIntDef(Trim(S(Frame_SMS1->Edit_MaxSMSCount->text())), 0);
    s.AllowReboot = Frame_SMS1->CheckBox_AllowReboot->isChecked();
    s.AllowCommands = Frame_SMS1->CheckBox_AllowCommands->isChecked();
    // The port goes to the document by its number counted from 1, so id 1 is passed as "2".
    if (CheckBox_ForbPort->isChecked() && d) d->ForbPortsAddAll(std::to_string(prt->id() + 1));
  }
  if (d) d->confChange(true);
  accept();
}

TForm_SMS* GetForm_SMS() { return GetForm<TForm_SMS>(); }

bool EditPortSMS(TGWSetupData&, Port& prt) {
  TForm_SMS* f = GetForm_SMS();
  if (f->isVisible()) return false;
  // Set for each call because done() clears it; FormShow reads it during ShowModal.
  f->prt = &prt;
  return ShowModal(*f) == QDialog::Accepted;
}

// ---- DNP periods ----
TDNPPeriods::TDNPPeriods(QWidget* parent) : QDialog(parent) {
  setObjectName("DNPPeriods");
  setWindowTitle("DNP Periods");
  auto* top = new QVBoxLayout(this);
  top->setSizeConstraint(QLayout::SetFixedSize);
  auto* pnl = new QWidget(this);
  pnl->setObjectName("DNPSettingsPnl");
  auto* l = new QFormLayout(pnl);
  IntegrityEdt = Edit(pnl, "IntegrityEdt");
  Class1Edt = Edit(pnl, "Class1Edt");
  Class2Edt = Edit(pnl, "Class2Edt");
  Class3Edt = Edit(pnl, "Class3Edt");
  // Ten digits: a period of the device's 32-bit field can have them.
  for (QLineEdit* e : {IntegrityEdt, Class1Edt, Class2Edt, Class3Edt}) {
    DigitsOnly(e);
    e->setMaxLength(10);
  }
  l->addRow("Intergity period (ms)", IntegrityEdt);
  l->addRow("Class 1 period   (ms)", Class1Edt);
  l->addRow("Class 2 period   (ms)", Class2Edt);
  l->addRow("Class 3 period   (ms)", Class3Edt);
  OKBtn = Button(pnl, "OKBtn", "OK");
  OKBtn->setDefault(true);
  l->addRow(OKBtn);
  top->addWidget(pnl);
  connect(OKBtn, &QPushButton::clicked, this, GuardSlot([this] { OKBtnClick(); }));
}

// Loads the edits right away, so it has to run before each show to pick up the device's current
// periods. A null device leaves the old texts standing, and OK then writes nothing.
void TDNPPeriods::Setdev(Device* v) {
  FDev = v;
  if (!v) return;
  IntegrityEdt->setText(QString::number(v->DNPIntegrityScanPeriod()));
  Class1Edt->setText(QString::number(v->DNPScan1Period()));
  Class2Edt->setText(QString::number(v->DNPScan2Period()));
  Class3Edt->setText(QString::number(v->DNPScan3Period()));
}

// An emptied edit keeps its period: the edits take digits only. A period past the 32-bit
// field is refused, naming it, and the window stays open.
void TDNPPeriods::OKBtnClick() {
  if (FDev) {
    const std::pair<QLineEdit*, const char*> edits[] = {{IntegrityEdt, "Intergity period (ms)"},
                                                        {Class1Edt, "Class 1 period (ms)"},
                                                        {Class2Edt, "Class 2 period (ms)"},
                                                        {Class3Edt, "Class 3 period (ms)"}};
    // All four edits are checked before the first period is set, so a refusal leaves the device as
    // it was.
    for (const auto& [e, label] : edits) {
      const std::string t = Trim(S(e->text()));
      std::int32_t n = 0;
      const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
      // from_chars reports a value past the range, such as 2147483648, through r.ec. It reports an
      // empty text as an error as well, hence the test for one first: an emptied edit is allowed.
      if (!t.empty() && (r.ec != std::errc() || r.ptr != t.data() + t.size())) {
        ShowMessage(std::string(label) + " " + t + ": allowed value range: 0..2147483647", {}, mtWarning);
        e->setFocus();
        return;
      }
    }
    // The current period is the fallback, which is how an emptied edit keeps it.
    auto v = [](QLineEdit* e, std::int32_t old) { return StrToIntDef(Trim(S(e->text())), old); };
    FDev->SetDNPIntegrityScanPeriod(v(IntegrityEdt, FDev->DNPIntegrityScanPeriod()));
    FDev->SetDNPScan1Period(v(Class1Edt, FDev->DNPScan1Period()));
    FDev->SetDNPScan2Period(v(Class2Edt, FDev->DNPScan2Period()));
    FDev->SetDNPScan3Period(v(Class3Edt, FDev->DNPScan3Period()));
  }
  accept();
}

TDNPPeriods* GetDNPPeriods() { return GetForm<TDNPPeriods>(); }

bool EditDevicePeriodsDNP(TGWSetupData& doc, Device& dev) {
  TDNPPeriods* f = GetDNPPeriods();
  f->Setdev(&dev);
  // Reads the device anew at each call; the first result has to be taken before the show, since OK
  // changes the device in place.
  auto state = [&] {
    return std::vector<std::int32_t>{dev.DNPIntegrityScanPeriod(), dev.DNPScan1Period(), dev.DNPScan2Period(),
                                     dev.DNPScan3Period()};
  };
  const auto before = state();
  // True after an OK that altered at least one period; retyping the same numbers leaves the
  // configuration unmarked.
  const bool ok = ShowModal(*f) == QDialog::Accepted && state() != before;
  if (ok) doc.confChange(true);
  return ok;
}

}  // namespace gw
