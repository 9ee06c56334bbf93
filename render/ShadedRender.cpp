#include "render/ShadedRender.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "triangle/RowRecurrence.h"

namespace {

constexpr double kWhite = 255.0;

// Per channel (red, green, blue): how far a colour lies from white, so that
// white, the background, adds nothing.
using TShade = std::array<double, 3>;

TShade ShadeOf(TColor c) {
  return {(c & 0xFF) - kWhite, ((c >> 8) & 0xFF) - kWhite, ((c >> 16) & 0xFF) - kWhite};
}

// One line of per-column sums, with the range of columns written since the
// last Clear.
class TShadeLine {
 public:
  explicit TShadeLine(int width) : sums_(static_cast<std::size_t>(width)), width_(width) {}

  int First() const { return first_; }
  int Last() const { return last_; }  // one past
  bool Empty() const { return first_ >= last_; }
  const TShade& At(int x) const { return sums_[static_cast<std::size_t>(x)]; }

  // Adds `shade` times the length of [a, b) that falls in each column.
  void AddSpan(double a, double b, const TShade& shade) {
    a = std::max(a, 0.0);
    b = std::min(b, static_cast<double>(width_));
    if (!(b > a)) return;
    const int x0 = static_cast<int>(a);  // a >= 0: truncation is floor
    const int x1 = std::min(static_cast<int>(std::ceil(b)) - 1, width_ - 1);
    Touch(x0, x1 + 1);
    if (x0 == x1) {
      Add(x0, b - a, shade);
      return;
    }
    Add(x0, x0 + 1 - a, shade);
    for (int x = x0 + 1; x < x1; ++x) Add(x, 1.0, shade);
    Add(x1, b - x1, shade);
  }

  // Adds weight times every column of `other` that was written.
  void AddScaled(const TShadeLine& other, double weight) {
    if (other.Empty()) return;
    Touch(other.first_, other.last_);
    for (int x = other.first_; x < other.last_; ++x) Add(x, weight, other.At(x));
  }

  void Clear() {
    if (!Empty()) std::fill(sums_.begin() + first_, sums_.begin() + last_, TShade{});
    first_ = width_;
    last_ = 0;
  }

 private:
  void Add(int x, double weight, const TShade& shade) {
    TShade& s = sums_[static_cast<std::size_t>(x)];
    s[0] += weight * shade[0];
    s[1] += weight * shade[1];
    s[2] += weight * shade[2];
  }
  void Touch(int first, int last) {
    first_ = std::min(first_, first);
    last_ = std::max(last_, last);
  }

  std::vector<TShade> sums_;
  int width_;
  int first_ = width_;
  int last_ = 0;
};

int Channel(double shadeSum) {
  const double v = std::floor(kWhite + shadeSum + 0.5);
  return static_cast<int>(std::clamp(v, 0.0, kWhite));
}

// Writes the finished pixel row y: white plus the summed shades.
void WriteRow(TBitmap& bitmap, int y, const TShadeLine& line) {
  const TPixelView view = bitmap.View();
  for (int x = line.First(); x < line.Last(); ++x) {
    const TShade& s = line.At(x);
    const TColor c = Channel(s[0]) + Channel(s[1]) * 256 + Channel(s[2]) * 65536;
    *view.At(x, y) = PixelOf(c);
  }
}

class TShadedPainter {
 public:
  TShadedPainter(const TRenderJob& job, TBitmap& bitmap)
      : job_(job),
        bitmap_(bitmap),
        width_(job.Width),
        height_(job.Height),
        rowHeight_(static_cast<double>(job.Height) / (job.Settings.Range + 1.0)),
        cellWidth_(static_cast<double>(job.Width) / (job.Settings.Range + 1.0)),
        row_(job.Width),
        open_(job.Width) {}

  void PaintApex() {
    if (job_.Colors.size() >= 2) Run(0, 0, 1, job_.Colors[1]);
    EndRow(0);
  }

  // Row n's cells, runs of one colour at a time; a run of equal values needs
  // no colour lookup past its first cell. `nextRun(j)` gives the value of
  // entry j and the end of its run of equal values (the first entry after j
  // with another value, or n+1), so that every row form gives the same runs
  // and with them the same sums.
  template <class TNextRun>
  void PaintRow(int n, TNextRun nextRun) {
    std::optional<TColor> runColor;
    int runStart = 0;
    for (int j = 0; j <= n;) {
      const auto [v, end] = nextRun(j);
      std::optional<TColor> color;
      if (TColor c = clBlack; SelectColor(v, job_.Mode, job_.Settings.Modulus, job_.Colors, c)) color = c;
      if (j == 0 || color != runColor) {
        if (runColor) Run(n, runStart, j, *runColor);
        runColor = color;
        runStart = j;
      }
      j = end;
    }
    if (runColor) Run(n, runStart, n + 1, *runColor);
    EndRow(n);
  }

  // Writes the pixel row still open.
  void Finish() {
    if (openY_ >= 0) WriteRow(bitmap_, openY_, open_);
    open_.Clear();
    openY_ = -1;
  }

 private:
  // Cells first ... last-1 of row n, all of one colour, summed column by column.
  void Run(int n, int first, int last, TColor color) {
    if (color == clWhite) return;  // the background adds nothing
    const double left = width_ * 0.5 - (n + 1) * cellWidth_ * 0.5;
    row_.AddSpan(left + first * cellWidth_, left + last * cellWidth_, ShadeOf(color));
  }

  // Spreads row n's column sums over the pixel rows it covers.
  void EndRow(int n) {
    Spread(n * rowHeight_, (n + 1) * rowHeight_);
    row_.Clear();
  }

  void Spread(double top, double bottom) {
    const int first = static_cast<int>(top);
    const int last = std::min(static_cast<int>(std::ceil(bottom)) - 1, height_ - 1);
    for (int y = first; y <= last; ++y) {
      if (y != openY_) {
        Finish();
        openY_ = y;
      }
      const double weight = std::min(bottom, y + 1.0) - std::max(top, static_cast<double>(y));
      open_.AddScaled(row_, weight);
      // Later rows start at `bottom`; a pixel row it reaches is complete.
      if (bottom >= y + 1.0) Finish();
    }
  }

  const TRenderJob& job_;
  TBitmap& bitmap_;
  int width_;
  int height_;
  double rowHeight_;
  double cellWidth_;
  TShadeLine row_;   // the current row of cells, per column, for a height of 1
  TShadeLine open_;  // the pixel row not yet complete
  int openY_ = -1;
};

struct TValueRun {
  std::int32_t Value;
  int End;
};

// Runs of equal entries of a row held one entry per element.
template <class T>
auto RunsOf(std::span<const T> entries) {
  return [entries](int j) {
    const T v = entries[static_cast<std::size_t>(j)];
    std::size_t end = static_cast<std::size_t>(j) + 1;
    while (end < entries.size() && entries[end] == v) ++end;
    return TValueRun{v, static_cast<int>(end)};
  };
}

// Runs of equal bits of row n held as bits (TRowRecurrence::Bits): the end of
// a run is the first bit after it that differs, found a word at a time.
auto RunsOfBits(std::span<const std::uint64_t> words, int n) {
  return [words, n](int j) {
    std::size_t w = static_cast<std::size_t>(j) / 64;
    const bool one = (words[w] >> (j % 64) & 1U) != 0;
    const std::uint64_t flip = one ? ~std::uint64_t{0} : 0;
    // Bits that differ from the run's, at or after j.
    std::uint64_t differ = (words[w] ^ flip) & (~std::uint64_t{0} << (j % 64));
    while (differ == 0 && ++w < words.size()) differ = words[w] ^ flip;
    const int end = differ == 0 ? n + 1 : static_cast<int>(w * 64) + std::countr_zero(differ);
    return TValueRun{one ? 1 : 0, std::min(end, n + 1)};
  };
}

}  // namespace

TBitmap RenderShaded(const TRenderJob& job, const TRowProgress& progress, TShadedRows rowsAs) {
  TBitmap bitmap(job.Width, job.Height);
  TShadedPainter painter(job, bitmap);
  TRowRecurrence recurrence;
  recurrence.UseWorkers(job.Workers);  // each long row split between the threads
  recurrence.Start(job.Settings.Range);
  painter.PaintApex();
  if (progress) progress(0, job.Settings.Range);
  const TDrawingSettings& s = job.Settings;
  for (int n = 1; n < s.Range; ++n) {
    recurrence.Advance(n, s.K, s.L, s.M, s.Modulus, job.LockOnes);
    using TForm = TRowRecurrence::TForm;
    const TForm form = rowsAs == TShadedRows::AsHeld ? recurrence.Form() : TForm::Int32;
    if (form == TForm::Bits) {
      painter.PaintRow(n, RunsOfBits(recurrence.Bits(), n));
    } else if (form == TForm::Int16) {
      painter.PaintRow(n, RunsOf(recurrence.Row16()));
    } else {
      painter.PaintRow(n, RunsOf(recurrence.Row()));
    }
    if (progress) progress(n, s.Range);
  }
  painter.Finish();
  return bitmap;
}
