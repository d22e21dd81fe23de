// The OPC objects window on the document registered as the main window's.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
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

// The grid's own editor of a cell, as a double click opens it.
template <class E>
E* OpenEditor(TFStreetLightObjForm* f, int gridRow, int col) {
  QTableWidget* g = f->StreetLightObjGrid;
  g->setCurrentCell(gridRow - 1, col);
  g->openPersistentEditor(g->item(gridRow - 1, col));
  return qobject_cast<E*>(g->indexWidget(g->model()->index(gridRow - 1, col)));
}

void Commit(TFStreetLightObjForm* f, QWidget* editor, int gridRow, int col) {
  QTableWidget* g = f->StreetLightObjGrid;
  g->itemDelegate()->setModelData(editor, g->model(), g->model()->index(gridRow - 1, col));
  g->closePersistentEditor(g->item(gridRow - 1, col));
}

TEST_F(SLObjForm, NumberCellsStepThroughTheirSpinEditors) {
  const struct {
    SLObjectFields field;
    int minimum, maximum;
  } cases[] = {
      {sl_ofFeeder, -9999, 99999},  // five characters
      {sl_ofPosition, -9999, 99999},
      {sl_ofNodeID, 0, 2147483647},
      {sl_ofAlarmDown, -2147483647 - 1, 2147483647},
      {sl_ofAlarmUp, -2147483647 - 1, 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SLObjectFieldCaptions[c.field]);
    TFStreetLightObjForm* f = Open();
    doc().confChange(false);
    const int before = std::stoi(Cell(f, 2, c.field));
    auto* sp = OpenEditor<QSpinBox>(f, 2, c.field);
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->minimum(), c.minimum);
    EXPECT_EQ(sp->maximum(), c.maximum);
    EXPECT_EQ(sp->value(), before);
    sp->stepBy(1);
    // The step is in the row and the configuration marked before the editor closes.
    EXPECT_EQ(Cell(f, 2, c.field), std::to_string(before + 1));
    EXPECT_TRUE(doc().confChanged());
    Commit(f, sp, 2, c.field);
    f->FormDeactivate();
    f->close();
    DestroyForms();
  }
  EXPECT_EQ(doc().GetObjF(0, 1)->Feeder, 1);
  EXPECT_EQ(doc().GetObjF(0, 1)->NodeID, 12);
}

TEST_F(SLObjForm, AnEmptiedNumberStoresZeroAndTheFeedbackOfOutputsSteps) {
  doc().GetObjF(0, 1)->Feeder = 4;
  TFStreetLightObjForm* f = Open();
  auto* sp = OpenEditor<QSpinBox>(f, 2, sl_ofFeeder);
  ASSERT_NE(sp, nullptr);
  sp->clear();
  Commit(f, sp, 2, sl_ofFeeder);
  EXPECT_EQ(Cell(f, 2, sl_ofFeeder), "0");
  EXPECT_TRUE(doc().confChanged());
  // An output row's feedback id has its number editor too.
  f->SLObjectList.Row(1).FBaseType = sl_btDO;
  f->SLObjectList.Row(1).FFeedback = 3;
  auto* fb = OpenEditor<QSpinBox>(f, 2, sl_ofFeedback);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(fb->value(), 3);
  fb->stepBy(-1);
  EXPECT_EQ(f->SLObjectList.Row(1).FFeedback, 2);
}

TEST_F(SLObjForm, ChoiceColumnsOpenTheirListsAndTheChoiceGoesToTheRow) {
  TFStreetLightObjForm* f = Open();
  doc().confChange(false);
  auto* used = OpenEditor<QComboBox>(f, 4, sl_ofUsed);
  ASSERT_NE(used, nullptr);
  ASSERT_EQ(used->count(), 2);
  EXPECT_EQ(used->itemText(0).toStdString(), "No");
  EXPECT_EQ(used->itemText(1).toStdString(), "Yes");
  EXPECT_EQ(used->currentText().toStdString(), Cell(f, 4, sl_ofUsed));
  used->setCurrentIndex(1);
  Commit(f, used, 4, sl_ofUsed);
  EXPECT_EQ(Cell(f, 4, sl_ofUsed), "Yes");
  EXPECT_EQ(Cell(f, 4, sl_ofNodeID), "103");  // OPC id 0 took the up address
  EXPECT_TRUE(doc().confChanged());

  // An input row: "None", then its signals with their positions; its own one chosen.
  f->SLObjectList.Row(1).FBaseType = sl_btDI;
  f->SLObjectList.Row(1).FFtype = 3;
  auto* sub = OpenEditor<QComboBox>(f, 2, sl_ofFeederType);
  ASSERT_NE(sub, nullptr);
  ASSERT_GE(sub->count(), 3);
  EXPECT_EQ(sub->itemText(0).toStdString(), "None");
  EXPECT_EQ(sub->itemData(0).toInt(), 0);
  EXPECT_EQ(sub->currentData().toInt(), 3);
  for (int k = 2; k < sub->count(); ++k) EXPECT_LT(sub->itemData(k - 1).toInt(), sub->itemData(k).toInt());
  test::SaveScreenshot(*f, "opc_objects_subtype_editor");
  const int last = sub->count() - 1;
  const std::string chosen = sub->itemText(last).toStdString();
  sub->setCurrentIndex(last);
  Commit(f, sub, 2, sl_ofFeederType);
  EXPECT_EQ(Cell(f, 2, sl_ofFeederType), chosen);
}

TEST_F(SLObjForm, TheBrowseNameEditorStartsWithoutSurroundingBlanks) {
  doc().GetObjF(0, 1)->BrowseName = "  Lamp 1 ";
  TFStreetLightObjForm* f = Open();
  auto* e = OpenEditor<QLineEdit>(f, 2, sl_ofBrowseName);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text().toStdString(), "Lamp 1");
}

}  // namespace
}  // namespace gw
