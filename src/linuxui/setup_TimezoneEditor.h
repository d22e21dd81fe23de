#pragma once
// The editor of one named POSIX time zone: one control per part of the rule, each checked
// as it is typed, and the whole rule, kept in step; and its small modal window.
#include <QDialog>
#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace gw {

class TPosixTimezoneString;

// Whether a name may be stored: not empty, not the reserved "custom.." in any case.
bool TimezoneNameStorable(const std::string& name);

class TTimeZone_Frame : public QWidget {
  Q_OBJECT
 public:
  explicit TTimeZone_Frame(QWidget* parent = nullptr);
  TPosixTimezoneString* TimeZone() const { return FTimeZone; }
  void SetTimeZone(TPosixTimezoneString* zone) { FTimeZone = zone; }
  // Name, line break, rule.
  std::string StrName() const;
  void SetStrName(const std::string& text);
  // Stores the zone in the document's list; false when its name may not be stored.
  bool Apply();
  void Edit_strChange();
  // A part control's text changed.
  void PartChange(QWidget* control);
  void DST_CheckBoxClick();
  void Edit_nameChange();
  // Black for a passed check, red otherwise.
  static bool FontValid(const QWidget* control);

  QLineEdit* Edit_name = nullptr;
  QComboBox* ComboBox_std = nullptr;
  QLineEdit* Edit_offset1 = nullptr;
  QCheckBox* DST_CheckBox = nullptr;
  QWidget* DST_Panel = nullptr;
  QComboBox* ComboBox_dst = nullptr;
  QLineEdit* Edit_offset2 = nullptr;
  QLineEdit* Edit_start = nullptr;
  QLineEdit* Edit_time1 = nullptr;
  QLineEdit* Edit_end = nullptr;
  QLineEdit* Edit_time2 = nullptr;
  QLineEdit* Edit_str = nullptr;

 signals:
  void nameChanged(const QString& name);

 private:
  void fillParts();
  void setFont(QWidget* control, bool valid);
  TPosixTimezoneString* FTimeZone = nullptr;
  std::string initName;
  bool Ffilling = false;
};

class TTimezoneForm : public QDialog {
  Q_OBJECT
 public:
  explicit TTimezoneForm(QWidget* parent = nullptr);
  ~TTimezoneForm() override;
  TPosixTimezoneString& tz() const { return *FTImezone; }
  std::string StrName() const;
  void SetStrName(const std::string& v);
  void Button_OKClick();

  TTimeZone_Frame* TimeZone_Frame1 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 private:
  TPosixTimezoneString* FTImezone;
};

TTimezoneForm* GetTimezoneForm();

}  // namespace gw
