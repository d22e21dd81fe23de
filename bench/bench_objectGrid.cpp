// The objects page's grid model asked for one screen of texts, colours and hints at the
// top, the middle and the end of a large configuration: a screen must cost the same
// however many objects there are.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench_growth.h"
#include "setup_data.h"
#include "setup_dataToGridObjects.h"
#include "setup_productConfSettings.h"

namespace gw {
namespace {

constexpr int kObjectsPerDevice = 100;
constexpr int kScreenRows = 40;

struct Model {
  std::unique_ptr<TGWSetupData> doc = std::make_unique<TGWSetupData>();
  TFakeGrid grid;
  std::unique_ptr<TDataToGridObjects> adapter;
  explicit Model(int objects) {
    doc->product()->SetCode("HLK-CL-S4-N");
    doc->initDefaults();
    doc->ResetArrays();
    doc->Setlimited(false);
    Port* p = doc->AddPortsPS(nullptr, -1, 1);
    p->SetProtocol(1);
    for (int n = 0; n < objects; n += kObjectsPerDevice) {
      Device* d = doc->AddDevicesPS(nullptr, false, -1, 1);
      d->SetPortNr(p->id());
      d->SetInUse(true);
      if (d->objectCount() < kObjectsPerDevice)
        doc->AddObjectsPS(d, nullptr, -1, kObjectsPerDevice - d->objectCount());
      d->nodeOpen = true;
      // Every tenth object shares its up address with the one before: hints and yellow cells.
      for (int k = 0; k < d->objectCount(); ++k)
        d->ObjectList().Items(k)->SetobjectAddrUp(static_cast<std::uint32_t>(n + k - (k % 10 == 9 ? 1 : 0)));
    }
    adapter = std::make_unique<TDataToGridObjects>(&grid);
    adapter->dataToGrid(doc.get());
  }
};

Model& ModelOf(int objects) {
  static std::map<int, std::unique_ptr<Model>> models;
  auto& m = models[objects];
  if (!m) m = std::make_unique<Model>(objects);
  return *m;
}

std::size_t Screen(TFakeGrid& g, int top) {
  std::size_t sink = 0;
  for (int r = top; r < top + kScreenRows && r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) {
      sink += g.DisplayText(c, r).size();
      sink += g.CellColour(c, r);
      sink += g.Hint(c, r).size();
    }
  return sink;
}

void BM_ObjectGridScreens(benchmark::State& state) {
  bench::Growth(state, 10000, 100000, [](int n) {
    Model& m = ModelOf(n);
    const int rows = m.grid.RowCount();
    return bench::Timed([&] {
      std::size_t s = 0;
      for (int top : {1, rows / 2, rows - kScreenRows}) s += Screen(m.grid, top);
      benchmark::DoNotOptimize(s);
    });
  });
  // The rows really are there: one per object, plus the header.
  state.counters["rows_10000"] = ModelOf(10000).grid.RowCount();
  state.counters["rows_100000"] = ModelOf(100000).grid.RowCount();
}
BENCHMARK(BM_ObjectGridScreens)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw
