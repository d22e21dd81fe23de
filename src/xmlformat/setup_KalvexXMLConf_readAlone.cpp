// Reading what only a configuration built from the XML alone needs: the port's connection,
// its protocol and the protocol elements of the writer's tables. A completed configuration
// takes these from its core form instead.
#include <algorithm>
#include <charconv>
#include <limits>
#include <cstring>
#include <optional>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_Constants.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLProtocolTables.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_generalConf.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"

namespace gw {

namespace {

// A null node gives an empty string here, so callers pass the result of child() straight in
// without testing it first.
std::string Text(pugi::xml_node e) { return e.text().get(); }
// Only the exact text "true" counts. A missing element, "1" or "True" all read as false.
bool FlagText(pugi::xml_node e) { return std::strcmp(e.text().get(), "true") == 0; }

// Text that is no integer after trimming gives d. The number itself is not limited here, so a
// caller storing it in a narrower field bounds it, mostly through Clamped.
std::int32_t IntDef(const std::string& s, std::int32_t d) {
  std::int32_t v = 0;
  return TryStrToInt(Trim(s), v) ? v : d;
}

// A time of the port (a Cardinal): the full unsigned range, larger values held at its top.
std::uint32_t CardinalDef(const std::string& s, std::uint32_t d) {
  // The number is parsed into 64 bits first, so a value just above the 32-bit range is still seen
  // at its true size and can be capped at the end.
  const std::string t = Trim(s);
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (end != t.data() + t.size() || t.empty()) {
    // A leading minus gives 0 and not the default, so "-5" with a default of 100 reads as 0, while
    // "12ab" reads as 100.
    if (!t.empty() && t[0] == '-') return 0;
    if (ec != std::errc::result_out_of_range) return d;
    return std::numeric_limits<std::uint32_t>::max();
  }
  // 5000000000 fits the 64-bit value but not the result, and comes back as 4294967295 instead of
  // wrapping round.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

// The bounds are applied while the value is still 32 bits wide, and only then is it narrowed. With
// 0 to 255, 300 becomes 255; a bare cast would make it 44. The bounds must fit T.
template <class T>
T Clamped(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return static_cast<T>(std::clamp(v, lo, hi));
}

// The position of the text in the writer's table; none when it has no such entry.
template <std::size_t N>
std::optional<std::uint8_t> IndexOf(const char* const (&table)[N], const std::string& text) {
  // The comparison is exact, including case, so callers trim the text first. The position is
  // returned as a byte, which limits a table to 256 entries.
  for (std::size_t i = 0; i < N; ++i)
    if (text == table[i]) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// The position in this table is the value stored in the port, so the order is part of the data:
// "9600" is stored as 5 and "115200" as 9. A new rate can only go at the end without changing the
// meaning of stored values.
constexpr const char* kBaudRates[] = {"300",    "600",    "1200",   "2400",   "4800",   "9600",   "19200", "38400",
                                      "57600",  "115200", "230400", "460800", "500000", "576000", "921600"};
// As with the baud rates, the position is what gets stored: "8" is 0 and "7" is 1.
constexpr const char* kDataBits[] = {"8", "7"};
constexpr const char* kStopBits[] = {"1", "2"};
constexpr const char* kParities[] = {"none", "odd", "even"};

// A serial setting as the table names it. Empty text (an earlier save wrote a byte it had no
// text for so) leaves the setting; another text the table has not got is refused naming it,
// as taking the default instead would change the line without a word.
template <std::size_t N>
std::optional<std::uint8_t> SerialSetting(const char* const (&table)[N], pugi::xml_node port, const char* element,
                                          const char* what) {
  // A missing element reads as empty text too, so it leaves the setting just as an empty one does.
  const std::string text = Trim(Text(port.child(element)));
  if (text.empty()) return std::nullopt;
  if (auto v = IndexOf(table, text)) return v;
  throw EConvertError("'" + text + "' is not a " + what + " a port can have (" + element + " of port " +
                      port.attribute("name").value() + ")");
}

// An empty list stands for every protocol. With except the answer is turned round: for the list 3
// and 7, protocol 3 gives false and 5 gives true, and an empty list then matches nothing.
bool Listed(const std::vector<std::uint8_t>& protocols, bool except, std::uint8_t proto) {
  const bool in = protocols.empty() || std::find(protocols.begin(), protocols.end(), proto) != protocols.end();
  return except ? !in : in;
}

// Master protocols have odd codes, slave protocols even ones; a name may stand for both
// ("ModBus").
std::optional<std::uint8_t> ShortNameProtocol(const std::string& text, bool master) {
  // Empty text is turned away first, so a missing "Type" cannot match a table entry that has no
  // name.
  if (text.empty()) return std::nullopt;
  // Stepping by two keeps the search on one side: 1, 3, 5 and so on for a master, 0, 2, 4 and so
  // on for a slave. A name held by both sides is thus resolved by the caller's role.
  for (std::size_t i = master ? 1 : 0; i < GWProtocolCount; i += 2)
    if (GWProtocolShortNames[i] == text) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

// Gives the position of the name, which is the sub-version number itself. The first match wins,
// and the table has to hold at least the 100 entries the loop walks.
std::optional<std::int32_t> SubVersionOfName(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < 100; ++i)
    if (GWProtocolSubVersionNames[i] == text) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

// The "Type" of a master protocol: the first one with "isMaster".
pugi::xml_node MasterType(pugi::xml_node proto) {
  // The presence of the attribute decides and its value is not read. Without such an element the
  // result is a null node, which callers can test or query for attributes.
  for (pugi::xml_node t : proto.children("Type"))
    if (t.attribute("isMaster")) return t;
  return {};
}

}  // namespace

// Sets the port's connection type and settings from the element's "class". A class other than the
// three handled here leaves the port as it was.
void TKalvexXMLConf_DXML::ReadPortConnection(Port* prt, pugi::xml_node elem) {
  const std::string cls = elem.attribute("class").value();
  TCPIP& ip = prt->tcp_ipRef();
  if (cls == "TcpIpClient" || cls == "TcpIpServer") {
    const bool client = cls == "TcpIpClient";
    const char* addrName = client ? "IpAddress" : "ClientIpMask";
    // The plain TCP/IP kind writes the address first, the client and server kinds the
    // port number first.
    bool addressFirst = false;
    // Whichever of the two elements comes first settles the kind, and the loop stops there. For a
    // client, "IpAddress" before "PortNumber" gives gw_pctTcpIP, the other order
    // gw_pctTcpIPClient. With neither present the client or server kind is taken.
    for (pugi::xml_node c : elem.children()) {
      if (std::strcmp(c.name(), addrName) == 0) {
        addressFirst = true;
        break;
      }
      if (std::strcmp(c.name(), "PortNumber") == 0) break;
    }
    prt->SetconnectionType(addressFirst ? gw_pctTcpIP : client ? gw_pctTcpIPClient : gw_pctTcpIPServer);
    // A client's address may be a name as well as a number and goes through SetIPOrName, while the
    // server's mask goes through SetIPText. A missing element leaves the address alone.
    if (pugi::xml_node a = elem.child(addrName)) {
      if (client) ip.SetIPOrName(Trim(Text(a)));
      else ip.SetIPText(Trim(Text(a)));
    }
    // Text that is no number gives port 0, and 70000 is held at 65535.
    if (pugi::xml_node p = elem.child("PortNumber")) ip.SetPort(Clamped<std::uint16_t>(IntDef(Text(p), 0), 0, 65535));
    // The interface name is taken only for products with the newer Linux configuration; for others
    // the element is ignored.
    if (Conf().product()->bsetupGroup_newLinuxConf())
      if (pugi::xml_node i = elem.child("Interface")) prt->ifname = Text(i);
  } else if (cls == "SerialPort") {
    prt->SetconnectionType(gw_pctNoControl);
    // Each setting is assigned only when its text was found in the table, so an absent element
    // keeps what the port already has. Unknown text ends the reading with the exception from
    // SerialSetting.
    if (auto v = SerialSetting(kBaudRates, elem, "BaudRate", "baud rate")) prt->baudRate = *v;
    if (auto v = SerialSetting(kDataBits, elem, "DataBits", "number of data bits")) prt->dataBits = *v;
    if (auto v = SerialSetting(kStopBits, elem, "StopBits", "number of stop bits")) prt->stopBits = *v;
    if (auto v = SerialSetting(kParities, elem, "Parity", "parity")) prt->Parity = *v;
    // Without an "Echo" element the field is kept, but an "Echo" whose "suppress" is missing or
    // anything but "true" clears it.
    if (pugi::xml_node e = elem.child("Echo")) prt->supressEcho = std::strcmp(e.attribute("suppress").value(), "true") == 0;
  }
}

// Finds the protocol code from the "Type" element, and through subVer the sub-version where the
// name carries one. subVer may be null; otherwise it is set to -1 first, so that value tells the
// caller that none was found.
std::optional<std::uint8_t> TKalvexXMLConf_DXML::ProtocolOfType(pugi::xml_node proto, bool master,
                                                                std::int32_t* subVer) {
  if (subVer) *subVer = -1;
  if (master) {
    pugi::xml_node t = MasterType(proto);
    if (!t) return std::nullopt;
    const std::string text = Trim(Text(t));
    // The sub-version is believed only if it belongs to family A and the text is its name in the
    // table. When the two disagree, the text is tried as a protocol's short name instead.
    if (t.attribute("SubVersion")) {
      const std::int32_t sv = IntDef(t.attribute("SubVersion").value(), -1);
      if (IsMasterFamilyA(sv) && SubVersionOfName(text) == sv) {
        if (subVer) *subVer = sv;
        // Family A covers two protocols: a sub-version of 3 gives protocol 1, and one above 4
        // gives protocol 11.
        return static_cast<std::uint8_t>(sv <= 4 ? 1 : 11);
      }
    }
    return ShortNameProtocol(text, true);
  }
  pugi::xml_node t = proto.child("Type");
  if (!t) return std::nullopt;
  const std::string text = Trim(Text(t));
  // "SMS" has its own fixed code and is tested before either name table is searched.
  if (text == "SMS") return std::uint8_t{26};
  // Sub-versions 0 to 4 all belong to slave protocol 0. A name found at a higher position is not
  // accepted here and goes on to the short names.
  if (const auto sv = SubVersionOfName(text); sv && *sv >= 0 && *sv <= 4) {
    if (subVer) *subVer = *sv;
    return std::uint8_t{0};
  }
  return ShortNameProtocol(text, false);
}

// Fills the device and its port from a master's protocol element. The lambda knows how to read one
// kind of element; the tables at the end decide which kinds are read and in what order.
// prt->Protocol must already be set, as both the table choice and several cases depend on it.
void TKalvexXMLConf_DXML::ReadMasterElems(pugi::xml_node proto, Device* dev, Port* prt, std::int32_t subVer) {
  const auto read = [&](TMasterElem e) {
    switch (e) {
      case meAddressIEC:
        // A missing "Address" gives a null node without children, so nothing is changed. Lengths
        // that are no number become 1, and addresses for which XMLWord returns nothing become 0.
        for (pugi::xml_node a : proto.child("Address").children()) {
          const std::string n = a.name();
          if (n == "LinkAddress") dev->SetloDevLINKaddr(XMLLinkAddress(Text(a)));
          else if (n == "LinkAddressLength") dev->LinkAddrLen = Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255);
          else if (n == "AsduAddress") dev->SetloDevASDUaddr(XMLWord(Text(a), "ASDU address", "AsduAddress").value_or(0));
          else if (n == "AsduAddressLength") dev->ASDUaddrLen = Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255);
          else if (n == "ObjectAddressLength") dev->loDevObjAddrLen = Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255);
          else if (n == "CauseOfTransmissionLength")
            dev->SetCauseOfTransmissionLength(Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255));
        }
        break;
      case meAddressLink:
        if (pugi::xml_node a = proto.child("Address"))
          dev->SetloDevLINKaddr(XMLWord(Text(a), "link address", "Address").value_or(0));
        break;
      case meMode:
        // Only protocol 9 has its sub-version chosen by "Mode". A name the table does not know
        // leaves the sub-version as it is.
        if (pugi::xml_node m = proto.child("Mode"); m && prt->Protocol == 9)
          if (const auto sv = SubVersionOfName(Trim(Text(m)))) dev->ProtocolSubVersion().SetSubVerProto9(*sv);
        break;
      case meAddressDNP:
        // The local address is kept in the device's ASDU address and the remote one in its link
        // address, so those two fields carry a different meaning for this protocol.
        for (pugi::xml_node a : proto.child("Address").children()) {
          if (std::strcmp(a.name(), "Local") == 0)
            dev->SetloDevASDUaddr(XMLWord(Text(a), "local address", "Local").value_or(0));
          else if (std::strcmp(a.name(), "Remote") == 0)
            dev->SetloDevLINKaddr(XMLWord(Text(a), "remote address", "Remote").value_or(0));
        }
        break;
      // This and the timeouts below are fields of the port although they stand under a device's
      // protocol. Devices on one port share them, and the last one read decides.
      case meCommunicationDelay:
        if (pugi::xml_node c = proto.child("CommunicationDelay"))
          prt->pollDelay = CardinalDef(Text(c), 0);
        break;
      case mePollingTimeout:
        if (pugi::xml_node c = proto.child("PollingTimeout"))
          prt->queryTimeout = CardinalDef(Text(c), 0);
        break;
      case meTimeSync:
        if (pugi::xml_node t = proto.child("TimeSync")) {
          // Only the presence of "Interval" is taken here; its value is not read.
          dev->SetminTimeSync(static_cast<bool>(t.child("Interval")));
          dev->SettimeSyncForward(FlagText(t.child("Forwarding")));
        }
        break;
      case meTimeoutRemoveCount:
        if (pugi::xml_node c = proto.child("TimeoutRemoveCount"))
          prt->timeoutCount = Clamped<std::uint8_t>(IntDef(Text(c), 0), 0, 255);
        break;
      case meTimeoutRemoveTime:
        if (pugi::xml_node c = proto.child("TimeoutRemoveTime"))
          prt->disableTimeout = CardinalDef(Text(c), 0);
        break;
      case meReplaceTime:
        if (pugi::xml_node c = proto.child("ReplaceTime")) prt->resetEventHours = FlagText(c) ? 1 : 0;
        break;
      // "Watchdog" is stored in the same port field as "ReplaceTime", so the two cannot be set
      // apart for one port.
      case meWatchdog:
        if (pugi::xml_node c = proto.child("Watchdog")) prt->resetEventHours = FlagText(c) ? 1 : 0;
        break;
      case meTypeSubVersion:
        // The sub-version found by ProtocolOfType goes into the field of the protocol it belongs
        // to.
        if (prt->Protocol == 1) dev->ProtocolSubVersion().SetSubVerProto1(subVer);
        else if (prt->Protocol == 11) dev->ProtocolSubVersion().SetSubVerProto11(subVer);
        break;
      case meTypeProtocol: {
        pugi::xml_node t = MasterType(proto);
        // t may be null here; asking a null node for an attribute gives an empty one, so the
        // conditions below simply fail.
        if ((prt->Protocol == 3 || prt->Protocol == 7) && t.attribute("SubVersion")) {
          const std::int32_t v = Clamped<std::int32_t>(IntDef(t.attribute("SubVersion").value(), 0), 0, 255);
          // Only the low byte is replaced and the high byte is kept: 0x0205 with a "SubVersion" of
          // 7 becomes 0x0207. The clamp to 255 keeps the number out of the high byte.
          dev->SetProtocolSubVersionBin(static_cast<std::uint16_t>((dev->ProtocolSubVersionBin() & 0xFF00) | v));
        }
        if (prt->Protocol == 3) {
          if (t.attribute("rmObjectsOnMissingError"))
            dev->ProtocolSubVersion().Setmodbus_rmObjectsOnMissingError(
                std::strcmp(t.attribute("rmObjectsOnMissingError").value(), "true") == 0);
          if (t.attribute("aoBatchMode"))
            dev->modbus_AOBatchMode.val = dev->modbus_AOBatchMode.FromText(t.attribute("aoBatchMode").value());
          if (t.attribute("aoBatchWindowMs"))
            dev->modbus_AOBatchWindowMs.val =
                static_cast<std::uint32_t>(std::max(0, IntDef(t.attribute("aoBatchWindowMs").value(), 0)));
        }
        break;
      }
      // Read by ReadProtocol and ReadDevice, or coming from the IED's SCL data.
      case meAddressEN62056:
      case meMCC:
      case meAddressDali:
      case mePeriods:
      case me61850Client:
        break;
    }
  };
  // Family A is picked by sub-version and has one list for all. Otherwise every row of family B
  // that names the port's protocol is applied in table order, so a protocol may collect its
  // elements from several rows.
  if (IsMasterFamilyA(subVer)) {
    for (const TMasterElem e : MasterFamilyA()) read(e);
  } else {
    for (const TMasterRow& row : MasterFamilyB())
      if (Listed(row.protocols, false, prt->Protocol))
        for (const TMasterElem e : row.elems) read(e);
  }
}

// The slave side has no device, so everything read here goes to the port. Each row of the table
// stands for one element, and Listed decides by its protocols and except flag whether it applies
// to prt->Protocol.
void TKalvexXMLConf_DXML::ReadSlaveElems(pugi::xml_node proto, Port* prt, std::int32_t subVer) {
  for (const TSlaveRow& row : SlaveRows()) {
    if (!Listed(row.protocols, row.except, prt->Protocol)) continue;
    switch (row.elem) {
      // "LCBC" and the plain "Address" below are two spellings of one field, the port's link
      // address.
      case seLCBC:
        if (pugi::xml_node c = proto.child("LCBC"))
          prt->portLinkaddress = XMLWord(Text(c), "link address", "LCBC").value_or(0);
        break;
      case seAddressLink:
        if (pugi::xml_node c = proto.child("Address"))
          prt->portLinkaddress = XMLWord(Text(c), "link address", "Address").value_or(0);
        break;
      case seAddressIEC:
        // Children with other names are passed over. As on the master side, a length that is no
        // number becomes 1.
        for (pugi::xml_node a : proto.child("Address").children()) {
          const std::string n = a.name();
          if (n == "AsduAddress") prt->IECportASDUaddress = XMLWord(Text(a), "ASDU address", "AsduAddress").value_or(0);
          else if (n == "AsduAddressLength") prt->ASDUaddrLen = Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255);
          else if (n == "ObjectAddressLength") prt->IECobjAddrLength = Clamped<std::uint8_t>(IntDef(Text(a), 1), 0, 255);
        }
        break;
      case seCommunicationDelay:
        if (pugi::xml_node c = proto.child("CommunicationDelay"))
          prt->pollDelay = CardinalDef(Text(c), 0);
        break;
      case sePollingTimeout:
        if (pugi::xml_node c = proto.child("PollingTimeout"))
          prt->queryTimeout = CardinalDef(Text(c), 0);
        break;
      case seTimeoutRemoveCount:
        if (pugi::xml_node c = proto.child("TimeoutRemoveCount"))
          prt->timeoutCount = Clamped<std::uint8_t>(IntDef(Text(c), 0), 0, 255);
        break;
      case seTimeoutRemoveTime:
        if (pugi::xml_node c = proto.child("TimeoutRemoveTime"))
          prt->disableTimeout = CardinalDef(Text(c), 0);
        break;
      case seReplaceTime:
        if (pugi::xml_node c = proto.child("ReplaceTime")) prt->resetEventHours = FlagText(c) ? 1 : 0;
        break;
      case seType:
        // subVer is -1 when the name carried no sub-version; without the test the cast would turn
        // it into 65535.
        if (prt->Protocol == 0 && subVer >= 0) prt->SetupProtocolSubVersion(static_cast<std::uint16_t>(subVer));
        break;
      case seHttpClient:
        // Once "HttpClient" is present, all five fields are overwritten: a missing child empties
        // its text, sets the port number to 0 or turns Https off.
        if (pugi::xml_node h = proto.child("HttpClient")) {
          prt->httpS = FlagText(h.child("Https"));
          prt->httpIpAddr = Text(h.child("ServerIp"));
          prt->httpPortNr = IntDef(Text(h.child("ServerPort")), 0);
          prt->httpResponseInterface = Text(h.child("CheckIface"));
          prt->httpPeriod = Text(h.child("Period"));
        }
        break;
      case seControllerId:
        if (pugi::xml_node c = proto.child("ControllerId")) prt->httpControllerID = Text(c);
        break;
      // Read by ReadProtocol, or naming the protocol itself.
      case seTypeSMS:
      case seAddressPhone:
      case seSmsPerDay:
      case seAllowRebootCommands:
      case seTimeSync:
        break;
    }
  }
}

namespace {

// The index, event numbers and channel a SPA-bus object's "Address" carries.
void ReadSpaBusAddress(Objekt* o, pugi::xml_node a) {
  // Each attribute is taken on its own, and a missing one keeps the object's present value.
  if (a.attribute("index")) o->index = Clamped<std::uint8_t>(IntDef(a.attribute("index").value(), 0), 0, 255);
  if (a.attribute("onEvent")) o->SetonEvNrStr(Trim(a.attribute("onEvent").value()));
  if (a.attribute("offEvent")) o->SetoffEvNrStr(Trim(a.attribute("offEvent").value()));
  if (a.attribute("medEvent")) o->SetmedEvNrStr(Trim(a.attribute("medEvent").value()));
  if (a.attribute("errorEvent")) o->SeterrEvNrStr(Trim(a.attribute("errorEvent").value()));
  if (a.attribute("channelNumber"))
    o->channelNr = Clamped<std::uint16_t>(IntDef(a.attribute("channelNumber").value(), 0), 0, 65535);
}

}  // namespace

namespace {

// The byte of a command's down sub-type from its "SubType": single or double, the
// select bit (bit 1 with the protocols that place it there, else bit 3) and the pulse.
void ReadCommandSubType(Objekt* o, pugi::xml_node s) {
  const std::string kind = Trim(Text(s));
  // "RegStep" sets only the step point and leaves the down sub-type byte untouched.
  if (kind == "RegStep") {
    o->steppoint = 2;
    return;
  }
  if (kind != "Single" && kind != "Double") return;
  // For "Double" with "Select" on an object for which hasProtocol accepts the set of 1 and 5, and
  // with "Short-pulse duration", the byte is 1, then 3, then 3 with 24 added, so 27. "Single"
  // without either attribute gives 0.
  std::uint8_t v = kind == "Double" ? 1 : 0;
  if (std::strcmp(s.attribute("exec").value(), "Select") == 0) v |= o->hasProtocol(TGWPRTProtocolSet{1, 5}) ? 2 : 8;
  static const char* const kPulses[] = {"No additional definition", "Short-pulse duration", "Long-pulse duration",
                                        "Persistent output"};
  const std::string pulse = s.attribute("pulse").value();
  // The position of the text gives 16, 24, 32 or 40. A missing or unknown text adds nothing, which
  // differs from "No additional definition" with its 16.
  for (std::size_t i = 0; i < std::size(kPulses); ++i)
    if (pulse == kPulses[i]) v = static_cast<std::uint8_t>(v | (16 + 8 * i));
  o->objectSubTypeDown = v;
}

// Whether the filter chain below the element (the one the object heads) inverts.
bool DecimalParts(std::string_view text) {
  // digit tells whether the current part has a digit yet. "12" and "1/2/3" pass, while an empty
  // text, "/1", "1//2" and "1/" fail, because a part would be left empty.
  bool digit = false;
  for (const char c : text) {
    if (c == '/' && digit) digit = false;
    else if (c >= '0' && c <= '9') digit = true;
    else return false;
  }
  return digit;
}

// Filters are nested in one another, so the walk goes down one level at a time through the first
// "Filter" child until it finds an "Inversion" or the chain ends.
bool HasInversion(pugi::xml_node elem) {
  for (pugi::xml_node f = elem.child("Filter"); f; f = f.child("Filter"))
    if (std::strcmp(f.attribute("class").value(), "Inversion") == 0) return true;
  return false;
}

// "255.255.255.0" as 24; none for a text that is no contiguous mask.
std::optional<std::uint8_t> NetmaskBits(const std::string& text) {
  const std::vector<std::string> parts = SplitString(Trim(text), ".");
  if (parts.size() != 4) return std::nullopt;
  // The four parts are joined with the first one in the highest byte, so the leading ones can be
  // counted from the top bit.
  std::uint32_t m = 0;
  for (const std::string& p : parts) {
    std::int32_t b = 0;
    if (!TryStrToInt(p, b) || b < 0 || b > 255) return std::nullopt;
    m = (m << 8) | static_cast<std::uint32_t>(b);
  }
  std::uint8_t n = 0;
  while (n < 32 && (m & (0x80000000u >> n))) ++n;
  if (n < 32 && (m << n) != 0) return std::nullopt;
  return n;
}

}  // namespace

// The object's type must be set before this call, since it decides which elements are read.
// Inversion is only switched on here, never off, so an object without such a filter keeps its
// value.
void TKalvexXMLConf_DXML::ReadAloneObjectDetails(Objekt* o, pugi::xml_node elem) {
  const std::uint8_t t = o->objectType();
  if (pugi::xml_node s = elem.child("SubType"); s && (t == otDO || t == otDO_P139)) ReadCommandSubType(o, s);
  if ((t == otDI || t == otDO || t == otDO_P139) && HasInversion(elem)) o->invertResult = 1;
  if (pugi::xml_node n = elem.child("NoFlags")) o->noFlags = GetBoolValue(n) ? 1 : 0;
}

// Takes the netmask of the first interface named "eth0" and the channel's timeout into the general
// settings. A mask that NetmaskBits refuses, or a timeout that is no number, leaves the present
// value.
void TKalvexXMLConf_DXML::ReadAloneGeneral(pugi::xml_node device) {
  TGeneralConf& g = *Conf().GeneralConf;
  for (pugi::xml_node i : device.child("Interfaces").children("Interface"))
    if (std::strcmp(i.attribute("name").value(), "eth0") == 0) {
      if (const auto bits = NetmaskBits(Text(i.child("Netmask")))) g.netMaskBitCount = *bits;
      break;
    }
  // Every channel carries the one timeout.
  if (pugi::xml_node t = device.child("Channel").child("InitializationTimeout"))
    g.DevInitTimeout = Clamped<std::uint16_t>(IntDef(Text(t), g.DevInitTimeout), 0, 65535);
}

// Stores the object's address in the form its device's protocol uses: as text, as function and
// information numbers, or as decimal parts. The order of the branches matters, since the sensor
// test must come after the protocols that have their own form. No "Address", or an empty decimal
// one, changes nothing.
void TKalvexXMLConf_DXML::ReadObjAddress(Objekt* o, pugi::xml_node elem) {
  pugi::xml_node a = elem.child("Address");
  if (!a) return;
  Device* dev = o->OwnerDevice();
  // An object without a device counts as protocol 22, which matches none of the protocol numbers
  // tested below. That also keeps dev from being used while null in the branch for protocol 1.
  const std::uint8_t proto = dev ? dev->Protocol() : 22;
  const std::string text = Trim(Text(a));
  if (proto == 9 || proto == 13) {
    // The text is stored as written, not the trimmed copy.
    o->SetS61850(Text(a));
  } else if (proto == 1 && dev->ProtocolSubVersionNr() == 3) {
    // fnCode and infoCode become 0 when their attributes are missing, whereas index is kept.
    o->fnCode = Clamped<std::uint8_t>(IntDef(a.attribute("fnCode").value(), 0), 0, 255);
    o->infoCode = Clamped<std::uint8_t>(IntDef(a.attribute("infoNr").value(), 0), 0, 255);
    if (a.attribute("index")) o->index = Clamped<std::uint8_t>(IntDef(a.attribute("index").value(), 0), 0, 255);
  } else if (o->isSensorSubType() && proto != 1 && proto != 3 && proto != 11 && proto != 37) {
    o->SetS61850(Text(a));
  } else if (!text.empty()) {
    // The writer writes decimal parts joined by "/": another text, or one the object cannot
    // take, would leave the object on address 0, another object's.
    if (!DecimalParts(text) || !o->SetobjectAddrDownStr(text))
      throw EConvertError("'" + text + "' is not a valid address of object " + elem.attribute("id").value() +
                          " (Address)");
    // Sensors of protocol 11 get here too, as the branch above leaves that protocol out. The event
    // numbers are read only after a valid address was set.
    if (proto == 11) ReadSpaBusAddress(o, a);
  }
}

}  // namespace gw
