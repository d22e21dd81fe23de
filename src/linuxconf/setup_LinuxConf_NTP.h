#pragma once
// The NTP settings that the aggregate fills from etc/ntp.conf and etc/default/ntpd and
// writes back (TLinuxConf::fromNTP, toNTP), and two text functions of that reading.
#include <cstdint>
#include <string>
#include <string_view>

#include "gw_error.h"
#include "setup_LinuxConf_Strings.h"

namespace gw {

// A server line or ntpdate option that would break etc/ntp.conf or etc/default/ntpd.
class ENTPValueError : public Error {
 public:
  using Error::Error;
};

class TLinuxConf_NTP {
 public:
  // The main configuration text carried no NTP server key (an older file).
  bool server_enabled_old = true;
  std::int32_t localStratum = 10;
  // Whole "server" lines of ntp.conf for the upstream servers.
  TStrings clientlist;
  bool server_enabled = false;
  bool client_enabled = false;
  std::int32_t ntpdate_timeout = 5;
  // Further ntpdate options, each preceded by one blank.
  std::string ntpdate_opts;
  // The lines of ntp.conf the model does not generate (restrict, peer, tos, keys ...),
  // words joined by single blanks; written back after the server lines.
  TStrings keptlines;
};

// The words of text between separators, as "first=second", "second=third", ... lines.
void ParseKeyValueLines(std::string_view text, TStrings& list, std::string_view separator);
// The word that follows the first occurrence of key; empty when key is absent or last.
std::string WordAfterKey(std::string_view text, std::string_view key, std::string_view separator);

}  // namespace gw
