/*
 * Lets the user pick a port's packet logging and keeps the port and its entry in the log
 * configuration in step. EditPortLogging hands the port and its mode to the form and runs it
 * modally; on showing, the form reads a receiver's address back from the stored entry. Closing
 * runs the field check first and, once that passes, writes the entry and marks the configuration
 * changed. Only after the modal loop ends is the mode put into the port, so until then the port
 * still holds the old one.
 */
#include "setup_portLogging.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Frame.h"
#include "setup_MainAccess.h"
#include "setup_data.h"
#include "setup_forms.h"
#include "setup_general.h"
#include "setup_messages.h"

namespace gw {

// Four decimal parts 0..255, no leading zeros (inet_aton would read those as octal).
bool IsDottedIPv4(const std::string& text) {
  int parts = 0;
  std::size_t i = 0;
  while (true) {
    const std::size_t start = i;
    int value = 0;
    // At most three digits are taken, so value stays below 1000 and cannot overflow; a fourth
    // digit then fails the dot test below.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    const std::size_t len = i - start;
    if (len == 0 || value > 255 || (len > 1 && text[start] == '0')) return false;
    ++parts;
    if (i == text.size()) return parts == 4;
    if (text[i] != '.' || parts == 4) return false;
    ++i;
  }
}

TLogConf PortLoggingEntry(std::int32_t portId, const std::string& comment, int mode, const std::string& ip,
                          const std::string& port) {
  TLogConf c;
  switch (mode) {
    case 1:
      c.Init(lt_pcap_file);
      c.prt_comment = comment;
      break;
    case 2:
      c.Init(lt_pcap_socket);
      c.prt_comment = comment;
      c.rHost = ip;
      c.rPort = port;
      break;
    // Any other mode counts as off, and the address and comment are then not carried over.
    default:
      c.Init(lt_off);
      break;
  }
  c.prt_id = portId;
  return c;
}

TLoggingForm::TLoggingForm(QWidget* parent) : QDialog(parent) {
  setObjectName("LoggingForm");
  setWindowTitle("Logging");
  auto* top = new QVBoxLayout(this);
  pnlLogging = new QWidget(this);
  pnlLogging->setObjectName("pnlLogging");
  top->addWidget(pnlLogging);
  auto* form = new QFormLayout(pnlLogging);
  cmbMode = new QComboBox(pnlLogging);
  cmbMode->setObjectName("cmbMode");
  cmbMode->addItems({"OFF", "CONSOLE", "PCAP CLIENT"});
  edtIP = new QLineEdit(pnlLogging);
  edtIP->setObjectName("edtIP");
  edtPrt = new QLineEdit(pnlLogging);
  edtPrt->setObjectName("edtPrt");
  edtPrt->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtPrt));
  form->addRow("Mode:", cmbMode);
  form->addRow("IP:", edtIP);
  form->addRow("Port:", edtPrt);
  edtIP->setEnabled(false);
  edtPrt->setEnabled(false);
  // Connected after the list is filled, because adding the first item already changes the current
  // index.
  connect(cmbMode, &QComboBox::currentIndexChanged, this, GuardSlot([this] { cmbModeChange(); }));
  setMinimumWidth(280);
}

void TLoggingForm::enableEdits() {
  const bool remote = cmbMode->currentIndex() == 2;
  edtIP->setEnabled(remote);
  edtPrt->setEnabled(remote);
}

void TLoggingForm::cmbModeChange() { enableEdits(); }

void TLoggingForm::FormActivate() {
  enableEdits();
  // Only a port already stored as receiver has an address to load; otherwise the fields keep their
  // text.
  if (!prt || prt->loggingMode != 2) return;
  TLogConfXML* xml = MainLinuxConf()->FromLogConf();
  // The lookup key is the type and the port id, "PCAPS;7" for id 7.
  const TLogConf found = xml->GetLogConf(TLogConf("PCAPS;" + std::to_string(prt->id())));
  edtIP->setText(QString::fromStdString(found.rHost));
  edtPrt->setText(QString::fromStdString(found.rPort));
}

bool TLoggingForm::FormCloseQuery() {
  if (cmbMode->currentIndex() != 2) return true;
  if (!IsDottedIPv4(edtIP->text().toStdString())) {
    ShowMessage("Illegal IP Address!", "Error", mtError);
    return false;
  }
  // The device connects to the receiver: a port it cannot use is refused here.
  if (!IsValidPortText(edtPrt->text().toStdString())) {
    ShowMessage("Illegal port: give 1 to 65535!", "Error", mtError);
    return false;
  }
  return true;
}

// Runs on every accepted close, with the mode as picked. The entry must be added before ToLogConf
// writes it back, and the frame is refreshed after that so it shows the new state.
void TLoggingForm::FormHide() {
  if (!prt) return;
  TLinuxConf* lc = MainLinuxConf();
  TLogConfXML* xml = lc->FromLogConf();
  xml->Add(PortLoggingEntry(prt->id(), prt->Comment(), cmbMode->currentIndex(), edtIP->text().toStdString(),
                            edtPrt->text().toStdString()));
  lc->ToLogConf();
  if (TLinuxConfFrame* f = MainLinuxConfFrame()) f->fromLinuxConf();
  if (TGWSetupData* d = MainConfigData()) d->confChange(true);
}

void TLoggingForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormActivate(); });
}

void TLoggingForm::closeEvent(QCloseEvent* event) {
  // Starts as false, so a check that does not finish counts as a refusal and the dialog stays
  // open.
  bool ok = false;
  Guarded([&] { ok = FormCloseQuery(); });
  if (!ok) {
    event->ignore();
    return;
  }
  Guarded([this] { FormHide(); });
  event->accept();
  // Ends the modal loop; QDialog's own close handling would call our reject again.
  QDialog::reject();
}

void TLoggingForm::reject() { close(); }

TLoggingForm* GetLoggingForm() { return GetForm<TLoggingForm>(); }

void EditPortLogging(Port& port) {
  TLoggingForm* f = GetLoggingForm();
  f->prt = &port;
  // A stored mode above 2 has no list item: 3 is shown as OFF and becomes 0 in the port
  // afterwards.
  f->cmbMode->setCurrentIndex(port.loggingMode <= 2 ? port.loggingMode : 0);
  ShowModal(*f);
  const bool remote = f->cmbMode->currentIndex() == 2;
  f->edtIP->setEnabled(remote);
  f->edtPrt->setEnabled(remote);
  port.loggingMode = static_cast<std::uint8_t>(f->cmbMode->currentIndex());
}

}  // namespace gw
