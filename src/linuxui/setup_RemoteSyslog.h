#pragma once
// The remote syslog target of etc/default/syslogd (three key=value lines, owned whole by
// this window), and the timing settings window (the start-up wait for sub-device data).
#include <QDialog>
#include <string>

#include "setup_LinuxConf_Strings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace gw {

struct TRemoteSyslogEntry {
  bool enabled = true;
  std::string ip;
  std::string port;
};

// The file's lines as the window shows them; other keys are dropped.
TRemoteSyslogEntry ReadRemoteSyslog(const TStrings& lines);
// Four decimal numbers 0..255 without leading zeros, separated by dots.
bool RemoteSyslogAddressValid(const std::string& ip);
// Empty when the entry can be stored (or is blank: no remote logging), else what is wrong.
std::string RemoteSyslogProblem(const TRemoteSyslogEntry& e);
// Blank entry: no lines. Otherwise the three lines (blanks removed from address and port).
TStrings RemoteSyslogLines(const TRemoteSyslogEntry& e);

class TRemoteSyslogForm : public QDialog {
  Q_OBJECT
 public:
  explicit TRemoteSyslogForm(QWidget* parent = nullptr);
  void FormShow();
  // Stores; false (file kept) when the entry is not valid and the user keeps the window open.
  bool FormClose();
  void edtIPChange();
  TRemoteSyslogEntry entry() const;

  QCheckBox* ChkEnable = nullptr;
  QLineEdit* edtIP = nullptr;
  QLineEdit* edtPort = nullptr;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;
};

TRemoteSyslogForm* GetRemoteSyslogForm();

class TClockTimezone_Settings : public QDialog {
  Q_OBJECT
 public:
  explicit TClockTimezone_Settings(QWidget* parent = nullptr);
  void FormShow();
  void FormClose();

  QSpinBox* UpDown_InitTimeout = nullptr;

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  int FshownTimeout = -1;  // what the spin showed on opening
};

TClockTimezone_Settings* GetClockTimezone_Settings();

}  // namespace gw
