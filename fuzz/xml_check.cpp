// The well-formedness check of XML texts, and the document loader beside it: a text the
// check calls well-formed must load. The text read in two parts gets the one-part verdict.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "xml_binding.h"
#include "xml_wellformed.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  {
    // The second part from the "<" nearest to a place the first byte picks.
    const std::size_t from = size == 0 ? 0 : data[0] * size / 256;
    const std::size_t split = xml.find('<', from);
    if (split != std::string_view::npos) {
      const std::int32_t depth = size > 1 ? data[1] % 4 : 0;
      const TXMLCheckResult one = CheckXMLWellFormed(xml, depth);
      const TXMLCheckResult two = CheckXMLWellFormedSplit(xml, depth, split);
      GW_FUZZ_CHECK(one.code == two.code && one.reason == two.reason && one.offset == two.offset &&
                        one.line == two.line && one.column == two.column && one.depth == two.depth,
                    "two parts from " + std::to_string(split) + ": \"" + two.reason + "\" at " +
                        std::to_string(two.offset) + ", one part: \"" + one.reason + "\" at " +
                        std::to_string(one.offset));
    }
  }
  std::string err = "<untouched>";
  const bool ok = LoadXMLWithErrorText(xml, err);
  if (ok) {
    GW_FUZZ_CHECK(err == "<untouched>", "well-formed, yet an error text: " + err);
    auto doc = TXMLDocument::Create();
    std::string why;
    bool refused = false;
    try {
      doc->LoadFromText(xml);
    } catch (const EXMLDocError& e) {
      refused = true;
      why = e.what();
    }
    // Declared encodings are the loader's own matter: the check reads the text as it is.
    const bool encoding = why.find("encoding") != std::string::npos;
    GW_FUZZ_CHECK(!refused || encoding,
                  "well-formed by the check, refused by the loader: " + why);
  } else {
    GW_FUZZ_CHECK(err.rfind("Error Code : ", 0) == 0 && err.find("line : ") != std::string::npos,
                  "error text without code or place: " + fuzz::Shown(err));
  }
  return 0;
}
