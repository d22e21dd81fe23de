// The "Device" element of a master-protocol device and of a slave-protocol port: the
// "Protocol" element with its settings, the links between protocols, and the objects.
#include <algorithm>

#include "gw_error.h"
#include "iec61850_data.h"
#include "iec61850_filter.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLProtocolTables.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_data_pseudo.h"
#include "setup_generalConf.h"
#include "setup_typeDefs.h"
#include "xml_binding.h"

namespace gw {

namespace {

std::string Num(std::int64_t v) { return std::to_string(v); }

bool Listed(const std::vector<std::uint8_t>& protocols, bool except, std::uint8_t proto) {
  const bool in = protocols.empty() || std::find(protocols.begin(), protocols.end(), proto) != protocols.end();
  return except ? !in : in;
}

void AddIecAddress(pugi::xml_node proto, std::int64_t link, std::int64_t linkLen, std::int64_t asdu, std::int64_t asduLen,
                   std::int64_t objLen, std::int64_t cotLen) {
  pugi::xml_node a = AddElem(proto, "Address");
  AddTextElem(a, "LinkAddress", Num(link));
  AddTextElem(a, "LinkAddressLength", Num(linkLen));
  AddTextElem(a, "AsduAddress", Num(asdu));
  AddTextElem(a, "AsduAddressLength", Num(asduLen));
  AddTextElem(a, "ObjectAddressLength", Num(objLen));
  AddTextElem(a, "CauseOfTransmissionLength", Num(cotLen));
}

void AppendParsedXml(pugi::xml_node parent, const std::string& text, const char* what) {
  pugi::xml_document d;
  // As a fragment, so that text beside the root stays visible instead of being dropped.
  const pugi::xml_parse_result r = d.load_string(text.c_str(), pugi::parse_default | pugi::parse_fragment);
  if (!r)
    throw EXMLDocError(std::string("The IED's ") + what + " is no XML: " + r.description() + " at offset " +
                       std::to_string(r.offset));
  // The device's reader takes one root element: anything else would be lost there.
  pugi::xml_node root;
  for (pugi::xml_node c : d.children()) {
    if (c.type() == pugi::node_element) {
      if (root)
        throw EXMLDocError(std::string("The IED's ") + what + " has a second root element <" + c.name() + ">");
      root = c;
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      const std::string_view v = c.value();
      if (v.find_first_not_of(" \t\r\n") != std::string_view::npos)
        throw EXMLDocError(std::string("The IED's ") + what + " has text outside its root element");
    }
  }
  if (!root) throw EXMLDocError(std::string("The IED's ") + what + " has no root element");
  parent.append_copy(root);
}

}  // namespace

// "hh:nn:ss.zzz". A time-of-day form would wrap at a day; the hours go on counting
// instead, so that a long interval never reads as a short one.
std::string MsToTimeText(std::int64_t ms) {
  if (ms < 0) ms = 0;
  const std::int64_t h = ms / 3600000, n = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
  auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string zz = std::to_string(z);
  zz.insert(0, 3 - zz.size(), '0');
  return two(h) + ":" + two(n) + ":" + two(s) + "." + zz;
}

// ---------------------------------------------------------------------------------------
// Protocol ids: which "Protocol" element each device and port gets, known before any is
// written, so that a link can name an element written later in the document.

void TKalvexXMLConf_DXML::PlanProtocolIds(const std::vector<TChannelPlan>& plan) {
  FDevProtId.clear();
  FPortProtId.assign(static_cast<std::size_t>(Conf().PortCount()), std::string());
  auto firstOfPort = [&](std::int32_t port, const std::string& id) {
    if (port >= 0 && port < static_cast<std::int32_t>(FPortProtId.size()) && FPortProtId[static_cast<std::size_t>(port)].empty())
      FPortProtId[static_cast<std::size_t>(port)] = id;
  };
  for (const TChannelPlan& ch : plan) {
    for (std::size_t k = 0; k < ch.devices.size(); ++k) {
      const Device* d = ch.devices[k];
      if (!d->InUse()) continue;
      const std::string id = "prot_" + Num(d->PortNr()) + "_" + Num(static_cast<std::int64_t>(k));
      FDevProtId[d] = id;
      firstOfPort(d->PortNr(), id);
    }
    for (const auto& [q, k] : ch.upPorts) firstOfPort(q->id(), "prot_" + Num(ch.c) + "_" + Num(k));
  }
}

std::string TKalvexXMLConf_DXML::PortProtocolId(std::int32_t port) const {
  return port >= 0 && port < static_cast<std::int32_t>(FPortProtId.size()) ? FPortProtId[static_cast<std::size_t>(port)]
                                                                             : std::string();
}

std::int32_t TKalvexXMLConf_DXML::TranslationPartner(std::int32_t portNr1) const {
  TIntegerRangeList& groups = Conf().GeneralConf->DirectProtoTrans2();
  for (std::int32_t i = 0; i < groups.Count(); ++i) {
    const TIntegerRange* g = groups.GetElem(i);
    if (!g || !g->IsInRange(portNr1)) continue;
    if (g->Count() != 2) return -1;
    const std::int32_t a = g->Getnumber(0), b = g->Getnumber(1);
    return a == portNr1 ? b : a;
  }
  return -1;
}

// The partner's first "Protocol" element; none when the partner writes no protocol
// element, as a link to nothing would only mislead the device.
void TKalvexXMLConf_DXML::AddTranslation(pugi::xml_node proto, std::int32_t portIndex) {
  const std::int32_t partner = TranslationPartner(portIndex + 1);
  if (partner < 1) return;
  const std::string target = PortProtocolId(partner - 1);
  if (!target.empty()) SetAttr(AddElem(proto, "Translation"), "target", target);
}

// ---------------------------------------------------------------------------------------
// Master devices

void TKalvexXMLConf_DXML::AddTimeSync(const Device* dev, pugi::xml_node parent) {
  pugi::xml_node t = AddElem(parent, "TimeSync");
  if (!dev->minTimeSync() && !dev->timeSyncForward()) {
    SetAttr(t, "isEnabled", "false");
    return;
  }
  SetAttr(t, "isEnabled", "true");
  if (dev->minTimeSync()) AddTextElem(t, "Interval", MsToTimeText(std::int64_t{dev->TimeSyncInterval()} * 1000));
  pugi::xml_node c = AddElem(t, "Correction");
  pugi::xml_node a = AddTextElem(c, "Absolute", "0");
  SetAttr(a, "isEnabled", "true");
  SetAttr(a, "unit", "millisecond");
  SetAttr(AddElem(c, "ConnectionSpeed"), "isEnabled", "true");
  if (dev->timeSyncForward()) AddBool(t, "Forwarding", true);
}

void TKalvexXMLConf_DXML::AddIec104Params(pugi::xml_node parent, const TIEC104Params& p) {
  pugi::xml_node e = AddElem(parent, "Iec104Params");
  AddTextElem(e, "t0", Num(p.t0.val));
  AddTextElem(e, "t1", Num(p.t1.val));
  AddTextElem(e, "t2", Num(p.t2.val));
  AddTextElem(e, "t3", Num(p.t3.val));
  AddTextElem(e, "w", Num(p.w));
  AddTextElem(e, "k", Num(p.k));
}

void TKalvexXMLConf_DXML::AddMasterElem(pugi::xml_node proto, TMasterElem e, Device* dev, const Port& prt,
                                        std::int32_t subVer) {
  const std::uint8_t protocol = dev->Protocol();
  switch (e) {
    case meAddressIEC:
      AddIecAddress(proto, dev->loDevLINKaddr(), dev->LinkAddrLen, dev->loDevASDUaddr(), dev->ASDUaddrLen,
                    dev->loDevObjAddrLen, dev->CauseOfTransmissionLength());
      break;
    case meAddressLink:
      AddTextElem(proto, "Address", Num(dev->loDevLINKaddr()));
      break;
    case meAddressEN62056:
      AddTextElem(proto, "Address", dev->EN62056Address());
      break;
    case meMCC:
      AddTextElem(proto, "MCC", dev->EN62056MCC());
      break;
    case meMode:
      AddTextElem(proto, "Mode", GWProtocolSubVersionNames[static_cast<std::size_t>(subVer)]);
      break;
    case meAddressDali: {
      pugi::xml_node a = AddTextElem(proto, "Address", Num(dev->loDevLINKaddr()));
      static constexpr const char* kDaliTypes[] = {"", "short", "group", "broadcast"};
      if (dev->loDevASDUaddr() >= 1 && dev->loDevASDUaddr() <= 3) SetAttr(a, "type", kDaliTypes[dev->loDevASDUaddr()]);
      break;
    }
    case meAddressDNP: {
      pugi::xml_node a = AddElem(proto, "Address");
      AddTextElem(a, "Local", Num(dev->loDevASDUaddr()));
      AddTextElem(a, "Remote", Num(dev->loDevLINKaddr()));
      break;
    }
    case mePeriods: {
      pugi::xml_node p = AddElem(proto, "Periods");
      AddTextElem(p, "Integrity", Num(dev->DNPIntegrityScanPeriod()));
      AddTextElem(p, "Class1", Num(dev->DNPScan1Period()));
      AddTextElem(p, "Class2", Num(dev->DNPScan2Period()));
      AddTextElem(p, "Class3", Num(dev->DNPScan3Period()));
      break;
    }
    case meCommunicationDelay:
      AddCommunicationDelayMs(proto, std::int64_t{prt.pollDelay.val});
      break;
    case mePollingTimeout:
      AddPollingTimeoutMs(proto, std::int64_t{prt.queryTimeout.val});
      break;
    case meTimeSync:
      AddTimeSync(dev, proto);
      break;
    case meTimeoutRemoveCount:
      AddTextElem(proto, "TimeoutRemoveCount", Num(prt.timeoutCount));
      break;
    case meTimeoutRemoveTime:
      AddTimeoutRemoveTimeS(proto, std::int64_t{prt.disableTimeout.val});
      break;
    case meReplaceTime:
      AddBool(proto, "ReplaceTime", prt.resetEventHours == 1);
      break;
    case meWatchdog:
      AddBool(proto, "Watchdog", prt.resetEventHours == 1);
      break;
    case meTypeSubVersion: {
      pugi::xml_node t = AddTextElem(proto, "Type", GWProtocolSubVersionNames[static_cast<std::size_t>(subVer)]);
      SetAttr(t, "SubVersion", Num(subVer));
      SetAttr(t, "isMaster", "true");
      break;
    }
    case meTypeProtocol: {
      pugi::xml_node t = AddElem(proto, "Type");
      if (protocol == 3 || protocol == 7) SetAttr(t, "SubVersion", Num(dev->ProtocolSubVersionBin() & 0xFF));
      SetAttr(t, "isMaster", "true");
      SetElemText(t, GWProtocolShortNames[protocol]);
      if (protocol == 3) {
        TDeviceProtSubVer& sv = dev->ProtocolSubVersion();
        if (sv.modbus_subtypeBin() == 1) SetAttr(t, "subType", "RTU");
        if (sv.modbus_subtypeBin() == 2) SetAttr(t, "subType", "TCP");
        SetAttr(t, "rmObjectsOnMissingError", BoolText(sv.modbus_rmObjectsOnMissingError()));
        if (dev->modbus_AOBatchMode.IsSet()) SetAttr(t, "aoBatchMode", dev->modbus_AOBatchMode.ToText());
        if (dev->modbus_AOBatchWindowMs.IsSet()) SetAttr(t, "aoBatchWindowMs", Num(dev->modbus_AOBatchWindowMs.val));
      }
      break;
    }
    case me61850Client: {
      T61850Filter& f = dev->iec61850F();
      const TIEDItem* ied = f.ied;
      if (!ied) break;
      AddBool(proto, "ClientPoll", dev->iec61850RCList().pollingMode());
      const struct {
        const char* name;
        const std::string& value;
        bool supplied;
      } osi[] = {
          {"OSI-TSEL", ied->osiTsel(), ied->FosiTselSupplied},
          {"OSI-SSEL", ied->osiSsel(), ied->FosiSselSupplied},
          {"OSI-PSEL", ied->osiPsel(), ied->FosiPselSupplied},
          {"OSI-AP-Title", ied->osiApTitle(), ied->FosiApTitleSupplied},
          {"OSI-AP-Invoke", ied->osiApInvoke(), ied->FosiApInvokeSupplied},
          {"OSI-AE-Qualifier", ied->osiAeQualifier(), ied->FosiAeQualifierSupplied},
          {"OSI-AE-Invoke", ied->osiAeInvoke(), ied->FosiAeInvokeSupplied},
      };
      for (const auto& o : osi) {
        pugi::xml_node p = AddTextElem(proto, "P", o.value);
        SetAttr(p, "type", o.name);
        SetAttr(p, "supplied", BoolText(o.supplied));
      }
      if (!ied->reportSettingsXml().empty()) AppendParsedXml(proto, ied->reportSettingsXml(), "report settings");
      if (!ied->dynDataSetXml().empty()) AppendParsedXml(proto, ied->dynDataSetXml(), "dynamic data sets");
      break;
    }
  }
}

void TKalvexXMLConf_DXML::AddDevice(pugi::xml_node elem, Device* dev, std::int32_t k) {
  TGWSetupData& conf = Conf();
  if (k < 0) k = dev->id();
  const std::string n = Num(dev->PortNr()) + "_" + Num(k);
  SetAttr(elem, "id", "dev_" + n);
  SetAttr(elem, "logger", LoggerName(dev->Comment()));
  pugi::xml_node proto = AddProtocol(elem, "prot_" + n);
  // The comment goes before "unique", as the format lists it.
  proto.insert_attribute_after("comment", proto.attribute("id"));
  SetAttr(proto, "comment", dev->Comment());

  AddBool(proto, "GeneralInterrogationForwarding", dev->ForwardGI == 0);

  Port* owner = dev->OwnerPortQuiet();
  // A device without a port has only the port defaults to write.
  const Port& prt = owner ? *owner : *conf.defaultPort();
  const std::uint8_t protocol = dev->Protocol();
  const std::int32_t subVer = dev->ProtocolSubVersionNr();
  if (IsMasterFamilyA(subVer)) {
    for (const TMasterElem e : MasterFamilyA()) AddMasterElem(proto, e, dev, prt, subVer);
  } else {
    for (const TMasterRow& row : MasterFamilyB())
      if (Listed(row.protocols, false, protocol))
        for (const TMasterElem e : row.elems) AddMasterElem(proto, e, dev, prt, subVer);
  }

  // Tail.
  const bool can104 = owner && owner->canHaveIEC104Params();
  if (!prt.iec104SendTestFrame && subVer == 4 && can104) AddBool(proto, "SendTestFrame", false);
  if (subVer == 4 && can104 && prt.iec104Params.isValid()) AddIec104Params(proto, prt.iec104Params);
  if (!dev->iec10XExpectActTerm && protocol == 1) AddBool(proto, "ExpectActTerm", false);
  if (dev->All_ClearOutputBufOnEvent) AddBool(proto, "ClearOutputBufOnEvent", true);
  if (!dev->IEC61850_CheckIed && protocol == 13) AddBool(proto, "checkIed", false);
  // A device loaded without its status object has none to name: the status objects
  // written are those the device holds.
  if (dev->InUse() && dev->statusObj()) SetAttr(AddElem(proto, "Status"), "ref", "DI_" + Num(dev->id()) + "_0");
  SetAttr(AddElem(proto, "ConfRedirect"), "id", Num(std::int64_t{dev->id()} + 1));
  AddTranslation(proto, dev->PortNr());
  if (dev->ASDUtransfer >= 0) {
    const std::string target = PortProtocolId(dev->ASDUtransfer);
    if (!target.empty()) SetAttr(AddElem(proto, "Translate"), "target", target);
  }
  T61850RCList& rcl = dev->iec61850RCList();
  for (std::int32_t i = 0; i < rcl.Count(); ++i) {
    const T61850RCItem* rc = rcl.Items(i);
    pugi::xml_node r = AddElem(proto, "ReportControl");
    SetAttr(r, "path", rc->RCBPath());
    SetAttr(r, "datSetPath", rc->DSPath());
    SetAttr(r, "IEDSettings", BoolText(rcl.IEDSettings()));
    if (!rcl.IEDSettings()) {
      SetAttr(r, "dataChange", BoolText(rc->dataChange()));
      SetAttr(r, "qualityChange", BoolText(rc->qualityChange()));
      SetAttr(r, "dataUpdate", BoolText(rc->dataUpdate()));
      SetAttr(r, "generalInterrogation", BoolText(rc->generalInterrogation()));
      SetAttr(r, "integrityPeriod", Num(rc->integrityPeriod()));
    }
    if (i == 0) SetAttr(r, "createDataSet", BoolText(rcl.createFirstRPC()));
  }
  if (prt.Protocol == 17) AddTextElem(proto, "Type", "GPRS Modem");
  const bool ioBoard = owner && ((conf.qbmio0 && (conf.qbmio0->prt() == owner || conf.qbmio0->prtTmp() == owner)) ||
                                 (conf.slcio0 && (conf.slcio0->prt() == owner || conf.slcio0->prtTmp() == owner)));
  if (ioBoard) AddParam(proto, "ioboard", "true");

  AddDeviceObjects(elem, dev);
}

// ---------------------------------------------------------------------------------------
// Slave ports

void TKalvexXMLConf_DXML::AddSlaveElem(pugi::xml_node proto, TSlaveElem e, Port* prt) {
  const std::uint8_t protocol = prt->Protocol;
  switch (e) {
    case seTypeSMS: {
      pugi::xml_node t = AddTextElem(proto, "Type", "SMS");
      SetAttr(t, "isMaster", "false");
      break;
    }
    case seAddressPhone:
      AddTextElem(proto, "Address", prt->SMSData.PhoneNumber);
      break;
    case seSmsPerDay:
      AddTextElem(proto, "SmsPerDay", Num(prt->SMSData.MaxSMSCount));
      break;
    case seAllowRebootCommands:
      AddBool(proto, "AllowReboot", prt->SMSData.AllowReboot);
      AddBool(proto, "AllowCommands", prt->SMSData.AllowCommands);
      break;
    case seLCBC:
      AddTextElem(proto, "LCBC", Num(prt->portLinkaddress));
      break;
    case seAddressLink:
      AddTextElem(proto, "Address", Num(prt->portLinkaddress));
      break;
    case seAddressIEC:
      AddIecAddress(proto, prt->portLinkaddress, prt->portLinkaddressLength, prt->IECportASDUaddress, prt->ASDUaddrLen,
                    prt->IECobjAddrLength, prt->CauseOfTransmissionLength());
      break;
    case seCommunicationDelay:
      AddCommunicationDelayMs(proto, std::int64_t{prt->pollDelay.val});
      break;
    case sePollingTimeout:
      AddPollingTimeoutMs(proto, std::int64_t{prt->queryTimeout.val});
      break;
    case seTimeSync:
      SetAttr(AddElem(proto, "TimeSync"), "isEnabled", BoolText(prt->allowTimeSync() == 1));
      break;
    case seTimeoutRemoveCount:
      AddTextElem(proto, "TimeoutRemoveCount", Num(prt->timeoutCount));
      break;
    case seTimeoutRemoveTime:
      AddTimeoutRemoveTimeS(proto, std::int64_t{prt->disableTimeout.val});
      break;
    case seReplaceTime:
      AddBool(proto, "ReplaceTime", prt->resetEventHours == 1);
      break;
    case seType: {
      const std::string_view text = protocol == 0
                                        ? GWProtocolSubVersionNames[prt->upProtocolSubVersion() <= 4 ? prt->upProtocolSubVersion() : 0]
                                        : GWProtocolShortNames[protocol];
      pugi::xml_node t = AddTextElem(proto, "Type", text);
      SetAttr(t, "isMaster", "false");
      break;
    }
    case seHttpClient: {
      pugi::xml_node h = AddElem(proto, "HttpClient");
      SetAttr(h, "active", BoolText(prt->httpPortNr != 0));
      AddBool(h, "Https", prt->httpS);
      AddTextElem(h, "ServerIp", prt->httpIpAddr);
      AddTextElem(h, "ServerPort", Num(prt->httpPortNr));
      AddTextElem(h, "CheckIface", prt->httpResponseInterface);
      AddTextElem(h, "Period", prt->httpPeriod);
      break;
    }
    case seControllerId:
      AddTextElem(proto, "ControllerId", prt->httpControllerID);
      break;
  }
}

void TKalvexXMLConf_DXML::AddDeviceUp(pugi::xml_node elem, Port* prt, std::int32_t c, std::int32_t n) {
  TGWSetupData& conf = Conf();
  if (n < 0) n = prt->id();
  const std::string id = Num(c) + "_" + Num(n);
  SetAttr(elem, "id", "dev_" + id);
  pugi::xml_node proto = AddProtocol(elem, "prot_" + id);
  const std::uint8_t protocol = prt->Protocol;

  if (prt->id() < conf.PortCount()) {
    for (const TSlaveRow& row : SlaveRows())
      if (Listed(row.protocols, row.except, protocol)) AddSlaveElem(proto, row.elem, prt);
  } else {
    // A pseudo port beyond the list answers with fixed settings.
    AddIecAddress(proto, 1, 1, 1, 2, 2, 1);
    AddCommunicationDelayMs(proto, 0);
    AddPollingTimeoutMs(proto, 500);
    SetAttr(AddElem(proto, "TimeSync"), "isEnabled", BoolText(prt->allowTimeSync() == 1));
    AddTextElem(proto, "TimeoutRemoveCount", "5");
    AddTimeoutRemoveTimeS(proto, 20);
    AddBool(proto, "ReplaceTime", false);
    pugi::xml_node t = AddElem(proto, "Type");
    SetAttr(t, "SubVersion", "0");
    SetAttr(t, "isMaster", "false");
  }

  // Tail.
  if (const std::string st = prt->statusObjID(); !st.empty()) SetAttr(AddElem(proto, "Status"), "ref", "DI_" + st);
  const bool can104 = prt->canHaveIEC104Params();
  if (const std::string cyc = prt->iec104CyclicAI_st(); can104 && !cyc.empty()) AddTextElem(proto, "CyclicAi", cyc);
  if (!prt->iec104SendTestFrame && can104) AddBool(proto, "SendTestFrame", false);
  if (can104 && prt->iec104Params.isValid()) AddIec104Params(proto, prt->iec104Params);
  if (protocol == 14) {
    AddBool(proto, "ForbidOutputs", prt->httpForbOutputs);
    AddBool(proto, "ForbidFileTransfer", prt->httpForbidFileTransfer);
    AddBool(proto, "CustomContent", prt->httpCustomContent);
    AddBool(proto, "EnableLogging", prt->httpEnableLogging);
    AddBool(proto, "EnableSyslog", prt->httpEnableSysLog);
    AddBool(proto, "EnableEvents", prt->httpEnableEvents);
    AddBool(proto, "EnableGenInfo", prt->httpEnableGenInfo);
    AddBool(proto, "EnableConfig", prt->httpEnableConfig);
    if (prt->httpEnableSms) AddBool(proto, "EnableSms", true);
    // A user without password (or the reverse) is no login: both or neither.
    if (!prt->httpUser.empty() && !prt->httpPassword.empty()) {
      // An XML reader turns a CR into LF: the device would check another login than the one set.
      if (prt->httpUser.find('\r') != std::string::npos || prt->httpPassword.find('\r') != std::string::npos)
        throw EXMLValueError("The web server login of port " + std::to_string(prt->id() + 1) +
                             " holds a carriage return, which the device would read as a line feed");
      AddCDATA(AddElem(proto, "User"), prt->httpUser);
      AddCDATA(AddElem(proto, "Password"), prt->httpPassword);
    }
    pugi::xml_node ssl = AddBool(proto, "EnableSSL", prt->WebServerSSLEnabled);
    SetAttr(ssl, "GenKeyAndCert", BoolText(prt->WebServerSSLEnabled && prt->WebServerDeviceKey));
    if (prt->httpWebSocketPort != 0) AddParam(proto, "WebSocketPort", Num(prt->httpWebSocketPort));
  }
  AddTranslation(proto, prt->id());
  pugi::xml_node links;
  for (Device* d : *conf.DeviceList) {
    if (!d->InUse() || d->ASDUtransfer != prt->id()) continue;
    const auto it = FDevProtId.find(d);
    // A device without a written protocol element has nothing to name.
    if (it == FDevProtId.end()) continue;
    if (!links) links = AddElem(proto, "LinkTranslation");
    SetAttr(AddElem(links, "p"), "v", it->second);
  }

  if (protocol != 20) AddUpObjects(elem, prt);
}

}  // namespace gw
