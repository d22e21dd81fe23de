#pragma once
// For the tests of archive imports: settings of their own (work folders in a scratch
// folder, tools found on PATH), archives made by the real tools, and hostile tar files
// written byte by byte.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppParamsConfig.h"
#include "gw_test_support.h"
#include "setup_fileFunctions.h"

namespace gw::test {

// Installs settings whose work folders live in a fresh folder below the user's private
// temporary folder (its path holds "ZXT", as work folders do); restores none at the end.
class TestSettings {
 public:
  explicit TestSettings(bool findTools = true) {
    static int n = 0;
    root_ = GetTempDir() + "l6-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + "/";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "app");
    std::filesystem::create_directories(root_ + "tmp");
    TSettingsStartup start;
    start.exeName = root_ + "app/gwconf";
    start.workingDir = root_;
    start.tempDir = root_ + "tmp/";
    start.configDir = root_ + "config/";
    const char* path = std::getenv("PATH");
    start.searchPath = findTools && path ? path : "";
    start.pid = ::getpid();
    start.userName = "tester";
    start.computerName = "bench";
    auto s = std::make_unique<TSettings>(start);
    s->Load();
    s->Load2();
    TSettings::SetInstance(std::move(s));
  }
  ~TestSettings() {
    TSettings::SetInstance(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TestSettings(const TestSettings&) = delete;
  TestSettings& operator=(const TestSettings&) = delete;

  // A folder for the test's own files.
  std::string dir(const std::string& name) const {
    std::filesystem::create_directories(root_ + "work/" + name);
    return root_ + "work/" + name + "/";
  }
  // What is left in the read/write work folder.
  std::vector<std::string> leftInWorkFolder() const {
    std::vector<std::string> r;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(TSettings::Instance().TempRWFolder(), ec))
      r.push_back(e.path().filename().string());
    return r;
  }

 private:
  std::string root_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a tool in a folder (through env -C, no shell); true when it ended with 0.
inline bool RunIn(const std::string& folder, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"env", "-C", folder});
  const TToolRun r = RunTool(argv, true);
  return r.started && r.exitCode == 0;
}

// A tar file written entry by entry, so that it may hold what no tool would write.
class TarWriter {
 public:
  // type: '0' file, '1' hard link, '2' symbolic link, '3' character device, '5' folder, '6' FIFO.
  void Add(const std::string& name, const std::string& data = "", char type = '0', const std::string& link = "") {
    char h[512];
    std::memset(h, 0, sizeof h);
    std::memcpy(h, name.data(), std::min<std::size_t>(name.size(), 100));
    Octal(h + 100, 8, type == '5' ? 0755 : 0644);
    Octal(h + 108, 8, 0);
    Octal(h + 116, 8, 0);
    Octal(h + 124, 12, type == '0' ? data.size() : 0);
    Octal(h + 136, 12, 0);
    h[156] = type;
    std::memcpy(h + 157, link.data(), std::min<std::size_t>(link.size(), 100));
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    if (type == '3') {
      Octal(h + 329, 8, 1);
      Octal(h + 337, 8, 3);
    }
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(h + 148, 8, "%06o", sum);
    h[155] = ' ';
    bytes_.append(h, sizeof h);
    if (type == '0') {
      bytes_ += data;
      bytes_.append((512 - data.size() % 512) % 512, '\0');
    }
  }
  std::string Bytes() const { return bytes_ + std::string(1024, '\0'); }
  void Save(const std::string& path) const { WriteBytes(path, Bytes()); }

 private:
  static void Octal(char* at, std::size_t width, std::uint64_t v) {
    std::snprintf(at, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(v));
  }
  std::string bytes_;
};

}  // namespace gw::test
