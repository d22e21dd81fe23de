#include "setup_UpAddrCounting.h"

#include <algorithm>

#include "gw_error.h"
#include "gw_text.h"

namespace gw {

// ---- TObjDict ----

namespace {
// From this many objects under one key on, positions are indexed.
constexpr std::size_t kIndexFrom = 32;
}  // namespace

std::ptrdiff_t TObjDict::IndexOf(TUpAddrObject* o) const {
  if (FMany.empty()) return o && FOne == o ? 0 : -1;
  if (FPos) {
    auto it = FPos->find(o);
    return it == FPos->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
  }
  for (std::size_t i = 0; i < FMany.size(); ++i)
    if (FMany[i] == o) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

bool TObjDict::Contains(TUpAddrObject* o) const { return IndexOf(o) >= 0; }

void TObjDict::ObjAdd(TUpAddrObject* o) {
  if (!o) return;
  if (FPos) {
    // One lookup both finds a duplicate and makes the new position.
    if (!FPos->try_emplace(o, FMany.size()).second) return;
    try {
      FMany.push_back(o);
    } catch (...) {
      FPos->erase(o);
      throw;
    }
    return;
  }
  if (IndexOf(o) >= 0) return;
  if (FMany.empty()) {
    if (!FOne) {
      FOne = o;
      return;
    }
    FMany.reserve(4);
    FMany.push_back(FOne);
    FOne = nullptr;
  }
  FMany.push_back(o);
  if (FMany.size() >= kIndexFrom) {
    FPos = std::make_unique<std::unordered_map<TUpAddrObject*, std::size_t>>();
    FPos->reserve(FMany.size() * 2);
    for (std::size_t i = 0; i < FMany.size(); ++i) FPos->emplace(FMany[i], i);
  }
}

void TObjDict::ObjRemove(TUpAddrObject* o) {
  const std::ptrdiff_t i = IndexOf(o);
  if (i < 0) return;
  if (FMany.empty()) {
    FOne = nullptr;
    return;
  }
  TUpAddrObject* last = FMany.back();
  FMany[static_cast<std::size_t>(i)] = last;
  FMany.pop_back();
  if (FPos) {
    FPos->erase(o);
    if (last != o) (*FPos)[last] = static_cast<std::size_t>(i);
    if (FMany.size() < kIndexFrom / 2) FPos.reset();
  }
  if (FMany.size() == 1) {
    FOne = FMany.front();
    FMany = {};
  }
}

// ---- TCountDict ----

TCountDict::TCountDict(std::size_t capacity) { Reserve(capacity); }

std::size_t TCountDict::Probe(std::string_view key, std::size_t hash, bool& found) const {
  found = false;
  if (FIndex.empty()) return std::string_view::npos;
  const std::size_t mask = FIndex.size() - 1;
  const auto h32 = static_cast<std::uint32_t>(hash);
  std::size_t firstGone = std::string_view::npos;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& s = FIndex[i];
    if (s.entry == 0) return firstGone != std::string_view::npos ? firstGone : i;
    if (s.entry == kGone) {
      if (firstGone == std::string_view::npos) firstGone = i;
    } else if (s.hash == h32 && EntryAt(s.entry - 1).first == key) {
      found = true;
      return i;
    }
  }
}

void TCountDict::Rebuild(std::size_t slots) {
  slots = std::max<std::size_t>(slots, 16);
  std::vector<TSlot> index(slots);
  const std::size_t mask = slots - 1;
  for (const TSlot& s : FIndex) {
    if (s.entry == 0 || s.entry == kGone) continue;
    // The slot keeps the hash's low half, which is all a mask of a 32-bit index takes:
    // the keys themselves, spread over the entry chunks, are not touched again.
    std::size_t i = (slots <= (std::size_t{1} << 32) ? std::size_t{s.hash}
                                                      : std::hash<std::string_view>{}(EntryAt(s.entry - 1).first)) &
                    mask;
    while (index[i].entry != 0) i = (i + 1) & mask;
    index[i] = s;
  }
  FIndex = std::move(index);
  FUsed = FLive;
}

void TCountDict::Reserve(std::size_t keys) {
  std::size_t slots = 16;
  while (slots * 7 < keys * 10) slots *= 2;
  if (slots > FIndex.size()) Rebuild(slots);
}

void TCountDict::Clear() {
  FChunks.clear();
  FEntryCount = 0;
  FFree.clear();
  std::fill(FIndex.begin(), FIndex.end(), TSlot{});
  FLive = FUsed = 0;
}

std::int32_t TCountDict::getCount(const std::string& key) const {
  const TObjDict* d = Find(key);
  return d ? static_cast<std::int32_t>(d->Count()) : 0;
}

const TObjDict& TCountDict::GetItem(const std::string& key) const {
  const TObjDict* d = Find(key);
  if (!d) throw Error("Key not found: " + key);
  return *d;
}

const TObjDict* TCountDict::Find(const std::string& key) const {
  bool found = false;
  const std::size_t i = Probe(key, std::hash<std::string_view>{}(key), found);
  return found ? &EntryAt(FIndex[i].entry - 1).second : nullptr;
}

std::vector<std::string> TCountDict::Keys() const {
  std::vector<std::string> r;
  r.reserve(FLive);
  for (std::uint32_t i = 0; i < FEntryCount; ++i)
    if (EntryAt(i).live) r.push_back(EntryAt(i).first);
  return r;
}

TCountDict::TEntry* TCountDict::AddTo(std::string&& key, TUpAddrObject* obj) {
  // Room first: the slot found below must still be the slot afterwards.
  if ((FUsed + 1) * 10 > FIndex.size() * 7) Rebuild(FLive * 10 >= FIndex.size() * 3 ? FIndex.size() * 2 : FIndex.size());
  const std::size_t hash = std::hash<std::string_view>{}(key);
  bool found = false;
  const std::size_t i = Probe(key, hash, found);
  TSlot& slot = FIndex[i];
  if (found) {
    TEntry& e = EntryAt(slot.entry - 1);
    e.second.ObjAdd(obj);
    return &e;
  }
  std::uint32_t n;
  if (!FFree.empty()) {
    n = FFree.back();
  } else {
    if (FEntryCount % kChunk == 0) FChunks.push_back(std::make_unique<TEntry[]>(kChunk));
    n = FEntryCount;
  }
  TEntry& e = EntryAt(n);
  e.first = std::move(key);
  e.second.ObjAdd(obj);
  e.live = true;
  if (!FFree.empty() && FFree.back() == n)
    FFree.pop_back();
  else
    ++FEntryCount;
  if (slot.entry == 0) ++FUsed;
  slot.entry = n + 1;
  slot.hash = static_cast<std::uint32_t>(hash);
  ++FLive;
  return &e;
}

void TCountDict::RemoveFrom(TEntry* entry, TUpAddrObject* obj) {
  entry->second.ObjRemove(obj);
  if (entry->second.Count() != 0) return;
  bool found = false;
  const std::size_t i = Probe(entry->first, std::hash<std::string_view>{}(entry->first), found);
  if (!found) return;
  const std::uint32_t n = FIndex[i].entry - 1;
  FIndex[i].entry = kGone;
  entry->first.clear();
  entry->second = TObjDict();
  entry->live = false;
  FFree.push_back(n);
  --FLive;
}

// ---- TUpAddrCounter ----

TUpAddrCounter::TUpAddrCounter() {
  for (auto& d : FDictArr) d = std::make_unique<TCountDict>();
}

TUpAddrCounter::~TUpAddrCounter() {
  for (TUpAddrState* st : FStates) {
    st->Forget();
    st->FCounter = nullptr;
    st->FPendingAt = -1;
  }
}

void TUpAddrCounter::Clear() {
  // What the marked states would have registered goes as well; their values stay read.
  Flush();
  for (TUpAddrState* st : FStates) st->Forget();
  for (auto& d : FDictArr) d->Clear();
  FNamesKept = false;
}

void TUpAddrCounter::KeepNames() const {
  FNamesKept = true;
  // Room for every state's name keys at once, rather than growing key by key.
  Dict(cidAddrName).Reserve(Dict(cidAddrName).KeyCount() + FStates.size() * 4);
  Dict(cidAddrNameN).Reserve(Dict(cidAddrNameN).KeyCount() + FStates.size() * 4);
  try {
    for (TUpAddrState* st : FStates)
      if (st->FHeld[cidAddr]) st->ApplyNames(std::to_string(st->Fobj->CounterAddrUp()), st->Fobj->CounterIoTypeS());
  } catch (...) {
    // Half made is not kept: the next read makes them again.
    for (TUpAddrState* st : FStates) {
      TCountDict& names = Dict(cidAddrName);
      while (st->FNameCount > 0) names.RemoveFrom(st->FNames[--st->FNameCount], st->Fobj);
      TCountDict& namesN = Dict(cidAddrNameN);
      while (st->FNameNCount > 0) namesN.RemoveFrom(st->FNamesN[--st->FNameNCount], st->Fobj);
    }
    FNamesKept = false;
    throw;
  }
}

void TUpAddrCounter::Attach(TUpAddrState* st) {
  st->FAttachedAt = FStates.size();
  FStates.push_back(st);
}

void TUpAddrCounter::Detach(TUpAddrState* st) {
  const std::size_t at = st->FAttachedAt;
  if (at >= FStates.size() || FStates[at] != st) return;
  FStates[at] = FStates.back();
  FStates[at]->FAttachedAt = at;
  FStates.pop_back();
}

void TUpAddrCounter::Mark(TUpAddrState* st) {
  st->FPendingAt = static_cast<std::int32_t>(FPending.size());
  FPending.push_back(st);
}

void TUpAddrCounter::Unmark(TUpAddrState* st) {
  const std::int32_t at = st->FPendingAt;
  if (at < 0) return;
  if (static_cast<std::size_t>(at) < FPending.size() && FPending[static_cast<std::size_t>(at)] == st)
    FPending[static_cast<std::size_t>(at)] = nullptr;
  st->FPendingAt = -1;
}

void TUpAddrCounter::EndDefer() {
  if (FDeferDepth > 0 && --FDeferDepth == 0) Flush();
}

void TUpAddrCounter::Flush() const {
  if (FPending.empty()) return;
  // Room for every marked state at once, rather than growing key by key.
  const std::size_t marked = FPending.size();
  for (int k = cidAddr; k <= (FNamesKept ? cidAddrNameN : cidAddrTypeInUse); ++k) {
    TCountDict& dict = Dict(static_cast<TCounterIDType>(k));
    dict.Reserve(dict.KeyCount() + marked * (k >= cidAddrName ? 4 : 1));
  }
  // A state failing to register keeps itself and the rest marked for the next read.
  for (std::size_t i = 0; i < FPending.size(); ++i) {
    TUpAddrState* st = FPending[i];
    if (!st) continue;
    st->Apply();
    FPending[i] = nullptr;
    st->FPendingAt = -1;
  }
  FPending.clear();
}

TUpAddrDeferScope::~TUpAddrDeferScope() {
  if (!Fc) return;
  try {
    Fc->EndDefer();
  } catch (...) {
    // The states still marked register with the next read.
  }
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
  if (FCounter) FCounter->Attach(this);
}

TUpAddrState::~TUpAddrState() {
  if (!FCounter) return;
  FCounter->Unmark(this);
  Withdraw();
  FCounter->Detach(this);
}

void TUpAddrState::Forget() {
  for (auto& h : FHeld) h = nullptr;
  FNameCount = FNameNCount = 0;
}

void TUpAddrState::Withdraw() {
  if (!FCounter) return;
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
    if (!FHeld[k]) continue;
    FCounter->Dict(static_cast<TCounterIDType>(k)).RemoveFrom(FHeld[k], Fobj);
    FHeld[k] = nullptr;
  }
  TCountDict& names = FCounter->Dict(cidAddrName);
  while (FNameCount > 0) names.RemoveFrom(FNames[--FNameCount], Fobj);
  TCountDict& namesN = FCounter->Dict(cidAddrNameN);
  while (FNameNCount > 0) namesN.RemoveFrom(FNamesN[--FNameNCount], Fobj);
}

void TUpAddrState::SetCounter(TUpAddrCounter* counter) {
  if (counter != FCounter) {
    if (FCounter) {
      FCounter->Unmark(this);
      Withdraw();
      FCounter->Detach(this);
    }
    FCounter = counter;
    if (FCounter) FCounter->Attach(this);
  }
  Update();
}

void TUpAddrState::Update() {
  if (!FCounter) return;
  if (FCounter->FDeferDepth > 0) {
    if (FPendingAt < 0) FCounter->Mark(this);
    return;
  }
  Apply();
}

std::string TUpAddrState::NameKey(std::string_view addrName) {
  std::string n = LowerCase(Trim(addrName));
  bool ok = !n.empty() && (n[0] == '_' || (n[0] >= 'a' && n[0] <= 'z'));
  for (char c : n)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) ok = false;
  return ok ? n : std::string("?");
}

namespace {
// The name keys of k: k, d.k.t, k.t and d.k, each once.
void AddGroup(std::string* keys, std::size_t& count, const std::string& k, const std::string& d, const std::string& t) {
  const auto add = [&](std::string key) {
    for (std::size_t i = 0; i < count; ++i)
      if (keys[i] == key) return;
    keys[count++] = std::move(key);
  };
  add(k);
  std::string dk;
  dk.reserve(d.size() + k.size() + t.size() + 2);
  dk.append(d).append(1, '.').append(k);
  std::string kt;
  kt.reserve(k.size() + t.size() + 1);
  kt.append(k).append(1, '.').append(t);
  add(dk + "." + t);
  add(std::move(kt));
  add(std::move(dk));
}
}  // namespace

void TUpAddrState::MoveKeys(TCountDict& dict, TUpAddrObject* obj, TEntry** held, std::uint8_t& heldCount,
                            std::string* keys, std::size_t keyCount) {
  bool kept[kNameKeys] = {};
  std::uint8_t out = 0;
  for (std::uint8_t i = 0; i < heldCount; ++i) {
    TEntry* e = held[i];
    bool wanted = false;
    for (std::size_t j = 0; j < keyCount; ++j)
      if (!kept[j] && keys[j] == e->first) {
        kept[j] = wanted = true;
        break;
      }
    if (wanted)
      held[out++] = e;
    else
      dict.RemoveFrom(e, obj);
  }
  heldCount = out;
  for (std::size_t j = 0; j < keyCount; ++j) {
    if (kept[j]) continue;
    held[heldCount] = dict.AddTo(std::move(keys[j]), obj);
    ++heldCount;
  }
}

void TUpAddrState::Apply() {
  if (!FCounter) return;
  const std::uint32_t addr = Fobj->CounterAddrUp();
  const std::string a = std::to_string(addr);
  const std::string ioType = Fobj->CounterIoTypeS();
  FZero = addr == 0;
  FInUse = Fobj->CounterInUse();
  std::string ids[kCounterIDTypeCount];
  ids[cidAddr] = a;
  ids[cidAddrType].reserve(a.size() + ioType.size() + 1);
  ids[cidAddrType].append(a).append(1, '_').append(ioType);
  ids[cidAddrTypeInUse].reserve(ids[cidAddrType].size() + FInUse.size() + 1);
  ids[cidAddrTypeInUse].append(ids[cidAddrType]).append(1, '_').append(FInUse);
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
    TEntry*& held = FHeld[k];
    if (held && held->first == ids[k]) {
      Fid[k] = std::move(ids[k]);
      continue;
    }
    TCountDict& dict = FCounter->Dict(static_cast<TCounterIDType>(k));
    if (held) {
      dict.RemoveFrom(held, Fobj);
      held = nullptr;
    }
    Fid[k] = ids[k];
    held = dict.AddTo(std::move(ids[k]), Fobj);
  }

  if (FCounter->FNamesKept) ApplyNames(a, ioType);
}

void TUpAddrState::ApplyNames(const std::string& a, const std::string& ioType) {
  const std::string d = Fobj->CounterDevName();
  const std::string t = LowerCase(ioType);
  const std::string n = NameKey(Fobj->CounterAddrName());
  std::string keys[kNameKeys];
  std::size_t count = 0;
  AddGroup(keys, count, a, d, t);
  AddGroup(keys, count, n, d, t);
  MoveKeys(FCounter->Dict(cidAddrName), Fobj, FNames, FNameCount, keys, count);
  std::string keysN[kNameKeysN];
  std::size_t countN = 0;
  if (n != "?") AddGroup(keysN, countN, n, d, t);
  MoveKeys(FCounter->Dict(cidAddrNameN), Fobj, FNamesN, FNameNCount, keysN, countN);
}

bool TUpAddrState::isDuplicate(TCounterIDType kind) const {
  if (!FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return false;
  FCounter->Flush();
  if (FZero) return false;
  if (kind == cidAddrTypeInUse && FInUse != "1") return false;
  return FCounter->Dict(kind).getCount(Fid[kind]) > 1;
}

TCounterIDType TUpAddrState::isDuplicateType() const {
  if (!FCounter) return cidNone;
  FCounter->Flush();
  for (TCounterIDType k : {cidAddrTypeInUse, cidAddrType, cidAddr})
    if (FCounter->Dict(k).getCount(Fid[k]) > 1) return k;
  return cidNone;
}

const TObjDict* TUpAddrState::GetObjList(TCounterIDType kind) const {
  if (!FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return nullptr;
  FCounter->Flush();
  return FCounter->Dict(kind).Find(Fid[kind]);
}

std::set<std::string> TUpAddrState::Names() const {
  if (FCounter) FCounter->Current(cidAddrName);
  std::set<std::string> r;
  for (std::uint8_t i = 0; i < FNameCount; ++i) r.insert(FNames[i]->first);
  return r;
}

std::set<std::string> TUpAddrState::NamesN() const {
  if (FCounter) FCounter->Current(cidAddrName);
  std::set<std::string> r;
  for (std::uint8_t i = 0; i < FNameNCount; ++i) r.insert(FNamesN[i]->first);
  return r;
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
