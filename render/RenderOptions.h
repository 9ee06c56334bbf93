#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "palette/Color.h"
#include "palette/ColorSelection.h"
#include "picture/OutputFormats.h"
#include "picture/PictureRecipe.h"
#include "picture/PictureLimits.h"
#include "picture/TriangleDrawing.h"
#include "render/ReportOptions.h"

// Everything a render is made from, as the command line gives it. The
// defaults are the window's values at start-up and its first "Draw It".
struct TRenderOptions {
  static constexpr std::int64_t kMaxDrawing = 1000000000;
  static constexpr int kMaxThreads = 1024;

  TDrawingSettings Settings;  // K, L, M, modulus, range
  TColorMode Mode = TColorMode::DivisibleOnly;
  // --mode=log, order, character, digit or unit (picture/ArithmeticColoring.h):
  // drawn as a region, rows 0 ... Range-1 unless one is given; Mode is then unused.
  std::optional<TColoring> Arithmetic;
  bool LockOnes = false;
  bool BlackZero = true;            // "Color 0 = Black"
  std::int64_t Drawing = 1;         // the palette of the window's Nth drawing
  std::filesystem::path ColorFile;  // empty: none
  // --palette: a named palette (empty: the drawing's random colours), or
  // with OwnColors the colours of a palette file (or of --location's colors).
  std::string Palette;
  std::filesystem::path PaletteFile;  // --palette=FILE.gpl or .map; read before the render
  bool OwnColors = false;
  std::vector<TColor> Colors;  // with OwnColors
  int Width = kDefaultPictureWidth;
  int Height = kDefaultPictureHeight;
  bool Shade = false;
  bool Quiet = false;
  bool Force = false;  // replace an existing output file
  int Threads = 0;     // threads computing rows; 0: one per processor
  // A region of the triangle instead of rows 0 ... Range-1: --rows and
  // --entries (FIRST, LAST), or the whole view and rule from --location.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> Rows;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> Entries;
  std::string Location;
  int Samples = 16;            // entries a shaded pixel of a region averages
  bool SamplesGiven = false;
  std::vector<std::string> Given;  // the long names of the options given, in order
  std::filesystem::path Output;  // empty: no picture (--print, or --stats alone)
  TOutputFormat Format = TOutputFormat::Bmp;
  TPrintRequest Print;        // --print
  TStatsFormat Stats = TStatsFormat::None;  // --stats
  TAnimateRequest Animate;    // --animate, --frames, --delay
  // --tile=I/N: lines of tile I (1 ... N) of N of the same picture, alone; 0: the whole picture.
  int TileIndex = 0;
  int TileCount = 0;
};
