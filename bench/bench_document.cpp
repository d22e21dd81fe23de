// Cost of building a configuration document of many objects over many devices, of
// finding its objects by up address and by name, of bulk adds and removals, and of
// tearing it down. Sizes double so that the growth shows in the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gw_text.h"
#include "setup_datab_doc.h"
#include "setup_productConfSettings.h"

namespace {

using namespace gw;

// Built by appending: g++ 12 warns falsely about "S" + std::to_string(n).
std::string Name(std::uint32_t n) {
  std::string s("S");
  s += std::to_string(n);
  return s;
}

constexpr std::int32_t kDevices = 256;

struct Doc : TGWSetupBaseData {
  Doc() {
    product()->SetCode("VU6");
    initDefaults();
    ResetArrays();
  }
};

// Ports, kDevices devices and objects objects in all, each with its own up address
// and name.
std::unique_ptr<Doc> Build(std::int32_t objects) {
  auto doc = std::make_unique<Doc>();
  doc->AddPortsPS(nullptr, -1, 8);
  doc->GetPrt(1)->Protocol = 1;
  doc->AddDevicesPS(nullptr, false, -1, kDevices);
  const std::int32_t perDevice = objects / kDevices - 1;  // the status object counts
  std::uint32_t addr = 1;
  for (std::int32_t d = 0; d < kDevices; ++d) {
    Device* dev = doc->GetDev(d);
    doc->AddObjectsPS(dev, nullptr, -1, perDevice);
    for (std::int32_t j = 1; j < dev->objectCount(); ++j) {
      Objekt* o = dev->ObjectList()[j];
      o->SetobjectAddrUp(addr);
      o->SetAddrName(Name(addr));
      ++addr;
    }
  }
  return doc;
}

void BM_BuildAndTearDown(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    auto doc = Build(n);
    benchmark::DoNotOptimize(doc->TotalObjectCount());
    doc.reset();
  }
  state.SetComplexityN(n);
  state.counters["objects"] = n;
}
BENCHMARK(BM_BuildAndTearDown)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FindByUpAddress(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  auto doc = Build(n);
  const std::uint32_t count = static_cast<std::uint32_t>(doc->TotalObjectCount() - kDevices);
  std::uint32_t a = 0;
  for (auto _ : state) {
    TUpAddrObject* o = nullptr;
    if (!doc->GlobalUpAddrCounter->GetObjectByUpAddr(static_cast<std::int64_t>(a % count + 1), o))
      state.SkipWithError("object not found");
    benchmark::DoNotOptimize(o);
    ++a;
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_FindByUpAddress)->RangeMultiplier(2)->Range(1024, 8192)->Complexity();

void BM_FindByName(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  auto doc = Build(n);
  const std::uint32_t count = static_cast<std::uint32_t>(doc->TotalObjectCount() - kDevices);
  std::vector<std::string> names;
  for (std::uint32_t i = 1; i <= count; ++i) names.push_back(Name(i));
  std::size_t k = 0;
  for (auto _ : state) {
    const TObjDict* objs = nullptr;
    if (!doc->GlobalUpAddrCounter->GetObjectsByName(names[k % names.size()], objs))
      state.SkipWithError("name not found");
    benchmark::DoNotOptimize(objs);
    ++k;
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_FindByName)->RangeMultiplier(2)->Range(1024, 8192)->Complexity();

// One call adds n objects in the middle of a device: the ids are renumbered once.
void BM_BulkAddObjects(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Doc>();
    doc->AddDevicesPS(nullptr, false, -1, 1);
    doc->AddObjectsPS(0, nullptr, -1, 10);
    state.ResumeTiming();
    doc->AddObjectsPS(0, nullptr, 5, n);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_BulkAddObjects)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMicrosecond)->Complexity();

// Removing every second object of every device by a test: one pass per device.
void BM_RemoveObjectsByTest(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = Build(n);
    state.ResumeTiming();
    std::int32_t removed =
        doc->RemoveObjectsP([](Objekt* o, bool& r) { r = o->objectAddrUp() % 2 == 0; });
    benchmark::DoNotOptimize(removed);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_RemoveObjectsByTest)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMicrosecond)->Complexity();

// Removing devices one by one from the front: each removal renumbers the rest once.
void BM_RemoveDevicesOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = Build(n);
    state.ResumeTiming();
    while (doc->DeviceCount() > 0) doc->RemoveDevices(0, 1);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_RemoveDevicesOneByOne)->RangeMultiplier(2)->Range(1024, 8192)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

namespace {

// One record at a time, as grids and dialogs add and remove them: each step touches
// the records it adds or removes, not the whole list. Two sizes, four times apart: a
// linear cost shows four times the time, a quadratic one sixteen times.
struct Unlimited : Doc {
  Unlimited() {
    Setlimited(false);
    AddPortsPS(nullptr, -1, 2);
    GetPrt(1)->Protocol = 1;
  }
};

void PerItem(benchmark::State& state, std::int64_t n) {
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_AppendObjectsOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
    state.ResumeTiming();
    for (std::int32_t i = 0; i < n; ++i) doc->AddObjectsP(dev, nullptr, -1, 1);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  PerItem(state, n);
}
BENCHMARK(BM_AppendObjectsOneByOne)->RangeMultiplier(4)->Range(4096, 16384)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_AppendDevicesOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    state.ResumeTiming();
    for (std::int32_t i = 0; i < n; ++i) doc->AddDevicesP(nullptr, false, -1, 1);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  PerItem(state, n);
}
BENCHMARK(BM_AppendDevicesOneByOne)->RangeMultiplier(4)->Range(4096, 16384)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RemoveObjectsFromTheEndOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
    doc->AddObjectsPS(dev, nullptr, -1, n);
    state.ResumeTiming();
    while (dev->objectCount() > 1) doc->RemoveObjects(0, dev->objectCount() - 1, 1);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  PerItem(state, n);
}
BENCHMARK(BM_RemoveObjectsFromTheEndOneByOne)->RangeMultiplier(4)->Range(4096, 16384)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RemoveDevicesFromTheEndOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    doc->AddDevicesPS(nullptr, false, -1, n);
    state.ResumeTiming();
    while (doc->DeviceCount() > 0) doc->RemoveDevices(doc->DeviceCount() - 1, 1);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  PerItem(state, n);
}
BENCHMARK(BM_RemoveDevicesFromTheEndOneByOne)->RangeMultiplier(4)->Range(4096, 16384)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// 10,000 objects removed one at a time from the front of a device of 50,000 and of
// 200,000: the cost per removal must not grow with the objects behind it.
void BM_RemoveObjectsFromTheFrontOneByOne(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  constexpr std::int32_t kRemoved = 10000;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
    doc->AddObjectsPS(dev, nullptr, -1, n);
    state.ResumeTiming();
    for (std::int32_t k = 0; k < kRemoved; ++k) doc->RemoveObjects(0, 1, 1);
    state.PauseTiming();
    if (dev->objectCount() != n + 1 - kRemoved || dev->ObjectList()[1]->id() != 1) state.SkipWithError("removed wrong");
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(n);
  state.SetItemsProcessed(state.iterations() * kRemoved);
}
BENCHMARK(BM_RemoveObjectsFromTheFrontOneByOne)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with the id of the next object read before each removal, as a grid does: a
// tenth of 50,000 and of 200,000 objects; linear shows four times the time, not sixteen.
void BM_RemoveObjectsFromTheFrontReadingIds(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::int32_t removed = n / 10;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<Unlimited>();
    Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
    doc->AddObjectsPS(dev, nullptr, -1, n);
    state.ResumeTiming();
    for (std::int32_t k = 0; k < removed; ++k) doc->RemoveObjects(0, dev->ObjectList()[1]->id(), 1);
    state.PauseTiming();
    if (dev->objectCount() != n + 1 - removed || dev->ObjectList()[n - removed]->id() != n - removed)
      state.SkipWithError("removed wrong");
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(n);
  state.SetItemsProcessed(state.iterations() * removed);
}
BENCHMARK(BM_RemoveObjectsFromTheFrontReadingIds)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The down-address cache of a device whose objects come in descending order.
void BM_InitObjCacheDescending(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  auto doc = std::make_unique<Unlimited>();
  Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
  doc->AddObjectsPS(dev, nullptr, -1, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    Objekt* o = dev->ObjectList()[i];
    o->SetobjectAddrUp(static_cast<std::uint32_t>(i));
    o->SetobjectAddrDown(static_cast<std::uint32_t>(n - i));
  }
  for (auto _ : state) {
    dev->initObjCache();
    benchmark::DoNotOptimize(dev->objCache().downAddr().Count());
  }
  PerItem(state, n);
}
BENCHMARK(BM_InitObjCacheDescending)->RangeMultiplier(4)->Range(4096, 16384)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// A device's IEC 61850 references against a list of as many, half of them new: the
// comparison takes one pass over each.
void BM_Compare61850(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  auto doc = std::make_unique<Unlimited>();
  Device* dev = doc->AddDevicesPS(nullptr, false, -1, 1);
  doc->AddObjectsPS(dev, nullptr, -1, n);
  for (std::int32_t j = 1; j < dev->objectCount(); ++j)
    dev->ObjectList()[j]->SetS61850("I1L/GGIO1$ST$Ind" + Name(static_cast<std::uint32_t>(2 * j)));
  std::vector<std::string> refs;
  for (std::int32_t j = 1; j <= n; ++j) refs.push_back("I1L/GGIO1$ST$Ind" + Name(static_cast<std::uint32_t>(j)));
  std::sort(refs.begin(), refs.end(),
            [](const std::string& a, const std::string& b) { return CompareUtf16Ordinal(a, b) < 0; });
  std::int32_t base = 0, add = 0, del = 0;
  for (auto _ : state) {
    doc->compare61850(dev, refs, base, add, del);
    benchmark::DoNotOptimize(add);
  }
  if (base != n) state.SkipWithError("the device has other references than made");
  PerItem(state, n);
}
BENCHMARK(BM_Compare61850)->Arg(60000)->Arg(120000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
