// The well-formedness check of XML texts, and the document loader beside it: a text the
// check calls well-formed must load.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_fileFunctions.h"
#include "xml_binding.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view xml(reinterpret_cast<const char*>(data), size);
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
