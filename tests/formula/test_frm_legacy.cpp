/*
 * Pins the behaviour of the legacy formula parsers, which take the same kind of text along two
 * routes. One builds a TFormulaType tree, which is checked by its shape and by the infix text
 * rendered from it. The other emits a list of binary steps, with clock times and the current time
 * rewritten beforehand. Shape and Steps flatten the results into strings so that a whole parse
 * fits in one table row. Many expectations record grouping particular to these parsers, so a
 * change in operator handling shows up here first.
 */
#include <gtest/gtest.h>

#include "gw_error.h"
#include "setup_binfrm.h"
#include "setup_frm_legacy.h"

using namespace gw;

namespace {

// Renders a tree as nested calls, so that grouping is visible where infix text might hide it. The
// cast requires the node and all its descendants to be TFormulaType.
std::string Shape(const TXMLFormulaLegacyBase& n) {
  auto& t = static_cast<const TFormulaType&>(n);
  // A leaf is an address when Faddr is zero or more; a negative Faddr marks a constant.
  if (n.variables.empty()) return t.Faddr >= 0 ? "@" + std::to_string(t.Faddr) : t.ConstStr();
  std::string r = n.opStr() + "(";
  for (std::size_t i = 0; i < n.variables.size(); ++i) r += (i ? "," : "") + Shape(*n.variables[i]);
  return r + ")";
}

// Renders each step as (operation in hex, operand type, operand). On failure it returns the error
// text and the position instead, so one string comparison covers both outcomes.
std::string Steps(const std::string& s, bool emptyIsError = true) {
  TFormulaMembersList l;
  std::string err;
  // Errors that belong to no place in the text, such as an empty formula, are expected to report
  // -1.
  std::int32_t pos = -1;
  if (!formulaToBinRPN(s, l, err, pos, emptyIsError)) return err + " |" + std::to_string(pos);
  std::string out;
  for (int i = 0; i < l.Count(); ++i) {
    char buf[64];
    const FormulaMember& m = l[i];
    // Type 1 operands hold the bits of a single-precision constant, so they are decoded to text;
    // the others print as plain integers.
    std::string v = m.operandType == 1 ? BinConstText(m.operand) : std::to_string(m.operand);
    std::snprintf(buf, sizeof buf, "(%02X,%d,%s)", m.operation, m.operandType, v.c_str());
    out += buf;
  }
  return out;
}

}  // namespace

// The shapes fix how chains group: "@1-@2-@3" becomes one sub node with three children, while
// "@1*@2*@3" and "@1/@2/@3" nest to the right. A lone operand is wrapped in an assign node, and
// integral keeps just its first two arguments.
TEST(FrmLegacyNode, Parse) {
  struct Case {
    const char* text;
    const char* shape;
    const char* infix;
  } cases[] = {
      {"@1-@2+@3", "add(sub(@1,@2),@3)", "(@1-@2)+@3"},
      {"@1-@2-@3", "sub(@1,@2,@3)", "@1-@2-@3"},
      {"@1*@2*@3", "mul(@1,mul(@2,@3))", "@1*(@2*@3)"},
      {"2^3^2", "pow(2,pow(3,2))", "2^(3^2)"},
      {"@1/@2/@3", "div(@1,div(@2,@3))", "@1/(@2/@3)"},
      {"@1/@2*@3", "mul(@1,@2,@3)", "@1*@2*@3"},
      {"integral(@1;@2;@3)", "integral(@1,@2)", "integral(@1;@2)"},
      {"if(@1>5;@2;@3)", "if(gt(@1,5),@2,@3)", "if(@1>5;@2;@3)"},
      {"1,5", "assign(1.5)", "1.5"},
      {"(@1)", "assign(@1)", "@1"},
      {"@12", "assign(@12)", "@12"},
      {"@1 + @2", "add(@1,@2)", "@1+@2"},
      {"sin(@1)", "sin(@1)", "sin(@1)"},
      {"@1+(@2*@3)", "add(@1,mul(@2,@3))", "@1+(@2*@3)"},
      {"@1 AND @2", "and(@1,@2)", "@1and@2"},
      {"@1<=@2", "le(@1,@2)", "@1<=@2"},
      {"@1 = 2", "eq(@1,2)", "@1=2"},
      {"@1 bwand 3", "bitwand(@1,3)", "@1bwand3"},
      {"sqrt(@1)+log10(@2)", "add(sqrt(@1),log10(@2))", "sqrt(@1)+log10(@2)"},
      {"@1 < @2 > @3", "lt(@1,gt(@2,@3))", "@1<(@2>@3)"},
      {"-5", "sub(5)", "5-"},
      {"@1 xor @2 * 3", "mul(xor(@1,@2),3)", "(@1xor@2)*3"},
  };
  for (const auto& c : cases) {
    TFormulaType n;
    // This must stop the test on failure, since the shape and infix checks below need a parsed
    // tree.
    ASSERT_TRUE(n.parseFormulaStr(c.text)) << c.text;
    EXPECT_EQ(Shape(n), c.shape) << c.text;
    EXPECT_EQ(n.InfixStr(), c.infix) << c.text;
  }
  for (const char* bad : {"", "   ", "@1+x", "@1@2", "1.2.3", "@1+99999999999", "@1.5"}) {
    TFormulaType n;
    EXPECT_FALSE(n.parseFormulaStr(bad)) << bad;
  }
}

TEST(FrmLegacyNode, Properties) {
  TFormulaType n;
  ASSERT_TRUE(n.parseFormulaStr("1,5"));
  // The root is the assign node, so the constant itself is its first child. Its comma has already
  // been turned into a point.
  auto& leaf = *n.child(0);
  EXPECT_EQ(leaf.Fsval, "1.5");
  EXPECT_TRUE(leaf.FisFloat);
  EXPECT_EQ(leaf.ConstStr(), "1.5");
  // A constant has no address, yet its address text reads "0", so that text alone can't tell it
  // from address 0.
  EXPECT_EQ(leaf.addrSt(), "0");
  EXPECT_EQ(n.opStr(), "assign");
  EXPECT_FALSE(n.isSimplePyFun());
  TFormulaType m;
  ASSERT_TRUE(m.parseFormulaStr("@7 + 3"));
  EXPECT_EQ(m.child(0)->addrSt(), "7");
  EXPECT_EQ(m.child(1)->ConstStr(), "3");
  auto copy = m.MakeCopy();
  EXPECT_TRUE(copy->SimilarTo(m));
  TFormulaType o;
  ASSERT_TRUE(o.parseFormulaStr("@7 + 4"));
  EXPECT_FALSE(o.SimilarTo(m));
  // Operands with only a separator between them, outside if and integral, are
  // refused as "@1 @2" is (they made a root of operation "?").
  for (const char* text : {"@1;@2", "@1 + 2;3", "sin(@1;@2)", "@1:@2", "if(@1;@2;@3);@4", "if((@1;@2);@3;@4)",
                           "@1>1:30"}) {
    TFormulaType two;
    EXPECT_FALSE(two.parseFormulaStr(text)) << text;
  }
}

// Type 0 operands are addresses, type 1 constants and type 2 indexes of earlier results; operation
// 00 loads. For "2^3^2" the steps load 3, raise it to 2 giving 9 as result 1, load 2, then raise
// it to result 1, giving 512. Comparisons such as "=", "<=" and ">=" share the code BE.
TEST(FrmLegacyBin, Steps) {
  struct Case {
    const char* text;
    const char* steps;
  } cases[] = {
      {"@1+@2*@3", "(00,0,2)(0C,0,3)(00,0,1)(0A,2,1)"},
      {"(@1+@2)*@3", "(00,0,1)(0A,0,2)(0C,0,3)"},
      {"2^3^2", "(00,1,3)(0E,1,2)(00,1,2)(0E,2,1)"},
      {"@1 le @2", "(00,0,1)(BE,0,2)"},
      {"@1<=@2", "(00,0,1)(BE,0,2)"},
      {"@1 eq @2", "(00,0,1)(BE,0,2)"},
      {"@1=@2", "(00,0,1)(BE,0,2)"},
      {"@1 >= @2", "(00,0,1)(BE,0,2)"},
      {"@1 bwand @2", "(00,0,1)(0F,0,2)"},
      {"@1 BWOR @2", "(00,0,1)(10,0,2)"},
      {"now", "(00,3,0)"},
      {"time() + 1", "(00,3,0)(0A,1,1)"},
      {"@5>1:30", "(00,0,5)(13,1,5400)"},
      {"12:00:05", "(00,1,43205)"},
      {"sin(@1)*sin(@2)", "(67,0,1)(67,0,2)(00,2,0)(0C,2,1)"},
      {"sin @1 + @2", "(00,0,1)(0A,0,2)(67,2,1)"},
      {"@1 dbl @2 = 3", "(00,0,2)(BE,1,3)(00,0,1)(14,2,1)"},
      {"integral(@1;@2)", "(6D,0,2)(00,0,1)"},
      {"integral_kvr(@1;@2)", "(6D,0,2)(00,0,1)"},
      // ";" does not pop operators: the comparison takes @2 and @3.
      {"if(@1>5;@2;@3)", "(00,0,2)(13,0,3)(6E,2,1)(00,0,1)"},
      {"340000000000000000000000000000000000000", "(00,1,3.4E38)"},
      {"not @1 and @2 or @3 < 1,5", "(00,0,1)(0F,0,2)(00,0,3)(12,1,1.5)(00,2,1)(10,2,3)(64,2,5)"},
      {"", "Parse Error: empty formula |-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.text), c.steps) << c.text;
  // With emptyIsError off, empty or blank text succeeds and yields no steps, hence the empty
  // string.
  EXPECT_EQ(Steps("", false), "");
  EXPECT_EQ(Steps("  ", false), "");
}

// Positions count from 1, and an unclosed parenthesis is reported one past the end, so "(@1" gives
// 4. Rewriting must not shift them: in "@1 > 12:00:05 + x" the time shrinks to 43205, three
// characters shorter, yet x is still reported at 17 and not 14.
TEST(FrmLegacyBin, Errors) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"2(@1)", "Parse Error: Missing operator at 2 |2"},
      {"@12x", "Parse Error: Unknown Component Beginning at 4 |4"},
      {"(@1", "Parse Error: Parenthesis Mismatch. Beginning at: 4 |4"},
      {"@1)", "Parse Error: Parenthesis Mismatch. Beginning at: 3 |3"},
      {"@", "Parse Error: Parsing Object address. Beginning at: 1 |1"},
      {"@1@2", "Parse Error: Parsing Object address. Beginning at: 1 |1"},
      {"1.2.3", "Parse Error: '1.2.3' is not a valid floating point value. Beginning at: 1 |1"},
      {"1,2,3+@1", "Parse Error: '1,2,3' is not a valid floating point value. Beginning at: 1 |1"},
      {"@1+", "Convert Error: Formula is erroneous. |-1"},
      {"sin()", "Convert Error: Formula is erroneous. |-1"},
      {"@1 % 2", "Convert Error: Operator \"%\" has no binary form. Beginning at: 4 |4"},
      {"@1 @2", "Parse Error: Missing operator at 4 |4"},
      {"(@1)(@2)", "Parse Error: Missing operator at 5 |5"},
      {"@1 sin(@2)", "Parse Error: Missing operator at 4 |4"},
      // Positions name the caller's text however it was rewritten.
      {"@1=@2+x", "Parse Error: Unknown Component Beginning at 7 |7"},
      {"@1 <= 2 + x", "Parse Error: Unknown Component Beginning at 11 |11"},
      {"@1 > 12:00:05 + x", "Parse Error: Unknown Component Beginning at 17 |17"},
      {"now() + 1:30 + 2(@1)", "Parse Error: Missing operator at 17 |17"},
      {"@1 = 1,5,5", "Parse Error: '1,5,5' is not a valid floating point value. Beginning at: 6 |6"},
      {"(@1 = 2", "Parse Error: Parenthesis Mismatch. Beginning at: 8 |8"},
      // ":" and ";" separate only the arguments of if and integral.
      {"@1 + 2;3", "Parse Error: Missing operator at 7 |7"},
      {"sin(@1;@2)", "Parse Error: Missing operator at 7 |7"},
      {"@1;@2", "Parse Error: Missing operator at 3 |3"},
      {"if((@1;@2);3;4)", "Parse Error: Missing operator at 7 |7"},
      // Nor are clock times read where "if" stands: the colon is no separator there.
      {"@1 > 12:30 + if(@2;1;2)", "Parse Error: Missing operator at 8 |8"},
      // A constant below single precision would reach the device as 0.
      {"@1/0.00000000000000000000000000000000000000000000000001", "Parse Error: Floating point underflow. Beginning at: 4 |4"},
      // With "if" in the text, "now" is not rewritten and is no keyword.
      {"if(@1>now;1;2)", "Parse Error: Unknown Component Beginning at 7 |7"},
      // A constant beyond single precision would reach the device as infinity.
      {"@1+400000000000000000000000000000000000000", "Parse Error: Floating point overflow. Beginning at: 4 |4"},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.text), c.want) << c.text;
  TFormulaMembersList l;
  std::string err;
  std::int32_t pos = -1;
  // The callback gets the address digits without the "@". Returning false refuses the address, and
  // its message is placed in the parse error along with the position of the "@".
  auto refuse7 = [](const std::string& a, std::string& msg) {
    if (a != "7") return true;
    msg = "No object 7";
    return false;
  };
  EXPECT_FALSE(formulaToBinRPN("@1 + @7", l, err, pos, true, refuse7));
  EXPECT_EQ(err, "Parse Error: No object 7. Beginning at: 6");
  EXPECT_EQ(pos, 6);
  EXPECT_TRUE(formulaToBinRPN("@1 + @8", l, err, pos, true, refuse7));
  // A formula longer than the buffer is refused.
  std::string longText = "@1";
  // This makes 2 + 1100*3 = 3302 characters.
  for (int i = 0; i < 1100; ++i) longText += "+@1";
  // Just the start of the message is compared, which leaves the reported position open.
  EXPECT_EQ(Steps(longText).rfind("Parse Error: Formula too long. Beginning at: ", 0), 0u);
}

// Times become seconds from at most three parts: "1:2:3:4" gives 3600 + 120 + 3 = 3723 and the
// fourth part adds nothing. Empty parts count as zero, and each spelling of the current time
// becomes T.
TEST(FrmLegacyBin, Preprocess) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"@3>1:30", "@3>5400"},
      {"12:00:05", "43205"},
      {"now()+now+time()+time", "T+T+T+T"},
      {"1:30+1:30", "5400+5400"},
      {"::", "0"},
      {"1:2:3:4", "3723"},
  };
  for (const auto& c : cases) EXPECT_EQ(PreprocessBinFormula(c.text), c.want) << c.text;
  // An hour count this large is refused with an exception, so callers of the preprocessing step
  // must be ready for EConvertError.
  EXPECT_THROW(PreprocessBinFormula("@1>99999999999:00"), EConvertError);
}
