// The device-information answer: key=value lines as the device sends them, every
// reading and display text taken, and the order code it names read as one. Checks: the
// figures derived for display stay in their ranges (the eMMC wear a share of 0 to 100 %
// or "invalid", read and written amounts and times never negative, uptimes finite).
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_orderCodeHelp.h"
#include "setup_productConfSettings.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  TLinuxDeviceInfo d;
  d.Setdata(fuzz::SplitLines(in));
  (void)d.dataOK();
  (void)d.hostname();
  (void)d.version();
  (void)d.mac();
  (void)d.ram();
  (void)d.flash();
  const std::string mmc = d.mmc();
  if (!mmc.empty()) {
    const std::size_t used = mmc.find("% used");
    if (used == std::string::npos) {
      GW_FUZZ_CHECK(mmc.rfind("invalid (", 0) == 0, "eMMC wear " + fuzz::Shown(mmc));
    } else {
      const std::string share = mmc.substr(0, used);
      GW_FUZZ_CHECK(!share.empty() && share.size() <= 3 && share.find_first_not_of("0123456789") == std::string::npos &&
                        std::stoi(share) <= 100,
                    "eMMC wear " + fuzz::Shown(mmc));
    }
    const std::string state = mmc.substr(mmc.find(" / ") + 3);
    GW_FUZZ_CHECK(state.empty() || state.rfind("Normal", 0) == 0 || state.rfind("Warning", 0) == 0 ||
                      state.rfind("Urgent", 0) == 0 || state[0] == ' ',
                  "eMMC state " + fuzz::Shown(mmc));
  }
  const std::string rw = d.mmcRW();
  GW_FUZZ_CHECK(rw.find('-') == std::string::npos, "a negative eMMC amount or time " + fuzz::Shown(rw));
  for (const double up : {d.uptime1(), d.uptime2()}) GW_FUZZ_CHECK(std::isfinite(up), "an uptime not finite");
  (void)d.board_rev();
  (void)d.hasDT();
  (void)d.storedFWEnabled();
  (void)d.cr_active();
  const std::string code = d.getOrderCode();
  TProductConfSettings p;
  p.SetCode(code);
  if (p.isValidCode()) {
    (void)p.code_disp();
    (void)OrderCodeFieldHelp(p.code());
  }
  return 0;
}
