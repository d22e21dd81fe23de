#pragma once
// Documents the benchmarks measure: the settings a file format asks for, an empty
// document of a product, and a QBM-C document whose objects and formulas all meet the
// checks.
#include <cstdint>
#include <memory>
#include <string>

#include "AppParamsConfig.h"
#include "setup_data.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace gw::bench {

inline void InstallSettings() {
  TSettingsStartup start;
  start.exeName = "/opt/gw/gwconf";
  start.tempDir = GetTempDir();
  start.exeDirWritable = true;
  TSettings::SetInstance(std::make_unique<TSettings>(start));
}

inline std::unique_ptr<TGWSetupData> NewDocument(const std::string& productCode) {
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode(productCode);
  doc->initDefaults();
  doc->ResetArrays();
  return doc;
}

// The VU6 document the file formats are measured with, as software 1171 writes it.
inline std::unique_ptr<TGWSetupData> NewVu6Document() {
  auto doc = NewDocument("VU6-e1112-R211-C0");
  doc->GeneralConf->SetsoftWver(1171);
  doc->GeneralConf->SetsetupVer(4);
  return doc;
}

struct TQbmShape {
  std::int32_t devices = 0;
  std::int32_t objects = 0;
  std::int32_t formulas = 0;
  std::uint8_t addrLength = 2;  // of the up port every object is measured against
  bool modem = false;
  std::int32_t upStatusAddr = 0;  // 0: the up port has no status object
};

// Four ports (up, two masters, one more), the devices spread over the masters, distinct
// names and up addresses, formulas reading three objects each.
inline std::unique_ptr<TGWSetupData> QbmDocument(const TQbmShape& s) {
  auto doc = NewDocument("QBM-C1-D-M1");
  doc->Setlimited(false);
  if (s.modem) doc->GeneralConf->GPRSModem_enabled = true;
  doc->AddPortsPS(nullptr, -1, 4);
  doc->GetPrt(0)->Protocol = 0;
  doc->GetPrt(0)->IECobjAddrLength = s.addrLength;
  if (s.upStatusAddr != 0) doc->GetPrt(0)->statusAddr = s.upStatusAddr;
  doc->GetPrt(1)->Protocol = 1;
  doc->GetPrt(2)->Protocol = 11;
  doc->GetPrt(3)->Protocol = 3;
  doc->AddDevicesPS(nullptr, false, -1, s.devices);
  const std::int32_t perDevice = s.objects / s.devices - 1;
  std::uint32_t a = 1;
  for (std::int32_t d = 0; d < s.devices; ++d) {
    Device* dev = doc->GetDev(d);
    dev->SetPortNr(1 + d % 3);
    dev->SetInUse(true);
    doc->AddObjectsPS(d, nullptr, -1, perDevice);
    for (std::int32_t j = 1; j <= perDevice; ++j) {
      Objekt* o = doc->GetObj(d, j);
      o->SetobjectType(j % 4 == 0 ? otDO : j % 4 == 1 ? otAI : otDI);
      o->SetobjectAddrUp(a);
      o->SetAddrName("o" + std::to_string(a));
      o->SetobjectAddrDown(static_cast<std::uint32_t>(j));
      ++a;
    }
  }
  doc->AddFormulasPS(nullptr, -1, s.formulas);
  for (std::int32_t i = 0; i < s.formulas; ++i) {
    auto* f = doc->GetFrmObjX(i);
    const std::uint32_t k = static_cast<std::uint32_t>(i) * 7 % (a - 4) + 2;
    f->SetFormula("@" + std::to_string(k) + "+@" + std::to_string(k + 1) + "*2+@o" + std::to_string(k + 2));
    f->SetobjectAddrUp(static_cast<std::uint32_t>(100000 + i));
  }
  return doc;
}

}  // namespace gw::bench
