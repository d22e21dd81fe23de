// SCL files (ICD, SCD, CID) as a whole: the limits, the parse, and a walk through the
// typed views. A second walk reads what the first read.
#include <algorithm>
#include <utility>

#include "SCL.h"
#include "fuzz_support.h"
#include "scl_walk.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TSCLReadLimits limits;
  limits.MaxFileBytes = 1 << 20;
  limits.MaxDepth = 32;  // low, so that short inputs meet the guard
  TXMLSCL scl;
  if (fuzz::Refused([&] { scl = LoadSCLText(text, limits); })) return 0;
  // What loaded is within the limits.
  std::int32_t deepest = 0;
  std::vector<std::pair<pugi::xml_node, std::int32_t>> stack{{scl.OwnerDocument()->Doc().document_element(), 1}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) stack.emplace_back(c, depth + 1);
  }
  GW_FUZZ_CHECK(deepest <= limits.MaxDepth,
                "loaded a document nested " + std::to_string(deepest) + " deep");
  test::TSCLWalk first, second;
  // A typed value that does not convert is refused with the binding's error.
  if (fuzz::Refused([&] { first.Walk(scl); })) return 0;
  second.Walk(scl);
  GW_FUZZ_CHECK(first.digest == second.digest && first.n == second.n, "a second walk reads something else");
  (void)scl.XML();
  return 0;
}
