#pragma once

#include <optional>

#include "picture/RegionRender.h"
#include "picture/RenderJob.h"
#include "picture/TriangleView.h"
#include "picture/ViewLocation.h"
#include "palette/RenderPalette.h"

// What corvana-render --location=TEXT paints, for the renderer itself and for
// callers that paint a location themselves (the Python module): the view and
// the region job with
// the rule, the colouring, the hidden indices and the colour table the
// renderer gives it. RenderRegion(View, Job) then equals the renderer's
// picture pixel for pixel, and WritePicture(format, picture, Job.Recipe, View)
// its file byte for byte. A location of the whole rows 0 ... R-1 that the
// window's drawing can show (no valuation, arithmetic colouring or hidden
// indices, R in kMinRange ... kMaxRange) is drawn by the renderer as the
// window draws rows 0 ... R-1: Whole then holds that job, which RenderSampled
// paints and CountCells counts, with WholeTriangleView(R, ...) for its file.
// Given colours (--color-file) replace the location's colour by colour; a view
// that an animation moves down the triangle is always a region.
// Throws std::invalid_argument with the renderer's
// message for a colouring the rule cannot take or a row too deep for it.
struct TLocationJob {
  TTriangleView View;
  TRegionJob Job;
  std::optional<TRenderJob> Whole;
};
TLocationJob LocationJob(const TViewLocation& location, const TGivenColors& given = {}, bool movesView = false);
