#pragma once
// The primary/secondary redundancy setting of a device or a port: its mode and the
// partner reached over the web-server connection.
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

enum TPriSecMode : std::uint8_t { psm_off, psm_pri, psm_sec };

struct TPriSec {
  static constexpr std::uint16_t kDefaultPort = 10000;
  static constexpr std::size_t kMaxIPLength = 15;  // the longest dotted address

  TPriSecMode mode = psm_off;
  std::uint16_t wsport = kDefaultPort;
  std::string wsip;  // at most kMaxIPLength characters (SetWsip cuts longer texts)
  std::uint32_t id = 0;

  void Default();
  void SetWsip(std::string_view ip);
  bool IsActive() const;
  bool IsDefault() const;
  bool ModeIs(TPriSecMode m) const { return mode == m; }
  // "off", "pri", "sec".
  std::string ModeToText() const;
  void ModeFromShortText(std::string_view text);
  // The dialog's words "off", "primary", "secondary".
  void ModeFromText(std::string_view text);
};

}  // namespace gw
