/*
 * Announces each step's clamped target through onChanging before the field takes it; an arrow
 * range, once set, replaces minimum and maximum as the stepping bounds.
 */
#include "setup_upDownEdit.h"

#include <algorithm>

namespace gw {

TUpDownEdit::TUpDownEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(true);
}

void TUpDownEdit::SetArrowRange(int lo, int hi) {
  FarrowRange = true;
  FarrowLo = lo;
  FarrowHi = hi;
}

void TUpDownEdit::stepBy(int steps) {
  const int lo = FarrowRange ? FarrowLo : minimum(), hi = FarrowRange ? FarrowHi : maximum();
  // With value 95, single step 10 and bounds 0 to 100, one step up gives 100.
  const int v = std::clamp(value() + steps * singleStep(), lo, hi);
  if (onChanging) onChanging(v);
  if (FarrowRange)
    setValue(v);
  else
    QSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled TUpDownEdit::stepEnabled() const {
  if (!FarrowRange) return QSpinBox::stepEnabled();
  StepEnabled e = StepNone;
  if (value() < FarrowHi) e |= StepUpEnabled;
  if (value() > FarrowLo) e |= StepDownEnabled;
  return e;
}

}  // namespace gw
