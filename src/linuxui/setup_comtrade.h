#pragma once
// The COMTRADE service: which IEC 61850 devices deliver disturbance records into which
// local folder (the ports' COMTRADE fields, mirrored into the provider list), the SSH
// servers records are uploaded to with the identity used for that, and the local storage.
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "setup_LinuxConf_Comtrade.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace gw {

class Device;
class Port;
class TGWSetupData;

// ---- without a window ----
// The rows whose folder is not blank and occurs more than once (exact comparison).
std::vector<bool> DuplicateFolders(const std::vector<std::string>& folders);
// The local folder choices of a provider row, in the drop-down's order.
std::vector<std::string> LocalFolderChoices(const std::string& ied, const std::string& iedIP);
// "/mnt/COMTRADE" on the SD card, "/COMTRADE" otherwise.
std::string ComtradePath(bool useSD);
// The devices of the document, in order, whose owner port is an IEC 61850 client port.
std::vector<Device*> ComtradeDevices(TGWSetupData& doc);
// Every port's COMTRADE fields, to put back when the dialog is cancelled.
using TPortComtrade = std::vector<std::pair<bool, std::string>>;
TPortComtrade SavePortComtrade(TGWSetupData& doc);
void RestorePortComtrade(TGWSetupData& doc, const TPortComtrade& saved);

class TFrame_comtrade : public QWidget {
 public:
  explicit TFrame_comtrade(QWidget* parent = nullptr);

  QTableWidget* AdvStringGrid_Provider = nullptr;
  QTableWidget* AdvStringGrid_Server = nullptr;
  QWidget* Panel_ID = nullptr;
  QPushButton* Button_ID = nullptr;
  QLabel* Label_ID = nullptr;
  QCheckBox* CheckBox_UseSD = nullptr;
  QCheckBox* CheckBox_DeleteOld = nullptr;
  QSpinBox* Edit_IEDMaxSize = nullptr;

  std::vector<Device*> devicelist;

  void update();
  void updatePorts();
  void SetServers(const TLinuxConf_ComtradeSSHList& list);
  void GetServers(TLinuxConf_ComtradeSSHList& list) const;
  void SetSettings(const TLinuxConf_Comtrade_settings& s);
  void GetSettings(TLinuxConf_Comtrade_settings& s) const;
  void SetID(const TStrings& lines);
  void GetID(TStrings& lines) const;
  void UpdateVisual();
  void Button_IDClick();
  // The text of a provider row's "Local folder" cell (row from 1).
  std::string localFolder(int row) const;
  void setLocalFolder(int row, const std::string& text);

 private:
  void paintFolders();
  void serverCellChanged(int row, int col);
  void serverClick(int row, int col);
  void labelServerRows();
  TStrings FidStl;
  bool Fupdating = false;
};

class TForm_Comtrade : public QDialog {
 public:
  explicit TForm_Comtrade(QWidget* parent = nullptr);

  TFrame_comtrade* Frame_comtrade1 = nullptr;
  QWidget* PanelX = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

  void FormShow();
  void Button_OKClick();
  // Cancel puts back what the show gave the ports.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TPortComtrade FsavedPorts;
};

TForm_Comtrade* GetForm_Comtrade();

}  // namespace gw
