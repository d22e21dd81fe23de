#pragma once
// One communication port of the configured device: its line or network endpoint, the
// protocol on it with that protocol's settings, and the settings of the special port
// kinds (web server, SMS, modem, terminal, ICMP, GPS, COMTRADE, IEC 104, redundancy).
#include <cstdint>
#include <string>

#include "IPTypes.h"
#include "setup_Constants.h"
#include "setup_modelRoutines.h"
#include "setup_prisec.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs2.h"

namespace gw {

class TUniqueString;
class TGWSetupBaseData;

struct ProtoSMSData {
  std::string PhoneNumber;
  std::int32_t MaxSMSCount = 50;
  bool AllowReboot = false;
  bool AllowCommands = false;
};

class Port : public TObjOwnerPort {
 public:
  explicit Port(const Port* copyFrom = nullptr);
  // A port releases its name when it goes.
  ~Port() override;
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  void initDef();
  void CopyPrt(const Port* copyFrom);

  // ---- TObjOwnerPort ----
  std::uint8_t GetProtocol() override { return Protocol; }
  bool GetisVirtualPort() override { return isVirtualPort(); }
  std::uint8_t protocol() const { return Protocol; }
  void SetProtocol(std::uint8_t v) { Protocol = v; }

  // The document the port belongs to, none when it has none (or is of another kind).
  TGWSetupBaseData* Doc() const;

  TGWPortFieldsSet getEnabledFields() const;
  bool canHaveIEC104Params() const;
  bool canbeASDUTransfer() const {
    return Protocol == 0 && (FupProtocolSubVersion == 1 || FupProtocolSubVersion == 2 || FupProtocolSubVersion == 4);
  }
  bool canbeTranslationA() const { return Protocol == 1; }
  bool canbeTranslationB() const { return Protocol == 0 && FupProtocolSubVersion == 4; }
  std::uint8_t canbeTranslation() const { return canbeTranslationB() ? 2 : (canbeTranslationA() ? 1 : 0); }
  std::string GetIfIPAddrDef(const std::string& def) const;
  bool hasRepeatedComment() const;
  // The comment leaves the document's name list; the port stays where it is.
  void ReleaseComment();
  // The port enters the document's port list: from now on its name counts.
  void AttachComment();
  // The port leaves the document's port list: its name no longer counts.
  void DetachComment();

  // ---- Properties with behaviour ----
  const TCPIP& tcp_ip() const { return Ftcp_ip; }
  TCPIP& tcp_ipRef() { return Ftcp_ip; }
  void Settcp_ip(const TCPIP& v) { Ftcp_ip = v; }
  TGWSubTypeUpTimeChoice SubTypeUpTimeChoice() const { return FSubTypeUpTimeChoice; }
  void SetSubTypeUpTimeChoice(TGWSubTypeUpTimeChoice v);
  std::uint8_t connectionType() const { return FconnectionType; }
  void SetconnectionType(std::uint8_t v) { FconnectionType = v; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& v);
  std::string chatFileText() const;
  void SetchatFileText(const std::string& v);
  std::uint16_t upProtocolSubVersion() const { return FupProtocolSubVersion; }
  void SetupProtocolSubVersion(std::uint16_t v);
  std::uint16_t upProtocolSubversionBin() const { return static_cast<std::uint16_t>(FupProtocolSubVersion - 1); }
  void SetupProtocolSubversionBin(std::uint16_t v) { SetupProtocolSubVersion(static_cast<std::uint16_t>(v + 1)); }
  std::uint8_t CauseOfTransmissionLength() const;
  void SetCauseOfTransmissionLength(std::uint8_t v) { FCauseOfTransmissionLength = v; }
  bool templateReq() const { return FPortType == 1; }
  void SettemplateReq(bool v);
  bool templateTemp() const { return FPortType == 2; }
  void SettemplateTemp(bool v);
  std::uint8_t PortType() const { return FPortType; }
  std::uint8_t allowTimeSync() const { return FallowTimeSync; }
  void SetallowTimeSync(std::uint8_t v) { FallowTimeSync = v & 1U; }
  std::string GprsDeviceIdentificationStr() const;
  void SetGprsDeviceIdentificationStr(const std::string& v);
  std::string iec104CyclicAI_st() const;
  void Setiec104CyclicAI_st(const std::string& v);
  bool isVirtualPort() const;
  std::string statusObjID() const;
  bool statusAddrRepeating() const;
  std::int32_t inMirrorGroup() const { return FinMirrorGroup; }
  void SetinMirrorGroup(std::int32_t v) { FinMirrorGroup = v; }
  std::int32_t inTranslationGroup() const { return FinTranslationGroup; }
  void SetinTranslationGroup(std::int32_t v) { FinTranslationGroup = v; }
  std::int32_t inTransparentGroup() const { return FinTransparentGroup; }
  void SetinTransparentGroup(std::int32_t v) { FinTransparentGroup = v; }

  // ---- Plain fields ----
  TGWSetupCData* parent = nullptr;
  bool UpperChannel = false;
  std::uint8_t baudRate = 6;
  std::uint8_t Parity = 0;
  std::uint8_t stopBits = 0;
  std::uint8_t IECobjAddrLength = 1;
  std::uint8_t Protocol = 0;
  std::uint8_t loDevAddrLength = 0;
  std::uint8_t timeoutCount = 0;
  std::uint8_t ASDUaddrLen = 1;
  std::uint8_t portLinkaddressLength = 1;
  std::uint8_t allowRouting = 0;
  std::uint8_t dataBits = 0;
  std::uint8_t loggingMode = 0;
  std::uint8_t supressEcho = 0;
  TUINT32s disableTimeout{0};
  std::uint16_t portLinkaddress = 0;
  std::uint16_t IECportASDUaddress = 0;
  TUINT32ms pollDelay{0};
  TUINT32ms queryTimeout{0};
  std::uint32_t ControlTakeOverDOobjAddr = 0;
  std::uint32_t ControlTakeOverDIobjAddr = 0;
  std::uint16_t webPort = 80;
  std::string chatFile;
  bool UseDtrAsPower = false;
  std::int32_t ConnectionCheckPeriod = 20;
  std::int32_t GprsDeviceIdentification = 0;
  bool useGprsDeviceIdentification = false;
  std::int32_t statusAddr = 0;
  // Kept by the document's port-status logic; not owned.
  Objekt* statusObj = nullptr;
  std::uint8_t resetEventHours = 0;
  std::string TimezoneName = "localtime";
  bool TZ_OK = true;
  std::string ifname = "eth0";
  std::string httpUser, httpPassword;
  std::string httpcrt, httpkey;
  std::string httpcrt_fn, httpkey_fn;
  bool httpForbOutputs = true;
  bool httpForbidFileTransfer = true;
  bool httpCustomContent = false;
  bool httpEnableLogging = true, httpEnableSysLog = true, httpEnableEvents = true, httpEnableGenInfo = true,
       httpEnableConfig = true;
  bool httpEnableSms = false;
  std::uint16_t httpWebSocketPort = 90;
  bool httpS = true;
  std::string httpIpAddr = "0.0.0.0";
  std::int32_t httpPortNr = 0;
  std::string httpResponseInterface = "eth0";
  std::string httpPeriod = "0";
  std::string httpControllerID;
  bool WebServerSSLEnabled = false, WebServerDeviceKey = false;
  ProtoSMSData SMSData;
  bool repeatedComment = false;
  bool comtrade = false;
  std::string comtradeLF;
  TCyclicAISelection iec104CyclicAI = gw_cai_OFF;
  bool iec104SendTestFrame = true;
  TIEC104Params iec104Params;
  TPriSec prisec;

 protected:
  TCPIP Ftcp_ip;
  std::uint8_t FPortType = 0;
  TGWSubTypeUpTimeChoice FSubTypeUpTimeChoice = gw_stutcWithLongTimetag;
  std::uint8_t FconnectionType = 0;
  std::int32_t FinTransparentGroup = -1;
  std::int32_t FinTranslationGroup = -1;
  std::int32_t FinMirrorGroup = -1;
  std::uint16_t FupProtocolSubVersion = 1;
  std::string FchatFileText;
  std::string FComment;
  TUniqueString* FUniqueComment = nullptr;
  // In the document's port list: only listed ports count their names, so a copy
  // (a clipboard or dialog copy) never makes a real port look repeated.
  bool FListed = false;
  std::uint8_t FallowTimeSync = 0;
  std::uint8_t FCauseOfTransmissionLength = 1;
};

}  // namespace gw
