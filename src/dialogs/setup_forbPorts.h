#pragma once
// The forbidden ports of one object (two windows: 32 of 256 ports listed, or the ten
// ports of the older devices) and the window that adds, removes or sets a port list in
// every object of several devices.
#include <QDialog>
#include <cstdint>
#include <string>

#include "setup_IntegerRange.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace gw {

class Device;
class Objekt;
class TFrame_prtGroup;

class TForm_ForbPorts : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_ForbPorts(QWidget* parent = nullptr);
  std::string range() const;
  void Setrange(const std::string& v);
  void FormShow();
  void Button_OKClick();
  // After a port's box changed: the port's mirror group follows it.
  void PortClicked(std::int32_t portNr, bool checked);
  // A typed port list as the range takes it; false (with the reason shown) when it is none.
  bool CheckTypedPorts(std::string& text);

  TFrame_prtGroup* Frame_prtGroup1 = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

TForm_ForbPorts* GetForm_ForbPorts();
TForm_ForbPorts* GetForm_ForbPortsQB5();

bool EditForbiddenPortRange(TIntegerRange& range);
bool EditForbiddenPortRangeQB5(TIntegerRange& range);
bool EditForbiddenPorts(Objekt& obj);
bool EditForbiddenPortsQB5(Objekt& obj);

class TForm_AddRemForbPorts : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_AddRemForbPorts(QWidget* parent = nullptr);
  void SetdevID(std::int32_t v);
  void Setdev(Device* v);
  std::string info() const { return FInfo; }
  void Setinfo(const std::string& v) { FInfo = v; }
  void FormShow();
  void Edit_DeviceListChange();
  void RadioButton2Click();
  void Button_OKClick();

  // 1 remove, 2 add, 3 set.
  std::int32_t typ = 2;
  QLineEdit* Edit_PortList = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QLineEdit* Edit_DeviceList = nullptr;
  QLabel* LabelInfo = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::int32_t FDevID = -1;
  Device* FDev = nullptr;
  std::string FInfo;
};

TForm_AddRemForbPorts* GetForm_AddRemForbPorts();

}  // namespace gw
