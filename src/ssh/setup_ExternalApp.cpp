#include "setup_ExternalApp.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace gw {

TExternalApp0::TExternalApp0(std::vector<std::string> argv, std::int32_t visible)
    : FfileName(std::move(argv)), Fvisible(visible) {}

std::int32_t TExternalApp0::Exec(const std::vector<std::string>& argv, std::int32_t /*visibility*/) {
  // One program at a time: a second one would leave the first unwatched and unreaped.
  if (isAlive()) {
    FStartError = "the program started before still runs (process " + std::to_string(Fpid) + ")";
    return -1;
  }
  FWatching = true;
  FRunning = false;
  FExitCode = -1;
  FStartError.clear();
  Fpid = 0;
  if (argv.empty() || argv[0].empty()) {
    FStartError = "no program to start";
    return -1;
  }
  std::size_t length = 0;
  for (const auto& a : argv) length += a.size() + (length ? 1 : 0);
  if (length > MaxCommandLine) {
    FStartError = "the command line of " + argv[0] + " is longer than " + std::to_string(MaxCommandLine) +
                  " characters";
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // Our other open files (without close-on-exec) are none of its business.
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session: signals of our terminal do not reach it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const bool isPath = argv[0].find('/') != std::string::npos;
  const int rc = isPath ? posix_spawn(&pid, args[0], &fa, &attr, args.data(), environ)
                        : posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    FStartError = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  Fpid = pid;
  FRunning = true;
  return 0;
}

void TExternalApp0::Reaped(int status) {
  FRunning = false;
  if (WIFEXITED(status))
    FExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    FExitCode = 128 + WTERMSIG(status);
}

bool TExternalApp0::isAlive() {
  if (!FRunning) return false;
  int status = 0;
  const pid_t r = ::waitpid(Fpid, &status, WNOHANG);
  if (r == 0) return true;
  if (r == Fpid)
    Reaped(status);
  else
    FRunning = false;  // not our child any more (reaped elsewhere)
  return false;
}

std::int32_t TExternalApp0::Close() {
  if (!isAlive()) return 0;
  // The whole session: helpers the program started end with it. Its process group has
  // its id, since it leads a session of its own.
  ::kill(-Fpid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(CloseGraceMs);
  while (isAlive()) {
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(-Fpid, SIGKILL);
      int status = 0;
      while (::waitpid(Fpid, &status, 0) < 0 && errno == EINTR) {
      }
      Reaped(status);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

void TExternalApp0::Poll() {
  if (!FWatching || isAlive()) return;
  FWatching = false;
  DoAppClosed();
  if (FonAppClose) FonAppClose(this);
}

}  // namespace gw
