// Tried from outside: the logging window closed a second later.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <ctime>
#include <map>
#include <thread>

#include "setup_LinuxConf.h"
#include "setup_logConf.h"
#include "setup_productConfSettings.h"
#include "settings_fixture.h"

namespace gw {
namespace {

using test::SettingsTest;

void WaitForTheNextSecond() {
  const std::time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

class LogConfOutside : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    doc().product()->SetCode("QB5");
    doc().LinuxConf().loadDefaults();
    for (int i = 0; i < 6; ++i) doc().GetPrt(i)->SetComment("Line" + std::to_string(i + 1));
    TLogConfXML* xml = doc().LinuxConf().FromLogConf();
    xml->InitDef();
    StoreLogGroups(*xml, {{"Grp", 4, 6, "DEBUG", {"Line1", "Line2"}}});
    doc().LinuxConf().ToLogConf();
  }
};

// Closing without an edit leaves the Linux files as they were, whatever second it is:
// the information file's "time" line is rewritten on every close (the builder's test of
// this fails when its run crosses a second, as under load).
TEST_F(LogConfOutside, ClosingWithoutAnEditASecondLaterLeavesTheFilesUnchanged) {
  std::map<std::string, std::string> before;
  for (TLinuxConfFile* f : *doc().LinuxConf().LinuxConfFileList()) before[f->LinuxPath()] = f->content();
  act = [&](QDialog& d) {
    WaitForTheNextSecond();
    d.close();
  };
  ShowModal(*GetLogConfForm());
  for (TLinuxConfFile* f : *doc().LinuxConf().LinuxConfFileList())
    EXPECT_EQ(f->content(), before[f->LinuxPath()]) << f->LinuxPath();
}


}  // namespace
}  // namespace gw
