#pragma once
// The public keys that may log in to the device over SSH (its authorized_keys file): the
// list of keys, adding one, deleting one, and switching one off by commenting out its line.
// Every action is written into the file at once.
#include <string>
#include <vector>

#include <QDialog>

#include "setup_sshAuthKeys.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace gw {

class TLinuxConfFile;

class TSSHAuthForm : public QDialog {
 public:
  // The rows the grid shows; later lines stay in the file and are counted below it.
  static constexpr int kMaxRows = 9;

  explicit TSSHAuthForm(QWidget* parent = nullptr);

  QTableWidget* GrdAuthKeys = nullptr;
  QLineEdit* EdtAddKey = nullptr;
  QPushButton* btnAddKey = nullptr;
  QLabel* Label_Check = nullptr;
  QLabel* Label_HiddenKeys = nullptr;

  void FormShow();
  void btnAddKeyClick();
  // Row r counted from 1.
  void GrdAuthKeysButtonClick(int r);
  void GrdAuthKeysCheckBoxClick(int r, bool checked);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TLinuxConfFile* file() const;
  void rebuild();
  void stored();
  bool Frebuilding = false;
};

TSSHAuthForm* GetSSHAuthForm();

}  // namespace gw
