#include "palette/Random.h"

TRandomSource& ProgramRandom() {
  static TRandomSource source;
  return source;
}

void TRandomSource::Discard(std::uint64_t count) {
  // One step is s -> a*s + 1; k steps are s -> A*s + C. Square and multiply on
  // the pair (A, C), all mod 2^64 by unsigned wrapping.
  std::uint64_t a = kMultiplier;
  std::uint64_t c = 1;
  std::uint64_t totalA = 1;
  std::uint64_t totalC = 0;
  while (count != 0) {
    if ((count & 1U) != 0) {
      totalA *= a;
      totalC = totalC * a + c;
    }
    c = c * a + c;
    a *= a;
    count >>= 1U;
  }
  state_ = totalA * state_ + totalC;
}
