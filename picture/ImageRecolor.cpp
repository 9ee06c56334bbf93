#include "picture/ImageRecolor.h"

#include <algorithm>
#include <vector>

#include "picture/RuleForm.h"

void RecolorImage(const TViewPainter& painter, const TTriangleView& view, std::span<const std::int32_t> values,
                  std::span<std::uint32_t> pixels) {
  const TPictureRecipe& r = painter.Settings().Recipe;
  const std::uint32_t background = PixelOf(TViewPainter::kBackground);
  const std::int32_t m = r.Rule.Modulus;
  // Below row 0 the colour of a value depends on the value alone, but for
  // valuation of binomials (the entry's carries): one look-up a value.
  const bool byValue = r.Coloring != TColoring::Valuation || !BinomialRule(r.Rule, r.LockOnes);
  std::vector<std::uint32_t> table;
  if (byValue) {
    table.resize(static_cast<std::size_t>(m));
    for (std::int32_t v = 0; v < m; ++v) table[static_cast<std::size_t>(v)] = painter.PixelFor(1, 0, v);
  }
  const auto width = static_cast<std::size_t>(view.Width());
  const std::size_t height = std::min(values.size(), pixels.size()) / std::max<std::size_t>(width, 1);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint64_t n = 0;
    const bool onRow = view.RowAt(static_cast<int>(y), n);
    std::uint32_t* line = pixels.data() + y * width;
    const std::int32_t* lineValues = values.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::int32_t v = lineValues[x];
      if (!onRow || v < 0 || v >= m) {
        line[x] = background;  // beside the triangle, or a row not computed
      } else if (byValue && n > 0) {
        line[x] = table[static_cast<std::size_t>(v)];
      } else {
        std::uint64_t k = 0;
        if (!view.EntryAt(static_cast<int>(x), n, k)) k = 0;
        line[x] = painter.PixelFor(n, k, v);
      }
    }
  }
}
