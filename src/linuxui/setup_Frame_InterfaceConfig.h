#pragma once
// The page of one Ethernet interface (or a bridge's address side): address, prefix,
// gateway, comment, its DHCP range, additional addresses and VLANs.
#include <QWidget>
#include <memory>
#include <string>

#include "setup_Frame_VLAN.h"
#include "setup_childFrameStack.h"

class QPushButton;
class QScrollArea;

namespace gw {

class TFrame_InterfaceConfig : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxAdditionalIP = 8;
  static constexpr int kMaxVLAN = 16;

  explicit TFrame_InterfaceConfig(QWidget* parent = nullptr);
  ~TFrame_InterfaceConfig() override;

  void SetethX(TLinuxConf_Network_ethX* ethX);
  TLinuxConf_Network_ethX* ethX() const { return FethX; }
  const std::string& ethBaseName() const { return FethBaseName; }
  void SetethBaseName(const std::string& name);
  void Setsplit(bool split) { FSplit = split; }
  TonGetStringListEvent onGetIfUseList;
  TBeforeDeletEvent onBeforeDeleteAIP;
  TBeforeDeletEvent onBeforeDeleteVLAN;

  void UpdateVisual();
  void bridged(const std::string& br);
  void Apply();
  void tmpIFListA(TStrings& dest, bool all) const;
  void tmpIFIPMaskListA(TStrings& dest, bool all) const;
  std::string IpAndMask(const std::string& ifname) const;
  bool ipValid() const;

  void Button_AddIPClick();
  void Button_AddVLANClick();

  const std::vector<TFrame_AdditionalIP*>& additionalIPs() const { return FAdditionalIPList->items(); }
  const std::vector<TFrame_VLAN*>& vlans() const { return FVLANList->items(); }

  QLabel* Label_DisabledInfo;
  QScrollArea* ScrollBox_ethX;
  QGroupBox* GroupBox_IP;
  QLineEdit* Edit_IP;
  TMaskEdit* Edit_Mask;
  QLabel* MaskFullLabel;
  QLineEdit* Edit_GW;
  QLineEdit* Edit_Comment;
  TFrame_DHCPrange* Frame_DHCPrange1;
  QWidget* Panel_Buttons;
  QPushButton* Button_AddIP;
  QPushButton* Button_AddVLAN;

 private:
  TFrame_AdditionalIP* AddAIP();
  TFrame_VLAN* AddVLAN();
  void DeleteChild(QWidget* child);
  void RefreshButtons();
  // Later VLANs holding an earlier one's id are marked; they never reach the model.
  void MarkDuplicateVlans();
  std::int32_t prefix() const { return Edit_Mask->prefix(24); }

  std::string FethBaseName = "ethX";
  TLinuxConf_Network_ethX* FethX = nullptr;
  std::unique_ptr<TChildFrameStack<TFrame_AdditionalIP>> FAdditionalIPList;
  std::unique_ptr<TChildFrameStack<TFrame_VLAN>> FVLANList;
  bool FSplit = false;
  std::string FbridgedTo;
  // Range lines of the interface that belong to neither it nor its VLANs, written back.
  TStrings FotherRanges;
};

}  // namespace gw
