#include "setup_IntegerRange.h"

#include <algorithm>
#include <limits>

#include "gw_error.h"
#include "gw_text.h"

namespace gw {

namespace {

std::string IntText(std::int64_t v) { return std::to_string(v); }

std::string SpanText(std::int64_t a, std::int64_t b) { return IntText(a) + ".." + IntText(b); }

}  // namespace

TIntegerRange::TIntegerRange() = default;

TIntegerRange::TIntegerRange(std::string_view text) { SetrangeString(text); }

void TIntegerRange::Changed() {}

void TIntegerRange::SetminAddVal(std::int32_t v) { MinMaxAddVal(v, FmaxAddVal); }

void TIntegerRange::SetmaxAddVal(std::int32_t v) { MinMaxAddVal(FminAddVal, v); }

void TIntegerRange::MinMaxAddVal(std::int32_t minVal, std::int32_t maxVal) {
  Settle();
  if (minVal == FminAddVal && maxVal == FmaxAddVal) return;
  FminAddVal = minVal;
  FmaxAddVal = maxVal;
  // What is derived from the set (whether it is all, say) may depend on the bounds.
  Changed();
}

void TIntegerRange::ParseItems(std::string_view text, std::vector<Span>& spans) {
  // Items end at a comma or a line break; empty ones add nothing.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
    const std::string_view item = text.substr(start, i - start);
    ++i;
    if (item.empty()) continue;
    // A plain number is one member, a negative one too when the bounds allow it, so
    // that every text printed reads back as the same set.
    std::int32_t n;
    if (TryStrToInt(item, n)) {
      spans.push_back({n, n});
      continue;
    }
    // An item that is not a plain number may be a span "A..B" (the first ".." splits
    // it; an empty upper part leaves no second line); anything else is dropped.
    const std::size_t p = item.find("..");
    if (p != std::string_view::npos && p + 2 < item.size())
      spans.push_back({StrToIntDef(item.substr(0, p), 0), StrToIntDef(item.substr(p + 2), -1)});
  }
}

void TIntegerRange::SetrangeString(std::string_view text) {
  std::vector<Span> spans;
  if (text.size() == 3 && LowerCase(text) == "all") {
    spans.push_back({FminAddVal, FmaxAddVal});
    SetSpans(std::move(spans), true);
    return;
  }
  ParseItems(text, spans);
  SetSpans(std::move(spans), false);
}

void TIntegerRange::AppendSpans(std::vector<Span>& spans) const {
  Settle();
  for (std::size_t i = 0; i < FGArrMin.size(); ++i) spans.push_back({FGArrMin[i], FGArrMax[i]});
}

bool TIntegerRange::WithinBounds() const {
  return FGArrMin.empty() || (FGArrMin.front() >= FminAddVal && FGArrMax.back() <= FmaxAddVal);
}

void TIntegerRange::SetSpans(std::vector<Span> spans, bool sorted, bool clip) {
  // Every member is replaced, so nothing pending matters any more.
  FPending.clear();
  const std::int64_t lo = FminAddVal;
  const std::int64_t hi = FmaxAddVal;
  std::vector<Span> clipped;
  clipped.reserve(spans.size());
  for (Span s : spans) {
    if (clip) {
      s.lo = std::max(s.lo, lo);
      s.hi = std::min(s.hi, hi);
    }
    if (s.hi >= s.lo) clipped.push_back(s);
  }
  if (!sorted)
    std::sort(clipped.begin(), clipped.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  FGArrMin.clear();
  FGArrMax.clear();
  for (const Span& s : clipped) {
    // Overlapping or touching intervals merge into one.
    if (!FGArrMax.empty() && static_cast<std::int64_t>(FGArrMax.back()) >= s.lo - 1) {
      if (s.hi > FGArrMax.back()) FGArrMax.back() = static_cast<std::int32_t>(s.hi);
      continue;
    }
    FGArrMin.push_back(static_cast<std::int32_t>(s.lo));
    FGArrMax.push_back(static_cast<std::int32_t>(s.hi));
  }
  MembersChanged();
}

void TIntegerRange::UpdateEnds() const {
  if (FGArrMin.empty()) {
    FMin = static_cast<std::int32_t>(static_cast<std::uint32_t>(FmaxAddVal) + 1U);
    FMax = static_cast<std::int32_t>(static_cast<std::uint32_t>(FminAddVal) - 1U);
  } else {
    FMin = FGArrMin.front();
    FMax = FGArrMax.back();
  }
}

void TIntegerRange::MembersChanged() {
  if (FPending.empty()) UpdateEnds();
  FTextStale = true;
  Changed();
}

void TIntegerRange::Settle() const {
  if (FPending.empty()) return;
  std::stable_sort(FPending.begin(), FPending.end(),
                   [](const PendingChange& a, const PendingChange& b) { return a.value < b.value; });
  std::vector<std::int64_t> adds, removes;
  for (std::size_t i = 0; i < FPending.size(); ++i) {
    if (i + 1 < FPending.size() && FPending[i + 1].value == FPending[i].value) continue;
    (FPending[i].add ? adds : removes).push_back(FPending[i].value);
  }
  FPending.clear();
  // One pass over the intervals and the sorted values; pieces come in ascending order
  // of their lower ends, and what touches or overlaps the last piece joins it.
  std::vector<std::int32_t> mins, maxs;
  mins.reserve(FGArrMin.size() + adds.size());
  maxs.reserve(FGArrMin.size() + adds.size());
  auto emit = [&](std::int64_t lo, std::int64_t hi) {
    if (!maxs.empty() && static_cast<std::int64_t>(maxs.back()) + 1 >= lo) {
      if (hi > maxs.back()) maxs.back() = static_cast<std::int32_t>(hi);
      return;
    }
    mins.push_back(static_cast<std::int32_t>(lo));
    maxs.push_back(static_cast<std::int32_t>(hi));
  };
  std::size_t a = 0, r = 0;
  auto addsBelow = [&](std::int64_t limit) {
    for (; a < adds.size() && adds[a] < limit; ++a) emit(adds[a], adds[a]);
  };
  for (std::size_t i = 0; i < FGArrMin.size(); ++i) {
    std::int64_t lo = FGArrMin[i];
    const std::int64_t hi = FGArrMax[i];
    while (r < removes.size() && removes[r] < lo) ++r;
    while (lo <= hi) {
      const bool cutHere = r < removes.size() && removes[r] <= hi;
      const std::int64_t cut = cutHere ? removes[r] : hi + 1;
      if (cut > lo) {
        addsBelow(lo);
        emit(lo, cut - 1);
      }
      lo = cut + 1;
      if (cutHere) ++r;
    }
  }
  addsBelow(std::numeric_limits<std::int64_t>::max());
  FGArrMin = std::move(mins);
  FGArrMax = std::move(maxs);
  UpdateEnds();
}

std::int32_t TIntegerRange::minv() const {
  Settle();
  return FMin;
}

std::int32_t TIntegerRange::maxv() const {
  Settle();
  return FMax;
}

bool TIntegerRange::isEmpty() const {
  Settle();
  return FGArrMin.empty();
}

std::size_t TIntegerRange::IntervalCount() const {
  Settle();
  return FGArrMin.size();
}

std::int32_t TIntegerRange::IntervalMin(std::size_t i) const {
  Settle();
  return FGArrMin[i];
}

std::int32_t TIntegerRange::IntervalMax(std::size_t i) const {
  Settle();
  return FGArrMax[i];
}

const std::string& TIntegerRange::rangeString() const {
  Settle();
  if (!FTextStale) return FRString;
  std::string text;
  for (std::size_t i = 0; i < FGArrMin.size(); ++i) {
    const std::int64_t a = FGArrMin[i];
    const std::int64_t b = FGArrMax[i];
    if (b - a >= 2)
      text += SpanText(a, b);
    else if (b - a == 1)
      text += IntText(a) + "," + IntText(b);
    else
      text += IntText(a);
    text += ',';
  }
  if (!text.empty()) text.pop_back();
  FRString = std::move(text);
  FTextStale = false;
  return FRString;
}

std::string TIntegerRange::plusform() const { return StringReplaceAll(rangeString(), ",", "+"); }

void TIntegerRange::Setplusform(std::string_view text) { SetrangeString(StringReplaceAll(text, "+", ",")); }

void TIntegerRange::Add(std::string_view text) {
  if (LowerCase(text) == "all") {
    SetrangeString(text);
    return;
  }
  // The same as reading the current text followed by the new one: what is there is
  // clipped to the bounds as they are now.
  std::vector<Span> spans;
  AppendSpans(spans);
  ParseItems(text, spans);
  SetSpans(std::move(spans), false);
}

void TIntegerRange::Add(const TIntegerRange* other) {
  if (!other) return;
  std::vector<Span> spans;
  AppendSpans(spans);
  other->AppendSpans(spans);
  SetSpans(std::move(spans), false);
}

void TIntegerRange::Add(std::int32_t value) {
  if (!WithinBounds()) {
    // Members left outside bounds changed since are clipped, as a new text would be.
    Add(std::string_view(IntText(value)));
    return;
  }
  if (value < FminAddVal || value > FmaxAddVal) return;
  const std::int64_t v = value;
  if (FPending.empty() && (FGArrMin.empty() || v > static_cast<std::int64_t>(FGArrMax.back()) + 1)) {
    FGArrMin.push_back(value);
    FGArrMax.push_back(value);
  } else if (FPending.empty() && v == static_cast<std::int64_t>(FGArrMax.back()) + 1) {
    ++FGArrMax.back();
  } else {
    FPending.push_back({value, true});
  }
  MembersChanged();
}

void TIntegerRange::Clear() {
  // What reading an empty text does, without its parse and sort of nothing.
  FPending.clear();
  FGArrMin.clear();
  FGArrMax.clear();
  MembersChanged();
}

std::int64_t TIntegerRange::Count() const {
  Settle();
  if (FMax < FMin) return 0;
  std::int64_t n = 0;
  for (std::size_t i = 0; i < FGArrMin.size(); ++i)
    n += static_cast<std::int64_t>(FGArrMax[i]) - FGArrMin[i] + 1;
  return n;
}

std::int32_t TIntegerRange::Getnumber(std::int32_t n) const {
  Settle();
  if (n < 0) return -1;
  std::int64_t left = n;
  for (std::size_t i = 0; i < FGArrMin.size(); ++i) {
    const std::int64_t len = static_cast<std::int64_t>(FGArrMax[i]) - FGArrMin[i] + 1;
    if (left < len) return static_cast<std::int32_t>(FGArrMin[i] + left);
    left -= len;
  }
  return -1;
}

void TIntegerRange::cut(std::int32_t n) {
  Settle();
  // Same result as listing the first n members one by one, without expanding spans.
  std::vector<Span> spans;
  std::int64_t left = n;
  for (std::size_t i = 0; i < FGArrMin.size() && left > 0; ++i) {
    const std::int64_t len = static_cast<std::int64_t>(FGArrMax[i]) - FGArrMin[i] + 1;
    const std::int64_t take = std::min(len, left);
    spans.push_back({FGArrMin[i], FGArrMin[i] + take - 1});
    left -= take;
  }
  SetSpans(std::move(spans), true);
}

bool TIntegerRange::IsInRange(std::int32_t value) const {
  Settle();
  if (value < FMin || value > FMax) return false;
  auto it = std::upper_bound(FGArrMin.begin(), FGArrMin.end(), value);
  if (it == FGArrMin.begin()) return false;
  const std::size_t i = static_cast<std::size_t>(it - FGArrMin.begin()) - 1;
  return value <= FGArrMax[i];
}

bool TIntegerRange::isMaxRange() const {
  Settle();
  return FGArrMin.size() == 1 && FGArrMin[0] <= FminAddVal && FGArrMax[0] >= FmaxAddVal;
}

void TIntegerRange::Invert(std::int32_t fromNr, std::int32_t toNr) {
  Settle();
  if (FGArrMin.empty()) {
    if (toNr < fromNr)
      SetrangeString("all");
    else
      SetrangeString(SpanText(fromNr, toNr));
    return;
  }
  if (isMaxRange()) {
    SetrangeString("");
    return;
  }
  std::int64_t from = fromNr;
  std::int64_t to = toNr;
  if (to < from) {
    from = FMin;
    to = FMax;
  } else {
    from = std::min<std::int64_t>(from, FMin);
    to = std::max<std::int64_t>(to, FMax);
  }
  std::vector<std::string> parts;
  if (from < FGArrMin.front()) parts.push_back(SpanText(from, static_cast<std::int64_t>(FGArrMin.front()) - 1));
  for (std::size_t i = 1; i < FGArrMin.size(); ++i)
    parts.push_back(
        SpanText(static_cast<std::int64_t>(FGArrMax[i - 1]) + 1, static_cast<std::int64_t>(FGArrMin[i]) - 1));
  if (FGArrMax.back() < to) parts.push_back(SpanText(static_cast<std::int64_t>(FGArrMax.back()) + 1, to));
  SetrangeString(JoinStrings(parts, ","));
}

void TIntegerRange::InvertMax() { Invert(FminAddVal, FmaxAddVal); }

void TIntegerRange::Remove(std::string_view text) {
  TIntegerRange r(text);
  Remove(r);
}

void TIntegerRange::Remove(const TIntegerRange& other) {
  if (&other == this) {
    Clear();
    return;
  }
  // Difference by double complement over a window that holds both sets.
  const std::int32_t fromNr = std::min(other.minv(), minv());
  const std::int32_t toNr = std::max(other.maxv(), maxv());
  Invert(fromNr, toNr);
  Add(&other);
  Invert(fromNr, toNr);
}

void TIntegerRange::RemoveB(const TIntegerRange& other) {
  if (&other == this) {
    Clear();
    return;
  }
  Settle();
  other.Settle();
  // The members of other removed one by one leave exactly the plain set difference.
  std::vector<Span> spans;
  std::size_t j = 0;
  for (std::size_t i = 0; i < FGArrMin.size(); ++i) {
    std::int64_t a = FGArrMin[i];
    const std::int64_t b = FGArrMax[i];
    while (j < other.FGArrMin.size() && other.FGArrMax[j] < a) ++j;
    std::size_t k = j;
    while (a <= b && k < other.FGArrMin.size() && other.FGArrMin[k] <= b) {
      if (other.FGArrMin[k] > a) spans.push_back({a, static_cast<std::int64_t>(other.FGArrMin[k]) - 1});
      a = std::max<std::int64_t>(a, static_cast<std::int64_t>(other.FGArrMax[k]) + 1);
      ++k;
    }
    if (a <= b) spans.push_back({a, b});
  }
  SetSpans(std::move(spans), true, false);
}

void TIntegerRange::Remove(std::int32_t value) {
  if (FPending.empty()) {
    if (FGArrMin.empty() || value < FGArrMin.front() || value > FGArrMax.back()) return;
    if (value == FGArrMax.back()) {
      if (FGArrMin.back() == FGArrMax.back()) {
        FGArrMin.pop_back();
        FGArrMax.pop_back();
      } else {
        --FGArrMax.back();
      }
      MembersChanged();
      return;
    }
  }
  FPending.push_back({value, false});
  MembersChanged();
}

// ---------------------------------------------------------------------------

TIntegerRangeList::TIntegerRangeList() = default;

TIntegerRangeList::TIntegerRangeList(std::string_view text) {
  for (const std::string& line : SplitLines(text)) Add(line);
}

std::int32_t TIntegerRangeList::Add(std::string_view text) { return Add(std::make_unique<TIntegerRange>(text)); }

std::int32_t TIntegerRangeList::Add(std::unique_ptr<TIntegerRange> range) {
  FItems.push_back(std::move(range));
  return Count() - 1;
}

void TIntegerRangeList::CheckIndex(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
}

TIntegerRange* TIntegerRangeList::GetElem(std::int32_t index) const {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TIntegerRange> TIntegerRangeList::PutElem(std::int32_t index, std::unique_ptr<TIntegerRange> range) {
  CheckIndex(index);
  std::swap(FItems[static_cast<std::size_t>(index)], range);
  return range;
}

void TIntegerRangeList::ClearAndFree() { FItems.clear(); }

void TIntegerRangeList::Compact() {
  std::erase_if(FItems, [](const std::unique_ptr<TIntegerRange>& r) { return !r || r->isEmpty(); });
}

std::string TIntegerRangeList::list() const {
  std::string s;
  for (const auto& r : FItems) {
    if (r) s += r->rangeString();
    s += "\r\n";
  }
  return s;
}

void TIntegerRangeList::Setlist(std::string_view text) {
  ClearAndFree();
  for (const std::string& line : SplitLines(text)) Add(line);
}

std::int32_t TIntegerRangeList::nonEmptyCount() const {
  std::int32_t n = 0;
  for (const auto& r : FItems)
    if (r && !r->isEmpty()) ++n;
  return n;
}

TIntegerRange* TIntegerRangeList::IsInRange(std::int32_t value) const {
  const std::int32_t i = IsInRangeID(value);
  return i < 0 ? nullptr : FItems[static_cast<std::size_t>(i)].get();
}

std::int32_t TIntegerRangeList::IsInRangeID(std::int32_t value) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] && FItems[i]->IsInRange(value)) return static_cast<std::int32_t>(i);
  return -1;
}

TIntegerRange& TIntegerRangeList::Union() {
  // All intervals sorted and merged once, not one range after the other.
  std::vector<TIntegerRange::Span> spans;
  for (const auto& r : FItems)
    if (r) r->AppendSpans(spans);
  Funion.SetSpans(std::move(spans), false);
  return Funion;
}

}  // namespace gw
