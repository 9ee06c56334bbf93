#pragma once

#include <cstdint>

// A colour value 0x00BBGGRR, red in the lowest byte, as stored in the colour
// table, the swatches and the picture.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clAqua = 0xFFFF00;

// Per-channel complement, used for the captions of newly built swatches.
constexpr TColor ComplementColor(TColor c) {
  return ((0xFF - c) & 0xFF) + ((0xFF00 - c) & 0xFF00) + ((0xFF0000 - c) & 0xFF0000);
}

// Caption colour of a swatch after a new colour: black on odd values (lowest
// bit of red set), white on even ones.
constexpr TColor ParityCaptionColor(TColor c) { return (c & 1) != 0 ? clBlack : clWhite; }
