// The device-information answer: key=value lines as the device sends them, every
// reading and display text taken, and the order code it names read as one.
#include <cstdint>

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
  (void)d.mmc();
  (void)d.mmcRW();
  (void)d.board_rev();
  (void)d.uptime1();
  (void)d.uptime2();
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
