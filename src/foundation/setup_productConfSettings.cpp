#include "setup_productConfSettings.h"

#include "gw_text.h"

namespace gw {

namespace {

constexpr TForm_SetupVerSet kAllEight{svVU6, svVU6e, svZRK_A, svZRK_XA, svQBMC, svQBM, svVUV, svHLG};
// The Linux kinds: virtual and serial interfaces, and the newer file types.
constexpr TForm_SetupVerSet kLinuxKinds{svVU6, svVU6e, svQBMC, svQBM, svQB7, svVUV, svHLG};
constexpr TForm_SetupVerSet kArchiveKinds{svVU6e, svQBMC, svQBM, svQB7, svVUV, svHLG};

TGWPRTProtocolSet BaseProtocols(TForm_SetupVer k) {
  switch (k) {
    case svQB5:
      return {0, 1, 3, 7, 9, 11};
    case svVU6:
    case svVU6e:
    case svZRK_A:
    case svZRK_XA:
      return {0, 1, 2, 3, 5, 9, 11, 13, 14, 17, 18, 20, 22, 25};
    case svQBMC:
      return {0, 1, 2, 3, 5, 9, 11, 14, 18, 20, 22, 25, 26};
    case svQBM:
      return {0, 1, 5, 18, 22, 25, 26};
    case svQB7:
      return {0, 1, 2, 3, 5, 7, 8, 9, 11, 13, 14, 15, 17, 18, 20, 22, 23, 25, 26, 27, 29};
    case svVUV:
    case svHLG:
      return {0, 1, 2, 3, 5, 9, 11, 14, 18, 22, 25, 26};
    default:
      return {0, 1, 2, 3, 5, 7, 9, 11, 13, 14, 15, 17, 18, 20, 22, 23, 25, 26, 27, 29};
  }
}

bool IsWrappedUnknown(std::string_view text) {
  return text.size() >= 9 && text.substr(0, 8) == "Unknown(" && text.back() == ')';
}

}  // namespace

TProductConfSettings::TProductConfSettings() {
  InitSetupGroups();
  SetKindDefaults(svNone);
}

void TProductConfSettings::InitSetupGroups() {
  const TForm_SetupVerSet withQB7 = kAllEight + svQB7;
  const TForm_SetupVerSet newGen = (kAllEight - svZRK_XA) + svQB7;
  const TForm_SetupVerSet vpn{svVU6, svVU6e, svQBMC, svQBM, svQB7, svVUV, svHLG};
  setupGroups = {};
  setupGroups[0] = withQB7;
  setupGroups[1] = withQB7;
  setupGroups[2] = withQB7;
  setupGroups[3] = vpn;
  setupGroups[4] = vpn;
  setupGroups[5] = {svZRK_XA};
  setupGroups[6] = {svQBMC, svHLG};
  setupGroups[8] = newGen;
  setupGroups[9] = newGen;
  setupGroups[10] = newGen;
  setupGroups[11] = {svVU6, svVU6e, svZRK_A, svZRK_XA, svQB7, svHLG};
  setupGroups[12] = newGen;
  setupGroups[13] = newGen;
  setupGroups[14] = vpn;
  setupGroups[15] = vpn;
  setupGroups[16] = vpn;
  setupGroups[17] = {svVU6e, svQBMC, svQBM, svQB7, svVUV, svHLG};
  setupGroups[18] = {svVU6, svZRK_A};
  setupGroups[19] = {svQB5, svVU6, svZRK_A, svZRK_XA};
  setupGroups[20] = withQB7;
  setupGroups[21] = {svQBMC, svQBM, svVUV, svHLG};
  setupGroups[22] = {svVUV, svHLG};
  setupGroups[23] = {svVU6e, svQBMC, svVUV, svHLG};
  setupGroups[24] = {svVU6e, svQBMC, svVUV, svHLG};
  v4SWgroup = 0;
  for (int g : {8, 9, 10, 12, 14, 15, 16}) v4SWgroup |= std::uint32_t{1} << g;
}

bool TProductConfSettings::GetbsetupGroup(int g) const {
  if (g < 0 || g >= SetupGroupCount) return false;
  if (HasV3V4Switch() && ((v4SWgroup >> g) & 1U) != 0) return FV4;
  return setupGroups[static_cast<std::size_t>(g)].Contains(FbaseForm);
}

bool TProductConfSettings::bsetupGroup_v3v4Switch() const { return HasV3V4Switch(); }

bool TProductConfSettings::bsetupGroup_newLinuxConfv4() const {
  return HasV3V4Switch() || setupGroups[10].Contains(FbaseForm);
}

bool TProductConfSettings::supportsProto(std::int64_t n) const {
  if (n < 0 || n >= 64) return false;
  return n == 14 || n == 31 || FportProto.Contains(n);
}

int TProductConfSettings::GetGPSPorts(TGWGeneralGPSPort port) const {
  const auto i = static_cast<std::size_t>(port);
  return i < FGPSPort.size() ? FGPSPort[i] : -2;
}

bool TProductConfSettings::hasQBMio() const {
  return FioType == gw_iotQBM || FioType == gw_iotQBM8DI || FioType == gw_iotQBM8DI3DO ||
         FioType == gw_iotQBM16DI6DO;
}

bool TProductConfSettings::IsNewQBMioType() const {
  return FioType == gw_iotQBM8DI || FioType == gw_iotQBM8DI3DO || FioType == gw_iotQBM16DI6DO;
}

bool TProductConfSettings::hasSLCio() const { return FioType >= gw_iotVUV8DI4DO && FioType <= gw_iotVUV39DI8DO2D; }

bool TProductConfSettings::codeOld() const { return dynamic_cast<const TProductCode_Old*>(FCode.dcode()) != nullptr; }

std::string TProductConfSettings::code_disp() const {
  if (codeOld() && FbaseForm != svQB5) return code() + " (Standard)";
  return code();
}

void TProductConfSettings::UpdateGPSSet() {
  FGPSSet = {};
  FGPSPortCount = 0;
  for (std::size_t i = 0; i < FGPSPort.size(); ++i) {
    if (FGPSPort[i] >= -1) {
      FGPSSet.Include(static_cast<TGWGeneralGPSPort>(i));
      ++FGPSPortCount;
    }
  }
}

void TProductConfSettings::SetSerialIfPorts(const TByteSet& ports, std::string_view text) {
  FserialifPorts = ports;
  FserialifPortsSt = std::string(text);
}

void TProductConfSettings::SetSerialIfPorts(int firstPort, int lastPort, std::string_view text) {
  TByteSet ports;
  for (int p = firstPort; p <= lastPort; ++p) ports.Include(static_cast<std::uint8_t>(p));
  SetSerialIfPorts(ports, text);
}

void TProductConfSettings::SetKindDefaults(TForm_SetupVer k) {
  FV4 = false;
  FethCount = 1;
  FbridgeCount = 0;
  FvirtualInterfaces = kLinuxKinds.Contains(k);
  FserialInterfaces = FvirtualInterfaces;
  SetSerialIfPorts(TByteSet{}, "");
  FbaseForm = k;
  FioType = gw_iotNone;
  FportProto = BaseProtocols(svNone);

  FGPSPort.fill(-2);
  if (k == svVU6e) {
    FGPSPort[gw_gpsOptical] = -1;
    FGPSPort[gw_gpsRS422] = 3;
    FGPSPort[gw_gpsC1] = 0;
  } else if ((k == svQBMC || k == svQBM || k == svVUV) && !codeOld()) {
    FGPSPort[gw_gpsC1] = 0;
  } else if (k == svHLG) {
    FGPSPort[gw_gpsC1] = 0;
    if (c_hlk != nullptr && c_hlk->cOptionalInterface() == 'G') FGPSPort[gw_gpsHLKOptical] = 3;
  } else if (k == svVU6) {
    FGPSPort[gw_gpsOptical] = -1;
    FGPSPort[gw_gpsRS422] = 4;
    FGPSPort[gw_gpsRS232] = 2;
  } else if (k == svZRK_A || k == svZRK_XA || k == svQB7) {
    FGPSPort[gw_gpsOptical] = -1;
  }
  UpdateGPSSet();

  switch (k) {
    case svVU6: {
      TByteSet ports{0, 1};
      for (std::uint8_t p = 5; p <= 12; ++p) ports.Include(p);
      SetSerialIfPorts(ports, "1,2,6..13");
      break;
    }
    case svVU6e: SetSerialIfPorts(0, 11, "1..12"); break;
    case svQBMC:
    case svQBM:
    case svHLG: SetSerialIfPorts(0, 3, "1..4"); break;
    case svQB7: SetSerialIfPorts(0, 63, "1..64"); break;
    case svVUV: SetSerialIfPorts(0, 2, "1..3"); break;
    default: break;
  }

  fCOM4 = 0;
  switch (k) {
    case svQB5: FioType = gw_iotZRK; break;
    case svVU6e:
      FV4 = true;
      FethCount = 3;
      FbridgeCount = 1;
      break;
    case svZRK_A: FioType = gw_iotZRKA; break;
    case svZRK_XA: FioType = gw_iotZRKXA; break;
    case svQBMC:
      FV4 = true;
      FioType = gw_iotQBM;
      break;
    case svQBM: FV4 = true; break;
    case svVUV:
      FV4 = true;
      FethCount = 1;
      FioType = gw_iotVUV8DI4DO;
      break;
    case svHLG:
      FV4 = true;
      FioType = gw_iotQBM;
      FethCount = 2;
      break;
    default: break;
  }

  FportProto = BaseProtocols(k);
  if (TForm_SetupVerSet{svVU6, svVU6e, svQBMC, svVUV, svHLG}.Contains(k)) FportProto.Include(7);
  if (TForm_SetupVerSet{svVU6e, svQBMC, svQBM, svVUV, svHLG}.Contains(k)) FportProto.Include(27);
  if (bsetupGroup_OPCUA()) FportProto.Include(34);
  if (k == svVUV) FportProto.Include(37);

  const bool archive = kArchiveKinds.Contains(k);
  if (archive || setupGroups[18].Contains(k)) {
    FSaveSetupTypes = {gw_fileCSV,   gw_fileCSV_UTF8, gw_fileBIN,  gw_fileTARXZ,
                       gw_fileAny,   gw_file2000CSV,  gw_fileSTCSV};
    FOpenSetupTypes = {gw_fileCSV, gw_fileBIN, gw_fileTARXZ, gw_fileAny};
  } else {
    FSaveSetupTypes = {gw_fileCSV, gw_fileBIN, gw_fileAny, gw_file2000CSV, gw_fileSTCSV};
    FOpenSetupTypes = {gw_fileCSV, gw_fileBIN, gw_fileAny};
  }
  FdefaultSetupType = archive ? gw_fileTARXZ : gw_fileCSV;
}

void TProductConfSettings::SetCode(std::string_view value) {
  // Only blanks and tabs around it go: any other control character makes the text no code.
  const std::size_t first = value.find_first_not_of(" \t");
  const std::string v(first == std::string_view::npos
                          ? std::string_view()
                          : value.substr(first, value.find_last_not_of(" \t") - first + 1));
  const std::string current = code();
  if (!current.empty() && current == v) return;
  FCode.SetCode(v);
  ApplyOrderCode();
}

void TProductConfSettings::ApplyHLK() {
  const char model = c_hlk->cModel();
  const char card1 = c_hlk->cExpansionCard1();
  const char card2 = c_hlk->cExpansionCard2();
  if (model == 'L') {
    SetKindDefaults(svVUV);
    FioType = gw_iotVUV8DI4DO;
    FethCount = 1;
    switch (card1) {
      case 'A': FioType = gw_iotVUV16DI8DO; break;
      case 'B': FioType = gw_iotVUV16DI8DO1D; break;
      case 'F': FioType = gw_iotVUV24DI12DO; break;
      case 'G': FioType = gw_iotVUV24DI12DO1D; break;
      case 'H':
      case 'J': FioType = gw_iotVUV31DI6DO; break;
      case 'I':
      case 'K': FioType = gw_iotVUV31DI6DO1D; break;
      case 'N': FioType = gw_iotVUV19DI4DO; break;
      default: break;
    }
    if (card2 == 'A') {
      if (FioType == gw_iotVUV16DI8DO) FioType = gw_iotVUV24DI12DO;
      else if (FioType == gw_iotVUV16DI8DO1D) FioType = gw_iotVUV24DI12DO1D;
    }
    if (card2 == 'H' || card2 == 'J') {
      if (FioType == gw_iotVUV31DI6DO) FioType = gw_iotVUV43DI8DO;
      else if (FioType == gw_iotVUV31DI6DO1D) FioType = gw_iotVUV43DI8DO1D;
    }
    if ((card2 == 'I' || card2 == 'K') && FioType == gw_iotVUV31DI6DO1D) FioType = gw_iotVUV43DI8DO2D;
    if (c_hlk->cPower() == 'B') {
      switch (FioType) {
        case gw_iotVUV19DI4DO: FioType = gw_iotVUV15DI4DO; break;
        case gw_iotVUV31DI6DO: FioType = gw_iotVUV27DI6DO; break;
        case gw_iotVUV31DI6DO1D: FioType = gw_iotVUV27DI6DO1D; break;
        case gw_iotVUV43DI8DO: FioType = gw_iotVUV39DI8DO; break;
        case gw_iotVUV43DI8DO1D: FioType = gw_iotVUV39DI8DO1D; break;
        case gw_iotVUV43DI8DO2D: FioType = gw_iotVUV39DI8DO2D; break;
        default: break;
      }
    }
    return;
  }

  SetKindDefaults(svHLG);
  FioType = gw_iotNone;
  FethCount = 2;
  const bool sfp = model == 'G' || model == 'R';
  if (sfp) {
    FethCount = 3;
    SetSerialIfPorts(0, 2, "1..3");
    if (c_hlk->cOptionalInterface() == 'G') FGPSPort[gw_gpsHLKOptical] = 2;
  }
  if (model == 'E' || c_hlk->cIEC61850() == 'P') FportProto.Include(13);
  switch (card1) {
    case 'C':
      SetSerialIfPorts(0, 7, "1..8");
      fCOM4 = 1;
      break;
    case 'D': FioType = gw_iotQBM8DI3DO; break;
    case 'E': FioType = gw_iotQBM16DI6DO; break;
    case 'L':
    case 'O': FethCount += 3; break;
    case 'N': FioType = gw_iotNone; break;
    default: break;
  }
  if (card2 == 'C') {
    if (card1 == 'C') {
      SetSerialIfPorts(0, 11, "1..12");
      fCOM4 = 2;
    } else {
      SetSerialIfPorts(0, 7, "1..8");
      fCOM4 = 1;
    }
  } else if (card2 == 'D') {
    FioType = card1 == 'D' ? gw_iotQBM16DI6DO : gw_iotQBM8DI3DO;
  }
  if (sfp) {
    // The SFP models keep port 3 for themselves: one serial port less.
    if (card1 == 'C') {
      SetSerialIfPorts(0, 6, "1..7");
      fCOM4 = 1;
    }
    if (card2 == 'C') {
      if (card1 == 'C') {
        SetSerialIfPorts(0, 10, "1..11");
        fCOM4 = 2;
      } else {
        SetSerialIfPorts(0, 6, "1..7");
        fCOM4 = 1;
      }
    }
  }
  FbridgeCount = FethCount / 2;
}

void TProductConfSettings::ApplyOrderCode() {
  TProductCodeBase* d = FCode.dcode();
  c_old = dynamic_cast<const TProductCode_Old*>(d);
  c_vu6 = dynamic_cast<const TProductCode_VU6*>(d);
  c_qbm = dynamic_cast<const TProductCode_QBM*>(d);
  c_hlk = dynamic_cast<const TProductCode_HLK*>(d);
  c_qb7 = dynamic_cast<const TProductCode_QB7*>(d);

  // An HLK code whose model letter names no product is derived like a code of no known kind.
  bool knownProduct = true;
  if (c_old != nullptr) {
    SetKindDefaults(c_old->typ());
  } else {
    if (c_vu6 != nullptr) {
      SetKindDefaults(svVU6e);
      FethCount = 3;
      FGPSPort[gw_gpsRS422] = -2;
      if (c_vu6->cGPSsync() != '1') FGPSPort[gw_gpsC1] = -2;
      if (c_vu6->cExpansionCard1() == 'L') {
        FGPSPort[gw_gpsOptical] = -2;
        FethCount = 5;
      }
      UpdateGPSSet();
      FbridgeCount = FethCount / 2;
    } else if (c_qb7 != nullptr) {
      SetKindDefaults(svQB7);
      FethCount = 4;
      FbridgeCount = 2;
    } else if (c_qbm != nullptr) {
      SetKindDefaults(svQBMC);
      FportProto.Include(13);
      setupGroups[11].Include(svQBMC);
      FioType = gw_iotNone;
      FethCount = 1;
      switch (c_qbm->cExpansionCard()) {
        case 'B': FioType = gw_iotQBM8DI; break;
        case 'D': FioType = gw_iotQBM8DI3DO; break;
        case 'E': FioType = gw_iotQBM16DI6DO; break;
        case 'L':
        case 'O': FethCount = 4; break;
        default: break;
      }
      FbridgeCount = FethCount / 2;
    } else if (c_hlk != nullptr) {
      const char model = c_hlk->cModel();
      if (model == 'L' || model == 'B' || model == 'C' || model == 'E' || model == 'G' || model == 'R') {
        ApplyHLK();
      } else {
        SetKindDefaults(svNone);
        knownProduct = false;
      }
    } else {
      SetKindDefaults(svNone);
      knownProduct = false;
      // A text that already carries the mark is not wrapped again, so a stored unknown
      // code survives any number of loads.
      const std::string typed = code();
      if (!IsWrappedUnknown(typed)) FCode.SetCode("Unknown(" + typed + ")");
    }
    FportProto.Include(29);
  }

  // The sub-type flags come before the event: its handlers read them.
  const bool newStyle = knownProduct && (c_vu6 != nullptr || c_qbm != nullptr || c_qb7 != nullptr || c_hlk != nullptr);
  FhasSensorSubType =
      knownProduct && (c_qbm != nullptr || c_qb7 != nullptr || c_hlk != nullptr ||
                       (c_vu6 != nullptr && c_vu6->cPortC1() == '2'));
  FhasVHPReadySubType = newStyle;

  if (onCodeChanged) onCodeChanged(this);
}

}  // namespace gw
