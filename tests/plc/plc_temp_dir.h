#pragma once
// A scratch folder of its own for each PLC test, gone when the test ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gw::test {

struct PlcTempDir {
  std::filesystem::path path;
  explicit PlcTempDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("gw_plc_" + std::to_string(getpid()) + "_" + name)) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~PlcTempDir() { std::filesystem::remove_all(path); }
  PlcTempDir(const PlcTempDir&) = delete;
  PlcTempDir& operator=(const PlcTempDir&) = delete;
  // Writes the file (its folders made as needed); its path.
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path p = path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
};

}  // namespace gw::test
