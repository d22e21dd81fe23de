#pragma once
// The "Formula Edit" window: one formula with coloured tokens, the table of the objects
// it uses and the parser's message.
#include <QDialog>
#include <string>

#include "setup_formulaHelpLogic.h"

class QLabel;
class QSplitter;
class QTableWidget;
class QTextEdit;

namespace gw {

class ObjektFrm;

class TFormulaHelpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TFormulaHelpForm(QWidget* parent = nullptr);

  std::string formula() const;
  void Setformula(const std::string& text);
  const TFormulaHelpLogic& logic() const { return FLogic; }

  // The editor's events, callable from tests.
  void FormulaEditKeyUp();
  void FormulaEditClick();
  void objTableSelectCell(int row);

  QTextEdit* FormulaEdit = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTableWidget* objTable = nullptr;
  QLabel* Label_Error = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void rebuildTable();
  void colour();
  void selectActiveRow();

  TFormulaHelpLogic FLogic;
  bool FFilling = false;
};

TFormulaHelpForm* GetFormulaHelpForm();

// The formula grid's editor: the window shown modally on the text; true with the text
// taken back when it changed. Escape leaves it as it was.
bool EditFormulaText(std::string& text);
bool EditFormula(ObjektFrm& frm);

}  // namespace gw
