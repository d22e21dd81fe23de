// PLCopen TC6 projects: the text loaded and bound, walked through the typed views, saved
// and loaded again, which must save the same.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_tc6_xml_v201.h"

using namespace gw;
using namespace gw::tc6;

namespace {

bool Has(const TXMLNode& n, const char* tag) { return static_cast<bool>(n.ChildNodes().FindNode(tag)); }

// Every node through the views that its parent's class registers for it, without recursion.
std::size_t WalkNodes(const TXMLNode& root) {
  std::size_t n = 0;
  // The pending nodes sit in this vector, so deeply nested input grows the heap and not the call
  // stack.
  std::vector<TXMLNode> stack{root};
  while (!stack.empty()) {
    TXMLNode node = stack.back();
    stack.pop_back();
    ++n;
    (void)node.NodeName();
    (void)node.NamespaceURI();
    (void)node.AttributeCount();
    if (node.ClassInfo()) (void)node.ClassInfo()->name;
    TXMLNodeList kids = node.ChildNodes();
    // Children go on last to first so that they come off in document order: for a, b, c the pushes
    // are c, b, a, and a's whole subtree is visited before b. With no children the test is 0 > 0
    // and nothing is pushed.
    for (std::int32_t i = kids.Count(); i-- > 0;) stack.push_back(kids[i]);
  }
  return n;
}

// The values are read only to make them convert. The first one that throws ends the walk, leaving
// later pous and configurations unread.
void WalkTyped(const IXMLProject& p) {
  (void)p.fileHeader().companyName();
  (void)p.contentHeader().name();
  IXMLProject_types_pous pous = p.types().pous();
  for (std::int32_t i = 0; i < pous.Count(); ++i) {
    IXMLProject_types_pous_pou pou = pous[i];
    (void)pou.name();
    (void)pou.pouType();
    // A pou without this child skips the variable lists, but its bodies are still read.
    if (Has(pou, "interface")) {
      TXMLNodeList lists = pou.interface().ChildNodes();
      for (std::int32_t k = 0; k < lists.Count(); ++k) {
        // Other kinds of children may stand here, so the type is tested before the cast.
        if (!lists[k].Is<TXMLVarList>()) continue;
        IXMLVarListPlain_variableList vars = lists[k].As<TXMLVarList>().variable();
        for (std::int32_t v = 0; v < vars.Count(); ++v) (void)vars[v].name();
      }
    }
    IXMLBodyList bodies = pou.body();
    for (std::int32_t k = 0; k < bodies.Count(); ++k) (void)bodies[k].XML();
  }
  auto confs = p.instances().configurations();
  for (std::int32_t i = 0; i < confs.Count(); ++i) {
    auto resources = confs[i].resource();
    for (std::int32_t k = 0; k < resources.Count(); ++k) {
      auto tasks = resources[k].task();
      for (std::int32_t t = 0; t < tasks.Count(); ++t) (void)tasks[t].name();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  IXMLProject p;
  if (fuzz::Refused([&] { p = LoadTC6ProjectFromText(text); })) return 0;
  (void)WalkNodes(p);
  // A typed value that does not convert is refused with the binding's error.
  (void)fuzz::Refused([&] { WalkTyped(p); });
  // Saved after both walks, even one cut short, so any change they made to the project shows in
  // this text.
  const std::string saved = TC6ProjectText(p);
  IXMLProject back;
  const bool refused = fuzz::Refused([&] { back = LoadTC6ProjectFromText(saved); });
  GW_FUZZ_CHECK(!refused, "the saved project does not load:\n" + fuzz::Shown(saved, 2000));
  const std::string again = TC6ProjectText(back);
  // The two saves are compared with each other, not with the input, whose layout may differ from
  // the first save.
  GW_FUZZ_CHECK(again == saved, "the saved project saves otherwise:\n" + fuzz::Shown(saved, 2000) + "\n---\n" +
                                    fuzz::Shown(again, 2000));
  return 0;
}
