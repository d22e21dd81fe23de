#include "setup_netEdits.h"

#include <algorithm>

#include "setup_general.h"
#include "setup_netFrameRules.h"
#include "setup_validColour.h"

namespace gw {

TMaskEdit::TMaskEdit(QWidget* parent) : TUpDownEdit(parent) {
  // 0 can be shown (an interface without an address has it) but is marked invalid.
  setRange(0, 32);
  SetArrowRange(1, 32);
  setValue(24);
}

bool TMaskEdit::Check(QLabel* dotted) {
  const std::string t = text().toStdString();
  const bool ok = IsValidPrefixText(t);
  SetValidColour(this, ok);
  if (dotted) dotted->setText(ok ? QString::fromStdString(PrefixToIPv4Mask(PrefixFromMaskText(t, 0))) : QString());
  return ok;
}

std::int32_t TMaskEdit::prefix(std::int32_t fallback) const {
  // As the model keeps prefixes: one past a byte stays 255, never wrapping into a valid one.
  return std::clamp(PrefixFromMaskText(text().toStdString(), fallback), 0, 255);
}

QValidator::State TMaskEdit::validate(QString& text, int&) const {
  const std::string t = text.toStdString();
  if (IsValidPrefixText(t) || t == "0") return QValidator::Acceptable;
  if (t.size() > 15) return QValidator::Invalid;
  for (char c : t)
    if ((c < '0' || c > '9') && c != '.') return QValidator::Invalid;
  return QValidator::Intermediate;
}

int TMaskEdit::valueFromText(const QString& text) const {
  return PrefixFromMaskText(text.toStdString(), value());
}

void TMaskEdit::fixup(QString& text) const {
  const std::string t = text.toStdString();
  text = QString::number(IsValidPrefixText(t) ? PrefixFromMaskText(t, value()) : value());
}

bool CheckAddressEdit(QLineEdit* edit) {
  // The network model writes only plain addresses; an "address/prefix" is refused here
  // rather than left out silently later.
  const bool ok = IsValidIPv4WithPrefix(edit->text().toStdString(), 0);
  SetValidColour(edit, ok);
  return ok;
}

}  // namespace gw
