#include "setup_prisec.h"

#include "gw_text.h"

namespace gw {

namespace {
// Anything that is not the primary or secondary word means off.
TPriSecMode ModeOf(std::string_view text, const char* pri, const char* sec) {
  const std::string t = LowerCase(text);
  if (t == pri) return psm_pri;
  if (t == sec) return psm_sec;
  return psm_off;
}
}  // namespace

void TPriSec::Default() {
  mode = psm_off;
  wsport = kDefaultPort;
  wsip.clear();
  id = 0;
}

void TPriSec::SetWsip(std::string_view ip) { wsip = std::string(ip.substr(0, kMaxIPLength)); }

bool TPriSec::IsActive() const { return (mode == psm_pri || mode == psm_sec) && wsport != 0; }

bool TPriSec::IsDefault() const { return mode == psm_off && wsip.empty() && (wsport == 0 || wsport == kDefaultPort); }

std::string TPriSec::ModeToText() const {
  switch (mode) {
    case psm_pri:
      return "pri";
    case psm_sec:
      return "sec";
    default:
      return "off";
  }
}

void TPriSec::ModeFromShortText(std::string_view text) { mode = ModeOf(text, "pri", "sec"); }

void TPriSec::ModeFromText(std::string_view text) { mode = ModeOf(text, "primary", "secondary"); }

}  // namespace gw
