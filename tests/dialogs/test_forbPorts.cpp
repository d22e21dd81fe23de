// The forbidden ports of one object and of many.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_forbPorts.h"
#include "setup_prtGrouping.h"

namespace gw {
namespace {

using test::DialogTest;

class ForbPorts : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    doc().AddDevicesP(nullptr, false, -1, 3);
    for (int i = 0; i < 3; ++i) doc().AddObjectsP(i, nullptr, 1, 2);
  }
  Objekt& obj() { return *doc().GetObjF(0, 1); }
  static void Ok(QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton); }
  static void Cancel(QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton); }
};

TEST_F(ForbPorts, OKWithoutAnEditKeepsTheSetInBothWindows) {
  struct Case {
    const char* set;
    bool qb5;
    const char* shown;  // the text line of the window listing 32 ports
  };
  // The ten-port window shows what it lists of a wider set and must not widen it on OK.
  const Case cases[] = {{"all", false, "All"}, {"1..20", false, "1..20"}, {"", false, "None"},
                        {"2,40..50", false, "2,40..50"}, {"all", true, ""}, {"1..20", true, ""},
                        {"3,12", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set) + (c.qb5 ? " ten ports" : ""));
    obj().forbiddenPorts2().SetrangeString(c.set);
    const std::string before = test::Snapshot(doc());
    act = [&](QDialog& d) {
      if (!c.qb5) {
        EXPECT_EQ(static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->GEdit1->text(), c.shown);
      }
      Ok(d);
    };
    EXPECT_TRUE(c.qb5 ? EditForbiddenPortsQB5(obj()) : EditForbiddenPorts(obj()));
    EXPECT_EQ(test::Snapshot(doc()), before);
  }
}

TEST_F(ForbPorts, TheTenPortWindowShowsItsPartAndChangesOnlyThatPart) {
  obj().forbiddenPorts2().SetrangeString("1..20");
  act = [&](QDialog& d) {
    TFrame_prtGroup* g = static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1;
    EXPECT_EQ(g->GCheckListBox1->count(), 10);
    EXPECT_TRUE(g->Panel_Edit->isHidden());
    EXPECT_EQ(g->CheckListBox_NoneAll->item(1)->checkState(), Qt::Checked);
    g->ClickPort(1);  // port 2 no longer forbidden
    EXPECT_FALSE(test::SaveScreenshot(d, "forbidden_ports_ten").empty());
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPortsQB5(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "1,3..20");
  act = [&](QDialog& d) {
    static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1->ClickNoneAll(1);
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPortsQB5(obj()));
  EXPECT_TRUE(obj().forbiddenPorts2().isMaxRange());
}

TEST_F(ForbPorts, TypedTextCountsOnOKAndCancelKeepsTheSet) {
  obj().forbiddenPorts2().SetrangeString("5");
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_ForbPorts&>(d);
    f.Frame_prtGroup1->ClickPort(0);
    QTest::keyClicks(f.Frame_prtGroup1->GEdit1, "x");
    f.Frame_prtGroup1->GEdit1->setText("7,100");
    Cancel(d);
  };
  EXPECT_FALSE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "5");
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_ForbPorts&>(d);
    f.Frame_prtGroup1->GEdit1->setText("7,100");  // no Enter
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "7,100");
  act = [&](QDialog& d) {
    auto& f = static_cast<TForm_ForbPorts&>(d);
    f.Frame_prtGroup1->GEdit1->setText("all");
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_TRUE(obj().forbiddenPorts2().isMaxRange());
}

// Enter in the text line goes through the check of OK: a refused text stays as typed,
// the set and the boxes as they were; a sound one is applied and shown in its own form.
TEST_F(ForbPorts, EnterInTheTextLineIsCheckedAsOKIs) {
  obj().forbiddenPorts2().SetrangeString("5");
  const struct {
    const char* typed;
    const char* shown;  // nullptr: refused
    const char* range;
    bool port5;  // its box
  } cases[] = {
      {"abc", nullptr, "5", true},          {"5..3", nullptr, "5", true},  {"257", nullptr, "5", true},
      {"1,,2", nullptr, "5", true},         {"7, 100", "7,100", "7,100", false},
      {"0", nullptr, "7,100", false},       {"all", "All", "1..256", true}, {"none", "None", "", false},
  };
  act = [&](QDialog& d) {
    TFrame_prtGroup* g = static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.typed);
      const std::size_t asked = answers.asked().size();
      g->GEdit1->setText(QString::fromUtf8(c.typed));
      QTest::keyClick(g->GEdit1, Qt::Key_Return);
      EXPECT_EQ(d.result(), 0) << "Enter never closes the window";
      EXPECT_EQ(answers.asked().size(), asked + (c.shown ? 0 : 1)) << "a refusal gives its reason";
      EXPECT_EQ(g->GEdit1->text().toStdString(), c.shown ? c.shown : c.typed);
      EXPECT_EQ(g->range().rangeString(), c.range);
      EXPECT_EQ(g->GCheckListBox1->item(4)->checkState() == Qt::Checked, c.port5);
    }
    g->GEdit1->setText("3..4,x");
    QTest::keyClick(g->GEdit1, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(test::SaveScreenshot(d, "forbidden_ports_refused_enter").empty());
    Ok(d);
    EXPECT_NE(d.result(), QDialog::Accepted) << "OK refuses the text Enter refused";
    g->GEdit1->setText("3..4");
    QTest::keyClick(g->GEdit1, Qt::Key_Return);
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "3,4");
  EXPECT_NE(answers.texts().front().find("abc"), std::string::npos) << answers.texts().front();
}

TEST_F(ForbPorts, PollingPortsAreMarkedAndAMirrorGroupFollowsOnePort) {
  doc().GetPrt(2)->SetProtocol(1);
  doc().GeneralConf->portMirroring2().Setlist("3,5\r\n1,2\r\n");
  obj().forbiddenPorts2().SetrangeString("");
  act = [&](QDialog& d) {
    TFrame_prtGroup* g = static_cast<TForm_ForbPorts&>(d).Frame_prtGroup1;
    QListWidget* l = g->GCheckListBox1;
    EXPECT_EQ(l->count(), 32);
    EXPECT_EQ(l->item(2)->text(), "Port 3v (1)");
    EXPECT_EQ(l->item(4)->text(), "Port 5 (1)");
    EXPECT_EQ(l->item(0)->text(), "Port 1 (2)");
    EXPECT_EQ(l->item(3)->text(), "Port 4");
    EXPECT_FALSE(l->item(2)->flags().testFlag(Qt::ItemIsEnabled));
    EXPECT_TRUE(l->item(2)->font().strikeOut());
    g->ClickPort(1);  // port 2 of group 2
    EXPECT_EQ(g->range().rangeString(), "1,2");
    g->ClickPort(4);  // port 5: its polling partner 3 goes with it
    EXPECT_EQ(g->range().rangeString(), "1..3,5");
    g->ClickPort(0);
    EXPECT_EQ(g->range().rangeString(), "3,5");
    EXPECT_FALSE(test::SaveScreenshot(d, "forbidden_ports").empty());
    Ok(d);
  };
  EXPECT_TRUE(EditForbiddenPorts(obj()));
  EXPECT_EQ(obj().forbiddenPorts2().rangeString(), "3,5");
}

// The device list is checked as the port list is: a list naming no device of the
// configuration is refused with the reason and nothing is applied.
TEST_F(ForbPorts, AddRemoveRefusesADeviceListItCannotApply) {
  const struct {
    const char* devices;
    const char* reason;  // part of the message
  } cases[] = {
      {"", "names no device"},
      {"none", "names no device"},
      {"two", "\"two\" is no device number"},
      {"1,4", "\"4\" lies outside the devices (devices 1..3)"},
      {"2..1", "ends before it starts"},
      {"1,", "empty item"},
  };
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  const std::string before = test::Snapshot(doc());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.devices + "'");
    f->typ = 2;
    f->SetdevID(1);
    f->show();
    f->setResult(0);
    answers.clear();
    f->Edit_PortList->setText("7");
    f->Edit_DeviceList->setText(QString::fromUtf8(c.devices));
    QTest::mouseClick(f->Button_OK, Qt::LeftButton);
    EXPECT_NE(f->result(), QDialog::Accepted);
    ASSERT_EQ(answers.asked().size(), 1U);
    EXPECT_NE(answers.texts()[0].find(c.reason), std::string::npos) << answers.texts()[0];
    EXPECT_EQ(f->Edit_DeviceList->text().toStdString(), c.devices) << "kept for correction";
    f->hide();
  }
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(ForbPorts, AddRemoveOrSetForListedDevicesOrOneDevice) {
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  struct Case {
    int typ;
    const char* caption;
    const char* button;
    const char* ports;
    const char* devices;
    const char* dev1;  // object 1 of devices 1 and 3 after OK
    const char* dev2;
    const char* dev3;
  };
  const Case cases[] = {
      {2, "Add Forb.Ports", "Add", "4", "1,3", "2,4", "2", "2,4"},
      {1, "Remove Forb.Ports", "Remove", "2", "1", "4", "2", "2,4"},
      {3, "Set Forb.Ports", "Set", "9", "ALL", "9", "9", "9"},
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < doc().GetDevF(i)->objectCount(); ++j) doc().GetObjF(i, j)->forbiddenPorts2().SetrangeString("2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    f->typ = c.typ;
    f->SetdevID(1);
    f->show();
    EXPECT_EQ(f->windowTitle(), c.caption);
    EXPECT_EQ(f->Button_OK->text(), c.button);
    EXPECT_EQ(f->Edit_DeviceList->text(), "1");
    EXPECT_TRUE(f->RadioButton1->isChecked());
    f->Edit_PortList->setText(c.ports);
    f->Edit_DeviceList->clear();
    QTest::keyClicks(f->Edit_DeviceList, c.devices);
    EXPECT_EQ(f->RadioButton2->isChecked(), std::string(c.devices) == "ALL");
    if (c.typ == 3) test::SaveScreenshot(*f, "forbidden_ports_add_remove");
    QTest::mouseClick(f->Button_OK, Qt::LeftButton);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(doc().GetObjF(0, 1)->forbiddenPorts2().rangeString(), c.dev1);
    EXPECT_EQ(doc().GetObjF(1, 1)->forbiddenPorts2().rangeString(), c.dev2);
    EXPECT_EQ(doc().GetObjF(2, 1)->forbiddenPorts2().rangeString(), c.dev3);
  }
  // One device: the label in place of the device choice.
  f->typ = 2;
  f->Setdev(doc().GetDevF(1));
  f->Setinfo("For all IO objects");
  f->Edit_PortList->setText("11");
  f->show();
  EXPECT_TRUE(f->Edit_DeviceList->isHidden());
  EXPECT_TRUE(f->RadioButton2->isHidden());
  EXPECT_EQ(f->LabelInfo->text(), "For all IO objects");
  EXPECT_FALSE(f->LabelInfo->isHidden());
  QTest::mouseClick(f->Button_OK, Qt::LeftButton);
  EXPECT_EQ(doc().GetObjF(1, 1)->forbiddenPorts2().rangeString(), "9,11");
  EXPECT_EQ(doc().GetObjF(0, 1)->forbiddenPorts2().rangeString(), "9");
  // Cancel changes nothing.
  const std::string before = test::Snapshot(doc());
  f->show();
  f->Edit_PortList->setText("1..5");
  QTest::mouseClick(f->Button_Cancel, Qt::LeftButton);
  EXPECT_EQ(test::Snapshot(doc()), before);
}

// Enter (OK is the default button) with a text that is no port list: refused with the
// reason, the text kept, nothing changed; the corrected text then goes in.
TEST_F(ForbPorts, TheAddRemoveWindowRefusesATextThatIsNoPortList) {
  for (int i = 0; i < 3; ++i) doc().GetObjF(i, 1)->forbiddenPorts2().SetrangeString("2");
  TForm_AddRemForbPorts* f = GetForm_AddRemForbPorts();
  f->typ = 2;
  f->SetdevID(1);
  f->show();
  f->setResult(0);
  const std::string unchanged = test::Snapshot(doc());
  for (const char* typed : {"12,abc", "0", "300", "4..2"}) {
    SCOPED_TRACE(typed);
    const std::size_t asked = answers.asked().size();
    f->Edit_PortList->setText(typed);
    QTest::keyClick(f->Edit_PortList, Qt::Key_Return);
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(answers.asked().size(), asked + 1);
    EXPECT_EQ(f->Edit_PortList->text().toStdString(), typed);
    EXPECT_EQ(test::Snapshot(doc()), unchanged);
  }
  f->Edit_PortList->setText("12");
  QTest::keyClick(f->Edit_PortList, Qt::Key_Return);
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_EQ(doc().GetObjF(0, 1)->forbiddenPorts2().rangeString(), "2,12");
  EXPECT_EQ(doc().GetObjF(1, 1)->forbiddenPorts2().rangeString(), "2");
}

}  // namespace
}  // namespace gw
