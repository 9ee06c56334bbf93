#include "render/PrintEntries.h"

#include <charconv>
#include <optional>
#include <vector>

#include "picture/RegionRender.h"
#include "render/UsageError.h"
#include "triangle/CellFormula.h"
#include "triangle/RowRecurrence.h"

namespace {

// Entries printed a batch at a time.
constexpr std::uint64_t kBatch = 4096;

std::optional<TCellFormula> FormulaOf(const TRenderOptions& o) {
  const TDrawingSettings& s = o.Settings;
  return TCellFormula::For(s.K, s.L, s.M, s.Modulus, o.LockOnes);
}

void Append(std::string& text, std::uint64_t k, std::int32_t value) {
  char buffer[48];
  char* end = std::to_chars(buffer, buffer + 24, k).ptr;
  *end++ = ' ';
  end = std::to_chars(end, buffer + sizeof buffer - 1, value).ptr;
  *end++ = '\n';
  text.append(buffer, end);
}

}  // namespace

void CheckPrintable(const TRenderOptions& o) {
  const TDrawingSettings& s = o.Settings;
  const std::string refusal = RegionRowRefusal({s.K, s.L, s.M, s.Modulus}, o.LockOnes, o.Print.Row);
  if (!refusal.empty()) throw TUsageError(refusal);
}

void PrintEntries(const TRenderOptions& o, TWorkers* workers, std::ostream& out,
                  const std::function<void(int, int)>& progress) {
  CheckPrintable(o);
  const TPrintRequest& p = o.Print;
  const TDrawingSettings& s = o.Settings;
  std::string text;
  if (const std::optional<TCellFormula> formula = FormulaOf(o)) {
    std::vector<std::uint64_t> ks(kBatch);
    std::vector<std::int32_t> values(kBatch);
    for (std::uint64_t first = p.First;; first += kBatch) {
      const std::uint64_t count = std::min(kBatch, p.Last - first + 1);
      for (std::uint64_t j = 0; j < count; ++j) ks[j] = first + j;
      formula->Row(p.Row, {ks.data(), count}, {values.data(), count});
      text.clear();
      for (std::uint64_t j = 0; j < count; ++j) Append(text, ks[j], values[j]);
      out << text;
      if (p.Last - first < kBatch) break;  // the last batch; first + kBatch might pass 2^64 otherwise
    }
    return;
  }
  const int n = static_cast<int>(p.Row);
  TRowRecurrence rec;
  rec.UseWorkers(workers);
  rec.Start(n + 1);
  constexpr int kRowsAtOnce = 1024;
  const std::vector<std::uint8_t> lock(kRowsAtOnce, o.LockOnes ? 1 : 0);
  for (int row = 1; row <= n; row += kRowsAtOnce) {
    const int rows = std::min(kRowsAtOnce, n - row + 1);
    rec.AdvanceRows(row, {lock.data(), static_cast<std::size_t>(rows)}, s.K, s.L, s.M, s.Modulus);
    if (progress) progress(row + rows - 1, n + 1);
  }
  for (std::uint64_t k = p.First; k <= p.Last; ++k) {
    if (text.size() > (1 << 16)) {
      out << text;
      text.clear();
    }
    Append(text, k, rec.Value(static_cast<int>(k)));
  }
  out << text;
}
