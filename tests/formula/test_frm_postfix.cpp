/*
 * Exercises the path of a formula from text to its two compiled forms. The text is split into
 * infix tokens and reordered to postfix, and the postfix list then becomes either a node tree or a
 * list of binary steps. Helpers run this chain and reduce the result to a short string, so many
 * tests are tables of formula, dialect and expected string. The last tests look at single stages
 * directly: support checks on the tokens, rendering and word layout of steps, and number
 * formatting. Each helper call builds fresh lists, so no case depends on an earlier one.
 */
#include <gtest/gtest.h>

#include "setup_KalvexXML_Formula.h"
#include "setup_binfrm.h"
#include "setup_frm_numbers.h"

using namespace gw;

namespace {

// Keeps both token lists next to the outcome of the postfix stage, so a test can inspect the
// order, the last token or the error from one call.
struct Compiled {
  TFrmTokenList infix, postfix;
  TFrmToken result;
};

// The infix list must be filled before InfixToPostfixT reads it, and both calls get the same
// dialect because precedence depends on it. An error is not thrown but sits in result, with the
// offending token and its position.
Compiled Postfix(const std::string& s, TFrmRulesType dialect = frmC) {
  Compiled c;
  formulaToTokensT(s, c.infix, dialect);
  c.result = InfixToPostfixT(c.infix, c.postfix, dialect);
  return c;
}

std::string Tree(const std::string& s, TFrmRulesType dialect, TFrmToken* res = nullptr) {
  Compiled c = Postfix(s, dialect);
  std::unique_ptr<TXMLFormula> root;
  TFrmToken r = PostfixToXML(c.postfix, root, SelectFormulaRules(dialect));
  if (res) *res = r;
  return root ? root->InfixStr() : std::string("<none>");
}

// Shape of the tree: op(children...) with leaves as their text.
std::string Shape(const TXMLFormulaLegacyBase& n) {
  // An addrSt of "0" marks a leaf that holds no address, so its constant text is taken. Testing
  // for children first matters, since an operator node has no text of its own to show here.
  if (n.variables.empty()) return n.addrSt() != "0" ? "@" + n.addrSt() : n.ConstStr();
  std::string r = n.opStr() + "(";
  for (std::size_t i = 0; i < n.variables.size(); ++i) r += (i ? "," : "") + Shape(*n.variables[i]);
  return r + ")";
}

// Shows the nesting that the infix rendering can hide: add(@1,@2,@3) is one node with three
// children, add(@1,add(@2,@3)) is two nodes.
std::string ShapeOf(const std::string& s, TFrmRulesType dialect) {
  Compiled c = Postfix(s, dialect);
  std::unique_ptr<TXMLFormula> root;
  PostfixToXML(c.postfix, root, SelectFormulaRules(dialect));
  return root ? Shape(*root) : "<none>";
}

// Writes each step as (operation in hex, operand type, operand). For example (0A,0,2) adds address
// 2 to the running result, and (0C,1,3) multiplies it by the constant 3.
std::string Steps(const std::string& s, TFrmRulesType dialect = frmC) {
  Compiled c = Postfix(s, dialect);
  TFormulaMembersList l;
  TFrmToken r = PostfixToBin(c.postfix, l, SelectFormulaRules(dialect));
  // A failed conversion yields the offending token instead of steps, so a table can expect a
  // refusal in the same column as a step list.
  if (r.hasError()) return "error at " + r.token;
  std::string out;
  for (int i = 0; i < l.Count(); ++i) {
    const FormulaMember& m = l[i];
    char buf[64];
    // Operand type 1 stores the bits of a single precision number, which would be unreadable as an
    // integer. The other types hold an address or a step index and are printed as they are.
    std::string v = m.operandType == 1 ? BinConstText(m.operand) : std::to_string(m.operand);
    std::snprintf(buf, sizeof buf, "(%02X,%d,%s)", m.operation, m.operandType, v.c_str());
    out += buf;
  }
  return out;
}

}  // namespace

// Covers precedence, associativity and the dialects. Power groups from the right, so 2 ^ 3 ^ 2
// gives "2 3 2 ^ ^", while minus and divide group from the left. In frmB a function without
// parentheses takes the whole sum after it, in frmC just the next operand.
TEST(FrmPostfix, Order) {
  struct Case {
    const char* text;
    TFrmRulesType d;
    const char* want;
  } cases[] = {
      {"@1 + @2 * @3", frmC, "@1 @2 @3 * +"},
      {"2 ^ 3 ^ 2", frmC, "2 3 2 ^ ^"},
      {"@1 - @2 + @3", frmC, "@1 @2 - @3 +"},
      {"@1 / @2 * @3", frmC, "@1 @2 / @3 *"},
      {"if(@1 > 0; 1; 2)", frmC, "@1 0 > 1 2 if|3"},
      {"if(now(); 1; 2)", frmC, "now|0 1 2 if|3"},
      {"if(now(); now(); 1)", frmC, "now|0 now|0 1 if|3"},
      {"sin @1 + 2", frmC, "@1 sin|1 2 +"},
      {"sin @1 + 2", frmB, "@1 2 + sin|1"},
      {"@1 dbl @2 + 1", frmB, "@1 @2 1 + dbl"},
      {"@1 dbl @2 + 1", frmC, "@1 @2 dbl 1 +"},
      {"(@1 + @2) * 3", frmC, "@1 @2 + 3 *"},
      {"-5", frmC, "5 -"},
      {"pyMean(@1; 2)", frmC, "@1 2 pyMean|2"},
      {"@1 or @2 and not @3", frmC, "@1 @2 @3 not|1 and or"},
      {"@1 < 2 = @2 >= 3", frmC, "@1 2 < @2 3 >= ="},
  };
  for (const auto& c : cases) {
    Compiled p = Postfix(c.text, c.d);
    EXPECT_FALSE(p.result.hasError()) << c.text << ": " << p.result.ErrText();
    std::string got;
    for (const auto& t : p.postfix) {
      if (!got.empty()) got += ' ';
      got += t.token;
      // The argument count is part of the expected text because the later stages need it to know
      // how many operands a function takes from the list: "now|0" takes none, "if|3" takes three.
      if (t.typ == ftt_fun) got += "|" + std::to_string(t.argc);
    }
    EXPECT_EQ(got, c.want) << c.text;
  }
}

// Positions count from 1 in the formula text. A wrong argument count is reported at the function
// name, not at the surplus argument, so "sin(1; 2)" gives position 1. A separator outside any call
// is itself the error, at position 2 in "1; 2".
TEST(FrmPostfix, Errors) {
  struct Case {
    const char* text;
    const char* token;
    TTokenErrType err;
    int pos;
  } cases[] = {
      {"sin()", "sin", ftet_missing_arg, 1},
      {"sin(1; 2)", "sin", ftet_over_max_arg, 1},
      {"now(1)", "now", ftet_over_max_arg, 1},
      {"integral_kvr(@1)", "integral_kvr", ftet_missing_arg, 1},
      {"integral(@1; @2; @3)", "integral", ftet_over_max_arg, 1},
      {"integral_kvr(@1; @2; @3)", "integral_kvr", ftet_over_max_arg, 1},
      {"if(@1; 2; 3; 4)", "if", ftet_over_max_arg, 1},
      {"if()", "if", ftet_missing_arg, 1},
      {"1; 2", ";", ftet_postfix_fail, 2},
      {"(@1 + 2", "(", ftet_parenthesis_mismatch, 1},
      {"@1 + 2)", ")", ftet_parenthesis_mismatch, 7},
      {"@1 @2", "@2", ftet_missing_operator, 4},
  };
  for (const auto& c : cases) {
    Compiled p = Postfix(c.text);
    EXPECT_EQ(p.result.token, c.token) << c.text;
    EXPECT_EQ(p.result.errType, c.err) << c.text;
    EXPECT_EQ(p.result.pos, c.pos) << c.text;
  }
  // Allowed argument counts pass.
  for (const char* ok : {"integral(@1)", "integral(@1; @2)", "integral_kvr(@1; @2)", "if(@1)", "py(1;2;3;4;5)", "now"})
    EXPECT_FALSE(Postfix(ok).result.hasError()) << ok;
  EXPECT_EQ(Postfix("(@1 + 2").result.ErrText(), "Mismatching parenthesis \"(\" (at 1)");
}

// A call whose arguments are plain addresses or constants, or that has none, is marked
// fop_py_simple. An expression such as @1 + 1 as argument makes it fop_py. The call comes last in
// postfix order, which is why the last token is examined.
TEST(FrmPostfix, SimplePythonCall) {
  Compiled a = Postfix("pyMean(@1; 2)");
  EXPECT_EQ(a.postfix.LastOrInit().opType, fop_py_simple);
  EXPECT_EQ(a.postfix.LastOrInit().argc, 2);
  EXPECT_EQ(Postfix("pyMean(@1 + 1)").postfix.LastOrInit().opType, fop_py);
  EXPECT_EQ(Postfix("py_x()").postfix.LastOrInit().opType, fop_py_simple);
}

// Folding merges a chain of one operator into a single node. frmC folds left chains of plus and
// minus but keeps multiply in pairs; frmN folds multiply too, and plus across parentheses. A
// right-hand minus group stays nested even in frmN, since 5-(3-1) is 3 but 5-3-1 is 1.
TEST(FrmTree, FoldingAndRendering) {
  struct Case {
    const char* text;
    TFrmRulesType d;
    const char* shape;
    const char* infix;
  } cases[] = {
      {"@1 + @2 + @3", frmC, "add(@1,@2,@3)", "@1+@2+@3"},
      {"@1 - @2 - @3", frmC, "sub(@1,@2,@3)", "@1-@2-@3"},
      {"@1 - (@2 - @3)", frmC, "sub(@1,sub(@2,@3))", "@1-(@2-@3)"},
      {"@1 - (@2 - @3)", frmN, "sub(@1,sub(@2,@3))", "@1-(@2-@3)"},
      {"@1 + (@2 + @3)", frmC, "add(@1,add(@2,@3))", "@1+(@2+@3)"},
      {"@1 + (@2 + @3)", frmN, "add(@1,@2,@3)", "@1+@2+@3"},
      {"@1 * @2 * @3", frmC, "mul(mul(@1,@2),@3)", "(@1*@2)*@3"},
      {"@1 * @2 * @3", frmN, "mul(@1,@2,@3)", "@1*@2*@3"},
      {"@1 * @2 * @3", frmB, "mul(mul(@1,@2),@3)", "(@1*@2)*@3"},
      {"@1 + @2 * 3", frmC, "add(@1,mul(@2,3))", "@1+(@2*3)"},
      {"@1 & @2 and @3", frmC, "and(@1,@2,@3)", "@1and@2and@3"},
      {"@1 xor @2 xor @3", frmC, "xor(xor(@1,@2),@3)", "(@1xor@2)xor@3"},
      {"@1 xor @2 xor @3", frmN, "xor(@1,@2,@3)", "@1xor@2xor@3"},
      {"if(@1 > 0; 1; 2)", frmC, "if(gt(@1,0),1,2)", "if(@1>0;1;2)"},
      {"@7", frmC, "assign(@7)", "@7"},
      {"@pump.on and @2", frmC, "and(@pump.on,@2)", "(@pump.on)and@2"},
      {"1,5 + 007", frmC, "add(1.5,7)", "1,5+007"},
      {"@1 eq @2", frmC, "eq(@1,@2)", "@1=@2"},
      {"@1 ge 2", frmC, "ge(@1,2)", "@1>=2"},
      {"sin(@1 + 2) * 3", frmC, "mul(sin(add(@1,2)),3)", "sin(@1+2)*3"},
      {"pyMean(@1; 2)", frmC, "pyMean(@1,2)", "pyMean(@1;2)"},
      {"@1 dbl @2 + 1", frmB, "dbl(@1,add(@2,1))", "@1dbl(@2+1)"},
      {"@1 - @2 + @3", frmC, "add(sub(@1,@2),@3)", "(@1-@2)+@3"},
      {"2 ^ 3 ^ 2", frmC, "pow(2,pow(3,2))", "2^(3^2)"},
      // A word operator next to a word or number keeps a blank, or they read as one name.
      {"pyMean & 2 xor 222", frmC, "xor(and(pyMean,2),222)", "(pyMean and 2)xor 222"},
      {"pyMean2 & 222", frmC, "and(pyMean2,222)", "pyMean2 and 222"},
  };
  // Shape and rendering are checked separately because they differ for constants: "1,5 + 007" has
  // the node values 1.5 and 7, yet the rendering keeps the digits as written.
  for (const auto& c : cases) {
    EXPECT_EQ(ShapeOf(c.text, c.d), c.shape) << c.text << " d=" << int(c.d);
    EXPECT_EQ(Tree(c.text, c.d), c.infix) << c.text << " d=" << int(c.d);
  }
  // The rendering reads back as the same tree.
  EXPECT_EQ(ShapeOf(Tree("pyMean & 2 xor 222", frmC), frmC), "xor(and(pyMean,2),222)");
  EXPECT_EQ(ShapeOf(Tree("pyMean2 & 222", frmC), frmC), "and(pyMean2,222)");
}

// A formula that is a lone address still gets an operator root: an assign node with one leaf below
// it. The leaf also reports "assign" as its operator, so it is the address, not the operator, that
// tells the two apart.
TEST(FrmTree, NodeProperties) {
  Compiled c = Postfix("@7");
  std::unique_ptr<TXMLFormula> root;
  EXPECT_FALSE(PostfixToXML(c.postfix, root, FrmRulesC()).hasError());
  // ASSERT ends the test here when there is no tree; with EXPECT the test would go on and
  // dereference a null root.
  ASSERT_TRUE(root);
  EXPECT_EQ(root->opStr(), "assign");
  EXPECT_EQ(root->operand(), fop_Assign);
  const auto& leaf = *root->child(0);
  EXPECT_EQ(leaf.addr(), 7);
  EXPECT_EQ(leaf.addrSt(), "7");
  EXPECT_EQ(leaf.opStr(), "assign");
  EXPECT_EQ(leaf.text(), "@7");
  auto copy = root->MakeCopy();
  EXPECT_TRUE(copy->SimilarTo(*root));
  EXPECT_EQ(XMLFormulaToXmlText(*root), "<Node op=\"assign\">\n  <Node op=\"assign\" addr=\"7\" />\n</Node>\n");
}

// The postfix stage accepts "-5" as "5 -", so the missing left operand shows up when the tree is
// built. An empty text gives the same error type, with position -1 instead of a place in the text.
TEST(FrmTree, Failures) {
  TFrmToken r;
  EXPECT_EQ(Tree("-5", frmC, &r), "<none>");
  EXPECT_EQ(r.token, "-");
  EXPECT_EQ(r.errType, ftet_xml_convert);
  Tree("", frmC, &r);
  EXPECT_EQ(r.errType, ftet_xml_convert);
  EXPECT_EQ(r.pos, -1);
}

// Operation 00 loads a value and operand type 2 names an earlier step by its index from 0. In (@1
// + @2) * (@3 + @4), steps 0-1 and 2-3 compute the sums, step 4 reloads the result of step 1 and
// step 5 multiplies it by that of step 3. A clock time becomes seconds: 12:30 is 12*3600 + 30*60 =
// 45000.
TEST(FrmBin, StepImages) {
  struct Case {
    const char* text;
    const char* steps;
    const char* infix;
  } cases[] = {
      {"@5", "(00,0,5)", "@5"},
      {"sin(@1)", "(67,0,1)", "sin(@1)"},
      {"(@1 + @2) * 3", "(00,0,1)(0A,0,2)(0C,1,3)", "(@1+@2)*3"},
      {"@1 * (@2 + @3)", "(00,0,2)(0A,0,3)(00,0,1)(0C,2,1)", "@1*(@2+@3)"},
      {"(@1 + @2) * (@3 + @4)", "(00,0,1)(0A,0,2)(00,0,3)(0A,0,4)(00,2,1)(0C,2,3)", "(@1+@2)*(@3+@4)"},
      {"sin(@1 + @2)", "(00,0,1)(0A,0,2)(67,2,1)", "sin(@1+@2)"},
      {"sin(@1) * sin(@2)", "(67,0,1)(67,0,2)(00,2,0)(0C,2,1)", "sin(@1)*sin(@2)"},
      {"now", "(00,3,0)", "time"},
      {"now() + 1", "(00,3,0)(0A,1,1)", "time+1"},
      {"@1 > 12:30", "(00,0,1)(13,1,45000)", "@1>45000"},
      {"2 ^ 3 ^ 2", "(00,1,3)(0E,1,2)(00,1,2)(0E,2,1)", "2^(3^2)"},
      {"0,1 + 2.5", "(00,1,0.1)(0A,1,2.5)", "0.1+2.5"},
      {"@1 and @2 or @3", "(00,0,1)(0F,0,2)(10,0,3)", "(@1and@2)or@3"},
      {"@1 dbl 2", "(00,0,1)(14,1,2)", "@1dbl2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Steps(c.text), c.steps) << c.text;
    Compiled p = Postfix(c.text);
    // The steps are converted a second time because Steps returns text alone, while the rendering
    // needs the list itself.
    TFormulaMembersList l;
    PostfixToBin(p.postfix, l, FrmRulesC());
    EXPECT_EQ(l.InfixStr(), c.infix) << c.text;
  }
  EXPECT_EQ(Steps("-5"), "error at -");
}

// An address the step's operand cannot hold is refused, never sent as another address.
TEST(FrmBin, AddressesOutsideTheOperand) {
  // 2147483647 is the largest signed 32-bit value, so the pair around it pins the limit exactly.
  // Leading zeros do not count, and a named address has no number to store.
  struct Case {
    const char* text;
    const char* steps;
  } cases[] = {
      {"@2147483647", "(00,0,2147483647)"},
      {"@0012 + 1", "(00,0,12)(0A,1,1)"},
      {"@2147483648", "error at @2147483648"},
      {"@1 + @99999999999", "error at @99999999999"},
      {"@pump.on", "error at @pump.on"},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.text), c.steps) << c.text;
  Compiled p = Postfix("@1 * @99999999999");
  TFormulaMembersList l;
  TFrmToken r = PostfixToBin(p.postfix, l, FrmRulesC());
  EXPECT_EQ(r.errType, ftet_bin_convert);
  EXPECT_EQ(r.ErrText(), "Bin conversion failed at \"@99999999999\" (at 6)");
}

// A constant beyond single precision would reach the device as infinity.
TEST(FrmBin, ConstantsBeyondSinglePrecision) {
  // The largest single precision value is about 3.4028E38, so 3.4E38 passes and 4E38 does not. The
  // strings are written out in digits because the formula syntax is tested here with plain decimal
  // constants.
  const std::string big = "4" + std::string(38, '0');  // 4E38
  struct Case {
    std::string text;
    std::string steps;
  } cases[] = {
      {"34" + std::string(37, '0'), "(00,1,3.4E38)"},
      {big, "error at " + big},
      {"@1 + " + big + ",5", "error at " + big + ",5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Steps(c.text), c.steps) << c.text;
  Compiled p = Postfix("@1 * " + big);
  TFormulaMembersList l;
  TFrmToken r = PostfixToBin(p.postfix, l, FrmRulesC());
  EXPECT_EQ(r.errType, ftet_bad_const);
  EXPECT_EQ(r.ErrText(), "Bad or inaccurate constant \"400000000000000...000000\" (at 6)");
}

// These checks read the infix tokens before any conversion, and ftet_init stands for no error. The
// two targets differ in both directions: clock times and now suit the steps but not the tree,
// named addresses and % suit the tree but not the steps.
TEST(FrmBin, SupportChecks) {
  struct Case {
    const char* text;
    TTokenErrType bin;
    TTokenErrType xml;
  } cases[] = {
      {"@1 + @2", ftet_init, ftet_init},
      {"@1 % 2", ftet_op_notsupported, ftet_init},
      {"log(@1)", ftet_op_notsupported, ftet_op_notsupported},
      {"exp(@1)", ftet_op_notsupported, ftet_op_notsupported},
      {"now + 1", ftet_init, ftet_op_notsupported},
      {"@1 > 12:30", ftet_init, ftet_timeconst_notsupported},
      {"@pump.on + 1", ftet_nameaddr_notsupported, ftet_init},
      {"if(@1; 2; 3)", ftet_op_notsupported, ftet_init},
      {"@1 <= 2", ftet_op_notsupported, ftet_init},
      {"pyX(@1)", ftet_op_notsupported, ftet_init},
  };
  for (const auto& c : cases) {
    TFrmTokenList l;
    formulaToTokens(c.text, l);
    EXPECT_EQ(CheckBinSupport(l).errType, c.bin) << c.text;
    EXPECT_EQ(CheckXMLSupport(l).errType, c.xml) << c.text;
  }
}

TEST(FrmBin, Rendering) {
  // Renders a list of one step, which allows operation and operand combinations that no formula
  // text needs to produce.
  auto one = [](std::uint8_t op, std::uint8_t type, std::uint32_t v) {
    TFormulaMembersList l;
    l.AddNew().setV(0, op, type, v);
    return l.InfixStr();
  };
  EXPECT_EQ(TFormulaMembersList().InfixStr(), "");
  EXPECT_EQ(one(0, 1, SingleToBits(2.5f)), "2.5");
  EXPECT_EQ(one(0, 0, 17), "@17");
  EXPECT_EQ(one(0, 3, 0), "time");
  EXPECT_EQ(one(0, 7, 0), "?");
  EXPECT_EQ(one(0, 1, SingleToBits(0.1f)), "0.1");
  for (std::uint8_t code : {190, 109, 110, 55}) EXPECT_EQ(one(code, 0, 3), "@3") << int(code);
  // A binary step first, or an operand naming a later step, renders as "".
  EXPECT_EQ(one(0x0A, 0, 1), "");
  EXPECT_EQ(one(0, 2, 0), "");
  TFormulaMembersList l;
  l.AddNew().setV(0, 0, 0, 1);
  // Step 1 names step 5 in a list of two. InfixStr answers such a list with an empty string,
  // whereas BinRPNToInfix throws, so a direct caller has to handle the exception.
  l.AddNew().setV(0, 0x0A, 2, 5);
  EXPECT_EQ(l.InfixStr(), "");
  EXPECT_THROW(BinRPNToInfix(l), std::out_of_range);
}

// Pins the layout of a step: formula ID, then operand type in the high byte and operation in the
// low byte, then the operand with its low word first. Operation 12 with type 1 gives 0x010C, and
// 0x3F800000, the bits of 1.0, gives 0x0000, 0x3F80. In the byte form each word has its low byte
// first.
TEST(FrmBin, WordImage) {
  FormulaMember m;
  m.setV(2, 12, 1, 0x3F800000);
  auto w = m.ToWords();
  EXPECT_EQ(w, (std::array<std::uint16_t, 4>{0x0002, 0x010C, 0x0000, 0x3F80}));
  auto b = m.ToBytes();
  EXPECT_EQ(b, (std::array<std::uint8_t, 8>{0x02, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x80, 0x3F}));
  FormulaMember r;
  r.FromBytes(b.data());
  EXPECT_EQ(r, m);
  FormulaMember q;
  q.FromWords({0xFFFF, 0x03BE, 0x1234, 0xABCD});
  EXPECT_EQ(q.formulaID, 0xFFFF);
  EXPECT_EQ(q.operation, 0xBE);
  EXPECT_EQ(q.operandType, 3);
  EXPECT_EQ(q.operand, 0xABCD1234u);
}

// With 7 significant digits, 1234567 stays plain while 12345678 needs an exponent. The choice is
// made on the rounded value, as 9999999.5 becomes 1E7. Small values switch between 0.0001 and
// 1E-5.
TEST(FrmNumbers, GeneralFormat) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {0, "0"},           {1, "1"},          {-2.5, "-2.5"},          {0.1f, "0.1"},
      {1234567, "1234567"}, {12345678, "1.234568E7"}, {1e7, "1E7"},  {0.0001, "0.0001"},
      {0.00001, "1E-5"},  {0.000123456789, "0.0001234568"}, {3.14159265, "3.141593"},
      {45000, "45000"},   {1.5e-7, "1.5E-7"}, {100, "100"},          {9999999.5, "1E7"},
      {16777216.0f, "1.677722E7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.v, 7), c.want) << c.v;
  double d;
  EXPECT_TRUE(TryReadDecimal("1.5", d));
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(TryReadDecimal(".5", d));
  // A second point, an exponent and a point without digits are refused, although ".5" is accepted,
  // so the exponent form that FloatToStrGeneral can write does not read back here.
  EXPECT_FALSE(TryReadDecimal("1.2.3", d));
  EXPECT_FALSE(TryReadDecimal("1e5", d));
  EXPECT_FALSE(TryReadDecimal(".", d));
}
