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

// The Linux side of a product after its defaults, with its network model at hand.
struct LinuxDevice {
  ProductDoc doc;
  TLinuxConf lc{&doc};
  TLinuxConf_Network1& n = *lc.network1();
  explicit LinuxDevice(const char* code) : doc(code) { lc.loadDefaults(); }
  TLinuxConf_Network_ethX* eth(int i) { return n.eth().Items(i); }
  TLinuxConf_Network_ethBrX* br(int i = 0) { return n.br().Items(i); }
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

// Runs the start scripts, in boot order, with errors stopping the run, in a private
// network (and mount) namespace in which stand-ins of the device's ports exist. The
// prelude runs first (mounts of its own), the epilogue after the scripts.
inline TToolRun RunScriptsInNamespace(const TLinuxConf& lc, int ports, const TempDir& dir,
                                      const std::string& prelude = "", const std::string& epilogue = "") {
  std::string runner = "set -e\n" + prelude +
                       "mount -t tmpfs none /etc/iproute2\n"
                       "printf '255 local\\n254 main\\n253 default\\n0 unspec\\n1 T1\\n2 T2\\n3 T3\\n' > "
                       "/etc/iproute2/rt_tables\n"
                       "ip link set lo up\n";
  for (int i = 0; i < ports; ++i) {
    const std::string e = "eth" + std::to_string(i);
    runner += "ip link add " + e + " type veth peer name peer" + std::to_string(i) + "\n";
    runner += "ip link set peer" + std::to_string(i) + " up\n";
  }
  for (int i = 0; i < ports; ++i) {
    const TLinuxConfFile* f = lc.Getfile_network_eth(i);
    runner += "dash -e '" + dir.path(DevicePathToLocal(f->LinuxPath())) + "' start >/dev/null\n";
  }
  runner += "ip -o address show\nip route show\n" + epilogue;
  dir.write("runner.sh", runner);
  return RunTool({"unshare", "-n", "-m", "dash", dir.path("runner.sh")}, true);
}

}  // namespace gw::test
