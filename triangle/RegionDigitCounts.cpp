/*
 * Counts cells of rows and positions by capped carry count without visiting them, as a programme
 * over base-p digits. The constructor tables, for each pair of bound digits, how the sixteen
 * states pass into one another; RunDigits then carries a vector of counts through these tables,
 * lowest digit first. PrefixOf runs all digits and keeps the end states that meet both bounds.
 * PrefixesOf splits the digits, running the low ones for each bound and the high ones backwards
 * once for each distinct high part, then joins the two at their shared state. Region combines four
 * prefixes. After construction the tables are just read.
 */
#include "triangle/RegionDigitCounts.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A state's bits: the carry of k + r, the carry of k + (p^D - 1 - r) + 1,
// low digits of n below N's, low digits of u + p^D below U + p^D's.
constexpr int kCarryN = 1;
constexpr int kCarryU = 2;
// A below bit speaks of the digits read so far, and a later, higher digit may overturn it.
constexpr int kBelowN = 4;
constexpr int kBelowU = 8;
constexpr int kStates = 16;
// Before any digit: no carry into k + r, the + 1 of u + p^D as a carry.
constexpr int kStart = kCarryU;

}  // namespace

TRegionDigitCounts::TRegionDigitCounts(std::uint32_t p, int cap, std::uint64_t lastRow) : p_(p), cap_(cap) {
  // With p at most 7 a digit has at most 49 pairs (k, r), so the Times of a step fits its eight
  // bits.
  if (!Supports(p)) throw std::invalid_argument("regions are counted by digits under 2, 3, 5 and 7, not " + std::to_string(p));
  // The prefix methods size their stack buffers by kMaxCap, so a larger cap would overrun them.
  if (cap < 1 || cap > kMaxCap) throw std::invalid_argument("the cap on carries is 1 to " + std::to_string(kMaxCap));
  // This limit keeps power_ below about 7 * 10^18, so it and power_ + N + 1 fit in 64 bits and the
  // casts of N to a signed type are exact.
  if (lastRow > kMaxRow) throw std::invalid_argument("rows go to 10^18");
  // N <= lastRow + 1 and u + p^D <= p^D + N + 1 < 2 p^D: p^D >= lastRow + 3.
  digits_ = 0;
  power_ = 1;
  // For p = 2 and lastRow = 5 this stops at 8, with three digits: N is at most 6 and u + 8 at most
  // 15, so one top digit of 0 or 1 is enough.
  while (power_ < lastRow + 3) {
    power_ *= p;
    ++digits_;
  }
  steps_.resize(static_cast<std::size_t>(p) * p);
  for (std::uint32_t nd = 0; nd < p; ++nd) {
    for (std::uint32_t vd = 0; vd < p; ++vd) {
      std::vector<TStep>& steps = steps_[nd * p + vd];
      for (int s = 0; s < kStates; ++s) {
        // Digit pairs that lead to the same state are merged into one step with a multiplicity, so
        // later passes loop over steps and not over all p * p pairs.
        std::array<int, kStates> times{};
        const std::uint32_t cn = (s & kCarryN) != 0 ? 1 : 0;
        const std::uint32_t cu = (s & kCarryU) != 0 ? 1 : 0;
        for (std::uint32_t k = 0; k < p; ++k) {
          for (std::uint32_t r = 0; r < p; ++r) {
            // For p = 3, k = r = 2 and both carries set, n = 5 gives digit 2 with a carry, and u =
            // 2 + 0 + 1 = 3 gives digit 0 with a carry.
            const std::uint32_t n = k + r + cn;
            const std::uint32_t u = k + (p - 1 - r) + cu;
            const std::uint32_t ndigit = n % p;
            const std::uint32_t udigit = u % p;
            int to = (n >= p ? kCarryN : 0) | (u >= p ? kCarryU : 0);
            // Digits come lowest first, so the newest one outweighs all before it: a smaller digit
            // sets the bit, a larger clears it, and an equal one keeps the earlier verdict.
            if (ndigit < nd || (ndigit == nd && (s & kBelowN) != 0)) to |= kBelowN;
            if (udigit < vd || (udigit == vd && (s & kBelowU) != 0)) to |= kBelowU;
            ++times[static_cast<std::size_t>(to)];
          }
        }
        for (int to = 0; to < kStates; ++to) {
          if (times[static_cast<std::size_t>(to)] == 0) continue;
          steps.push_back({static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(to),
                           static_cast<std::uint8_t>(times[static_cast<std::size_t>(to)])});
        }
      }
    }
  }
}

// The programme over `digits` digits for `Classes` classes known when compiled
// (0: `classes` at run time), from the start state to the counts of each
// state, left in a.
template <class T, int Classes>
T* RunDigits(std::span<const std::vector<TRegionDigitCounts::TStep>> table, std::uint32_t p, int digits, int classes,
             std::uint64_t rest, std::uint64_t& v, T* a, T* b) {
  // Makes the class count a constant, so the inner loops below have a fixed length.
  if constexpr (Classes > 0) classes = Classes;
  const int cap = classes - 1;
  const auto used = static_cast<std::size_t>(kStates * classes);
  std::fill_n(a, used, T{0});
  a[static_cast<std::size_t>(kStart * classes)] = 1;
  // Bit s is set while state s can be reached; steps out of other states would add zeros and are
  // skipped.
  unsigned alive = 1U << kStart;
  for (int i = 0; i < digits; ++i) {
    const std::vector<TRegionDigitCounts::TStep>& steps = table[(rest % p) * p + v % p];
    rest /= p;
    // v is a reference: after the last digit the caller finds in it what lies above the digits
    // read. PrefixOf needs this as its top digit.
    v /= p;
    std::fill_n(b, used, T{0});
    unsigned next = 0;
    for (const TRegionDigitCounts::TStep& step : steps) {
      if ((alive >> step.From & 1U) == 0) continue;
      const T* from = a + static_cast<std::size_t>(step.From) * static_cast<std::size_t>(classes);
      T* to = b + static_cast<std::size_t>(step.To) * static_cast<std::size_t>(classes);
      const T times = step.Times;
      if constexpr (Classes > 0) {
        // A carry out of k + r at this digit is one more factor of p, so the counts move up a
        // class; the last class keeps its own as well, since it stands for cap or more.
        if ((step.To & kCarryN) != 0) {
          for (int c = 0; c + 1 < Classes; ++c) to[c + 1] += times * from[c];
          to[Classes - 1] += times * from[Classes - 1];
        } else {
          for (int c = 0; c < Classes; ++c) to[c] += times * from[c];
        }
      } else {
        // After i digits at most i carries: classes 0 ... min(i, cap).
        const int top = std::min(i, cap);
        if ((step.To & kCarryN) != 0) {
          for (int c = 0; c < top; ++c) to[c + 1] += times * from[c];
          // Below the cap the highest class in use moves to a new one, which still fits as top + 1
          // <= cap.
          if (top == cap) to[cap] += times * from[cap];
          else to[top + 1] += times * from[top];
        } else {
          for (int c = 0; c <= top; ++c) to[c] += times * from[c];
        }
      }
      next |= 1U << step.To;
    }
    // The buffers change roles at each digit, so the result ends in either one, by the parity of
    // digits; callers must use the returned pointer.
    std::swap(a, b);
    alive = next;
  }
  return a;
}

// For p = 2, cap 1, N = 3 and U = 1 the cells are (0,0), (1,0), (2,0) and (2,1); the last has one
// carry, so 3 is added to out[0] and 1 to out[1].
template <class T>
void TRegionDigitCounts::PrefixOf(std::uint64_t N, std::int64_t U, std::span<T> out) const {
  if (out.size() != static_cast<std::size_t>(Classes())) throw std::invalid_argument("one count a class");
  if (N + 3 > power_ + 1) throw std::invalid_argument("a row past the counter's last");
  if (N == 0) return;
  const auto n = static_cast<std::int64_t>(N);
  // Rows below N have u from -(N-1) to N-1, so U = -N already takes no cell and U = N + 1 all of
  // them; clamping changes no count and keeps v in range.
  U = std::clamp<std::int64_t>(U, -n, n + 1);
  // U + p^D, in 0 ... 2 p^D: digits 0 ... D-1 and a top digit of 0 or 1.
  std::uint64_t v = U < 0 ? power_ - static_cast<std::uint64_t>(-U) : power_ + static_cast<std::uint64_t>(U);
  const int classes = Classes();
  // Left unset here: RunDigits clears the part it uses, which depends on the class count.
  std::array<T, kStates*(kMaxCap + 1)> first;
  std::array<T, kStates*(kMaxCap + 1)> second;
  const std::span<const std::vector<TStep>> table(steps_);
  T* a = nullptr;
  switch (classes) {
    case 2: a = RunDigits<T, 2>(table, p_, digits_, classes, N, v, first.data(), second.data()); break;
    case 3: a = RunDigits<T, 3>(table, p_, digits_, classes, N, v, first.data(), second.data()); break;
    case 4: a = RunDigits<T, 4>(table, p_, digits_, classes, N, v, first.data(), second.data()); break;
    case 5: a = RunDigits<T, 5>(table, p_, digits_, classes, N, v, first.data(), second.data()); break;
    default: a = RunDigits<T, 0>(table, p_, digits_, classes, N, v, first.data(), second.data()); break;
  }
  // n < N: no carry out of k + r (n < p^D) and its digits below N's.
  // u < U: u + p^D, with its top digit, below U + p^D.
  for (int s = 0; s < kStates; ++s) {
    if ((s & kCarryN) != 0 || (s & kBelowN) == 0) continue;
    const std::uint64_t top = (s & kCarryU) != 0 ? 1 : 0;
    // The carry out of the last digit is the top digit of u + p^D. With p^D = 8 and U = 1, v is 9,
    // top digit 1: u = -2 gives 6, top digit 0, and passes at once, while u = 0 gives 8, an equal
    // top digit, and passes by its low digits 0 < 1.
    if (!(top < v || (top == v && (s & kBelowU) != 0))) continue;
    const T* counts = a + static_cast<std::size_t>(s) * static_cast<std::size_t>(classes);
    for (int c = 0; c < classes; ++c) out[static_cast<std::size_t>(c)] += counts[c];
  }
}

template <class T>
void TRegionDigitCounts::PrefixesOf(std::uint64_t N, std::span<const std::int64_t> us, std::span<T> out) const {
  const auto classes = static_cast<std::size_t>(Classes());
  if (out.size() != us.size() * classes) throw std::invalid_argument("one count a class for each U");
  if (N + 3 > power_ + 1) throw std::invalid_argument("a row past the counter's last");
  if (N == 0 || us.empty()) return;
  const auto n = static_cast<std::int64_t>(N);
  // The same clamp and shift as in PrefixOf, so both give the same counts.
  const auto shifted = [&](std::int64_t U) {
    U = std::clamp<std::int64_t>(U, -n, n + 1);
    return U < 0 ? power_ - static_cast<std::uint64_t>(-U) : power_ + static_cast<std::uint64_t>(U);
  };
  std::uint64_t lowest = UINT64_MAX;
  std::uint64_t highest = 0;
  for (const std::int64_t U : us) {
    lowest = std::min(lowest, shifted(U));
    highest = std::max(highest, shifted(U));
  }
  // The low digits: enough that the U values take a few high parts at most.
  int split = 0;
  std::uint64_t unit = 1;
  // On leaving, the spread is below 3 * unit, so at most four high parts occur. For p = 2 and a
  // spread of 100, unit goes up to 64 (100 / 32 = 3, 100 / 64 = 1) and split is 6. A spread of 2
  // or less leaves split at 0, and all the work is in the high part.
  while (split < digits_ && (highest - lowest) / unit > 2) {
    unit *= p_;
    ++split;
  }
  const std::span<const std::vector<TStep>> table(steps_);
  const std::size_t used = kStates * classes;
  std::vector<std::uint64_t> keys;  // the high parts met, v / p^split
  std::vector<T> highs;             // for each: completions by state and carries, kStates x classes
  std::vector<T> next(used);
  // The pointer returned goes into highs, which may move when another high part is added, so it
  // holds until the next call.
  const auto highOf = [&](std::uint64_t v) -> const T* {
    const std::uint64_t key = v / unit;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return highs.data() + i * used;
    }
    // Backwards from the top: which states, after the low digits, end with n < N and u < U.
    std::vector<std::uint32_t> nDigits(static_cast<std::size_t>(digits_));
    std::vector<std::uint32_t> vDigits(static_cast<std::size_t>(digits_));
    std::uint64_t rest = N;
    std::uint64_t vr = v;
    for (int i = 0; i < digits_; ++i) {
      nDigits[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(rest % p_);
      vDigits[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(vr % p_);
      rest /= p_;
      vr /= p_;
    }
    std::vector<T> h(used, T{0});
    for (int s = 0; s < kStates; ++s) {
      if ((s & kCarryN) != 0 || (s & kBelowN) == 0) continue;
      const std::uint64_t top = (s & kCarryU) != 0 ? 1 : 0;
      // With no digits left there is one way to finish, with no further carry, from each accepted
      // state: the same test as at the end of PrefixOf.
      if (top < vr || (top == vr && (s & kBelowU) != 0)) h[static_cast<std::size_t>(s) * classes] = 1;
    }
    const int cap = Cap();
    for (int i = digits_ - 1; i >= split; --i) {
      std::fill(next.begin(), next.end(), T{0});
      const std::vector<TStep>& steps =
          table[nDigits[static_cast<std::size_t>(i)] * p_ + vDigits[static_cast<std::size_t>(i)]];
      for (const TStep& step : steps) {
        const T* to = h.data() + static_cast<std::size_t>(step.To) * classes;
        T* from = next.data() + static_cast<std::size_t>(step.From) * classes;
        const T times = step.Times;
        // Here h counts by state and by the carries still to come. Going back over a step, the
        // carry it makes is added to those after it, so j completions from To count as j + 1 from
        // From.
        if ((step.To & kCarryN) != 0) {
          for (int j = 0; j < cap; ++j) from[j + 1] += times * to[j];
          from[cap] += times * to[cap];
        } else {
          for (int j = 0; j <= cap; ++j) from[j] += times * to[j];
        }
      }
      h.swap(next);
    }
    keys.push_back(key);
    highs.insert(highs.end(), h.begin(), h.end());
    return highs.data() + (keys.size() - 1) * used;
  };
  std::array<T, kStates*(kMaxCap + 1)> first;
  std::array<T, kStates*(kMaxCap + 1)> second;
  const int cap = Cap();
  for (std::size_t i = 0; i < us.size(); ++i) {
    const std::uint64_t v = shifted(us[i]);
    const T* high = highOf(v);
    // A copy, as RunDigits divides its argument down.
    std::uint64_t low = v;
    T* a = nullptr;
    const auto c = static_cast<int>(classes);
    // Runs just the split low digits; N is passed whole, since its higher digits are not read.
    switch (classes) {
      case 2: a = RunDigits<T, 2>(table, p_, split, c, N, low, first.data(), second.data()); break;
      case 3: a = RunDigits<T, 3>(table, p_, split, c, N, low, first.data(), second.data()); break;
      case 4: a = RunDigits<T, 4>(table, p_, split, c, N, low, first.data(), second.data()); break;
      default: a = RunDigits<T, 0>(table, p_, split, c, N, low, first.data(), second.data()); break;
    }
    T* into = out.data() + i * classes;
    for (std::size_t s = 0; s < kStates; ++s) {
      const T* lowCounts = a + s * classes;
      const T* completions = high + s * classes;
      for (int x = 0; x <= cap; ++x) {
        if (lowCounts[x] == 0) continue;
        // The state left by the low digits is the one the high digits start from, so each low way
        // pairs with each completion of the same state. Capping both parts first loses nothing:
        // with cap 3, 2 low and 2 high carries go to class 3.
        for (int j = 0; j <= cap; ++j) into[std::min(x + j, cap)] += lowCounts[x] * completions[j];
      }
    }
  }
}

void TRegionDigitCounts::Prefixes(std::uint64_t N, std::span<const std::int64_t> us,
                                  std::span<std::uint64_t> out) const {
  // Sums and products here wrap modulo 2^64, which differences of prefixes cancel again.
  PrefixesOf(N, us, out);
}

void TRegionDigitCounts::Prefixes(std::uint64_t N, std::span<const std::int64_t> us, std::span<TCellCount> out) const {
  PrefixesOf(N, us, out);
}

void TRegionDigitCounts::Prefix(std::uint64_t N, std::int64_t U, std::span<std::uint64_t> out) const {
  PrefixOf(N, U, out);
}

void TRegionDigitCounts::Prefix(std::uint64_t N, std::int64_t U, std::span<TCellCount> out) const {
  PrefixOf(N, U, out);
}

void TRegionDigitCounts::Region(std::uint64_t n0, std::uint64_t n1, std::int64_t u0, std::int64_t u1,
                                std::span<TCellCount> out) const {
  if (out.size() != static_cast<std::size_t>(Classes())) throw std::invalid_argument("one count a class");
  // Prefix adds to its output, so old contents must be cleared first; an empty region then also
  // leaves zeros.
  std::fill(out.begin(), out.end(), TCellCount{0});
  if (n1 <= n0 || u1 <= u0) return;
  // Counts modulo 2^128 cancel exactly: the region's own are below 2^128.
  std::vector<TCellCount> minus(out.size(), 0);
  // For p = 2, cap 1, rows 1 to 2 and u from 0 to 1, the four prefixes are {4,1}, {0,0}, {1,0} and
  // {2,0}; {4,1} less {3,0} leaves {1,1}, the cells (1,1) and (2,1). The largest row bound goes
  // first, so one past the limit throws before anything is added.
  Prefix(n1, u1, out);
  Prefix(n0, u0, out);
  Prefix(n0, u1, minus);
  Prefix(n1, u0, minus);
  for (std::size_t c = 0; c < out.size(); ++c) out[c] -= minus[c];
}
