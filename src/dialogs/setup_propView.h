#pragma once
// "Form_PropView": every setting of the four settings sections, editable in place; the
// settings file is written when the window closes.
#include <QWidget>

class QTreeWidget;

namespace gw {

class TForm_PropView : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_PropView(QWidget* parent = nullptr);
  void FormShow();
  void FormClose();

  QTreeWidget* JvInspector1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
};

TForm_PropView* GetForm_PropView();

}  // namespace gw
