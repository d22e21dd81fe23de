// Questions the document answers about its objects: by up address or name, the
// formula object cache, diagnostic objects and port counts.
#include "gw_text.h"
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
  if (!GlobalUpAddrCounter->GetObjectByUpAddr(static_cast<std::int64_t>(addr), found)) return false;
  obj = AsObjekt(found);
  return obj != nullptr;
}

bool TGWSetupBaseData::GetObjectByUpAddrGT0(std::uint32_t addr, Objekt*& obj) const {
  if (addr == 0) return false;
  return GetObjectByUpAddr(addr, obj);
}

bool TGWSetupBaseData::GetObjectByUpAddrOrName(const std::string& addr, Objekt*& obj) const {
  TUpAddrObject* found = nullptr;
  obj = nullptr;
  if (!GlobalUpAddrCounter->GetObjectByName(addr, found)) return false;
  obj = AsObjekt(found);
  return obj && obj->objectAddrUp() != 0;
}

bool TGWSetupBaseData::GetObjectByUpAddrOrNameGT0(const std::string& addr, Objekt*& obj) const {
  if (addr.empty()) return false;
  return GetObjectByUpAddrOrName(addr, obj) && obj->objectAddrUp() != 0;
}

std::uint32_t TGWSetupBaseData::NameToAddr(const std::string& st) const {
  std::uint32_t v = 0;
  if (ReadDecimal(st, v)) return v;
  Objekt* obj = nullptr;
  if (GetObjectByUpAddrOrName(st, obj)) return obj->objectAddrUp();
  return 0;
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
  FDiagObjStale = false;
  FDiagObj->clear();
  for (Device* d : *DeviceList) {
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

}  // namespace gw
