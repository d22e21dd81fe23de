// The formula object cache and the object queries of the document: 2,048 objects with
// 256 formulas and 8,192 objects with 1,024 formulas, four times apart, so that a
// linear step shows four times the time and a quadratic one sixteen times.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "setup_ObjCache.h"
#include "setup_datab_doc.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs_frm.h"

namespace {

using namespace gw;

std::string Name(std::uint32_t n) {
  std::string s("o");
  s += std::to_string(n);
  return s;
}

// 64 devices (one of them not in use), objects objects in all with up addresses from 1
// and names; formulas formulas at up addresses from 100000, each naming three objects
// by address, one by name and the formula before it, and the first one an object of the
// unused device: the whole chain is out of use, which takes one pass per formula in the
// pass-by-pass analysis.
struct Doc : TGWSetupBaseData {
  std::vector<Objekt*> objs;
  Doc(std::int32_t objects, std::int32_t formulas) {
    product()->SetCode("VU6");
    initDefaults();
    ResetArrays();
    Setlimited(false);
    AddPortsPS(nullptr, -1, 4);
    GetPrt(1)->Protocol = 1;
    AddDevicesPS(nullptr, false, -1, 64);
    for (std::int32_t d = 1; d < 64; ++d) GetDev(d)->SetInUse(true);
    const std::int32_t perDevice = objects / 64 - 1;
    std::uint32_t a = 1;
    for (std::int32_t d = 0; d < 64; ++d) {
      AddObjectsPS(d, nullptr, -1, perDevice);
      for (std::int32_t j = 1; j <= perDevice; ++j) {
        Objekt* o = GetObj(d, j);
        o->SetobjectAddrUp(a);
        o->SetAddrName(Name(a));
        o->SetSubTypeUp(static_cast<std::uint8_t>(a % 4));
        objs.push_back(o);
        ++a;
      }
    }
    AddFormulasPS(nullptr, -1, formulas);
    const auto n = static_cast<std::uint32_t>(objs.size());
    for (std::int32_t i = 0; i < formulas; ++i) {
      auto* f = GetFrmObjX(i);
      const auto k = static_cast<std::uint32_t>(i) * 7;
      std::string text = "@" + std::to_string(k % n + 1) + "+@" + std::to_string((k + 1) % n + 1) + "+@" +
                         std::to_string((k + 2) % n + 1) + "+@" + Name((k + 3) % n + 1);
      text += i == 0 ? "+@1" : "+@" + std::to_string(100000 + i - 1);
      f->SetFormula(text);
      f->SetobjectAddrUp(static_cast<std::uint32_t>(100000 + i));
    }
    // The formulas parse once here, not inside the timed steps.
    for (std::int32_t i = 0; i < formulas; ++i) benchmark::DoNotOptimize(GetFrmObjX(i)->parser().GetaddrList().Count());
  }
};

void Sizes(benchmark::internal::Benchmark* b) { b->Args({2048, 256})->Args({8192, 1024})->Args({32768, 4096}); }

void BM_RebuildFormulaObjectCache(benchmark::State& state) {
  Doc doc(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  for (auto _ : state) {
    doc.cache().Clear();
    for (std::int32_t i = 0; i < doc.FormulaCount(); ++i) {
      ObjektFrm* f = doc.GetFrmObjX(i);
      benchmark::DoNotOptimize(doc.cache().FrmObjCountList(f).size());
    }
    if (!doc.GetFormulaInUse().empty()) state.SkipWithError("the chain should be out of use");
    benchmark::DoNotOptimize(doc.GetFormulaNotInUse().size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(1));
  state.counters["formulas"] = static_cast<double>(state.range(1));
}
BENCHMARK(BM_RebuildFormulaObjectCache)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// 4,096 objects spread over the document, each by its up address, by its name and
// through NameToAddr: the same number of lookups at every size, so a lookup that
// scanned the objects would take four times as long at each step.
void BM_LookupsByAddressAndName(benchmark::State& state) {
  Doc doc(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  constexpr std::size_t kLookups = 4096;
  std::vector<Objekt*> picked;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kLookups; ++i) {
    Objekt* o = doc.objs[(i * 2654435761U) % doc.objs.size()];
    picked.push_back(o);
    names.push_back(Name(o->objectAddrUp()));
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < kLookups; ++i) {
      Objekt* a = nullptr;
      Objekt* b = nullptr;
      if (!doc.GetObjectByUpAddr(picked[i]->objectAddrUp(), a) || !doc.GetObjectByUpAddrOrName(names[i], b))
        state.SkipWithError("object not found");
      benchmark::DoNotOptimize(doc.NameToAddr(names[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLookups));
}
BENCHMARK(BM_LookupsByAddressAndName)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// The up-channel list of one port, the formulas in use included.
void BM_UpChannelList(benchmark::State& state) {
  Doc doc(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  for (auto _ : state) {
    std::vector<Objekt*> list;
    doc.GetObjectListForUpChannel(doc.GetPrt(0), list, false);
    benchmark::DoNotOptimize(list.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpChannelList)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

// Positions in the binary image, the diagnostic objects and the port groups.
void BM_PositionsDiagnosticsAndGroups(benchmark::State& state) {
  Doc doc(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  doc.GeneralConf->SetPortMirroring("1..2");
  for (auto _ : state) {
    doc.setObjektPosInBin();
    benchmark::DoNotOptimize(doc.GetDiagnosticObjects(true).size());
    doc.PortGroupsFromGeneral();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PositionsDiagnosticsAndGroups)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
