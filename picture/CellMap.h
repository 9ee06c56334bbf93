#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/DrawingLayout.h"
#include "picture/PixelView.h"

// Which cell of the triangle each pixel of a picture shows: the row, the
// entry and its value of the last row painted on that pixel, as the painting
// leaves it (later rows cover earlier ones; an entry no colour selects
// leaves what was below it). Filled by TTriangleDrawing as it paints.
//
// The newest row is kept aside and written into the map only when the next
// row does not cover it whole, so that a drawing of many rows on few pixel
// lines (each row painting over the one before) costs a copy of the row's
// values per row, not a write per pixel.
class TCellMap {
 public:
  struct TCell {
    int Row = 0;
    int Entry = 0;
    std::int32_t Value = 0;
    friend bool operator==(const TCell&, const TCell&) = default;
  };

  // Pixels (0, 0) ... (width-1, height-1) in drawing coordinates.
  TCellMap(int width, int height);

  // Forgets every cell, for a new drawing whose item j of every row shows
  // entry entries[j].
  void Start(std::span<const int> entries);

  // Row 0, entry 0, value 1, on the pixels of r.
  void RecordApex(const TRect& r);
  // Row n as PaintRowCells paints it: item j spans X[j] ... X[j+1] on the
  // lines of extent with the value items[j], painted when a colour selects it.
  void RecordRow(int n, TRowExtent extent, std::span<const int> X, std::span<const std::int32_t> items,
                 TColorMode mode, std::int32_t modulus, std::span<const TColor> colors);

  // The cell pixel (x, y) shows; nothing where no cell was painted.
  std::optional<TCell> At(int x, int y) const;

 private:
  struct TRow {
    bool Present = false;
    int N = 0;
    TRowExtent Extent;
    bool UnitColumns = false;   // X[j] = X0 + j
    int X0 = 0;
    std::vector<int> X;         // the boundaries, unless UnitColumns
    std::vector<std::int32_t> Values;
    std::vector<std::uint8_t> Painted;  // per item, only when Gaps
    bool Gaps = false;

    int Left() const { return UnitColumns ? X0 : X.front(); }
    int Right() const { return UnitColumns ? X0 + static_cast<int>(Values.size()) : X.back(); }
    int Boundary(std::size_t j) const { return UnitColumns ? X0 + static_cast<int>(j) : X[j]; }
    bool PaintedItem(std::size_t j) const { return !Gaps || Painted[j] != 0; }
    // The item under column x, if one is painted there.
    std::optional<std::size_t> ItemAt(int x) const;
  };

  void Commit(const TRow& row);
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_;
  int height_;
  std::vector<int> entries_;
  std::vector<TCell> cells_;  // Row < 0: nothing painted
  TRow pending_;
};
