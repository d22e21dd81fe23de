// The replacing writer's calls to fsync, seen from outside: this program's own fsync
// comes before the C library's, so each call is recorded here and then passed on.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup_fileFunctions.h"
#include "test_fixture_dir.h"

namespace {

struct SyncCall {
  std::string path;    // what the descriptor names at the time of the call
  std::string target;  // the bytes of the watched file at that time
};

struct SyncLog {
  std::string watched;  // empty: not recording
  std::vector<SyncCall> calls;
};

SyncLog& Log() {
  static SyncLog log;
  return log;
}

}  // namespace

extern "C" int fsync(int fd) {
  using Fn = int (*)(int);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
  SyncLog& log = Log();
  if (!log.watched.empty()) {
    char buf[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    log.calls.push_back({n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string(),
                         gw::test::ScratchDir::read(log.watched)});
  }
  return real(fd);
}

namespace gw {
namespace {

using test::ScratchDir;

// A power loss must leave the old file or the whole new one: the new bytes reach the disk
// before they replace the old file, and the replacement before the call returns.
TEST(FileDurability, ReplacingWriteSyncsTheFileBeforeTheMoveAndTheFolderAfter) {
  ScratchDir dir("sync");
  const std::string file = dir.write("viroZevid.ini", "old");
  Log() = {file, {}};
  ASSERT_EQ(WriteFileReplacing(file, "new"), fwOK);
  const std::vector<SyncCall> calls = Log().calls;
  Log() = {};
  ASSERT_EQ(calls.size(), 2u);
  // The descriptors name the resolved paths.
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(calls[0].path, folder + "/viroZevid.ini.tmp" + std::to_string(::getpid()));
  EXPECT_EQ(calls[0].target, "old");  // synced while still beside the target
  EXPECT_EQ(calls[1].path, folder);
  EXPECT_EQ(calls[1].target, "new");  // the folder after the move
}

}  // namespace
}  // namespace gw
