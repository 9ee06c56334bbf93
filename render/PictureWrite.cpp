/*
 * Sends a finished bitmap to a sink in the chosen format, adding to a PNG the location text built
 * from the recipe and the view, and supplies the view that covers a whole triangle.
 */
#include "render/PictureWrite.h"

#include <array>

#include "picture/PictureLocation.h"
#include "picture/PngEncoder.h"
#include "picture/ViewLocation.h"

TTriangleView WholeTriangleView(int range, int width, int height) {
  // The last row is inclusive, so range must be at least 1; at 0 the unsigned subtraction would
  // wrap.
  return TTriangleView::OfRows(0, static_cast<std::uint64_t>(range) - 1, width, height);
}

void WritePicture(TOutputFormat format, const TBitmap& picture, const TPictureRecipe& recipe,
                  const TTriangleView& view, TWorkers* workers, const TOutputFormatInfo::TPieceSink& sink) {
  if (format != TOutputFormat::Png) {
    OutputFormatInfo(format).Write(picture, workers, sink);
    return;
  }
  TViewLocation location;
  location.Recipe = recipe;
  if (!location.Recipe.OwnColors) location.Recipe.Colors.clear();  // the text carries only the user's own colours
  if (location.Recipe.Coloring != TColoring::Valuation) location.Recipe.Prime = TPictureRecipe::kNoPrime;
  location.View = view;
  const std::array<TPngText, 1> texts = {TPngText{std::string(kLocationTextKey), FormatLocation(location)}};
  sink(EncodePng(picture, texts, workers));
}
