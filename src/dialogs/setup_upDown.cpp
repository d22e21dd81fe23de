/*
 * Steps the number in a line edit with two auto-repeating arrows: a click takes Position from the
 * edit's text, adds or subtracts one and passes it to SetPosition, which clamps it and writes it
 * back.
 */
#include "setup_upDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace gw {

TUpDown::TUpDown(QLineEdit* buddy, int min, int max, QWidget* parent)
    : QWidget(parent), FBuddy(buddy), FMin(min), FMax(max), FLast(min) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  const int h = std::max(buddy->sizeHint().height() / 2, 10);
  for (bool up : {true, false}) {
    auto* b = new QToolButton(this);
    b->setObjectName(up ? "Up" : "Down");
    b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
    b->setFixedSize(18, h);
    b->setAutoRepeat(true);
    connect(b, &QToolButton::clicked, this, [this, up] { SetPosition(Position() + (up ? 1 : -1)); });
    l->addWidget(b);
  }
}

int TUpDown::Position() const {
  bool ok = false;
  const long long v = FBuddy->text().trimmed().toLongLong(&ok);
  // Clamped while still wide, so 5000000000 becomes FMax and not a wrapped int. Text that is no
  // number leaves FLast alone.
  if (ok) FLast = static_cast<int>(std::clamp<long long>(v, FMin, FMax));
  return FLast;
}

void TUpDown::SetPosition(int p) {
  FLast = std::clamp(p, FMin, FMax);
  FBuddy->setText(QString::number(FLast));
}

}  // namespace gw
