#pragma once
// The vocabulary of the formula language: operators and functions, token types,
// dialects, the operator table and the input spellings.
#include <array>
#include <cstdint>
#include <string_view>

#include "setup_enumset.h"

namespace gw {

enum TFormulaOperand : std::uint8_t {
  fop_init, fop_Assign, fop_Or, fop_Xor, fop_And, fop_bOr, fop_bXor, fop_bAnd,
  fop_Eq, fop_Lt, fop_Le, fop_Gt, fop_Ge, fop_Add, fop_Sub, fop_Mul, fop_Div, fop_Mod,
  fop_Pow, fop_Dbl, fop_Not, fop_Sqr, fop_Sqrt, fop_Sin, fop_Cos, fop_Tan, fop_Arcsin,
  fop_Arccos, fop_Arctan, fop_Log, fop_Log10, fop_Exp, fop_Integral, fop_Integral_kvr,
  fop_If, fop_py, fop_py_simple, fop_time
};
inline constexpr int kFormulaOperandCount = 38;
using TFormulaOperandSet = TEnumSet<TFormulaOperand, kFormulaOperandCount>;

enum TTokenType : std::uint8_t {
  ftt_init, ftt_const, ftt_var, ftt_time, ftt_op, ftt_rop, ftt_fun, ftt_lp, ftt_rp,
  ftt_ws, ftt_sep, ftt_err, ftt_special
};
inline constexpr int kTokenTypeCount = 13;
using TTokenTypeSet = TEnumSet<TTokenType, kTokenTypeCount>;

enum TFrmRulesType : std::uint8_t { frm_init, frmB, frmC, frmL, frmN };

// One operator entry. The XML name points into the static tables below.
struct TFrmOpRec {
  TFormulaOperand op = fop_init;
  TTokenType typ = ftt_init;
  std::uint8_t p = 255;
  std::uint8_t bin = 0;
  std::string_view xml;

  void Init() { *this = TFrmOpRec{}; }
};

struct TFrmInputSpelling {
  std::string_view spelling;
  TFormulaOperand op;
};

// The 35 operator rows, the frmB override row and the 40 input spellings.
extern const std::array<TFrmOpRec, 35> FrmOpTable;
extern const std::array<TFrmOpRec, 1> FrmOpTableB;
extern const std::array<TFrmInputSpelling, 40> FrmInputSpellings;

}  // namespace gw
