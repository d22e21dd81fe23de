#pragma once
// Before an interface that ports use is deleted: which interface takes its ports over.
#include <QDialog>

#include "setup_LinuxConf_NetValues.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace gw {

class TForm_ReplaceIF : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_ReplaceIF(QWidget* parent = nullptr);
  void Setifname(const std::string& name) { Fifname = name; }
  // Edited in place on OK; not owned.
  void SetIFPortList(TNameValueStrings* list) { FIFPortList = list; }
  void SetallInterfaces(const TStrings* list) { FallInterfaces = list; }

  void FormShow();
  void Button_OKClick();

  QLabel* Label_C1;
  QLabel* Label_portList;
  QLabel* Label_C2;
  QComboBox* ComboBox_Interface;
  QPushButton* Button_Cancel;
  QPushButton* Button_OK;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string Fifname;
  TNameValueStrings* FIFPortList = nullptr;
  const TStrings* FallInterfaces = nullptr;
};

TForm_ReplaceIF* GetForm_ReplaceIF();

}  // namespace gw
