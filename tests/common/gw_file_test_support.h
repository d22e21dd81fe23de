#pragma once
// Settings, scratch folders and file reads for the tests of formats that write files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "AppParamsConfig.h"
#include "setup_fileFunctions.h"

namespace gw::test {

// The folder and what it holds are removed when the test process ends: each case runs as a
// process of its own, and their folders would pile up run after run.
inline void RemoveAtExit(const std::string& dir) {
  static struct TFolders {
    std::vector<std::string> list;
    ~TFolders() {
      for (const std::string& d : list) {
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
      }
    }
  } folders;
  if (std::find(folders.list.begin(), folders.list.end(), dir) == folders.list.end()) folders.list.push_back(dir);
}

// A new empty folder under the temporary folder, named by what the test is about. CTest runs
// each test case as its own process, in parallel: the process id keeps their folders apart.
inline std::string FreshTempDir(const std::string& name) {
  const std::string dir = GetTempDir() + "gw_" + name + "_" + std::to_string(::getpid()) + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  RemoveAtExit(dir);
  return dir;
}

// Settings with a fixed program version and platform, nothing read from disk.
inline std::unique_ptr<TSettings> MakeTestSettings() {
  TSettingsStartup start;
  start.exeName = "/opt/gw/gwconf";
  start.tempDir = GetTempDir();
  start.exeDirWritable = true;
  auto s = std::make_unique<TSettings>(start);
  s->SetFileVersion("6.0.5.1535");
  s->SetPlatform("Win64");
  return s;
}

// A file's bytes (a read that fails is a test failure).
inline std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_EQ(ReadFileBytes(path, b), frOK) << path;
  return b;
}

}  // namespace gw::test
