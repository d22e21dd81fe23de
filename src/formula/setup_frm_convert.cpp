#include "setup_frm_convert.h"

#include "gw_text.h"

namespace gw {

void NormalizeTokenSpelling(TFrmToken& t, TTokenTypeSet types) {
  if (!types.Contains(t.typ) || !t.isOpFun()) return;
  bool py = t.opType == fop_py || t.opType == fop_py_simple;
  if (!py) t.token = LowerCase(t.token);
  switch (t.opType) {
    case fop_And: t.token = "and"; break;
    case fop_Eq: t.token = "="; break;
    case fop_Le: t.token = "<="; break;
    case fop_Ge: t.token = ">="; break;
    case fop_time: t.token = "time"; break;
    default: break;
  }
}

TFrmTokenList& NormalizeTokenList(TFrmTokenList& list) {
  for (TFrmToken& t : list) {
    if (t.typ == ftt_const) {
      std::string s = t.token;
      if (auto p = s.find(','); p != std::string::npos) s[p] = '.';
      if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        while (!s.empty() && s.back() == '.') s.pop_back();
      }
      std::int64_t v;
      if (TryStrToInt64(s, v)) s = std::to_string(v);
      t.token = s;
    } else if (t.typ == ftt_time) {
      t.token = std::to_string(TimeConstToSeconds(t.token));
    }
    NormalizeTokenSpelling(t, TTokenTypeSet{ftt_op, ftt_rop, ftt_fun});
  }
  return list;
}

TFrmToken LegacyTextToTree(const std::string& text, std::unique_ptr<TXMLFormula>& tree) {
  TFrmTokenList infix, postfix;
  TFrmToken r = formulaToTokensT(text, infix, frmN);
  if (r.hasError()) return r;
  r = InfixToPostfixT(infix, postfix, frmN);
  if (r.hasError()) return r;
  NormalizeTokenList(postfix);
  return PostfixToXML(postfix, tree, FrmRulesN());
}

std::string ConvertLegacyFormulaText(const std::string& text) {
  std::string result;
  if (!text.empty()) {
    try {
      std::unique_ptr<TXMLFormula> tree;
      TFrmToken r = LegacyTextToTree(text, tree);
      if (!r.hasError() && tree) result = tree->InfixStr();
    } catch (...) {
      result.clear();
    }
  }
  return result.empty() ? text : result;
}

TFrmToken formulaToPostfix(const std::string& text, TFrmTokenList& output) {
  return formulaToPostfixRules(text, output, FrmRulesC());
}

TFrmToken formulaToPostfixT(const std::string& text, TFrmTokenList& output, TFrmRulesType type) {
  return formulaToPostfixRules(text, output, SelectFormulaRules(type));
}

TFrmToken formulaToPostfixRules(const std::string& text, TFrmTokenList& output, const TFrmRules& rules) {
  TFrmTokenList infix;
  formulaToTokensRules(text, infix, rules);
  return InfixToPostfix(infix, output, rules);
}

}  // namespace gw
