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
};

// The objects registered under one key.
class TObjDict {
 public:
  void ObjAdd(TUpAddrObject* o) { FSet.insert(o); }
  void ObjRemove(TUpAddrObject* o) { FSet.erase(o); }
  std::size_t Count() const { return FSet.size(); }
  bool Contains(TUpAddrObject* o) const { return FSet.count(o) != 0; }
  auto begin() const { return FSet.begin(); }
  auto end() const { return FSet.end(); }
  std::vector<TUpAddrObject*> ToArray() const { return {FSet.begin(), FSet.end()}; }

 private:
  std::unordered_set<TUpAddrObject*> FSet;
};

class TCountDict {
 public:
  explicit TCountDict(std::size_t capacity = 4096);
  virtual ~TCountDict() = default;
  TCountDict(const TCountDict&) = delete;
  TCountDict& operator=(const TCountDict&) = delete;

  virtual void Clear();
  std::int32_t getCount(const std::string& key) const;
  // The set under a key; raises gw::Error for an absent key.
  const TObjDict& GetItem(const std::string& key) const;
  const TObjDict* Find(const std::string& key) const;
  std::size_t KeyCount() const { return FDict.size(); }
  std::vector<std::string> Keys() const;

  virtual std::string GetObj(TUpAddrObject* obj) const;
  virtual void SetObj(TUpAddrObject* obj, const std::string& key);

 protected:
  void AddTo(const std::string& key, TUpAddrObject* obj);
  void RemoveFrom(const std::string& key, TUpAddrObject* obj);

  std::unordered_map<std::string, TObjDict> FDict;
  std::unordered_map<TUpAddrObject*, std::string> FObjList;
};

// The value given for an object is a list of keys, one per line.
class TCountDictM : public TCountDict {
 public:
  explicit TCountDictM(std::size_t capacity = 4096) : TCountDict(capacity) { FKeys.reserve(capacity); }
  void Clear() override {
    TCountDict::Clear();
    FKeys.clear();
  }
  void SetObj(TUpAddrObject* obj, const std::string& value) override;
  std::string GetObj(TUpAddrObject* obj) const override;
  // The same with the keys given as a set: only the keys that differ are moved.
  void SetObjKeys(TUpAddrObject* obj, const std::set<std::string>& keys);

 private:
  std::unordered_map<TUpAddrObject*, std::set<std::string>> FKeys;
};

class TUpAddrState;

class TUpAddrCounter {
 public:
  TUpAddrCounter();
  ~TUpAddrCounter();
  TUpAddrCounter(const TUpAddrCounter&) = delete;
  TUpAddrCounter& operator=(const TUpAddrCounter&) = delete;

  // Drops every registration; the states re-enter with their next Update.
  void Clear();
  TCountDict& GetDict(TCounterIDType kind) { return *FDictArr[kind]; }
  const TCountDict& GetDict(TCounterIDType kind) const { return *FDictArr[kind]; }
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
  std::unique_ptr<TCountDict> FDictArr[kCounterIDTypeCount];
  // The states attached here; a counter that goes first detaches them.
  std::unordered_set<TUpAddrState*> FStates;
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
  void SetCounter(TUpAddrCounter* counter);
  void Update();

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

  const std::string& Id(TCounterIDType kind) const { return Fid[kind]; }
  const std::string& InUse() const { return FInUse; }
  bool Zero() const { return FZero; }
  const std::set<std::string>& Names() const { return FNames; }
  const std::set<std::string>& NamesN() const { return FNamesN; }

  // N of the name keys: the trimmed, lower-cased name, or "?" when it is no identifier.
  static std::string NameKey(std::string_view addrName);

 private:
  friend class TUpAddrCounter;
  void Withdraw();

  TUpAddrObject* Fobj;
  std::string Fid[kCounterIDTypeCount];
  std::string FInUse = "1";
  bool FZero = true;
  TUpAddrCounter* FCounter;
  std::set<std::string> FNames;
  std::set<std::string> FNamesN;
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
