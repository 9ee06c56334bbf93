/*
 * Answers questions about single numbers and cells by trial division and by walking base-p digits
 * from the lowest up, so a deeper row costs only a few more steps.
 */
#include "triangle/NumberTheory.h"

#include <algorithm>

std::vector<std::uint32_t> PrimeFactors(std::uint32_t m) {
  std::vector<std::uint32_t> primes;
  for (std::uint32_t p = 2; static_cast<std::uint64_t>(p) * p <= m; ++p) {
    if (m % p != 0) continue;
    primes.push_back(p);
    while (m % p == 0) m /= p;
  }
  // What is left above 1 has no smaller factor, so it is prime: 12 leaves 3 after p = 2.
  if (m > 1) primes.push_back(m);
  return primes;
}

int KummerCarries(std::uint64_t n, std::uint64_t k, std::uint32_t p) {
  std::uint64_t a = k;
  std::uint64_t b = n - k;
  int carries = 0;
  std::uint64_t carry = 0;
  // For C(4, 2) = 6 and p = 2, adding 10 + 10 carries once, matching the single factor 2.
  while (a != 0 || b != 0 || carry != 0) {
    const std::uint64_t sum = a % p + b % p + carry;
    carry = sum >= p ? 1 : 0;
    carries += static_cast<int>(carry);
    a /= p;
    b /= p;
  }
  return carries;
}

int Valuation(std::uint64_t v, std::uint32_t p) {
  if (v == 0) return -1;
  int e = 0;
  while (v % p == 0) {
    v /= p;
    ++e;
  }
  return e;
}

std::uint64_t FineCount(std::uint64_t n, std::uint32_t p) {
  std::uint64_t count = 1;
  // Row 5 is 101 in base 2, so the count is 2 * 1 * 2 = 4.
  while (n != 0) {
    count *= n % p + 1;
    n /= p;
  }
  return count;
}

std::string BaseDigits(std::uint64_t n, std::uint32_t p) {
  // Digits from the lowest, then turned around; a digit of 10 or more is
  // written as "[d]", reversed here so that it reads right at the end.
  std::string out;
  // Runs at least once so that 0 gives the digit 0.
  do {
    const std::uint64_t d = n % p;
    if (d < 10) {
      out.push_back(static_cast<char>('0' + d));
    } else {
      out.push_back(']');
      const std::string number = std::to_string(d);
      out.append(number.rbegin(), number.rend());
      out.push_back('[');
    }
    n /= p;
  } while (n != 0);
  std::reverse(out.begin(), out.end());
  return out;
}
