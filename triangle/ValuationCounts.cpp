#include "triangle/ValuationCounts.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// A range of digits x0 ... x1 that compare alike with a bound's low and high
// digits: each is below, equal to or above them (-1, 0, 1).
struct TDigitRange {
  std::int64_t X0;
  std::int64_t X1;
  int ToLow;
  int ToHigh;
};

// The digits 0 ... p-1 cut where their comparison with lo or hi changes.
std::vector<TDigitRange> DigitRanges(std::int64_t p, std::int64_t lo, std::int64_t hi) {
  std::array<std::int64_t, 6> cuts{0, lo, lo + 1, hi, hi + 1, p};
  std::sort(cuts.begin(), cuts.end());
  std::vector<TDigitRange> ranges;
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::int64_t x0 = cuts[i];
    const std::int64_t x1 = std::min(cuts[i + 1], p) - 1;
    if (x0 > x1 || x0 >= p) continue;
    const auto compare = [](std::int64_t x, std::int64_t b) { return x < b ? -1 : x > b ? 1 : 0; };
    ranges.push_back({x0, x1, compare(x0, lo), compare(x0, hi)});
  }
  return ranges;
}

// Pairs x in [x0, x1], y in [y0, y1] with y - x >= t.
std::int64_t PairsAtLeast(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1, std::int64_t t) {
  if (x0 > x1 || y0 > y1) return 0;
  // For x <= y0 - t every y counts; for y0 - t < x <= y1 - t, y1 - x - t + 1 of them.
  std::int64_t count = 0;
  const std::int64_t allTo = std::min(x1, y0 - t);
  if (allTo >= x0) count += (allTo - x0 + 1) * (y1 - y0 + 1);
  const std::int64_t from = std::max(x0, y0 - t + 1);
  const std::int64_t to = std::min(x1, y1 - t);
  if (from <= to) {
    // sum over x of (y1 - t + 1 - x), an arithmetic series
    const std::int64_t first = y1 - t + 1 - from;
    const std::int64_t last = y1 - t + 1 - to;
    count += (first + last) * (to - from + 1) / 2;
  }
  return count;
}

std::vector<std::uint32_t> DigitsOf(std::uint64_t x, std::uint32_t p, std::size_t size) {
  std::vector<std::uint32_t> digits(size, 0);
  for (std::size_t i = 0; i < size && x > 0; ++i, x /= p) digits[i] = static_cast<std::uint32_t>(x % p);
  return digits;
}

// The new "low digits so far at least the bound's" and "at most" flags.
bool AtLeast(int toLow, bool before) { return toLow > 0 || (toLow == 0 && before); }
bool AtMost(int toHigh, bool before) { return toHigh < 0 || (toHigh == 0 && before); }

}  // namespace

std::vector<TCellCount> ValuationHistogram(std::uint32_t p, int cap, const TCellBox& box) {
  if (!IsPrime(p) || p > 65535) throw std::invalid_argument("The count needs a prime below 2^16");
  if (cap < 0) throw std::invalid_argument("The valuations counted are at least 0");
  if (box.NLast == ~std::uint64_t{0}) throw std::invalid_argument("Rows up to 2^64 - 2");
  std::vector<TCellCount> histogram(static_cast<std::size_t>(cap) + 1, 0);
  const std::uint64_t kLast = std::min(box.KLast, box.NLast);
  if (box.NFirst > box.NLast || box.KFirst > kLast) return histogram;
  std::size_t digits = 1;
  for (std::uint64_t x = box.NLast; x >= p; x /= p) ++digits;
  const std::vector<std::uint32_t> nLo = DigitsOf(box.NFirst, p, digits);
  const std::vector<std::uint32_t> nHi = DigitsOf(box.NLast, p, digits);
  const std::vector<std::uint32_t> kLo = DigitsOf(box.KFirst, p, digits);
  const std::vector<std::uint32_t> kHi = DigitsOf(kLast, p, digits);

  // State: the borrow into the next digit, the borrows so far (capped), and
  // four flags: the low digits of n (of k) as a number are at least those of
  // the lower bound, at most those of the upper. All flags start true: no
  // digits are equal to no digits.
  constexpr int kFlags = 16;
  const std::size_t classes = static_cast<std::size_t>(cap) + 1;
  const auto at = [&](int borrow, std::size_t c, int flags) {
    return (static_cast<std::size_t>(borrow) * classes + c) * kFlags + static_cast<std::size_t>(flags);
  };
  std::vector<TCellCount> states(2 * classes * kFlags, 0);
  std::vector<TCellCount> next(states.size(), 0);
  states[at(0, 0, kFlags - 1)] = 1;
  const auto P = static_cast<std::int64_t>(p);
  for (std::size_t d = 0; d < digits; ++d) {
    std::fill(next.begin(), next.end(), 0);
    // One row: n's digit is fixed (its flags stay true); the other digits would only feed states that die.
    const std::vector<TDigitRange> nRanges =
        box.NFirst == box.NLast ? std::vector<TDigitRange>{{nLo[d], nLo[d], 0, 0}} : DigitRanges(P, nLo[d], nHi[d]);
    const std::vector<TDigitRange> kRanges = DigitRanges(P, kLo[d], kHi[d]);
    for (int borrow = 0; borrow < 2; ++borrow) {
      for (int flags = 0; flags < kFlags; ++flags) {
        // The borrows so far are carried along: what the digits do depends only on the borrow in and the flags.
        bool any = false;
        for (std::size_t c = 0; c < classes && !any; ++c) any = states[at(borrow, c, flags)] != 0;
        if (!any) continue;
        for (const TDigitRange& nr : nRanges) {
          const int nFlags = (AtLeast(nr.ToLow, (flags & 1) != 0) ? 1 : 0) | (AtMost(nr.ToHigh, (flags & 2) != 0) ? 2 : 0);
          for (const TDigitRange& kr : kRanges) {
            const int newFlags = nFlags | (AtLeast(kr.ToLow, (flags & 4) != 0) ? 4 : 0) |
                                 (AtMost(kr.ToHigh, (flags & 8) != 0) ? 8 : 0);
            // Digit x of n, y of k: a borrow out when x - y - borrow < 0, that is y - x >= 1 - borrow.
            const std::int64_t pairs = (nr.X1 - nr.X0 + 1) * (kr.X1 - kr.X0 + 1);
            const std::int64_t borrowing = PairsAtLeast(nr.X0, nr.X1, kr.X0, kr.X1, 1 - borrow);
            const auto keep = static_cast<TCellCount>(pairs - borrowing);
            const auto take = static_cast<TCellCount>(borrowing);
            for (std::size_t c = 0; c < classes; ++c) {
              const TCellCount ways = states[at(borrow, c, flags)];
              if (ways == 0) continue;
              if (keep != 0) next[at(0, c, newFlags)] += ways * keep;
              if (take != 0) next[at(1, std::min(c + 1, classes - 1), newFlags)] += ways * take;
            }
          }
        }
      }
    }
    states.swap(next);
  }
  // k <= n: no borrow out of the top digit; both within their bounds.
  for (std::size_t c = 0; c < classes; ++c) histogram[c] = states[at(0, c, kFlags - 1)];
  return histogram;
}

std::vector<TCellCount> FullValuationHistogram(std::uint32_t p, const TCellBox& box) {
  // k <= n <= NLast has at most as many borrows as NLast has digits less one.
  int digits = 1;
  for (std::uint64_t x = box.NLast; x >= p; x /= p) ++digits;
  std::vector<TCellCount> histogram = ValuationHistogram(p, digits, box);
  histogram.pop_back();  // always 0: the lumped class past the largest
  return histogram;
}

TCellCount NonZeroUnderPrimePower(std::uint32_t p, int e, const TCellBox& box) {
  const std::vector<TCellCount> histogram = ValuationHistogram(p, e, box);
  TCellCount nonZero = 0;
  for (int j = 0; j < e; ++j) nonZero += histogram[static_cast<std::size_t>(j)];
  return nonZero;
}

bool PrimePowerOf(std::uint32_t m, std::uint32_t& p, int& e) {
  if (m < 2) return false;
  std::uint32_t d = 2;
  while (m % d != 0) ++d;  // the least prime factor
  int count = 0;
  while (m % d == 0) {
    m /= d;
    ++count;
  }
  if (m != 1) return false;
  p = d;
  e = count;
  return true;
}
