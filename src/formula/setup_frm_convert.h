#pragma once
// Token normalisation, the conversion of older formula texts and postfix helpers.
#include <memory>
#include <string>

#include "setup_KalvexXML_Formula.h"

namespace gw {

void NormalizeTokenSpelling(TFrmToken& t, TTokenTypeSet types);
TFrmTokenList& NormalizeTokenList(TFrmTokenList& list);
TFrmToken LegacyTextToTree(const std::string& text, std::unique_ptr<TXMLFormula>& tree);
std::string ConvertLegacyFormulaText(const std::string& text);

TFrmToken formulaToPostfix(const std::string& text, TFrmTokenList& output);
TFrmToken formulaToPostfixT(const std::string& text, TFrmTokenList& output, TFrmRulesType type);
TFrmToken formulaToPostfixRules(const std::string& text, TFrmTokenList& output, const TFrmRules& rules);

}  // namespace gw
