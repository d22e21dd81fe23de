#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "setup_ExternalApp.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() : path(fs::temp_directory_path() / ("gw_outside_app_" + std::to_string(getpid()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
};

pid_t PidIn(const fs::path& file) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Ended: no such process, or one that has ended and waits to be reaped (an orphan
// left to an init that reaps late).
bool Ended(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && line.compare(close, 3, ") Z") == 0;
}

bool Gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (Ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Close ends the helpers the editor started too (they are in its session).
TEST(OutsideExternalApp, CloseEndsTheProgramsChildren) {
  Folder dir;
  const fs::path pidFile = dir.path / "child.pid";
  TExternalApp0 app({"/bin/sh", "-c", "sleep 30 & echo $! > \"$0\"; wait", pidFile.string()}, 1);
  ASSERT_EQ(app.Exec(), 0) << app.StartError();
  const pid_t child = PidIn(pidFile);
  ASSERT_GT(child, 0);
  app.Close();
  const bool gone = Gone(child);
  if (!gone) ::kill(child, SIGKILL);
  EXPECT_TRUE(gone);
}

// A second Exec while the first program runs does not lose it: Close ends both (or Exec refuses).
TEST(OutsideExternalApp, ANewStartLeavesNoProgramBehind) {
  TExternalApp0 app({"/bin/sleep", "30"}, 1);
  ASSERT_EQ(app.Exec(), 0);
  const pid_t first = app.ProcessID();
  const std::int32_t again = app.Exec();
  app.Close();
  const bool gone = again != 0 || Gone(first);
  if (!gone) ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, WNOHANG);
  EXPECT_TRUE(gone);
}

// The program gets standard input, output and error only, not our other open files.
TEST(OutsideExternalApp, TheProgramGetsNoOtherDescriptors) {
  const int base = ::open("/dev/null", O_RDONLY);  // opened as fopen and ofstream open: no O_CLOEXEC
  ASSERT_GE(base, 0);
  const int fd = ::fcntl(base, F_DUPFD, 60);
  ::close(base);
  ASSERT_GE(fd, 60);
  TExternalApp0 app({"/bin/sh", "-c", "[ ! -e /proc/$$/fd/" + std::to_string(fd) + " ]"}, 1);
  ASSERT_EQ(app.Exec(), 0);
  for (int i = 0; i < 300 && app.isAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::close(fd);
  EXPECT_EQ(app.ExitCode(), 0);
}

}  // namespace
}  // namespace gw
