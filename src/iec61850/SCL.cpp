/*
 * Turns SCL input from a file, a caller's buffer, a pre-parsed document or a text view into a
 * bound TXMLSCL. Each loader creates a TXMLDocument, fills it, and only then binds the root.
 * Loading and binding run inside Limited, which rewords limit faults as ESCLLimitError and lets
 * other exceptions through.
 */
#include "SCL.h"

#include <cstring>
#include <new>

#include "xml_wellformed.h"

namespace gw {

#define GW_XB_TABLE "SCL_table.h"
#include "xml_binding_define.h"
#undef GW_XB_TABLE

std::shared_ptr<TXMLDocument> NewSCLDocument() { return TXMLDocument::Create(TXMLDocOptions{}); }

// The fault code is dropped, so malformed text yields the depth met before the fault; a stopAbove
// of 0 sets no limit.
std::int32_t XMLNestingDepth(std::string_view x, std::int32_t stopAbove) {
  // The well-formedness check counts the nesting as it goes and stops at the limit.
  return CheckXMLWellFormed(x, stopAbove).depth;
}

TXMLSCL BindSCL(const std::shared_ptr<TXMLDocument>& doc) { return doc->GetDocBinding<TXMLSCL>("SCL", ""); }

namespace {

// Positional initialisation: the order must match the fields of TXMLReadLimits.
TXMLReadLimits ReadLimits(const TSCLReadLimits& l) { return TXMLReadLimits{l.MaxFileBytes, l.MaxDepth}; }

// The document reader checks the limits; the messages are the SCL reader's.
template <class F>
TXMLSCL Limited(const std::string& where, const TSCLReadLimits& limits, F load) {
  try {
    return load();
  } catch (const EXMLTooLarge& e) {
    throw ESCLLimitError(where + " is too large for an SCL file (" + std::to_string(e.Size()) + " bytes, at most " +
                         std::to_string(limits.MaxFileBytes) + ")");
  } catch (const EXMLParseError& e) {
    // Other parse faults are rethrown unchanged, keeping their code and type.
    if (e.Code() != xfTooDeep) throw;
    throw ESCLLimitError(where + ": elements are nested deeper than " + std::to_string(limits.MaxDepth) + " levels");
  }
}

}  // namespace

TXMLSCL LoadSCLFile(const std::filesystem::path& file, const TSCLReadLimits& limits) {
  return Limited("File \"" + file.string() + "\"", limits, [&] {
    auto doc = NewSCLDocument();
    doc->LoadFromFile(file, ReadLimits(limits));
    return BindSCL(doc);
  });
}

TXMLSCL LoadSCLOwnedBuffer(char* buffer, std::size_t size, const std::string& where, const TSCLReadLimits& limits,
                           const TXMLDocOptions& options, const TXMLCheckResult* checked) {
  auto doc = TXMLDocument::Create(options);
  return Limited(where, limits, [&] {
    // A null checked selects the overload that takes no earlier check result.
    if (checked) {
      doc->LoadOwnedBuffer(buffer, size, where, ReadLimits(limits), *checked);
    } else {
      doc->LoadOwnedBuffer(buffer, size, where, ReadLimits(limits));
    }
    return BindSCL(doc);
  });
}

// The limits only supply numbers for Limited's messages here; LoadPreParsed is not given them.
TXMLSCL LoadSCLPreParsed(TXMLDocument::TPreParsed& parsed, const std::string& where, const TSCLReadLimits& limits,
                         const TXMLDocOptions& options, const TXMLCheckResult& checked) {
  auto doc = TXMLDocument::Create(options);
  return Limited(where, limits, [&] {
    doc->LoadPreParsed(parsed, where, checked);
    return BindSCL(doc);
  });
}

TXMLSCL LoadSCLText(std::string_view text, const TSCLReadLimits& limits) {
  const std::string where = "The SCL text";
  return Limited(where, limits, [&] {
    // Tested before allocating, so oversized text is never copied. With MaxFileBytes 10, 10 bytes
    // pass and 11 throw, which Limited turns into "The SCL text is too large for an SCL file (11
    // bytes, at most 10)".
    if (text.size() > limits.MaxFileBytes) throw EXMLTooLarge(where, text.size());
    // The extra byte keeps the request above zero for empty text; only size() bytes are filled and
    // passed on.
    auto* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(text.size() + 1));
    if (!buffer) throw std::bad_alloc();
    std::memcpy(buffer, text.data(), text.size());
    auto doc = NewSCLDocument();
    doc->LoadOwnedBuffer(buffer, text.size(), where, ReadLimits(limits));
    return BindSCL(doc);
  });
}

}  // namespace gw
