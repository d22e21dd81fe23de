// The OPC objects window on the document registered as the main window's.
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include "dialogs_fixture.h"
#include "setup_data_device.h"
#include "setup_slObjForm.h"
#include "setup_typeDefs.h"

namespace gw {
namespace {

class SLObjForm : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Device* d = doc().AddDevicesP(nullptr, false, -1, 1);
    d->SetOPCLinkID(1);
    doc().AddObjectsP(0, nullptr, 1, 3);
    for (int j = 1; j <= 3; ++j) {
      doc().GetObjF(0, j)->NodeID = j == 3 ? 0 : 10 + j;
      doc().GetObjF(0, j)->SetobjectAddrUp(100 + j);
    }
    doc().confChange(false);
  }
  // The filter and sort choice stay from one window to the next: each test starts from
  // the whole list in source order.
  TFStreetLightObjForm* Open() {
    TFStreetLightObjForm* f = GetFStreetLightObjForm();
    f->show();
    f->FormShow();
    f->Checkopc->setChecked(false);
    f->CheckopcClick();
    f->ComboBox1->setCurrentIndex(1);
    f->Button1Click();
    return f;
  }
  std::string Cell(TFStreetLightObjForm* f, int row, int col) {
    QTableWidgetItem* it = f->StreetLightObjGrid->item(row - 1, col);
    return it ? it->text().toStdString() : "<no cell>";
  }
};

TEST_F(SLObjForm, ActivationWithoutEditLeavesTheConfiguration) {
  // Normalisations the write-back makes: an empty browse name becomes its base type's
  // default, and each object keeps its row number; the names are set so that only the
  // row numbers (not in the CSV text) are written.
  for (int j = 0; j <= 3; ++j) doc().GetDevF(0)->ObjectList().Items(j)->BrowseName = "State";
  const std::string before = test::Snapshot(doc());
  TFStreetLightObjForm* f = Open();
  EXPECT_EQ(f->windowTitle().toStdString(), "OPC Objects");
  ASSERT_EQ(f->StreetLightObjGrid->rowCount(), 4);
  EXPECT_EQ(f->StreetLightObjGrid->horizontalHeaderItem(5)->text().toStdString(), "OPC Name");
  test::SaveScreenshot(*f, "opc_objects");
  f->FormDeactivate();
  f->close();
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(SLObjForm, EditMarksChangedAndWritesBackOnDeactivation) {
  for (int j = 1; j <= 3; ++j) doc().GetObjF(0, j)->BrowseName = "State";
  doc().GetDevF(0)->ObjectList().Items(0)->BrowseName = "State";
  TFStreetLightObjForm* f = GetFStreetLightObjForm();
  f->show();
  f->FormShow();
  f->FormDeactivate();
  doc().confChange(false);
  const std::string before = test::Snapshot(doc());
  f->FormShow();
  f->FormDeactivate();
  EXPECT_EQ(test::Snapshot(doc()), before);

  f->FormShow();
  // Feeder of the second object, typed; a value of 0 again is no change.
  f->EditCell(3, sl_ofFeeder, "0");
  EXPECT_FALSE(doc().confChanged());
  f->EditCell(3, sl_ofFeeder, "7");
  EXPECT_TRUE(doc().confChanged());
  f->FormDeactivate();
  EXPECT_EQ(doc().GetObjF(0, 2)->Feeder, 7);
}

TEST_F(SLObjForm, UsedCopiesTheUpAddressAndFilterWritesBackFirst) {
  TFStreetLightObjForm* f = Open();
  ASSERT_EQ(Cell(f, 4, sl_ofSource), "O-1-4");
  f->ChooseCell(4, sl_ofUsed, 1);
  EXPECT_EQ(Cell(f, 4, sl_ofNodeID), "103");
  EXPECT_EQ(Cell(f, 4, sl_ofUsed), "Yes");
  f->Checkopc->setChecked(true);
  f->CheckopcClick();
  EXPECT_EQ(doc().GetObjF(0, 3)->NodeID, 103);
  EXPECT_TRUE(doc().GetObjF(0, 3)->Used);
  // The status object has OPC id 0 and is left out now.
  EXPECT_EQ(f->StreetLightObjGrid->rowCount(), 3);
}

TEST_F(SLObjForm, AlarmTimeCheckAndFeedbackOfInputs) {
  TFStreetLightObjForm* f = Open();
  f->EditCell(2, sl_ofAlarmCheck, "25:99");
  EXPECT_EQ(Cell(f, 2, sl_ofAlarmCheck), "");
  f->EditCell(2, sl_ofAlarmCheck, "90");
  EXPECT_EQ(Cell(f, 2, sl_ofAlarmCheck), "90");
  f->EditCell(2, sl_ofAlarmCheck, "06:30:00");
  EXPECT_EQ(Cell(f, 2, sl_ofAlarmCheck), "06:30:00");
  // Asking whether an input's feedback id may be edited changes nothing.
  f->SLObjectList.Row(1).FBaseType = sl_btDI;
  f->SLObjectList.Row(1).FFeedback = 4;
  EXPECT_FALSE(f->CanEditCell(2, sl_ofFeedback));
  EXPECT_EQ(f->SLObjectList.Row(1).FFeedback, 4);
}

TEST_F(SLObjForm, CtrlClickCountsPositionsDown) {
  TFStreetLightObjForm* f = Open();
  f->EditCell(3, sl_ofPosition, "7");
  f->ClickCell(3, sl_ofPosition, true, false);
  f->ClickCell(4, sl_ofPosition, true, false);
  EXPECT_EQ(Cell(f, 4, sl_ofPosition), "8");
  f->ClickCell(2, sl_ofPosition, false, false);
  EXPECT_EQ(f->SLObjectList.SLPasteSource, nullptr);
}

}  // namespace
}  // namespace gw
