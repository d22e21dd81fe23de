#pragma once
// "OPC Objects": the street-light controller's OPC objects in one grid, rebuilt from the
// configuration when the window becomes active and written back when it stops being so.
#include <QWidget>

#include "setup_slObjects.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace gw {

class TFStreetLightObjForm : public QWidget {
  Q_OBJECT
 public:
  explicit TFStreetLightObjForm(QWidget* parent = nullptr);
  ~TFStreetLightObjForm() override;

  void synchronizeWithRegularObjects();
  void FormShow();
  void FormDeactivate();
  void Button1Click();
  void CheckopcClick();
  // A typed edit and a choice, as the grid's editors deliver them.
  void EditCell(int gridRow, int col, const std::string& text);
  void ChooseCell(int gridRow, int col, int itemIndex);
  // An arrow step of a number editor: the value is stored at once.
  void SpinCell(int gridRow, int col, int value);
  // A click; ctrl without shift pastes down from the remembered row.
  void ClickCell(int gridRow, int col, bool ctrl, bool shift);
  bool CanEditCell(int gridRow, int col) const;

  QTableWidget* StreetLightObjGrid = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* Checkopc = nullptr;
  TSLObjectList SLObjectList;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Refill();
  void PaintRow(int gridRow);
  bool FFilling = false;
};

TFStreetLightObjForm* GetFStreetLightObjForm();
// The window when it exists, for the main window's re-synchronisation.
TFStreetLightObjForm* FStreetLightObjFormIfAny();

}  // namespace gw
