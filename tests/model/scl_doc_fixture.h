#pragma once
// For the tests of IEC 61850 devices in the document: a scratch folder for the SCL files,
// and the marks of a device's objects as one text.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "setup_data_device.h"

namespace gw::test {

class SclFolder {
 public:
  SclFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "gw_61850doc_XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    FPath = t;
  }
  ~SclFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  SclFolder(const SclFolder&) = delete;
  SclFolder& operator=(const SclFolder&) = delete;
  std::string Write(const std::string& name, const std::string& text) const {
    const std::string f = (FPath / name).string();
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
    return f;
  }
  std::string Path() const { return FPath.string() + "/"; }

 private:
  std::filesystem::path FPath;
};

// "reference=mark " for each object after the status object.
inline std::string Marks(Device* dev) {
  std::string s;
  for (std::int32_t i = 1; i < dev->ObjectList().Count(); ++i) {
    const Objekt* o = dev->ObjectList().Items(i);
    s += o->S61850() + "=" + std::to_string(static_cast<int>(o->preCommit())) + " ";
  }
  return s;
}

}  // namespace gw::test
