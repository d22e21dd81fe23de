// Tokenising and compiling 1,000 typical formulas; and the operations on one long
// formula at two sizes (4,000 and 40,000 terms), whose time and peak memory grow in
// proportion to the size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "setup_KalvexXML_Formula.h"
#include "setup_binfrm.h"
#include "setup_frm.h"
#include "setup_frm_legacy.h"

using namespace gw;

// Heap in use and its peak, for the memory figures.
namespace {
std::atomic<std::size_t> g_heapNow{0}, g_heapPeak{0};
}

// Kept out of line: inlined next to the standard allocations the compiler would take
// the free below for a mismatch.
__attribute__((noinline)) void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  std::size_t now = g_heapNow.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t peak = g_heapPeak.load();
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  if (!p) return;
  g_heapNow.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::vector<std::string> TypicalFormulas() {
  static const char* const shapes[] = {
      "@%1 + @%2",
      "(@%1 + @%2) * 0,5",
      "@%1 * 1.5 - @%2 / 3",
      "sin(@%1) * @%2 + cos(@%3)",
      "@%1 > 10 and @%2 < 20 or not(@%3)",
      "sqrt(@%1 ^ 2 + @%2 ^ 2)",
      "@%1 dbl @%2",
      "@%1 + @%2 + @%3 + @%1 - @%2",
      "if(@%1 > 0; @%2; @%3)",
      "integral(@%1; @%2)",
      "(@%1 - @%2) / (@%3 + 1) * 100",
      "pyMean(@%1; @%2; @%3)",
  };
  std::vector<std::string> out;
  for (int i = 0; i < 1000; ++i) {
    std::string s = shapes[i % std::size(shapes)];
    for (int k = 1; k <= 3; ++k) {
      char key[4] = {'%', static_cast<char>('0' + k), 0, 0};
      char v[16];
      std::snprintf(v, sizeof v, "%d", 100 + (i * 7 + k * 13) % 900);
      for (std::size_t p; (p = s.find(key)) != std::string::npos;) s.replace(p, 2, v);
    }
    out.push_back(s);
  }
  return out;
}

void BM_Tokenise1000(benchmark::State& state) {
  auto formulas = TypicalFormulas();
  for (auto _ : state) {
    for (const auto& f : formulas) {
      TFrmTokenList l;
      benchmark::DoNotOptimize(formulaToTokens(f, l));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Tokenise1000)->Unit(benchmark::kMillisecond);

void BM_Compile1000(benchmark::State& state) {
  auto formulas = TypicalFormulas();
  for (auto _ : state) {
    for (const auto& f : formulas) {
      TFrmTokenList infix, postfix;
      formulaToTokens(f, infix);
      InfixToPostfix(infix, postfix, FrmRulesC());
      std::unique_ptr<TXMLFormula> root;
      benchmark::DoNotOptimize(PostfixToXML(postfix, root, FrmRulesC()));
      TFormulaMembersList steps;
      benchmark::DoNotOptimize(PostfixToBin(postfix, steps, FrmRulesC()));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Compile1000)->Unit(benchmark::kMillisecond);

// Each of the typical formulas through a fresh parser, XML-based or not by the argument.
template <typename Use>
void EachFormulaParsed(benchmark::State& state, Use use) {
  auto formulas = TypicalFormulas();
  const bool xml = state.range(0) != 0;
  for (auto _ : state) {
    for (const auto& f : formulas) {
      TFrmParser p;
      p.SetXMLBased(xml);
      use(p, f);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// The facade as the model uses it: set the text, ask whether it is sound, take the steps.
void BM_Parser1000(benchmark::State& state) {
  EachFormulaParsed(state, [](TFrmParser& p, const auto& f) {
    p.Setfrm(f);
    benchmark::DoNotOptimize(p.OK());
    benchmark::DoNotOptimize(p.Getbin().Count());
  });
}
BENCHMARK(BM_Parser1000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The storage form as a file load and save use it: each text read as stored (with
// the legacy comparison that decides its marker) and asked for its stored form again.
void BM_StoredForm1000(benchmark::State& state) {
  EachFormulaParsed(state, [](TFrmParser& p, const auto& f) {
    p.Setfrm_L(f);
    benchmark::DoNotOptimize(p.Getfrm_L());
  });
}
BENCHMARK(BM_StoredForm1000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Older-style texts through the legacy binary conversion.
void BM_LegacyBin1000(benchmark::State& state) {
  auto formulas = TypicalFormulas();
  for (auto _ : state) {
    for (const auto& f : formulas) {
      TFormulaMembersList l;
      std::string err;
      std::int32_t pos = -1;
      benchmark::DoNotOptimize(formulaToBinRPN(f, l, err, pos, true));
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LegacyBin1000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// "@1+@2*@3+@4*@5...": terms products of two addresses.
std::string SumOfProducts(int terms) {
  std::string s = "@1";
  for (int i = 1; i < terms; ++i) s += "+@" + std::to_string(i % 900 + 1) + "*@" + std::to_string(i % 700 + 2);
  return s;
}

// Groups of nested parentheses ("(@1+(@2+(...)))"), 50 deep, added up.
std::string NestedGroups(int terms) {
  std::string s = "@1";
  for (int i = 1; i < terms;) {
    std::string open, close;
    for (int d = 0; d < 50 && i < terms; ++d, ++i) {
      open += "(@" + std::to_string(i % 900 + 1) + "+";
      close += ")";
    }
    s += "+" + open + "@1" + close;
  }
  return s;
}

// Runs op once per iteration and reports the peak heap it took, in MiB.
template <class Op>
void Measure(benchmark::State& state, Op op) {
  std::size_t most = 0;
  for (auto _ : state) {
    std::size_t base = g_heapNow.load();
    g_heapPeak.store(base);
    op();
    most = std::max(most, g_heapPeak.load() - base);
  }
  state.counters["peak_MiB"] = static_cast<double>(most) / (1024.0 * 1024.0);
  state.counters["terms"] = static_cast<double>(state.range(0));
}

// The binary steps back as text (also what the meaning comparison renders).
void BM_LongBinRendering(benchmark::State& state) {
  TFrmParser p;
  p.SetXMLBased(false);
  p.Setfrm(SumOfProducts(static_cast<int>(state.range(0))));
  const TFormulaMembersList& steps = p.Getbin();
  if (steps.Empty()) state.SkipWithError("no steps");
  Measure(state, [&] { benchmark::DoNotOptimize(steps.InfixStr()); });
}
BENCHMARK(BM_LongBinRendering)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Text to tree: tokens, postfix order, tree (with long folded chains), rendering.
void BM_LongTree(benchmark::State& state) {
  const std::string text = SumOfProducts(static_cast<int>(state.range(0)));
  Measure(state, [&] {
    TFrmParser p;
    p.Setfrm(text);
    benchmark::DoNotOptimize(p.Getxml().InfixStr());
  });
}
BENCHMARK(BM_LongTree)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The legacy tree parser on nested groups.
void BM_LongLegacyTree(benchmark::State& state) {
  const std::string text = NestedGroups(static_cast<int>(state.range(0)));
  Measure(state, [&] {
    TFormulaType t;
    if (!t.parseFormulaStr(text)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(t.variables.size());
  });
}
BENCHMARK(BM_LongLegacyTree)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The storage form of a text with parentheses: the legacy reading compared with the
// current one, with the legacy tree judged on its own (arg 1) or after the binary steps.
void BM_LongStorageForm(benchmark::State& state) {
  const std::string text = NestedGroups(static_cast<int>(state.range(0)));
  const bool treeAlone = state.range(1) != 0;
  Measure(state, [&] {
    TFrmParser p;
    p.SetLegacyXMLUseBinError(!treeAlone);
    p.Setfrm(text);
    benchmark::DoNotOptimize(p.Getfrm_L());
  });
}
BENCHMARK(BM_LongStorageForm)
    ->Args({4000, 0})
    ->Args({40000, 0})
    ->Args({4000, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
