// A picture of the tab "Conf" with an HLK configuration, for a look at the layout.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>

#include "frame_test_support.h"

namespace gw {
namespace {

TEST(LinuxConfScreenshot, HLKConfigurationWithAStartScriptSelected) {
  test::FrameRig rig("HLK-CL-S4-N");
  // As in the program, where the network settings dialog opens from the start scripts.
  QDialog dialog;
  TLinuxConfFrameForms forms;
  forms.GetNetworkSettingsForm = [&] { return &dialog; };
  rig.frame->SetForms(forms);
  rig.frame->init();
  rig.frame->resize(960, 600);
  rig.frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.frame.get()));
  rig.select("S40network");
  QCoreApplication::processEvents();
  // A newly selected file shows its beginning.
  EXPECT_EQ(rig.editor()->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(QDir().mkpath(GW_SCREENSHOT_DIR));
  const QString file = QStringLiteral(GW_SCREENSHOT_DIR "/linuxconf_frame.png");
  ASSERT_TRUE(rig.frame->grab().save(file));
  rig.select("resolv.conf");
  rig.tabs()->setCurrentIndex(rig.tabs()->indexOf(rig.frame->findChild<QWidget*>("TabSheet_manpage")));
  QCoreApplication::processEvents();
  ASSERT_TRUE(rig.frame->grab().save(QStringLiteral(GW_SCREENSHOT_DIR "/linuxconf_frame_manpage.png")));
  rig.select("comtrade_id");
  QCoreApplication::processEvents();
  ASSERT_TRUE(rig.frame->grab().save(QStringLiteral(GW_SCREENSHOT_DIR "/linuxconf_frame_secret.png")));
}

}  // namespace
}  // namespace gw
