#pragma once
// Adding and removing ports, devices, objects and formulas of the main window's document.
// The dialogs change the document only through its list operations, whose change events
// redraw the grids and set the change mark.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "setup_upDownEdit.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace gw {

class TGWSetupBaseData;

// Port numbers (1-based) in the port groups and ports of the devices after ports
// from..from+count-1 (0-based) left the list: later ports move down, removed ones leave
// their groups, and their devices go to the virtual port.
void RenumberAfterPortRemoval(TGWSetupBaseData& doc, std::int32_t from, std::int32_t count);

// The family's dialogs: FormShow fits the fields to the document each time one is shown.
class TAddRemoveDialog : public QDialog {
  Q_OBJECT
 public:
  using QDialog::QDialog;
  virtual void FormShow() = 0;

 protected:
  void showEvent(QShowEvent* e) override;
};

// Removing a range of ports or devices: from, until (both 1-based and inclusive), or all.
class TRemoveRangeDialog : public TAddRemoveDialog {
  Q_OBJECT
 public:
  virtual void removeButtonClick() = 0;
  virtual void removeAllClick() = 0;

  TUpDownEdit* fromEdit = nullptr;
  TUpDownEdit* untilEdit = nullptr;
  QPushButton* removeButton = nullptr;
  QPushButton* removeAll = nullptr;

 protected:
  TRemoveRangeDialog(QWidget* parent, const char* name, const char* caption, const char* boxTitle,
                     const char* fromLabel, const char* untilLabel);
  // Both numbers on entry id (0-based) of count entries.
  void ShowRange(std::int32_t count, std::int32_t id);
};

// Adding ports or devices: how many, based on the defaults or on one of those there are.
class TAddBasedOnDialog : public TAddRemoveDialog {
  Q_OBJECT
 public:
  void RefreshComboList();
  virtual void Button1Click() = 0;

  TUpDownEdit* nrToAdd = nullptr;
  QRadioButton* defDevSets = nullptr;
  QRadioButton* devNrSets = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  TAddBasedOnDialog(QWidget* parent, const char* name, const char* caption, const char* boxTitle,
                    const char* countLabel, const char* basedLabel, const char* numberLabel);
  // Those there are, and how many there may be.
  virtual std::int32_t Entries() const = 0;
  void ShowRoom(std::int32_t hardLimit);
  QFormLayout* options = nullptr;
};

class TaddPort : public TAddBasedOnDialog {
  Q_OBJECT
 public:
  explicit TaddPort(QWidget* parent = nullptr);
  void FormShow() override;
  void Button1Click() override;

 protected:
  std::int32_t Entries() const override;
};

class TremovePort : public TRemoveRangeDialog {
  Q_OBJECT
 public:
  explicit TremovePort(QWidget* parent = nullptr);
  void FormShow() override;
  void removeButtonClick() override;
  void removeAllClick() override;

  std::int32_t prtId = 0;
};

class TaddDevice : public TAddBasedOnDialog {
  Q_OBJECT
 public:
  explicit TaddDevice(QWidget* parent = nullptr);
  void FormShow() override;
  void Button1Click() override;

  QCheckBox* chkCopyObj = nullptr;

 protected:
  std::int32_t Entries() const override;
};

class TremoveDevice : public TRemoveRangeDialog {
  Q_OBJECT
 public:
  explicit TremoveDevice(QWidget* parent = nullptr);
  void FormShow() override;
  void removeButtonClick() override;
  void removeAllClick() override;

  std::int32_t devId = 0;
};

class TaddObjectForm : public TAddRemoveDialog {
  Q_OBJECT
 public:
  explicit TaddObjectForm(QWidget* parent = nullptr);
  void FormShow() override;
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

 private:
  void BasedEnabled(bool b);
};

class TremoveObjectForm : public TAddRemoveDialog {
  Q_OBJECT
 public:
  explicit TremoveObjectForm(QWidget* parent = nullptr);
  void FormShow() override;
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

 private:
  std::int32_t ObjCount(std::int32_t devNr1) const;
  QSpinBox* Delayed = nullptr;
};

class TformulaAddForm : public TAddRemoveDialog {
  Q_OBJECT
 public:
  explicit TformulaAddForm(QWidget* parent = nullptr);
  void FormShow() override;
  void btnOKClick();

  std::int32_t objNr = 0;
  TUpDownEdit* edNrToAdd = nullptr;
  QRadioButton* chkDefFrmSets = nullptr;
  QRadioButton* chkFrmNrSets = nullptr;
  QComboBox* cmbBsdOn = nullptr;
  QPushButton* btnOK = nullptr;
};

class TremoveFormulaForm : public TAddRemoveDialog {
  Q_OBJECT
 public:
  explicit TremoveFormulaForm(QWidget* parent = nullptr);
  void FormShow() override;
  void btnRmClick();

  std::int32_t frmId = 0;
  TUpDownEdit* fromEdit = nullptr;
  QRadioButton* untilRadio = nullptr;
  TUpDownEdit* untilEdit = nullptr;
  QRadioButton* countRadio = nullptr;
  TUpDownEdit* countEdit = nullptr;
  QPushButton* btnRm = nullptr;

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
