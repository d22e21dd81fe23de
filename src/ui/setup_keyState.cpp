#include "setup_keyState.h"

#include <QGuiApplication>

namespace gw {

namespace {
TKeyStateReader gReader;
}

TKeyStateReader SetKeyStateReader(TKeyStateReader reader) {
  TKeyStateReader old = std::move(gReader);
  gReader = std::move(reader);
  return old;
}

TKeyState LiveKeyState() {
  if (gReader) return gReader();
  if (!QGuiApplication::instance()) return {};
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
}

}  // namespace gw
