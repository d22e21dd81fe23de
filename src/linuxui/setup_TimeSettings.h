#pragma once
// The time settings dialog and its frames: GPS input, NTP client and server, the list of
// named time zones with the local zone, and the ptp4l instances.
#include <QDialog>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "setup_LinuxConf_Strings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace gw {

class TLinuxConf_NTP;
class TLinuxConf_PTP;
class TPosixTimezoneString;

// ---- window-free rules ----
// The word after "server" in an ntp.conf server line; empty when there is none.
std::string NTPServerAddress(const std::string& line);
// One server line per non-empty address; the first row alone may carry the primary mark.
TStrings NTPClientLines(const std::vector<std::string>& rows, bool primary);
// The whole hours of a display-form offset; 2 when it is not a plain integer.
int TimeZoneCorrection(const std::string& offset1);
// The general configuration's flag: 0 when the zone has daylight saving, 1 when not.
std::uint8_t UseDaylightSavingsFlag(const TPosixTimezoneString& zone);
// On these ports GPS and the NTP client may run together.
bool GPSPortKeepsNTPClient(int port);

class TFrame_NTP_Client_Server : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_NTP_Client_Server(QWidget* parent = nullptr);
  // owner: what the model belongs to; the addresses of a client switched off are kept for it.
  void Setntp(TLinuxConf_NTP* ntp, const void* owner = nullptr);
  // Writes the controls into the model and returns it.
  TLinuxConf_NTP* ntp();
  void CheckBox_NTPClient_enableClick();
  void CellEdited(int row);
  std::vector<std::string> addresses() const;

  QGroupBox* GroupBox_NTP_Client = nullptr;
  QTableWidget* AdvStringGrid_servers = nullptr;
  QCheckBox* CheckBox_NTPClient_enable = nullptr;
  QSpinBox* UpDown_Timeout = nullptr;
  QCheckBox* CheckBoxPrimary = nullptr;
  QGroupBox* GroupBox_NTP_Server = nullptr;
  QCheckBox* CheckBox_NTPServer_enable = nullptr;
  QSpinBox* UpDown_Stratum = nullptr;

 private:
  void setRow(int row, const QString& address);
  void renumber();
  TLinuxConf_NTP* Fntp = nullptr;
  bool Floading = false;
  // The server list of a client the user switched off: the device files cannot hold it
  // without ntpd using it, so the frame keeps it for the rest of the run.
  const void* FkeptOwner = nullptr;
  std::vector<std::string> FkeptAddresses;
  bool FkeptPrimary = false;
};

class TFrame_TImezoneList : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_TImezoneList(QWidget* parent = nullptr);
  void init();
  void Apply();
  void refresh();
  // The Delete key on a row: refused for the "new" row and the local zone's row.
  bool DeleteRow(int row);
  // A double click on a row: the zone editor, modally; the "new" row adds a zone.
  void EditRow(int row);

  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ComboBox_TZList = nullptr;
  QTableWidget* AdvStringGrid_TZList = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The zones of the rows above "new", as names (the list's objects may move).
  std::vector<std::string> Fnames;
};

class TFrame_PTP : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_PTP(QWidget* parent = nullptr);
  ~TFrame_PTP() override;
  void init();
  void Apply();
  // A cell's text as typed, stored through the instance's normalisation.
  void SetCell(int row, int col, const std::string& text);
  std::string CellText(int row, int col) const;
  bool DeleteRow(int row);
  int instanceRows() const;

  QGroupBox* GroupBox_PTP = nullptr;
  QTableWidget* AdvStringGrid_PTP = nullptr;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  TLinuxConf_PTP& instance(int row);
  bool rowHasInstance(int row) const;
  void showRow(int row);
  void resizeGrid();
  std::vector<std::unique_ptr<TLinuxConf_PTP>> Frows;
  bool Floading = false;
};

class TForm_Time_Settings : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Time_Settings(QWidget* parent = nullptr);
  ~TForm_Time_Settings() override;
  void FormShow();
  void Button_OKClick();
  void refresh();
  void CheckBox_GPS_enabledMouseUp();
  void ComboBox_GPS_PortCloseUp();
  int selectedGPSPort() const;

  QGroupBox* GroupBox_GPS = nullptr;
  QCheckBox* CheckBox_GPS_enabled = nullptr;
  QLabel* Label_GPS_Port = nullptr;
  QComboBox* ComboBox_GPS_Port = nullptr;
  TFrame_NTP_Client_Server* Frame_NTP_Client_Server1 = nullptr;
  TFrame_TImezoneList* Frame_TImezoneList1 = nullptr;
  TFrame_PTP* Frame_PTP1 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void c1Rule();
  // The NTP model the frame edits: a copy, so that Cancel leaves the document's as it was.
  std::unique_ptr<TLinuxConf_NTP> FntpCopy;
};

TForm_Time_Settings* GetForm_Time_Settings();

}  // namespace gw
