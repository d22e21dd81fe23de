#include "setup_data_pseudo.h"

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

void TSpecialPort::initFrom(const Port* port, const Device* device) {
  Fprt->initDef();
  Fprt->parent = Fbase;
  Fprt->CopyPrt(port);
  Fdev->ObjectList().Clear();
  Fdev->initDef();
  Fdev->parent = Fbase;
  Fdev->CopyDev(device);
  Fdev->SetPortNr(FportNrDef);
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

ObjektZRK* TXioData::GetoDI(std::int32_t I) const { return static_cast<ObjektZRK*>(obj().Items(I + 1)); }
ObjektZRK* TXioData::GetoDO(std::int32_t I) const { return static_cast<ObjektZRK*>(obj().Items(DObase + I)); }
ObjektZRK* TXioData::GetoXX(std::int32_t I) const { return static_cast<ObjektZRK*>(obj().Items(XXbase + I)); }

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
