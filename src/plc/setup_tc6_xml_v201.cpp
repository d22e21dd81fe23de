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

IXMLProject LoadTC6Project(const std::filesystem::path& file) {
  auto doc = TXMLDocument::Create(TC6DocOptions());
  doc->LoadFromFile(file);
  return BindTC6Project(doc);
}

IXMLProject LoadTC6ProjectFromText(std::string_view text) {
  auto doc = TXMLDocument::Create(TC6DocOptions());
  doc->LoadFromText(text);
  return BindTC6Project(doc);
}

IXMLProject NewTC6Project() { return BindTC6Project(TXMLDocument::Create(TC6DocOptions())); }

std::string FormatTC6Text(std::string_view xml) { return FormatXMLText(xml, "\n"); }

std::string TC6ProjectText(const IXMLProject& project) { return FormatXMLNode(project, "\n"); }

void SaveTC6Project(const IXMLProject& project, const std::filesystem::path& file) {
  std::string text = StringReplaceAll(TC6ProjectText(project), "\n", "\r\n") + "\r\n";
  XMLWriteFileReplacing(file, text);
}

}  // namespace gw::tc6
