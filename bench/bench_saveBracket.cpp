// The save bracket that every file write runs, without the write: the check into the
// check file, the built-in I/O updates, the reset of fields an object may not have, and
// the pseudo ports and port-status device in and out again. A QBM-C document of 256
// devices, 8,192 objects and 1,024 formulas, and one a quarter that size, so that a
// linear bracket shows four times the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "setup_data.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;

std::unique_ptr<TGWSetupData> MakeDoc(std::int32_t devices, std::int32_t objects, std::int32_t formulas) {
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode("QBM-C1-D-M1");
  doc->initDefaults();
  doc->ResetArrays();
  doc->Setlimited(false);
  doc->GeneralConf->GPRSModem_enabled = true;
  doc->AddPortsPS(nullptr, -1, 4);
  doc->GetPrt(0)->Protocol = 0;  // an up port with two-byte addresses: every object is measured against it
  doc->GetPrt(0)->IECobjAddrLength = 2;
  doc->GetPrt(0)->statusAddr = 60000;
  doc->GetPrt(1)->Protocol = 1;
  doc->GetPrt(2)->Protocol = 11;
  doc->GetPrt(3)->Protocol = 3;
  doc->AddDevicesPS(nullptr, false, -1, devices);
  const std::int32_t perDevice = objects / devices - 1;
  std::uint32_t a = 1;
  for (std::int32_t d = 0; d < devices; ++d) {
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
  doc->AddFormulasPS(nullptr, -1, formulas);
  for (std::int32_t i = 0; i < formulas; ++i) {
    auto* f = doc->GetFrmObjX(i);
    const std::uint32_t k = static_cast<std::uint32_t>(i) * 7 % (a - 4) + 2;
    f->SetFormula("@" + std::to_string(k) + "+@" + std::to_string(k + 1) + "*2+@o" + std::to_string(k + 2));
    f->SetobjectAddrUp(static_cast<std::uint32_t>(100000 + i));
  }
  return doc;
}

void BM_SaveBracket(benchmark::State& state) {
  auto doc = MakeDoc(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)),
                     static_cast<std::int32_t>(state.range(2)));
  // The first bracket parses every formula once; a save of a loaded document has done so.
  doc->SaveBegin();
  doc->SaveEnd();
  for (auto _ : state) {
    doc->SaveBegin();
    benchmark::DoNotOptimize(doc->PortCount());
    doc->SaveEnd();
  }
  state.counters["objects"] = static_cast<double>(doc->TotalObjectCount());
  state.counters["checkLines"] = static_cast<double>(doc->SaveCheckErrors().size());
}
BENCHMARK(BM_SaveBracket)->Args({64, 2048, 256})->Args({256, 8192, 1024})->Unit(benchmark::kMillisecond);

}  // namespace
