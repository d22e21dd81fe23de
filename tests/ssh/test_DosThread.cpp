#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "setup_DosThread.h"

namespace gw {
namespace {

using namespace std::chrono_literals;

// What a run reported, in the order the events came.
struct Recorder {
  std::mutex lock;
  std::vector<std::string> lines;
  std::vector<std::int32_t> kinds;
  std::vector<std::int32_t> tags;
  std::vector<std::thread::id> threads;
  int finishes = 0;
  std::int32_t ret = -99;
  std::string finishText;

  void Attach(TDosThreadCont& c) {
    c.logt()->SetonLog([this](void*, const std::string& text, std::int32_t typ, std::int32_t process) {
      std::lock_guard<std::mutex> g(lock);
      lines.push_back(text);
      kinds.push_back(typ);
      tags.push_back(process);
      threads.push_back(std::this_thread::get_id());
    });
    c.logt()->SetonFinish([this](void*, const std::string& text, std::int32_t r) {
      std::lock_guard<std::mutex> g(lock);
      ++finishes;
      ret = r;
      finishText = text;
    });
  }
};

// Runs argv to its end (at most 20 s) and answers the thread's exit code.
std::int32_t RunToEnd(TDosThreadCont& c, const std::vector<std::string>& argv, std::int32_t tag = 0) {
  c.execThread(argv, tag);
  EXPECT_TRUE(c.Fth()->WaitFor(20s)) << CommandLineText(argv);
  return c.Fth()->exitCode();
}

TEST(DosThread, ReportsTheExitCodeOfTheProgram) {
  struct Case {
    std::vector<std::string> argv;
    std::int32_t code;
  };
  const Case cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"sh", "-c", "exit 7"}, 7},
      {{"sh", "-c", "exit 255"}, 255},
      {{"sh", "-c", "kill -TERM $$"}, 128 + SIGTERM},
  };
  for (const Case& k : cases) {
    TDosThreadCont c;
    Recorder r;
    r.Attach(c);
    EXPECT_EQ(RunToEnd(c, k.argv), k.code) << CommandLineText(k.argv);
    EXPECT_EQ(r.finishes, 1);
    EXPECT_EQ(r.ret, k.code);
    EXPECT_TRUE(c.Fth()->done());
    EXPECT_EQ(c.Fth()->startError(), "");
  }
}

TEST(DosThread, OutputLinesArriveWholeAndInOrder) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // LF, CR LF and a lone CR end a line; a last line without a break still arrives.
      {{"printf", "one\ntwo\r\nthree\rfour"}, {"one", "two", "three", "four"}},
      {{"printf", "a\n\nb\n"}, {"a", "", "b"}},
      // Standard error comes through the same pipe, in the order written.
      {{"sh", "-c", "echo out1; echo err >&2; echo out2"}, {"out1", "err", "out2"}},
      // Each argument reaches the program as it is: no shell splits or expands it.
      {{"printf", "%s\n", "a b", "\"q\"", "$HOME", ";ls", "*"}, {"a b", "\"q\"", "$HOME", ";ls", "*"}},
  };
  for (const Case& k : cases) {
    TDosThreadCont c;
    Recorder r;
    r.Attach(c);
    EXPECT_EQ(RunToEnd(c, k.argv, 5), 0);
    EXPECT_EQ(r.lines, k.lines) << CommandLineText(k.argv);
    for (std::int32_t kind : r.kinds) EXPECT_EQ(kind, dtl_Output);
    for (std::int32_t tag : r.tags) EXPECT_EQ(tag, 5);
  }
}

TEST(DosThread, ManyLinesKeepTheirOrderAndLongLinesComeInPieces) {
  TDosThreadCont c;
  Recorder r;
  r.Attach(c);
  ASSERT_EQ(RunToEnd(c, {"seq", "1", "50000"}), 0);
  ASSERT_EQ(r.lines.size(), 50000u);
  for (std::size_t i = 0; i < r.lines.size(); ++i) ASSERT_EQ(r.lines[i], std::to_string(i + 1));

  Recorder r2;
  r2.Attach(c);
  const std::size_t n = TDosThread::MaxLineLength * 2 + 10;
  ASSERT_EQ(RunToEnd(c, {"head", "-c", std::to_string(n), "/dev/zero"}), 0);
  ASSERT_EQ(r2.lines.size(), 3u);
  EXPECT_EQ(r2.lines[0].size(), TDosThread::MaxLineLength);
  EXPECT_EQ(r2.lines[2].size(), 10u);
}

TEST(DosThread, AMissingProgramIsReportedAndNothingRuns) {
  for (const char* prog : {"/nonexistent/gw-no-such-program", "gw-no-such-program-on-path", ""}) {
    TDosThreadCont c;
    Recorder r;
    r.Attach(c);
    EXPECT_EQ(RunToEnd(c, {prog}), -1) << prog;
    const std::string err = c.Fth()->startError();
    EXPECT_NE(err, "") << prog;
    if (*prog) {
      EXPECT_NE(err.find(prog), std::string::npos) << err;
      EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
    }
    EXPECT_EQ(c.Fth()->GetprocThID(), 0);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0], err);
    EXPECT_EQ(r.kinds[0], dtl_Error);
    EXPECT_EQ(r.finishes, 1);
    EXPECT_EQ(r.ret, -1);
    EXPECT_EQ(r.finishText, err);
  }
}

TEST(DosThread, AProgramThatReadsStandardInputGetsItsEndAtOnce) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"cat"}, {}},
      {{"sh", "-c", "read x; echo \"got:$x:$?\""}, {"got::1"}},
      {{"head", "-n", "1"}, {}},
  };
  for (const Case& k : cases) {
    TDosThreadCont c;
    Recorder r;
    r.Attach(c);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RunToEnd(c, k.argv), 0) << CommandLineText(k.argv);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
    EXPECT_EQ(r.lines, k.lines);
  }
}

TEST(DosThread, AProgramGetsNoOtherFileOfThisOne) {
  // Opened without close-on-exec, as streams and most libraries open their files.
  const int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 3);
  TDosThreadCont c;
  Recorder r;
  r.Attach(c);
  const std::string probe = "test -e /proc/self/fd/" + std::to_string(fd) + " && echo open || echo closed";
  EXPECT_EQ(RunToEnd(c, {"sh", "-c", probe}), 0);
  EXPECT_EQ(r.lines, std::vector<std::string>{"closed"});
  close(fd);
}

TEST(DosThread, AProcessLeftBehindDoesNotHoldTheRunOpen) {
  TDosThreadCont c;
  Recorder r;
  r.Attach(c);
  // The background sleep keeps the output pipe open long after the program has ended.
  EXPECT_EQ(RunToEnd(c, {"sh", "-c", "sleep 60 & echo started"}), 0);
  EXPECT_EQ(r.lines, std::vector<std::string>{"started"});
  EXPECT_EQ(r.finishes, 1);
  kill(-c.Fth()->GetprocThID(), SIGKILL);
}

TEST(DosThread, StoppingEndsTheProgramAndWhatItStarted) {
  struct Case {
    std::vector<std::string> argv;
    std::int32_t code;
  };
  const Case cases[] = {
      {{"sleep", "60"}, 128 + SIGTERM},
      // One that ignores SIGTERM gets SIGKILL after the grace time.
      {{"sh", "-c", "trap '' TERM; while :; do sleep 0.05; done"}, 128 + SIGKILL},
  };
  for (const Case& k : cases) {
    TDosThreadCont c;
    Recorder r;
    r.Attach(c);
    c.execThread(k.argv);
    while (c.Fth()->GetprocThID() == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    const auto t0 = std::chrono::steady_clock::now();
    c.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, TDosThread::KillGrace + 5s);
    EXPECT_TRUE(c.Fth()->Finished());
    EXPECT_EQ(c.Fth()->exitCode(), k.code) << CommandLineText(k.argv);
    EXPECT_EQ(r.finishes, 1);
    // The whole process group is gone (what the program started is reaped by others).
    const auto t1 = std::chrono::steady_clock::now();
    while (kill(-c.Fth()->GetprocThID(), 0) == 0 && std::chrono::steady_clock::now() - t1 < 5s)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(kill(-c.Fth()->GetprocThID(), 0), -1) << CommandLineText(k.argv);
  }
}

// Lines handled more slowly than the program writes them: the pipe never runs dry.
void SlowLines(TDosThreadCont& c) {
  c.logt()->SetonLog([](void*, const std::string&, std::int32_t, std::int32_t) {
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < 20us) {
    }
  });
}

TEST(DosThread, OutputFasterThanItsHandlingNeitherHoldsTheRunNorItsStop) {
  struct Case {
    std::vector<std::string> argv;
    bool stop;
  };
  const Case cases[] = {
      {{"yes"}, true},
      {{"sh", "-c", "trap '' TERM; yes"}, true},
      // The program ends at once; what it left behind keeps writing.
      {{"sh", "-c", "yes & sleep 0.5"}, false},
  };
  for (const Case& k : cases) {
    TDosThreadCont c;
    SlowLines(c);
    c.execThread(k.argv);
    while (c.Fth()->GetprocThID() == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(200ms);
    const pid_t group = c.Fth()->GetprocThID();
    std::thread stopper;
    if (k.stop) stopper = std::thread([&c] { c.Stop(); });
    const bool ended = c.Fth()->WaitFor(TDosThread::KillGrace + 10s);
    EXPECT_TRUE(ended) << CommandLineText(k.argv);
    kill(-group, SIGKILL);
    if (!ended) c.Fth()->WaitFor(10s);
    if (stopper.joinable()) stopper.join();
  }
}

// Without a queue the events run in the worker; they may still stop the run or start the next.
TEST(DosThread, EventsMayStopTheRunOrStartTheNext) {
  // Left undeleted when its events hang: a hung worker cannot be joined.
  auto* held = new TDosThreadCont;
  TDosThreadCont& c = *held;
  std::mutex lock;
  std::vector<std::string> lines;
  int finishes = 0;
  c.logt()->SetonLog([&](void*, const std::string& text, std::int32_t, std::int32_t) {
    std::lock_guard<std::mutex> g(lock);
    lines.push_back(text);
    if (text == "stop here") c.Stop();
  });
  c.logt()->SetonFinish([&](void*, const std::string&, std::int32_t) {
    std::lock_guard<std::mutex> g(lock);
    if (++finishes < 3) c.execThread({"echo", "run " + std::to_string(finishes + 1)});
  });
  c.execThread({"sh", "-c", "echo 'stop here'; sleep 60"});
  const auto t0 = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::lock_guard<std::mutex> g(lock);
      if (finishes == 3) break;
    }
    if (std::chrono::steady_clock::now() - t0 > 20s) {
      kill(-c.Fth()->GetprocThID(), SIGKILL);
      FAIL() << "the events' own calls hang";
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(c.Fth()->WaitFor(20s));
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(lines, (std::vector<std::string>{"stop here", "run 2", "run 3"}));
  EXPECT_EQ(c.Fth()->command(), "echo \"run 3\"");
  delete held;
}

TEST(DosThread, ANewRunStopsTheOneStillRunning) {
  TDosThreadCont c;
  Recorder r;
  r.Attach(c);
  c.execThread({"sleep", "60"});
  const TDosThread* first = c.Fth();
  while (first->GetprocThID() == 0) std::this_thread::sleep_for(1ms);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(c.execThread({"echo", "second run"}), "echo \"second run\"");
  ASSERT_TRUE(c.Fth()->WaitFor(20s));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 10s);
  EXPECT_EQ(c.Fth()->exitCode(), 0);
  EXPECT_EQ(r.finishes, 2);
  EXPECT_EQ(r.lines, std::vector<std::string>{"second run"});
}

TEST(DosThread, QueuedEventsRunLaterInTheConsumersThreadInOrder) {
  TQueuedCalls queue;
  int posted = 0;
  queue.OnPosted = [&posted] { ++posted; };
  TDosThreadCont c;
  c.SetQueue(&queue);
  Recorder r;
  r.Attach(c);
  EXPECT_EQ(RunToEnd(c, {"seq", "1", "3"}), 0);
  // Nothing ran in the worker: the lines and the end wait in the queue.
  EXPECT_TRUE(r.lines.empty());
  EXPECT_EQ(r.finishes, 0);
  EXPECT_EQ(queue.Pending(), 4);
  EXPECT_EQ(posted, 4);
  EXPECT_EQ(queue.Process(), 4);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(r.finishes, 1);
  EXPECT_EQ(r.ret, 0);
  for (const std::thread::id& id : r.threads) EXPECT_EQ(id, std::this_thread::get_id());

  // A holder that goes away takes its events not yet run with it.
  {
    TDosThreadCont gone;
    gone.SetQueue(&queue);
    Recorder lost;
    lost.Attach(gone);
    RunToEnd(gone, {"echo", "x"});
    EXPECT_EQ(queue.Pending(), 2);
  }
  EXPECT_EQ(queue.Pending(), 0);
  EXPECT_EQ(queue.Process(), 0);
}

TEST(DosThread, ARunningThreadIsListedWithItsProgram) {
  TDosThreadCont c;
  c.execThread({"sleep", "60"});
  TDosThread* t = c.Fth();
  while (t->GetprocThID() == 0 || t->ThreadID() == 0) std::this_thread::sleep_for(1ms);
  auto listed = [t] {
    TThreadRegistry& reg = ThreadRegistry();
    std::lock_guard<std::mutex> g(reg.Flock);
    return std::find(reg.Fthreads.begin(), reg.Fthreads.end(), t) != reg.Fthreads.end();
  };
  EXPECT_TRUE(listed());
  EXPECT_STREQ(t->ClassName(), "TDosThread");
  EXPECT_EQ(t->InstanceSize(), sizeof(TDosThread));
  EXPECT_EQ(t->command(), "sleep 60");
  EXPECT_FALSE(t->done());
  EXPECT_NE(t->ThreadID(), 0);
  c.Stop();
  EXPECT_TRUE(t->done());
  EXPECT_FALSE(listed());
}

TEST(DosThread, CommandLineTextQuotesWhatWouldNotReadBack) {
  struct Case {
    std::vector<std::string> argv;
    const char* text;
  };
  const Case cases[] = {
      {{"/usr/bin/7zz", "x", "/tmp/a.7z", "-aoa"}, "/usr/bin/7zz x /tmp/a.7z -aoa"},
      {{"plink", "-pw", "se cret"}, "plink -pw \"se cret\""},
      {{"a", ""}, "a \"\""},
      {{"say", "\"hi\"", "c:\\x"}, "say \"\\\"hi\\\"\" \"c:\\\\x\""},
      {{}, ""},
  };
  for (const Case& k : cases) EXPECT_EQ(CommandLineText(k.argv), k.text);
}

}  // namespace
}  // namespace gw
