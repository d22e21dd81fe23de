// Tokenising and compiling 1,000 typical formulas.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "setup_KalvexXML_Formula.h"
#include "setup_binfrm.h"
#include "setup_frm.h"

using namespace gw;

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

// The facade as the model uses it: set the text, ask whether it is sound, take the steps.
void BM_Parser1000(benchmark::State& state) {
  auto formulas = TypicalFormulas();
  const bool xml = state.range(0) != 0;
  for (auto _ : state) {
    for (const auto& f : formulas) {
      TFrmParser p;
      p.SetXMLBased(xml);
      p.Setfrm(f);
      benchmark::DoNotOptimize(p.OK());
      benchmark::DoNotOptimize(p.Getbin().Count());
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Parser1000)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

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
