#pragma once
// The PLCopen TC6 XML v2.01 project binding: typed views over a project document.
// The classes are declared by setup_tc6_xml_v201_table.h; each class TXML<X> is its
// own interface IXML<X>.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "xml_binding.h"

namespace gw::tc6 {

// The target namespace of the published v2.01 schema, which v2.01 files carry: a new
// project is written in it, so that it validates against the schema.
inline constexpr const char* kTC6Namespace = "http://www.plcopen.org/xml/tc6_0201";
// The namespace older writers (and earlier copies of this program) used; still read, and
// moved to kTC6Namespace on load, since the v2.01 schema takes no other.
inline constexpr const char* kTC6NamespaceOld = "http://www.plcopen.org/xml/tc6.xsd";
// The deepest element nesting a project file may have: real ones are tens of levels deep.
inline constexpr std::int32_t kTC6MaxDepth = 256;

#define GW_XB_TABLE "setup_tc6_xml_v201_table.h"
#include "xml_binding_declare.h"
#undef GW_XB_TABLE

// The document options of a project: Insert at or past the end appends, a null
// attribute is removed, null values always fail to convert, and a child a getter creates
// goes to its place in the schema's sequence.
TXMLDocOptions TC6DocOptions();

// Binds the document element `project` of a loaded document; any other root, or a
// `project` outside the TC6 namespaces, fails with "Interface not supported". A
// document without root gets a new `project` in kTC6Namespace.
IXMLProject BindTC6Project(const std::shared_ptr<TXMLDocument>& doc);
// Loads a project, nested at most kTC6MaxDepth deep (deeper fails with EXMLParseError,
// code xfTooDeep); a project in kTC6NamespaceOld is moved to kTC6Namespace.
IXMLProject LoadTC6Project(const std::filesystem::path& file);
IXMLProject LoadTC6ProjectFromText(std::string_view text);
// Declarations of kTC6NamespaceOld in the document declare kTC6Namespace instead.
void MoveToTC6Namespace(TXMLDocument& doc);
// A new, empty project.
IXMLProject NewTC6Project();

// The saved form of a project's XML text: indented by two spaces, no declaration,
// formatted text kept exactly.
std::string FormatTC6Text(std::string_view xml);
// The saved form of a project (the root's outer XML, formatted).
std::string TC6ProjectText(const IXMLProject& project);
// Writes the saved form as UTF-8 with CRLF line ends; the target is replaced only
// when the file is complete.
void SaveTC6Project(const IXMLProject& project, const std::filesystem::path& file);

}  // namespace gw::tc6
