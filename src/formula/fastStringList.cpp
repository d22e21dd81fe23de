/*
 * Keeps strings and their object pointers together in one vector. While the sorted flag is set,
 * Add takes its position from Find, and SetStrings and Insert are refused because they could break
 * the order. Find relies on that order without checking the flag.
 */
#include "fastStringList.h"

#include <algorithm>

#include "gw_text.h"

namespace gw {

TFastStringList::Item& TFastStringList::At(int i) {
  if (i < 0 || i >= Count()) throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
  return items_[static_cast<std::size_t>(i)];
}

const TFastStringList::Item& TFastStringList::At(int i) const {
  if (i < 0 || i >= Count()) throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
  return items_[static_cast<std::size_t>(i)];
}

void TFastStringList::SetStrings(int i, const std::string& s) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  At(i).s = s;
}

void TFastStringList::SetSorted(bool v) {
  if (v && !sorted_) Sort();
  sorted_ = v;
}

bool TFastStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool result = false;
  while (lo <= hi) {
    int mid = static_cast<int>((static_cast<unsigned>(lo) + static_cast<unsigned>(hi)) >> 1);
    int c = CompareUtf16Ordinal(items_[static_cast<std::size_t>(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        result = true;
        // Moving lo past hi ends the search at this match. With dupAccept it goes on to the first
        // equal entry: for b in a, b, b, b, c the index is 1, otherwise 2.
        if (dup_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return result;
}

int TFastStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    int i;
    return Find(s, i) ? i : -1;
  }
  // An unsorted list compares as the platform's list does: by CaseSensitive.
  for (int i = 0; i < Count(); ++i) {
    const std::string& item = items_[static_cast<std::size_t>(i)].s;
    if (caseSensitive_ ? item == s : SameText(item, s)) return i;
  }
  return -1;
}

int TFastStringList::Add(const std::string& s, void* obj) {
  int index = Count();
  if (sorted_) {
    if (Find(s, index)) {
      // The entry already held keeps its object; obj is dropped.
      if (dup_ == dupIgnore) return index;
      if (dup_ == dupError) throw EStringListError("String list does not allow duplicates");
    }
  }
  items_.insert(items_.begin() + index, Item{s, obj});
  return index;
}

void TFastStringList::Insert(int index, const std::string& s, void* obj) {
  if (sorted_) throw EStringListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, Item{s, obj});
}

void TFastStringList::Delete(int index) {
  // Called only for its range check, which throws before erase could get a bad iterator.
  At(index);
  items_.erase(items_.begin() + index);
}

void TFastStringList::Sort() {
  // Stable, so equal strings keep their relative order. The sorted flag is left as it was.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return CompareUtf16Ordinal(a.s, b.s) < 0; });
}

}  // namespace gw
