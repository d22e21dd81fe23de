// Port-side services of the document: port groups, the GPS port, the port-status
// device and the ports' time zones.
#include <algorithm>

#include "gw_text.h"
#include "setup_IntegerRangeFP.h"
#include "setup_LinuxConf_timezone.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_data_pseudo.h"
#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"

namespace gw {

// ---- Port groups ----

void TGWSetupBaseData::PortGroupsFromGeneral() {
  // Two places past the last port reach the modem and QBM I/O pseudo ports; a number
  // that names no port (a group naming port 9 of 6) is skipped, never written to the
  // out-of-range prototype.
  for (std::int32_t i = 0; i < PortCount() + 2; ++i)
    if (Port* p = FindPrt(i)) {
      p->SetinMirrorGroup(-1);
      p->SetinTranslationGroup(-1);
      p->SetinTransparentGroup(-1);
    }
  // Only the numbers a port can have: a range such as "all" must not walk two billion
  // numbers, nor reach the virtual port through number 103.
  const std::int64_t last = PortCount() + 2;
  auto forEachNumber = [last](const TIntegerRange& r, auto&& f) {
    for (std::size_t k = 0; k < r.IntervalCount(); ++k)
      for (std::int64_t n = std::max<std::int64_t>(r.IntervalMin(k), 1); n <= std::min<std::int64_t>(r.IntervalMax(k), last);
           ++n)
        if (!f(static_cast<std::int32_t>(n))) return;
  };
  auto forEachPort = [this, &forEachNumber](const TIntegerRange& r, auto&& f) {
    forEachNumber(r, [&](std::int32_t n) {
      if (Port* p = FindPrt(n - 1)) f(p);
      return true;
    });
  };
  auto firstMinus1 = [](const TIntegerRange& r) { return r.isEmpty() ? -1 : r.minv() - 1; };
  TIntegerRangeList& mirror = GeneralConf->portMirroring2();
  for (std::int32_t g = 0; g < mirror.Count(); ++g)
    if (const TIntegerRange* r = mirror.GetElem(g)) {
      const std::int32_t v = firstMinus1(*r);
      forEachPort(*r, [v](Port* p) { p->SetinMirrorGroup(v); });
    }
  TIntegerRangeList& trans = GeneralConf->DirectProtoTrans2();
  for (std::int32_t g = 0; g < trans.Count(); ++g)
    if (const TIntegerRange* r = trans.GetElem(g)) {
      const std::int32_t v = firstMinus1(*r);
      forEachPort(*r, [v](Port* p) { p->SetinTranslationGroup(v); });
    }
  TIntegerRangeList& transp = GeneralConf->transparent();
  for (std::int32_t g = 0; g < transp.Count(); ++g)
    if (const TIntegerRange* r = transp.GetElem(g)) {
      // The group is named by its transparent-connection port (protocol 18).
      std::int32_t v = -1;
      forEachNumber(*r, [&](std::int32_t n) {
        if (Port* p = FindPrt(n - 1); p && p->Protocol == 18) v = n - 1;
        return v < 0;
      });
      forEachPort(*r, [v](Port* p) { p->SetinTransparentGroup(v); });
    }
}

std::int32_t TGWSetupBaseData::isInRedundantPortGroup(std::int32_t prt) {
  return GeneralConf->portMirroring2().IsInRangeID(prt + 1);
}

TIntegerRange* TGWSetupBaseData::isInRedundantPortGroupIR(std::int32_t prt) {
  return GeneralConf->portMirroring2().IsInRange(prt + 1);
}

std::int32_t TGWSetupBaseData::isRedundantPort(std::int32_t prt) {
  const TIntegerRange* r = isInRedundantPortGroupIR(prt);
  return r && !r->isEmpty() ? r->minv() - 1 : -1;
}

std::int32_t TGWSetupBaseData::FirstRedundantPort(std::int32_t prt) {
  const std::int32_t r = isRedundantPort(prt);
  return r >= 0 ? r : prt;
}

bool TGWSetupBaseData::isValidTranslationPair(const Port* prt1, const Port* prt2) const {
  return prt1 && prt2 && prt1->canbeTranslation() + prt2->canbeTranslation() == 3;
}

void TGWSetupBaseData::RefreshPortTzOK() {
  for (Port* p : *PortList)
    p->TZ_OK = LowerCase(p->TimezoneName) == "localtime" || FTimeZoneList->hasName(p->TimezoneName) ||
               TPosixTimezoneString::validateStr(p->TimezoneName);
}

// ---- GPS ----

Port* TGWSetupBaseData::getGPSPort(TGWGeneralGPSPort gps) {
  const std::int32_t i = product()->GetGPSPorts(gps);
  if (i >= 0) return GetPrt(i);
  if (ErrorOnOutOfRange()) throw ERangeError("getGPSPort out of range");
  return PortOutOfRange();
}

Port* TGWSetupBaseData::getActiveGPSPort() {
  if (GeneralConf->GPSEnabled != 1) return nullptr;
  const std::int32_t i = product()->GetGPSPorts(GeneralConf->GPSPort());
  Port* p = i >= 0 ? FindPrt(i) : nullptr;
  // Past the real ports FindPrt answers with a pseudo port (the modem's, the built-in
  // I/O's): taking GPS there would lose what that port is.
  return p && !IsPseudoPort(p) ? p : nullptr;
}

bool TGWSetupBaseData::IsPseudoPort(const Port* p) const {
  for (const TSpecialPort* s : {static_cast<const TSpecialPort*>(gprs.get()),
                                static_cast<const TSpecialPort*>(qbmio0.get()),
                                static_cast<const TSpecialPort*>(slcio0.get())})
    if (s && (p == s->prt() || p == s->prtTmp())) return true;
  return p->isVirtualPort();
}

bool TGWSetupBaseData::isConfiguredAsGPSPort(const Port* prt) {
  if (!prt || IsPseudoPort(prt) || GeneralConf->GPSEnabled != 1) return false;
  return product()->GetGPSPorts(GeneralConf->GPSPort()) == prt->id();
}

std::string TGWSetupBaseData::getGPSPortName(TGWGeneralGPSPort gps) const {
  switch (gwVersion2()) {
    case svVU6e:
    case svQBMC:
    case svQBM:
    case svVUV:
    case svHLG: return std::string(GPSPortNamesC4[gps]);
    case svZRK_A: return gps == gw_gpsOptical ? "C1" : "-";
    default: return std::string(GPSPortNames[gps]);
  }
}

void TGWSetupBaseData::setGPSPort(bool enable, TGWGeneralGPSPort gpsprt) {
  if (Port* old = getActiveGPSPort()) old->CopyPrt(defaultPort());
  if (enable) {
    GeneralConf->GPSEnabled = 1;
    GeneralConf->SetGPSPort(gpsprt);
  } else {
    GeneralConf->GPSEnabled = 0;
  }
  if (Port* now = getActiveGPSPort()) now->Protocol = 31;
}

void TGWSetupBaseData::convertGPSPort() {
  if (Port* p = getActiveGPSPort()) p->Protocol = 31;
}

// ---- Port status ----

void TGWSetupBaseData::PortStatus_update() {
  std::vector<Port*> withStatus;
  for (Port* p : *PortList) {
    p->statusObj = nullptr;
    if ((p->Protocol == 0 || p->Protocol == 2) && p->statusAddr > 0) withStatus.push_back(p);
  }
  if (withStatus.empty()) {
    PortStatus_remove();
    // Taken out of the list above when it stood there; only then may it go.
    if (PortStatusDev && DeviceList->IndexOf(PortStatusDev.get()) < 0) PortStatusDev.reset();
    return;
  }
  if (!PortStatusDev) {
    PortStatusDev = std::make_unique<SpecialDev>(defaultDevice());
    PortStatusDev->parent = this;
  }
  Device* dev = PortStatusDev.get();
  dev->SetisPortStatusDev(true);
  dev->RemoveObjects(1, dev->objectCount(), 1);
  for (Port* p : withStatus) {
    Objekt* o = AddObjectsPS(dev, nullptr, -1, 1);
    o->SetobjectAddrDown(0);
    o->SetobjectAddrUp(static_cast<std::uint32_t>(p->statusAddr));
    o->SetComment(p->Comment());
    o->forbiddenPorts2().Add(p->id() + 1);
    o->portStID = p->id();
    p->statusObj = o;
  }
}

void TGWSetupBaseData::PortStatus_add() {
  PortStatus_update();
  if (PortStatusDev && DeviceList->IndexOf(PortStatusDev.get()) < 0) {
    DeviceList->Add(PortStatusDev.get());
    DeviceList->UpdateIDs(DeviceList->Count() - 1);
  }
}

void TGWSetupBaseData::PortStatus_remove() {
  std::int32_t at = -1;
  for (std::int32_t i = 0; i < DeviceCount() && at < 0; ++i)
    if (DeviceList->Items(i)->isPortStatusDev()) at = i;
  if (at < 0) return;
  Device* found = DeviceList->Items(at);
  DeviceList->Extract(found);
  // A loaded one may stand anywhere: the devices after it move up.
  DeviceList->UpdateIDs(at);
  if (found != PortStatusDev.get()) PortStatusDev.reset(found);
  PortStatus_update();
}

}  // namespace gw
