#pragma once
// A device's protocol variant and options, packed in the one word that the BIN, CSV
// and XML formats store, plus the Modbus transport byte.
#include <cstdint>
#include <string>

namespace gw {

class TDeviceProtSubVer {
 public:
  TDeviceProtSubVer() { initDef(); }

  void initDef() {
    FProtocolSubVersionBin = 0;
    Fmodbus_subtypeBin = 0;
  }
  void DoCopy(const TDeviceProtSubVer& copyFrom) {
    FProtocolSubVersionBin = copyFrom.FProtocolSubVersionBin;
    Fmodbus_subtypeBin = copyFrom.Fmodbus_subtypeBin;
  }

  std::uint16_t ProtocolSubVersionBin() const { return FProtocolSubVersionBin; }
  void SetProtocolSubVersionBin(std::uint16_t v) { FProtocolSubVersionBin = v; }
  std::uint8_t modbus_subtypeBin() const { return Fmodbus_subtypeBin; }
  void Setmodbus_subtypeBin(std::uint8_t v) { Fmodbus_subtypeBin = v; }
  // 6 RTU, 7 TCP, anything else automatic.
  void SetModbusSubtype(std::int32_t code);

  bool iec_CI() const { return Bit(7); }
  void Setiec_CI(bool v) { SetBit(7, v); }
  bool vanko_TS() const { return Bit(4); }
  void Setvanko_TS(bool v) { SetBit(4, v); }
  bool vanko_EM() const { return Bit(5); }
  void Setvanko_EM(bool v) { SetBit(5, v); }
  bool modbus_rmObjectsOnMissingError() const { return !Bit(14); }
  void Setmodbus_rmObjectsOnMissingError(bool v) { SetBit(14, !v); }
  bool modbus_TS() const { return Bit(15); }
  void Setmodbus_TS(bool v) { SetBit(15, v); }

  // Sub-version numbers (99 undefined) by the port protocol.
  std::int32_t GetSubVerProto1() const;
  std::int32_t GetSubVerProto3() const;
  std::int32_t GetSubVerProto7() const;
  std::int32_t GetSubVerProto9() const;
  std::int32_t GetSubVerProto11() const;
  void SetSubVerProto1(std::int32_t nr);
  void SetSubVerProto3(std::int32_t nr);
  void SetSubVerProto7(std::int32_t nr);
  void SetSubVerProto9(std::int32_t nr);
  void SetSubVerProto11(std::int32_t nr);
  // The number for a port protocol; 99 for protocols without sub-versions.
  std::int32_t GetSubVer(std::int32_t protocol) const;

  // The short text of the device grid. Reading never changes the word: an undefined
  // Modbus or Vanko word shows the text of the variant it is repaired to, and
  // RepairUndefined does the repair where a device is created or loaded.
  std::string DeviceProtSubVersionFromNrToStr(std::int32_t protocol) const;
  // Sets an undefined Modbus word to 0 and an undefined Vanko variant to X5C; true
  // when the word changed.
  bool RepairUndefined(std::int32_t protocol);

 private:
  bool Bit(int n) const { return (FProtocolSubVersionBin >> n) & 1U; }
  void SetBit(int n, bool v) {
    if (v)
      FProtocolSubVersionBin = static_cast<std::uint16_t>(FProtocolSubVersionBin | (1U << n));
    else
      FProtocolSubVersionBin = static_cast<std::uint16_t>(FProtocolSubVersionBin & ~(1U << n));
  }

  std::uint16_t FProtocolSubVersionBin = 0;
  std::uint8_t Fmodbus_subtypeBin = 0;
};

}  // namespace gw
