#pragma once
// Readers and writers of the CSV sections that carry the device-wide settings, the ports
// and the devices, as the section tables register them.
#include <cstdint>
#include <string>
#include <string_view>

#include "setup_CSVFileFormat.h"

namespace gw {

// ---- Cell helpers shared by these sections ----
// An integer cell that must fit its field: a value outside lo..hi is reported with the
// cell's position and gives def, as a cell that is no number does.
std::int64_t CSVReadIntIn(TCSVFormat& f, std::int64_t lo, std::int64_t hi, std::int64_t def);
inline std::uint8_t CSVReadByte(TCSVFormat& f, std::uint8_t def = 0) {
  return static_cast<std::uint8_t>(CSVReadIntIn(f, 0, 255, def));
}
inline std::uint16_t CSVReadWord(TCSVFormat& f, std::uint16_t def = 0) {
  return static_cast<std::uint16_t>(CSVReadIntIn(f, 0, 65535, def));
}
inline std::uint32_t CSVReadUInt32(TCSVFormat& f, std::uint32_t def = 0) {
  return static_cast<std::uint32_t>(CSVReadIntIn(f, 0, 4294967295LL, def));
}
// A row's record index (port or device); -1, and the row is then no record's, when the
// cell is missing, no number or outside 0..65535.
std::int32_t CSVReadIndex(TCSVFormat& f);
// The first n characters (UTF-16 units, never half a pair) of a UTF-8 text.
std::string CSVCutChars(std::string_view s, std::size_t n);
// The line of a section's keyword; the cells start empty.
void CSVWriteKeyword(TCSVFormat& f, TStrings& out, std::string_view keyword);

// ---- General settings, modem, time zones, port groups, save history ----
void CSVWriteGeneral(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadGeneral(TCSVFormat& f);
void CSVWriteModem(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadModem(TCSVFormat& f);
void CSVWriteTimeZones(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadTimeZone(TCSVFormat& f);
void CSVWritePortMirroring(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadPortMirroring(TCSVFormat& f);
void CSVWriteDirectProtoTrans(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadDirectProtoTrans(TCSVFormat& f);
void CSVWritePortTransparent(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadPortTransparent(TCSVFormat& f);
void CSVWriteHistory(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadHistory(TCSVFormat& f);

// ---- Ports ----
void CSVWritePorts(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadPort(TCSVFormat& f, Port& port);
void CSVWritePortTCPIP(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadPortTCPIP(TCSVFormat& f);
void CSVWritePortIEC104(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadPortIEC104(TCSVFormat& f);
void CSVWriteSMS(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadSMS(TCSVFormat& f);

// ---- Devices ----
void CSVWriteDevices(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVReadDevice(TCSVFormat& f, Device& dev);
void CSVWrite61850Devices(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVRead61850Device(TCSVFormat& f);
void CSVWrite61850ReportControl(TCSVFormat& f, TStrings& out, const TCSVWriteContext& ctx);
void CSVRead61850ReportControl(TCSVFormat& f);

}  // namespace gw
