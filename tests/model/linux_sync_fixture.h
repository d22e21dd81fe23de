#pragma once
// For the tests of the document's sync with its Linux settings.
#include <cstdint>
#include <memory>

#include "setup_LinuxConf.h"
#include "setup_LinuxConf_Net.h"
#include "setup_data_fixture.h"

namespace gw::test {

// A document of the older setup version on 10.0.0.1/24.
inline std::unique_ptr<TGWSetupData> V3Doc() {
  auto doc = MakeDoc("VU6e");
  doc->GeneralConf->StoresetupVer(3);
  doc->GeneralConf->IpAddress = "10.0.0.1";
  doc->GeneralConf->netMaskBitCount = 24;
  return doc;
}

inline void SetAdditional(Port* p, const char* addr, std::uint8_t prefix) {
  p->tcp_ipRef().SetNetworkText(addr);
  p->tcp_ipRef().SetMaskBits(prefix);
}

inline TLinuxConf_Network_ethX& Eth0(TGWSetupData& doc) { return *doc.LinuxConf().network1()->eth().Items(0); }

}  // namespace gw::test
