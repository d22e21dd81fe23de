#pragma once
// The small window that edits the down sub-type of an output object: kind, command mode
// and qualifier (or DO_FN command and parameter), packed into one byte by the object grid.
#include <QDialog>

#include "setup_dataToGridObj.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace gw {

class TForm_SubTypeDown : public QDialog {
  Q_OBJECT

 public:
  explicit TForm_SubTypeDown(QWidget* parent = nullptr);

  // The controls of that popup from the lists and the object's state.
  void Load(TSubTypePopup popup, const TSubTypePopupLists& lists, const TSubTypePopupState& state);
  // The controls as they stand; a list without a choice keeps the loaded position.
  TSubTypePopupState Read() const;

  QGroupBox* GroupBox2;
  QComboBox *cmbType, *cmbType2, *cmbType3;
  QSpinBox* ParameterSpinEdit;
  QLabel *lblType, *lblType2, *lblType3, *lblParameter;

 private:
  void KindChanged();
  TSubTypePopup FPopup = spNone;
  TSubTypePopupState FLoaded;
  bool FLoading = false;
};

// Shows the popup modally; true (and state changed) only when it closed with OK on a
// choice other than the one it opened with.
bool RunSubTypeDownPopup(TSubTypePopup popup, const TSubTypePopupLists& lists, TSubTypePopupState& state);

}  // namespace gw
