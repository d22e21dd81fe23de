/*
 * Gives the tests a parent whose answers are plain fields, a one-call way to add a LAC entry, and
 * a scratch folder tied to a scope. The parent's overrides read their fields at call time, so a
 * test may change its answers between two calls on the model.
 */
#pragma once
// What the L2TP tests share: a stand-in for the aggregate and models built in a few lines.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "setup_LinuxConf_L2TP.h"

namespace gw::test {

struct FakeVPNParent : TLinuxConfVPNParent {
  TLinuxConfFileMode mode = lcm_Manual;
  TStrings ssh;
  bool logging = false;
  std::string ports;
  TLinuxConfFileMode FirewallMode() const override { return mode; }
  const TStrings& sshInterface() const override { return ssh; }
  bool FWLogging() const override { return logging; }
  std::string getIFnameAndTCPPorts() const override { return ports; }
};

inline TLinuxConf_L2TP_LAC* AddTunnel(TLinuxConf_L2TP& m, int ifIndex, const std::string& remoteIP,
                                      const std::string& route = "", const std::string& local = "",
                                      const std::string& password = "") {
  // The list and the caller get the same pointer, so a test can go on changing the entry after it
  // was added.
  auto* e = new TLinuxConf_L2TP_LAC();
  e->SetIfIndex(ifIndex);
  e->RemoteIP = remoteIP;
  e->route = route;
  e->LocalHostUserName = local;
  e->password = password;
  m.laclnsListd().AddLACLNSObject("", e);
  return e;
}

// A folder of its own below the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    static int n = 0;
    // The process id keeps parallel test runs apart and the counter the folders of one run: the
    // second in process 812 is gw_vpn_812_2.
    root_ = std::filesystem::temp_directory_path() /
            ("gw_vpn_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::create_directories(root_);
  }
  ~TempFolder() {
    // With an error code, a failed removal doesn't throw out of the destructor, which would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path(const std::string& rel = "") const { return (root_ / rel).string(); }

 private:
  std::filesystem::path root_;
};

}  // namespace gw::test
