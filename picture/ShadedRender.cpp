#include "picture/ShadedRender.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "picture/ShadeColumns.h"
#include "triangle/RowDriver.h"
#include "triangle/RowRecurrence.h"

namespace {

using TChannels = std::array<std::int64_t, 3>;

// How a held row is kept in a batch.
enum class TKept {
  Positive,  // a mask of the positive entries; the others are 0
  ZeroAndPositive,  // masks of the zero and of the positive entries; the others are negative
  Values16,
  Values32,
};

struct TKeptRow {
  int N = 0;
  TKept Kept = TKept::Positive;
  std::size_t At = 0;  // in the batch's store of the kind
  std::size_t Words = 0;  // of each mask
  bool Apex = false;  // coloured by the apex's own table
  std::size_t ValuesAt = 0;  // of a row laid out in a block, in Values32
};

// Rows computed ahead of their painting.
struct TBatch {
  std::vector<TKeptRow> Rows;
  std::vector<std::uint64_t> Masks;
  std::vector<std::int16_t> Values16;
  std::vector<std::int32_t> Values32;
  void Clear() {
    Rows.clear();
    Masks.clear();
    Values16.clear();
    Values32.clear();
  }
  std::size_t Bytes() const { return Masks.size() * 8 + Values16.size() * 2 + Values32.size() * 4; }
};

// The colours as packed darkness by colour index, and the two that masks stand for.
struct TPalette {
  std::vector<TPackedDark> ByIndex;  // index < min(modulus, colours)
  std::vector<TPackedDark> Apex;     // {nothing, colour 1}
  TChannels Zero{};                  // of value 0
  TChannels Positive{};              // of the positive values
  bool Divisible = true;

  explicit TPalette(const TRenderJob& job) : Divisible(job.Recipe.Mode() == TColorMode::DivisibleOnly) {
    const TPictureRecipe& r = job.Recipe;
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(r.Rule.Modulus, 0)), r.Colors.size());
    for (std::size_t i = 0; i < count; ++i) ByIndex.push_back(PackedDarkOf(r.Colors[i]));
    if (r.Colors.size() >= 2) Apex = {0, PackedDarkOf(r.Colors[1])};
    TColor c = clBlack;
    if (SelectColor(0, r.Mode(), r.Rule.Modulus, r.Colors, c)) Zero = Unpack(PackedDarkOf(c));
    if (SelectColor(1, r.Mode(), r.Rule.Modulus, r.Colors, c)) Positive = Unpack(PackedDarkOf(c));
  }
};

// Per-column sums of darkness times area, for all columns; each part of a
// batch touches only its own columns.
struct TColumnSums {
  // Rows wholly inside the open pixel row, each of weight H: the measures
  // of their zero and positive cells, and the darkness of cells coloured one by one.
  std::vector<std::int64_t> Zero, Positive, ByValue;
  // Rows of masks that cross pixel rows: the measures of their zero and
  // positive cells times their weights in the open pixel row.
  std::vector<std::int64_t> ZeroWeighted, PositiveWeighted;
  // One row that crosses pixel rows, before its weights.
  std::vector<std::int64_t> RowZero, RowPositive, RowByValue;
  // Darkness times area of the open pixel row, beyond the rows above.
  std::vector<std::int64_t> Total;

  explicit TColumnSums(int width) {
    const auto w = static_cast<std::size_t>(width);
    for (auto* v : {&Zero, &Positive, &ZeroWeighted, &PositiveWeighted, &RowZero, &RowPositive}) v->assign(w, 0);
    for (auto* v : {&ByValue, &RowByValue, &Total}) v->assign(3 * w, 0);
  }
};

// What one part paints with, besides the shared sums.
struct TPartScratch {
  std::vector<std::uint32_t> Prefix;
  TMaskCounters Counters;
};

// Where painting stands: the same for every part at the start of a batch.
struct TPaintState {
  int OpenY = -1;    // the pixel row not yet written
  int OpenRow = -1;  // its last (widest) row
  bool Values = false;  // whether a row of values lies in it (on every part, whatever its columns)
};

class TShadePainter {
 public:
  TShadePainter(const TRenderJob& job, TBitmap& bitmap)
      : geometry_(job.Range, job.Width, job.Height),
        palette_(job),
        bitmap_(bitmap),
        sums_(job.Width),
        d_(geometry_.Slots()),
        h_(job.Height),
        area_(2 * d_ * d_),
        reciprocal_(1.0 / static_cast<double>(2 * area_)) {}

  const TShadeGeometry& Geometry() const { return geometry_; }
  const TPalette& Palette() const { return palette_; }

  // Paints the batch's rows in columns x0 ... x1, from `state` on.
  void Paint(const TBatch& batch, int x0, int x1, TPaintState& state, TPartScratch& scratch) {
    Begin(x0, x1, scratch);
    for (const TKeptRow& row : batch.Rows) {
      TRowData data{row.N, row.Kept, {}, 0, &batch, &row, {}, {}, {}};
      if (row.Kept == TKept::Positive) data.Mask = std::span<const std::uint64_t>(batch.Masks).subspan(row.At, row.Words);
      PaintRow(data, x0, x1, state, scratch);
    }
    End(scratch);
  }

  // A row to paint: a mask of its positive cells (word Origin of the row at
  // Mask[0]; an empty mask for a row with no cells in the columns painted),
  // or a row of the batch. Outside a batch, a row of kind ZeroAndPositive
  // also has the mask of its zero cells in Zero, and a row of values its
  // entries from entry Origin on in Values16 or Values32.
  struct TRowData {
    int N = 0;
    TKept Kept = TKept::Positive;
    std::span<const std::uint64_t> Mask;
    std::int64_t Origin = 0;
    const TBatch* Batch = nullptr;
    const TKeptRow* Row = nullptr;
    std::span<const std::uint64_t> Zero;
    std::span<const std::int16_t> Values16;
    std::span<const std::int32_t> Values32;
  };

  // Painting rows in columns x0 ... x1 one by one: Begin, PaintRow for
  // each row in order, End.
  void Begin(int x0, int x1, TPartScratch& scratch) { scratch.Counters.Reset(geometry_, x0, x1); }
  void End(TPartScratch& scratch) { scratch.Counters.Flush(sums_.Positive.data(), sums_.Zero.data()); }

  void PaintRow(const TRowData& row, int x0, int x1, TPaintState& state, TPartScratch& scratch) {
    std::vector<std::uint32_t>& prefix = scratch.Prefix;
    TMaskCounters& counters = scratch.Counters;
    const auto finish = [&] {
      counters.Flush(sums_.Positive.data(), sums_.Zero.data());
      Finish(state, x0, x1);
    };
    const auto open = [&](int y) {
      if (state.OpenY != y) {
        finish();
        state.OpenY = y;
      }
    };
    const int n = row.N;
    const int a = std::max(x0, geometry_.FirstColumn(n));
    const int b = std::min(x1, geometry_.LastColumn(n));
    if (a <= b && row.Batch == nullptr && row.Mask.empty() && row.Values16.empty() && row.Values32.empty()) {
      throw std::logic_error("Row " + std::to_string(n) + " has cells in columns it was not computed for");
    }
    const std::int64_t top = n * h_;
    const std::int64_t bottom = top + h_;
    const int y0 = static_cast<int>(top / d_);
    const int y1 = static_cast<int>((bottom - 1) / d_);
    const bool values = row.Kept == TKept::Values16 || row.Kept == TKept::Values32;
    if (y0 == y1) {
      open(y0);
      state.Values = state.Values || values;
      if (a <= b) {
        if (row.Kept == TKept::Positive) {
          // Counted with the pixel row's other such rows, measured when it is finished.
          if (counters.Rows(n & 1) == TMaskCounters::kMaxRows) counters.Flush(sums_.Positive.data(), sums_.Zero.data());
          counters.Add(n, row.Mask, row.Origin);
        } else {
          Add(row, a, b, sums_.Zero.data(), sums_.Positive.data(), sums_.ByValue.data(), prefix);
        }
      }
      state.OpenRow = n;
      if (bottom >= d_ * (y0 + 1)) finish();
      return;
    }
    if (a <= b) {
      // Only the sums the row's kind adds to.
      if (values) {
        std::fill(sums_.RowByValue.begin() + 3 * a, sums_.RowByValue.begin() + 3 * (b + 1), 0);
      } else {
        std::fill(sums_.RowZero.begin() + a, sums_.RowZero.begin() + b + 1, 0);
        std::fill(sums_.RowPositive.begin() + a, sums_.RowPositive.begin() + b + 1, 0);
      }
      Add(row, a, b, sums_.RowZero.data(), sums_.RowPositive.data(), sums_.RowByValue.data(), prefix);
    }
    // A row of masks has only zero and positive cells' measures, a row of
    // values only darkness coloured one by one.
    const bool masks = !values;
    for (int y = y0; y <= y1; ++y) {
      open(y);
      state.Values = state.Values || values;
      const std::int64_t weight = std::min(bottom, d_ * (y + 1)) - std::max(top, d_ * y);
      if (masks) {
        std::int64_t* zero = sums_.ZeroWeighted.data();
        std::int64_t* positive = sums_.PositiveWeighted.data();
        const std::int64_t* rowZero = sums_.RowZero.data();
        const std::int64_t* rowPositive = sums_.RowPositive.data();
        for (int x = a; x <= b; ++x) {
          zero[x] += weight * rowZero[x];
          positive[x] += weight * rowPositive[x];
        }
      } else {
        std::int64_t* total = sums_.Total.data();
        const std::int64_t* byValue = sums_.RowByValue.data();
        for (int i = 3 * a; i < 3 * (b + 1); ++i) total[i] += weight * byValue[i];
      }
      state.OpenRow = n;
      if (bottom >= d_ * (y + 1)) finish();
    }
  }

  // Writes the open pixel row in columns x0 ... x1.
  void Finish(TPaintState& state, int x0, int x1) {
    if (state.OpenY < 0) return;
    const int a = std::max(x0, geometry_.FirstColumn(state.OpenRow));
    const int b = std::min(x1, geometry_.LastColumn(state.OpenRow));
    const TPixelView view = bitmap_.View();
    if (!state.Values) {
      // Masks alone: the darkness of values and of the rows crossing pixel rows with them is 0.
      const auto i = static_cast<std::size_t>(a);
      if (a <= b) {
        ShadeMaskPixels(area_, h_, palette_.Zero, palette_.Positive, sums_.Zero.data() + i, sums_.ZeroWeighted.data() + i,
                        sums_.Positive.data() + i, sums_.PositiveWeighted.data() + i, b - a + 1, view.At(a, state.OpenY));
      }
      state.OpenY = -1;
      return;
    }
    const TChannels zeroDark = palette_.Zero;
    const TChannels positiveDark = palette_.Positive;
    std::int64_t* total = sums_.Total.data();
    std::int64_t* byValue = sums_.ByValue.data();
    for (int x = a; x <= b; ++x) {
      const auto i = static_cast<std::size_t>(x);
      // The pixel row's measures of zero and positive cells, times H.
      const std::int64_t zero = h_ * sums_.Zero[i] + sums_.ZeroWeighted[i];
      const std::int64_t positive = h_ * sums_.Positive[i] + sums_.PositiveWeighted[i];
      TColor color = 0;
      for (std::size_t c = 0; c < 3; ++c) {
        const std::int64_t dark =
            total[3 * i + c] + zeroDark[c] * zero + positiveDark[c] * positive + h_ * byValue[3 * i + c];
        const std::int64_t v = ShadedChannel(dark, area_, reciprocal_);
        color |= static_cast<TColor>(v) << (8 * c);
        total[3 * i + c] = 0;
        byValue[3 * i + c] = 0;
      }
      sums_.Zero[i] = 0;
      sums_.Positive[i] = 0;
      sums_.ZeroWeighted[i] = 0;
      sums_.PositiveWeighted[i] = 0;
      *view.At(x, state.OpenY) = PixelOf(color);
    }
    state.OpenY = -1;
    state.Values = false;
  }

 private:
  void Add(const TRowData& data, int a, int b, std::int64_t* zero, std::int64_t* positive, std::int64_t* byValue,
           std::vector<std::uint32_t>& prefix) {
    const int n = data.N;
    if (data.Kept == TKept::Positive) {
      AddMaskColumns(geometry_, n, data.Mask, a, b, positive, zero, prefix, data.Origin);
      return;
    }
    if (data.Batch == nullptr) {
      switch (data.Kept) {
        case TKept::Positive:
          break;
        case TKept::ZeroAndPositive:
          AddMaskColumns(geometry_, n, data.Zero, a, b, zero, nullptr, prefix, data.Origin);
          AddMaskColumns(geometry_, n, data.Mask, a, b, positive, nullptr, prefix, data.Origin);
          break;
        case TKept::Values16:
          AddValueColumns(geometry_, n, data.Values16, palette_.ByIndex, palette_.Divisible, a, b, byValue, data.Origin);
          break;
        case TKept::Values32:
          AddValueColumns(geometry_, n, data.Values32, palette_.ByIndex, palette_.Divisible, a, b, byValue, data.Origin);
          break;
      }
      return;
    }
    const TBatch& batch = *data.Batch;
    const TKeptRow& row = *data.Row;
    const std::span<const std::uint64_t> masks(batch.Masks);
    switch (row.Kept) {
      case TKept::Positive:
        break;
      case TKept::ZeroAndPositive:
        AddMaskColumns(geometry_, n, masks.subspan(row.At, row.Words), a, b, zero, nullptr, prefix);
        AddMaskColumns(geometry_, n, masks.subspan(row.At + row.Words, row.Words), a, b, positive, nullptr, prefix);
        break;
      case TKept::Values16:
        AddValueColumns(geometry_, n, std::span<const std::int16_t>(batch.Values16).subspan(row.At),
                        palette_.ByIndex, palette_.Divisible, a, b, byValue);
        break;
      case TKept::Values32:
        AddValueColumns(geometry_, n, std::span<const std::int32_t>(batch.Values32).subspan(row.At),
                        row.Apex ? palette_.Apex : palette_.ByIndex, row.Apex ? false : palette_.Divisible, a, b,
                        byValue);
        break;
    }
  }

  TShadeGeometry geometry_;
  TPalette palette_;
  TBitmap& bitmap_;
  TColumnSums sums_;
  std::int64_t d_;
  std::int64_t h_;
  std::int64_t area_;  // of a pixel, 2*D*D
  double reciprocal_;  // 1 / (2 area)
};

// Painting rows on the threads that compute them: rows held as bits as they
// are, rows of entries as masks of their zero and positive entries made on
// the thread, or (colours by remainder) as the entries themselves, so that
// no row goes through memory between computing and painting. The engine
// splits a block's rows into stretches; Plan gives stretch k the pixel
// columns whose cells, in every row of the block, lie in what the thread
// computes: its stretch and the entries left of it. A column boundary sits
// at cell Cells(p)[x] + (n >> 1) of row n, so it moves half a cell right
// per row while a stretch's left end, with the entries computed for the
// rows below, moves one cell right per row: a boundary that lies in stretch
// k at the block's last row lies in it at every row above, given kMargin
// entries more to its left (for rounding to words and the parities).
class TFusedPaint {
 public:
  static constexpr int kMargin = 128;

  TFusedPaint(TShadePainter& painter, TPaintState& state) : painter_(painter), state_(state) {}

  // Whether rows held in `form` are painted on their threads.
  static bool Paints(TRowRecurrence::TForm form) {
    using TForm = TRowRecurrence::TForm;
    return form == TForm::Bits || form == TForm::Int16 || form == TForm::Int32;
  }

  // Rows firstRow ... lastRow held in `form` (Paints), split into stretches
  // of elements (words of bits or entries) at `bounds` (of lastRow).
  void Plan(TRowRecurrence::TForm form, int firstRow, int lastRow, std::span<int> bounds) {
    const TShadeGeometry& g = painter_.Geometry();
    const int perElement = form == TRowRecurrence::TForm::Bits ? 64 : 1;  // entries
    values_ = perElement == 1 && !painter_.Palette().Divisible;
    const int tiles = static_cast<int>(bounds.size()) - 1;
    const int first = g.FirstColumn(lastRow);
    const int columns = g.LastColumn(lastRow) - first + 1;
    const std::int64_t half = lastRow >> 1;
    if (parts_.size() < static_cast<std::size_t>(tiles)) parts_.resize(static_cast<std::size_t>(tiles));
    int x0 = first;
    for (int k = 0; k < tiles; ++k) {
      TPart& part = parts_[static_cast<std::size_t>(k)];
      const int x1 = k + 1 == tiles ? first + columns - 1
                                   : first + static_cast<int>(std::int64_t{columns} * (k + 1) / tiles) - 1;
      if (k + 1 < tiles) {
        // Stretch k reads up to the cell at its right boundary, at most Cells(1)[x1 + 1] + (lastRow >> 1).
        const std::int64_t last = std::max(g.Cells(0)[x1 + 1], g.Cells(1)[x1 + 1]) + half;
        bounds[static_cast<std::size_t>(k) + 1] =
            static_cast<int>(std::max<std::int64_t>(0, last + 64) / 64 * (64 / perElement));
      }
      part.X0 = x0;
      part.X1 = x1;
      part.State = state_;
      part.Next = firstRow;
      part.Last = lastRow;
      part.Begun = false;
      x0 = x1 + 1;
    }
    // The engine keeps the bounds within lastRow's words. Where a pixel
    // column spans thousands of cells (a small picture of a deep range), the
    // bound after a stretch near the row's right end can pass the row's last
    // word; kept to it, it leaves the stretches after it empty, as equal
    // bounds do. An empty stretch computes and visits nothing, so its columns
    // go to the nearest stretch before it that holds words: their cells lie
    // before the empty stretch's end, which is that stretch's end too.
    // Stretch 0 starts at word 0 and is never empty.
    const int words = bounds.back();
    int owner = 0;
    for (int k = 1; k < tiles; ++k) {
      int& bound = bounds[static_cast<std::size_t>(k)];
      bound = std::min(bound, words);
      const int end = k + 1 == tiles ? words : std::min(bounds[static_cast<std::size_t>(k) + 1], words);
      TPart& part = parts_[static_cast<std::size_t>(k)];
      if (bound < end) {
        owner = k;
      } else if (part.X0 <= part.X1) {
        parts_[static_cast<std::size_t>(owner)].X1 = part.X1;
        part.X0 = part.X1 + 1;
      }
    }
    tiles_ = tiles;
    painted_ = lastRow;
  }

  // On stretch.Tile's thread.
  void Visit(const TRowRecurrence::TStretch& stretch) {
    TPart& part = parts_[static_cast<std::size_t>(stretch.Tile)];
    if (!part.Begun) {
      painter_.Begin(part.X0, part.X1, part.Scratch);
      part.Begun = true;
    }
    CatchUp(part, stretch.Row);
    const int n = stretch.Row;
    const auto elements = static_cast<std::size_t>(stretch.To - stretch.From);
    TShadePainter::TRowData row{n, TKept::Positive, {}, stretch.From, nullptr, nullptr, {}, {}, {}};
    using TForm = TRowRecurrence::TForm;
    if (stretch.Form == TForm::Bits) {
      row.Mask = {stretch.Words(), elements};
    } else if (values_) {
      if (stretch.Form == TForm::Int16) {
        row.Kept = TKept::Values16;
        row.Values16 = {stretch.Entries16(), elements};
      } else {
        row.Kept = TKept::Values32;
        row.Values32 = {stretch.Entries32(), elements};
      }
    } else {
      // Masks from word From / 64 on; a stretch without negative entries is
      // counted as bits are, its zero cells as the rest.
      const auto words = (static_cast<std::size_t>(stretch.From % 64) + elements + 63) / 64;
      if (part.Zero.size() < words) {
        part.Zero.resize(words);
        part.Positive.resize(words);
      }
      const std::span<std::uint64_t> zero(part.Zero.data(), words);
      const std::span<std::uint64_t> positive(part.Positive.data(), words);
      // The zero mask only where a negative entry makes it differ from the rest.
      const auto mask = [&](std::span<std::uint64_t> zeroMask) {
        return stretch.Form == TForm::Int16
                   ? MaskStretch({stretch.Entries16(), elements}, stretch.From, zeroMask, positive)
                   : MaskStretch({stretch.Entries32(), elements}, stretch.From, zeroMask, positive);
      };
      const bool negative = mask({}) && mask(zero);
      row.Origin = stretch.From / 64;
      row.Mask = positive;
      if (negative) {
        row.Kept = TKept::ZeroAndPositive;
        row.Zero = zero;
      }
    }
    painter_.PaintRow(row, part.X0, part.X1, part.State, part.Scratch);
    part.Next = n + 1;
    if (n == part.Last) {
      painter_.End(part.Scratch);
      part.Begun = false;
    }
  }

  // After the threads: every part at the end of its rows, and the state theirs.
  void Settle() {
    if (tiles_ == 0) return;
    for (int k = 0; k < tiles_; ++k) {
      TPart& part = parts_[static_cast<std::size_t>(k)];
      if (part.Next > part.Last) continue;
      if (!part.Begun) painter_.Begin(part.X0, part.X1, part.Scratch);
      CatchUp(part, part.Last + 1);
      painter_.End(part.Scratch);
      part.Begun = false;
    }
    state_ = parts_[0].State;
    tiles_ = 0;
  }

  // The last row painted.
  int Painted() const { return painted_; }

 private:
  // Each thread writes its part's fields at every row: a part of its own
  // cache lines, so that the threads do not take lines from one another.
  struct alignas(64) TPart {
    int X0 = 0;
    int X1 = -1;
    int Next = 0;  // the next row to paint
    int Last = -1;
    bool Begun = false;
    TPaintState State;
    TPartScratch Scratch;
    std::vector<std::uint64_t> Zero, Positive;  // masks of a stretch of entries
  };

  // Rows up to `row` (not included) that have no cells in the part's
  // columns, of the kind the other parts paint them as (values or not).
  void CatchUp(TPart& part, int row) {
    const TKept kind = values_ ? TKept::Values32 : TKept::Positive;
    for (; part.Next < row; ++part.Next) {
      painter_.PaintRow({part.Next, kind, {}, 0, nullptr, nullptr, {}, {}, {}}, part.X0, part.X1, part.State, part.Scratch);
    }
  }

  TShadePainter& painter_;
  TPaintState& state_;
  std::vector<TPart> parts_;
  int tiles_ = 0;
  int painted_ = -1;
  bool values_ = false;  // rows painted as values
};

// Computes rows, through the row driver the window and the sampled pictures
// also take their rows from, and keeps them in batches, as masks where only
// zero and positive entries differ in colour. Every entry of every row is
// read, so the rows come from the recurrence, never from a closed form.
class TShadedRowSource {
 public:

  TShadedRowSource(const TRenderJob& job, TShadedRows rowsAs) : job_(job), rowsAs_(rowsAs) {
    const TDrawingSettings s = job.Settings();
    rows_.Start({s.K, s.L, s.M, s.Modulus}, s.Range, {}, TRowSource::RowByRow);
    // Painted where they are computed, rows are worth splitting between
    // threads from far less work than computing them alone.
    TRowRecurrence::TSplit split;
    if (InBlocks()) {
      split.MinTileElements = 32;
      split.MinTileWork = std::int64_t{1} << 11;
    }
    rows_.UseWorkers(job.Workers, split);
  }

  bool Done() const { return next_ >= job_.Range; }

  // Whether rows come in blocks computed and kept on the workers' threads.
  bool InBlocks() const { return rowsAs_ == TShadedRows::AsHeld && job_.Recipe.Rule.Modulus >= 2; }

  // The next rows, up to `bytes` of them, computed by the engine on its
  // workers (when it has some); each thread keeps its own stretch of every row
  // as masks or entries in the batch, which is laid out beforehand.
  //
  // With `fused`, blocks held as bits are painted right where they are
  // computed instead: each thread paints its own pixel columns, from its
  // stretch of each row and the entries left of it (TFusedPaint); the batch
  // then holds only the rows after them, to paint in `fused`'s state.
  void FillBlock(TBatch& batch, std::size_t bytes, TFusedPaint* fused = nullptr) {
    // Every word and entry of a row's place is written by the stretches, so
    // the stores are only ever grown.
    batch.Rows.clear();
    const TDrawingSettings s = job_.Settings();
    const bool divisible = job_.Recipe.Mode() == TColorMode::DivisibleOnly;
    if (next_ == 0) {
      batch.Rows.push_back({0, TKept::Values32, 0, 0, true});
      if (batch.Values32.size() < 2) batch.Values32.resize(2);
      batch.Values32[0] = 1;
      batch.Values32[1] = 0;
      ++next_;
      return;
    }
    // Lay out rows first ... first + rows - 1: masks of zero and positive
    // entries (divisible) or of the set bits (bits) and 32-bit entries (remainder).
    const int first = next_;
    std::size_t masks = 0;
    std::size_t values = 0;
    std::size_t used = 0;
    // Painted where they are computed, the threads meet once a block: blocks
    // of at least 96 rows (of the 128 the engine computes at most between
    // two meetings) keep the meetings few against the work between them.
    constexpr std::size_t kMinFusedRows = 96;
    // Where the pixel row of row next_'s top ends, in units of 1 / D pixel:
    // divided only when a row reaches it.
    const std::int64_t slots = std::int64_t{s.Range} + 1;
    std::int64_t top = std::int64_t{next_} * job_.Height;
    std::int64_t pixelRowEnd = (top / slots + 1) * slots;
    // Rows painted where they are computed take no room in the batch (every
    // form the engine computes blocks in is painted so): `bytes` bounds only
    // a batch that keeps its rows.
    while (next_ < s.Range && batch.Rows.size() < kMaxBlockRows &&
           (batch.Rows.empty() || fused != nullptr || used < bytes)) {
      const int n = next_++;
      const auto count = static_cast<std::size_t>(n) + 1;
      const std::size_t words = count / 64 + 2;
      TKeptRow row{n, TKept::Positive, masks, words};
      row.ValuesAt = values;
      masks += divisible ? 2 * words : words;
      if (!divisible) values += count + 1;
      used = 8 * masks + 4 * values;
      batch.Rows.push_back(row);
      // Painted on the threads, a block best ends with a pixel row, whose
      // counters are then measured once (and not also at the block's end).
      const bool endsPixelRow = top + job_.Height >= pixelRowEnd;
      top += job_.Height;
      if (top >= pixelRowEnd) pixelRowEnd = (top / slots + 1) * slots;
      if (fused != nullptr && batch.Rows.size() >= kMinFusedRows && endsPixelRow) break;
    }
    // The stores are needed only once a row goes to the batch: rows painted
    // where they are computed take none.
    const auto allocate = [&] {
      if (batch.Masks.size() < masks) batch.Masks.resize(masks);
      if (batch.Values32.size() < values) batch.Values32.resize(values);
    };
    if (fused == nullptr) allocate();
    for (std::size_t r = 0; r < batch.Rows.size(); ++r) negative_[r].store(0, std::memory_order_relaxed);
    locks_.assign(batch.Rows.size(), job_.Recipe.LockOnes ? 1 : 0);
    std::size_t painted = 0;  // rows painted by `fused`
    const auto keep = [&](const TRowRecurrence::TStretch& stretch) {
      Keep(batch, batch.Rows[static_cast<std::size_t>(stretch.Row - first)], stretch, divisible,
           negative_[static_cast<std::size_t>(stretch.Row - first)]);
    };
    if (fused == nullptr) {
      rows_.VisitRows(locks_, keep);
    } else {
      // Bits are painted as long as no row before them went to the batch.
      bool kept = false;
      bool painting = false;
      TRowRecurrence::TStretchLayout layout;
      layout.Margin = TFusedPaint::kMargin;
      layout.Split = [&](TRowRecurrence::TForm form, int firstRow, int lastRow, std::span<int> bounds) {
        fused->Settle();
        painting = TFusedPaint::Paints(form) && !kept;
        if (painting) {
          fused->Plan(form, firstRow, lastRow, bounds);
        } else {
          kept = true;
          allocate();
        }
        return painting;
      };
      rows_.VisitRows(
          locks_,
          [&](const TRowRecurrence::TStretch& stretch) {
            if (painting) {
              fused->Visit(stretch);
            } else {
              keep(stretch);
            }
          },
          &layout);
      fused->Settle();
      while (painted < batch.Rows.size() && batch.Rows[painted].N <= fused->Painted()) ++painted;
    }
    // Rows of masks with no negative entry keep their positive mask alone (TKept::Positive).
    for (std::size_t r = 0; r < batch.Rows.size(); ++r) {
      TKeptRow& row = batch.Rows[r];
      if (row.Kept == TKept::Values32) row.At = row.ValuesAt;
      if (row.Kept == TKept::ZeroAndPositive && negative_[r].load(std::memory_order_relaxed) == 0) {
        row.Kept = TKept::Positive;
        row.At += row.Words;
      }
    }
    // The painted rows leave the batch.
    batch.Rows.erase(batch.Rows.begin(), batch.Rows.begin() + static_cast<std::ptrdiff_t>(painted));
  }

  void Fill(TBatch& batch, std::size_t batchBytes) {
    batch.Clear();
    constexpr std::size_t kMaxRows = 4096;
    while (!Done() && batch.Rows.size() < kMaxRows && (batch.Rows.empty() || batch.Bytes() < batchBytes)) {
      const int n = next_++;
      if (n == 0) {
        batch.Rows.push_back({0, TKept::Values32, batch.Values32.size(), 0, true});
        batch.Values32.insert(batch.Values32.end(), {1, 0});
        continue;
      }
      rows_.MoveTo(n, job_.Recipe.LockOnes);
      Keep(batch, n);
    }
  }

 private:
  // One thread's stretch of a row, into the row's place in the batch. The
  // stretch that starts the row also sets how the row is kept.
  static void Keep(TBatch& batch, TKeptRow& row, const TRowRecurrence::TStretch& stretch, bool divisible,
                   std::atomic<std::uint8_t>& negative) {
    using TForm = TRowRecurrence::TForm;
    const auto count = static_cast<std::size_t>(row.N) + 1;
    const auto from = static_cast<std::size_t>(stretch.From);
    const auto to = static_cast<std::size_t>(stretch.To);
    const bool last = stretch.Form == TForm::Bits ? to == static_cast<std::size_t>(row.N) / 64 + 1 : to == count;
    std::uint64_t* masks = batch.Masks.data() + row.At;
    if (stretch.Form == TForm::Bits) {
      if (from == 0) row.Kept = TKept::Positive;
      std::copy(stretch.Words(), stretch.Words() + (to - from), masks + from);
      if (last) std::fill(masks + to, masks + row.Words, 0);
      return;
    }
    if (divisible) {
      if (from == 0) row.Kept = TKept::ZeroAndPositive;
      const std::size_t word = from / 64;
      const std::size_t words = last ? row.Words - word : (to - from) / 64;
      const std::size_t entries = to - from;
      const bool any = stretch.Form == TForm::Int16
                           ? MaskRow({stretch.Entries16(), entries}, {masks + word, words},
                                     {masks + row.Words + word, words})
                           : MaskRow({stretch.Entries32(), entries}, {masks + word, words},
                                     {masks + row.Words + word, words});
      if (any) negative.store(1, std::memory_order_relaxed);
      return;
    }
    if (from == 0) row.Kept = TKept::Values32;
    std::int32_t* values = batch.Values32.data() + row.ValuesAt;
    if (stretch.Form == TForm::Int16) {
      std::copy(stretch.Entries16(), stretch.Entries16() + (to - from), values + from);
    } else {
      std::copy(stretch.Entries32(), stretch.Entries32() + (to - from), values + from);
    }
    if (last) values[count] = 0;
  }

  void Keep(TBatch& batch, int n) {
    using TForm = TRowRecurrence::TForm;
    const auto count = static_cast<std::size_t>(n) + 1;
    const std::size_t words = count / 64 + 2;  // to bit n+1 and a word more
    const TRowRecurrence& recurrence = rows_.Recurrence();
    const TForm form = rowsAs_ == TShadedRows::Expanded ? TForm::Int32 : recurrence.Form();
    const bool divisible = job_.Recipe.Mode() == TColorMode::DivisibleOnly;
    if (form == TForm::Bits) {
      const std::span<const std::uint64_t> bits = recurrence.Bits();
      batch.Rows.push_back({n, TKept::Positive, batch.Masks.size(), words});
      batch.Masks.insert(batch.Masks.end(), bits.begin(), bits.end());
      batch.Masks.resize(batch.Rows.back().At + words, 0);
      return;
    }
    if (divisible && rowsAs_ == TShadedRows::AsHeld) {
      const std::size_t at = batch.Masks.size();
      batch.Masks.resize(at + 2 * words);
      const std::span<std::uint64_t> zero(batch.Masks.data() + at, words);
      const std::span<std::uint64_t> positive(batch.Masks.data() + at + words, words);
      const bool negative = form == TForm::Int16 ? MaskRow(recurrence.Row16().first(count), zero, positive)
                                                 : MaskRow(recurrence.Row().first(count), zero, positive);
      if (negative) {
        batch.Rows.push_back({n, TKept::ZeroAndPositive, at, words});
      } else {
        // The positive mask alone: the row's other entries are all 0.
        std::copy(positive.begin(), positive.end(), zero.begin());
        batch.Masks.resize(at + words);
        batch.Rows.push_back({n, TKept::Positive, at, words});
      }
      return;
    }
    if (form == TForm::Int16) {
      const std::span<const std::int16_t> row = recurrence.Row16();
      batch.Rows.push_back({n, TKept::Values16, batch.Values16.size(), 0});
      batch.Values16.insert(batch.Values16.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(count));
      batch.Values16.push_back(0);
      return;
    }
    const std::span<const std::int32_t> row = recurrence.Row();
    batch.Rows.push_back({n, TKept::Values32, batch.Values32.size(), 0});
    batch.Values32.insert(batch.Values32.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(count));
    batch.Values32.push_back(0);
  }

  const TRenderJob& job_;
  TShadedRows rowsAs_;
  TRowDriver rows_;
  int next_ = 0;
  std::vector<std::uint8_t> locks_;
  // As many rows as the engine computes between two meetings of its threads.
  static constexpr std::size_t kMaxBlockRows = 128;
  std::array<std::atomic<std::uint8_t>, kMaxBlockRows> negative_{};  // per row of a block
};

}  // namespace

TBitmap RenderShaded(const TRenderJob& job, const TRowProgress& progress, TShadedRows rowsAs,
                     const TShadeParallel& parallel) {
  TBitmap bitmap(job.Width, job.Height, job.Workers);
  TShadePainter painter(job, bitmap);
  TShadedRowSource source(job, rowsAs);
  const int parts = std::max(1, parallel.Parts);
  const TParallelFor run = parallel.Run ? parallel.Run : TParallelFor([](int count, const std::function<void(int)>& fn) {
    for (int i = 0; i < count; ++i) fn(i);
  });
  // Four rows of 16-bit entries a part: in one block, or in each of two batches.
  const std::size_t blockBytes = static_cast<std::size_t>(parts) * 4 * 2 * (static_cast<std::size_t>(job.Range) + 1);
  if (source.InBlocks()) {
    // The engine computes a block of rows on all threads, then all paint it.
    TBatch batch;
    TPaintState state;
    std::vector<TPaintState> states(static_cast<std::size_t>(parts));
    std::vector<TPartScratch> scratch(static_cast<std::size_t>(parts));
    TFusedPaint fused(painter, state);
    while (!source.Done()) {
      source.FillBlock(batch, blockBytes, &fused);
      if (batch.Rows.empty()) {
        if (progress) progress(fused.Painted(), job.Range);
        continue;
      }
      const int last = batch.Rows.back().N;
      const int first = painter.Geometry().FirstColumn(last);
      const int columns = painter.Geometry().LastColumn(last) - first + 1;
      std::fill(states.begin(), states.end(), state);
      run(parts, [&](int p) {
        const int x0 = first + static_cast<int>(static_cast<std::int64_t>(columns) * p / parts);
        const int x1 = first + static_cast<int>(static_cast<std::int64_t>(columns) * (p + 1) / parts) - 1;
        painter.Paint(batch, x0, x1, states[static_cast<std::size_t>(p)], scratch[static_cast<std::size_t>(p)]);
      });
      state = states[0];
      if (progress) progress(last, job.Range);
    }
    painter.Finish(state, 0, job.Width - 1);
    return bitmap;
  }
  // Two rows of 16-bit entries a part in each of the two batches.
  const std::size_t batchBytes = static_cast<std::size_t>(parts) * 2 * 2 * (static_cast<std::size_t>(job.Range) + 1);

  std::array<TBatch, 2> batches;
  int current = 0;
  source.Fill(batches[0], batchBytes);
  TPaintState state;
  std::vector<TPaintState> states(static_cast<std::size_t>(parts));
  std::vector<TPartScratch> scratch(static_cast<std::size_t>(parts));
  while (!batches[static_cast<std::size_t>(current)].Rows.empty()) {
    const TBatch& paint = batches[static_cast<std::size_t>(current)];
    TBatch& fill = batches[static_cast<std::size_t>(1 - current)];
    const bool more = !source.Done();
    if (!more) fill.Clear();
    // The batch's widest row bounds the columns it and the rows above touch.
    const int last = paint.Rows.back().N;
    const int first = painter.Geometry().FirstColumn(last);
    const int columns = painter.Geometry().LastColumn(last) - first + 1;
    std::fill(states.begin(), states.end(), state);
    const int engineParts = more ? 1 : 0;
    run(parts + engineParts, [&](int part) {
      if (part < engineParts) {
        source.Fill(fill, batchBytes);
        return;
      }
      const int p = part - engineParts;
      const int x0 = first + static_cast<int>(static_cast<std::int64_t>(columns) * p / parts);
      const int x1 = first + static_cast<int>(static_cast<std::int64_t>(columns) * (p + 1) / parts) - 1;
      painter.Paint(paint, x0, x1, states[static_cast<std::size_t>(p)], scratch[static_cast<std::size_t>(p)]);
    });
    state = states[0];
    if (progress) progress(last, job.Range);
    current = 1 - current;
  }
  painter.Finish(state, 0, job.Width - 1);
  return bitmap;
}
