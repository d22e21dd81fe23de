#pragma once
// The device's SNMP agent: whether it runs, the interface whose address it starts on,
// system location and contact, one community, the trap sinks and the manager networks,
// written to and read from etc/snmp/snmpd.conf and etc/default/snmpd.
#include <string>

#include "gw_error.h"
#include "setup_LinuxConf_Base.h"

namespace gw {

class TLinuxConf;

// A value that would change the meaning of snmpd.conf (a line break, a quote, or a blank
// inside one word); the message names the field and the value.
class ESNMPValueError : public Error {
 public:
  using Error::Error;
};

// Switching the agent off comments every line out ("#" before the line); such a file (no
// line left that is read) is read as the lines were before, so that switching on again
// brings back what was there. A comment of its own ("# text") stays a comment.
TStrings SNMPLinesSwitchedOn(const TStrings& lines);

class TLinuxConf_SNMP {
 public:
  // The files are registered in the aggregate's list, with its document, and freed here.
  explicit TLinuxConf_SNMP(TLinuxConf* vparent);
  ~TLinuxConf_SNMP();
  TLinuxConf_SNMP(const TLinuxConf_SNMP&) = delete;
  TLinuxConf_SNMP& operator=(const TLinuxConf_SNMP&) = delete;

  TLinuxConf* parent() const { return Fparent; }

  // The manager networks as a comma list.
  std::string ManagerNetblocksSt() const;
  void SetManagerNetblocksSt(const std::string& text);

  void defaults();
  // Model to both files. Raises ESNMPValueError, changing no file, for a value that
  // cannot stand in snmpd.conf as it is.
  void toFile();
  // Both files to the model (the agent interface and manager networks come from the
  // device main configuration text instead). A value toFile would refuse is left out
  // with a line in problems. Lines of snmpd.conf and etc/default/snmpd that the model
  // does not hold (view, access, agentAddress, a second community ...) are written back
  // after the model's; a community line's source and view stay with it.
  void toData();
  // What the last toData found in snmpd.conf and did not take ("WARNING: " lines naming
  // the file and the value).
  const TStrings& problems() const { return Fproblems; }

  bool enabled = false;
  std::string AgentInterface;
  TStrings ManagerNetblocks;
  // Each entry: the host and the community, each in double quotes, separated by a blank.
  TStrings TrapSinks;
  std::string SystemLocation;
  std::string SystemContact;
  std::string Community;
  TLinuxConfFile* file_snmpd_conf = nullptr;
  TLinuxConfFile* file_snmpd = nullptr;

 private:
  TLinuxConf* Fparent;
  TStrings Fproblems;
  // What the community lines read held after the community (source, view); whether an
  // rocommunity or rwcommunity line was read at all. With none read both are written.
  std::string FroRest;
  std::string FrwRest;
  bool FreadRo = false;
  bool FreadRw = false;
};

}  // namespace gw
