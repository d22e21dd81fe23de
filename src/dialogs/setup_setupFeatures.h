#pragma once
// Three small "Common" dialogs: the document's setup features with its free key/value
// settings, the primary/secondary redundancy, and the order code with its typing help.
#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "setup_datab.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QScrollArea;
class QTableWidget;
class QVBoxLayout;

namespace gw {

class TSSDictionary;
struct TPriSec;

// ---- Setup features ----
// The check box caption of a feature; null for those without one (sf_None, the MB filters).
const char* SetupFeatureCaption(TGWSetupFeature f);
// The features the boxes give (feature, checked), sf_None taken out; true when they differ
// from what features held.
bool ApplySetupFeatures(TGWSetupFeatureSet& features, const std::vector<std::pair<TGWSetupFeature, bool>>& boxes);

// The key/value grid below its header: key and value texts, the last row the entry row.
using TKVRows = std::vector<std::pair<std::string, std::string>>;
const std::vector<std::string>& KVOfferedKeys();
std::vector<std::string> KVOfferedValues(const std::string& key);
// After an edit of row: an emptied key removes the row (while another stays), and a filled
// last row gets a new entry row after it.
void KVEditDone(TKVRows& rows, std::size_t row);
// The rows as the dictionary holds them (trimmed; a later key wins); true when that changed it.
bool KVStore(const TKVRows& rows, TSSDictionary& dict);
TKVRows KVRowsOf(const TSSDictionary& dict);

class TSetupFeaturesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetupFeaturesForm(QWidget* parent = nullptr);
  ~TSetupFeaturesForm() override;
  void FormShow();
  void Button_OKClick();
  void gridKVEditCellDone(int row, int col);
  const std::vector<QCheckBox*>& CheckList() const { return FCheckList; }
  QTableWidget* gridKV = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TKVRows Rows() const;
  void FillGrid(const TKVRows& rows);
  std::vector<QCheckBox*> FCheckList;
  QScrollArea* ScrollBoxFeatures = nullptr;
  QVBoxLayout* FBoxes = nullptr;
  bool FFilling = false;
};

// ---- Primary/secondary redundancy ----
struct TPriSecEntry {
  int modeIndex = 0;  // "Off", "Primary", "Secondary"
  std::string port;
  std::string ip;
};
// What OK stores: the mode from its item text, the port (10000 when empty, no number or
// above 65535) and the trimmed address cut to 15 characters. True when prisec changed.
bool ApplyPriSec(const TPriSecEntry& e, TPriSec& prisec);

class TFormPriSec : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPriSec(QWidget* parent = nullptr);
  void FormShow();
  void Button_OKClick();
  QGroupBox* RadioGroupMode = nullptr;
  QLineEdit* LabeledEditWSPort = nullptr;
  QLineEdit* LabeledEditWSIP = nullptr;
  static const char* const kModeItems[3];

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QRadioButton* FModes[3] = {};
};

// ---- Order code ----
// The memo's text for a typed code: the examples line and, for a code that follows a
// family's pattern, the field help.
std::string OrderCodeInfo(const std::string& typed);

class TForm_Code : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Code(QWidget* parent = nullptr);
  void FormShow();
  void Edit_PCChange();
  void Button_OKClick();
  std::string Fcode;
  QLineEdit* Edit_PC = nullptr;
  QPlainTextEdit* Memo_Info = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool FChanging = false;
};

TSetupFeaturesForm* GetSetupFeaturesForm();
TFormPriSec* GetFormPriSec();
TForm_Code* GetForm_Code();

// What the main window's entries do: show the dialog modally on the open document.
bool OpenSetupFeatures();
bool OpenPriSec();
// The code typed when the dialog closed with OK; empty otherwise.
std::string AskOrderCode(const std::string& current);

}  // namespace gw
