// The node setters with names and namespaces from outside, and moves of elements between
// the root and its first children: a call either is refused with the value error and
// leaves the document as it was, or the document saves to a text the reader takes again.
// Input: a name line, a value line, then the XML text.
#include <functional>

#include "fuzz_support.h"
#include "xml_binding.h"

using namespace gw;

namespace {

std::string_view Line(std::string_view& rest) {
  const auto end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string name(Line(rest));
  const std::string value(Line(rest));
  auto doc = TXMLDocument::Create();
  if (fuzz::Refused([&] { doc->LoadFromText(rest); })) return 0;
  TXMLNode root = doc->DocumentElement();
  std::vector<TXMLNode> targets{root};
  TXMLNodeList kids = root.ChildNodes();
  for (std::int32_t i = 0; i < kids.Count() && targets.size() < 3; ++i)
    if (kids[i].Node().type() == pugi::node_element) targets.push_back(kids[i]);
  for (const TXMLNode& t : targets) {
    const std::function<void()> ops[] = {
        [&] { t.SetAttribute(name, value); },
        [&] { t.RemoveAttribute(name); },
        [&] { t.AddChild(name); },
        [&] { t.AddChildNS(name, value); },
        [&] { t.ChildNodes().Nodes(name); },
        // Moved between the elements: prefixes go along where they are not declared.
        [&] {
          for (const TXMLNode& other : targets)
            if (other != t && !other.Removed() && !t.Removed() && other.ParentNode() == root && t != root)
              other.ChildNodes().Insert(value.empty() ? -1 : 0, t);
        },
    };
    for (const auto& op : ops) {
      const std::string before = doc->SaveToString();
      bool refused = false;
      try {
        op();
      } catch (const EXMLValueError&) {
        refused = true;
      }
      const std::string after = doc->SaveToString();
      GW_FUZZ_CHECK(!refused || after == before, "a refused call changed the document:\n" + fuzz::Shown(before) +
                                                     "\n---\n" + fuzz::Shown(after));
      const bool unreadable = fuzz::Refused([&] { TXMLDocument::Create()->LoadFromText(after); });
      GW_FUZZ_CHECK(!unreadable, "the setters wrote what the reader refuses:\n" + fuzz::Shown(after));
    }
  }
  return 0;
}
