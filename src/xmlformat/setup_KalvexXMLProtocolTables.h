#pragma once
// Which protocol elements a master device and a slave port carry, in document order,
// as tables: the writer walks them, and a reader can walk the same rows to know what a
// protocol element holds.
#include <cstdint>
#include <vector>

namespace gw {

// Elements of a master device's "Protocol".
enum TMasterElem : std::uint8_t {
  meAddressIEC,          // "Address" with link, ASDU and object address children
  meAddressLink,         // "Address" text: the link address
  meAddressEN62056,      // "Address" text: the meter address
  meMCC,                 // "MCC"
  meMode,                // "Mode": "C" or "D"
  meAddressDali,         // "Address" with the addressing "type"
  meAddressDNP,          // "Address" with "Local" and "Remote"
  mePeriods,             // "Periods": integrity and class scans
  meCommunicationDelay,  // port poll delay, ms
  mePollingTimeout,      // port query time-out, ms
  meTimeSync,            // "TimeSync" of the device
  meTimeoutRemoveCount,  // port time-out count
  meTimeoutRemoveTime,   // port disable time-out, s
  meReplaceTime,         // port reset-event-hours flag
  meWatchdog,            // the same flag, as the ICMP watchdog
  meTypeSubVersion,      // "Type" with the sub-version number and name
  meTypeProtocol,        // "Type" with the protocol's short name (Modbus attributes)
  me61850Client,         // client poll, OSI address parts, IED report and data-set XML
};

// A row applies to the protocols listed (every protocol when none is).
struct TMasterRow {
  std::vector<std::uint8_t> protocols;
  std::vector<TMasterElem> elems;
};

// IEC 60870-5 and SPA-Bus masters: by the device's sub-version number.
inline bool IsMasterFamilyA(std::int32_t subVer) {
  return (subVer >= 1 && subVer <= 4) || subVer == 9 || subVer == 10 || subVer == 21;
}

inline const std::vector<TMasterElem>& MasterFamilyA() {
  static const std::vector<TMasterElem> rows{meAddressIEC,         meCommunicationDelay, mePollingTimeout,
                                             meTimeSync,           meTimeoutRemoveCount, meTimeoutRemoveTime,
                                             meReplaceTime,        meTypeSubVersion};
  return rows;
}

// Every other master, row by row in this order.
inline const std::vector<TMasterRow>& MasterFamilyB() {
  static const std::vector<TMasterRow> rows{
      {{25}, {meCommunicationDelay}},
      {{3, 7}, {meAddressLink, meTimeSync, meTimeoutRemoveCount}},
      {{9},
       {meAddressEN62056, meMCC, meMode, meCommunicationDelay, mePollingTimeout, meTimeoutRemoveCount,
        meTimeoutRemoveTime}},
      {{29}, {mePollingTimeout, meTimeoutRemoveCount, meTimeoutRemoveTime, meWatchdog}},
      {{37}, {meAddressDali}},
      {{3, 7, 13}, {meCommunicationDelay, mePollingTimeout}},
      {{}, {meTypeProtocol}},
      {{13}, {me61850Client}},
      {{5}, {mePollingTimeout, mePeriods, meAddressDNP, meTimeSync}},
  };
  return rows;
}

// Elements of an ordinary slave port's "Protocol".
enum TSlaveElem : std::uint8_t {
  seTypeSMS,
  seAddressPhone,
  seSmsPerDay,
  seAllowRebootCommands,  // "AllowReboot", "AllowCommands"
  seLCBC,
  seAddressLink,  // "Address" text: the port's link address
  seAddressIEC,
  seCommunicationDelay,
  sePollingTimeout,
  seTimeSync,  // "TimeSync" with "isEnabled" only
  seTimeoutRemoveCount,
  seTimeoutRemoveTime,
  seReplaceTime,
  seType,
  seHttpClient,
  seControllerId,
};

// A row applies to the protocols listed, or with except to all others.
struct TSlaveRow {
  bool except;
  std::vector<std::uint8_t> protocols;
  TSlaveElem elem;
};

inline const std::vector<TSlaveRow>& SlaveRows() {
  static const std::vector<TSlaveRow> rows{
      {false, {26}, seTypeSMS},
      {false, {26}, seAddressPhone},
      {false, {26}, seSmsPerDay},
      {false, {26}, seAllowRebootCommands},
      {false, {34}, seLCBC},
      {false, {2}, seAddressLink},
      {true, {2, 26}, seAddressIEC},
      {true, {26}, seCommunicationDelay},
      {true, {26}, sePollingTimeout},
      {true, {26}, seTimeSync},
      {true, {26}, seTimeoutRemoveCount},
      {true, {26}, seTimeoutRemoveTime},
      {true, {26}, seReplaceTime},
      {true, {26}, seType},
      {false, {34}, seHttpClient},
      {false, {34}, seControllerId},
  };
  return rows;
}

}  // namespace gw
