// Port-side services of the document: the GPS port and the port-status device.
#include "setup_IntegerRangeFP.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_data_pseudo.h"
#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"

namespace gw {

Port* TGWSetupBaseData::getGPSPort(TGWGeneralGPSPort gps) {
  const std::int32_t i = product()->GetGPSPorts(gps);
  if (i >= 0) return GetPrt(i);
  if (ErrorOnOutOfRange()) throw ERangeError("getGPSPort out of range");
  return PortOutOfRange();
}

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
