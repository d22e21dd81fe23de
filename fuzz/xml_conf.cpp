// The XML configuration from outside: the product code of a text, the parse, the general
// sections read into a configuration, and a build from what was read.
#include "csv_fuzz_support.h"
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_KalvexXMLFileFormat.h"
#include "setup_TSSDictionary.h"
#include "setup_saveHistoryData.h"
#include "xml_wellformed.h"

using namespace gw;

namespace {

TGWSetupData& Doc() {
  static TGWSetupData* doc = fuzz::NewCSVDocument("QB5").release();
  doc->saveHistory->ClearAndFree();
  doc->appConfig->Clear();
  doc->prisec.Default();
  doc->features = TGWSetupFeatureSet{};
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TGWSetupData& doc = Doc();
  TKalvexXMLFileFormat f;
  f.SetGWSetup(&doc);
  f.parser().SetUseDate(46000.5);

  // Never raises: a text it cannot read answers false.
  (void)f.LoadInfoStl(TextToLines(text));
  (void)f.parser().LoadInfoText(text);

  if (fuzz::Refused([&] { f.LoadST(text); })) return 0;
  auto& dxml = static_cast<TKalvexXMLConf_DXML&>(f.parser());
  GW_FUZZ_CHECK(dxml.mXML(), "a text that loads has its root");

  // What the document gives as text loads again and gives the same text.
  const std::string once = f.utf8Text();
  const std::string formatted = f.FormattedText();
  GW_FUZZ_CHECK(CheckXMLWellFormed(once).WellFormed(), fuzz::Shown(once));
  GW_FUZZ_CHECK(CheckXMLWellFormed(formatted).WellFormed(), fuzz::Shown(formatted));
  f.LoadST(once);
  GW_FUZZ_CHECK(f.utf8Text() == once, fuzz::Shown(once) + "\nbecame\n" + fuzz::Shown(f.utf8Text()));

  if (fuzz::Refused([&] { f.UpdateConfFromXML(); })) {
    // A refused read takes nothing (the configuration was emptied above).
    GW_FUZZ_CHECK(doc.saveHistory->Count() == 0 && doc.appConfig->Count() == 0 && doc.prisec.IsDefault(),
                  "a refused read left part of the document in the configuration");
    return 0;
  }
  // A configuration completed from outside builds a document that reads again.
  f.CreateXml();
  const std::string built = dxml.XMLText();
  GW_FUZZ_CHECK(CheckXMLWellFormed(built).WellFormed(), fuzz::Shown(built));
  GW_FUZZ_CHECK(doc.SaveDepth() == 0, "the save bracket is closed");
  f.LoadST(built);
  return 0;
}
