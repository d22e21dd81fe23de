#include <gtest/gtest.h>

#include <utility>

#include "setup_LinuxConf_ConfSection.h"

namespace gw {
namespace {

using Keys = std::vector<std::string>;

Keys KeysAt(TConfSection& root, const std::string& path) {
  TConfSection* s = nullptr;
  if (!root.TryGetSection(path, s)) return {"<missing>"};
  return s->keys();
}

TEST(ConfSection, FirstInsertionOrderOfKeysAndSections) {
  TConfSection t("/");
  t.SetKVP("b/x", "1");
  t.SetKVP("a/y", "2");
  t.SetKVP("b/z", "3");
  EXPECT_EQ(t.keys(), (Keys{"b", "a"}));
  EXPECT_EQ(KeysAt(t, "b"), (Keys{"x", "z"}));
  EXPECT_EQ(t.GetKVP("b/z"), "3");
  // Setting again keeps the place; blanks around keys and values are not stored.
  t.SetKVP("b/x", " 9 ");
  t.SetKVP("b/ w ", "4");
  EXPECT_EQ(KeysAt(t, "b"), (Keys{"x", "z", "w"}));
  EXPECT_EQ(t.GetKVP("b/x"), "9");
  EXPECT_EQ(t.GetKVP("b/w"), "4");
}

TEST(ConfSection, PathsSkipEmptyNames) {
  TConfSection t("/");
  t.SetKVP("a/b/k", "v");
  struct Case {
    const char* path;
    bool found;
  } cases[] = {{"a/b", true}, {"a//b", true}, {"/a/b", true}, {" a / b ", true}, {"", true},
               {"a/c", false}, {"b", false}, {"A/b", false}};
  for (const auto& c : cases) {
    const TConfSection* s = nullptr;
    EXPECT_EQ(std::as_const(t).TryGetSection(c.path, s), c.found) << c.path;
  }
  TConfSection* s = nullptr;
  ASSERT_TRUE(t.TryGetSection("", s));
  EXPECT_EQ(s, &t);
  EXPECT_EQ(t.GetSection("a//b"), t.GetSection("a/b"));
  EXPECT_EQ(t.keys(), (Keys{"a"}));
  // A key path that ends with the delimiter stores an empty key name.
  t.SetKVP("a/", "e");
  EXPECT_EQ(KeysAt(t, "a"), (Keys{"b", ""}));
  EXPECT_TRUE(t.HasKey("a/"));
  // An empty key path does nothing.
  t.SetKVP("", "x");
  EXPECT_EQ(t.keys(), (Keys{"a"}));
}

TEST(ConfSection, GetKVPCreatesMissingSectionsTryGetValueDoesNotSplit) {
  TConfSection t("/");
  t.SetKVP("a/b", "1");
  EXPECT_EQ(t.GetKVP("new/key"), "");
  EXPECT_EQ(t.keys(), (Keys{"a", "new"}));
  EXPECT_FALSE(t.HasKey("new/key"));
  std::string v = "junk";
  EXPECT_FALSE(t.TryGetValue("a/b", v));
  EXPECT_EQ(v, "");
  TConfSection* a = t.GetSection("a");
  EXPECT_TRUE(a->TryGetValue("b", v));
  EXPECT_EQ(v, "1");
  // HasKey never creates.
  EXPECT_FALSE(t.HasKey("other/x"));
  EXPECT_EQ(t.keys(), (Keys{"a", "new"}));
}

TEST(ConfSection, CommentsAreNeverSplit) {
  TConfSection t(".");
  t.SetKVP("# see man ipsec.conf", "");
  t.SetKVP("# see man ipsec.conf", "");
  t.SetKVP("x.y", "1");
  EXPECT_EQ(t.keys(), (Keys{"# see man ipsec.conf", "x"}));
  EXPECT_TRUE(t.HasKey("# see man ipsec.conf"));
  t.Remove("# see man ipsec.conf");
  EXPECT_EQ(t.keys(), (Keys{"x"}));
}

TEST(ConfSection, RemoveAndDefaults) {
  TConfSection t("/");
  t.SetKVP("s/sub/k", "1");
  t.SetKVP("s/k2", "2");
  t.SetKVP("top", "3");
  t.Remove("s/sub");
  EXPECT_EQ(KeysAt(t, "s"), (Keys{"k2"}));
  EXPECT_EQ(KeysAt(t, "s/sub"), (Keys{"<missing>"}));
  t.Remove("s/none");
  t.Remove("nosuch/k");
  EXPECT_EQ(t.keys(), (Keys{"s", "top"}));
  t.Remove("s");
  EXPECT_EQ(t.keys(), (Keys{"top"}));

  struct Case {
    const char* key;
    const char* expected;
    const char* value;
    const char* result;
  } cases[] = {{"top", "3", "new", "new"}, {"top", "x", "other", "new"}, {"added", "x", "v", "v"}};
  for (const auto& c : cases) {
    t.SetDefault2(c.key, c.expected, c.value);
    EXPECT_EQ(t.GetKVP(c.key), c.result) << c.key;
  }
  t.SetDefault("top", "ignored");
  t.SetDefault("d/k", "dv");
  EXPECT_EQ(t.GetKVP("top"), "new");
  EXPECT_EQ(t.GetKVP("d/k"), "dv");
}

// A name with the delimiter read from a file and nested sections of the same path: the
// path reaches each of them, so removing it removes them all.
TEST(ConfSection, RemoveReachesDottedNamesAndNestedSectionsAlike) {
  struct Case {
    const char* what;
    bool nestedFirst;
    const char* removed;
    Keys rootAfter;
    Keys connectionsAfter;
  } cases[] = {
      {"nested section, then a dotted one", true, "connections.office", {"connections"}, {"keep"}},
      {"dotted section, then a nested one", false, "connections.office", {"connections"}, {"keep"}},
      {"a key of both", true, "connections.office.remote_addrs", {"connections", "connections.office"},
       {"office", "keep"}},
  };
  for (const auto& c : cases) {
    TConfSection t(".");
    const auto nested = [&t] {
      TConfSection* office = t.GetLocalSection("connections")->GetLocalSection("office");
      office->AddLocalKVP("remote_addrs", "192.0.2.1");
      t.GetLocalSection("connections")->GetLocalSection("keep")->AddLocalKVP("version", "2");
    };
    const auto dotted = [&t] { t.GetLocalSection("connections.office")->AddLocalKVP("remote_addrs", "192.0.2.2"); };
    if (c.nestedFirst) {
      nested();
      dotted();
    } else {
      dotted();
      nested();
    }
    ASSERT_TRUE(t.HasKey(c.removed)) << c.what;
    t.Remove(c.removed);
    EXPECT_FALSE(t.HasKey(c.removed)) << c.what;
    EXPECT_EQ(t.GetKVP(c.removed), "") << c.what;
    EXPECT_EQ(t.keys(), c.rootAfter) << c.what;
    EXPECT_EQ(KeysAt(t, "connections"), c.connectionsAfter) << c.what;
    EXPECT_EQ(t.GetKVP("connections.keep.version"), "2") << c.what;
    const TConfSection* connections = t.FindLocalSection("connections");
    for (const TConfSection* office :
         {connections ? connections->FindLocalSection("office") : nullptr, t.FindLocalSection("connections.office")})
      if (office) {
        EXPECT_EQ(office->LocalEntry("remote_addrs"), nullptr) << c.what;
      }
  }
}

TEST(ConfSection, SplittingHelpers) {
  std::string h, tl;
  TConfSection::SplitFirst("a=b=c", "=", h, tl);
  EXPECT_EQ(h + "|" + tl, "a|b=c");
  TConfSection::SplitFirst("abc", "=", h, tl);
  EXPECT_EQ(h + "|" + tl, "abc|");
  TConfSection::SplitLast("a.b.c", ".", h, tl);
  EXPECT_EQ(h + "|" + tl, "a.b|c");
  TConfSection::SplitLast("abc", ".", h, tl);
  EXPECT_EQ(h + "|" + tl, "|abc");
}

TEST(ConfSection, RepeatedFileLinesStayUntilTheProgramSetsTheKey) {
  TConfSection t(".");
  TConfSection* conn = t.GetLocalSection("conn office.lan");
  conn->AddLocalKVP("also", "base");
  conn->AddLocalKVP("right", "192.0.2.1");
  conn->AddLocalKVP("also", "ikev2");
  EXPECT_EQ(t.keys(), (Keys{"conn office.lan"}));
  ASSERT_EQ(conn->keys().size(), 3U);
  EXPECT_EQ(TConfSection::KeyName(conn->keys()[2]), "also");
  EXPECT_EQ(conn->GetKVP("also"), "ikev2");  // the last line is the one that counts
  std::string v;
  EXPECT_TRUE(conn->TryGetValue("also", v));
  EXPECT_EQ(v, "ikev2");
  conn->SetKVP("also", "only");
  EXPECT_EQ(conn->keys(), (Keys{"also", "right"}));
  EXPECT_EQ(conn->GetKVP("also"), "only");
  conn->AddLocalKVP("right", "192.0.2.2");
  conn->Remove("right");
  EXPECT_EQ(conn->keys(), (Keys{"also"}));
}

}  // namespace
}  // namespace gw
