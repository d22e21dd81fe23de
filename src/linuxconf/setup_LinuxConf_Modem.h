#pragma once
// The modem settings of one SIM card and the device files derived from them: the chat
// script for the built-in modem and for the VMX53 board (each patched from the device
// kind's default script) and the key=value SIM settings file.
#include <cstdint>
#include <string>

#include "gw_error.h"
#include "setup_Constants.h"
#include "setup_LinuxConf_Base.h"

namespace gw {

// A SIM value that would change what a chat script or the SIM settings file does (a line
// break, a quote, a blank, a character the shell expands); the message names it.
class EChatValueError : public Error {
 public:
  using Error::Error;
};

class TLinuxConf_ChatFile {
 public:
  TLinuxConf_ChatFile() { defaults(); }
  void defaults();

  TGWModemNetworkSelection network() const { return Fnetwork; }
  // Sets the two other forms as well; gw_mNone changes only the selection.
  void Setnetwork(TGWModemNetworkSelection value);
  // "2G", "3G", "4G", "Auto" or "max".
  const std::string& network_v2() const { return Fnetwork_v2; }
  // Any letter case; any other word changes nothing.
  void Setnetwork_v2(const std::string& text);
  // 12, 22 or 25.
  std::int32_t network_old() const { return Fnetwork_old; }
  // Any other number changes nothing.
  void Setnetwork_old(std::int32_t value);

  // Raises EChatValueError naming the SIM (1 or 2) and the field when a value cannot
  // stand in a chat script or the SIM settings file.
  void CheckValues(int sim) const;

  // Empty: the SIM is not used.
  std::string apn;
  std::string pin;
  std::string operatorcode;
  bool QoS = false;

 private:
  TGWModemNetworkSelection Fnetwork = gw_mAutomatic;
  std::string Fnetwork_v2;
  std::int32_t Fnetwork_old = 25;
};

// The PIN of the default chat scripts (of the VMX53 board's, when vmx53), from the
// settings; the default texts carry the placeholder "[SIMPIN]" for it. A setting that is
// no SIM PIN (four to eight digits) would end up in a chat script as it stands, and an
// empty one would keep the user's PIN from replacing it: the built-in PIN stands instead.
std::string SIMDefaultPIN(bool vmx53);
// One line for each PIN setting that SIMDefaultPIN passes over (the value is not shown).
TStrings SIMDefaultPINProblems();
extern const char* const kSIMPINPlaceholder;

// Readers of one chat script.
std::string parseAPN(const TStrings& lines);
std::string parsePIN(const TStrings& lines);
TGWModemNetworkSelection parseNetwork(const TStrings& lines);
std::string parseOperatorCode(const TStrings& lines);
bool parseQoS(const TStrings& lines);

// The script from the kind's default script patched with the model's values; empty when
// the SIM has no APN. vmx53 selects the PIN of the VMX53 default.
void WriteChatScript(const TLinuxConf_ChatFile& model, TLinuxConfFile& script, bool vmx53);
void WriteSimConf(const TLinuxConf_ChatFile& model, TLinuxConfFile& file);
// False when the file has no lines (the model stays as it was).
bool ReadChatScript(TLinuxConf_ChatFile& model, const TLinuxConfFile& script);
bool ReadSimConf(TLinuxConf_ChatFile& model, const TLinuxConfFile& file);

}  // namespace gw
