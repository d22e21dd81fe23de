#pragma once
// The port's IP settings of the products with the newer TCP/IP settings: the interface,
// GPRS identification, the web server's certificate and page folder with its options,
// the HTTP client of OPC ports, the IEC 104 link parameters and the redundancy settings.
// OK also brings the Linux files that depend on ports up to date.
#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "setup_LinuxConf_NetValues.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace gw {

class Port;
class TGWSetupData;
class TFrame_HTTP_Options;

// ---- Window-free rules ----
// Marks of t0, t1, t2, t3, w, k: each in its range, and t2 < t1 < t3.
std::array<bool, 6> IEC104Marks(const std::array<std::string, 6>& texts);
// The port text after "Enable SSL" changed: 80 <-> 443, any other text stays.
std::string SSLPortText(const std::string& portText, bool sslChecked);
// Both the other side's address and the HTTP server's must be an address or host name
// (an empty one counts as 0.0.0.0).
bool IPSettings3AddressesValid(const std::string& other, const std::string& httpServer);
// The bytes of all files below the folder, 0 when it is none.
std::uint64_t FolderSize(const std::string& folder);
// The firewall script, L2TP files, COMTRADE providers and files from the ports.
void RegeneratePortLinuxFiles(TGWSetupData& doc);

// The folder picker (tests replace it); answers the folder, empty when cancelled.
using TFolderPicker = std::function<std::string(const std::string& caption, const std::string& start)>;
TFolderPicker SetFolderPicker(TFolderPicker picker);

class TForm_IPSettings3 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_IPSettings3(QWidget* parent = nullptr);
  Port* prt() const { return Fprt; }
  void Setprt(Port* v) { Fprt = v; }
  void FormShow();
  void Button_OKClick();
  void EnableSSLClick();
  void UpdateSSLView();
  void UpdateCustomView();
  void UpdateIEC104View();
  bool IEC104Valid() const;
  // The four file buttons by tag: 0 SSL cert, 1 SSL key, 2 client cert, 3 client key.
  void FileButtonClick(int tag);
  void CustomOpenClick();
  void CustomRemoveClick();
  // Delete or Backspace in the read-only client edits (tag 0 cert, 1 key).
  void ClientEditClear(int tag);
  // What OK would give the certificate set and the page folder (none: not touched).
  const std::optional<std::pair<std::string, std::string>>& sslTexts() const { return FSSL; }
  const std::optional<std::string>& customDir() const { return FDir; }

  QGroupBox* GroupBox_IP = nullptr;
  QLabel* Label_Port = nullptr;
  QLineEdit* EditPort = nullptr;
  QLabel* Label_IP = nullptr;
  QLineEdit* MaskEditIPAddress = nullptr;
  QLabel* Label_RFC = nullptr;
  QLineEdit* Edit1 = nullptr;
  QComboBox* ComboBox_interface = nullptr;
  QLabel* Label_interface_ip = nullptr;
  QGroupBox* GroupBox_GPRS = nullptr;
  QCheckBox* CheckBox_gprsID = nullptr;
  QLineEdit* Edit_gprsID = nullptr;
  QGroupBox* GroupBox_SSL = nullptr;
  QCheckBox* CheckBox_EnableSSL = nullptr;
  QCheckBox* CheckBox_DeviceKey = nullptr;
  QPushButton* Button_SSL_Cert = nullptr;
  QLineEdit* Edit_SSL_Cert = nullptr;
  QPushButton* Button_SSL_Key = nullptr;
  QLineEdit* Edit_SSL_Key = nullptr;
  QGroupBox* GroupBox_Custom = nullptr;
  QLabel* Label_Custom_Path = nullptr;
  QLabel* Label_Custom_Size = nullptr;
  QPushButton* Button_Custom_Open = nullptr;
  QPushButton* Button_Custom_Save = nullptr;
  QPushButton* Button_Custom_Remove = nullptr;
  TFrame_HTTP_Options* Frame_HTTP_Options1 = nullptr;
  QGroupBox* GroupBoxHTTPClient = nullptr;
  QLineEdit* edtIP = nullptr;
  QLineEdit* edtPort = nullptr;
  QComboBox* cmbInterface = nullptr;
  QLineEdit* edtPeriod = nullptr;
  QCheckBox* cb_opc_https = nullptr;
  QPushButton* H_cert = nullptr;
  QLineEdit* Edit_hcert = nullptr;
  QPushButton* H_key = nullptr;
  QLineEdit* Edit_hkey = nullptr;
  QGroupBox* GroupBox_Other = nullptr;
  QLineEdit* edtController = nullptr;
  QGroupBox* GroupBox_IEC104 = nullptr;
  QWidget* Panel_CAI = nullptr;
  QComboBox* ComboBox_CAI = nullptr;
  QCheckBox* CheckBox_104_legacy = nullptr;
  QCheckBox* CheckBox_104_SendTestFrame = nullptr;
  QWidget* Panel_IEC104 = nullptr;
  QLineEdit *Edit_104_t0 = nullptr, *Edit_104_t1 = nullptr, *Edit_104_t2 = nullptr, *Edit_104_t3 = nullptr,
            *Edit_104_w = nullptr, *Edit_104_k = nullptr;
  QGroupBox* GroupBox_PriSec_sec = nullptr;
  QLineEdit* Edit_ps_wsport = nullptr;
  QLineEdit* Edit_ps_wsip = nullptr;
  QLineEdit* Edit_ps_id = nullptr;
  QGroupBox* GroupBox_PriSec_pri = nullptr;
  QLineEdit* Edit_ps_idp = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

  std::string hcrt, hcfn, hkey, hkfn;
  std::int32_t prevPort = 0;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool WebServerPort() const;
  void ApplyLinux(TGWSetupData& doc, std::int32_t port);
  Port* Fprt = nullptr;
  std::string FShownGprsID;
  TNameValueStrings tmpStl;
  // The certificate and key texts the set is to get; taken from the set on show.
  std::optional<std::pair<std::string, std::string>> FSSL;
  // The page folder; none: the port has no page set.
  std::optional<std::string> FDir;
};
TForm_IPSettings3* GetForm_IPSettings3();
// The ports grid's TCP/IP cell of a product with the newer TCP/IP settings; true on OK
// (the change is marked).
bool EditPortIPSettings3(TGWSetupData& doc, Port& prt);

}  // namespace gw
