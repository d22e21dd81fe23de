// The About box, the hints window and the load-error window.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "AppParamsConfig.h"
#include "gw_qt_test_support.h"
#include "setup_about.h"
#include "setup_forms.h"

namespace gw {
namespace {

class InfoWindows : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  void TearDown() override { DestroyForms(); }
};

TEST_F(InfoWindows, AboutShowsVersionTwoBlanksAndThePlatformInParentheses) {
  TSettings::Instance().SetPlatform("Linux x86_64");
  TAboutBox* a = GetAboutBox();
  const std::string expected = TSettings::Instance().FileVersion() + "  (Linux x86_64)";
  EXPECT_EQ(a->findChild<QLabel*>("Version")->text().toStdString(), expected);
  EXPECT_EQ(a->findChild<QLabel*>("ProductName")->text(), "Vanko devices configuration software");
  EXPECT_EQ(a->windowTitle(), "About");
  EXPECT_TRUE(a->findChild<QPushButton*>("OKButton")->isDefault());
  test::SaveScreenshot(*a, "about");
}

TEST_F(InfoWindows, EscapeClosesTheAboutBoxWithOK) {
  TAboutBox* a = GetAboutBox();
  a->show();
  QTest::keyClick(a, Qt::Key_Escape);
  EXPECT_EQ(a->result(), QDialog::Accepted);
  EXPECT_FALSE(a->isVisible());
}

TEST_F(InfoWindows, TheHintsWindowIsOneWindowWithItsFixedText) {
  ThelpForm* h = GetHelpForm();
  h->show();
  const QString text = h->Memo1->toPlainText();
  EXPECT_EQ(GetHelpForm(), h);
  EXPECT_EQ(h->Memo1->toPlainText(), text);
  const QStringList lines = text.split('\n');
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0], "Tips:");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[5], "indentical parameters, for example Copying some Object's SubTypeUp");
  EXPECT_EQ(lines[10], "pause your mouse cursor on it for few seconds, the hint is displayed.");
  EXPECT_TRUE(h->Memo1->isReadOnly());
  EXPECT_EQ(h->windowTitle(), "General Hints");
  test::SaveScreenshot(*h, "hints");
  QTest::keyClick(h, Qt::Key_Escape);
  EXPECT_FALSE(h->isVisible());
}

TEST_F(InfoWindows, ANewReadingShowsOnlyItsOwnLines) {
  TconfLoadErrorForm* f = GetConfLoadErrorForm();
  f->StartReading("a.csv");
  f->AddInfo("read 3 ports");
  EXPECT_FALSE(f->isVisible());  // information lines alone do not show it
  f->AddError("Line 4: bad value");
  EXPECT_TRUE(f->isVisible());
  f->AddWarning("unknown key");
  EXPECT_EQ(f->Text(), "a.csv\nINFO: read 3 ports\nLine 4: bad value\nWARNING: unknown key");
  QTest::mouseClick(f->Button1, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_NE(f->Text().find("bad value"), std::string::npos);  // the lines stay until cleared
  f->StartReading("b.csv");
  f->AddWarning("second");
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Text(), "b.csv\nWARNING: second");
  EXPECT_EQ(f->windowTitle(), "Errors Captured During Reading");
}

}  // namespace
}  // namespace gw
