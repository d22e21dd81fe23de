/*
 * Checks the in-memory model of IEDs, datasets and data objects, the text selection that filters
 * its objects, and the sorted lookup by name and address. The model tests fill a T61850Data by
 * hand or through test::BuildSample, then read lists, names and addresses back. A model filled by
 * hand gets updateLists() after its last object and before the first lookup. Lookups are exact, so
 * the order given by CompareOrdinal is tested alone and then again with model names. Many tests
 * run over a table of cases and print the case text on failure.
 */
#include <gtest/gtest.h>

#include "gw_text.h"
#include "iec61850_data.h"
#include "model_fixture.h"

namespace gw {
namespace {

// Joins the entry texts with single spaces, so that a whole list compares as one string, order
// included; an empty list gives "". Each entry's text is also checked against its object's
// address, so no entry may hold a null object.
std::string Addrs(const TStrObjList<T61850Obj>& l) {
  std::string s;
  for (const auto& e : l) {
    if (!s.empty()) s += ' ';
    s += e.text;
    EXPECT_EQ(e.object->addr(), e.text);
  }
  return s;
}

// Marks are read without regard to letter case, and empty text selects the same as <ALL>. The
// marks <ALLDS>, <DO> and <AO> together still leave all() false, and a plain dataset name leaves
// all six flags false.
TEST(T61850DSObjectSelection, PropertiesByLines) {
  struct Case {
    const char* text;
    bool all, allDS, tDO, tAO, none, def;
  } cases[] = {
      {"", true, true, true, true, false, false},
      {"<ALL>", true, true, true, true, false, false},
      {"<all>", true, true, true, true, false, false},
      {"<NONE>", false, false, false, false, true, false},
      {"<ALLDS>\r\n<DO>\r\n", false, true, true, false, false, true},
      {"<DO>\n<ALLDS>", false, true, true, false, false, true},  // kept sorted
      {"<allds>\r\n<do>\r\n", false, true, true, false, false, false},  // def compares exactly
      {"<ALLDS>\r\n<DO>\r\n<AO>\r\n", false, true, true, true, false, false},
      {"LLN0$DS1", false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    T61850DSObjectSelection s;
    // SetText takes both \r\n and \n as line ends. The lines are sorted on the way in, which is
    // why "<DO>\n<ALLDS>" still counts as the default selection.
    s.stl().SetText(c.text);
    EXPECT_EQ(s.all(), c.all) << c.text;
    EXPECT_EQ(s.allDS(), c.allDS) << c.text;
    EXPECT_EQ(s.tDO(), c.tDO) << c.text;
    EXPECT_EQ(s.tAO(), c.tAO) << c.text;
    EXPECT_EQ(s.none(), c.none) << c.text;
    EXPECT_EQ(s.def(), c.def) << c.text;
  }
}

// The steps build on one another: each expected text depends on the calls before it, so lines
// cannot be moved or dropped singly.
TEST(T61850DSObjectSelection, Setters) {
  T61850DSObjectSelection s;
  EXPECT_EQ(s.stl().Text(), "<ALLDS>\r\n<DO>\r\n");
  EXPECT_TRUE(s.def());
  s.SettAO(true);
  EXPECT_FALSE(s.def());
  // The lines are joined by a plus sign in sorted order: <AO> comes after <ALLDS> because O
  // follows L, and before <DO>.
  EXPECT_EQ(s.stl().DelimitedText(), "<ALLDS>+<AO>+<DO>");
  s.Setall(false);
  s.Setnone(false);
  EXPECT_EQ(s.stl().Count(), 3U);  // false changes nothing
  s.Setdef(false);                 // any value sets the default lines
  EXPECT_TRUE(s.def());
  // Setting none or all to true replaces every line by the one mark. The three default and added
  // lines go here, and <NONE> itself goes with the next call.
  s.Setnone(true);
  EXPECT_EQ(s.stl().Text(), "<NONE>\r\n");
  s.Setall(true);
  EXPECT_EQ(s.stl().Text(), "<ALL>\r\n");
  s.SetS("lln0$ds1", true);
  s.SetS("LLN0$DS1", true);  // duplicates ignored, letter case too
  EXPECT_EQ(s.stl().Count(), 2U);
  // GetSReal looks for the line itself, letter case aside. GetS also answers yes for a name that a
  // mark such as <ALL> covers, so "anything" is still selected after the real line is removed.
  EXPECT_TRUE(s.GetSReal("LLN0$Ds1"));
  s.SetSReal("LLN0$DS1", false);
  EXPECT_FALSE(s.GetSReal("lln0$ds1"));
  EXPECT_TRUE(s.GetS("anything"));  // through <ALL>
  // The quotes keep a+b one entry although it holds the separator, and it is quoted again on
  // output. It sorts before LLN0$DS2 because the order ignores letter case; by byte value L would
  // come before a.
  s.stl().SetDelimitedText("<DO>+LLN0$DS2+\"a+b\"");
  EXPECT_EQ(s.stl().Count(), 3U);
  EXPECT_TRUE(s.GetSReal("a+b"));
  EXPECT_EQ(s.stl().DelimitedText(), "<DO>+\"a+b\"+LLN0$DS2");
}

TEST(TIEDItem, GetObjectsBySelection) {
  T61850Data m;
  test::BuildSample(m);
  TIEDItem* ied = m.GetIED("IED1");
  ASSERT_NE(ied, nullptr);
  // IED1 of the sample has five objects: two in DS1, one in DS2, and a control and a setpoint
  // outside the datasets. The expected strings name dataset members first and the others after
  // them.
  const std::string ds1 = "IED1LD0/XCBR1$ST$Pos IED1LD0/MMXU1$MX$TotW";
  const std::string ds2 = "IED1LD0/MMTR1$ST$TotWh";
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"", ds1 + " " + ds2 + " IED1LD0/XCBR1$CO$Pos IED1LD0/ATCC1$SP$Setp"},
      {"<ALL>", ds1 + " " + ds2 + " IED1LD0/XCBR1$CO$Pos IED1LD0/ATCC1$SP$Setp"},
      {"<NONE>", ""},
      {"<ALLDS>\n<DO>", ds1 + " " + ds2 + " IED1LD0/XCBR1$CO$Pos"},
      {"<AO>", "IED1LD0/ATCC1$SP$Setp"},
      {"lln0$ds2", ds2},
      {"LLN0$DS1\n<DO>", ds1 + " IED1LD0/XCBR1$CO$Pos"},
      {"IED1LD0/LLN0$DS1", ""},  // chosen by LNDS, not by the full address
  };
  for (const auto& c : cases) {
    T61850DSObjectSelection s;
    s.stl().SetText(c.text);
    TStrObjList<T61850Obj> out;
    // <DO> and <AO> pick from the objects outside datasets, while a dataset name takes that
    // dataset's members: "lln0$ds2" gives TotWh alone.
    ied->GetObjects(out, &s);
    EXPECT_EQ(Addrs(out), c.expected) << c.text;
  }
  // A null selection means no filter. The five objects are appended to the one entry already
  // present, which gives six.
  TStrObjList<T61850Obj> all{{"kept", nullptr}};
  ied->GetObjects(all, nullptr);
  ASSERT_EQ(all.size(), 6U);
  EXPECT_EQ(all[0].text, "kept");  // lines already there stay
  // The placeholder has a null object, which Addrs would dereference, so it has to go first.
  all.erase(all.begin());
  EXPECT_EQ(Addrs(all), ds1 + " " + ds2 + " IED1LD0/XCBR1$CO$Pos IED1LD0/ATCC1$SP$Setp");
}

TEST(TIEDItem, GetObjectsTakesMeasurementsOutsideDatasetsWithAnyKind) {
  T61850Data m;
  TIEDItem* ied = m.AddIED();
  ied->Setname("I");
  // Neither object is in a dataset. The one of type 1 is a measurement and not a setpoint, yet
  // <AO> takes it; the one of type 100 is left out.
  test::AddObj(ied, nullptr, 1, "I/AI");
  test::AddObj(ied, nullptr, 100, "I/DO");
  m.updateLists();
  T61850DSObjectSelection s;
  s.stl().SetText("<AO>");
  TStrObjList<T61850Obj> out;
  ied->GetObjects(out, &s);
  EXPECT_EQ(Addrs(out), "I/AI");
}

TEST(T61850Data, UpdateListsAndLookups) {
  T61850Data m;
  test::BuildSample(m);
  // Five objects come from IED1 and one from IED2. The dataset names below likewise run through
  // the IEDs in model order.
  EXPECT_EQ(m.objList().size(), 6U);
  EXPECT_EQ(m.datasets(), (std::vector<std::string>{"IED1LD0/LLN0$DS1", "IED1LD0/LLN0$DS2", "IED2CTRL/LLN0$Events"}));
  EXPECT_EQ(m.rpcList(), (std::vector<std::string>{"IED1LD0/LLN0$BR$brcbA01"}));
  TIEDItem* a = m.GetIED("IED1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->parent(), &m);
  EXPECT_EQ(a->datasetList(), (std::vector<std::string>{"IED1LD0/LLN0$DS1", "IED1LD0/LLN0$DS2"}));
  EXPECT_EQ(a->objList().size(), 5U);
  EXPECT_EQ(a->objList().back()->addr(), "IED1LD0/ATCC1$SP$Setp");
  EXPECT_EQ(a->objList().CountTyp(100), 1);
  EXPECT_EQ(m.GetIED("ied1"), nullptr);  // names compare exactly
  T61850Obj* o = nullptr;
  EXPECT_TRUE(m.FindByAddr("IED2CTRL/GGIO1$ST$Ind1", o));
  EXPECT_EQ(o->ied()->name(), "IED2");
  // A failed lookup also sets the pointer to null. Here o still held the object found above, so
  // callers cannot count on the old value surviving.
  EXPECT_FALSE(m.FindByAddr("nothing", o));
  EXPECT_EQ(o, nullptr);
  TStrObjList<TIEDItem> ieds;
  m.GetIEDList(ieds);
  ASSERT_EQ(ieds.size(), 2U);
  EXPECT_EQ(ieds[1].text, "IED2");
  // The entry points at the IED the model owns, not at a copy.
  EXPECT_EQ(ieds[1].object, m.iedList()[1].get());
}

TEST(T61850Data, DuplicateRules) {
  // Which object an address finds: the one that comes last in the model's objList.
  struct Case {
    const char* what;
    int winner;  // index into the objects made below
  } cases[] = {{"later IED", 3}, {"later dataset", 1}, {"control over member", 2}};
  for (const auto& c : cases) {
    T61850Data m;
    std::vector<T61850Obj*> made;
    TIEDItem* a = m.AddIED();
    a->Setname("X");
    TDatasetItem* d1 = test::AddDs(a, "LD/LLN0", "D1");
    TDatasetItem* d2 = test::AddDs(a, "LD/LLN0", "D2");
    // Object 0 has the address ADDR in every case. The case text gives the same address to exactly
    // one more object, and the rest get distinct ones, so just two compete.
    std::string what = c.what;
    made.push_back(test::AddObj(a, d1, 0, "ADDR"));
    made.push_back(test::AddObj(a, d2, 0, what == "later dataset" ? "ADDR" : "OTHER1"));
    made.push_back(test::AddObj(a, nullptr, 100, what == "control over member" ? "ADDR" : "OTHER2"));
    TIEDItem* b = m.AddIED();
    b->Setname("X");  // same name: GetIED finds the first
    made.push_back(test::AddObj(b, nullptr, 100, what == "later IED" ? "ADDR" : "OTHER3"));
    m.updateLists();
    T61850Obj* o = nullptr;
    ASSERT_TRUE(m.FindByAddr("ADDR", o)) << c.what;
    EXPECT_EQ(o, made[c.winner]) << c.what;
    // Names follow the opposite rule to addresses: of two IEDs called X the first is found, and
    // the second stays in the model.
    EXPECT_EQ(m.GetIED("X"), a);
    EXPECT_EQ(m.iedList().size(), 2U);
  }
}

TEST(T61850SearchList, SortedOnceWithDuplicateRules) {
  T61850SearchList<int> ign(T61850SearchList<int>::dupIgnore);
  T61850SearchList<int> acc(T61850SearchList<int>::dupAccept);
  const char* keys[] = {"b", "a", "B", "a", "c", "a"};
  // The value is the insertion index, so a found value tells which call won: "a" goes in as 1, 3
  // and 5.
  for (int i = 0; i < 6; ++i) {
    ign.Add(keys[i], i);
    acc.Add(keys[i], i);
  }
  int v = -1;
  EXPECT_TRUE(ign.Find("a", v));
  EXPECT_EQ(v, 1);  // first added
  EXPECT_TRUE(acc.Find("a", v));
  EXPECT_EQ(v, 5);  // most recently added
  EXPECT_EQ(ign.Count(), 4U);
  EXPECT_EQ(acc.Count(), 6U);
  // Ordinal and case-sensitive: "B" before "a".
  EXPECT_EQ(ign.Items(0).key, "B");
  // Sorted, the accepting list is B=2, a=5, a=3, a=1, b=0, c=4. Equal keys stand newest first.
  EXPECT_EQ(acc.Items(1).value, 5);
  EXPECT_EQ(acc.Items(3).value, 1);
  // Inserting into a list that has already been searched keeps both its order and its duplicate
  // rule: the accepting list now finds 9, the ignoring one still 1.
  acc.InsertSorted("a", 9);
  EXPECT_TRUE(acc.Find("a", v));
  EXPECT_EQ(v, 9);
  ign.InsertSorted("a", 9);
  EXPECT_TRUE(ign.Find("a", v));
  EXPECT_EQ(v, 1);
  ign.InsertSorted("aa", 7);
  EXPECT_TRUE(ign.Find("aa", v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(ign.Find("A", v));
}

// The emoji is U+1F600, in UTF-16 the pair D83D DE00, and D83D is below FF01. Comparing UTF-8
// bytes would give the opposite result, since EF is below F0.
TEST(CompareOrdinal, Utf16Order) {
  EXPECT_LT(CompareOrdinal("B", "a"), 0);
  EXPECT_LT(CompareOrdinal("ab", "abc"), 0);
  EXPECT_EQ(CompareOrdinal("", ""), 0);
  // U+FF01 after an emoji by UTF-16 code unit, though before it by code point.
  EXPECT_GT(CompareOrdinal("x\xEF\xBC\x81", "x\xF0\x9F\x98\x80"), 0);
  EXPECT_LT(CompareOrdinal("\xC3\xA4", "\xEF\xBC\x81"), 0);
}

// Texts that part at ASCII, at other characters and at cut characters: the order is the
// one of their UTF-16 forms, and for bytes that are no UTF-8 the one the set above fixes.
TEST(CompareOrdinal, EveryWayTextsPart) {
  // Ten pieces in pairs give 100 texts. Some pairs spell the same text, and \xC3 followed by \x80
  // joins into one valid character although neither is valid alone.
  const std::vector<std::string> pieces = {"", "a", "B", "/", "$", "\xC3\xA4", "\xC3", "\xEF\xBC\x81", "\xF0\x9F\x98\x80", "\x80"};
  std::vector<std::string> texts;
  for (const auto& x : pieces)
    for (const auto& y : pieces) texts.push_back("IED1LD0/" + x + y);
  for (const auto& a : texts)
    for (const auto& b : texts) {
      const int c = CompareOrdinal(a, b);
      EXPECT_EQ(c == 0, a == b) << a << " / " << b;
      // The two results must be exact negatives of each other, not merely of opposite sign.
      EXPECT_EQ(c, -CompareOrdinal(b, a)) << a << " / " << b;
      if (IsValidUtf8(a) && IsValidUtf8(b)) {
        const int u = CompareUtf16Ordinal(a, b);
        EXPECT_EQ(c < 0, u < 0) << a << " / " << b;
      }
      // Checks that the order is transitive. If a < b < d did not give a < d, a sorted list could
      // miss entries it holds.
      for (const auto& d : texts)
        if (c < 0 && CompareOrdinal(b, d) < 0) {
          EXPECT_LT(CompareOrdinal(a, d), 0) << a << " / " << b << " / " << d;
        }
    }
}

// Texts with bytes that are no UTF-8 (a code-page name read as UTF-8): one strict order,
// equal only for equal bytes, so that every entry of the search lists is found again.
TEST(CompareOrdinal, BytesThatAreNoUtf8) {
  // If each bad byte were read as U+FFFD, the first three keys would become equal to one another
  // and to the key that really contains U+FFFD.
  const std::vector<std::string> keys = {
      "K\xE4se", "K\xF6se", "K\xFCse", "K\xC3\xA4se", "K\xC3", "K\xC3\xA4", "K\xEF\xBF\xBDse", "K\xC0\xAFse",
      "K\xED\xA0\x80", "K\xF0\x9F\x98\x80", "K\xEF\xBC\x81", "Kase", "K", "K\x80\x80\x80\x80se", ""};
  for (const auto& a : keys)
    for (const auto& b : keys) {
      EXPECT_EQ(CompareOrdinal(a, b) == 0, a == b) << a << " / " << b;
      EXPECT_EQ(CompareOrdinal(a, b), -CompareOrdinal(b, a)) << a << " / " << b;
      for (const auto& c : keys) {
        if (CompareOrdinal(a, b) < 0 && CompareOrdinal(b, c) < 0) {
          EXPECT_LT(CompareOrdinal(a, c), 0);
        }
      }
    }
  // Valid text keeps the UTF-16 order; a byte that is no UTF-8 comes after every character.
  EXPECT_LT(CompareOrdinal("K\xEF\xBF\xBD", "K\xE4"), 0);
  // F4 8F BF BF is U+10FFFF, the last code point there is, and it still sorts before the lone byte
  // 80.
  EXPECT_LT(CompareOrdinal("K\xF4\x8F\xBF\xBF", "K\x80"), 0);

  // The same keys now serve as IED names and addresses, the empty name with its address "/x"
  // included, and each must lead back to its own entry.
  T61850Data m;
  for (const auto& k : keys) {
    TIEDItem* ied = m.AddIED();
    ied->Setname(k);
    test::AddObj(ied, nullptr, 0, k + "/x");
  }
  m.updateLists();
  for (const auto& k : keys) {
    TIEDItem* ied = m.GetIED(k);
    ASSERT_NE(ied, nullptr) << k;
    EXPECT_EQ(ied->name(), k);
    T61850Obj* o = nullptr;
    ASSERT_TRUE(m.FindByAddr(k + "/x", o)) << k;
    EXPECT_EQ(o->addr(), k + "/x");
  }
}

// For type 100 the values 2, 3 and 6 come out 8 higher, 0 and 1 stay as they are and 4 gives 0.
// The rows of other types pass through unchanged.
TEST(T61850Obj, SubTypeDownNewFormat) {
  struct Case {
    std::uint8_t typ;
    std::uint16_t down, expected;
  } cases[] = {{100, 0, 0}, {100, 1, 1}, {100, 2, 10}, {100, 3, 11}, {100, 4, 0}, {100, 6, 14},
               {101, 4, 4}, {0, 3, 3},   {1, 2, 2}};
  for (const auto& c : cases) {
    T61850Obj o;
    o.Settyp(c.typ);
    o.SetsubTypeDown(c.down);
    EXPECT_EQ(o.subTypeDownNewFormat(), c.expected) << int(c.typ) << "/" << c.down;
  }
}

// LNDS is what follows the first slash, and LN is the part of LNDS before its first dollar sign.
// Without the slash both are empty; without the dollar sign only LN is.
TEST(TDatasetItem, LNDSAndLN) {
  struct Case {
    const char* addr;
    const char* lnds;
    const char* ln;
  } cases[] = {{"IED1LD0/LLN0$DS1", "LLN0$DS1", "LLN0"},
               {"IED1LD0/LLN0", "LLN0", ""},
               {"noslash$DS", "", ""},
               {"a/b/c$d$e", "b/c$d$e", "b/c"},
               {"", "", ""}};
  for (const auto& c : cases) {
    TDatasetItem d;
    d.Setaddr(c.addr);
    EXPECT_EQ(d.LNDS(), c.lnds) << c.addr;
    EXPECT_EQ(d.LN(), c.ln) << c.addr;
  }
}

// Slash, backslash and drive colon all end the directory part, whatever the platform, because a
// model may name a file from another system.
TEST(T61850Data, FileNameOnly) {
  struct Case {
    const char* name;
    const char* only;
  } cases[] = {{"/data/scl/a.icd", "a.icd"},
               {"C:\\Projekte\\b.scd", "b.scd"},
               {"D:c.cid", "c.cid"},
               {"plain.icd", "plain.icd"},
               {"", ""}};
  for (const auto& c : cases) {
    T61850Data m;
    m.SetFileName(c.name);
    EXPECT_EQ(m.FileNameOnly(), c.only);
  }
}

TEST(T61850Data, DeepCopy) {
  T61850Data m;
  test::BuildSample(m);
  // objList() hands out const pointers, hence the cast. The value marks every source object, so
  // the loop below can tell that it was carried over.
  for (auto* o : m.objList()) const_cast<T61850Obj*>(o)->SetIECaddr(4711);
  m.iedList()[0]->FosiTselSupplied = true;
  m.iedList()[0]->FosiAeInvokeSupplied = true;
  m.SetfromCache(true);
  T61850Data c;
  c.doCopy(m);
  // The copy does not take over the cache mark, although the source had it set.
  EXPECT_FALSE(c.fromCache());
  EXPECT_EQ(c.objList().size(), m.objList().size());
  for (std::size_t i = 0; i < c.objList().size(); ++i) {
    const T61850Obj* co = c.objList()[i];
    EXPECT_NE(co, m.objList()[i]);
    EXPECT_EQ(co->IECaddr(), 4711);  // the copy yields the objects the file yields
    EXPECT_EQ(co->ied()->parent(), &c);
  }
  EXPECT_TRUE(c.iedList()[0]->FosiTselSupplied);
  EXPECT_TRUE(c.iedList()[0]->FosiAeInvokeSupplied);
  EXPECT_FALSE(c.iedList()[0]->FosiPselSupplied);
  EXPECT_EQ(test::Dump(c), test::Dump(m));
  T61850Obj* o = nullptr;
  ASSERT_TRUE(c.FindByAddr("IED1LD0/MMXU1$MX$TotW", o));
  // Pointers inside the copy must lead to its own IEDs and datasets; one that still led into the
  // source would dangle once the source is gone.
  EXPECT_EQ(o->dataset()->ied(), c.GetIED("IED1"));
}

TEST(T61850_Loader, ParserVersionAndAbstractOperations) {
  // The current version is a global that constructing a loader sets to 3. The first check
  // therefore has to run before the loader exists, and the global stays changed after this test.
  currentParserVersion = 0;
  T61850Data m;
  EXPECT_FALSE(m.isLowParserVer());
  T61850_Loader loader;
  EXPECT_EQ(currentParserVersion, 3);
  EXPECT_TRUE(m.isLowParserVer());
  // A cache of the derivation before (version 2) is parsed again.
  m.SetparserVer(2);
  EXPECT_TRUE(m.isLowParserVer());
  m.SetparserVer(3);
  EXPECT_FALSE(m.isLowParserVer());
  // The base loader has no parser of its own: both operations throw, and a derived loader has to
  // supply them.
  EXPECT_THROW(loader.InitData("x", m), EAbstractError);
  try {
    loader.Load("x", m);
    FAIL();
  } catch (const EAbstractError& e) {
    EXPECT_STREQ(e.what(), "Abstract Error");
  }
}

TEST(T61850Data, ClearListsKeepsHeader) {
  T61850Data m;
  test::BuildSample(m);
  m.SetfromCache(true);
  // Clearing drops the IEDs and everything looked up through them, but the checksum and the cache
  // mark stay.
  m.clearLists();
  EXPECT_TRUE(m.iedList().empty());
  EXPECT_TRUE(m.objList().empty());
  EXPECT_EQ(m.GetIED("IED1"), nullptr);
  EXPECT_EQ(m.md5sum(), "0123456789ABCDEF0123456789ABCDEF");
  EXPECT_TRUE(m.fromCache());
}

TEST(T61850Data, ListsMadeOnFirstUseFollowTheModel) {
  // Read once, then the model is loaded anew: the lists and the address index are of the new
  // content, never of the one read before.
  T61850Data m;
  // Loads the model anew with names that end in the tag, so a value left over from the round
  // before shows up by its digit.
  auto fill = [&m](const std::string& tag) {
    m.clearLists();
    TIEDItem* ied = m.AddIED();
    ied->Setname("I" + tag);
    ied->rpcList().push_back("R" + tag);
    TDatasetItem* ds = test::AddDs(ied, "LD/LLN0", "D" + tag);
    test::AddObj(ied, ds, 0, "A" + tag);
    m.updateLists();
  };
  for (const std::string tag : {"1", "2"}) {
    fill(tag);
    T61850Obj* o = nullptr;
    EXPECT_EQ(m.rpcList(), std::vector<std::string>{"R" + tag}) << tag;
    EXPECT_EQ(m.datasets(), std::vector<std::string>{"I" + tag + "LD/LLN0$D" + tag}) << tag;
    EXPECT_EQ(m.iedList()[0]->datasetList(), std::vector<std::string>{"I" + tag + "LD/LLN0$D" + tag}) << tag;
    ASSERT_TRUE(m.FindByAddr("A" + tag, o)) << tag;
    EXPECT_EQ(o, m.objList()[0]);
    // Asks for the other round's address: A2 does not exist yet in round 1, and A1 must be gone in
    // round 2.
    EXPECT_FALSE(m.FindByAddr(tag == "1" ? "A2" : "A1", o)) << tag;
  }
  // The source has already built its lists and index at this point. The copy must still find its
  // own object and not the source's.
  T61850Data copy;
  copy.doCopy(m);
  T61850Obj* o = nullptr;
  ASSERT_TRUE(copy.FindByAddr("A2", o));
  EXPECT_EQ(o, copy.objList()[0]);
  EXPECT_EQ(copy.rpcList(), std::vector<std::string>{"R2"});
}

}  // namespace
}  // namespace gw
