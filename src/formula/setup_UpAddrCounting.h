#pragma once
// Counting of data objects per up address, address and type, and name, so that
// duplicates are known at once and objects are found by address or name without
// scanning every device. The model's data objects implement TUpAddrObject.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace gw {

enum TCounterIDType : std::uint8_t { cidNone, cidAddr, cidAddrType, cidAddrTypeInUse, cidAddrName, cidAddrNameN };
constexpr int kCounterIDTypeCount = 6;

// What the counter reads of a data object; the object calls Update of its state
// whenever one of these changes.
class TUpAddrObject {
 public:
  virtual ~TUpAddrObject() = default;
  virtual std::uint32_t CounterAddrUp() = 0;
  virtual std::string CounterIoTypeS() = 0;
  virtual std::string CounterAddrName() = 0;
  virtual std::string CounterDevName() = 0;
  // "1" in use (formula and built-in I/O objects always), "0" device not in use,
  // "?" no device.
  virtual std::string CounterInUse() = 0;
  // The texts of CounterIoTypeS and CounterInUse without making strings; the views need
  // to hold only until the next call. False where only those two calls give them.
  virtual bool CounterTypeInUse(std::string_view& ioType, std::string_view& inUse) {
    (void)ioType;
    (void)inUse;
    return false;
  }
};

// The objects registered under one key, in no particular order. Most keys hold one
// object, kept in place. A member that says where it keeps its position leaves
// without a search, however many share the key.
class TObjDict {
 public:
  TObjDict() = default;
  TObjDict(const TObjDict&) = delete;
  TObjDict& operator=(const TObjDict&) = delete;
  TObjDict(TObjDict&&) noexcept = default;
  TObjDict& operator=(TObjDict&&) noexcept = default;

  void ObjAdd(TUpAddrObject* o);
  void ObjRemove(TUpAddrObject* o);
  std::size_t Count() const { return FMany ? FMany->objs.size() : (FOne ? 1 : 0); }
  bool Contains(TUpAddrObject* o) const { return IndexOf(o) >= 0; }
  TUpAddrObject* const* begin() const { return FMany ? FMany->objs.data() : &FOne; }
  TUpAddrObject* const* end() const { return begin() + Count(); }
  std::vector<TUpAddrObject*> ToArray() const { return {begin(), end()}; }

 private:
  friend class TCountDict;
  friend class TUpAddrState;
  std::ptrdiff_t IndexOf(TUpAddrObject* o) const;
  // o is no member yet; *pos (when given) is kept at o's place from now on.
  void Join(TUpAddrObject* o, std::uint32_t* pos) {
    if (!FMany && !FOne) {
      FOne = o;
      FOnePos = pos;
      if (pos) *pos = 0;
      return;
    }
    JoinMore(o, pos);
  }
  void JoinMore(TUpAddrObject* o, std::uint32_t* pos);
  // Empty, as a new one: a cleared counter keeps its entries for the next load.
  void Reset() noexcept {
    if (FMany) FMany.reset();
    FOne = nullptr;
    FOnePos = nullptr;
  }
  void Leave(TUpAddrObject* o, std::uint32_t* pos);
  void RemoveAt(std::size_t i);
  // The member at `at` keeps its position somewhere else now.
  void Repoint(std::uint32_t at, std::uint32_t* pos) {
    if (FMany)
      FMany->pos[at] = pos;
    else
      FOnePos = pos;
  }

  struct TMany {
    std::vector<TUpAddrObject*> objs;
    std::vector<std::uint32_t*> pos;
  };
  TUpAddrObject* FOne = nullptr;
  std::uint32_t* FOnePos = nullptr;
  // Two members or more.
  std::unique_ptr<TMany> FMany;
};

class TUpAddrState;
class TUpAddrKeyTexts;

// Keys and the objects under them. Only the states change what a dictionary holds.
// The address kinds keep their keys as numbers (address, and the code of the I/O
// type and in-use texts) and show them as the texts "addr", "addr_type" and
// "addr_type_inuse"; a text that is no such key finds nothing.
class TCountDict {
 public:
  explicit TCountDict(std::size_t capacity = 4096);
  TCountDict(const TCountDict&) = delete;
  TCountDict& operator=(const TCountDict&) = delete;

  std::int32_t getCount(const std::string& key) const;
  // The set under a key; raises gw::Error for an absent key.
  const TObjDict& GetItem(const std::string& key) const;
  const TObjDict* Find(const std::string& key) const;
  std::size_t KeyCount() const { return FLive; }
  std::vector<std::string> Keys() const;
  // The keys two or more objects are registered under, with their counts: a check for
  // duplicates need not make the text of every key.
  std::vector<std::pair<std::string, std::size_t>> SharedKeys() const;

 private:
  friend class TUpAddrState;
  friend class TUpAddrCounter;
  struct TEntry {
    std::string first;
    std::uint64_t num = 0;
    TObjDict second;
    bool live = false;
  };
  // A slot of the open-addressed index of text keys: the entry's number plus one (0
  // free, kGone a removed one that probes pass over) and the low bits of its key's hash.
  struct TSlot {
    std::uint32_t entry = 0;
    std::uint32_t hash = 0;
  };
  // Of number keys: the key itself, so that a probe reads no entry.
  struct TNumSlot {
    std::uint64_t key = 0;
    std::uint32_t entry = 0;
  };
  static constexpr std::uint32_t kGone = 0xFFFFFFFFu;
  static constexpr std::size_t kChunk = 1024;

  // Number keys, shown through texts.
  TCountDict(const TUpAddrKeyTexts* texts, TCounterIDType kind, std::size_t capacity);
  bool Numeric() const { return FTexts != nullptr; }
  // The entry stays where it is until its last object leaves.
  // pos: where the object keeps its position under the key.
  TEntry* AddTo(std::string&& key, std::size_t hash, TUpAddrObject* obj, std::uint32_t* pos);
  static std::size_t TextHash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  void PrefetchText(std::size_t hash) const {
    if (!FIndex.empty()) FetchAhead(&FIndex[hash & (FIndex.size() - 1)]);
  }
  TEntry* AddNum(std::uint64_t key, std::size_t hash, TUpAddrObject* obj, std::uint32_t* pos);
  // A free entry's number, taken once it is filled.
  std::uint32_t NewEntry() {
    if (!FFree.empty()) return FFree.back();
    if (FEntryCount / kChunk >= FChunks.size()) AddChunk();
    return FEntryCount;
  }
  void AddChunk();
  void TakeEntry(std::uint32_t n);
  template <typename Slot, typename Fill>
  TEntry* Place(Slot& slot, bool found, TUpAddrObject* obj, std::uint32_t* pos, Fill fill);
  void RemoveFrom(TEntry* entry, TUpAddrObject* obj, std::uint32_t* pos);
  const TObjDict* FindNum(std::uint64_t key) const;
  void PrefetchNum(std::size_t hash) const {
    if (!FNumIndex.empty()) FetchAhead(&FNumIndex[hash & FNumMask]);
  }
  template <typename T>
  static void FetchAhead(const T* slot) {
#if defined(__x86_64__) || defined(__i386__)
    // g++ 12 drops __builtin_prefetch of these slot addresses at -O2 and above.
    asm volatile("prefetcht0 %0" : : "m"(*slot));
#else
    __builtin_prefetch(slot);
#endif
  }
  void Clear();
  void Reserve(std::size_t keys);
  std::size_t SlotCount() const { return Numeric() ? FNumIndex.size() : FIndex.size(); }
  TEntry& EntryAt(std::uint32_t i) const { return FChunks[i / kChunk][i % kChunk]; }
  // The slot holding key, or the one it would go into (npos when the index is empty).
  std::size_t Probe(std::string_view key, std::size_t hash, bool& found) const;
  std::size_t ProbeNum(std::uint64_t key, std::size_t hash, bool& found) const;
  static std::size_t NumHash(std::uint64_t key);
  void Rebuild(std::size_t slots);
  void Grow();

  // Entries live in chunks that never move, so that the states can hold them.
  std::vector<std::unique_ptr<TEntry[]>> FChunks;
  std::uint32_t FEntryCount = 0;
  std::vector<std::uint32_t> FFree;
  std::vector<TSlot> FIndex;
  std::vector<TNumSlot> FNumIndex;
  std::size_t FLive = 0, FUsed = 0;
  // FUsed at which the number index grows, as Grow reckons it.
  std::size_t FNumGrowAt = 0;
  // The number index's size less one, once it has slots.
  std::size_t FNumMask = 0;
  const TUpAddrKeyTexts* FTexts = nullptr;
  TCounterIDType FKind = cidNone;
};

class TUpAddrCounter {
 public:
  TUpAddrCounter();
  ~TUpAddrCounter();
  TUpAddrCounter(const TUpAddrCounter&) = delete;
  TUpAddrCounter& operator=(const TUpAddrCounter&) = delete;

  // Drops every registration; the states re-enter with their next Update.
  void Clear();
  // Between BeginDefer and the matching EndDefer an Update only marks its state; the
  // marked states register once, at the outermost EndDefer or before anything is read
  // from the counter or from one of them, whichever comes first. What is read is always
  // what the one-by-one updates would have given.
  void BeginDefer() { ++FDeferDepth; }
  void EndDefer();
  bool Deferred() const { return FDeferDepth > 0; }
  std::size_t PendingCount() const { return FPending.size(); }
  void Flush() const;

  TCountDict& GetDict(TCounterIDType kind) {
    Current(kind);
    return *FDictArr[kind];
  }
  const TCountDict& GetDict(TCounterIDType kind) const {
    Current(kind);
    return *FDictArr[kind];
  }
  // Whether the name keys are kept: they are made for every object with the first read
  // of them after a Clear, and kept up to date from then on.
  bool NamesKept() const { return FNamesKept; }
  // Grows with every change of what the counter follows (an address, a name, the use of
  // a device): answers derived from the objects are current while it stays.
  std::uint64_t Generation() const { return FGeneration; }
  TCountDict& dictUpAddr() { return GetDict(cidAddr); }
  TCountDict& dictUpAddrType() { return GetDict(cidAddrType); }
  TCountDict& dictUpAddrTypeInUse() { return GetDict(cidAddrTypeInUse); }
  TCountDict& dictAddrName() { return GetDict(cidAddrName); }
  TCountDict& dictAddrNameN() { return GetDict(cidAddrNameN); }

  std::int32_t GetAddrCount(const std::string& addr) const;
  std::int32_t GetAddrCount(std::int64_t addr) const { return GetAddrCount(std::to_string(addr)); }
  std::vector<std::string> GetAddresses() const;
  std::int32_t GetNameCount(std::string_view name) const;
  std::int32_t GetNameCount(std::int64_t name) const { return GetNameCount(std::to_string(name)); }

  bool GetObjectsByUpAddr(const std::string& addr, const TObjDict*& objs) const;
  bool GetObjectsByUpAddr(const std::string& addr, std::vector<TUpAddrObject*>& objs) const;
  bool GetObjectsByUpAddr(std::int64_t addr, std::vector<TUpAddrObject*>& objs) const {
    return GetObjectsByUpAddr(std::to_string(addr), objs);
  }
  bool GetObjectsByName(std::string_view name, const TObjDict*& objs) const;
  bool GetObjectsByName(std::string_view name, std::vector<TUpAddrObject*>& objs) const;
  bool GetObjectByUpAddr(const std::string& addr, TUpAddrObject*& obj) const;
  bool GetObjectByUpAddr(std::int64_t addr, TUpAddrObject*& obj) const {
    return GetObjectByUpAddr(std::to_string(addr), obj);
  }
  bool GetObjectByName(std::string_view name, TUpAddrObject*& obj) const;

 private:
  friend class TUpAddrState;
  // Without bringing the marked states in first.
  TCountDict& Dict(TCounterIDType kind) const { return *FDictArr[kind]; }
  void Current(TCounterIDType kind) const {
    Flush();
    if (kind >= cidAddrName && !FNamesKept) KeepNames();
  }
  void KeepNames() const;
  void Mark(TUpAddrState* st);
  void Unmark(TUpAddrState* st);

  // The I/O type and in-use texts met, behind the address kinds' number keys.
  std::unique_ptr<TUpAddrKeyTexts> FTexts;
  std::unique_ptr<TCountDict> FDictArr[kCounterIDTypeCount];
  // The states attached here; a counter that goes first detaches them.
  std::vector<TUpAddrState*> FStates;
  void Attach(TUpAddrState* st);
  void Detach(TUpAddrState* st);
  std::int32_t FDeferDepth = 0;
  std::uint64_t FGeneration = 0;
  // Marked states in marking order; a state that goes or leaves empties its slot.
  mutable std::vector<TUpAddrState*> FPending;
  mutable bool FNamesKept = false;
};

// Defers a counter's registrations for as long as it lives (none: nothing).
class TUpAddrDeferScope {
 public:
  explicit TUpAddrDeferScope(TUpAddrCounter* c) : Fc(c) {
    if (Fc) Fc->BeginDefer();
  }
  ~TUpAddrDeferScope();
  TUpAddrDeferScope(const TUpAddrDeferScope&) = delete;
  TUpAddrDeferScope& operator=(const TUpAddrDeferScope&) = delete;

 private:
  TUpAddrCounter* Fc;
};

// One per data object: its keys in a counter, re-registered on every change.
class TUpAddrState {
 public:
  // A counter given here is attached without registering anything yet.
  TUpAddrState(TUpAddrObject* obj, TUpAddrCounter* counter);
  ~TUpAddrState();
  TUpAddrState(const TUpAddrState&) = delete;
  TUpAddrState& operator=(const TUpAddrState&) = delete;

  TUpAddrCounter* Counter() const { return FCounter; }
  // Attaches to a counter (or none) and updates. Keys held in a previous counter are
  // withdrawn first, so no counter keeps an object it no longer follows.
  void SetCounter(TUpAddrCounter* counter) {
    // Mostly the counter the state is in already.
    if (counter != FCounter) MoveTo(counter);
    Update();
  }
  // Inline: every setter of a counted object calls it, mostly to find the state marked.
  void Update() {
    if (!FCounter) return;
    ++FCounter->FGeneration;
    if (FCounter->FDeferDepth > 0) {
      if (FPendingAt < 0) FCounter->Mark(this);
      return;
    }
    Apply();
  }
  // Leaves the counter for good, as when the object goes: its keys are withdrawn and the
  // state reads as one never counted, without making the key texts SetCounter keeps.
  void Leave();

  bool isDuplicate(TCounterIDType kind) const;
  bool isDuplicateUpAddr() const { return isDuplicate(cidAddr); }
  bool isDuplicateUpAddrType() const { return isDuplicate(cidAddrType); }
  bool isDuplicateUpAddrTypeInUse() const { return isDuplicate(cidAddrTypeInUse); }
  TCounterIDType isDuplicateType() const;
  bool isUnique() const { return isDuplicateType() == cidNone; }
  // The set under the object's key of kind 1 to 3; none without a counter or key.
  const TObjDict* GetObjList(TCounterIDType kind) const;
  const TObjDict* objListUpAddr() const { return GetObjList(cidAddr); }
  const TObjDict* objListUpAddrType() const { return GetObjList(cidAddrType); }
  const TObjDict* objListUpAddrTypeInUse() const { return GetObjList(cidAddrTypeInUse); }

  // The object's key texts of kind 1 to 3 as last registered (empty for the others).
  const std::string& Id(TCounterIDType kind) const;
  const std::string& InUse() const;
  bool Zero() const {
    Current();
    return FZero;
  }
  // The name keys the object holds in its counter.
  std::set<std::string> Names() const;
  std::set<std::string> NamesN() const;

  // N of the name keys: the trimmed, lower-cased name, or "?" when it is no identifier.
  static std::string NameKey(std::string_view addrName);

 private:
  friend class TUpAddrCounter;
  using TEntry = TCountDict::TEntry;
  static constexpr std::size_t kNameKeys = 8, kNameKeysN = 4;

  // A marked state registers before its values are read.
  void Current() const {
    if (FPendingAt >= 0 && FCounter) FCounter->Flush();
  }
  // What an object registers as, read before the registering itself so that a bulk
  // registration can fetch the index slots ahead.
  struct TPrepared {
    std::uint32_t addr = 0, combo = 0;
    std::uint64_t keys[3] = {};
    std::size_t hashes[3] = {};
  };
  void Prepare(TPrepared& p) const;
  void Insert(const TPrepared& p);
  // The keys into the counter now.
  void Apply();
  void ApplyNames(const std::string& a, const std::string& ioType);
  // The name keys, made and their slots fetched before they are registered.
  struct TNameKeys {
    std::string keys[kNameKeys], keysN[kNameKeysN];
    std::size_t hash[kNameKeys] = {}, hashN[kNameKeysN] = {};
    std::size_t count = 0, countN = 0;
  };
  void PrepareNames(TNameKeys& nk, const std::string& a, const std::string& ioType) const;
  void InsertNames(TNameKeys& nk);
  void Withdraw();
  void MoveTo(TUpAddrCounter* counter);
  // Out of the counter, its keys withdrawn, without the texts SetCounter keeps: the
  // destructor's and Leave's work.
  void Quit();
  // The counter's entries are gone: nothing is held any more.
  void Forget();
  // The key texts from the counter's codes, before leaving it.
  void MakeTexts() const;
  void KeepTexts();
  // The set under the object's key of kind 1 to 3, held or not.
  const TObjDict* ListOf(TCounterIDType kind) const;
  static void MoveKeys(TCountDict& dict, TUpAddrObject* obj, TEntry** held, std::uint32_t* pos,
                       std::uint8_t& heldCount, std::string* keys, const std::size_t* hashes, std::size_t keyCount);
  static constexpr std::uint32_t kNoCombo = 0xFFFFFFFFu;

  TUpAddrObject* Fobj;
  // Address and the counter's code of the I/O type and in-use texts; kNoCombo when the
  // texts below are all there is.
  std::uint32_t FAddr = 0, FCombo = kNoCombo;
  mutable std::string Fid[3];
  mutable std::string FInUse = "1";
  mutable bool FTextsMade = true;
  bool FZero = true;
  TUpAddrCounter* FCounter;
  std::int32_t FPendingAt = -1;
  // Where the state stands in its counter's list.
  std::size_t FAttachedAt = 0;
  // The entries this object is registered under, per kind.
  TEntry* FHeld[kCounterIDTypeCount] = {};
  TEntry* FNames[kNameKeys] = {};
  TEntry* FNamesN[kNameKeysN] = {};
  // The object's place in each of those entries.
  std::uint32_t FHeldPos[kCounterIDTypeCount] = {}, FNamesPos[kNameKeys] = {}, FNamesNPos[kNameKeysN] = {};
  std::uint8_t FNameCount = 0, FNameNCount = 0;
};

// How often each object address occurs in one formula.
class TFormulaUpAddrCounter {
 public:
  void Clear();
  void IncAddr(std::int32_t addr);
  std::int32_t getAddrCount(std::int32_t addr) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(FDict.size()); }
  // The distinct addresses, in no particular order.
  std::vector<std::int32_t> GetEnumerator() const;
  // The distinct addresses ordered by their decimal texts (10 before 2).
  std::int32_t GetSortedItem(std::int32_t index);

 private:
  std::unordered_map<std::int32_t, std::int32_t> FDict;
  std::vector<std::int32_t> FSortedList;
};

}  // namespace gw
