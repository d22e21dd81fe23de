// The consistency check of a QBM-C configuration with 8,192 objects (256 devices, 1,024
// formulas) and one of half that size, measured in one run with the checks against a
// connected device: the growth between the two shows the check's time is linear. With an
// up port of one-byte addresses nearly every object has a finding; with three-byte
// addresses only the formulas that read an output do.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "bench_growth.h"
#include "setup_checkConf.h"
#include "setup_data.h"
#include "setup_linuxDeviceInfo.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;

std::unique_ptr<TGWSetupData> MakeDoc(std::int32_t objects, std::uint8_t addrLength) {
  const std::int32_t devices = objects / 32;
  const std::int32_t formulas = objects / 8;
  auto doc = std::make_unique<TGWSetupData>();
  doc->product()->SetCode("QBM-C1-D-M1");
  doc->initDefaults();
  doc->ResetArrays();
  doc->Setlimited(false);
  doc->AddPortsPS(nullptr, -1, 4);
  doc->GetPrt(0)->Protocol = 0;  // every object is measured against this up port's addresses
  doc->GetPrt(0)->IECobjAddrLength = addrLength;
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

void BM_CheckConf(benchmark::State& state) {
  TLinuxDeviceInfo dev;
  dev.Setdata({"version=2.0.1000", "features=PCAP", "QueryDone=1"});
  std::map<int, std::unique_ptr<TGWSetupData>> docs;
  std::size_t lines = 0;
  gw::bench::Growth(state, 4096, 8192, [&](int n) {
    auto& doc = docs[n];
    if (!doc) doc = MakeDoc(n, static_cast<std::uint8_t>(state.range(0)));
    TStrings dest;
    bool fatal = false;
    const double t = gw::bench::Timed([&] { CheckConfiguration(doc.get(), &dev, dest, fatal, 9999); });
    lines = dest.size();
    return t;
  });
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_CheckConf)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
