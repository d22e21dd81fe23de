#pragma once
// The document of the dialog tests with what the settings dialogs edit besides the saved
// text: features, key/value entries, redundancy, modem block, general settings, local zone.
#include <sstream>
#include <string>

#include "dialogs_fixture.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_TSSDictionary.h"
#include "setup_generalConf.h"
#include "setup_modemSetup.h"
#include "setup_productConfSettings.h"

namespace gw::test {

inline std::string SettingsSnapshot(TGWSetupData& d) {
  std::ostringstream s;
  s << "features";
  for (std::size_t f = 0; f < TGWSetupFeatureCount; ++f)
    s << (d.features.Contains(static_cast<TGWSetupFeature>(f)) ? " 1" : " 0");
  s << "\nconfig";
  for (const auto& [k, v] : d.appConfig->sorted()) s << " " << k << "=" << v;
  s << "\nprisec " << int(d.prisec.mode) << " " << d.prisec.wsport << " " << d.prisec.wsip << "\nmodem";
  for (std::uint16_t w : d.ModemStp.Data) s << " " << w;
  const TGeneralConf& g = *d.GeneralConf;
  s << "\ngeneral " << g.TcpIPConfigured << " " << g.IpAddress << " " << g.GWIpAddress() << " "
    << int(g.netMaskBitCount) << " " << g.XPortPort << " " << g.DevInitTimeout << " " << int(g.timeZoneCorrection)
    << " " << int(g.useDaylightSavings) << " " << int(g.GPSEnabled) << " " << int(g.GPSPortStored()) << " "
    << g.analogGroups[0] << "," << g.analogGroups[1] << "," << g.analogGroups[2];
  s << "\nlocal " << (d.TimeZoneList().localtimeObj() ? d.TimeZoneList().localtimeObj()->name() : "-") << "\n";
  return s.str() + Snapshot(d);
}

}  // namespace gw::test
