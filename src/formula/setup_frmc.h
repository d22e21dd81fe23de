#pragma once
// Formula tokens, token lists, the tokenizer and the postfix converter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup_frm_rules.h"

namespace gw {

enum TTokenErrType : std::uint8_t {
  ftet_init, ftet_empty, ftet_parse, ftet_postfix_fail, ftet_repeat_operator,
  ftet_repeat_operand, ftet_missing_arg, ftet_missing_operator, ftet_over_max_arg,
  ftet_parenthesis_mismatch, ftet_addr_not_found, ftet_addr_is_DO, ftet_addr_is_AO,
  ftet_py_not_found, ftet_py_argc, ftet_py_zero_argc, ftet_bin_convert, ftet_xml_convert,
  ftet_xml_convert_remainder, ftet_op_notsupported, ftet_nameaddr_notsupported,
  ftet_timeconst_notsupported, ftet_bad_const, ftet_custom,
  ftet_too_deep,  // nesting beyond kMaxFormulaDepth
  ftet_bad_utf8   // bytes of the text that are not UTF-8
};
inline constexpr int kTokenErrTypeCount = 26;

// The deepest nesting a formula may have: parentheses in the text, levels of its tree.
// Far above any real formula; it keeps every walk over a tree within a small stack.
inline constexpr int kMaxFormulaDepth = 1000;

// The message of an error kind, as ErrText starts from it.
std::string_view TokenErrMessage(TTokenErrType e);

struct TFrmToken {
  std::string token;       // the text exactly as written (UTF-8)
  std::int32_t pos = -1;   // 1-based position in characters (UTF-16 code units)
  TTokenType typ = ftt_init;
  TFormulaOperand opType = fop_init;
  TTokenErrType errType = ftet_init;
  std::int32_t argc = -1;
  std::int32_t lvl = 0;

  void Init() { *this = TFrmToken{}; }
  bool hasError() const { return typ == ftt_err || errType != ftet_init; }
  bool OK() const { return !hasError(); }
  std::string addr() const;
  bool isNameAddr() const;
  bool valid() const { return pos > 0; }
  bool isConst() const { return typ == ftt_const || typ == ftt_time; }
  bool isConstVar() const { return typ == ftt_const || typ == ftt_var || typ == ftt_time; }
  bool isOpFun() const { return typ == ftt_op || typ == ftt_rop || typ == ftt_fun; }
  bool SimilarTo(const TFrmToken& b) const;
  std::string ErrText() const;

  // Equal text, pos, typ and argc.
  friend bool operator==(const TFrmToken& a, const TFrmToken& b) {
    return a.token == b.token && a.pos == b.pos && a.typ == b.typ && a.argc == b.argc;
  }
};

// Combination of two result tokens: the error nearest the start wins, else the
// latest meaningful token.
TFrmToken operator*(const TFrmToken& a, const TFrmToken& b);

TFrmToken InitialToken();
TFrmToken EmptyFormulaToken();
TFrmToken AssignRootToken();

class TFrmTokenList {
 public:
  std::int32_t FirstErrPos = -1;
  TFrmRulesType parsedWith = frm_init;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const TFrmToken& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
  TFrmToken& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

  int Add(const TFrmToken& t);
  int Add(TFrmToken&& t);
  void AddOrMerge(const TFrmToken& t);
  void AddOrMerge(TFrmToken&& t);
  void Reserve(std::size_t n) { items_.reserve(n); }
  void Clear();
  TFrmToken ErrToken() const;
  TFrmToken LastOrErr() const;
  TFrmToken FirstOrInit() const;
  TFrmToken LastOrInit() const;
  TFrmToken TokenOrInit(int i) const;
  bool AllSpecial(std::string_view s) const;
  TFrmRulesType rulesE() const;
  TFrmRulesType rules(TFrmRulesType def) const;
  const TFrmRules& rulesT(const TFrmRules* def) const;
  bool SimilarTo(const TFrmTokenList& other) const;
  std::string Text(TTokenTypeSet exclude = {}) const;
  std::string TextS() const;
  std::string TextC() const;
  // Marks a final Python call whose arguments are all plain operands.
  void MarkSimplePy();

 private:
  std::vector<TFrmToken> items_;
};

// Items joined by one blank; an item with a blank, control character or double quote
// is quoted with inner quotes doubled; one empty item gives "".
std::string DelimitedText(const std::vector<std::string>& items);

TFrmToken formulaToTokens(std::string_view text, TFrmTokenList& list);
TFrmToken formulaToTokensT(std::string_view text, TFrmTokenList& list, TFrmRulesType type);
TFrmToken formulaToTokensRules(std::string_view text, TFrmTokenList& list, const TFrmRules& rules);
TFrmToken TokenizeFormula(std::string_view text, TFrmTokenList& list, const TFrmRules& rules,
                          bool timeConst);
std::int32_t TimeConstToSeconds(std::string_view text);
// Whether every part of a time constant reads and its seconds fit in 32 bits.
bool TimeConstInRange(std::string_view text);
// Replaces the first "." and then the first "," by the decimal point ".".
std::string NormalizeDecimalSeparator(std::string_view text);
bool IsFloatConst(std::string_view text);
// The value of a constant token's text (after NormalizeDecimalSeparator); 0 when unreadable.
double ConstTokenValue(std::string_view text);

TFrmToken InfixToPostfix(const TFrmTokenList& infix, TFrmTokenList& output, const TFrmRules& rules);
TFrmToken InfixToPostfixT(const TFrmTokenList& infix, TFrmTokenList& output, TFrmRulesType type);

}  // namespace gw
