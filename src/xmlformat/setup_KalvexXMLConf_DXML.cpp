/*
 * Builds an XML document from a gateway configuration, and takes XML from texts or files as the
 * current document. Both ways go through AttachDocument, which sets FDoc and the root node
 * FKalvexXML together; the text functions read from these two. A build runs from CreateXml into
 * Build: down addresses are set, makeNewXML writes the frame and the general sections, and
 * CreateChannels plans the channels and writes them with their ports and devices. The lookup
 * tables of a build live only while it runs, and guard objects release them even when an exception
 * passes.
 */
#include "setup_KalvexXMLConf_DXML.h"

#include <algorithm>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_ObjCache.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_saveHistoryData.h"
#include "xml_binding.h"

namespace gw {

namespace {
bool HasDevices(TGWSetupData& conf, const Port* prt) {
  for (const Device* d : *conf.DeviceList)
    if (d->PortNr() == prt->id()) return true;
  return false;
}
}  // namespace

TKalvexXMLConf_DXML::TKalvexXMLConf_DXML() { Ftypename = "TKalvexXMLConf_DXML"; }

TKalvexXMLConf_DXML::~TKalvexXMLConf_DXML() = default;

TGWSetupData& TKalvexXMLConf_DXML::Conf() const {
  if (!FZXTData) throw Error("The XML configuration has no configuration to work on");
  return *FZXTData;
}

// A null root gives a null node here, so callers can test the result without checking for a
// document first.
pugi::xml_node TKalvexXMLConf_DXML::GatewayDevice() const { return FKalvexXML.child("Device"); }

// ---------------------------------------------------------------------------------------
// Documents

void TKalvexXMLConf_DXML::AttachDocument(std::shared_ptr<TXMLDocument> doc) {
  if (!doc) doc = TXMLDocument::Create();
  pugi::xml_document& d = doc->Doc();
  pugi::xml_node decl;
  for (pugi::xml_node c : d.children())
    if (c.type() == pugi::node_declaration) decl = c;
  // The declaration has to stand before the root element, hence prepend; an existing one is reused
  // and only its version and encoding are set.
  if (!decl) decl = d.prepend_child(pugi::node_declaration);
  (decl.attribute("version") ? decl.attribute("version") : decl.append_attribute("version")).set_value("1.0");
  (decl.attribute("encoding") ? decl.attribute("encoding") : decl.append_attribute("encoding")).set_value("UTF-8");
  FDoc = doc;
  // The old node belongs to the document that may just have been freed. Clearing it before the
  // root is checked also leaves no root behind when the check throws.
  FKalvexXML = pugi::xml_node();
  pugi::xml_node root = d.document_element();
  if (root && std::string_view(root.name()) == "Setup") {
    FKalvexXML = root;
    return;
  }
  // A document has one top-level element only: another one leaves the parser without root.
  if (root)
    throw EXMLDocError("The XML document's top-level element is \"" + std::string(root.name()) +
                       "\", not \"Setup\"");
  FKalvexXML = d.append_child("Setup");
  SetAttr(FKalvexXML, "device", "Gateway");
  doc->Changed();
}

// Parsing fills a document of its own, so a text that fails to parse leaves the attached document
// as it was.
std::shared_ptr<TXMLDocument> TKalvexXMLConf_DXML::ParseText(const std::string& text) const {
  auto doc = TXMLDocument::Create();
  // The readers take values only: blanks between elements go while parsing.
  doc->MutableOptions().BlankTextOnlyAlone = true;
  doc->LoadFromText(text, TXMLReadLimits{kMaxDocumentBytes, kMaxDocumentDepth});
  return doc;
}

void TKalvexXMLConf_DXML::openXML(const std::string& fileName) {
  auto doc = TXMLDocument::Create();
  doc->MutableOptions().BlankTextOnlyAlone = true;
  doc->LoadFromFile(fileName, TXMLReadLimits{kMaxDocumentBytes, kMaxDocumentDepth});
  AttachDocument(doc);
}

void TKalvexXMLConf_DXML::LoadST(const std::string& text) { AttachDocument(ParseText(text)); }

void TKalvexXMLConf_DXML::LoadSTL(const TStrings& lines) { LoadST(LinesToText(lines)); }

bool TKalvexXMLConf_DXML::LoadInfoStl(const TStrings& lines) { return LoadInfoText(LinesToText(lines)); }

// Turns every standard exception into a false result with its text in FLoadInfoFailure. True means
// that the text was read and a gateway device element found.
bool TKalvexXMLConf_DXML::LoadInfoText(const std::string& bytes) {
  saveType().SetCode("");
  FLoadInfoFailure.clear();
  try {
    LoadST(bytes);
    pugi::xml_node dev = GatewayDevice();
    if (!dev) {
      FLoadInfoFailure = "the document holds no gateway device (<Setup><Device id=\"Gateway\">)";
      return false;
    }
    getSetupDevice(dev);
    return true;
  } catch (const std::exception& e) {
    // Emptied a second time, so that no code taken before the exception outlives the failed load.
    saveType().SetCode("");
    FLoadInfoFailure = e.what();
    return false;
  }
}

void TKalvexXMLConf_DXML::Clear() { makeNewXML(nullptr); }

std::string TKalvexXMLConf_DXML::FormattedText() {
  if (!FKalvexXML) return {};
  // LF here: a file gets CR LF when it is written line by line.
  return FormatXMLNode(TXMLNode(FDoc, FKalvexXML, &TXMLNode::Info), "\n");
}

std::string TKalvexXMLConf_DXML::XMLText() {
  if (!FDoc) return {};
  TXMLSaveOptions o;
  o.Declaration = true;
  o.Indent = false;
  // The text of the last build is about as long as this one: no string grown step by step.
  o.SizeHint = FLastTextSize + FLastTextSize / 16;
  std::string text = FDoc->SaveToString(o);
  FLastTextSize = text.size();
  // After a much larger document the size hint can leave a buffer far beyond the text; over twice
  // the length, the excess is offered back.
  if (text.capacity() > 2 * text.size()) text.shrink_to_fit();
  return text;
}

std::string TKalvexXMLConf_DXML::utf8Text() {
  if (!FKalvexXML) return {};
  return TXMLNode(FDoc, FKalvexXML, &TXMLNode::Info).XML();
}

void TKalvexXMLConf_DXML::DocSaveToFile(const std::string& fileName) {
  // Without a document, Clear makes one with the frame and, if a configuration is set, its general
  // sections.
  if (!FDoc) Clear();
  FDoc->SaveToFile(fileName);
}

// ---------------------------------------------------------------------------------------
// Build

void TKalvexXMLConf_DXML::makeNewXML(std::shared_ptr<TXMLDocument> doc) {
  AttachDocument(std::move(doc));
  SetAttr(FKalvexXML, "device", "Gateway");
  pugi::xml_node dev = AddElem(FKalvexXML, "Device");
  SetAttr(dev, "id", "Gateway");
  // Without a configuration the document ends here, as a Setup element with an empty gateway
  // device.
  if (!FZXTData) return;
  if (FIncludeZXTSection) WriteZXTSection(dev);
  WritePriSec(dev);
  WriteConfig(dev);
}

bool TKalvexXMLConf_DXML::CreateXml() {
  Build();
  return false;
}

// Protocol 13 numbers a device's objects by list position from 1, so the third object gets 3.
// Protocol 1 with sub-version 3 takes the address the object computes itself; devices of other
// protocols are passed over in this loop.
void TKalvexXMLConf_DXML::SetDownAddresses() {
  TGWSetupData& conf = Conf();
  for (Device* d : *conf.DeviceList) {
    const std::uint8_t proto = d->GetProtocol();
    const bool iec103 = proto == 1 && d->ProtocolSubVersionNr() == 3;
    if (proto != 13 && !iec103) continue;
    TGWObjektList& objs = d->ObjectList();
    for (std::int32_t j = 0; j < objs.Count(); ++j) {
      Objekt* o = objs.Items(j);
      o->SetobjectAddrDown(proto == 13 ? static_cast<std::uint32_t>(j + 1) : o->GetobjectAddrDownIEC103());
    }
  }
  conf.setObject61850DownAdresses();
}

void TKalvexXMLConf_DXML::Build() {
  TGWSetupData& conf = Conf();
  TSaveBracket bracket(conf);
  // Runs before anything is written, so that the elements carry the new addresses.
  SetDownAddresses();
  makeNewXML(TXMLDocument::Create());
  // AddProtocol increments before use, so the first Protocol of each build has unique 1.
  prot_uid = 0;
  conf.PortGroupsFromGeneral();
  // Numbers are written locale-free here, so no process setting needs to change.
  struct TRefsIndex {
    TKalvexXMLConf_DXML& x;
    ~TRefsIndex() { x.FFrmRefs.reset(); }
  } index{*this};
  // The empty map tells CreateChannels to run IndexFormulaRefs, which replaces it with a filled
  // one. The guard declared above drops it when Build ends or throws.
  FFrmRefs = std::make_unique<std::unordered_map<const Objekt*, std::vector<std::pair<ObjektFrm*, std::int32_t>>>>();
  CreateChannels();
}

void TKalvexXMLConf_DXML::IndexFormulaRefs() {
  TGWSetupData& conf = Conf();
  FFrmRefs = std::make_unique<std::unordered_map<const Objekt*, std::vector<std::pair<ObjektFrm*, std::int32_t>>>>();
  // Going formula by formula keeps each object's list in formula order.
  for (ObjektFrm* frm : conf.GetFormulaInUse()) {
    if (frm->objectAddrUp() == 0) continue;
    for (const auto& [obj, n] : conf.cache().FrmObjCountDict(frm))
      if (n > 0) (*FFrmRefs)[obj].emplace_back(frm, n);
  }
}

// The channel a port is written in: its transparent group, else its mirror group, else for
// protocol 18 the first port with the same link address, else its own index. If ports 2 and 5 both
// have protocol 18 and link address 7 and no group, port 5 goes to channel 2, and port 2, finding
// no earlier match, stays in 2.
std::int32_t TKalvexXMLConf_DXML::PortChannelIndex(const Port* prt) const {
  std::int32_t g = prt->inTransparentGroup();
  if (g < 0) g = prt->inMirrorGroup();
  if (g < 0 && prt->Protocol == 18) {
    const TGWBaseTypeList<Port>& ports = *Conf().PortList;
    for (std::int32_t i = 0; i < prt->id() && i < ports.Count(); ++i) {
      const Port* q = ports.Items(i);
      if (q->Protocol == 18 && q->portLinkaddress == prt->portLinkaddress) {
        g = i;
        break;
      }
    }
  }
  return g < 0 ? prt->id() : g;
}

bool TKalvexXMLConf_DXML::IsVirtualPortMember(const Port* prt) {
  return prt->inTransparentGroup() >= 0 && prt->Protocol != 18;
}

bool TKalvexXMLConf_DXML::isPriSecPort(const Port* prt) const {
  const TPriSec& own = Conf().prisec;
  return prt->Protocol == 0 && prt->prisec.IsActive() && own.IsActive() && prt->prisec.mode == own.mode;
}

pugi::xml_node TKalvexXMLConf_DXML::AddProtocol(pugi::xml_node device, const std::string& id) {
  pugi::xml_node p = AddElem(device, "Protocol");
  SetAttr(p, "id", id);
  SetAttr(p, "unique", std::int64_t{++prot_uid});
  return p;
}

// Decides which ports and devices go into which channel, without writing any XML. Slots are
// indexed by channel, and one without ports yields no channel.
std::vector<TKalvexXMLConf_DXML::TChannelPlan> TKalvexXMLConf_DXML::PlanChannels() {
  TGWSetupData& conf = Conf();
  const std::int32_t P = conf.PortCount();
  std::vector<std::vector<Port*>> ports(static_cast<std::size_t>(P) + 1);
  std::vector<std::vector<Device*>> devices(static_cast<std::size_t>(P) + 1);
  for (Port* p : *conf.PortList) {
    const std::int32_t c = PortChannelIndex(p);
    if (c >= 0 && c < P) ports[static_cast<std::size_t>(c)].push_back(p);
  }
  // A virtual port member also gets a channel of its own if nothing else claimed that slot. Port 4
  // in transparent group 1 is thus listed in channel 1 and again in channel 4, while its devices
  // go to channel 1 only.
  for (std::int32_t i = 0; i < P; ++i) {
    Port* p = conf.PortList->Items(i);
    if (IsVirtualPortMember(p) && ports[static_cast<std::size_t>(i)].empty())
      ports[static_cast<std::size_t>(i)].push_back(p);
  }
  for (Device* d : *conf.DeviceList) {
    // Devices of the virtual port are written with the gateway itself.
    if (d->PortNr() == 102) continue;
    // A device on no listed port has no channel to go into.
    if (d->PortNr() < 0 || d->PortNr() >= P) continue;
    const std::int32_t c = PortChannelIndex(conf.PortList->Items(d->PortNr()));
    if (c >= 0 && c < P) devices[static_cast<std::size_t>(c)].push_back(d);
  }

  std::vector<TChannelPlan> plan;
  Port* gps = conf.getActiveGPSPort();
  for (std::int32_t c = 0; c < P; ++c) {
    std::vector<Port*>& plist = ports[static_cast<std::size_t>(c)];
    if (plist.empty()) continue;
    Port* L = conf.PortList->Items(c);
    // Ports led by protocol 22 and the active GPS port get no channel.
    if (L->Protocol == 22 || L == gps) continue;
    TChannelPlan ch;
    ch.c = c;
    ch.lead = L;
    ch.ports = std::move(plist);
    ch.devices = std::move(devices[static_cast<std::size_t>(c)]);
    // This changes the configuration itself, and has to happen before CreateChannels tests InUse.
    for (Device* d : ch.devices)
      if (conf.gwVersion2() == svHLG && d->Comment() == "QBMIO") d->SetInUse(true);
    const bool transparentLead = L->Protocol == 18 && L->inTransparentGroup() >= 0;
    if (ch.devices.empty() && !transparentLead) {
      for (std::size_t k = 0; k < ch.ports.size(); ++k) {
        Port* q = ch.ports[k];
        // A group member's own channel: its devices are written in the group's channel,
        // where their ids are taken, and a port with devices has no slave protocol.
        if (HasDevices(conf, q)) continue;
        // Even protocol codes other than 22 are taken as slave ports. The number kept is the
        // position among all ports of the channel: if the port at position 1 is left out, those at
        // 0 and 2 still get 0 and 2.
        if (q->Protocol % 2 == 0 && q->Protocol != 22) ch.upPorts.emplace_back(q, static_cast<std::int32_t>(k));
      }
    }
    plan.push_back(std::move(ch));
  }
  return plan;
}

void TKalvexXMLConf_DXML::CreateChannels() {
  TGWSetupData& conf = Conf();
  conf.cache().Clear();
  conf.GetDiagnosticObjects(true);
  conf.setObjektPosInBin();
  FEthList.clear();
  // Has to follow the clearing of the cache above, because the index takes its reference counts
  // through that cache.
  if (FFrmRefs) IndexFormulaRefs();
  // FIdPartsLast points to an entry of the table, so both must go together; a pointer left behind
  // would dangle into the next id lookup.
  struct TIdPartsOn {
    const TKalvexXMLConf_DXML& x;
    ~TIdPartsOn() {
      x.FIdParts.reset();
      x.FIdPartsLast = {};
    }
  } idParts{*this};
  FIdParts = std::make_unique<std::unordered_map<const Objekt*, TIdParts>>();
  // Every object and formula gets its entry: the table is made at its size once.
  FIdParts->reserve(static_cast<std::size_t>(std::max(0, conf.TotalObjectCount() + conf.FormulaCount())));
  FIdPartsLast = {};

  pugi::xml_node gw = GatewayDevice();
  AddTextElem(gw, "Timezone", conf.TimeZoneList().GetbyName("localtime"));

  const std::vector<TChannelPlan> plan = PlanChannels();
  PlanProtocolIds(plan);
  const std::uint16_t initTimeout = conf.GeneralConf->DevInitTimeout;
  for (const TChannelPlan& cp : plan) {
    Port* L = cp.lead;
    const bool transparentLead = L->Protocol == 18 && L->inTransparentGroup() >= 0;
    pugi::xml_node ch = AddElem(gw, "Channel");
    SetAttr(ch, "id", "chan_" + std::to_string(cp.c));
    SetAttr(ch, "comment", L->Comment());
    SetAttr(ch, "logger", LoggerName(L->Comment()));
    // The name is compared without regard to case. An empty name is not localtime, so it writes an
    // empty Timezone element.
    if (LowerCase(L->TimezoneName) != "localtime")
      AddTextElem(ch, "Timezone", L->TimezoneName.empty() ? std::string() : conf.TimeZoneList().GetbyNameD(L->TimezoneName));
    AddTimedTags(ch, "InitializationTimeout", "second", initTimeout);
    AddBool(ch, "PriorityChannel", false);
    if (transparentLead) AddParam(ch, "type", "Transparent");
    for (Port* q : cp.ports) {
      // In a shared channel a member is only a reference, counted from 1: port index 4 gives Ref
      // 5. Alone in its own channel it falls through to the branches below and is written in full.
      if (IsVirtualPortMember(q) && cp.ports.size() >= 2) {
        pugi::xml_node e = AddElem(ch, "Port");
        SetAttr(e, "class", "VirtualPort");
        AddTextElem(e, "Ref", std::to_string(q->id() + 1));
      } else if (q->Protocol == 37) {
        pugi::xml_node e = AddElem(ch, "Port");
        SetAttr(e, "class", "DaliPort");
        // Bus numbers start at 0, so link address 1 gives BusNr 0.
        AddTextElem(e, "BusNr", std::to_string(std::int32_t{q->portLinkaddress} - 1));
      } else if (q->Protocol != 26) {
        AddPort(AddElem(ch, "Port"), q);
        AddPort_PriSec(ch, q);
      }
    }
    // The position counts devices not in use as well: if the first is unused, the second is still
    // written with 1.
    for (std::size_t k = 0; k < cp.devices.size(); ++k)
      if (cp.devices[k]->InUse()) AddDevice(AddElem(ch, "Device"), cp.devices[k], static_cast<std::int32_t>(k));
    for (const auto& [q, n] : cp.upPorts) AddDeviceUp(AddElem(ch, "Device"), q, cp.c, n);
  }
  AddIOChannels();
  if (conf.FormulaCount() > 0) AddFormulas(gw);
  // PlanChannels passes over port number 102, so the objects of these devices are added directly
  // below the gateway device.
  for (Device* d : *conf.DeviceList)
    if (d->PortNr() == 102) AddDeviceObjects(gw, d);
  // Outside a save the port-status device stands apart from the list; the slave ports'
  // "Status" links name its objects all the same.
  if (Device* ps = conf.PortStatusDev.get(); ps && conf.DeviceList->IndexOf(ps) < 0) AddDeviceObjects(gw, ps);
  AddInterfaces(gw);
  AddStatusObjects(gw);
}

}  // namespace gw
