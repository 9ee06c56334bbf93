/*
 * Prints a stretch of one row's entries as text. PrintEntries runs CheckPrintable itself before
 * reading, so a refused row throws with nothing written; ReadRowEntries then hands over batches,
 * each formatted into one reused string and sent to the stream in a single write.
 */
#include "render/PrintEntries.h"

#include <charconv>
#include <string>

#include "picture/RegionRender.h"
#include "picture/RowEntries.h"
#include "render/UsageError.h"

namespace {

void Append(std::string& text, std::uint64_t k, std::int32_t value) {
  // k takes at most 20 digits and value at most 11 characters with its sign, so both fit with the
  // space and the newline.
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
  ReadRowEntries(
      {s.K, s.L, s.M, s.Modulus}, o.LockOnes, p.Row, p.First, p.Last, workers,
      [&](std::span<const std::uint64_t> ks, std::span<const std::int32_t> values) {
        text.clear();
        for (std::size_t j = 0; j < ks.size(); ++j) Append(text, ks[j], values[j]);
        out << text;
      },
      progress);
}
