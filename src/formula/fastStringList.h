#pragma once
// A string list with an associated object per string; when sorted, lookups are a
// binary search by UTF-16 code unit order (case-sensitive, no locale).
#include <cstdint>
#include <string>
#include <vector>

#include "gw_error.h"

namespace gw {

enum TDuplicates : std::uint8_t { dupIgnore, dupAccept, dupError };

class EStringListError : public Error {
 public:
  using Error::Error;
};

class TFastStringList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int i) const { return At(i).s; }
  void SetStrings(int i, const std::string& s);
  void* Objects(int i) const { return At(i).obj; }
  void SetObjects(int i, void* obj) { At(i).obj = obj; }
  const std::string& operator[](int i) const { return Strings(i); }

  bool Sorted() const { return sorted_; }
  // Switching on sorts the strings already held (ordinally as well).
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return dup_; }
  void SetDuplicates(TDuplicates d) { dup_ = d; }
  // A sorted list's lookups and order are ordinal and case-sensitive regardless; an
  // unsorted list's IndexOf follows it (letter case of ASCII letters).
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v) { caseSensitive_ = v; }

  // Whether s is in the (sorted) list, and where it is or would be inserted.
  bool Find(const std::string& s, int& index) const;
  int IndexOf(const std::string& s) const;
  int Add(const std::string& s, void* obj = nullptr);
  int AddObject(const std::string& s, void* obj) { return Add(s, obj); }
  void Insert(int index, const std::string& s, void* obj = nullptr);
  void Delete(int index);
  void Clear() { items_.clear(); }
  void Sort();

 private:
  struct Item {
    std::string s;
    void* obj = nullptr;
  };
  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates dup_ = dupIgnore;

  Item& At(int i);
  const Item& At(int i) const;
};

}  // namespace gw
