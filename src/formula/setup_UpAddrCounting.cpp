/*
 * Registers objects under their address, address with I/O type, address with type and in-use text,
 * and names, and tells which objects share a key. A TUpAddrState belongs to one object; marked
 * states wait in the counter until Flush prepares their keys and inserts them into one TCountDict
 * per key kind. An entry there lists its objects in a TObjDict, while the state holds pointers to
 * its entries and its positions in them, so leaving needs no search. Name keys are built for all
 * registered states by KeepNames and then kept up by Insert. A separate small counter tallies
 * plain integer addresses.
 */
#include "setup_UpAddrCounting.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

#include "gw_error.h"
#include "gw_text.h"

namespace gw {

// ---- TObjDict ----

std::ptrdiff_t TObjDict::IndexOf(TUpAddrObject* o) const {
  // Null is never found, and -1 is also the answer for an object that is not in the list.
  if (!o) return -1;
  const std::size_t n = Count();
  const TUpAddrObject* const* m = begin();
  for (std::size_t i = 0; i < n; ++i)
    if (m[i] == o) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// A null or an object already listed is ignored. It joins with no position to report to, so
// ObjRemove has to find it by a linear search.
void TObjDict::ObjAdd(TUpAddrObject* o) {
  if (!o || Contains(o)) return;
  Join(o, nullptr);
}

void TObjDict::ObjRemove(TUpAddrObject* o) { Leave(o, nullptr); }

// Serves the second and later objects of a list; a single one lives in FOne without any
// allocation. pos, when given, is the holder's variable that is to follow the object's index from
// now on.
void TObjDict::JoinMore(TUpAddrObject* o, std::uint32_t* pos) {
  // The vectors are filled apart and handed over at the end, so a failing allocation leaves FOne
  // and FOnePos as they were. The former single object takes index 0.
  if (!FMany) {
    auto many = std::make_unique<TMany>();
    many->objs.reserve(4);
    many->pos.reserve(4);
    many->objs.push_back(FOne);
    many->pos.push_back(FOnePos);
    FMany = std::move(many);
    FOne = nullptr;
    FOnePos = nullptr;
  }
  TMany& m = *FMany;
  // Both have room before either grows, so that they never differ in length.
  if (m.objs.size() == m.objs.capacity()) m.objs.reserve(m.objs.size() * 2);
  if (m.pos.size() == m.pos.capacity()) m.pos.reserve(m.pos.size() * 2);
  // Written before the push, when the size is still the index the new object gets. The two pushes
  // cannot fail, as the room is already there.
  if (pos) *pos = static_cast<std::uint32_t>(m.objs.size());
  m.objs.push_back(o);
  m.pos.push_back(pos);
}

// The position is tried first and checked against both the length and the object; if it does not
// match, a linear search decides. An object that is not listed changes nothing.
void TObjDict::Leave(TUpAddrObject* o, std::uint32_t* pos) {
  if (!o) return;
  if (pos && *pos < Count() && begin()[*pos] == o) {
    RemoveAt(*pos);
    return;
  }
  const std::ptrdiff_t i = IndexOf(o);
  if (i >= 0) RemoveAt(static_cast<std::size_t>(i));
}

// Order is not kept: the last object fills the gap. Removing index 1 from a, b, c, d leaves a, d,
// c, and the position that d's holder keeps is changed from 3 to 1.
void TObjDict::RemoveAt(std::size_t i) {
  if (!FMany) {
    FOne = nullptr;
    FOnePos = nullptr;
    return;
  }
  TMany& m = *FMany;
  m.objs[i] = m.objs.back();
  m.pos[i] = m.pos.back();
  m.objs.pop_back();
  m.pos.pop_back();
  // When the removed object was itself the last one, i now equals the length and nobody has moved.
  // A null position means the moved object has no holder to tell.
  if (i < m.objs.size() && m.pos[i]) *m.pos[i] = static_cast<std::uint32_t>(i);
  // Back to the form without vectors. The object left stands at index 0, and its holder's position
  // already says so, since any move was reported just above.
  if (m.objs.size() == 1) {
    FOne = m.objs.front();
    FOnePos = m.pos.front();
    FMany.reset();
  }
}

// ---- TUpAddrKeyTexts ----

// The I/O type and in-use texts a counter has met, numbered in meeting order. A
// combination (type, in-use) names both its type and its "type_inuse" text; two
// combinations with the same "type_inuse" text share that text's number, as the
// texts would.
class TUpAddrKeyTexts {
 public:
  // type and triple index FTypes and FTriples. The views point into FStore, so they stay good for
  // as long as the table lives.
  struct TCombo {
    std::uint32_t type, triple;
    bool inUseOne;
    std::string_view typeText, inUseText;
  };

  std::uint32_t ComboOf(std::string_view type, std::string_view inUse) {
    // Objects come in runs of one type and device: the last one met first.
    if (FLast < FCombos.size() && SameShortText(FCombos[FLast].typeText, type) &&
        SameShortText(FCombos[FLast].inUseText, inUse))
      return FLast;
    return SeekCombo(type, inUse);
  }
  // The object may offer its texts as views; otherwise they are made as strings here. Those die on
  // return, which is fine because SeekCombo stores copies of what it keeps.
  std::uint32_t ComboOf(TUpAddrObject& obj) {
    std::string_view type, inUse;
    if (obj.CounterTypeInUse(type, inUse)) return ComboOf(type, inUse);
    const std::string t = obj.CounterIoTypeS();
    const std::string u = obj.CounterInUse();
    return ComboOf(t, u);
  }
  // The reference holds until a new combination is added, as FCombos may then move. Keep the
  // number, not the reference, across calls of ComboOf.
  const TCombo& Combo(std::uint32_t c) const { return FCombos[c]; }

  // The address fills the low 32 bits and the text's number the high 32. Address 100 with type
  // number 2 gives 2 * 4294967296 + 100 = 8589934692. Numbers start at 0, so equal keys of
  // different kinds mean different things, and a key is comparable only within its own kind.
  static std::uint64_t Key(TCounterIDType kind, std::uint32_t addr, const TCombo& c) {
    const std::uint64_t code = kind == cidAddr ? 0 : kind == cidAddrType ? c.type : c.triple;
    return addr | code << 32;
  }
  // The reverse of Key: the low half printed, then the text behind the high half. With "ai" as
  // type number 2, the key 8589934692 becomes "100_ai"; the third kind would give a text such as
  // "100_ai_1".
  std::string Format(TCounterIDType kind, std::uint64_t key) const {
    std::string r = std::to_string(static_cast<std::uint32_t>(key));
    if (kind == cidAddr) return r;
    const auto code = static_cast<std::size_t>(key >> 32);
    const std::string_view t = kind == cidAddrType ? FTypes[code] : FTriples[code];
    r.reserve(r.size() + 1 + t.size());
    r += '_';
    r += t;
    return r;
  }
  // The key a text stands for: the address in its canonical decimal form, then for
  // kinds 2 and 3 "_" and a text met before.
  bool Parse(TCounterIDType kind, std::string_view text, std::uint64_t& key) const {
    // The first underscore ends the address, so the text after it may contain underscores of its
    // own.
    const std::size_t end = kind == cidAddr ? text.size() : text.find('_');
    // Refuses what Format would not write: no digits, a leading zero as in "007", or more than ten
    // characters, the length of 4294967295. The length limit also keeps the sum below from
    // overflowing 64 bits.
    if (end == std::string_view::npos || end == 0 || end > 10 || (text[0] == '0' && end > 1)) return false;
    std::uint64_t a = 0;
    for (std::size_t i = 0; i < end; ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return false;
      a = a * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits: 4294967296 gets this far and is refused here, or it
    // would spill into the half that holds the text's number.
    if (a > 0xFFFFFFFFu) return false;
    if (kind == cidAddr) {
      key = a;
      return true;
    }
    const auto& codes = kind == cidAddrType ? FTypeCode : FTripleCode;
    // A text without a number cannot be part of any registered key, so a lookup fails here without
    // adding anything to the tables.
    const auto it = codes.find(text.substr(end + 1));
    if (it == codes.end()) return false;
    key = a | std::uint64_t{it->second} << 32;
    return true;
  }

 private:
  std::uint32_t SeekCombo(std::string_view type, std::string_view inUse);
  std::string_view Keep(std::string_view text) { return FStore.emplace_back(text); }
  // Gives the number of a text, adding the text when it is new. The number is its index in texts,
  // and the map's key must be the view of the kept copy, since the caller's text may vanish.
  static std::uint32_t Intern(std::string_view text, std::vector<std::string_view>& texts,
                              std::unordered_map<std::string_view, std::uint32_t>& codes, TUpAddrKeyTexts& self) {
    const auto it = codes.find(text);
    if (it != codes.end()) return it->second;
    const auto code = static_cast<std::uint32_t>(texts.size());
    const std::string_view kept = self.Keep(text);
    texts.push_back(kept);
    codes.emplace(kept, code);
    return code;
  }

  // Every text, never moved, so that the views below hold.
  std::deque<std::string> FStore;
  std::vector<std::string_view> FTypes, FTriples;
  std::unordered_map<std::string_view, std::uint32_t> FTypeCode, FTripleCode;
  std::vector<TCombo> FCombos;
  // From the pair of type and in-use text to the index in FCombos.
  std::map<std::pair<std::string_view, std::string_view>, std::uint32_t> FComboCode;
  // Index of the combination answered last. It is compared with the size of FCombos before use, as
  // 0 names nothing while that is empty.
  std::uint32_t FLast = 0;
};

std::uint32_t TUpAddrKeyTexts::SeekCombo(std::string_view type, std::string_view inUse) {
  // The few combinations there usually are one by one, then the map.
  constexpr std::size_t kScan = 16;
  for (std::size_t i = 0; i < FCombos.size() && i < kScan; ++i)
    if (SameShortText(FCombos[i].typeText, type) && SameShortText(FCombos[i].inUseText, inUse))
      return FLast = static_cast<std::uint32_t>(i);
  // The map is filled from the first combination on, so it is complete when the table outgrows the
  // scan and a miss here proves the pair is new.
  if (FCombos.size() > kScan) {
    const auto it = FComboCode.find({type, inUse});
    if (it != FComboCode.end()) return FLast = it->second;
  }
  TCombo c{};
  c.type = Intern(type, FTypes, FTypeCode, *this);
  c.typeText = FTypes[c.type];
  c.inUseText = Keep(inUse);
  // Worked out once, so that isDuplicate needs no text comparison.
  c.inUseOne = inUse == "1";
  std::string triple;
  triple.reserve(type.size() + 1 + inUse.size());
  triple.append(type).append(1, '_').append(inUse);
  // Type "a_b" with in-use "1" and type "a" with in-use "b_1" both make "a_b_1": two combinations
  // with different type numbers but one triple number.
  c.triple = Intern(triple, FTriples, FTripleCode, *this);
  const auto code = static_cast<std::uint32_t>(FCombos.size());
  FCombos.push_back(c);
  FComboCode.emplace(std::make_pair(c.typeText, c.inUseText), code);
  return FLast = code;
}

// ---- TCountDict ----

TCountDict::TCountDict(std::size_t capacity) { Reserve(capacity); }

// The texts are borrowed and must outlive the dictionary: Find and Keys translate between texts
// and number keys through them.
TCountDict::TCountDict(const TUpAddrKeyTexts* texts, TCounterIDType kind, std::size_t capacity)
    : FTexts(texts), FKind(kind) {
  Reserve(capacity);
}

std::size_t TCountDict::NumHash(std::uint64_t key) {
  // Every bit of the key moves every bit of the slot: neighbouring addresses land far
  // apart, so that runs of them do not pile up into long probe chains.
#ifdef __SIZEOF_INT128__
  // Both halves of the full product folded: one multiplication does what the three
  // rounds below do.
  __extension__ using TWide = unsigned __int128;
  const TWide m = static_cast<TWide>(key) * 0x9e3779b97f4a7c15ull;
  // The low bits of a product depend only on the low bits of the key, so the text's number in the
  // upper half would not reach the slot mask if the product's high half were not folded in.
  return static_cast<std::size_t>(static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64));
#else
  std::uint64_t x = key;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
#endif
}

// Answers the key's slot with found set, or else the slot where the key may be put: the first gone
// one passed, or the empty one that ended the walk. npos means there is no index yet. The mask
// needs a power of two as size, and the walk ends only because Grow keeps some slots empty.
std::size_t TCountDict::Probe(std::string_view key, std::size_t hash, bool& found) const {
  found = false;
  if (FIndex.empty()) return std::string_view::npos;
  const std::size_t mask = FIndex.size() - 1;
  const auto h32 = static_cast<std::uint32_t>(hash);
  std::size_t firstGone = std::string_view::npos;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& s = FIndex[i];
    if (s.entry == 0) return firstGone != std::string_view::npos ? firstGone : i;
    // A gone slot does not end the search, as the key may have been placed further on while this
    // slot was still taken.
    if (s.entry == kGone) {
      if (firstGone == std::string_view::npos) firstGone = i;
    } else if (s.hash == h32 && EntryAt(s.entry - 1).first == key) {
      found = true;
      return i;
    }
  }
}

// The same walk for number keys. The slot carries the whole key, so no entry has to be read to
// compare.
std::size_t TCountDict::ProbeNum(std::uint64_t key, std::size_t hash, bool& found) const {
  found = false;
  if (FNumIndex.empty()) return std::string_view::npos;
  const std::size_t mask = FNumMask;
  std::size_t firstGone = std::string_view::npos;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TNumSlot& s = FNumIndex[i];
    if (s.entry == 0) return firstGone != std::string_view::npos ? firstGone : i;
    if (s.entry == kGone) {
      if (firstGone == std::string_view::npos) firstGone = i;
    } else if (s.key == key) {
      found = true;
      return i;
    }
  }
}

// slots must be a power of two, and at least 16 are made. Live slots are placed anew and gone ones
// dropped, which is why FUsed falls to FLive. Entries stay where they are, so the pointers held by
// states remain good, but slot numbers found earlier do not.
void TCountDict::Rebuild(std::size_t slots) {
  slots = std::max<std::size_t>(slots, 16);
  const std::size_t mask = slots - 1;
  if (Numeric()) {
    std::vector<TNumSlot> index(slots);
    for (const TNumSlot& s : FNumIndex) {
      if (s.entry == 0 || s.entry == kGone) continue;
      std::size_t i = NumHash(s.key) & mask;
      while (index[i].entry != 0) i = (i + 1) & mask;
      index[i] = s;
    }
    FNumIndex = std::move(index);
    FUsed = FLive;
    // The fill level at which AddNum calls Grow: 11 for 16 slots, the same point at which Grow's
    // own test first holds.
    FNumGrowAt = slots * 7 / 10;
    FNumMask = mask;
    return;
  }
  std::vector<TSlot> index(slots);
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

// Takes the total number of keys, not the number to add, and never shrinks the index. 4096 keys
// need 8192 slots, because 4096 slots would be filled beyond seven tenths.
void TCountDict::Reserve(std::size_t keys) {
  std::size_t slots = 16;
  while (slots * 7 < keys * 10) slots *= 2;
  if (slots > SlotCount()) Rebuild(slots);
}

void TCountDict::Grow() {
  // Room first: the slot found next must still be the slot afterwards.
  const std::size_t size = SlotCount();
  // Gone slots count as used, since they lengthen the walks too. With 16 slots, 11 used trigger a
  // rebuild: 5 or more live keys double the index to 32, fewer just sweep the gone slots out at
  // the same size. An index of size 0 comes out with 16 slots.
  if ((FUsed + 1) * 10 > size * 7) Rebuild(FLive * 10 >= size * 3 ? size * 2 : size);
}

// Entry numbering starts again from 0 and the entries are reused, so whoever holds entry pointers
// must drop them, as TUpAddrState::Forget does.
void TCountDict::Clear() {
  // The chunks stay for the next load: fresh ones would fault their pages in again.
  const bool numeric = Numeric();
  for (std::uint32_t i = 0; i < FEntryCount; ++i) {
    TEntry& e = EntryAt(i);
    if (!e.live) continue;
    // Number keys leave their texts empty.
    if (!numeric) e.first = std::string();
    e.num = 0;
    e.second.Reset();
    e.live = false;
  }
  FEntryCount = 0;
  FFree.clear();
  // No slot was ever filled since the last clear: nothing to wipe (a counter is cleared
  // twice on a reset).
  if (FUsed != 0) {
    std::fill(FIndex.begin(), FIndex.end(), TSlot{});
    std::fill(FNumIndex.begin(), FNumIndex.end(), TNumSlot{});
  }
  FLive = FUsed = 0;
}

std::int32_t TCountDict::getCount(const std::string& key) const {
  const TObjDict* d = Find(key);
  return d ? static_cast<std::int32_t>(d->Count()) : 0;
}

// Throws for an unknown key, where Find answers null and getCount 0.
const TObjDict& TCountDict::GetItem(const std::string& key) const {
  const TObjDict* d = Find(key);
  if (!d) throw Error("Key not found: " + key);
  return *d;
}

// A number dictionary first turns the text into a key; a text that does not parse counts as not
// found.
const TObjDict* TCountDict::Find(const std::string& key) const {
  if (Numeric()) {
    std::uint64_t num = 0;
    return FTexts->Parse(FKind, key, num) ? FindNum(num) : nullptr;
  }
  bool found = false;
  const std::size_t i = Probe(key, std::hash<std::string_view>{}(key), found);
  return found ? &EntryAt(FIndex[i].entry - 1).second : nullptr;
}

const TObjDict* TCountDict::FindNum(std::uint64_t key) const {
  bool found = false;
  const std::size_t i = ProbeNum(key, NumHash(key), found);
  return found ? &EntryAt(FNumIndex[i].entry - 1).second : nullptr;
}

// Follows entry numbers, which is the order of arrival until a freed entry is taken again by a
// later key.
std::vector<std::string> TCountDict::Keys() const {
  std::vector<std::string> r;
  r.reserve(FLive);
  for (std::uint32_t i = 0; i < FEntryCount; ++i) {
    const TEntry& e = EntryAt(i);
    if (e.live) r.push_back(Numeric() ? FTexts->Format(FKind, e.num) : e.first);
  }
  return r;
}

std::vector<std::pair<std::string, std::size_t>> TCountDict::SharedKeys() const {
  std::vector<std::pair<std::string, std::size_t>> r;
  for (std::uint32_t i = 0; i < FEntryCount; ++i) {
    const TEntry& e = EntryAt(i);
    if (e.live && e.second.Count() >= 2)
      r.emplace_back(Numeric() ? FTexts->Format(FKind, e.num) : e.first, e.second.Count());
  }
  return r;
}

// Entries live in arrays of fixed size that stay put when another is added, and the entry pointers
// the states hold depend on that.
void TCountDict::AddChunk() { FChunks.push_back(std::make_unique<TEntry[]>(kChunk)); }

// Makes entry n taken, either from the end of the free list or as the next unused number. It comes
// after the entry is filled, so a failure before it leaves the counts unchanged.
void TCountDict::TakeEntry(std::uint32_t n) {
  if (!FFree.empty() && FFree.back() == n)
    FFree.pop_back();
  else
    ++FEntryCount;
  ++FLive;
}

// The object joins the entry the probe found, or a new entry that fill gives its key to
// and the probed slot then points at.
template <typename Slot, typename Fill>
TCountDict::TEntry* TCountDict::Place(Slot& slot, bool found, TUpAddrObject* obj, std::uint32_t* pos, Fill fill) {
  if (found) {
    TEntry& e = EntryAt(slot.entry - 1);
    e.second.Join(obj, pos);
    return &e;
  }
  const std::uint32_t n = NewEntry();
  TEntry& e = EntryAt(n);
  fill(e, slot);
  e.second.Join(obj, pos);
  e.live = true;
  TakeEntry(n);
  // A gone slot that is reused was already counted in FUsed.
  if (slot.entry == 0) ++FUsed;
  // Written last, because this number is what makes the slot visible to a probe. It is one above
  // the entry's number, as 0 marks an empty slot.
  slot.entry = n + 1;
  return &e;
}

// hash must be the hash of key. Grow runs before the probe because a rebuild would move the slot
// found. The key is moved from only when a new entry is made.
TCountDict::TEntry* TCountDict::AddTo(std::string&& key, std::size_t hash, TUpAddrObject* obj, std::uint32_t* pos) {
  Grow();
  bool found = false;
  const std::size_t i = Probe(key, hash, found);
  return Place(FIndex[i], found, obj, pos, [&](TEntry& e, TSlot& slot) {
    e.first = std::move(key);
    slot.hash = static_cast<std::uint32_t>(hash);
  });
}

// Inline: a load registers three number keys per object.
inline TCountDict::TEntry* TCountDict::AddNum(std::uint64_t key, std::size_t hash, TUpAddrObject* obj,
                                              std::uint32_t* pos) {
  if (FUsed >= FNumGrowAt) Grow();
  bool found = false;
  const std::size_t i = ProbeNum(key, hash, found);
  return Place(FNumIndex[i], found, obj, pos, [&](TEntry& e, TNumSlot& slot) {
    e.num = key;
    slot.key = key;
  });
}

// Takes the object out of the entry, and drops the entry itself once nobody is left in it. The
// pointer must not be used after that, as the entry may be given to another key.
void TCountDict::RemoveFrom(TEntry* entry, TUpAddrObject* obj, std::uint32_t* pos) {
  entry->second.Leave(obj, pos);
  if (entry->second.Count() != 0) return;
  // An entry does not know its slot, so the slot is probed for by the entry's key. That has to
  // happen before the key is wiped below.
  bool found = false;
  std::uint32_t* slotEntry = nullptr;
  if (Numeric()) {
    const std::size_t i = ProbeNum(entry->num, NumHash(entry->num), found);
    if (found) slotEntry = &FNumIndex[i].entry;
  } else {
    const std::size_t i = Probe(entry->first, std::hash<std::string_view>{}(entry->first), found);
    if (found) slotEntry = &FIndex[i].entry;
  }
  if (!slotEntry) return;
  const std::uint32_t n = *slotEntry - 1;
  *slotEntry = kGone;
  entry->first.clear();
  entry->num = 0;
  entry->second = TObjDict();
  entry->live = false;
  FFree.push_back(n);
  // FUsed stays as it is: the gone slot still lengthens walks until it is reused or swept out by a
  // rebuild.
  --FLive;
}

// ---- TUpAddrCounter ----

TUpAddrCounter::TUpAddrCounter() : FTexts(std::make_unique<TUpAddrKeyTexts>()) {
  // The three address kinds get number keys over the shared texts, with room for 4096 keys; the
  // others get text keys.
  for (int k = 0; k < kCounterIDTypeCount; ++k)
    FDictArr[k] = k >= cidAddr && k <= cidAddrTypeInUse
                      ? std::unique_ptr<TCountDict>(new TCountDict(FTexts.get(), static_cast<TCounterIDType>(k), 4096))
                      : std::make_unique<TCountDict>();
}

// States may outlive the counter. Their texts are made first, while FTexts still exists, and then
// they are cut loose, so that their destructors do not reach for it.
TUpAddrCounter::~TUpAddrCounter() {
  for (TUpAddrState* st : FStates) {
    st->KeepTexts();
    st->Forget();
    st->FCounter = nullptr;
    st->FPendingAt = -1;
  }
}

void TUpAddrCounter::Clear() {
  ++FGeneration;
  // What the marked states would have registered goes as well; their values stay read.
  Flush();
  // The held pointers go together with the entries they point to. Forgetting them spares the key
  // by key removal that Withdraw would do.
  for (TUpAddrState* st : FStates) st->Forget();
  for (auto& d : FDictArr) d->Clear();
  FNamesKept = false;
}

void TUpAddrCounter::KeepNames() const {
  FNamesKept = true;
  // Room for every state's name keys at once, rather than growing key by key.
  Dict(cidAddrName).Reserve(Dict(cidAddrName).KeyCount() + FStates.size() * 4);
  // Four per state is an estimate. A state can have up to eight keys in cidAddrName, four for the
  // address and four for the name, and AddTo grows the index if that is not enough.
  Dict(cidAddrNameN).Reserve(Dict(cidAddrNameN).KeyCount() + FStates.size() * 4);
  try {
    // The keys of the states some places on are made first and their slots fetched.
    constexpr std::size_t kAhead = 4;
    // Used as a ring: state i has element i % 4, and state i + 4 is prepared only after state i
    // was inserted. The same holds for Flush with eight elements.
    TUpAddrState::TNameKeys ahead[kAhead];
    const std::size_t n = FStates.size();
    std::size_t next = 0;
    const auto prepare = [&] {
      TUpAddrState* st = FStates[next];
      // A state that holds no address key is not registered and is passed over, here and at the
      // insertion. It gets its names from Insert when it registers, as FNamesKept is already set.
      if (st->FHeld[cidAddr])
        st->PrepareNames(ahead[next % kAhead], std::to_string(st->Fobj->CounterAddrUp()), st->Fobj->CounterIoTypeS());
      ++next;
    };
    while (next < n && next < kAhead) prepare();
    for (std::size_t i = 0; i < n; ++i) {
      TUpAddrState* st = FStates[i];
      if (st->FHeld[cidAddr]) st->InsertNames(ahead[i % kAhead]);
      if (next < n) prepare();
    }
  } catch (...) {
    // Half made is not kept: the next read makes them again.
    for (TUpAddrState* st : FStates) {
      TCountDict& names = Dict(cidAddrName);
      // MoveKeys raises the count only after a key has joined, so the counts tell exactly what has
      // to be taken back.
      while (st->FNameCount > 0) {
        --st->FNameCount;
        names.RemoveFrom(st->FNames[st->FNameCount], st->Fobj, &st->FNamesPos[st->FNameCount]);
      }
      TCountDict& namesN = Dict(cidAddrNameN);
      while (st->FNameNCount > 0) {
        --st->FNameNCount;
        namesN.RemoveFrom(st->FNamesN[st->FNameNCount], st->Fobj, &st->FNamesNPos[st->FNameNCount]);
      }
    }
    FNamesKept = false;
    throw;
  }
}

// The state remembers its index in FStates, which lets Detach work without a search.
void TUpAddrCounter::Attach(TUpAddrState* st) {
  st->FAttachedAt = FStates.size();
  FStates.push_back(st);
}

void TUpAddrCounter::Detach(TUpAddrState* st) {
  const std::size_t at = st->FAttachedAt;
  if (at >= FStates.size() || FStates[at] != st) return;
  // The last state takes the freed place and learns its new index. If st is the last one, it is
  // put back in its own place and then popped.
  FStates[at] = FStates.back();
  FStates[at]->FAttachedAt = at;
  FStates.pop_back();
}

// Expects a state that is not marked yet: a second mark would overwrite the position by which
// Unmark finds the first.
void TUpAddrCounter::Mark(TUpAddrState* st) {
  st->FPendingAt = static_cast<std::int32_t>(FPending.size());
  FPending.push_back(st);
}

// The place is set to null, not erased, because the other marked states remember their own
// positions in FPending. Flush skips the nulls.
void TUpAddrCounter::Unmark(TUpAddrState* st) {
  const std::int32_t at = st->FPendingAt;
  if (at < 0) return;
  if (static_cast<std::size_t>(at) < FPending.size() && FPending[static_cast<std::size_t>(at)] == st)
    FPending[static_cast<std::size_t>(at)] = nullptr;
  st->FPendingAt = -1;
}

// Deferrals nest, and the outermost end registers what has gathered: with depth 2 the first call
// only lowers it to 1. A call at depth 0 does nothing.
void TUpAddrCounter::EndDefer() {
  if (FDeferDepth > 0 && --FDeferDepth == 0) Flush();
}

void TUpAddrCounter::Flush() const {
  if (FPending.empty()) return;
  // Room for every marked state at once, rather than growing key by key.
  const std::size_t marked = FPending.size();
  for (int k = cidAddr; k <= (FNamesKept ? cidAddrNameN : cidAddrTypeInUse); ++k) {
    TCountDict& dict = Dict(static_cast<TCounterIDType>(k));
    // One key per state in an address kind, an estimate of four in a name kind. Places that were
    // unmarked are counted as well, which merely reserves a little more.
    dict.Reserve(dict.KeyCount() + marked * (k >= cidAddrName ? 4 : 1));
  }
  // A state failing to register keeps itself and the rest marked for the next read.
  // The keys of the states some places on are made first and their slots fetched, so
  // that the cache misses overlap.
  constexpr std::size_t kAhead = 8;
  TUpAddrState::TPrepared ahead[kAhead];
  const std::size_t n = FPending.size();
  std::size_t next = 0;
  const auto prepare = [&] {
    if (TUpAddrState* st = FPending[next]) st->Prepare(ahead[next % kAhead]);
    ++next;
  };
  while (next < n && next < kAhead) prepare();
  for (std::size_t i = 0; i < n; ++i) {
    if (TUpAddrState* st = FPending[i]) {
      st->Insert(ahead[i % kAhead]);
      // Cleared only once Insert has returned. If it throws, the places from i on keep their
      // states at the positions those remember, and the next Flush skips the nulls before them.
      FPending[i] = nullptr;
      st->FPendingAt = -1;
    }
    if (next < n) prepare();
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
  // NameKey and the I/O type part of the keys are in lower case, so the name asked for is lowered
  // as well.
  return GetDict(cidAddrName).getCount(LowerCase(name));
}

// On false, objs is left untouched. The list still belongs to the dictionary and changes with
// later registrations; the overload with a vector hands out a snapshot instead.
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
  // Any one of the objects, not necessarily the oldest: a removal moves the last object of a list
  // into the gap.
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

// In line: the destructor and Leave run it once for every object a load frees.
inline void TUpAddrState::Quit() {
  if (!FCounter) return;
  // Must come before the state goes away, or a later Flush would follow a dead pointer.
  FCounter->Unmark(this);
  // After a reset of the counter, as before every load, nothing is held.
  if (FHeld[cidAddr] || FHeld[cidAddrType] || FHeld[cidAddrTypeInUse] || FNameCount || FNameNCount) Withdraw();
  FCounter->Detach(this);
  FCounter = nullptr;
}

TUpAddrState::~TUpAddrState() { Quit(); }

// Drops the entry pointers without touching the dictionaries, so it fits only where the entries
// are cleared or destroyed as a whole. Withdraw is the way out of dictionaries that live on.
void TUpAddrState::Forget() {
  for (auto& h : FHeld) h = nullptr;
  FNameCount = FNameNCount = 0;
}

// Takes the object out of every entry the state holds, giving its position in each so that no list
// is searched. The state stays attached and keeps its address and texts.
void TUpAddrState::Withdraw() {
  if (!FCounter) return;
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
    if (!FHeld[k]) continue;
    FCounter->Dict(static_cast<TCounterIDType>(k)).RemoveFrom(FHeld[k], Fobj, &FHeldPos[k]);
    FHeld[k] = nullptr;
  }
  TCountDict& names = FCounter->Dict(cidAddrName);
  while (FNameCount > 0) {
    --FNameCount;
    names.RemoveFrom(FNames[FNameCount], Fobj, &FNamesPos[FNameCount]);
  }
  TCountDict& namesN = FCounter->Dict(cidAddrNameN);
  while (FNameNCount > 0) {
    --FNameNCount;
    namesN.RemoveFrom(FNamesN[FNameNCount], Fobj, &FNamesNPos[FNameNCount]);
  }
}

void TUpAddrState::MoveTo(TUpAddrCounter* counter) {
  if (FCounter) {
    // The combination number means something only in the old counter's tables, so the texts are
    // made before the change of counter. The new counter is merely attached to here; keys join it
    // with the next registration.
    KeepTexts();
    FCounter->Unmark(this);
    Withdraw();
    FCounter->Detach(this);
  }
  FCounter = counter;
  if (FCounter) FCounter->Attach(this);
}

void TUpAddrState::Leave() {
  // Has to precede Quit, which sets FCounter to null.
  if (FCounter) ++FCounter->FGeneration;
  Quit();
  FAddr = 0;
  FCombo = kNoCombo;
  for (auto& id : Fid) id.clear();
  if (FInUse.size() != 1 || FInUse[0] != '1') FInUse.assign(1, '1');
  // With the texts declared made, MakeTexts returns at once and does not reach for the counter,
  // which is null by now.
  FTextsMade = true;
  FZero = true;
}

// An identifier in lower case, or "?" for anything else: " Pump_1 " gives "pump_1", while "1pump"
// and an empty name give "?".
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
  // One object must not join an entry twice, or it would count as its own duplicate. With d, k and
  // t all "x", both k.t and d.k are "x.x". The array needs room for four more keys.
  const auto add = [&](std::string key) {
    for (std::size_t i = 0; i < count; ++i)
      if (keys[i] == key) return;
    keys[count++] = std::move(key);
  };
  // For k "100", d "plc" and t "ai" the keys are "100", "plc.100.ai", "100.ai" and "plc.100".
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

void TUpAddrState::MoveKeys(TCountDict& dict, TUpAddrObject* obj, TEntry** held, std::uint32_t* pos,
                            std::uint8_t& heldCount, std::string* keys, const std::size_t* hashes,
                            std::size_t keyCount) {
  // Marks the wanted keys that are already held. Those stay registered untouched; held keys that
  // are no longer wanted leave, and the rest join afterwards. Held A, B, C and wanted A, C, D: B
  // leaves, C moves from place 2 to 1, D joins at 2.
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
    if (!wanted) {
      dict.RemoveFrom(e, obj, &pos[i]);
      continue;
    }
    if (out != i) {
      held[out] = e;
      pos[out] = pos[i];
      // The entry's list stores the address of the position variable, so it must be told that the
      // variable is now pos[out]. Otherwise a later move in the list would be reported to the old
      // place.
      e->second.Repoint(pos[out], &pos[out]);
    }
    ++out;
  }
  heldCount = out;
  for (std::size_t j = 0; j < keyCount; ++j) {
    if (kept[j]) continue;
    held[heldCount] = dict.AddTo(std::move(keys[j]), hashes[j], obj, &pos[heldCount]);
    // Raised after AddTo has returned, so that a failure leaves just the keys that really joined.
    ++heldCount;
  }
}

// Works out keys and hashes and fetches their slots, but registers nothing. The results are
// numbers that stay valid when the index is rebuilt or the combination table grows before Insert
// uses them.
void TUpAddrState::Prepare(TPrepared& p) const {
  p.addr = Fobj->CounterAddrUp();
  p.combo = FCounter->FTexts->ComboOf(*Fobj);
  const TUpAddrKeyTexts::TCombo& c = FCounter->FTexts->Combo(p.combo);
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
    const auto kind = static_cast<TCounterIDType>(k);
    p.keys[k - 1] = TUpAddrKeyTexts::Key(kind, p.addr, c);
    p.hashes[k - 1] = TCountDict::NumHash(p.keys[k - 1]);
    FCounter->Dict(kind).PrefetchNum(p.hashes[k - 1]);
  }
}

void TUpAddrState::Insert(const TPrepared& p) {
  // Texts are made anew only on demand, so a change just marks them as out of date.
  if (p.addr != FAddr || p.combo != FCombo) {
    FAddr = p.addr;
    FCombo = p.combo;
    FTextsMade = false;
  }
  FZero = p.addr == 0;
  try {
    for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
      TEntry*& held = FHeld[k];
      const std::uint64_t key = p.keys[k - 1];
      // An unchanged key keeps its entry. If only the type changes, the address key is left alone
      // and the two other keys are usually the ones that move.
      if (held && held->num == key) continue;
      TCountDict& dict = FCounter->Dict(static_cast<TCounterIDType>(k));
      if (held) {
        dict.RemoveFrom(held, Fobj, &FHeldPos[k]);
        // Null between leaving the old entry and joining the new one, so that a failure of AddNum
        // does not make the cleanup remove the object twice.
        held = nullptr;
      }
      held = dict.AddNum(key, p.hashes[k - 1], Fobj, &FHeldPos[k]);
    }
  } catch (...) {
    // Nothing half registered: the next update registers again.
    for (int k = cidAddr; k <= cidAddrTypeInUse; ++k)
      if (FHeld[k]) {
        FCounter->Dict(static_cast<TCounterIDType>(k)).RemoveFrom(FHeld[k], Fobj, &FHeldPos[k]);
        FHeld[k] = nullptr;
      }
    throw;
  }
  if (FCounter->FNamesKept)
    ApplyNames(std::to_string(p.addr), std::string(FCounter->FTexts->Combo(p.combo).typeText));
}

void TUpAddrState::Apply() {
  if (!FCounter) return;
  TPrepared p;
  Prepare(p);
  Insert(p);
}

// Makes the id and in-use texts from the address and combination registered last. While they are
// out of date the counter must still be there, as the texts come from its tables.
void TUpAddrState::MakeTexts() const {
  if (FTextsMade) return;
  const TUpAddrKeyTexts& texts = *FCounter->FTexts;
  const TUpAddrKeyTexts::TCombo& c = texts.Combo(FCombo);
  for (int k = cidAddr; k <= cidAddrTypeInUse; ++k) {
    const auto kind = static_cast<TCounterIDType>(k);
    Fid[k - 1] = texts.Format(kind, TUpAddrKeyTexts::Key(kind, FAddr, c));
  }
  FInUse.assign(c.inUseText);
  FTextsMade = true;
}

void TUpAddrState::KeepTexts() {
  MakeTexts();
  // From here on the stored texts are the only source; isDuplicate and ListOf test for kNoCombo
  // and then read them instead of the tables.
  FCombo = kNoCombo;
}

const std::string& TUpAddrState::Id(TCounterIDType kind) const {
  static const std::string kEmpty;
  Current();
  // Only the three address kinds have an id; any other kind gives an empty text.
  if (kind < cidAddr || kind > cidAddrTypeInUse) return kEmpty;
  MakeTexts();
  return Fid[kind - 1];
}

const std::string& TUpAddrState::InUse() const {
  Current();
  MakeTexts();
  return FInUse;
}

const TObjDict* TUpAddrState::ListOf(TCounterIDType kind) const {
  // The usual case while registered. Without a held entry, as after the counter was cleared, the
  // last known values are looked up, and others registered under the same key are still found.
  if (FHeld[kind]) return &FHeld[kind]->second;
  const TCountDict& dict = FCounter->Dict(kind);
  if (FCombo == kNoCombo) return dict.Find(Fid[kind - 1]);
  return dict.FindNum(TUpAddrKeyTexts::Key(kind, FAddr, FCounter->FTexts->Combo(FCombo)));
}

void TUpAddrState::PrepareNames(TNameKeys& nk, const std::string& a, const std::string& ioType) const {
  const std::string d = Fobj->CounterDevName();
  const std::string t = LowerCase(ioType);
  const std::string n = NameKey(Fobj->CounterAddrName());
  nk.count = nk.countN = 0;
  AddGroup(nk.keys, nk.count, a, d, t);
  AddGroup(nk.keys, nk.count, n, d, t);
  // An unusable name still counts under "?" in cidAddrName, but is left out of cidAddrNameN, which
  // holds keys made from real names and none made from addresses.
  if (n != "?") AddGroup(nk.keysN, nk.countN, n, d, t);
  const TCountDict& names = FCounter->Dict(cidAddrName);
  for (std::size_t i = 0; i < nk.count; ++i) names.PrefetchText(nk.hash[i] = TCountDict::TextHash(nk.keys[i]));
  const TCountDict& namesN = FCounter->Dict(cidAddrNameN);
  for (std::size_t i = 0; i < nk.countN; ++i) namesN.PrefetchText(nk.hashN[i] = TCountDict::TextHash(nk.keysN[i]));
}

// MoveKeys moves the new keys out of nk, so a prepared set serves for one insertion.
void TUpAddrState::InsertNames(TNameKeys& nk) {
  MoveKeys(FCounter->Dict(cidAddrName), Fobj, FNames, FNamesPos, FNameCount, nk.keys, nk.hash, nk.count);
  MoveKeys(FCounter->Dict(cidAddrNameN), Fobj, FNamesN, FNamesNPos, FNameNCount, nk.keysN, nk.hashN, nk.countN);
}

void TUpAddrState::ApplyNames(const std::string& a, const std::string& ioType) {
  TNameKeys nk;
  PrepareNames(nk, a, ioType);
  InsertNames(nk);
}

bool TUpAddrState::isDuplicate(TCounterIDType kind) const {
  if (!FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return false;
  FCounter->Flush();
  // Objects at address 0 are registered like others, but do not count as duplicates here.
  if (FZero) return false;
  // For the third kind an object counts only when its own in-use text is "1". The text is compared
  // directly when there is no combination to ask.
  if (kind == cidAddrTypeInUse &&
      !(FCombo == kNoCombo ? FInUse == "1" : FCounter->FTexts->Combo(FCombo).inUseOne))
    return false;
  const TObjDict* d = ListOf(kind);
  return d && d->Count() > 1;
}

TCounterIDType TUpAddrState::isDuplicateType() const {
  if (!FCounter) return cidNone;
  FCounter->Flush();
  // From the most specific key to the least: two objects sharing "100_ai_1" also share "100", and
  // the answer is cidAddrTypeInUse.
  for (TCounterIDType k : {cidAddrTypeInUse, cidAddrType, cidAddr}) {
    const TObjDict* d = ListOf(k);
    if (d && d->Count() > 1) return k;
  }
  return cidNone;
}

// The list includes the state's own object when that is registered. Null means no counter, a kind
// without number keys, or no such entry.
const TObjDict* TUpAddrState::GetObjList(TCounterIDType kind) const {
  if (!FCounter || kind < cidAddr || kind > cidAddrTypeInUse) return nullptr;
  FCounter->Flush();
  return ListOf(kind);
}

std::set<std::string> TUpAddrState::Names() const {
  if (FCounter) FCounter->Current(cidAddrName);
  std::set<std::string> r;
  // A state without a counter holds no names, so the result is then empty.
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
  // The sorted copy is dropped with every count, and GetSortedItem makes it again when next asked.
  FSortedList.clear();
  ++FDict[addr];
}

std::int32_t TFormulaUpAddrCounter::getAddrCount(std::int32_t addr) const {
  // find, because the index operator would add an unknown address with count 0 and so change the
  // list of addresses.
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
  // The list is empty after a change, so a differing size shows that it has to be made again.
  if (FSortedList.size() != FDict.size()) {
    FSortedList = GetEnumerator();
    // Sorted as text, not by value: 3, 20 and 100 come out as 100, 20, 3.
    std::sort(FSortedList.begin(), FSortedList.end(),
              [](std::int32_t x, std::int32_t y) { return std::to_string(x) < std::to_string(y); });
  }
  // The sign is tested before the cast, which would turn a negative index into a huge one. With no
  // addresses counted, every index throws.
  if (index < 0 || static_cast<std::size_t>(index) >= FSortedList.size())
    throw ERangeError("GetSortedItem out of range");
  return FSortedList[static_cast<std::size_t>(index)];
}

}  // namespace gw
