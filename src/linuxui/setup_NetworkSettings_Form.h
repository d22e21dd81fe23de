#pragma once
// "TCP/IP Settings": the device's network configuration in one dialog, written into the
// network files, the firewall script and the configuration's general settings on OK.
#include <QDialog>

class QPushButton;

namespace gw {

class TNetSettingsFrame;

class TNetworkSettingsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNetworkSettingsForm(QWidget* parent = nullptr);
  void FormShow();
  void Button1Click();
  void Button_CancelClick();

  TNetSettingsFrame* NetSettingsFrame1;
  QWidget* PanelX;
  QPushButton* Button1;
  QPushButton* Button_Cancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

TNetworkSettingsForm* GetNetworkSettingsForm();

}  // namespace gw
