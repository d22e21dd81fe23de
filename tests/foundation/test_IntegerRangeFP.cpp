/*
 * Checks sets of forbidden ports in their device and text forms: a bit mask for ports 1 to 10
 * (QB5), a word that packs three port numbers (VU6), and texts with commas or plus signs. The
 * forms depend on the members and the bounds and may be cached, so several tests read a form,
 * change the set and read it again. Others write a form and check which members result. Clear is
 * held to the same outcome as reading an empty text, from several starting states.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "setup_IntegerRangeFP.h"

namespace gw {
namespace {

// Sets the bounds before the text, because a text is read with the bounds in force at that moment;
// "all" then means exactly 1..256.
TIntegerRangeForbiddenPorts Ports(const char* text) {
  TIntegerRangeForbiddenPorts p;
  p.MinMaxAddVal(1, 256);
  p.SetrangeString(text);
  return p;
}

struct FormsCase {
  const char* set;
  // Port p sets bit p - 1, and ports above 10 have no bit: "4,9,12,40" gives 0x0008 + 0x0100 =
  // 0x0108. Bit 15 is added for all ports, which tells that set from 1..10.
  std::uint16_t qb5;
  const char* qb5str;
  // The lowest three ports take five bits each, the last one in the low bits: 4, 9 and 12 give 4 *
  // 1024 + 9 * 32 + 12 = 4396. A port above 31 doesn't fit and is left out, so 32 alone gives 0.
  std::uint16_t vu6;
  // Three neighbours are listed one by one, and a span appears only from four on; rangeString
  // already prints three as a span.
  const char* txt;
  const char* plus;
};

TEST(ForbiddenPorts, ReadForms) {
  const FormsCase cases[] = {
      {"all", 0x83FF, "1111111111", 0x83FF, "All", "All"},
      {"", 0, "0000000000", 0, "None", "None"},
      {"1", 0x0001, "0000000001", 1, "1", "1"},
      {"1,3", 0x0005, "0000000101", 1 * 32 + 3, "1,3", "1+3"},
      {"1..10", 0x03FF, "1111111111", (1 * 32 + 2) * 32 + 3, "1..10", "1..10"},
      {"4..6", 0x0038, "0000111000", (4 * 32 + 5) * 32 + 6, "4,5,6", "4+5+6"},
      {"4..7", 0x0078, "0001111000", (4 * 32 + 5) * 32 + 6, "4..7", "4..7"},
      {"4,9,12,40", 0x0108, "0100001000", 4 * 1024 + 9 * 32 + 12, "4,9,12,40", "4+9+12+40"},
      {"31", 0, "0000000000", 31, "31", "31"},
      {"32", 0, "0000000000", 0, "32", "32"},
      {"10,11,100", 0x0200, "1000000000", 10 * 32 + 11, "10,11,100", "10+11+100"},
      {"2..256", 0x03FE, "1111111110", (2 * 32 + 3) * 32 + 4, "2..256", "2..256"},
  };
  for (const auto& c : cases) {
    auto p = Ports(c.set);
    EXPECT_EQ(p.QB5Bin(), c.qb5) << c.set;
    EXPECT_EQ(p.QB5Str(), c.qb5str) << c.set;
    EXPECT_EQ(p.VU6Bin(), c.vu6) << c.set;
    EXPECT_EQ(p.txt(), c.txt) << c.set;
    EXPECT_EQ(p.plusform(), c.plus) << c.set;
  }
}

TEST(ForbiddenPorts, WriteBinaryForms) {
  struct Case {
    bool vu6;
    std::uint32_t word;
    const char* set;
  };
  // All ten QB5 bits together mean all ports; otherwise the bits above them are ignored, so 0xFC01
  // is port 1. In a VU6 word bit 15 by itself means all ports. Empty groups are skipped and
  // repeated ones merge: 0x0421 holds 1, 1 and 1 and gives port 1.
  const Case cases[] = {
      {false, 0x83FF, "1..256"}, {false, 0x03FF, "1..256"}, {false, 0x0005, "1,3"},
      {false, 0, ""},            {false, 0xFC01, "1"},      {false, 0x10003, "1,2"},
      {true, 0x83FF, "1..256"},  {true, 0x8000, "1..256"},  {true, 4396, "4,9,12"},
      {true, 0, ""},             {true, 31, "31"},          {true, 0x0421, "1"},
      {true, 0x0022, "1,2"},     {true, 0x7FFF, "31"},
  };
  for (const auto& c : cases) {
    // Starts with port 7, so a write that added to the set instead of replacing it would show.
    auto p = Ports("7");
    if (c.vu6)
      p.SetVU6Bin(c.word);
    else
      p.SetQB5Bin(c.word);
    EXPECT_EQ(p.rangeString(), c.set) << (c.vu6 ? "VU6 " : "QB5 ") << c.word;
  }
}

TEST(ForbiddenPorts, BinaryRoundTrips) {
  for (std::uint32_t w = 0; w < 0x400; ++w) {
    auto p = Ports("");
    p.SetQB5Bin(w);
    // 0x3FF is the one mask that doesn't come back unchanged: it is taken as all ports, and
    // reading that adds bit 15.
    EXPECT_EQ(p.QB5Bin(), w == 0x3FF ? 0x83FF : w) << w;
    auto q = Ports("");
    q.SetQB5Str(p.QB5Str());
    EXPECT_EQ(q.rangeString(), p.rangeString()) << w;
  }
  // Three ports in ascending order pack into three groups and come back.
  for (std::uint32_t a = 1; a <= 31; a += 3)
    for (std::uint32_t b = a + 1; b <= 31; b += 5)
      for (std::uint32_t c = b + 1; c <= 31; c += 7) {
        auto p = Ports("");
        p.SetrangeString(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
        const std::uint16_t w = p.VU6Bin();
        auto q = Ports("");
        q.SetVU6Bin(w);
        EXPECT_EQ(q.rangeString(), p.rangeString()) << w;
        EXPECT_EQ(q.VU6Bin(), w);
      }
}

TEST(ForbiddenPorts, GridTextInput) {
  struct Case {
    const char* text;
    const char* set;
  };
  // A text of only 0 and 1 is taken as a QB5 mask from three digits on: "100" is port 3, while
  // "10" stays port 10. Eleven digits are too many for a mask and too large for a port, so the set
  // ends up empty.
  const Case cases[] = {
      {"0000000110", "2,3"}, {"00", ""},         {"0000000000", ""},
      {"11111111111", ""},   {"Small", "1..256"}, {"ALL", "1..256"},
      {"100", "3"},          {"111", "1..3"},     {"10", "10"},
      {"None", ""},          {"1,3..5", "1,3..5"}, {"1111111111", "1..256"},
  };
  for (const auto& c : cases) {
    auto p = Ports("7");
    p.Settxt(c.text);
    EXPECT_EQ(p.rangeString(), c.set) << c.text;
  }
}

TEST(ForbiddenPorts, StoredTextsMeanPortNumbers) {
  // Files keep the plus form; a stored "100" is port 100, never a QB5 mask.
  for (const char* set : {"100", "101", "110", "111", "1000", "100,101", "110..111", "1,10,100"}) {
    auto p = Ports(set);
    const std::string stored = p.plusform();
    auto q = Ports("");
    // This must be Setplusform, since Settxt would turn "100" into port 3.
    q.Setplusform(stored);
    EXPECT_EQ(q.rangeString(), p.rangeString()) << set << " stored as " << stored;
  }
  auto p = Ports("");
  p.Setplusform("1+5+7");
  EXPECT_EQ(p.rangeString(), "1,5,7");
  EXPECT_EQ(p.plusform(), "1+5+7");
  p.Setplusform("4+5+6");
  EXPECT_EQ(p.plusform(), "4+5+6");
  p.Setplusform("4+5+6+7");
  EXPECT_EQ(p.plusform(), "4..7");
  p.Setplusform("All");
  EXPECT_TRUE(p.IsAllPorts());
  p.Setplusform("None");
  EXPECT_TRUE(p.isEmpty());
}

TEST(ForbiddenPorts, CachesFollowEveryChange) {
  auto p = Ports("1");
  EXPECT_EQ(p.QB5Bin(), 1);
  EXPECT_EQ(p.VU6Bin(), 1);
  EXPECT_EQ(p.QB5Str(), "0000000001");
  p.Add(2);
  EXPECT_EQ(p.QB5Bin(), 3);
  EXPECT_EQ(p.QB5Str(), "0000000011");
  EXPECT_EQ(p.VU6Bin(), 34);
  p.Remove(1);
  EXPECT_EQ(p.QB5Bin(), 2);
  p.InvertMax();
  // Every port within the bounds except 2 is now in the set. That is not all ports, so bit 15
  // stays clear: 0x03FF - 2 = 0x03FD.
  EXPECT_EQ(p.QB5Bin(), 0x03FD);
  p.Clear();
  EXPECT_EQ(p.VU6Bin(), 0);
  EXPECT_EQ(p.QB5Str(), "0000000000");
}

// Whether the set is all ports depends on the bounds too: the device words follow a
// change of them as they follow a change of the members.
TEST(ForbiddenPorts, CachesFollowABoundsChange) {
  struct Case {
    const char* set;
    void (*change)(TIntegerRangeForbiddenPorts&);
    std::int32_t lo, hi;  // the bounds after the change
  } cases[] = {
      {"1..10", [](TIntegerRangeForbiddenPorts& p) { p.SetmaxAddVal(10); }, 1, 10},
      {"2..256", [](TIntegerRangeForbiddenPorts& p) { p.SetminAddVal(2); }, 2, 256},
      {"1..10", [](TIntegerRangeForbiddenPorts& p) { p.MinMaxAddVal(1, 10); }, 1, 10},
      {"all", [](TIntegerRangeForbiddenPorts& p) { p.SetmaxAddVal(300); }, 1, 300},
  };
  for (const auto& c : cases) {
    auto p = Ports(c.set);
    (void)p.QB5Bin();
    (void)p.QB5Str();
    (void)p.VU6Bin();
    // The three forms have just been read, so a value kept from before the change would show
    // below. With the upper bound at 10, the set 1..10 becomes the whole range although no member
    // changed.
    c.change(p);
    TIntegerRangeForbiddenPorts fresh;
    fresh.MinMaxAddVal(c.lo, c.hi);
    fresh.SetrangeString(p.rangeString());
    EXPECT_EQ(p.txt(), fresh.txt()) << c.set;
    EXPECT_EQ(p.QB5Bin(), fresh.QB5Bin()) << c.set;
    EXPECT_EQ(p.QB5Str(), fresh.QB5Str()) << c.set;
    EXPECT_EQ(p.VU6Bin(), fresh.VU6Bin()) << c.set;
  }
}

TEST(ForbiddenPorts, AllPortsNeedsTheLowerBoundExactly) {
  auto p = Ports("all");
  EXPECT_TRUE(p.IsAllPorts());
  TIntegerRangeForbiddenPorts q;
  q.SetrangeString("0..256");
  // The set already holds 0 when the bounds narrow, and keeps it. It covers the bounds, which is
  // enough for isMaxRange, but IsAllPorts also wants it to start at the lower bound.
  q.MinMaxAddVal(1, 256);
  EXPECT_TRUE(q.isMaxRange());
  EXPECT_FALSE(q.IsAllPorts());
  p.SetrangeString("1..255");
  EXPECT_FALSE(p.IsAllPorts());
  p.SetAllPorts();
  EXPECT_EQ(p.rangeString(), "1..256");
  EXPECT_TRUE(TIntegerRangeForbiddenPorts::IsQB5BitText("001"));
  EXPECT_FALSE(TIntegerRangeForbiddenPorts::IsQB5BitText("000"));
  EXPECT_FALSE(TIntegerRangeForbiddenPorts::IsQB5BitText("0012"));
}


// Clearing a set is reading an empty text into it: members, ends, texts and the
// device words after either are the same, whatever was pending or cached before.
TEST(ForbiddenPorts, ClearIsReadingAnEmptyText) {
  // With k = 0 the set stays as new, with ends that differ from those of an emptied set; Clear
  // must still bring them to the same marks.
  const auto prepare = [](TIntegerRangeForbiddenPorts& p, int k) {
    if (k == 1) p.SetrangeString("2,5..7");
    if (k == 2) p.SetrangeString("all");
    if (k == 3) {
      p.SetrangeString("3");
      p.Add(9);  // pending
      p.Remove(3);
    }
    if (k == 4) {
      p.SetrangeString("1..4");
      (void)p.QB5Bin();  // cached
      (void)p.QB5Str();
      (void)p.rangeString();
    }
  };
  for (int k = 0; k < 5; ++k)
    for (const auto& [lo, hi] : {std::pair{1, 256}, std::pair{0, 2147483646}, std::pair{5, 3}}) {
      SCOPED_TRACE(std::to_string(k) + " bounds " + std::to_string(lo) + ".." + std::to_string(hi));
      TIntegerRangeForbiddenPorts cleared, read;
      for (TIntegerRangeForbiddenPorts* p : {&cleared, &read}) {
        p->MinMaxAddVal(lo, hi);
        prepare(*p, k);
      }
      cleared.Clear();
      read.SetrangeString("");
      EXPECT_EQ(cleared.isEmpty(), read.isEmpty());
      EXPECT_EQ(cleared.minv(), read.minv());
      EXPECT_EQ(cleared.maxv(), read.maxv());
      EXPECT_EQ(cleared.Count(), read.Count());
      EXPECT_EQ(cleared.IntervalCount(), read.IntervalCount());
      EXPECT_EQ(cleared.rangeString(), read.rangeString());
      EXPECT_EQ(cleared.txt(), read.txt());
      EXPECT_EQ(cleared.QB5Bin(), read.QB5Bin());
      EXPECT_EQ(cleared.QB5Str(), read.QB5Str());
      EXPECT_EQ(cleared.VU6Bin(), read.VU6Bin());
      // And both take the next member alike.
      cleared.Add(4);
      read.Add(4);
      EXPECT_EQ(cleared.rangeString(), read.rangeString());
    }
}

// Changes inside the set wait to be settled: a clear drops them with the members, as
// reading an empty text does.
TEST(ForbiddenPorts, ClearDropsChangesNotSettledYet) {
  const auto prepare = [](TIntegerRangeForbiddenPorts& p, int k) {
    p.SetrangeString("3,9..12,20");
    if (k == 0) p.Add(5);
    if (k == 1) p.Remove(10);
    if (k == 2) {
      p.Add(15);
      p.Remove(3);
      p.Add(1);
    }
  };
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    TIntegerRangeForbiddenPorts cleared, read;
    for (TIntegerRangeForbiddenPorts* p : {&cleared, &read}) {
      p->MinMaxAddVal(1, 256);
      prepare(*p, k);
    }
    cleared.Clear();
    read.SetrangeString("");
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(cleared.Count(), read.Count());
    EXPECT_EQ(cleared.rangeString(), read.rangeString());
    EXPECT_EQ(cleared.QB5Bin(), read.QB5Bin());
    // A pending change that survived the clear would surface here, for example as "4,5" when 5 had
    // been added before it.
    cleared.Add(4);
    read.Add(4);
    EXPECT_EQ(cleared.rangeString(), read.rangeString());
  }
}

}  // namespace
}  // namespace gw
