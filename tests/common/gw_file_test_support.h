#pragma once
// Scratch folders and file reads for the tests of formats that write files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "setup_fileFunctions.h"

namespace gw::test {

// A new empty folder under the temporary folder, named by what the test is about.
inline std::string FreshTempDir(const std::string& name) {
  const std::string dir = GetTempDir() + "gw_" + name + "/";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A file's bytes (a read that fails is a test failure).
inline std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_EQ(ReadFileBytes(path, b), frOK) << path;
  return b;
}

}  // namespace gw::test
