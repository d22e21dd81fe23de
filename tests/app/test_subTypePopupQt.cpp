// The down sub-type popup window, offscreen: opened by a double click on the cell, it
// shows the object's choice; closed unchanged it changes nothing; a new choice writes the
// packed bits and marks the document changed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "gw_qt_test_support.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_forms.h"
#include "setup_productConfSettings.h"
#include "setup_qtGrid.h"
#include "setup_subTypePopup.h"

namespace gw {
namespace {

class SubTypePopupQt : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    ObjectCellDialogs() = TObjectCellDialogs{};
    doc.product()->SetCode("HLK-CL-S4-N");
    doc.initDefaults();
    doc.ResetArrays();
    FOld = SetModalRunner([this](QDialog& d) {
      auto* f = dynamic_cast<TForm_SubTypeDown*>(&d);
      if (!f) return int(QDialog::Rejected);
      ++opened;
      f->show();  // laid out as the user sees it, without a modal loop
      QApplication::processEvents();
      if (!shot.empty()) test::SaveScreenshot(*f, shot);
      const int r = user ? user(*f) : int(QDialog::Rejected);
      f->hide();
      return r;
    });
  }
  void TearDown() override {
    SetModalRunner(FOld);
    DestroyForms();
  }
  Objekt* AddObject(std::int32_t portNr, std::uint8_t protocol, std::uint8_t type, std::uint8_t sub) {
    if (portNr < 0) {
      Port* p = doc.AddPortsPS(nullptr, -1, 1);
      p->SetProtocol(protocol);
      portNr = p->id();
    }
    Device* dev = doc.AddDevicesPS(nullptr, false, -1, 1);
    dev->SetPortNr(portNr);
    dev->SetInUse(true);
    if (dev->objectCount() < 3) doc.AddObjectsPS(dev, nullptr, -1, 3 - dev->objectCount());
    dev->nodeOpen = true;
    Objekt* o = dev->ObjectList().Items(dev->objectCount() - 1);
    o->SetobjectType(type);
    o->objectSubTypeDown = sub;
    return o;
  }
  // Double-clicks the object's down sub-type cell in the table view.
  void DoubleClick(TQtGrid& grid, TDataToGridObjects& a, Objekt* o) {
    std::int32_t col = a.FieldColumn(gw_ofSubTypeDown);
    if (col < 0) col = a.FieldColumn(gw_ofSubType);
    ASSERT_GE(col, 0);
    const std::int32_t row = a.RowOf(o);
    ASSERT_GT(row, 0);
    const QModelIndex i = grid.model()->index(row - grid.FixedRows(), col - grid.FixedCols());
    grid.scrollTo(i);
    const QPoint at = grid.visualRect(i).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
  }

  TGWSetupData doc;
  int opened = 0;
  std::string shot;
  std::function<int(TForm_SubTypeDown&)> user;

 private:
  TModalRunner FOld;
};

TEST_F(SubTypePopupQt, KindModeAndQualifierOfADnp3Command) {
  Objekt* o = AddObject(-1, 5, 100, 1);
  TQtGrid grid;
  grid.resize(1000, 400);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  // Closed with Cancel, then with OK on the choice it opened with: nothing changes.
  doc.confSaved();
  shot = "subtype_popup_dnp3_do";
  DoubleClick(grid, a, o);
  ASSERT_EQ(opened, 1);
  TForm_SubTypeDown* f = GetForm<TForm_SubTypeDown>();
  EXPECT_EQ(f->GroupBox2->title(), "Output Object SubType");
  EXPECT_EQ(f->cmbType->currentText(), "Double");
  EXPECT_EQ(f->cmbType2->currentText(), "Direct Execute");
  EXPECT_EQ(f->cmbType3->currentText(), "Inherited");
  EXPECT_FALSE(f->ParameterSpinEdit->isVisibleTo(f));
  shot.clear();
  user = [](TForm_SubTypeDown&) { return int(QDialog::Accepted); };
  DoubleClick(grid, a, o);
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(o->objectSubTypeDown, 1);
  EXPECT_FALSE(doc.confChanged());
  // "Single", "Select Execute", "Persistent output": 0 + 2 + (4 + 1) x 8.
  user = [](TForm_SubTypeDown& w) {
    w.cmbType->setCurrentIndex(0);
    w.cmbType2->setCurrentIndex(1);
    w.cmbType3->setCurrentIndex(4);
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  EXPECT_EQ(o->objectSubTypeDown, 42);
  EXPECT_TRUE(doc.confChanged());
  EXPECT_EQ(grid.DisplayText(a.FieldColumn(gw_ofSubTypeDown), a.RowOf(o)), a.GetCellText(o, o->OwnerDevice()->OwnerPortQuiet(), gw_ofSubTypeDown));
  // Cancel after a change in the window writes nothing.
  doc.confSaved();
  user = [](TForm_SubTypeDown& w) {
    w.cmbType->setCurrentIndex(1);
    return int(QDialog::Rejected);
  };
  DoubleClick(grid, a, o);
  EXPECT_EQ(o->objectSubTypeDown, 42);
  EXPECT_FALSE(doc.confChanged());
  a.disableEvents();
}

TEST_F(SubTypePopupQt, LedOnTheVirtualPortTakesNoCommandMode) {
  Objekt* o = AddObject(102, 0, 100, 4);
  o->steppoint = 0;
  TQtGrid grid;
  grid.resize(1000, 400);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  doc.confSaved();
  shot = "subtype_popup_virtual_led";
  user = [](TForm_SubTypeDown& w) {
    EXPECT_EQ(w.cmbType->currentText(), "LED");
    EXPECT_FALSE(w.cmbType2->isEnabled());
    EXPECT_FALSE(w.cmbType3->isVisibleTo(&w));
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(o->objectSubTypeDown, 4);
  EXPECT_FALSE(doc.confChanged());
  // "Double" gives the mode back; with "Select Execute": 1 + 8.
  shot.clear();
  user = [](TForm_SubTypeDown& w) {
    w.cmbType->setCurrentIndex(1);
    EXPECT_TRUE(w.cmbType2->isEnabled());
    w.cmbType2->setCurrentIndex(1);
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  EXPECT_EQ(o->objectSubTypeDown, 9);
  EXPECT_TRUE(doc.confChanged());
  a.disableEvents();
}

TEST_F(SubTypePopupQt, FunctionCommandAndItsParameter) {
  Objekt* o = AddObject(-1, 1, 102, 2 * 7);  // "GI" with parameter 7
  TQtGrid grid;
  grid.resize(1000, 400);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  doc.confSaved();
  shot = "subtype_popup_do_fn";
  user = [](TForm_SubTypeDown& w) {
    EXPECT_EQ(w.cmbType->currentText(), "GI");
    EXPECT_FALSE(w.cmbType2->isVisibleTo(&w));
    EXPECT_TRUE(w.ParameterSpinEdit->isVisibleTo(&w));
    EXPECT_EQ(w.ParameterSpinEdit->value(), 7);
    EXPECT_EQ(w.ParameterSpinEdit->maximum(), 99);
    w.ParameterSpinEdit->setValue(12);
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(o->objectSubTypeDown, 24);
  EXPECT_TRUE(doc.confChanged());
  // "Reset process" fixes the parameter at 1: 1 x 2 + 1.
  shot.clear();
  user = [](TForm_SubTypeDown& w) {
    w.cmbType->setCurrentIndex(1);
    EXPECT_TRUE(w.ParameterSpinEdit->isReadOnly());
    EXPECT_EQ(w.ParameterSpinEdit->value(), 1);
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  EXPECT_EQ(o->objectSubTypeDown, 3);
  a.disableEvents();
}

TEST_F(SubTypePopupQt, ModbusAnalogOutputFormats) {
  Objekt* o = AddObject(-1, 3, 101, 17);
  TQtGrid grid;
  grid.resize(1000, 400);
  grid.show();
  TDataToGridObjects a(&grid);
  a.dataToGrid(&doc);
  doc.confSaved();
  shot = "subtype_popup_modbus_ao";
  user = [](TForm_SubTypeDown& w) {
    EXPECT_EQ(w.cmbType->count(), 10);
    EXPECT_EQ(w.cmbType->currentText(), "Floating Point (Little Endian - byte swapped)");
    w.cmbType->setCurrentIndex(8);
    return int(QDialog::Accepted);
  };
  DoubleClick(grid, a, o);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(o->objectSubTypeDown, 16);
  EXPECT_TRUE(doc.confChanged());
  a.disableEvents();
}

}  // namespace
}  // namespace gw
