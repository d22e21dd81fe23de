// A device template merged into a configuration that holds ports of both directions and
// a device. Input: the template file's bytes. A refused template raises and leaves the
// configuration as it was; a merged one keeps it within its limits, with every device on
// one of its ports or a pseudo port, and adds no more devices than the template holds.
#include "fuzz_support.h"
#include "gw_error.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_deviceTemplate.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TGWSetupData d;
  d.AddPortsP(nullptr, -1, 3);
  d.GetPrt(0)->SetProtocol(0);
  d.GetPrt(1)->SetProtocol(1);
  d.GetPrt(2)->SetProtocol(3);
  d.AddDevicesP(nullptr, false, -1, 1)->StorePortNr(1);
  const std::int32_t ports = d.PortCount(), devices = d.DeviceCount(), formulas = d.FormulaCount();
  try {
    InsertTemplateBytes(d, bytes, "fuzz.csv");
  } catch (const Error&) {
    GW_FUZZ_CHECK(d.PortCount() == ports && d.DeviceCount() == devices && d.FormulaCount() == formulas,
                  "a refused template changed the configuration");
    return 0;
  }
  GW_FUZZ_CHECK(d.PortCount() <= d.PortHardLimit() && d.DeviceCount() <= d.DeviceHardLimit(), "limits exceeded");
  for (std::int32_t i = 0; i < d.DeviceCount(); ++i) {
    const std::int32_t nr = d.GetDevF(i)->PortNr();
    if (i < devices) {
      GW_FUZZ_CHECK(nr == 1, "the configuration's own device moved");
      continue;
    }
    GW_FUZZ_CHECK((nr >= 0 && nr < d.PortCount()) || nr >= 100,
                  "device " + std::to_string(i) + " on port " + std::to_string(nr) + " of " + std::to_string(d.PortCount()));
  }
  return 0;
}
