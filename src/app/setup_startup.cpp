#include "setup_startup.h"

#include <QApplication>
#include <QTimer>
#include <iostream>
#include <memory>

#include "setup_cliParams.h"
#include "setup_forms.h"
#include "setup_launcher.h"
#include "setup_main.h"
#include "setup_messages.h"

namespace gw {

namespace {
std::unique_ptr<TMainform_qb5> gMain;
}

void InstallMainFormFactory() {
  SetMainFormFactory([] {
    if (!gMain) gMain = std::make_unique<TMainform_qb5>();
  });
}

void DestroyMainForm() { gMain.reset(); }

void RunCommandLineActions(const TZXT_CLIparams& cmd) {
  TMainform_qb5* m = MainConfigForm();
  m->SetDeveloperMode(cmd.dev());
  m->SetExitOnError(cmd.exit_on_error());
  bool show = false;
  if (!cmd.setup_file().empty())
    show = m->OpenFile(cmd.setup_file(), cmd.setup_form());
  else if (!cmd.setup_form().empty())
    show = m->SetProductCode(cmd.setup_form());
  if (show) ShowModeless(*m);
}

int RunGUI(int& argc, char** argv, const TZXT_CLIparams& cmd) {
  // Said plainly instead of Qt's abort when there is no window system to show on.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    std::cerr << "gwconf: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "the file actions run without one: gwconf --help\n";
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("vanko-gw-configurator");
  QApplication::setApplicationDisplayName(kApplicationTitle);
  InstallMainFormFactory();
  int rc = 0;
  {
    TLauncherForm launcher;
    launcher.show();
    QTimer::singleShot(0, &launcher, GuardSlot([&cmd] { RunCommandLineActions(cmd); }));
    rc = app.exec();
  }
  DestroyForms();
  DestroyMainForm();
  return rc;
}

}  // namespace gw
