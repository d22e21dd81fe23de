#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>

#include "gw_error.h"
#include "gw_text.h"
#include "setup_enumset.h"

namespace gw {
namespace {

struct IntCase {
  const char* text;
  bool ok;
  std::int32_t value;
};

TEST(PlatformIntegerReading, Table) {
  const IntCase cases[] = {
      {"0", true, 0},          {"  42", true, 42},       {"-17", true, -17},
      {"+5", true, 5},         {"$1F", true, 31},        {"0x1f", true, 31},
      {"0X10", true, 16},      {"-$10", true, -16},      {"$FFFFFFFF", true, -1},
      {"010", true, 10},       {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"$100000000", false, 0}, {"", false, 0},
      {"  ", false, 0},        {"-", false, 0},          {"$", false, 0},
      {"12 ", false, 0},       {"1.5", false, 0},        {"abc", false, 0},
      {"0x", false, 0},        {"1e3", false, 0},
      {"999999999", true, 999999999}, {"0000000001", true, 1}, {"9999999999", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << '"' << c.text << '"';
  }
  std::int64_t w = 0;
  EXPECT_TRUE(TryStrToInt64("9223372036854775807", w));
  EXPECT_EQ(w, INT64_MAX);
  EXPECT_FALSE(TryStrToInt64("9223372036854775808", w));
}

// The plain-digit form the readers try first takes exactly the minus-and-digits texts
// within its length, with the value from_chars gives them, and leaves all else.
TEST(PlatformIntegerReading, PlainFormAgreesWithTheGeneralReading) {
  std::mt19937 rng(7);
  const char alphabet[] = "0123456789-+ $x.a";
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int len = static_cast<int>(rng() % 21);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % (i == 0 || rng() % 4 ? 10 : sizeof alphabet - 1)];
    if (rng() % 8 == 0) text.insert(0, "-");
    for (const bool minus : {false, true}) {
      for (const std::size_t maxDigits : {std::size_t{3}, std::size_t{9}, std::size_t{18}}) {
        const std::string_view digits = minus && !text.empty() && text[0] == '-' ? std::string_view(text).substr(1)
                                                                                 : std::string_view(text);
        const bool plain = !digits.empty() && digits.size() <= maxDigits &&
                           digits.find_first_not_of("0123456789") == std::string_view::npos;
        std::int64_t fast = -77, general = -88;
        ASSERT_EQ(PlainInteger(text, maxDigits, minus, fast), plain) << '"' << text << '"' << maxDigits << minus;
        if (!plain) {
          EXPECT_EQ(fast, -77) << text;
          continue;
        }
        const auto r = std::from_chars(text.data(), text.data() + text.size(), general);
        ASSERT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
        EXPECT_EQ(fast, general) << text;
      }
    }
  }
}

TEST(TextHelpers, CaseAndTrim) {
  EXPECT_TRUE(SameText("ZXT\\Check.TXT", "zxt\\check.txt"));
  EXPECT_FALSE(SameText("abc", "abcd"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_EQ(SplitString("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(StringReplaceAll("a-b-c", "-", "->"), "a->b->c");
}

TEST(TextHelpers, SplitLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("\n"), V{""});
  EXPECT_EQ(SplitLines("a\n"), V{"a"});
  EXPECT_EQ(SplitLines("a\r\nb\rc\n\nd"), (V{"a", "b", "c", "", "d"}));
  EXPECT_EQ(SplitLines("\r\r"), (V{"", ""}));
  EXPECT_EQ(SplitLines("\n5"), (V{"", "5"}));
}

TEST(TextHelpers, SplitLinesAsAPlainLoopDoesIntoAReusedList) {
  // Line by line one character at a time, for comparison.
  const auto plain = [](std::string_view s) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < s.size()) {
      std::string line;
      while (i < s.size() && s[i] != '\r' && s[i] != '\n') line += s[i++];
      lines.push_back(line);
      if (i < s.size() && s[i] == '\r') ++i;
      if (i < s.size() && s[i] == '\n') ++i;
    }
    return lines;
  };
  std::mt19937 rng(7);
  std::vector<std::string> reused{"stale", std::string(40, 'x')};
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    const std::size_t len = rng() % 60;
    for (std::size_t k = 0; k < len; ++k) {
      const unsigned r = rng() % 8;
      if (r == 0)
        text += '\r';
      else if (r == 1)
        text += '\n';
      else if (r == 2)
        text.append(rng() % 40, 'y');  // lines longer than a string's own room
      else
        text += 'a';
    }
    const std::vector<std::string> expected = plain(text);
    EXPECT_EQ(SplitLines(text), expected) << text;
    SplitLines(text, reused);
    ASSERT_EQ(reused, expected) << text;
  }
}

// Texts whose breaks are far apart, of every length around the 16- and 32-byte blocks the
// list's splitter looks at, a line over 64 KB among them, into the same reused list.
TEST(TextHelpers, SplitLinesOfSparseBreaksAsTheReturnedList) {
  std::mt19937 rng(29);
  std::vector<std::string> reused;
  const char* const breaks[] = {"\r", "\n", "\r\n", "\n\r"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t len = round < 2990 ? rng() % 200 : 70000 + rng() % 100;
    while (text.size() < len) {
      if (rng() % 24 == 0)
        text += breaks[rng() % 4];
      else
        text += static_cast<char>('a' + rng() % 3);
    }
    SplitLines(text, reused);
    ASSERT_EQ(reused, SplitLines(text)) << text.size() << ": " << text.substr(0, 300);
  }
}

TEST(TextHelpers, Utf16) {
  const std::string s = "\xC3\xA4\xF0\x9F\x98\x80x";  // a-umlaut, an emoji, x
  EXPECT_EQ(Utf16Length(s), 4U);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  // U+FF01 sorts after the emoji by code point but before it by UTF-16 code unit.
  EXPECT_GT(CompareUtf16Ordinal("\xEF\xBC\x81", "\xF0\x9F\x98\x80"), 0);
  EXPECT_LT(CompareUtf16Ordinal("a", "b"), 0);
  EXPECT_EQ(CompareUtf16Ordinal("ab", "ab"), 0);
  EXPECT_LT(CompareUtf16Ordinal("ab", "abc"), 0);
}

TEST(TextHelpers, CodePage) {
  EXPECT_EQ(CodePageToUtf8("\xE4\x80"), "\xC3\xA4\xE2\x82\xAC");  // a-umlaut, euro
  EXPECT_EQ(Utf8ToCodePage("\xC3\xA4\xE2\x82\xAC"), "\xE4\x80");
  EXPECT_EQ(Utf8ToCodePage("\xE4\xB8\xAD"), "?");  // not in Windows-1252
  EXPECT_EQ(CodePageToUtf8("\xE4", "CP1257"), "\xC3\xA4");
  // A byte the code page does not define passes through as the C1 control of its number;
  // a C1 control whose byte the code page defines otherwise is no such byte.
  EXPECT_EQ(CodePageToUtf8("a\x90\x81"), "a\xC2\x90\xC2\x81");
  EXPECT_EQ(Utf8ToCodePage("a\xC2\x90\xC2\x81"), "a\x90\x81");
  EXPECT_EQ(Utf8ToCodePage("\xC2\x80"), "?");
  EXPECT_THROW(CodePageToUtf8("x", "NO-SUCH-PAGE"), Error);
}

enum TColour : std::uint8_t { cRed, cGreen, cBlue };

TEST(EnumSet, Operations) {
  using S = TEnumSet<TColour, 3>;
  S a{cRed, cBlue};
  EXPECT_TRUE(a.Contains(cRed));
  EXPECT_FALSE(a[cGreen]);
  EXPECT_EQ(a.Count(), 2U);
  EXPECT_EQ(a.ToMask(), 5U);
  EXPECT_EQ(S::FromMask(0xFF), S::All());
  EXPECT_EQ((a - cRed), S{cBlue});
  EXPECT_TRUE(S{cBlue} <= a);
  EXPECT_FALSE(a.Contains(static_cast<TColour>(200)));  // ordinals from file bytes
  TEnumSet<TColour, 100> big;
  big.Include(static_cast<TColour>(99));
  EXPECT_TRUE(big.Contains(static_cast<TColour>(99)));
  EXPECT_EQ(big.Count(), 1U);
}

}  // namespace
}  // namespace gw
