#pragma once
// The one well-formedness check of XML 1.0 with namespaces, run over every XML text the
// program reads before anything is parsed: the XML text check of the file functions,
// the XML documents of the bindings (SCL, PLCopen) and whatever loads through them.
// One pass, no recursion, nothing copied. The text is UTF-8 (a byte-order mark may
// lead); texts in other encodings are converted before they are checked.
//
// Beyond the grammar it refuses what a parser without DTD processing would get wrong:
// entity declarations, parameter entity references, attribute defaults declared in the
// internal subset and references to any entity but the five predefined ones. Nothing
// is expanded or loaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// The fault codes (the first fault in the text is reported).
enum TXMLFaultCode : std::int32_t {
  xfNone = 0,
  xfInvalidChar = 1,        // a character XML does not allow (control characters, NUL, U+FFFE)
  xfInvalidUtf8 = 2,        // bytes that are not UTF-8
  xfUnexpectedEnd = 3,      // the text ends inside markup or an element
  xfBadName = 4,            // a name was expected, or is not a (qualified) name
  xfTagMismatch = 5,        // an end tag that does not close the open element
  xfBadTag = 6,             // attribute syntax: "=", quotes, blanks between attributes
  xfBadComment = 7,         // "--" inside a comment
  xfCDataEndInText = 8,     // "]]>" in text content
  xfBadPI = 9,              // reserved or malformed processing instruction
  xfBadDeclaration = 10,    // malformed XML declaration
  xfBadDoctype = 11,        // malformed DOCTYPE or markup declaration
  xfUndeclaredPrefix = 12,  // a namespace prefix that is not declared
  xfBadNamespaceDecl = 13,  // a namespace declaration XML namespaces forbid
  xfTooDeep = 14,           // deeper than the limit given
  xfBadMarkup = 15,         // "<" that starts no markup
  xfNoRoot = 16,            // no document element
  xfTwoRoots = 100,
  xfTextOutside = 101,
  xfDeclarationNotAtStart = 102,
  xfDoctypePlace = 103,  // DOCTYPE after the root, or a second one
  xfLtInAttribute = 104,
  xfBadReference = 105,  // malformed or undefined entity or character reference
  xfDuplicateAttribute = 106,
  xfEntityDeclaration = 107,  // entities, parameter entities or attribute defaults of a DTD
};

struct TXMLCheckResult {
  std::int32_t code = xfNone;
  std::string reason;
  std::size_t offset = 0;     // byte offset of the fault in the text
  std::size_t line = 0;       // 1-based; CR LF, CR and LF each end a line
  std::size_t column = 0;     // 1-based, in characters
  std::size_t lineStart = 0;  // byte offset where the fault's line begins
  std::int32_t depth = 0;     // the deepest element nesting met (the root counts 1)
  bool WellFormed() const { return code == xfNone; }
};

// Checks the text. maxDepth > 0 refuses elements nested deeper (xfTooDeep) and stops
// there, so a hostile nesting costs no more than the limit.
TXMLCheckResult CheckXMLWellFormed(std::string_view text, std::int32_t maxDepth = 0);

// The same check, with the text from the "<" at split on read on a thread of its own
// (a large text is checked so); split at no "<" reads it in one part. The result is the
// one-part check's, fault, place and depth alike.
TXMLCheckResult CheckXMLWellFormedSplit(std::string_view text, std::int32_t maxDepth, std::size_t split);

// A fault found outside the check (an encoding that cannot be read), placed like the
// check's own faults.
TXMLCheckResult XMLFaultAt(std::string_view text, std::size_t offset, std::int32_t code, std::string reason);

// Empty when XML can hold the text as character data or an attribute value; otherwise
// what is wrong and where ("bytes that are not UTF-8 at byte 3").
std::string XMLValueProblem(std::string_view text);

// Empty when the text is a qualified name (a name, or a prefix and a local name joined by
// one colon) that an element or attribute can have; otherwise what is wrong ("is not a
// qualified name").
std::string XMLNameProblem(std::string_view name);

// The offset of the first byte that is not UTF-8 (overlong forms, surrogates and values
// beyond U+10FFFF included), or npos.
std::size_t FirstInvalidUtf8(std::string_view text);

// "<reason> (code <n>) at line <l>, column <c>" for error messages.
std::string XMLFaultText(const TXMLCheckResult& r);

}  // namespace gw
