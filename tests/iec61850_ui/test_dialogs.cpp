// The IEC 61850 windows offscreen on a document with a loaded file and its devices.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "iec61850_filter.h"
#include "model_fixture.h"
#include "setup_data_device.h"
#include "setup_fileDialogs.h"
#include "setup_iec61850Dialogs.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

// Runs each test on a document that holds the sample file and the devices made from it. A test
// puts its clicks and checks into act, then calls ShowModal or EditBRCB, which hands the open
// dialog to act; every act must end by closing the dialog, or the modal call would not return.
// What a dialog did is judged afterwards, from its result and from the document, often by
// comparing two snapshots.
class Iec61850Dialogs : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().product()->SetCode("VU6");
    doc().initDefaults();
    doc().ResetArrays();
    auto m = std::make_unique<T61850Data>();
    test::BuildSample(*m);
    // The list takes over the file object, so dat is a plain pointer into the document and must
    // not be used once the file is removed from the list.
    dat = doc().iec61850List->Add(std::move(m));
    doc().Add61850Devices(dat, "keep-as-is");
    dev1 = doc().findDevByIED("IED1");
    // Loading and adding devices may have marked the document; the mark is cleared so that a later
    // confChanged() can only come from the dialog under test.
    doc().confChange(false);
    // Answers every file dialog with an empty name, so no real file window opens and waits for a
    // person. The runner is shared by the whole program, hence the old one is kept and put back in
    // TearDown.
    previousFiles = SetFileDialogRunner([](TFileDialogRequest&) { return std::string(); });
  }
  void TearDown() override {
    SetFileDialogRunner(previousFiles);
    DialogTest::TearDown();
  }
  // Looks the button up by object name as QAbstractButton, which covers push buttons, tool buttons
  // and check boxes alike. On a check box or a checkable button a click toggles, so callers that
  // need a certain state test it first or use setChecked.
  static void Click(QDialog& d, const char* name) {
    QTest::mouseClick(d.findChild<QAbstractButton*>(name), Qt::LeftButton);
  }
  T61850Data* dat = nullptr;
  Device* dev1 = nullptr;
  TFileDialogRunner previousFiles;
};

TEST_F(Iec61850Dialogs, LoadOkWithoutEditAndCancelAfterEditsChangeNothing) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    EXPECT_EQ(d.findChild<QListWidget*>("ListBox_files")->count(), 1);
    EXPECT_EQ(d.findChild<QPlainTextEdit*>("Memo_info")->toPlainText().toStdString(),
              "IED count:           2\nDataset count:       3\nObejct count:        6");
    Click(d, "Button_OK");  // "Create or update" unchecked: closes as Cancel
  };
  EXPECT_EQ(ShowModal(*GetForm_iec61850Load()), QDialog::Rejected);
  EXPECT_EQ(test::Snapshot(doc()), before);
  // This time the edits are real, but Cancel has to throw them away: the snapshot taken at the
  // start must still match.
  act = [&](QDialog& d) {
    Click(d, "CheckBox_Create");
    Click(d, "SpeedButton_adv");
    Click(d, "CheckBox_CreateAO");
    EXPECT_FALSE(d.findChild<QWidget*>("Panel_ObjSelection")->isHidden());
    EXPECT_FALSE(test::SaveScreenshot(d, "iec61850_load_adv").empty());
    Click(d, "Button_Cancel");
  };
  EXPECT_EQ(ShowModal(*GetForm_iec61850Load()), QDialog::Rejected);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(Iec61850Dialogs, LoadOkInIedModeSetsTheSelectionAndRemoveEmptiesTheLists) {
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_iec61850Load&>(d);
    f.CheckBox_Create->setChecked(true);
    // The button toggles, so it is clicked only when it is up; a click without the test could
    // close the advanced part again.
    if (!f.SpeedButton_adv->isChecked()) Click(d, "SpeedButton_adv");
    // Both IEDs of the file are selected without any click, so OK below applies to IED1 and IED2.
    EXPECT_EQ(f.ListBox_IED->selectedItems().size(), 2);
    f.CheckBox_CreateAO->setChecked(true);
    Click(d, "Button_OK");
  };
  EXPECT_EQ(ShowModal(*GetForm_iec61850Load()), QDialog::Accepted);
  // The DO line is there because its box was on already; only AO was switched on here. The two
  // datasets of IED1 stand by name, not as one line for all.
  EXPECT_EQ(dev1->iec61850().dsList().stl().Text(), "<AO>\r\n<DO>\r\nLLN0$DS1\r\nLLN0$DS2\r\n");
  EXPECT_TRUE(doc().confChanged());

  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_iec61850Load&>(d);
    // Remove is given a selected row to work on; it then empties the file list, the IED list and
    // the counts together.
    f.ListBox_files->item(0)->setSelected(true);
    Click(d, "Button_Remove");
    EXPECT_EQ(f.ListBox_files->count(), 0);
    EXPECT_EQ(f.ListBox_IED->count(), 0);
    EXPECT_EQ(f.Memo_info->toPlainText().toStdString(),
              "IED count:           0\nDataset count:       0\nObejct count:        0");
    EXPECT_FALSE(test::SaveScreenshot(d, "iec61850_load_empty").empty());
    Click(d, "Button_Cancel");
  };
  // Removal takes effect at once: the dialog is closed with Cancel, yet the file is gone from the
  // document and the device has lost its binding.
  ShowModal(*GetForm_iec61850Load());
  EXPECT_EQ(doc().iec61850List->Count(), 0);
  EXPECT_FALSE(dev1->iec61850().ok());
}

TEST_F(Iec61850Dialogs, IedPickOkWithoutEditAndCancelAfterEditsChangeNothing) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_iec61850IEDPick&>(d);
    EXPECT_EQ(f.cbFile->currentText().toStdString(), "station.scd");
    EXPECT_EQ(f.cbIED->currentText().toStdString(), "IED1");
    Click(d, "Button_OK");
  };
  // The device is set through one GetForm call and the dialog shown through another, so both calls
  // have to give the same form.
  GetForm_iec61850IEDPick()->Setdev(dev1);
  ShowModal(*GetForm_iec61850IEDPick());
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_iec61850IEDPick&>(d);
    Click(d, "CheckBox_Create");
    if (!f.SpeedButton_adv->isChecked()) Click(d, "SpeedButton_adv");
    // Item 1 is the second dataset. With it off only the first is left, and the text counts from
    // 1: "1: DS1".
    f.cbDatasets->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.AdvControlDropDown_Datasets->text().toStdString(), "1: DS1");
    // Going to the other IED and back makes the dialog refill its lists twice before Cancel, and
    // none of it may reach the device.
    f.cbIED->setCurrentText("IED2");
    f.cbIED->setCurrentText("IED1");
    EXPECT_FALSE(test::SaveScreenshot(d, "iec61850_ied_pick").empty());
    Click(d, "Button_Cancel");
  };
  GetForm_iec61850IEDPick()->Setdev(dev1);
  EXPECT_EQ(ShowModal(*GetForm_iec61850IEDPick()), QDialog::Rejected);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(Iec61850Dialogs, IedPickOkBindsTheDeviceAndMarksTheDocument) {
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_iec61850IEDPick&>(d);
    // Without object creation OK only binds the device to the chosen IED.
    f.CheckBox_Create->setChecked(false);
    f.cbIED->setCurrentText("IED2");
    Click(d, "Button_OK");
  };
  GetForm_iec61850IEDPick()->Setdev(dev1);
  EXPECT_EQ(ShowModal(*GetForm_iec61850IEDPick()), QDialog::Accepted);
  EXPECT_EQ(dev1->iec61850().iedName, "IED2");
  // The result outlives the dialog's closing and can still be asked from the form.
  EXPECT_TRUE(GetForm_iec61850IEDPick()->lastResult().bound);
  EXPECT_TRUE(doc().confChanged());
}

TEST_F(Iec61850Dialogs, BrcbOkWithoutEditCancelAndEdit) {
  const std::string before = test::Snapshot(doc());
  act = [&](QDialog& d) {
    auto& f = static_cast<TBRCBConf&>(d);
    EXPECT_EQ(f.AdvStringGrid1->rowCount(), 1);
    // The widget's item rows start at the first data row, while f.grid() counts its header as row
    // 0. So item(0, 8) here and row 1 in the SetText calls below mean the same line.
    EXPECT_EQ(f.AdvStringGrid1->item(0, 8)->text().toStdString(), "60000");
    Click(d, "Button_OK");
  };
  EXPECT_FALSE(EditBRCB(*dev1));
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    auto& f = static_cast<TBRCBConf&>(d);
    f.grid().SetText(2, 1, "IED1LD0/LLN0$BR$brcbA01");
    f.grid().AddEmptyRow();
    // SetText and AddEmptyRow change only the grid logic; fillGrid brings the widget in line with
    // it.
    f.fillGrid();
    Click(d, "Button_Cancel");
  };
  EXPECT_FALSE(EditBRCB(*dev1));
  EXPECT_EQ(test::Snapshot(doc()), before);
  act = [&](QDialog& d) {
    auto& f = static_cast<TBRCBConf&>(d);
    EXPECT_EQ(f.grid().rcbSuggestions(), (std::vector<std::string>{"IED1LD0/LLN0$BR$brcbA01"}));
    f.grid().SetText(2, 1, "IED1LD0/LLN0$BR$brcbA01");
    f.grid().SetText(3, 1, "IED1LD0/LLN0$DS1");
    // The extra row stays without a block name, so OK stores one block, not two.
    f.grid().AddEmptyRow();
    f.fillGrid();
    f.CheckIEDSettings->setChecked(false);
    d.resize(1000, 230);
    EXPECT_FALSE(test::SaveScreenshot(d, "iec61850_brcb").empty());
    Click(d, "Button_OK");
  };
  EXPECT_TRUE(EditBRCB(*dev1));
  ASSERT_EQ(dev1->iec61850RCList().Count(), 1);
  EXPECT_EQ(dev1->iec61850RCList().Items(0)->DSPath(), "IED1LD0/LLN0$DS1");
  EXPECT_FALSE(dev1->iec61850RCList().IEDSettings());
  EXPECT_TRUE(doc().confChanged());
}

TEST_F(Iec61850Dialogs, CompareShowsRowsAndChangesNothing) {
  const std::string before = test::Snapshot(doc());
  dev1->ObjectList().Items(1)->SetS61850("IED1LD0/NOWHERE$ST$x");
  // Taken after the reference was changed by hand, so the comparison at the end covers only what
  // the window itself did.
  const std::string edited = test::Snapshot(doc());
  TForm_Compare61850* f = GetForm_Compare61850();
  f->Setgdev(dev1);
  f->Setgdat(dat);
  f->resize(643, 304);
  // The window is shown without a modal loop, so the checks run directly after show() and it has
  // to be hidden by hand.
  f->show();
  EXPECT_EQ(f->LabelFlist->text().toStdString(), "station.scd");
  // Four rows come from the objects of IED1's device, one of them now without a partner. Three
  // more are file objects this device does not hold: the one just let go, the AO and the object of
  // IED2.
  EXPECT_EQ(f->grid->model()->rowCount(), 7);
  EXPECT_EQ(f->grid->model()->headerData(4, Qt::Horizontal).toString().toStdString(), "61850");
  EXPECT_FALSE(test::SaveScreenshot(*f, "iec61850_compare").empty());
  f->hide();
  EXPECT_EQ(test::Snapshot(doc()), edited);
  (void)before;
}

}  // namespace
}  // namespace gw
