// The configuration dialogs as an engineer sees them: captions, and every form grabbed at the
// size it opens with (PNG files in the build folder's screenshots).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "AppParamsConfig.h"
#include "dialogs_fixture.h"
#include "gw_file_test_support.h"
#include "setup_data_device.h"
#include "gw_qt_test_support.h"
#include "setup_about.h"
#include "setup_addRemove.h"
#include "setup_configDialogs.h"
#include "setup_objDialogs.h"
#include "setup_olderSettings.h"
#include "setup_options.h"
#include "setup_portDialogs.h"
#include "setup_setupFeatures.h"
#include "setup_templateMaker.h"

namespace gw {
namespace {

// Opens the configuration dialogs, works their fields as a user would, and compares the
// configuration or the saved files with what was there before. The launchers run a dialog
// themselves, so a test stores its steps in the fixture's `act` first, then calls the launcher and
// checks its result. `act` is set back to nullptr afterwards so that its steps do not run in a
// later dialog. Messages raised meanwhile collect in `answers`, which tests clear between cases
// that count them. The template maker stays open without a launcher, so its test drives the form
// directly and needs settings and a folder of its own.
class EngineerDialogs : public test::DialogTest {};

// One row of the form table: `name` labels failures and the screenshot file, and `get` is a
// function so that a form is fetched when its turn comes, not while the table is built.
struct Shown {
  const char* name;
  std::function<QDialog*()> get;
  const char* caption;
};

// Every label of a form shows its whole text: its width holds what the text needs.
std::string ClippedLabels(QWidget& w) {
  // Collects the offending texts instead of stopping at the first, so one failure lists them
  // together; an empty result means that nothing is cut.
  std::string out;
  for (QLabel* l : w.findChildren<QLabel*>()) {
    // A wrapping label may continue on a further line, and rich text would be measured with its
    // tags, so a plain width comparison says nothing about either. Hidden labels are skipped too,
    // which is why the form must be shown before this is called.
    if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text())) continue;
    // split() gives at least one part, so first() has an element even when the text has no line
    // break.
    const int need = l->fontMetrics().horizontalAdvance(l->text().split('\n').first());
    // One pixel of tolerance: text needing 81 pixels passes in a label 80 wide, 82 is reported.
    if (need > l->contentsRect().width() + 1) out += l->text().toStdString() + "; ";
  }
  return out;
}

TEST_F(EngineerDialogs, FormsOpenWithTheirCaptionsAndWholeLabels) {
  doc().AddDevicesPS(nullptr, false, -1, 2);
  const Shown forms[] = {
      {"add_ports", [] { return static_cast<QDialog*>(GetAddPort()); }, "Add Ports"},
      {"remove_ports", [] { return static_cast<QDialog*>(GetRemovePort()); }, "Remove Ports"},
      {"add_devices", [] { return static_cast<QDialog*>(GetAddDevice()); }, "Add Devices"},
      {"remove_devices", [] { return static_cast<QDialog*>(GetRemoveDevice()); }, "Remove Devices"},
      {"add_objects", [] { return static_cast<QDialog*>(GetAddObjectForm()); }, "Add Objects to Device"},
      {"remove_objects", [] { return static_cast<QDialog*>(GetRemoveObjectForm()); }, "Remove Objects from Device"},
      {"add_formulas", [] { return static_cast<QDialog*>(GetFormulaAddForm()); }, "Add Formulas"},
      {"remove_formulas", [] { return static_cast<QDialog*>(GetRemoveFormulaForm()); }, "Remove Formula"},
      {"dnp_periods", [] { return static_cast<QDialog*>(GetDNPPeriods()); }, "DNP Periods"},
      {"spabus_numbers", [] { return static_cast<QDialog*>(GetSpabusDataNumbers()); }, "Spabus"},
      {"spabus_events", [] { return static_cast<QDialog*>(GetSpabusEvChNumbers()); }, "SpabusEvCh"},
      {"comment_prefix", [] { return static_cast<QDialog*>(GetForm_CommentPrefix()); }, "Prefix"},
      {"template_maker", [] { return static_cast<QDialog*>(GetForm_TemplateMaker()); }, "Create Device Template"},
      {"order_code", [] { return static_cast<QDialog*>(GetForm_Code()); }, "Order Code"},
      {"options", [] { return static_cast<QDialog*>(GetOptionsForm()); }, "Options"},
      {"setup_features", [] { return static_cast<QDialog*>(GetSetupFeaturesForm()); }, "Setup Features"},
      {"prisec", [] { return static_cast<QDialog*>(GetFormPriSec()); }, "PriSec"},
      {"send_reset", [] { return static_cast<QDialog*>(GetResetForm()); }, "Send Reset"},
      {"older_tcpip", [] { return static_cast<QDialog*>(GetTcpIpForm()); }, "Tcp/Ip Settings"},
      {"older_time", [] { return static_cast<QDialog*>(GetFormGeneralSettings()); }, "Time Settings"},
      {"older_modem", [] { return static_cast<QDialog*>(GetFormModemSettings()); }, "Modem Settings"},
      {"interval_groups", [] { return static_cast<QDialog*>(GetIntervalGroupsForm()); }, "Interval Groups"},
      {"about", [] { return static_cast<QDialog*>(GetAboutBox()); }, "About"},
  };
  for (const Shown& s : forms) {
    QDialog* d = s.get();
    // ASSERT, not EXPECT: the pointer is used right below, so a missing form has to end the test
    // here.
    ASSERT_NE(d, nullptr) << s.name;
    d->show();
    // Lets the pending show and layout events run, so that the visibility and widths measured
    // below are those of the opened form.
    QApplication::processEvents();
    EXPECT_EQ(d->windowTitle().toStdString(), s.caption) << s.name;
    EXPECT_EQ(ClippedLabels(*d), "") << s.name;
    EXPECT_LE(d->width(), 800) << s.name;
    EXPECT_LE(d->height(), 600) << s.name;
    EXPECT_FALSE(test::SaveScreenshot(*d, "engineer_" + std::string(s.name)).empty()) << s.name;
    d->hide();
  }
}

// Everything a user can change in a form, changed: texts, numbers, boxes, lists.
void ChangeEverything(QDialog& d) {
  // The search goes through nested children, so it also meets the line edit inside a spin box. The
  // spin box loop comes later and settles that value.
  for (QLineEdit* e : d.findChildren<QLineEdit*>())
    if (e->isEnabled() && !e->isReadOnly()) e->setText("97");
  // A value at its maximum goes to the minimum and any other goes to the maximum, so the box ends
  // at one end of its range.
  for (QSpinBox* s : d.findChildren<QSpinBox*>())
    if (s->isEnabled()) s->setValue(s->value() == s->maximum() ? s->minimum() : s->maximum());
  for (QCheckBox* c : d.findChildren<QCheckBox*>())
    if (c->isEnabled()) c->toggle();
  // With three items, index 0 goes to 2, and 1, 2 or -1 (nothing chosen) go to 0. A list of one
  // item has nothing to change to.
  for (QComboBox* c : d.findChildren<QComboBox*>())
    if (c->isEnabled() && c->count() > 1) c->setCurrentIndex(c->currentIndex() == 0 ? c->count() - 1 : 0);
  for (QRadioButton* r : d.findChildren<QRadioButton*>())
    if (r->isEnabled() && !r->isChecked()) {
      r->setChecked(true);
      // Stops after one change. With two exclusive buttons and the second checked, the loop checks
      // the first; going on, it would find the second unchecked and check it again, back where it
      // began.
      break;
    }
}

// Expected: "Cancel" (or the close box) after changing every field leaves the configuration as
// it was and unmarked.
TEST_F(EngineerDialogs, CancelAfterChangingEveryFieldChangesNothing) {
  doc().AddDevicesPS(nullptr, false, -1, 2);
  // Needs the device added just above, since the objects are put on device 0.
  doc().AddObjectsPS(doc().GetDevF(0), nullptr, -1, 3);
  // `open` returns what the launcher reports, true for accepted. The comment prefix row returns a
  // fixed false, so that row is tested by the comparisons of text and change mark alone.
  struct Launch {
    const char* name;
    std::function<bool()> open;
  } launches[] = {
      {"older tcp/ip", [] { return OpenTcpIpSettings(); }},
      {"older time", [] { return OpenOlderTimeSettings(); }},
      {"older modem", [] { return OpenModemSettings(); }},
      {"interval groups", [] { return OpenIntervalGroups(); }},
      {"setup features", [] { return OpenSetupFeatures(); }},
      {"prisec", [] { return OpenPriSec(); }},
      {"add ports", [] { return OpenAddPorts(); }},
      {"remove ports", [] { return OpenRemovePorts(1); }},
      {"add devices", [] { return OpenAddDevices(); }},
      {"remove devices", [] { return OpenRemoveDevices(1); }},
      {"add objects", [] { return OpenAddObjects(0, 1); }},
      {"remove objects", [] { return OpenRemoveObjects(0, 1); }},
      {"comment prefix", [] { OpenCommentPrefix(1); return false; }},
  };
  for (const Launch& l : launches) {
    // Clears the change mark before each launch, so a mark found afterwards comes from this
    // dialog.
    doc().confChange(false);
    const std::string before = test::CsvText(doc());
    act = [](QDialog& d) {
      ChangeEverything(d);
      d.reject();
    };
    EXPECT_FALSE(l.open()) << l.name;
    act = nullptr;
    EXPECT_EQ(test::CsvText(doc()), before) << l.name;
    EXPECT_FALSE(doc().confChanged()) << l.name;
    // The message is built only when the expectation fails, that is when the list has an entry, so
    // front() is valid there.
    EXPECT_TRUE(answers.asked().empty()) << l.name << ": " << answers.asked().front().text;
    answers.clear();
  }
}

// The interval groups take what is typed (within 0..32767) and OK without an edit keeps an
// interval a CSV or BIN file gave above 32767 (the 16-bit word holds it).
TEST_F(EngineerDialogs, IntervalGroupsOkWithoutAnEditKeepsTheFileValue) {
  auto& g = doc().GeneralConf->analogGroups;
  // An empty `typed` means OK without an edit. 40000 lies above the 32767 that can be typed but
  // fits the 16-bit field, whose top is 65535.
  struct Case {
    const char* typed;
    std::uint16_t before, expected;
  } cases[] = {{"45", 2, 45}, {"32767", 2, 32767}, {"", 40000, 40000}};
  for (const Case& c : cases) {
    g[0] = c.before;
    act = [&](QDialog& d) {
      QLineEdit* e = d.findChild<QLineEdit*>("Edit_G1");
      // Shows that the field displayed the stored value in full before OK, so a kept value is not
      // owed to a field that was blank or cut.
      EXPECT_EQ(e->text().toStdString(), std::to_string(c.before));
      if (*c.typed) {
        // The keys replace the old text; without the selection, "45" typed after "2" would give
        // "245". Key clicks also pass the field's validator and length limit, which setText would
        // not be held back by in the same way.
        e->selectAll();
        QTest::keyClicks(e, c.typed);
      } else {
        EXPECT_FALSE(test::SaveScreenshot(d, "engineer_interval_groups_file_value").empty());
      }
      QTest::mouseClick(d.findChild<QPushButton*>("Button_OK"), Qt::LeftButton);
    };
    OpenIntervalGroups();
    act = nullptr;
    EXPECT_EQ(g[0], c.expected) << "'" << c.typed << "' over " << c.before;
  }
}

// OK in "DNP Periods" without an edit keeps the periods a file gave, also those of ten digits.
TEST_F(EngineerDialogs, DnpPeriodsOkWithoutAnEditKeepsLongPeriods) {
  Device* dev = doc().AddDevicesPS(nullptr, false, -1, 1);
  // Ten digits, yet below 2147483647, the largest signed 32-bit value, so the setter itself loses
  // nothing.
  dev->SetDNPIntegrityScanPeriod(2000000000);
  dev->SetDNPScan1Period(1000000000);
  act = [](QDialog& d) {
    EXPECT_EQ(d.findChild<QLineEdit*>("IntegrityEdt")->text(), "2000000000");
    EXPECT_FALSE(test::SaveScreenshot(d, "engineer_dnp_periods_ten_digits").empty());
    QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
  };
  EditDevicePeriodsDNP(doc(), *dev);
  act = nullptr;
  EXPECT_EQ(dev->DNPIntegrityScanPeriod(), 2000000000);
  EXPECT_EQ(dev->DNPScan1Period(), 1000000000);
}

// A ten-digit period typed is taken up to what the device's 32-bit field holds; one past it is
// refused, naming the period, and nothing is written.
TEST_F(EngineerDialogs, DnpPeriodsTakeTenDigitsWithinTheField) {
  // `taken` is the result expected from the launcher. The refused rows expect 3000, the period set
  // before the dialog opens, which shows that nothing was written.
  struct Case {
    const char* typed;
    bool taken;
    std::int32_t expected;
  } cases[] = {{"2147483647", true, 2147483647}, {"2147483648", false, 3000}, {"9999999999", false, 3000}};
  for (const Case& c : cases) {
    Device* dev = doc().AddDevicesPS(nullptr, false, -1, 1);
    dev->SetDNPScan2Period(3000);
    // Messages add up over the cases: without this, the second refusal would find two entries
    // where one is expected.
    answers.clear();
    act = [&](QDialog& d) {
      QLineEdit* e = d.findChild<QLineEdit*>("Class2Edt");
      e->selectAll();
      QTest::keyClicks(e, c.typed);
      QTest::mouseClick(d.findChild<QPushButton*>("OKBtn"), Qt::LeftButton);
    };
    EXPECT_EQ(EditDevicePeriodsDNP(doc(), *dev), c.taken) << c.typed;
    act = nullptr;
    EXPECT_EQ(dev->DNPScan2Period(), c.expected) << c.typed;
    // ASSERT guards the access to entry 0 below, which needs the list to hold a message.
    ASSERT_EQ(answers.asked().size(), c.taken ? 0u : 1u) << c.typed;
    if (!c.taken) {
      EXPECT_NE(answers.asked()[0].text.find("Class 2 period"), std::string::npos) << answers.asked()[0].text;
    }
  }
}

// The template maker stays open beside the main window, on a settings instance of its own.
class EngineerTemplateMaker : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dir = test::FreshTempDir("engineer_template");
    TSettingsStartup start;
    // Names are appended to `dir` with no separator between, so this code relies on `dir` ending
    // in one.
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    auto st = std::make_unique<TSettings>(start);
    st->Load();
    // Points the templates at "mine" inside the temporary folder, where the test looks for the CSV
    // files.
    st->Options().SetTemplateFolder(dir + "mine");
    st->Load2();
    // Hands the settings over; `st` is null from here on.
    TSettings::SetInstance(std::move(st));
    // Ports 0 and 1 get protocol 0 and the rest 1; the test then expects exactly two entries in
    // the port list.
    for (int i = 0; i < doc().PortCount(); ++i) doc().GetPrt(i)->SetProtocol(i < 2 ? 0 : 1);
    for (const char* c : {"Kept relay 1", "Removed relay 2"}) {
      Device* d = doc().AddDevicesP(nullptr, false, -1, 1);
      d->StorePortNr(3);
      d->SetComment(c);
    }
    doc().confChange(false);
  }
  // The folder goes last, after the settings instance that points into it has been replaced.
  void TearDown() override {
    DialogTest::TearDown();
    TSettings::SetInstance(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

// "Create" in the open template maker after its chosen device (or port) was removed in the main
// window makes no template: it says the source is gone and lists what the configuration holds.
TEST_F(EngineerTemplateMaker, CreateAfterTheChosenSourceWasRemoved) {
  // `name` serves three times: as trace label, as template file name and as the word in the
  // expected message. The rows share one configuration, and the port row leaves both devices in
  // place for the device row.
  struct Case {
    const char* name;
    bool port;
    const char* removed;
  } cases[] = {{"port", true, "Removed link 2"}, {"device", false, "Removed relay 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc().GetPrt(1)->SetComment("Removed link 2");
    TForm_TemplateMaker* f = GetForm_TemplateMaker();
    f->show();
    QComboBox* box = c.port ? f->ComboBox_Port : f->ComboBox_Device;
    ASSERT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    if (c.port) {
      QTest::mouseClick(f->RadioButton_PortTemplate, Qt::LeftButton);
      // Setting the index by code does not emit activated(), so the test calls the change handler
      // itself.
      f->ComboBox_PortChange();
    } else {
      f->ComboBox_DeviceChange();
    }
    // The answer is queued before the removal, which may ask for confirmation.
    answers.Answer(mbYes);
    ASSERT_EQ(c.port ? doc().RemovePorts(1, 1) : doc().RemoveDevices(1, 1), 1);
    // Drops what the removal asked, so that the count of one below covers the template maker's
    // message alone.
    answers.clear();
    f->Edit_name->setText(c.name);
    QTest::mouseClick(f->Button_OK, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(dir + "mine/" + c.name + ".csv"));
    ASSERT_EQ(answers.texts().size(), 1u);
    EXPECT_EQ(answers.texts()[0],
              std::string("The chosen ") + c.name + " is no longer in the configuration: choose again.");
    EXPECT_EQ(box->count(), 1);
    // -1 means not found. The match is by part of the text, so an entry that shows more than the
    // comment would still be caught.
    EXPECT_EQ(box->findText(c.removed, Qt::MatchContains), -1);
    EXPECT_FALSE(test::SaveScreenshot(*f, std::string("template_maker_source_gone_") + c.name).empty());
    // What is still listed makes its template.
    answers.clear();
    // Neither the source nor the name is entered again: the one entry left in the list is used,
    // and the file gets the name refused a moment ago.
    QTest::mouseClick(f->Button_OK, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(dir + "mine/" + c.name + ".csv"));
    f->hide();
  }
}

}  // namespace
}  // namespace gw
