/*
 * Checks integer sets that are read from texts such as "1,3..5" and printed back in one canonical
 * form. Bounds come first: MinMaxAddVal decides what the next text or added member may contribute,
 * while removal works on the members as they are. Small tables fix the rules one by one; two
 * larger tests then compare the sets with bit patterns and with a plain array under a long series
 * of mixed changes. The last test covers a list of such sets, one to a line.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gw_error.h"
#include "setup_IntegerRange.h"

namespace gw {
namespace {

struct ParseCase {
  const char* text;
  std::int32_t lo, hi;  // bounds
  const char* canonical;
};

TEST(IntegerRange, ParseToCanonicalText) {
  // The default upper bound stops one short of the largest int32, so the mark for an emptied set,
  // upper bound + 1, still fits.
  constexpr std::int32_t D = 2147483646;
  // Spans that touch or overlap merge; two neighbours print as "1,2", three or more as "1..3". An
  // item that can't be read is dropped by itself: "9,x,10,,11" still gives 9..11. A space may
  // stand before a number but not after it, so "1 ,2" keeps only 2. A reversed span, or one
  // without an end such as "3..", adds nothing, and "0..300" is cut to the bounds 1..256.
  const ParseCase cases[] = {
      {"", 0, D, ""},
      {"5,3,4", 0, D, "3..5"},
      {"1..2", 0, D, "1,2"},
      {"7..7", 0, D, "7"},
      {"1,3..5,4..8", 0, D, "1,3..8"},
      {"8..3", 0, D, ""},
      {"ALL", 0, D, "0..2147483646"},
      {"all", 1, 256, "1..256"},
      {" all", 0, D, ""},
      {"..5", 0, D, "0..5"},
      {"3..", 0, D, ""},
      {"-3", 0, D, ""},
      {"-3", -10, 10, "-3"},  // a negative member where the bounds allow one
      {"-5,-4,x,-1", -10, 10, "-5,-4,-1"},
      {"-5..3", -10, 10, "-5..3"},
      {"1, 2", 0, D, "1,2"},
      {"1 ,2", 0, D, "2"},
      {"1..2..3", 0, D, ""},
      {"0..300", 1, 256, "1..256"},
      {"300", 1, 256, ""},
      {"$10,0x11", 0, D, "16,17"},
      {"1\r\n2\n3", 0, D, "1..3"},
      {"9,x,10,,11", 0, D, "9..11"},
      {"1..3,5", 0, D, "1..3,5"},
      {"2147483646", 0, D, "2147483646"},
  };
  for (const auto& c : cases) {
    TIntegerRange r;
    r.MinMaxAddVal(c.lo, c.hi);
    r.SetrangeString(c.text);
    EXPECT_EQ(r.rangeString(), c.canonical) << '"' << c.text << '"';
    EXPECT_EQ(r.isEmpty(), std::string(c.canonical).empty()) << c.text;
  }
}

TEST(IntegerRange, NewAndEmptySets) {
  TIntegerRange r;
  EXPECT_EQ(r.minAddVal(), 0);
  EXPECT_EQ(r.maxAddVal(), 2147483646);
  // A new set has other ends, 0 and -1, than one emptied by a text, so isEmpty is the test for
  // emptiness, not a comparison of minv with a fixed value.
  EXPECT_EQ(r.minv(), 0);
  EXPECT_EQ(r.maxv(), -1);
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.Count(), 0);
  EXPECT_EQ(r.Getnumber(0), -1);
  r.SetrangeString("");
  // An emptied set marks itself by max < min, one outside each bound.
  EXPECT_EQ(r.minv(), 2147483647);
  EXPECT_EQ(r.maxv(), -1);
  TIntegerRange b;
  b.MinMaxAddVal(1, 256);
  b.SetrangeString("0..300");
  EXPECT_TRUE(b.isMaxRange());
  EXPECT_EQ(b.minv(), 1);
  EXPECT_EQ(b.maxv(), 256);
  EXPECT_EQ(b.Count(), 256);
}

TEST(IntegerRange, MembersAndQueries) {
  TIntegerRange r("1,3..5,9");
  EXPECT_EQ(r.Count(), 5);
  // Getnumber takes an index counted across the spans: index 2 is the 4 inside 3..5. Index 5 is
  // past the five members and gives -1.
  const std::int32_t expect[] = {1, 3, 4, 5, 9, -1};
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_EQ(r.Getnumber(i), expect[i]) << i;
  EXPECT_EQ(r.Getnumber(-1), -1);
  for (std::int32_t v : {1, 3, 4, 5, 9}) EXPECT_TRUE(r.IsInRange(v)) << v;
  for (std::int32_t v : {0, 2, 6, 8, 10, -1}) EXPECT_FALSE(r.IsInRange(v)) << v;
  EXPECT_FALSE(r.isMaxRange());
  TIntegerRange all("all");
  // 0..2147483646 has 2147483647 members, the largest count an int32 can hold.
  EXPECT_EQ(all.Count(), 2147483647);
  EXPECT_EQ(all.Getnumber(2147483646), 2147483646);
  EXPECT_TRUE(all.isMaxRange());
}

TEST(IntegerRange, PlusForm) {
  TIntegerRange r;
  r.Setplusform("1+2+3");
  EXPECT_EQ(r.rangeString(), "1..3");
  r.SetrangeString("1,2,5..9");
  EXPECT_EQ(r.plusform(), "1+2+5..9");
}

TEST(IntegerRange, AddAndCut) {
  TIntegerRange r;
  r.Add("3");
  r.Add(5);
  r.Add("4");
  EXPECT_EQ(r.rangeString(), "3..5");
  TIntegerRange o("10..12");
  r.Add(&o);
  r.Add(static_cast<const TIntegerRange*>(nullptr));
  EXPECT_EQ(r.rangeString(), "3..5,10..12");
  r.Add("All");
  EXPECT_TRUE(r.isMaxRange());
  TIntegerRange c("5..9");
  c.cut(2);
  EXPECT_EQ(c.rangeString(), "5,6");
  TIntegerRange d("1,3,5..9");
  // cut keeps the lowest n members and splits a span if it must: the first four here are 1, 3, 5
  // and 6. A count above the size changes nothing, and 0 empties the set.
  d.cut(4);
  EXPECT_EQ(d.rangeString(), "1,3,5,6");
  d.cut(100);
  EXPECT_EQ(d.rangeString(), "1,3,5,6");
  d.cut(0);
  EXPECT_TRUE(d.isEmpty());
  TIntegerRange big("all");
  big.cut(2000000000);  // spans are cut, never expanded
  EXPECT_EQ(big.rangeString(), "0..1999999999");
}

struct InvertCase {
  const char* text;
  std::int32_t from, to;
  const char* result;
};

TEST(IntegerRange, Invert) {
  // A window with from above to is not swapped. It is widened to the set's ends: "1,5" with 10 and
  // 0 gets the window 1..5, which leaves 2..4. An empty set with the same arguments gives the full
  // bounds.
  const InvertCase cases[] = {
      {"3..5", 0, 10, "0..2,6..10"},
      {"1,5", 10, 0, "2..4"},
      {"", 10, 0, "0..2147483646"},
      {"", 2, 4, "2..4"},
      {"all", 0, 10, ""},
      {"3..5", 4, 4, ""},  // the window widens to the set's own ends
      {"1,3..8", 0, 9, "0,2,9"},
      {"5", 5, 5, ""},
  };
  for (const auto& c : cases) {
    TIntegerRange r(c.text);
    r.Invert(c.from, c.to);
    EXPECT_EQ(r.rangeString(), c.result) << c.text << " " << c.from << ".." << c.to;
  }
  TIntegerRange b;
  b.MinMaxAddVal(1, 256);
  b.SetrangeString("2..255");
  b.InvertMax();
  EXPECT_EQ(b.rangeString(), "1,256");
  b.InvertMax();
  EXPECT_EQ(b.rangeString(), "2..255");
}

TEST(IntegerRange, Remove) {
  TIntegerRange r("1..9");
  r.Remove("4");
  EXPECT_EQ(r.rangeString(), "1..3,5..9");
  TIntegerRange p("1,2");
  p.Remove(1);
  EXPECT_EQ(p.rangeString(), "2");
  struct Case {
    const char* set;
    const char* removed;
    const char* result;
  };
  // In the last case "11.." has no end and is dropped when the removed text is read, so 11 and 12
  // stay in the set; 1 was never a member.
  const Case cases[] = {
      {"1..9", "1", "2..9"},     {"1..9", "9", "1..8"},   {"1..9", "5..20", "1..4"},
      {"1..9", "0..100", ""},    {"1..9", "20", "1..9"},  {"1..9", "", "1..9"},
      {"1,5,9", "5", "1,9"},     {"", "5", ""},           {"3..12", "1,5..6,11..", "3,4,7..12"},
  };
  for (const auto& c : cases) {
    TIntegerRange a(c.set);
    a.Remove(std::string_view(c.removed));
    EXPECT_EQ(a.rangeString(), c.result) << c.set << " - " << c.removed;
    TIntegerRange b(c.set);
    TIntegerRange rm(c.removed);
    b.RemoveB(rm);
    EXPECT_EQ(b.rangeString(), c.result) << c.set << " -B " << c.removed;
  }
  TIntegerRange single("7");
  single.Remove(7);
  EXPECT_TRUE(single.isEmpty());
  TIntegerRange mid("1..9");
  mid.Remove(5);
  EXPECT_EQ(mid.rangeString(), "1..4,6..9");
}

TEST(IntegerRange, RemovingMembersKeepsTheOthersWhenTheBoundsChanged) {
  // New bounds apply to the next text only; taking members out leaves the rest alone.
  TIntegerRange r("0..10");
  r.MinMaxAddVal(1, 8);
  r.Remove(5);
  EXPECT_EQ(r.rangeString(), "0..4,6..10");
  EXPECT_EQ(r.minv(), 0);
  EXPECT_EQ(r.maxv(), 10);
  TIntegerRange b("0..10");
  b.MinMaxAddVal(1, 8);
  b.RemoveB(TIntegerRange("3,4"));
  EXPECT_EQ(b.rangeString(), "0..2,5..10");
  // This also clips the old members: 0, 9 and 10 go, and 20 is itself above the bound, so no new
  // member appears.
  b.Add(20);  // a new text is read with the new bounds
  EXPECT_EQ(b.rangeString(), "1,2,5..8");
}

TEST(IntegerRange, RemoveUsesDefaultBoundsForText) {
  // The removed text is read with the default bounds, not this set's.
  TIntegerRange r;
  r.MinMaxAddVal(-10, 10);
  r.SetrangeString("-5..5");
  // The default bounds start at 0, so "-5..-1" reads as nothing and the set stays whole. To take
  // negative members out, pass a set that was read with wider bounds, as below.
  r.Remove("-5..-1");
  EXPECT_EQ(r.rangeString(), "-5..5");
  TIntegerRange neg;
  neg.MinMaxAddVal(-10, 10);
  neg.SetrangeString("-5..-1");
  r.Remove(neg);
  EXPECT_EQ(r.rangeString(), "0..5");
}

// Whatever the members, the text printed reads back as the same set.
TEST(IntegerRange, EverySetReadsBackFromItsText) {
  constexpr std::int32_t lo = -6, hi = 6;
  // The 13 values give 8192 patterns; bit 0 stands for -6 and bit 12 for 6, so every subset of
  // -6..6 is tried.
  for (std::uint32_t bits = 0; bits < (1U << (hi - lo + 1)); ++bits) {
    TIntegerRange r;
    r.MinMaxAddVal(lo, hi);
    for (std::int32_t v = lo; v <= hi; ++v)
      if (bits & (1U << (v - lo))) r.Add(v);
    TIntegerRange back;
    back.MinMaxAddVal(lo, hi);
    back.SetrangeString(r.rangeString());
    ASSERT_EQ(back.rangeString(), r.rangeString()) << bits;
    for (std::int32_t v = lo; v <= hi; ++v)
      ASSERT_EQ(back.IsInRange(v), (bits & (1U << (v - lo))) != 0) << r.rangeString() << " member " << v;
  }
  struct Case {
    const char* text;
    std::int32_t removed;
    const char* result;
  };
  const Case cases[] = {{"-5..-4", 99, "-5,-4"}, {"-7..-3", -4, "-7..-5,-3"}, {"-1..1", 0, "-1,1"}};
  for (const auto& c : cases) {
    TIntegerRange r;
    r.MinMaxAddVal(-10, 10);
    r.SetrangeString(c.text);
    r.Remove(c.removed);
    EXPECT_EQ(r.rangeString(), c.result) << c.text;
    TIntegerRange back;
    back.MinMaxAddVal(-10, 10);
    back.SetrangeString(r.rangeString());
    EXPECT_EQ(back.rangeString(), c.result) << c.text;
  }
}

// Members added and removed one at a time, with reads and bound changes between them,
// against a plain set of numbers: a new member clips members left outside the bounds
// of the time, a removal does not.
TEST(IntegerRange, SingleMemberChangesAgreeWithAPlainSet) {
  // The fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::int32_t n) {
    seed = seed * 1103515245U + 12345U;
    // The low eight bits are dropped because the low bits of such a generator repeat after a short
    // cycle.
    return static_cast<std::int32_t>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  constexpr std::int32_t W = 30;  // values -30..30, some outside every bound
  for (int round = 0; round < 300; ++round) {
    TIntegerRange r;
    std::int32_t lo = -20, hi = 20;
    r.MinMaxAddVal(lo, hi);
    std::vector<bool> plain(2 * W + 1, false);
    auto member = [&](std::int32_t v) { return plain[static_cast<std::size_t>(v + W)]; };
    for (int step = 0; step < 80; ++step) {
      const std::int32_t v = next(2 * W + 1) - W;
      switch (next(8)) {
        case 0:
        case 1:
          r.Remove(v);
          plain[static_cast<std::size_t>(v + W)] = false;
          break;
        case 2:
          ASSERT_EQ(r.IsInRange(v), member(v)) << r.rangeString() << " value " << v;
          break;
        case 3:
          if (next(4) == 0) {
            // The lower bound falls in -25..-15 and the upper in 15..25, so the two never cross
            // and both stay inside the tested -30..30.
            lo = next(11) - 25;
            hi = next(11) + 15;
            r.MinMaxAddVal(lo, hi);
          }
          break;
        default: {
          bool outside = false;
          // Members can lie outside only after a change of bounds. An Add then clips them, even
          // when v itself is out of bounds and isn't added.
          for (std::int32_t u = -W; u <= W; ++u) outside = outside || (member(u) && (u < lo || u > hi));
          if (outside)
            for (std::int32_t u = -W; u <= W; ++u)
              if (u < lo || u > hi) plain[static_cast<std::size_t>(u + W)] = false;
          r.Add(v);
          if (v >= lo && v <= hi) plain[static_cast<std::size_t>(v + W)] = true;
        }
      }
    }
    std::int64_t count = 0;
    std::int32_t first = 0;
    bool any = false;
    for (std::int32_t v = -W; v <= W; ++v) {
      count += member(v);
      if (member(v) && !any) {
        first = v;
        any = true;
      }
      ASSERT_EQ(r.IsInRange(v), member(v)) << r.rangeString() << " value " << v;
    }
    ASSERT_EQ(r.Count(), count) << r.rangeString();
    if (any) {
      EXPECT_EQ(r.minv(), first) << r.rangeString();
    }
    TIntegerRange text;
    // The widest bounds are used here, because the set may still hold members outside its own
    // current ones.
    text.MinMaxAddVal(-W, W);
    text.SetrangeString(r.rangeString());
    ASSERT_EQ(text.rangeString(), r.rangeString());
    ASSERT_EQ(text.IntervalCount(), r.IntervalCount()) << r.rangeString();  // touching spans merged
    for (std::int32_t v = -W; v <= W; ++v) ASSERT_EQ(text.IsInRange(v), member(v)) << r.rangeString() << " " << v;
  }
}

TEST(IntegerRangeList, TextAndQueries) {
  TIntegerRangeList l("1..3\n\n5,7");
  EXPECT_EQ(l.Count(), 3);
  // Every set ends its line with CR LF, including the last one and the empty one.
  EXPECT_EQ(l.list(), "1..3\r\n\r\n5,7\r\n");
  EXPECT_EQ(l.nonEmptyCount(), 2);
  EXPECT_EQ(l.IsInRangeID(7), 2);
  EXPECT_EQ(l.IsInRange(2), l.GetElem(0));
  EXPECT_EQ(l.IsInRange(4), nullptr);
  EXPECT_EQ(l.IsInRangeID(4), -1);
  EXPECT_EQ(l.Union().rangeString(), "1..3,5,7");
  // Compact drops the empty set, so "5,7" moves from index 2 to 1 and GetElem(2) is out of range
  // afterwards.
  l.Compact();
  EXPECT_EQ(l.list(), "1..3\r\n5,7\r\n");
  EXPECT_THROW(l.GetElem(2), ERangeError);
  EXPECT_THROW(l.GetElem(-1), ERangeError);

  TIntegerRangeList m;
  m.Add("1..3");
  m.Add(std::make_unique<TIntegerRange>(""));
  EXPECT_EQ(m.list(), "1..3\r\n\r\n");
  EXPECT_EQ(m.nonEmptyCount(), 1);
  // PutElem hands back the set it replaced; the slot holds null until Compact takes it out.
  auto old = m.PutElem(1, nullptr);
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->isEmpty());
  m.Compact();
  EXPECT_EQ(m.Count(), 1);
  EXPECT_EQ(m.list(), "1..3\r\n");
  m.Setlist("4\r\n9..10");
  EXPECT_EQ(m.list(), "4\r\n9,10\r\n");
  EXPECT_EQ(TIntegerRangeList("").list(), "");
}

}  // namespace
}  // namespace gw
