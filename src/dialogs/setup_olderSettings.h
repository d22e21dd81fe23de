#pragma once
// The dialogs of products without the newer Linux settings: TCP/IP, time and dial-up modem,
// the analog interval groups of the QB5 kind, and the choice of a reset to send.
#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace gw {

struct ModemSetup;
class TUpDown;

// ---- Send reset ----
class TresetForm : public QDialog {
  Q_OBJECT
 public:
  explicit TresetForm(QWidget* parent = nullptr);
  void FormShow();
  void MaskEdit1Change();
  // What the caller sends: the reset code (1..3) and the controller (1 when unreadable).
  int ResetCode() const;
  int ControllerNumber() const;
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* ComboBoxCode = nullptr;
  QLineEdit* MaskEdit1 = nullptr;
  QLabel* Label2 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

// A controller number typed: 256 and more become "255"; other texts stay.
std::string ControllerText(const std::string& text);

struct TResetChoice {
  int controller = 1;
  int code = 1;
};
// Shows the dialog; true with the choice when it closed with OK.
bool AskReset(TResetChoice& choice);

// ---- Older TCP/IP settings ----
// Spaces removed, exactly three dots.
bool IPTextWellFormed(const std::string& text);
std::string isValidIP(const std::string& text);
// The up-down's position for a typed mask: 24 outside 0..32, 0 for no number.
int NetMaskPosition(const std::string& text);
std::string DottedNetMask(int bits);
// The port text held to 1..65534 ("1" for no number); the text itself when within.
std::string PortText(const std::string& text);

class TtcpIpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TtcpIpForm(QWidget* parent = nullptr);
  void FormShow();
  void ButtonOKClick();
  void ButtonCancelClick();
  void RadioButtonConfiguredAsClick();
  void RadioButtonNotConfiguredClick();
  void MaskEditIPAddressChange(QLineEdit* edit);
  void MaskEditNetmaskChange();
  void EditPortChange();

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButtonConfiguredAs = nullptr;
  QRadioButton* RadioButtonNotConfigured = nullptr;
  QLineEdit* MaskEditIPAddress = nullptr;
  QLineEdit* EditNetMask = nullptr;
  TUpDown* UpDownNetMask = nullptr;
  QLabel* LabelNetMask = nullptr;
  QLineEdit* EditPort = nullptr;
  QLineEdit* MaskEditGWIPAddress = nullptr;
  QWidget* Panel_Port = nullptr;
  QWidget* Panel_GWIP = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void LoadControls();
  void EnableConfigured(bool on);
  QWidget* FConfiguredParts[7] = {};
  bool prevRadioBtnNotUsed = true;
  std::string FShownPortText;
};

// ---- Older time settings ----
// The correction list's index of a stored correction; -1 outside -12..12.
int CorrectionIndexOf(int correction);
// The correction list's index for a zone's first offset: offset + 12 while that names an
// item, else the item "0".
int ZoneCorrectionIndex(const std::string& offset1);

class TFormGeneralSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TFormGeneralSettings(QWidget* parent = nullptr);
  // What the main window sets before the show.
  void LoadFromDocument();
  void FormShow();
  void Button1Click();
  void ComboBox_TZListChange();

  QLineEdit* Edit1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  QComboBox* ComboBoxTimeZoneCorrection = nullptr;
  QLabel* Label3 = nullptr;
  QCheckBox* CheckBoxDaylightSavings = nullptr;
  QCheckBox* CheckBoxEnableGPS = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* comboGPSPort = nullptr;
  QComboBox* ComboBox_TZList = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

// ---- Older modem settings ----
struct TModemEntry {
  std::string connTimeout, maxConnDur, devId, minCallLen;
  bool nrChecking = false;
  // Call-out numbers 1..3, then the accepted numbers 1..3.
  std::array<std::string, 6> numbers;
};
inline constexpr const char* kModemInputError = "Phone number(s) are erroneus";
// A number typed: above max it becomes max; other texts stay.
std::string ClampNumberText(const std::string& text, long max);
bool PhoneNumberText(const std::string& text);
// Every field into the record, or none: false (and the record as it was) when a number
// field is empty or no number, or a phone number is not digits after an optional "+".
// A number as the record shows it keeps the record's words (a device may hold one the
// dialog would not write); fourteen digits are taken when the first is 0.
bool ApplyModemEntry(const TModemEntry& e, ModemSetup& m);
TModemEntry ModemEntryOf(const ModemSetup& m);

class TFormModemSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TFormModemSettings(QWidget* parent = nullptr);
  void FormShow();
  void ButtonOKClick();
  void CheckBoxNRCheckingEnabledClick();

  QLineEdit* LabeledEditConnTimeout = nullptr;
  QLineEdit* LabeledEditMaxConnDur = nullptr;
  QLineEdit* LabeledEditCallOutNr = nullptr;
  QLineEdit* LabeledEditCallIn1Nr = nullptr;
  QLineEdit* LabeledEditCallIn2Nr = nullptr;
  QLineEdit* LabeledEditDevId = nullptr;
  QLineEdit* LabeledEditMinCallLen = nullptr;
  QCheckBox* CheckBoxNRCheckingEnabled = nullptr;
  QLineEdit* LabeledEditCallIn3Nr = nullptr;
  QLineEdit* LabeledEditCallIn4Nr = nullptr;
  QLineEdit* LabeledEditCallIn5Nr = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TModemEntry Entry() const;
  std::array<QLineEdit*, 6> Numbers() const;
  // The record's number texts at the show and what the edits made of them (cut to their
  // length): an edit still holding the latter is untouched.
  std::array<std::string, 6> FShownNumbers, FEditNumbers;
};

// ---- Interval groups ----
class TIntervalGroupsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TIntervalGroupsForm(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();
  std::array<QLineEdit*, 3> Edits{};
  std::array<TUpDown*, 3> UpDowns{};

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The texts shown: an edit left as it was keeps its value, also one above the range.
  std::array<QString, 3> FShown;
};

TresetForm* GetResetForm();
TtcpIpForm* GetTcpIpForm();
TFormGeneralSettings* GetFormGeneralSettings();
TFormModemSettings* GetFormModemSettings();
TIntervalGroupsForm* GetIntervalGroupsForm();

// What the main window's entries do.
bool OpenTcpIpSettings();
bool OpenOlderTimeSettings();
bool OpenModemSettings();
bool OpenIntervalGroups();

}  // namespace gw
