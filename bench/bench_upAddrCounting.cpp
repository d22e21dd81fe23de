// Cost of keeping the up-address and name counts current as objects change, and of
// finding objects by address and by name.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "setup_UpAddrCounting.h"
#include "setup_typeDefs.h"

namespace {

using namespace gw;

struct Dev : TObjOwnerDevice {
  std::string comment = "Pump 2";
  TObjOwnerPort* GetOwnerPortBase() override { return nullptr; }
  std::uint8_t GetProtocol() override { return 22; }
  std::int32_t GetProtocolSubVersionNr() override { return 99; }
  const std::string& GetComment() override { return comment; }
  bool GetInUse() override { return true; }
  bool GethasStatusObject() override { return false; }
  bool GetisPortStatusDev() override { return false; }
  std::int32_t GetPortNr() override { return 0; }
  std::int32_t GetOPCLinkID() override { return 0; }
  std::uint8_t GetloDevObjAddrLen() override { return 3; }
};

struct Doc : TGWSetupCData {
  TUpAddrCounter counter;
  TUpAddrCounter* GlobalUpAddrCounterPtr() override { return &counter; }
};

struct Config {
  Doc doc;
  Dev dev;
  std::vector<std::unique_ptr<Objekt>> objs;
  // Marked only, with defer: the registering waits for the counter's EndDefer.
  explicit Config(int n, bool defer = false) {
    if (defer) doc.counter.BeginDefer();
    for (int i = 0; i < n; ++i) {
      auto o = std::make_unique<Objekt>();
      o->SetOwnerDevice(&dev);
      o->Setparent(&doc);
      o->SetobjectAddrUp(static_cast<std::uint32_t>(1000 + i));
      o->SetAddrName("sig" + std::to_string(i));
      objs.push_back(std::move(o));
    }
  }
};

void BM_BuildCounted(benchmark::State& state) {
  for (auto _ : state) {
    Config c(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(c.doc.counter.dictUpAddr().KeyCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildCounted)->Arg(1000)->Arg(10000);

// The end of a bulk load: every marked object registers at once, into a counter that
// held a document before, as when a file is opened again. Second argument 0: every
// object under address 0, one crowded key per kind.
void BM_FlushMarked(benchmark::State& state) {
  Doc doc;
  Dev dev;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<Objekt>> objs;
    doc.counter.BeginDefer();
    for (int i = 0; i < state.range(0); ++i) {
      auto o = std::make_unique<Objekt>();
      o->SetOwnerDevice(&dev);
      o->Setparent(&doc);
      o->SetobjectAddrUp(state.range(1) ? static_cast<std::uint32_t>(1000 + i) : 0);
      objs.push_back(std::move(o));
    }
    state.ResumeTiming();
    doc.counter.EndDefer();
    state.PauseTiming();
    doc.counter.Clear();
    objs.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlushMarked)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

// Objects going while registered, as a document's objects do when it closes; second
// argument as above.
void BM_RemoveCounted(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto c = std::make_unique<Config>(static_cast<int>(state.range(0)), true);
    if (!state.range(1))
      for (auto& o : c->objs) o->SetobjectAddrUp(0);
    c->doc.counter.EndDefer();
    state.ResumeTiming();
    c->objs.clear();
    state.PauseTiming();
    c.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveCounted)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

void BM_RenameObject(benchmark::State& state) {
  Config c(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    auto& o = *c.objs[static_cast<std::size_t>(i % state.range(0))];
    o.SetAddrName((i & 1) ? "flow" : "level");
    ++i;
  }
}
BENCHMARK(BM_RenameObject)->Arg(1000)->Arg(10000);

void BM_LookupByName(benchmark::State& state) {
  Config c(static_cast<int>(state.range(0)));
  TUpAddrObject* found = nullptr;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.doc.counter.GetObjectByName("pump_2.sig" + std::to_string(i % 1000), found));
    ++i;
  }
}
BENCHMARK(BM_LookupByName)->Arg(10000);

}  // namespace
