#pragma once
// An up-down beside its edit: the arrows step the number in the edit within the range,
// and the position read is the edit's number held to the range.
#include <QWidget>

class QLineEdit;

namespace gw {

class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit* buddy, int min, int max, QWidget* parent);
  // The edit's whole number held to the range; the last position for text that is no number.
  int Position() const;
  void SetPosition(int p);
  int Min() const { return FMin; }
  int Max() const { return FMax; }

 private:
  QLineEdit* FBuddy;
  int FMin, FMax;
  mutable int FLast;
};

}  // namespace gw
