// The XML configuration document of one DNP3 device at 1,024 and 4,096 objects, four
// times apart: objects that share one down address (one element, one "MxValue" per
// member) against objects that each have their own. A linear build shows a growth of 4.
#include <benchmark/benchmark.h>

#include <memory>

#include "AppParamsConfig.h"
#include "bench_growth.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_data_port.h"
#include "setup_fileFunctions.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"

namespace {

using namespace gw;

void Settings() {
  static const bool done = [] {
    TSettingsStartup start;
    start.exeName = "/opt/gw/gwconf";
    start.tempDir = GetTempDir();
    start.exeDirWritable = true;
    TSettings::SetInstance(std::make_unique<TSettings>(start));
    return true;
  }();
  (void)done;
}

double Build(int objects, bool shared) {
  Settings();
  TGWSetupData doc;
  doc.product()->SetCode("QB5");
  doc.initDefaults();
  doc.ResetArrays();
  doc.RemoveAllDevicesS();
  while (doc.PortCount() > 0) doc.RemovePorts(doc.PortCount() - 1, 1);
  doc.AddPortsPS(nullptr, -1, 1);
  doc.PortList->Items(0)->Protocol = 5;
  Device* d = doc.AddDevicesPS(nullptr, false, -1, 1);
  d->SetPortNr(0);
  d->SetInUse(true);
  for (int i = 0; i < objects; ++i) {
    Objekt* o = doc.AddObjectsPS(d, nullptr, -1, 1);
    o->SetioType(otDI);
    o->SetobjectAddrUp(static_cast<std::uint32_t>(i + 1));
    o->SetobjectAddrDown(shared ? 1 : static_cast<std::uint32_t>(i + 1));
  }
  TKalvexXMLConf_DXML x;
  x.SetGWSetup(&doc);
  x.SetUseDate(46000.5);
  return bench::Timed([&] { x.CreateXml(); });
}

void BM_XmlObjectsSharingOneDownAddress(benchmark::State& state) {
  bench::Growth(state, 1024, 4096, [](int n) { return Build(n, true); });
}
BENCHMARK(BM_XmlObjectsSharingOneDownAddress)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_XmlObjectsOwnDownAddresses(benchmark::State& state) {
  bench::Growth(state, 1024, 4096, [](int n) { return Build(n, false); });
}
BENCHMARK(BM_XmlObjectsOwnDownAddresses)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
