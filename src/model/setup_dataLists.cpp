/*
 * Keeps objects in sorted lists so that those with the same down address can be found by binary
 * search. Each list takes a comparison function; the five CompareDownAddr functions define what
 * "same address" means for the different protocols, and the cache holds one list for each. Adding
 * singly or in bulk gives the same order, and binSearch lands on the first of several equal
 * entries, which Add, Remove and binSearchAll build on. Apart from that there are small helpers
 * for object moves and devices in use, and a list that owns its IEC 61850 items.
 */
#include "setup_dataLists.h"

#include <compare>
#include <functional>

#include "setup_data_device.h"
#include "setup_typeDefs.h"

namespace gw {

namespace {

template <class A>
std::int32_t Three(A a, A b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Addresses are compared as signed 32-bit numbers: 4294967295 becomes -1 and sorts before 0.
std::int32_t Signed(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Reduces the result of compare to -1, 0 or 1; the order is by bytes and case-sensitive.
std::int32_t CompareText(const std::string& a, const std::string& b) {
  int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace

// An installed handler replaces the move altogether, so it has to carry out the move itself.
void TGWObjektList::CustomMove(std::int32_t CurIndex, std::int32_t NewIndex) {
  if (FOnCustomMove) {
    FOnCustomMove(this, CurIndex, NewIndex);
    return;
  }
  Move(CurIndex, NewIndex);
}

Device* TGWDeviceListC::FirstInUse() const {
  for (Device* d : FItems)
    if (d && d->InUse()) return d;
  return nullptr;
}

std::int32_t TGWDeviceListC::CountInUse() const {
  std::int32_t n = 0;
  for (Device* d : FItems)
    if (d && d->InUse()) ++n;
  return n;
}

TGWObjectListSorted::TGWObjectListSorted() { SetsortComp(nullptr); }

TGWObjectListSorted::TGWObjectListSorted(TSortComp c) { SetsortComp(std::move(c)); }

void TGWObjectListSorted::compare(Objekt* obj1, Objekt* obj2, std::int32_t& ret) {
  // The pointers themselves: subtracting their low bits would not be an order.
  std::less<Objekt*> less;
  ret = less(obj1, obj2) ? -1 : (less(obj2, obj1) ? 1 : 0);
}

// An empty function selects the order by pointer, so FsortComp can be called at any time. Entries
// already in the list are not sorted again.
void TGWObjectListSorted::SetsortComp(TSortComp c) {
  if (c) FsortComp = std::move(c);
  else FsortComp = [this](Objekt* a, Objekt* b, std::int32_t& r) { compare(a, b, r); };
}

// Goes on to the left after a hit, so Index is the first equal entry or, without one, the place to
// insert. In 10, 20, 20, 30 a search for 20 hits index 1, rejects index 0 and ends with 1; a
// search for 25 ends with 3 and false. The fields compared must not change while an object is
// listed, or the halving goes astray.
bool TGWObjectListSorted::binSearch(Objekt* Item, std::int32_t& Index) const {
  bool found = false;
  std::int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    std::int32_t mid = static_cast<std::int32_t>(static_cast<std::uint32_t>(lo + hi) >> 1);
    std::int32_t ret = Cmp(FItems[static_cast<std::size_t>(mid)], Item);
    if (ret < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (ret == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

// Equal entries are allowed; the new one goes in front of them. Null is refused with -1.
std::int32_t TGWObjectListSorted::Add(Objekt* Item) {
  if (!Item) return -1;
  std::int32_t index = 0;
  binSearch(Item, index);
  FItems.insert(FItems.begin() + index, Item);
  return index;
}

std::int32_t TGWObjectListSorted::Remove(Objekt* Item) {
  std::int32_t index = 0;
  if (!Item || !binSearch(Item, index)) return -1;
  FItems.erase(FItems.begin() + index);
  return index;
}

// Gives the order that single Add calls would give, with one sort instead of a search and an
// insertion per item. If x is present and y, then z are added, all equal, both ways end with z, y,
// x.
void TGWObjectListSorted::AddAll(const std::vector<Objekt*>& items) {
  // Add puts an item before the equal ones already there: the later items first,
  // then those present, and a stable sort keeps that among equals.
  std::vector<Objekt*> all;
  all.reserve(FItems.size() + items.size());
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (*it) all.push_back(*it);
  all.insert(all.end(), FItems.begin(), FItems.end());
  std::stable_sort(all.begin(), all.end(), [this](Objekt* a, Objekt* b) { return Cmp(a, b) < 0; });
  FItems = std::move(all);
}

// ret is emptied before the search, so it must be another list, and it stays empty when nothing
// matches. It sorts what it receives by its own comparison, not by this list's.
bool TGWObjectListSorted::binSearchAll(Objekt* Item, TGWObjectListSorted& ret) const {
  ret.Clear();
  std::int32_t index = 0;
  if (!binSearch(Item, index)) return false;
  std::int32_t first = index, last = index;
  while (first - 1 >= 0 && Cmp(Item, FItems[static_cast<std::size_t>(first - 1)]) == 0) --first;
  while (last + 1 < Count() && Cmp(Item, FItems[static_cast<std::size_t>(last + 1)]) == 0) ++last;
  for (std::int32_t i = first; i <= last; ++i) ret.Add(FItems[static_cast<std::size_t>(i)]);
  return true;
}

// As in the comparisons below, the object type decides first, so objects of different types never
// count as the same address.
std::int32_t CompareDownAddr(const Objekt* a, const Objekt* b) {
  if (auto r = Three(a->objectType(), b->objectType())) return r;
  return Three(Signed(a->GetobjectAddrDown()), Signed(b->GetobjectAddrDown()));
}

std::int32_t CompareDownAddr61850(const Objekt* a, const Objekt* b) {
  if (auto r = Three(a->objectType(), b->objectType())) return r;
  return CompareText(a->S61850(), b->S61850());
}

std::int32_t CompareDownAddrModbus(const Objekt* a, const Objekt* b) {
  if (auto r = Three(a->objectType(), b->objectType())) return r;
  auto ma = static_cast<std::int32_t>(static_cast<std::uint32_t>(a->ModbusAddrDown()));
  auto mb = static_cast<std::int32_t>(static_cast<std::uint32_t>(b->ModbusAddrDown()));
  // Objects at one Modbus address are told apart by their index, so only those agreeing in both
  // are equal.
  if (auto r = Three(ma, mb)) return r;
  return Three(a->index, b->index);
}

std::int32_t CompareDownAddrSens(const Objekt* a, const Objekt* b) {
  if (auto r = Three(a->objectType(), b->objectType())) return r;
  // Sensor objects are identified by down sub-type and reference; the numeric down address plays
  // no part.
  if (auto r = Three(a->objectSubTypeDown, b->objectSubTypeDown)) return r;
  return CompareText(a->S61850(), b->S61850());
}

std::int32_t CompareDownAddrSPA(const Objekt* a, const Objekt* b) {
  if (auto r = Three(a->objectType(), b->objectType())) return r;
  if (auto r = Three(Signed(a->GetobjectAddrDown()), Signed(b->GetobjectAddrDown()))) return r;
  if (auto r = Three(a->objectSubTypeDown, b->objectSubTypeDown)) return r;
  if (auto r = Three(a->channelNr, b->channelNr)) return r;
  // Other types are equal once address, sub-type and channel agree. Digital inputs go on to index,
  // limits and up address: two of them on one channel with index 1 and 2 are different entries.
  if (a->objectType() != otDI) return 0;
  if (auto r = Three(a->index, b->index)) return r;
  if (auto r = Three(a->critMin, b->critMin)) return r;
  if (auto r = Three(a->critMax, b->critMax)) return r;
  return Three(Signed(a->GetobjectAddrUp()), Signed(b->GetobjectAddrUp()));
}

namespace {
// Adapts a comparison that returns its result to the list's form, which delivers it through the
// reference parameter.
TGWObjectListSorted::TSortComp SortedBy(std::int32_t (*cmp)(const Objekt*, const Objekt*)) {
  return [cmp](Objekt* a, Objekt* b, std::int32_t& r) { r = cmp(a, b); };
}
}  // namespace

TGWDeviceSortedObjectsCache::TGWDeviceSortedObjectsCache()
    : FdownAddr(SortedBy(CompareDownAddr)),
      FdownAddr_SPA(SortedBy(CompareDownAddrSPA)),
      FdownAddr_61850(SortedBy(CompareDownAddr61850)),
      FdownAddr_Modbus(SortedBy(CompareDownAddrModbus)),
      FdownAddr_sens(SortedBy(CompareDownAddrSens)) {}

void TGWDeviceSortedObjectsCache::Clear() {
  FdownAddr.Clear();
  FdownAddr_SPA.Clear();
  FdownAddr_61850.Clear();
  FdownAddr_Modbus.Clear();
  FdownAddr_sens.Clear();
}

// Without a protocol the object goes into all five lists, so each kind of lookup finds it. Objects
// with up address 0 are left out here and in the other two ways of filling.
void TGWDeviceSortedObjectsCache::Add(Objekt* obj) {
  if (!obj || obj->objectAddrUp() == 0) return;
  FdownAddr.Add(obj);
  FdownAddr_SPA.Add(obj);
  FdownAddr_61850.Add(obj);
  FdownAddr_Modbus.Add(obj);
  FdownAddr_sens.Add(obj);
}

// Fills only the list that fits the protocol, so a lookup has to use the same one. Numbers without
// a case of their own, 9 among them, are split by sensor sub-type.
void TGWDeviceSortedObjectsCache::Add(Objekt* obj, std::uint8_t protocol) {
  if (!obj || obj->objectAddrUp() == 0) return;
  switch (protocol) {
    case 3: FdownAddr_Modbus.Add(obj); break;
    case 11: FdownAddr_SPA.Add(obj); break;
    case 13: FdownAddr_61850.Add(obj); break;
    default:
      if (obj->isSensorSubType()) FdownAddr_sens.Add(obj);
      else FdownAddr.Add(obj);
  }
}

// Sorts the objects into groups first, then hands each group over at once. The choice of list must
// stay the same as in Add with a protocol, or the two would fill the cache differently.
void TGWDeviceSortedObjectsCache::AddAll(const std::vector<Objekt*>& objs, std::uint8_t protocol) {
  std::vector<Objekt*> modbus, spa, iec61850, sens, plain;
  for (Objekt* obj : objs) {
    if (!obj || obj->objectAddrUp() == 0) continue;
    switch (protocol) {
      case 3: modbus.push_back(obj); break;
      case 11: spa.push_back(obj); break;
      case 13: iec61850.push_back(obj); break;
      default: (obj->isSensorSubType() ? sens : plain).push_back(obj);
    }
  }
  FdownAddr_Modbus.AddAll(modbus);
  FdownAddr_SPA.AddAll(spa);
  FdownAddr_61850.AddAll(iec61850);
  FdownAddr_sens.AddAll(sens);
  FdownAddr.AddAll(plain);
}

// The list owns the item; the returned pointer is valid until ClearAndFree or CopyRCL deletes it.
T61850RCItem* T61850RCList::AddNew() {
  auto* item = new T61850RCItem();
  FItems.push_back(item);
  return item;
}

void T61850RCList::ClearAndFree() {
  for (auto* i : FItems) delete i;
  FItems.clear();
}

void T61850RCList::CopyRCL(const T61850RCList& src) {
  // Copying a list onto itself would otherwise free the items before they are read.
  if (&src == this) return;
  ClearAndFree();
  // Each item is copied into a new one, so the two lists never own the same pointer.
  for (auto* i : src.FItems) AddNew()->CopyRC(*i);
  FcreateFirstRPC = src.FcreateFirstRPC;
  FIEDSettings = src.FIEDSettings;
}

}  // namespace gw
