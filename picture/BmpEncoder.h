#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "picture/Bitmap.h"

class TWorkers;

// The bitmap as a Windows BMP file: file header, BITMAPINFOHEADER, then 24-bit
// pixels (blue, green, red), rows bottom-up, each padded to a multiple of four
// bytes. Every colour is stored unchanged; no resolution is stated.
// With `workers`, the threads share the rows; the bytes are the same.
std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap, TWorkers* workers = nullptr);

// The same bytes handed to `sink` in order: the headers, then bands of whole
// rows of some megabytes each, so that a poster's file is never whole in
// memory. `sink` is called on the calling thread only, between the bands.
// Throws std::length_error, before any bytes, for a picture too large for
// the format.
void WriteBmp(const TBitmap& bitmap, TWorkers* workers,
              const std::function<void(std::span<const std::uint8_t>)>& sink);
