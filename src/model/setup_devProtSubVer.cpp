/*
 * Converts between sub-version numbers and the bit patterns kept in one 16-bit word, whose meaning
 * depends on the port protocol. Each protocol handled has a getter and a setter, GetSubVer picks
 * the getter, and 99 stands for a pattern without a number. Since the protocols share the same low
 * bits, a caller must pass the protocol the word was written for. RepairUndefined replaces
 * undefined patterns, and the text method runs it on a copy before it looks up names.
 */
#include "setup_devProtSubVer.h"

#include "setup_Constants.h"

namespace gw {

void TDeviceProtSubVer::SetModbusSubtype(std::int32_t code) {
  Fmodbus_subtypeBin = code == 6 ? 1 : code == 7 ? 2 : 0;
}

// The low two bits count from 0 and the numbers from 1, so a stored 2 reads as 3. The mask leaves
// out bit 7, the CI option.
std::int32_t TDeviceProtSubVer::GetSubVerProto1() const { return (FProtocolSubVersionBin & 3) + 1; }

void TDeviceProtSubVer::SetSubVerProto1(std::int32_t nr) {
  std::uint16_t v = nr == 2 ? 1 : nr == 3 ? 2 : nr == 4 ? 3 : 0;
  FProtocolSubVersionBin = static_cast<std::uint16_t>((FProtocolSubVersionBin & ~3U) | v);
}

std::int32_t TDeviceProtSubVer::GetSubVerProto3() const {
  // Patterns 20 and 21 both read as 12, but setting 12 writes 20, so reading and writing back can
  // change the word.
  switch (FProtocolSubVersionBin & 0x1F) {
    case 0: return 8;
    case 10: return 11;
    case 20:
    case 21: return 12;
    case 11: return 13;
    case 12: return 14;
    case 13: return 15;
    case 14: return 16;
    default: return 99;
  }
}

void TDeviceProtSubVer::SetSubVerProto3(std::int32_t nr) {
  std::uint16_t v = 0;
  switch (nr) {
    case 11: v = 10; break;
    case 12: v = 20; break;
    case 13: v = 11; break;
    case 14: v = 12; break;
    case 15: v = 13; break;
    case 16: v = 14; break;
    default: v = 0;
  }
  // Only the low five bits are replaced; the options in bits 14 and 15 survive a change of
  // variant.
  FProtocolSubVersionBin = static_cast<std::uint16_t>((FProtocolSubVersionBin & ~0x1FU) | v);
}

std::int32_t TDeviceProtSubVer::GetSubVerProto7() const {
  std::uint16_t v = FProtocolSubVersionBin & 0x0F;
  // Patterns 4 to 7 map to 17 to 20, so 6 gives 19.
  return v >= 4 && v <= 7 ? v + 13 : 99;
}

void TDeviceProtSubVer::SetSubVerProto7(std::int32_t nr) {
  // A number outside 17 to 20 stores 0, which reads back as 99.
  std::uint16_t v = nr >= 17 && nr <= 20 ? static_cast<std::uint16_t>(nr - 13) : 0;
  FProtocolSubVersionBin = static_cast<std::uint16_t>((FProtocolSubVersionBin & ~0x0FU) | v);
}

// The whole word is compared, not a masked part: a 4 with another bit set reads as 22.
std::int32_t TDeviceProtSubVer::GetSubVerProto9() const { return FProtocolSubVersionBin == 4 ? 23 : 22; }

void TDeviceProtSubVer::SetSubVerProto9(std::int32_t nr) { FProtocolSubVersionBin = nr == 23 ? 4 : 0; }

std::int32_t TDeviceProtSubVer::GetSubVerProto11() const {
  switch (FProtocolSubVersionBin) {
    case 0: return 9;
    case 1: return 10;
    case 2: return 21;
    default: return 99;
  }
}

void TDeviceProtSubVer::SetSubVerProto11(std::int32_t nr) {
  FProtocolSubVersionBin = nr == 10 ? 1 : nr == 21 ? 2 : 0;
}

std::int32_t TDeviceProtSubVer::GetSubVer(std::int32_t protocol) const {
  switch (protocol) {
    case 1: return GetSubVerProto1();
    case 3: return GetSubVerProto3();
    case 7: return GetSubVerProto7();
    case 9: return GetSubVerProto9();
    case 11: return GetSubVerProto11();
    default: return 99;
  }
}

bool TDeviceProtSubVer::RepairUndefined(std::int32_t protocol) {
  std::uint16_t before = FProtocolSubVersionBin;
  // The two repairs differ in reach. Protocol 3 clears the whole word, options included, while
  // protocol 7 changes only the low four bits: 0x0030 becomes 0x0036.
  if (protocol == 3 && GetSubVerProto3() == 99) FProtocolSubVersionBin = 0;
  if (protocol == 7 && GetSubVerProto7() == 99) SetSubVerProto7(19);
  return before != FProtocolSubVersionBin;
}

std::string TDeviceProtSubVer::DeviceProtSubVersionFromNrToStr(std::int32_t protocol) const {
  // Work on a copy so that painting a grid cell never changes the device.
  TDeviceProtSubVer v(*this);
  v.RepairUndefined(protocol);
  std::string s;
  switch (protocol) {
    case 1:
      s = std::string(IecSubVersionCodes[static_cast<std::size_t>(v.GetSubVerProto1() - 1)]);
      if (v.iec_CI()) s += " (CI)";
      break;
    case 3: {
      static constexpr int kIndex[] = {0, -1, -1, 1, 2, 4, 5, 6, 7};  // numbers 8, 11..16
      int nr = v.GetSubVerProto3();
      // kIndex is addressed by the number minus 8, so 12 reads entry 4 and gives name 2. The -1
      // entries belong to 9 and 10, which the range test keeps out.
      int idx = nr == 8 ? 0 : (nr >= 11 && nr <= 16) ? kIndex[nr - 8] : 0;
      s = std::string(ModbusSubVersionCodes[static_cast<std::size_t>(idx)]);
      if (v.modbus_TS()) s += std::string(SubVersionSuffixes[0]);
      if (v.Fmodbus_subtypeBin != 0) {
        // A byte beyond the known transports (from a file) shows its number.
        std::string t(ModbusTransportNames[v.Fmodbus_subtypeBin]);
        if (t.empty()) t = std::to_string(v.Fmodbus_subtypeBin);
        s = s + " (" + t + ")";
      }
      break;
    }
    case 7:
      // The repair above guarantees 17 to 20 here, hence an index of 0 to 3; an unrepaired 99
      // would read far past the table.
      s = std::string(VankoSubVersionCodes[static_cast<std::size_t>(v.GetSubVerProto7() - 17)]);
      if (v.vanko_TS()) s += std::string(SubVersionSuffixes[0]);
      if (v.vanko_EM()) s += std::string(SubVersionSuffixes[1]);
      break;
    case 9:
      s = v.GetSubVerProto9() == 23 ? "Mode D" : "Mode C";
      break;
    case 11:
      // Protocol 11 has no repair, so an undefined word leaves the text empty.
      switch (v.GetSubVerProto11()) {
        case 9: s = std::string(SpabusSubVersionNames[0]); break;
        case 10: s = std::string(SpabusSubVersionNames[1]); break;
        case 21: s = std::string(SpabusSubVersionNames[2]); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return s;
}

}  // namespace gw
