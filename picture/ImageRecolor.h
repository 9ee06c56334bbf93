#pragma once

#include <cstdint>
#include <span>

#include "picture/TriangleView.h"
#include "picture/ViewPainter.h"

// Paints a picture of `view` with one sample a pixel again in the colours
// of `painter`, from the values of its pixels' cells alone (`values`, as
// TViewImage::Values, into `pixels`, both row after row of the view's
// width): the cells are not computed again. The same pixels as
// painter.Paint(view, 1, ...) gives, in a table look-up a pixel (by
// valuation of binomials, with each pixel's entry worked out for Kummer's
// carries).
void RecolorImage(const TViewPainter& painter, const TTriangleView& view, std::span<const std::int32_t> values,
                  std::span<std::uint32_t> pixels);
