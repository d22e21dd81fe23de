#pragma once
// The CSV separators (list and decimal, each typed as a character or as its code) and the
// switch that resets a serially written device after each write.
#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gw {

// One separator as its group holds it: the mode and the texts of its two edits.
struct TSeparatorEntry {
  bool codeMode = false;
  std::u16string charText;  // the character edit; only its first character counts
  std::string codeText;     // the code edit, a decimal number
};

inline constexpr const char* kColumnClash =
    "This character cannot be used as a coloumn separator because it is also used as decimal separator in "
    "current regional settings, which will create problems later on. Please choose a different delimiter.";
inline constexpr const char* kDecimalClash =
    "This character cannot be used as a decimal separator because it is also used as coloumn separator in "
    "current regional settings, which will create problems later on. Please choose a different delimiter.";

// The code of a separator character as the code edit shows it ("" for no character).
std::string SeparatorCodeText(const std::u16string& charText);
// The checks of OK, in order: empty when both separators pass (listSep and decSep then hold
// them), else the message of the first failure.
std::string CheckSeparators(const TSeparatorEntry& list, const TSeparatorEntry& dec, char& listSep, char& decSep);

class TOptionsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TOptionsForm(QWidget* parent = nullptr);

  void FormShow();
  void OKClick();
  void CancelClick();
  void charBClick();
  void charCodeClick();
  void dCharBClick();
  void dCharCodeClick();
  void RegionalDefClick();
  void decRegionDefClick();
  void Label2Click();
  // The state the main window reads after a serial write.
  bool ResetAfterWrite() const;

  QCheckBox* chkResetQb5 = nullptr;
  static constexpr const char* kAsciiTableUrl = "https://www.asciitable.com/";

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Both groups follow the same rules with their own texts and edits.
  struct TGroup {
    QRadioButton* charRadio = nullptr;
    QRadioButton* codeRadio = nullptr;
    QLineEdit* charEdit = nullptr;
    QLineEdit* codeEdit = nullptr;
    const char* clash = nullptr;
    const char* invalidCode = nullptr;
    const char* range = nullptr;
  };
  TSeparatorEntry Entry(const TGroup& g) const;
  void FillEdits();
  void ToCodeMode(TGroup& own, const TGroup& other);
  void ToCharMode(TGroup& own, const TGroup& other);
  void SetMode(TGroup& g, bool codeMode);

  TGroup FList, FDec;
  QLabel* Label2 = nullptr;
  bool resetQB5 = true;
};

TOptionsForm* GetOptionsForm();

}  // namespace gw
