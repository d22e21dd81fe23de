#include "setup_data_pseudo.h"

#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_io.h"

namespace gw {

TSpecialPort::TSpecialPort(TGWSetupBaseData* base)
    : Fbase(base),
      Fprt(std::make_unique<SpecialPrt>(base->defaultPort())),
      Fdev(std::make_unique<SpecialDev>(base->defaultDevice())) {
  FprtTmp = Fprt.get();
  FdevTmp = Fdev.get();
  Fprt->parent = base;
  Fdev->parent = base;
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
  Fdev->PortNr = FportNrDef;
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
// The settings the two built-in I/O holders share.
void InitIoPort(Port& p, Device& d, const char* name, Objekt* statusProto) {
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
  auto* s = new ObjektZRK(nullptr, true);
  d.ObjectList().Add(s);
  s->CopyObj(statusProto);
  s->SetComment(std::string(name) + " status");
  s->SetobjectAddrUp(0);
  d.ObjectList().UpdateIDs();
}
}  // namespace

TQBMioData::TQBMioData(TGWSetupBaseData* base) : TXioData(base) { init(); }

void TQBMioData::init() {
  FportNr = Fbase->product()->COM4() != 0 ? 111 : 6;
  FportNrDef = 65501;
  iot = Fbase->product()->ioType();
  initFrom(Fbase->defaultPortIEC(), Fbase->defaultDevice());
  Fprt->Protocol = 1;
  InitIoPort(*Fprt, *Fdev, "QBMIO", Fbase->defaultStatusObject());
}

TSLCioData::TSLCioData(TGWSetupBaseData* base) : TXioData(base) { init(); }

void TSLCioData::init() {
  FportNr = 6;
  FportNrDef = 102;
  iot = Fbase->product()->ioType();
  initFrom(Fbase->defaultPortIEC(), Fbase->defaultDevice());
  Fprt->Protocol = 22;
  InitIoPort(*Fprt, *Fdev, "SLCIO", Fbase->defaultStatusObject());
}

}  // namespace gw
