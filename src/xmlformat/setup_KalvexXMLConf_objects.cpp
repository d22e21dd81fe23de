// Object elements: where each object stands, its attributes, address, flags, values
// and detail children (sub-type, pulse, input filtering, IEC 61850, OPC UA).
#include <algorithm>

#include "gw_text.h"
#include "iec61850_data.h"
#include "iec61850_filter.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLIds.h"
#include "setup_KalvexXMLObjUtils.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_modelRoutines.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_KalvexXML_Formula.h"
#include "setup_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

TNumText Num(std::int64_t v) { return TNumText(v); }

bool IsBuiltIn(const Objekt* o) { return dynamic_cast<const ObjektZRK*>(o) != nullptr; }

bool OnVirtualPort(const Objekt* o) {
  const TObjOwnerDevice* d = o->OwnerDeviceBase();
  return d && const_cast<TObjOwnerDevice*>(d)->GetPortNr() == 102;
}

// The device protocol of an object's own device; 22 without one.
std::uint8_t DevProtocol(const Objekt* o) { return o->GetPortProtocol(); }

std::int32_t DevSubVer(const Objekt* o) {
  TObjOwnerDevice* d = o->OwnerDeviceBase();
  return d ? d->GetProtocolSubVersionNr() : 99;
}

// The sensor sub-types name their own elements.
const char* ObjectElementName(const Objekt* o) {
  if (!o->isSensorSubType()) return "Object";
  switch (o->objectSubTypeDown) {
    case 3: return "Temperature";
    case 4: return "Humidity";
    case 5: return "Light";
    case 6: return "Sens1WVoltage";
    case 7: return "Sens1WCurrent";
    default: return "Object";
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Ids of objects

TXMLObjKey TKalvexXMLConf_DXML::KeyOf(const Objekt* o) const {
  TXMLObjKey k;
  k.type = o->objectType();
  k.id = o->id();
  if (TObjOwnerDevice* d = o->OwnerDeviceBase()) k.ownerId = d->id();
  k.downAddress = o->objectAddrDown();
  if (dynamic_cast<const ObjektFrm*>(o)) {
    k.kind = TXMLObjKey::okFormula;
    // A formula that is one Python call is written as a function, with its own base.
    k.simplePy = const_cast<ObjektFrm*>(static_cast<const ObjektFrm*>(o))->parser().Getxml().isSimplePyFun();
  } else if (IsBuiltIn(o)) {
    k.kind = TXMLObjKey::okBuiltIn;
  } else {
    k.kind = TXMLObjKey::okDevice;
    k.portStatusID = o->portStatusID();
  }
  return k;
}

const TKalvexXMLConf_DXML::TIdParts& TKalvexXMLConf_DXML::IdPartsOf(const Objekt* o) const {
  // While a build runs an object's key stays as it is: its parts are made once, not once
  // per element that names the object.
  // An object's elements ask for its ids one after the other: the last one found is
  // tried first (the map's entries stay where they are while it grows).
  if (FIdParts) {
    if (FIdPartsLast.first == o) return *FIdPartsLast.second;
    const auto it = FIdParts->find(o);
    if (it != FIdParts->end()) {
      FIdPartsLast = {o, &it->second};
      return it->second;
    }
  }
  const TXMLObjKey k = KeyOf(o);
  TIdParts parts;
  parts.type = XMLObjType(k);
  parts.base = XMLObjBase(k, *Conf().product());
  if (FIdParts) {
    TIdParts& made = FIdParts->emplace(o, std::move(parts)).first->second;
    FIdPartsLast = {o, &made};
    return made;
  }
  FIdPartsSpare = std::move(parts);
  return FIdPartsSpare;
}

namespace {
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  std::string s;
  s.reserve(n);
  for (std::string_view p : parts) s.append(p);
  return s;
}
}  // namespace

std::string TKalvexXMLConf_DXML::IdOf(const Objekt* o, const std::string& suffix) const {
  const TIdParts& p = IdPartsOf(o);
  return Joined({p.type, "_", p.base, suffix});
}
const std::string& TKalvexXMLConf_DXML::ValueIdRef(const Objekt* o) const {
  const TIdParts& p = IdPartsOf(o);
  if (p.value.empty()) p.value = Joined({p.type, "_", p.base, "_value"});
  return p.value;
}
std::string TKalvexXMLConf_DXML::ValueIdOf(const Objekt* o) const { return ValueIdRef(o); }
std::string_view TKalvexXMLConf_DXML::IdText(const Objekt* o, std::string_view suffix) const {
  const TIdParts& p = IdPartsOf(o);
  FIdText.assign(p.type).append("_").append(p.base).append(suffix);
  return FIdText;
}
std::string_view TKalvexXMLConf_DXML::NumIdText(const Objekt* o, std::int32_t n, std::string_view suffix) const {
  const TIdParts& p = IdPartsOf(o);
  FIdText.assign(p.type).append("_").append(Num(n)).append("_").append(p.base).append(suffix);
  return FIdText;
}
std::string TKalvexXMLConf_DXML::FilterIdOf(const Objekt* o) const { return IdOf(o, "_filter"); }
std::string TKalvexXMLConf_DXML::BufIdOf(const Objekt* o, std::int32_t n) const {
  return n <= 0 ? IdOf(o, "_buf") : IdOf(o, "_" + std::to_string(n) + "_buf");
}
std::string TKalvexXMLConf_DXML::NumIdOf(const Objekt* o, std::int32_t n, const std::string& suffix) const {
  const TIdParts& p = IdPartsOf(o);
  return Joined({p.type, "_", std::to_string(n), "_", p.base, suffix});
}

// ---------------------------------------------------------------------------------------
// Children every object element shares

void TKalvexXMLConf_DXML::AddParam(pugi::xml_node elem, const std::string& name, const std::string& value) {
  pugi::xml_node p = AddElem(elem, "p");
  AddAttr(p, "n", name);
  AddAttr(p, "v", value);
}

void TKalvexXMLConf_DXML::AddMxValue(std::string_view valueId, pugi::xml_node elem, bool withBitmask) {
  pugi::xml_node m = AddElem(elem, "MxValue");
  AddAttr(m, "id", valueId);
  AddTextElem(m, "Value", valueId.starts_with("DI") ? "1" : "0");
  if (withBitmask) {
    pugi::xml_node b = AddElem(m, "Bitmask");
    AddTextElem(b, "Bit", "Invalid");
    AddTextElem(b, "Bit", "NotTopical");
  }
}

void TKalvexXMLConf_DXML::SetObjAttributes(pugi::xml_node elem, const Objekt* o, std::int32_t portId) {
  // On an element without attributes (a new one) these names are all new.
  using TSetter = void (*)(pugi::xml_node, const char*, std::string_view);
  const TSetter set = elem.first_attribute() ? static_cast<TSetter>(&SetAttr) : &AddAttr;
  set(elem, "type", GWObjectTypeNames[o->objectType()]);
  if (o->objectType() == otDI && o->objectSubTypeDown == 2 && DevProtocol(o) == 3) set(elem, "bitIndex", Num(o->index));
  set(elem, "id", portId < 0 ? IdText(o, "") : NumIdText(o, portId, ""));
  if (o->PosInBin >= 0) set(elem, "oldId", Num(o->PosInBin));
  set(elem, "comment", o->Comment());
}

void TKalvexXMLConf_DXML::AddObjAddress(pugi::xml_node elem, const Objekt* o, Device* dev) {
  const std::uint8_t proto = dev ? dev->Protocol() : 22;
  if (proto == 9 || proto == 13) {
    AddTextElem(elem, "Address", o->S61850());
  } else if (proto == 11) {
    pugi::xml_node a = AddTextElem(elem, "Address", o->objectAddrDownStr());
    SetAttr(a, "index", Num(o->index));
    SetAttr(a, "onEvent", o->onEvNrStr());
    SetAttr(a, "offEvent", o->offEvNrStr());
    SetAttr(a, "medEvent", o->medEvNrStr());
    SetAttr(a, "errorEvent", o->errEvNrStr());
    SetAttr(a, "channelNumber", Num(o->channelNr));
    SetAttr(a, "dataType", o->fallback ? std::string("I-FB") : o->SPABusObjectSubTypeDownFromNrToStr());
  } else if (proto == 1 && dev->ProtocolSubVersionNr() == 3) {
    pugi::xml_node a = AddElem(elem, "Address");
    SetAttr(a, "fnCode", Num(o->fnCode));
    SetAttr(a, "infoNr", Num(o->infoCode));
    if (o->index != 0) SetAttr(a, "index", Num(o->index));
  } else if (proto == 1 || proto == 3 || proto == 37) {
    AddTextElem(elem, "Address", o->objectAddrDownStr());
  } else if (o->isSensorSubType()) {
    AddTextElem(elem, "Address", o->S61850());
  } else {
    AddTextElem(elem, "Address", Num(o->objectAddrDown()));
  }
}

void TKalvexXMLConf_DXML::AddFlags(pugi::xml_node elem, const Objekt* o, bool withIfr, bool withFilterChange) {
  AddBoolIfTrue(elem, "NoFlags", HasNoFlags(*o, IsBuiltIn(o)));
  AddBoolIfTrue(elem, "NoCsvLog", o->noCsvLog);
  AddBoolIfTrue(elem, "NoMainLog", o->noMainLog);
  AddBoolIfTrue(elem, "GIOff", o->GIOff);
  if (withIfr) AddBoolIfTrue(elem, "IFR", o->ifr() == 1);
  if (withFilterChange) AddBoolIfFalse(elem, "FilterChange", o->FilterChange);
}

void TKalvexXMLConf_DXML::AddProfile(pugi::xml_node elem, const Objekt* o) {
  if (!o->canHaveProfileSubtype({otDI, otAI, otCN})) return;
  if (Trim(o->profile).empty()) return;
  pugi::xml_node p = AddTextElem(elem, "Profile", o->profile);
  if (o->objectType() == otAI && o->profile == "cps-api-ai") {
    SetAttr(p, "url", o->CPS_API_AI.URL);
    SetAttr(p, "period", Num(o->CPS_API_AI.Period));
    SetAttr(p, "apikey", o->CPS_API_AI.APIKey);
  }
}

void TKalvexXMLConf_DXML::AddDepthBuffer(pugi::xml_node elem, std::string_view id, std::int32_t depth) {
  pugi::xml_node b = AddElem(elem, "Buffer");
  AddAttr(b, "id", id);
  AddTextElem(b, "Depth", Num(depth));
}

// ---------------------------------------------------------------------------------------
// Down-direction objects

namespace {

// The sorted list of the device that holds the objects sharing o's down address.
TGWObjectListSorted& DownAddrList(Device& dev, const Objekt* o) {
  TGWDeviceSortedObjectsCache& c = dev.objCache();
  if (dev.PortNr() == 102) return o->isSensorSubType() ? c.downAddr_sens() : c.downAddr();
  switch (dev.Protocol()) {
    case 3: return c.downAddr_Modbus();
    case 11: return c.downAddr_SPA();
    case 13: return c.downAddr_61850();
    default: return c.downAddr();
  }
}

}  // namespace

// Equal objects stand side by side in a sorted list: each run is one group. Asking the
// list once per object costs the square of a group's size each time.
void TKalvexXMLConf_DXML::IndexDownGroups(Device* dev) {
  FDownGroups.clear();
  FDownGroupOf.clear();
  TGWDeviceSortedObjectsCache& c = dev->objCache();
  for (TGWObjectListSorted* l :
       {&c.downAddr(), &c.downAddr_sens(), &c.downAddr_Modbus(), &c.downAddr_SPA(), &c.downAddr_61850()}) {
    const std::int32_t n = l->Count();
    for (std::int32_t first = 0; first < n;) {
      std::int32_t last = first + 1;
      for (std::int32_t r = 0; last < n; ++last) {
        l->sortComp()(l->GetItem(first), l->GetItem(last), r);
        if (r != 0) break;
      }
      std::vector<Objekt*> g;
      for (std::int32_t i = first; i < last; ++i) g.push_back(l->GetItem(i));
      std::sort(g.begin(), g.end(), ObjectIdComparer);
      for (Objekt* m : g) FDownGroupOf[m] = {l, FDownGroups.size()};
      FDownGroups.push_back(std::move(g));
      first = last;
    }
  }
}

void TKalvexXMLConf_DXML::AddDeviceObjects(pugi::xml_node parent, Device* dev) {
  // The port-status device is never set in use; the slave ports' "Status" links name its objects.
  if (!dev->InUse() && !dev->isPortStatusDev()) return;
  dev->initObjCache();
  IndexDownGroups(dev);
  try {
    for (std::int32_t i = 1; i < dev->objectCount(); ++i) AddObject(parent, dev->ObjectList().Items(i));
  } catch (...) {
    FDownGroups.clear();
    FDownGroupOf.clear();
    throw;
  }
  FDownGroups.clear();
  FDownGroupOf.clear();
}

void TKalvexXMLConf_DXML::AddStatusObjects(pugi::xml_node root) {
  for (Device* d : *Conf().DeviceList) {
    if (!d->InUse() || d->PortNr() == 102) continue;
    // A device without status object has none to write.
    if (Objekt* s = d->statusObj(); s && d->objectCount() > 0 && d->ObjectList().Items(0) == s) AddObject(root, s);
  }
  AddBuiltInStatusObjects(root);
}

std::vector<Objekt*> TKalvexXMLConf_DXML::DownGroup(Objekt* o) {
  if (o->status() || o->isVHPReadySubtype()) return {o};
  Device* dev = o->OwnerDevice();
  if (const auto it = FDownGroupOf.find(o); it != FDownGroupOf.end() && dev && it->second.first == &DownAddrList(*dev, o))
    return FDownGroups[it->second.second];
  TGWObjectListSorted found;
  if (dev) dev->findAllObjectsWithDownAddrSimiliarTo(o, found);
  std::vector<Objekt*> g;
  for (std::int32_t i = 0; i < found.Count(); ++i) g.push_back(found.GetItem(i));
  if (std::find(g.begin(), g.end(), o) == g.end()) g.push_back(o);
  std::sort(g.begin(), g.end(), ObjectIdComparer);
  return g;
}

void TKalvexXMLConf_DXML::AddObject(pugi::xml_node parent, Objekt* o) {
  if (o->isOutput()) {
    // Outputs of the virtual port are commands of formulas, written with them.
    if (!OnVirtualPort(o)) AddObjectOut(parent, o);
    return;
  }
  if (o->objectType() == otTX || o->objectType() == otST) return;
  if (o->objectAddrUp() == 0 && !o->status()) return;
  const std::vector<Objekt*> group = DownGroup(o);
  if (group.size() > 1 && group.front() != o) return;

  pugi::xml_node e = AddElem(ChildNodes(parent, "Objects"), ObjectElementName(o));
  SetObjAttributes(e, o, -1);
  AddObjAddress(e, o, o->OwnerDevice());
  AddFlags(e, o, true, true);
  AddProfile(e, o);
  const bool noFlags = HasNoFlags(*o, IsBuiltIn(o));
  for (const Objekt* m : group)
    AddMxValue(ValueIdRef(m), e, !noFlags && (m->status() || !OnVirtualPort(m)));

  Objekt* last = group.back();
  AddSubTypeDown(last, e);
  if (DevProtocol(last) == 13) AddIec61850In(last, e);
  if (IsBuiltIn(last) && last->objectType() == otDI) {
    AddDebounce(last, e);
    AddChatter(last, e);
  }
  if (OnVirtualPort(last) && last->objectType() == otDI && (last->SubTypeUp() == 2 || last->SubTypeUp() == 3))
    AddDepthBuffer(e, BufIdOf(last, 0), 20);
  AddDownInputChain(e, group);
}

void TKalvexXMLConf_DXML::AddObjectOut(pugi::xml_node parent, Objekt* o) {
  if (o->objectAddrUp() == 0 && o->ifr() != 1) return;
  pugi::xml_node e = AddElem(ChildNodes(parent, "Objects"), "Object");
  SetObjAttributes(e, o, -1);
  if (IsBuiltIn(o)) {
    AddTextElem(e, "Address", Num(o->objectAddrDown()));
    if (o->objectType() == otAO) {
      // Other sub-types have no range the device knows.
      if (o->objectSubTypeDown == 0) AddTextElem(e, "Range", "0..20mA");
      if (o->objectSubTypeDown == 1) AddTextElem(e, "Range", "4..20mA");
    }
  } else {
    AddObjAddress(e, o, o->OwnerDevice());
  }
  AddDepthBuffer(e, BufIdOf(o, 0), 5);
  AddFlags(e, o, true, false);
  AddMxValue(ValueIdOf(o), e, false);
  AddSubTypeDown(o, e);
  if (DevProtocol(o) == 13) AddIec61850Out(o, e);
  if (IsBuiltIn(o) && o->objectType() == otDO) AddPulse(o, e);
  AddDownOutputChain(e, o);
}

// ---------------------------------------------------------------------------------------
// Objects of a slave port

void TKalvexXMLConf_DXML::AddUpObjects(pugi::xml_node device, Port* prt) {
  std::vector<Objekt*> list;
  if (!Conf().GetObjectListForUpChannel(prt, list, true) || list.empty()) return;
  pugi::xml_node objs = ChildNodes(device, "Objects");
  for (Objekt* o : list) {
    if (o->isOutput())
      AddUpObjectOut(objs, o, prt);
    else
      AddUpObject(objs, o, prt);
  }
}

void TKalvexXMLConf_DXML::AddUpObject(pugi::xml_node objs, Objekt* o, Port* prt) {
  pugi::xml_node e = AddElem(objs, "Object");
  SetObjAttributes(e, o, prt->id());
  AddTextElem(e, "Address", Num(o->objectAddrUp()));
  AddDepthBuffer(e, NumIdText(o, prt->id(), "_buf"), BufferDepth(o->objectType(), 5));
  AddFlags(e, o, false, false);
  AddAttr(AddElem(e, "MxValue"), "ref", ValueIdRef(o));
  AddSubTypeUp(o, e);
  if (prt->Protocol == 34 && o->inOPC(prt->portLinkaddress)) AddOPCUA(o, e);
}

Objekt* TKalvexXMLConf_DXML::MappedInput(const Objekt* o) const {
  if (IsBuiltIn(o) || !OnVirtualPort(o)) return nullptr;
  Objekt* in = nullptr;
  return Conf().GetObjectByUpAddrGT0(o->objectAddrDown(), in) ? in : nullptr;
}

void TKalvexXMLConf_DXML::AddUpObjectOut(pugi::xml_node objs, Objekt* o, Port* prt) {
  pugi::xml_node e = AddElem(objs, "Object");
  SetObjAttributes(e, o, prt->id());
  AddTextElem(e, "Address", Num(o->objectAddrUp()));
  const std::string buf = NumIdOf(o, prt->id(), "_buf");
  AddDepthBuffer(e, buf, 5);
  AddFlags(e, o, false, false);
  // A response to the command goes into the object's port buffer.
  pugi::xml_node f = AddElem(AddElem(e, "Response"), "Filter");
  SetAttr(f, "class", "AddToBuffer");
  SetAttr(AddElem(f, "Target"), "ref", buf);
  if (IsBuiltIn(o) || !OnVirtualPort(o)) {
    SetAttr(AddElem(e, "MxValue"), "ref", ValueIdOf(o));
  } else if (const Objekt* in = MappedInput(o)) {
    // The input's own value, whatever its type.
    SetAttr(AddElem(e, "MxValue"), "ref", ValueIdOf(in));
  }
  const bool iec104Slave = prt->Protocol == 0 && prt->upProtocolSubVersion() == 4;
  const std::uint8_t devProto = DevProtocol(o);
  const bool skipSubType =
      iec104Slave && o->objectType() == otDO && ((devProto == 1 && DevSubVer(o) == 3) || devProto == 3);
  if (!skipSubType) AddSubTypeUp(o, e);
  if (prt->Protocol == 34 && o->inOPC(prt->portLinkaddress)) AddOPCUA(o, e);
  AddUpOutputChain(e, o, prt);
}

// ---------------------------------------------------------------------------------------
// Detail children

void TKalvexXMLConf_DXML::AddSubTypeDown(const Objekt* o, pugi::xml_node elem) {
  const std::string k = o->GetSubTypeDownStringXML();
  if (k.empty()) return;
  pugi::xml_node s = AddTextElem(elem, "SubType", k);
  if (const std::string v = o->GetSubTypeDownStringXMLtime(); !v.empty()) SetAttr(s, "time", v);
  if (const std::string v = o->GetSubTypeDownStringXMLexec(); !v.empty()) SetAttr(s, "exec", v);
  if (const std::string v = o->GetSubTypeDownStringXMLpulse(); !v.empty()) SetAttr(s, "pulse", v);
  if (const std::string v = o->GetSubTypeDownStringXMLparameter(); !v.empty()) SetAttr(s, "param", v);
}

void TKalvexXMLConf_DXML::AddSubTypeUp(const Objekt* o, pugi::xml_node elem) {
  // The same texts for every slave port the object goes to: made once.
  const TIdParts& p = IdPartsOf(o);
  if (!p.subTypeUp) {
    p.subTypeUp.emplace();
    std::array<std::string, 4>& t = *p.subTypeUp;
    t[0] = o->GetSubTypeUpStringXML();
    if (!t[0].empty()) {
      t[1] = o->GetSubTypeDownStringXMLtime();
      t[2] = o->GetSubTypeDownStringXMLexec();
      t[3] = o->GetSubTypeDownStringXMLparameter();
    }
  }
  const std::array<std::string, 4>& t = *p.subTypeUp;
  if (t[0].empty()) return;
  pugi::xml_node s = AddTextElem(elem, "SubType", t[0]);
  if (!t[1].empty()) AddAttr(s, "time", t[1]);
  if (!t[2].empty()) AddAttr(s, "exec", t[2]);
  if (!t[3].empty()) AddAttr(s, "param", t[3]);
}

void TKalvexXMLConf_DXML::AddPulse(const Objekt* o, pugi::xml_node elem) {
  const auto* f = dynamic_cast<const ObjektFilters*>(o);
  if (!f || f->fDO().pulseLength == 0 || f->fDO().pulseCount == 0) return;
  pugi::xml_node p = AddElem(elem, "Pulse");
  SetAttr(p, "length", MsToTimeText(f->fDO().pulseLength));
  SetAttr(p, "count", Num(f->fDO().pulseCount));
}

void TKalvexXMLConf_DXML::AddDebounce(const Objekt* o, pugi::xml_node elem) {
  const auto* f = dynamic_cast<const ObjektFilters*>(o);
  if (!f) return;
  pugi::xml_node d = AddElem(elem, "Debounce");
  SetAttr(d, "tolerant", Num(f->fDI().tolerantPhase));
  SetAttr(d, "intolerant", Num(f->fDI().intolerantPhase));
}

void TKalvexXMLConf_DXML::AddChatter(const Objekt* o, pugi::xml_node elem) {
  const auto* f = dynamic_cast<const ObjektFilters*>(o);
  if (!f) return;
  pugi::xml_node c = AddElem(elem, "Chatter");
  SetAttr(c, "times", Num(f->fDI().bounceCnt));
  SetAttr(c, "baseTime", Num(f->fDI().filterBasePeriod));
  SetAttr(c, "lockOutMult", Num(f->fDI().lockDownMult));
}

namespace {
T61850Obj* Find61850(const Objekt* o) {
  Device* dev = o->OwnerDevice();
  if (!dev) return nullptr;
  T61850Obj* found = nullptr;
  return dev->iec61850F().FindObjectByAddr(o->S61850(), found) ? found : nullptr;
}
}  // namespace

void TKalvexXMLConf_DXML::AddIec61850In(const Objekt* o, pugi::xml_node elem) {
  const T61850Obj* s = Find61850(o);
  if (!s || !s->dataset()) return;
  pugi::xml_node d = AddTextElem(AddElem(elem, "Iec61850"), "datSet", s->dataset()->name());
  SetAttr(d, "index", Num(s->datSetIndx()));
}

void TKalvexXMLConf_DXML::AddIec61850Out(const Objekt* o, pugi::xml_node elem) {
  pugi::xml_node i = AddElem(elem, "Iec61850");
  const T61850Obj* s = Find61850(o);
  if (!s) return;
  AddTextElem(i, "ctlModel", s->ctlModel());
  if (s->dataset()) AddTextElem(i, "datSet", s->dataset()->name());
}

void TKalvexXMLConf_DXML::AddOPCUA(const Objekt* o, pugi::xml_node elem) {
  pugi::xml_node u = AddElem(elem, "OPCUA");
  std::int64_t lcbc = 0;
  if (const auto* f = dynamic_cast<const ObjektFrm*>(o)) {
    lcbc = f->FrmOPCLinkID;
  } else if (o->IoOpcId() >= 1) {
    lcbc = o->IoOpcId();
  } else if (TObjOwnerDevice* d = o->OwnerDeviceBase()) {
    lcbc = d->GetOPCLinkID();
  }
  AddTextElem(u, "LCBC", Num(lcbc));
  AddTextElem(u, "NodeID", Num(o->NodeID));
  pugi::xml_node a = AddElem(u, "Attributes");
  const std::uint8_t base = static_cast<std::uint8_t>(o->BaseType());
  AddTextElem(a, "FeederIdx", Num(o->Feeder));
  AddTextElem(a, "Type", SLObjectBaseTypeNames[base]);
  AddTextElem(a, "FeederCtx", SLSignalName(base, o->FType));
  AddTextElem(a, "DisplayName", o->Comment());
  AddTextElem(a, "BrowseName", o->BrowseName);
  AddTextElem(a, "Position", Num(o->Position));
  AddTextElem(a, "OffText", o->OffState);
  AddTextElem(a, "OnText", o->OnState);
  AddBool(a, "InUse", o->Used);
  AddTextElem(a, "Unit", o->UnitStr);
  AddTextElem(a, "FeedbackId", Num(o->FeedbackID));
  AddTextElem(a, "Flags", "0");
  AddTextElem(a, "AlarmLow", Num(o->AlarmMin));
  AddTextElem(a, "AlarmHigh", Num(o->AlarmMax));
  AddTextElem(a, "AlarmValidTime", o->AlarmCheck);
  AddBool(a, "Periodic", o->PeriodicSave);
  AddBool(a, "History", true);
}

}  // namespace gw
