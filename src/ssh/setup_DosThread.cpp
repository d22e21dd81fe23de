#include "setup_DosThread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

extern char** environ;

namespace gw {

// ---- queue ----

void TQueuedCalls::Queue(const void* owner, std::function<void()> call) {
  {
    std::lock_guard<std::mutex> g(Flock);
    Fcalls.emplace_back(owner, std::move(call));
  }
  if (OnPosted) OnPosted();
}

void TQueuedCalls::RemoveQueued(const void* owner) {
  std::lock_guard<std::mutex> g(Flock);
  Fcalls.erase(std::remove_if(Fcalls.begin(), Fcalls.end(), [owner](const auto& c) { return c.first == owner; }),
               Fcalls.end());
}

int TQueuedCalls::Process() {
  // One call at a time, so that a call which frees an owner also drops that owner's
  // later calls; calls posted meanwhile wait for the next Process.
  std::size_t budget;
  {
    std::lock_guard<std::mutex> g(Flock);
    budget = Fcalls.size();
  }
  int ran = 0;
  while (budget-- > 0) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> g(Flock);
      if (Fcalls.empty()) break;
      call = std::move(Fcalls.front().second);
      Fcalls.pop_front();
    }
    if (call) call();
    ++ran;
  }
  return ran;
}

int TQueuedCalls::Pending() const {
  std::lock_guard<std::mutex> g(Flock);
  return static_cast<int>(Fcalls.size());
}

// ---- threads ----

TThreadRegistry& ThreadRegistry() {
  static TThreadRegistry registry;
  return registry;
}

TGWThread::TGWThread() {
  TThreadRegistry& r = ThreadRegistry();
  std::lock_guard<std::mutex> g(r.Flock);
  r.Fthreads.push_back(this);
}

TGWThread::~TGWThread() {
  StopAndJoin();
  Unregister();
}

void TGWThread::Unregister() {
  TThreadRegistry& r = ThreadRegistry();
  std::lock_guard<std::mutex> g(r.Flock);
  r.Fthreads.erase(std::remove(r.Fthreads.begin(), r.Fthreads.end(), this), r.Fthreads.end());
}

void TGWThread::Start() {
  if (FStarted.exchange(true)) return;
  Fthread = std::thread(&TGWThread::Run, this);
}

void TGWThread::Run() {
  FThreadID = static_cast<std::int64_t>(gettid());
  try {
    Execute();
  } catch (...) {
    // A worker has nobody to report to; its events have said what they could.
  }
  Unregister();
  {
    std::lock_guard<std::mutex> g(FdoneLock);
    FFinished = true;
  }
  FdoneSignal.notify_all();
}

bool TGWThread::InOwnThread() const { return FThreadID == static_cast<std::int64_t>(gettid()); }

void TGWThread::WaitFor() {
  if (!FStarted) return;
  std::unique_lock<std::mutex> lk(FdoneLock);
  FdoneSignal.wait(lk, [this] { return FFinished.load(); });
}

bool TGWThread::WaitFor(std::chrono::milliseconds timeout) {
  if (!FStarted) return true;
  std::unique_lock<std::mutex> lk(FdoneLock);
  return FdoneSignal.wait_for(lk, timeout, [this] { return FFinished.load(); });
}

void TGWThread::StopAndJoin() {
  Terminate();
  if (!Fthread.joinable()) return;
  if (Fthread.get_id() == std::this_thread::get_id())
    Fthread.detach();  // freed from its own events: the thread ends on its own
  else
    Fthread.join();
}

// ---- command line text ----

std::string CommandLineText(const std::vector<std::string>& argv) {
  std::string r;
  for (const std::string& a : argv) {
    if (!r.empty()) r += ' ';
    const bool quote = a.empty() || a.find_first_of(" \t\"'\\") != std::string::npos;
    if (!quote) {
      r += a;
      continue;
    }
    r += '"';
    for (char c : a) {
      if (c == '"' || c == '\\') r += '\\';
      r += c;
    }
    r += '"';
  }
  return r;
}

// ---- the console program ----

namespace {

// The signals a child gets back at their default action, whatever this program does with them.
void DefaultSignals(sigset_t& set) {
  sigemptyset(&set);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM, SIGXFSZ, SIGTSTP,
                SIGTTIN, SIGTTOU})
    sigaddset(&set, s);
}

struct TSpawnSetup {
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t at;
  TSpawnSetup() {
    posix_spawn_file_actions_init(&fa);
    posix_spawnattr_init(&at);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
};

}  // namespace

TDosThread::TDosThread(std::vector<std::string> argv, std::int32_t tag, std::int32_t visible, TTaskOnLog2 onLog,
                       TTaskOnFinish onFinish, TEventQueue* queue, const void* queueOwner)
    : Fargv(std::move(argv)),
      Fcommand(CommandLineText(Fargv)),
      Ftag(tag),
      Fvisible(visible),
      FonLog(std::move(onLog)),
      FonFinish(std::move(onFinish)),
      Fqueue(queue),
      FqueueOwner(queueOwner ? queueOwner : this) {}

TDosThread::~TDosThread() {
  StopAndJoin();
  if (Fqueue && FqueueOwner == this) Fqueue->RemoveQueued(this);
}

std::string TDosThread::startError() const {
  std::lock_guard<std::mutex> g(FerrLock);
  return FstartError;
}

void TDosThread::Emit(std::function<void()> call) {
  if (Fqueue)
    Fqueue->Queue(FqueueOwner, std::move(call));
  else
    call();
}

void TDosThread::Log(const std::string& line, std::int32_t typ) {
  if (!FonLog) return;
  Emit([f = FonLog, self = this, line, typ, tag = Ftag] { f(self, line, typ, tag); });
}

void TDosThread::Finish(const std::string& text, std::int32_t ret) {
  if (!FonFinish) return;
  Emit([f = FonFinish, self = this, text, ret] { f(self, text, ret); });
}

void TDosThread::TakeOutput(const char* data, std::size_t n, std::string& pending, bool& lastWasCR) {
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (lastWasCR && c == '\n') {
      lastWasCR = false;
      continue;
    }
    lastWasCR = false;
    if (c == '\n' || c == '\r') {
      Log(pending, dtl_Output);
      pending.clear();
      lastWasCR = c == '\r';
      continue;
    }
    pending += c;
    if (pending.size() >= MaxLineLength) {
      Log(pending, dtl_Output);
      pending.clear();
    }
  }
}

void TDosThread::Execute() {
  auto fail = [this](const std::string& why) {
    {
      std::lock_guard<std::mutex> g(FerrLock);
      FstartError = why;
    }
    Log(why, dtl_Error);
    Finish(why, -1);
    Fdone = true;
  };
  if (Fargv.empty() || Fargv[0].empty()) {
    fail("Cannot start a program without a name");
    return;
  }
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    fail("Cannot start \"" + Fargv[0] + "\": " + std::strerror(errno));
    return;
  }
  pid_t pid = 0;
  int rc;
  {
    TSpawnSetup s;
    posix_spawn_file_actions_addopen(&s.fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&s.fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&s.fa, out[1], 2);
    // Nothing else of this program's: a file or pipe end held open by a child outlives
    // the one who opened it, and a reader waiting for a pipe's end would wait for the child.
    posix_spawn_file_actions_addclosefrom_np(&s.fa, 3);
    // Its own process group, so that stopping it reaches what it started as well.
    sigset_t none, defaults;
    sigemptyset(&none);
    DefaultSignals(defaults);
    posix_spawnattr_setpgroup(&s.at, 0);
    posix_spawnattr_setsigmask(&s.at, &none);
    posix_spawnattr_setsigdefault(&s.at, &defaults);
    posix_spawnattr_setflags(&s.at, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    args.reserve(Fargv.size() + 1);
    for (std::string& a : Fargv) args.push_back(a.data());
    args.push_back(nullptr);
    rc = posix_spawnp(&pid, args[0], &s.fa, &s.at, args.data(), environ);
  }
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    fail("Cannot start \"" + Fargv[0] + "\": " + std::strerror(rc));
    return;
  }
  FprocID = pid;
  fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);

  std::string pending;
  bool lastWasCR = false;
  char buf[8192];
  bool eof = false, reaped = false, termSent = false, killSent = false;
  int status = 0;
  auto termAt = std::chrono::steady_clock::now();
  // Reads what waits in the pipe, but no more than the byte budget and for no longer
  // than a moment: a program may write faster than its lines are handled, and the loop
  // must still see it end or pass on a stop.
  auto drain = [&](std::size_t budget) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    std::size_t got = 0;
    while (got < budget) {
      const ssize_t k = read(out[0], buf, std::min(sizeof buf, budget - got));
      if (k > 0) {
        TakeOutput(buf, static_cast<std::size_t>(k), pending, lastWasCR);
        got += static_cast<std::size_t>(k);
        if (std::chrono::steady_clock::now() >= until) break;
        continue;
      }
      if (k == 0) eof = true;
      if (k < 0 && errno == EINTR) continue;
      break;
    }
    return got;
  };
  // All a program that has ended can have left in the pipe.
  const int pipeSize = fcntl(out[0], F_GETPIPE_SZ);
  const std::size_t leftAtEnd = pipeSize > 0 ? static_cast<std::size_t>(pipeSize) : std::size_t{1} << 20;
  for (;;) {
    pollfd p{eof ? -1 : out[0], POLLIN, 0};
    // After the end of its output the program is about to end: look again soon.
    const int r = poll(&p, 1, eof ? 10 : 100);
    if (r > 0) drain(SIZE_MAX);
    const pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid || (w < 0 && errno != EINTR)) {
      // ECHILD: someone else reaped it (SIGCHLD ignored); its exit code is lost.
      reaped = w == pid;
      // What it wrote before it ended, and no more: a process it left behind may keep
      // the pipe open and full.
      for (std::size_t left = leftAtEnd; !eof && left > 0;) {
        const std::size_t got = drain(left);
        if (got == 0) break;
        left -= got;
      }
      break;
    }
    if (Terminated()) {
      const auto now = std::chrono::steady_clock::now();
      if (!termSent) {
        kill(-pid, SIGTERM);
        termSent = true;
        termAt = now;
      } else if (!killSent && now - termAt >= KillGrace) {
        kill(-pid, SIGKILL);
        killSent = true;
      }
    }
  }
  close(out[0]);
  if (!pending.empty()) Log(pending, dtl_Output);
  if (reaped) {
    if (WIFEXITED(status))
      FexitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      FexitCode = 128 + WTERMSIG(status);
  }
  Finish("", FexitCode);
  Fdone = true;
}

// ---- holder ----

TDosThreadCont::~TDosThreadCont() {
  Stop();
  FthOwned.reset();
  Fretired.clear();
  if (Fqueue) Fqueue->RemoveQueued(this);
}

void TDosThreadCont::Stop() {
  if (!FthOwned) return;
  FthOwned->Terminate();
  // Waiting in its own thread would never end.
  if (FthOwned->InOwnThread()) return;
  FthOwned->WaitFor();
}

std::string TDosThreadCont::execThread(const std::vector<std::string>& argv, std::int32_t tag,
                                       std::int32_t visible) {
  Stop();
  if (FthOwned && FthOwned->InOwnThread()) Fretired.push_back(std::move(FthOwned));
  std::erase_if(Fretired, [](const std::unique_ptr<TDosThread>& t) { return t->Finished(); });
  FthOwned.reset();
  FthOwned = std::make_unique<TDosThread>(argv, tag, visible, logt()->onLog(), logt()->onFinish(), Fqueue, this);
  FthOwned->Start();
  return FthOwned->command();
}

}  // namespace gw
