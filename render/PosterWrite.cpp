/*
 * Decides when a picture has to be painted in bands, refuses the options bands cannot serve, and
 * streams the bands through an encoder into the output file. TileLines gives the half-open span of
 * lines that both the BMP size check and the writer use, so the two agree on the file's height.
 * WriteBands repeats none of the checks, so CheckBands has to pass first.
 */
#include "render/PosterWrite.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "picture/BandEncoders.h"
#include "picture/BandedRender.h"
#include "picture/PictureLocation.h"
#include "picture/ViewLocation.h"
#include "render/PictureWrite.h"
#include "render/UsageError.h"

bool WantsBands(const TRenderOptions& options) {
  return options.TileCount > 0 || options.Width > kMaxPictureSide || options.Height > kMaxPictureSide;
}

std::pair<int, int> TileLines(const TRenderOptions& options) {
  if (options.TileCount == 0) return {0, options.Height};
  // Neighbouring tiles compute the same boundary, so they neither overlap nor leave a gap: 10
  // lines in 3 tiles split at 0, 3, 6 and 10. The product is taken as long long because tile
  // number times height can pass the range of int.
  const auto line = [&](int i) {
    return static_cast<int>(static_cast<long long>(i) * options.Height / options.TileCount);
  };
  return {line(options.TileIndex - 1), line(options.TileIndex)};
}

void CheckBands(const TRenderOptions& options, bool region) {
  const std::string what = options.TileCount > 0 ? std::string("tiles (--tile)")
                                                 : "pictures more than " + std::to_string(kMaxPictureSide) +
                                                       " pixels wide or high";
  const auto refuse = [&](const std::string& why) {
    throw TUsageError(what + " are painted in bands: " + why);
  };
  if (options.Shade) refuse("not with --shade");
  if (region) refuse("rows 0 to RANGE-1 only, not with --rows, --entries or --location");
  if (options.Animate.Kind != TAnimateKind::None || !options.Animate.FramePattern.empty()) refuse("not as animations");
  if (options.Print.Active) refuse("not with --print");
  if (options.Stats != TStatsFormat::None) refuse("not with --stats");
  if (options.Output.empty()) refuse("give a FILE");
  if (options.Format != TOutputFormat::Bmp && options.Format != TOutputFormat::Png) refuse("as BMP or PNG files only");
  // With more tiles than lines, rounding down would leave some tile empty: 2 lines in 3 tiles give
  // tile 1 the span 0 to 0.
  if (options.TileCount > options.Height) {
    refuse("a picture " + std::to_string(options.Height) + " pixels high has at most as many tiles");
  }
  const auto [first, last] = TileLines(options);
  if (options.Format == TOutputFormat::Bmp && !BmpBandsFit(options.Width, last - first)) {
    refuse("a " + std::to_string(options.Width) + "x" + std::to_string(last - first) +
           " BMP file would pass the format's 4 GiB; write a PNG, or more tiles");
  }
}

void WriteBands(const TRenderOptions& options, const TRenderJob& job, TOutputFile& output,
                const TRowProgress& progress) {
  const auto [first, last] = TileLines(options);
  // A picture wider than kPosterBandPixels would divide to 0, so a band has at least one line.
  const int bandLines = static_cast<int>(std::max<long long>(1, kPosterBandPixels / options.Width));
  output.CommitPieces([&](const TOutputFile::TPieceSink& sink) {
    std::unique_ptr<TBandEncoder> encoder;
    if (options.Format == TOutputFormat::Bmp) {
      encoder = BmpBandEncoder(options.Width, last - first, sink);
    } else {
      std::vector<TPngText> texts;
      if (options.TileCount == 0) {
        TViewLocation location;
        location.Recipe = job.Recipe;
        location.Recipe.Colors.clear();
        location.Recipe.Prime = TPictureRecipe::kNoPrime;
        location.View = WholeTriangleView(job.Range, job.Width, job.Height);
        texts.push_back({std::string(kLocationTextKey), FormatLocation(location)});
      }
      encoder = PngBandEncoder(options.Width, last - first, texts, sink);
    }
    RenderSampledBands(job, first, last, bandLines,
                       [&](std::span<const std::uint32_t> pixels, int, int lines) { encoder->Lines(pixels, lines); },
                       progress);
    // Finish follows the last band and stays inside the callback, where the sink is at hand.
    encoder->Finish();
  });
}
