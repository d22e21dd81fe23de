#pragma once
// A scratch folder under the user's private temporary folder, removed at the end.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "setup_fileFunctions.h"

namespace gw::test {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) {
    static int counter = 0;
    FPath = GetTempDir() + "test-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "/";
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return FPath; }
  std::string file(const std::string& name) const { return FPath + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string FPath;
};

}  // namespace gw::test
