#include "explore/BinomialDigits.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

__extension__ using TWide = unsigned __int128;

// Limbs of 9 decimal digits, least significant first.
constexpr std::uint32_t kLimb = 1'000'000'000;

void Multiply(std::vector<std::uint32_t>& limbs, std::uint64_t factor) {
  TWide carry = 0;
  for (std::uint32_t& limb : limbs) {
    const TWide product = static_cast<TWide>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(product % kLimb);
    carry = product / kLimb;
  }
  while (carry != 0) {
    limbs.push_back(static_cast<std::uint32_t>(carry % kLimb));
    carry /= kLimb;
  }
}

// The quotient, which the caller knows to be exact.
void Divide(std::vector<std::uint32_t>& limbs, std::uint64_t divisor) {
  TWide rest = 0;
  for (std::size_t i = limbs.size(); i-- > 0;) {
    const TWide part = rest * kLimb + limbs[i];
    limbs[i] = static_cast<std::uint32_t>(part / divisor);
    rest = part % divisor;
  }
  while (limbs.size() > 1 && limbs.back() == 0) limbs.pop_back();
}

std::string Decimal(const std::vector<std::uint32_t>& limbs) {
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

}  // namespace

std::optional<std::string> BinomialDigits(std::uint64_t n, std::uint64_t k, int maxDigits) {
  if (k > n) return std::string("0");
  const std::uint64_t j = std::min(k, n - k);
  // log10 C(n, j) from the log gamma function, only to refuse early what is
  // far too long; the exact count is checked at the end.
  const double ln = std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(j) + 1) -
                    std::lgamma(static_cast<double>(n - j) + 1);
  if (ln / std::log(10.0) > maxDigits + 2) return std::nullopt;
  std::vector<std::uint32_t> limbs{1};
  // After step i the limbs hold C(n - j + i, i).
  for (std::uint64_t i = 1; i <= j; ++i) {
    Multiply(limbs, n - j + i);
    Divide(limbs, i);
  }
  std::string text = Decimal(limbs);
  if (static_cast<int>(text.size()) > maxDigits) return std::nullopt;
  return text;
}
