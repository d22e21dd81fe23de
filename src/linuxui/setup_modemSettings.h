#pragma once
// The cellular modem (the ppp0 link) on or off, and for each of the two SIM cards the
// access point name, the PIN, the network generation and the operator. The SIM models
// generate the chat scripts and the SIM settings files.
#include <string>
#include <vector>

#include <QDialog>
#include <QGroupBox>
#include <QWidget>

#include "setup_LinuxConf_Modem.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace gw {

// ---- the operator list, without a window ----
// The operator code of a list line: its second CSV field ("" for "auto").
std::string OperatorCodeOf(const std::string& line);
// The item to select for a code in items (items[0] is "auto"): the first line with that
// code; for a whole number not listed, a ",code,Custom" item appended; "auto" otherwise.
int ResolveOperator(std::vector<std::string>& items, const std::string& code);
// The built-in operator lines with "auto" first.
std::vector<std::string> OperatorItems();

class TFrame_SIM_Modem_Settings : public QGroupBox {
 public:
  explicit TFrame_SIM_Modem_Settings(const QString& caption, QWidget* parent = nullptr);

  QComboBox* ComboBox_Network = nullptr;
  QLineEdit* Edit_SIM_APN = nullptr;
  QLineEdit* Edit_SIM_PIN = nullptr;
  QComboBox* ComboBox_Operator = nullptr;
  QCheckBox* CheckBox_QoS = nullptr;

  // Loads the model into the controls.
  void Setdata(const TLinuxConf_ChatFile& model);
  // The controls stored into a copy of the last loaded model.
  TLinuxConf_ChatFile data();
  void updateVisual();

 private:
  void selectOperator(const std::string& code);
  TLinuxConf_ChatFile FData;
  std::vector<std::string> Foperators;
};

class TFrame_Modem_settings2 : public QWidget {
 public:
  explicit TFrame_Modem_settings2(QWidget* parent = nullptr);

  QCheckBox* CheckBox_GPRSModem_enable = nullptr;
  TFrame_SIM_Modem_Settings* Frame_SIM_Modem_Settings1 = nullptr;
  TFrame_SIM_Modem_Settings* Frame_SIM_Modem_Settings2 = nullptr;
  QWidget* Panel_UpAddr = nullptr;
  QLineEdit* Edit_GPRSModem_UpAddr = nullptr;

  bool sim2Enabled() const { return Fsim2Enabled; }
  void Setsim2Enabled(bool v) { Fsim2Enabled = v; }
  void Setsim(int index, const TLinuxConf_ChatFile& model);
  TLinuxConf_ChatFile sim(int index);
  void updateVisual();

 private:
  bool Fsim2Enabled = true;
};

class TForm_QBM_Modem_Settings : public QDialog {
 public:
  explicit TForm_QBM_Modem_Settings(QWidget* parent = nullptr);

  TFrame_Modem_settings2* Frame_Modem_settings21 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

  void FormShow();
  // Stores and closes; stays open when a value cannot stand in the device files.
  void Button_OKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string FupAddrShown;
};

TForm_QBM_Modem_Settings* GetForm_QBM_Modem_Settings();

}  // namespace gw
