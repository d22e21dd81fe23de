// The node setters with names and namespaces from outside, and moves of elements between
// the root and its first children: a call either is refused with the value error and
// leaves the document as it was, or the document saves to a text the reader takes again
// with the same names; no call but a new namespace declaration changes the namespace of
// an element there was.
// Input: a name line, a value line, then the XML text.
#include <algorithm>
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

// Every element of the document with its namespace, in document order.
std::vector<std::pair<pugi::xml_node, std::string>> Namespaces(TXMLDocument& doc) {
  std::vector<std::pair<pugi::xml_node, std::string>> out;
  const pugi::xml_node root = doc.Doc().document_element();
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element) out.emplace_back(n, XMLNamespaceOf(n));
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    n = n && n != root ? n.next_sibling() : pugi::xml_node();
  }
  return out;
}

std::vector<std::string> ExpandedNames(TXMLDocument& doc) {
  std::vector<std::string> out;
  for (const auto& [n, ns] : Namespaces(doc)) out.push_back(ns + " " + std::string(XMLLocalName(n.name())));
  std::sort(out.begin(), out.end());
  return out;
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
    const bool declares = name == "xmlns" || name.starts_with("xmlns:");
    for (std::size_t k = 0; k < std::size(ops); ++k) {
      const auto& op = ops[k];
      const std::string before = doc->SaveToString();
      const auto namespaces = Namespaces(*doc);
      bool refused = false;
      try {
        op();
      } catch (const EXMLValueError&) {
        refused = true;
      }
      const std::string after = doc->SaveToString();
      GW_FUZZ_CHECK(!refused || after == before, "a refused call changed the document:\n" + fuzz::Shown(before) +
                                                     "\n---\n" + fuzz::Shown(after));
      if (!(k == 0 && declares))
        for (const auto& [n, ns] : namespaces)
          GW_FUZZ_CHECK(doc->IsDead(n) || XMLNamespaceOf(n) == ns,
                        "an element changed its namespace:\n" + fuzz::Shown(before) + "\n---\n" + fuzz::Shown(after));
      auto back = TXMLDocument::Create();
      const bool unreadable = fuzz::Refused([&] { back->LoadFromText(after); });
      GW_FUZZ_CHECK(!unreadable, "the setters wrote what the reader refuses:\n" + fuzz::Shown(after));
      GW_FUZZ_CHECK(ExpandedNames(*back) == ExpandedNames(*doc), "the saved text reads with other names:\n" + fuzz::Shown(after));
    }
  }
  return 0;
}
