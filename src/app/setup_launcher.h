#pragma once
// The launcher: the first window. It starts the main window for a device kind, for a
// typed order code or for a configuration file (opened or dropped).
#include <QWidget>
#include <string>
#include <vector>

#include "setup_Constants.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace gw {

class TMainform_qb5;

struct TLauncherKind {
  const char* caption;
  const char* code;  // empty: the kind is chosen by its order code only
  TForm_SetupVer kind;
};

class TLauncherForm : public QWidget {
  Q_OBJECT
 public:
  explicit TLauncherForm(QWidget* parent = nullptr);

  static const std::vector<TLauncherKind>& Kinds();
  // The device-kind action: the main window with that kind's new configuration.
  void KindClick(std::size_t kind);
  void NewClick();
  void OpenClick();
  bool OpenFile(const std::string& fileName);
  void AboutClick();
  void OrderCodeChange();
  QLineEdit* orderCode() const { return FOrderCode; }

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // The run ends with the launcher: the main window is asked first.
  void closeEvent(QCloseEvent* e) override;

 private:
  // Closes the main window if its close query allows; false when it refused.
  bool ReleaseMainForm();
  void ShowMainForm();

  QLineEdit* FOrderCode = nullptr;
  QPlainTextEdit* FOrderHint = nullptr;
  QPushButton* FNew = nullptr;
};

}  // namespace gw
