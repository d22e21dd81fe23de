// FBD networks of PLCopen projects turned into formula lines: every line the translation
// gives is an expression the formula parser takes (judged by the tree without a
// document, by the binary steps for a device that judges so), assigned to an address;
// reading the network changes nothing in the project.
#include <memory>

#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_61131.h"
#include "setup_data.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"

using namespace gw;
using namespace gw::tc6;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  IXMLProject p;
  if (fuzz::Refused([&] { p = LoadTC6ProjectFromText(text); })) return 0;
  // A device whose formulas are judged by the binary steps.
  static const std::unique_ptr<TGWSetupData> binaryDoc = [] {
    auto d = std::make_unique<TGWSetupData>();
    d->product()->SetCode("QB5");
    d->initDefaults();
    d->ResetArrays();
    return d;
  }();
  GW_FUZZ_CHECK(!binaryDoc->product()->bsetupGroup_XML(), "the binary-judged product judges by the tree");
  pugi::xml_node pous = p.Node().child("types").child("pous");
  for (pugi::xml_node pou = pous.child("pou"); pou; pou = pou.next_sibling("pou")) {
    if (!pou.child("body")) continue;
    IXMLProject_types_pous_pou view = p.types().pous()[0];
    for (std::int32_t i = 0; i < p.types().pous().Count(); ++i)
      if (p.types().pous()[i].Node() == pou) view = p.types().pous()[i];
    for (const bool binary : {false, true}) {
      TExternalPLCEditor2 ed("/nonexistent", "a.xml", "d.xml", "/nonexistent/python",
                             binary ? binaryDoc.get() : nullptr);
      std::string before;
      (void)fuzz::Refused([&] { before = TC6ProjectText(p); });
      std::string lines;
      if (fuzz::Refused([&] { lines = ed.getMFormulaFromPOU(view); })) continue;
      std::string after;
      (void)fuzz::Refused([&] { after = TC6ProjectText(p); });
      GW_FUZZ_CHECK(before == after, "the translation changed the project");
      for (const std::string& line : SplitString(lines, "\r\n")) {
        if (line.empty()) continue;
        const auto eq = line.rfind("==");
        GW_FUZZ_CHECK(eq != std::string::npos, "a line without target: " + fuzz::Shown(line));
        const std::string target = line.substr(eq + 2);
        GW_FUZZ_CHECK(target.size() > 1 && target[0] == '@' &&
                          target.find_first_not_of("0123456789", 1) == std::string::npos,
                      "a target that is no address: " + fuzz::Shown(line));
        TFrmParser parser;
        parser.SetJudgeAndDialect(!binary, binary ? "B" : "C");
        parser.Setfrm(line.substr(0, eq));
        GW_FUZZ_CHECK(parser.OK(), std::string(binary ? "the binary judge" : "the parser") + " refuses " +
                                       fuzz::Shown(line) + ": " + parser.errText());
      }
    }
  }
  return 0;
}
