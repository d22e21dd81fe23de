// Classifying order codes: a file format or the launcher derives a product for every code
// it meets, so a few thousand codes must go through quickly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "setup_productCode.h"
#include "setup_productConfSettings.h"

namespace {

// Builds the shared input of both benchmarks: ten single codes, among them a lower-case one, an
// empty one and "Foo-bar", and then each combination of the part lists below. Unsupported codes
// are welcome, since nothing here expects a given number of valid ones.
std::vector<std::string> SampleCodes() {
  std::vector<std::string> codes = {"QB5", "VU6", "vu6e", "ZRK-A", "ZRK-XA", "QBM-C", "QBM0", "QB7", "", "Foo-bar"};
  // 9 first cards, 7 second cards, 2 power letters and 3 modem digits give 378 codes, such as
  // "HLK-LA-R4-AH".
  for (const char* card1 : {"A", "B", "F", "G", "H", "I", "J", "K", "N"})
    for (const char* card2 : {"", "A", "H", "I", "J", "K", "N"})
      for (const char* power : {"A", "B"})
        for (const char* modem : {"4", "5", "N"})
          codes.push_back(std::string("HLK-L") + power + "-R" + modem + "-" + card1 + card2);
  // 6 models, 9 card sets, 3 options and 4 tails give 648 codes, the largest group.
  for (const char* model : {"B", "C", "E", "G", "R", "X"})
    for (const char* cards : {"N", "C", "CC", "D", "DD", "CD", "L", "O", "E"})
      for (const char* opt : {"S", "G", "N"})
        for (const char* tail : {"", "-PI", "-NEV", "-NN"})
          codes.push_back(std::string("HLK-") + model + "L-" + opt + "4-" + cards + tail);
  for (const char* sync : {"1", "2"})
    for (const char* card : {"R211", "L2XX", "R311", "X211"})
      for (const char* power : {"C0", "C1"}) codes.push_back(std::string("VU6-e11") + sync + "2-" + card + "-" + power);
  for (const char* card : {"B", "D", "E", "L", "N", "O", "X"})
    for (const char* modem : {"", "-M0", "-M1", "-M2", "-M3"}) codes.push_back(std::string("QBM-C1-") + card + modem);
  // Repeat to a few thousand codes, alternating so that no assignment is a repeat.
  std::vector<std::string> result;
  while (result.size() < 4000) result.insert(result.end(), codes.begin(), codes.end());
  // One round holds 10 + 378 + 648 + 16 + 35 = 1,087 codes. Whole rounds are appended until 4,000
  // is reached, so the list ends at 4,348.
  return result;
}

void BM_DeriveProductFromOrderCodes(benchmark::State& state) {
  const auto codes = SampleCodes();
  // One object takes all the codes in turn, so its construction stays outside the timing.
  gw::TProductConfSettings product;
  for (auto _ : state) {
    int valid = 0;
    for (const auto& code : codes) {
      product.SetCode(code);
      valid += product.isValidCode() ? 1 : 0;
    }
    // Using the count keeps the compiler from dropping the loop's work.
    benchmark::DoNotOptimize(valid);
  }
  // Counting codes, not passes, gives a rate that stays comparable if the list changes.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(BM_DeriveProductFromOrderCodes);

void BM_ClassifyOrderCodes(benchmark::State& state) {
  const auto codes = SampleCodes();
  // Same list and same loop as above, but on the code class alone, so the two rates can be
  // compared directly.
  gw::TProductCode code;
  for (auto _ : state) {
    int valid = 0;
    for (const auto& text : codes) {
      code.SetCode(text);
      valid += code.isCodeSupported() ? 1 : 0;
    }
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(codes.size()));
}
BENCHMARK(BM_ClassifyOrderCodes);

}  // namespace
