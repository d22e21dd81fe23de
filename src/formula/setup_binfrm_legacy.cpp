// The older formula parser: lower-cased, rewritten text scanned with an operator
// stack into a postfix buffer, which is then reduced into binary steps.
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_binfrm.h"
#include "setup_frm_numbers.h"

namespace gw {

namespace {

// Binding groups of the older operators; a new operator pops the groups in its mask.
enum Group : std::uint8_t { gPow, gMulDiv, gAddSub, gLtGt, gAnd, gXor, gOr, gDbl, gCmp };
// Nine groups, so one bit each fits 16 bits: gPow is 1, gCmp is 256.
constexpr std::uint16_t Bit(Group g) { return static_cast<std::uint16_t>(1u << g); }
// Each mask holds its own group and all tighter ones. Holding its own group makes equal operators
// bind from the left: in "8-4-2" the second minus pops the first, giving 8 4 - 2 -.
constexpr std::uint16_t kPopsMulDiv = Bit(gMulDiv) | Bit(gPow);
constexpr std::uint16_t kPopsAddSub = kPopsMulDiv | Bit(gAddSub);
constexpr std::uint16_t kPopsLtGt = kPopsAddSub | Bit(gLtGt);
constexpr std::uint16_t kPopsAnd = kPopsLtGt | Bit(gAnd);
constexpr std::uint16_t kPopsXor = kPopsAnd | Bit(gXor);
constexpr std::uint16_t kPopsOr = kPopsXor | Bit(gOr);

// "^" pops nothing, so powers bind from the right: "2^3^2" becomes 2 3 2 ^ ^. gDbl and gCmp each
// pop themselves and the groups up to gOr, but not one another.
std::uint16_t PopMask(Group g) {
  switch (g) {
    case gPow: return 0;
    case gMulDiv: return kPopsMulDiv;
    case gAddSub: return kPopsAddSub;
    case gLtGt: return kPopsLtGt;
    case gAnd: return kPopsAnd;
    case gXor: return kPopsXor;
    case gOr: return kPopsOr;
    case gDbl: return kPopsOr | Bit(gDbl);
    case gCmp: return kPopsOr | Bit(gCmp);
  }
  return 0;
}

struct LegacyOp {
  std::string_view spelling;
  std::uint8_t code;  // 0: no step code
  TFormulaOperand op;
  bool function;
  Group group;
};

// "<" and ">" bind tighter than "&", while "<=", ">=" and "=", rewritten to the words le, ge and
// eq, bind looser. So "@1<@2&@3" becomes @1 @2 < @3 &, but "@1<=@2&@3" becomes @1 @2 @3 & le.
constexpr std::array<LegacyOp, 8> kCharOps = {{
    {"+", 10, fop_Add, false, gAddSub},
    {"-", 11, fop_Sub, false, gAddSub},
    {"*", 12, fop_Mul, false, gMulDiv},
    {"/", 13, fop_Div, false, gMulDiv},
    {"^", 14, fop_Pow, false, gPow},
    {"&", 15, fop_And, false, gAnd},
    {"<", 18, fop_Lt, false, gLtGt},
    {">", 19, fop_Gt, false, gLtGt},
}};
// Known to the scan only so that the refusal can name the operator; otherwise "%" would be
// reported as an unknown component.
constexpr LegacyOp kModOp = {"%", 0, fop_Mod, false, gMulDiv};

// In the order they are tried: "sqrt" before "sqr", "integral_kvr" before "integral".
constexpr std::array<LegacyOp, 22> kKeywordOps = {{
    {"sin", 103, fop_Sin, true, gPow},
    {"cos", 104, fop_Cos, true, gPow},
    {"tan", 105, fop_Tan, true, gPow},
    {"arccos", 107, fop_Arccos, true, gPow},
    {"arctan", 108, fop_Arctan, true, gPow},
    {"sqrt", 102, fop_Sqrt, true, gPow},
    {"sqr", 101, fop_Sqr, true, gPow},
    {"not", 100, fop_Not, true, gPow},
    {"arcsin", 106, fop_Arcsin, true, gPow},
    {"integral_kvr", 109, fop_Integral_kvr, true, gPow},
    {"integral", 109, fop_Integral, true, gPow},
    {"if", 110, fop_If, true, gPow},
    {"bwand", 15, fop_bAnd, false, gAnd},
    {"bwxor", 17, fop_bXor, false, gXor},
    {"bwor", 16, fop_bOr, false, gOr},
    {"and", 15, fop_And, false, gAnd},
    {"dbl", 20, fop_Dbl, false, gDbl},
    {"xor", 17, fop_Xor, false, gXor},
    {"or", 16, fop_Or, false, gOr},
    {"le", 190, fop_Le, false, gCmp},
    {"ge", 190, fop_Ge, false, gCmp},
    {"eq", 190, fop_Eq, false, gCmp},
}};

// The first letters of the spellings in kKeywordOps. A keyword whose first letter is absent here
// is never tried, so both must change together.
constexpr std::string_view kKeywordStarts = "abcdegilnostx";

// op is null for a parenthesis, so paren has to be tested before op is followed.
struct StackEntry {
  bool paren = false;
  const LegacyOp* op = nullptr;
  std::int32_t pos = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The length stays the same, which lets positions be numbered after lower-casing. A typed "T"
// becomes "t", so a capital T met by the scan can only come from PreprocessMapped.
std::u16string LowerAscii(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

// The working text with, for each of its characters, the position (1-based) of the
// character of the caller's text it came from, so that errors point at what the user
// wrote however the text was rewritten.
struct MappedText {
  // w and at have the same length at all times; whatever changes one must change the other.
  std::u16string w;
  std::vector<std::int32_t> at;

  // Every occurrence of from, left to right, becomes to; the new characters come from
  // the replaced ones in order (the last one standing for any extra).
  void ReplaceAll(std::u16string_view from, std::u16string_view to) {
    // from must not be empty: the search would not advance, and from.size() - 1 would wrap.
    if (w.find(from) == std::u16string::npos) return;
    std::u16string r;
    std::vector<std::int32_t> ra;
    r.reserve(w.size());
    ra.reserve(w.size());
    std::size_t i = 0;
    for (;;) {
      std::size_t p = w.find(from, i);
      if (p == std::u16string::npos) break;
      r.append(w, i, p - i);
      ra.insert(ra.end(), at.begin() + static_cast<std::ptrdiff_t>(i), at.begin() + static_cast<std::ptrdiff_t>(p));
      for (std::size_t k = 0; k < to.size(); ++k) {
        r += to[k];
        // "<=" to "le" maps l to "<" and e to "="; "=" to "eq" maps both letters to the one "=".
        ra.push_back(at[p + std::min(k, from.size() - 1)]);
      }
      i = p + from.size();
    }
    r.append(w, i, std::u16string::npos);
    ra.insert(ra.end(), at.begin() + static_cast<std::ptrdiff_t>(i), at.end());
    w = std::move(r);
    at = std::move(ra);
  }
};

std::u16string Ascii16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// The time function as "T" and clock times as seconds (see PreprocessBinFormula).
void PreprocessMapped(MappedText& m) {
  // The forms with parentheses go first; replacing "now" before "now()" would leave a stray "()"
  // behind the T.
  for (std::u16string_view word : {u"now()", u"now", u"time()", u"time"}) m.ReplaceAll(word, u"T");
  // Each round turns one run of digits and colons into a number, along with its equal copies
  // between the same neighbours. A colon left after the last round is refused by the scan as a
  // missing operator.
  for (int round = 0; round < 255 && m.w.find(u':') != std::u16string::npos; ++round) {
    // The wrapping guarantees a neighbour on each side of the run.
    m.w = u"a" + m.w + u"a";
    // The two wrapping characters have no place in the caller's text, so they get position 0 until
    // they are removed at the end of the round.
    m.at.insert(m.at.begin(), 0);
    m.at.push_back(0);
    std::size_t c = m.w.find(u':');
    auto inRun = [&](char16_t ch) { return ch == u':' || IsDigit(ch); };
    std::size_t b = c, e = c + 1;
    while (b > 0 && inRun(m.w[b - 1])) --b;
    while (e < m.w.size() && inRun(m.w[e])) ++e;
    std::string run = Utf16ToUtf8(m.w.substr(b, e - b));
    auto parts = SplitString(run, ":");
    std::int64_t hms[3] = {0, 0, 0};
    for (std::size_t i = 0; i < parts.size() && i < 3; ++i) {
      if (parts[i].empty()) continue;
      std::int32_t v;
      // This exception passes through LegacyBinPostfix and formulaToBinRPN, whose other errors
      // come back as false with errText. Callers have to catch it too.
      if (!TryStrToInt(parts[i], v)) throw EConvertError("'" + parts[i] + "' is not a valid integer value");
      hms[i] = v;
    }
    // Two parts are hours and minutes: "10:30" gives 37800, and "1:02:03" gives 3723. An empty
    // part counts as 0. The sum is formed in 64 bits, so it cannot overflow before the range
    // check.
    std::int64_t seconds = hms[0] * 3600 + hms[1] * 60 + hms[2];
    // The device counts seconds in 32 bits; a larger time would wrap there.
    if (seconds > INT32_MAX) throw EConvertError("'" + run + "' is not a valid time");
    // The neighbours are part of the search text so that only whole runs match. Without them,
    // replacing "1:30" would also change the tail of "11:30".
    std::u16string from = m.w.substr(b - 1, e - b + 2);
    std::u16string to = m.w[b - 1] + Ascii16(std::to_string(seconds)) + m.w[e];
    m.ReplaceAll(from, to);
    m.w = m.w.substr(1, m.w.size() - 2);
    m.at.erase(m.at.begin());
    m.at.pop_back();
  }
}

std::string PosText(std::int32_t p) { return std::to_string(p); }

}  // namespace

// The text is not lower-cased here, so "NOW" stays as it is. The positions are needed only by the
// shared rewriting and are dropped.
std::string PreprocessBinFormula(const std::string& text) {
  MappedText m;
  m.w = Utf8ToUtf16(text);
  m.at.resize(m.w.size());
  for (std::size_t i = 0; i < m.at.size(); ++i) m.at[i] = static_cast<std::int32_t>(i + 1);
  PreprocessMapped(m);
  return Utf16ToUtf8(m.w);
}

// Operands go straight to the buffer, while operators wait on the stack until a looser one, a
// closing parenthesis or the end releases them: "@1+@2*3" becomes @1 @2 3 * +. Operands are not
// counted here, so "@1+" passes and is refused by formulaToBinRPN. On failure the buffer may hold
// part of the formula.
bool LegacyBinPostfix(const std::string& formula, std::vector<TLegacyBinItem>& buffer, std::string& errText,
                      std::int32_t& errPos, bool emptyIsError, const TCheckBinAddrFun& checkAddr) {
  buffer.clear();
  std::u16string original = Utf8ToUtf16(formula);
  MappedText m;
  m.w = LowerAscii(original);
  m.at.resize(m.w.size());
  for (std::size_t i = 0; i < m.at.size(); ++i) m.at[i] = static_cast<std::int32_t>(i + 1);
  // A reference, so it shows every rewriting of m below.
  const std::u16string& w = m.w;
  // Only spaces count as blank, and errPos is left alone. Without emptyIsError a blank text
  // succeeds with an empty buffer.
  if (emptyIsError) {
    bool blank = true;
    for (char16_t c : w)
      if (c != u' ') blank = false;
    if (blank) {
      errText = "Parse Error: empty formula";
      return false;
    }
  }
  for (auto& c : m.w)
    if (c == u',') c = u'.';
  // The two-character signs go first; otherwise "<=" would turn into "<eq".
  m.ReplaceAll(u"<=", u"le");
  m.ReplaceAll(u">=", u"ge");
  m.ReplaceAll(u"=", u"eq");
  // In a text with if or integral a colon may separate arguments, so "1:30" must not become
  // seconds there. The time words stay unreplaced in such a text as well.
  if (w.find(u"integral") == std::u16string::npos && w.find(u"if") == std::u16string::npos) PreprocessMapped(m);

  std::vector<StackEntry> stack;
  // For each open parenthesis: whether it holds the arguments of if or integral.
  std::vector<bool> argParens;
  auto fail = [&](std::string msg, std::int32_t pos) {
    errText = std::move(msg);
    if (pos >= 0) errPos = pos;
    return false;
  };
  auto push = [&](const TLegacyBinItem& it) {
    // Operands and operators share this limit.
    if (buffer.size() >= kLegacyBinBufferSize) return false;
    buffer.push_back(it);
    return true;
  };
  auto emit = [&](const StackEntry& e) {
    TLegacyBinItem it;
    it.kind = TLegacyBinItem::likOperator;
    it.value = e.op->code;
    it.op = e.op->op;
    it.function = e.op->function;
    it.pos = e.pos;
    return push(it);
  };
  // Messages are put together only when they are needed.
  constexpr std::string_view tooLong = "Parse Error: Formula too long. Beginning at: ";
  // Two operands with nothing between them would leave the second one unused; only
  // ":" and ";" (argument separators) may stand there.
  bool afterOperand = false;
  // Taken after the rewriting, which can change the length.
  const std::size_t n = w.size();
  const auto endPos = static_cast<std::int32_t>(original.size() + 1);
  for (std::size_t i = 0; i < n;) {
    char16_t c = w[i];
    // Positions name the character of the caller's text.
    std::int32_t pos = m.at[i];
    if (c == u' ') {
      // afterOperand survives a blank, so "1 2" is refused just as two adjacent operands are.
      ++i;
      continue;
    }
    if (c == u':' || c == u';') {
      // Only the arguments of if and integral are separated so; elsewhere the operands
      // around it would be dropped.
      if (argParens.empty() || !argParens.back()) return fail("Parse Error: Missing operator at " + PosText(pos), pos);
      afterOperand = false;
      ++i;
      continue;
    }
    bool operandStart = c == u'@' || c == u',' || c == u'.' || IsDigit(c) || c == u'T' || c == u'(';
    if (operandStart && afterOperand) return fail("Parse Error: Missing operator at " + PosText(pos), pos);
    if (c == u'@') {
      // A second "@" is drawn into the run so that "@1@2" fails as one bad address.
      std::size_t j = i + 1;
      while (j < n && (IsDigit(w[j]) || w[j] == u'@')) ++j;
      std::string digits = Utf16ToUtf8(w.substr(i + 1, j - i - 1));
      std::int32_t v;
      if (!TryStrToInt(digits, v) || digits.find_first_not_of("0123456789") != std::string::npos)
        return fail("Parse Error: Parsing Object address. Beginning at: " + PosText(pos), pos);
      TLegacyBinItem it;
      it.kind = TLegacyBinItem::likAddr;
      it.value = static_cast<std::uint32_t>(v);
      it.pos = pos;
      if (!push(it)) return fail(std::string(tooLong) + PosText(pos), pos);
      if (checkAddr) {
        std::string msg;
        // The check gets the digits as written: for "@007" it sees "007", while the item holds 7.
        if (!checkAddr(digits, msg)) return fail("Parse Error: " + msg + ". Beginning at: " + PosText(pos), pos);
      }
      afterOperand = true;
      i = j;
      continue;
    }
    if (c == u',' || c == u'.' || IsDigit(c)) {
      // The run has no exponent: "1e5" ends at the e, which is then reported as an unknown
      // component.
      std::size_t j = i;
      while (j < n && (IsDigit(w[j]) || w[j] == u',' || w[j] == u'.' || w[j] == u'@')) ++j;
      std::string run = Utf16ToUtf8(w.substr(i, j - i));
      double d;
      if (!TryReadDecimal(run, d)) {
        std::string msg = "'" + run + "' is not a valid floating point value";
        // The message quotes the caller's own spelling, with its commas. Positions count from 1,
        // so first is a zero-based start and last an exclusive end: characters 4 to 8 give 3 and
        // 8, five characters.
        auto first = static_cast<std::size_t>(m.at[i] - 1), last = static_cast<std::size_t>(m.at[j - 1]);
        std::string shown = last <= original.size() && first < last ? Utf16ToUtf8(original.substr(first, last - first)) : run;
        if (auto p = msg.find(run); p != std::string::npos) msg.replace(p, run.size(), shown);
        return fail("Parse Error: " + msg + ". Beginning at: " + PosText(pos), pos);
      }
      // Beyond single precision the device would compute with infinity.
      float f = static_cast<float>(d);
      if (!std::isfinite(f)) return fail("Parse Error: Floating point overflow. Beginning at: " + PosText(pos), pos);
      // Below single precision it would become 0 (or lose its digits).
      if (d != 0 && std::fabs(f) < FLT_MIN)
        return fail("Parse Error: Floating point underflow. Beginning at: " + PosText(pos), pos);
      TLegacyBinItem it;
      it.kind = TLegacyBinItem::likConst;
      it.value = SingleToBits(f);
      it.pos = pos;
      if (!push(it)) return fail(std::string(tooLong) + PosText(pos), pos);
      afterOperand = true;
      i = j;
      continue;
    }
    if (c == u'T') {
      TLegacyBinItem it;
      it.kind = TLegacyBinItem::likTime;
      it.pos = pos;
      if (!push(it)) return fail(std::string(tooLong) + PosText(pos), pos);
      afterOperand = true;
      ++i;
      continue;
    }
    if (c == u'(') {
      if (i > 0 && IsDigit(w[i - 1])) return fail("Parse Error: Missing operator at " + PosText(pos), pos);
      if (argParens.size() >= static_cast<std::size_t>(kMaxFormulaDepth))
        return fail("Parse Error: Nesting too deep. Beginning at: " + PosText(pos), pos);
      // Only the parenthesis directly after the function name holds arguments. In "if((" the inner
      // one finds a parenthesis on the stack, so separators are refused inside it.
      bool args = !stack.empty() && !stack.back().paren &&
                  (stack.back().op->op == fop_If || stack.back().op->op == fop_Integral ||
                   stack.back().op->op == fop_Integral_kvr);
      // One entry for each parenthesis on the stack; the two are pushed and popped together.
      argParens.push_back(args);
      stack.push_back({true, nullptr, pos});
      ++i;
      continue;
    }
    if (c == u')') {
      while (!stack.empty() && !stack.back().paren) {
        if (!emit(stack.back())) return fail(std::string(tooLong) + PosText(pos), pos);
        stack.pop_back();
      }
      if (stack.empty()) return fail("Parse Error: Parenthesis Mismatch. Beginning at: " + PosText(pos), pos);
      stack.pop_back();
      argParens.pop_back();
      // The function takes its parenthesis at once: "sqr(@1)+2" becomes @1 sqr 2 +. Left on the
      // stack it would stop the popping below, and sqr would be applied to the sum.
      if (!stack.empty() && !stack.back().paren && stack.back().op->function) {
        if (!emit(stack.back())) return fail(std::string(tooLong) + PosText(pos), pos);
        stack.pop_back();
      }
      afterOperand = true;
      ++i;
      continue;
    }
    const LegacyOp* op = nullptr;
    std::size_t len = 1;
    for (const auto& k : kCharOps)
      if (c == k.spelling[0]) op = &k;
    if (c == u'%') op = &kModOp;
    // The range test comes before the cast, which would cut U+0161 down to 0x61 and take it for
    // "a".
    if (!op && c < 0x80 && kKeywordStarts.find(static_cast<char>(c)) != std::string_view::npos) {
      // No word boundary is asked for, since "@1<=@2" arrives here as "@1le@2".
      for (const auto& k : kKeywordOps) {
        const std::string_view kw = k.spelling;
        if (i + kw.size() > n) continue;
        bool same = true;
        for (std::size_t q = 0; q < kw.size() && same; ++q) same = w[i + q] == static_cast<char16_t>(kw[q]);
        if (same) {
          op = &k;
          len = kw.size();
          break;
        }
      }
    }
    if (!op) return fail("Parse Error: Unknown Component Beginning at " + PosText(pos), pos);
    // "%" has no step code: refused rather than compiled into another operation.
    if (op->code == 0)
      return fail("Convert Error: Operator \"" + std::string(op->spelling) + "\" has no binary form. Beginning at: " +
                      PosText(pos),
                  pos);
    if (op->function) {
      if (afterOperand) return fail("Parse Error: Missing operator at " + PosText(pos), pos);
      stack.push_back({false, op, pos});
    } else {
      std::uint16_t pops = PopMask(op->group);
      // Popping stops at a parenthesis, a waiting function or a looser operator. With "+"
      // arriving, a waiting "*" is emitted first; with "*" arriving, a waiting "+" stays.
      while (!stack.empty() && !stack.back().paren && !stack.back().op->function) {
        if (!(pops & Bit(stack.back().op->group))) break;
        if (!emit(stack.back())) return fail(std::string(tooLong) + PosText(pos), pos);
        stack.pop_back();
      }
      stack.push_back({false, op, pos});
    }
    afterOperand = false;
    i += len;
  }
  while (!stack.empty()) {
    // Reported one past the last character of the caller's text.
    if (stack.back().paren) return fail("Parse Error: Parenthesis Mismatch. Beginning at: " + PosText(endPos), endPos);
    if (!emit(stack.back())) return fail(std::string(tooLong) + PosText(endPos - 1), endPos - 1);
    stack.pop_back();
  }
  return true;
}

// Reduces the leftmost operator again and again, replacing it and its operands by the index of the
// step that computes them. "@1+@2*3" gives load @2, multiply by 3, load @1, add step 1. A failed
// scan leaves list as it was; a failed reduction leaves partial steps in it for the caller to
// clear.
bool formulaToBinRPN(const std::string& formula, TFormulaMembersList& list, std::string& errText,
                     std::int32_t& errPos, bool emptyIsError, const TCheckBinAddrFun& checkAddr) {
  std::vector<TLegacyBinItem> buf;
  if (!LegacyBinPostfix(formula, buf, errText, errPos, emptyIsError, checkAddr)) return false;
  list.Clear();
  static const std::string erroneous = "Convert Error: Formula is erroneous.";
  auto operandOf = [](const TLegacyBinItem& it, FormulaMember& m) {
    switch (it.kind) {
      case TLegacyBinItem::likConst: m.operandType = kOperandConst; break;
      case TLegacyBinItem::likAddr: m.operandType = kOperandAddr; break;
      case TLegacyBinItem::likInter: m.operandType = kOperandInter; break;
      case TLegacyBinItem::likTime: m.operandType = kOperandTime; break;
      default: return false;
    }
    m.operand = it.kind == TLegacyBinItem::likTime ? 0 : it.value;
    return true;
  };
  try {
    while (!buf.empty()) {
      std::size_t i = 0;
      while (i < buf.size() && buf[i].kind != TLegacyBinItem::likOperator) ++i;
      // A lone operand still needs a step: "5" becomes one load. An intermediate result already
      // has its step.
      if (i == buf.size()) {
        const TLegacyBinItem& v = buf.front();
        if (v.kind != TLegacyBinItem::likInter) {
          FormulaMember& m = list.AddNew();
          if (!operandOf(v, m)) throw Error(erroneous);
        }
        buf.clear();
        break;
      }
      // op, and left below, refer into buf, so they must be read before the slots are overwritten
      // and erased.
      const TLegacyBinItem& op = buf[i];
      if (op.function && i >= 1) {
        FormulaMember& m = list.AddNew();
        m.operation = static_cast<std::uint8_t>(op.value);
        if (!operandOf(buf[i - 1], m)) throw Error(erroneous);
        buf[i - 1] = TLegacyBinItem{TLegacyBinItem::likInter, static_cast<std::uint32_t>(list.Count() - 1)};
        buf.erase(buf.begin() + static_cast<std::ptrdiff_t>(i));
      } else if (!op.function && i >= 2) {
        const TLegacyBinItem& left = buf[i - 2];
        // When the left operand is the result of the last step, the next step carries on from it
        // without a load: "@1+@2+@3" takes three steps, load @1, add @2, add @3. This must be
        // judged before a step is added, as it compares with the current last index.
        bool running = left.kind == TLegacyBinItem::likInter && list.Count() > 0 &&
                       left.value == static_cast<std::uint32_t>(list.Count() - 1);
        if (!running) {
          FormulaMember& l = list.AddNew();
          if (!operandOf(left, l)) throw Error(erroneous);
        }
        FormulaMember& m = list.AddNew();
        m.operation = static_cast<std::uint8_t>(op.value);
        if (!operandOf(buf[i - 1], m)) throw Error(erroneous);
        buf[i - 2] = TLegacyBinItem{TLegacyBinItem::likInter, static_cast<std::uint32_t>(list.Count() - 1)};
        // Removes the right operand and the operator; the left slot now stands for the result.
        buf.erase(buf.begin() + static_cast<std::ptrdiff_t>(i - 1), buf.begin() + static_cast<std::ptrdiff_t>(i + 1));
      } else {
        throw Error(erroneous);
      }
    }
  } catch (const std::exception&) {
    // errPos is not set here, so the caller's starting value tells that no position is known.
    errText = erroneous;
    return false;
  }
  return true;
}

}  // namespace gw
