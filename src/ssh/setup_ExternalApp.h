#pragma once
// One outside program (an editor the user works in) started as a child process and
// watched until it ends. No window code here: the owner calls Poll from its own timer
// (PollIntervalMs) while Watching is true; Poll raises onAppClose once when the
// program has gone. The program gets an argument vector, never a shell string.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gw {

class TExternalApp0;
using TAppNotifyEvent = std::function<void(TExternalApp0*)>;

class TExternalApp0 {
 public:
  static constexpr std::int32_t PollIntervalMs = 1000;
  // How long Close waits for the program after SIGTERM before it sends SIGKILL.
  static constexpr std::int32_t CloseGraceMs = 1000;
  // The longest command line (arguments joined by one blank) the runner starts; a longer
  // one is refused whole rather than cut.
  static constexpr std::size_t MaxCommandLine = 512;

  TExternalApp0() = default;
  // argv[0] is the program: a path, or a name looked up on PATH.
  TExternalApp0(std::vector<std::string> argv, std::int32_t visible);
  // A program still running is left running.
  virtual ~TExternalApp0() = default;
  TExternalApp0(const TExternalApp0&) = delete;
  TExternalApp0& operator=(const TExternalApp0&) = delete;

  const std::vector<std::string>& fileName() const { return FfileName; }
  void SetfileName(std::vector<std::string> v) { FfileName = std::move(v); }
  std::int32_t visible() const { return Fvisible; }
  void Setvisible(std::int32_t v) { Fvisible = v; }
  const TAppNotifyEvent& onAppClose() const { return FonAppClose; }
  void SetonAppClose(TAppNotifyEvent e) { FonAppClose = std::move(e); }

  // Starts the program in a session of its own, standard input /dev/null and no other
  // descriptor but output and error; 0 when it started, -1 when not (StartError says
  // why). Watching starts either way, so that the next Poll reports the end of a program
  // that never ran. Refused (-1, the former program still watched) while the program
  // started before still runs.
  std::int32_t Exec(const std::vector<std::string>& argv, std::int32_t visibility);
  std::int32_t Exec() { return Exec(FfileName, Fvisible); }
  // The program started last still runs.
  bool isAlive();
  // Ends the program and the rest of its session (SIGTERM, then SIGKILL after
  // CloseGraceMs) and reaps it; always 0.
  // Harmless when nothing runs.
  std::int32_t Close();
  // One timer tick: when the program has ended, watching stops, DoAppClosed runs and
  // onAppClose is raised.
  void Poll();
  bool Watching() const { return FWatching; }

  pid_t ProcessID() const { return Fpid; }
  // The exit code of the program that ended, 128 + signal when a signal ended it; -1 else.
  std::int32_t ExitCode() const { return FExitCode; }
  const std::string& StartError() const { return FStartError; }

 protected:
  // Runs in Poll when the program has ended, before onAppClose.
  virtual void DoAppClosed() {}

 private:
  void Reaped(int status);

  std::vector<std::string> FfileName;
  std::int32_t Fvisible = 0;
  TAppNotifyEvent FonAppClose;
  pid_t Fpid = 0;
  bool FRunning = false;
  bool FWatching = false;
  std::int32_t FExitCode = -1;
  std::string FStartError;
};

}  // namespace gw
