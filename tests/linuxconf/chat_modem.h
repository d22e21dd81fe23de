#pragma once
// Runs chat on a script with a pseudo-terminal as its modem line; the modem answers every
// command with OK and the dial command with CONNECT.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "gw_text.h"
#include "setup_LinuxConf_Strings.h"

namespace gw::test {

struct ChatRun {
  int exitCode = -1;  // -1 when chat did not end by itself
  TStrings commands;  // what the modem received, in order
};

// chatTimeout is chat's own -t; the whole run is cut after deadlineSeconds.
inline ChatRun RunChatAgainstModem(const std::string& chat, const std::string& script, int chatTimeout,
                                   int deadlineSeconds) {
  ChatRun run;
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  const std::string slave = ::ptsname(master);
  const std::string timeout = std::to_string(chatTimeout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int s = ::open(slave.c_str(), O_RDWR);
    termios t{};
    ::tcgetattr(s, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(s, TCSANOW, &t);
    ::dup2(s, 0);
    ::dup2(s, 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execlp(chat.c_str(), "chat", "-t", timeout.c_str(), "-f", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string pending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      char buf[512];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) pending.append(buf, static_cast<std::size_t>(n));
      std::size_t cr;
      while ((cr = pending.find('\r')) != std::string::npos) {
        const std::string cmd = pending.substr(0, cr);
        pending.erase(0, cr + 1);
        if (!cmd.empty()) run.commands.push_back(cmd);
        const std::string answer = LowerCase(cmd).starts_with("atd") ? "\r\nCONNECT\r\n" : "\r\nOK\r\n";
        if (::write(master, answer.data(), answer.size()) < 0) break;
      }
    }
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ::close(master);
  if (ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace gw::test
