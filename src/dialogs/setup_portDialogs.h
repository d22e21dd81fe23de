#pragma once
// Dialogs of one port or device that the ports and devices grids open from a cell: the
// port's IP settings of the older products with the web server options, the modem chat
// file, the SMS settings and the DNP scan periods.
#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace gw {

class Device;
class Port;
class TGWSetupData;

// ---- Window-free rules ----
// The mask of n leading one bits in dotted form (n clamped to 0..32).
std::string MaskBitsText(std::int32_t n);
// The mask edit's text read: 24 outside 0..32, 0 when it is no number.
std::int32_t MaskBitsFromText(const std::string& text);
// The port edit's text: 1..65534, 1 when it is no number.
std::string ClampedPortText(const std::string& text);
// A dotted IPv4 address with exactly three dots (blanks removed), not 255.255.255.255.
bool IsMaskEditIPv4(const std::string& text);
// A WebSocket port 1..65535 written without sign, blanks or leading zeros.
bool IsPlainPortNumber(const std::string& text);
// The next free provider port of an IEC 61850 port: used holds the taken numbers.
std::int32_t NextProviderPort(std::int32_t current, const std::vector<std::int32_t>& used);

// ---- Web server options ----
class TFrame_HTTP_Options : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_HTTP_Options(QWidget* parent = nullptr);
  void Init(const Port& prt);
  void Apply(Port& prt) const;
  void ForbOutputsClick();

  QGroupBox* GroupBox = nullptr;
  QCheckBox* CheckBox_ForbOutputs = nullptr;
  QCheckBox* CheckBox_EnableLogging = nullptr;
  QCheckBox* CheckBox_EnableSyslog = nullptr;
  QCheckBox* CheckBox_EnableEvents = nullptr;
  QCheckBox* CheckBox_EnableGenInfo = nullptr;
  QCheckBox* CheckBox_EnableConfig = nullptr;
  QLineEdit* Edit_Name = nullptr;
  QLineEdit* Edit_Password = nullptr;
  QLineEdit* Edit_WebSocketPort = nullptr;
  QCheckBox* CheckBox_ForbidFileTransfer = nullptr;
  QCheckBox* CheckBox_EnableSms = nullptr;
};

// ---- IP settings (products without the newer TCP/IP settings) ----
class TTcpIpForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TTcpIpForm2(QWidget* parent = nullptr);
  Port* prt() const { return Fprt; }
  void Setprt(Port* v) { Fprt = v; }
  void FormShow();
  void MaskChange();
  void PortChange();
  void AddressChange(QLineEdit* e);
  void ProviderAddressExit();
  void ButtonOKClick();
  bool WebOptionsShown() const;

  QGroupBox* GroupBox1 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr;
  QLineEdit* MaskEditIPAddress = nullptr;
  QLineEdit* MaskEditGWIPAddress = nullptr;
  QLineEdit* EditNetMask = nullptr;
  QSpinBox* UpDownNetMask = nullptr;
  QLabel* LabelNetMask = nullptr;
  QLineEdit* EditPort = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* GroupBox_GPRS = nullptr;
  QCheckBox* CheckBox_gprsID = nullptr;
  QLineEdit* Edit_gprsID = nullptr;
  TFrame_HTTP_Options* Frame_HTTP_Options1 = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  std::vector<std::int32_t> IEC61850UsedPrts{7001};
  std::int32_t currentProvPrt = 7001;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Port* Fprt = nullptr;
  std::string FShownPort;
  std::string FShownGprsID;
};
TTcpIpForm2* GetTcpIpForm2();
// The ports grid's TCP/IP cell of an older product; true on OK (the change is marked).
bool EditPortIPSettings(TGWSetupData& doc, Port& prt);

// ---- Chat file ----
class TChatFileForm : public QDialog {
  Q_OBJECT
 public:
  explicit TChatFileForm(QWidget* parent = nullptr);
  Port* prt() const { return Fport; }
  void Setprt(Port* v) { Fport = v; }
  const std::string& fileText() const { return Ftext; }
  const std::string& fileName() const { return Fname; }
  void FormShow();
  void Button1Click();
  void Button2Click();

  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Port* Fport = nullptr;
  std::string Ftext, Fname;
  std::string FShownText;  // the memo as shown, to tell an edit
};
TChatFileForm* GetChatFileForm();
// The ports grid's chat-file cell; true when OK changed the port (the change is marked).
bool EditPortChatFile(TGWSetupData& doc, Port& prt);

// ---- SMS ----
class TFrame_SMS : public QWidget {
  Q_OBJECT
 public:
  explicit TFrame_SMS(QWidget* parent = nullptr);
  void MaxSMSCountChange();
  QLineEdit* Edit_PhoneNumber = nullptr;
  QLineEdit* Edit_MaxSMSCount = nullptr;
  QCheckBox* CheckBox_AllowReboot = nullptr;
  QCheckBox* CheckBox_AllowCommands = nullptr;
};

class TForm_SMS : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_SMS(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();

  TFrame_SMS* Frame_SMS1 = nullptr;
  QCheckBox* CheckBox_ForbPort = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;
  Port* prt = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
};
TForm_SMS* GetForm_SMS();
// The ports grid's TCP/IP cell of an SMS port; true on OK (the change is marked).
bool EditPortSMS(TGWSetupData& doc, Port& prt);

// ---- DNP periods ----
class TDNPPeriods : public QDialog {
  Q_OBJECT
 public:
  explicit TDNPPeriods(QWidget* parent = nullptr);
  Device* dev() const { return FDev; }
  void Setdev(Device* v);
  void OKBtnClick();

  QLineEdit* IntegrityEdt = nullptr;
  QLineEdit* Class1Edt = nullptr;
  QLineEdit* Class2Edt = nullptr;
  QLineEdit* Class3Edt = nullptr;
  QPushButton* OKBtn = nullptr;

 private:
  Device* FDev = nullptr;
};
TDNPPeriods* GetDNPPeriods();
// The devices grid's DNP scan periods cell; true when OK changed a period (marked).
bool EditDevicePeriodsDNP(TGWSetupData& doc, Device& dev);

}  // namespace gw
