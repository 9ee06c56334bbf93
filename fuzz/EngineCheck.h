#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Draws the parameters of one case: coefficients, modulus, range and the
// Lock Ones state of every row. A source of 32-bit words (random, or the
// bytes of a fuzzer's input) decides them.
struct TEngineCase {
  std::int32_t K = 1;
  std::int32_t L = 1;
  std::int32_t M = 0;
  std::int32_t Modulus = 2;
  int Range = 2;
  std::uint32_t LockPattern = 0;  // how Lock Ones changes from row to row
  std::uint64_t LockSeed = 0;
  // When not empty, the engine is told that only these entries are read, as a
  // drawing does, which lets it compute them directly instead of whole rows.
  std::vector<int> Samples;

  bool LockAt(int n) const;
  std::string Describe() const;
};

using TWordSource = std::function<std::uint32_t()>;

// A case whose rows number at most maxRange (at least 2).
TEngineCase DrawCase(const TWordSource& next, int maxRange);

struct TCheckResult {
  long long Rows = 0;
  long long Cells = 0;
  std::string Mismatch;  // empty when every entry agreed
};

// Runs the engine and the plain loop side by side over every row of the case
// and compares every entry, or every sampled entry.
TCheckResult CheckRows(const TEngineCase& c);

class TWorkers;

// The same on `workers`, the rows computed by AdvanceRows in chunks of random
// lengths (from the case's seed), split into stretches as narrow as one
// entry or by the engine's defaults; every sampled value of every row, or
// every entry of the last row of each chunk, against the plain loop.
TCheckResult CheckBlockedRows(const TEngineCase& c, TWorkers& workers);

// Paints the case with the drawing engine (every row, and only where it stays
// visible with rows read straight from n and k where that is exact) and with
// the colour passes done literally, one pass per colour over every cell, and
// compares the pictures.
TCheckResult CheckPicture(const TEngineCase& c, bool remainderMode);
