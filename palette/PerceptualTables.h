#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The published tables of the sequential perceptual maps, 256 colours each,
// as 0xRRGGBB (red highest, as published; not a TColor). Sources and licences
// are named in PerceptualTables.cpp, which scripts/palette-tables.py writes.
inline constexpr std::size_t kPerceptualSize = 256;

extern const std::array<std::uint32_t, kPerceptualSize> kViridisTable;
extern const std::array<std::uint32_t, kPerceptualSize> kCividisTable;
extern const std::array<std::uint32_t, kPerceptualSize> kMagmaTable;
extern const std::array<std::uint32_t, kPerceptualSize> kInfernoTable;
extern const std::array<std::uint32_t, kPerceptualSize> kPlasmaTable;
extern const std::array<std::uint32_t, kPerceptualSize> kTurboTable;
