#include "setup_tc6_xml_v201.h"

#include "gw_text.h"

namespace gw::tc6 {

#define GW_XB_TABLE "setup_tc6_xml_v201_table.h"
#include "xml_binding_define.h"
#undef GW_XB_TABLE

TXMLDocOptions TC6DocOptions() {
  TXMLDocOptions o;
  o.StrictNull = true;
  o.InsertPastEndAppends = true;
  o.NullAttributeRemoves = true;
  o.CreateInSchemaOrder = true;
  return o;
}

IXMLProject BindTC6Project(const std::shared_ptr<TXMLDocument>& doc) {
  doc->RegisterDocBinding("project", kTC6NamespaceOld, &TXMLProject::Info);
  return doc->GetDocBinding<TXMLProject>("project", kTC6Namespace);
}

void MoveToTC6Namespace(TXMLDocument& doc) {
  bool moved = false;
  const std::string_view old = kTC6NamespaceOld;
  pugi::xml_node top = doc.Doc();
  for (pugi::xml_node n = top.first_child(); n;) {
    if (n.type() == pugi::node_element)
      for (pugi::xml_attribute a : n.attributes()) {
        const std::string_view name = a.name();
        if ((name == "xmlns" || name.starts_with("xmlns:")) && a.value() == old) {
          a.set_value(kTC6Namespace);
          moved = true;
        } else if (name.ends_with(":schemaLocation") && std::string_view(a.value()).find(old) != std::string_view::npos) {
          // The schema's place names the namespace too.
          a.set_value(StringReplaceAll(a.value(), kTC6NamespaceOld, kTC6Namespace).c_str());
        }
      }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling()) n = n.parent() == top ? pugi::xml_node() : n.parent();
    if (n) n = n.next_sibling();
  }
  if (moved) doc.Changed();
}

namespace {

IXMLProject Loaded(const std::shared_ptr<TXMLDocument>& doc) {
  MoveToTC6Namespace(*doc);
  return BindTC6Project(doc);
}

}  // namespace

IXMLProject LoadTC6Project(const std::filesystem::path& file) {
  auto doc = TXMLDocument::Create(TC6DocOptions());
  doc->LoadFromFile(file, TXMLReadLimits{0, kTC6MaxDepth});
  return Loaded(doc);
}

IXMLProject LoadTC6ProjectFromText(std::string_view text) {
  auto doc = TXMLDocument::Create(TC6DocOptions());
  doc->LoadFromText(text, TXMLReadLimits{0, kTC6MaxDepth});
  return Loaded(doc);
}

IXMLProject NewTC6Project() { return BindTC6Project(TXMLDocument::Create(TC6DocOptions())); }

std::string FormatTC6Text(std::string_view xml) {
  auto doc = TXMLDocument::Create(TC6DocOptions());
  doc->LoadFromText(xml, TXMLReadLimits{0, kTC6MaxDepth});
  return FormatXMLNode(doc->DocumentElement(), "\n");
}

namespace {

// A project nested deeper than its loader opens is not written: the file would be refused
// on the next opening.
void CheckDepthForLoading(pugi::xml_node top) {
  std::int32_t depth = 1;
  for (pugi::xml_node n = top;;) {
    if (n.type() == pugi::node_element && depth > kTC6MaxDepth)
      throw EXMLDocError("The project cannot be saved: \"" + std::string(n.name()) + "\" is nested " +
                         std::to_string(depth) + " levels deep, and a project is opened up to " +
                         std::to_string(kTC6MaxDepth) + " levels");
    if (n.first_child()) {
      n = n.first_child();
      ++depth;
      continue;
    }
    while (n != top && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == top) return;
    n = n.next_sibling();
  }
}

}  // namespace

std::string TC6ProjectText(const IXMLProject& project) {
  CheckDepthForLoading(project.Node());
  return FormatXMLNode(project, "\n");
}

void SaveTC6Project(const IXMLProject& project, const std::filesystem::path& file) {
  std::string text = StringReplaceAll(TC6ProjectText(project), "\n", "\r\n") + "\r\n";
  XMLWriteFileReplacing(file, text);
}

}  // namespace gw::tc6
