// The XML check and the typed views at two sizes each, four times apart: every case is
// linear, so the time per item stays flat and the time grows four times (Google
// Benchmark fits the complexity; "ratio_to_small" gives the measured growth).
//   - one element with very many attributes through the well-formedness check;
//   - adding PLCopen variables and counting the lists after each add;
//   - moving PLCopen variables one at a time, last to first within a list (remove, then
//     insert) and first of one list to the end of another, counting after each move:
//     the lists follow each move at its place;
//   - asking every IED of an SCL file for its absent Services element;
//   - walking a deep SDI nesting down through the typed views;
//   - removing every child of an element one at a time, through the generic child list
//     (Remove of the first, Delete(0)) and through a variable list (Delete(0));
//   - removing the middle child again and again, and every second child, through the
//     generic child list (Remove) and a variable list (Remove, Delete);
//   - setting very many new attributes on one element, plain and prefixed;
//   - formatting a deep nesting as a project is saved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "SCL.h"
#include "setup_tc6_xml_v201.h"
#include "xml_wellformed.h"

namespace {

using namespace gw;

// The seconds per run of the small size, so that the large size reports its growth.
std::map<std::string, double>& SmallTimes() {
  static std::map<std::string, double> t;
  return t;
}

void Report(benchmark::State& state, const std::string& name, std::int64_t n, std::int64_t small, double seconds) {
  state.SetComplexityN(n);
  state.counters["ns_per_item"] = seconds * 1e9 / static_cast<double>(n);
  if (n == small) SmallTimes()[name] = seconds;
  auto it = SmallTimes().find(name);
  if (n != small && it != SmallTimes().end()) state.counters["ratio_to_small"] = seconds / it->second;
}

template <class F>
double Seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_CheckManyAttributes(benchmark::State& state) {
  const auto n = state.range(0);
  std::string xml = "<a";
  for (std::int64_t i = 0; i < n; ++i) xml += " a" + std::to_string(i) + "='1'";
  xml += "/>";
  double seconds = 0;
  for (auto _ : state) {
    seconds = Seconds([&] {
      TXMLCheckResult r = CheckXMLWellFormed(xml);
      if (!r.WellFormed()) state.SkipWithError(r.reason.c_str());
    });
  }
  state.counters["text_MB"] = static_cast<double>(xml.size()) / 1e6;
  Report(state, "attributes", n, 50000, seconds);
}
BENCHMARK(BM_CheckManyAttributes)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_AddVariablesAndCount(benchmark::State& state) {
  const auto n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tc6::IXMLProject p = tc6::NewTC6Project();
    auto pous = p.types().pous();
    auto pou = pous.Add();
    pou.Setname("main");
    auto locals = pou.interface().localVars().Add();
    auto vars = locals.variable();
    state.ResumeTiming();
    seconds = Seconds([&] {
      for (std::int64_t i = 0; i < n; ++i) {
        auto v = vars.Add();
        v.Setname("DI_" + std::to_string(i));
        v.type().BOOL();
        benchmark::DoNotOptimize(vars.Count());
        benchmark::DoNotOptimize(pous.Count());
      }
    });
    if (vars.Count() != n) state.SkipWithError("variable count differs");
  }
  Report(state, "variables", n, 10000, seconds);
}
BENCHMARK(BM_AddVariablesAndCount)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MoveVariablesAndCount(benchmark::State& state) {
  const auto n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tc6::IXMLProject p = tc6::NewTC6Project();
    auto iface = p.types().pous().Add().interface();
    auto from = iface.localVars().Add();
    auto to = iface.tempVars().Add();
    auto vars = from.variable();
    for (std::int64_t i = 0; i < n; ++i) vars.Add().Setname("v" + std::to_string(i));
    state.ResumeTiming();
    seconds = Seconds([&] {
      for (std::int64_t i = 0; i < n; ++i) {
        TXMLNode last = vars.Items(vars.Count() - 1);
        from.ChildNodes().Remove(last);
        from.ChildNodes().Insert(0, last);
        benchmark::DoNotOptimize(vars.Count());
      }
      for (std::int64_t i = 0; i < n; ++i) {
        to.ChildNodes().Insert(-1, vars.Items(0));
        benchmark::DoNotOptimize(vars.Count() + to.variable().Count());
      }
    });
    if (to.variable().Count() != n || to.variable().Items(0).name() != "v0") state.SkipWithError("moves lost order");
  }
  Report(state, "moves", n, 10000, seconds);
}
BENCHMARK(BM_MoveVariablesAndCount)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_AbsentServicesOfEveryIed(benchmark::State& state) {
  const auto n = state.range(0);
  std::string xml = "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\">";
  for (std::int64_t i = 0; i < n; ++i) xml += "<IED name=\"I" + std::to_string(i) + "\"/>";
  xml += "</SCL>";
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TXMLSCL scl = LoadSCLText(xml);
    state.ResumeTiming();
    seconds = Seconds([&] {
      TXMLTIEDList ieds = scl.IED();
      for (std::int32_t i = 0; i < ieds.Count(); ++i) benchmark::DoNotOptimize(ieds.Items(i).Services().Node());
    });
  }
  Report(state, "services", n, 2000, seconds);
}
BENCHMARK(BM_AbsentServicesOfEveryIed)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DeepWalk(benchmark::State& state) {
  const auto n = state.range(0);
  std::string xml =
      "<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\"><IED><AccessPoint><Server><LDevice><LN0><DOI name=\"d\">";
  for (std::int64_t i = 0; i < n; ++i) xml += "<SDI name=\"s\">";
  for (std::int64_t i = 0; i < n; ++i) xml += "</SDI>";
  xml += "</DOI></LN0></LDevice></Server></AccessPoint></IED></SCL>";
  TSCLReadLimits limits;
  limits.MaxDepth = static_cast<std::int32_t>(n + 10);
  TXMLSCL scl = LoadSCLText(xml, limits);
  const TXMLTDOI doi = scl.IED().Items(0).AccessPoint().Items(0).Server().LDevice().Items(0).LN0().DOI().Items(0);
  double seconds = 0;
  for (auto _ : state) {
    seconds = Seconds([&] {
      std::int64_t depth = 0;
      TXMLTSDIList level = doi.SDI();
      while (level.Count() > 0) {
        TXMLTSDI sdi = level.Items(0);
        benchmark::DoNotOptimize(sdi.name());
        level = sdi.SDI();
        ++depth;
      }
      if (depth != n) state.SkipWithError("depth differs");
    });
  }
  Report(state, "deep", n, 2000, seconds);
}
BENCHMARK(BM_DeepWalk)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Gives a variable list n children to take away again.
template <typename TList>
void AddVariables(const TList& list, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) list.variable().Add();
}

void BM_RemoveOneAtATime(benchmark::State& state) {
  const auto n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tc6::IXMLProject p = tc6::NewTC6Project();
    auto iface = p.types().pous().Add().interface();
    auto byRemove = iface.localVars().Add();
    auto byDelete = iface.tempVars().Add();
    auto byList = iface.inputVars().Add();
    AddVariables(byRemove, n);
    AddVariables(byDelete, n);
    AddVariables(byList, n);
    state.ResumeTiming();
    seconds = Seconds([&] {
      TXMLNodeList children = byRemove.ChildNodes();
      while (children.Count() > 0) children.Remove(children[0]);
      TXMLNodeList others = byDelete.ChildNodes();
      while (others.Count() > 0) others.Delete(0);
      auto vars = byList.variable();
      while (vars.Count() > 0) vars.Delete(0);
    });
    if (byRemove.ChildNodes().Count() + byDelete.ChildNodes().Count() + byList.variable().Count() != 0)
      state.SkipWithError("children left");
  }
  Report(state, "removals", n, 20000, seconds);
}
BENCHMARK(BM_RemoveOneAtATime)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_RemoveFromTheMiddle(benchmark::State& state) {
  const auto n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tc6::IXMLProject p = tc6::NewTC6Project();
    auto iface = p.types().pous().Add().interface();
    auto middle = iface.localVars().Add();
    auto second = iface.tempVars().Add();
    auto byDelete = iface.inputVars().Add();
    auto bySecond = iface.outputVars().Add();
    AddVariables(middle, n);
    AddVariables(second, n);
    AddVariables(byDelete, n);
    AddVariables(bySecond, n);
    state.ResumeTiming();
    seconds = Seconds([&] {
      TXMLNodeList children = middle.ChildNodes();
      while (children.Count() > 0) children.Remove(children[children.Count() / 2]);
      TXMLNodeList others = second.ChildNodes();
      for (std::int32_t i = 0; i < others.Count(); ++i) others.Remove(others[i]);
      auto vars = byDelete.variable();
      while (vars.Count() > 0) vars.Delete(vars.Count() / 2);
      auto every = bySecond.variable();
      for (std::int32_t i = 0; i < every.Count(); ++i) every.Remove(every[i]);
    });
    if (middle.ChildNodes().Count() + byDelete.variable().Count() != 0 ||
        second.ChildNodes().Count() != n / 2 || bySecond.variable().Count() != n / 2)
      state.SkipWithError("children left");
  }
  Report(state, "middle", n, 20000, seconds);
}
BENCHMARK(BM_RemoveFromTheMiddle)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SetManyAttributes(benchmark::State& state) {
  const auto n = state.range(0);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = TXMLDocument::Create();
    doc->LoadFromText("<r xmlns:p='urn:p'><plain/><prefixed/></r>");
    TXMLNode plain = doc->DocumentElement().ChildNodes()[0];
    TXMLNode prefixed = doc->DocumentElement().ChildNodes()[1];
    state.ResumeTiming();
    seconds = Seconds([&] {
      for (std::int64_t i = 0; i < n; ++i) plain.SetAttribute("a" + std::to_string(i), "1");
      for (std::int64_t i = 0; i < n; ++i) prefixed.SetAttribute("p:a" + std::to_string(i), "1");
    });
    if (plain.AttributeCount() + prefixed.AttributeCount() != static_cast<std::size_t>(2 * n))
      state.SkipWithError("attributes lost");
  }
  Report(state, "set_attributes", n, 10000, seconds);
}
BENCHMARK(BM_SetManyAttributes)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_FormatDeepNesting(benchmark::State& state) {
  const auto n = state.range(0);
  std::string inner;
  for (std::int64_t i = 0; i < n; ++i) inner += "<array><baseType>";
  for (std::int64_t i = 0; i < n; ++i) inner += "</baseType></array>";
  auto doc = TXMLDocument::Create(tc6::TC6DocOptions());
  doc->LoadFromText("<project xmlns=\"http://www.plcopen.org/xml/tc6_0201\"><types><dataTypes><dataType name=\"t\">"
                    "<baseType>" + inner + "</baseType></dataType></dataTypes></types></project>");
  const tc6::IXMLProject p = tc6::BindTC6Project(doc);
  double seconds = 0;
  std::size_t size = 0;
  for (auto _ : state) {
    // Formatted as a project is, without the depth check of a save.
    seconds = Seconds([&] { size = FormatXMLNode(p).size(); });
  }
  state.counters["text_MB"] = static_cast<double>(size) / 1e6;
  Report(state, "format", n, 5000, seconds);
}
BENCHMARK(BM_FormatDeepNesting)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
