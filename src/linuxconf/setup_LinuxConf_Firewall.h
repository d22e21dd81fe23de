#pragma once
// The firewall start script: the iptables rules the whole Linux model asks for, put in
// place of the template's marker line.
#include "setup_LinuxConf_Strings.h"

namespace gw {

class TLinuxConf;

// The template line that the generated rules replace.
inline constexpr const char* kFirewallMarker = "    # GENERATION";

// Replaces the first marker line by the rules; false (text unchanged) without one.
bool InsertFirewallRules(TStrings& text, const TStrings& rules);

// The generated rule lines for the aggregate's models. Every value taken from a model or
// the document is checked before it reaches a line; what is left out, and a server open
// to every client address on a WAN interface, gets a "WARNING: " line in problems.
void FirewallRules(TLinuxConf& lc, TStrings& rules, TStrings& problems);

}  // namespace gw
