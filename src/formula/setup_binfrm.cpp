/*
 * Turns postfix formula tokens into a list of eight-byte binary steps and renders such steps back
 * as infix text. PostfixToBin stacks operands and emits a step once an operator or function
 * consumes them; the result goes back on the stack as a kOperandInter operand holding that step's
 * index. BinRPNToInfix follows those indexes back from the last step. Both rely on one convention:
 * a binary step takes the step directly before it as its left side and carries only the right one.
 * CheckBinSupport is a separate pass over the tokens, which PostfixToBin does not repeat.
 */
#include "setup_binfrm.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "gw_text.h"
#include "setup_frm_numbers.h"

namespace gw {

std::array<std::uint16_t, 4> FormulaMember::ToWords() const {
  // Word 1 packs the operation in its low byte and the operand type in its high byte: operation 10
  // with type 2 gives 0x020A. The operand follows low word first, and FromWords must mirror this
  // layout.
  return {formulaID, static_cast<std::uint16_t>(operation | (operandType << 8)),
          static_cast<std::uint16_t>(operand & 0xFFFF), static_cast<std::uint16_t>(operand >> 16)};
}

void FormulaMember::FromWords(const std::array<std::uint16_t, 4>& w) {
  formulaID = w[0];
  operation = static_cast<std::uint8_t>(w[1] & 0xFF);
  operandType = static_cast<std::uint8_t>(w[1] >> 8);
  operand = static_cast<std::uint32_t>(w[2]) | (static_cast<std::uint32_t>(w[3]) << 16);
}

std::array<std::uint8_t, 8> FormulaMember::ToBytes() const {
  std::array<std::uint8_t, 8> b{};
  auto w = ToWords();
  for (int i = 0; i < 4; ++i) {
    // Low byte first whatever the host's byte order, so 0x020A is stored as 0A 02.
    b[2 * i] = static_cast<std::uint8_t>(w[i] & 0xFF);
    b[2 * i + 1] = static_cast<std::uint8_t>(w[i] >> 8);
  }
  return b;
}

// Reads exactly eight bytes from b; the caller guarantees that they are there.
void FormulaMember::FromBytes(const std::uint8_t* b) {
  std::array<std::uint16_t, 4> w{};
  for (int i = 0; i < 4; ++i) w[i] = static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  FromWords(w);
}

namespace {

// The text of a code that InfixStr renders, and whether it is a function.
bool RenderedCode(std::uint8_t code, std::string& text, bool& function) {
  static const char* const kBinary[] = {"+", "-", "*", "/", "^", "and", "or", "xor", "<", ">", "dbl"};
  static const char* const kFunctions[] = {"not", "sqr", "sqrt", "sin", "cos", "tan", "arcsin", "arccos", "arctan"};
  // Codes index the tables by offset, so the order of the texts is fixed: 13 gives "/" and 102
  // gives "sqrt". For a code outside both ranges the outputs stay untouched and the caller renders
  // the bare operand.
  if (code >= 10 && code <= 20) {
    text = kBinary[code - 10];
    function = false;
    return true;
  }
  if (code >= 100 && code <= 108) {
    text = kFunctions[code - 100];
    function = true;
    return true;
  }
  return false;
}

}  // namespace

std::string BinConstText(std::uint32_t bits) {
  std::string s = FloatToStrGeneral(static_cast<double>(BitsToSingle(bits)), 7);
  // The conversion may give a decimal comma; the rendered text always has a point.
  if (auto p = s.find(','); p != std::string::npos) s[p] = '.';
  return s;
}

namespace {

// The rendering of a step refers to the renderings of earlier steps instead of copying
// them, so that a long formula takes memory in proportion to its steps; the text is
// written once at the end.
struct StepText {
  std::string pre, mid, post;
  int ref1 = -1, ref2 = -1;  // earlier steps, rendered between pre, mid and post
  bool ref1A = false, ref2A = false;  // as an operand (A) or as a value (B)
  bool paren = false;  // as an operand: in parentheses (a binary step)
};

// Longest text a rendering may make: steps that use one result more than once can
// double the text with each step.
constexpr std::uint64_t kMaxRenderedLength = 64u << 20;

}  // namespace

std::string BinRPNToInfix(const TFormulaMembersList& list) {
  const int count = list.Count();
  std::vector<StepText> steps(static_cast<std::size_t>(count));
  std::vector<std::uint64_t> lenB(static_cast<std::size_t>(count));
  // Length of a step's text where it is used: two more for the parentheses when a binary step
  // stands as an operand.
  auto lenOf = [&](int step, bool asA) {
    const auto k = static_cast<std::size_t>(step);
    return lenB[k] + (asA && steps[k].paren ? 2 : 0);
  };
  for (int i = 0; i < count; ++i) {
    const FormulaMember& m = list[i];
    StepText& st = steps[static_cast<std::size_t>(i)];
    // The operand as a literal, or a reference to an earlier step (which must exist).
    std::string literal;
    int ref = -1;
    switch (m.operandType) {
      case kOperandAddr: literal = "@" + std::to_string(m.operand); break;
      case kOperandConst: literal = BinConstText(m.operand); break;
      case kOperandInter:
        // Only strictly earlier steps pass, so references cannot form a cycle and the writing loop
        // below ends. At step 0 every reference is refused.
        if (m.operand >= static_cast<std::uint32_t>(i)) throw std::out_of_range("step refers to a later step");
        ref = static_cast<int>(m.operand);
        break;
      case kOperandTime: literal = "time"; break;
      default: literal = "?"; break;
    }
    std::string text;
    bool function = false;
    if (RenderedCode(m.operation, text, function)) {
      if (function) {
        st.pre = text + "(";
        st.ref1 = ref;
        // As a value: the function's own parentheses already enclose the argument.
        st.ref1A = false;
        st.mid = literal;
        st.post = ")";
      } else {
        if (i == 0) throw std::out_of_range("binary step without a left side");
        // For load @1, + @2, * @3, step 1 reads "@1+@2"; step 2 takes it as an operand and gives
        // "(@1+@2)*@3", with lengths 2, 5 and 10.
        st.ref1 = i - 1;
        st.ref1A = true;
        st.mid = text + literal;
        st.ref2 = ref;
        st.ref2A = true;
        st.paren = true;
      }
    } else {
      st.ref1 = ref;
      // A load of a binary step puts the parentheses here, while its own paren stays false, so a
      // later use adds no second pair.
      st.ref1A = true;
      st.mid = literal;
    }
    std::uint64_t len = st.pre.size() + st.mid.size() + st.post.size();
    if (st.ref1 >= 0) len += lenOf(st.ref1, st.ref1A);
    if (st.ref2 >= 0) len += lenOf(st.ref2, st.ref2A);
    // Checked at each step and before any text is written. Earlier lengths are all within the
    // limit, so the sum of two cannot wrap.
    if (len > kMaxRenderedLength) throw std::length_error("formula rendering too long");
    lenB[static_cast<std::size_t>(i)] = len;
  }
  if (count == 0) return {};
  std::string out;
  out.reserve(static_cast<std::size_t>(lenB.back()));
  // Pending pieces, last first: a literal, or a step's rendering.
  struct Piece {
    const std::string* text;
    int step;
    bool asA;
  };
  // An explicit stack instead of recursion, so a long chain of steps does not deepen the call
  // stack. Only steps reachable from the last one appear in the text.
  std::vector<Piece> todo{{nullptr, count - 1, false}};
  static const std::string kOpen = "(", kClose = ")";
  while (!todo.empty()) {
    Piece p = todo.back();
    todo.pop_back();
    if (p.text) {
      out += *p.text;
      continue;
    }
    const StepText& st = steps[static_cast<std::size_t>(p.step)];
    bool paren = p.asA && st.paren;
    // Pieces are pushed in reverse, since the last one pushed is written first.
    if (paren) todo.push_back({&kClose, -1, false});
    todo.push_back({&st.post, -1, false});
    if (st.ref2 >= 0) todo.push_back({nullptr, st.ref2, st.ref2A});
    todo.push_back({&st.mid, -1, false});
    if (st.ref1 >= 0) todo.push_back({nullptr, st.ref1, st.ref1A});
    todo.push_back({&st.pre, -1, false});
    if (paren) todo.push_back({&kOpen, -1, false});
  }
  return out;
}

std::string TFormulaMembersList::InfixStr() const {
  try {
    return BinRPNToInfix(*this);
  } catch (...) {
    // A list that cannot be rendered gives the same empty text as an empty list.
    return {};
  }
}

namespace {

FormulaMember Member(std::uint8_t op, std::uint8_t type, std::uint32_t v) {
  FormulaMember m;
  m.setV(0, op, type, v);
  return m;
}

TFrmToken Failed(const TFrmToken& t, TTokenErrType e) {
  TFrmToken r = t;
  r.errType = e;
  return r;
}

std::uint32_t ConstBits(double v) { return SingleToBits(static_cast<float>(v)); }

}  // namespace

// Returns InitialToken on success, or a copy of the offending token with errType set; the list
// then keeps the steps added so far.
TFrmToken PostfixToBin(const TFrmTokenList& postfix, TFormulaMembersList& list, const TFrmRules& rules) {
  list.Clear();
  std::vector<FormulaMember> pending;
  auto lastIndex = [&] { return static_cast<std::uint32_t>(list.Count() - 1); };
  for (const TFrmToken& t : postfix) {
    if (t.hasError()) return Failed(t, ftet_bin_convert);
    switch (t.typ) {
      case ftt_const: {
        double d = ConstTokenValue(t.token);
        float f = static_cast<float>(d);
        // Beyond single precision, or below it (it would become 0 or lose its digits).
        if (!std::isfinite(f) || (d != 0 && std::fabs(f) < FLT_MIN)) return Failed(t, ftet_bad_const);
        // Operation 0 has no operator text in RenderedCode: added unchanged, this member is a
        // plain load.
        pending.push_back(Member(0, kOperandConst, SingleToBits(f)));
        continue;
      }
      case ftt_var: {
        // An address that does not read as a number would otherwise go out as address 0.
        std::string digits = t.addr();
        std::int32_t a = 0;
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            !TryStrToInt(digits, a) || a < 0)
          return Failed(t, ftet_bin_convert);
        pending.push_back(Member(0, kOperandAddr, static_cast<std::uint32_t>(a)));
        continue;
      }
      case ftt_time:
        pending.push_back(Member(0, kOperandConst, ConstBits(TimeConstToSeconds(t.token))));
        continue;
      case ftt_fun:
        if (t.opType == fop_time) {
          // Time consumes no operand; it is a step of its own.
          list.Add(Member(0, kOperandTime, 0));
        } else {
          if (pending.empty()) return Failed(t, ftet_bin_convert);
          FormulaMember m = pending.back();
          pending.pop_back();
          // The operand's member itself becomes the function step, so no load precedes it.
          m.operation = rules.a_op[t.opType].bin;
          list.Add(m);
        }
        break;
      case ftt_op:
      case ftt_rop: {
        if (pending.empty()) return Failed(t, ftet_bin_convert);
        // The right operand was pushed last, so it comes off first.
        FormulaMember right = pending.back();
        pending.pop_back();
        if (pending.empty()) return Failed(t, ftet_bin_convert);
        FormulaMember left = pending.back();
        pending.pop_back();
        // The running result needs no load step of its own.
        if (!(left.operandType == kOperandInter && list.Count() > 0 && left.operand == lastIndex())) list.Add(left);
        right.operation = rules.a_op[t.opType].bin;
        list.Add(right);
        break;
      }
      default: continue;
    }
    // Reached only after a step was added, so lastIndex is valid; operands and skipped tokens
    // continue past it.
    pending.push_back(Member(0, kOperandInter, lastIndex()));
  }
  while (pending.size() > 1) {
    list.Add(pending.back());
    pending.pop_back();
  }
  // A formula that is a lone operand has no step yet and gets one load; a computed result is
  // already in the list.
  if (!pending.empty() && pending.back().operandType != kOperandInter) list.Add(pending.back());
  return InitialToken();
}

TFrmToken CheckBinSupport(const TFrmTokenList& infix) {
  // Apart from fop_time, these correspond to the texts in RenderedCode; an operation added here
  // needs its text there too, or InfixStr drops the operator.
  static const TFormulaOperandSet kSupported{fop_Or, fop_Xor, fop_And, fop_Lt, fop_Gt, fop_Add, fop_Sub,
                                             fop_Mul, fop_Div, fop_Pow, fop_Dbl, fop_Not, fop_Sqr, fop_Sqrt,
                                             fop_Sin, fop_Cos, fop_Tan, fop_Arcsin, fop_Arccos, fop_Arctan,
                                             fop_time};
  for (const TFrmToken& t : infix) {
    if (t.isOpFun() && !kSupported.Contains(t.opType)) return Failed(t, ftet_op_notsupported);
    if (t.isNameAddr()) return Failed(t, ftet_nameaddr_notsupported);
  }
  return InitialToken();
}

}  // namespace gw
