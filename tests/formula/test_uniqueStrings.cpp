#include <gtest/gtest.h>

#include "gw_text.h"
#include "setup_uniqueStrings.h"

using namespace gw;

namespace {

// A port-like holder that follows the holder rule: replace, keep, then store.
struct Holder {
  TUniqueStringList* list;
  std::string name;
  TUniqueString* shared = nullptr;
  void SetName(const std::string& n) {
    shared = list->replace(name, n);
    name = n;
  }
  bool repeated() const { return shared == nullptr || shared->Count != 1; }
};

}  // namespace

TEST(UniqueStrings, KeysIgnoreBlanksAndCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Line 1", "line1", true},   {"PUMP 1", "pump1", true}, {" a b ", "AB", true},
      {"Line 1", "Line 2", false}, {"", "  ", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TUniqueStringList::KeyOf(c.a) == TUniqueStringList::KeyOf(c.b), c.same) << c.a << "|" << c.b;
}

// The key is the name without blanks in LowerCase, for every byte a name can hold
// (UTF-8 letters beyond ASCII keep their case).
TEST(UniqueStrings, KeyIsTheLowerCaseOfTheNameWithoutBlanks) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const std::string name = std::string("Ab ") + c + " Z" + c + c;
    std::string expected;
    for (char x : name)
      if (x != ' ') expected += x;
    EXPECT_EQ(TUniqueStringList::KeyOf(name), LowerCase(expected)) << b;
  }
  EXPECT_EQ(TUniqueStringList::KeyOf("\xC3\x84rger 1"), "\xC3\x84rger1");
}

TEST(UniqueStrings, SharedCountsFollowRenames) {
  TUniqueStringList l;
  Holder p1{&l, ""}, p2{&l, ""};
  p1.shared = l.vInc("");
  p2.shared = l.vInc("");
  // Two empty names share the empty value and both are repeated.
  EXPECT_EQ(p1.shared, l.empty());
  EXPECT_EQ(l.empty()->Count, 2);
  EXPECT_TRUE(p1.repeated());

  p1.SetName("Line 1");
  p2.SetName("line1");
  EXPECT_EQ(p1.shared, p2.shared);
  EXPECT_EQ(p1.shared->Count, 2);
  EXPECT_TRUE(p1.repeated());
  EXPECT_TRUE(p2.repeated());
  EXPECT_EQ(l.empty()->Count, 0);

  p2.SetName("Line 2");
  EXPECT_NE(p1.shared, p2.shared);
  EXPECT_EQ(p1.shared->Count, 1);
  EXPECT_EQ(p2.shared->Count, 1);
  EXPECT_FALSE(p1.repeated());
  EXPECT_EQ(l.Count(), 2u);

  // Renaming the only holder frees the old value.
  p2.SetName("Line 3");
  EXPECT_EQ(l.Count(), 2u);
  EXPECT_EQ(l.vDec("Line 2"), l.empty());
  EXPECT_EQ(p1.shared->Count, 1);
}

TEST(UniqueStrings, DecOfUnknownChangesNothing) {
  TUniqueStringList l;
  TUniqueString* a = l.vInc("a");
  l.vInc("");
  EXPECT_EQ(l.vDec("never added"), l.empty());
  EXPECT_EQ(a->Count, 1);
  EXPECT_EQ(l.empty()->Count, 1);
  EXPECT_EQ(l.Count(), 1u);
  // The last holder leaving removes the value; the result is then the empty value.
  EXPECT_EQ(l.vDec("A"), l.empty());
  EXPECT_EQ(l.Count(), 0u);
}
