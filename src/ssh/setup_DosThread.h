#pragma once
// Console programs run as child processes, each in a worker thread of its own: the
// program gets an argument vector (no shell ever parses it), its standard input is
// /dev/null and its standard output and error come back line by line through the
// runner's log event, its end through the finish event. A GUI hands the runner a queue
// so that the events run later in its own thread instead of in the worker.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "setup_taskEvents.h"

namespace gw {

// Where worker threads send their events. Queue never waits for the consumer.
class TEventQueue {
 public:
  virtual ~TEventQueue() = default;
  // Runs call later in the consumer's thread; owner identifies who posted it.
  virtual void Queue(const void* owner, std::function<void()> call) = 0;
  // Drops what owner posted and has not run yet (the owner is going away).
  virtual void RemoveQueued(const void* owner) = 0;
};

// A queue that the consumer drains by calling Process, in the order of posting.
class TQueuedCalls : public TEventQueue {
 public:
  void Queue(const void* owner, std::function<void()> call) override;
  void RemoveQueued(const void* owner) override;
  // Runs every call posted before it started; answers how many ran.
  int Process();
  int Pending() const;
  // Called in the posting thread after each post, e.g. to wake an event loop.
  std::function<void()> OnPosted;

 private:
  mutable std::mutex Flock;
  std::deque<std::pair<const void*, std::function<void()>>> Fcalls;
};

class TGWThread;

// Every thread of the program's own thread class, while it runs; lock Flock to read.
struct TThreadRegistry {
  std::mutex Flock;
  std::vector<TGWThread*> Fthreads;
};
TThreadRegistry& ThreadRegistry();

// Base of the program's worker threads. Created without running; Start runs Execute in a
// new thread. A derived class calls StopAndJoin in its own destructor, before its fields go.
class TGWThread {
 public:
  TGWThread();
  virtual ~TGWThread();
  TGWThread(const TGWThread&) = delete;
  TGWThread& operator=(const TGWThread&) = delete;

  void Start();
  // Asks Execute to end; it decides how.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Started() const { return FStarted; }
  bool Finished() const { return FFinished; }
  // Waits until Execute has returned; at once when the thread never started.
  void WaitFor();
  // The same with a limit; true when the thread has ended.
  bool WaitFor(std::chrono::milliseconds timeout);
  // The kernel's id of the thread, 0 before it runs.
  std::int64_t ThreadID() const { return FThreadID; }
  // Whether the caller runs in this thread (in one of its events, say).
  bool InOwnThread() const;

  virtual const char* ClassName() const { return "TGWThread"; }
  virtual std::size_t InstanceSize() const { return sizeof(TGWThread); }

 protected:
  virtual void Execute() = 0;
  void StopAndJoin();

 private:
  void Run();
  void Unregister();

  std::thread Fthread;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::atomic<std::int64_t> FThreadID{0};
  std::mutex FdoneLock;
  std::condition_variable FdoneSignal;
};

// Log kinds of TDosThread's onLog (its typ argument).
constexpr std::int32_t dtl_Output = 0;  // a line the program printed
constexpr std::int32_t dtl_Error = 1;   // the runner's own message: the program could not run

// The command as one line for logs and the thread list: arguments joined with blanks,
// an empty one or one with blanks, quotes or backslashes in double quotes.
std::string CommandLineText(const std::vector<std::string>& argv);

// One console program in a worker thread. Events are called in the worker, or go through
// the queue when one is given, posted under the owner key (the holder that outlives the
// thread; the thread itself when none is given). Sender is the thread: an identity only,
// since a queued event may run after a later run has replaced it.
class TDosThread final : public TGWThread {
 public:
  // The longest output line passed on whole; a longer one arrives in pieces of this size.
  static constexpr std::size_t MaxLineLength = 65536;
  // How long a program may take to end after SIGTERM before it gets SIGKILL.
  static constexpr std::chrono::milliseconds KillGrace{1000};

  // argv[0] is the program: a path, or a name looked up on PATH.
  TDosThread(std::vector<std::string> argv, std::int32_t tag, std::int32_t visible, TTaskOnLog2 onLog,
             TTaskOnFinish onFinish, TEventQueue* queue = nullptr, const void* queueOwner = nullptr);
  // Stops the program when it still runs and waits for the thread; without an owner key
  // of its own, its events not yet run are dropped.
  ~TDosThread() override;

  // The child's exit code: -1 until it has ended, and when it could not be started;
  // 128 + the signal number when a signal ended it.
  std::int32_t exitCode() const { return FexitCode; }
  // Why the program could not be started; empty when it was.
  std::string startError() const;
  const std::vector<std::string>& argv() const { return Fargv; }
  // The command line, as CommandLineText gives it (passwords included).
  const std::string& command() const { return Fcommand; }
  std::int32_t tag() const { return Ftag; }
  std::int32_t visible() const { return Fvisible; }
  // The child's process id, 0 before it runs.
  pid_t GetprocThID() const { return FprocID; }
  // The program has ended (or could not start) and every event has been sent.
  bool done() const { return Fdone; }

  const char* ClassName() const override { return "TDosThread"; }
  std::size_t InstanceSize() const override { return sizeof(TDosThread); }

 protected:
  void Execute() override;

 private:
  void Log(const std::string& line, std::int32_t typ);
  void Finish(const std::string& text, std::int32_t ret);
  void Emit(std::function<void()> call);
  void TakeOutput(const char* data, std::size_t n, std::string& pending, bool& lastWasCR);

  std::vector<std::string> Fargv;
  std::string Fcommand;
  std::int32_t Ftag;
  std::int32_t Fvisible;
  TTaskOnLog2 FonLog;
  TTaskOnFinish FonFinish;
  TEventQueue* Fqueue;
  const void* FqueueOwner;
  std::atomic<std::int32_t> FexitCode{-1};
  std::atomic<pid_t> FprocID{0};
  std::atomic<bool> Fdone{false};
  mutable std::mutex FerrLock;
  std::string FstartError;
};

// Holder of one console program at a time. Its log target's events go to every program
// it runs; the target is its own until Setlogt gives another.
class TDosThreadCont : public TTaskEventsI {
 public:
  // Starts no thread.
  TDosThreadCont() = default;
  // Stops a program still running; events of its runs not yet run from the queue are dropped.
  ~TDosThreadCont() override;

  // Stops and waits for a program still running, then starts argv in a new thread with
  // the log target's current events; answers the command line (passwords included).
  // From a run's own event the next run starts while that one returns.
  std::string execThread(const std::vector<std::string>& argv, std::int32_t tag = 0, std::int32_t visible = 0);
  // The current thread, or none before the first run.
  TDosThread* Fth() const { return FthOwned.get(); }
  // Stops a program still running and waits for its thread. Called from the run's own
  // event (no queue), it only asks: the run ends once the event has returned.
  void Stop();
  // Events of later runs go through the queue (not owned); none: called in the worker.
  void SetQueue(TEventQueue* queue) { Fqueue = queue; }
  TEventQueue* Queue() const { return Fqueue; }

 private:
  std::unique_ptr<TDosThread> FthOwned;
  // Runs replaced from their own events, kept until their threads have returned.
  std::vector<std::unique_ptr<TDosThread>> Fretired;
  TEventQueue* Fqueue = nullptr;
};

}  // namespace gw
