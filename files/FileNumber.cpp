/*
 * Folds a time stamp into a five-digit number: t = 45123.125 gives day part 23 and step part 500,
 * so 23500.
 */
#include "files/FileNumber.h"

#include <cstdint>
#include <stdexcept>

namespace {

constexpr double kStepsPerDay = 100000.0;
// Keeps t * kStepsPerDay well inside 64 bits (about 27 billion years).
constexpr double kLargestTimeStamp = 1e13;

}  // namespace

int FileNumber(double t) {
  // Written as a negation so that NaN, which fails both comparisons, is refused too.
  if (!(t >= 0.0 && t < kLargestTimeStamp)) throw std::domain_error("The clock gives no date to name the picture by");
  const auto day = static_cast<std::int64_t>(t);
  const auto step = static_cast<std::int64_t>(t * kStepsPerDay);
  return static_cast<int>(day % 100 * 1000 + step % 1000);
}
