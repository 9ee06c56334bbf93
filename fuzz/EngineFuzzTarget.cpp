// libFuzzer target: the fuzzer's bytes choose a case; the engine's rows and
// picture must agree with the plain loop and the literal colour passes.
//
//   clang++ -fsanitize=fuzzer,address,undefined ... (see fuzz/CMakeLists.txt)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EngineCheck.h"
#include "triangle/Workers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const TWordSource next = [&] {
    std::uint32_t w = 0;
    for (int b = 0; b < 4; ++b) w = (w << 8) | (at < size ? data[at++] : 0U);
    return w;
  };
  const TEngineCase c = DrawCase(next, 1500);
  static TWorkers workers(3);
  TCheckResult r = CheckRows(c);
  if (r.Mismatch.empty()) r = CheckBlockedRows(c, workers);
  if (r.Mismatch.empty() && c.Range <= 400) {
    TEngineCase small = c;
    small.Modulus = 1 + small.Modulus % 64;
    r = CheckPicture(small, (next() & 1) != 0);
  }
  if (!r.Mismatch.empty()) {
    std::fprintf(stderr, "MISMATCH: %s\n", r.Mismatch.c_str());
    std::abort();
  }
  return 0;
}
