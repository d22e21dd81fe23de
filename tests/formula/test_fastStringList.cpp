/*
 * Checks how the string list orders, finds and rejects entries, both sorted and unsorted. A sorted
 * list compares by UTF-16 code unit and keeps case apart even with case sensitivity off, while an
 * unsorted lookup scans in insertion order and follows that setting.
 */
#include <gtest/gtest.h>

#include "fastStringList.h"

using namespace gw;

TEST(FastStringList, Find) {
  TFastStringList l;
  int i = -1;
  EXPECT_FALSE(l.Find("x", i));
  // A failed Find still writes the index: 0 for an empty list, and further down 2 for "b", which
  // would go between "a" and "c".
  EXPECT_EQ(i, 0);
  l.SetSorted(true);
  l.SetCaseSensitive(false);
  for (const char* s : {"a", "B", "c"}) l.Add(s);
  EXPECT_EQ(l[0], "B");
  EXPECT_EQ(l[1], "a");
  EXPECT_FALSE(l.Find("b", i));
  EXPECT_EQ(i, 2);
  EXPECT_EQ(l.IndexOf("b"), -1);
  EXPECT_EQ(l.IndexOf("B"), 0);
  EXPECT_EQ(l.Add("a"), 1);  // dupIgnore keeps the list
  EXPECT_EQ(l.Count(), 3);
  l.SetDuplicates(dupError);
  EXPECT_THROW(l.Add("a"), EStringListError);
}

TEST(FastStringList, Duplicates) {
  struct Case {
    TDuplicates d;
    int index;
  } cases[] = {{dupAccept, 1}, {dupIgnore, 2}, {dupError, 2}};
  for (const auto& c : cases) {
    TFastStringList l;
    // Filling under dupAccept keeps all three "b" entries, at 1 to 3. Changing the mode afterwards
    // removes nothing; it only changes which one Find reports, the first or the one at 2, the
    // middle of 0..4.
    l.SetDuplicates(dupAccept);
    l.SetSorted(true);
    for (const char* s : {"a", "b", "b", "b", "c"}) l.Add(s);
    ASSERT_EQ(l.Count(), 5);
    l.SetDuplicates(c.d);
    int i = -1;
    EXPECT_TRUE(l.Find("b", i));
    EXPECT_EQ(i, c.index) << int(c.d);
  }
}

TEST(FastStringList, Utf16Order) {
  // U+FF5E sorts after U+1F600 by code point, before it by UTF-16 code unit.
  TFastStringList l;
  l.SetSorted(true);
  // In UTF-16 this starts with the surrogate D83D, below FF5E. Comparing the UTF-8 bytes would
  // give the opposite order, as F0 is above EF.
  l.Add("\xF0\x9F\x98\x80");  // U+1F600
  l.Add("\xEF\xBD\x9E");      // U+FF5E
  l.Add("z");
  EXPECT_EQ(l[0], "z");
  EXPECT_EQ(l[1], "\xF0\x9F\x98\x80");
  EXPECT_EQ(l[2], "\xEF\xBD\x9E");
  int i;
  EXPECT_TRUE(l.Find("\xEF\xBD\x9E", i));
  EXPECT_EQ(i, 2);
  l.Delete(0);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_THROW(l.Strings(5), EStringListError);
}

TEST(FastStringList, UnsortedIndexOfFollowsCaseSensitive) {
  struct Case {
    bool caseSensitive;
    const char* wanted;
    int index;
  } cases[] = {{false, "abc", 1}, {false, "ABC", 1}, {false, "Abc", 1}, {false, "x", -1},
               {true, "abc", 2},  {true, "Abc", -1}, {true, "ABC", 1}};
  for (const auto& c : cases) {
    TFastStringList l;
    l.SetCaseSensitive(c.caseSensitive);
    // Without case sensitivity "abc" stops at "ABC" in slot 1; with it the scan goes on to the
    // exact match in slot 2.
    for (const char* s : {"B", "ABC", "abc"}) l.Add(s);
    EXPECT_EQ(l.IndexOf(c.wanted), c.index) << c.wanted << " case-sensitive=" << c.caseSensitive;
  }
}
