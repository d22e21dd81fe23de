#include "setup_data_pseudo.h"

#include "setup_IntegerRangeFP.h"
#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

#include <algorithm>
#include <vector>

namespace gw {

TSpecialPort::TSpecialPort(TGWSetupBaseData* base)
    : Fbase(base),
      Fprt(std::make_unique<SpecialPrt>(base->defaultPort())),
      Fdev(std::make_unique<SpecialDev>(base->defaultDevice())) {
  FprtTmp = Fprt.get();
  FdevTmp = Fdev.get();
  Fprt->parent = base;
  Fdev->parent = base;
  // Channels keep their hardware order: a move within one type renumbers the span.
  Fdev->ObjectList().SetOnCustomMove([](TGWObjektList* list, std::int32_t cur, std::int32_t next) {
    if (cur < 0 || next < 0 || cur >= list->Count() || next >= list->Count()) return;
    if (list->Items(cur)->objectType() != list->Items(next)->objectType()) return;
    const std::int32_t lo = std::min(cur, next), hi = std::max(cur, next);
    std::uint32_t b = list->Items(lo)->objectAddrDown();
    list->Move(cur, next);
    for (std::int32_t i = lo; i <= hi; ++i) list->Items(i)->SetobjectAddrDown(b++);
  });
}

TSpecialPort::~TSpecialPort() = default;

void TSpecialPort::Setdev(Device* d) {
  if (!d || d == Fdev.get()) return;
  FdevTmp = d;
  TGWObjektList& own = Fdev->ObjectList();
  std::int32_t di = 0;
  std::int32_t dout = Fdev->Count(otDI);
  for (Objekt* o : d->ObjectList()) {
    if (o->objectType() == otDI) {
      if (di < own.Count() && own.Items(di)->objectType() == otDI) own.Items(di++)->CopyObj(o);
    } else if (o->objectType() == otDO) {
      if (dout < own.Count() && own.Items(dout)->objectType() == otDO) own.Items(dout++)->CopyObj(o);
    }
  }
}

bool TSpecialPort::Add() {
  bool added = false;
  TGWBaseTypeList<Port>& ports = *Fbase->PortList;
  TGWDeviceListC& devices = *Fbase->DeviceList;
  if (ports.IndexOf(Fprt.get()) < 0) {
    ports.Add(Fprt.get());
    ports.UpdateIDs(ports.Count() - 1);
    added = true;
  }
  Fdev->StorePortNr(ports.IndexOf(Fprt.get()));
  if (devices.IndexOf(Fdev.get()) < 0) {
    devices.Add(Fdev.get());
    devices.UpdateIDs(devices.Count() - 1);
    added = true;
  }
  if (Objekt* s = Fdev->statusObj()) s->forbiddenPorts2().Clear();
  return added;
}

void TSpecialPort::Remove() {
  Fdev->StorePortNr(FportNrDef);
  TGWBaseTypeList<Port>& ports = *Fbase->PortList;
  TGWDeviceListC& devices = *Fbase->DeviceList;
  // The save bracket leaves them at the end; a loaded copy may stand anywhere, and
  // then the records after it move up with their ids and the port numbers of the
  // devices on later ports with them.
  const std::int32_t at = devices.IndexOf(FdevTmp);
  if (at >= 0) {
    devices.Extract(FdevTmp);
    devices.UpdateIDs(at);
  }
  const std::int32_t pat = ports.IndexOf(FprtTmp);
  if (pat >= 0) {
    ports.Extract(FprtTmp);
    ports.UpdateIDs(pat);
    if (pat < ports.Count())
      for (Device* d : devices)
        if (d->PortNr() > pat && d->PortNr() <= ports.Count()) d->StorePortNr(d->PortNr() - 1);
  }
  FdevTmp->Setid(0);
  FprtTmp->Setid(0);
  if (FdevTmp != Fdev.get()) {
    delete FdevTmp;
    FdevTmp = Fdev.get();
  }
  if (FprtTmp != Fprt.get()) {
    delete FprtTmp;
    FprtTmp = Fprt.get();
  }
}

void TSpecialPort::initFrom(const Port* port, const Device* device) {
  Fprt->initDef();
  Fprt->parent = Fbase;
  Fprt->CopyPrt(port);
  Fdev->ObjectList().Clear();
  Fdev->initDef();
  Fdev->parent = Fbase;
  Fdev->CopyDev(device);
  Fdev->StorePortNr(FportNrDef);
  Fprt->SetconnectionType(gw_pctNoControl);
  FprtTmp = Fprt.get();
  FdevTmp = Fdev.get();
}

TQBMGPRSData::TQBMGPRSData(TGWSetupBaseData* base) : TSpecialPort(base) {
  FportNr = 5;
  init();
}

void TQBMGPRSData::init() {
  FportNr = 5;
  FportNrDef = 102;
  initFrom(Fbase->defaultPortIEC(), Fbase->defaultDevice());
  Fprt->Protocol = 17;
  Fprt->SetComment("GPRS modem");
  Fdev->SetComment("GPRS modem");
  auto* s = new Objekt(nullptr, true);
  Fdev->ObjectList().Add(s);
  s->CopyObj(Fbase->defaultStatusObject());
  s->SetComment("GPRS modem status");
  s->SetobjectAddrUp(0);
  Fdev->ObjectList().UpdateIDs();
}

namespace {
// The port and device settings the two built-in I/O holders share.
void InitIoPort(Port& p, Device& d, const char* name) {
  p.baudRate = 10;
  p.Parity = 0;
  p.stopBits = 0;
  p.dataBits = 0;
  p.queryTimeout = 500;
  p.timeoutCount = 5;
  p.disableTimeout = 20;
  p.SetComment(name);
  d.SetComment(name);
  d.SetloDevLINKaddr(77);
  d.SetloDevASDUaddr(77);
  d.ASDUaddrLen = 2;
  d.loDevObjAddrLen = 2;
  d.SetCauseOfTransmissionLength(1);
  d.SetProtocolSubVersionBin(0);
  d.SetminTimeSync(true);
  d.SetTimeSyncInterval(30);
  d.hasStatusObject = true;
}

struct TLayout {
  TConf_ioType t;
  std::int32_t ndi, ndo, nxx;
};

constexpr TLayout kQBMLayouts[] = {
    {gw_iotQBM8DI, 8, 0, 1}, {gw_iotQBM8DI3DO, 8, 3, 0}, {gw_iotQBM16DI6DO, 16, 6, 0}};
constexpr TLayout kVUVLayouts[] = {
    {gw_iotVUV8DI4DO, 8, 4, 0},      {gw_iotVUV16DI8DO, 16, 8, 0},    {gw_iotVUV16DI8DO1D, 16, 8, 0},
    {gw_iotVUV24DI12DO, 24, 12, 0},  {gw_iotVUV24DI12DO1D, 24, 12, 0}, {gw_iotVUV19DI4DO, 19, 4, 0},
    {gw_iotVUV31DI6DO, 31, 6, 0},    {gw_iotVUV31DI6DO1D, 31, 6, 0},  {gw_iotVUV43DI8DO, 43, 8, 0},
    {gw_iotVUV43DI8DO1D, 43, 8, 0},  {gw_iotVUV43DI8DO2D, 43, 8, 0},  {gw_iotVUV15DI4DO, 15, 4, 0},
    {gw_iotVUV27DI6DO, 27, 6, 0},    {gw_iotVUV27DI6DO1D, 27, 6, 0},  {gw_iotVUV39DI8DO, 39, 8, 0},
    {gw_iotVUV39DI8DO1D, 39, 8, 0},  {gw_iotVUV39DI8DO2D, 39, 8, 0},
};

template <std::size_t N>
const TLayout* FindLayout(const TLayout (&table)[N], TConf_ioType t) {
  for (const TLayout& l : table)
    if (l.t == t) return &l;
  return nullptr;
}
}  // namespace

std::int32_t TXioData::Slot(std::int32_t base, std::int32_t I, std::int32_t n) const {
  if (I < 0 || I >= n || base + I >= obj().Count()) return -1;
  return base + I;
}

namespace {
ObjektZRK* At(const TGWObjektList& list, std::int32_t i) {
  return i < 0 ? nullptr : dynamic_cast<ObjektZRK*>(list.Items(i));
}
void CopyInto(const TGWObjektList& list, std::int32_t i, const ObjektZRK* value) {
  if (i >= 0 && value) list.Items(i)->CopyObj(value);
}
}  // namespace

ObjektZRK* TXioData::GetoDI(std::int32_t I) const { return At(obj(), Slot(1, I, ndi)); }
ObjektZRK* TXioData::GetoDO(std::int32_t I) const { return At(obj(), Slot(DObase, I, ndo)); }
ObjektZRK* TXioData::GetoXX(std::int32_t I) const { return At(obj(), Slot(XXbase, I, nxx)); }
void TXioData::SetoDI(std::int32_t I, const ObjektZRK* Value) { CopyInto(obj(), Slot(1, I, ndi), Value); }
void TXioData::SetoDO(std::int32_t I, const ObjektZRK* Value) { CopyInto(obj(), Slot(DObase, I, ndo), Value); }
void TXioData::SetoXX(std::int32_t I, const ObjektZRK* Value) { CopyInto(obj(), Slot(XXbase, I, nxx), Value); }

void TXioData::CopyCommon(const TXioData& src, bool others) {
  if (&src == this) return;
  if (obj().Count() > 0 && src.obj().Count() > 0) obj().Items(0)->CopyObj(src.obj().Items(0));
  for (std::int32_t i = 0; i < std::min(ndi, src.ndi); ++i) SetoDI(i, src.GetoDI(i));
  for (std::int32_t i = 0; i < std::min(ndo, src.ndo); ++i) SetoDO(i, src.GetoDO(i));
  if (others)
    for (std::int32_t i = 0; i < std::min(nxx, src.nxx); ++i) SetoXX(i, src.GetoXX(i));
}

void TQBMioData::Copy(const TQBMioData& src) { CopyCommon(src, true); }

void TSLCioData::Copy(const TSLCioData& src) { CopyCommon(src, false); }

void TQBMioData::clearDisabled() {
  if (Fprt->inTranslationGroup() < 0) return;
  for (std::int32_t i = 0; i < ndi; ++i)
    if (ObjektZRK* o = GetoDI(i)) {
      o->invertResult = 0;
      o->SetobjectAddrUp(0);
    }
  for (std::int32_t i = 0; i < ndo; ++i)
    if (ObjektZRK* o = GetoDO(i)) {
      o->objectSubTypeDown = 1;
      o->invertResult = 0;
      o->SetobjectAddrUp(0);
    }
}

void TXioData::BuildLayout(const char* name, std::uint8_t doSubType, bool inputsUpSubType0) {
  DObase = ndi + 1;
  XXbase = ndi + ndo + 1;
  TGWObjektList& list = Fdev->ObjectList();
  auto* s = new ObjektZRK(nullptr, true);
  list.Add(s);
  s->CopyObj(Fbase->defaultStatusObject());
  s->SetComment(std::string(name) + " status");
  s->SetobjectAddrUp(0);
  std::vector<Objekt*> made;
  for (std::int32_t i = 0; i < ndi + ndo + nxx; ++i) made.push_back(new ObjektZRK(nullptr, true));
  list.InsertBlock(1, made);
  for (std::int32_t i = 0; i <= ndi; ++i) {
    Objekt* o = list.Items(i);
    o->SetobjectType(otDI);
    o->SetobjectAddrDown(static_cast<std::uint32_t>(i));
    if (inputsUpSubType0 && i > 0) o->SetobjectSubTypeUp(0);
  }
  for (std::int32_t i = 0; i < ndo; ++i) {
    Objekt* o = list.Items(DObase + i);
    o->SetobjectType(otDO);
    o->objectSubTypeDown = doSubType;
    o->SetobjectAddrDown(DOAddr(i));
  }
  list.UpdateIDs();
}

void TXioData::Setdev(Device* d) {
  if (!d || d == Fdev.get()) return;
  FdevTmp = d;
  TGWObjektList& own = Fdev->ObjectList();
  const TGWObjektList& loaded = d->ObjectList();
  if (loaded.Count() > 0 && own.Count() > 0) own.Items(0)->CopyObj(loaded.Items(0));
  std::int32_t other = 0;
  for (std::int32_t i = 1; i < loaded.Count(); ++i) {
    Objekt* o = loaded.Items(i);
    const std::uint32_t a = o->objectAddrDown();
    if (o->objectType() == otDI && a >= 1 && a <= static_cast<std::uint32_t>(ndi)) {
      own.Items(static_cast<std::int32_t>(a))->CopyObj(o);
    } else if (o->objectType() == otDO && DOSlot(a) >= 0) {
      own.Items(DObase + DOSlot(a))->CopyObj(o);
    } else if (TakesOtherObjects() && other < nxx) {
      own.Items(XXbase + other++)->CopyObj(o);
    }
  }
  RenumberLayout();
}

void TXioData::RenumberLayout() {
  TGWObjektList& list = Fdev->ObjectList();
  for (std::int32_t i = 1; i <= ndi && i < list.Count(); ++i) {
    list.Items(i)->SetobjectType(otDI);
    list.Items(i)->SetobjectAddrDown(static_cast<std::uint32_t>(i));
  }
  for (std::int32_t i = 0; i < ndo && DObase + i < list.Count(); ++i) {
    list.Items(DObase + i)->SetobjectType(otDO);
    list.Items(DObase + i)->SetobjectAddrDown(DOAddr(i));
  }
}

std::uint32_t TQBMioData::DOAddr(std::int32_t I) const {
  return static_cast<std::uint32_t>(iot == gw_iotQBM ? 11 + 2 * I : 101 + I);
}

std::int32_t TQBMioData::DOSlot(std::uint32_t a) const {
  return a >= 101 && a <= 100 + static_cast<std::uint32_t>(ndo) ? static_cast<std::int32_t>(a) - 101 : -1;
}

TQBMioData::TQBMioData(TGWSetupBaseData* base) : TXioData(base) { init(); }

void TQBMioData::init() {
  FportNr = Fbase->product()->COM4() != 0 ? 111 : 6;
  FportNrDef = 65501;
  iot = Fbase->product()->ioType();
  initFrom(Fbase->defaultPortIEC(), Fbase->defaultDevice());
  Fprt->Protocol = 1;
  InitIoPort(*Fprt, *Fdev, "QBMIO");
  const TLayout* l = FindLayout(kQBMLayouts, iot);
  ndi = l ? l->ndi : 8;
  ndo = l ? l->ndo : 3;
  nxx = l ? l->nxx : 0;
  if (!l) Fdev->hasStatusObject = false;
  BuildLayout("QBMIO", 1, false);
  for (std::int32_t i = 0; i < nxx; ++i) {
    ObjektZRK* o = GetoXX(i);
    o->SetobjectType(otAI);
    o->noCsvLog = true;
    o->noMainLog = true;
  }
}

void TQBMioData::init(TGWBaseTypeList<ObjektZRK>& list) {
  init();
  list.Clear();
  for (std::int32_t i = 0; i < std::min(ndi, 8); ++i) list.Add(GetoDI(i));
  for (std::int32_t i = 0; i < std::min(ndo, 3); ++i) list.Add(GetoDO(i));
}

TSLCioData::TSLCioData(TGWSetupBaseData* base) : TXioData(base) { init(); }

void TSLCioData::init() {
  FportNr = 6;
  FportNrDef = 102;
  iot = Fbase->product()->ioType();
  initFrom(Fbase->defaultPortIEC(), Fbase->defaultDevice());
  Fprt->Protocol = 22;
  InitIoPort(*Fprt, *Fdev, "SLCIO");
  if (const TLayout* l = FindLayout(kVUVLayouts, iot)) {
    ndi = l->ndi;
    ndo = l->ndo;
  }
  nxx = 0;
  BuildLayout("SLCIO", 40, true);
}

}  // namespace gw

// ---------------------------------------------------------------------------------------
// The document's side of the pseudo ports

namespace gw {

namespace {
// The kinds with a GPRS modem.
bool HasModemKind(TForm_SetupVer k) { return k == svQBMC || k == svQBM || k == svVUV || k == svHLG; }

// VUV layouts whose output 4 drives a DALI line (so is not free), and those whose
// output 6 does too.
bool Output4Taken(TConf_ioType t) {
  switch (t) {
    case gw_iotVUV16DI8DO1D:
    case gw_iotVUV24DI12DO1D:
    case gw_iotVUV31DI6DO1D:
    case gw_iotVUV43DI8DO1D:
    case gw_iotVUV43DI8DO2D:
    case gw_iotVUV27DI6DO1D:
    case gw_iotVUV39DI8DO1D:
    case gw_iotVUV39DI8DO2D: return true;
    default: return false;
  }
}
bool Output6Taken(TConf_ioType t) { return t == gw_iotVUV43DI8DO2D || t == gw_iotVUV39DI8DO2D; }

// A double input (up sub-type 1) takes the next input as its second half.
void EnableInputs(TXioData& h) {
  const std::int32_t n = h.countDI();
  if (n <= 0) return;
  h.GetoDI(n - 1)->Setenabled(true);
  for (std::int32_t i = 0; i < n - 1; ++i) {
    ObjektZRK* o = h.GetoDI(i);
    o->Setenabled(true);
    if (o->SubTypeUp() == 1) h.GetoDI(++i)->Setenabled(false);
  }
}
}  // namespace

bool TGWSetupBaseData::AddModemPort() {
  if (!HasModemKind(gwVersion2()) || !GeneralConf->GPRSModem_enabled) return false;
  const bool added = gprs->Add();
  if (gprs->obj().Count() > 0)
    gprs->obj().Items(0)->SetobjectAddrUp(static_cast<std::uint32_t>(GeneralConf->GPRSModem_upAddr));
  return added;
}

bool TGWSetupBaseData::AddQBMioPort() {
  if (!product()->IsNewQBMioType()) return false;
  const bool added = qbmio0->Add();
  if (added) {
    PortGroupsFromGeneral();
    qbmio0->clearDisabled();
  }
  return added;
}

bool TGWSetupBaseData::AddSLCioPort() { return product()->hasSLCio() && slcio0->Add(); }

void TGWSetupBaseData::RelinkModemDevice() {
  if (!HasModemKind(gwVersion2())) return;
  // A save writes the modem port after every real port: of several loaded modem ports
  // the last one with a device is the modem, the others stay real ports, so the next
  // load finds the same. A device naming a port past the list is no modem device.
  Port* candidate = nullptr;
  Device* modem = nullptr;
  for (std::int32_t i = PortCount() - 1; i >= 0 && !modem; --i) {
    Port* p = PortList->Items(i);
    if (p->Protocol != 17) continue;
    for (Device* d : *DeviceList)
      if (d->OwnerPortQuiet() == p) {
        modem = d;
        candidate = p;
        break;
      }
  }
  if (!candidate)
    for (std::int32_t i = PortCount() - 1; i >= 0 && !candidate; --i)
      if (PortList->Items(i)->Protocol == 17) candidate = PortList->Items(i);
  if (!candidate) return;
  if (modem) gprs->Setdev(modem);
  gprs->Setprt(candidate);
  if (gprs->obj().Count() > 0) GeneralConf->GPRSModem_upAddr = static_cast<std::int32_t>(gprs->obj().Items(0)->objectAddrUp());
  GeneralConf->GPRSModem_enabled = true;
}

void TGWSetupBaseData::findRemoveAllSpecial(bool rem_gprs, bool rem_qbmio, bool rem_slcio) {
  if (HasModemKind(gwVersion2())) {
    const bool qbm = rem_qbmio && product()->IsNewQBMioType();
    const bool slc = rem_slcio && product()->hasSLCio();
    if (rem_gprs) RelinkModemDevice();
    if (qbm) RelinkQBMioDevice();
    if (slc) RelinkSLCioDevice();
    // What each port number named before: a loaded pseudo port may stand anywhere, and
    // the ports after it move up when it goes.
    enum Kind : std::uint8_t { kStays, kModem, kQBMio, kGone };
    auto is = [](const TSpecialPort& s, const Port* p) { return p == s.prt() || p == s.prtTmp(); };
    std::vector<std::pair<const Port*, Kind>> before;
    before.reserve(static_cast<std::size_t>(PortCount()));
    for (const Port* p : *PortList)
      before.emplace_back(p, rem_gprs && is(*gprs, p) ? kModem
                             : qbm && is(*qbmio0, p)  ? kQBMio
                             : slc && is(*slcio0, p)  ? kGone
                                                      : kStays);
    if (rem_gprs) gprs->Remove();
    if (qbm) qbmio0->Remove();
    if (slc) slcio0->Remove();
    // The numbers the ports have now; the modem and the built-in I/O get those of their
    // pseudo ports in the next save: after the real ports, the modem first.
    const std::int32_t n = PortCount();
    const bool modemOn = GeneralConf->GPRSModem_enabled;
    std::vector<std::int32_t> to(before.size() + 1, 0);
    bool moved = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const auto [p, kind] = before[i];
      std::int32_t now = 0;
      switch (kind) {
        case kStays: now = PortList->IndexOf(const_cast<Port*>(p)) + 1; break;
        case kModem: now = modemOn ? n + 1 : 0; break;
        case kQBMio: now = n + (modemOn ? 2 : 1); break;
        case kGone: now = 0; break;
      }
      to[i + 1] = now;
      moved |= now != static_cast<std::int32_t>(i + 1);
    }
    if (moved) RenumberPortReferences(to);
  }
  PortStatus_remove();
}

namespace {
// The members 1..to.size()-1 of the set become to[member] (0 drops it); members past
// them and a set of all numbers stay as they are.
void RenumberMembers(TIntegerRange& r, const std::vector<std::int32_t>& to) {
  if (r.isEmpty() || r.isMaxRange()) return;
  const std::int32_t last = static_cast<std::int32_t>(to.size()) - 1;
  std::vector<std::int32_t> members;
  for (std::size_t k = 0; k < r.IntervalCount() && r.IntervalMin(k) <= last; ++k)
    for (std::int32_t m = std::max(r.IntervalMin(k), 1); m <= std::min(r.IntervalMax(k), last); ++m)
      members.push_back(m);
  if (members.empty()) return;
  for (std::int32_t m : members) r.Remove(m);
  for (std::int32_t m : members)
    if (to[static_cast<std::size_t>(m)] > 0) r.Add(to[static_cast<std::size_t>(m)]);
}
}  // namespace

void TGWSetupBaseData::RenumberPortReferences(const std::vector<std::int32_t>& to) {
  for (TIntegerRangeList* list :
       {&GeneralConf->portMirroring2(), &GeneralConf->DirectProtoTrans2(), &GeneralConf->transparent()}) {
    for (std::int32_t g = 0; g < list->Count(); ++g)
      if (TIntegerRange* r = list->GetElem(g)) RenumberMembers(*r, to);
  }
  for (Device* d : *DeviceList)
    for (Objekt* o : d->ObjectList()) RenumberMembers(o->forbiddenPorts2(), to);
  for (Objekt* o : FFormulaDevice->ObjectList()) RenumberMembers(o->forbiddenPorts2(), to);
  // The modem's and the built-in I/O's objects are held outside the lists between saves.
  for (const TSpecialPort* h : {static_cast<const TSpecialPort*>(gprs.get()), static_cast<const TSpecialPort*>(qbmio0.get()),
                                static_cast<const TSpecialPort*>(slcio0.get())}) {
    if (!h || !h->dev() || DeviceList->IndexOf(h->dev()) >= 0) continue;
    for (Objekt* o : h->obj()) RenumberMembers(o->forbiddenPorts2(), to);
  }
  PortGroupsFromGeneral();
}

void TGWSetupBaseData::removeAllSpecial() {
  switch (gwVersion2()) {
    case svQBMC:
    case svQBM:
    case svHLG:
      gprs->Remove();
      if (product()->IsNewQBMioType()) qbmio0->Remove();
      break;
    case svVUV:
      slcio0->Remove();
      gprs->Remove();
      break;
    default: break;
  }
}

bool TGWSetupBaseData::updateIOObjectsEnabled() {
  if (product()->hasQBMio()) {
    EnableInputs(*qbmio0);
    return true;
  }
  if (!product()->hasSLCio()) return false;
  EnableInputs(*slcio0);
  const TConf_ioType t = product()->ioType();
  if (ObjektZRK* o4 = slcio0->GetoDO(4)) o4->Setenabled(!Output4Taken(t));
  if (ObjektZRK* o6 = slcio0->GetoDO(6)) o6->Setenabled(!Output6Taken(t));
  return true;
}

void TGWSetupBaseData::updateIOObjectsPulseCount() {
  if (!product()->hasQBMio()) return;
  for (std::int32_t i = 0; i < qbmio0->countDO(); ++i)
    if (ObjektZRK* o = qbmio0->GetoDO(i)) o->fDO().pulseCount = 1;
}

}  // namespace gw
