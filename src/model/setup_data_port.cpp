/*
 * Holds the state of one port and keeps it in step with the document it belongs to, which it
 * reaches through parent by way of Doc(). Without a document the setters just store their values,
 * and the queries fall back to the port's own fields or to a fixed answer. The comment is the most
 * tightly coupled part: a port in the document's list holds a counted entry in a shared name list,
 * and attach, rename, release and destruction must keep that count right. Other methods work out
 * which fields apply from the protocol, connection type and sub-version.
 */
#include "setup_data_port.h"

#include "gw_text.h"
#include "setup_LinuxConf.h"
#include "setup_data_device.h"
#include "setup_data_pseudo.h"
#include "setup_datab_doc.h"
#include "setup_uniqueStrings.h"

namespace gw {

namespace {

bool IsTcpIp(std::uint8_t connectionType) {
  return TcpIpConnTypes.Contains(static_cast<TGWPortConnType>(connectionType));
}

// Kinds whose modem chat text lives in the Linux configuration.
bool ChatInLinuxConf(TForm_SetupVer v) { return v == svQBMC || v == svQBM || v == svVUV || v == svHLG; }

}  // namespace

// The defaults come first because CopyPrt leaves some members alone, such as Fid, the port type
// and the group numbers. While it copies, the new port borrows the source's parent, but FListed is
// still false, so the copied name is not counted and dropping parent afterwards leaves no entry
// behind.
Port::Port(const Port* copyFrom) {
  initDef();
  if (copyFrom) {
    CopyPrt(copyFrom);
    // A copy belongs to no document until it is put into one: it may outlive the
    // document it was made from.
    parent = nullptr;
  }
}

// The release goes through parent, so a port whose name is still counted must be destroyed while
// its document is alive.
Port::~Port() { ReleaseComment(); }

TGWSetupBaseData* Port::Doc() const { return parent ? parent->AsBaseData() : nullptr; }

void Port::initDef() {
  Ftcp_ip.Default();
  FPortType = 0;
  FSubTypeUpTimeChoice = gw_stutcWithLongTimetag;
  SetconnectionType(0);
  FinTransparentGroup = FinTranslationGroup = FinMirrorGroup = -1;
  // The old name leaves the old document's list; the empty one joins none.
  ReleaseComment();
  // Must follow the release above, which finds the name list through parent. With parent gone,
  // SetComment("") below only stores the text.
  parent = nullptr;
  SetComment("");
  Fid = 0;
  UpperChannel = false;
  baudRate = 6;
  Parity = 0;
  stopBits = 0;
  IECobjAddrLength = 1;
  Protocol = 0;
  loDevAddrLength = 0;
  timeoutCount = 0;
  ASDUaddrLen = 1;
  portLinkaddressLength = 1;
  allowRouting = 0;
  dataBits = 0;
  loggingMode = 0;
  supressEcho = 0;
  disableTimeout = 0;
  portLinkaddress = 0;
  IECportASDUaddress = 0;
  pollDelay = 0;
  queryTimeout = 0;
  SetupProtocolSubVersion(1);
  ControlTakeOverDOobjAddr = ControlTakeOverDIobjAddr = 0;
  webPort = 80;
  chatFile.clear();
  FchatFileText.clear();
  UseDtrAsPower = false;
  ConnectionCheckPeriod = 20;
  GprsDeviceIdentification = 0;
  useGprsDeviceIdentification = false;
  statusAddr = 0;
  statusObj = nullptr;
  resetEventHours = 0;
  TimezoneName = "localtime";
  TZ_OK = true;
  SetallowTimeSync(0);
  ifname = "eth0";
  httpUser.clear();
  httpPassword.clear();
  httpcrt.clear();
  httpkey.clear();
  httpForbOutputs = httpForbidFileTransfer = true;
  httpCustomContent = false;
  httpEnableLogging = httpEnableSysLog = httpEnableEvents = httpEnableGenInfo = httpEnableConfig = true;
  httpEnableSms = false;
  httpWebSocketPort = 90;
  httpS = true;
  httpIpAddr = "0.0.0.0";
  httpPortNr = 0;
  httpResponseInterface = "eth0";
  httpPeriod = "0";
  httpControllerID.clear();
  WebServerSSLEnabled = WebServerDeviceKey = false;
  SMSData = ProtoSMSData{};
  SetCauseOfTransmissionLength(1);
  repeatedComment = false;
  comtrade = false;
  comtradeLF.clear();
  iec104CyclicAI = gw_cai_OFF;
  iec104SendTestFrame = true;
  iec104Params.init();
  prisec.Default();
  prisec.mode = psm_sec;
  prisec.wsport = 0;
}

// Copies settings, not identity: Fid, FPortType, the three group numbers, statusObj and FListed
// keep the target's values. A target that already has a document stays in it. Null or the port
// itself changes nothing.
void Port::CopyPrt(const Port* c) {
  if (!c || c == this) return;
  if (!parent) parent = c->parent;
  UpperChannel = c->UpperChannel;
  baudRate = c->baudRate;
  Parity = c->Parity;
  stopBits = c->stopBits;
  IECobjAddrLength = c->IECobjAddrLength;
  Protocol = c->Protocol;
  loDevAddrLength = c->loDevAddrLength;
  timeoutCount = c->timeoutCount;
  disableTimeout = c->disableTimeout;
  ASDUaddrLen = c->ASDUaddrLen;
  portLinkaddressLength = c->portLinkaddressLength;
  allowRouting = c->allowRouting;
  dataBits = c->dataBits;
  SetconnectionType(c->FconnectionType);
  supressEcho = c->supressEcho;
  portLinkaddress = c->portLinkaddress;
  IECportASDUaddress = c->IECportASDUaddress;
  pollDelay = c->pollDelay;
  // Runs after portLinkaddressLength was copied, so with a sub-version other than 0 or 1 the copy
  // ends with length 1, whatever the source held.
  SetupProtocolSubVersion(c->FupProtocolSubVersion);
  queryTimeout = c->queryTimeout;
  resetEventHours = c->resetEventHours;
  // Written straight to the field: the setter would also rewrite the time type of the objects on
  // this port's devices.
  FSubTypeUpTimeChoice = c->FSubTypeUpTimeChoice;
  ControlTakeOverDOobjAddr = c->ControlTakeOverDOobjAddr;
  ControlTakeOverDIobjAddr = c->ControlTakeOverDIobjAddr;
  webPort = c->webPort;
  // Copies the port's own text only; going through SetchatFileText could overwrite the chat file
  // in the target document's Linux configuration.
  FchatFileText = c->FchatFileText;
  chatFile = c->chatFile;
  UseDtrAsPower = c->UseDtrAsPower;
  GprsDeviceIdentification = c->GprsDeviceIdentification;
  useGprsDeviceIdentification = c->useGprsDeviceIdentification;
  ConnectionCheckPeriod = c->ConnectionCheckPeriod;
  TimezoneName = c->TimezoneName;
  TZ_OK = c->TZ_OK;
  SetallowTimeSync(c->FallowTimeSync);
  ifname = c->ifname;
  httpUser = c->httpUser;
  httpPassword = c->httpPassword;
  httpForbOutputs = c->httpForbOutputs;
  httpForbidFileTransfer = c->httpForbidFileTransfer;
  httpCustomContent = c->httpCustomContent;
  httpEnableLogging = c->httpEnableLogging;
  httpEnableSysLog = c->httpEnableSysLog;
  httpEnableEvents = c->httpEnableEvents;
  httpEnableGenInfo = c->httpEnableGenInfo;
  httpEnableConfig = c->httpEnableConfig;
  httpEnableSms = c->httpEnableSms;
  httpWebSocketPort = c->httpWebSocketPort;
  httpS = c->httpS;
  httpIpAddr = c->httpIpAddr;
  httpPortNr = c->httpPortNr;
  httpResponseInterface = c->httpResponseInterface;
  httpPeriod = c->httpPeriod;
  httpControllerID = c->httpControllerID;
  httpcrt = c->httpcrt;
  httpkey = c->httpkey;
  httpcrt_fn = c->httpcrt_fn;
  httpkey_fn = c->httpkey_fn;
  WebServerSSLEnabled = c->WebServerSSLEnabled;
  WebServerDeviceKey = c->WebServerDeviceKey;
  SMSData = c->SMSData;
  // Goes through the setter so that a listed target swaps its counted name instead of keeping the
  // old one counted.
  SetComment(c->FComment);
  repeatedComment = c->repeatedComment;
  Ftcp_ip = c->Ftcp_ip;
  // The getter gives 1 where the length does not apply, so a stored 2 under sub-version 4 arrives
  // in the copy as 1.
  SetCauseOfTransmissionLength(c->CauseOfTransmissionLength());
  comtrade = c->comtrade;
  comtradeLF = c->comtradeLF;
  iec104CyclicAI = c->iec104CyclicAI;
  iec104SendTestFrame = c->iec104SendTestFrame;
  iec104Params = c->iec104Params;
  prisec = c->prisec;
  loggingMode = c->loggingMode;
  statusAddr = c->statusAddr;
}

// A few protocols have a fixed set of fields. The others start from nearly all fields and lose
// those that do not fit, so the order of the steps matters.
TGWPortFieldsSet Port::getEnabledFields() const {
  using S = TGWPortFieldsSet;
  switch (Protocol) {
    case 14:
    case 26: return S{gw_pfProtocol, gw_pfTcpIP, gw_pfComment};
    case 22: return S{gw_pfProtocol};
    case 27: return S{gw_pfProtocol, gw_pfBaudRate, gw_pfCommunicationMode, gw_pfComment};
    case 29:
      return S{gw_pfProtocol, gw_pfTcpIP, gw_pfQueryTimeout, gw_pfFailedQueryCountfordisablingcontr,
               gw_pfQueryIntervalforRetryBalmode, gw_pfWatchdog, gw_pfComment};
    case 31: return S{gw_pfComment};
    case 37: return S{gw_pfProtocol, gw_pfPortLinkAddress, gw_pfComment};
    default: break;
  }
  S r = AllPortFields - gw_pfWatchdog;
  if (IsTcpIp(FconnectionType)) r = r - S{gw_pfBaudRate, gw_pfParity, gw_pfStopBit, gw_pfDataBits};
  else r = r - gw_pfTcpIP;
  // Odd protocol numbers lose the link address, ASDU, routing and time settings here; protocol 5
  // gets its link address back at the end.
  if (Protocol % 2 == 1)
    r = r - S{gw_pfPortLinkAddress, gw_pfPortLinkAddressLength, gw_pfIECPortASDUAddress, gw_pfLengthOfASDUAddress,
              gw_pfIECObjectLength, gw_pfUpProtocolSubVersion, gw_pfAllowRouting, gw_pfTimeSettings,
              gw_pfAllowTimeSync};
  if (Protocol != 17) r = r - gw_pfModemChatFile;
  if (Protocol == 0) {
    if (FupProtocolSubVersion > 1) r = r - S{gw_pfPortLinkAddressLength, gw_pfCauseOfTransmissionLength};
    if (FupProtocolSubVersion == 4) r = r - gw_pfPortLinkAddress;
  }
  if (Protocol != 0 && Protocol != 2) r = r - gw_pfStatusAddr;
  // Together with the sub-version step above, this leaves the field only to protocol 0 with
  // sub-version 1: a 2 passes this test but was already stripped for being above 1.
  if (Protocol != 0 || (FupProtocolSubVersion != 1 && FupProtocolSubVersion != 2))
    r = r - gw_pfCauseOfTransmissionLength;
  // An intersection only narrows: a TCP/IP port does not regain the baud rate removed earlier,
  // although it is named here.
  if (Protocol == 18)
    r = r & S{gw_pfProtocol, gw_pfBaudRate, gw_pfParity, gw_pfStopBit, gw_pfDataBits, gw_pfCommunicationMode,
              gw_pfTcpIP, gw_pfPortLinkAddress, gw_pfComment};
  if (Protocol == 5 || Protocol == 34) r.Include(gw_pfPortLinkAddress);
  return r;
}

// Protocol 0 needs TCP/IP and its own sub-version 4. Protocol 1 needs TCP/IP and sub-version 4 on
// each device it owns; the first device that differs ends the loop with false. With no devices or
// no document, TCP/IP alone decides.
bool Port::canHaveIEC104Params() const {
  const bool base = (Protocol == 0 || Protocol == 1) && IsTcpIp(FconnectionType);
  if (Protocol == 0) return base && FupProtocolSubVersion == 4;
  if (Protocol != 1) return false;
  bool result = base;
  if (auto* doc = Doc()) {
    for (std::int32_t i = 0; i < doc->DeviceCount() && result; ++i) {
      Device* d = doc->GetDevF(i);
      if (d->OwnerPort() == this) result = d->ProtocolSubVersionNr() == 4;
    }
  }
  return result;
}

// The default stands in only when the lookup gives a blank address. A blank interface name or a
// missing document gives an empty text, not the default.
std::string Port::GetIfIPAddrDef(const std::string& def) const {
  auto* doc = Doc();
  if (Trim(ifname).empty() || !doc) return "";
  std::string ip = doc->InterfaceIPAddress(ifname);
  return Trim(ip).empty() ? def : ip;
}

// The check for an entry already held keeps a second call from counting the name twice.
void Port::AttachComment() {
  FListed = true;
  if (auto* doc = Doc(); doc && !FUniqueComment) FUniqueComment = doc->Port_USTL().vInc(FComment);
}

void Port::ReleaseComment() {
  // Only a counted name asks the document: a copy may outlive the document it came from.
  if (!FUniqueComment) return;
  // The entry is found by its text, so FComment must still hold the counted name here. FListed
  // stays set, so a later SetComment counts the new name again.
  if (auto* doc = Doc()) doc->Port_USTL().vDec(FComment);
  FUniqueComment = nullptr;
}

void Port::DetachComment() {
  ReleaseComment();
  FListed = false;
}

// Only an entry with a count of exactly 1 is unique; a port whose name is not counted also answers
// true.
bool Port::hasRepeatedComment() const { return !FUniqueComment || FUniqueComment->Count != 1; }

void Port::SetSubTypeUpTimeChoice(TGWSubTypeUpTimeChoice v) {
  FSubTypeUpTimeChoice = v;
  auto* doc = Doc();
  // Devices are matched by port number, so without a valid number in a document the choice is
  // stored but reaches no objects.
  if (!doc || Fid < 0 || Fid >= doc->PortCount()) return;
  for (std::int32_t i = 0; i < doc->DeviceCount(); ++i) {
    Device* d = doc->GetDevF(i);
    if (d->PortNr() != Fid) continue;
    for (Objekt* o : d->ObjectList()) o->SetTimeTypeUp(static_cast<std::uint8_t>(v));
  }
}

void Port::SetComment(const std::string& v) {
  if (auto* doc = Doc(); doc && FListed) {
    // Never taken from another holder's count: an unregistered comment only adds.
    FUniqueComment = FUniqueComment ? doc->Port_USTL().replace(FComment, v) : doc->Port_USTL().vInc(v);
  }
  // Assigned last, because replace above needs the old text to give up its count.
  FComment = v;
}

std::string Port::chatFileText() const {
  auto* doc = Doc();
  if (doc && ChatInLinuxConf(doc->gwVersion2()))
    if (TLinuxConf* lc = doc->LinuxConfBase()) return lc->file_modem_chat->content();
  return FchatFileText;
}

// On the kinds that keep the text in the Linux configuration, the document's ports share one chat
// file, so a change through one port shows in the others. The port's own copy is written as well
// and serves as the fallback.
void Port::SetchatFileText(const std::string& v) {
  FchatFileText = v;
  auto* doc = Doc();
  if (doc && ChatInLinuxConf(doc->gwVersion2()))
    if (TLinuxConf* lc = doc->LinuxConfBase()) lc->file_modem_chat->Setcontent(v);
}

// Any sub-version other than 0 or 1 forces the link address length to 1, so code that sets both
// must set the length afterwards.
void Port::SetupProtocolSubVersion(std::uint16_t v) {
  FupProtocolSubVersion = v;
  if (v != 0 && v != 1) portLinkaddressLength = 1;
}

// The stored length counts only for protocols 0 and 1 with sub-version 0 or 1. Otherwise the
// answer is 1, while the stored value stays and reappears if the port switches back.
std::uint8_t Port::CauseOfTransmissionLength() const {
  if ((Protocol == 0 || Protocol == 1) && (FupProtocolSubVersion == 0 || FupProtocolSubVersion == 1))
    return FCauseOfTransmissionLength;
  return 1;
}

// FPortType holds one state, so the two template flags exclude each other. Switching a flag off
// clears only its own state: with FPortType 2, false here leaves 2.
void Port::SettemplateReq(bool v) {
  if (v) FPortType = 1;
  else if (FPortType == 1) FPortType = 0;
}

void Port::SettemplateTemp(bool v) {
  if (v) FPortType = 2;
  else if (FPortType == 2) FPortType = 0;
}

std::string Port::GprsDeviceIdentificationStr() const {
  std::string s = std::to_string(GprsDeviceIdentification);
  // Pads to six characters: 42 gives "000042", while 1234567 is too long and gives "000000".
  if (s.size() > 6) return "000000";
  return std::string(6 - s.size(), '0') + s;
}

void Port::SetGprsDeviceIdentificationStr(const std::string& v) { GprsDeviceIdentification = StrToIntDef(v, 0); }

std::string Port::iec104CyclicAI_st() const {
  switch (iec104CyclicAI) {
    case gw_cai_OnePerSec: return "OnePerSec";
    case gw_cai_AllPerSec: return "AllPerSec";
    default: return "";
  }
}

// Letter case is ignored and the spaced spellings are accepted. Anything else means off, including
// the empty text that iec104CyclicAI_st gives for off.
void Port::Setiec104CyclicAI_st(const std::string& v) {
  std::string u = UpperCase(v);
  if (u == "ONEPERSEC" || u == "ONE PER SEC") iec104CyclicAI = gw_cai_OnePerSec;
  else if (u == "ALLPERSEC" || u == "ALL PER SEC") iec104CyclicAI = gw_cai_AllPerSec;
  else iec104CyclicAI = gw_cai_OFF;
}

bool Port::isVirtualPort() const {
  auto* doc = Doc();
  return doc && static_cast<const Port*>(doc->VirtualPort()) == this;
}

// The protocol test matches getEnabledFields, which offers the status address only to protocols 0
// and 2; a leftover address under another protocol gives no ID.
std::string Port::statusObjID() const {
  if (statusObj && statusAddr > 0 && (Protocol == 0 || Protocol == 2)) return statusObj->portStatusID();
  return "";
}

bool Port::statusAddrRepeating() const {
  return statusAddr > 0 && statusObj && statusObj->upAddrState()->isDuplicateUpAddrTypeInUse();
}

}  // namespace gw
