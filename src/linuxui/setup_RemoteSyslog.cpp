#include "setup_RemoteSyslog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_LinuxConf_Strings.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_generalConf.h"
#include "setup_messages.h"

namespace gw {
namespace {

std::string NoBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

bool IsNo(std::string v) {
  v = NoBlanks(v);
  std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
  return v == "no";
}

const QString kSyslogIpPattern =
    "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$";

}  // namespace

TRemoteSyslogEntry ReadRemoteSyslog(const TStrings& lines) {
  // As the shell that starts syslogd reads them: quotes, comments, "export", last wins.
  TRemoteSyslogEntry e;
  // Any letter case of "no" is off: a hand-edited "No" must not switch forwarding on.
  e.enabled = !IsNo(ShellKeyValue(lines, "SYSLOGD_REMOTE"));
  e.ip = ShellKeyValue(lines, "SYSLOGD_REMOTE_SERVER");
  e.port = ShellKeyValue(lines, "SYSLOGD_REMOTE_PORT");
  return e;
}

bool RemoteSyslogAddressValid(const std::string& ip) {
  static const QRegularExpression re(kSyslogIpPattern);
  return re.match(QString::fromStdString(ip)).hasMatch();
}

std::string RemoteSyslogProblem(const TRemoteSyslogEntry& e) {
  const std::string ip = NoBlanks(e.ip), port = NoBlanks(e.port);
  if (ip.empty() && port.empty()) return {};
  if (ip.empty()) return "Server IP: no address is given.";
  if (!RemoteSyslogAddressValid(e.ip)) return "Server IP: \"" + e.ip + "\" is not an IPv4 address.";
  if (port.empty()) return "Server Port: no port is given.";
  if (port.find_first_not_of("0123456789") != std::string::npos)
    return "Server Port: \"" + e.port + "\" is not a number.";
  if (!IsValidPortText(port)) return "Server Port: \"" + e.port + "\" is outside 1 to 65535.";
  return {};
}

TStrings RemoteSyslogLines(const TRemoteSyslogEntry& e) {
  const std::string ip = NoBlanks(e.ip), port = NoBlanks(e.port);
  if (ip.empty() && port.empty()) return {};
  return {std::string("SYSLOGD_REMOTE=") + (e.enabled ? "yes" : "no"), "SYSLOGD_REMOTE_SERVER=" + ip,
          "SYSLOGD_REMOTE_PORT=" + port};
}

TRemoteSyslogForm::TRemoteSyslogForm(QWidget* parent) : QDialog(parent) {
  setObjectName("RemoteSyslogForm");
  setWindowTitle("Remote Syslog");
  auto* form = new QFormLayout(this);
  ChkEnable = new QCheckBox(this);
  ChkEnable->setObjectName("ChkEnable");
  ChkEnable->setChecked(true);
  edtIP = new QLineEdit(this);
  edtIP->setObjectName("edtIP");
  edtPort = new QLineEdit(this);
  edtPort->setObjectName("edtPort");
  edtPort->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtPort));
  form->addRow("Enabled:", ChkEnable);
  form->addRow("Server IP:", edtIP);
  form->addRow("Server Port:", edtPort);
  edtIP->setMinimumWidth(180);
  connect(edtIP, &QLineEdit::textChanged, this, GuardSlot([this] { edtIPChange(); }));
}

void TRemoteSyslogForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TRemoteSyslogForm::FormShow() {
  ChkEnable->setChecked(true);
  edtIP->clear();
  edtPort->clear();
  TLinuxConf* lc = MainLinuxConf();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->toLinuxConf();
  if (!lc || !lc->file_syslogd) return;
  const TRemoteSyslogEntry e = ReadRemoteSyslog(lc->file_syslogd->data());
  ChkEnable->setChecked(e.enabled);
  edtIP->setText(QString::fromStdString(e.ip));
  edtPort->setText(QString::fromStdString(e.port));
  edtIPChange();
}

void TRemoteSyslogForm::edtIPChange() {
  const std::string ip = edtIP->text().toStdString();
  const bool bad = !ip.empty() && !RemoteSyslogAddressValid(ip);
  edtIP->setStyleSheet(bad ? "QLineEdit { background-color: #FA8072; }" : "QLineEdit { background-color: white; }");
}

TRemoteSyslogEntry TRemoteSyslogForm::entry() const {
  return {ChkEnable->isChecked(), edtIP->text().toStdString(), edtPort->text().toStdString()};
}

bool TRemoteSyslogForm::FormClose() {
  TLinuxConf* lc = MainLinuxConf();
  if (!lc || !lc->file_syslogd) return true;
  const TRemoteSyslogEntry e = entry();
  // A half-typed target would switch forwarding off on the device: keep the file instead.
  if (const std::string problem = RemoteSyslogProblem(e); !problem.empty()) {
    const TMsgButton b = Confirm(problem + "\nClose without storing? The file stays as it was.", "Error", mtError,
                                 mbYesNo, mbNo);
    return b == mbYes;
  }
  const TStrings lines = RemoteSyslogLines(e);
  if (lines != lc->file_syslogd->data()) lc->file_syslogd->Setdata(lines);
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
  return true;
}

void TRemoteSyslogForm::done(int r) {
  bool close = true;
  Guarded([&] { close = FormClose(); });
  if (close) QDialog::done(r);
}

TRemoteSyslogForm* GetRemoteSyslogForm() { return GetForm<TRemoteSyslogForm>(); }

// ---- timing settings ----

TClockTimezone_Settings::TClockTimezone_Settings(QWidget* parent) : QDialog(parent) {
  setObjectName("ClockTimezone_Settings");
  setWindowTitle("Timing settings");
  auto* v = new QVBoxLayout(this);
  auto* Label2 = new QLabel(
      "Timeout of waiting the information from sub-devices to reduce the ammount of data with \"Invalid\" and "
      "\"Not Topical\" flags at startup",
      this);
  Label2->setObjectName("Label2");
  Label2->setWordWrap(true);
  Label2->setMinimumWidth(320);
  v->addWidget(Label2);
  auto* GroupBox_Timeouts = new QGroupBox("Timeouts", this);
  GroupBox_Timeouts->setObjectName("GroupBox_Timeouts");
  auto* h = new QHBoxLayout(GroupBox_Timeouts);
  h->addWidget(new QLabel("Initialization timeout:", GroupBox_Timeouts));
  UpDown_InitTimeout = new QSpinBox(GroupBox_Timeouts);
  UpDown_InitTimeout->setObjectName("UpDown_InitTimeout");
  UpDown_InitTimeout->setRange(0, 32767);
  h->addWidget(UpDown_InitTimeout);
  h->addWidget(new QLabel("seconds", GroupBox_Timeouts));
  h->addStretch();
  v->addWidget(GroupBox_Timeouts);
}

void TClockTimezone_Settings::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Guarded([this] { FormShow(); });
}

void TClockTimezone_Settings::FormShow() {
  if (TGWSetupData* d = MainConfigData(); d && d->GeneralConf) {
    UpDown_InitTimeout->setValue(d->GeneralConf->DevInitTimeout);
    FshownTimeout = UpDown_InitTimeout->value();
  }
}

void TClockTimezone_Settings::FormClose() {
  TGWSetupData* d = MainConfigData();
  if (!d || !d->GeneralConf) return;
  UpDown_InitTimeout->interpretText();
  // A loaded time-out above the spin range is shown cut; unedited it stays as loaded.
  if (UpDown_InitTimeout->value() != FshownTimeout)
    d->GeneralConf->DevInitTimeout = static_cast<std::uint16_t>(UpDown_InitTimeout->value());
  d->confChange(true);
}

void TClockTimezone_Settings::done(int r) {
  Guarded([this] { FormClose(); });
  QDialog::done(r);
}

TClockTimezone_Settings* GetClockTimezone_Settings() { return GetForm<TClockTimezone_Settings>(); }

}  // namespace gw
