#pragma once
// The full document for a product code, with helpers to put records into it.
#include <memory>
#include <string>

#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw::test {

inline std::unique_ptr<TGWSetupData> MakeDoc(const char* code) {
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode(code);
  doc->initDefaults();
  doc->ResetArrays();
  return doc;
}

inline Port* AddPort(TGWSetupData& doc, std::uint8_t protocol, std::uint8_t connType = gw_pctNoControl) {
  Port* p = doc.AddPortsPS(nullptr, -1, 1);
  p->Protocol = protocol;
  p->SetconnectionType(connType);
  return p;
}

// A device on the port with the given objects (after its status object).
inline Device* AddDevice(TGWSetupData& doc, const Port* p, std::int32_t objects = 0) {
  Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
  d->SetPortNr(p->id());
  if (objects > 0) doc.AddObjectsPS(d, nullptr, -1, objects);
  return d;
}

inline ObjektFrm* AddFormula(TGWSetupData& doc, const std::string& text) {
  doc.AddFormulasPS(nullptr, -1, 1);
  auto* f = static_cast<ObjektFrm*>(doc.GetFrmObj(doc.FormulaCount() - 1));
  f->SetFormula(text);
  return f;
}

}  // namespace gw::test
