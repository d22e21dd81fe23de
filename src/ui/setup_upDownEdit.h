#pragma once
// A number field with arrows, the one kind every dialog uses.
#include <QSpinBox>
#include <functional>

namespace gw {

// Typed text is brought into the range; stepping (arrows, keys) tells first what value
// it is about to take, so that a coupled field can follow. The arrows may keep to a
// narrower range than typing (SetArrowRange): a field whose typed values are not
// limited still steps within its usual bounds.
class TUpDownEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit TUpDownEdit(QWidget* parent = nullptr);
  void stepBy(int steps) override;
  void SetArrowRange(int lo, int hi);
  std::function<void(int newValue)> onChanging;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  bool FarrowRange = false;
  int FarrowLo = 0;
  int FarrowHi = 0;
};

}  // namespace gw
