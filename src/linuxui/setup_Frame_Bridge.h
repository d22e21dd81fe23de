#pragma once
// The bridge side of a bridge interface: enable, member list and spanning tree.
#include <QWidget>
#include <memory>
#include <string>

#include "setup_LinuxConf_NetIf.h"
#include "setup_upDownEdit.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

namespace gw {

class TFrame_STP : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_STP(QWidget* parent = nullptr);
  const TLinuxConf_Network_ethBrXSTP& stp() const { return Fstp; }
  void Setstp(const TLinuxConf_Network_ethBrXSTP& s);
  void UpdateVisual();
  void CheckBox_STPClick();

  QGroupBox* GroupBox_STP;
  QCheckBox* CheckBox_STP;
  QWidget* Panel_Priority;
  QComboBox* ComboBox_Priority;
  QWidget* Panel_ForwardDelay;
  TUpDownEdit* Edit_ForwardDelay;
  QWidget* Panel_HelloTime;
  TUpDownEdit* Edit_HelloTime;
  QWidget* Panel_MaxMessageAge;
  TUpDownEdit* Edit_MaxMessageAge;

 private:
  void Show();
  TLinuxConf_Network_ethBrXSTP Fstp;
};

class TFrame_Bridge : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_Bridge(QWidget* parent = nullptr);
  ~TFrame_Bridge() override;

  TLinuxConf_Network_ethBrX* brX() const { return FbrX; }
  void SetbrX(TLinuxConf_Network_ethBrX* br);
  // The scratch bridge with the member list as typed.
  const TLinuxConf_Network_ethBrX& tmpData();
  bool isValidData();
  bool isInBridge(const std::string& ifname);
  static bool validateIfList(const std::string& text);
  void updateVisual();
  void Apply();
  void CheckBox_EnableBridgeClick();

  QGroupBox* GroupBox_Bridge;
  QCheckBox* CheckBox_EnableBridge;
  QWidget* Panel_Interfaces;
  QLineEdit* Edit_BridgeInterfaces;
  TFrame_STP* Frame_STP1;

 private:
  TLinuxConf_Network_ethBrX* FbrX = nullptr;
  std::unique_ptr<TLinuxConf_Network_ethBrX> Fdata;
  // As shown from the model: an enabled bridge of one member shows unchecked, and OK
  // without touching the box keeps the model's flag.
  bool FshownChecked = false;
  bool FmodelEnabled = false;
};

}  // namespace gw
