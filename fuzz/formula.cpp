// The formula language: a text in one dialect through tokens, postfix, the tree and the
// binary steps, and its storage text read back. Input: one byte of settings (dialect,
// judging form, legacy options), then the formula text.
#include "fuzz_support.h"
#include "gw_text.h"
#include "setup_frm.h"

using namespace gw;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kDialects[] = {"C", "N", "B", "L"};
  const std::uint8_t flags = data[0];
  const char* dialect = kDialects[flags & 3];
  const bool xml = (flags & 4) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // The tokens spell out the text in every dialect.
  for (TFrmRulesType d : {frmC, frmN, frmB}) {
    TFrmTokenList l;
    formulaToTokensT(text, l, d);
    GW_FUZZ_CHECK(l.Text() == text, "tokens spell " + fuzz::Shown(l.Text()));
  }

  TFrmParser p;
  p.Setr(dialect);
  p.SetXMLBased(xml);
  p.SetLegacyXMLUseBinError((flags & 8) != 0);
  p.SetBinZeroOnErr((flags & 16) != 0);
  p.Setfrm(text);
  const bool err = p.hasError();
  (void)p.errText();
  (void)p.GetbinT();
  (void)p.GetxmlT();
  const std::string tree = p.Getxml().InfixStr();
  (void)p.Getbin().InfixStr();
  (void)p.GetpyList();
  (void)p.LegacyWarnings();

  // What legacy storage keeps reads back to the same text.
  const std::string stored = p.Getfrm_L();
  // Read back under the same judge: whether the marker is needed is judged by the
  // parser's settings, so a reader judging otherwise may read the text another way.
  TFrmParser back;
  back.Setr(dialect);
  back.SetXMLBased(xml);
  back.SetLegacyXMLUseBinError(p.LegacyXMLUseBinError());
  back.Setfrm_L(stored);
  GW_FUZZ_CHECK(back.Getfrm() == text, std::string("dialect ") + dialect + (xml ? " tree" : " steps") +
                                           " stored " + fuzz::Shown(stored) + " read back " +
                                           fuzz::Shown(back.Getfrm()));

  // The tree, written out, reads as the same tree.
  if (!err && xml && p.rulesUsedType() != frmL && !tree.empty()) {
    // In the dialect it was read in: the dialects fold chains differently.
    TFrmParser again;
    again.Setrt(p.rulesUsedType());
    again.Setfrm(tree);
    GW_FUZZ_CHECK(!again.hasError(), "tree " + fuzz::Shown(tree) + " of " + fuzz::Shown(text) +
                                         " refused: " + again.errText());
    const std::string tree2 = again.Getxml().InfixStr();
    GW_FUZZ_CHECK(tree2 == tree, "tree " + fuzz::Shown(tree) + " of " + fuzz::Shown(text) + " reads as " +
                                     fuzz::Shown(tree2));
  }
  return 0;
}
