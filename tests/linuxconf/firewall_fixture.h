#pragma once
// For the tests of the firewall script: a document with server ports and the GPRS switch,
// and a Linux side set to a plain start whose rules can be made and searched.
#include <algorithm>
#include <string>
#include <vector>

#include "linux_test_doc.h"
#include "setup_LinuxConf_Firewall.h"

namespace gw::test {

// A document with server ports and the GPRS switch.
struct PortsDoc : ProductDoc {
  using ProductDoc::ProductDoc;
  std::string getIFnameAndTCPPorts() const override { return ports; }
  bool GetGPRSModemEnabled() const override { return gprs; }
  std::string ports;
  bool gprs = false;
};

// A plain start whose firewall rules can be made, with the problems they raised.
struct Fw {
  PortsDoc doc;
  TLinuxConf lc{&doc};
  TLinuxConf_Network1& n = *lc.network1();
  TStrings problems;
  explicit Fw(const char* code = "VU6E") : doc(code) {
    lc.loadDefaults();
    // A plain start: eth0 on the LAN, the other ports off, nothing else enabled.
    for (int i = 0; i < n.eth().Count(); ++i) {
      n.eth().Items(i)->enabled = i == 0;
      n.eth().Items(i)->eth_dhcprange.clear();
    }
    for (int i = 0; i < n.br().Count(); ++i) n.br().Items(i)->enabled = false;
    n.vif().ClearAndFree();
    n.SetwanInterfaces({});
    n.SetsshInterface(Lines({"eth0"}));
    n.SetsshManagerNetIP_NVPL({});
    n.Setnat1to1({});
    n.FWLogging = false;
    n.blockWANLeak = false;
    lc.ntp()->server_enabled = lc.ntp()->client_enabled = false;
    lc.snmp()->enabled = false;
    lc.enableNAT = false;
  }
  TLinuxConf_Network_ethX* eth(int i) { return n.eth().Items(i); }
  std::vector<std::string> rules() {
    n.updateLists();
    std::vector<std::string> r;
    problems.clear();
    FirewallRules(lc, r, problems);
    return r;
  }
  bool warned(const std::string& part) const {
    return std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
  }
};

inline bool Has(const std::vector<std::string>& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

}  // namespace gw::test
