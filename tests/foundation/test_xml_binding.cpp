/*
 * Declares a small set of typed views over XML elements by row macros and checks the way from text
 * to view and back: loading, binding the root, reading, writing and saving. Many tests run a table
 * of cases on a fresh document each and compare the markup afterwards, because a typed read can
 * create what it asks for. Views refer to nodes of one shared document, so a change through one
 * view shows in others, and a view of a removed node fails when used. Options given when the
 * document is created decide on null values, positions and blank text. Later tests go below the
 * views, to pugixml nodes, its allocator, and checks or parses made ahead of a load.
 */
#include "xml_binding.h"

#include "gw_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <variant>

#include "test_fixture_dir.h"
#include "xml_wellformed.h"


namespace gw::xbtest {

// A small binding: a root with a single child, a hosted list with a derived item
// class, a text list, an element collection and every attribute kind.
#define GW_XB_ROWS                                  \
  XB_CLASS(Root, Node)                              \
  XB_CHILD(Root, Header, Header)                    \
  XB_LIST(Root, Item, ItemList, Item)               \
  XB_TEXTLIST(Root, Name, NameList)                 \
  XB_CHILD(Root, History, History)                  \
  XB_CHILD(Root, Special, SpecialItem)              \
  XB_ATTR(Root, flag, Bool)                         \
  XB_ATTR(Root, count, UInt32)                      \
  XB_ATTR(Root, num, Int32)                         \
  XB_ATTR(Root, id, Int64)                          \
  XB_ATTR(Root, desc, Text)                         \
  XB_ATTR(Root, nv, NodeText)                       \
  XB_ATTR_N(Root, kind_, "kind", Text)              \
  XB_TEXTCHILD(Root, Comment)                       \
  XB_END(Root)                                      \
  XB_CLASS(Header, Node)                            \
  XB_ATTR(Header, version, Text)                    \
  XB_END(Header)                                    \
  XB_CLASS(Item, Node)                              \
  XB_ATTR(Item, name, Text)                         \
  XB_END(Item)                                      \
  XB_CLASS(SpecialItem, Item)                       \
  XB_ATTR(SpecialItem, extra, Text)                 \
  XB_END(SpecialItem)                               \
  XB_ECOLL(History, "Hitem", Hitem)                 \
  XB_END(History)                                   \
  XB_CLASS(Hitem, Node)                             \
  XB_ATTR(Hitem, what, Text)                        \
  XB_END(Hitem)                                     \
  XB_HLIST(ItemList, Item)                          \
  XB_HTEXTLIST(NameList)
#include "xml_binding_declare.h"
#include "xml_binding_define.h"
#undef GW_XB_ROWS

}  // namespace gw::xbtest

namespace gw {
namespace {

using namespace xbtest;

// With the default options an insert past the end is an error and setting a null attribute leaves
// it there, empty.
TXMLDocOptions SclLike() { return {}; }
// The opposite choice on both points: an insert past the end appends, and setting an attribute to
// null removes it.
TXMLDocOptions Tc6Like() {
  TXMLDocOptions o;
  o.InsertPastEndAppends = true;
  o.NullAttributeRemoves = true;
  return o;
}

// The shared pointer keeps the document alive for as long as the root view beside it is in use.
struct Bound {
  std::shared_ptr<TXMLDocument> doc;
  TXMLRoot root;
};

// Loads the text and binds its document element in one go, so a load error or a wrong root name is
// thrown from here. An empty namespace binds the name in any namespace.
Bound Bind(const std::string& xml, const TXMLDocOptions& o = SclLike(), const char* ns = "") {
  auto doc = TXMLDocument::Create(o);
  doc->LoadFromText(xml);
  TXMLRoot root = doc->GetDocBinding<TXMLRoot>("Root", ns);
  return {doc, root};
}

using test::ErrorOf;

const char* const kNullBool = "Could not convert variant of type (Null) into type (Boolean)";
const char* const kTextBool = "Could not convert variant of type (UnicodeString) into type (Boolean)";

// Converts attribute texts to each typed kind. Strict decides what null does: an error when set,
// and false, 0 or empty text when not. A text that does not fit its type is an error in either
// mode shown here only with strict set.
TEST(XmlBinding, ValueConversions) {
  using V = std::variant<bool, std::int64_t, std::string>;
  enum Kind { kBool, kUInt32, kInt32, kInt64, kText };
  struct Case {
    std::optional<std::string> value;
    bool strict;
    Kind kind;
    V expected;  // a string for kBool/kUInt32/kInt32/kInt64 is the error text
  };
  const std::string overflowInt = "Overflow while converting variant of type (UnicodeString) into type (Integer)";
  // The unsigned kind goes through 64 bits: -1 wraps to 4294967295, fractions round with halves to
  // even (2.5 to 2, 3.5 to 4), and true counts as 1. The signed kind refuses 2147483648, one above
  // its largest value, and does not wrap.
  const Case cases[] = {
      {"TRUE", true, kBool, true},
      {"true", true, kBool, true},
      {"1", true, kBool, true},
      {"-1", true, kBool, true},
      {"false", true, kBool, false},
      {"0", true, kBool, false},
      {"yes", true, kBool, std::string(kTextBool)},
      {std::nullopt, true, kBool, std::string(kNullBool)},
      {std::nullopt, false, kBool, false},
      {"4294967295", true, kUInt32, std::int64_t{4294967295}},
      {"-1", true, kUInt32, std::int64_t{4294967295}},
      {"2.5", true, kUInt32, std::int64_t{2}},
      {"3.5", true, kUInt32, std::int64_t{4}},
      {"true", true, kUInt32, std::int64_t{1}},
      {"abc", true, kUInt32,
       std::string("Could not convert variant of type (UnicodeString) into type (Int64)")},
      {"99999999999999999999", true, kUInt32,
       std::string("Overflow while converting variant of type (UnicodeString) into type (Int64)")},
      {std::nullopt, false, kUInt32, std::int64_t{0}},
      {"-12", true, kInt32, std::int64_t{-12}},
      {"2147483648", true, kInt32, overflowInt},
      {"9223372036854775807", true, kInt64, std::int64_t{INT64_MAX}},
      {std::nullopt, true, kInt64, std::string("Could not convert variant of type (Null) into type (Int64)")},
      {std::nullopt, true, kText,
       std::string("Could not convert variant of type (Null) into type (UnicodeString)")},
      {std::nullopt, false, kText, std::string("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("<null>") + " kind " + std::to_string(c.kind));
    // Variants are equal only when they hold the same alternative, so a bool never passes for a
    // number. The integer kinds are widened to 64 bits for that reason, to match the type in the
    // table.
    V got;
    try {
      switch (c.kind) {
        case kBool: got = XMLValueToBool(c.value, c.strict); break;
        case kUInt32: got = std::int64_t{XMLValueToUInt32(c.value, c.strict)}; break;
        case kInt32: got = std::int64_t{XMLValueToInt32(c.value, c.strict)}; break;
        case kInt64: got = XMLValueToInt64(c.value, c.strict); break;
        case kText: got = XMLValueToText(c.value, c.strict); break;
      }
    } catch (const EConvertError& e) {
      // An error becomes the string alternative. For the kinds other than text, a converted value
      // can thus not be mistaken for an error message.
      got = std::string(e.what());
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(XmlBinding, RootBindsByNameInAnyNamespace) {
  struct Case {
    const char* xml;
    const char* bindNs;
    bool binds;
    const char* version;  // Header/@version as read
  };
  // An empty binding namespace takes the root in whatever namespace it has, and a given one must
  // match exactly, so a root in no namespace is refused for urn:a. Names are compared with their
  // letter case, which is why the lower-case root fails.
  const Case cases[] = {
      {"<Root xmlns='urn:a'><Header version='1'/></Root>", "", true, "1"},
      {"<Root><Header version='1'/></Root>", "", true, "1"},
      {"<p:Root xmlns:p='urn:a'><p:Header version='2'/></p:Root>", "", true, "2"},
      // A child in another namespace is not found: the getter makes a new one.
      {"<Root xmlns='urn:a'><Header xmlns='urn:b' version='3'/></Root>", "", true, ""},
      {"<Root xmlns='urn:a'><Header version='4'/></Root>", "urn:a", true, "4"},
      {"<Root><Header version='5'/></Root>", "urn:a", false, ""},
      {"<root/>", "", false, ""},
      {"<Configuration/>", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto doc = TXMLDocument::Create();
    doc->LoadFromText(c.xml);
    if (!c.binds) {
      EXPECT_EQ(ErrorOf([&] { doc->GetDocBinding<TXMLRoot>("Root", c.bindNs); }),
                "Interface not supported");
      continue;
    }
    TXMLRoot root = doc->GetDocBinding<TXMLRoot>("Root", c.bindNs);
    // Header is looked up in the root's own namespace. Where it stands only in another one, the
    // getter creates an empty Header, and its version reads as empty text.
    EXPECT_EQ(root.Header().version(), c.version);
  }
}

TEST(XmlBinding, ReadsCreateWhatIsAbsent) {
  struct Case {
    const char* xml;
    std::function<void(const TXMLRoot&)> read;
    const char* after;
  };
  // Typed getters create a missing child or attribute, in the parent's namespace and with its
  // prefix, and then read empty text. Lists, GetAttribute and FindNode only look. Nodes called
  // with a name creates the child, so it must not be used merely to test for presence.
  const Case cases[] = {
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_EQ(r.Header().version(), ""); },
       "<Root><Header version=\"\"/></Root>"},
      {"<p:Root xmlns:p='urn:a'><x/></p:Root>", [](const TXMLRoot& r) { r.Header(); },
       "<p:Root xmlns:p=\"urn:a\"><x/><p:Header/></p:Root>"},
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_EQ(r.desc(), ""); }, "<Root desc=\"\"/>"},
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_EQ(r.Comment(), ""); },
       "<Root><Comment/></Root>"},
      {"<Root><Comment>x</Comment></Root>", [](const TXMLRoot& r) { r.SetComment("y & z"); },
       "<Root><Comment>y &amp; z</Comment></Root>"},
      // An absent list child stays absent.
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_EQ(r.Item().Count(), 0); }, "<Root/>"},
      // The generic read neither creates nor fails.
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_FALSE(r.GetAttribute("desc")); }, "<Root/>"},
      {"<Root/>", [](const TXMLRoot& r) { EXPECT_FALSE(r.ChildNodes().FindNode("Header")); },
       "<Root/>"},
      {"<Root/>", [](const TXMLRoot& r) { r.ChildNodes().Nodes("Header"); },
       "<Root><Header/></Root>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    Bound b = Bind(c.xml);
    c.read(b.root);
    // Comparing the whole markup shows both what the read created and that it changed nothing
    // else.
    EXPECT_EQ(b.root.XML(), c.after);
  }
}

TEST(XmlBinding, FailedTypedReadLeavesNoAttribute) {
  struct Case {
    const char* xml;
    bool strict;
    std::string error;  // empty: the read succeeds with false
    const char* after;
  };
  // An empty attribute counts as null for the typed kinds, so under strict rules it fails as a
  // missing one does. The difference lies in what remains: the attribute that was there stays, and
  // one that the read created is taken back when the conversion fails.
  const Case cases[] = {
      {"<Root/>", true, kNullBool, "<Root/>"},
      {"<Root flag=''/>", true, kNullBool, "<Root flag=\"\"/>"},
      {"<Root flag='yes'/>", true, kTextBool, "<Root flag=\"yes\"/>"},
      // A read that succeeds keeps what it created.
      {"<Root/>", false, "", "<Root flag=\"\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    TXMLDocOptions o;
    o.StrictNull = c.strict;
    Bound b = Bind(c.xml, o);
    // The inner check runs only if the read returns; when it throws, the message is what gets
    // compared.
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(b.root.flag()); }), c.error);
    EXPECT_EQ(b.root.XML(), c.after);
  }
  // The other typed kinds behave alike.
  Bound b = Bind("<Root/>");
  EXPECT_THROW(b.root.count(), EConvertError);
  EXPECT_THROW(b.root.num(), EConvertError);
  EXPECT_THROW(b.root.id(), EConvertError);
  EXPECT_THROW(b.root.nv(), EConvertError);
  // Checked after all four reads, so an attribute left behind by any of them would show here.
  EXPECT_EQ(b.root.XML(), "<Root/>");
}

TEST(XmlBinding, SettersWriteTheirTexts) {
  // The setters write in call order, and the attributes appear in that order. Booleans are written
  // as words, and the smallest 64-bit number must come out with all its digits. An empty text
  // still writes the attribute, unlike a null under the option that removes.
  Bound b = Bind("<Root/>");
  b.root.Setflag(true);
  b.root.Setcount(4294967295u);
  b.root.Setnum(-7);
  b.root.Setid(INT64_MIN);
  b.root.Setdesc("");
  // The member is called kind_ while the attribute is called kind, because its row gives the XML
  // name separately.
  b.root.Setkind_("k");
  EXPECT_EQ(b.root.XML(),
            "<Root flag=\"true\" count=\"4294967295\" num=\"-7\" id=\"-9223372036854775808\" "
            "desc=\"\" kind=\"k\"/>");
  EXPECT_TRUE(b.root.flag());
  EXPECT_EQ(b.root.id(), INT64_MIN);
  EXPECT_EQ(b.root.count(), 4294967295u);
}

TEST(XmlBinding, NullAttributeSetPerDocument) {
  for (bool removes : {false, true}) {
    TXMLDocOptions o;
    o.NullAttributeRemoves = removes;
    Bound b = Bind("<Root desc='x'/>", o);
    // Null and empty text are different values here: the option decides whether null takes the
    // attribute away or leaves it with an empty value.
    b.root.SetAttribute("desc", std::nullopt);
    EXPECT_EQ(b.root.XML(), removes ? "<Root/>" : "<Root desc=\"\"/>");
  }
}

TEST(XmlBinding, HostedListItemsAndPositions) {
  // The root has six children, but the list sees three items, since the Item in urn:b is another
  // element to it. The cases below depend on this difference between child positions and item
  // positions.
  const char* xml =
      "<Root xmlns='urn:a'><Header/><Item name='a'/><Other/><Item name='b'/>"
      "<Item xmlns='urn:b' name='foreign'/><Item name='c'/></Root>";
  struct Case {
    const char* what;
    bool tc6;
    std::function<void(const TXMLItemList&)> op;
    const char* names;  // item names after, joined; "!" + message for an error
  };
  // Insert takes a position among all children, so 6 is the end and 9 lies outside, while Items,
  // Delete and the result of Remove count items only. -1 means the end for Insert, but it is out
  // of bounds for Items.
  const Case cases[] = {
      {"read", false, [](const TXMLItemList&) {}, "a,b,c"},
      {"add", false, [](const TXMLItemList& l) { l.Add().Setname("d"); }, "a,b,c,d"},
      {"insert 0", false, [](const TXMLItemList& l) { l.Insert(0).Setname("z"); }, "z,a,b,c"},
      // Position 2 is before <Other/>: the index counts every child.
      {"insert 2", false, [](const TXMLItemList& l) { l.Insert(2).Setname("m"); }, "a,m,b,c"},
      {"insert -1", false, [](const TXMLItemList& l) { l.Insert(-1).Setname("e"); }, "a,b,c,e"},
      {"insert count", false, [](const TXMLItemList& l) { l.Insert(6).Setname("e"); }, "a,b,c,e"},
      {"insert past end", false, [](const TXMLItemList& l) { l.Insert(9); },
       "!List index out of bounds (9)"},
      {"insert past end appends", true, [](const TXMLItemList& l) { l.Insert(9).Setname("e"); },
       "a,b,c,e"},
      {"item -1", false, [](const TXMLItemList& l) { l.Items(-1); }, "!List index out of bounds (-1)"},
      {"item count", false, [](const TXMLItemList& l) { l.Items(3); }, "!List index out of bounds (3)"},
      {"delete", false, [](const TXMLItemList& l) { l.Delete(1); }, "a,c"},
      {"remove", false, [](const TXMLItemList& l) { EXPECT_EQ(l.Remove(l.Items(2)), 2); }, "a,b"},
      {"clear", false, [](const TXMLItemList& l) { l.Clear(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bound b = Bind(xml, c.tc6 ? Tc6Like() : SclLike());
    // The list is fetched before the operation and read after it, so it also has to follow the
    // change made through it.
    TXMLItemList list = b.root.Item();
    std::string err = ErrorOf([&] { c.op(list); });
    // The mark only tells an expected error from expected names, and the pointer is moved past it
    // to reach the message.
    if (c.names[0] == '!') {
      EXPECT_EQ(err, c.names + 1);
      continue;
    }
    ASSERT_EQ(err, "");
    std::string names;
    for (std::int32_t i = 0; i < list.Count(); ++i)
    {
      if (i) names += ",";
      names += list.Items(i).name();
    }
    EXPECT_EQ(names, c.names);
  }
  // Add goes after the owner's last child, whatever it is; Insert(0) before the first.
  Bound b = Bind("<Root><Header/><Item/><Other/></Root>");
  // Without schema order the end of the list is the end of the owner, so the new item follows
  // Other, and position 0 lies even before Header.
  b.root.Item().Add();
  b.root.Item().Insert(0);
  EXPECT_EQ(b.root.XML(), "<Root><Item/><Header/><Item/><Other/><Item/></Root>");
}

TEST(XmlBinding, ElementCollectionAndTextList) {
  Bound b = Bind(
      "<Root><History><x/><Hitem what='1'/><Hitem what='2'/></History>"
      "<Name>A</Name><Other/><Name/><Name>B<!--c--></Name></Root>");
  // The collection is an element of its own whose list holds just the Hitem children, so x is not
  // counted. Its new items go into that element and not into the root.
  TXMLHistory h = b.root.History();
  ASSERT_EQ(h.Count(), 2);
  EXPECT_EQ(h.Items(1).what(), "2");
  h.Add().Setwhat("3");
  EXPECT_EQ(h.Count(), 3);
  EXPECT_EQ(h.XML(), "<History><x/><Hitem what=\"1\"/><Hitem what=\"2\"/><Hitem what=\"3\"/></History>");

  TXMLNameList names = b.root.Name();
  // The name list is hosted by the root and picks its elements from among the other children: the
  // index counts Name elements and skips Other.
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Items(0), "A");
  // An empty element reads as null and fails under strict rules. The third one fails for another
  // reason: the comment beside its text means that it holds more than text.
  EXPECT_EQ(ErrorOf([&] { names.Items(1); }),
            "Could not convert variant of type (Null) into type (UnicodeString)");
  EXPECT_EQ(ErrorOf([&] { names.Items(2); }), "Element \"Name\" does not contain a single text node");
  // The setting is changed on the document, and the list fetched earlier follows it at once.
  b.doc->SetStrictNull(false);
  EXPECT_EQ(names.Items(1), "");
  names.Add("C");
  EXPECT_EQ(names.Items(3), "C");
}

TEST(XmlBinding, GenericChildListWrapsByRegistration) {
  Bound b = Bind("<Root><Item name='a'/><Special extra='e' name='s'/><Unknown/>text</Root>");
  TXMLNodeList children = b.root.ChildNodes();
  // The generic list counts every child node, the text at the end included, not just elements.
  ASSERT_EQ(children.Count(), 4);
  // The class of a child follows from its tag as registered for the parent: Special is bound to a
  // class derived from that of Item, so it answers to both, and a plain Item only to its own.
  EXPECT_TRUE(children[0].Is<TXMLItem>());
  EXPECT_FALSE(children[0].Is<TXMLSpecialItem>());
  // A derived class answers its base's accessors too.
  TXMLSpecialItem s = children[1].As<TXMLSpecialItem>();
  EXPECT_EQ(s.name(), "s");
  EXPECT_EQ(s.extra(), "e");
  EXPECT_TRUE(children[1].Is<TXMLItem>());
  EXPECT_FALSE(children[2].Is<TXMLItem>());
  EXPECT_EQ(children[3].NodeName(), "#text");
  // Is answers whether a view fits, while As throws when it does not, with the same message as
  // binding a wrong root.
  EXPECT_EQ(ErrorOf([&] { children[2].As<TXMLItem>(); }), "Interface not supported");
  EXPECT_TRUE(s.ParentNode().Is<TXMLRoot>());

  // Moving a child to the front, as the bridge does with a POU's interface.
  children.Insert(0, children[2]);
  // Inserting a node that is already in the document moves it and makes no copy: Unknown is now
  // first and the count is unchanged. The view s still refers to the same element, whose index
  // went from 1 to 2.
  EXPECT_EQ(b.root.XML(), "<Root><Unknown/><Item name=\"a\"/><Special extra=\"e\" name=\"s\"/>text</Root>");
  EXPECT_EQ(b.root.ChildNodes().IndexOf(s), 2);
}

TEST(XmlBinding, NamespacesAreResolvedInScope) {
  Bound b = Bind(
      "<Root xmlns='urn:a' xmlns:e='urn:e'><Item><e:Addr xmlns:f='urn:f'><f:x/></e:Addr></Item></Root>");
  // The element between the two declarations: its own prefix e comes from the root, while f is
  // declared on itself and used only by its child.
  TXMLNode addr = b.root.Item().Items(0).ChildNodes()[0];
  EXPECT_EQ(addr.NamespaceURI(), "urn:e");
  EXPECT_EQ(addr.LocalName(), "Addr");
  EXPECT_EQ(addr.Prefix(), "e");
  EXPECT_EQ(addr.ChildNodes()[0].NamespaceURI(), "urn:f");
  // The empty prefix asks for the default namespace, which is found two levels up. A prefix that
  // is declared nowhere gives empty text and no error.
  EXPECT_EQ(addr.LookupNamespaceURI(""), "urn:a");
  EXPECT_EQ(addr.LookupNamespaceURI("zz"), "");
  // A child made in another namespace gets its declaration.
  TXMLNode n = b.root.AddChildNS("g:y", "urn:g");
  // The markup of the child alone shows the declaration written on it, since g was not in scope at
  // the root.
  EXPECT_EQ(n.XML(), "<g:y xmlns:g=\"urn:g\"/>");
  TXMLNode z = b.root.AddChildNS("e:z", "urn:e");
  EXPECT_FALSE(z.HasAttribute("xmlns:e"));  // declared above already
  EXPECT_TRUE(b.root.XML().ends_with("<e:z/></Root>"));
}

// The markup of an element stands on its own: prefixes declared on its ancestors are
// declared on it (the default namespace is left as it is).
TEST(XmlBinding, MarkupDeclaresThePrefixesItUses) {
  // Each case names the markup expected for an inner element when printed alone. A prefix taken
  // from an ancestor is added as a declaration after the attributes that are there, one declared
  // on the element is not repeated, and the prefix xml needs none.
  struct Case {
    const char* xml;
    const char* markup;  // of the document element's first child
    bool sameNamespaces;  // when parsed alone; an inherited default namespace is not carried
  } cases[] = {
      {"<s:Root xmlns:s='u'><s:R a='1'/></s:Root>", "<s:R a=\"1\" xmlns:s=\"u\"/>", true},
      {"<Root xmlns:x='v'><a x:k='1'/></Root>", "<a x:k=\"1\" xmlns:x=\"v\"/>", true},
      {"<Root xmlns:x='v'><a><x:b/><x:c/></a></Root>", "<a xmlns:x=\"v\"><x:b/><x:c/></a>", true},
      {"<Root xmlns:x='v'><a xmlns:x='w'><x:b/></a></Root>", "<a xmlns:x=\"w\"><x:b/></a>", true},
      {"<Root xmlns='u'><a><b/></a></Root>", "<a><b/></a>", false},
      {"<Root xmlns:x='v'><a xml:lang='en'/></Root>", "<a xml:lang=\"en\"/>", true},
  };
  for (const auto& c : cases) {
    Bound b = Bind(c.xml);
    TXMLNode first = b.root.ChildNodes()[0];
    const std::string markup = first.XML();
    EXPECT_EQ(markup, c.markup) << c.xml;
    // ... and parses alone into the same namespaces.
    auto alone = TXMLDocument::Create();
    alone->LoadFromText(markup);
    TXMLNode root = alone->DocumentElement();
    // Printed alone, the element loses a default namespace it only inherited, so its names would
    // differ after parsing and the comparison is skipped.
    if (!c.sameNamespaces) continue;
    EXPECT_EQ(root.NamespaceURI(), first.NamespaceURI()) << c.xml;
    // Only a part of the cases have a child; where there is one, its prefix has to resolve as it
    // did in the full document.
    if (root.HasChildNodes()) {
      EXPECT_EQ(root.ChildNodes()[0].NamespaceURI(), first.ChildNodes()[0].NamespaceURI()) << c.xml;
    }
  }
  // The document element is printed as it is.
  Bound b = Bind("<x:Root xmlns:x='v'><x:a/></x:Root>");
  EXPECT_EQ(b.root.XML(), "<x:Root xmlns:x=\"v\"><x:a/></x:Root>");
}

TEST(XmlBinding, IndentedSaveKeepsFormattedText) {
  // Mixes what indentation may change with what it must not: blanks between elements, text with
  // double blanks, inline markup within a paragraph, CDATA with line breaks, and an element whose
  // whole content is one blank.
  const char* xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Root xmlns=\"urn:a\" xmlns:h=\"http://www.w3.org/1999/xhtml\">  <Header version=\"1\"/>"
      "<Comment>a  b</Comment><doc>\n <h:p>x <h:b>y</h:b> <h:i>z</h:i></h:p></doc>"
      "<Item><![CDATA[\n code\n]]></Item><Item> </Item><!--note--></Root>";
  // Content that holds words stays on one line as it was, with the single blank between the two
  // inline elements kept, because a break there would change the text. The blank run before Header
  // is replaced by indentation, and the lone blank in the second Item is kept as its value.
  const char* expected =
      "<Root xmlns=\"urn:a\" xmlns:h=\"http://www.w3.org/1999/xhtml\">\n"
      "  <Header version=\"1\"/>\n"
      "  <Comment>a  b</Comment>\n"
      "  <doc>\n"
      "    <h:p>x <h:b>y</h:b> <h:i>z</h:i></h:p>\n"
      "  </doc>\n"
      "  <Item><![CDATA[\n code\n]]></Item>\n"
      "  <Item> </Item>\n"
      "  <!--note-->\n"
      "</Root>";
  std::string once = FormatXMLText(xml);
  EXPECT_EQ(once, expected);
  // Formatting a formatted text again must change nothing, otherwise each save would alter the
  // file a little more.
  EXPECT_EQ(FormatXMLText(once), once);

  Bound b = Bind(xml);
  // The first member of the save options writes the XML declaration, the second indents and the
  // third is the line break. With indentation the saved text ends in one line break more than the
  // formatted text has.
  EXPECT_EQ(b.doc->SaveToString({false, true, "\n"}), std::string(expected) + "\n");
  EXPECT_EQ(b.doc->SaveToString({true, false, "\n"}).substr(0, 20), "<?xml version=\"1.0\" ");
  // The working document holds no indentation of its own.
  EXPECT_EQ(b.root.Header().XML(), "<Header version=\"1\"/>");
  // Header, Comment, doc, two Items and the comment make six: the blanks before Header were not
  // kept as a node.
  EXPECT_EQ(b.root.ChildNodes().Count(), 6);
}

TEST(XmlBinding, DeepNestingLoadsAndFormats) {
  // A damaged or hostile file nests deeply; reading and saving it must not exhaust
  // the stack.
  auto nested = [](int depth) {
    // Gives every level an opening tag followed by a blank and closes all of them at the end, so
    // only the innermost blank is the whole content of its element.
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a> ";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
  };
  auto doc = TXMLDocument::Create();
  doc->LoadFromText(nested(200000));
  // Each level costs 7 bytes, 3 for the opening tag and 4 for the closing one, and the last byte
  // is the innermost blank. The blanks on the other levels stand beside a child element and are
  // dropped.
  EXPECT_EQ(doc->SaveToString({false, false, "\n"}).size(), 200000u * 7 + 1);  // the innermost blank is its text
  // Indentation stops growing at 64 levels, so that the formatted text grows with the
  // nesting, not with its square.
  std::string formatted = FormatXMLText(nested(3000));
  EXPECT_EQ(formatted.substr(0, 8), "<a>\n  <a");
  // Two blanks per level give 126 at level 63 and 128 at level 64. Deeper levels keep 128, so a
  // line starting with 130 blanks must not appear anywhere.
  const std::string line63 = "\n" + std::string(126, ' ') + "<a>";
  const std::string line64 = "\n" + std::string(128, ' ') + "<a>";
  EXPECT_NE(formatted.find(line63), std::string::npos);
  EXPECT_NE(formatted.find(line64), std::string::npos);
  EXPECT_EQ(formatted.find("\n" + std::string(130, ' ')), std::string::npos);
  // The bound allows two lines per level, each with at most 128 blanks and 6 further characters.
  // With unlimited indentation 3000 levels would need about 18 million blanks and go far beyond
  // it.
  EXPECT_LT(formatted.size(), 3000u * 2 * (128 + 6));
  EXPECT_NO_THROW(TXMLDocument::Create()->LoadFromText(formatted));
}

TEST(XmlBinding, LoadErrorsAndEncodings) {
  auto doc = TXMLDocument::Create();
  // The closing tag that does not match stands on the second line, and the message has to lead
  // there.
  std::string err = ErrorOf([&] { doc->LoadFromText("<Root>\n<a></b></Root>"); });
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  EXPECT_NE(ErrorOf([&] { doc->LoadFromFile("/nonexistent/x.xml"); }).find("/nonexistent/x.xml"),
            std::string::npos);
  // A folder cannot be read: said so, not taken for an empty document.
  const std::string folder = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(ErrorOf([&] { doc->LoadFromFile(folder); }), "Cannot read file \"" + folder + "\"");

  struct Case {
    std::string bytes;
    const char* desc;
  };
  // The same letter is given in two single-byte encodings that are declared, in plain UTF-8, and
  // in UTF-8 behind its mark. It has to read as the same two UTF-8 bytes each time, because text
  // inside the document is UTF-8.
  const Case cases[] = {
      {"<?xml version='1.0' encoding='windows-1252'?><Root desc='\xE9'/>", "\xC3\xA9"},
      {"<?xml version='1.0' encoding='ISO-8859-1'?><Root desc='\xE9'/>", "\xC3\xA9"},
      {"<Root desc='\xC3\xA9'/>", "\xC3\xA9"},
      {"\xEF\xBB\xBF<Root desc='\xC3\xA9'/>", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    Bound b = Bind(c.bytes);
    EXPECT_EQ(b.root.desc(), c.desc) << c.bytes;
  }
}

// ---- what the views do with nodes that left the document ---------------------------

TEST(XmlBinding, ViewsOfRemovedNodesFailOnUse) {
  // The first Item has a child of its own, so each way of removing it also tests a view that lies
  // deeper in the removed part.
  const char* xml = "<Root><Item name='a'><Header version='1'/></Item><Item name='b'/><Other/></Root>";
  const std::string dead = "The node \"Item\" was removed from its document";
  struct Case {
    // The ways to lose the first item differ in what else they take: clearing all children or
    // setting the root's text removes everything below the root, while a delete touches one item.
    const char* what;
    std::function<void(const TXMLRoot&)> remove;
  } cases[] = {
      {"list clear", [](const TXMLRoot& r) { r.Item().Clear(); }},
      {"list delete", [](const TXMLRoot& r) { r.Item().Delete(0); }},
      {"list remove", [](const TXMLRoot& r) { r.Item().Remove(r.Item().Items(0)); }},
      {"children clear", [](const TXMLRoot& r) { r.ChildNodes().Clear(); }},
      {"children delete", [](const TXMLRoot& r) { r.ChildNodes().Delete(0); }},
      {"children remove", [](const TXMLRoot& r) { r.ChildNodes().Remove(r.ChildNodes()[0]); }},
      {"text set", [](const TXMLRoot& r) { r.SetText("x"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bound b = Bind(xml);
    // Both views are taken before the removal. The inner one was never removed itself; it goes
    // with its parent, and its errors therefore name Header and not Item.
    TXMLItem first = b.root.Item().Items(0);
    TXMLNode inner = b.root.Item().Items(0).ChildNodes()[0];
    c.remove(b.root);
    EXPECT_TRUE(first.Removed());
    EXPECT_TRUE(inner.Removed());
    // Reads, writes, printing and the child list all have to fail, not only the typed getter,
    // since a write into a removed element would be lost on saving.
    EXPECT_EQ(ErrorOf([&] { first.name(); }), dead);
    EXPECT_EQ(ErrorOf([&] { first.Setname("z"); }), dead);
    EXPECT_EQ(ErrorOf([&] { first.XML(); }), dead);
    EXPECT_EQ(ErrorOf([&] { first.ChildNodes().Count(); }), dead);
    EXPECT_EQ(ErrorOf([&] { first.ChildNodes().Clear(); }), dead);
    EXPECT_EQ(ErrorOf([&] { inner.GetAttribute("version"); }), "The node \"Header\" was removed from its document");
    EXPECT_EQ(ErrorOf([&] { inner.ChildNodes().Nodes("x"); }), "The node \"Header\" was removed from its document");
    EXPECT_FALSE(b.root.Removed());
    EXPECT_EQ(b.root.XML().find("name=\"a\""), std::string::npos);  // nothing of it is saved
    // The saved text must not show in any form how removed nodes are kept.
    EXPECT_EQ(b.doc->SaveToString().find("removed"), std::string::npos);
  }
  // A collection that was removed fails too: counting and adding.
  Bound b = Bind("<Root><History><Hitem/></History></Root>");
  TXMLHistory history = b.root.History();
  // This removes the element that hosts the collection. The view held from before cannot count or
  // add any more, and it does not create a new History either.
  b.root.ChildNodes().Clear();
  EXPECT_EQ(ErrorOf([&] { history.Count(); }), "The node \"History\" was removed from its document");
  EXPECT_EQ(ErrorOf([&] { history.Add(); }), "The node \"History\" was removed from its document");
  // A new load leaves the views of the former content dead as well.
  TXMLRoot before = b.root;
  // Loading into the same document replaces its content. The old root view is not moved over to
  // the new root, although both have the same name, so the root has to be bound again after a
  // load.
  b.doc->LoadFromText("<Root desc='new'/>");
  EXPECT_EQ(ErrorOf([&] { before.desc(); }), "The node \"Root\" was removed from its document");
  EXPECT_EQ(b.doc->GetDocBinding<TXMLRoot>("Root", "").desc(), "new");
}

TEST(XmlBinding, RemoveThenInsertMovesTheNode) {
  Bound b = Bind("<Root><Item name='a'><Header version='1'/></Item><Item name='b'/><Other/></Root>");
  TXMLNodeList children = b.root.ChildNodes();
  TXMLNode other = children[2];
  // Views of the first item and of its child are taken before any move, so that the later steps
  // can show that the same views keep working.
  TXMLItem a = b.root.Item().Items(0);
  TXMLNode h = a.ChildNodes()[0];
  // Remove returns the position the node had. The view still identifies the node, which is what
  // makes the insert in the next step a move.
  EXPECT_EQ(children.Remove(other), 2);
  children.Insert(0, other);
  EXPECT_EQ(b.root.XML(), "<Root><Other/><Item name=\"a\"><Header version=\"1\"/></Item><Item name=\"b\"/></Root>");
  // A removed subtree comes back whole, and its views work again.
  b.root.Item().Remove(a);
  EXPECT_TRUE(h.Removed());
  // Position -1 puts the item at the end. With the parent back in the document the view of its
  // child works again as well, without being fetched anew.
  children.Insert(-1, a);
  EXPECT_FALSE(h.Removed());
  EXPECT_EQ(h.GetAttribute("version"), "1");
  a.Setname("back");
  EXPECT_EQ(b.root.XML(), "<Root><Other/><Item name=\"b\"/><Item name=\"back\"><Header version=\"1\"/></Item></Root>");
  EXPECT_EQ(b.root.Item().Count(), 2);
  EXPECT_EQ(b.root.Item().Items(1).name(), "back");
  // A node of another document does not move.
  Bound other2 = Bind("<Root><Item/></Root>");
  // Nodes belong to the document they were made in, so an insert across documents is an error and
  // not a copy.
  EXPECT_THROW(children.Insert(0, other2.root.Item().Items(0)), Error);
}

// ---- values XML cannot hold ---------------------------------------------------------

TEST(XmlBinding, SettersRefuseWhatXmlCannotHold) {
  struct Case {
    std::string value;
    const char* problem;  // empty: accepted
  } cases[] = {
      {"M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80 \t\n\r", ""},
      {"caf\xE9", "bytes that are not UTF-8 (at byte 4)"},
      {"\xC0\xAF", "bytes that are not UTF-8 (at byte 1)"},
      {"\x01", "the character U+0001, which XML does not allow (at byte 1)"},
      {"a\x1f", "the character U+001F, which XML does not allow (at byte 2)"},
      {"\x0b", "the character U+000B, which XML does not allow (at byte 1)"},
      {std::string("ab\0cd", 5), "the character U+0000, which XML does not allow (at byte 3)"},
      {"\xEF\xBF\xBE", "the character U+FFFE, which XML does not allow (at byte 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Bound b = Bind("<Root desc='old'><Comment>old</Comment></Root>");
    const std::string problem = c.problem;
    // The messages differ only in the name of the target, so the expected text is put together
    // from that name and the problem, and is empty when the value is accepted.
    auto expect = [&](const std::string& what, const std::function<void()>& set) {
      EXPECT_EQ(ErrorOf(set), problem.empty() ? "" : "The value of " + what + " holds " + problem);
    };
    // The same value goes through four ways of writing: typed attribute, text child, list item and
    // generic attribute. All of them have to check it in the same way.
    expect("the attribute \"desc\"", [&] { b.root.Setdesc(c.value); });
    expect("the element \"Comment\"", [&] { b.root.SetComment(c.value); });
    expect("the element \"Name\"", [&] { b.root.Name().Add(c.value); });
    expect("the attribute \"x\"", [&] { b.root.SetAttribute("x", c.value); });
    if (!problem.empty()) {
      // Nothing was changed, and what is saved parses again.
      EXPECT_EQ(b.root.XML(), "<Root desc=\"old\"><Comment>old</Comment></Root>");
      continue;
    }
    std::string saved = b.doc->SaveToString();
    // A line break or tab written as it is into an attribute would be read back as a blank under
    // the rules of XML. That the value returns unchanged shows that such characters are written as
    // references.
    Bound back = Bind(saved);
    EXPECT_EQ(back.root.desc(), c.value);
    EXPECT_EQ(back.root.Comment(), c.value);
  }
}

TEST(XmlBinding, CarriageReturnsInTextSurviveSaving) {
  Bound b = Bind("<Root/>");
  // Covers a carriage return before a line feed, one on its own, and a line feed on its own.
  const std::string text = "c1\r\nc2\rc3\n";
  b.root.SetComment(text);
  b.root.Setdesc(text);
  b.root.Name().Add("n\r");
  for (bool indent : {false, true}) {
    SCOPED_TRACE(indent);
    const std::string saved = b.doc->SaveToString({false, indent, "\n"});
    // XML readers turn a carriage return in the text into a line feed, so it has to be saved as a
    // character reference to come back. Line feeds need no such care and stay as they are, and
    // indentation must not touch either.
    EXPECT_NE(saved.find("<Comment>c1&#13;\nc2&#13;c3\n</Comment>"), std::string::npos) << saved;
    Bound back = Bind(saved);
    EXPECT_EQ(back.root.Comment(), text);
    EXPECT_EQ(back.root.desc(), text);
    EXPECT_EQ(back.root.Name().Items(0), "n\r");
  }
}

// ---- loading: the one check, then the parser ----------------------------------------

TEST(XmlBinding, LoadRefusesWhatIsNotWellFormed) {
  // Each case gives the fault code and the place where the fault starts, with line and column
  // counted from 1. In the first case 12 characters stand before the second attribute, so the
  // column is 13.
  struct Case {
    std::string xml;
    std::int32_t code;
    std::size_t line, column;
  } cases[] = {
      {"<Root a='1' a='2'/>", xfDuplicateAttribute, 1, 13},
      {"<Root/>\n<Root/>", xfTwoRoots, 2, 1},
      {"<Root/> tail", xfTextOutside, 1, 9},
      {"<Root><x:Item/></Root>", xfUndeclaredPrefix, 1, 8},
      {"<Root>&foo;</Root>", xfBadReference, 1, 7},
      {"<!DOCTYPE Root [<!ENTITY e 'x'>]><Root>&e;</Root>", xfEntityDeclaration, 1, 17},
      {"<Root desc='a<b'/>", xfLtInAttribute, 1, 14},
      {"<Root xmlns='u' xmlns='u'/>", xfDuplicateAttribute, 1, 17},
      {"<Root>\n<!-- a -- b --></Root>", xfBadComment, 2, 8},
      {"<?xml version='1.0' encoding='UTF-8'?><Root desc='K\xE4se'/>", xfInvalidUtf8, 1, 52},
      {"\xEF\xBB\xBF<Root desc='\xC0\xAF'/>", xfInvalidUtf8, 1, 13},
      {"<Root>&#xD800;</Root>", xfBadReference, 1, 7},
      {"<!DOCTYPE Root [<!NOTATION a:b SYSTEM 'x'>]><Root/>", xfBadName, 1, 28},
      // Bytes the declared encoding, or the code page, does not define: not read as "?".
      {"<?xml version='1.0' encoding='US-ASCII'?><Root desc='\xE9'/>", xfInvalidChar, 1, 54},
      {"<?xml version='1.0' encoding='windows-1252'?>\n<Root desc='\x81'/>", xfInvalidChar, 2, 13},
      // Without mark or declaration the text is UTF-8: other bytes are refused where they stand.
      {"<Root desc='\xE9\x81'/>", xfInvalidUtf8, 1, 13},
      // The mark and the declaration disagree: readers take one or the other.
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><Root/>", xfBadDeclaration, 1, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    auto doc = TXMLDocument::Create();
    // Caught by hand, because the code, line and column of the exception are checked and not just
    // its type.
    try {
      doc->LoadFromText(c.xml);
      ADD_FAILURE() << "loaded";
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      // The byte order mark does not count as a column: in the text with a mark and wrong bytes in
      // desc, 12 characters stand before the fault and the column is 13.
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      // Searching backwards from position 0 can match only at the start, so this tests the prefix
      // of the message.
      EXPECT_EQ(std::string(e.what()).rfind("XML text: ", 0), 0u) << e.what();
    }
  }
}

// A large text is checked beside its parse: the check's fault is still the one told, at
// its place, also where the parser would have taken the text or failed elsewhere.
TEST(XmlBinding, LargeTextRefusedAsASmallOne) {
  // 50000 items of 24 bytes give 1200000 bytes, above the 1048576 that the assertion below asks
  // for. Making the items shorter or fewer could drop the text below that size.
  constexpr std::size_t kItems = 50000;  // 24 bytes each: beyond a mebibyte
  std::string head = "<Root>";
  for (std::size_t i = 0; i < kItems; ++i) head += "<Item a='1'>text</Item>\n";
  ASSERT_GT(head.size(), std::size_t{1} << 20);
  const std::size_t line = kItems + 1;  // the line after the items
  struct Case {
    std::string tail;
    std::int32_t code;
    std::size_t column;
  } cases[] = {
      {"<x a='1' a='2'/></Root>", xfDuplicateAttribute, 10},
      {"<x a='<'/></Root>", xfLtInAttribute, 7},
      {"<x a='\xC0\xAF'/></Root>", xfInvalidUtf8, 7},
      {"<x>&foo;</x></Root>", xfBadReference, 4},
      {"<p:x/></Root>", xfUndeclaredPrefix, 2},
      {"</Other>", xfTagMismatch, 1},
      {"<x>", xfUnexpectedEnd, 4},
      {"<a><a></a></a></Root>", xfTooDeep, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    auto doc = TXMLDocument::Create();
    try {
      // The limit of 2 levels leaves room for the root and its items. The 0 in front does not keep
      // this large text from loading, as the load after the loop shows.
      doc->LoadFromText(head + c.tail, TXMLReadLimits{0, 2});
      ADD_FAILURE() << "loaded";
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), c.code) << e.what();
      // Checking the exact place matters here: a parser that stopped somewhere else, or took the
      // text, must not replace the result of the check.
      EXPECT_EQ(e.Line(), line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("XML text: ", 0), 0u) << e.what();
    }
  }
  auto doc = TXMLDocument::Create();
  // The same text with the character written as a reference is well-formed and loads with the same
  // limits.
  doc->LoadFromText(head + "<x a='&lt;'/></Root>", TXMLReadLimits{0, 2});
  EXPECT_STREQ(doc->Doc().document_element().last_child().attribute("a").value(), "<");
  std::size_t items = 0;
  // Counted on the parser's own nodes. The line breaks after the items are not among them, so the
  // result is the items plus the element from the tail.
  for (pugi::xml_node n = doc->Doc().document_element().first_child(); n; n = n.next_sibling()) ++items;
  EXPECT_EQ(items, kItems + 1);
}

TEST(XmlBinding, LoadReadsWideEncodings) {
  // Turns ASCII into units of two or four bytes. The lowest byte comes first unless big is set,
  // and the mark goes through the same helper, so it gets the same byte order: 0xFEFF in two bytes
  // with the lowest first becomes FF FE.
  auto wide = [](const std::string& ascii, int width, bool big, bool bom) {
    std::string out;
    auto unit = [&](std::uint32_t c) {
      for (int k = 0; k < width; ++k) {
        const int shift = 8 * (big ? width - 1 - k : k);
        out += static_cast<char>((c >> shift) & 0xFF);
      }
    };
    if (bom) unit(0xFEFF);
    // Read as unsigned, so that no character is extended with a sign when it is widened to 32
    // bits.
    for (unsigned char ch : ascii) unit(ch == '~' ? 0xFC : ch);  // "~" stands for u-umlaut
    return out;
  };
  const std::string decl = "<?xml version=\"1.0\"?>";
  struct Case {
    std::string bytes;
    const char* what;
  } cases[] = {
      {wide("<Root desc='M~ller'/>", 2, false, true), "UTF-16 LE, mark"},
      {wide("<Root desc='M~ller'/>", 2, true, true), "UTF-16 BE, mark"},
      {wide(decl + "<Root desc='M~ller'/>", 2, false, false), "UTF-16 LE, no mark"},
      {wide(decl + "<Root desc='M~ller'/>", 2, true, false), "UTF-16 BE, no mark"},
      {wide("<Root desc='M~ller'/>", 4, false, true), "UTF-32 LE, mark"},
      {wide("<Root desc='M~ller'/>", 4, true, true), "UTF-32 BE, mark"},
      {wide("<Root desc='M~ller'/>", 4, false, false), "UTF-32 LE, no mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One comparison serves all cases, because whatever the width and byte order, the value
    // arrives as UTF-8.
    EXPECT_EQ(Bind(c.bytes).root.desc(), "M\xC3\xBCller");
  }
  // A lone surrogate is no character: refused where it stands.
  std::string broken = wide("<Root>\nab", 2, false, true) + std::string("\x00\xD8", 2) + wide("</Root>", 2, false, false);
  auto doc = TXMLDocument::Create();
  EXPECT_EQ(ErrorOf([&] { doc->LoadFromText(broken); }),
            "XML text: A surrogate without its pair in UTF-16 text (code 1) at line 2, column 3");
}

// ---- item lists: only the changed element's lists are rebuilt ---------------------

TEST(XmlBinding, ItemListsFollowChangesInEveryHost) {
  Bound b = Bind("<Root xmlns='urn:a'><Item name='0'/><History><Hitem/></History><Other/></Root>");
  // The lists are fetched once and used through the whole test. They have to follow each change,
  // whichever view or host it was made through.
  TXMLItemList items = b.root.Item();
  TXMLHistory history = b.root.History();
  // Counts that are kept by hand beside the document. Every step below changes them as the
  // operation should, so a step that also disturbed another list would show.
  std::map<std::string, std::int32_t> expected{{"items", 1}, {"hitems", 1}, {"children", 3}};
  // Compares the living lists with these counts and then with a new document loaded from the
  // current markup. A list that had kept a removed item or lost an added one would differ from the
  // fresh one.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(items.Count(), expected["items"]);
    EXPECT_EQ(history.Count(), expected["hitems"]);
    EXPECT_EQ(b.root.ChildNodes().Count(), expected["children"]);
    // A fresh document of the same text agrees.
    Bound fresh = Bind(b.root.XML());
    EXPECT_EQ(fresh.root.Item().Count(), expected["items"]);
    EXPECT_EQ(fresh.root.History().Count(), expected["hitems"]);
    // Equal counts could hide a wrong order, so the names are compared one by one as well.
    for (std::int32_t i = 0; i < items.Count(); ++i) EXPECT_EQ(items.Items(i).name(), fresh.root.Item().Items(i).name());
  };
  check("loaded");
  for (int i = 1; i <= 3; ++i) {
    items.Add().Setname(std::to_string(i));
    ++expected["items"];
    ++expected["children"];
    check("add");
    // Adding to History changes its own list only: the root's items and its number of children
    // stay as they are.
    history.Add();
    ++expected["hitems"];
    check("add to the other host");
  }
  items.Insert(0).Setname("first");
  ++expected["items"];
  ++expected["children"];
  check("insert");
  // Reading the absent Header creates it. That is one child more for the root but no item more.
  b.root.Header();  // a created child
  ++expected["children"];
  check("created child");
  b.root.AddChildNS("Item", "urn:other");  // another namespace: no item
  ++expected["children"];
  check("foreign child");
  items.Delete(1);
  --expected["items"];
  --expected["children"];
  check("delete");
  // History is already a child of the root, so this only moves it to the front, and none of the
  // counts change.
  b.root.ChildNodes().Insert(0, history);
  check("move");
  EXPECT_EQ(b.root.ChildNodes()[0].NodeName(), "History");
  // The lists follow each change at its place, none rebuilt: a fresh reading agrees.
  items.Insert(3).Setname("middle");
  ++expected["items"];
  ++expected["children"];
  check("insert among other children");
  // The view is taken before the removal and used for the insert after it. Moving the last item
  // near the front must change its place in the list as well, which the comparison of names in
  // check proves.
  TXMLItem last = items.Items(items.Count() - 1);
  b.root.ChildNodes().Remove(last);
  b.root.ChildNodes().Insert(1, last);
  check("last item moved to the front");
  b.root.ChildNodes().Insert(-1, items.Items(0));
  check("first item moved to the end");
  TXMLItem moved = items.Items(1);
  // Inside History the element is still an Item and not a Hitem, so the root loses an item and a
  // child while the count of the history does not grow.
  history.ChildNodes().Insert(0, moved);
  --expected["items"];
  --expected["children"];
  check("item moved into another host");
  b.root.ChildNodes().Insert(2, moved);
  ++expected["items"];
  ++expected["children"];
  check("and back");
  TXMLNode foreign = b.root.AddChildNS("Other", "urn:other");
  ++expected["children"];
  // The new parent holds another default namespace, so the item would change its meaning there
  // without a declaration of its own.
  foreign.ChildNodes().Insert(0, moved);
  --expected["items"];
  --expected["children"];
  check("item moved where another default namespace holds");
  // It keeps its own namespace there, declared on it.
  EXPECT_EQ(moved.NamespaceURI(), "urn:a");
  // The declaration stays on the item as an attribute once written, and with it the item counts as
  // one of the root's again after the way back.
  EXPECT_EQ(moved.GetAttribute("xmlns"), "urn:a");
  b.root.ChildNodes().Insert(0, moved);
  ++expected["items"];
  ++expected["children"];
  check("and back again");
  EXPECT_EQ(moved.NamespaceURI(), "urn:a");
  history.ChildNodes().Insert(0, history.Items(0));
  // The last history entry becomes a child of the root. It leaves the one list and joins no other,
  // because a Hitem directly under the root belongs to no list there.
  b.root.ChildNodes().Insert(0, history.Items(history.Count() - 1));
  --expected["hitems"];
  ++expected["children"];
  check("history item moved into the root");
  // Taken before clearing, because the root loses exactly this many children while the others
  // stay.
  const std::int32_t count = items.Count();
  items.Clear();
  expected["items"] = 0;
  expected["children"] -= count;
  check("items cleared");
  // Setting text replaces everything inside History, so its list is empty, yet the element itself
  // remains a child of the root and the other counts hold.
  history.SetText("t");
  expected["hitems"] = 0;
  check("history text");
}

// ---- created children in the schema's order ------------------------------------------

TEST(XmlBinding, CreatedChildrenTakeTheirPlaceInSchemaOrder) {
  // The order is that of the rows that declare the root: Header, Item, Name, History, Special,
  // Comment. An element created later is placed by its row, before the first existing child that
  // belongs after it.
  struct Case {
    const char* xml;
    std::function<void(const TXMLRoot&)> read;
    const char* after;
  } cases[] = {
      {"<Root><Item/><History/></Root>", [](const TXMLRoot& r) { r.Header(); },
       "<Root><Header/><Item/><History/></Root>"},
      {"<Root><Header/><Comment/></Root>", [](const TXMLRoot& r) { r.History(); },
       "<Root><Header/><History/><Comment/></Root>"},
      {"<Root><Header/><Unknown/><Comment/></Root>", [](const TXMLRoot& r) { r.SetComment("x"); },
       "<Root><Header/><Unknown/><Comment>x</Comment></Root>"},
      {"<Root><Unknown/><Special/></Root>", [](const TXMLRoot& r) { r.SetComment("c"); },
       "<Root><Unknown/><Special/><Comment>c</Comment></Root>"},
      {"<Root><Unknown/><Special/></Root>", [](const TXMLRoot& r) { r.Header(); },
       "<Root><Unknown/><Header/><Special/></Root>"},
      {"<Root><Unknown/></Root>", [](const TXMLRoot& r) { r.Header(); }, "<Root><Unknown/><Header/></Root>"},
      // Items of a hosted list go after the items, before what follows them.
      {"<Root><Header/><History/></Root>", [](const TXMLRoot& r) { r.Item().Add(); },
       "<Root><Header/><Item/><History/></Root>"},
      {"<Root><Item name='1'/><History/></Root>", [](const TXMLRoot& r) { r.Item().Add().Setname("2"); },
       "<Root><Item name=\"1\"/><Item name=\"2\"/><History/></Root>"},
      {"<Root><Comment/></Root>", [](const TXMLRoot& r) { r.Name().Add("n"); },
       "<Root><Name>n</Name><Comment/></Root>"},
      // Insert places an item within the run of items, not before what the schema puts first.
      {"<Root><Header/><Item name='1'/><History/></Root>", [](const TXMLRoot& r) { r.Item().Insert(0).Setname("0"); },
       "<Root><Header/><Item name=\"0\"/><Item name=\"1\"/><History/></Root>"},
      {"<Root><Header/><Item name='1'/><Item name='3'/><History/></Root>",
       [](const TXMLRoot& r) { r.Item().Insert(1).Setname("2"); },
       "<Root><Header/><Item name=\"1\"/><Item name=\"2\"/><Item name=\"3\"/><History/></Root>"},
      {"<Root><Header/><Item name='1'/><History/></Root>", [](const TXMLRoot& r) { r.Item().Insert(7).Setname("2"); },
       "<Root><Header/><Item name=\"1\"/><Item name=\"2\"/><History/></Root>"},
      {"<Root><Header/><History/></Root>", [](const TXMLRoot& r) { r.Item().Insert(0).Setname("0"); },
       "<Root><Header/><Item name=\"0\"/><History/></Root>"},
      {"<Root><Header/><History/></Root>", [](const TXMLRoot& r) { r.Name().Insert(0, "n"); },
       "<Root><Header/><Name>n</Name><History/></Root>"},
  };
  // An element the binding does not know gives no hint about the place: with Unknown and Special
  // present, Header goes directly before Special and not in front of Unknown, and with Unknown
  // alone it goes to the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    // Both options are needed: the insert at position 7 relies on the one that appends past the
    // end. With schema order the position counts items and not all children: inserting at 1 with
    // Header in front lands between the first and the second item.
    TXMLDocOptions o = Tc6Like();
    o.CreateInSchemaOrder = true;
    Bound b = Bind(c.xml, o);
    c.read(b.root);
    EXPECT_EQ(b.root.XML(), c.after);
  }
  // Without the option a created child is appended, as the SCL views do.
  Bound plain = Bind("<Root><Item/></Root>", Tc6Like());
  // Header belongs before Item by its row, but it is created at the end.
  plain.root.Header();
  EXPECT_EQ(plain.root.XML(), "<Root><Item/><Header/></Root>");
}

// ---- encodings: what a text says it is, and what it is ---------------------------

// A text without mark or declaration is UTF-8: bytes that are not UTF-8 are refused, with
// their place, never read again in some code page.
TEST(XmlBinding, LoadRefusesBytesThatAreNotUtf8) {
  // The message gives a byte position and the exception a line and column, which count characters.
  // In the first case the two-byte letter before the fault makes byte 26 stand in column 25, so
  // the two numbers cannot be exchanged.
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t byte, line, column;  // byte: 1-based, as the message gives it
  } cases[] = {
      {"a byte 0xFF in a comment", "<r a=\"\xC3\x9C" "berwachung\"><!-- \xFF --></r>", 26, 1, 25},
      {"a cut character", "<r>\n\xE2\x82</r>", 5, 2, 1},
      {"an encoded lone surrogate", "<r>x\xED\xA0\x80</r>", 5, 1, 5},
      {"a damaged declaration", "<?\xC0\x80xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", 3, 1, 3},
      {"Latin-1 bytes", "<r a='caf\xE9'/>", 10, 1, 10},
      {"Latin-1 bytes declared UTF-8", "<?xml version='1.0' encoding='UTF-8'?><r a='caf\xE9'/>", 48, 1, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = TXMLDocument::Create();
    try {
      doc->LoadFromText(c.bytes);
      ADD_FAILURE() << "loaded: " << doc->SaveToString();
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), xfInvalidUtf8) << e.what();
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
      // The closing bracket belongs to the search, so that byte 5 does not match a message about
      // byte 52.
      EXPECT_NE(std::string(e.what()).find("at byte " + std::to_string(c.byte) + ")"), std::string::npos) << e.what();
    }
  }
}

// UTF-16 and UTF-32 text that declares a byte encoding contradicts itself, as UTF-8 after
// a UTF-8 mark does: refused.
TEST(XmlBinding, LoadRefusesWideTextDeclaringAByteEncoding) {
  // Writes each ASCII character with a zero byte after it, which is UTF-16 with the low byte
  // first, and puts the mark in front on request. The zeros are added as characters of known
  // number, not as a C string, which would end at them.
  auto utf16 = [](const std::string& ascii, bool bom) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char ch : ascii) out += std::string{ch, '\0'};
    return out;
  };
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root/>";
  // Without a mark the width has to be recognised from the bytes themselves, and the contradiction
  // must be found in that case too.
  for (bool bom : {true, false}) {
    SCOPED_TRACE(bom ? "with mark" : "without mark");
    auto doc = TXMLDocument::Create();
    try {
      doc->LoadFromText(utf16(latin, bom));
      ADD_FAILURE() << "loaded";
    } catch (const EXMLParseError& e) {
      EXPECT_EQ(e.Code(), xfBadDeclaration) << e.what();
      // The message has to name the encoding that was declared, so that a reader can find the
      // wrong declaration.
      EXPECT_NE(std::string(e.what()).find("ISO-8859-1"), std::string::npos) << e.what();
    }
    // A Unicode label stays accepted.
    EXPECT_NO_THROW(doc->LoadFromText(utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root/>", bom)));
  }
}

// ---- names: the setters write only what the reader takes ----------------------------

// The elements of a document with their namespace, in document order.
std::vector<std::pair<pugi::xml_node, std::string>> ElementNamespaces(TXMLDocument& doc) {
  std::vector<std::pair<pugi::xml_node, std::string>> out;
  pugi::xml_node root = doc.Doc().document_element();
  // Walks the tree without recursion: down to the first child if there is one, otherwise up until
  // a node has a next sibling, and then on to it. Coming back up to the root ends the walk, so
  // whatever stands after the document element is never visited.
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element) out.emplace_back(n, XMLNamespaceOf(n));
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    n = n && n != root ? n.next_sibling() : pugi::xml_node();
  }
  return out;
}

// The expanded names of a document's elements, sorted.
std::vector<std::pair<std::string, std::string>> ExpandedNames(TXMLDocument& doc) {
  // Pairs of namespace and local name without the prefix, since two documents may use different
  // prefixes and still mean the same. Sorting makes the result independent of the order of the
  // elements.
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [n, ns] : ElementNamespaces(doc)) out.emplace_back(ns, std::string(XMLLocalName(n.name())));
  std::sort(out.begin(), out.end());
  return out;
}

// What a call is expected to do: be accepted, fail with the name error, or fail with another error
// because of the value.
enum TRefusal { kTaken, kName, kValue };

// Every refused call fails with the name error (the value error for a namespace XML cannot
// hold) and leaves the document as it was; no call changes the namespace of an element
// there was; and the document saves to a text that our reader and xmllint take, with the
// same names.
TEST(XmlBinding, SettersRefuseNamesXmlCannotHold) {
  // XML ties these two namespaces to the prefixes xml and xmlns. The cases below try to bind them
  // to other prefixes, to use them as a default, or to bind those two prefixes to something else.
  const std::string xmlNs = "http://www.w3.org/XML/1998/namespace";
  const std::string xmlnsNs = "http://www.w3.org/2000/xmlns/";
  struct Case {
    const char* what;
    const char* xml;
    std::function<void(const TXMLNode&)> op;
    TRefusal refused;
    // Left null where there is nothing to check. Empty text is a real expectation, namely that the
    // new child is in no namespace.
    const char* newNs = nullptr;  // of the root's last child after a call taken
  } cases[] = {
      {"markup in an attribute name", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("a=\"1\" b", "x"); }, kName},
      {"blank in an attribute name", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("a b", "x"); }, kName},
      {"empty attribute name", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("", "x"); }, kName},
      {"attribute name from a digit", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("1a", "x"); }, kName},
      {"two colons", "<Root xmlns:p='urn:p'/>", [](const TXMLNode& r) { r.SetAttribute("p:a:b", "x"); }, kName},
      {"undeclared attribute prefix", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("u:a", "x"); }, kName},
      {"markup in a tag", "<Root/>", [](const TXMLNode& r) { r.AddChild("a><b"); }, kName},
      {"tag from a digit", "<Root/>", [](const TXMLNode& r) { r.AddChild("1a"); }, kName},
      {"empty tag", "<Root/>", [](const TXMLNode& r) { r.AddChild(""); }, kName},
      {"undeclared tag prefix", "<Root/>", [](const TXMLNode& r) { r.AddChild("q:a"); }, kName},
      {"prefix without namespace", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("z:a", ""); }, kName},
      {"prefix xml rebound", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("xmlns:xml", "urn:x"); }, kName},
      {"element prefix xml elsewhere", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("xml:a", "urn:x"); }, kName},
      {"element prefix xmlns", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("xmlns:a", "urn:x"); }, kName},
      {"prefix xmlns declared", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("xmlns:xmlns", "urn:x"); }, kName},
      {"XML namespace for another prefix", "<Root/>",
       [&](const TXMLNode& r) { r.SetAttribute("xmlns:p", xmlNs); }, kName},
      {"XML namespace for a new child", "<Root/>", [&](const TXMLNode& r) { r.AddChildNS("p:a", xmlNs); }, kName},
      {"XML namespace as default", "<Root/>", [&](const TXMLNode& r) { r.SetAttribute("xmlns", xmlNs); }, kName},
      {"xmlns namespace for a child", "<Root/>", [&](const TXMLNode& r) { r.AddChildNS("a", xmlnsNs); }, kName},
      {"prefix declared empty", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("xmlns:p", ""); }, kName},
      {"namespace XML cannot hold", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("a", "n\x0F" "ean"); }, kValue},
      {"namespace of bytes that are not UTF-8", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("p:a", "urn:\xFF"); },
       kValue},
      {"prefix declaration by a bad name", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("xmlns:1p", "urn:x"); },
       kName},
      {"same expanded name twice", "<Root xmlns:p='urn:a' xmlns:q='urn:a' p:b='1'/>",
       [](const TXMLNode& r) { r.SetAttribute("q:b", "2"); }, kName},
      {"declaration making a duplicate", "<Root xmlns:p='urn:a' xmlns:q='urn:b'><x p:b='1' q:b='2'/></Root>",
       [](const TXMLNode& r) { r.SetAttribute("xmlns:q", "urn:a"); }, kName},
      {"removing a prefix in use by an element", "<Root xmlns:p='urn:a'><p:x/></Root>",
       [](const TXMLNode& r) { r.RemoveAttribute("xmlns:p"); }, kName},
      {"removing a prefix in use by an attribute", "<Root xmlns:p='urn:a' p:b='1'/>",
       [](const TXMLNode& r) { r.RemoveAttribute("xmlns:p"); }, kName},
      // What XML can hold is still taken.
      {"xml:lang", "<Root/>", [](const TXMLNode& r) { r.SetAttribute("xml:lang", "en"); }, kTaken},
      {"prefix xml as it is bound", "<Root/>", [&](const TXMLNode& r) { r.SetAttribute("xmlns:xml", xmlNs); }, kTaken},
      {"new prefix declared on the child", "<Root/>", [](const TXMLNode& r) { r.AddChildNS("p:a", "urn:p"); }, kTaken, "urn:p"},
      // The owner is in no namespace, where no prefix can put the child.
      {"declared prefix, no namespace", "<Root xmlns:q='urn:q'/>", [](const TXMLNode& r) { r.AddChild("q:a"); }, kName},
      {"prefix into the owner's namespace", "<Root xmlns='urn:r'/>", [](const TXMLNode& r) { r.AddChild("q:a"); },
       kTaken, "urn:r"},
      {"no namespace below a default one", "<Root xmlns='urn:r'/>", [](const TXMLNode& r) { r.AddChildNS("a", ""); },
       kTaken, ""},
      {"removing a declaration an outer one would replace", "<Root xmlns:p='urn:o'><A xmlns:p='urn:a'><p:x/></A></Root>",
       [](const TXMLNode& r) { r.ChildNodes()[0].RemoveAttribute("xmlns:p"); }, kName},
      {"removing the default namespace in use", "<Root xmlns='urn:r'><A xmlns='urn:a'><x/></A></Root>",
       [](const TXMLNode& r) { r.ChildNodes()[0].RemoveAttribute("xmlns"); }, kName},
      {"moving out of a default namespace", "<Root><A xmlns='urn:a'><x/></A><C/></Root>",
       [](const TXMLNode& r) { r.ChildNodes()[1].ChildNodes().Insert(-1, r.ChildNodes()[0].ChildNodes()[0]); }, kTaken},
      {"moving into a default namespace", "<Root><A><x/></A><C xmlns='urn:c'/></Root>",
       [](const TXMLNode& r) { r.ChildNodes()[1].ChildNodes().Insert(0, r.ChildNodes()[0].ChildNodes()[0]); }, kTaken},
      {"moving a borrowed prefix", "<Root><A xmlns:p='urn:a'><p:x p:y='1'/></A><C xmlns:p='urn:c'/></Root>",
       [](const TXMLNode& r) { r.ChildNodes()[1].ChildNodes().Insert(-1, r.ChildNodes()[0].ChildNodes()[0]); }, kTaken},
      {"removing an unused prefix", "<Root xmlns:p='urn:a'><p:x xmlns:p='urn:b'/></Root>",
       [](const TXMLNode& r) { r.RemoveAttribute("xmlns:p"); }, kTaken},
      {"declared attribute prefix", "<Root xmlns:p='urn:a'/>", [](const TXMLNode& r) { r.SetAttribute("p:b", "1"); },
       kTaken},
      {"another namespace, same local name", "<Root xmlns:p='urn:a' xmlns:q='urn:b' p:b='1'/>",
       [](const TXMLNode& r) { r.SetAttribute("q:b", "2"); }, kTaken},
      {"non-ASCII names", "<Root/>",
       [](const TXMLNode& r) { r.AddChild("\xC3\xA9t\xC3\xA9").SetAttribute("\xC3\xBC", "1"); }, kTaken, ""},
  };
  test::ScratchDir dir("setters");
  // Numbers the files given to the outside tool, so that every case gets a file of its own in the
  // scratch folder.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = TXMLDocument::Create();
    doc->LoadFromText(c.xml);
    TXMLNode root = doc->DocumentElement();
    const std::string before = doc->SaveToString();
    // Holds the nodes together with their namespaces from before the call, so the same elements
    // can be looked up again wherever they stand afterwards.
    const auto namesBefore = ElementNamespaces(*doc);
    if (c.refused == kName) {
      EXPECT_THROW(c.op(root), EXMLNameError);
    } else if (c.refused == kValue) {
      // The inner catch turns a name error into a fixed text. The two checks below then require
      // that an error came and that it was of another type.
      const std::string kind = test::ErrorOf([&] {
        try {
          c.op(root);
        } catch (const EXMLNameError&) {
          throw Error("name error");
        }
      });
      EXPECT_NE(kind, "");
      EXPECT_NE(kind, "name error");
    } else {
      EXPECT_NO_THROW(c.op(root));
    }
    if (c.refused != kTaken) {
      // A refused call must not leave half of its work behind, such as a declaration written
      // before the name was found to be wrong.
      EXPECT_EQ(doc->SaveToString(), before);
    }
    // Goes over the elements that existed before the call and skips those no longer in the
    // document. Each one left must have kept its namespace, also when the call moved it or changed
    // a declaration above it.
    for (const auto& [node, ns] : namesBefore)
      if (!doc->IsDead(node)) {
        EXPECT_EQ(XMLNamespaceOf(node), ns) << node.name();
      }
    const auto namesAfter = ExpandedNames(*doc);
    if (c.newNs) {
      EXPECT_EQ(XMLNamespaceOf(doc->Doc().document_element().last_child()), c.newNs);
    }
    const std::string saved = doc->SaveToString();
    auto back = TXMLDocument::Create();
    // A setter that let a bad name through would be found here at the latest, when the saved text
    // is read again.
    EXPECT_NO_THROW(back->LoadFromText(saved)) << saved;
    EXPECT_EQ(ExpandedNames(*back), namesAfter) << saved;
    // The second opinion is optional: without the tool on the path the test still runs all of its
    // own checks.
    if (test::ToolOnPath("xmllint")) {
      auto run = test::RunTool({"xmllint", "--noout", dir.write("s" + std::to_string(++n) + ".xml", saved)}, true);
      // The output has to be empty as well, so a warning from the tool counts as a failure even
      // when its exit code is 0.
      EXPECT_TRUE(run.exitCode == 0 && run.output.empty()) << saved << "\n" << run.output;
    }
  }
}

// A node moved to where its prefixes mean something else, or nothing, takes their
// declarations along.
TEST(XmlBinding, MovedNodesKeepTheirPrefixes) {
  struct Case {
    const char* xml;
    const char* to;  // the tag of the new parent
    const char* moved;
  } cases[] = {
      {"<Root><A xmlns:p='urn:p'><p:x p:b='1'/></A><C/></Root>", "C", "<p:x p:b=\"1\" xmlns:p=\"urn:p\"/>"},
      {"<Root xmlns:p='urn:p'><A><p:x/></A><C xmlns:p='urn:q'/></Root>", "C", "<p:x xmlns:p=\"urn:p\"/>"},
      {"<Root xmlns:p='urn:p'><A><p:x/></A><C/></Root>", "C", "<p:x/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // Moves the node once straight from its place and once after taking it out. In the second run
    // the node no longer stands below the declaration it relied on, yet its namespace must still
    // be known at the insert.
    for (bool removedFirst : {false, true}) {
      auto doc = TXMLDocument::Create();
      doc->LoadFromText(c.xml);
      TXMLNode root = doc->DocumentElement();
      TXMLNode a = root.ChildNodes().FindNode("A");
      TXMLNode x = a.ChildNodes()[0];
      if (removedFirst) a.ChildNodes().Remove(x);
      TXMLNode to = root.ChildNodes().FindNode(c.to);
      to.ChildNodes().Insert(-1, x);
      EXPECT_EQ(to.ChildNodes()[0].NamespaceURI(), "urn:p");
      const std::string saved = doc->SaveToString({false});
      EXPECT_NE(saved.find(c.moved), std::string::npos) << saved;
      auto back = TXMLDocument::Create();
      ASSERT_NO_THROW(back->LoadFromText(saved)) << saved;
      // The saved text is what counts in the end, so the namespace is checked again on a document
      // loaded from it.
      EXPECT_EQ(back->DocumentElement().ChildNodes().FindNode(c.to).ChildNodes()[0].NamespaceURI(), "urn:p") << saved;
    }
  }
}

// ---- text content of more than one node ----------------------------------------------

TEST(XmlBinding, TextReadsEveryTextAndCDataNode) {
  struct Case {
    std::string content;
    std::string text;  // "!" : not text
  } cases[] = {
      {"\n  <![CDATA[A]]>\n", "\n  A\n"},
      {"<![CDATA[a]]]]><![CDATA[>b]]>", "a]]>b"},
      {"x<![CDATA[<y>]]>", "x<y>"},
      {"<![CDATA[1]]>&amp;2", "1&2"},
      {"plain", "plain"},
      {"", ""},
      {"a<b/>", "!"},
      {"a<!--c-->b", "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Bound b = Bind("<Root><Header/><Comment>" + c.content + "</Comment></Root>");
    if (c.text == "!") {
      // An error and not the first piece of the text, because half a value could not be told from
      // a whole one.
      EXPECT_THROW(b.root.Comment(), EXMLTextError);
    } else {
      EXPECT_EQ(b.root.Comment(), c.text);
    }
  }
}

// ---- memory: the parsed text lives once -----------------------------------------------

namespace alloc {
// The bytes now allocated through the two functions below, and the highest such number seen since
// the last reset.
std::size_t held = 0, peak = 0;
// Null switches the counting off. The map's own nodes come from the standard allocator and not
// from these functions, so keeping the list does not change the numbers.
std::map<void*, std::size_t>* sizes = nullptr;
// The parser's free function is given no size, so the size of each block is noted here under its
// address. A failed allocation returns null and is not counted.
void* Allocate(std::size_t n) {
  void* p = std::malloc(n);
  if (p && sizes) {
    (*sizes)[p] = n;
    held += n;
    peak = std::max(peak, held);
  }
  return p;
}
void Deallocate(void* p) {
  if (p && sizes) {
    // A block that was allocated while counting was off is not in the map; it is freed without
    // changing the count.
    auto it = sizes->find(p);
    if (it != sizes->end()) {
      held -= it->second;
      sizes->erase(it);
    }
  }
  std::free(p);
}
}  // namespace alloc

TEST(XmlBinding, ParsedTextIsHeldOnce) {
  // A document of long texts: with a second copy of the text the parser's memory would be
  // twice its size.
  std::string xml = "<Root>";
  // 400 elements of 10013 bytes and the root's two tags make 4005213 bytes. A second copy would
  // bring the memory to about twice that, while the limit below allows a quarter more for nodes
  // and the rest.
  for (int i = 0; i < 400; ++i) xml += "<Name>" + std::string(10000, 'a' + i % 26) + "</Name>";
  xml += "</Root>";
  std::map<void*, std::size_t> sizes;
  // Set before the first document is made, and set back only after the inner block has destroyed
  // the documents, so a block is freed by the function that belongs to its allocation.
  pugi::set_memory_management_functions(alloc::Allocate, alloc::Deallocate);
  alloc::sizes = &sizes;
  alloc::held = alloc::peak = 0;
  std::size_t held = 0, peak = 0;
  {
    Bound b = Bind(xml);
    // Reading the last of the texts makes sure the document was really loaded before its memory is
    // judged.
    EXPECT_EQ(b.root.Name().Items(399).size(), 10000u);
    held = alloc::held;
    peak = alloc::peak;
    // The process number in the name keeps test runs at the same time from using one file.
    const auto path = std::filesystem::temp_directory_path() / ("gw_xml_once_" + std::to_string(getpid()) + ".xml");
    b.doc->SaveToFile(path);
    // Counting starts again from zero while the first document is still held, so the peak that
    // follows shows what loading from the file adds.
    alloc::peak = alloc::held = 0;
    auto fromFile = TXMLDocument::Create();
    fromFile->LoadFromFile(path);
    EXPECT_LT(alloc::peak, xml.size() + xml.size() / 4) << "file";
    std::filesystem::remove(path);
  }
  // The map is a local variable, so the pointer to it has to be cleared before the function ends.
  alloc::sizes = nullptr;
  pugi::set_memory_management_functions(std::malloc, std::free);
  EXPECT_LT(held, xml.size() + xml.size() / 4);
  EXPECT_LT(peak, xml.size() + xml.size() / 4);
  std::cout << "text " << xml.size() << " bytes, parser memory held " << held << ", peak " << peak << "\n";
}

TEST(XmlBinding, SaveToFileReplacesTarget) {
  Bound b = Bind("<Root desc='x'/>");
  auto path = std::filesystem::temp_directory_path() / "gw_xml_binding_save.xml";
  b.doc->SaveToFile(path, {false, true, "\n"});
  auto back = TXMLDocument::Create();
  back->LoadFromFile(path);
  EXPECT_EQ(back->GetDocBinding<TXMLRoot>("Root", "").desc(), "x");
  // The save must not leave its temporary file beside the target.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  std::filesystem::remove(path);
  // A folder that does not exist gives the document error and is not created on the way.
  EXPECT_THROW(b.doc->SaveToFile("/nonexistent/dir/x.xml"), EXMLDocError);
}

}  // namespace
}  // namespace gw

namespace gw::xbtest {
namespace {

// Copies the text into memory from the parser's own allocation function, so that the parser can
// free it. The tests hand the pointer to a load and do not free it themselves. The block has one
// byte more than the text, which is left unset and is not part of the size passed on.
char* OwnedCopy(std::string_view text) {
  auto* b = static_cast<char*>(pugi::get_memory_allocation_function()(text.size() + 1));
  std::memcpy(b, text.data(), text.size());
  return b;
}

// A document that keeps blank text only where it is an element's whole content reads the
// values the usual document reads; blank runs between elements are not kept.
TEST(XmlBinding, BlankTextOnlyAloneReadsTheSameValues) {
  // Has blanks in all the places that matter: inside an attribute, between elements, as the only
  // content of Comment, and beside words in Special.
  const std::string xml =
      "<Root desc=' d '>\n  <Header version='1'/>\n  <Comment> </Comment>\n  <Item name='a'/>  <Item name='b'/>\n"
      "  <Special>x <b/> y</Special>\n</Root>";
  TXMLDocOptions fast;
  fast.BlankTextOnlyAlone = true;
  // Both documents get the same text and differ only in the option, so a difference in a value can
  // come from nowhere else.
  auto usual = TXMLDocument::Create(), alone = TXMLDocument::Create(fast);
  usual->LoadFromText(xml);
  alone->LoadFromText(xml);
  TXMLRoot a = usual->GetDocBinding<TXMLRoot>("Root", ""), b = alone->GetDocBinding<TXMLRoot>("Root", "");
  EXPECT_EQ(b.desc(), a.desc());
  // The single blank is the whole content of its element and therefore a value, which the option
  // has to keep.
  EXPECT_EQ(b.Comment(), " ");
  EXPECT_EQ(b.Comment(), a.Comment());
  EXPECT_EQ(b.Item().Count(), 2);
  EXPECT_EQ(b.Item().Items(1).name(), "b");
  EXPECT_EQ(b.Header().version(), "1");
  // Equal counts show that blanks between elements are no children in either document.
  EXPECT_EQ(b.ChildNodes().Count(), a.ChildNodes().Count());
  // Mixed content keeps its words and loses only the blanks between elements.
  EXPECT_EQ(a.Special().XML(), "<Special>x <b/> y</Special>");
  EXPECT_EQ(b.Special().XML(), "<Special>x <b/> y</Special>");
}

// A check run beside other work stands for the check of a UTF-8 text; a text converted to
// UTF-8 first is checked again.
TEST(XmlBinding, ACheckRunAlreadyStandsForTheCheck) {
  const std::string good = "<Root desc='x'/>";
  // The result belongs to another text on purpose. When the load of the good text fails with it,
  // that proves the load used the given result and made no check of its own.
  const TXMLCheckResult fault = CheckXMLWellFormed("<Root a='1' a='2'/>");
  ASSERT_FALSE(fault.WellFormed());
  auto doc = TXMLDocument::Create();
  // The label passed to the load stands in front of the message, which is how a caller can name
  // the source of the text.
  EXPECT_NE(test::ErrorOf([&] { doc->LoadOwnedBuffer(OwnedCopy(good), good.size(), "T", {}, fault); })
                .find("T: "),
            std::string::npos);
  const TXMLCheckResult ok = CheckXMLWellFormed(good);
  doc->LoadOwnedBuffer(OwnedCopy(good), good.size(), "T", {}, ok);
  EXPECT_EQ(doc->GetDocBinding<TXMLRoot>("Root", "").desc(), "x");
  // UTF-16 with its mark: converted, so the result given does not count.
  std::string wide = "\xFF\xFE";
  for (char c : good) {
    wide += c;
    wide += '\0';
  }
  // The fault found for the other text is passed again, this time with UTF-16. The load succeeds,
  // because after a conversion a result about other bytes would have no meaning.
  doc->LoadOwnedBuffer(OwnedCopy(wide), wide.size(), "T", {}, fault);
  EXPECT_EQ(doc->GetDocBinding<TXMLRoot>("Root", "").desc(), "x");
}

// A parse made ahead loads what the usual load makes of the same bytes, with its errors;
// bytes converted to UTF-8 first are not parsed ahead.
TEST(XmlBinding, AParseMadeAheadLoadsAsTheUsualLoad) {
  // The mark with the low byte first, followed by every character with a zero byte behind it.
  std::string wide = "\xFF\xFE";
  for (char c : std::string("<Root desc='w'/>")) {
    wide += c;
    wide += '\0';
  }
  const struct {
    const char* what;
    std::string bytes;
    bool ahead;  // parsed ahead at all
  } cases[] = {
      {"plain", "<?xml version='1.0' encoding='utf-8'?><Root desc='x'><Item name='a'/></Root>", true},
      {"UTF-8 mark", "\xEF\xBB\xBF<Root desc='\xC3\xA4'/>", true},
      {"mark against declaration", "\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><Root/>", false},
      {"code page", "<?xml version='1.0' encoding='ISO-8859-1'?><Root desc='\xE4'/>", false},
      {"UTF-16", wide, false},
      {"not well-formed", "<Root a='1' a='2'/>", true},
      {"cut", "<Root><Item name='a'/>", true},
      {"no element", "<?xml version='1.0'?>", true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    // The option for blank text changes the parse itself, so it has to be the same for the parse
    // ahead and for the document. Both settings are run.
    for (const bool alone : {false, true}) {
      TXMLDocOptions options;
      options.BlankTextOnlyAlone = alone;
      const TXMLCheckResult check = CheckXMLWellFormed(c.bytes);
      auto usual = TXMLDocument::Create(options);
      // The usual load sets the expectation, error text included. The word none stands for
      // success, so that it cannot be mixed up with an error whose message is empty.
      const std::string usualError = test::ErrorOf(
          [&] { usual->LoadOwnedBuffer(OwnedCopy(c.bytes), c.bytes.size(), "T", {}, check); }, "none");
      auto parsed = TXMLDocument::PreParse(c.bytes, alone);
      ASSERT_EQ(parsed != nullptr, c.ahead) << c.what;
      // Without a parse made ahead there is nothing to compare; the assertion before has already
      // checked that this was expected.
      if (!parsed) continue;
      auto ahead = TXMLDocument::Create(options);
      EXPECT_EQ(test::ErrorOf([&] { ahead->LoadPreParsed(*parsed, "T", check); }, "none"), usualError) << c.what;
      if (usualError == "none") {
        // Only compared after a load that worked, since after an error there is no document
        // element to print.
        EXPECT_EQ(ahead->DocumentElement().XML(), usual->DocumentElement().XML()) << c.what;
      }
    }
  }
  // Made with other options than the document's: refused rather than loaded otherwise.
  auto parsed = TXMLDocument::PreParse("<Root/>", true);
  ASSERT_NE(parsed, nullptr);
  // The document is made with default options and the parse with the other setting for blanks, so
  // loading it would quietly give other text nodes than the document promises.
  EXPECT_NE(test::ErrorOf([&] { TXMLDocument::Create()->LoadPreParsed(*parsed, "T", CheckXMLWellFormed("<Root/>")); }),
            "");
}

// The item sequence against a plain vector: removals anywhere (holes, the closing of them),
// inserts at the front, in the middle and at the end, reads by index and by node.
TEST(XmlBinding, ItemSequenceAgreesWithAVector) {
  pugi::xml_document d;
  std::vector<pugi::xml_node> pool;
  // The sequence holds nodes, so real ones are needed. Each is used once until the pool is empty,
  // which keeps the same node from being in the sequence twice.
  for (int i = 0; i < 400; ++i) pool.push_back(d.append_child("n"));
  // The fixed seed makes every run do the same steps, so the step number shown with a failure
  // leads to the same state again.
  std::mt19937 rng(7);
  TXMLItemSequence seq;
  std::vector<pugi::xml_node> model;
  std::size_t next = 0;
  for (int step = 0; step < 6000; ++step) {
    SCOPED_TRACE(step);
    // Values 0 to 2 append, 3 inserts at the front, 4 inserts anywhere, and 5 to 9 remove. Once
    // the pool is used up all values remove until the sequence is empty, so it both grows and
    // shrinks to nothing within the run.
    const unsigned op = rng() % 10;
    if ((op < 3 || model.empty()) && next < pool.size()) {
      seq.push_back(pool[next]);
      model.push_back(pool[next++]);
    } else if (op < 5 && next < pool.size()) {
      const std::size_t at = op == 3 ? 0 : rng() % (model.size() + 1);
      seq.insert(at, pool[next]);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), pool[next++]);
    } else if (!model.empty()) {
      const std::size_t at = op == 9 ? model.size() / 2 : rng() % model.size();
      // The hint tells where the node may be. It is right for 8, mostly wrong for 7 and -1
      // otherwise, and the node has to be found in all three cases: a wrong hint may cost time but
      // not change the result.
      const std::ptrdiff_t hint = op == 8 ? static_cast<std::ptrdiff_t>(at) : op == 7 ? 0 : -1;
      ASSERT_TRUE(seq.erase(model[at], hint));
      // A node that is gone is reported as not found, and the second try must not remove anything
      // else.
      EXPECT_FALSE(seq.erase(model[at]));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      // Reached only when the model is empty and the pool is used up, so every node is free to be
      // inserted again.
      next = 0;  // every node used and removed: again
    }
    ASSERT_EQ(seq.size(), model.size());
    if (!model.empty()) {
      const std::size_t i = rng() % model.size();
      // The two directions have to agree, index to node and node to index, also while removals
      // have left holes.
      EXPECT_EQ(seq[i], model[i]);
      EXPECT_EQ(seq.IndexOf(model[i]), static_cast<std::ptrdiff_t>(i));
    }
    // Comparing the whole content costs much more than one element, so it is done at every 500th
    // step and once more at the end.
    if (step % 500 == 0) {
      EXPECT_EQ(seq.ToVector(), model);
    }
  }
  EXPECT_EQ(seq.ToVector(), model);
  EXPECT_EQ(seq.IndexOf(d.append_child("other")), -1);
}

// An element with many attributes finds them by name as one with few does: set again,
// by local name, after a removal, and the same expanded name under another prefix refused;
// the attributes keep the order they were written in.
TEST(XmlBinding, ManyAttributesAreFoundAsFewAre) {
  // Once with few attributes and once with many, with the same expectations, so that a faster way
  // of finding names in large elements cannot behave differently.
  for (const int count : {3, 100}) {
    SCOPED_TRACE(count);
    auto doc = TXMLDocument::Create();
    doc->LoadFromText("<Root xmlns:p='urn:p' xmlns:q='urn:p'/>");
    TXMLNode root = doc->DocumentElement();
    // The expected markup is built along with the calls and corrected below for the changes, so
    // the order of the attributes is checked together with their values.
    std::string expected = "<Root xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"";
    for (int i = 0; i < count; ++i) {
      root.SetAttribute("a" + std::to_string(i), std::to_string(i));
      expected += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    root.SetAttribute("p:x", "px");
    root.SetAttribute("a1", "again");
    // The name without its prefix finds p:x, since no attribute is called just x.
    EXPECT_EQ(root.GetAttribute("x"), "px");
    // Both prefixes are bound to urn:p, so q:x and p:x would be the same attribute by XML's rules,
    // which forbid it twice on one element.
    EXPECT_THROW(root.SetAttribute("q:x", "qx"), EXMLNameError);
    root.RemoveAttribute("a0");
    EXPECT_FALSE(root.HasAttribute("a0"));
    // An attribute that was removed and set again is a new one: it goes to the end, after p:x, and
    // not back to its old place.
    root.SetAttribute("a0", "back");
    EXPECT_EQ(root.GetAttribute("a0"), "back");
    // The numbered attributes plus the two declarations and p:x; a0 was removed and set again, so
    // it counts once.
    EXPECT_EQ(root.AttributeCount(), static_cast<std::size_t>(count) + 3);
    // The lengths include the leading blank for a0 and leave it out for a1: the first attribute
    // vanishes together with its separator, while the second keeps its place and only changes its
    // value.
    expected.replace(expected.find(" a0=\"0\""), 7, "");
    expected.replace(expected.find("a1=\"1\""), 6, "a1=\"again\"");
    expected += " p:x=\"px\" a0=\"back\"/>";
    EXPECT_EQ(root.XML(), expected);
  }
}

// ---- faults found from outside (disabled until mended) ---------------------------------

// A processing instruction at the start whose target begins with "xml" is no XML
// declaration: its pseudo-attributes name no encoding, and the UTF-8 text reads as UTF-8
// (xmllint reads both texts so).
TEST(XmlBinding, APIAtTheStartDeclaresNoEncoding) {
  const std::string text = "<r a=\"\xC3\x9C" "berwachung\"/>";
  // In each of them the word encoding appears where a loose search would take it for a
  // declaration: inside a quoted title, in a file name, and as a pseudo-attribute of another
  // target.
  const std::string pis[] = {
      "<?xml-stylesheet type=\"text/xsl\" href=\"s.xsl\" title=\"encoding 'latin1'\"?>",
      "<?xml-stylesheet href=\"encoding.xsl\" type=\"text/xsl\"?>",
      "<?xmlfoo encoding=\"ISO-8859-1\"?>",
  };
  for (const std::string& pi : pis) {
    SCOPED_TRACE(pi);
    auto doc = TXMLDocument::Create();
    ASSERT_NO_THROW(doc->LoadFromText(pi + text));
    // Had one of the names been used as the encoding, the two bytes of the first letter would have
    // been converted into two wrong characters.
    EXPECT_EQ(doc->DocumentElement().GetAttribute("a"), "\xC3\x9C" "berwachung");
  }
  // The declaration itself, with the blanks its grammar allows, still names the encoding.
  for (const std::string decl : {"<?xml version='1.0' encoding='ISO-8859-1'?>",
                                 "<?xml\tversion = \"1.0\"\r\n encoding =\t'ISO-8859-1' standalone='yes'?>"}) {
    SCOPED_TRACE(decl);
    auto doc = TXMLDocument::Create();
    // The byte 0xDC alone is not valid UTF-8 here, so the load can only succeed if the declared
    // encoding was found in spite of tabs, line breaks and blanks around the equals signs.
    ASSERT_NO_THROW(doc->LoadFromText(decl + "<r a=\"\xDC" "berwachung\"/>"));
    EXPECT_EQ(doc->DocumentElement().GetAttribute("a"), "\xC3\x9C" "berwachung");
  }
}

// An element in a default namespace keeps it when moved where another default (or none)
// is in scope, as moved prefixes do.
TEST(XmlBinding, MovedNodesKeepTheirDefaultNamespace) {
  struct Case {
    const char* xml;
    const char* ns;  // of the moved element
  } cases[] = {
      {"<Root><A xmlns='urn:a'><x/></A><C/></Root>", "urn:a"},
      {"<Root><A><x/></A><C xmlns='urn:c'/></Root>", ""},
      {"<Root xmlns='urn:r'><A xmlns='urn:a'><x/></A><C/></Root>", "urn:a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto doc = TXMLDocument::Create();
    doc->LoadFromText(c.xml);
    TXMLNode root = doc->DocumentElement();
    TXMLNode x = root.ChildNodes()[0].ChildNodes()[0];
    ASSERT_EQ(x.NamespaceURI(), c.ns);
    // The view stays valid over the move, and the insert itself takes care of the declaration; the
    // caller does not add one.
    root.ChildNodes()[1].ChildNodes().Insert(-1, x);
    EXPECT_EQ(root.ChildNodes()[1].ChildNodes()[0].NamespaceURI(), c.ns);
    const std::string saved = doc->SaveToString({false});
    auto back = TXMLDocument::Create();
    ASSERT_NO_THROW(back->LoadFromText(saved)) << saved;
    EXPECT_EQ(back->DocumentElement().ChildNodes()[1].ChildNodes()[0].NamespaceURI(), c.ns) << saved;
  }
}

// Removing a declaration that elements below use is refused also where an outer one of the
// same prefix takes over: they would move to its namespace without a word.
TEST(XmlBinding, RemovingADeclarationKeepsTheNamespacesBelow) {
  auto doc = TXMLDocument::Create();
  doc->LoadFromText("<Root xmlns:p='urn:outer'><A xmlns:p='urn:a'><p:x/></A></Root>");
  TXMLNode a = doc->DocumentElement().ChildNodes()[0];
  const std::string before = doc->SaveToString();
  // After the removal p would still be declared, by the root, so the text would stay well-formed
  // and no reader could notice that x had changed its namespace.
  EXPECT_THROW(a.RemoveAttribute("xmlns:p"), EXMLNameError);
  EXPECT_EQ(doc->SaveToString(), before);
  EXPECT_EQ(a.ChildNodes()[0].NamespaceURI(), "urn:a");
  // The default namespace likewise; a removal that changes no name below is taken.
  struct Case {
    const char* xml;
    const char* name;  // removed on the root's first child
    bool refused;
  } cases[] = {
      {"<Root xmlns='urn:r'><A xmlns='urn:a'><x/></A></Root>", "xmlns", true},
      {"<Root><A xmlns='urn:a'><x/></A></Root>", "xmlns", true},
      {"<Root xmlns:p='urn:o'><A xmlns:p='urn:a' p:at='1'/></Root>", "xmlns:p", true},
      {"<Root xmlns='urn:r'><A xmlns='urn:r'><x/></A></Root>", "xmlns", false},
      {"<Root xmlns='urn:r'><p:A xmlns:p='urn:p' xmlns='urn:a'><p:x a='1'/></p:A></Root>", "xmlns", false},
      {"<Root xmlns:p='urn:o'><A xmlns:p='urn:a'><x xmlns:p='urn:b'><p:y/></x></A></Root>", "xmlns:p", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto d = TXMLDocument::Create();
    d->LoadFromText(c.xml);
    TXMLNode first = d->DocumentElement().ChildNodes()[0];
    const std::string was = d->SaveToString();
    if (c.refused) {
      EXPECT_THROW(first.RemoveAttribute(c.name), EXMLNameError);
      EXPECT_EQ(d->SaveToString(), was);
    } else {
      // Here the call has to do its work and not just return, so the attribute is looked up
      // afterwards.
      EXPECT_NO_THROW(first.RemoveAttribute(c.name));
      EXPECT_FALSE(first.HasAttribute(c.name));
    }
  }
}

// A node that holds no attributes or children (text, CDATA, comment) refuses them: the call
// fails instead of doing nothing and returning as if done; a comment or processing
// instruction refuses a text it cannot hold as it is ("--", "?>") instead of writing
// another one.
TEST(XmlBinding, SettersOnNodesThatCannotHoldTheValueFail) {
  // Each case has one node as the only content of the root and one call that this kind of node
  // cannot carry out.
  struct Case {
    const char* what;
    const char* content;  // the first child of the root is the node
    std::function<void(const TXMLNode&)> op;
  } cases[] = {
      {"attribute on text", "x", [](const TXMLNode& n) { n.SetAttribute("a", "1"); }},
      {"attribute on a comment", "<!--c-->", [](const TXMLNode& n) { n.SetAttribute("a", "1"); }},
      {"child of text", "x", [](const TXMLNode& n) { n.AddChild("a"); }},
      {"child of CDATA", "<![CDATA[x]]>", [](const TXMLNode& n) { n.AddChildNS("a", "urn:a"); }},
      {"comment text with --", "<!--c-->", [](const TXMLNode& n) { n.SetText("a--b"); }},
      {"comment text ending in -", "<!--c-->", [](const TXMLNode& n) { n.SetText("a-"); }},
      {"instruction text with ?>", "<?pi x?>", [](const TXMLNode& n) { n.SetText("a?>b"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = TXMLDocument::Create();
    doc->LoadFromText(std::string("<Root>") + c.content + "</Root>");
    TXMLNode n = doc->DocumentElement().ChildNodes()[0];
    const std::string before = doc->SaveToString();
    // Any exception will do, since the cases fail for different reasons; that nothing was changed
    // is checked below.
    EXPECT_ANY_THROW(c.op(n));
    EXPECT_EQ(doc->SaveToString(), before);
  }
}

// The formatted markup of an inner element parses on its own to the same names: the
// prefixes and the default namespace it takes from its ancestors are declared on it. The
// plain markup declares the prefixes and leaves the default namespace as it is (see
// MarkupDeclaresThePrefixesItUses).
TEST(XmlBinding, InnerMarkupDeclaresWhatItBorrows) {
  // A has no prefix and takes its namespace from the root's default, its first child takes the
  // prefix x from there, and B again the default. So both kinds of borrowing meet in one element.
  auto doc = TXMLDocument::Create();
  doc->LoadFromText("<Root xmlns='urn:r' xmlns:x='urn:x'><A><x:p>t</x:p><B/></A></Root>");
  TXMLNode a = doc->DocumentElement().ChildNodes()[0];
  for (const bool formatted : {false, true}) {
    const std::string text = formatted ? FormatXMLNode(a) : a.XML();
    SCOPED_TRACE(text);
    auto back = TXMLDocument::Create();
    ASSERT_NO_THROW(back->LoadFromText(text));
    TXMLNode root = back->DocumentElement();
    // The prefix has to work in both forms, since without its declaration the text would not even
    // load.
    EXPECT_EQ(root.ChildNodes()[0].NamespaceURI(), "urn:x");
    // Here the two forms differ: only the formatted markup carries the default namespace along,
    // and the plain one puts A and B in no namespace when it is read alone.
    EXPECT_EQ(root.NamespaceURI(), formatted ? "urn:r" : "");
    EXPECT_EQ(root.ChildNodes().FindNode("B").NamespaceURI(), formatted ? "urn:r" : "");
  }
  // An element that declares its own default namespace gets no other.
  doc->LoadFromText("<Root xmlns='urn:r'><A xmlns='urn:a'><B/></A></Root>");
  // The namespace of the root must not be added here: a second default declaration would be a
  // duplicate attribute, and it would name the wrong namespace.
  EXPECT_EQ(FormatXMLNode(doc->DocumentElement().ChildNodes()[0]), "<A xmlns=\"urn:a\">\n  <B/>\n</A>");
}

}  // namespace
}  // namespace gw::xbtest
