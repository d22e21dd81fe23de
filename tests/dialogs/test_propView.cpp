// The settings inspector driven offscreen on settings of a scratch folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppParamsConfig.h"
#include "gw_file_test_support.h"
#include "gw_qt_test_support.h"
#include "setup_forms.h"
#include "setup_propView.h"

namespace gw {
namespace {

// Each test gets its own TSettings instance, with the program path and the temp path both inside a
// fresh scratch folder, so what the inspector saves can be read back from viroZevid.ini there.
class PropView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    dir = test::FreshTempDir("prop_view");
    TSettingsStartup start;
    start.exeName = dir + "gwconf";
    start.tempDir = dir;
    start.exeDirWritable = true;
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    TSettings::SetInstance(std::move(s));
  }
  void TearDown() override {
    // The forms go while the settings instance still exists, and the folder goes last.
    DestroyForms();
    TSettings::SetInstance(nullptr);
    std::filesystem::remove_all(dir);
  }
  // A missing file gives an empty string, so a search in it fails as an ordinary expectation.
  std::string Ini() const {
    std::ifstream f(dir + "viroZevid.ini");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(PropView, AnEditActsAtOnceAndCloseWritesTheFile) {
  TForm_PropView* f = GetForm_PropView();
  f->show();
  // The second show must not append the groups again: the count below stays 4.
  f->show();
  ASSERT_EQ(f->JvInspector1->topLevelItemCount(), 4);
  const char* captions[] = {"Communication", "Options", "Internal", "Experimental"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f->JvInspector1->topLevelItem(i)->text(0).toStdString(), captions[i]);
    EXPECT_TRUE(f->JvInspector1->topLevelItem(i)->isExpanded());
    EXPECT_GT(f->JvInspector1->topLevelItem(i)->childCount(), 0);
  }
  test::SaveScreenshot(*f, "prop_view");
  auto* e = f->findChild<QLineEdit*>("Options.TemplateFolder");
  ASSERT_NE(e, nullptr);
  e->selectAll();
  // The keys arrive one by one, and the setting must already hold the whole text before the form
  // is closed.
  QTest::keyClicks(e, "/srv/templates");
  EXPECT_EQ(TSettings::Instance().Options().TemplateFolder(), "/srv/templates");
  f->close();
  EXPECT_FALSE(f->isVisible());
  EXPECT_NE(Ini().find("TemplateFolder=/srv/templates"), std::string::npos);
  f->show();
  // The editor is looked up again after the second show, so the test does not depend on the old
  // widget surviving.
  e = f->findChild<QLineEdit*>("Options.TemplateFolder");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text().toStdString(), "/srv/templates");
}

TEST_F(PropView, PasswordsAreMasked) {
  TSettings::Instance().Communication().Setssh_pw("s3cret");
  TForm_PropView* f = GetForm_PropView();
  f->show();
  auto* e = f->findChild<QLineEdit*>("Communication.ssh_pw");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f->findChild<QLineEdit*>("Communication.ssh_user")->echoMode(), QLineEdit::Normal);
}

TEST_F(PropView, CloseWithoutChangeStillWritesTheFile) {
  // With the file gone, the [Options] section found below can only come from a write after this
  // point.
  std::filesystem::remove(dir + "viroZevid.ini");
  TForm_PropView* f = GetForm_PropView();
  f->show();
  f->close();
  EXPECT_NE(Ini().find("[Options]"), std::string::npos);
}

}  // namespace
}  // namespace gw
