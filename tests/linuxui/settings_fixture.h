#pragma once
// The dialog fixture over a document of one product, with its Linux side from defaults.
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_LinuxConf.h"
#include "setup_data.h"
#include "setup_productConfSettings.h"

namespace gw::test {

class SettingsTest : public DialogTest {
 protected:
  void Use(const char* code) {
    doc().product()->SetCode(code);
    doc().initDefaults();
  }
  TLinuxConf& lc() { return doc().LinuxConf(); }
  static void Press(QDialog& d, const char* button) {
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // A typed cell edit, as the in-place editor ends it.
  static void TypeCell(QTableWidget* g, int row, int col, const char* text) {
    QTableWidgetItem* it = g->item(row, col);
    if (!it) {
      it = new QTableWidgetItem;
      g->setItem(row, col, it);
    }
    it->setText(text);
  }
  static std::string CellOf(QTableWidget* g, int row, int col) {
    QTableWidgetItem* it = g->item(row, col);
    return it ? it->text().toStdString() : std::string();
  }
  // A screenshot once the layouts have followed the last edits.
  static void Shot(QWidget& w, const char* name) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(SaveScreenshot(w, name).empty()) << name;
  }
  // The snapshot once the change mark is set: dialogs that store on close set it.
  std::string MarkedSnapshot() {
    doc().confChange(true);
    return Snapshot(doc());
  }
};

}  // namespace gw::test
