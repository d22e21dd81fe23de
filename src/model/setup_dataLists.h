#pragma once
// Lists of the configuration model: owning typed lists whose positions are the ids of
// their items, sorted object lists and the per-device cache of objects by down
// address, and the report control blocks of an IEC 61850 device.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gw_error.h"
#include "setup_typeDefs.h"

namespace gw {

class Objekt;
class Device;

enum TListNotification : std::uint8_t { lnAdded, lnExtracted, lnDeleted };

// The pointers of a list, contiguous, with room kept in front: removing items nearer the
// front than the back moves the few before them, not the many behind. The free front
// is given back once it outgrows what is kept, so that it costs nothing in the long run.
template <class P>
class TFrontGapVector {
 public:
  using iterator = P*;
  using const_iterator = P const*;

  TFrontGapVector() = default;
  TFrontGapVector(TFrontGapVector&& o) noexcept : FBuf(std::move(o.FBuf)), FFront(o.FFront) {
    o.FBuf.clear();
    o.FFront = 0;
  }
  TFrontGapVector& operator=(TFrontGapVector&& o) noexcept {
    FBuf = std::move(o.FBuf);
    FFront = o.FFront;
    o.FBuf.clear();
    o.FFront = 0;
    return *this;
  }

  std::size_t size() const { return FBuf.size() - FFront; }
  bool empty() const { return size() == 0; }
  P& operator[](std::size_t i) { return FBuf[FFront + i]; }
  const P& operator[](std::size_t i) const { return FBuf[FFront + i]; }
  iterator begin() { return FBuf.data() + FFront; }
  iterator end() { return FBuf.data() + FBuf.size(); }
  const_iterator begin() const { return FBuf.data() + FFront; }
  const_iterator end() const { return FBuf.data() + FBuf.size(); }
  std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
  std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }

  void push_back(P v) { FBuf.push_back(v); }
  void insert(const_iterator at, P v) {
    const std::size_t i = static_cast<std::size_t>(at - begin());
    if (i == 0 && FFront > 0) {
      FBuf[--FFront] = v;
      return;
    }
    FBuf.insert(FBuf.begin() + static_cast<std::ptrdiff_t>(FFront + i), v);
  }
  template <class It>
  void insert(const_iterator at, It first, It last) {
    const std::size_t i = static_cast<std::size_t>(at - begin());
    FBuf.insert(FBuf.begin() + static_cast<std::ptrdiff_t>(FFront + i), first, last);
  }
  void erase(const_iterator at) { erase(at, at + 1); }
  void erase(const_iterator first, const_iterator last) {
    const std::size_t i = static_cast<std::size_t>(first - begin());
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n == 0) return;
    if (i < size() - i - n) {
      std::move_backward(begin(), begin() + i, begin() + i + n);
      FFront += n;
      if (FFront > kKeptFront && FFront > size()) {
        FBuf.erase(FBuf.begin(), FBuf.begin() + static_cast<std::ptrdiff_t>(FFront));
        FFront = 0;
      }
    } else {
      const auto b = FBuf.begin() + static_cast<std::ptrdiff_t>(FFront + i);
      FBuf.erase(b, b + static_cast<std::ptrdiff_t>(n));
    }
  }
  void clear() {
    FBuf.clear();
    FFront = 0;
  }
  void resize(std::size_t n) { FBuf.resize(FFront + n); }
  void reserve(std::size_t n) { FBuf.reserve(FFront + n); }

 private:
  static constexpr std::size_t kKeptFront = 64;
  std::vector<P> FBuf;
  std::size_t FFront = 0;
};

// A list of records derived from TBaseType. What happens to an item that leaves the
// list is the owner's business: OnNotify sees every insertion (lnAdded), deletion and
// clearing (lnDeleted) and extraction (lnExtracted). Without a handler the list owns
// its items and frees deleted ones.
template <class T>
class TGWBaseTypeList {
 public:
  using TNotify = std::function<void(T* item, TListNotification action)>;

  TGWBaseTypeList() = default;
  explicit TGWBaseTypeList(TNotify notify) : OnNotify(std::move(notify)) {}
  virtual ~TGWBaseTypeList() { Clear(); }
  TGWBaseTypeList(const TGWBaseTypeList&) = delete;
  TGWBaseTypeList& operator=(const TGWBaseTypeList&) = delete;

  TNotify OnNotify;

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  T* Items(std::int32_t i) const { return FItems[Check(i)]; }
  T* operator[](std::int32_t i) const { return Items(i); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  std::int32_t IndexOf(const T* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<std::int32_t>(it - FItems.begin());
  }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  std::int32_t Add(T* item) {
    FItems.push_back(item);
    Notify(item, lnAdded);
    return Count() - 1;
  }
  void Insert(std::int32_t index, T* item) {
    if (index < 0 || index > Count()) throw ERangeError(IndexMessage(index));
    FItems.insert(FItems.begin() + index, item);
    Notify(item, lnAdded);
  }
  void Delete(std::int32_t index) {
    T* item = FItems[Check(index)];
    FItems.erase(FItems.begin() + index);
    Notify(item, lnDeleted);
  }
  // Replaces the item at index; the old one counts as deleted.
  void SetItems(std::int32_t index, T* item) {
    T* old = FItems[Check(index)];
    FItems[static_cast<std::size_t>(index)] = item;
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
  }
  // Takes the item out without freeing it; none when it is not in the list.
  T* Extract(T* item) {
    auto i = IndexOf(item);
    if (i < 0) return nullptr;
    FItems.erase(FItems.begin() + i);
    Notify(item, lnExtracted);
    return item;
  }
  void Remove(T* item) {
    auto i = IndexOf(item);
    if (i >= 0) Delete(i);
  }
  void Clear() {
    auto items = std::move(FItems);
    FItems.clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (*it) Notify(*it, lnDeleted);
  }
  void Move(std::int32_t cur, std::int32_t next) {
    if (cur == next) return;
    T* item = FItems[Check(cur)];
    Check(next);
    FItems.erase(FItems.begin() + cur);
    FItems.insert(FItems.begin() + next, item);
  }
  // Inserts the items as a block at index (0..Count); each is announced as added.
  void InsertBlock(std::int32_t index, const std::vector<T*>& items) {
    if (index < 0 || index > Count()) throw ERangeError(IndexMessage(index));
    FItems.insert(FItems.begin() + index, items.begin(), items.end());
    for (T* item : items) Notify(item, lnAdded);
  }
  // Deletes count items from index on in one step.
  void DeleteRange(std::int32_t index, std::int32_t count) {
    if (count <= 0) return;
    Check(index);
    Check(index + count - 1);
    std::vector<T*> gone(FItems.begin() + index, FItems.begin() + index + count);
    FItems.erase(FItems.begin() + index, FItems.begin() + index + count);
    for (T* item : gone) Notify(item, lnDeleted);
  }
  // Deletes in one pass every item whose mark is set (marks[i] for item i), keeping
  // the order of the rest and renumbering from the first gap; the count deleted.
  std::int32_t DeleteMarked(const std::vector<bool>& marks) {
    std::vector<T*> gone;
    std::size_t w = 0, first = FItems.size();
    for (std::size_t r = 0; r < FItems.size(); ++r) {
      if (r < marks.size() && marks[r]) {
        if (first == FItems.size()) first = r;
        gone.push_back(FItems[r]);
      } else {
        FItems[w++] = FItems[r];
      }
    }
    FItems.resize(w);
    for (T* item : gone) Notify(item, lnDeleted);
    if (!gone.empty()) UpdateIDs(static_cast<std::int32_t>(first));
    return static_cast<std::int32_t>(gone.size());
  }
  // Drops the empty slots left by SetItems(i, nullptr).
  void Pack() { FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end()); }
  void Reserve(std::size_t n) { FItems.reserve(n); }

  // Ids from position from on; the items before it keep theirs, so an append or a
  // removal at the end renumbers only what moved.
  // A renumbering of the whole list drops the id offset.
  void UpdateIDs(std::int32_t from = 0) {
    if (from <= 0) FIdOffset = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < FItems.size(); ++i)
      if (FItems[i]) FItems[i]->Setid(static_cast<std::int32_t>(i) + FIdOffset);
  }
  // Compare answers negative, 0 or positive. Equal items may change places.
  template <class Cmp>
  void Sort2(Cmp Compare, bool ignoreFirst) {
    if (FItems.empty()) return;
    auto first = FItems.begin() + (ignoreFirst ? 1 : 0);
    std::sort(first, FItems.end(), [&](T* a, T* b) { return Compare(a, b) < 0; });
  }

 protected:
  std::size_t Check(std::int32_t i) const {
    if (i < 0 || i >= Count()) throw ERangeError(IndexMessage(i));
    return static_cast<std::size_t>(i);
  }
  static std::string IndexMessage(std::int32_t i) {
    return "List index out of bounds (" + std::to_string(i) + ")";
  }
  void Notify(T* item, TListNotification action) {
    if (OnNotify) OnNotify(item, action);
    else if (action == lnDeleted) delete item;
  }

  TFrontGapVector<T*> FItems;
  // What the stored ids are ahead of the positions: removals at the front raise it
  // instead of renumbering everything behind (object lists only).
  std::int32_t FIdOffset = 0;
};

class TGWObjektList : public TGWBaseTypeList<Objekt>, public TLazyIds {
 public:
  using TCustomMove = std::function<void(TGWObjektList* Sender, std::int32_t CurIndex, std::int32_t NewIndex)>;
  using TGWBaseTypeList<Objekt>::TGWBaseTypeList;

  // The ids from position from on are renumbered when one of them is next read.
  void UpdateIDsLater(std::int32_t from) {
    FIdsStaleFrom = std::min(FIdsStaleFrom, static_cast<std::size_t>(std::max(from, 0)));
  }
  // count items were removed at position at. Fewer before than behind: the offset takes
  // the shift and only those before are renumbered, so removals near the front stay
  // cheap also when ids are read between them; otherwise those behind are renumbered
  // when an id is next read.
  void IdsRemoved(std::int32_t at, std::int32_t count) {
    if (count <= 0) return;
    const auto from = static_cast<std::size_t>(std::max(at, 0));
    if (from > FItems.size() - from) {
      UpdateIDsLater(at);
      return;
    }
    FIdOffset += count;
    if (FIdsStaleFrom != kFresh && FIdsStaleFrom > from)
      FIdsStaleFrom = std::max(from, FIdsStaleFrom - std::min(FIdsStaleFrom, static_cast<std::size_t>(count)));
    for (std::size_t i = 0; i < from; ++i)
      if (FItems[i]) FItems[i]->Setid(static_cast<std::int32_t>(i) + FIdOffset);
  }
  void RenumberStale() const override {
    const std::size_t from = FIdsStaleFrom;
    FIdsStaleFrom = kFresh;
    for (std::size_t i = from; i < FItems.size(); ++i)
      if (FItems[i]) FItems[i]->Setid(static_cast<std::int32_t>(i) + FIdOffset);
  }
  std::int32_t IdOffset() const override { return FIdOffset; }

  const TCustomMove& OnCustomMove() const { return FOnCustomMove; }
  void SetOnCustomMove(TCustomMove e) { FOnCustomMove = std::move(e); }
  void CustomMove(std::int32_t CurIndex, std::int32_t NewIndex);

 private:
  TCustomMove FOnCustomMove;
};

class TGWDeviceListC : public TGWBaseTypeList<Device> {
 public:
  using TGWBaseTypeList<Device>::TGWBaseTypeList;
  Device* FirstInUse() const;
  std::int32_t CountInUse() const;
};

// Object references kept sorted by a comparison; owns nothing.
class TGWObjectListSorted {
 public:
  using TSortComp = std::function<void(Objekt* obj1, Objekt* obj2, std::int32_t& ret)>;

  TGWObjectListSorted();
  // Ordered by c from the start (an empty c: by compare).
  explicit TGWObjectListSorted(TSortComp c);
  TGWObjectListSorted(const TGWObjectListSorted&) = delete;
  TGWObjectListSorted& operator=(const TGWObjectListSorted&) = delete;
  virtual ~TGWObjectListSorted() = default;

  // Order by identity: a consistent order of distinct objects, nothing more.
  virtual void compare(Objekt* obj1, Objekt* obj2, std::int32_t& ret);
  const TSortComp& sortComp() const { return FsortComp; }
  // An empty comparison restores compare.
  void SetsortComp(TSortComp c);

  // Index: the first position whose element does not compare below Item.
  bool binSearch(Objekt* Item, std::int32_t& Index) const;
  // Equal elements are inserted before those present. Without an item: -1.
  std::int32_t Add(Objekt* Item);
  std::int32_t Remove(Objekt* Item);
  // The same order as Add of each item in turn, sorted once.
  void AddAll(const std::vector<Objekt*>& items);
  bool binSearchAll(Objekt* Item, TGWObjectListSorted& ret) const;
  Objekt* GetItem(std::int32_t I) const { return FItems.at(static_cast<std::size_t>(I)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::int32_t Cmp(Objekt* a, Objekt* b) const {
    std::int32_t r = 0;
    FsortComp(a, b, r);
    return r;
  }
  TSortComp FsortComp;
  std::vector<Objekt*> FItems;
};

// Comparisons of the cache lists; three-way, never by subtraction.
std::int32_t CompareDownAddr(const Objekt* a, const Objekt* b);
std::int32_t CompareDownAddr61850(const Objekt* a, const Objekt* b);
std::int32_t CompareDownAddrModbus(const Objekt* a, const Objekt* b);
std::int32_t CompareDownAddrSens(const Objekt* a, const Objekt* b);
std::int32_t CompareDownAddrSPA(const Objekt* a, const Objekt* b);

class TGWDeviceSortedObjectsCache {
 public:
  TGWDeviceSortedObjectsCache();
  TGWObjectListSorted& downAddr() { return FdownAddr; }
  TGWObjectListSorted& downAddr_SPA() { return FdownAddr_SPA; }
  TGWObjectListSorted& downAddr_61850() { return FdownAddr_61850; }
  TGWObjectListSorted& downAddr_Modbus() { return FdownAddr_Modbus; }
  TGWObjectListSorted& downAddr_sens() { return FdownAddr_sens; }
  void Clear();
  void Add(Objekt* obj);
  void Add(Objekt* obj, std::uint8_t protocol);
  // Add(obj, protocol) of each object in turn, each list sorted once.
  void AddAll(const std::vector<Objekt*>& objs, std::uint8_t protocol);

 private:
  // Parts of the cache itself: every device makes one.
  TGWObjectListSorted FdownAddr, FdownAddr_SPA, FdownAddr_61850, FdownAddr_Modbus, FdownAddr_sens;
};

class T61850RCItem {
 public:
  const std::string& RCBPath() const { return FRCBPath; }
  void SetRCBPath(const std::string& v) { FRCBPath = v; }
  const std::string& DSPath() const { return FDSPath; }
  void SetDSPath(const std::string& v) { FDSPath = v; }
  bool dataChange() const { return FdataChange; }
  void SetdataChange(bool v) { FdataChange = v; }
  bool qualityChange() const { return FqualityChange; }
  void SetqualityChange(bool v) { FqualityChange = v; }
  bool dataUpdate() const { return FdataUpdate; }
  void SetdataUpdate(bool v) { FdataUpdate = v; }
  bool generalInterrogation() const { return FgeneralInterrogation; }
  void SetgeneralInterrogation(bool v) { FgeneralInterrogation = v; }
  std::int32_t integrityPeriod() const { return FintegrityPeriod; }
  void SetintegrityPeriod(std::int32_t v) { FintegrityPeriod = v; }
  void CopyRC(const T61850RCItem& src) { *this = src; }

 private:
  std::string FDSPath;
  std::string FRCBPath;
  bool FqualityChange = true;
  bool FdataChange = true;
  bool FgeneralInterrogation = true;
  std::int32_t FintegrityPeriod = 60000;
  bool FdataUpdate = true;
};

class T61850RCList {
 public:
  T61850RCList() = default;
  ~T61850RCList() { ClearAndFree(); }
  T61850RCList(const T61850RCList&) = delete;
  T61850RCList& operator=(const T61850RCList&) = delete;

  T61850RCItem* AddNew();
  void ClearAndFree();
  void CopyRCL(const T61850RCList& src);
  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  T61850RCItem* Items(std::int32_t i) const { return FItems.at(static_cast<std::size_t>(i)); }
  // Replaces the reference; the old item is not freed.
  void SetItems(std::int32_t i, T61850RCItem* item) { FItems.at(static_cast<std::size_t>(i)) = item; }

  bool createFirstRPC() const { return FcreateFirstRPC; }
  void SetcreateFirstRPC(bool v) { FcreateFirstRPC = v; }
  bool IEDSettings() const { return FIEDSettings; }
  void SetIEDSettings(bool v) { FIEDSettings = v; }
  bool pollingMode() const { return FPollingmode; }
  void SetpollingMode(bool v) { FPollingmode = v; }

 private:
  std::vector<T61850RCItem*> FItems;
  bool FcreateFirstRPC = false;
  bool FIEDSettings = true;
  bool FPollingmode = false;
};

}  // namespace gw
