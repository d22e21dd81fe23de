#include "setup_frm_legacy.h"

#include <array>
#include <climits>
#include <vector>

#include "gw_text.h"
#include "setup_frm_numbers.h"

namespace gw {

namespace {

struct Keyword {
  std::string_view text;
  int weight;  // -1: 22 + n (xor)
  TFormulaOperand op;
};

constexpr std::array<Keyword, 27> kKeywords = {{
    {"or", 0, fop_Or},          {"and", 1, fop_And},         {"bwor", 2, fop_bOr},
    {"bwxor", 3, fop_bXor},     {"bwand", 4, fop_bAnd},      {"eq", 5, fop_Eq},
    {"<=", 6, fop_Le},          {"le", 6, fop_Le},           {">=", 7, fop_Ge},
    {"ge", 7, fop_Ge},          {"dbl", 21, fop_Dbl},        {"xor", -1, fop_Xor},
    {"sin", 23, fop_Sin},       {"cos", 24, fop_Cos},        {"tan", 25, fop_Tan},
    {"not", 26, fop_Not},       {"sqr", 27, fop_Sqr},        {"sqrt", 28, fop_Sqrt},
    {"arcsin", 29, fop_Arcsin}, {"arccos", 30, fop_Arccos},  {"arctan", 31, fop_Arctan},
    {"log", 32, fop_Log},       {"log10", 33, fop_Log10},    {"exp", 34, fop_Exp},
    {"integral", 35, fop_Integral}, {"integral_kvr", 35, fop_Integral_kvr}, {"if", 36, fop_If},
}};

bool AllOf(std::string_view s, std::string_view chars) {
  if (s.empty()) return false;
  for (char c : s)
    if (chars.find(c) == std::string_view::npos) return false;
  return true;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kDecimal = "0123456789,.";
constexpr std::string_view kAddr = "0123456789@";

// A leaf child from a part of digits (with "@" or decimal points); false when the
// number does not convert.
bool FillLeaf(std::string_view part, TFormulaType& leaf) {
  if (AllOf(part, kAddr)) {
    std::int32_t v;
    if (part[0] == '@') {
      if (!TryStrToInt(part.substr(1), v) || part.find('@', 1) != std::string_view::npos) return false;
      leaf.Faddr = v;
    } else {
      if (part.find('@') != std::string_view::npos || !TryStrToInt(part, v)) return false;
      leaf.Fval = v;
    }
    return true;
  }
  std::string s = StringReplaceAll(part, ",", ".");
  double d;
  if (!TryReadDecimal(s, d)) return false;
  leaf.Fsval = s;
  leaf.FisFloat = true;
  return true;
}

bool MakeLeaf(std::string_view part, std::unique_ptr<TFormulaType>& leaf) {
  leaf = std::make_unique<TFormulaType>();
  return FillLeaf(part, *leaf);
}

bool IsArgumentNode(const TFormulaType& node) {
  return node.FgetNArg != 0 &&
         (node.Foperand == fop_If || node.Foperand == fop_Integral || node.Foperand == fop_Integral_kvr);
}

// Weighs the characters of text and cuts it at the weakest ones into parts, setting
// the node's operator. The weights live only here, so that the recursion below holds
// no more than the parts (views into the one text of the whole formula).
bool SplitLegacyText(TFormulaType& node, std::string_view text, std::vector<std::string_view>& parts) {
  const std::size_t len = text.size();
  // Scratch that is done with before the caller recurses: one set per thread serves.
  struct Scratch {
    std::vector<int> weight;
    std::vector<TFormulaOperand> oper;
    std::vector<unsigned char> hasOp;
  };
  static thread_local Scratch scratch;
  Scratch& sc = scratch;
  std::vector<int>& weight = sc.weight;
  std::vector<TFormulaOperand>& oper = sc.oper;
  std::vector<unsigned char>& hasOp = sc.hasOp;
  weight.assign(len, 0);
  oper.assign(len, fop_init);
  hasOp.assign(len, 0);
  // Room for a huge formula is not kept.
  struct Release {
    Scratch& sc;
    ~Release() {
      if (sc.weight.capacity() > 4096) sc = Scratch{};
    }
  } release{sc};
  int level = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (text[i] == '(') level += 1000;
    // Deeper parentheses are refused before the weights could overflow.
    if (level > 1000 * kMaxFormulaDepth || level < -1000 * kMaxFormulaDepth) return false;
    weight[i] = level;
    if (text[i] == ')') level -= 1000;
  }
  int n = 0;
  for (std::size_t i = 0; i < len;) {
    char c = text[i];
    int w = INT_MIN;
    TFormulaOperand op = fop_init;
    bool isOp = false;
    switch (c) {
      case '&': w = 1; op = fop_And; isOp = true; break;
      case '=': w = 5; op = fop_Eq; isOp = true; break;
      case '<': w = 6; op = fop_Lt; isOp = true; break;
      case '>': w = 7; op = fop_Gt; isOp = true; break;
      case '+': w = 8; op = fop_Add; isOp = true; break;
      case '-': w = 9; op = fop_Sub; isOp = true; break;
      case '*': w = 10 + n++; op = fop_Mul; isOp = true; break;
      case '/': w = 11 + n++; op = fop_Div; isOp = true; break;
      case '^': w = 12 + n++; op = fop_Pow; isOp = true; break;
      case '%': w = 13 + n++; op = fop_Mod; isOp = true; break;
      case '(':
      case ')': w = -2; break;
      case ':':
      case ';': w = -3; op = node.Foperand; isOp = true; break;
      case '@': w = 500; break;
      default:
        if (kDecimal.find(c) != std::string_view::npos) w = 501;
        break;
    }
    if (w == INT_MIN || c == '<' || c == '>') {
      const Keyword* hit = nullptr;
      for (const Keyword& k : kKeywords)
        if (text.compare(i, k.text.size(), k.text) == 0) hit = &k;
      if (hit) {
        int kw = hit->weight >= 0 ? hit->weight : 22 + n++;
        for (std::size_t j = i; j < i + hit->text.size(); ++j) {
          weight[j] += kw;
          oper[j] = hit->op;
          hasOp[j] = true;
        }
        i += hit->text.size();
        continue;
      }
      if (w == INT_MIN) return false;
    }
    weight[i] += w;
    oper[i] = op;
    hasOp[i] = isOp;
    ++i;
  }

  int lowest = INT_MAX;
  for (std::size_t i = 0; i < len; ++i) lowest = std::min(lowest, weight[i]);
  std::size_t from = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (weight[i] == lowest && text[i] != '@') {
      // ":" and ";" separate the arguments of if and integral and nothing else: two
      // operands with only a separator between them are refused as "@1 @2" is.
      if ((text[i] == ':' || text[i] == ';') && !IsArgumentNode(node)) return false;
      if (hasOp[i]) node.Foperand = oper[i];
      if (i > from) parts.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  if (len > from) parts.push_back(text.substr(from));
  return true;
}

// text is lower case without blanks; parentLen is the length of the text it was cut
// from (a part is cut from it, so an equal length means it did not get smaller).
bool ParseLegacyNode(TFormulaType& node, std::string_view text, std::size_t parentLen, int depth) {
  if (text.empty() || text.size() == parentLen || depth > kMaxFormulaDepth) return false;
  if (AllOf(text, kDigits) || AllOf(text, kDecimal)) {
    std::unique_ptr<TFormulaType> leaf;
    if (!MakeLeaf(text, leaf)) return false;
    node.variables.push_back(std::move(leaf));
    return true;
  }
  std::vector<std::string_view> parts;
  if (!SplitLegacyText(node, text, parts)) return false;

  for (std::string_view part : parts) {
    while (part.size() > 1 && part.front() == '(' && part.back() == ')') part = part.substr(1, part.size() - 2);
    bool integral = node.Foperand == fop_Integral || node.Foperand == fop_Integral_kvr;
    if (node.FgetNArg == 0 && integral) {
      node.FgetNArg = 2;
      if (!ParseLegacyNode(node, part, text.size(), depth + 1)) return false;
    } else if (node.FgetNArg == 0 && node.Foperand == fop_If) {
      node.FgetNArg = 3;
      if (!ParseLegacyNode(node, part, text.size(), depth + 1)) return false;
    } else if (node.FgetNArg == 0 || static_cast<std::int32_t>(node.variables.size()) < node.FgetNArg) {
      std::unique_ptr<TFormulaType> ch;
      if (AllOf(part, kAddr) || AllOf(part, kDecimal)) {
        if (!MakeLeaf(part, ch)) return false;
      } else {
        ch = std::make_unique<TFormulaType>();
        if (!ParseLegacyNode(*ch, part, text.size(), depth + 1)) return false;
      }
      node.variables.push_back(std::move(ch));
    }
  }
  return true;
}

void SimplifyLegacyTree(TFormulaType& node, bool top) {
  for (auto& v : node.variables) SimplifyLegacyTree(static_cast<TFormulaType&>(*v), false);
  for (auto& v : node.variables) {
    auto& ch = static_cast<TFormulaType&>(*v);
    if (ch.Foperand == fop_Assign && ch.variables.size() == 1) {
      std::unique_ptr<TXMLFormulaLegacyBase> grand = std::move(ch.variables[0]);
      v = std::move(grand);
    }
  }
  if (top && node.Foperand == fop_Assign && node.variables.size() == 1 && !node.variables[0]->variables.empty()) {
    std::unique_ptr<TXMLFormulaLegacyBase> owned = std::move(node.variables[0]);
    auto& ch = static_cast<TFormulaType&>(*owned);
    node.Faddr = ch.Faddr;
    node.Fval = ch.Fval;
    node.Fsval = ch.Fsval;
    node.Foperand = ch.Foperand;
    node.FisFloat = ch.FisFloat;
    node.FgetNArg = ch.FgetNArg;
    node.variables = std::move(ch.variables);
  }
}

}  // namespace

bool LegacyInfixOfOneOperation(std::string_view text, std::string& infix) {
  // parseFormulaStr drops the blanks; lower case changes none of the characters let in.
  char clean[64];
  std::size_t len = 0, opAt = std::string::npos;
  for (char c : text) {
    if (c == ' ') continue;
    if (c == '+' || c == '-' || c == '*' || c == '/') {
      if (opAt != std::string::npos) return false;
      opAt = len;
    } else if (c != '@' && c != ',' && c != '.' && (c < '0' || c > '9')) {
      return false;
    }
    if (len == sizeof clean) return false;
    clean[len++] = c;
  }
  if (opAt == std::string::npos || opAt == 0 || opAt + 1 >= len) return false;
  // The operator weighs less than any digit, "@", "," or ".", so the text is cut there
  // alone, into two leaves as ParseLegacyNode makes them; the tree needs no simplifying.
  const std::string_view all(clean, len);
  const std::string_view parts[2] = {all.substr(0, opAt), all.substr(opAt + 1)};
  infix.clear();
  for (int k = 0; k < 2; ++k) {
    const std::string_view part = parts[k];
    if (k) infix += clean[opAt];
    // As InfixStr writes an operand without children, its leaf filled as FillLeaf fills
    // it: an address or whole number by its value, a decimal by its text.
    // Every character is a digit, "@", "," or ".": a part is all of kAddr without the
    // decimal points, all of kDecimal without "@".
    bool points = false;
    int ats = 0;
    for (char c : part) {
      points |= c == ',' || c == '.';
      ats += c == '@';
    }
    if (!points) {
      // An address has its "@" first and only there, a whole number none.
      const bool addr = part[0] == '@';
      const std::string_view digits = addr ? part.substr(1) : part;
      std::int32_t v;
      if (ats != (addr ? 1 : 0) || !TryStrToInt(digits, v)) return false;
      if (addr) infix += '@';
      infix += std::to_string(v);
      continue;
    }
    if (ats) return false;
    TFormulaType leaf;
    if (!FillLeaf(part, leaf)) return false;
    infix += leaf.ConstStr();
  }
  return true;
}

bool LegacyInfixIsText(std::string_view text) {
  // Each address converts, and is written back as its value: the same digits.
  auto addressEnd = [&](std::size_t at) {
    if (at >= text.size() || text[at] != '@') return std::string_view::npos;
    std::size_t i = at + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t digits = i - at - 1;
    if (digits == 0 || digits > 9 || (digits > 1 && text[at + 1] == '0')) return std::string_view::npos;
    return i;
  };
  const std::size_t op = addressEnd(0);
  if (op == std::string_view::npos || op >= text.size()) return false;
  if (text[op] != '+' && text[op] != '-' && text[op] != '*' && text[op] != '/') return false;
  return addressEnd(op + 1) == text.size();
}

bool TFormulaType::parseFormulaStr(const std::string& text) {
  try {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
      if (c != ' ') clean += c;
    clean = LowerCase(clean);
    if (!ParseLegacyNode(*this, clean, std::string::npos, 1)) return false;
    SimplifyLegacyTree(*this, true);
    return true;
  } catch (...) {
    return false;
  }
}

std::string TFormulaType::addrSt() const { return Faddr > 0 ? std::to_string(Faddr) : "0"; }

std::string TFormulaType::ConstStr() const { return FisFloat ? Fsval : std::to_string(Fval); }

std::string TFormulaType::opStr() const {
  static const char* const kNames[] = {"or", "xor", "and", "bitwor", "bitwxor", "bitwand", "eq", "lt", "le", "gt",
                                       "ge", "add", "sub", "mul", "div", "mod", "pow", "dbl", "not", "sqr", "sqrt",
                                       "sin", "cos", "tan", "arcsin", "arccos", "arctan", "log", "log10", "exp",
                                       "integral", "integral_kvr", "if"};
  if (Foperand == fop_Assign) return variables.size() == 1 ? "assign" : "?";
  if (Foperand >= fop_Or && Foperand <= fop_If) return kNames[Foperand - fop_Or];
  return "?";
}

std::string TFormulaType::InfixStr() const {
  static const char* const kInfix[] = {"bwor", "bwxor", "bwand", "=", "<", "<=", ">", ">=",
                                       "+",    "-",     "*",     "/", "%", "^"};
  std::string op;
  std::string name = opStr();
  if (Foperand == fop_Assign && name != "?")
    op.clear();
  else if (Foperand >= fop_bOr && Foperand <= fop_Pow)
    op = kInfix[Foperand - fop_bOr];
  else
    op = name;
  bool infix = Foperand >= fop_Assign && Foperand <= fop_Dbl && name != "?";
  auto operandText = [&](const TFormulaType& ch) {
    if (ch.variables.empty()) return ch.Faddr >= 0 ? "@" + std::to_string(ch.Faddr) : ch.ConstStr();
    std::string s = ch.InfixStr();
    if (infix && ch.Foperand >= fop_Assign && ch.Foperand <= fop_Dbl && ch.variables.size() >= 2) s = "(" + s + ")";
    return s;
  };
  std::string r;
  if (infix) {
    if (variables.size() < 2) return variables.empty() ? op : operandText(*child(0)) + op;
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (i) r += op;
      r += operandText(*child(i));
    }
    return r;
  }
  r = op;
  if (!variables.empty()) {
    r += "(";
    for (std::size_t i = 0; i < variables.size(); ++i) {
      if (i) r += ";";
      r += operandText(*child(i));
    }
    r += ")";
  }
  return r;
}

bool TFormulaType::SimilarTo(const TXMLFormulaLegacyBase& other) const {
  if (other.variables.size() != variables.size() || other.addr() != addr() || other.ConstStr() != ConstStr() ||
      other.operand() != operand() || other.opStr() != opStr())
    return false;
  for (std::size_t i = 0; i < variables.size(); ++i)
    if (!variables[i]->SimilarTo(*other.variables[i])) return false;
  return true;
}

std::unique_ptr<TXMLFormulaLegacyBase> TFormulaType::MakeCopy() const {
  auto n = std::make_unique<TFormulaType>();
  n->Faddr = Faddr;
  n->Fval = Fval;
  n->Fsval = Fsval;
  n->Foperand = Foperand;
  n->FisFloat = FisFloat;
  n->FgetNArg = FgetNArg;
  for (const auto& v : variables) n->variables.push_back(v->MakeCopy());
  return n;
}

}  // namespace gw
