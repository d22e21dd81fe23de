#pragma once
// The application object of the GUI tests (offscreen), and where their screenshots go.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <string>

namespace gw::test {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "gw_gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // Another helper of the same test program may have made it already.
    if (auto* made = qobject_cast<QApplication*>(QCoreApplication::instance())) return made;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// build/screenshots/NAME.png; returns the path, empty when it could not be written.
inline std::string SaveScreenshot(QWidget& w, const std::string& name) {
  const QString dir = QStringLiteral(GW_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  const QString path = dir + "/" + QString::fromStdString(name) + ".png";
  return w.grab().save(path) ? path.toStdString() : std::string();
}

}  // namespace gw::test
