// The exhaustive check of the digit counts, too long for the tests (which run
// a seeded sample of it): for every prime power p^e up to --max-modulus and
// every row below --rows, the entries not divisible by p^e, of the whole row
// and of --ranges random ranges of it, against Pascal's rule mod p^e; and the
// residues by Granville's theorem where p^e is at most --max-residue-modulus.
//
//   count_sweep [--max-modulus M] [--rows R] [--ranges N] [--max-residue-modulus Q] [--seed S]
//
// Prints what it checked and exits 1 at the first mismatch, naming it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "triangle/CellCounts.h"
#include "triangle/PrimePowerResidues.h"
#include "triangle/ValuationCounts.h"

namespace {

struct TOptions {
  std::uint32_t MaxModulus = 1024;
  int Rows = 2000;
  int Ranges = 3;
  std::uint32_t MaxResidueModulus = 128;
  std::uint64_t Seed = 1;
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--max-modulus") o.MaxModulus = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    else if (name == "--rows") o.Rows = std::atoi(value);
    else if (name == "--ranges") o.Ranges = std::atoi(value);
    else if (name == "--max-residue-modulus") o.MaxResidueModulus = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
    else if (name == "--seed") o.Seed = std::strtoull(value, nullptr, 10);
    else return false;
  }
  return (argc % 2) == 1 && o.Rows > 0 && o.MaxModulus <= 65536;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: %s [--max-modulus M] [--rows R] [--ranges N] [--max-residue-modulus Q] [--seed S]\n",
                 argv[0]);
    return 2;
  }
  std::mt19937_64 random(o.Seed);
  std::uint64_t rows = 0;
  for (std::uint32_t p = 2; p <= o.MaxModulus; ++p) {
    if (!IsPrime(p)) continue;
    std::uint32_t m = p;
    for (int e = 1; m <= o.MaxModulus; ++e, m *= p) {
      std::optional<TPrimePowerResidues> granville;
      if (m <= o.MaxResidueModulus) granville.emplace(p, e);
      std::vector<std::uint32_t> row{1 % m};
      for (int n = 0; n < o.Rows; ++n) {
        if (n > 0) {
          row.push_back(0);
          for (std::size_t k = row.size() - 1; k > 0; --k) row[k] = (row[k] + row[k - 1]) % m;
        }
        const auto u = static_cast<std::uint64_t>(n);
        for (int r = 0; r <= o.Ranges; ++r) {
          std::uint64_t a = 0, b = u;
          if (r > 0) {
            a = random() % (u + 1);
            b = random() % (u + 1);
            if (a > b) std::swap(a, b);
          }
          TCellCount plain = 0;
          std::vector<TCellCount> byResidue(m, 0);
          for (std::uint64_t k = a; k <= b; ++k) {
            plain += row[k] != 0 ? 1 : 0;
            ++byResidue[row[k]];
          }
          if (NonZeroUnderPrimePower(p, e, {u, u, a, b}) != plain) {
            std::printf("MISMATCH: not 0 mod %u^%d, row %d, entries %llu to %llu\n", p, e, n,
                        static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
            return 1;
          }
          if (granville) {
            std::vector<TCellCount> got(m, 0);
            granville->AddEntries(u, a, b, got);
            if (got != byResidue) {
              std::printf("MISMATCH: residues mod %u^%d, row %d, entries %llu to %llu\n", p, e, n,
                          static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
              return 1;
            }
          }
        }
        ++rows;
      }
    }
  }
  std::printf("%llu rows of prime powers up to %u agree with Pascal's rule\n", static_cast<unsigned long long>(rows),
              o.MaxModulus);
  return 0;
}
