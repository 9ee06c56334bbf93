#pragma once

#include <cstdint>
#include <vector>

#include "picture/Bitmap.h"

// The bitmap as a Windows BMP file: file header, BITMAPINFOHEADER, then 24-bit
// pixels (blue, green, red), rows bottom-up, each padded to a multiple of four
// bytes. Every colour is stored unchanged; no resolution is stated.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap);
