#include "setup_data_device.h"

#include <algorithm>

#include "gw_text.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_port.h"
#include "setup_datab_doc.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"
#include "setup_uniqueStrings.h"

namespace gw {

namespace {
const char* const kPortStatusDev = "PortStatusDev";

std::uint16_t Low16OfText(const std::string& v) { return static_cast<std::uint16_t>(StrToIntDef(v, 0)); }
}  // namespace

namespace {
Objekt* NewFormulaObject(const Objekt* copyFrom) { return new ObjektFrm(const_cast<Objekt*>(copyFrom), true); }
}  // namespace

Device::Device(const Device* copyFrom)
    : Fiec61850(std::make_unique<T61850Filter>()),
      Fiec61850RCList(std::make_unique<T61850RCList>()),
      FDeviceProtSubVer(std::make_unique<TDeviceProtSubVer>()),
      FobjCache(std::make_unique<TGWDeviceSortedObjectsCache>()),
      FObjectList(std::make_unique<TGWObjektList>()) {
  FObjectList->OnNotify = [this](Objekt* o, TListNotification a) { ObjectNotify(o, a); };
  FObjectIds = FObjectList.get();
  initDef();
  if (copyFrom) {
    CopyDev(copyFrom);
    // A copy (the clipboard's, a dialog's) belongs to no document until it is put
    // into one: it may outlive the document it was made from.
    parent = nullptr;
  }
}

inline void Device::AnnounceObjectsFreed() {
  // Told before any object goes, so that neither hands out one being freed.
  if (auto* doc = Doc()) doc->RecordsChanged(true);
  InvalidateObjCache();
}

Device::~Device() {
  ReleaseComment();
  FobjCache->Clear();
  Fiec61850.reset();
  Fiec61850RCList.reset();
  if (!FObjectList) return;
  // The list's destructor clears it: its handler, which reaches into this device, goes
  // first, whether objects are left or not.
  if (!FObjectList->Empty()) AnnounceObjectsFreed();
  FObjectList->OnNotify = nullptr;
  FObjectList.reset();
}

void Device::ClearObjects() {
  if (FObjectList->Empty()) return;
  AnnounceObjectsFreed();
  // Without a handler the list frees its items itself, last first; freeing raises nothing.
  TGWObjektList::TNotify notify = std::move(FObjectList->OnNotify);
  FObjectList->OnNotify = nullptr;
  FObjectList->Clear();
  FObjectList->OnNotify = std::move(notify);
}

void Device::AttachComment() {
  FListed = true;
  if (auto* doc = Doc(); doc && !FUniqueComment) FUniqueComment = doc->Device_USTL().vInc(FComment);
}

void Device::ReleaseComment() {
  // Only a counted name asks the document: a copy may outlive the document it came from.
  if (!FUniqueComment) return;
  if (auto* doc = Doc()) doc->Device_USTL().vDec(FComment);
  FUniqueComment = nullptr;
}

void Device::DetachComment() {
  ReleaseComment();
  FListed = false;
}

TGWSetupBaseData* Device::Doc() const { return parent ? parent->AsBaseData() : nullptr; }

void Device::ObjectNotify(Objekt* o, TListNotification action) {
  if (auto* doc = Doc()) doc->RecordsChanged(action != lnAdded);
  switch (action) {
    case lnAdded:
      o->SetOwnerDevice(this);
      o->Setparent(parent);
      // A copy from another port's device takes the meaning of this one.
      if (FAddingPort.proto >= 0)
        o->FixUndefinedSubTypes(static_cast<std::uint8_t>(FAddingPort.proto));
      else if (FAddingPort.proto == TAddPort::kLookUp && PortKnown())
        o->FixUndefinedSubTypes();
      break;
    case lnDeleted:
      // The cache must never hand out a freed object.
      InvalidateObjCache();
      // Freeing withdraws the object from the counter, as an up address of 0 would.
      delete o;
      break;
    case lnExtracted: InvalidateObjCache(); break;
  }
}

void Device::initDef() {
  // The old name leaves the old document's list; the empty one joins none.
  ReleaseComment();
  parent = nullptr;
  SetComment("");
  FOwnerPort = nullptr;
  Fiec61850RCList->ClearAndFree();
  Fiec61850RCList->SetcreateFirstRPC(false);
  FEN62056Address = "0";
  FEN62056MCC = "0";
  Setpreview(false);
  FIntegrityScan = FDNPClass1Scan = FDNPClass2Scan = FDNPClass3Scan = 0;
  FDeviceProtSubVer->initDef();
  SetProtocolSubVersionBin(0);
  FloDevLINKaddr = 0;
  FInUse = false;
  SetCauseOfTransmissionLength(1);
  SetminTimeSyncBin(0);
  SettimeSyncForwardBin(0);
  SetTimeSyncInterval(30);
  SetloDevASDUaddr(0);
  FEN62056Address = "0";
  LinkAddrLen = ASDUaddrLen = loDevObjAddrLen = 1;
  resetEventHours = 0;
  ASDUtransfer = -1;
  FOPCLinkID = 0;
  FPortNr = 0;
  TakeOver = 0;
  SignalBlocking = 0;
  ForwardGI = 0;
  nodeOpen = false;
  repeatedComment = false;
  hasStatusObject = false;
  iec10XExpectActTerm = true;
  All_ClearOutputBufOnEvent = false;
  IEC61850_CheckIed = true;
  modbus_AOBatchMode = aobm_def;
  modbus_AOBatchWindowMs = 0;
}

namespace {
// A part that reads back from the text form as it is: no "->" and no line break, and a
// dataset line also no "+", no quote and not empty.
bool PlainPart(std::string_view s) {
  // One pass: the parts are short, and most are empty.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\r' || c == '\n' || (c == '-' && i + 1 < s.size() && s[i + 1] == '>')) return false;
  }
  return true;
}
bool PlainDataset(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c == '+' || c == '"') return false;
  return PlainPart(s);
}

// The selection goes over as its text form "file->ied->datasets", read back part by part:
// a part the text lacks keeps the target's value, so an empty dataset list keeps the
// target's. With plain parts that is said here without building and parsing the text
// (the dataset lines are kept sorted and unique, so reading them back gives the same list).
void CopyIEC61850Selection(const T61850Filter& from, T61850Filter& to) {
  const TSelectionStrings& ds = from.dsList().stl();
  bool plain = PlainPart(from.FileName) && PlainPart(from.iedName);
  for (std::size_t i = 0; plain && i < ds.Count(); ++i) plain = PlainDataset(ds.Strings(i));
  if (!plain) {
    to.SetFileAndIEDDS(from.FileAndIEDDS());
  } else {
    to.reset();
    to.FileName = from.FileName;
    to.iedName = from.iedName;
    if (ds.Count() > 0) to.dsList().stl() = ds;
  }
  // The very file, not the first of its name: a copy binds where its source is bound.
  to.FilePath = from.FilePath;
  to.md5sum = from.md5sum;
}
}  // namespace

void Device::CopyDev(const Device* c) {
  if (!c || c == this) return;
  if (!parent) parent = c->parent;
  FloDevASDUaddr = c->FloDevASDUaddr;
  SetProtocolSubVersionBin(c->ProtocolSubVersionBin());
  FDeviceProtSubVer->DoCopy(*c->FDeviceProtSubVer);
  FloDevLINKaddr = c->FloDevLINKaddr;
  LinkAddrLen = c->LinkAddrLen;
  FPortNr = c->FPortNr;
  ASDUaddrLen = c->ASDUaddrLen;
  loDevObjAddrLen = c->loDevObjAddrLen;
  FInUse = c->FInUse;
  FminTimeSync = c->FminTimeSync;
  FtimeSyncForward = c->FtimeSyncForward;
  ForwardGI = c->ForwardGI;
  resetEventHours = c->resetEventHours;
  TakeOver = c->TakeOver;
  SignalBlocking = c->SignalBlocking;
  Setpreview(c->Fpreview);
  Fiec61850RCList->CopyRCL(*c->Fiec61850RCList);
  CopyIEC61850Selection(*c->Fiec61850, *Fiec61850);
  SetTimeSyncInterval(c->FTimeSyncInterval);
  nodeOpen = c->nodeOpen;
  FIntegrityScan = c->FIntegrityScan;
  FDNPClass1Scan = c->FDNPClass1Scan;
  FDNPClass2Scan = c->FDNPClass2Scan;
  FDNPClass3Scan = c->FDNPClass3Scan;
  SetComment(c->FComment);
  ASDUtransfer = c->ASDUtransfer;
  FOPCLinkID = c->FOPCLinkID;
  FEN62056Address = c->FEN62056Address;
  FEN62056MCC = c->FEN62056MCC;
  // The source's effective value; without a port the stored one. Read without raising:
  // copying the prototype of an empty configuration must not fail.
  SetCauseOfTransmissionLength(c->CauseOfTransmissionLengthOn(c->OwnerPortQuiet()));
  hasStatusObject = c->hasStatusObject;
  iec10XExpectActTerm = c->iec10XExpectActTerm;
  All_ClearOutputBufOnEvent = c->All_ClearOutputBufOnEvent;
  IEC61850_CheckIed = c->IEC61850_CheckIed;
  modbus_AOBatchMode = c->modbus_AOBatchMode;
  modbus_AOBatchWindowMs = c->modbus_AOBatchWindowMs;
}

TObjOwnerPort* Device::GetOwnerPortBase() { return OwnerPort(); }

Port* Device::OwnerPort() {
  if (auto* doc = Doc()) FOwnerPort = doc->GetPrt(FPortNr);
  return FOwnerPort;
}

bool Device::PortKnown() const {
  if (auto* doc = Doc()) return doc->FindPrt(FPortNr) != nullptr;
  return FOwnerPort != nullptr;
}

void Device::SetPortNr(std::int32_t v) {
  if (v == FPortNr) return;
  FPortNr = v;
  RepairForPort();
}

void Device::RepairForPort() {
  if (!PortKnown()) return;
  FDeviceProtSubVer->RepairUndefined(Protocol());
  for (Objekt* o : *FObjectList) o->FixUndefinedSubTypes();
}

std::uint8_t Device::Protocol() {
  Port* p = OwnerPort();
  return p ? p->Protocol : 22;
}

std::int32_t Device::ProtocolSubVersionNr() {
  Port* p = OwnerPort();
  if (!p) return 99;
  switch (p->Protocol) {
    case 1: return FDeviceProtSubVer->GetSubVerProto1();
    case 3: return FDeviceProtSubVer->GetSubVerProto3();
    case 7: return FDeviceProtSubVer->GetSubVerProto7();
    case 9: return FDeviceProtSubVer->GetSubVerProto9();
    case 11: return FDeviceProtSubVer->GetSubVerProto11();
    default: return 99;
  }
}

std::string Device::DeviceProtSubVersionFromNrToStr() {
  std::uint8_t proto = Protocol();
  if (proto == 13 && !IEC61850_CheckIed) return "NC";
  return FDeviceProtSubVer->DeviceProtSubVersionFromNrToStr(proto);
}

bool Device::canbeASDUTransfer() {
  Port* p = OwnerPort();
  if (!p || p->Protocol != 1) return false;
  auto n = FDeviceProtSubVer->GetSubVerProto1();
  return n == 1 || n == 2 || n == 4;
}

TGWDeviceFieldsSet Device::getEnabledFields(bool checkInUse) {
  using S = TGWDeviceFieldsSet;
  if (checkInUse && !FInUse) return S{gw_dfInUse, gw_dfComment};
  if (FPortNr == 100 || FPortNr == 101)
    return S{gw_dfObjects, gw_dfLinkaddr, gw_dfASDUaddr, gw_dfInUse, gw_dfPort, gw_dfComment};
  if (FPortNr == 102) return S{gw_dfObjects, gw_dfInUse, gw_dfPort, gw_dfOPCLinkID, gw_dfComment};
  S r = AllDeviceFields - S{gw_dfCauseOfTransmissionLength, gw_dfLoadXML, gw_dfBRCB};
  Port* p = OwnerPort();
  const std::uint8_t proto = p ? p->Protocol : 22;
  switch (proto) {
    case 1: {
      auto n = FDeviceProtSubVer->GetSubVerProto1();
      if (n == 1 || n == 2) r.Include(gw_dfCauseOfTransmissionLength);
      if (n == 4) r = r - S{gw_dfLinkaddr, gw_dfLinkaddrlen};
      if (n == 3) r.Exclude(gw_dfObjectaddrlen);
      break;
    }
    case 3: r = r - S{gw_dfASDUaddr, gw_dfASDUaddrlen, gw_dfObjectaddrlen}; break;
    case 5: r.Include(gw_dfBRCB); break;
    case 9: r = r - S{gw_dfMinuteTimeSync, gw_dfTimeSyncInterval, gw_dfTimeSyncForward}; break;
    case 11: r = r - S{gw_dfLinkaddrlen, gw_dfASDUaddr, gw_dfASDUaddrlen, gw_dfObjectaddrlen}; break;
    case 13:
      r.Include(gw_dfLoadXML).Include(gw_dfBRCB);
      if (p && TcpIpConnTypes.Contains(static_cast<TGWPortConnType>(p->connectionType())))
        r = r - S{gw_dfLinkaddr,        gw_dfLinkaddrlen,      gw_dfASDUaddr,        gw_dfASDUaddrlen,
                  gw_dfObjectaddrlen,   gw_dfMinuteTimeSync,   gw_dfTimeSyncInterval, gw_dfTimeSyncForward};
      break;
    case 29: r = S{gw_dfObjects, gw_dfInUse, gw_dfPort, gw_dfComment}; break;
    case 37:
      r = S{gw_dfObjects, gw_dfLinkaddr, gw_dfASDUaddr, gw_dfInUse, gw_dfPort, gw_dfProtocol, gw_dfOPCLinkID,
            gw_dfComment};
      break;
    default: break;
  }
  if (!FminTimeSync) r.Exclude(gw_dfTimeSyncInterval);
  return r;
}

Objekt* Device::statusObj() const {
  return hasStatusObject && FObjectList->Count() > 0 ? FObjectList->Items(0) : nullptr;
}

void Device::SetstatusObj(const Objekt* o) {
  if (Objekt* s = statusObj()) s->CopyObj(o);
}

template <class Make>
Objekt* Device::InsertCopies(std::int32_t Index, std::int32_t AddCount, Make make) {
  if (AddCount <= 0) return nullptr;
  if (Index < 0 || Index > objectCount()) Index = objectCount();
  if (AddCount == 1) {
    // A reader adds its rows one by one: no block to gather, and room for a device's
    // usual objects from the first on rather than growing the list row by row.
    if (objectCount() == 0) FObjectList->Reserve(16);
    Objekt* o = make();
    FObjectList->Insert(Index, o);
    FObjectList->UpdateIDs(Index);
    return o;
  }
  std::vector<Objekt*> made;
  made.reserve(static_cast<std::size_t>(AddCount));
  for (std::int32_t i = 0; i < AddCount; ++i) made.push_back(make());
  FObjectList->InsertBlock(Index, made);
  FObjectList->UpdateIDs(Index);
  return made.back();
}

Objekt* Device::AddObjectsP(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount) {
  // Made as copies, so that each object enters the counter once with its final keys.
  return InsertCopies(Index, AddCount, [cobj] { return new Objekt(const_cast<Objekt*>(cobj), true); });
}

Objekt* Device::AddObjectsOnPort(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount, TAddPort port,
                                 bool zeroAddr, bool spaEvents) {
  // Making copies changes no port: the caller's look-up serves all of them.
  struct TScope {
    Device& d;
    ~TScope() { d.FAddingPort = TAddPort{}; }
  } scope{*this};
  FAddingPort = port;
  return InsertCopies(Index, AddCount, [cobj, zeroAddr, spaEvents] {
    auto o = std::make_unique<Objekt>(const_cast<Objekt*>(cobj), true);
    if (zeroAddr) o->SetobjectAddrUp(0);
    if (spaEvents) o->critMin = o->critMax = 65;
    return o.release();
  });
}

Objekt* Device::AddObjectsFrm(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount) {
  return InsertCopies(Index, AddCount, [cobj] { return NewFormulaObject(cobj); });
}

Objekt* Device::AddObjectsZRK(const Objekt* cobj, std::int32_t Index, std::int32_t AddCount) {
  return InsertCopies(Index, AddCount, [cobj] { return new ObjektZRK(const_cast<Objekt*>(cobj), true); });
}

std::int32_t Device::RemoveObjects(std::int32_t Index, std::int32_t RemCount, std::int32_t fixed) {
  const std::int32_t count = objectCount();
  if (fixed >= count) return 0;
  if (Index < 0 || Index > count) Index = count - 1;
  const std::int32_t start = std::max(Index, fixed);
  const std::int32_t n = std::max(0, std::min(RemCount, count - start));
  FObjectList->DeleteRange(start, n);
  // One at a time from the front, removals would otherwise renumber the whole rest each
  // time (also when an id is read between them).
  FObjectList->IdsRemoved(start, n);
  return n;
}

std::int32_t Device::Count(std::uint8_t typeCode) const {
  std::int32_t n = 0;
  for (Objekt* o : *FObjectList)
    if (o->objectType() == typeCode) ++n;
  return n;
}

std::int32_t Device::CountAddr(std::uint32_t addr) const {
  std::int32_t n = 0;
  for (std::int32_t i = FirstFreeIndex(); i < objectCount(); ++i)
    if (FObjectList->Items(i)->objectAddrUp() == addr) ++n;
  return n;
}

std::int32_t Device::CountObj(const TTestObjProc& testproc) const {
  std::int32_t n = 0;
  bool ret = false;
  for (std::int32_t i = FirstFreeIndex(); i < objectCount(); ++i) {
    testproc(FObjectList->Items(i), ret);
    if (ret) ++n;
  }
  return n;
}

std::int32_t Device::nonzeroObjCount() const {
  std::int32_t n = 0;
  for (std::int32_t i = 1; i < objectCount(); ++i)
    if (FObjectList->Items(i)->objectAddrUp() != 0) ++n;
  return n;
}

bool Device::findByObjAddrUp(std::uint32_t addr, Objekt*& obj) const {
  for (Objekt* o : *FObjectList)
    if (o->objectAddrUp() == addr) {
      obj = o;
      return true;
    }
  obj = nullptr;
  return false;
}

bool Device::findByObjZRKAddrUp(std::uint32_t addr, ObjektZRK*& obj) const {
  // A plain object with the address found first must not answer true without one.
  for (Objekt* o : *FObjectList)
    if (o->objectAddrUp() == addr)
      if (auto* z = dynamic_cast<ObjektZRK*>(o)) {
        obj = z;
        return true;
      }
  obj = nullptr;
  return false;
}

bool Device::isSpabusObjectSame(std::uint16_t chNr, std::uint32_t AddrDown, std::uint8_t SubtypeDown,
                                std::uint8_t ObjType) const {
  std::int32_t n = 0;
  for (Objekt* o : *FObjectList)
    if (o->channelNr == chNr && o->GetobjectAddrDown() == AddrDown && o->objectSubTypeDown == SubtypeDown &&
        o->objectType() == ObjType && ++n > 1)
      return true;
  return false;
}

bool Device::findAllVHPReadyAIObjects(Objekt* ForObj, TGWObjectListSorted& list) const {
  if (!ForObj->isVHPReadySubtype()) return false;
  const std::uint8_t k = (ForObj->objectSubTypeDown >> 4) & 3U;
  for (std::int32_t i = 1; i < objectCount(); ++i) {
    Objekt* o = FObjectList->Items(i);
    if (o->GetobjectAddrDown() != ForObj->GetobjectAddrDown() || !o->isVHPReadySubtype() || o->objectType() != otAI)
      continue;
    const std::uint8_t st = o->objectSubTypeDown;
    if ((k == 1 && (st == 16 || st == 19 || st == 20 || st == 21)) || (k == 2 && (st == 17 || st == 18 || st == 21)))
      list.Add(o);
  }
  return list.Count() > 0;
}

bool Device::findObjekt(std::uint8_t typeCode, std::uint32_t addrDown, Objekt*& obj) const {
  for (std::int32_t i = 1; i < objectCount(); ++i) {
    Objekt* o = FObjectList->Items(i);
    if (o->objectType() == typeCode && o->objectAddrDown() == addrDown) {
      obj = o;
      return true;
    }
  }
  obj = nullptr;
  return false;
}

bool Device::isSameIoType(std::uint8_t typeCode, std::uint32_t addrUp) const {
  std::int32_t n = 0;
  for (Objekt* o : *FObjectList)
    if (o->objectType() == typeCode && o->objectAddrUp() == addrUp && ++n > 1) return true;
  return false;
}

void Device::InvalidateObjCache() {
  if (FobjCacheStale) return;
  FobjCache->Clear();
  FobjCacheStale = true;
}

bool Device::findAllObjectsWithDownAddrSimiliarTo(Objekt* obj, TGWObjectListSorted& list) {
  // A removal since the cache was filled: fill it again from the objects there are.
  if (FobjCacheStale) initObjCache();
  TGWObjectListSorted* src = &FobjCache->downAddr();
  if (FPortNr == 102) {
    if (obj->isSensorSubType()) src = &FobjCache->downAddr_sens();
  } else {
    switch (Protocol()) {
      case 3: src = &FobjCache->downAddr_Modbus(); break;
      case 11: src = &FobjCache->downAddr_SPA(); break;
      case 13: src = &FobjCache->downAddr_61850(); break;
      default: break;
    }
  }
  return src->binSearchAll(obj, list);
}

void Device::findDuplicateDownObjectAddresses() {
  Port* p = OwnerPort();
  const bool iec61850 = p && (p->Protocol == 9 || p->Protocol == 13);
  std::vector<Objekt*> tmp;
  for (std::int32_t i = 1; i < objectCount(); ++i) {
    Objekt* o = FObjectList->Items(i);
    o->duplicateDownAddr = false;
    if (iec61850 ? !o->S61850().empty() : o->objectAddrDown() != 0) tmp.push_back(o);
  }
  if (iec61850) {
    std::sort(tmp.begin(), tmp.end(), [](Objekt* a, Objekt* b) { return a->S61850() < b->S61850(); });
    for (std::size_t i = 1; i < tmp.size(); ++i)
      if (tmp[i - 1]->S61850() == tmp[i]->S61850()) tmp[i - 1]->duplicateDownAddr = tmp[i]->duplicateDownAddr = true;
    return;
  }
  // A Modbus object above 999999 is keyed by its Modbus address, any other by its
  // down address: the same pairs come out equal as in a pairwise test, and the
  // order stays transitive for the sort.
  const bool modbus = Protocol() == 3;
  auto key = [modbus](Objekt* o) {
    const bool big = modbus && o->ModbusAddrDown() > 999999;
    const auto v = big ? static_cast<std::int32_t>(static_cast<std::uint32_t>(o->ModbusAddrDown()))
                       : static_cast<std::int32_t>(o->objectAddrDown());
    return std::pair<bool, std::int32_t>(big, v);
  };
  std::sort(tmp.begin(), tmp.end(), [&](Objekt* a, Objekt* b) { return key(a) < key(b); });
  for (std::size_t i = 1; i < tmp.size(); ++i)
    if (key(tmp[i - 1]) == key(tmp[i])) tmp[i - 1]->duplicateDownAddr = tmp[i]->duplicateDownAddr = true;
}

void Device::initObjCache() {
  FobjCache->Clear();
  FobjCacheStale = false;
  // A device loaded without its status object has fewer objects than the first free index.
  const std::int32_t first = std::min(FirstFreeIndex(), objectCount());
  std::vector<Objekt*> objs(FObjectList->begin() + first, FObjectList->end());
  FobjCache->AddAll(objs, Protocol());
}

void Device::ForbPortsAdd(const std::string& forbportList) {
  for (Objekt* o : *FObjectList) o->forbiddenPorts2().Add(forbportList);
}

void Device::ForbPortsRemove(const std::string& forbportList) {
  for (Objekt* o : *FObjectList) o->forbiddenPorts2().Remove(forbportList);
}

void Device::ForbPortsSet(const std::string& forbportList) {
  for (Objekt* o : *FObjectList) o->forbiddenPorts2().SetPortsText(forbportList);
}

void Device::SetComment(const std::string& v) {
  if (auto* doc = Doc(); doc && FListed) {
    // Never taken from another holder's count: an unregistered comment only adds.
    FUniqueComment = FUniqueComment ? doc->Device_USTL().replace(FComment, v) : doc->Device_USTL().vInc(v);
  }
  FComment = v;
  for (Objekt* o : *FObjectList) o->upAddrState()->Update();
}

bool Device::hasRepeatedComment() const { return !FUniqueComment || FUniqueComment->Count != 1; }

void Device::SetInUse(bool v) {
  FInUse = v;
  for (Objekt* o : *FObjectList) o->upAddrState()->Update();
}

void Device::SetloDevLINKaddr(std::uint16_t v) {
  FloDevLINKaddr = v;
  FEN62056Address = std::to_string(v);
}

void Device::SetloDevASDUaddr(std::uint16_t v) {
  FloDevASDUaddr = v;
  FEN62056MCC = std::to_string(v);
}

void Device::SetEN62056Address(const std::string& v) {
  FEN62056Address = v;
  FloDevLINKaddr = Low16OfText(v);
}

void Device::SetEN62056MCC(const std::string& v) {
  FEN62056MCC = v;
  FloDevASDUaddr = Low16OfText(v);
}

std::uint8_t Device::CauseOfTransmissionLength() { return CauseOfTransmissionLengthOn(OwnerPort()); }

Port* Device::OwnerPortQuiet() const {
  if (auto* doc = Doc()) {
    Port* p = doc->FindPrt(FPortNr);
    return p ? p : doc->PortOutOfRange();
  }
  return FOwnerPort;
}

std::uint8_t Device::CauseOfTransmissionLengthOn(const Port* p) const {
  if (!p) return FCauseOfTransmissionLength;
  auto n = FDeviceProtSubVer->GetSubVerProto1();
  if ((p->Protocol == 0 || p->Protocol == 1) && (n == 1 || n == 2)) return FCauseOfTransmissionLength;
  return 1;
}

bool Device::isPortStatusDev() const {
  return FPortNr == 102 && FComment == kPortStatusDev && FloDevLINKaddr == 88 && FloDevASDUaddr == 88;
}

void Device::SetisPortStatusDev(bool /*v*/) {
  SetPortNr(102);
  SetloDevLINKaddr(88);
  SetloDevASDUaddr(88);
  if (FObjectList->Empty()) {
    hasStatusObject = true;
    FObjectList->Add(new Objekt(nullptr, true));
    FObjectList->UpdateIDs();
  }
  SetComment(kPortStatusDev);
  if (Objekt* s = statusObj()) {
    s->SetobjectAddrUp(0);
    s->SetComment(kPortStatusDev);
  }
}

void Device::iec61850reset() { Fiec61850->reset(); }

T61850Filter& Device::iec61850F() {
  if (!Fiec61850->ied)
    if (auto* doc = Doc()) Fiec61850->getData(*doc->iec61850List);
  return *Fiec61850;
}

}  // namespace gw
