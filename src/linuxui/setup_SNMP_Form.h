#pragma once
// The device's SNMP agent: on or off, interface, managers, contact, location, community
// and up to five trap sinks (etc/snmp/snmpd.conf, etc/default/snmpd, firewall script).
#include <QDialog>
#include <QWidget>
#include <string>

#include "setup_LinuxConf_Strings.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace gw {

class TLinuxConf_SNMP;

// A model sink line: "host" "community" (each quoted, one blank). False when the line does
// not hold exactly two parts.
bool SplitTrapSink(const std::string& line, std::string& ip, std::string& community);
std::string TrapSinkLine(const std::string& ip, const std::string& community);
// Whether a sink's cell is painted valid: an address cell holds a dotted address, a
// community cell is not blank; a row with both cells blank is valid.
bool TrapSinkCellValid(bool ipColumn, const std::string& ip, const std::string& community);
// Whether snmpd.conf grants write access: an rwcommunity line, in any letter case.
bool SNMPConfHasWriteCommunity(const TStrings& lines);
// The rwcommunity lines taken out: the agent then answers reads only.
void RemoveWriteCommunity(TStrings& lines);
// The manager field's check: addresses, addresses with prefix or networks, comma-separated.
bool SNMPManagersValid(const std::string& text);

class TFrame_SNMP : public QWidget {
  Q_OBJECT
 public:
  static constexpr int MaxSinks = 5;

  explicit TFrame_SNMP(QWidget* parent = nullptr);
  void init();
  void setTrapSinks(const TStrings& lines);
  void getTrapSinks(TStrings& lines) const;
  void CheckBoxEnableClick();
  void Edit_ManagementIP1Change();
  // After an edit of a sink cell (row counted from 0, without header).
  void SinkEdited(int row);
  void RemoveSink(int row);
  void UpdateSinkColours();
  int sinkRows() const;

  QCheckBox* CheckBoxEnable = nullptr;
  QWidget* PanelMain = nullptr;
  QComboBox* ComboBox_Interface1 = nullptr;
  QLineEdit* Edit_ManagementIP1 = nullptr;
  QLineEdit* Edit_SystemContact = nullptr;
  QLineEdit* Edit_SystemLocation = nullptr;
  QLineEdit* Edit_Community = nullptr;
  QGroupBox* GroupBox_TrapSinks = nullptr;
  QTableWidget* AdvStringGrid_TrapSinks = nullptr;

 private:
  void renumber();
  void resizeGrid();
  bool Floading = false;
  // Sink lines the grid cannot show (not two parts, or past the fifth): written back as read.
  TStrings FkeptSinks;
};

class TFormSNMP : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSNMP(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();

  TFrame_SNMP* Frame_SNMP1 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The file granted write access when the dialog opened; without it none is added.
  bool FwriteInFile = false;
};

TFormSNMP* GetFormSNMP();

}  // namespace gw
