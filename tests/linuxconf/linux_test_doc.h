#pragma once
// Documents and helpers for the Linux-side tests: a document with a real product (from
// its order code), temporary folders, and running shell lines in a private network
// namespace.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gw_test_support.h"
#include "setup_LinuxConf.h"
#include "setup_productConfSettings.h"

namespace gw::test {

// A document of the product of an order code; no code means a document without a product.
struct ProductDoc : TLinuxConfDocument {
  explicit ProductDoc(const char* code = nullptr) : hasProduct(code != nullptr) {
    if (code) product.SetCode(code);
  }
  TForm_SetupVer GetgwVersion2() const override { return hasProduct ? product.baseForm() : svQBM; }
  const TProductConfSettings* GetProduct() const override { return hasProduct ? &product : nullptr; }
  TProductConfSettings product;
  bool hasProduct;
};

class TempDir {
 public:
  TempDir() {
    static int n = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("gw_net_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(root_);
  }
  ~TempDir() { std::filesystem::remove_all(root_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // With the trailing "/" the tree functions expect.
  std::string folder() const { return root_.string() + "/"; }
  std::string path(const std::string& rel) const { return (root_ / rel).string(); }
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(root_ / rel); }

 private:
  std::filesystem::path root_;
};

inline std::vector<std::string> Lines(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

// The tool's path on PATH or in the system folders (root's tools live in /usr/sbin);
// empty when it is not installed.
inline std::string FindTool(const std::string& name) {
  if (ToolOnPath(name)) return name;
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return dir + name;
  return {};
}

// Empty when this process may create a private network namespace, else why not.
inline std::string NetnsUnavailable() {
  if (!ToolOnPath("unshare")) return "unshare is not installed";
  const TToolRun r = RunTool({"unshare", "-n", "true"}, true);
  if (!r.started || r.exitCode != 0) return "cannot create a network namespace here: " + r.output;
  return {};
}

}  // namespace gw::test
