// Questions the document answers about its objects: by up address or name, the
// formula object cache, up-channel lists, dead bands, diagnostic objects, ports and
// devices that belong together, and positions in the binary image.
#include <algorithm>
#include <array>

#include "gw_text.h"
#include "setup_IntegerRange.h"
#include "setup_IntegerRangeFP.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"
#include "setup_ObjCache.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_datab_doc.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {
constexpr std::int32_t kVirtualPortNr = 102;

// Digits only, and no more than 32 bits hold.
bool ReadDecimal(const std::string& s, std::uint32_t& v) {
  // Ten digits cover the largest 32-bit value, 4294967295, and keep n far below the 64-bit limit
  // while it is built. The test after the loop then turns away ten-digit text that is still too
  // large, such as "4294967296". On any failure v keeps its old value.
  if (s.empty() || s.size() > 10) return false;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > 0xFFFFFFFFULL) return false;
  v = static_cast<std::uint32_t>(n);
  return true;
}
}  // namespace

bool TGWSetupBaseData::GetObjectByUpAddr(std::uint32_t addr, Objekt*& obj) const {
  TUpAddrObject* found = nullptr;
  obj = nullptr;
  // obj was set to null above, so a failed lookup leaves null behind and not the caller's old
  // pointer. An entry that AsObjekt turns into null also counts as not found.
  if (!GlobalUpAddrCounter->GetObjectByUpAddr(static_cast<std::int64_t>(addr), found)) return false;
  obj = AsObjekt(found);
  return obj != nullptr;
}

bool TGWSetupBaseData::GetObjectByUpAddrGT0(std::uint32_t addr, Objekt*& obj) const {
  // Address 0 is turned down before the lookup, so obj keeps whatever the caller had in it. Read
  // obj only when the result is true.
  if (addr == 0) return false;
  return GetObjectByUpAddr(addr, obj);
}

bool TGWSetupBaseData::GetObjectByUpAddrOrName(const std::string& addr, Objekt*& obj) const {
  TUpAddrObject* found = nullptr;
  obj = nullptr;
  // Digits name no object but by its address, and the name keys hold an address with the
  // same objects as the address keys: where those hold none or one, that is the answer,
  // and the name keys of every object need not be made for it (a formula check on load).
  const bool digits =
      !addr.empty() && std::all_of(addr.begin(), addr.end(), [](char c) { return c >= '0' && c <= '9'; });
  const TObjDict* byAddr = nullptr;
  // This has three outcomes while the name keys are not yet kept: no object for the digits ends
  // the search with false, exactly one is taken straight from the address keys, and two or more
  // fall through to the name lookup. Once the name keys exist, digits go there as well, since the
  // saving is gone.
  if (digits && !GlobalUpAddrCounter->NamesKept() &&
      (!GlobalUpAddrCounter->GetObjectsByUpAddr(addr, byAddr) || byAddr->Count() == 1)) {
    if (!byAddr) return false;
    found = *byAddr->begin();
  } else if (!GlobalUpAddrCounter->GetObjectByName(addr, found)) {
    return false;
  }
  obj = AsObjekt(found);
  // An object whose up address is 0 gives false, although obj already points to it. The result,
  // not obj, tells whether the search succeeded.
  return obj && obj->objectAddrUp() != 0;
}

bool TGWSetupBaseData::GetObjectByUpAddrOrNameGT0(const std::string& addr, Objekt*& obj) const {
  if (addr.empty()) return false;
  return GetObjectByUpAddrOrName(addr, obj) && obj->objectAddrUp() != 0;
}

std::uint32_t TGWSetupBaseData::NameToAddr(const std::string& st) const {
  std::uint32_t v = 0;
  // A number is returned as it stands, with no check that an object has it: "250" gives 250 even
  // in an empty document. Other text, and digits too large for 32 bits, go through the lookup,
  // where 0 means nothing was found.
  if (ReadDecimal(st, v)) return v;
  Objekt* obj = nullptr;
  if (GetObjectByUpAddrOrName(st, obj)) return obj->objectAddrUp();
  return 0;
}

bool TGWSetupBaseData::GetObjectOfFormulaDOAO(ObjektFrm* frm, Objekt*& obj) const {
  // The formula's target may be written as an address or as a name. Finding it is not enough: it
  // must also belong to a device that is in use. When that last test fails, obj is still set.
  if (!GetObjectByUpAddrOrNameGT0(frm->DOAOName(), obj)) return false;
  Device* d = obj->OwnerDevice();
  return obj->objectAddrUp() != 0 && d && d->InUse();
}

std::int32_t TGWSetupBaseData::CountAddr(std::int32_t addr, const TGWBaseTypeList<Device>* devList) const {
  std::int32_t n = 0;
  // A null devList means all devices of the document; an empty list is a different thing and gives
  // 0.
  for (Device* d : devList ? *devList : *DeviceList) n += d->CountAddr(static_cast<std::uint32_t>(addr));
  return n;
}

std::int32_t TGWSetupBaseData::CountObj(const TTestObjProc& testproc, const TGWBaseTypeList<Device>* devList) const {
  std::int32_t n = 0;
  for (Device* d : devList ? *devList : *DeviceList) n += d->CountObj(testproc);
  return n;
}

std::int32_t TGWSetupBaseData::CountDevProto(std::uint8_t proto) {
  std::int32_t n = 0;
  for (Device* d : *DeviceList)
    if (d->Protocol() == proto) ++n;
  return n;
}

std::int32_t TGWSetupBaseData::webServerCount() const {
  std::int32_t n = 0;
  for (Port* p : *PortList)
    if (p->Protocol == 14) ++n;
  return n;
}

Port* TGWSetupBaseData::getFirstPortWith(TGWPortConnType conTyp) const {
  for (Port* p : *PortList)
    if (p->connectionType() == conTyp) return p;
  return nullptr;
}

void TGWSetupBaseData::getPortDeviceList(const Port* prt, std::vector<Device*>& list) {
  list.clear();
  for (Device* d : *DeviceList)
    if (d->OwnerPort() == prt) list.push_back(d);
}

void TGWSetupBaseData::getPortListFromRange(const TIntegerRange* range, std::vector<Port*>& list) {
  list.clear();
  if (!range) return;
  TIntegerRange bounded;
  // The text of the range is read again into a local range that was first given 1 and PortCount()
  // as limits, so the caller's range stays unchanged.
  bounded.MinMaxAddVal(1, PortCount());
  bounded.SetrangeString(range->rangeString());
  // Ranges count ports from 1 and GetPrt from 0: the interval 2-4 fetches indexes 1, 2 and 3. Both
  // ends of an interval belong to it.
  for (std::size_t k = 0; k < bounded.IntervalCount(); ++k)
    for (std::int32_t n = bounded.IntervalMin(k); n <= bounded.IntervalMax(k); ++n) list.push_back(GetPrt(n - 1));
}

bool TGWSetupBaseData::getPortASDUtransfer(const Port* prt, std::vector<std::string>& dest) const {
  // A negative ASDUtransfer refers to no port and is skipped before the ids are compared. dest is
  // added to and not cleared, so entries the caller passed in also make the result true.
  for (Device* d : *DeviceList)
    if (d->InUse() && d->ASDUtransfer >= 0 && d->ASDUtransfer == prt->id()) dest.push_back(std::to_string(d->PortNr()));
  return !dest.empty();
}

// ---- Up channels ----

namespace {
constexpr std::uint8_t kOPCUp = 34;
}  // namespace

// The port side of IsObjForUpChannel: whether the port forwards anything at all.
static bool PortForwards(TGWSetupBaseData& doc, Port* prt) {
  // Only even protocol numbers forward, with 20 and 22 taken out: 34 passes, 3 and 20 do not. A
  // port in a transparent group (index 0 or higher) or one configured for GPS is refused whatever
  // its protocol.
  const std::uint8_t proto = prt->Protocol;
  return proto % 2 == 0 && proto != 20 && proto != 22 && prt->inTransparentGroup() < 0 &&
         !doc.isConfiguredAsGPSPort(prt);
}

bool TGWSetupBaseData::ForbidEvgenUp(const Port* prt, const Objekt* obj) const {
  const bool forbid = features.Contains(sf_ForbidSpecialEvgenCounterTypes_R4912);
  const bool allowWeb = features.Contains(sf_AllowSpecialEvgenCounterTypesInWebServer_R4912);
  // Either feature alone brings in the ban for objects that can have the otCN profile subtype.
  // With allowWeb set, the ban is lifted on protocol 14 ports and holds on the others, even if
  // forbid is set too. With neither feature nothing is banned.
  bool r = obj->canHaveProfileSubtype({otCN}) && (forbid || allowWeb);
  if (allowWeb) r = r && prt->Protocol != 14;
  return r;
}

// The object side of IsObjForUpChannel, for a port that forwards.
static bool ObjectQualifies(const TGWSetupBaseData& doc, const Port* prt, Objekt* obj) {
  if (obj->objectAddrUp() == 0 || obj->isPortForbidden(prt->id()) || doc.ForbidEvgenUp(prt, obj)) return false;
  const std::uint8_t t = obj->objectType();
  // The types otTX and otST can go up only through a port with protocol kOPCUp. On such a port an
  // object of whatever type must also be enabled for that port's portLinkaddress.
  if ((t == otTX || t == otST) && prt->Protocol != kOPCUp) return false;
  if (prt->Protocol == kOPCUp && !obj->inOPC(prt->portLinkaddress)) return false;
  return true;
}

bool TGWSetupBaseData::IsObjForUpChannel(Port* prt, Objekt* obj) {
  return PortForwards(*this, prt) && ObjectQualifies(*this, prt, obj);
}

bool TGWSetupBaseData::IsUpChannel(Port* prt) { return PortForwards(*this, prt); }

bool TGWSetupBaseData::GetObjectListForUpChannel(Port* prt, std::vector<Objekt*>& list, bool saveMode) {
  // The list is added to and not cleared, so objects already in it stay and count towards the
  // result. New ones follow in a fixed order: devices, formulas in use, ZRK objects, QBM inputs
  // and outputs, then the modem object.
  list.reserve(static_cast<std::size_t>(TotalObjectCount()));
  // The port is asked once; then each object on its own.
  if (!PortForwards(*this, prt)) return !list.empty();
  auto take = [&](Objekt* o) {
    if (ObjectQualifies(*this, prt, o)) list.push_back(o);
  };
  const Port* virtualPort = FVirtualPort.get();
  for (Device* d : *DeviceList) {
    if (!d->InUse()) continue;
    const bool onVirtual = d->OwnerPort() == virtualPort;
    // Devices on the virtual port start at index 1, so their first object is never offered to an
    // up channel.
    for (std::int32_t i = onVirtual ? 1 : 0; i < d->objectCount(); ++i) take(d->ObjectList().Items(i));
  }
  for (ObjektFrm* f : GetFormulaInUse()) take(f);
  if (gwVersion2() == svZRK_A)
    for (ObjektZRK* o : *FzrkAobjList) take(o);
  // An ioType of gw_iotQBM brings these objects in for both modes, while hasQBMio does so only
  // outside saveMode. A list made for saving can therefore be shorter than the other one.
  const bool qbmIo = product()->ioType() == gw_iotQBM || (!saveMode && product()->hasQBMio());
  if (qbmIo && qbmio0->dev()->nonzeroObjCount() > 0)
    for (Objekt* o : qbmio0->obj())
      if (!o->status()) take(o);
  // Only the first modem object is considered, and never in saveMode. The count is tested first
  // because Items(0) needs an object to be there.
  if (!saveMode && GeneralConf->GPRSModem_enabled && gprs->obj().Count() > 0) take(gprs->obj().Items(0));
  return !list.empty();
}

// ---- Dead bands ----

bool TGWSetupBaseData::AINeedsDeadband(const Objekt* obj) const {
  if (obj->objectType() != otAI) return false;
  // Without the feature every otAI object needs a dead band, even one of zero. With it, one
  // nonzero value of the two is enough.
  if (!features.Contains(sf_AINoZeroDB_R5416)) return true;
  return obj->MidDeadBandF() != 0.0f || obj->ZeroDeadBand != 0;
}

bool TGWSetupBaseData::FormulaNeedsDeadband(const ObjektFrm* frm) const {
  if (!AINeedsDeadband(frm)) return false;
  if (!features.Contains(sf_FormulaIFNoZeroDB_R5112)) return true;
  std::string text = frm->Formula();
  // Blanks are removed from a copy of the text so that "if (a" is found as "if(a"; the formula
  // itself is not changed.
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  // With the feature set, only formulas containing "if(" may do without a dead band, and only when
  // both of their values are zero.
  if (text.find("if(") == std::string::npos) return true;
  return frm->MidDeadBandF() != 0.0f || frm->ZeroDeadBand != 0;
}

// ---- Maintenance ----

void TGWSetupBaseData::setObjektPosInBin() {
  // One counter runs through all groups, so the order of the blocks below is the numbering itself.
  // Moving a block shifts the position of every object after it.
  std::int32_t n = 0;
  for (Device* d : *DeviceList)
    for (Objekt* o : d->ObjectList()) o->PosInBin = n++;
  if (product()->ioType() == gw_iotQBM) {
    // Eleven positions are used up here however many objects exist. With n at 100 and 4 objects,
    // these get 100 to 103 and the next group starts at 111.
    for (std::int32_t k = 0; k < 11; ++k, ++n)
      if (k < FQBMioOldObjList->Count()) FQBMioOldObjList->Items(k)->PosInBin = n;
  }
  if (gwVersion2() == svZRK_A) {
    // At most the first four ZRK devices are numbered here, and the one at index 4 always follows.
    // With a filter count of 2 the order is 0, 1, 4, and the objects of devices 2 and 3 keep their
    // old PosInBin.
    const std::int32_t didos = std::min<std::int32_t>(GeneralConf->DiDoDevicefilterCount, 4);
    for (std::int32_t k = 0; k < didos; ++k)
      for (Objekt* o : ZRKDevices->Items(k)->ObjectList()) o->PosInBin = n++;
    for (Objekt* o : ZRKDevices->Items(4)->ObjectList()) o->PosInBin = n++;
  }
  // Formulas come last, so n is not moved on; their position is n plus their index.
  for (std::int32_t i = 0; i < FormulaCount(); ++i) FFormulaDevice->ObjectList().Items(i)->PosInBin = n + i;
}

void TGWSetupBaseData::logSettingsFix() {
  for (Device* d : *DeviceList)
    for (Objekt* o : d->ObjectList())
      if (o->objectType() == otAI || o->objectType() == otCN) o->noCsvLog = o->noMainLog = true;
}

void TGWSetupBaseData::initDuplicateDownObjectAddresses() {
  for (Device* d : *DeviceList) d->findDuplicateDownObjectAddresses();
}

std::int32_t TGWSetupBaseData::ValidSMSPortCount() const {
  std::int32_t n = 0;
  for (Port* p : *PortList)
    if (p->Protocol == 26 && !p->SMSData.PhoneNumber.empty()) ++n;
  return n;
}

const std::vector<Objekt*>& TGWSetupBaseData::GetDiagnosticObjects(bool b) {
  if (!FDiagObj) FDiagObj = std::make_unique<std::vector<Objekt*>>();
  // A list filled before objects went is filled again: it never hands out a freed one.
  if (!b && !FDiagObjStale) return *FDiagObj;
  // The mark is cleared before the refill, so later calls with b false get the kept list. Callers
  // receive a reference to that same vector: a refill changes it under them and ends their
  // iterators.
  FDiagObjStale = false;
  FDiagObj->clear();
  for (Device* d : *DeviceList) {
    // Only otDI objects with up subtype 2 or 3 on devices with port number 102 are taken.
    if (d->PortNr() != kVirtualPortNr) continue;
    for (Objekt* o : d->ObjectList())
      if (o->objectType() == otDI && (o->SubTypeUp() == 2 || o->SubTypeUp() == 3)) FDiagObj->push_back(o);
  }
  return *FDiagObj;
}

const std::vector<ObjektFrm*>& TGWSetupBaseData::GetFormulaInUse() { return FFrmObjCache->GetFormulaInUse(); }

const std::unordered_map<ObjektFrm*, Objekt*>& TGWSetupBaseData::GetFormulaNotInUse() {
  return FFrmObjCache->GetFormulaNotInUse();
}

// ---------------------------------------------------------------------------------------
// Records held now

namespace {
// The built-in modem and I/O holders, each with its own port and device.
std::array<const TSpecialPort*, 3> SpecialHolders(const TGWSetupBaseData& d) {
  // Each entry can be null when its holder does not exist, so the callers test it before use. The
  // pointers are borrowed and must not outlive the document's holders.
  return {d.gprs.get(), d.qbmio0.get(), d.slcio0.get()};
}
}  // namespace

// The question is one of identity: p is compared with the ports the document has, and its own
// fields are not read here. A port with equal settings but another address is not held.
bool TGWSetupBaseData::HoldsPort(const Port* p) const {
  if (!p) return false;
  if (PortList->IndexOf(p) >= 0) return true;
  for (const auto& d : FdefaultPorts)
    if (d.get() == p) return true;
  for (const TSpecialPort* s : SpecialHolders(*this))
    if (s && s->prt() == p) return true;
  return p == FVirtualPort.get() || p == FPort100.get() || p == FPort101.get() || p == FFormulaPort.get() ||
         p == FdefaultPort.get();
}

// ZRK devices are asked for separately because they are kept in a list of their own, beside
// DeviceList.
bool TGWSetupBaseData::HoldsDevice(const Device* d) const {
  if (!d) return false;
  if (DeviceList->IndexOf(d) >= 0 || ZRKDevices->IndexOf(d) >= 0) return true;
  for (const auto& x : FDefaultDevices)
    if (x.get() == d) return true;
  for (const TSpecialPort* s : SpecialHolders(*this))
    if (s && s->dev() == d) return true;
  return d == FFormulaDevice.get() || d == PortStatusDev.get();
}

bool TGWSetupBaseData::HoldsObject(const Objekt* o) const {
  if (!o) return false;
  // A missing device simply holds nothing, which lets the calls below pass pointers that may be
  // null.
  const auto in = [o](const Device* d) { return d && d->ObjectList().IndexOf(o) >= 0; };
  for (std::int32_t i = 0; i < DeviceList->Count(); ++i)
    if (in(DeviceList->Items(i))) return true;
  for (std::int32_t i = 0; i < ZRKDevices->Count(); ++i)
    if (in(ZRKDevices->Items(i))) return true;
  for (const TSpecialPort* s : SpecialHolders(*this))
    if (s && in(s->dev())) return true;
  return in(FFormulaDevice.get()) || in(PortStatusDev.get());
}

}  // namespace gw
