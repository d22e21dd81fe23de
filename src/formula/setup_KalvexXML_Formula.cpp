/*
 * Turns a postfix token list into a formula tree and writes that tree as infix text or XML.
 * PostfixToXML builds the nodes on a stack and lets AddOrMerge flatten chains of the same
 * operator, so an operator node can have more than two children. Each node owns its children, and
 * the depth limit checked during building also bounds the recursive writers. A bare constant or
 * variable gets an assign node as its root, which the infix writer skips again. Errors travel back
 * as a token with errType set.
 */
#include "setup_KalvexXML_Formula.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include <pugixml.hpp>

#include "gw_text.h"

namespace gw {

TXMLFormulaLegacyBase::~TXMLFormulaLegacyBase() {
  if (variables.empty()) return;
  // A chain of owned children would otherwise be freed one stack frame per level.
  std::vector<std::unique_ptr<TXMLFormulaLegacyBase>> pending = std::move(variables);
  variables.clear();
  while (!pending.empty()) {
    std::unique_ptr<TXMLFormulaLegacyBase> n = std::move(pending.back());
    pending.pop_back();
    if (!n) continue;  // a child already handed on
    for (auto& v : n->variables) pending.push_back(std::move(v));
    // The moved-out children leave null entries behind. Without the clear, the destructor of n
    // would find a non-empty list and walk it again.
    n->variables.clear();
  }
}

std::string TXMLFormula::text() const {
  switch (token.typ) {
    case ftt_const: {
      std::string s = token.token;
      // A decimal comma becomes a point: "3,5" gives "3.5". Text that parses as an integer is
      // printed again from its value.
      if (auto p = s.find(','); p != std::string::npos) s[p] = '.';
      std::int64_t v;
      if (TryStrToInt64(s, v)) return std::to_string(v);
      return s;
    }
    case ftt_var: return token.token;
    case ftt_time: return std::to_string(TimeConstToSeconds(token.token));
    default: break;
  }
  // These two carry their own name in the token, so they are answered before the operator table is
  // used.
  if (token.opType == fop_py || token.opType == fop_py_simple) return token.token;
  if (token.opType == fop_Assign) return "assign";
  return std::string(FrmRulesC().a_op[token.opType].xml);
}

std::int32_t TXMLFormula::addr() const {
  if (token.typ != ftt_var) return 0;
  std::string a = token.addr();
  for (char c : a)
    if (c < '0' || c > '9') return 0;
  // Signs and letters were turned away above, so what can still fail here is a number too large
  // for 32 bits, which also gives 0.
  std::int32_t v;
  return TryStrToInt(a, v) ? v : 0;
}

// The text "0" stands for no address; XMLFormulaToXml tests for it and writes a value instead.
std::string TXMLFormula::addrSt() const { return token.typ == ftt_var ? token.addr() : "0"; }

TFormulaOperand TXMLFormula::operand() const { return token.isConstVar() ? fop_Assign : token.opType; }

std::string TXMLFormula::opStr() const { return token.isConstVar() ? "assign" : text(); }

std::string TXMLFormula::InfixStr() const {
  std::string r;
  AppendInfix(r);
  return r;
}

// The first character AppendInfix writes, found without writing the text.
char TXMLFormula::FirstInfixChar() const {
  // Has to take the same branches as AppendInfix, or the blanks around word operators would be
  // chosen for a character that is not written. It follows first children only, so no text is
  // built.
  const TXMLFormula* n = this;
  for (;;) {
    if (n->variables.empty()) {
      if (n->token.isNameAddr()) return '(';
      return n->token.token.empty() ? '\0' : n->token.token[0];
    }
    if (n->token.opType == fop_Assign) {
      n = n->child(0);
      continue;
    }
    if (n->token.typ == ftt_op || n->token.typ == ftt_rop) {
      const TXMLFormula* ch = n->child(0);
      if (!(ch->token.isConstVar() || ch->token.typ == ftt_fun)) return '(';
      n = ch;
      continue;
    }
    const std::string f = FrmRulesC().toInputStr(n->token.opType, n->token.token);
    // With an empty function name the first character is the parenthesis that AppendInfix writes
    // next.
    return f.empty() ? '(' : f[0];
  }
}

// Writes into one text, so that each character is copied once however deep the tree
// (its depth is bounded when it is built).
void TXMLFormula::AppendInfix(std::string& r) const {
  if (variables.empty()) {
    if (token.isNameAddr()) {
      r += '(';
      r += token.token;
      r += ')';
    } else {
      r += token.token;
    }
    return;
  }
  if (token.opType == fop_Assign) {
    child(0)->AppendInfix(r);
    return;
  }
  const TFrmRules& c = FrmRulesC();
  if (token.typ == ftt_op || token.typ == ftt_rop) {
    std::string sep = c.toInputStr(token.opType, token.token);
    // A word operator ("and", "xor") after a name or before a word or number would read
    // as one name with it ("pyMean" "and" "2" as "pyMeanand2"): a blank keeps them apart.
    auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    const bool wordSep = !sep.empty() && std::isalpha(static_cast<unsigned char>(sep[0]));
    bool prevStartsWord = false;
    for (std::size_t i = 0; i < variables.size(); ++i) {
      const TXMLFormula* ch = child(i);
      const bool bare = ch->token.isConstVar() || ch->token.typ == ftt_fun;
      const char first = bare ? ch->FirstInfixChar() : '(';
      if (i) {
        // A blank is needed only if the left operand begins like a name and its text ends in a
        // word character. A number on the left gets none, so 2 and x comes out as "2and x", and a
        // call ends in a parenthesis, which already separates.
        if (wordSep && !r.empty() && word(r.back()) && prevStartsWord) r += ' ';
        r += sep;
        if (wordSep && first && word(first)) r += ' ';
      }
      if (!bare) r += '(';
      ch->AppendInfix(r);
      if (!bare) r += ')';
      prevStartsWord = std::isalpha(static_cast<unsigned char>(first)) || first == '_';
    }
    return;
  }
  r += c.toInputStr(token.opType, token.token);
  r += '(';
  for (std::size_t i = 0; i < variables.size(); ++i) {
    if (i) r += ';';
    child(i)->AppendInfix(r);
  }
  r += ')';
}

bool TXMLFormula::SimilarTo(const TXMLFormulaLegacyBase& other) const {
  auto* o = dynamic_cast<const TXMLFormula*>(&other);
  if (!o || o->variables.size() != variables.size() || !token.SimilarTo(o->token)) return false;
  // Operands are compared by position, so a swapped pair counts as different unless the two
  // resemble each other.
  for (std::size_t i = 0; i < variables.size(); ++i)
    if (!variables[i]->SimilarTo(*o->variables[i])) return false;
  return true;
}

std::unique_ptr<TXMLFormulaLegacyBase> TXMLFormula::MakeCopy() const {
  auto n = std::make_unique<TXMLFormula>(token);
  for (const auto& v : variables) n->variables.push_back(v->MakeCopy());
  return n;
}

// Returns true if the children of other were taken over and its node dropped, false if other
// became a child itself; PostfixToXML needs this for its depth count. For a+b+c the second plus
// takes a and b from the first and then adds c, giving one node with three children, provided
// merge holds the operator and the levels agree or are ignored.
bool TXMLFormula::AddOrMerge(std::unique_ptr<TXMLFormula> other, const TFormulaOperandSet& merge, bool ignorelvl) {
  static const TFormulaOperandSet kFoldAlways{fop_Or, fop_Xor, fop_And, fop_bOr, fop_bXor, fop_bAnd, fop_Add, fop_Mul};
  TFormulaOperand op = token.opType;
  bool same = other->token.opType == op && (other->token.lvl == token.lvl || ignorelvl) && merge.Contains(op);
  // Subtraction folds only its left operand: a-b-c is one chain, a-(b-c) is not.
  if (same && (kFoldAlways.Contains(op) || variables.empty())) {
    // Taking the whole list keeps a long chain linear: each link would move it again.
    if (variables.empty())
      variables = std::move(other->variables);
    else
      for (auto& v : other->variables) variables.push_back(std::move(v));
    other->variables.clear();
    return true;
  }
  variables.push_back(std::move(other));
  return false;
}

namespace {

// The number of arguments a function keeps in the tree; -1 keeps them all.
int TreeArity(TFormulaOperand op) {
  switch (op) {
    case fop_Integral:
    case fop_Integral_kvr: return 2;
    case fop_If: return 3;
    case fop_py:
    case fop_py_simple: return -1;
    case fop_time: return 0;
    default: return 1;
  }
}

TFrmToken Failed(const TFrmToken& t, TTokenErrType e) {
  TFrmToken r = t;
  r.errType = e;
  return r;
}

}  // namespace

// On success returns InitialToken. Failures inside the loop or on an empty stack leave root
// untouched, but a remainder error comes after root has been set. The two stacks must be pushed
// and popped together.
TFrmToken PostfixToXML(const TFrmTokenList& postfix, std::unique_ptr<TXMLFormula>& root, const TFrmRules& rules) {
  std::vector<std::unique_ptr<TXMLFormula>> stack;
  std::vector<int> depth;  // of each node on the stack, a leaf being 1
  auto push = [&](std::unique_ptr<TXMLFormula> node, int d) {
    stack.push_back(std::move(node));
    depth.push_back(d);
  };
  for (const TFrmToken& t : postfix) {
    if (t.hasError()) return Failed(t, ftet_xml_convert);
    switch (t.typ) {
      case ftt_const:
      case ftt_var:
      case ftt_time: push(std::make_unique<TXMLFormula>(t), 1); break;
      case ftt_fun: {
        auto node = std::make_unique<TXMLFormula>(t);
        int argc = std::max(t.argc, 0);
        if (static_cast<std::size_t>(argc) > stack.size()) return Failed(t, ftet_xml_convert);
        int n = TreeArity(t.opType);
        // Arguments come off the stack last one first, so the surplus is dropped from the end:
        // with argc 3 and arity 1 the first two popped go and the first argument stays.
        int drop = n < 0 ? 0 : std::max(argc - n, 0);
        int d = 1;
        for (int i = 0; i < argc; ++i) {
          auto arg = std::move(stack.back());
          stack.pop_back();
          if (i >= drop) {
            node->variables.push_back(std::move(arg));
            d = std::max(d, depth.back() + 1);
          }
          depth.pop_back();
        }
        // Popping collected the arguments backwards; this restores the order in which they were
        // written.
        std::reverse(node->variables.begin(), node->variables.end());
        if (d > kMaxFormulaDepth) return Failed(t, ftet_too_deep);
        push(std::move(node), d);
        break;
      }
      case ftt_op:
      case ftt_rop: {
        auto node = std::make_unique<TXMLFormula>(t);
        if (stack.empty()) return Failed(t, ftet_xml_convert);
        auto right = std::move(stack.back());
        int dr = depth.back();
        stack.pop_back();
        depth.pop_back();
        if (stack.empty()) return Failed(t, ftet_xml_convert);
        auto left = std::move(stack.back());
        int dl = depth.back();
        stack.pop_back();
        depth.pop_back();
        // A folded operand gives its children, one level up.
        if (!node->AddOrMerge(std::move(left), rules.mergeOp, rules.ignorelvl)) ++dl;
        // The right operand has to go in second. It keeps the operand order, and a subtraction on
        // the right then finds variables filled and stays a child, as a-(b-c) requires.
        if (!node->AddOrMerge(std::move(right), rules.mergeOp, rules.ignorelvl)) ++dr;
        // A folded side keeps its depth, since its top node is replaced by this one. For a+b+c the
        // left side stays at 2 and the leaf c rises from 1 to 2, so the result is 2 and long
        // chains do not reach the limit.
        int d = std::max(dl, dr);
        if (d > kMaxFormulaDepth) return Failed(t, ftet_too_deep);
        push(std::move(node), d);
        break;
      }
      default: break;
    }
  }
  if (!stack.empty() && stack.back()->token.isConstVar()) {
    auto a = std::make_unique<TXMLFormula>(AssignRootToken());
    a->variables.push_back(std::move(stack.back()));
    stack.back() = std::move(a);
  }
  if (stack.empty()) return Failed(InitialToken(), ftet_xml_convert);
  root = std::move(stack.back());
  stack.pop_back();
  TFrmToken result = InitialToken();
  while (!stack.empty()) {
    // Each pass overwrites the result, so the token reported is that of the lowest node left on
    // the stack.
    result = Failed(stack.back()->token, ftet_xml_convert_remainder);
    stack.pop_back();
  }
  return result;
}

TFrmToken CheckXMLSupport(const TFrmTokenList& infix) {
  // Stops at the first token in reading order that the XML form cannot express, and returns a copy
  // of it with the reason.
  for (const TFrmToken& t : infix) {
    if (t.isOpFun() && (t.opType == fop_Log || t.opType == fop_Log10 || t.opType == fop_Exp || t.opType == fop_time))
      return Failed(t, ftet_op_notsupported);
    if (t.typ == ftt_time) return Failed(t, ftet_timeconst_notsupported);
  }
  return InitialToken();
}

void XMLFormulaToXml(const TXMLFormulaLegacyBase& node, pugi::xml_node parent) {
  pugi::xml_node e = parent.append_child("Node");
  e.append_attribute("op").set_value(node.opStr().c_str());
  if (node.variables.empty()) {
    // A childless node without an address, such as a constant, goes out as a value. A variable
    // whose address text is "0" takes the same path.
    std::string a = node.addrSt();
    if (a != "0")
      e.append_attribute("addr").set_value(a.c_str());
    else
      e.append_attribute("value").set_value(node.ConstStr().c_str());
  }
  for (const auto& v : node.variables) XMLFormulaToXml(*v, e);
}

std::string XMLFormulaToXmlText(const TXMLFormulaLegacyBase& node) {
  pugi::xml_document doc;
  XMLFormulaToXml(node, doc);
  std::ostringstream os;
  doc.save(os, "  ", pugi::format_indent | pugi::format_no_declaration);
  return os.str();
}

}  // namespace gw
