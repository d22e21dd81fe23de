#pragma once
// "Create Device Template": writes a device template into the user's template folder from
// a device of the configuration or from an upward IEC 60870-5 port.
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace gw {

class Device;
class Port;

class TForm_TemplateMaker : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_TemplateMaker(QWidget* parent = nullptr);
  ~TForm_TemplateMaker() override;

  void Setdev(Device* v);
  void Setprt(Port* v);

  void FormShow();
  void Button_OKClick();
  void Button_CancelClick() { close(); }
  void RadioButton_DeviceTemplateClick(QRadioButton* sender);
  void ComboBox_DeviceChange();
  void ComboBox_PortChange();
  void CheckBox_IncrementClick() { UpdateLayout(); }
  void Edit_IncrementChange();
  // The mark of the "Port Creation" choice: "Temp", "Req" or none.
  std::string Mark() const;
  // The configuration's ports or devices changed: the lists are filled again, each keeping
  // its choice where that is still listed.
  void SourcesChanged();
  // The configuration is being replaced: nothing of it stays chosen or listed.
  void ForgetSources();

  QGroupBox* GroupBox_From = nullptr;
  QWidget* Panel_Dev = nullptr;
  QRadioButton* RadioButton_DeviceTemplate = nullptr;
  QComboBox* ComboBox_Device = nullptr;
  QWidget* Panel_Port = nullptr;
  QRadioButton* RadioButton_PortTemplate = nullptr;
  QComboBox* ComboBox_Port = nullptr;
  QWidget* Panel_TemplateName = nullptr;
  QLineEdit* Edit_name = nullptr;
  QGroupBox* GroupBox_PortType = nullptr;
  QRadioButton* RadioButton_NoPort = nullptr;
  QRadioButton* RadioButton_IfPort = nullptr;
  QRadioButton* RadioButton_Port = nullptr;
  QGroupBox* GroupBox_ObjUpAddr = nullptr;
  QCheckBox* CheckBox_Increment = nullptr;
  QLineEdit* Edit_Increment = nullptr;
  QWidget* Panel_prefix = nullptr;
  QLineEdit* Edit_prefix = nullptr;
  QGroupBox* GroupBox_Other = nullptr;
  QCheckBox* CheckBox_AddFormulas = nullptr;
  QWidget* Panel_Buttons = nullptr;
  QPushButton* Button_OK = nullptr;
  QPushButton* Button_Cancel = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void UpdateLayout();
  void FillSources();
  // The chosen source while the configuration still holds it, else none.
  Device* ChosenDevice() const;
  Port* ChosenPort() const;

  Device* FDev = nullptr;
  Port* FPrt = nullptr;
  bool FDevSet = false;
  bool FPrtSet = false;
};

TForm_TemplateMaker* GetForm_TemplateMaker();
// The instance when made, without making it.
TForm_TemplateMaker* Form_TemplateMakerIfAny();

// The caption of a source in the lists: "Device 3, \"first 20 characters\"".
std::string TemplateSourceCaption(const std::string& kind, int number, const std::string& comment);

}  // namespace gw
