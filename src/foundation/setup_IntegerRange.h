#pragma once
// Sets of integers written as text ("all", "1,3..8"), kept as sorted disjoint
// intervals clipped to a pair of bounds, and ordered lists of such sets.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class TIntegerRange {
 public:
  TIntegerRange();
  explicit TIntegerRange(std::string_view text);
  TIntegerRange(const TIntegerRange&) = default;
  TIntegerRange& operator=(const TIntegerRange&) = default;
  virtual ~TIntegerRange() = default;

  // The canonical text, built when asked after a change; writing it parses the text and
  // replaces every member.
  const std::string& rangeString() const;
  void SetrangeString(std::string_view text);
  // The canonical text with "+" in place of "," (the form used inside CSV cells).
  std::string plusform() const;
  void Setplusform(std::string_view text);

  std::int32_t minv() const;
  std::int32_t maxv() const;
  // The bounds apply from the next change of the members on.
  std::int32_t minAddVal() const { return FminAddVal; }
  std::int32_t maxAddVal() const { return FmaxAddVal; }
  void SetminAddVal(std::int32_t v);
  void SetmaxAddVal(std::int32_t v);
  void MinMaxAddVal(std::int32_t minVal, std::int32_t maxVal);

  void Add(std::string_view text);
  void Add(const TIntegerRange* other);
  // One member: cheap at the upper end, and many in any order take one sort and merge
  // when the set is next read.
  void Add(std::int32_t value);
  void Clear();

  std::int64_t Count() const;
  // The n-th member (from 0) in ascending order, -1 when there is none.
  std::int32_t Getnumber(std::int32_t n) const;
  // Keeps the first n members.
  void cut(std::int32_t n);
  bool isEmpty() const;
  bool IsInRange(std::int32_t value) const;
  bool isMaxRange() const;

  // Complement within the window fromNr..toNr (see the class notes in the .cpp).
  void Invert(std::int32_t fromNr, std::int32_t toNr);
  void InvertMax();
  void Remove(std::string_view text);
  void Remove(const TIntegerRange& other);
  void RemoveB(const TIntegerRange& other);
  // One member, as cheap as Add (integer).
  void Remove(std::int32_t value);

  // The intervals, for readers that walk the members without expanding them.
  std::size_t IntervalCount() const;
  std::int32_t IntervalMin(std::size_t i) const;
  std::int32_t IntervalMax(std::size_t i) const;

 protected:
  // Called after every change of the members or of the bounds.
  virtual void Changed();

 private:
  friend class TIntegerRangeList;
  struct Span {
    std::int64_t lo;
    std::int64_t hi;
  };
  // The items of a range text as spans, unclipped and unsorted.
  static void ParseItems(std::string_view text, std::vector<Span>& spans);
  // clip: limit to the current bounds (every text is read so; removing members is not).
  void SetSpans(std::vector<Span> spans, bool sorted, bool clip = true);
  void AppendSpans(std::vector<Span>& spans) const;
  // No settled member lies outside the current bounds.
  bool WithinBounds() const;
  void MembersChanged();
  void UpdateEnds() const;
  // Applies the single-member changes not yet merged into the intervals.
  void Settle() const;

  struct PendingChange {
    std::int32_t value;
    bool add;
  };

  // The intervals, their ends and the text are brought up to date when read, so all
  // of them may change under a const reader.
  mutable std::int32_t FMax = -1;
  mutable std::int32_t FMin = 0;
  mutable std::string FRString;
  mutable bool FTextStale = false;
  mutable std::vector<std::int32_t> FGArrMin;
  mutable std::vector<std::int32_t> FGArrMax;
  // In the order made; the last change of a value decides. Adds lie within the bounds
  // of their time, and the bounds change only when nothing is pending.
  mutable std::vector<PendingChange> FPending;
  std::int32_t FmaxAddVal = 2147483646;
  std::int32_t FminAddVal = 0;
};

// An ordered list of owned ranges; slots may be empty (null) until Compact.
class TIntegerRangeList {
 public:
  TIntegerRangeList();
  explicit TIntegerRangeList(std::string_view text);
  TIntegerRangeList(const TIntegerRangeList&) = delete;
  TIntegerRangeList& operator=(const TIntegerRangeList&) = delete;
  ~TIntegerRangeList() = default;

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  std::int32_t Add(std::string_view text);
  std::int32_t Add(std::unique_ptr<TIntegerRange> range);
  // Index outside the list raises ERangeError.
  TIntegerRange* GetElem(std::int32_t index) const;
  // Replaces the range at index and hands the old one back to the caller.
  std::unique_ptr<TIntegerRange> PutElem(std::int32_t index, std::unique_ptr<TIntegerRange> range);
  void ClearAndFree();
  void Compact();

  // One canonical text per line, each followed by CR LF.
  std::string list() const;
  void Setlist(std::string_view text);
  std::int32_t nonEmptyCount() const;
  TIntegerRange* IsInRange(std::int32_t value) const;
  std::int32_t IsInRangeID(std::int32_t value) const;
  // The union of every range; owned by the list and overwritten by the next call.
  TIntegerRange& Union();

 private:
  void CheckIndex(std::int32_t index) const;
  std::vector<std::unique_ptr<TIntegerRange>> FItems;
  TIntegerRange Funion;
};

}  // namespace gw
