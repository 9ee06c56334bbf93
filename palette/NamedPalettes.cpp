/*
 * Keeps a catalogue of palettes and turns a name into a table of the requested length. The
 * catalogue entry's kind picks the method: categorical sets repeat their colours in order, while
 * sequential ones are sampled from end to end. The random palette is listed but yields no colours
 * here. Published values stay in 0xRRGGBB and are converted as each entry is written.
 */
#include "palette/NamedPalettes.h"

#include <array>
#include <cstdint>

#include "palette/PerceptualTables.h"

namespace {

// Names here must match those tested in SequentialTable and CategoricalSet. The array size is
// spelled out, so a new palette needs it raised too.
constexpr std::array<TNamedPalette, 11> kPalettes = {{
    {kRandomPalette, TPaletteKind::Random, "the window's random colours of its Nth \"Draw It\" (Shuffle: the next)"},
    {"viridis", TPaletteKind::Sequential, "sequential, dark blue to yellow, perceptually uniform"},
    {"cividis", TPaletteKind::Sequential, "sequential, blue to yellow, for colour-vision deficiency"},
    {"magma", TPaletteKind::Sequential, "sequential, black through purple to pale yellow"},
    {"inferno", TPaletteKind::Sequential, "sequential, black through red to yellow"},
    {"plasma", TPaletteKind::Sequential, "sequential, blue through magenta to yellow"},
    {"turbo", TPaletteKind::Sequential, "sequential rainbow, dark blue through green to dark red"},
    {"greys", TPaletteKind::Sequential, "sequential, black to white"},
    {"okabe-ito", TPaletteKind::Categorical, "8 colours told apart with colour-vision deficiency (Okabe and Ito)"},
    {"dark2", TPaletteKind::Categorical, "8 dark colours, ColorBrewer's Dark2, colour-blind safe"},
    {"set2", TPaletteKind::Categorical, "8 light colours, ColorBrewer's Set2, colour-blind safe"},
}};

// Okabe, M. and Ito, K. (2008), "Color Universal Design": the eight colours
// as Wong (Nature Methods 8, 441, 2011) gives them, 0xRRGGBB.
constexpr std::array<std::uint32_t, 8> kOkabeIto = {0x000000, 0xE69F00, 0x56B4E9, 0x009E73,
                                                    0xF0E442, 0x0072B2, 0xD55E00, 0xCC79A7};

// Colours from www.ColorBrewer.org by Cynthia A. Brewer, Geography,
// Pennsylvania State University (Apache License 2.0), 0xRRGGBB.
constexpr std::array<std::uint32_t, 8> kDark2 = {0x1B9E77, 0xD95F02, 0x7570B3, 0xE7298A,
                                                 0x66A61E, 0xE6AB02, 0xA6761D, 0x666666};
constexpr std::array<std::uint32_t, 8> kSet2 = {0x66C2A5, 0xFC8D62, 0x8DA0CB, 0xE78AC3,
                                                0xA6D854, 0xFFD92F, 0xE5C494, 0xB3B3B3};

// 0xRRGGBB as published to the program's 0x00BBGGRR.
constexpr TColor FromRgb(std::uint32_t rgb) {
  // Orange 0xE69F00 becomes 0x009FE6: red and blue trade places, green stays.
  return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

std::uint32_t GreyEntry(std::size_t i) {
  const auto v = static_cast<std::uint32_t>(i);
  return v << 16 | v << 8 | v;
}

// Null covers "greys", which is computed instead of stored; a sequential name missing here would
// therefore come out grey without any error.
const std::array<std::uint32_t, kPerceptualSize>* SequentialTable(std::string_view name) {
  if (name == "viridis") return &kViridisTable;
  if (name == "cividis") return &kCividisTable;
  if (name == "magma") return &kMagmaTable;
  if (name == "inferno") return &kInfernoTable;
  if (name == "plasma") return &kPlasmaTable;
  if (name == "turbo") return &kTurboTable;
  return nullptr;
}

// The spans point at arrays with static storage, so they stay valid after the return.
std::span<const std::uint32_t> CategoricalSet(std::string_view name) {
  if (name == "okabe-ito") return kOkabeIto;
  if (name == "dark2") return kDark2;
  if (name == "set2") return kSet2;
  return {};
}

}  // namespace

std::span<const TNamedPalette> NamedPalettes() { return kPalettes; }

// Matches the exact spelling, case included; the pointer refers to the static catalogue and needs
// no freeing.
const TNamedPalette* FindNamedPalette(std::string_view name) {
  for (const TNamedPalette& p : kPalettes) {
    if (p.Name == name) return &p;
  }
  return nullptr;
}

std::string NamedPaletteList() {
  std::string list;
  for (const TNamedPalette& p : kPalettes) {
    if (!list.empty()) list += ", ";
    list += p.Name;
  }
  return list;
}

std::vector<TColor> NamedPaletteColors(std::string_view name, std::size_t count) {
  const TNamedPalette* palette = FindNamedPalette(name);
  std::vector<TColor> colors;
  // An unknown name and the random palette both give an empty vector, so a caller must look the
  // name up to tell them apart.
  if (palette == nullptr || palette->Kind == TPaletteKind::Random) return colors;
  colors.reserve(count);
  if (palette->Kind == TPaletteKind::Categorical) {
    const std::span<const std::uint32_t> set = CategoricalSet(name);
    // With 8 colours, entry 8 repeats entry 0. The set must not be empty, or the remainder would
    // divide by zero.
    for (std::size_t i = 0; i < count; ++i) colors.push_back(FromRgb(set[i % set.size()]));
    return colors;
  }
  const auto* table = SequentialTable(name);
  for (std::size_t i = 0; i < count; ++i) {
    // Entry floor(i * 256 / (count - 1)), the last one for i = count - 1; in 128 bits, as count may be large.
    std::size_t at = 0;
    // A single colour takes entry 0, which also avoids dividing by zero.
    if (count > 1) {
      __extension__ const unsigned __int128 scaled = static_cast<unsigned __int128>(i) * kPerceptualSize / (count - 1);
      // With 256 entries and count 5 the positions are 0, 64, 128, 192 and 256; the last is cut to
      // 255, so both ends of the table are used.
      at = scaled >= kPerceptualSize ? kPerceptualSize - 1 : static_cast<std::size_t>(scaled);
    }
    colors.push_back(FromRgb(table != nullptr ? (*table)[at] : GreyEntry(at)));
  }
  return colors;
}
