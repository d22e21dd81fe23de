#pragma once
// What the target device can do, derived from its order code each time the code changes.
// Other code asks this object instead of testing device kinds itself.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "setup_Constants.h"
#include "setup_productCode.h"

namespace gw {

class TProductConfSettings {
 public:
  // Capability group indexes of GetbsetupGroup.
  static constexpr int SetupGroupCount = 25;

  TProductConfSettings();
  TProductConfSettings(const TProductConfSettings&) = delete;
  TProductConfSettings& operator=(const TProductConfSettings&) = delete;

  std::string code() const { return FCode.code(); }
  // Trims; the same code again does nothing (no derivation, no event).
  void SetCode(std::string_view value);
  std::string code_disp() const;
  bool codeOld() const;
  bool isOldCode() const { return c_old != nullptr; }
  bool isValidCode() const { return FCode.isCodeSupported(); }

  int ethCount() const { return FethCount; }
  int bridgeCount() const { return FbridgeCount; }
  bool virtualInterfaces() const { return FvirtualInterfaces; }
  bool serialInterfaces() const { return FserialInterfaces; }
  TForm_SetupVer baseForm() const { return FbaseForm; }
  TConf_ioType ioType() const { return FioType; }
  std::uint8_t COM4() const { return fCOM4; }
  bool v4() const { return FV4; }
  void Setv4(bool value) { FV4 = value; }
  int GPSPortCount() const { return FGPSPortCount; }
  TGWGeneralGPSPortSet GPSSet() const { return FGPSSet; }
  const TByteSet& serialifPorts() const { return FserialifPorts; }
  const std::string& serialifPortsSt() const { return FserialifPortsSt; }
  TGWPRTProtocolSet portProto() const { return FportProto; }
  bool hasSensorSubType() const { return FhasSensorSubType; }
  bool hasVHPReadySubType() const { return FhasVHPReadySubType; }
  TGWSaveTypeSet OpenSetupTypes() const { return FOpenSetupTypes; }
  TGWSaveTypeSet SaveSetupTypes() const { return FSaveSetupTypes; }
  TGW_SaveType defaultSetupType() const { return FdefaultSetupType; }

  // Called after every derivation, with this object as sender.
  std::function<void(TProductConfSettings* Sender)> onCodeChanged;

  // Capability group g for the current kind; kinds with the v3/v4 switch answer the v4
  // flag for the groups that follow it. Out-of-range indexes answer false.
  bool GetbsetupGroup(int g) const;
  bool bsetupGroup_6() const { return GetbsetupGroup(0); }
  bool bsetupGroup_XML() const { return GetbsetupGroup(1); }
  bool bsetupGroup_Timezone() const { return GetbsetupGroup(2); }
  bool bsetupGroup_Mirroring3() const { return GetbsetupGroup(3); }
  bool bsetupGroup_DirectProtoTrans() const { return GetbsetupGroup(4); }
  bool bsetupGroup_ZRK_XA_IO() const { return GetbsetupGroup(5); }
  bool bsetupGroup_QBM_IO() const { return GetbsetupGroup(6); }
  bool bsetupGroup_newTCPIP() const { return GetbsetupGroup(8); }
  bool bsetupGroup_newTimeSettings() const { return GetbsetupGroup(9); }
  bool bsetupGroup_newLinuxConf() const { return GetbsetupGroup(10); }
  bool bsetupGroup_61850() const { return GetbsetupGroup(11); }
  bool bsetupGroup_NVP() const { return GetbsetupGroup(12); }
  bool bsetupGroup_WebServer() const { return GetbsetupGroup(13); }
  bool bsetupGroup_L2TP() const { return GetbsetupGroup(14); }
  bool bsetupGroup_OpenVPN() const { return GetbsetupGroup(15); }
  bool bsetupGroup_IPsec() const { return GetbsetupGroup(16); }
  bool bsetupGroup_GetLogs() const { return GetbsetupGroup(17); }
  bool bsetupGroup_COM() const { return GetbsetupGroup(19); }
  bool bsetupGroup_SSH() const { return GetbsetupGroup(20); }
  bool bsetupGroup_GPRSModem() const { return GetbsetupGroup(21); }
  bool bsetupGroup_OPCUA() const { return GetbsetupGroup(22); }
  bool DB2isZeroDB() const { return GetbsetupGroup(23); }
  bool bsetupGroup_PriSec() const { return GetbsetupGroup(24); }
  // Group 18 itself, without the v4 rule.
  bool bsetupGroup_v3v4Switch() const;
  // Group 10 as a v4 device sees it: true on every kind with the v3/v4 switch.
  bool bsetupGroup_newLinuxConfv4() const;

  // Protocols 14 (web server) and 31 (GPS) count as supported everywhere; 64 and up never.
  bool supportsProto(std::int64_t n) const;
  // Until the next derivation.
  void AddSupportedProto(TGWPRTProtocolSet protocols) { FportProto |= protocols; }
  // -2 not available, -1 available without a port, else the zero-based port.
  int GetGPSPorts(TGWGeneralGPSPort port) const;
  bool hasQBMio() const;
  bool IsNewQBMioType() const;
  bool hasSLCio() const;

 private:
  void InitSetupGroups();
  void SetKindDefaults(TForm_SetupVer kind);
  void ApplyOrderCode();
  void ApplyHLK();
  void UpdateGPSSet();
  void SetSerialIfPorts(int firstPort, int lastPort, std::string_view text);
  void SetSerialIfPorts(const TByteSet& ports, std::string_view text);
  bool HasV3V4Switch() const { return setupGroups[18].Contains(FbaseForm); }

  // At most one is set after a derivation: the family object of FCode as its own class.
  const TProductCode_Old* c_old = nullptr;
  const TProductCode_VU6* c_vu6 = nullptr;
  const TProductCode_QBM* c_qbm = nullptr;
  const TProductCode_HLK* c_hlk = nullptr;
  const TProductCode_QB7* c_qb7 = nullptr;

  std::array<TForm_SetupVerSet, SetupGroupCount> setupGroups{};
  std::uint32_t v4SWgroup = 0;
  TProductCode FCode;
  int FethCount = 1;
  TForm_SetupVer FbaseForm = svNone;
  TConf_ioType FioType = gw_iotNone;
  bool FV4 = false;
  int FbridgeCount = 0;
  TGWPRTProtocolSet FportProto;
  TGWSaveTypeSet FSaveSetupTypes;
  TGWSaveTypeSet FOpenSetupTypes;
  TGW_SaveType FdefaultSetupType = gw_fileCSV;
  bool FvirtualInterfaces = false;
  std::array<int, TGWGeneralGPSPortCount> FGPSPort{};
  int FGPSPortCount = 0;
  TGWGeneralGPSPortSet FGPSSet;
  bool FserialInterfaces = false;
  TByteSet FserialifPorts;
  std::string FserialifPortsSt;
  std::uint8_t fCOM4 = 0;
  bool FhasSensorSubType = false;
  bool FhasVHPReadySubType = false;
};

}  // namespace gw
