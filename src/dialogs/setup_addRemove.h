#pragma once
// Adding and removing ports, devices, objects and formulas of the main window's document.
// The dialogs change the document only through its list operations, whose change events
// redraw the grids and set the change mark.
#include <QDialog>
#include <QSpinBox>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace gw {

class TGWSetupBaseData;

// A number with arrows. Typed text is brought into the range; stepping (arrows, keys)
// tells first what value it is about to take, so that a coupled field can follow.
class TUpDownEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TUpDownEdit(QWidget* parent = nullptr);
  void stepBy(int steps) override;
  std::function<void(int newValue)> onChanging;
};

// Port numbers (1-based) in the port groups and ports of the devices after ports
// from..from+count-1 (0-based) left the list: later ports move down, removed ones leave
// their groups, and their devices go to the virtual port.
void RenumberAfterPortRemoval(TGWSetupBaseData& doc, std::int32_t from, std::int32_t count);

class TaddPort : public QDialog {
  Q_OBJECT
 public:
  explicit TaddPort(QWidget* parent = nullptr);
  void FormShow();
  void RefreshComboList();
  void Button1Click();

  TUpDownEdit* nrToAdd = nullptr;
  QRadioButton* defDevSets = nullptr;
  QRadioButton* devNrSets = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TremovePort : public QDialog {
  Q_OBJECT
 public:
  explicit TremovePort(QWidget* parent = nullptr);
  void FormShow();
  void removeButtonClick();
  void removeAllClick();

  std::int32_t prtId = 0;
  TUpDownEdit* fromEdit = nullptr;
  TUpDownEdit* untilEdit = nullptr;
  QPushButton* removeButton = nullptr;
  QPushButton* removeAll = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TaddDevice : public QDialog {
  Q_OBJECT
 public:
  explicit TaddDevice(QWidget* parent = nullptr);
  void FormShow();
  void RefreshComboList();
  void Button1Click();

  TUpDownEdit* nrToAdd = nullptr;
  QRadioButton* defDevSets = nullptr;
  QRadioButton* devNrSets = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QCheckBox* chkCopyObj = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TremoveDevice : public QDialog {
  Q_OBJECT
 public:
  explicit TremoveDevice(QWidget* parent = nullptr);
  void FormShow();
  void removeButtonClick();
  void removeAllClick();

  std::int32_t devId = 0;
  TUpDownEdit* fromEdit = nullptr;
  TUpDownEdit* untilEdit = nullptr;
  QPushButton* removeButton = nullptr;
  QPushButton* removeAll = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TaddObjectForm : public QDialog {
  Q_OBJECT
 public:
  explicit TaddObjectForm(QWidget* parent = nullptr);
  void FormShow();
  void edIntoDevChange();
  void edBasedDevChange();
  void btnAddClick();

  std::int32_t devNr = 0;
  std::int32_t objNr = 0;
  TUpDownEdit* edNrToAdd = nullptr;
  TUpDownEdit* edIntoDev = nullptr;
  TUpDownEdit* edAftObj = nullptr;
  QRadioButton* btnDef = nullptr;
  QRadioButton* btnBased = nullptr;
  TUpDownEdit* edBasedDev = nullptr;
  TUpDownEdit* edBasedObj = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* btnAdd = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void BasedEnabled(bool b);
};

class TremoveObjectForm : public QDialog {
  Q_OBJECT
 public:
  explicit TremoveObjectForm(QWidget* parent = nullptr);
  void FormShow();
  void edFromDevChange();
  // The settling of a left object number.
  void edExit(QSpinBox* ed);
  void btnRemoveClick();

  std::int32_t devNr = 0;
  std::int32_t objNr = 0;
  TUpDownEdit* edFromDev = nullptr;
  TUpDownEdit* edFromObj = nullptr;
  QRadioButton* chkUntObj = nullptr;
  TUpDownEdit* edUntObj = nullptr;
  QRadioButton* chkCntObj = nullptr;
  TUpDownEdit* edCntObj = nullptr;
  QPushButton* btnRemove = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::int32_t ObjCount(std::int32_t devNr1) const;
  QSpinBox* Delayed = nullptr;
};

class TformulaAddForm : public QDialog {
  Q_OBJECT
 public:
  explicit TformulaAddForm(QWidget* parent = nullptr);
  void FormShow();
  void btnOKClick();

  std::int32_t objNr = 0;
  TUpDownEdit* edNrToAdd = nullptr;
  QRadioButton* chkDefFrmSets = nullptr;
  QRadioButton* chkFrmNrSets = nullptr;
  QComboBox* cmbBsdOn = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

class TremoveFormulaForm : public QDialog {
  Q_OBJECT
 public:
  explicit TremoveFormulaForm(QWidget* parent = nullptr);
  void FormShow();
  void btnRmClick();

  std::int32_t frmId = 0;
  TUpDownEdit* fromEdit = nullptr;
  QRadioButton* untilRadio = nullptr;
  TUpDownEdit* untilEdit = nullptr;
  QRadioButton* countRadio = nullptr;
  TUpDownEdit* countEdit = nullptr;
  QPushButton* btnRm = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FirstChanging(int v);
};

TaddPort* GetAddPort();
TremovePort* GetRemovePort();
TaddDevice* GetAddDevice();
TremoveDevice* GetRemoveDevice();
TaddObjectForm* GetAddObjectForm();
TremoveObjectForm* GetRemoveObjectForm();
TformulaAddForm* GetFormulaAddForm();
TremoveFormulaForm* GetRemoveFormulaForm();

}  // namespace gw
