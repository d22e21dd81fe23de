#pragma once
// Small groups of iptables INPUT rules for scripts that open and close firewall holes
// at run time (the ppp up and down scripts), where the interface and the peer address
// are script arguments such as $1 and $5. Options are kept as ready fragments, so an
// empty option leaves no trace in a rule line.
#include <cstddef>
#include <string>

#include "setup_LinuxConf_Strings.h"

namespace gw {

class TLinuxConf_FW {
 public:
  TLinuxConf_FW();
  TLinuxConf_FW(const TLinuxConf_FW&) = delete;
  TLinuxConf_FW& operator=(const TLinuxConf_FW&) = delete;

  // Empties the rule lines, the options and the suppression lists the properties point
  // to; the action becomes append, logging off. Callers set spacing afterwards.
  void Clear();
  // Options that are passed empty keep their previous value; the interface "any" drops
  // the interface restriction.
  void varInit(bool log, const std::string& ifname, const std::string& source, const std::string& dest,
               const std::string& port, const std::string& typ, const std::string& service,
               const std::string& logprefix, const std::string& d);

  void allowSSH(TStrings& Adest);
  // A non-empty letter ("A" append, "D" delete) becomes the action for this and later calls.
  void allowSSH(TStrings& Adest, const std::string& acceptDeny);
  void allowPort(TStrings& Adest);
  void allowPort(TStrings& Adest, const std::string& acceptDeny);
  // Nothing to add for these services.
  void allowDHCP(TStrings& Adest);
  void allowDNS(TStrings& Adest);
  void allowNTP(TStrings& Adest);

  // The lists that suppress rules; a caller may point them at lists of its own (or none).
  TStrings* dropRuleIDs() const { return FdropRuleIDs; }
  TStrings* acceptRuleIDs() const { return FacceptRuleIDs; }
  void SetdropRuleIDs(TStrings* list) { FdropRuleIDs = list; }
  void SetacceptRuleIDs(TStrings* list) { FacceptRuleIDs = list; }

  std::string ifname;      // " -i <interface>" or empty
  std::string ifname2;     // "(<interface>)" for comments, or empty
  std::string source;      // " -s <address>" or empty
  std::string dest;        // " -d <address>" or empty
  std::string port;        // " --dport <port>" or empty
  std::string acceptDeny;  // " -A" or " -D"
  std::string typ;         // label in comments ("L2TP LNS")
  std::string service;     // end of port-rule comments and their LOG prefix
  std::string logprefix;
  bool log = false;

  // The lines of the last group built.
  std::string RuleComment;
  std::string RuleDropComment;
  std::string RuleAccept;
  std::string RuleDrop;
  std::string RuleLog;
  std::string tmpRule;

  std::string spacing;  // put in front of every line
  std::string prefix;   // between spacing and the command of SSH rules

 private:
  TStrings* FdropRuleIDs = nullptr;
  TStrings* FacceptRuleIDs = nullptr;
  TStrings FdropRuleIDs_tmp;
  TStrings FacceptRuleIDs_tmp;
};

// " -j LOG --log-level info --log-prefix \"<prefix> \"".
// The longest --log-prefix iptables takes, in bytes.
constexpr std::size_t kFWLogPrefixMax = 29;
std::string FWLogSuffix(const std::string& prefix);

}  // namespace gw
