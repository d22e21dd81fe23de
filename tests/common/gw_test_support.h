#pragma once
// Small helpers shared by the test programs: running a tool as a child process with an
// argument vector (never a shell), finding it on PATH, reading files, catching messages.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace gw::test {

struct TToolRun {
  bool started = false;
  int exitCode = -1;   // -1 when the tool did not end normally
  std::string output;  // standard output, and standard error when asked for
};

// stdinPath: the file the tool reads as its standard input.
inline TToolRun RunTool(const std::vector<std::string>& argv, bool withStderr = false,
                        const std::string& stdinPath = "/dev/null") {
  TToolRun run;
  int out[2];
  if (argv.empty() || pipe(out) != 0) return run;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  if (withStderr)
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  else
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return run;
  }
  run.started = true;
  char buf[4096];
  ssize_t k;
  while ((k = read(out[0], buf, sizeof buf)) > 0) run.output.append(buf, static_cast<std::size_t>(k));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

inline bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The message of what f throws, or noError when it throws nothing.
inline std::string ErrorOf(const std::function<void()>& f, const std::string& noError = "") {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return noError;
}

}  // namespace gw::test
