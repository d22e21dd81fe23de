// What the main window prepares before the dialogs and the change mark after them.
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "dialogs_fixture.h"
#include "setup_configDialogs.h"
#include "setup_forbPorts.h"
#include "setup_prtGrouping.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

using test::DialogTest;
using ConfigDialogs = DialogTest;

// Calls the functions with which the main window opens its configuration dialogs, and checks their
// return value, the document and its change mark. The fixture's modal runner shows the dialog and
// calls act in place of a waiting user, so act must be set before the call. The runner starts with
// a rejected result, so a dialog whose act clicks nothing counts as closed without OK. Counters in
// act tell a dialog that was refused from one that was shown and cancelled.
TEST_F(ConfigDialogs, RedundancyOfOlderDevicesIsAPairOfNewerOnesGroups) {
  struct Case {
    const char* code;
    int maxCount;
    bool direct;
    const char* after;  // OK without an edit: the list gains the empty groups of the minimum
  };
  // The stored list has one group. QB5 fills it up to two lines and VU6 to three, so the minimum
  // depends on the product code even when nothing is edited.
  const Case cases[] = {{"QB5", 2, false, "1,2\r\n\r\n"}, {"VU6", 99, true, "1,2\r\n\r\n\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    doc().product()->SetCode(c.code);
    doc().GeneralConf->portMirroring2().Setlist("1,2\r\n");
    doc().initConfChangedTest();
    int shown = 0;
    act = [&](QDialog& d) {
      ++shown;
      EXPECT_EQ(GetForm_prtGrouping()->Frame_prtGroupList1->maxCount, c.maxCount);
      QTest::mouseClick(d.findChild<QPushButton*>("Button_cancel"), Qt::LeftButton);
    };
    // The mark is read just before the call, so the check holds whatever state the setup above
    // left it in.
    const bool wasChanged = doc().confChanged();
    EXPECT_FALSE(EditRedundantConnections(doc()));
    EXPECT_EQ(doc().confChanged(), wasChanged);  // Cancel marks nothing
    EXPECT_EQ(doc().GeneralConf->portMirroring2().list(), "1,2\r\n");
    act = [&](QDialog& d) {
      ++shown;
      QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
    };
    EXPECT_TRUE(EditRedundantConnections(doc()));
    EXPECT_TRUE(doc().confChanged());
    EXPECT_EQ(doc().GeneralConf->portMirroring2().list(), c.after);
    EXPECT_EQ(HasDirectTranslation(doc()), c.direct);
    // Without direct translation the call returns false and opens nothing, so the count stays at
    // 2. With it the dialog is shown once more, and the act still in place clicks OK.
    EXPECT_EQ(EditDirectTranslation(doc()), c.direct);
    EXPECT_EQ(shown, c.direct ? 3 : 2);
  }
}

TEST_F(ConfigDialogs, TheMainWindowRefusesWhatTheDialogsCannotDo) {
  int shown = 0;
  act = [&](QDialog&) { ++shown; };
  EXPECT_FALSE(OpenRemoveFormulas(0));
  EXPECT_FALSE(OpenRemoveObjects(0, 0));  // no device holds more than its status object
  EXPECT_FALSE(OpenAddObjects(0, 0));     // no device
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(answers.asked().size(), 3u);
  for (const TMessageRequest& q : answers.asked()) EXPECT_EQ(q.icon, mtError);
  // One device is enough for the add dialog to open. The act only counts, so the result stays
  // rejected and the call returns false without a further error.
  doc().AddDevicesP(nullptr, false, -1, 1);
  EXPECT_FALSE(OpenAddObjects(0, 0));  // shown, and closed without OK
  EXPECT_EQ(shown, 1);
}

TEST_F(ConfigDialogs, TheObjectsCellUsesTheWindowOfItsConfigurationAndMarksTheChange) {
  doc().AddDevicesP(nullptr, false, -1, 1);
  Objekt& o = *doc().GetObjF(0, 0);
  o.forbiddenPorts2().SetrangeString("3");
  for (const char* code : {"QB5", "VU6"}) {
    doc().product()->SetCode(code);
    // Keeps the address of the dialog that was really shown, to be compared with the form expected
    // for the product code.
    QDialog* seen = nullptr;
    act = [&](QDialog& d) {
      seen = &d;
      QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
    };
    EXPECT_TRUE(EditObjectCell(doc(), o, gw_ofForbPorts));
    EXPECT_EQ(seen, std::string(code) == "QB5" ? static_cast<QDialog*>(GetForm_ForbPortsQB5())
                                               : static_cast<QDialog*>(GetForm_ForbPorts()));
    EXPECT_EQ(o.forbiddenPorts2().rangeString(), "3");
    // OK marks the document as changed even though the ports are still "3".
    EXPECT_TRUE(doc().confChanged());
  }
}

TEST_F(ConfigDialogs, AFieldWithoutALauncherOpensNothing) {
  doc().AddDevicesP(nullptr, false, -1, 1);
  int shown = 0;
  act = [&](QDialog&) { ++shown; };
  EXPECT_FALSE(EditObjectCell(doc(), *doc().GetObjF(0, 0), gw_ofRawMin));
  EXPECT_EQ(shown, 0);
}

TEST_F(ConfigDialogs, AddingNoPortsToManyObjectsChangesNothing) {
  doc().AddDevicesP(nullptr, false, -1, 2);
  doc().GetObjF(1, 0)->forbiddenPorts2().SetrangeString("4");
  const std::string before = test::Snapshot(doc());
  EXPECT_GT(before.size(), 2000u) << "the Linux files are part of the snapshot";
  act = [&](QDialog& d) {
    EXPECT_EQ(static_cast<TForm_AddRemForbPorts&>(d).Edit_PortList->text(), "None");
    QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
  };
  EXPECT_TRUE(OpenAddRemForbPorts(2, nullptr, "", 0));
  std::string after = test::Snapshot(doc());
  // Only the change mark differs.
  EXPECT_EQ(after.replace(after.find("changed 1"), 9, "changed 0"), before);
}

}  // namespace
}  // namespace gw
