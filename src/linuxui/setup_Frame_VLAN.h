#pragma once
// The small frames an interface page stacks: a DHCP server range, a VLAN with its own
// range, and an additional (alias) address.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "setup_LinuxConf_NetIf.h"
#include "setup_netEdits.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gw {

class TFrame_DHCPrange : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_DHCPrange(QWidget* parent = nullptr);

  TDHCP_range FDhcpRange;
  // The enclosing VLAN's verdict, when the range sits in one.
  std::function<bool()> FownerValid;

  // The range as a dnsmasq line, empty when invalid or disabled.
  std::string dhcpRangeString();
  void SetdhcpRangeString(const std::string& text);
  bool isDataValid() const;
  void updateVisual();
  void SetCaption(const QString& caption);

  QGroupBox* GroupBox_DHCP;
  QCheckBox* CheckBox_enableDHCP;
  QLabel* Label_start;
  QLineEdit* Edit_StartIP;
  QLabel* Label_end;
  QLineEdit* Edit_EndIP;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Edit_StartIPChange(QLineEdit* e);
};

class TFrame_VLAN : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_VLAN(QWidget* parent = nullptr);

  void init(const std::string& dev, const std::string& id);
  void Setvlan(const TLinuxConf_IpAndMask* v);
  void SetethBaseName(const std::string& name) { FethBaseName = name; }
  std::string ipAndMask() const;
  void SetipAndMask(const std::string& text);
  std::string ip() const;
  std::uint8_t mask() const;
  std::int32_t id() const;
  const std::string& devName() const { return Fname; }
  const std::string& portlist() const { return Fportlist; }
  void Setportlist(const std::string& p);
  bool isDataValid() const;
  // Adds the VLAN to the list when valid; false when it was left out.
  bool AddToList(TLInuxConf_VLANList& list) const;
  // A duplicate of an earlier VLAN's id is marked and left out.
  void SetDuplicate(bool dup);

  QGroupBox* GroupBox_VLAN0;
  TUpDownEdit* Edit_VLAN_id;
  QLineEdit* Edit_VLAN_IP;
  TMaskEdit* Edit_VLAN_mask;
  QLabel* Label_VLAN_mask2;
  TFrame_DHCPrange* Frame_DHCPrange1;
  QPushButton* BitBtn_delete;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Edit_VLAN_idChange();
  void UpdateIdColour();
  void Caption();
  void SetName(const std::string& name);

  std::string Fname;
  std::string Fdev = "ethX";
  std::string Fid;
  const TLinuxConf_IpAndMask* Fvlan = nullptr;
  std::string Fportlist;
  std::string FethBaseName;
  bool Fduplicate = false;
};

class TFrame_AdditionalIP : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_AdditionalIP(QWidget* parent = nullptr);

  void init(const std::string& dev, std::int32_t id);
  void Setaip(const TLinuxConf_IpAndMask* a);
  void SetethBaseName(const std::string& name) { FethBaseName = name; }
  std::string ipAndMask() const;
  void SetipAndMask(const std::string& text);
  std::string ip() const;
  std::uint8_t mask() const;
  std::int32_t id() const { return Fid; }
  const std::string& devlabel() const { return Fname; }
  const std::string& portlist() const { return Fportlist; }
  void Setportlist(const std::string& p);
  bool isDataValid() const;
  bool AddToList(TLInuxConf_AIPList& list) const;

  QGroupBox* GroupBox_Additional0;
  QLineEdit* Edit_IP_eth01;
  TMaskEdit* Edit_Mask_eth01;
  QLabel* Label_Mask_eth01b;
  QPushButton* BitBtn_delete;

 private:
  void Caption();

  std::string Fname;
  std::string Fdev;
  std::int32_t Fid = 0;
  std::string Fportlist;
  std::string FethBaseName;
  const TLinuxConf_IpAndMask* Faip = nullptr;
};

// Splits "address/prefix" at the first "/": the address, and the prefix (24 when it is
// no number; -1 when there is no "/").
void SplitIpAndMask(const std::string& text, std::string& address, std::int32_t& prefix);

}  // namespace gw
