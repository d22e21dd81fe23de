// Reading the XML document back: the node index, the readers of ports, protocols,
// devices, objects and filters, and the two walks that complete or create a
// configuration from the document.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>

#include "gw_error.h"
#include "gw_text.h"
#include "iec61850_data.h"
#include "iec61850_filter.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_dataLists.h"
#include "setup_modelRoutines.h"
#include "setup_productConfSettings.h"
#include "setup_saveHistoryData.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

// A null node gives an empty string here and in AttrText, so callers can pass the result of
// child() without testing it first.
std::string Text(pugi::xml_node e) { return e.text().get(); }
std::string AttrText(pugi::xml_node e, const char* n) { return e.attribute(n).value(); }
// Compares with letter case. A null node has an empty name and so matches no element name.
bool Is(pugi::xml_node e, const char* n) { return std::strcmp(e.name(), n) == 0; }
// Only the exact text "true" counts: "True", "1" or a missing element all read as false, and
// nothing is thrown. BoolConv is the strict counterpart.
bool FlagText(pugi::xml_node e) { return Text(e) == "true"; }

// The lenient reader: text that is no integer falls back to d, so a damaged optional value does
// not stop the load.
std::int32_t IntDef(const std::string& s, std::int32_t d) {
  std::int32_t v = 0;
  return TryStrToInt(Trim(s), v) ? v : d;
}

// The strict reader: text that is no integer ends the whole read with an exception. The caller's
// label goes into the message to show which field was meant.
std::int32_t StrictInt(const std::string& s, const char* what) {
  std::int32_t v = 0;
  if (!TryStrToInt(Trim(s), v)) throw EConvertError("'" + s + "' is not a valid integer value (" + what + ")");
  return v;
}

// Takes "true" and "false" in any letter case, or an integer where everything but 0 is true. Other
// text throws, which is why callers test that an optional attribute exists before they call.
bool BoolConv(const std::string& s, const char* what) {
  const std::string l = LowerCase(Trim(s));
  if (l == "true") return true;
  if (l == "false") return false;
  std::int32_t v = 0;
  if (TryStrToInt(l, v)) return v != 0;
  throw EConvertError("'" + s + "' is not a valid boolean value (" + what + ")");
}

// "hh:nn:ss.zzz" as seconds, rounded; the hours count on past 23. Text of another form
// counts as zero.
std::int32_t DurationTextSeconds(const std::string& text) {
  // Collects four numbers, hours to milliseconds, and k is the index of the one being read.
  // "01:02:03.500" gives 1, 2, 3 and 500, so 3723500 ms, and adding 500 before the division rounds
  // this up to 3724 s.
  const std::string t = Trim(text);
  std::int64_t part[4] = {0, 0, 0, 0};
  std::size_t k = 0;
  std::size_t digits = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      // At most nine digits a part: this keeps the 64-bit product of hours and milliseconds far
      // from overflow.
      if (++digits > 9) return 0;
      part[k] = part[k] * 10 + (c - '0');
    } else if ((c == ':' && k < 2) || (c == '.' && k == 2)) {
      // A separator with no digit before it, as in "1::2.3", makes the whole text invalid.
      if (digits == 0) return 0;
      ++k;
      digits = 0;
    } else {
      return 0;
    }
  }
  // All three separators must have been seen, so "00:01:00" without a fraction counts as zero. The
  // last part is a plain count of milliseconds: ".5" means 5 ms, not half a second.
  if (k != 3 || digits == 0 || part[1] > 59 || part[2] > 59 || part[3] > 999) return 0;
  const std::int64_t ms = ((part[0] * 60 + part[1]) * 60 + part[2]) * 1000 + part[3];
  const std::int64_t s = (ms + 500) / 1000;
  // Very long durations stop at the largest 32-bit value instead of turning negative.
  return s > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(s);
}

// P of "dev_P_k".
std::optional<std::int32_t> DevicePortFromId(const std::string& id) {
  // For "dev_3_0" the search from index 4 finds the second underscore at 5, and the text between
  // gives port 3, counted from 0. The position after it must be a number too, though it is not
  // returned; "dev_3" gives no port.
  if (!id.starts_with("dev_")) return std::nullopt;
  const std::size_t us = id.find('_', 4);
  if (us == std::string::npos) return std::nullopt;
  std::int32_t p = 0, k = 0;
  if (!TryStrToInt(id.substr(4, us - 4), p) || !TryStrToInt(id.substr(us + 1), k) || p < 0) return std::nullopt;
  return p;
}

bool IsObjectElem(pugi::xml_node e) {
  return Is(e, "Object") || Is(e, "Temperature") || Is(e, "Humidity") || Is(e, "Light") || Is(e, "Sens1WVoltage") ||
         Is(e, "Sens1WCurrent");
}

// Ids compared without letter case; the first element of an id is kept.
struct TCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return LowerCase(a) < LowerCase(b); }
};
using TIdIndex = std::map<std::string, pugi::xml_node, TCaseLess>;

// Sorts the direct children that have an id into the two indexes. With formulas null, "Formula"
// elements are left out altogether, and a null objs node simply adds nothing. emplace does not
// overwrite, which is what keeps the first element of a repeated id.
void IndexChildren(pugi::xml_node objs, TIdIndex& objects, TIdIndex* formulas) {
  for (pugi::xml_node c : objs.children()) {
    if (c.type() != pugi::node_element || !c.attribute("id")) continue;
    if (formulas && Is(c, "Formula")) formulas->emplace(AttrText(c, "id"), c);
    else if (IsObjectElem(c)) objects.emplace(AttrText(c, "id"), c);
  }
}

// A miss gives a null node, which tests false, so callers can use the result directly as a
// condition.
pugi::xml_node Find(const TIdIndex& idx, const std::string& key) {
  const auto it = idx.find(key);
  return it == idx.end() ? pugi::xml_node() : it->second;
}

// Stores the value if the element is a web server setting and tells whether it was one.
// ReadProtocol uses the result as one link of its else-if chain, while ReadPort ignores it because
// unknown elements are skipped there anyway.
bool ReadWebServerFlag(Port& p, pugi::xml_node c) {
  const struct {
    const char* name;
    bool Port::*field;
  } flags[] = {{"ForbidOutputs", &Port::httpForbOutputs},     {"ForbidFileTransfer", &Port::httpForbidFileTransfer},
               {"CustomContent", &Port::httpCustomContent},   {"EnableLogging", &Port::httpEnableLogging},
               {"EnableSyslog", &Port::httpEnableSysLog},     {"EnableEvents", &Port::httpEnableEvents},
               {"EnableGenInfo", &Port::httpEnableGenInfo},   {"EnableConfig", &Port::httpEnableConfig},
               {"EnableSms", &Port::httpEnableSms}};
  // Each name is paired with a pointer to a Port member, so a new boolean setting needs only a new
  // row in the table.
  for (const auto& f : flags)
    if (Is(c, f.name)) {
      p.*f.field = FlagText(c);
      return true;
    }
  if (Is(c, "p") && AttrText(c, "n") == "WebSocketPort") {
    p.httpWebSocketPort = static_cast<std::uint16_t>(IntDef(AttrText(c, "v"), 90));
    return true;
  }
  if (Is(c, "User")) {
    p.httpUser = GetCDATAText(c, "");
    return true;
  }
  if (Is(c, "Password")) {
    p.httpPassword = GetCDATAText(c, "");
    return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Node index

void TKalvexXMLConf_DXML::FillNodeCache(const std::vector<pugi::xml_node>& channels) {
  // Keys look like "Port_5", "TxPort_5" and "Protocol_dev_3_0". Assignment through [] lets the
  // last node of a repeated key win, the reverse of TIdIndex. The nodes are handles into the
  // loaded document, not copies, so the cache must not outlive that document.
  FNodeCache.clear();
  for (pugi::xml_node ch : channels) {
    // The built-in I/O channels hold no configuration port: their "Port" named 5 would
    // otherwise stand for the configuration's port 5.
    const std::string cid = AttrText(ch, "id");
    if (cid == "chan_65534" || cid == "chan_QBM" || cid == "chan_VUV") continue;
    for (pugi::xml_node n : ch.children()) {
      if (n.type() != pugi::node_element) continue;
      const std::string name = n.name();
      const std::string low = LowerCase(name);
      if (low == "port" || low == "txport") {
        std::string key;
        // The "name" attribute goes before the "Name" child. An element with neither cannot be
        // looked up and is left out.
        if (n.attribute("name")) key = AttrText(n, "name");
        else if (n.child("Name")) key = Text(n.child("Name"));
        else continue;
        FNodeCache[name + "_" + key] = n;
      } else if (name == "Device" && n.attribute("id") && n.child("Protocol")) {
        // The "Protocol" child is stored, not the device. UpdateConfFromXML gets back to the
        // "Device" element, and so to its objects, through parent().
        FNodeCache["Protocol_" + AttrText(n, "id")] = n.child("Protocol");
      }
    }
  }
}

pugi::xml_node TKalvexXMLConf_DXML::CachedNode(const std::string& key) const {
  const auto it = FNodeCache.find(key);
  return it == FNodeCache.end() ? pugi::xml_node() : it->second;
}

// ---------------------------------------------------------------------------------------
// Ports and protocols

void TKalvexXMLConf_DXML::ReadPort(Port* prt, pugi::xml_node elem) {
  for (pugi::xml_node c : elem.children()) {
    if (c.type() != pugi::node_element) continue;
    // Without the attribute the id becomes 0 and does not keep its old value. This is set inside
    // the loop, so an element without child elements needs the separate assignment at the end.
    prt->prisec.id = elem.attribute("priSecId")
                         ? static_cast<std::uint32_t>(StrictInt(AttrText(elem, "priSecId"), "priSecId"))
                         : 0;
    if (Is(c, "ChatFile")) {
      const std::string t = GetCDATAText(c, "");
      // An empty chat file leaves the text the port already has.
      if (!t.empty()) prt->SetchatFileText(t);
    } else if (Is(c, "UseDtrAsPower")) {
      prt->UseDtrAsPower = FlagText(c);
    } else if (Is(c, "ConnectionCheckPeriod")) {
      prt->ConnectionCheckPeriod = StrictInt(Text(c), "ConnectionCheckPeriod");
    } else if (Is(c, "GprsDeviceIdentification")) {
      prt->useGprsDeviceIdentification = LowerCase(AttrText(c, "inUse")) == "true";
      const TStrings lines = SplitLines(GetCDATAText(c, ""));
      // The identification is the third line of the block. A shorter block resets it to 0 and does
      // not fail.
      if (lines.size() < 3) prt->GprsDeviceIdentification = 0;
      else prt->SetGprsDeviceIdentificationStr(lines[2]);
    } else {
      ReadWebServerFlag(*prt, c);
    }
  }
  // Reached with an effect only when the loop found no child element and so never set the id.
  if (!elem.first_child() || !elem.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
    prt->prisec.id =
        elem.attribute("priSecId") ? static_cast<std::uint32_t>(StrictInt(AttrText(elem, "priSecId"), "priSecId")) : 0;
}

// Fills the port's second connection from a "TxPort". Everything that can throw is parsed before
// the first assignment, so a bad number leaves the port's values as they were. In
// UpdateConfFromXML this runs after ReadPort, and the id of the "TxPort" therefore replaces the
// one read from the "Port".
void TKalvexXMLConf_DXML::ReadPort_PriSec(Port* prt, pugi::xml_node elem) {
  if (!elem.child("PortNumber")) throw EConvertError("A \"TxPort\" has no \"PortNumber\"");
  const std::int32_t port = StrictInt(Text(elem.child("PortNumber")), "TxPort PortNumber");
  // The later test wins: "IpAddress" goes before "ClientIpMask", and with neither the address
  // already in the port stays.
  std::string ip = prt->prisec.wsip;
  if (elem.child("ClientIpMask")) ip = Text(elem.child("ClientIpMask"));
  if (elem.child("IpAddress")) ip = Text(elem.child("IpAddress"));
  const std::uint32_t id =
      elem.attribute("priSecId") ? static_cast<std::uint32_t>(StrictInt(AttrText(elem, "priSecId"), "priSecId")) : 0;
  prt->prisec.wsport = static_cast<std::uint16_t>(port);
  prt->prisec.SetWsip(ip.substr(0, TPriSec::kMaxIPLength));
  prt->prisec.id = id;
}

void TKalvexXMLConf_DXML::GetIec104Params(pugi::xml_node elem, TIEC104Params& p) {
  if (!Is(elem, "Iec104Params")) return;
  // init() runs first so that a value which is absent or no integer keeps its initial setting, not
  // one left from an earlier read. The mere presence of the element switches the parameters on.
  p.init();
  p.enabled = true;
  for (pugi::xml_node c : elem.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string t = Text(c);
    if (Is(c, "t0")) p.t0 = static_cast<std::uint32_t>(IntDef(t, static_cast<std::int32_t>(p.t0.val)));
    else if (Is(c, "t1")) p.t1 = static_cast<std::uint32_t>(IntDef(t, static_cast<std::int32_t>(p.t1.val)));
    else if (Is(c, "t2")) p.t2 = static_cast<std::uint32_t>(IntDef(t, static_cast<std::int32_t>(p.t2.val)));
    else if (Is(c, "t3")) p.t3 = static_cast<std::uint32_t>(IntDef(t, static_cast<std::int32_t>(p.t3.val)));
    else if (Is(c, "w")) p.w = IntDef(t, p.w);
    else if (Is(c, "k")) p.k = IntDef(t, p.k);
  }
}

// Reads one "Protocol" element into a port, a device or both. Either pointer may be null: a
// temporary object then takes the values meant for it and is dropped on return, so the branches
// below need no null tests.
void TKalvexXMLConf_DXML::ReadProtocol(Port* prt, Device* dev, pugi::xml_node elem) {
  std::unique_ptr<Port> tmpPort;
  std::unique_ptr<Device> tmpDev;
  if (!prt) {
    tmpPort = std::make_unique<Port>();
    prt = tmpPort.get();
  }
  // Must be noted before dev is pointed at the temporary: several values go to the device when
  // there is one and to the port otherwise.
  const bool withDevice = dev != nullptr;
  if (!dev) {
    tmpDev = std::make_unique<Device>();
    dev = tmpDev.get();
  }
  // The meaning of "Address" and "Type" depends on this number, so the port's Protocol has to be
  // set before the call. CreateConfFromXML does so from ProtocolOfType first.
  const std::uint8_t proto = prt->Protocol;
  for (pugi::xml_node c : elem.children()) {
    if (c.type() != pugi::node_element) continue;
    if (Is(c, "Type")) {
      // The subtype becomes 1 for "RTU", 2 for "TCP" and 0 for other text.
      if (proto == 3) {
        std::uint8_t st = 0;
        if (AttrText(c, "subType") == "RTU") st = 1;
        if (AttrText(c, "subType") == "TCP") st = 2;
        dev->ProtocolSubVersion().Setmodbus_subtypeBin(st);
      }
    } else if (Is(c, "Address")) {
      // "Address" has several forms. Protocols 26 and 9 hold plain text, 37 holds a number with a
      // "type" attribute, and the rest hold child elements for the link address and the field
      // lengths.
      if (proto == 26) {
        prt->SMSData.PhoneNumber = Text(c);
      } else if (proto == 9) {
        dev->SetEN62056Address(Text(c));
      } else if (proto == 37) {
        dev->SetloDevLINKaddr(static_cast<std::uint16_t>(IntDef(Text(c), 0)));
        const std::string t = AttrText(c, "type");
        // The kind of address is kept in the ASDU address: 1 by default, 2 for "group", 3 for
        // "broadcast".
        std::uint16_t a = 1;
        if (t == "group") a = 2;
        if (t == "broadcast") a = 3;
        dev->SetloDevASDUaddr(a);
      } else {
        for (pugi::xml_node a : c.children()) {
          if (a.type() != pugi::node_element) continue;
          if (Is(a, "LinkAddress")) {
            const std::uint16_t v = XMLLinkAddress(Text(a));
            // With a device the address belongs to that device; a port read without one keeps it
            // itself. The two lengths below follow the same rule.
            if (withDevice) dev->SetloDevLINKaddr(v);
            else prt->portLinkaddress = v;
          } else if (Is(a, "LinkAddressLength")) {
            const std::int32_t v = IntDef(Text(a), 1);
            if (withDevice) dev->LinkAddrLen = static_cast<std::uint8_t>(v);
            else prt->portLinkaddressLength = static_cast<std::uint8_t>(v);
          } else if (Is(a, "CauseOfTransmissionLength")) {
            const std::int32_t v = IntDef(Text(a), 1);
            if (withDevice) dev->SetCauseOfTransmissionLength(static_cast<std::uint8_t>(v));
            else prt->SetCauseOfTransmissionLength(static_cast<std::uint8_t>(v));
          }
        }
      }
    } else if (Is(c, "MCC")) {
      dev->SetEN62056MCC(Text(c));
    } else if (Is(c, "SmsPerDay")) {
      prt->SMSData.MaxSMSCount = IntDef(Text(c), 50);
    } else if (Is(c, "AllowReboot")) {
      prt->SMSData.AllowReboot = FlagText(c);
    } else if (Is(c, "AllowCommands")) {
      prt->SMSData.AllowCommands = FlagText(c);
    } else if (ReadWebServerFlag(*prt, c)) {
    } else if (Is(c, "EnableSSL")) {
      prt->WebServerSSLEnabled = FlagText(c);
      prt->WebServerDeviceKey = AttrText(c, "GenKeyAndCert") == "true";
    } else if (Is(c, "TimeSync")) {
      // For a port the switch is stored as 1 or 0. For a device only an enabled entry is read, so
      // a disabled one leaves the interval and the forwarding flag as they are.
      const bool on = AttrText(c, "isEnabled") == "true";
      if (!withDevice) {
        prt->SetallowTimeSync(on ? 1 : 0);
      } else if (on) {
        for (pugi::xml_node t : c.children()) {
          if (Is(t, "Interval")) {
            // The unit decides the format: "second" means a plain number such as 60, and
            // everything else is read as a duration such as "00:01:00.000", which also gives 60.
            if (AttrText(t, "unit") == "second") dev->SetTimeSyncInterval(IntDef(Text(t), 0));
            else dev->SetTimeSyncInterval(DurationTextSeconds(Text(t)));
          } else if (Is(t, "Forwarding")) {
            dev->SettimeSyncForward(FlagText(t));
          }
        }
      }
    } else if (Is(c, "Iec104Params")) {
      GetIec104Params(c, prt->iec104Params);
    } else if (Is(c, "SendTestFrame")) {
      prt->iec104SendTestFrame = FlagText(c);
    } else if (Is(c, "CyclicAi")) {
      prt->Setiec104CyclicAI_st(Text(c));
    } else if (Is(c, "ExpectActTerm")) {
      dev->iec10XExpectActTerm = FlagText(c);
    } else if (Is(c, "ClearOutputBufOnEvent")) {
      // The name after this one is compared in lower case, so "CheckIED" and other spellings of it
      // are accepted.
      dev->All_ClearOutputBufOnEvent = FlagText(c);
    } else if (LowerCase(c.name()) == "checkied") {
      dev->IEC61850_CheckIed = FlagText(c);
    }
  }
}

// Reads the device's own settings from its "Protocol" element, which both walks pass in, not the
// "Device" element around it. Report entries and periods are parsed strictly, so a malformed
// number or flag throws.
void TKalvexXMLConf_DXML::ReadDevice(Device* dev, pugi::xml_node elem) {
  dev->SetComment(AttrText(elem, "comment"));
  T61850RCList& rcl = dev->iec61850RCList();
  // The list is emptied first: entries are appended below, and a second read would otherwise
  // double them.
  rcl.ClearAndFree();
  for (pugi::xml_node c : elem.children()) {
    if (Is(c, "ReportControl")) {
      T61850RCItem* it = rcl.AddNew();
      it->SetRCBPath(AttrText(c, "path"));
      it->SetDSPath(AttrText(c, "datSetPath"));
      // Each optional attribute is applied only if present, so the setting from AddNew stays for
      // the others.
      if (c.attribute("dataChange")) it->SetdataChange(BoolConv(AttrText(c, "dataChange"), "dataChange"));
      if (c.attribute("qualityChange")) it->SetqualityChange(BoolConv(AttrText(c, "qualityChange"), "qualityChange"));
      if (c.attribute("dataUpdate")) it->SetdataUpdate(BoolConv(AttrText(c, "dataUpdate"), "dataUpdate"));
      if (c.attribute("generalInterrogation"))
        it->SetgeneralInterrogation(BoolConv(AttrText(c, "generalInterrogation"), "generalInterrogation"));
      if (c.attribute("integrityPeriod"))
        it->SetintegrityPeriod(StrictInt(AttrText(c, "integrityPeriod"), "integrityPeriod"));
      // These two settings belong to the whole list, and only the first "ReportControl" is asked
      // for them; on later entries they are ignored.
      if (rcl.Count() == 1) {
        if (c.attribute("createDataSet")) rcl.SetcreateFirstRPC(BoolConv(AttrText(c, "createDataSet"), "createDataSet"));
        if (c.attribute("IEDSettings")) rcl.SetIEDSettings(BoolConv(AttrText(c, "IEDSettings"), "IEDSettings"));
      }
    } else if (Is(c, "ClientPoll")) {
      rcl.SetpollingMode(BoolConv(Text(c), "ClientPoll"));
    }
  }
  // The sense is turned round: the text "false" sets ForwardGI to 1, other text sets 0, and
  // without the element the value is not touched.
  for (pugi::xml_node c : elem.children("GeneralInterrogationForwarding")) dev->ForwardGI = Text(c) == "false" ? 1 : 0;
  for (pugi::xml_node c : elem.children("Periods")) {
    for (pugi::xml_node p : c.children()) {
      if (Is(p, "Integrity")) dev->SetDNPIntegrityScanPeriod(StrictInt(Text(p), "Periods Integrity"));
      else if (Is(p, "Class1")) dev->SetDNPScan1Period(StrictInt(Text(p), "Periods Class1"));
      else if (Is(p, "Class2")) dev->SetDNPScan2Period(StrictInt(Text(p), "Periods Class2"));
      else if (Is(p, "Class3")) dev->SetDNPScan3Period(StrictInt(Text(p), "Periods Class3"));
    }
  }
  // What follows applies to protocol 13 alone, and needs an IED item to hold the flags.
  if (dev->Protocol() != 13) return;
  TIEDItem* ied = dev->iec61850F().ied;
  if (!ied) return;
  const struct {
    const char* name;
    bool TIEDItem::*flag;
  } osi[] = {{"osi-tsel", &TIEDItem::FosiTselSupplied},         {"osi-ssel", &TIEDItem::FosiSselSupplied},
             {"osi-psel", &TIEDItem::FosiPselSupplied},         {"osi-ap-title", &TIEDItem::FosiApTitleSupplied},
             {"osi-ap-invoke", &TIEDItem::FosiApInvokeSupplied}, {"osi-ae-qualifier", &TIEDItem::FosiAeQualifierSupplied},
             {"osi-ae-invoke", &TIEDItem::FosiAeInvokeSupplied}};
  for (pugi::xml_node c : elem.children("P")) {
    const std::string t = LowerCase(AttrText(c, "type"));
    // The type is matched without letter case, but "supplied" must be exactly "true". A flag whose
    // "P" element is missing keeps its value.
    for (const auto& o : osi)
      if (t == o.name) ied->*o.flag = AttrText(c, "supplied") == "true";
  }
}

// ---------------------------------------------------------------------------------------
// Objects and filters

void TKalvexXMLConf_DXML::ReadObject(Objekt* o, pugi::xml_node elem) {
  if (elem.attribute("type")) {
    const std::string t = AttrText(elem, "type");
    // The type number is the position of the name in the table. An unknown name leaves the
    // object's current type in place.
    for (std::size_t i = 0; i < GWObjectTypeCount; ++i)
      if (!t.empty() && GWObjectTypeNames[i] == t) {
        o->SetioType(static_cast<std::uint8_t>(i));
        break;
      }
  }
  if (elem.attribute("oldId")) o->PosInBin = StrictInt(AttrText(elem, "oldId"), "oldId");
  if (elem.attribute("comment")) o->SetComment(AttrText(elem, "comment"));
  ReadFilters(o, elem.child("Filter"));
}

void TKalvexXMLConf_DXML::ReadFilters(Objekt* o, pugi::xml_node elem) {
  // Filters are nested, not listed: each "Filter" holds the next one as its child, for example
  // Normalization, then Scale, then Deadband. The walk goes from the outermost inwards and passes
  // over unknown classes. As inner filters are read later, a "Scale" inside a dead band replaces
  // the HiMin and HiMax set by a Scale filter around it.
  while (elem && Is(elem, "Filter")) {
    const std::string cls = AttrText(elem, "class");
    if (cls == "Normalization") ReadNormalizationFilter(o, elem);
    else if (cls == "Scale") ReadScaleFilter(o, elem);
    else if (cls == "Deadband") ReadDeadbandFilter(o, elem);
    elem = elem.child("Filter");
  }
}

void TKalvexXMLConf_DXML::ReadNormalizationFilter(Objekt* o, pugi::xml_node elem) {
  if (!Is(elem, "Filter") || AttrText(elem, "class") != "Normalization") return;
  // This filter fills the Low range, the Scale filter the Hi range. A missing bound leaves that
  // side alone.
  if (elem.child("Max")) o->LowMax = static_cast<float>(XMLStrToFloat(Text(elem.child("Max"))));
  if (elem.child("Min")) o->LowMin = static_cast<float>(XMLStrToFloat(Text(elem.child("Min"))));
}

void TKalvexXMLConf_DXML::ReadScaleFilter(Objekt* o, pugi::xml_node elem) {
  if (!Is(elem, "Filter") || AttrText(elem, "class") != "Scale") return;
  if (elem.child("Max")) o->HiMax = static_cast<float>(XMLStrToFloat(Text(elem.child("Max"))));
  if (elem.child("Min")) o->HiMin = static_cast<float>(XMLStrToFloat(Text(elem.child("Min"))));
}

namespace {
// Stops the load when a limit is missing, since one half of a pair would give a meaningless range.
double RequiredNumber(pugi::xml_node e, const char* attr) {
  if (!e.attribute(attr))
    throw EConvertError("A \"" + std::string(e.name()) + "\" of a dead band has no \"" + attr + "\"");
  return XMLStrToFloat(e.attribute(attr).value());
}
}  // namespace

void TKalvexXMLConf_DXML::ReadDeadbandFilter(Objekt* o, pugi::xml_node elem) {
  if (!Is(elem, "Filter") || AttrText(elem, "class") != "Deadband") return;
  // An "Absolute" dead band has one threshold written as text. The other form uses attributes: an
  // optional scale, two thresholds and an optional critical range.
  const std::string type = elem.child("Type") ? Text(elem.child("Type")) : std::string();
  if (type == "Absolute") {
    if (pugi::xml_node t = elem.child("Threshold")) o->SetMidDeadBandF(static_cast<float>(XMLStrToFloat(Text(t))));
    return;
  }
  if (pugi::xml_node s = elem.child("Scale")) {
    // Both limits are fetched before either is stored, so a missing one cannot leave the object
    // with half a new range. The thresholds and the critical range are read in the same way.
    const double mn = RequiredNumber(s, "min");
    const double mx = RequiredNumber(s, "max");
    o->HiMin = static_cast<float>(mn);
    o->HiMax = static_cast<float>(mx);
  }
  if (pugi::xml_node t = elem.child("Threshold")) {
    const double db1 = RequiredNumber(t, "db1");
    const double db2 = RequiredNumber(t, "db2");
    o->SetMidDeadBandF(static_cast<float>(db1));
    // Depending on the product, db2 is either the zero dead band or the high dead band. The zero
    // dead band is held in hundredths: 0.25 is stored as 25, and 0.125 gives 12.5 and is stored as
    // 12. The clamp limits it to 655.35.
    if (Conf().product()->DB2isZeroDB()) {
      // Halves go to the even neighbour.
      const double z = std::nearbyint(static_cast<double>(static_cast<float>(db2)) * 100.0);
      o->ZeroDeadBand = static_cast<std::uint16_t>(std::clamp(z, 0.0, 65535.0));
    } else {
      o->SetHighDeadBandF(static_cast<float>(db2));
    }
  }
  if (pugi::xml_node c = elem.child("Critical")) {
    const double mn = RequiredNumber(c, "min");
    const double mx = RequiredNumber(c, "max");
    o->SetCritMinF(static_cast<float>(mn));
    o->SetCritMaxF(static_cast<float>(mx));
  }
}

void TKalvexXMLConf_DXML::ReadObjectFlags(Objekt* o, pugi::xml_node elem) {
  // The flags are cleared first because a missing element means false, not unchanged.
  o->noCsvLog = false;
  o->noMainLog = false;
  o->GIOff = false;
  if (pugi::xml_node c = elem.child("NoCsvLog")) o->noCsvLog = GetBoolValue(c);
  if (pugi::xml_node c = elem.child("NoMainLog")) o->noMainLog = GetBoolValue(c);
  if (pugi::xml_node c = elem.child("GIOff")) o->GIOff = GetBoolValue(c);
}

// Brings flags and profiles from the document to objects that already exist, matched by IdOf.
// Objects must have their final port and type before this runs, or their ids find nothing. Objects
// without a matching element are not changed.
void TKalvexXMLConf_DXML::UpdateConfDevObjectsFromXML(Device* dev, pugi::xml_node devElem) {
  TIdIndex idx;
  IndexChildren(devElem.child("Objects"), idx, nullptr);
  if (idx.empty()) return;
  TGWObjektList& objs = dev->ObjectList();
  for (std::int32_t i = 0; i < objs.Count(); ++i) {
    Objekt* o = objs.Items(i);
    pugi::xml_node e = Find(idx, IdOf(o));
    if (!e) continue;
    ReadObjectFlags(o, e);
    // An object found without a "Profile" loses its old one.
    o->profile.clear();
    if (pugi::xml_node p = e.child("Profile")) {
      o->profile = Text(p);
      // Only an analogue input with exactly this profile takes the extra attributes, and those
      // absent keep their former values.
      if (o->objectType() == otAI && o->profile == "cps-api-ai") {
        if (p.attribute("url")) o->CPS_API_AI.URL = AttrText(p, "url");
        if (p.attribute("period")) o->CPS_API_AI.Period = StrictInt(AttrText(p, "period"), "Profile period");
        if (p.attribute("apikey")) o->CPS_API_AI.APIKey = AttrText(p, "apikey");
      }
    }
  }
}

// Handles the elements that stand directly under the gateway: formulas, status objects and the
// objects of devices on port 102. As these are searched by id, devices and types must already be
// in place.
void TKalvexXMLConf_DXML::UpdateConfObjectsFromXML(pugi::xml_node root) {
  TGWSetupData& conf = Conf();
  TIdIndex formulas, objects;
  IndexChildren(root.child("Objects"), objects, &formulas);
  // A formula that is one Python call is written as a function: its flags and filters
  // would be lost otherwise.
  for (pugi::xml_node c : root.child("Functions").children("PyFunction"))
    if (c.attribute("id")) formulas.emplace(AttrText(c, "id"), c);
  if (!formulas.empty()) {
    TGWObjektList& list = conf.FormulaDev()->ObjectList();
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      Objekt* f = list.Items(i);
      // Plain objects in the formula device's list are passed over; only true formulas take flags
      // and filters from here.
      if (!dynamic_cast<ObjektFrm*>(f)) continue;
      pugi::xml_node e = Find(formulas, IdOf(f));
      if (!e) continue;
      ReadObjectFlags(f, e);
      if (pugi::xml_node h = e.child("Filter")) ReadFilters(f, h);
    }
  }
  if (objects.empty()) return;
  for (Device* d : *conf.DeviceList) {
    // A device's status object can only be its first one, so no further search is made.
    Objekt* s = d->objectCount() > 0 ? d->ObjectList().Items(0) : nullptr;
    if (s && s->status()) {
      if (pugi::xml_node e = Find(objects, IdOf(s))) {
        ReadObjectFlags(s, e);
        // The core forms keep no comment of a status object.
        if (e.attribute("comment")) s->SetComment(AttrText(e, "comment"));
        // A device whose status object was found is finished. One without such a match still goes
        // on to the port test below.
        continue;
      }
    }
    if (d->PortNr() != 102) continue;
    for (std::int32_t i = 0; i < d->objectCount(); ++i) {
      Objekt* o = d->ObjectList().Items(i);
      if (pugi::xml_node e = Find(objects, IdOf(o))) ReadObjectFlags(o, e);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The walks

void TKalvexXMLConf_DXML::UpdateConfFromXML() {
  pugi::xml_node D = GatewayDevice();
  if (!D) return;
  TGWSetupData& conf = Conf();
  getSetupDevice(D);
  std::vector<pugi::xml_node> channels;
  for (pugi::xml_node c : D.children("Channel")) channels.push_back(c);
  // Must come before the first CachedNode call, as all lookups of ports and protocols below go
  // through this index.
  FillNodeCache(channels);

  conf.PortGroupsFromGeneral();
  const std::int32_t P = conf.PortCount();
  // Device port numbers can lie past the end of the port list, so there are at least 266 counters
  // however few ports exist.
  std::vector<std::int32_t> counter(static_cast<std::size_t>(std::max(P, 256) + 10), 0);
  const auto slot = [&](std::int32_t r) -> std::int32_t& {
    if (r < 0 || static_cast<std::size_t>(r) >= counter.size()) {
      static thread_local std::int32_t spare = 0;
      // A number outside the table gets a shared counter set back to 0 at each request, so its
      // position is always 0.
      spare = 0;
      return spare;
    }
    return counter[static_cast<std::size_t>(r)];
  };
  for (Device* d : *conf.DeviceList) {
    // Counted per channel, as the writer numbers them: a transparent group's devices share
    // the lead's channel although their ports lead no redundancy group.
    const std::int32_t pn = d->PortNr();
    const std::int32_t r =
        pn >= 0 && pn < P ? PortChannelIndex(conf.PortList->Items(pn)) : conf.FirstRedundantPort(pn);
    std::int32_t& n = slot(r);
    // The key joins the device's own port number with its position in the channel. Two devices on
    // port 2 give "dev_2_0" and "dev_2_1"; if ports 2 and 3 share a channel with one device each,
    // the second is "dev_3_1".
    const std::string key = "Protocol_dev_" + std::to_string(d->PortNr()) + "_" + std::to_string(n);
    if (pugi::xml_node p = CachedNode(key)) {
      ReadDevice(d, p);
      // The owner port may be null, which ReadProtocol allows.
      ReadProtocol(d->OwnerPortQuiet(), d, p);
      if (pugi::xml_node parent = p.parent(); parent && parent.type() == pugi::node_element)
        UpdateConfDevObjectsFromXML(d, parent);
    }
    // Counted even when no node was found, or all later devices of the channel would look for the
    // wrong position.
    ++n;
  }
  // The ports are numbered separately from the devices, so the count starts again.
  std::fill(counter.begin(), counter.end(), 0);
  for (std::int32_t i = 0; i < P; ++i) {
    Port* q = conf.PortList->Items(i);
    // The document counts ports from 1, the list from 0.
    if (pugi::xml_node e = CachedNode("Port_" + std::to_string(i + 1))) ReadPort(q, e);
    if (pugi::xml_node e = CachedNode("TxPort_" + std::to_string(i + 1))) ReadPort_PriSec(q, e);
    bool hasDevice = false;
    // Ports with a device had their protocol read in the loop above; only the others are looked up
    // by port here.
    for (const Device* d : *conf.DeviceList)
      if (d->PortNr() == i) {
        hasDevice = true;
        break;
      }
    if (hasDevice) continue;
    const std::int32_t g = conf.FirstRedundantPort(i);
    std::int32_t& n = slot(g);
    // For a port without a device the key names the lead of its group, not the port itself: with
    // ports 4 and 5 led by 4, they read "dev_4_0" and "dev_4_1".
    if (pugi::xml_node e = CachedNode("Protocol_dev_" + std::to_string(g) + "_" + std::to_string(n)))
      ReadProtocol(q, nullptr, e);
    ++n;
  }
  // The core form carries the save history too: the XML's copy of it would repeat every row.
  ReadGeneralSections(D, conf.saveHistory->Count() == 0);
  UpdateConfObjectsFromXML(D);
}

namespace {

// N of "chan_N"; -1 for another id.
std::int32_t ChannelNumber(const std::string& id) {
  // "chan_7" gives 7, while ids with text after the prefix, such as "chan_QBM", give -1.
  std::int32_t c = -1;
  if (!id.starts_with("chan_") || !TryStrToInt(id.substr(5), c) || c < 0) return -1;
  return c;
}

// N of "dev_C_N".
std::int32_t DevicePosition(const std::string& id) {
  // Takes the number after the last underscore, so "dev_3_1" gives 1. In "dev_3" that underscore
  // is at index 3, part of the prefix, and the result is -1.
  const std::size_t us = id.rfind('_');
  std::int32_t n = -1;
  if (!id.starts_with("dev_") || us == std::string::npos || us < 4 || !TryStrToInt(id.substr(us + 1), n) || n < 0)
    return -1;
  return n;
}

// A port number a document may name; past it the number is taken for a wrong one.
constexpr std::int32_t kMaxDocumentPortNr = 1000;

}  // namespace

// Builds ports, devices and objects from the document alone, in passes. The channels create
// everything first; then first objects get their type, flags are matched by id, and up addresses
// are spread last. Each pass relies on the ids and types settled by the one before, so the order
// must stay.
void TKalvexXMLConf_DXML::CreateConfFromXML() {
  pugi::xml_node D = GatewayDevice();
  if (!D) return;
  TGWSetupData& conf = Conf();
  getSetupDevice(D);
  // The port of number nr (from 1), the list grown to it; a new last port for a number
  // that is none.
  const auto portOfNumber = [&](std::int32_t nr) -> Port* {
    // With two ports in the list, number 5 adds three ports and returns the last of them. Number
    // 0, used by callers for "unknown", adds one port at the end.
    if (nr < 1 || nr > kMaxDocumentPortNr) nr = conf.PortCount() + 1;
    while (conf.PortCount() < nr) {
      const std::int32_t before = conf.PortCount();
      conf.silent();
      conf.AddPortsPS(nullptr, -1, 1);
      // Without this test a refused addition would leave the loop running for ever.
      if (conf.PortCount() == before) throw Error("The XML document holds more ports than the configuration can take");
    }
    return conf.PortList->Items(nr - 1);
  };
  const auto numberOf = [](pugi::xml_node n) -> std::int32_t {
    const std::string t = n.attribute("name") ? AttrText(n, "name") : Text(n.child("Name"));
    std::int32_t v = 0;
    return TryStrToInt(Trim(t), v) ? v : 0;
  };
  std::vector<std::pair<Device*, pugi::xml_node>> created;
  // Slave devices are only noted here: their objects refer to values of master devices that may
  // stand in a later channel.
  std::vector<pugi::xml_node> upDevices;
  std::vector<Objekt*> fromDocument;
  std::vector<std::pair<Port*, std::string>> statusRefs;
  for (pugi::xml_node C : D.children("Channel")) {
    const std::string cid = AttrText(C, "id");
    // The built-in I/O blocks are no ports of the configuration.
    if (cid == "chan_65534" || cid == "chan_QBM" || cid == "chan_VUV") continue;
    const std::int32_t c = ChannelNumber(cid);
    // The order matters: the position in a slave's "dev_C_N" is used as an index into this list.
    std::vector<Port*> chPorts;
    for (pugi::xml_node n : C.children()) {
      if (Is(n, "Port")) {
        const std::string cls = AttrText(n, "class");
        Port* p = nullptr;
        if (cls == "VirtualPort") {
          std::int32_t nr = 0;
          p = portOfNumber(TryStrToInt(Trim(Text(n.child("Ref"))), nr) ? nr : 0);
        } else if (cls == "DaliPort") {
          // The first such port of "chan_N" becomes port N + 1; further ones are added at the end.
          // The bus number is also stored one higher, so bus 0 becomes link address 1.
          p = portOfNumber(chPorts.empty() && c >= 0 ? c + 1 : 0);
          p->Protocol = 37;
          p->portLinkaddress = static_cast<std::uint16_t>(std::clamp(IntDef(Text(n.child("BusNr")), 0) + 1, 0, 65535));
        } else {
          // A pseudo port (GPRS modem, built-in board) names another port than its own:
          // it is put into the list only while saving.
          if (n.attribute("name") && n.child("Name") && Trim(AttrText(n, "name")) != Trim(Text(n.child("Name"))))
            continue;
          p = portOfNumber(numberOf(n));
          ReadPortConnection(p, n);
          ReadPort(p, n);
        }
        // The channel carries its lead port's comment; the ports after it are its group.
        if (chPorts.empty() && C.attribute("comment")) p->SetComment(AttrText(C, "comment"));
        chPorts.push_back(p);
      } else if (Is(n, "TxPort")) {
        const std::int32_t nr = numberOf(n);
        // A "TxPort" only adds to a port that already exists and never makes the list grow, so it
        // has to follow its "Port".
        if (nr >= 1 && nr <= conf.PortCount()) ReadPort_PriSec(conf.PortList->Items(nr - 1), n);
      } else if (Is(n, "Device")) {
        pugi::xml_node proto = n.child("Protocol");
        pugi::xml_node type = proto.child("Type");
        // A device without a "Protocol" or "Type" has no such attribute either and is treated as a
        // slave.
        if (AttrText(type, "isMaster") != "true") {
          // A slave protocol: the port at its position in the channel.
          const std::int32_t k = DevicePosition(AttrText(n, "id"));
          Port* q = nullptr;
          if (k >= 0 && static_cast<std::size_t>(k) < chPorts.size()) q = chPorts[static_cast<std::size_t>(k)];
          else if (k == 0 && c >= 0 && Text(type) == "SMS") {
            // It writes no "Port": the channel's comment is the port's.
            q = portOfNumber(c + 1);
            if (chPorts.empty() && C.attribute("comment")) q->SetComment(AttrText(C, "comment"));
          }
          if (!q) continue;
          std::int32_t sv = -1;
          // Set before the two readers below, since ReadProtocol chooses its branches by the
          // port's protocol.
          if (const std::optional<std::uint8_t> pr = ProtocolOfType(proto, false, &sv)) q->Protocol = *pr;
          ReadSlaveElems(proto, q, sv);
          ReadProtocol(q, nullptr, proto);
          // The reference is only remembered: the number for it can be chosen once all up
          // addresses are known.
          if (pugi::xml_node s = proto.child("Status"); s && (q->Protocol == 0 || q->Protocol == 2))
            statusRefs.emplace_back(q, s.attribute("ref").value());
          upDevices.push_back(n);
          continue;
        }
        conf.silent();
        Device* d = conf.AddDevicesPS(nullptr, false, -1, 1);
        if (!d) throw Error("The XML document holds more devices than the configuration can take");
        // Only devices in use are written.
        d->SetInUse(true);
        // The id names the port ("dev_" port "_" position): without it the device would
        // stay on the virtual port, cut off from its channel.
        if (const std::optional<std::int32_t> prt = DevicePortFromId(AttrText(n, "id"));
            prt && *prt < conf.PortCount())
          d->SetPortNr(*prt);
        ReadDevice(d, proto);
        if (Port* owner = d->OwnerPortQuiet()) {
          std::int32_t sv = -1;
          if (const std::optional<std::uint8_t> pr = ProtocolOfType(proto, true, &sv)) owner->Protocol = *pr;
          ReadMasterElems(proto, d, owner, sv);
          ReadProtocol(owner, d, proto);
        }
        for (pugi::xml_node o : n.child("Objects").children("Object")) {
          conf.silent();
          Objekt* obj = conf.AddObjectsPS(d, nullptr, -1, 1);
          if (!obj) throw Error("The XML document holds more objects than the configuration can take");
          // ReadObject goes first because it sets the type, on which the output and dead band
          // tests below depend.
          ReadObject(obj, o);
          ReadObjAddress(obj, o);
          ReadAloneObjectDetails(obj, o);
          // An output sent on request only is written with "IFR" and no up address.
          if (pugi::xml_node c = o.child("IFR"); c && obj->isOutput() && GetBoolValue(c)) obj->Setifr(1);
          fromDocument.push_back(obj);
          // The writer leaves out a dead band of zero: without one the object has none,
          // not the new object's default.
          bool deadband = false;
          for (pugi::xml_node f = o.child("Filter"); f && Is(f, "Filter"); f = f.child("Filter"))
            deadband = deadband || AttrText(f, "class") == "Deadband";
          if (!deadband && (obj->objectType() == otAI || obj->objectType() == otCN)) {
            obj->MidDeadBand = 0;
            if (obj->objectType() == otAI) obj->HighDeadBand = 0;
          }
          // A command has no dead band at all.
          if (obj->objectType() == otDO || obj->objectType() == otDO_P139) {
            obj->MidDeadBand = 0;
            obj->HighDeadBand = 0;
            obj->ZeroDeadBand = 0;
          }
        }
        created.emplace_back(d, n);
      }
    }
  }
  // A device's first object (its status object; on a QBM0 an object of any type) stands with
  // the gateway: found by the id it has under its written type.
  TIdIndex gwObjects;
  // The types in use are collected without repeats, so that the search below tries each only once.
  IndexChildren(D.child("Objects"), gwObjects, nullptr);
  std::vector<std::uint8_t> gwTypes;
  for (const auto& [id, e] : gwObjects)
    for (std::size_t i = 0; i < GWObjectTypeCount; ++i)
      if (GWObjectTypeNames[i] == AttrText(e, "type") &&
          std::find(gwTypes.begin(), gwTypes.end(), static_cast<std::uint8_t>(i)) == gwTypes.end())
        gwTypes.push_back(static_cast<std::uint8_t>(i));
  for (const auto& [d, n] : created) {
    Objekt* first = d->objectCount() > 0 ? d->ObjectList().Items(0) : nullptr;
    if (!first || gwTypes.empty()) continue;
    // The id is derived from the object, so the type is really changed for each trial. If no type
    // leads to an element, the former one is put back.
    const std::uint8_t was = first->objectType();
    pugi::xml_node e = Find(gwObjects, IdOf(first));
    for (const std::uint8_t t : gwTypes) {
      if (e) break;
      first->SetioType(t);
      e = Find(gwObjects, IdOf(first));
    }
    if (!e) {
      first->SetioType(was);
      continue;
    }
    ReadObject(first, e);
    ReadObjectFlags(first, e);
    bool deadband = false;
    for (pugi::xml_node f = e.child("Filter"); f && Is(f, "Filter"); f = f.child("Filter"))
      deadband = deadband || AttrText(f, "class") == "Deadband";
    if (!deadband && (first->objectType() == otAI || first->objectType() == otCN)) {
      first->MidDeadBand = 0;
      if (first->objectType() == otAI) first->HighDeadBand = 0;
    }
  }
  // Flags and profiles once every device has its id; the up addresses stand with the
  // slave protocols that send the objects, naming the object's value.
  std::unordered_map<std::string, Objekt*> byValueId;
  for (const auto& [d, n] : created) {
    UpdateConfDevObjectsFromXML(d, n);
    for (std::int32_t i = 0; i < d->objectCount(); ++i) {
      Objekt* o = d->ObjectList().Items(i);
      // Filled only after all first objects have their final type. If two objects share a value
      // id, the first keeps it.
      byValueId.emplace(ValueIdOf(o), o);
    }
  }
  for (pugi::xml_node n : upDevices)
    for (pugi::xml_node o : n.child("Objects").children("Object")) {
      // A reference that names no known value is skipped, as is an address that is not a positive
      // number.
      const auto it = byValueId.find(o.child("MxValue").attribute("ref").value());
      if (it == byValueId.end()) continue;
      std::int32_t up = 0;
      if (TryStrToInt(Trim(Text(o.child("Address"))), up) && up > 0)
        it->second->SetobjectAddrUp(static_cast<std::uint32_t>(up));
    }
  // The writer leaves out an object without up address, and the document holds up
  // addresses only where a slave port sends the object: an object no slave port sends
  // (a master-only configuration) gets a free one, or the next save would drop it.
  std::uint32_t top = 0;
  for (Device* d : *conf.DeviceList)
    for (std::int32_t i = 0; i < d->objectCount(); ++i) top = std::max(top, d->ObjectList().Items(i)->objectAddrUp());
  // Status objects and outputs with ifr 1 are left without an address on purpose, and numbering
  // stops at 0xFFFFFF.
  for (Objekt* o : fromDocument)
    if (o->objectAddrUp() == 0 && o->ifr() != 1 && !o->status() && top < 0xFFFFFFu) o->SetobjectAddrUp(++top);
  // A slave port with a status object: its up address stands only where another slave
  // port sends that object; else a free one keeps the status object.
  for (const auto& [q, ref] : statusRefs) {
    // The first positive address found for the reference wins. A status id "x" is looked for as
    // "x_value", and a match with a bad or non-positive address sets up back to 0 so that the
    // search goes on.
    std::int32_t up = 0;
    for (pugi::xml_node n : upDevices)
      for (pugi::xml_node o : n.child("Objects").children("Object"))
        if (up == 0 && ref + "_value" == o.child("MxValue").attribute("ref").value() &&
            !(TryStrToInt(Trim(Text(o.child("Address"))), up) && up > 0))
          up = 0;
    // The limit keeps the new number within the signed 32-bit range of up. Raising top here also
    // gives each further port a different number.
    if (up == 0 && top < 0x7FFFFFFFu) up = static_cast<std::int32_t>(++top);
    q->statusAddr = up;
  }
  ReadGeneralSections(D);
  ReadAloneGeneral(D);
  UpdateConfObjectsFromXML(D);
  // The document holds no setup version: the kinds with the new Linux configuration are
  // always on 4, as every save of theirs leaves them.
  if (conf.product()->bsetupGroup_newLinuxConf()) conf.GeneralConf->StoresetupVer(4);
}

}  // namespace gw
