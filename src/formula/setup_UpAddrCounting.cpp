#include "setup_UpAddrCounting.h"

#include <algorithm>

#include "gw_error.h"
#include "gw_text.h"

namespace gw {

// ---- TCountDict ----

TCountDict::TCountDict(std::size_t capacity) {
  FDict.reserve(capacity);
  FObjList.reserve(capacity);
}

void TCountDict::Clear() {
  FDict.clear();
  FObjList.clear();
}

std::int32_t TCountDict::getCount(const std::string& key) const {
  auto it = FDict.find(key);
  return it == FDict.end() ? 0 : static_cast<std::int32_t>(it->second.Count());
}

const TObjDict& TCountDict::GetItem(const std::string& key) const {
  auto it = FDict.find(key);
  if (it == FDict.end()) throw Error("Key not found: " + key);
  return it->second;
}

const TObjDict* TCountDict::Find(const std::string& key) const {
  auto it = FDict.find(key);
  return it == FDict.end() ? nullptr : &it->second;
}

std::vector<std::string> TCountDict::Keys() const {
  std::vector<std::string> r;
  r.reserve(FDict.size());
  for (const auto& kv : FDict) r.push_back(kv.first);
  return r;
}

std::string TCountDict::GetObj(TUpAddrObject* obj) const {
  auto it = FObjList.find(obj);
  return it == FObjList.end() ? std::string() : it->second;
}

void TCountDict::AddTo(const std::string& key, TUpAddrObject* obj) { FDict[key].ObjAdd(obj); }

void TCountDict::RemoveFrom(const std::string& key, TUpAddrObject* obj) {
  auto it = FDict.find(key);
  if (it == FDict.end()) return;
  it->second.ObjRemove(obj);
  if (it->second.Count() == 0) FDict.erase(it);
}

void TCountDict::SetObj(TUpAddrObject* obj, const std::string& key) {
  auto cur = FObjList.find(obj);
  if (cur != FObjList.end()) {
    if (cur->second == key) return;
    RemoveFrom(cur->second, obj);
  } else if (key.empty()) {
    return;
  }
  if (!key.empty()) {
    AddTo(key, obj);
    FObjList[obj] = key;
  } else {
    FObjList.erase(obj);
  }
}

// ---- TCountDictM ----

void TCountDictM::SetObj(TUpAddrObject* obj, const std::string& value) {
  std::set<std::string> keys;
  for (auto& line : SplitString(value, "\n"))
    if (!line.empty()) keys.insert(line);
  SetObjKeys(obj, keys);
}

std::string TCountDictM::GetObj(TUpAddrObject* obj) const {
  auto it = FKeys.find(obj);
  if (it == FKeys.end()) return {};
  std::string r;
  for (const auto& k : it->second) {
    if (!r.empty()) r += '\n';
    r += k;
  }
  return r;
}

void TCountDictM::SetObjKeys(TUpAddrObject* obj, const std::set<std::string>& keys) {
  auto it = FKeys.find(obj);
  if (it == FKeys.end()) {
    if (keys.empty()) return;
    for (const auto& k : keys) AddTo(k, obj);
    FKeys.emplace(obj, keys);
    return;
  }
  std::set<std::string>& cur = it->second;
  if (cur == keys) return;
  for (const auto& k : cur)
    if (!keys.count(k)) RemoveFrom(k, obj);
  for (const auto& k : keys)
    if (!cur.count(k)) AddTo(k, obj);
  if (keys.empty())
    FKeys.erase(it);
  else
    cur = keys;
}

// ---- TUpAddrCounter ----

namespace {
std::unique_ptr<TCountDict> NewDict(int kind) {
  if (kind >= cidAddrName) return std::make_unique<TCountDictM>();
  return std::make_unique<TCountDict>();
}
}  // namespace

TUpAddrCounter::TUpAddrCounter() { Clear(); }
TUpAddrCounter::~TUpAddrCounter() {
  for (TUpAddrState* st : FStates) st->FCounter = nullptr;
}

void TUpAddrCounter::Clear() {
  for (int k = 0; k < kCounterIDTypeCount; ++k) FDictArr[k] = NewDict(k);
}

std::int32_t TUpAddrCounter::GetAddrCount(const std::string& addr) const {
  return GetDict(cidAddr).getCount(addr);
}

std::vector<std::string> TUpAddrCounter::GetAddresses() const { return GetDict(cidAddr).Keys(); }

std::int32_t TUpAddrCounter::GetNameCount(std::string_view name) const {
  return GetDict(cidAddrName).getCount(LowerCase(name));
}

bool TUpAddrCounter::GetObjectsByUpAddr(const std::string& addr, const TObjDict*& objs) const {
  const TObjDict* d = GetDict(cidAddr).Find(addr);
  if (!d || d->Count() == 0) return false;
  objs = d;
  return true;
}

bool TUpAddrCounter::GetObjectsByUpAddr(const std::string& addr, std::vector<TUpAddrObject*>& objs) const {
  const TObjDict* d = nullptr;
  if (!GetObjectsByUpAddr(addr, d)) return false;
  objs = d->ToArray();
  return true;
}

bool TUpAddrCounter::GetObjectsByName(std::string_view name, const TObjDict*& objs) const {
  const TObjDict* d = GetDict(cidAddrName).Find(LowerCase(name));
  if (!d || d->Count() == 0) return false;
  objs = d;
  return true;
}

bool TUpAddrCounter::GetObjectsByName(std::string_view name, std::vector<TUpAddrObject*>& objs) const {
  const TObjDict* d = nullptr;
  if (!GetObjectsByName(name, d)) return false;
  objs = d->ToArray();
  return true;
}

bool TUpAddrCounter::GetObjectByUpAddr(const std::string& addr, TUpAddrObject*& obj) const {
  const TObjDict* d = nullptr;
  if (!GetObjectsByUpAddr(addr, d)) return false;
  obj = *d->begin();
  return true;
}

bool TUpAddrCounter::GetObjectByName(std::string_view name, TUpAddrObject*& obj) const {
  const TObjDict* d = nullptr;
  if (!GetObjectsByName(name, d)) return false;
  obj = *d->begin();
  return true;
}

// ---- TUpAddrState ----

TUpAddrState::TUpAddrState(TUpAddrObject* obj, TUpAddrCounter* counter) : Fobj(obj), FCounter(counter) {
  if (FCounter) FCounter->FStates.insert(this);
}

TUpAddrState::~TUpAddrState() {
  Withdraw();
  if (FCounter) FCounter->FStates.erase(this);
}

void TUpAddrState::Withdraw() {
  if (!FCounter) return;
  for (int k = cidAddr; k <= cidAddrNameN; ++k) FCounter->GetDict(static_cast<TCounterIDType>(k)).SetObj(Fobj, "");
}

void TUpAddrState::SetCounter(TUpAddrCounter* counter) {
  if (counter != FCounter) {
    Withdraw();
    if (FCounter) FCounter->FStates.erase(this);
    FCounter = counter;
    if (FCounter) FCounter->FStates.insert(this);
  }
  Update();
}

std::string TUpAddrState::NameKey(std::string_view addrName) {
  std::string n = LowerCase(Trim(addrName));
  bool ok = !n.empty() && (n[0] == '_' || (n[0] >= 'a' && n[0] <= 'z'));
  for (char c : n)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) ok = false;
  return ok ? n : std::string("?");
}

namespace {
void AddGroup(std::set<std::string>& to, const std::string& k, const std::string& d, const std::string& t) {
  to.insert(k);
  to.insert(d + "." + k + "." + t);
  to.insert(k + "." + t);
  to.insert(d + "." + k);
}
}  // namespace

void TUpAddrState::Update() {
  if (!FCounter) return;
  std::uint32_t addr = Fobj->CounterAddrUp();
  std::string a = std::to_string(addr);
  std::string ioType = Fobj->CounterIoTypeS();
  FZero = addr == 0;
  Fid[cidAddr] = a;
  Fid[cidAddrType] = a + "_" + ioType;
  FInUse = Fobj->CounterInUse();
  Fid[cidAddrTypeInUse] = Fid[cidAddrType] + "_" + FInUse;
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k)
    FCounter->GetDict(static_cast<TCounterIDType>(k)).SetObj(Fobj, Fid[k]);

  std::string d = Fobj->CounterDevName();
  std::string t = LowerCase(ioType);
  std::string n = NameKey(Fobj->CounterAddrName());
  FNames.clear();
  FNamesN.clear();
  AddGroup(FNames, a, d, t);
  AddGroup(FNames, n, d, t);
  if (n != "?") AddGroup(FNamesN, n, d, t);
  static_cast<TCountDictM&>(FCounter->GetDict(cidAddrName)).SetObjKeys(Fobj, FNames);
  static_cast<TCountDictM&>(FCounter->GetDict(cidAddrNameN)).SetObjKeys(Fobj, FNamesN);
}

bool TUpAddrState::isDuplicate(TCounterIDType kind) const {
  if (FZero || !FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return false;
  if (kind == cidAddrTypeInUse && FInUse != "1") return false;
  return FCounter->GetDict(kind).getCount(Fid[kind]) > 1;
}

TCounterIDType TUpAddrState::isDuplicateType() const {
  if (!FCounter) return cidNone;
  for (TCounterIDType k : {cidAddrTypeInUse, cidAddrType, cidAddr})
    if (FCounter->GetDict(k).getCount(Fid[k]) > 1) return k;
  return cidNone;
}

const TObjDict* TUpAddrState::GetObjList(TCounterIDType kind) const {
  if (!FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return nullptr;
  return FCounter->GetDict(kind).Find(Fid[kind]);
}

// ---- TFormulaUpAddrCounter ----

void TFormulaUpAddrCounter::Clear() {
  FDict.clear();
  FSortedList.clear();
}

void TFormulaUpAddrCounter::IncAddr(std::int32_t addr) {
  FSortedList.clear();
  ++FDict[addr];
}

std::int32_t TFormulaUpAddrCounter::getAddrCount(std::int32_t addr) const {
  auto it = FDict.find(addr);
  return it == FDict.end() ? 0 : it->second;
}

std::vector<std::int32_t> TFormulaUpAddrCounter::GetEnumerator() const {
  std::vector<std::int32_t> r;
  r.reserve(FDict.size());
  for (const auto& kv : FDict) r.push_back(kv.first);
  return r;
}

std::int32_t TFormulaUpAddrCounter::GetSortedItem(std::int32_t index) {
  if (FSortedList.size() != FDict.size()) {
    FSortedList = GetEnumerator();
    std::sort(FSortedList.begin(), FSortedList.end(),
              [](std::int32_t x, std::int32_t y) { return std::to_string(x) < std::to_string(y); });
  }
  if (index < 0 || static_cast<std::size_t>(index) >= FSortedList.size())
    throw ERangeError("GetSortedItem out of range");
  return FSortedList[static_cast<std::size_t>(index)];
}

}  // namespace gw
