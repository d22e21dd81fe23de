/*
 * Covers the containers under the model: the string dictionary with its sorted view, the object
 * lists, the per-device address cache and the report control list. The sorted lists hold plain
 * pointers, so Objs owns the objects and is declared before the lists that refer to them. Search
 * results depend on the comparison function, which is therefore tested by itself as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "setup_TSSDictionary.h"
#include "setup_dataLists.h"
#include "setup_typeDefs.h"

namespace gw {
namespace {

std::string Keys(const TSSDictionary& d) {
  std::string s;
  for (const auto& [k, v] : d.sorted()) s += k + "=" + v + ";";
  return s;
}

TEST(SSDictionary, SortedViewOrdinalCaseSensitiveAndRebuiltAfterChanges) {
  TSSDictionary d;
  d.AddOrSetValue("b", "1");
  d.AddOrSetValue("A", "2");
  d.AddOrSetValue("a", "3");
  // Order follows character codes, so "A" comes before "a"; changing a value afterwards must show
  // up in the view as well.
  EXPECT_EQ(Keys(d), "A=2;a=3;b=1;");
  EXPECT_EQ(d.Count(), 3U);  // case-different keys are two entries
  d.AddOrSetValue("a", "new");
  EXPECT_EQ(Keys(d), "A=2;a=new;b=1;");
  d.Remove("A");
  EXPECT_EQ(Keys(d), "a=new;b=1;");
  // Add refuses a key that exists, whereas AddOrSetValue replaces its value.
  EXPECT_THROW(d.Add("b", "x"), Error);
}

TEST(SSDictionary, AssignFromEmptyEmpties) {
  TSSDictionary d, empty;
  d.AddOrSetValue("k", "v");
  (void)d.sorted();
  // The sorted view was built just before, so a view not dropped by Assign would still show "k".
  d.Assign(empty);
  EXPECT_EQ(d.Count(), 0U);
  EXPECT_TRUE(d.sorted().empty());
}

// Objects with given keys for the sorted-list tests.
struct Objs {
  // Holding each object by unique_ptr keeps its address fixed while the vector grows, so pointers
  // already stored in a list stay valid.
  std::vector<std::unique_ptr<Objekt>> v;
  // The up address defaults to 1 because the cache skips objects whose up address is 0.
  Objekt* Make(std::uint8_t type, std::uint32_t down, std::uint32_t up = 1) {
    v.push_back(std::make_unique<Objekt>(nullptr, false));
    v.back()->SetobjectType(type);
    v.back()->SetobjectAddrDown(down);
    v.back()->SetobjectAddrUp(up);
    return v.back().get();
  }
};

TEST(BaseTypeList, UpdateIDsSort2AndCustomMove) {
  TGWObjektList list;
  Objs o;
  for (std::uint32_t d : {5U, 3U, 9U, 1U}) list.Add(new Objekt(nullptr, false)), list.Last()->SetobjectAddrDown(d);
  list.Insert(0, new Objekt(nullptr, false));
  list.First()->SetobjectAddrDown(7);
  list.UpdateIDs();
  for (std::int32_t i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i]->id(), i);
  auto byDown = [](Objekt* a, Objekt* b) { return CompareDownAddr(a, b); };
  list.Sort2(byDown, true);  // element 0 stays where it is
  std::vector<std::uint32_t> got;
  for (Objekt* x : list) got.push_back(x->objectAddrDown());
  EXPECT_EQ(got, (std::vector<std::uint32_t>{7, 1, 3, 5, 9}));
  EXPECT_EQ(list[1]->id(), 4);  // ids are not renumbered by a sort

  int called = 0;
  // A handler replaces the move: the list calls it and leaves the order alone, so 7 is still
  // first. Without a handler the list moves the element itself.
  list.SetOnCustomMove([&](TGWObjektList*, std::int32_t, std::int32_t) { ++called; });
  list.CustomMove(0, 4);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(list[0]->objectAddrDown(), 7U);
  list.SetOnCustomMove(nullptr);
  list.CustomMove(0, 4);
  EXPECT_EQ(list[4]->objectAddrDown(), 7U);

  TGWObjektList one;
  one.Add(new Objekt(nullptr, false));
  one.Sort2(byDown, true);
  EXPECT_EQ(one.Count(), 1);
}

TEST(ObjectListSorted, BinSearchTable) {
  Objs o;
  TGWObjectListSorted l;
  // The comparison reports through its third argument. It has to be set before anything is added,
  // since each insertion uses it to find its place.
  l.SetsortComp([](Objekt* a, Objekt* b, std::int32_t& r) { r = CompareDownAddr(a, b); });
  std::int32_t idx = -1;
  EXPECT_FALSE(l.binSearch(o.Make(0, 3), idx));
  EXPECT_EQ(idx, 0);
  for (std::uint32_t d : {5U, 3U, 1U, 3U}) l.Add(o.Make(0, d));
  struct Case {
    std::uint32_t key;
    bool found;
    std::int32_t index;
  };
  // The list is 1, 3, 3, 5. A hit gives the first of equal entries, so 3 is at 1; a miss gives the
  // insertion place, so 4 belongs at 3 and 6 at the end, 4.
  for (const Case& c : {Case{3, true, 1}, Case{4, false, 3}, Case{0, false, 0}, Case{6, false, 4}}) {
    EXPECT_EQ(l.binSearch(o.Make(0, c.key), idx), c.found) << c.key;
    EXPECT_EQ(idx, c.index) << c.key;
  }
  l.Add(o.Make(0, 3));
  TGWObjectListSorted all;
  EXPECT_TRUE(l.binSearchAll(o.Make(0, 3), all));
  EXPECT_EQ(all.Count(), 3);
  EXPECT_FALSE(l.binSearchAll(o.Make(0, 4), all));
  // A failed search also empties the result, so the three hits of the previous search do not
  // linger.
  EXPECT_EQ(all.Count(), 0);
  EXPECT_EQ(l.Add(nullptr), -1);
}

TEST(ObjectListSorted, IdentityOrderIsTransitive) {
  Objs o;
  TGWObjectListSorted l;
  std::vector<Objekt*> made;
  // All keys are equal and no comparison is set, so the order falls back to the object addresses.
  // Remove relies on that order to find each object again.
  for (int i = 0; i < 50; ++i) made.push_back(o.Make(0, 0));
  for (Objekt* x : made) l.Add(x);
  for (std::int32_t i = 1; i < l.Count(); ++i) EXPECT_LT(l.GetItem(i - 1), l.GetItem(i));
  for (Objekt* x : made) EXPECT_GE(l.Remove(x), 0);
  EXPECT_EQ(l.Count(), 0);
}

TEST(DeviceSortedObjectsCache, ListsAndProtocols) {
  Objs o;
  TGWDeviceSortedObjectsCache c;
  c.Add(o.Make(0, 5, 0));  // up address 0: ignored
  c.Add(o.Make(0, 5, 0), 3);
  EXPECT_EQ(c.downAddr().Count() + c.downAddr_Modbus().Count(), 0);
  c.Add(o.Make(0, 5));
  // Without a protocol the object is filed in several lists at once; with one, the loop below
  // looks in the list belonging to that protocol.
  EXPECT_EQ(c.downAddr().Count(), 1);
  EXPECT_EQ(c.downAddr_SPA().Count(), 1);
  EXPECT_EQ(c.downAddr_sens().Count(), 1);
  struct Case {
    std::uint8_t protocol;
    TGWObjectListSorted& (TGWDeviceSortedObjectsCache::*list)();
  };
  for (const Case& k : {Case{3, &TGWDeviceSortedObjectsCache::downAddr_Modbus},
                        Case{11, &TGWDeviceSortedObjectsCache::downAddr_SPA},
                        Case{13, &TGWDeviceSortedObjectsCache::downAddr_61850},
                        Case{1, &TGWDeviceSortedObjectsCache::downAddr}}) {
    // Emptied each round so that a count of 1 can only come from the object just added.
    c.Clear();
    c.Add(o.Make(0, 5), k.protocol);
    EXPECT_EQ((c.*k.list)().Count(), 1) << int(k.protocol);
  }
}

TEST(DeviceSortedObjectsCache, SpaComparisonUsesCritOnlyForDI) {
  Objs o;
  Objekt* ai1 = o.Make(otAI, 4);
  Objekt* ai2 = o.Make(otAI, 4);
  ai1->critMin = 1;
  ai2->critMin = 2;
  EXPECT_EQ(CompareDownAddrSPA(ai1, ai2), 0);
  Objekt* di1 = o.Make(otDI, 4);
  Objekt* di2 = o.Make(otDI, 4);
  di1->critMin = 1;
  di2->critMin = 2;
  EXPECT_LT(CompareDownAddrSPA(di1, di2), 0);
  // No subtraction: the extremes of the signed range keep their order.
  Objekt* lo = o.Make(otDI, 0x80000000U);
  // Addresses are compared as signed numbers: 0x80000000 is the smallest value and sorts before
  // 0x7FFFFFFF, the reverse of their unsigned order.
  Objekt* hi = o.Make(otDI, 0x7FFFFFFFU);
  EXPECT_LT(CompareDownAddr(lo, hi), 0);
  EXPECT_GT(CompareDownAddr(hi, lo), 0);
}

TEST(RCList, CopyKeepsOwnPollingMode) {
  T61850RCList a, b;
  a.AddNew()->SetRCBPath("LD0/LLN0$BR$brcb01");
  a.Items(0)->SetintegrityPeriod(5);
  a.SetcreateFirstRPC(true);
  a.SetIEDSettings(false);
  a.SetpollingMode(true);
  b.CopyRCL(a);
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Items(0)->RCBPath(), "LD0/LLN0$BR$brcb01");
  EXPECT_EQ(b.Items(0)->integrityPeriod(), 5);
  EXPECT_TRUE(b.createFirstRPC());
  EXPECT_FALSE(b.IEDSettings());
  // The source has polling on, but the copy keeps its own setting, while the items and the other
  // two flags are taken over.
  EXPECT_FALSE(b.pollingMode());
  T61850RCItem item;
  EXPECT_TRUE(item.qualityChange() && item.dataChange() && item.generalInterrogation() && item.dataUpdate());
  EXPECT_EQ(item.integrityPeriod(), 60000);
}

}  // namespace
}  // namespace gw
