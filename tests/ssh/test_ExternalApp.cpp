#include "setup_ExternalApp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace gw {
namespace {

namespace fs = std::filesystem;

// Polls as the owner's timer would, until the program's end has been reported.
int PollUntilClosed(TExternalApp0& app, int& events) {
  for (int i = 0; i < 500 && app.Watching(); ++i) {
    app.Poll();
    if (app.Watching()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return events;
}

TEST(ExternalApp, NewRunnerHasNoProgram) {
  TExternalApp0 app;
  EXPECT_FALSE(app.isAlive());
  EXPECT_FALSE(app.Watching());
  EXPECT_EQ(app.Close(), 0);
  EXPECT_EQ(app.Close(), 0);  // twice is harmless
}

TEST(ExternalApp, EndIsReportedOnceWithTheExitCode) {
  struct Case {
    std::vector<std::string> argv;
    std::int32_t started, exitCode;
  } cases[] = {
      {{"/bin/sh", "-c", "exit 3"}, 0, 3},
      {{"sh", "-c", "exit 0"}, 0, 0},  // looked up on PATH
      {{"/nonexistent/editor", "x"}, -1, -1},
      {{}, -1, -1},
      // "/bin/sh -c exit 0 #..." is 512 characters, then 513: the longer one is refused, not cut.
      {{"/bin/sh", "-c", "exit 0 #" + std::string(512 - 19, 'x')}, 0, 0},
      {{"/bin/sh", "-c", "exit 0 #" + std::string(513 - 19, 'x')}, -1, -1},
  };
  for (const auto& c : cases) {
    TExternalApp0 app(c.argv, 1);
    int events = 0;
    app.SetonAppClose([&](TExternalApp0* sender) {
      EXPECT_EQ(sender, &app);
      ++events;
    });
    EXPECT_EQ(app.Exec(), c.started) << (c.argv.empty() ? "" : c.argv[0]);
    EXPECT_EQ(c.started == 0, app.StartError().empty()) << app.StartError();
    EXPECT_TRUE(app.Watching());  // a start that failed is reported by the poll too
    EXPECT_EQ(PollUntilClosed(app, events), 1);
    EXPECT_FALSE(app.Watching());
    EXPECT_EQ(app.ExitCode(), c.exitCode);
    app.Poll();
    EXPECT_EQ(events, 1);
  }
}

TEST(ExternalApp, ArgumentsReachTheProgramAsGiven) {
  const fs::path out = fs::temp_directory_path() / ("gw_extapp_" + std::to_string(getpid()));
  const std::vector<std::string> args = {"a b", "'q'", "$(touch /tmp/x)", "; rm -rf x", "\"", ""};
  std::vector<std::string> argv = {"/bin/sh", "-c", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0\"",
                                   out.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  TExternalApp0 app(argv, 1);
  ASSERT_EQ(app.Exec(), 0);
  int events = 0;
  app.SetonAppClose([&](TExternalApp0*) { ++events; });
  PollUntilClosed(app, events);
  std::ifstream f(out);
  std::stringstream got;
  got << f.rdbuf();
  EXPECT_EQ(got.str(), "[a b]\n['q']\n[$(touch /tmp/x)]\n[; rm -rf x]\n[\"]\n[]\n");
  fs::remove(out);
}

TEST(ExternalApp, CloseEndsARunningProgram) {
  const fs::path ready = fs::temp_directory_path() / ("gw_extapp_ready_" + std::to_string(getpid()));
  fs::remove(ready);
  TExternalApp0 app({"/bin/sh", "-c", "trap '' TERM; : > \"$0\"; sleep 30", ready.string()}, 1);
  ASSERT_EQ(app.Exec(), 0);
  for (int i = 0; i < 500 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  fs::remove(ready);
  EXPECT_TRUE(app.isAlive());
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(app.Close(), 0);  // ignores SIGTERM: ends by SIGKILL after the grace time
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_FALSE(app.isAlive());
  EXPECT_EQ(app.ExitCode(), 128 + 9);
  int events = 0;
  app.SetonAppClose([&](TExternalApp0*) { ++events; });
  app.Poll();
  EXPECT_EQ(events, 1);

  TExternalApp0 quick({"sleep", "30"}, 1);
  ASSERT_EQ(quick.Exec(), 0);
  quick.Close();
  EXPECT_EQ(quick.ExitCode(), 128 + 15);
}

TEST(ExternalApp, DestroyingTheRunnerLeavesTheProgramRunning) {
  pid_t pid = 0;
  {
    TExternalApp0 app({"sleep", "30"}, 1);
    ASSERT_EQ(app.Exec(), 0);
    pid = app.ProcessID();
  }
  EXPECT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace gw
