#pragma once
// The IEC 61850 windows: Load ICD/SCD, IED pick, report control blocks and compare. What
// they decide is in iec61850_presenters.h.
#include <QDialog>
#include <memory>

#include "iec61850_presenters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;

namespace gw {

class TCompareTableModel;

class TForm_iec61850Load : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_iec61850Load(QWidget* parent = nullptr);
  void FormShow();
  void Button_AddClick();
  void Button_RemoveClick();
  void ListBox_filesClick();
  void SpeedButton_advClick();
  void Button_OKClick();
  // What the last OK did (IEDs left without a device when the lists were full).
  const TLoadResult& lastResult() const { return FResult; }

  QGroupBox* GroupBox1 = nullptr;
  QPushButton* Button_Add = nullptr;
  QPushButton* Button_Remove = nullptr;
  QListWidget* ListBox_files = nullptr;
  QCheckBox* CheckBox_Create = nullptr;
  QToolButton* SpeedButton_adv = nullptr;
  QWidget* Panel_ObjSelection = nullptr;
  QListWidget* ListBox_IED = nullptr;
  QCheckBox* CheckBox_CreateDO = nullptr;
  QCheckBox* CheckBox_CreateAO = nullptr;
  QPlainTextEdit* Memo_info = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void fillFileList();
  void fillIEDList();
  std::vector<T61850Data*> selectedFiles() const;
  std::vector<TIEDItem*> selectedIEDs() const;
  void showInfo();
  TLoadResult FResult;
};
TForm_iec61850Load* GetForm_iec61850Load();

class TForm_iec61850IEDPick : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_iec61850IEDPick(QWidget* parent = nullptr);
  void Setdev(Device* dev);
  void FormShow();
  void Button_OKClick();
  void Button_CompareClick();
  T61850IEDPickPresenter& presenter();
  const T61850IEDPickPresenter::TResult& lastResult() const { return FResult; }

  QComboBox* cbFile = nullptr;
  QComboBox* cbIED = nullptr;
  QCheckBox* CheckBox_Create = nullptr;
  QToolButton* SpeedButton_adv = nullptr;
  QWidget* Panel_ObjSelection = nullptr;
  QLineEdit* AdvControlDropDown_Datasets = nullptr;
  QListWidget* cbDatasets = nullptr;
  QCheckBox* CheckBox_CreateDO = nullptr;
  QCheckBox* CheckBox_CreateAO = nullptr;
  QCheckBox* CheckBox_UpdNet = nullptr;
  QPlainTextEdit* Memo_info = nullptr;
  QPushButton* Button_Compare = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void toControls();
  std::unique_ptr<T61850IEDPickPresenter> FP;
  TGWSetupBaseData* FDoc = nullptr;
  Device* FDev = nullptr;
  bool FFilling = false;
  T61850IEDPickPresenter::TResult FResult;
};
TForm_iec61850IEDPick* GetForm_iec61850IEDPick();

class TBRCBConf : public QDialog {
  Q_OBJECT
 public:
  explicit TBRCBConf(QWidget* parent = nullptr);
  void Setdev(Device* dev);
  void FormShow();
  void Button_OKClick();
  TBRCBGrid& grid() { return FGrid; }
  // Back into the table after a change of the grid's rows.
  void fillGrid();

  QTableWidget* AdvStringGrid1 = nullptr;
  QCheckBox* CheckCreateFirst = nullptr;
  QCheckBox* CheckIEDSettings = nullptr;
  QCheckBox* pollingChk = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  Device* FDev = nullptr;
  TBRCBGrid FGrid;
  bool FFilling = false;
};
TBRCBConf* GetBRCBConf();
// The device grid's "BRCB Conf" cell: true (and the document marked changed) after OK.
bool EditBRCB(Device& dev);

class TForm_Compare61850 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_Compare61850(QWidget* parent = nullptr);
  ~TForm_Compare61850() override;
  void Setgdev(Device* dev) { FDev = dev; }
  void Setgdat(T61850Data* dat);
  void FormShow();
  void Button_openClick();
  T61850CompareModel& model() { return *FModel; }

  QPushButton* Button_open = nullptr;
  QLabel* LabelFlist = nullptr;
  QTableView* grid = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void rebuild();
  std::unique_ptr<T61850CompareModel> FModel;
  TCompareTableModel* FTable = nullptr;
  Device* FDev = nullptr;
};
TForm_Compare61850* GetForm_Compare61850();

// The device grid's and device menu's entries. EditIEDPick: true when the dialog ended
// with OK (the caller repaints when the object count changed).
bool EditIEDPick(Device& dev);
// dev none: every IEC 61850 client device.
void OpenCompare61850(Device* dev);
bool Has61850Device(TGWSetupBaseData& doc);

}  // namespace gw
