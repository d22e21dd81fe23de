#pragma once
// Small dialogs of one data object that the objects grid opens from a cell: the up
// sub-type, the three down addresses of a command, the SPA-Bus data and event numbers,
// the Yes/No properties and the price-server settings; and the comment prefix of all
// objects of a device.
#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup_Constants.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace gw {

class Objekt;
struct TObjectCellDialogs;

// ---- Window-free rules ----
// What the up sub-type dialog shows for an object type on a port protocol.
enum class TSubTypeUpView { None, Number, Input };
TSubTypeUpView SubTypeUpView(std::uint8_t ioType, std::uint8_t protocol);
// The type list's items and index of a sub-type byte (DI: bit 0, AI: bits 0..2).
std::vector<std::string> SubTypeUpTypeItems(std::uint8_t ioType);
std::int32_t SubTypeUpTypeIndex(std::uint8_t ioType, std::uint8_t subType);
std::int32_t SubTypeUpTimeIndex(std::uint8_t subType);
// type index + 32 * time index: the bits the dialog does not show are cleared.
std::uint8_t SubTypeUpFromChoice(std::int32_t typeIndex, std::int32_t timeIndex);
// A typed sub-type byte: a whole number 0..255, else none.
std::optional<std::uint8_t> SubTypeNumber(const std::string& text);

// The three command addresses as the dialog opens with them; shown false when the
// object's single address is at or above its limit (the fields then show 0).
struct TCommandAddrInit {
  std::uint32_t on = 0, off = 0, exec = 0;
  bool shown = true;
};
TCommandAddrInit CommandAddrInit(const Objekt& obj);
std::string JoinAddr(std::uint32_t a, std::uint32_t b);
std::string JoinAddr(std::uint32_t a, std::uint32_t b, std::uint32_t c);
// Event text: the number alone when the channel is below 0, else "channel-number".
std::string EventNumberText(std::int32_t channel, std::int32_t number);
// Channel and number the event dialog opens with for the field 39..42; false for others.
bool EventNumberInit(const Objekt& obj, TGWObjectFields field, std::int32_t& channel, std::int32_t& number);
bool SetEventNumberText(Objekt& obj, TGWObjectFields field, const std::string& text);

// "prefix_comment"; an empty prefix changes nothing.
std::string WithCommentPrefix(const std::string& prefix, const std::string& comment);
// Removes "prefix_" from the start; false (comment kept) when it does not start so.
bool RemoveCommentPrefix(const std::string& prefix, std::string& comment);

// ---- Up sub-type ----
class TobjectSybTypeUpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TobjectSybTypeUpForm(QWidget* parent = nullptr);
  // Prepares the groups for the object; false when nothing applies.
  bool Prepare(Objekt& obj);
  void btnOKClick();
  void btnDoneClick();

  QGroupBox* GroupBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* btnDone = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QComboBox* cmbType = nullptr;
  QComboBox* cmbTime = nullptr;
  QPushButton* btnOK = nullptr;
  Objekt* objektLocal = nullptr;
  // What the lists showed: a blank one keeps its part of the sub-type.
  std::uint8_t FShownSubType = 0;
  std::int32_t FShownTypeIndex = -1, FShownTimeIndex = -1;
};
TobjectSybTypeUpForm* GetObjectSybTypeUpForm();
bool EditObjectSubTypeUp(Objekt& obj);

// ---- Command address, SPA-Bus numbers ----
class TModbusCommandAddr : public QDialog {
  Q_OBJECT
 public:
  explicit TModbusCommandAddr(QWidget* parent = nullptr);
  QSpinBox* selectOnSpn = nullptr;
  QSpinBox* selectOffSpn = nullptr;
  QSpinBox* execSpn = nullptr;
};
class TSpabusDataNumbers : public QDialog {
  Q_OBJECT
 public:
  explicit TSpabusDataNumbers(QWidget* parent = nullptr);
  QSpinBox* DataOnSpn = nullptr;
  QSpinBox* DataOffSpn = nullptr;
};
class TSpabusEvChNumbers : public QDialog {
  Q_OBJECT
 public:
  explicit TSpabusEvChNumbers(QWidget* parent = nullptr);
  QSpinBox* ChNrSpn = nullptr;
  QSpinBox* EvNrSpn = nullptr;
};
TModbusCommandAddr* GetModbusCommandAddr();
TSpabusDataNumbers* GetSpabusDataNumbers();
TSpabusEvChNumbers* GetSpabusEvChNumbers();
// True when the object's numbers changed.
bool EditCommandAddress(Objekt& obj);
bool EditSpabusDataNumbers(Objekt& obj);
bool EditSpabusEventNumbers(Objekt& obj, TGWObjectFields field);

// ---- Properties, price server ----
class TFormObjProperties : public QDialog {
  Q_OBJECT
 public:
  explicit TFormObjProperties(QWidget* parent = nullptr);
  void ShowForObj(Objekt& obj, const std::vector<TGWObjectFields>& fields);
  // The choice of item (0 "No", 1 "Yes") in the row.
  void Choose(std::int32_t row, std::int32_t item);
  void FormDeactivate();
  bool ValueChanged() const { return FValueChanged; }

  QTableWidget* gridProps = nullptr;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  bool FValueChanged = false;
  Objekt* FObj = nullptr;
};
TFormObjProperties* GetFormObjProperties();
bool EditObjectProperties(Objekt& obj, const std::vector<TGWObjectFields>& fields);

class TFormCPS : public QDialog {
  Q_OBJECT
 public:
  explicit TFormCPS(QWidget* parent = nullptr);
  void ShowForObj(Objekt& obj);
  bool ValueChanged() const;

  QLineEdit* Edit_URL = nullptr;
  QLineEdit* Edit_Period = nullptr;
  QLineEdit* Edit_Key = nullptr;

 private:
  void EditChange();
  Objekt* FObj = nullptr;
  std::string FURL, FKey;
  std::int32_t FPeriod = 0;
  bool FFilling = false;
};
TFormCPS* GetFormCPS();
bool EditCPSSettings(Objekt& obj);

// ---- Comment prefix ----
class TForm_CommentPrefix : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_CommentPrefix(QWidget* parent = nullptr);
  void FormShow();
  void AddPrefixBtnClick();
  void RemovePrefixBtnClick();

  std::int32_t devID = 1;
  QLineEdit* PrefixEdt = nullptr;
  QComboBox* DevIdCmb = nullptr;
  QPushButton* AddPrefixBtn = nullptr;
  QPushButton* RemovePrefixBtn = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};
TForm_CommentPrefix* GetForm_CommentPrefix();
// The objects grid's "Comment Prefix" entry: devID as the grid gives it (from 1).
void OpenCommentPrefix(std::int32_t devID);

// Fills the objects grid's cell hooks with this file's launchers.
void RegisterObjectCellDialogs(TObjectCellDialogs& hooks);

}  // namespace gw
