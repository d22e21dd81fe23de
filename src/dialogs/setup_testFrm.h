#pragma once
// "Test Formula Parsing": the developer window that compares the formula converters.
#include <QWidget>

#include "setup_testFrm_logic.h"

class QLineEdit;
class QTableWidget;

namespace gw {

class TTestFrm : public QWidget {
  Q_OBJECT
 public:
  explicit TTestFrm(QWidget* parent = nullptr);
  void FormShow();
  void Edit_frmChange();
  void Edit_invalidChange();
  void UpdateData();

  QLineEdit* Edit_frm = nullptr;
  QLineEdit* Edit_invalid = nullptr;
  QTableWidget* grid1 = nullptr;
  TTestFrmLogic logic;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Refresh();
};

TTestFrm* GetTestFrm();

}  // namespace gw
