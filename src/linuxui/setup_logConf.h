#pragma once
// The port log files of the device: named groups of ports, each logged into its own rolling
// file with a number of rolled files, a maximum size and a level. The groups are the
// program's "ports" appenders of log-conf.xml; everything else in the file is kept.
#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>
#include <QGroupBox>

#include "setup_log_conf_xml.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace gw {

class TGWSetupData;

// ---- without a window ----
inline constexpr int kLogSizeTotalMB = 50;
// "%s-%d": the comment and number of each port that has a comment, in port order.
std::vector<std::string> LogPortItems(TGWSetupData& doc);
// The comment of an item (before its last "-") and its port number (after it; 0 when none).
std::string LogItemComment(const std::string& item);
std::int32_t LogItemPort(const std::string& item);
// Cuts sizes[changed] so that the total is 50 at most; whether the total reached 50.
bool LimitLogSize(std::vector<int>& sizes, std::size_t changed);
// What one group stores.
struct TLogGroupData {
  std::string name;
  int iterations = 1;
  int size = 1;
  std::string level = "INFO";
  std::vector<std::string> comments;
};
// A stored appender as a group shows it: whole numbers held in the fields' ranges, an
// unknown level as "INFO".
TLogGroupData LogGroupOf(const TLogConf& appender);
// Replaces the program's port appenders by the groups that have ports.
void StoreLogGroups(TLogConfXML& xml, const std::vector<TLogGroupData>& groups);

class TFrame_LogConfList;

class TLogConfFrame : public QGroupBox {
 public:
  TLogConfFrame(TFrame_LogConfList* list, int groupNumber, QWidget* parent);

  QLineEdit* edtConfName = nullptr;
  QListWidget* chkLstConfPorts = nullptr;
  QSpinBox* spnIterations = nullptr;
  QLabel* lblSize = nullptr;
  QSpinBox* spnSize = nullptr;
  QComboBox* cmbMode = nullptr;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int LogID() const { return FLoggerID; }
  // Texts of the items checked here, as the last port usage saw them.
  std::vector<std::string> CheckedPorts;
  std::string SelectedPortComments() const;
  void SetSelectedPortComments(const std::string& lines);
  void initItems();
  void refreshItems();
  TLogGroupData data() const;

 private:
  TFrame_LogConfList* Flist;
  int FLoggerID;
};

class TFrame_LogConfList : public QWidget {
 public:
  explicit TFrame_LogConfList(QWidget* parent = nullptr);

  QPushButton* btnRemove = nullptr;
  QPushButton* btnAdd = nullptr;
  QScrollArea* scroll = nullptr;

  TLogConfFrame* AddGroup();
  void removeLastGroup();
  void removeAll();
  void refreshAll();
  // Port usage, then every list drawn by it.
  void portUsage();
  void paintLists();
  void sizeLimit(TLogConfFrame* changed);
  int ListSize() const { return static_cast<int>(GroupFrms.size()); }
  int LogSize() const;
  const std::vector<TLogConfFrame*>& Loggers() const { return GroupFrms; }
  // The group (from 1) that first checked the item (from 1); 0 when none.
  int ownerOf(int item) const;

  int CompIndex = 0;
  std::vector<std::string> PortsToGray;

 private:
  std::vector<TLogConfFrame*> GroupFrms;
  QWidget* Fholder = nullptr;
  QHBoxLayout* FgroupsLayout = nullptr;
  bool Fpainting = false;
};

class TLogConfForm : public QDialog {
 public:
  explicit TLogConfForm(QWidget* parent = nullptr);

  TFrame_LogConfList* Frame_LogConfList = nullptr;

  void FormShow();
  // Whether every group has a name; the nameless ones turn red.
  bool FormCloseQuery();
  void FormHide();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
};

TLogConfForm* GetLogConfForm();

}  // namespace gw
