#pragma once
// The body of the TCP/IP settings: the Global page (host name, DNS, static hosts, default
// gateway, DHCP lease count, firewall with NAT and management access, WAN selection) and
// one page per Ethernet interface and bridge, plus the virtual and serial interfaces.
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "setup_LinuxConf_NetValues.h"
#include "setup_NetSettingsFrameClasses.h"
#include "setup_entryGrid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;

namespace gw {

class TFrame_routing;
class TFrame_VirtualInterfaces;
class TFrame_serialif_list;
class TLinuxConf_Network1;
class TUpDownEdit;

class TNetSettingsFrame : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxGridEntries = 199;

  explicit TNetSettingsFrame(QWidget* parent = nullptr);
  ~TNetSettingsFrame() override;

  // Stores every control and page into the model and returns it.
  TLinuxConf_Network1* linuxConfNet();
  // Fills every control and page from the model (not owned).
  void SetlinuxConfNet(TLinuxConf_Network1* net);
  std::string ifUseList() const;
  void SetifUseList(const std::string& text);
  TNameValueStrings& useList() { return FIFUseList; }
  const TStrings& ifList();
  const TStrings& ifList_valid();
  const TStrings& ifNATCheckList_valid();
  std::string NetworkAndMask(const std::string& ifname);
  void initFrame();
  void UpdateVisual();
  // The first value that would go into the device files and is marked invalid, named as
  // the user sees it; empty when every marked input is valid.
  std::string FirstInvalidField();

  TFrame_InterfaceConfig* AddEthPage(TLinuxConf_Network_ethX* ethX);
  TBridgeTabControlItem* AddBrPage(TLinuxConf_Network_ethBrX* brX);
  TFrame_VirtualInterfaces* AddVIFPage();
  TFrame_serialif_list* AddSXPage();
  TFrame_InterfaceConfig* getEthFrame(QWidget* sheet) const;
  TFrame_Bridge* getBrFrame(QWidget* sheet) const;
  void TabSheetOnShow(QWidget* sheet);
  bool onGetIfUseList(QObject* sender, TNameValueStrings& list);
  void onBeforeDelete(QObject* sender, QWidget* frame, const std::string& ifname, bool& allow);
  void AllowedSerialPorts(QObject* sender, TStrings& list);

  void ComboBox_Interface1DropDown();
  void ComboBox_InterfaceChange(int row);
  void Edit_ManagementIP1Change(int row);
  void Edit_ManagementIP1Exit(int row);
  void ComboBox_WANInterfaceDropDown();
  void CheckListBox_WANifClickCheck();
  void RadioButton_FW_AutomaticClick();
  void PageControl1Change(int index);
  std::vector<std::string> WANCandidates();

  const TEthTabControlList& eth() const { return ethXX; }
  const TBridgeTabControlList& br() const { return brXX; }
  TFrame_VirtualInterfaces* VIFFrame = nullptr;
  TFrame_serialif_list* SXFrame = nullptr;

  QTabWidget* PageControl1;
  QScrollArea* ScrollBox_Global;
  QLineEdit* HostnameEdit;
  QLineEdit* DomainEdit;
  TEntryGrid* NameServersGrid;
  QCheckBox* UseISPNameserversCheckBox;
  TEntryGrid* StaticHostsGrid;
  QCheckBox* CheckBox_UseGPRSModem;
  QLineEdit* Edit_GWIP;
  TUpDownEdit* Edit_MaxLeaseCount0;
  QRadioButton* RadioButton_FW_Automatic;
  QRadioButton* RadioButton_FW_Manual;
  QRadioButton* RadioButton_FW_OFF;
  QWidget* Panel_FWAuto;
  QCheckBox* CheckBox_BlockLeakToWAN;
  QCheckBox* CheckBox_enableNAT;
  QGroupBox* GroupBox_nat11;
  TFrame_routing* Frame_routing1;
  QCheckBox* CheckBox_FWLogging;
  std::array<QComboBox*, 3> ComboBox_Interface;
  std::array<QLineEdit*, 3> Edit_ManagementIP;
  QLineEdit* ComboBox_WANInterface;
  QToolButton* Button_WANDropDown;
  QListWidget* CheckListBox_WANif;
  QCheckBox* CheckBox_SplitAccess;

 private:
  QWidget* BuildGlobal();
  bool isWANInterface(const std::string& name) const;
  void RefreshManagementEdit(int row);
  void RebuildPages();
  void StoreManagement();
  void LoadManagement();
  void RebuildWANText();

  TLinuxConf_Network1* FLinuxConf = nullptr;
  bool AllowUpdateVisual = true;
  bool FWANBusy = false;
  TNameValueStrings FIFUseList;
  TStrings FIFList;
  TStrings FIFNATCheckList;
  TEthTabControlList ethXX;
  TBridgeTabControlList brXX;
  TTabSheetControlList tabs;
  QWidget* VIFsheet = nullptr;
  QWidget* SXsheet = nullptr;
  // The lease count as read: shown as a number, written back as read while untouched.
  std::string FleaseRead;
  int FleaseShown = 0;
  // Per management row: the interface read and whether it came with a manager list.
  std::array<std::pair<std::string, bool>, 3> FmgmtLoaded;
  // Management interfaces read beyond the three rows, with their manager lists: written back as read.
  std::vector<std::pair<std::string, std::string>> FmgmtExtra;
  // The hosts lines as read; the grid's rows carry the index of the line they show.
  TStrings FhostsRead;
  std::vector<bool> FhostShown;
  TStrings HostsToStore() const;
};

}  // namespace gw
