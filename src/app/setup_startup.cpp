#include "setup_startup.h"

#include <QApplication>
#include <QTimer>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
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

// Whether the X server of a local DISPLAY (":N", ":N.S", "unix:N") answers on its socket, the
// abstract one or the file; other forms are left to the platform plugin.
bool LocalXServerAnswers(const std::string& display) {
  std::string rest;
  if (display.starts_with(":"))
    rest = display.substr(1);
  else if (display.starts_with("unix:"))
    rest = display.substr(5);
  else
    return true;
  const std::string n = rest.substr(0, rest.find('.'));
  if (n.empty() || n.size() > 6 || !std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isdigit(c); }))
    return true;
  const std::string path = "/tmp/.X11-unix/X" + n;
  for (const bool abstract : {true, false}) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path + (abstract ? 1 : 0), path.data(), path.size());
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), len) == 0;
    ::close(fd);
    if (ok) return true;
  }
  return false;
}

// Why the windows cannot be shown (the platform plugin would abort), or nothing.
std::string NoWindowSystem() {
  const std::string platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
  const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.empty() && display.empty() && !wayland) return "DISPLAY and WAYLAND_DISPLAY are unset";
  const std::string first = platform.substr(0, platform.find_first_of(":;"));
  if (first != "xcb" && !(platform.empty() && !wayland)) return {};
  if (display.empty()) return "the xcb platform is asked for but DISPLAY is unset";
  if (!LocalXServerAnswers(display)) return "no X server answers on DISPLAY " + display;
  return {};
}
}  // namespace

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
  if (const std::string why = NoWindowSystem(); !why.empty()) {
    std::cerr << "gwconf: no display to open the windows on (" << why
              << "); the file actions run without one: gwconf --help\n";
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
