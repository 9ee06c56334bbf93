#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

class TWorkers;

// The bitmap as a Windows BMP file: file header, BITMAPINFOHEADER, then 24-bit
// pixels (blue, green, red), rows bottom-up, each padded to a multiple of four
// bytes. Every colour is stored unchanged; no resolution is stated.
// With `workers`, the threads share the rows; the bytes are the same.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap, TWorkers* workers = nullptr);
