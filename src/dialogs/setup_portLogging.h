#pragma once
// A port's packet logging: off, to a capture file on the device, or streamed to a
// receiver. The choice lives in the port and, as an entry keyed by the port, in the
// device's log-conf.xml.
#include <cstdint>
#include <string>

#include <QDialog>

#include "setup_log_conf_xml.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace gw {

class Port;

// Four decimal numbers 0..255 without leading zeros, separated by dots, nothing else.
bool IsDottedIPv4(const std::string& text);

// The log-conf.xml entry of a port's mode (0 off, 1 capture file, 2 receiver). Built field
// by field: a comment holding ";" or quotes stays one field.
TLogConf PortLoggingEntry(std::int32_t portId, const std::string& comment, int mode, const std::string& ip,
                          const std::string& port);

class TLoggingForm : public QDialog {
 public:
  explicit TLoggingForm(QWidget* parent = nullptr);

  Port* prt = nullptr;

  QWidget* pnlLogging = nullptr;
  QComboBox* cmbMode = nullptr;
  QLineEdit* edtIP = nullptr;
  QLineEdit* edtPrt = nullptr;

  void cmbModeChange();
  void FormActivate();
  // Whether the dialog may close; tells the user why not.
  bool FormCloseQuery();
  void FormHide();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Escape closes as the close box does: through the check and the store.
  void reject() override;

 private:
  void enableEdits();
};

TLoggingForm* GetLoggingForm();
// Shows the dialog for the port and stores the chosen mode in it.
void EditPortLogging(Port& port);

}  // namespace gw
