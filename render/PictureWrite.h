#pragma once

#include "picture/Bitmap.h"
#include "picture/OutputFormats.h"
#include "picture/PictureRecipe.h"
#include "picture/TriangleView.h"

class TWorkers;

// The view of a whole triangle of `range` rows in a picture of width x
// height: rows 0 ... range-1, as corvana-render draws it (a region of that
// view gives the same pixels).
TTriangleView WholeTriangleView(int range, int width, int height);

// Writes `picture` in `format` to `sink`; a PNG carries the location string
// of `view` drawn with `recipe` (its colour table aside) in a text chunk of
// kLocationTextKey, before the image data, so that the explorer reopens it.
// Every other byte is the format's own encoding.
void WritePicture(TOutputFormat format, const TBitmap& picture, const TPictureRecipe& recipe,
                  const TTriangleView& view, TWorkers* workers, const TOutputFormatInfo::TPieceSink& sink);
