#pragma once
// The typed views of SCL files (ICD, SCD, CID): one class per schema type or element,
// declared by the rows of SCL_table.h over the shared XML binding. Reading an absent
// child or attribute creates it empty in the in-memory document; nothing is written
// back to the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "xml_binding.h"

namespace gw {

#define GW_XB_TABLE "SCL_table.h"
#include "xml_binding_declare.h"
#undef GW_XB_TABLE

// What an SCL file may be before it is refused: a file that is larger, or elements
// nested deeper, would cost memory or stack beyond reason.
struct TSCLReadLimits {
  std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;
  std::int32_t MaxDepth = 256;
};

// A file or text refused by the limits.
class ESCLLimitError : public EXMLDocError {
 public:
  using EXMLDocError::EXMLDocError;
};

// A new, empty document with the options of an SCL document.
std::shared_ptr<TXMLDocument> NewSCLDocument();
// Reads the file, checks it (well-formedness and the limits), parses it and binds the
// document element as the SCL root: a root of another name fails with "Interface not
// supported". A text that is not well-formed fails with EXMLParseError (code, line, column).
TXMLSCL LoadSCLFile(const std::filesystem::path& file, const TSCLReadLimits& limits = {});
TXMLSCL LoadSCLText(std::string_view text, const TSCLReadLimits& limits = {});
// The same with a buffer from pugixml's allocator, which belongs to the document from here
// on (also when the load fails), parsed where it lies into a document with these options.
// `checked`, when given, is the well-formedness check's result for these bytes, run already
// with the limits' depth.
TXMLSCL LoadSCLOwnedBuffer(char* buffer, std::size_t size, const std::string& where, const TSCLReadLimits& limits,
                           const TXMLDocOptions& options, const TXMLCheckResult* checked = nullptr);
// The same from a parse made ahead of the same bytes (TXMLDocument::PreParse).
TXMLSCL LoadSCLPreParsed(TXMLDocument::TPreParsed& parsed, const std::string& where, const TSCLReadLimits& limits,
                         const TXMLDocOptions& options, const TXMLCheckResult& checked);
// Binds the document element of a loaded document as the SCL root.
TXMLSCL BindSCL(const std::shared_ptr<TXMLDocument>& doc);
// The deepest element nesting of an XML text (the root counts 1), as the well-formedness
// check finds it before anything is parsed (up to its first fault, if any); stops once
// it passes stopAbove.
std::int32_t XMLNestingDepth(std::string_view text, std::int32_t stopAbove);

}  // namespace gw
