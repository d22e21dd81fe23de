#pragma once
// Editors of port sets: one group of check boxes with its range text, a list of such
// groups, and the "Port Grouping" dialog that holds the list.
#include <QDialog>
#include <QFrame>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setup_IntegerRange.h"

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class QWidget;

namespace gw {

// A typed number list: empty, "none", "all", or items "N" / "A..B" within lo..hi split by
// commas; `what` names the numbers ("port"). Gives the normal form ("All" for all, empty for
// none) or the reason it is no list, so that nothing is applied in part.
bool CheckRangeText(const std::string& text, std::int32_t lo, std::int32_t hi, const std::string& what,
                    std::string& normal, std::string& reason);

// May replace the text of port item Index (0-based).
using TNotifyInitText = std::function<void(QObject* Sender, std::int32_t Index, std::string& txt)>;
using TNotifyEvent_ = std::function<void(QObject* Sender)>;

class TFrame_prtGroup : public QFrame {
  Q_OBJECT
 public:
  explicit TFrame_prtGroup(QWidget* parent = nullptr);

  TIntegerRange& range() { return Frange; }
  std::string Caption() const;
  void SetCaption(const std::string& v);
  std::int32_t columns() const { return Fcolumns; }
  void Setcolumns(std::int32_t v);

  TNotifyEvent_ onGroupChanged;
  TNotifyEvent_ onAfterUpdate;
  TNotifyInitText onInitItemText;
  // Asked whether port item i is shown greyed and disabled.
  std::function<bool(std::int32_t index)> isGreyed;
  // Asked before Enter applies the text line: false keeps the range and the typed text
  // (the owner has told why); true applies the text, which the owner may rewrite.
  std::function<bool(std::string& text)> onCheckEditText;

  void initPorts(std::int32_t a, std::int32_t b);
  void updateAll();
  void updateEdit();
  void updateNoneAllList();
  void updatePortList();
  void enableChecked(bool b);
  void enableUnchecked(bool b);
  void disableUnchecked(bool b) { enableUnchecked(!b); }
  std::int32_t minHeight() const;

  // The user's actions, reachable without a window system event.
  void ClickPort(std::int32_t itemIndex);
  // False when the owner's check refused the text (nothing applied).
  bool EditEnter();
  void ClickNoneAll(std::int32_t i);
  // Sets the range from the text line (what Enter does, without the events).
  void ApplyEditText();
  // The text line holds typing not yet applied.
  bool EditPending() const;

  QGroupBox* GroupBox1 = nullptr;
  QListWidget* GCheckListBox1 = nullptr;
  QWidget* Panel_Edit = nullptr;
  QLineEdit* GEdit1 = nullptr;
  QPushButton* Button_Delete = nullptr;
  QListWidget* CheckListBox_NoneAll = nullptr;

 signals:
  void portToggled(std::int32_t portNr, bool checked);

 private:
  void PortItemChanged(QListWidgetItem* item);
  void NoneAllItemChanged(QListWidgetItem* item);
  void Changed();
  void SetItemEnabled(QListWidgetItem* item, bool enabled);

  TIntegerRange Frange;
  std::int32_t Fcolumns = 1;
  bool FUpdating = false;
  QString FShownText;
};

class TFrame_prtGroupList : public QFrame {
  Q_OBJECT
 public:
  explicit TFrame_prtGroupList(QWidget* parent = nullptr);

  TFrame_prtGroup* AddGroup(const std::string& rangeText);
  void RemoveGroup(TFrame_prtGroup* group);
  TFrame_prtGroup* GetGroup(std::int32_t i) const { return GroupFrms.at(static_cast<std::size_t>(i)); }
  std::int32_t count() const { return static_cast<std::int32_t>(GroupFrms.size()); }
  void Clear();
  void setSpecialCheckbox(std::int32_t index);
  std::string rangeListSt() const;
  void SetrangeListSt(const std::string& text);

  std::int32_t CompIndex = 0;
  std::vector<std::string> PortsToGray;
  bool noRepeats = true;
  std::int32_t PortStart = 1;
  std::int32_t PortEnd = 32;
  bool showNoneAll = false;
  bool showTextEdit = true;
  bool showDeleteBtn = true;
  TNotifyInitText onInitItemText;
  std::int32_t maxCount = 999;
  std::int32_t minCount = 1;
  std::int32_t maxCheckCount = 0;

 private:
  void GroupChanged(TFrame_prtGroup* g);
  void GroupAfterUpdate(TFrame_prtGroup* g);
  void Recaption();
  bool Greyed(std::int32_t index) const;

  std::vector<TFrame_prtGroup*> GroupFrms;
  QHBoxLayout* FLayout = nullptr;
};

class TForm_prtGrouping : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_prtGrouping(QWidget* parent = nullptr);
  std::string rangeListSt() const { return Frame_prtGroupList1->rangeListSt(); }
  void SetrangeListSt(const std::string& v) { Frame_prtGroupList1->SetrangeListSt(v); }
  void Button_AddClick();
  // Typing left in a range line counts as if Enter had been pressed.
  void Button_OKClick();
  void FormShow();
  void InitItemText(std::int32_t index, std::string& txt);

  QWidget* Panel1 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_cancel = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  TFrame_prtGroupList* Frame_prtGroupList1 = nullptr;
  QWidget* Panel_Add = nullptr;
  QPushButton* Button_Add = nullptr;
  // A dialog border: the size is fixed on show.
  bool FFixedBorder = false;

 protected:
  void showEvent(QShowEvent* e) override;
};

TForm_prtGrouping* GetForm_prtGrouping();

}  // namespace gw
