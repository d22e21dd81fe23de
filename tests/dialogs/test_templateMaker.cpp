// The template maker driven offscreen on the document registered as the main window's.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <filesystem>

#include "AppParamsConfig.h"
#include "dialogs_fixture.h"
#include "gw_file_test_support.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_deviceTemplate.h"
#include "setup_templateMaker.h"
#include "setup_templateMenu.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Drives the template maker window with simulated clicks on a document holding one device, with
// settings that point the template folder into a temporary directory. A test adjusts the document,
// opens the window, presses its buttons and then checks the recorded message boxes, the files
// written and a snapshot of the document. Message box answers are queued in the answers object
// before the click that needs them. The created template is also read back, through
// InsertTemplateFile and through the template menu, to show that it can be inserted again.
class TemplateMaker : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dir = test::FreshTempDir("template_maker");
    TSettingsStartup start;
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    // Set between the two load steps, so that Load2 already runs with this folder.
    s->Options().SetTemplateFolder(dir + "mine");
    s->Load2();
    // Ownership moves to the settings class and s is empty afterwards, so all options have to be
    // set before this line.
    TSettings::SetInstance(std::move(s));
    // Ports 1 and 2 upward, the rest polling.
    for (int i = 0; i < doc().PortCount(); ++i) doc().GetPrt(i)->SetProtocol(i < 2 ? 0 : 1);
    doc().GetPrt(0)->SetComment("Upward link to the SCADA centre");
    Device* d = doc().AddDevicesP(nullptr, false, -1, 1);
    d->StorePortNr(3);
    d->SetComment("Feeder bay 7 protection relay");
    doc().AddObjectsP(0, nullptr, 1, 2);
    // The edits above mark the configuration as changed; each test starts from an unmarked one.
    doc().confChange(false);
  }
  void TearDown() override {
    // The base fixture goes first, while the settings still exist; the directory is removed last.
    DialogTest::TearDown();
    TSettings::SetInstance(nullptr);
    fs::remove_all(dir);
  }
  // Sends mouse events to the button, as a user's click would, instead of calling its handler
  // directly.
  static void Click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  std::string dir;
};

TEST_F(TemplateMaker, CreateWritesTheDeviceTemplateAndLeavesTheConfiguration) {
  const std::string before = test::Snapshot(doc());
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  EXPECT_EQ(f->windowTitle().toStdString(), "Create Device Template");
  ASSERT_EQ(f->ComboBox_Device->count(), 1);
  // Comments are cut to 20 characters in both lists, so "protection relay" ends after "protect".
  EXPECT_EQ(f->ComboBox_Device->itemText(0).toStdString(), "Device 1, \"Feeder bay 7 protect\"");
  // Of all the ports, just the two with protocol 0 are offered as a template source.
  ASSERT_EQ(f->ComboBox_Port->count(), 2);
  EXPECT_EQ(f->ComboBox_Port->itemText(0).toStdString(), "Port 1, \"Upward link to the S\"");
  EXPECT_TRUE(f->RadioButton_DeviceTemplate->isChecked());
  EXPECT_FALSE(f->RadioButton_PortTemplate->isChecked());
  // The port type belongs to a device template and the up addresses to a port template, so one
  // group is shown at a time.
  EXPECT_TRUE(f->GroupBox_PortType->isVisible());
  EXPECT_FALSE(f->GroupBox_ObjUpAddr->isVisible());
  test::SaveScreenshot(*f, "template_maker_device");
  Click(f->Button_OK);
  EXPECT_EQ(answers.texts(), (std::vector<std::string>{"Template created"}));
  const std::string file = dir + "mine/template.csv";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(test::Snapshot(doc()), before);
  EXPECT_TRUE(f->isVisible());

  // The same name again asks first; No keeps the file.
  answers.clear();
  const auto written = fs::last_write_time(file);
  answers.Answer(mbNo);
  Click(f->Button_OK);
  EXPECT_EQ(answers.texts(), (std::vector<std::string>{"Template already exists. Overwrite template?"}));
  // An unchanged write time shows that the file was not rewritten, even with equal content.
  EXPECT_EQ(fs::last_write_time(file), written);

  // The template goes back in: its "Req" port finds a polling port.
  TGWSetupData other;
  // One port of each protocol, so the insertion has exactly one polling port to choose.
  other.AddPortsP(nullptr, -1, 2);
  other.GetPrt(0)->SetProtocol(0);
  other.GetPrt(1)->SetProtocol(1);
  ASSERT_TRUE(InsertTemplateFile(other, file));
  // No port was added: the device took the existing polling port, whose zero-based index is 1.
  EXPECT_EQ(other.PortCount(), 2);
  ASSERT_EQ(other.DeviceCount(), 1);
  EXPECT_EQ(other.GetDevF(0)->PortNr(), 1);
  EXPECT_EQ(other.GetDevF(0)->Comment(), "Feeder bay 7 protection relay");
}

TEST_F(TemplateMaker, PortSourceShowsTheAddressGroupAndCancelLeavesAll) {
  const std::string before = test::Snapshot(doc());
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  // Set before show, so that the window opens on the port template with this port selected.
  f->Setprt(doc().GetPrt(1));
  f->show();
  EXPECT_TRUE(f->RadioButton_PortTemplate->isChecked());
  EXPECT_FALSE(f->RadioButton_DeviceTemplate->isChecked());
  EXPECT_EQ(f->ComboBox_Port->currentIndex(), 1);
  EXPECT_TRUE(f->GroupBox_ObjUpAddr->isVisible());
  EXPECT_FALSE(f->Edit_Increment->isEnabled());
  Click(f->CheckBox_Increment);
  EXPECT_TRUE(f->Edit_Increment->isEnabled());
  // The box is emptied first, so the "0" below results from the refused letter and not from a
  // value left there.
  f->Edit_Increment->clear();
  QTest::keyClicks(f->Edit_Increment, "x");
  EXPECT_EQ(f->Edit_Increment->text().toStdString(), "0");
  f->Edit_prefix->setText("B: ");
  test::SaveScreenshot(*f, "template_maker_port");
  Click(f->RadioButton_DeviceTemplate);
  EXPECT_FALSE(f->RadioButton_PortTemplate->isChecked());
  EXPECT_FALSE(f->GroupBox_ObjUpAddr->isVisible());
  Click(f->Button_Cancel);
  EXPECT_FALSE(f->isVisible());
  // Cancel neither asks nor writes a file.
  EXPECT_TRUE(answers.asked().empty());
  EXPECT_FALSE(fs::exists(dir + "mine/template.csv"));
  EXPECT_EQ(test::Snapshot(doc()), before);
}

TEST_F(TemplateMaker, NamesOutsideTheFolderAreRefused) {
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  // A parent path, an absolute path, a subfolder and an empty name: each must give exactly one
  // error box.
  for (const char* name : {"../escaped", "/tmp/abs", "sub/name", ""}) {
    SCOPED_TRACE(name);
    // Forgets the previous name's box, otherwise the count of one would fail from the second name
    // on.
    answers.clear();
    f->Edit_name->setText(name);
    Click(f->Button_OK);
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Error");
  }
  // "../escaped" seen from the folder "mine" would land here, one level up.
  EXPECT_FALSE(fs::exists(dir + "escaped.csv"));
  EXPECT_FALSE(fs::exists(dir + "mine/sub"));
}

TEST_F(TemplateMaker, NothingToMakeATemplateFromDisablesCreate) {
  // Queued beforehand in case the removal asks for confirmation.
  answers.Answer(mbYes);
  doc().RemoveDevices(0, 1);
  ASSERT_EQ(doc().DeviceCount(), 0);
  // SetUp left two ports with protocol 0, which would still allow a port template; with none left,
  // both sources are gone.
  for (int i = 0; i < doc().PortCount(); ++i) doc().GetPrt(i)->SetProtocol(1);
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  EXPECT_FALSE(f->Button_OK->isEnabled());
  EXPECT_FALSE(f->Panel_Dev->isEnabled());
  EXPECT_FALSE(f->Panel_Port->isEnabled());
}

TEST_F(TemplateMaker, VirtualDeviceHidesPortCreation) {
  // With this port number the window offers no port type, unlike for the device on port 3 in the
  // first test.
  doc().GetDevF(0)->StorePortNr(102);
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  EXPECT_FALSE(f->GroupBox_PortType->isVisible());
}

TEST_F(TemplateMaker, TemplateMenuOffersTheUsersTemplatesAndInsertsOne) {
  TForm_TemplateMaker* f = GetForm_TemplateMaker();
  f->show();
  answers.Answer(mbOK);
  Click(f->Button_OK);
  f->close();
  fs::create_directories(dir + "mine/relays");
  // A second template in a subfolder gives the menu a folder entry, which is listed before the
  // file; file entries lose their extension.
  fs::copy_file(dir + "mine/template.csv", dir + "mine/relays/bay.csv");
  QMenu menu;
  FillTemplateMenu(menu, doc());
  std::vector<std::string> captions;
  for (QAction* a : menu.actions()) captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"Create Template", "-", "-", "relays", "template"}));
  const int devices = doc().DeviceCount();
  // The last entry is "template", whose file holds one device.
  menu.actions().back()->trigger();
  EXPECT_EQ(doc().DeviceCount(), devices + 1);

  answers.Answer(mbYes);
  doc().RemoveDevices(0, doc().DeviceCount());
  // Filling the same menu again replaces its old entries; if they stayed, "Create Template" would
  // still be in front. Without devices that entry is left out.
  FillTemplateMenu(menu, doc());
  EXPECT_NE(menu.actions().front()->text().toStdString(), "Create Template");
}

}  // namespace
}  // namespace gw
