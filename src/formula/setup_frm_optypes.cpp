#include "setup_frm_optypes.h"

namespace gw {

const std::array<TFrmOpRec, 35> FrmOpTable = {{
    {fop_Or, ftt_op, 10, 0x10, "or"},
    {fop_Xor, ftt_op, 12, 0x11, "xor"},
    {fop_And, ftt_op, 14, 0x0F, "and"},
    {fop_bOr, ftt_op, 20, 0, "bitwor"},
    {fop_bXor, ftt_op, 22, 0, "bitwxor"},
    {fop_bAnd, ftt_op, 24, 0, "bitwand"},
    {fop_Eq, ftt_op, 30, 0, "eq"},
    {fop_Lt, ftt_op, 32, 0x12, "lt"},
    {fop_Le, ftt_op, 32, 0, "le"},
    {fop_Gt, ftt_op, 32, 0x13, "gt"},
    {fop_Ge, ftt_op, 32, 0, "ge"},
    {fop_Add, ftt_op, 40, 0x0A, "add"},
    {fop_Sub, ftt_op, 40, 0x0B, "sub"},
    {fop_Mul, ftt_op, 44, 0x0C, "mul"},
    {fop_Div, ftt_op, 44, 0x0D, "div"},
    {fop_Mod, ftt_op, 44, 0, "mod"},
    {fop_Pow, ftt_rop, 48, 0x0E, "pow"},
    {fop_Dbl, ftt_op, 62, 0x14, "dbl"},
    {fop_Sin, ftt_fun, 255, 0x67, "sin"},
    {fop_Cos, ftt_fun, 255, 0x68, "cos"},
    {fop_Tan, ftt_fun, 255, 0x69, "tan"},
    {fop_Not, ftt_fun, 255, 0x64, "not"},
    {fop_Sqr, ftt_fun, 255, 0x65, "sqr"},
    {fop_Sqrt, ftt_fun, 255, 0x66, "sqrt"},
    {fop_Arcsin, ftt_fun, 255, 0x6A, "arcsin"},
    {fop_Arccos, ftt_fun, 255, 0x6B, "arccos"},
    {fop_Arctan, ftt_fun, 255, 0x6C, "arctan"},
    {fop_Log, ftt_fun, 255, 0, "log"},
    {fop_Log10, ftt_fun, 255, 0, "log10"},
    {fop_Exp, ftt_fun, 255, 0, "exp"},
    {fop_Integral, ftt_fun, 255, 0, "integral"},
    {fop_Integral_kvr, ftt_fun, 255, 0, "integral_kvr"},
    {fop_If, ftt_fun, 255, 0, "if"},
    {fop_py, ftt_fun, 255, 0, ""},
    {fop_time, ftt_fun, 255, 0, ""},
}};

// In the frmB dialect "dbl" binds weaker than every other operator.
const std::array<TFrmOpRec, 1> FrmOpTableB = {{{fop_Dbl, ftt_op, 1, 0x14, "dbl"}}};

const std::array<TFrmInputSpelling, 40> FrmInputSpellings = {{
    {"or", fop_Or},       {"&", fop_And},         {"and", fop_And},
    {"bwor", fop_bOr},    {"bwxor", fop_bXor},    {"bwand", fop_bAnd},
    {"eq", fop_Eq},       {"=", fop_Eq},          {"<", fop_Lt},
    {"le", fop_Le},       {"<=", fop_Le},         {">", fop_Gt},
    {"ge", fop_Ge},       {">=", fop_Ge},         {"+", fop_Add},
    {"-", fop_Sub},       {"*", fop_Mul},         {"/", fop_Div},
    {"^", fop_Pow},       {"%", fop_Mod},         {"dbl", fop_Dbl},
    {"xor", fop_Xor},     {"sin", fop_Sin},       {"cos", fop_Cos},
    {"tan", fop_Tan},     {"not", fop_Not},       {"sqr", fop_Sqr},
    {"sqrt", fop_Sqrt},   {"arcsin", fop_Arcsin}, {"arccos", fop_Arccos},
    {"arctan", fop_Arctan}, {"log", fop_Log},     {"log10", fop_Log10},
    {"exp", fop_Exp},     {"integral", fop_Integral}, {"integral_kvr", fop_Integral_kvr},
    {"if", fop_If},       {"py", fop_py},         {"now", fop_time},
    {"time", fop_time},
}};

}  // namespace gw
