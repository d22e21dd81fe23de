/*
 * Checks how formula text is cut into typed tokens and what those tokens carry, such as position,
 * nesting level and error kind. Most tests cut a text through Tok and then query the list or
 * compare it, through Describe, with a compact expected string; others build single tokens to
 * check error texts and how two tokens combine. The last test compares the short path for two
 * addresses around one operator with the general scanner, field by field.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "setup_frmc.h"

using namespace gw;

namespace {

TFrmTokenList Tok(const std::string& s) {
  TFrmTokenList l;
  formulaToTokens(s, l);
  return l;
}

// One item per token: text, then "/E<kind>" for an error kind and "/T<type>".
std::string Describe(const TFrmTokenList& l) {
  std::string r;
  for (const auto& t : l) {
    // Blanks are left out, so the expected texts say nothing about them: "@1 @2" gives "@1/2
    // @2/2E7" although the list has three tokens. The numbers are enum values, so reordering
    // either enum breaks the table.
    if (t.typ == ftt_ws) continue;
    if (!r.empty()) r += ' ';
    r += t.token + "/" + std::to_string(int(t.typ));
    if (t.errType != ftet_init) r += "E" + std::to_string(int(t.errType));
  }
  return r;
}

}  // namespace

TEST(FrmTokens, EdgeCases) {
  // An error sits on the token that breaks the rule, and scanning goes on behind it. "1 + * 2"
  // marks the second operator, "@12abc" is cut into a good address and an error rest, and "< =" is
  // two operators because a blank parts them.
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"[C]", "[C]/12"},
      {"[C][N]@1", "[C]/12 [N]/12 @1/2"},
      {"@1[C]", "@1/2 [C]/11E2"},
      {"@", "@/11E2"},
      {"@12abc", "@12/2 abc/11E2"},
      {"@12.abc", "@12.abc/2"},
      {"@abc.def", "@abc.def/2"},
      {".5", ".5/11E2"},
      {"5.", "5./11E2"},
      {"1.2.3", "1.2.3/11E2"},
      {"1,5", "1,5/1"},
      {"@1 > 12:30", "@1/2 >/4 12:30/3"},
      {"if(@1 > 0: 1: 2)", "if/6 (/7 @1/2 >/4 0/1 :/10 1/1 :/10 2/1 )/8"},
      {"if(@1 > 0; 12:30; 1)", "if/6 (/7 @1/2 >/4 0/1 ;/10 12:30/3 ;/10 1/1 )/8"},
      {"AND", "AND/4"},
      {"<=", "<=/4"},
      {"< =", "</4 =/4E4"},
      {"sqrt sqr log10 log", "sqrt/6 sqr/6 log10/6 log/6"},
      {"PyMean(@1)", "PyMean/6 (/7 @1/2 )/8"},
      {"@1 @2", "@1/2 @2/2E7"},
      {"1 + * 2", "1/1 +/4 */4E4 2/1"},
      {"if(;", "if/6 (/7 ;/10E6"},
      {"(@1)(@2)", "(/7 @1/2 )/8 (/7E7 @2/2 )/8"},
      {"sinx", "sin/6 x/11E2"},
      {"2 ^ ^ 3", "2/1 ^/5 ^/5E4 3/1"},
      {"@1 + - 2", "@1/2 +/4 -/4E4 2/1"},
      {"(;)", "(/7 ;/10E6 )/8E6"},
      {"1 2", "1/1 2/1E7"},
      {"@1 integral_kvr", "@1/2 integral_kvr/6E7"},
      {"@1 £ 2", "@1/2 £/11E2 2/1"},
      {":", ":/3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(Tok(c.text)), c.want) << c.text;
}

TEST(FrmTokens, ListQueries) {
  TFrmTokenList l = Tok("[N]@1 + 2");
  EXPECT_EQ(l.Text(TTokenTypeSet{ftt_special}), "@1 + 2");
  EXPECT_EQ(l.Text(), "[N]@1 + 2");
  EXPECT_EQ(l.rulesE(), frmN);
  EXPECT_EQ(l.parsedWith, frmN);
  EXPECT_TRUE(l.AllSpecial("[N]"));
  EXPECT_FALSE(Tok("[N][C]@1").AllSpecial("[N]"));
  EXPECT_TRUE(Tok("[C][C]@1").AllSpecial("[C]"));
  EXPECT_FALSE(Tok("@1").AllSpecial("[C]"));
  EXPECT_EQ(Tok("").Count(), 0);
  EXPECT_EQ(Tok("").LastOrErr(), InitialToken());
  EXPECT_EQ(Tok("@1 + 2").LastOrErr().token, "2");
  // Without an error the last token comes back, with errors the first faulty one: here that is @2,
  // not the last token @3.
  EXPECT_EQ(Tok("@1 @2 @3").LastOrErr().token, "@2");
  EXPECT_EQ(Tok("if(now(); 1)").TextC(), "if|? ( now|? ( ) ; \" \" 1 )");
  EXPECT_EQ(Tok("12:30 x").TextC(), "12:30|T \" \" x|E");
  // The quote does not delimit a string for the scanner: the input gives three tokens, each is
  // quoted, and a quote inside a token is doubled.
  EXPECT_EQ(Tok("\"a b\"").TextS(), "\"\"\"a\" \" \" \"b\"\"\"");
  EXPECT_EQ(Tok("@1").TokenOrInit(5), InitialToken());
}

TEST(FrmTokens, PositionsCountCharacters) {
  // "ä" takes two UTF-8 bytes but is one character; "😀" is two UTF-16 code units.
  TFrmTokenList l = Tok("ä+@1");
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l[0].token, "ä");
  EXPECT_EQ(l[1].pos, 2);
  EXPECT_EQ(l[2].pos, 3);
  TFrmTokenList e = Tok("😀 @1");
  ASSERT_EQ(e.Count(), 3);
  EXPECT_EQ(e[0].token, "😀");
  EXPECT_EQ(e[2].pos, 4);
  EXPECT_EQ(e.Text(), "😀 @1");
}

TEST(FrmTokens, Levels) {
  TFrmTokenList l = Tok("(@1 + (@2)) * 3");
  std::vector<std::pair<std::string, int>> got;
  for (const auto& t : l)
    if (t.typ != ftt_ws) got.emplace_back(t.token, t.lvl);
  // An opening parenthesis carries the position of its partner, and a closing one likewise; the
  // tokens between them carry the position of the opening one, and those outside carry 0. The
  // outer pair stands at 1 and 11, the inner one at 7 and 10.
  std::vector<std::pair<std::string, int>> want = {{"(", 11}, {"@1", 1}, {"+", 1}, {"(", 10}, {"@2", 7},
                                                   {")", 7},  {")", 1},  {"*", 0}, {"3", 0}};
  EXPECT_EQ(got, want);
  // An unmatched ")" keeps 0, an unmatched "(" its own position.
  TFrmTokenList u = Tok(") (@1");
  EXPECT_EQ(u[0].lvl, 0);
  EXPECT_EQ(u[2].lvl, 3);
  EXPECT_EQ(u[3].lvl, 3);
}

TEST(FrmTokens, TimeConstants) {
  // Parts are hours, minutes and seconds, and an empty part counts 0: 12:30 is 12 * 3600 + 30 * 60
  // = 45000. No colon or four parts give 0, and an hour part that is too large drops out, leaving
  // the 60 of its minute.
  struct Case {
    const char* t;
    int s;
  } cases[] = {{"12:30", 45000}, {"1:2:3", 3723}, {":", 0}, {"1:", 3600}, {":5", 300}, {"1:2:3:4", 0}, {"5", 0},
               {"99999999999:1", 60}};
  for (const auto& c : cases) EXPECT_EQ(TimeConstToSeconds(c.t), c.s) << c.t;
}

TEST(FrmTokens, ErrorTexts) {
  TFrmToken t;
  EXPECT_EQ(t.ErrText(), "");
  EXPECT_EQ(EmptyFormulaToken().ErrText(), "Empty formula");
  t.token = "@1";
  t.pos = 4;
  t.typ = ftt_var;
  t.errType = ftet_missing_operator;
  EXPECT_EQ(t.ErrText(), "Missing operator at \"@1\" (at 4)");
  t.errType = ftet_addr_is_DO;
  EXPECT_EQ(t.ErrText(), "Object \"@1\" can not be DO (at 4)");
  t.errType = ftet_custom;
  // A negative position leaves out the "(at ...)" part, while 0 is still printed, as further down.
  t.pos = -1;
  EXPECT_EQ(t.ErrText(), "Unknown error at \"@1\"");
  t.typ = ftt_err;
  t.errType = ftet_init;
  EXPECT_EQ(t.ErrText(), "Unknown error at \"@1\"");
  t.token = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  t.errType = ftet_parse;
  t.pos = 0;
  // Thirty characters are shortened to the first 15, three dots and the last 6, which makes 24; a
  // token of exactly 24 characters is printed whole.
  EXPECT_EQ(t.ErrText(), "Parse error at \"abcdefghijklmno...yz0123\" (at 0)");
  t.token = std::string(24, 'x');
  EXPECT_EQ(t.ErrText(), "Parse error at \"" + std::string(24, 'x') + "\" (at 0)");
}

TEST(FrmTokens, Combination) {
  TFrmToken ok, e1, e2, plain;
  plain.typ = ftt_var;
  plain.token = "@1";
  e1.typ = ftt_err;
  e1.pos = 5;
  e1.token = "x";
  e2.errType = ftet_parse;
  e2.pos = 2;
  e2.token = "y";
  // Of two errors the one further left wins, whatever the order of the operands: position 2 beats
  // 5. An error beats a plain token, and a default token gives way to the other. e1 is an error by
  // its typ, e2 by its errType.
  EXPECT_EQ((e1 * e2).token, "y");
  EXPECT_EQ((e2 * e1).token, "y");
  EXPECT_EQ((ok * plain).token, "@1");
  EXPECT_EQ((plain * ok).token, "@1");
  EXPECT_EQ((plain * e1).token, "x");
  EXPECT_EQ((e1 * plain).token, "x");
}

TEST(FrmTokens, SimilarAndAddress) {
  TFrmTokenList a = Tok("@1 & @2"), b = Tok("@1 and @2"), c = Tok("@01 and @2");
  // "&" and "and" are the same operator, so the lists are similar although the texts differ; "@01"
  // and "@1" are not treated as the same address.
  EXPECT_TRUE(a.SimilarTo(b));
  EXPECT_FALSE(b.SimilarTo(c));
  TFrmToken n = Tok("@pump.on")[0];
  EXPECT_TRUE(n.isNameAddr());
  EXPECT_EQ(n.addr(), "pump.on");
  EXPECT_FALSE(Tok("@12")[0].isNameAddr());
  EXPECT_EQ(Tok("12")[0].addr(), "");
}

// Bytes that are not UTF-8 are tokens of their own kind, kept as they are: the text the
// tokens spell is the text given, and positions count each such byte as a character.
TEST(FrmTokens, BytesThatAreNotUtf8) {
  struct Case {
    std::string text;
    std::string bad;   // the token of the bytes
    std::int32_t pos;  // its position
    std::string message;
  } cases[] = {
      {"@1 +\xFF 2", "\xFF", 5, "Invalid UTF-8 byte \"\\xFF\" (at 5)"},
      {"x\xFE\xFF@1", "\xFE\xFF", 2, "Invalid UTF-8 byte \"\\xFE\\xFF\" (at 2)"},
      {"\xC3\x28", "\xC3", 1, "Invalid UTF-8 byte \"\\xC3\" (at 1)"},          // no continuation byte
      {"\xC3\xA4 \xE2\x82", "\xE2\x82", 3, "Invalid UTF-8 byte \"\\xE2\\x82\" (at 3)"},  // cut sequence
      {"@1+\xED\xA0\x80", "\xED\xA0\x80", 4, "Invalid UTF-8 byte \"\\xED\\xA0\\x80\" (at 4)"},  // a surrogate
      {"\xC0\xAF", "\xC0\xAF", 1, "Invalid UTF-8 byte \"\\xC0\\xAF\" (at 1)"},  // overlong
  };
  for (const auto& c : cases) {
    TFrmTokenList l = Tok(c.text);
    EXPECT_EQ(l.Text(), c.text);
    TFrmToken e;
    for (const auto& t : l)
      if (t.errType == ftet_bad_utf8 && e.token.empty()) e = t;
    EXPECT_EQ(e.errType, ftet_bad_utf8) << c.message;
    EXPECT_EQ(e.token, c.bad);
    // For "\xC3\xA4 \xE2\x82" the two-byte letter is position 1, the blank 2, and the cut sequence
    // starts at 3.
    EXPECT_EQ(e.pos, c.pos);
    EXPECT_EQ(e.ErrText(), c.message);
  }
  // Text that merely is no token stays apart from them.
  TFrmTokenList l = Tok("x\xFF");
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l[0].errType, ftet_parse);
  EXPECT_EQ(l[1].errType, ftet_bad_utf8);
}

// Nesting deeper than the limit marks the parenthesis that exceeds it.
TEST(FrmTokens, NestingLimit) {
  for (int levels : {kMaxFormulaDepth, kMaxFormulaDepth + 1, 30000}) {
    TFrmTokenList l = Tok(std::string(static_cast<std::size_t>(levels), '(') + "@1" +
                          std::string(static_cast<std::size_t>(levels), ')'));
    TFrmToken e = l.LastOrErr();
    if (levels <= kMaxFormulaDepth) {
      EXPECT_FALSE(e.hasError()) << levels;
    } else {
      EXPECT_EQ(e.errType, ftet_too_deep) << levels;
      // The opening parentheses start at position 1 without gaps, so the first one beyond the
      // limit stands at kMaxFormulaDepth + 1, also for 30000 levels.
      EXPECT_EQ(e.pos, kMaxFormulaDepth + 1);
      EXPECT_EQ(e.ErrText(), "Nesting too deep at \"(\" (at " + std::to_string(kMaxFormulaDepth + 1) + ")");
    }
  }
}

// A time constant whose seconds do not fit in 32 bits is refused, not wrapped.
TEST(FrmTokens, TimeConstantsBeyond32Bits) {
  // 596523:14:07 is 2147482800 + 840 + 7 = 2147483647, the largest signed 32-bit value; one second
  // more must be refused.
  struct Case {
    const char* text;
    bool bad;
  } cases[] = {{"@1 > 596523:00", false}, {"@1 > 596523:14:07", false}, {"@1 > 596523:14:08", true},
               {"@1 > 596524:00", true},  {"@1 > 99999999999:00", true}, {"@1 > 0:99999999999", true},
               {"@1 > 12:30", false}};
  for (const auto& c : cases) {
    TFrmTokenList l = Tok(c.text);
    EXPECT_EQ(l.LastOrErr().errType == ftet_bad_const, c.bad) << c.text;
    EXPECT_EQ(TimeConstInRange(l[l.Count() - 1].token), !c.bad) << c.text;
  }
}

// Texts of two addresses around one + - * / are cut without the scanner: every field of
// every token, and the list's own, are what the scanner gives, in every dialect; near
// misses (other operators, blanks, long or missing digits, extra characters) included.
TEST(FrmTokens, TwoAddressesAsTheScannerCutsThem) {
  std::mt19937 rng(29122026);
  auto digits = [&] {
    std::string d;
    // Gives 0 to 11 digits, so addresses without digits and ones too long for 32 bits can both
    // turn up.
    for (unsigned n = rng() % 12; n > 0; --n) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  static const char* const kOps[] = {"+", "-", "*", "/", "+", "-", "*", "/", "^", "%", "&", "=", "<", " ", "@", "+-"};
  static const char* const kAround[] = {"", "", "", "", " ", "x", "@", "+", ".5", ",", "-", "[C]", "[L]"};
  auto pick = [&](auto& table) { return std::string(table[rng() % std::size(table)]); };
  int shortcut = 0;
  for (int i = 0; i < 4000; ++i) {
    const bool plain = rng() % 2;
    // The second "@" is missing in one of eight texts on average, and about half the texts have
    // nothing around them.
    const std::string text = (plain ? "" : pick(kAround)) + "@" + digits() + pick(kOps) +
                             (rng() % 8 ? "@" : "") + digits() + (plain ? "" : pick(kAround));
    for (TFrmRulesType type : {frm_init, frmB, frmC, frmL, frmN}) {
      SCOPED_TRACE(text + " dialect " + std::to_string(type));
      TFrmTokenList got, want;
      formulaToTokensT(text, got, type);
      TokenizeFormula(text, want, SelectFormulaRules(type), true);
      ASSERT_EQ(got.Count(), want.Count());
      EXPECT_EQ(got.FirstErrPos, want.FirstErrPos);
      EXPECT_EQ(got.parsedWith, want.parsedWith);
      for (int k = 0; k < got.Count(); ++k) {
        EXPECT_EQ(got[k].token, want[k].token);
        EXPECT_EQ(got[k].pos, want[k].pos);
        EXPECT_EQ(got[k].typ, want[k].typ);
        EXPECT_EQ(got[k].opType, want[k].opType);
        EXPECT_EQ(got[k].errType, want[k].errType);
        EXPECT_EQ(got[k].argc, want[k].argc);
        EXPECT_EQ(got[k].lvl, want[k].lvl);
      }
      // Counts results of three tokens with an address at both ends, over all five rule types, so
      // at most 20000; the check below makes sure that enough texts really have that form.
      shortcut += got.Count() == 3 && got[0].typ == ftt_var && got[2].typ == ftt_var;
    }
  }
  EXPECT_GT(shortcut, 3000);
}
