// Adding and removing ports, devices, objects and formulas.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_addRemove.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;

// Drives the dialogs that add and remove ports, devices, objects and formulas against the
// fixture's document of six ports. A test sets a dialog's start index, shows it, edits its spin
// boxes and clicks its button, then compares the document with the expected numbers or with an
// earlier snapshot. Where a deletion asks a question, the answer is scripted before the click,
// because the question is put and answered while the click is handled. Indices handed to the
// dialogs and the document count from 0, while the numbers in the edits and in the port lists
// count from 1. Each dialog comes from a getter, so one instance serves a whole test.
class AddRemove : public DialogTest {
 protected:
  static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // Selecting the old text first makes the typed digits replace it. No Enter follows, so the
  // number arrives as keystrokes and the dialog has to pick it up itself, which setValue would not
  // exercise.
  static void Type(QSpinBox* s, int v) {
    s->selectAll();
    QTest::keyClicks(s, QString::number(v));
  }
  // Devices on the given ports, each with a status object and two more.
  void Devices(std::initializer_list<int> ports) {
    // The new device is appended, so it is found at DeviceCount() - 1 before its port is stored.
    // Numbers such as 100 to 102 may be passed too, although they are no index of one of the six
    // ports.
    for (int p : ports) {
      doc().AddDevicesP(nullptr, false, -1, 1);
      Device* d = doc().GetDevF(doc().DeviceCount() - 1);
      d->StorePortNr(p);
      doc().AddObjectsP(doc().DeviceCount() - 1, nullptr, 1, 2);
    }
  }
  std::vector<int> DevicePorts() {
    std::vector<int> v;
    for (int i = 0; i < doc().DeviceCount(); ++i) v.push_back(doc().GetDevF(i)->PortNr());
    return v;
  }
};

TEST_F(AddRemove, RemovingPorts3To4Of6RenumbersDevicesAndGroups) {
  Devices({5, 2, 3, 0, 1, 100, 101, 102});
  // The lists count ports from 1, so removing ports 3 and 4 turns "1,6" into "1,4". In "3,5" the 3
  // disappears and 5 becomes 3, and "1,2" lies below the removed range and stays.
  doc().GeneralConf->portMirroring2().Setlist("1,6\r\n3,5\r\n1,2\r\n");
  doc().GeneralConf->transparent().Setlist("3,4\r\n6,7,8\r\n");
  doc().GeneralConf->DirectProtoTrans2().Setlist("2,5\r\n");
  // The fifth port is the first one behind the removed range. It has to arrive at index 2, which
  // the comment text proves, as a count alone would not show which ports went.
  const std::string kept = doc().GetPrt(4)->Comment();
  std::vector<int> notified;
  doc().SetOnDataChanged([&](TGWSetupBaseData*, std::int32_t kind, std::int32_t, std::int32_t) {
    notified.push_back(kind);
  });
  TremovePort* f = GetRemovePort();
  // Index 2 is the third port, so the dialog must open with 3 as its first number.
  f->prtId = 2;
  f->show();
  EXPECT_EQ(f->fromEdit->value(), 3);
  EXPECT_EQ(f->untilEdit->maximum(), 6);
  Type(f->untilEdit, 4);
  answers.Answer(mbYes);
  Click(f->removeButton);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_FALSE(f->isVisible());
  ASSERT_EQ(doc().PortCount(), 4);
  EXPECT_EQ(doc().GetPrt(2)->Comment(), kept);
  // Devices on the removed indices 2 and 3 go to 102. The one on index 5 moves down by two to 3,
  // those on 0 and 1 stay, and the numbers from 100 up are not shifted with the ports.
  EXPECT_EQ(DevicePorts(), (std::vector<int>{3, 102, 102, 0, 1, 100, 101, 102}));
  EXPECT_EQ(doc().GeneralConf->portMirroring2().list(), "1,4\r\n3\r\n1,2\r\n");
  // The pseudo port numbers above the ports move down too.
  EXPECT_EQ(doc().GeneralConf->transparent().list(), "\r\n4..6\r\n");
  EXPECT_EQ(doc().GeneralConf->DirectProtoTrans2().list(), "2,3\r\n");
  // The grids learn of the moved devices too.
  EXPECT_EQ(notified, (std::vector<int>{dkPorts, dkAll}));
}

// The modem's and the built-in I/O's objects wait outside the lists between saves; their
// forbidden ports follow a removal as the listed objects' do.
TEST(PortRemoval, ForbiddenPortsOfObjectsHeldOutsideTheListsFollow) {
  // With from 2 and count 2, ports 3 and 4 go: in "2,4,6" the 2 stays, the 4 is dropped and 6
  // becomes 4. With from 1 and count 3, "1,5,6" becomes 1, 2, 3, which is written as the range
  // "1..3".
  struct Case {
    const char* code;
    const char* holder;
    std::int32_t from, count;  // from 0
    const char* before;
    const char* after;
  } cases[] = {
      {"QBM-C1-D-M1", "modem", 2, 2, "2,4,6", "2,4"},
      {"QBM-C1-D-M1", "QBM I/O", 0, 1, "1..3,6", "1,2,5"},
      {"VUV", "modem", 5, 1, "6", ""},
      {"VUV", "SLC I/O", 1, 3, "1,5,6", "1..3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.holder);
    TGWSetupData doc;
    doc.product()->SetCode(c.code);
    doc.initDefaults();
    doc.ResetArrays();
    doc.AddPortsPS(nullptr, -1, 6);
    const std::string_view h = c.holder;
    // The casts give the branches one common pointer type, which the conditional operator needs. A
    // holder name that is neither of the first two ends up at slcio0.
    const TSpecialPort* holder = h == "modem" ? static_cast<const TSpecialPort*>(doc.gprs.get())
                                 : h == "QBM I/O" ? static_cast<const TSpecialPort*>(doc.qbmio0.get())
                                                  : static_cast<const TSpecialPort*>(doc.slcio0.get());
    ASSERT_TRUE(holder && holder->dev());
    // A negative index proves that the device is not in the list. Otherwise the renumbering of
    // listed objects would already reach it and the case would show nothing about held objects.
    ASSERT_LT(doc.DeviceList->IndexOf(holder->dev()), 0);
    // With no objects both loops below would pass without checking anything.
    ASSERT_GT(holder->obj().Count(), 0);
    for (Objekt* o : holder->obj()) o->forbiddenPorts2().SetrangeString(c.before);
    const std::int32_t removed = doc.RemovePorts(c.from, c.count);
    ASSERT_EQ(removed, c.count);
    // Removing the ports and renumbering what refers to them are separate steps here. The second
    // takes the zero-based start and the count that was really removed.
    RenumberAfterPortRemoval(doc, c.from, removed);
    for (Objekt* o : holder->obj()) EXPECT_EQ(o->forbiddenPorts2().rangeString(), c.after);
  }
}

TEST_F(AddRemove, ADeclinedRemovalLeavesTheDocumentAndTheDialogOpen) {
  Devices({5, 2});
  doc().GeneralConf->portMirroring2().Setlist("1,6\r\n3,5\r\n");
  // The snapshot includes the change mark, so a declined removal must not even mark the document
  // as changed.
  const std::string before = test::Snapshot(doc());
  TremovePort* f = GetRemovePort();
  f->prtId = 1;
  f->show();
  Type(f->untilEdit, 5);
  // The fixture's handler allows a port deletion only when the answer is mbYes, so this answer
  // cancels it before a port is touched.
  answers.Answer(mbNo);
  Click(f->removeButton);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(test::Snapshot(doc()), before);
  answers.Answer(mbNo);
  Click(f->removeAll);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(test::Snapshot(doc()), before);
  EXPECT_EQ(answers.asked().back().title, "Ports deletion");
  EXPECT_FALSE(test::SaveScreenshot(*f, "remove_ports").empty());
  // Escape closes; nothing changes.
  QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// The dialog opens at port 4 and the last number is set to 2. Such a range is treated as its first
// port alone, so only index 3 goes and the former fifth port takes its place.
TEST_F(AddRemove, ABackwardRangeRemovesOnlyItsFirstPort) {
  const std::string fifth = doc().GetPrt(4)->Comment();
  TremovePort* f = GetRemovePort();
  f->prtId = 3;
  f->show();
  f->untilEdit->setValue(2);  // typed, not stepped: the first number stays
  EXPECT_EQ(f->fromEdit->value(), 4);
  answers.Answer(mbYes);
  Click(f->removeButton);
  ASSERT_EQ(doc().PortCount(), 5);
  EXPECT_EQ(doc().GetPrt(3)->Comment(), fifth);
  // Stepping couples the two numbers.
  f->prtId = 0;
  f->show();
  f->untilEdit->setValue(1);
  // The first number steps from 1 to 3 and pulls the last one up with it. Stepping the last number
  // down by two then pulls the first back to 1, so stepping cannot produce a backward range.
  f->fromEdit->stepBy(2);
  EXPECT_EQ(f->untilEdit->value(), 3);
  f->untilEdit->stepBy(-2);
  EXPECT_EQ(f->fromEdit->value(), 1);
}

TEST_F(AddRemove, RemoveAllLeavesNoGroupOrDeviceNamingARemovedPort) {
  Devices({5, 0, 100, 102});
  doc().GeneralConf->portMirroring2().Setlist("1,6\r\n7\r\n");
  TremovePort* f = GetRemovePort();
  f->show();
  answers.Answer(mbYes);
  Click(f->removeAll);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(doc().PortCount(), 0);
  // With no port left, the devices on 5 and 0 both go to 102, and those already on 100 and 102
  // keep their numbers.
  EXPECT_EQ(DevicePorts(), (std::vector<int>{102, 102, 100, 102}));
  // The group "1,6" loses both members but keeps its empty line, so the groups behind it hold
  // their position. The 7 lies above the six removed ports and becomes 1.
  EXPECT_EQ(doc().GeneralConf->portMirroring2().list(), "\r\n1\r\n");
  // Without ports "Remove" closes at once.
  f->show();
  Click(f->removeButton);
  EXPECT_FALSE(f->isVisible());
  TaddPort* a = GetAddPort();
  a->show();
  // No port is left that could serve as a prototype, so the defaults are preselected and the other
  // choice is disabled.
  EXPECT_TRUE(a->defDevSets->isChecked());
  EXPECT_FALSE(a->devNrSets->isEnabled());
}

TEST_F(AddRemove, AddingPortsCopiesThePrototypeOrTakesTheDefaults) {
  doc().GetPrt(1)->SetComment("feeder B");
  TaddPort* a = GetAddPort();
  a->show();
  EXPECT_EQ(a->ComboBox1->count(), 6);
  // The edit is limited to the room left under the hard limit, counting the six ports that already
  // exist.
  EXPECT_EQ(a->nrToAdd->maximum(), doc().PortHardLimit() - 6);
  EXPECT_FALSE(test::SaveScreenshot(*a, "add_ports").empty());
  Click(a->devNrSets);
  EXPECT_TRUE(a->ComboBox1->isEnabled());
  a->ComboBox1->setCurrentIndex(1);
  Type(a->nrToAdd, 5);  // typed without Enter
  Click(a->Button1);
  EXPECT_EQ(a->result(), QDialog::Accepted);
  ASSERT_EQ(doc().PortCount(), 11);
  for (int i = 6; i < 11; ++i) EXPECT_EQ(doc().GetPrt(i)->Comment(), "feeder B");
  a->show();
  Click(a->defDevSets);
  EXPECT_FALSE(a->ComboBox1->isEnabled());
  a->nrToAdd->setValue(1);
  Click(a->Button1);
  ASSERT_EQ(doc().PortCount(), 12);
  // The default comment counts from 1, so the port at index 11 is called "Port12".
  EXPECT_EQ(doc().GetPrt(11)->Comment(), "Port12");
}

TEST_F(AddRemove, DevicesAddedFromTheDefaultsGoToTheFirstPollingPort) {
  // The first port keeps its protocol and the second gets 1, so a result of 0 below would mean
  // that the protocol had been ignored.
  doc().GetPrt(1)->SetProtocol(1);
  TaddDevice* a = GetAddDevice();
  a->show();
  EXPECT_TRUE(a->defDevSets->isChecked());
  EXPECT_FALSE(a->devNrSets->isEnabled());
  a->nrToAdd->setValue(2);
  Click(a->Button1);
  ASSERT_EQ(doc().DeviceCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(doc().GetDevF(i)->Comment(), "Device" + std::to_string(i + 1));
    EXPECT_EQ(doc().GetDevF(i)->PortNr(), 1);
    EXPECT_EQ(doc().GetDevF(i)->objectCount(), 1);
  }
  // Device 2 now holds its status object and 39 more. A copy that takes the objects along
  // therefore has 40, which a device made from the defaults cannot be mistaken for.
  doc().AddObjectsP(1, nullptr, 1, 39);
  a->show();
  Click(a->devNrSets);
  EXPECT_TRUE(a->chkCopyObj->isEnabled());
  a->ComboBox1->setCurrentIndex(1);
  a->nrToAdd->setValue(1);
  Click(a->Button1);
  EXPECT_EQ(doc().GetDevF(2)->objectCount(), 40);
  a->show();
  a->chkCopyObj->setChecked(false);
  EXPECT_EQ(a->ComboBox1->currentIndex(), 0);
  Click(a->Button1);
  EXPECT_EQ(doc().GetDevF(3)->objectCount(), 1);
  EXPECT_FALSE(test::SaveScreenshot(*a, "add_devices").empty());
}

TEST_F(AddRemove, RemovingDevicesByRangeOrAll) {
  Devices({0, 0, 0, 0, 0, 0});
  doc().GetDevF(4)->SetComment("fifth");
  TremoveDevice* f = GetRemoveDevice();
  f->devId = 4;
  f->show();
  // The dialog opened at device 5, so 2 as the last number gives a backward range and only device
  // 5 is removed. Index 4 then holds the former sixth device.
  f->untilEdit->setValue(2);
  answers.Answer(mbYes);
  Click(f->removeButton);
  ASSERT_EQ(doc().DeviceCount(), 5);
  EXPECT_NE(doc().GetDevF(4)->Comment(), "fifth");
  f->devId = 3;
  f->show();
  answers.Answer(mbNo);
  Click(f->removeButton);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(doc().DeviceCount(), 5);
  EXPECT_FALSE(test::SaveScreenshot(*f, "remove_devices").empty());
  answers.Answer(mbYes);
  Click(f->removeAll);
  EXPECT_EQ(doc().DeviceCount(), 0);
  // OK, so that the caller brings its object lists up to date.
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(answers.asked().back().title, "Objects in danger");
}

TEST_F(AddRemove, ObjectsGoInAfterTheGivenObjectAndTheStatusObjectStays) {
  Devices({0, 0});
  doc().AddObjectsP(1, nullptr, 3, 7);  // device 2: ten objects
  TaddObjectForm* a = GetAddObjectForm();
  a->devNr = 1;
  a->objNr = 0;
  a->show();
  EXPECT_EQ(a->edIntoDev->value(), 2);
  EXPECT_EQ(a->edAftObj->value(), 1);
  EXPECT_EQ(a->edAftObj->maximum(), 10);
  EXPECT_FALSE(a->edBasedDev->isEnabled());
  EXPECT_FALSE(test::SaveScreenshot(*a, "add_objects").empty());
  // The tests compare object addresses, so they also require that existing objects are moved in
  // the list and not replaced by copies.
  Objekt* second = doc().GetObjF(1, 1);
  a->edNrToAdd->setValue(2);
  Click(a->btnAdd);
  ASSERT_EQ(doc().GetDevF(1)->objectCount(), 12);
  EXPECT_EQ(doc().GetObjF(1, 3), second);  // two new ones right after the status object

  TremoveObjectForm* r = GetRemoveObjectForm();
  r->devNr = 1;
  r->objNr = 0;
  r->show();
  // Although objNr names the status object, the dialog starts at object 2, which keeps the status
  // object out of the range.
  EXPECT_EQ(r->edFromObj->value(), 2);
  EXPECT_EQ(r->edUntObj->value(), 2);
  // Three objects from number 2 on are indices 1 to 3. The object at index 4 therefore moves to
  // index 1, and 9 of the 12 remain.
  Objekt* fifth = doc().GetObjF(1, 4);
  Click(r->chkCntObj);
  EXPECT_TRUE(r->edCntObj->isEnabled());
  r->edCntObj->setValue(3);
  answers.Answer(mbYes);
  Click(r->btnRemove);
  EXPECT_EQ(r->result(), QDialog::Accepted);
  ASSERT_EQ(doc().GetDevF(1)->objectCount(), 9);
  EXPECT_EQ(doc().GetObjF(1, 1), fifth);
  EXPECT_FALSE(test::SaveScreenshot(*r, "remove_objects").empty());
}

TEST_F(AddRemove, ALastObjectTypedBelowTheFirstRemovesOnlyTheFirst) {
  Devices({0});
  doc().AddObjectsP(0, nullptr, 3, 5);  // eight objects
  Objekt* sixth = doc().GetObjF(0, 5);
  TremoveObjectForm* r = GetRemoveObjectForm();
  r->objNr = 4;
  r->show();
  r->edUntObj->setFocus();
  Type(r->edUntObj, 3);  // still in the edit
  EXPECT_EQ(r->edFromObj->value(), 5);
  answers.Answer(mbYes);
  // The handler is called directly while the edit still has the focus, so the typed 3 has not been
  // settled against the first number. The range 5 to 3 then removes object 5 alone.
  r->btnRemoveClick();
  ASSERT_EQ(doc().GetDevF(0)->objectCount(), 7);
  EXPECT_EQ(doc().GetObjF(0, 4), sixth);
  // Leaving the last number settles the first one to it.
  r->show();
  r->edFromObj->setValue(6);
  r->edUntObj->setValue(3);
  // Here the exit handler runs for the last number, and the first one follows it from 6 down to 3.
  r->edExit(r->edUntObj);
  EXPECT_EQ(r->edFromObj->value(), 3);
}

TEST_F(AddRemove, ADeviceWithOnlyItsStatusObjectLosesNothing) {
  doc().AddDevicesP(nullptr, false, -1, 1);
  const std::string before = test::Snapshot(doc());
  TremoveObjectForm* r = GetRemoveObjectForm();
  r->show();
  // The dialog neither asks a question nor closes, since the status object is the only one and
  // cannot be removed.
  Click(r->btnRemove);
  EXPECT_TRUE(r->isVisible());
  EXPECT_TRUE(answers.asked().empty());
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(AddRemove, FormulasGoInAfterTheClickedOneAndARunBelowItsStartRemovesNothing) {
  doc().AddFormulasP(nullptr, 0, 10);
  ASSERT_EQ(doc().FormulaCount(), 10);
  Objekt* sixth = doc().GetFrmObj(5);
  TformulaAddForm* a = GetFormulaAddForm();
  // An index far beyond the ten formulas must be brought back to the last entry, index 9.
  a->objNr = 40;
  a->show();
  EXPECT_EQ(a->cmbBsdOn->currentIndex(), 9);
  a->objNr = 4;
  a->show();
  a->edNrToAdd->setValue(2);
  Click(a->btnOK);
  ASSERT_EQ(doc().FormulaCount(), 12);
  EXPECT_EQ(doc().GetFrmObj(7), sixth);
  EXPECT_FALSE(test::SaveScreenshot(*a, "add_formulas").empty());

  TremoveFormulaForm* r = GetRemoveFormulaForm();
  r->frmId = 4;
  r->show();
  // The run from 5 to 3 is empty for formulas, unlike ports, devices and objects, where the first
  // one is still removed.
  r->untilEdit->setValue(3);
  Click(r->btnRm);
  EXPECT_TRUE(r->isVisible());  // nothing removed: no OK
  EXPECT_EQ(doc().FormulaCount(), 12);
  EXPECT_FALSE(test::SaveScreenshot(*r, "remove_formulas").empty());
  doc().RemoveFormulas(4, 8);
  ASSERT_EQ(doc().FormulaCount(), 4);
  Objekt* second = doc().GetFrmObj(1);
  r->hide();
  r->frmId = 2;
  r->show();
  Click(r->countRadio);
  // Only formulas 3 and 4 lie at or behind the start, so a count of 3 removes two. No answer is
  // scripted, because the fixture's handler lets formula deletions pass without a question.
  r->countEdit->setValue(3);
  Click(r->btnRm);
  EXPECT_EQ(r->result(), QDialog::Accepted);
  ASSERT_EQ(doc().FormulaCount(), 2);
  EXPECT_EQ(doc().GetFrmObj(1), second);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST_F(AddRemove, EscapeAfterEditsLeavesTheDocumentAsItWas) {
  Devices({0, 1});
  doc().AddFormulasP(nullptr, 0, 3);
  const std::string before = test::Snapshot(doc());
  struct Case {
    QDialog* dialog;
    QSpinBox* edited;
  };
  // Each row calls its getter twice and relies on getting the same instance, so that the edit
  // belongs to the dialog shown.
  const Case cases[] = {
      {GetAddPort(), GetAddPort()->nrToAdd},
      {GetRemovePort(), GetRemovePort()->untilEdit},
      {GetAddDevice(), GetAddDevice()->nrToAdd},
      {GetRemoveDevice(), GetRemoveDevice()->untilEdit},
      {GetAddObjectForm(), GetAddObjectForm()->edNrToAdd},
      {GetRemoveObjectForm(), GetRemoveObjectForm()->edUntObj},
      {GetFormulaAddForm(), GetFormulaAddForm()->edNrToAdd},
      {GetRemoveFormulaForm(), GetRemoveFormulaForm()->untilEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->windowTitle().toStdString());
    c.dialog->show();
    // The maximum is the largest edit the dialog accepts, so if Escape applied it the snapshot
    // would be likely to differ.
    c.edited->setValue(c.edited->maximum());
    QTest::keyClick(c.dialog, Qt::Key_Escape);
    EXPECT_FALSE(c.dialog->isVisible());
    EXPECT_NE(c.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(test::Snapshot(doc()), before);
  }
  EXPECT_TRUE(answers.asked().empty());
}

}  // namespace
}  // namespace gw
