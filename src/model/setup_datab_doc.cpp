/*
 * Builds, edits and tears down a whole configuration document: ports, devices with their objects,
 * formulas, built-in pseudo ports and the prototypes that new records are copied from. The lists
 * own their records, and their notifications set a record's parent, attach or detach its name, and
 * free it when it is deleted. An add or remove call opens an operation scope, clamps its range,
 * changes the list, renumbers ids and then reports through ChangeEvent; the interactive removals
 * first ask DeleteQuery. The PS variants set the silence flag before calling the plain ones, and
 * the outermost scope takes it back. initDefaults has to run before ResetArrays, which copies the
 * general settings from the defaults prepared there.
 */
#include "setup_datab_doc.h"

#include <algorithm>

#include "gw_error.h"
#include "iec61850_dataList.h"
#include "iec61850_filter.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_ObjCache.h"
#include "setup_data_pseudo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"
#include "setup_typeDefs_io.h"
#include "setup_uniqueStrings.h"

namespace gw {

namespace {
// Also the answer of getFirstDownPort when no listed port qualifies, so a new default device then
// sits on the virtual port.
constexpr std::int32_t kVirtualPortNr = 102;
constexpr std::int32_t kQBMioPortNr = 65501;
// Port numbers 100, 101 and 102 (and 65501) name the built-in and virtual ports, and
// files store them as they are: real ports stay below them.
constexpr std::int32_t kMaxRealPorts = 100;
}  // namespace

// The silence and query flags a caller set hold for one operation: the outermost
// add or remove clears them when it ends, however it ends.
class TGWSetupBaseData::TOpScope {
 public:
  // Nesting is what makes the silent calls work. AddPortsPS raises the depth to 1 and sets
  // Fsilent, AddPortsP raises it to 2 and drops it back to 1, and only the return of AddPortsPS
  // reaches 0 and ends the silence. A flag set outside a scope lasts until the next outermost
  // operation ends.
  explicit TOpScope(TGWSetupBaseData& d) : Fd(d) { ++Fd.FOpDepth; }
  ~TOpScope() {
    if (--Fd.FOpDepth == 0) Fd.EndSilence();
  }
  TOpScope(const TOpScope&) = delete;
  TOpScope& operator=(const TOpScope&) = delete;

 private:
  TGWSetupBaseData& Fd;
};

// The order matters: the formula device and the lists exist before the pseudo ports and
// prototypes, and the three io holders are built late because they are given this document.
// FindPrt can be reached before that, so it tests the holders for null.
TGWSetupBaseData::TGWSetupBaseData(const TGWSetupSettings* settings) : TGWSetupCData(settings) {
  FErrorOnOutOfRange = false;
  Setlimited(true);
  GlobalUpAddrCounter = std::make_unique<TUpAddrCounter>();
  FPort_USTL = std::make_unique<TUniqueStringList>();
  FDevice_USTL = std::make_unique<TUniqueStringList>();
  iec61850List = std::make_unique<T61850DataList>();
  // A device must not keep a file that the list frees.
  iec61850List->OnNotify = [this](T61850Data* item, T61850ListAction action) {
    // The device list is created after this handler and destroyed before the 61850 list, so the
    // handler has to cope with there being none.
    if (action != la61850Removed || !DeviceList) return;
    for (Device* d : *DeviceList)
      if (d->iec61850().data == item) d->iec61850reset();
  };
  FTimeZoneList = std::make_unique<TTimeZoneList>();
  FFormulaDevice = std::make_unique<Device>();
  FFormulaDevice->SetPortNr(kVirtualPortNr);
  FFormulaDevice->parent = this;
  // Built-in devices share the ownership handler but pass false for named, so their names are not
  // attached on entry.
  ZRKDevices =
      std::make_unique<TGWDeviceListC>([this](Device* d, TListNotification a) { DeviceNotify(d, a, false); });
  // The list calls back for each port that enters or leaves, and PortNotify does the owning; code
  // that takes a port out must know whether it is extracted or deleted.
  PortList = std::make_unique<TGWBaseTypeList<Port>>([this](Port* p, TListNotification a) { PortNotify(p, a); });
  DeviceList = std::make_unique<TGWDeviceListC>([this](Device* d, TListNotification a) { DeviceNotify(d, a, true); });
  FVirtualPort = std::make_unique<VirtualPrt>();
  FVirtualPort->parent = this;
  FPort100 = std::make_unique<ZRKioPrt>();
  FPort100->parent = this;
  FPort101 = std::make_unique<ZRKioPrt>();
  FPort101->parent = this;
  FFormulaPort = std::make_unique<FormulaPrt>();
  FFormulaPort->parent = this;
  FdefaultGeneralConf = std::make_unique<TGeneralConf>();
  GeneralConf = std::make_unique<TGeneralConf>();
  FdefaultPort = std::make_unique<Port>();
  FdefaultObject = std::make_unique<Objekt>(nullptr, false);
  FdefaultFormula = std::make_unique<ObjektFrm>(nullptr, false);
  for (auto& p : FdefaultPorts) p = std::make_unique<Port>();
  // Prototypes 1 and 2 are then replaced by a formula and a ZRK object. Later calls of
  // SetdefaultObject copy values into these instances, so each place keeps its class whatever
  // object it is filled from.
  for (auto& o : FdefaultObjects) o = std::make_unique<Objekt>(nullptr, false);
  FdefaultObjects[1] = std::make_unique<ObjektFrm>(nullptr, false);
  FdefaultObjects[2] = std::make_unique<ObjektZRK>(nullptr, false);
  for (auto& d : FDefaultDevices) d = std::make_unique<Device>();
  gprs = std::make_unique<TQBMGPRSData>(this);
  qbmio0 = std::make_unique<TQBMioData>(this);
  slcio0 = std::make_unique<TSLCioData>(this);
  // These two lists only point at objects that belong to elsewhere, such as the built-in devices;
  // an empty handler keeps a Clear from freeing them.
  auto notOwned = [](ObjektZRK*, TListNotification) {};
  FzrkAobjList = std::make_unique<TGWBaseTypeList<ObjektZRK>>(notOwned);
  FQBMioOldObjList = std::make_unique<TGWBaseTypeList<ObjektZRK>>(notOwned);
  FFrmObjCache = std::make_unique<TSetupObjCache>(this);
  appConfig = std::make_unique<TSSDictionary>();
}

TGWSetupBaseData::~TGWSetupBaseData() {
  // The cache and the diagnostic objects go before the lists. Emptying a list still runs
  // RecordsChanged, which tests both pointers for null before it touches them.
  appConfig.reset();
  FFrmObjCache.reset();
  FDiagObj.reset();
  // Every object goes before the up-address counter does.
  DeviceList.reset();
  PortList.reset();
  FFormulaDevice.reset();
  ZRKDevices.reset();
  for (auto& p : FdefaultPorts) p.reset();
  for (auto& o : FdefaultObjects) o.reset();
  for (auto& d : FDefaultDevices) d.reset();
  FVirtualPort.reset();
  FPort100.reset();
  FPort101.reset();
  FFormulaPort.reset();
  FdefaultObject.reset();
  FdefaultFormula.reset();
  FdefaultPort.reset();
  // With the device list already gone, the removal handler returns at once and looks at no device.
  if (iec61850List) iec61850List->ClearAndFreeData();
  iec61850List.reset();
  FdefaultGeneralConf.reset();
  GeneralConf.reset();
  gprs.reset();
  qbmio0.reset();
  slcio0.reset();
  FzrkAobjList.reset();
  FQBMioOldObjList.reset();
  // The port-status device has to outlive the device list: DeviceNotify compares each deleted
  // device with this pointer to avoid freeing it a second time.
  PortStatusDev.reset();
  GlobalUpAddrCounter.reset();
  FTimeZoneList.reset();
  FPort_USTL.reset();
  FDevice_USTL.reset();
}

std::string TGWSetupBaseData::InterfaceIPAddress(const std::string& /*ifname*/) { return {}; }

// ---------------------------------------------------------------------------------------
// List ownership

// A name counts while its record is in the list: extracted or deleted, it leaves.
void TGWSetupBaseData::RecordsChanged(bool removal) {
  // Any change of records drops the cached objects, additions included. The diagnostic objects are
  // only marked stale when something leaves, and only if there are some.
  if (FFrmObjCache) FFrmObjCache->Invalidate();
  if (removal && FDiagObj && !FDiagObj->empty()) FDiagObjStale = true;
}

// An added port gets its parent before its name is attached, so that the name is counted in this
// document. An extracted port loses its name entry but lives on in the caller's hands; a deleted
// one is freed, except a SpecialPrt, which its holder keeps.
void TGWSetupBaseData::PortNotify(Port* p, TListNotification action) {
  RecordsChanged(action != lnAdded);
  if (action == lnAdded) {
    p->parent = this;
    p->AttachComment();
    return;
  }
  p->DetachComment();
  if (action == lnDeleted && !dynamic_cast<SpecialPrt*>(p)) delete p;
}

// Serves both device lists. The caches are invalidated first, whatever the action, and the name is
// attached only for the list of real devices.
void TGWSetupBaseData::DeviceNotify(Device* d, TListNotification action, bool named) {
  RecordsChanged(action != lnAdded);
  if (action == lnAdded) {
    d->parent = this;
    if (named) d->AttachComment();
    return;
  }
  d->DetachComment();
  // The port-status device is the document's, even a loaded one that is no SpecialDev.
  if (action == lnDeleted && !dynamic_cast<SpecialDev*>(d) && d != PortStatusDev.get()) delete d;
}

// ---------------------------------------------------------------------------------------
// Resets

void TGWSetupBaseData::initDefaults() {
  FTimeZoneList->initDef();
  FdefaultGeneralConf->initDef();
  FdefaultGeneralConf->parent = this;
  // Set after initDef, which would otherwise overwrite it.
  FdefaultGeneralConf->DiDoDevicefilterCount = 4;
  // GPS starts on an input of the product's own, one that takes no port; a product
  // without such an input has it off: GPS on a port would take that port, and the
  // devices a new configuration has there, from the user (the GPS dialog does that
  // when asked).
  if (const TProductConfSettings* p = product()) {
    // The first input whose port number is -1 wins. If the product answers 3, -1, -1, chosen
    // becomes 1 and the loop stops there; if no answer is -1, chosen stays -1 and GPS is switched
    // off.
    int chosen = -1;
    for (std::size_t i = 0; i < TGWGeneralGPSPortCount && chosen < 0; ++i)
      if (p->GetGPSPorts(static_cast<TGWGeneralGPSPort>(i)) == -1) chosen = static_cast<int>(i);
    if (chosen >= 0)
      FdefaultGeneralConf->SetGPSPort(static_cast<TGWGeneralGPSPort>(chosen));
    else
      FdefaultGeneralConf->GPSEnabled = 0;
  }
  prisec.Default();
  appConfig->Clear();
  PortList->Clear();
  DeviceList->Clear();
  FFormulaDevice->ObjectList().Clear();
  FdefaultObject->initDef(false);
  FdefaultObject->Setparent(this);
  // The default device ends up with exactly one object, a fresh copy of the default object.
  // Clearing the list after initDef guarantees that, whatever initDef put there.
  Device* dd = defaultDevice();
  dd->initDef();
  dd->parent = this;
  dd->ObjectList().Clear();
  dd->ObjectList().Add(new Objekt(FdefaultObject.get(), false));
  dd->ObjectList().UpdateIDs();
  FdefaultFormula->initDef(false);
  FdefaultFormula->Setparent(this);
  FdefaultPort->initDef();
  FdefaultPort->parent = this;
  // All six port prototypes start as copies of the same default port; setDefaultsFromCurrentConf
  // later gives them their different protocols.
  for (std::int32_t i = 0; i < 6; ++i) SetdefaultPortN(i, FdefaultPort.get());
  PortOutOfRange()->CopyPrt(FdefaultPort.get());
  PortOutOfRange()->ReleaseComment();
  SetdefaultObject(0, FdefaultObject.get());
  SetdefaultObject(1, FdefaultObject.get());
  SetdefaultObject(2, FdefaultObject.get());
  defaultFormulaObject()->SetOwnerDevice(FFormulaDevice.get());
  IsCompatibleWithZXT2108 = false;
  defaultFeatures();
}

void TGWSetupBaseData::ResetArrays() {
  // The reset listener finds the counter empty; what it registers goes as well.
  GlobalUpAddrCounter->Clear();
  // The listener runs while the old ports and devices are still listed, so it can read them, but
  // whatever it registers in the counter is dropped again.
  if (FOnResetData) {
    FOnResetData(this);
    GlobalUpAddrCounter->Clear();
  }
  // Freed while the devices are still in the list, so that the removal handler can take the link
  // out of each device that uses a file.
  iec61850List->ClearAndFreeData();
  // The settings object is replaced as a whole, so the version-change handler is carried over by
  // hand; without this the subscriber would go deaf after a reset.
  auto handler = GeneralConf->onSetupVerChange();
  GeneralConf = std::make_unique<TGeneralConf>(FdefaultGeneralConf.get());
  GeneralConf->SetonSetupVerChange(handler);
  PortList->Clear();
  DeviceList->Clear();
  FFormulaDevice->ClearObjects();
  // The flat list goes first because it points at objects owned by the built-in devices, which are
  // freed on the next line.
  FzrkAobjList->Clear();
  ZRKDevices->Clear();
  BuildZRKDevices();
  // The holders are set up again only after the built-in devices and their objects have been
  // rebuilt.
  gprs->init();
  qbmio0->init(*FQBMioOldObjList);
  slcio0->init();
  ModemStp = ModemSetup{};
}

void TGWSetupBaseData::BuildZRKDevices() {
  // Adds n objects of one type with consecutive down addresses: firstDown 4 and n 2 give addresses
  // 4 and 5. Numbering starts anew for each type, so a DI and a DO of one device may share an
  // address.
  auto addObjs = [this](Device* d, std::uint8_t type, std::uint32_t firstDown, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
      auto* o = static_cast<ObjektZRK*>(d->AddObjectsZRK(defaultZRKObject(), -1, 1));
      o->SetobjectType(type);
      o->SetobjectAddrDown(firstDown + static_cast<std::uint32_t>(i));
    }
  };
  // Devices 0 to 3 get 16 DI and 4 DO each, and device 4 gets 2 DI, 1 DO, 6 AI and 2 AO.
  // GetDIDOobj and GetZRKDIDOAIobj, as well as the flat list below, rely on these places.
  for (int k = 0; k < 5; ++k) {
    auto* d = new Device();
    d->SetPortNr(kVirtualPortNr);
    ZRKDevices->Add(d);
    if (k < 4) {
      addObjs(d, otDI, 1, 16);
      addObjs(d, otDO, 1, 4);
    } else {
      addObjs(d, otDI, 1, 2);
      addObjs(d, otDO, 1, 1);
      addObjs(d, otAI, 1, 6);
      addObjs(d, otAO, 4, 2);
    }
  }
  ZRKDevices->UpdateIDs();
  // The flat list takes the 20 objects of device 0 followed by the 11 of device 4, in that order.
  for (Device* d : {ZRKDevices->Items(0), ZRKDevices->Items(4)})
    for (Objekt* o : d->ObjectList()) FzrkAobjList->Add(static_cast<ObjektZRK*>(o));
  // For this io type the ids follow the flat list instead of the place within each device, so the
  // pass must come after the per-device numbering.
  if (product()->ioType() == gw_iotZRKA) FzrkAobjList->UpdateIDs();
}

// Points the holder at the listed device that equals its own in protocol, link address, ASDU
// address and both names. The first match wins, and without one the holder keeps what it has. It
// must already have a port and a device, as both are read without a test.
void TGWSetupBaseData::RelinkXio(TXioData& holder) {
  const Port* hp = holder.prt();
  const Device* hd = holder.dev();
  for (Device* d : *DeviceList) {
    Port* p = d->OwnerPortQuiet();
    if (!p || p->Protocol != hp->Protocol || d->loDevLINKaddr() != hd->loDevLINKaddr() ||
        d->loDevASDUaddr() != hd->loDevASDUaddr() || d->Comment() != hd->Comment() || p->Comment() != hp->Comment())
      continue;
    holder.Setdev(d);
    holder.Setprt(p);
    return;
  }
}

void TGWSetupBaseData::RelinkQBMioDevice() {
  if (product()->IsNewQBMioType()) RelinkXio(*qbmio0);
}

void TGWSetupBaseData::RelinkSLCioDevice() {
  if (product()->hasSLCio()) RelinkXio(*slcio0);
}

void TGWSetupBaseData::setDefaultsFromCurrentConf() {
  SetdefaultDevice(GetDev(0));
  SetdefaultObject(0, GetObj(0, 0));
  // The next status object takes 65001, because the number is raised before it is used.
  defaultStatusObjectNr = 65000;
  defaultStatusObject()->SetobjectAddrUp(0);
  if (FormulaCount() > 0) SetdefaultObject(1, GetFrmObj(0));
  if (PortCount() > 0) {
    SetdefaultPortN(0, PortList->Items(0));
    // Copies first and sets the protocol afterwards, since the copy would overwrite it. The
    // returned pointer is the stored prototype itself, so the changes below need no writing back.
    auto derive = [this](std::int32_t i, const Port* from, std::uint8_t protocol) {
      SetdefaultPortN(i, from);
      Port* p = defaultPortN(i);
      p->Protocol = protocol;
      return p;
    };
    derive(1, defaultPort(), 13);
    Port* web = derive(2, defaultPort(), 14);
    web->SetconnectionType(5);
    web->tcp_ipRef().SetIPOrName("0.0.0.0");
    web->tcp_ipRef().SetPort(80);
    web->tcp_ipRef().SetMaskBits(24);
    web->httpWebSocketPort = 90;
    Port* mb = derive(3, defaultPort(), 3);
    mb->ifname = "eth0";
    mb->tcp_ipRef().SetIPOrName("0.0.0.0");
    mb->tcp_ipRef().SetPort(502);
    mb->tcp_ipRef().SetMaskBits(24);
    Port* iec = derive(4, defaultPort(), 0);
    iec->ifname = "eth0";
    iec->tcp_ipRef().SetIPOrName("0.0.0.0");
    iec->tcp_ipRef().SetPort(2404);
    iec->tcp_ipRef().SetMaskBits(24);
    Port* iec104 = derive(5, iec, 0);
    iec104->IECobjAddrLength = 3;
    iec104->SetupProtocolSubVersion(4);
  }
  gprs->init();
  qbmio0->init(*FQBMioOldObjList);
  slcio0->init();
  DeviceList->Clear();
  SetisDefaultConf(true);
}

// A null source leaves the present prototype as it is.
void TGWSetupBaseData::SetdefaultDevice(const Device* v) {
  if (!v) return;
  auto& d = FDefaultDevices[0];
  if (!d) d = std::make_unique<Device>();
  d->CopyDev(v);
  d->parent = this;
  // A prototype's name is no device name: it must not make a real one look repeated.
  d->ReleaseComment();
}

// Places other than 0 to 2 and a null source are ignored without an error.
void TGWSetupBaseData::SetdefaultObject(std::int32_t i, const Objekt* v) {
  if (i < 0 || i > 2 || !v) return;
  auto& o = FdefaultObjects[static_cast<std::size_t>(i)];
  if (!o) o = std::make_unique<Objekt>(nullptr, false);
  o->CopyObj(v);
  o->Setparent(this);
}

void TGWSetupBaseData::SetdefaultPortN(std::int32_t i, const Port* v) {
  if (i < 0 || i > 5 || !v) return;
  auto& p = FdefaultPorts[static_cast<std::size_t>(i)];
  if (!p) p = std::make_unique<Port>();
  // Callers may pass the prototype itself, as when defaultPort() is stored back in its own place;
  // copying a port onto itself is skipped.
  if (p.get() == v) return;
  p->CopyPrt(v);
  p->parent = this;
  p->ReleaseComment();
}

// Ports are capped at 100 whatever is asked for, because higher numbers have special meanings. The
// formula member limit starts at twice the formula limit.
void TGWSetupBaseData::SetLimits(std::int32_t p, std::int32_t d, std::int32_t o, std::int32_t f) {
  FPortHardLimit = std::min(p, kMaxRealPorts);
  FDeviceHardLimit = d;
  FObjectHardLimit = o;
  FFormulaHardLimit = f;
  FFormulaMembersHardLimit = 2 * f;
}

// Limited mode asks for 256 ports and gets 100; its member limit comes out of SetLimits as 2048
// and is then raised to 4096. Unlimited mode also stays at 100 ports, and its member limit is set
// back from twice kUnlimited to kUnlimited.
void TGWSetupBaseData::Setlimited(bool v) {
  FLimited = v;
  if (v) {
    SetLimits(256, 256, 8192, 1024);
    FFormulaMembersHardLimit = 4096;
  } else {
    constexpr std::int32_t kUnlimited = 16777216;
    SetLimits(kUnlimited, kUnlimited, kUnlimited, kUnlimited);
    FFormulaMembersHardLimit = kUnlimited;
  }
}

// Every call uses up a number, and the result is one shared prototype whose address changes with
// the next call. Callers must copy it or read the address at once. Starting from 65000, successive
// calls give 65001, 65002 and so on; a lower counter is lifted to 65000 first.
Objekt* TGWSetupBaseData::getDefaultStatusObject() {
  if (defaultStatusObjectNr < 65000) defaultStatusObjectNr = 65000;
  ++defaultStatusObjectNr;
  defaultStatusObject()->SetobjectAddrUp(static_cast<std::uint32_t>(defaultStatusObjectNr));
  return defaultStatusObject();
}

// ---------------------------------------------------------------------------------------
// Counts and lookups

std::int32_t TGWSetupBaseData::TotalObjectCount() const {
  // Formulas are not counted, as their device is not in the list.
  std::int32_t n = 0;
  for (Device* d : *DeviceList) n += d->objectCount();
  return n;
}

void TGWSetupBaseData::RaiseOutOfRange(const char* name) const { throw ERangeError(std::string(name) + " out of range"); }

inline Port* TGWSetupBaseData::FoundOrOutOfRange(Port* found) {
  if (found) return found;
  if (FErrorOnOutOfRange) RaiseOutOfRange("GetPrt");
  return PortOutOfRange();
}

Port* TGWSetupBaseData::GetPrt(std::int32_t i) { return FoundOrOutOfRange(FindPrt(i)); }

Port* TGWSetupBaseData::FindPrt(std::int32_t i) const {
  // A place in the list below the special numbers is always the port there.
  if (i >= 0 && i < kMaxRealPorts && i < PortCount()) return PortList->Items(i);
  if (i == kVirtualPortNr) return FVirtualPort.get();
  // The holders are missing only while the document itself is being built.
  Port* const qbmioPort = qbmio0 ? qbmio0->prt() : nullptr;
  Port* const modemPort = gprs ? gprs->prt() : nullptr;
  if (i == kQBMioPortNr && qbmioPort) return qbmioPort;
  // The pseudo ports answer to the places just past the end of the list. With 3 real ports, the
  // modem on and a QBMio present, 3 is the modem and 4 the QBMio; with the modem off, 3 is the
  // QBMio. These numbers shift as ports are added or removed.
  const std::int32_t n = PortCount();
  Port* special = nullptr;
  const bool modem = GeneralConf->GPRSModem_enabled;
  const bool qbmio = product()->hasQBMio();
  if (i == n) special = modem ? modemPort : (qbmio ? qbmioPort : nullptr);
  else if (i == n + 1 && modem && qbmio) special = qbmioPort;
  if (special) {
    // While a save runs the pseudo ports stand at the end of the list.
    const bool inList = (n >= 1 && PortList->Items(n - 1) == special) || (n >= 2 && PortList->Items(n - 2) == special);
    if (!inList) return special;
  }
  // Reached for places from 100 upwards that name no special port, and for a pseudo port that is
  // itself in the list.
  if (i >= 0 && i < n) return PortList->Items(i);
  return nullptr;
}

Device* TGWSetupBaseData::GetDev(std::int32_t i) {
  if (i >= 0 && i < DeviceCount()) return DeviceList->Items(i);
  if (FErrorOnOutOfRange) RaiseOutOfRange("GetDev");
  return DeviceOutOfRange();
}

Objekt* TGWSetupBaseData::GetObj(std::int32_t i, std::int32_t j) {
  Device* d = GetDev(i);
  if (j >= 0 && j < d->objectCount()) return d->ObjectList().Items(j);
  if (FErrorOnOutOfRange) RaiseOutOfRange("GetObj");
  return ObjektOutOfRange();
}

Objekt* TGWSetupBaseData::GetFrmObj(std::int32_t i) {
  if (i >= 0 && i < FormulaCount()) return FFormulaDevice->ObjectList().Items(i);
  if (FErrorOnOutOfRange) RaiseOutOfRange("GetFrmObj");
  return ObjektOutOfRange();
}

ObjektFrm* TGWSetupBaseData::GetFrmObjX(std::int32_t i) {
  return i >= 0 && i < FormulaCount() ? dynamic_cast<ObjektFrm*>(FFormulaDevice->ObjectList().Items(i)) : nullptr;
}

ObjektZRK* TGWSetupBaseData::GetDIDOobj(std::int32_t i, std::int32_t j) const {
  // Device 4 has a different layout and is reached through GetZRKDIDOAIobj.
  if (i > 3) return nullptr;
  return static_cast<ObjektZRK*>(ZRKDevices->Items(i)->ObjectList().Items(j));
}

ObjektZRK* TGWSetupBaseData::GetZRKDIDOAIobj(std::int32_t i) const {
  return static_cast<ObjektZRK*>(ZRKDevices->Items(4)->ObjectList().Items(i));
}

// An odd protocol number marks a down port. With protocols 0, 4 and 13 in the list the answer is
// 2.
std::int32_t TGWSetupBaseData::getFirstDownPort() const {
  // Asked for every new device: the list is walked without a range check per port.
  std::int32_t i = 0;
  for (const Port* p : *PortList) {
    if (p->Protocol % 2 == 1) return i;
    ++i;
  }
  return kVirtualPortNr;
}

// QBMio takes precedence where a product has both; callers must expect null for a product with
// neither.
TXioData* TGWSetupBaseData::xio() const {
  if (product()->hasQBMio()) return qbmio0.get();
  if (product()->hasSLCio()) return slcio0.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Gates

void TGWSetupBaseData::BeginBulkLoad() {
  // Pairs with EndBulkLoad. In between, the counter defers its registrations, so counts read by
  // way of it may have to catch up first.
  if (GlobalUpAddrCounter) GlobalUpAddrCounter->BeginDefer();
}

void TGWSetupBaseData::EndBulkLoad() {
  if (GlobalUpAddrCounter) GlobalUpAddrCounter->EndDefer();
}

TGWBulkLoad::~TGWBulkLoad() {
  // Destructors are noexcept by default, so an exception leaving this one would end the program.
  try {
    Fdoc.EndBulkLoad();
  } catch (...) {
    // What is still waiting goes in with the next read.
  }
}

// Only the release of the last lock reports, with one event for all data in place of those held
// back. Going from 2 to 1 stays quiet. The count does not fall below 0, and a surplus call still
// sends the event.
void TGWSetupBaseData::EndUpdate() {
  FUpdateLock = std::max(FUpdateLock - 1, 0);
  if (FUpdateLock == 0) ChangeEvent(dkAll, 0, -1);
}

// Permission is the default: with no handler, with queries switched off or under an update lock,
// the removal goes ahead unasked.
bool TGWSetupBaseData::DeleteQuery(std::int32_t data, std::int32_t index, std::int32_t count) {
  bool allow = true;
  if (FOnBeforeDelete && !FnoQuery && FUpdateLock <= 0) {
    try {
      FOnBeforeDelete(this, data, index, count, allow);
    } catch (...) {
      // A handler that fails has not agreed to anything.
      allow = false;
    }
  }
  return allow;
}

// Events are dropped, not queued, while silence or an update lock is on; EndUpdate makes up for
// the latter with its general event.
void TGWSetupBaseData::ChangeEvent(std::int32_t data, std::int32_t id1, std::int32_t id2) {
  if (!FOnDataChanged || Fsilent || FUpdateLock > 0) return;
  try {
    FOnDataChanged(this, data, id1, id2);
  } catch (...) {
    // The change has happened; a failing listener must not undo the caller's work.
  }
}

// ---------------------------------------------------------------------------------------
// Adding

Port* TGWSetupBaseData::NewPortFrom(const Port* proto) {
  // Parent first, so that the copied name is counted in this document's list even
  // when the prototype belongs to another document.
  auto* p = new Port();
  p->parent = this;
  p->CopyPrt(proto);
  return p;
}

// For the product kinds listed, places from the threshold on become TCP/IP ports. On svVU6,
// position 12 keeps the prototype's connection type and position 13 gets gw_pctTcpIP. Kinds not
// listed keep -1 and take the plain default port without adjustment.
Port* TGWSetupBaseData::NewDefaultPort(std::int32_t pos) {
  const TForm_SetupVer kind = gwVersion2();
  const Port* proto = defaultPort();
  std::int32_t threshold = -1;
  switch (kind) {
    case svVU6: threshold = 13; break;
    case svVU6e: threshold = 12; break;
    case svZRK_A:
    case svQBMC:
    case svQBM:
    case svQB7:
    case svVUV:
    case svHLG: threshold = 4; break;
    default: break;
  }
  if (threshold >= 0) proto = defaultPortIEC104();
  // The new port takes the adjustments; the prototype stays as it is.
  Port* p = NewPortFrom(proto);
  // The order of these two lines counts: every svVU6e port first gets gw_pctNoControl, and those
  // from position 12 on are then overridden with TCP/IP.
  if (kind == svVU6e) p->SetconnectionType(gw_pctNoControl);
  if (threshold >= 0 && pos >= threshold) p->SetconnectionType(gw_pctTcpIP);
  p->SetComment("Port" + std::to_string(pos + 1));
  return p;
}

Port* TGWSetupBaseData::AddPortsP(const Port* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  if (Index < 0 || Index > PortCount()) Index = PortCount();
  // Asks beyond the limit are cut, not refused: with a limit of 100, no load room and 98 ports, a
  // request for 5 makes 2. Above the limit the count turns negative and the loop makes none.
  const std::int32_t count = std::min(AddCount, PortHardLimit() + FPortLoadRoom - PortCount());
  std::vector<Port*> made;
  for (std::int32_t i = 0; i < count; ++i) made.push_back(p ? NewPortFrom(p) : NewDefaultPort(Index + i));
  if (made.empty()) {
    PortList->UpdateIDs();
    return nullptr;
  }
  // The block goes in at one go, and ids are renumbered only from Index, since earlier ports do
  // not move.
  PortList->InsertBlock(Index, made);
  PortList->UpdateIDs(Index);
  ChangeEvent(dkPorts, made.back()->id(), -1);
  return made.back();
}

Port* TGWSetupBaseData::AddPortsPS(const Port* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  // Set after the scope has been opened, so that it is cleared again when this call ends, even by
  // an exception.
  Fsilent = true;
  return AddPortsP(p, Index, AddCount);
}

void TGWSetupBaseData::AddPorts(std::int32_t copyFrom, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  // A copyFrom outside the list means a default port, not an error.
  const Port* proto = copyFrom >= 0 && copyFrom < PortCount() ? GetPrt(copyFrom) : nullptr;
  AddPortsP(proto, Index, AddCount);
}

std::unique_ptr<Device> TGWSetupBaseData::NewDeviceFrom(const Device* p, bool copyObjects, std::int32_t nameNr,
                                                         bool statusObject) {
  // Built whole before it enters the list: a failure on the way frees it with its
  // objects, and the list never holds half a device.
  auto d = std::make_unique<Device>();
  d->parent = this;
  d->CopyDev(p);
  // A positive number marks a device made from the default: it gets the first down port and a
  // numbered name. A copy is passed 0 and keeps the name and port of its source.
  if (nameNr > 0) {
    d->SetPortNr(getFirstDownPort());
    d->SetComment("Device" + std::to_string(nameNr));
  }
  d->hasStatusObject = true;
  TGWObjektList& list = d->ObjectList();
  if (copyObjects) {
    std::vector<Objekt*> objs;
    objs.reserve(static_cast<std::size_t>(p->objectCount()));
    for (std::int32_t k = 0; k < p->objectCount(); ++k) objs.push_back(new Objekt(nullptr, true));
    // The blank objects enter the device's list before their values are copied, so the device
    // already owns them if a copy fails.
    list.InsertBlock(0, objs);
    for (std::int32_t k = 0; k < p->objectCount(); ++k) objs[static_cast<std::size_t>(k)]->CopyObj(p->ObjectList().Items(k));
    // The copy's status object takes the next status address, as a new device's does.
    if (!objs.empty()) objs.front()->SetobjectAddrUp(getDefaultStatusObject()->objectAddrUp());
  } else if (!statusObject) {
    // As a status object made and removed at once: its number is taken, and a removal
    // leaves the device's sorted objects to be filled again.
    getDefaultStatusObject();
    d->InvalidateObjCache();
  } else {
    auto* o = new Objekt(nullptr, true);
    list.Add(o);
    o->CopyObj(getDefaultStatusObject());
  }
  list.UpdateIDs();
  d->RepairForPort();
  return d;
}

Device* TGWSetupBaseData::AddDevicesP(const Device* p, bool copyObjects, std::int32_t Index, std::int32_t AddCount) {
  return AddDevicesCore(p, copyObjects, Index, AddCount, true);
}

Device* TGWSetupBaseData::AddDeviceWithoutObjectsPS() {
  TOpScope scope(*this);
  Fsilent = true;
  return AddDevicesCore(nullptr, false, -1, 1, false);
}

Device* TGWSetupBaseData::AddDevicesCore(const Device* p, bool copyObjects, std::int32_t Index,
                                         std::int32_t AddCount, bool statusObject) {
  TOpScope scope(*this);
  const bool fromDefault = p == nullptr;
  // The default device's own object is not copied; the new device gets a status object with a
  // fresh number instead.
  if (fromDefault) {
    p = defaultDevice();
    copyObjects = false;
  }
  if (Index < 0 || Index > DeviceCount()) Index = DeviceCount();
  const std::int32_t n = std::min(AddCount, DeviceHardLimit() + FDeviceLoadRoom - DeviceCount());
  std::vector<std::unique_ptr<Device>> made;
  {
    // Deferral covers the building only, so the counts are brought in when this block ends, before
    // the devices enter the list.
    const TUpAddrDeferScope defer(GlobalUpAddrCounter.get());
    for (std::int32_t i = 0; i < n; ++i) made.push_back(NewDeviceFrom(p, copyObjects, fromDefault ? Index + i + 1 : 0, statusObject));
  }
  if (made.empty()) {
    DeviceList->UpdateIDs();
    return nullptr;
  }
  std::vector<Device*> raw;
  raw.reserve(made.size());
  for (auto& d : made) raw.push_back(d.get());
  // The unique pointers keep the devices until the list has accepted them, so a failed insertion
  // frees them. Releasing directly afterwards leaves the list as the single owner.
  DeviceList->InsertBlock(Index, raw);
  for (auto& d : made) d.release();
  DeviceList->UpdateIDs(Index);
  // Two events go out because new devices bring objects with them; both name the last device
  // added.
  ChangeEvent(dkDevices, raw.back()->id(), -1);
  ChangeEvent(dkObjects, raw.back()->id(), 0);
  return raw.back();
}

Device* TGWSetupBaseData::AddDevicesPS(const Device* p, bool copyObjects, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  Fsilent = true;
  return AddDevicesP(p, copyObjects, Index, AddCount);
}

void TGWSetupBaseData::AddDevices(std::int32_t copyFrom, bool copyObjects, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  const Device* proto = copyFrom >= 0 && copyFrom < DeviceCount() ? GetDev(copyFrom) : nullptr;
  AddDevicesP(proto, copyObjects, Index, AddCount);
}

// Adds copies of p, or of the default status object when p is null, to one device and returns the
// last. The port and protocol are looked up once and handed down, which spares a search for each
// copy.
Objekt* TGWSetupBaseData::AddObjectsP(Device* Dev, const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  // The port as the device's own look-up finds it in this document, once for all copies
  // (a device of no or another document leaves each copy to ask as any insertion does).
  const bool here = Dev->Doc() == this;
  Port* const port = here ? FindPrt(Dev->PortNr()) : nullptr;
  // Dev->Protocol(), which sets the device's owner port as GetPrt gives it, from the
  // look-up above.
  std::uint8_t proto = 22;
  if (here) {
    Port* const owner = FoundOrOutOfRange(port);
    Dev->SetOwnerPort(owner);
    if (owner) proto = owner->Protocol;
  } else {
    proto = Dev->Protocol();
  }
  // Three cases: a port was found and its protocol is passed, it is known that there is none, or
  // nothing is known and each copy has to ask for itself.
  const Device::TAddPort addPort =
      port ? Device::TAddPort{proto} : here ? Device::TAddPort::NoPort() : Device::TAddPort{};
  const bool spa = proto == 11;
  // The adjustments go to each copy before it enters the list, so the prototype keeps
  // its values.
  const bool noAddr = !p;
  // A prototype with either critical limit set keeps its own values; the event adjustment applies
  // only where both are 0 or no prototype was given.
  const bool spaEvents = spa && (!p || (p->critMin == 0 && p->critMax == 0));
  Objekt* last = nullptr;
  {
    // Each new object enters the counts once, with all its values in.
    const TUpAddrDeferScope defer(GlobalUpAddrCounter.get());
    last = Dev->AddObjectsOnPort(p ? p : defaultStatusObject(), Index, AddCount, addPort, noAddr, spaEvents);
  }
  // Silent additions leave the node as it was.
  if (!Fsilent) Dev->nodeOpen = true;
  if (AddCount > 0) ChangeEvent(dkObjects, Dev->id(), Index + AddCount);
  return last;
}

Objekt* TGWSetupBaseData::AddObjectsPS(Device* Dev, const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  Fsilent = true;
  return AddObjectsP(Dev, p, Index, AddCount);
}

Objekt* TGWSetupBaseData::AddObjectsP(std::int32_t DevID, const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  // With no devices at all the call gives null; otherwise DevID must be a valid place in the list.
  if (DeviceCount() == 0) return nullptr;
  return AddObjectsP(DeviceList->Items(DevID), p, Index, AddCount);
}

Objekt* TGWSetupBaseData::AddObjectsPS(std::int32_t DevID, const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  Fsilent = true;
  return AddObjectsP(DevID, p, Index, AddCount);
}

void TGWSetupBaseData::AddObjects(std::int32_t DevID, std::int32_t cDevID, std::int32_t cObjID, std::int32_t Index,
                                  std::int32_t AddCount) {
  TOpScope scope(*this);
  // The source comes from GetObj, so a bad pair follows its out-of-range rule and does not select
  // the default object.
  AddObjectsP(DevID, GetObj(cDevID, cObjID), Index, AddCount);
}

Objekt* TGWSetupBaseData::AddFormulasP(const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  if (!p) p = defaultFormulaObject();
  if (Index < 0 || Index > FormulaCount()) Index = FormulaCount();
  Objekt* last = nullptr;
  {
    const TUpAddrDeferScope defer(GlobalUpAddrCounter.get());
    last = FFormulaDevice->AddObjectsFrm(p, Index, AddCount);
  }
  // last is tested as well because its id goes into the event.
  if (AddCount > 0 && last) ChangeEvent(dkFormulas, last->id(), -1);
  return last;
}

void TGWSetupBaseData::AddFormulasPS(const Objekt* p, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  Fsilent = true;
  AddFormulasP(p, Index, AddCount);
}

void TGWSetupBaseData::AddFormulas(std::int32_t copyFrom, std::int32_t Index, std::int32_t AddCount) {
  TOpScope scope(*this);
  const Objekt* proto = copyFrom >= 0 && copyFrom < FormulaCount() ? GetFrmObj(copyFrom) : nullptr;
  AddFormulasP(proto, Index, AddCount);
}

// ---------------------------------------------------------------------------------------
// Removing

std::int32_t TGWSetupBaseData::RemovePorts(std::int32_t Index, std::int32_t RemCount) {
  TOpScope scope(*this);
  const std::int32_t count = PortCount();
  if (count == 0) return 0;
  // An Index below 0 or past the end means the last port, while Index equal to the count removes
  // nothing. With 5 ports, Index 3 and RemCount 10 take 2, and Index 7 takes at most the last one.
  if (Index < 0 || Index > count) Index = count - 1;
  RemCount = std::max(0, std::min(RemCount, count - Index));
  // The handler is asked with the clamped range, before anything changes; a refusal returns 0.
  if (!DeleteQuery(dkPorts, Index, RemCount)) return 0;
  PortList->DeleteRange(Index, RemCount);
  PortList->UpdateIDs(Index);
  if (RemCount > 0) ChangeEvent(dkPorts, Index, -1);
  return RemCount;
}

std::int32_t TGWSetupBaseData::RemoveDevices(std::int32_t Index, std::int32_t RemCount) {
  TOpScope scope(*this);
  const std::int32_t count = DeviceCount();
  if (count == 0) return 0;
  if (Index < 0 || Index > count) Index = count - 1;
  RemCount = std::max(0, std::min(RemCount, count - Index));
  if (!DeleteQuery(dkDevices, Index, RemCount)) return 0;
  DeviceList->DeleteRange(Index, RemCount);
  DeviceList->UpdateIDs(Index);
  if (RemCount > 0) {
    ChangeEvent(dkDevices, Index, -1);
    // The devices took their objects with them, so object views are told as well.
    ChangeEvent(dkObjects, 1, -1);
  }
  return RemCount;
}

std::int32_t TGWSetupBaseData::RemoveFormulas(std::int32_t Index, std::int32_t RemCount) {
  TOpScope scope(*this);
  const std::int32_t count = FormulaCount();
  if (count == 0) return 0;
  if (Index < 0 || Index > count) Index = count - 1;
  RemCount = std::max(0, std::min(RemCount, count - Index));
  if (!DeleteQuery(dkFormulas, Index, RemCount)) return 0;
  const std::int32_t result = FFormulaDevice->RemoveObjects(Index, RemCount, 0);
  if (RemCount > 0) ChangeEvent(dkFormulas, Index, -1);
  return result;
}

std::int32_t TGWSetupBaseData::RemoveObjects(std::int32_t DevID, std::int32_t Index, std::int32_t RemCount) {
  TOpScope scope(*this);
  Device* d = GetDev(DevID);
  // A lone object is kept as the device's status object, and the handler is not even asked.
  if (d->objectCount() < 2 || !DeleteQuery(dkObjects, Index, RemCount)) return 0;
  const std::int32_t result = DeviceList->Items(DevID)->RemoveObjects(Index, RemCount, 1);
  if (RemCount > 0) ChangeEvent(dkObjects, DevID, Index);
  return result;
}

std::int32_t TGWSetupBaseData::RemoveObjectsCore(Device* Dev, const TTestObjProc& testproc) {
  TGWObjektList& list = Dev->ObjectList();
  // Every object is asked before any goes: a test that raises leaves the list whole.
  std::vector<bool> marks(static_cast<std::size_t>(list.Count()), false);
  // The answer variable is shared by all objects, so testproc has to set it on each call;
  // otherwise the previous object's answer carries over.
  bool ret = false;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    Objekt* o = list.Items(i);
    if (o->status()) continue;
    testproc(o, ret);
    marks[static_cast<std::size_t>(i)] = ret;
  }
  return list.DeleteMarked(marks);
}

// Neither asks nor reports, so the caller has to announce the change itself.
std::int32_t TGWSetupBaseData::RemoveObjectsPS(Device* Dev, const TTestObjProc& testproc) {
  TOpScope scope(*this);
  return RemoveObjectsCore(Dev, testproc);
}

std::int32_t TGWSetupBaseData::RemoveObjectsP(Device* Dev, const TTestObjProc& testproc) {
  TOpScope scope(*this);
  // testproc runs once for the count shown in the query and again for the removal. It should give
  // the same answers both times and have no side effects.
  const std::int32_t n = Dev->CountObj(testproc);
  if (!DeleteQuery(dkObjects, Dev->id(), n)) return 0;
  const std::int32_t removed = RemoveObjectsCore(Dev, testproc);
  if (removed > 0) {
    if (Dev == FFormulaDevice.get()) ChangeEvent(dkFormulas, 0, -1);
    else ChangeEvent(dkObjects, Dev->id(), 0);
  }
  return removed;
}


std::int32_t TGWSetupBaseData::RemoveObjectsP(const TTestObjProc& testproc) {
  TOpScope scope(*this);
  // The index -1 tells the handler that the question is about all devices. Formulas are not
  // touched here.
  if (!DeleteQuery(dkObjects, -1, CountObj(testproc))) return 0;
  std::int32_t total = 0;
  for (Device* d : *DeviceList) total += RemoveObjectsCore(d, testproc);
  if (total > 0) ChangeEvent(dkObjects, 0, 0);
  return total;
}

// Clears without asking DeleteQuery; a caller that needs consent has to get it beforehand.
void TGWSetupBaseData::RemoveAllPorts() {
  TOpScope scope(*this);
  PortList->Clear();
  ChangeEvent(dkPorts, 1, -1);
}

void TGWSetupBaseData::RemoveAllDevices() {
  TOpScope scope(*this);
  DeviceList->Clear();
  ChangeEvent(dkDevices, 1, -1);
  ChangeEvent(dkObjects, 1, -1);
}

// Sends no event at all, in contrast to RemoveAllDevices.
void TGWSetupBaseData::RemoveAllDevicesS() {
  TOpScope scope(*this);
  DeviceList->Clear();
}

void TGWSetupBaseData::RemoveAllFormulas() {
  TOpScope scope(*this);
  FFormulaDevice->ObjectList().Clear();
  // Reset before the event goes out, so that listeners do not see members of formulas that are
  // gone.
  GeneralConf->formulaMemberCount = 0;
  ChangeEvent(dkFormulas, 1, -1);
}

void TGWSetupBaseData::RemoveAllFormulasS() {
  TOpScope scope(*this);
  FFormulaDevice->ObjectList().Clear();
}

void TGWSetupBaseData::RemoveAllObjects(std::int32_t DevID) {
  TOpScope scope(*this);
  Device* d = DeviceList->Items(DevID);
  // Object 0 stays, being the status object. The event is sent even when there was nothing to
  // remove.
  if (d->objectCount() > 1) {
    d->ObjectList().DeleteRange(1, d->objectCount() - 1);
    d->ObjectList().UpdateIDs(1);
  }
  ChangeEvent(dkObjects, DevID, 1);
}

void TGWSetupBaseData::MarkObjects(TGWPreCommit color, const TTestObjProc& testproc, Device* Dev) {
  bool ret = false;
  for (Objekt* o : Dev->ObjectList()) {
    if (o->status()) continue;
    testproc(o, ret);
    // The preview flag is raised only on a device with at least one match, and earlier colours on
    // other objects are left alone.
    if (ret) {
      o->SetpreCommit(color);
      Dev->Setpreview(true);
    }
  }
}

void TGWSetupBaseData::MarkObjects(TGWPreCommit color, const TTestObjProc& testproc) {
  for (Device* d : *DeviceList) MarkObjects(color, testproc, d);
}

std::int32_t TGWSetupBaseData::deleteColored(TGWPreCommit color) {
  TOpScope scope(*this);
  std::int32_t total = 0, lastDev = -1, lastObj = -1;
  for (std::int32_t di = 0; di < DeviceCount(); ++di) {
    TGWObjektList& list = DeviceList->Items(di)->ObjectList();
    // No query and no event per object; the ids are renumbered once per device.
    std::vector<bool> marks(static_cast<std::size_t>(list.Count()), false);
    // Runs down to 1, so object 0 survives whatever its colour. lastObj ends as the lowest marked
    // place in the last device affected: marks at 5 and 3 in device 2 are reported as 2 and 3.
    for (std::int32_t oi = list.Count() - 1; oi >= 1; --oi) {
      if (list.Items(oi)->preCommit() != color) continue;
      marks[static_cast<std::size_t>(oi)] = true;
      lastDev = di;
      lastObj = oi;
    }
    total += list.DeleteMarked(marks);
  }
  if (total > 0) {
    // The per-object removals ran silent; the summary event is the caller's to hear
    // unless the caller asked for silence itself.
    ChangeEvent(dkObjects, lastDev, lastObj);
  }
  return total;
}

}  // namespace gw
