// The filter chains of objects: what the device does with a value (inversion, fallback,
// scaling, dead bands, change detection) and where it goes afterwards.
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLIds.h"
#include "setup_KalvexXMLObjUtils.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_ObjCache.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"

namespace gw {

namespace {

// Builds the filter elements of an object, each nested in the one before, so the order of the
// calls is the order in which a value passes the filters. The Add...Filter helpers append to a
// cursor and move it down, and the three chain methods combine them for input from a device,
// output to it and the up side. A branch starts by setting the cursor back to a saved root. The
// chain methods share FPendingId and FPendingAnyFilter, which must be set before the first filter
// is added and must not carry an id over into the next chain.
bool IsBuiltIn(const Objekt* o) { return dynamic_cast<const ObjektZRK*>(o) != nullptr; }

// An object without an owner device gives false, so AddUpOutputChain treats it like one on a real
// device.
bool OnVirtualPort(const Objekt* o) {
  TObjOwnerDevice* d = o->OwnerDeviceBase();
  return d && d->GetPortNr() == 102;
}

}  // namespace

// Appends a filter below the cursor and moves the cursor to it; the pending id goes to
// the first filter allowed to take it.
pugi::xml_node TKalvexXMLConf_DXML::AddFilter(pugi::xml_node& cursor, const char* cls) {
  pugi::xml_node f = AddElem(cursor, "Filter");
  SetAttr(f, "class", cls);
  const std::string_view c = cls;
  // With FPendingAnyFilter off, an opening Assert or UpdateValue passes the id by and it stays
  // pending for a later Proxy or Transform.
  if (!FPendingId.empty() && (FPendingAnyFilter || c == "Proxy" || c == "Transform")) {
    SetAttr(f, "id", FPendingId);
    // Emptied at once, because an id may stand on one filter only.
    FPendingId.clear();
  }
  cursor = f;
  return f;
}

// Returns whether a filter was written; on false the cursor has not moved and the chain goes on
// from the same place. Each kind other than "Legacy" is written as "Absolute".
bool TKalvexXMLConf_DXML::AddDeadbandFilter(const Objekt* o, pugi::xml_node& cursor, const char* kind) {
  const std::string_view k = kind;
  if (k == "Legacy") {
    // Either band is enough here, while the absolute kind further down looks at MidDeadBand alone.
    if (o->MidDeadBand == 0 && o->HighDeadBand == 0) return false;
    pugi::xml_node f = AddFilter(cursor, "Deadband");
    AddTextElem(f, "Type", "Legacy");
    // Two zeros mean that no range is set. A range of 0 to 100 is written with both ends, unlike
    // in AddScaleFilter, which leaves out a zero minimum.
    if (o->HiMin != 0 || o->HiMax != 0) {
      pugi::xml_node s = AddElem(f, "Scale");
      SetAttr(s, "min", XMLFloatToStr(o->HiMin));
      SetAttr(s, "max", XMLFloatToStr(o->HiMax));
    }
    pugi::xml_node t = AddElem(f, "Threshold");
    SetAttr(t, "db1", XMLFloatToStr(o->MidDeadBandF()));
    // Products with DB2isZeroDB get the zero dead band in db2. It is stored in hundredths, so 250
    // gives 2.5; the cast comes before the division to keep the fraction.
    SetAttr(t, "db2", Conf().product()->DB2isZeroDB() ? XMLFloatToStr(static_cast<float>(o->ZeroDeadBand) / 100.0f)
                                                       : XMLFloatToStr(o->HighDeadBandF()));
    if (o->critMin != 0 || o->critMax != 0) {
      pugi::xml_node c = AddElem(f, "Critical");
      SetAttr(c, "min", XMLFloatToStr(o->CritMinF()));
      SetAttr(c, "max", XMLFloatToStr(o->CritMaxF()));
    }
    return true;
  }
  if (o->MidDeadBand == 0) return false;
  pugi::xml_node f = AddFilter(cursor, "Deadband");
  AddTextElem(f, "Type", "Absolute");
  AddTextElem(f, "Threshold", XMLFloatToStr(o->MidDeadBandF()));
  return true;
}

bool TKalvexXMLConf_DXML::AddNormalizationFilter(const Objekt* o, pugi::xml_node& cursor) {
  // An empty range, the unset 0 to 0 among them, gives no filter. A range of 4 to 20 is written as
  // "0...1" with Max 20 and Min 4, one of 0 to 20 as "-1...1".
  if (o->LowMin == o->LowMax) return false;
  pugi::xml_node f = AddFilter(cursor, "Normalization");
  // A range from 0 is the signed one; the device knows it so.
  AddTextElem(f, "To", o->LowMin == 0 ? "-1...1" : "0...1");
  AddTextElem(f, "Max", XMLFloatToStr(o->LowMax));
  AddTextElem(f, "Min", XMLFloatToStr(o->LowMin));
  return true;
}

bool TKalvexXMLConf_DXML::AddScaleFilter(const Objekt* o, pugi::xml_node& cursor) {
  if (o->HiMin == 0 && o->HiMax == 0) return false;
  pugi::xml_node f = AddFilter(cursor, "Scale");
  AddTextElem(f, "Max", XMLFloatToStr(o->HiMax));
  // A range of 0 to 100 is written as Max alone, one of -50 to 50 with both ends.
  if (o->HiMin != 0) AddTextElem(f, "Min", XMLFloatToStr(o->HiMin));
  return true;
}

void TKalvexXMLConf_DXML::AddToBufferFilter(const std::string& bufferId, pugi::xml_node& cursor) {
  pugi::xml_node f = AddFilter(cursor, "AddToBuffer");
  SetAttr(AddElem(f, "Target"), "ref", bufferId);
}

// Ends a chain by naming the buffers of all who take the value: formulas, up channels and
// diagnostic objects. The filter is written even when no target is found.
void TKalvexXMLConf_DXML::AddBufferTargets(Objekt* o, pugi::xml_node& cursor) {
  TGWSetupData& conf = Conf();
  pugi::xml_node f = AddFilter(cursor, "AddToBuffer");
  const TProductConfSettings& product = *conf.product();
  const TXMLObjKey key = KeyOf(o);
  // In a build the formulas' references are indexed by object once: asking every formula
  // for every object grows with their product.
  std::vector<std::pair<ObjektFrm*, std::int32_t>> refs;
  if (FFrmRefs) {
    // An object that is not in the index is used by no formula, so refs stays empty and no search
    // follows.
    if (const auto it = FFrmRefs->find(o); it != FFrmRefs->end()) refs = it->second;
  } else {
    for (ObjektFrm* frm : conf.GetFormulaInUse())
      if (frm->objectAddrUp() != 0) refs.emplace_back(frm, conf.cache().FrmObjCountDict(frm).GetItem(o));
  }
  for (const auto& [frm, n] : refs) {
    for (std::int32_t j = 0; j < n; ++j) {
      // An object used twice in a formula has two buffers, numbered 0 and 1. AddFormula creates
      // them and AddExpression reads them under ids from the same ObjPairBufID call, so the
      // numbering must stay alike in all three places.
      const std::string ref = ObjPairBufID(KeyOf(frm), key, product, j);
      if (FDebugXML)
        AddComment(f, " (" + IdOf(frm) + ") @" + std::to_string(frm->objectAddrUp()) + ", , " + ref + " ");
      SetAttr(AddElem(f, "Target"), "ref", ref);
    }
  }
  for (std::int32_t i = 0; i < conf.PortCount(); ++i) {
    Port* p = conf.PortList->Items(i);
    if (!conf.IsObjForUpChannel(p, o)) continue;
    const std::string_view ref = NumIdText(o, i, "_buf");
    if (FDebugXML) AddComment(f, " (P" + std::to_string(p->id()) + ") " + p->Comment() + ", " + std::string(ref) + " ");
    AddAttr(AddElem(f, "Target"), "ref", ref);
  }
  for (Objekt* d : conf.GetDiagnosticObjects(false)) {
    // A diagnostic object takes the value when its down address is this object's up address and
    // its up subtype is 2.
    if (d->objectAddrDown() != o->objectAddrUp() || d->SubTypeUp() != 2) continue;
    pugi::xml_node t = AddElem(f, "Target");
    SetAttr(t, "ref", BufIdOf(d, 0));
    SetAttr(t, "for", "Diagnostics");
  }
}

void TKalvexXMLConf_DXML::AddDenyAsserts(pugi::xml_node& cursor, const Objekt* o) {
  TGWSetupData& conf = Conf();
  for (ObjektFrm* frm : conf.GetFormulaInUse()) {
    Objekt* denied = nullptr;
    // The text is resolved first and the objects are compared, so an address and a name that lead
    // to the same object count alike. Each match nests a further Assert on the formula's value.
    if (!conf.GetObjectByUpAddrOrNameGT0(frm->FormulaDenyDOName(), denied) || denied != o) continue;
    pugi::xml_node f = AddFilter(cursor, "Assert");
    AddTextElem(f, "Ref", ValueIdOf(frm));
  }
}

void TKalvexXMLConf_DXML::AddAOScalingFilters(const Objekt* o, const Port* prt, pugi::xml_node& cursor) {
  if (o->objectType() != otAO) return;
  TGWSetupData& conf = Conf();
  // Each protocol has its own feature switch: one covers protocol 0 with sub version 4, the other
  // protocol 2. In other cases the chain stays as it is.
  const bool iec104 = conf.features.Contains(sf_AOScalingFilters104S_R4637) && prt->Protocol == 0 &&
                      prt->upProtocolSubVersion() == 4;
  const bool modbus = conf.features.Contains(sf_AOScalingFiltersMB_R5394) && prt->Protocol == 2;
  if (!iec104 && !modbus) return;
  AddNormalizationFilter(o, cursor);
  AddScaleFilter(o, cursor);
}

void TKalvexXMLConf_DXML::AddTransformFilter(pugi::xml_node& cursor, const char* type) {
  pugi::xml_node f = AddFilter(cursor, "Transform");
  SetAttr(f, "type", type);
}

// Takes the cursor by value and goes past AddFilter, so the caller's cursor stays where it was and
// a pending id is not used up.
void TKalvexXMLConf_DXML::AddRefFilter(pugi::xml_node cursor, const Objekt* o) {
  pugi::xml_node f = AddElem(cursor, "Filter");
  SetAttr(f, "class", "Ref");
  SetAttr(f, "ref", FilterIdOf(o));
}

// ---------------------------------------------------------------------------------------
// Chains

void TKalvexXMLConf_DXML::AddDownInputChain(pugi::xml_node elem, const std::vector<Objekt*>& group) {
  TGWSetupData& conf = Conf();
  // The last object of the group decides the shared head of the chain and its id; the loop below
  // handles each member. The group must not be empty.
  Objekt* o = group.back();
  Device* dev = o->OwnerDevice();
  const bool onVirtual = OnVirtualPort(o);
  FPendingAnyFilter = true;
  // AddUpOutputChain keeps its mapped input under the same two conditions, so its Ref points to an
  // id that is set here.
  FPendingId = onVirtual && !o->status() ? FilterIdOf(o) : std::string();
  pugi::xml_node cursor = elem;

  if (onVirtual) {
    Objekt* back = nullptr;
    // The two objects must point at each other within one device: up 10 with down 20, and up 20
    // with down 10.
    if (conf.GetObjectByUpAddrGT0(o->objectAddrDown(), back) && back->objectAddrDown() == o->objectAddrUp() &&
        back->OwnerDeviceBase() == o->OwnerDeviceBase())
      AddFilter(cursor, "ControlResponse");
  }
  if (o->isVHPReadySubtype()) {
    if (o->objectSubTypeDown == 16 || o->objectSubTypeDown == 17) AddFilter(cursor, "ControlResponse");
    if (o->objectSubTypeDown == 21) {
      // The suffixes "1" and "2" are what AddUpOutputChain appends when it fills these buffers.
      // They are created under elem, beside the chain and not inside it.
      const std::string b1 = BufIdOf(o, 0) + "1", b2 = BufIdOf(o, 0) + "2";
      AddDepthBuffer(elem, b1, 50);
      AddDepthBuffer(elem, b2, 50);
      pugi::xml_node v = AddFilter(cursor, "VhpReady");
      SetAttr(v, "type", "ScheduleTx");
      pugi::xml_node x = AddElem(v, "Buffer");
      SetAttr(x, "ref", b1);
      SetAttr(x, "type", "IOA1");
      x = AddElem(v, "Buffer");
      SetAttr(x, "ref", b2);
      SetAttr(x, "type", "IOA2");
      Objekt* di = nullptr;
      if (dev && dev->findObjekt(otDI, o->objectAddrDown(), di) && di) SetAttr(AddElem(v, "Valid"), "ref", FilterIdOf(di));
      AddTextElem(v, "VhpReadySchTxGroupId", std::to_string(o->objectAddrDown()));
    }
  }

  // Several objects fork below a Proxy, each branch starting again at root; a single object simply
  // continues the chain.
  pugi::xml_node root = cursor;
  if (group.size() > 1) root = AddFilter(cursor, "Proxy");
  Objekt* blocker = nullptr;
  const bool blocked = dev && dev->SignalBlocking != 0 && conf.GetObjectByUpAddrGT0(dev->SignalBlocking, blocker);
  for (Objekt* m : group) {
    cursor = root;
    if (blocked) AddTextElem(AddFilter(cursor, "Assert"), "Ref", ValueIdOf(blocker));
    const std::uint8_t t = m->objectType();
    if (t == otAI) {
      AddNormalizationFilter(m, cursor);
      AddScaleFilter(m, cursor);
    }
    if (t == otDI && m->invertResult == 1) AddFilter(cursor, "Inversion");
    if ((t == otDI && m->objectSubTypeDown == 1) || m->fallback) AddFilter(cursor, "Fallback");
    // Stands after the conversions and before the change and dead band filters, so the stored
    // value is the converted one and those filters act only on the way to the buffers.
    SetAttr(AddElem(AddFilter(cursor, "UpdateValue"), "Target"), "ref", ValueIdOf(m));
    if (NeedsChangeFilter(*m, {otDI, otAI, otCN})) AddFilter(cursor, "Change");
    if (NeedsDeadband(conf, *m)) {
      if (t == otCN) AddDeadbandFilter(m, cursor, "Absolute");
      if (t == otAI) AddDeadbandFilter(m, cursor, "Legacy");
    }
    AddBufferTargets(m, cursor);
  }
  FPendingId.clear();
}

void TKalvexXMLConf_DXML::AddDownOutputChain(pugi::xml_node elem, const Objekt* o) {
  // An id still pending would otherwise land on a filter of this chain, which carries none.
  FPendingId.clear();
  pugi::xml_node cursor = elem;
  if (o->objectType() == otAO && !IsBuiltIn(o)) AddNormalizationFilter(o, cursor);
  if ((o->objectType() == otDO || o->objectType() == otDO_P139) && o->invertResult == 1) AddFilter(cursor, "Inversion");
  AddToBufferFilter(BufIdOf(o, 0), cursor);
}

// Writes one of two shapes. A built-in object, or one outside the virtual port, gets its
// conditions, the value update and the output buffer; one on the virtual port gets branches that
// refer to the chains of the inputs it drives.
void TKalvexXMLConf_DXML::AddUpOutputChain(pugi::xml_node elem, Objekt* o, Port* prt) {
  TGWSetupData& conf = Conf();
  Device* dev = o->OwnerDevice();
  TGWObjectListSorted vhp;
  if (dev) dev->findAllVHPReadyAIObjects(o, vhp);
  std::vector<Objekt*> vhpList;
  for (std::int32_t i = 0; i < vhp.Count(); ++i) vhpList.push_back(vhp.GetItem(i));
  std::sort(vhpList.begin(), vhpList.end(), ObjectIdComparer);
  // Only an input of the virtual port heads its chain with a filter id; one on a real
  // device is reached through the command's value alone and takes no branch.
  const Objekt* mapped = MappedInput(o);
  if (mapped && (!OnVirtualPort(mapped) || mapped->status())) mapped = nullptr;
  const std::size_t branches = vhpList.size() + (mapped ? 1 : 0);
  FPendingAnyFilter = false;
  FPendingId = NumIdOf(o, prt->id(), "_filter");
  pugi::xml_node cursor = elem;
  pugi::xml_node root = elem;
  // One VHPReady input plus a mapped input already makes two branches, which need a common parent;
  // a single branch hangs directly below elem.
  if (branches > 1) root = AddFilter(cursor, "Proxy");

  if (IsBuiltIn(o) || !OnVirtualPort(o)) {
    cursor = root;
    // The conditions come first, so that the value update and the output buffer hang below them.
    pugi::xml_node a = AddFilter(cursor, "Assert");
    AddTextElem(a, "Ref", ObjStatusValueRef(KeyOf(o), *conf.product(), conf.gwVersion2()));
    Objekt* blocker = nullptr;
    if (dev && dev->SignalBlocking != 0 && conf.GetObjectByUpAddrGT0(dev->SignalBlocking, blocker))
      AddTextElem(a, "Ref", ValueIdOf(blocker));
    AddDenyAsserts(cursor, o);
    AddAOScalingFilters(o, prt, cursor);
    if ((o->objectType() == otDO || o->objectType() == otDO_P139) && o->invertResult == 1)
      AddFilter(cursor, "Inversion");
    SetAttr(AddElem(AddFilter(cursor, "UpdateValue"), "Target"), "ref", ValueIdOf(o));
    AddToBufferFilter(BufIdOf(o, 0), cursor);
  } else {
    for (Objekt* v : vhpList) {
      cursor = root;
      bool ended = false;
      switch (v->objectSubTypeDown) {
        case 18: AddTransformFilter(cursor, "VHPReady_response"); break;
        case 19: AddTransformFilter(cursor, "VHPReady_t1"); break;
        case 20: AddTransformFilter(cursor, "VHPReady_t2"); break;
        case 21:
          // Bits 4 and 5 of the command's subtype choose the buffer: 16 gives suffix 1 and 32
          // gives suffix 2, the two created in AddDownInputChain.
          AddToBufferFilter(BufIdOf(v, 0) + std::to_string((o->objectSubTypeDown >> 4) & 3), cursor);
          // This branch ends in a buffer, so no Ref to the input's chain may follow.
          ended = true;
          break;
        default: {
          const TObjOwnerDevice* vd = v->OwnerDeviceBase();
          SetAttr(AddElem(elem, "MxValue"), "ref",
                  "AI_" + std::to_string(vd ? vd->id() : 0) + "_" + std::to_string(v->id()) + "_value");
          break;
        }
      }
      if (!ended) AddRefFilter(cursor, v);
    }
    if (mapped) {
      cursor = root;
      AddAOScalingFilters(o, prt, cursor);
      AddRefFilter(cursor, mapped);
    }
    cursor = elem;
    AddDenyAsserts(cursor, o);
  }
  // Without a Proxy or Transform the id was never taken and would reach the next chain.
  FPendingId.clear();
}

}  // namespace gw
