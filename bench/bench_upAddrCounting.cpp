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
  explicit Config(int n) {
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
