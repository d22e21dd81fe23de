#pragma once
// The OpenVPN client tunnels: one tab per tunnel over one shared page. The dialog edits a
// working copy of the Linux model's tunnel list and copies it back on OK.
#include <QDialog>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace gw {

class TLinuxConf_VPN;
class TLinuxConf_VPNList;

class TVPNFrame : public QWidget {
 public:
  explicit TVPNFrame(QWidget* parent = nullptr);

  // Shows the tunnel; none only re-runs the enabling and colouring rules.
  void SetVPNData(TLinuxConf_VPN* vpn);
  // Applies the page and returns the tunnel shown.
  TLinuxConf_VPN* VPNData();
  TLinuxConf_VPN* shown() const { return FVPN; }
  // Forgets the tunnel without applying the page.
  void Clear() { FVPN = nullptr; }
  void Apply();
  bool isDataValid() const;
  // The caption of the first field that fails the page check, empty when it passes.
  std::string InvalidReason() const;
  // What failed when the tunnel's page was last applied.
  std::string LastReason(TLinuxConf_VPN* vpn) const {
    auto it = FReasons.find(vpn);
    return it == FReasons.end() ? std::string() : it->second;
  }
  void ForgetReasons() { FReasons.clear(); }

  void Edit_ServerIPChange();
  void Edit_ServerPortChange();
  void Edit_CAChange(QLineEdit* field);
  void Button_CACertClick(QPushButton* button);
  void CheckBox_VPNServerRoutesClick();

 private:
  void UpdateEnabling();
  void UpdateFileValidity();
  void ShowCombo(QComboBox* combo, const std::string& value);

  TLinuxConf_VPN* FVPN = nullptr;
  std::string FRemote3rd;
  std::map<TLinuxConf_VPN*, std::string> FReasons;
  bool FShowing = false;

 public:
  QLineEdit *Edit_ServerIP, *Edit_ServerPort, *Edit_Ping, *Edit_TLSKey, *Edit_CA, *Edit_Cert, *Edit_Key;
  QLineEdit *Edit_LocalIP, *Edit_RemoteIP, *Edit_Fragment, *Edit_PingExit, *Edit_ReplayN, *Edit_ReplayT;
  QLineEdit *Edit_TLSTimeout, *Edit_Inactive;
  QCheckBox *CheckBox_VPNServerRoutes, *CheckBox_LZO, *CheckBox_RouteNoPull;
  QPushButton *Button_TLSKey, *Button_CACert, *Button_Cert, *Button_Key, *Button_Import;
  QComboBox *ComboBox_Cipher, *ComboBox_Auth;
};

class TForm_VPN : public QDialog {
 public:
  explicit TForm_VPN(QWidget* parent = nullptr);
  ~TForm_VPN() override;

  void FormShow();
  void TabControl_VPNChange(int index);
  void Button1Click();
  void Button_DeleteClick();
  void Button_OKClick();
  void Button_CancelClick();
  void showEmptyForm();

  TLinuxConf_VPNList* workingList() const { return FVPNList.get(); }
  TVPNFrame* frame() const { return VPNFrame1; }
  QTabBar* tabs() const { return TabControl_VPN; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TLinuxConf_VPN* TabVPN(int index) const;
  void SetTabVPN(int index, TLinuxConf_VPN* vpn);
  int AddTab(const QString& caption, TLinuxConf_VPN* vpn);
  TLinuxConf_VPN* NewTunnel();
  bool LastIsAdd() const;
  void AppendAddTabIfRoom();

  std::unique_ptr<TLinuxConf_VPNList> FVPNList;
  QTabBar* TabControl_VPN;
  TVPNFrame* VPNFrame1;
  QWidget* GridPanel1;
  QPushButton *Button1, *Button_OK, *Button_Cancel, *Button_Delete;
  bool FBusy = false;
};

TForm_VPN* GetForm_VPN();

}  // namespace gw
