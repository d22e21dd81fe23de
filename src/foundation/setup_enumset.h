#pragma once
// A set over an unscoped enumeration with ordinals 0..N-1 (a Pascal "set of").
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace gw {

template <typename E, std::size_t N>
class TEnumSet {
  static constexpr std::size_t kWords = (N + 63) / 64;
  std::array<std::uint64_t, kWords> w_{};

  static constexpr bool InRange(std::size_t i) { return i < N; }

 public:
  using value_type = E;
  static constexpr std::size_t Size = N;

  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }

  // Out-of-range ordinals (from file bytes) are ignored, never written.
  constexpr TEnumSet& Include(E e) {
    auto i = static_cast<std::size_t>(e);
    if (InRange(i)) w_[i / 64] |= std::uint64_t{1} << (i % 64);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) {
    auto i = static_cast<std::size_t>(e);
    if (InRange(i)) w_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
    return *this;
  }
  constexpr bool Contains(E e) const {
    auto i = static_cast<std::size_t>(e);
    return InRange(i) && ((w_[i / 64] >> (i % 64)) & 1U) != 0;
  }
  constexpr bool operator[](E e) const { return Contains(e); }

  constexpr bool Empty() const {
    for (auto x : w_)
      if (x) return false;
    return true;
  }
  constexpr std::size_t Count() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < N; ++i)
      if (Contains(static_cast<E>(i))) ++n;
    return n;
  }

  // The set as a bit mask (ordinal i is bit i); only for sets of at most 64 values.
  constexpr std::uint64_t ToMask() const
    requires(N <= 64)
  {
    return w_[0];
  }
  static constexpr TEnumSet FromMask(std::uint64_t m)
    requires(N <= 64)
  {
    TEnumSet s;
    s.w_[0] = N == 64 ? m : (m & ((std::uint64_t{1} << N) - 1));
    return s;
  }

  static constexpr TEnumSet All() {
    TEnumSet s;
    for (std::size_t i = 0; i < N; ++i) s.Include(static_cast<E>(i));
    return s;
  }

  constexpr TEnumSet operator|(const TEnumSet& o) const {
    TEnumSet r;
    for (std::size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] | o.w_[k];
    return r;
  }
  constexpr TEnumSet operator&(const TEnumSet& o) const {
    TEnumSet r;
    for (std::size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] & o.w_[k];
    return r;
  }
  constexpr TEnumSet operator-(const TEnumSet& o) const {
    TEnumSet r;
    for (std::size_t k = 0; k < kWords; ++k) r.w_[k] = w_[k] & ~o.w_[k];
    return r;
  }
  constexpr TEnumSet& operator|=(const TEnumSet& o) { return *this = *this | o; }
  constexpr TEnumSet& operator&=(const TEnumSet& o) { return *this = *this & o; }
  constexpr TEnumSet& operator-=(const TEnumSet& o) { return *this = *this - o; }
  constexpr TEnumSet operator+(E e) const { TEnumSet r = *this; r.Include(e); return r; }
  constexpr TEnumSet operator-(E e) const { TEnumSet r = *this; r.Exclude(e); return r; }
  // a <= b: every member of a is in b.
  constexpr bool operator<=(const TEnumSet& o) const { return (*this - o).Empty(); }
  constexpr bool operator==(const TEnumSet&) const = default;
};

}  // namespace gw
