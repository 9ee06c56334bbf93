/*
 * Turns a view of the triangle, with its rule and colouring, into one line of text and back.
 * FormatLocation tries the rows form, then one scale, then two, and takes the first that rebuilds
 * the view exactly. ParseLocation splits the text into a map of fields, then reads the rule, the
 * colouring and the view in that order, because later checks use the earlier values. A bad value
 * is reported as a TViewError under its field's name. A field added to one of the two functions
 * must be added to the other.
 */
#include "picture/ViewLocation.h"

#include <charconv>
#include <limits>
#include <map>
#include <optional>

#include "palette/ColorTableText.h"
#include "palette/NamedPalettes.h"
#include "palette/PaletteFile.h"
#include "picture/ArithmeticColoring.h"
#include "triangle/NumberTheory.h"

namespace {

using std::string_view;

// The most colours a location's colors field may hold: as many as a palette file.
constexpr std::size_t kMaxLocationColors = kMaxPaletteColors;
// A 64-bit numerator times a picture side or a denominator can pass 64 bits, so such products are
// formed in 128.
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

struct TRegion {
  std::uint64_t FirstRow = 0, LastRow = 0, FirstEntry = 0, LastEntry = 0;
};

// The region OfRegion made the view from, if it did.
std::optional<TRegion> RegionOf(const TTriangleView& v) {
  const TRatio rows = v.RowsPerPixel();
  const TRatio u = v.UPerPixel();
  // The picture's height must cover a whole number of rows: 10 lines at 3/2 rows a pixel make 15,
  // while 11 lines make 33/2 and cannot be a region.
  const u128 rowsTimesHeight = u128{rows.Num} * static_cast<std::uint64_t>(v.Height());
  if (rowsTimesHeight % rows.Den != 0) return std::nullopt;
  const u128 count = rowsTimesHeight / rows.Den;
  if (count == 0 || count - 1 > TTriangleView::kMaxRow - v.TopRow()) return std::nullopt;
  TRegion r;
  r.FirstRow = v.TopRow();
  r.LastRow = v.TopRow() + static_cast<std::uint64_t>(count - 1);
  // Entry k of row n starts at half cell 2k - n, so LeftU + LastRow is twice the first entry. With
  // LastRow 5, a LeftU of -3 gives 2 and so entry 1; -4 gives 1, which is odd and falls between
  // entries.
  const i128 twiceFirst = static_cast<i128>(v.LeftU()) + r.LastRow;
  if (twiceFirst < 0 || twiceFirst % 2 != 0) return std::nullopt;
  r.FirstEntry = static_cast<std::uint64_t>(twiceFirst / 2);
  // The width in half cells, still to be divided by Den, with two half cells to an entry: 10
  // pixels at 2/1 each make 20, which is 10 entries.
  const u128 halfCells = u128{u.Num} * static_cast<std::uint64_t>(v.Width());
  if (halfCells % (u128{2} * u.Den) != 0) return std::nullopt;
  const u128 entries = halfCells / (u128{2} * u.Den);
  if (entries == 0 || entries - 1 > r.LastRow - r.FirstEntry) return std::nullopt;
  r.LastEntry = r.FirstEntry + static_cast<std::uint64_t>(entries - 1);
  // The sums above only suggest a region. Building it and comparing settles the matter, so the
  // rows form is used only when it gives the same view; bounds that OfRegion refuses count as no
  // region.
  try {
    if (TTriangleView::OfRegion(r.FirstRow, r.LastRow, r.FirstEntry, r.LastEntry, v.Width(), v.Height()) == v) {
      return r;
    }
  } catch (const TViewError&) {
  }
  return std::nullopt;
}

std::string Quoted(string_view text) { return "'" + std::string(text) + "'"; }

[[noreturn]] void Bad(string_view field, string_view value, const std::string& why) {
  throw TViewError("invalid location field " + std::string(field) + "=" + std::string(value) + ": " + why);
}

// Reads all of value as a decimal number in lo ... hi. from_chars takes a minus but no plus sign
// or space and reports overflow as an error; the at != end test refuses trailing text such as 12x.
std::int64_t Whole(string_view field, string_view value, std::int64_t lo, std::int64_t hi) {
  std::int64_t v = 0;
  const char* begin = value.data();
  const char* end = value.data() + value.size();
  const auto [at, error] = std::from_chars(begin, end, v);
  if (value.empty() || error != std::errc() || at != end || v < lo || v > hi) {
    Bad(field, value, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

bool YesNo(string_view field, string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  Bad(field, value, "must be yes or no");
}

std::uint64_t Row(string_view field, string_view value) {
  try {
    return ParseRowNumber("number", value);
  } catch (const TViewError& e) {
    Bad(field, value, e.what());
  }
}

// NUM/DEN, both whole numbers, NUM 1 ... 2^64-1, DEN 1 ... kMaxDen.
TRatio Fraction(string_view field, string_view value, string_view what) {
  const std::size_t slash = value.find('/');
  std::uint64_t num = 0, den = 0;
  bool ok = slash != string_view::npos;
  if (ok) {
    const string_view a = value.substr(0, slash), b = value.substr(slash + 1);
    // For an unsigned target from_chars refuses a minus sign, and a number above 2^64-1 is an
    // error. A second slash stays in b and fails the end test.
    const auto [endA, errorA] = std::from_chars(a.data(), a.data() + a.size(), num);
    const auto [endB, errorB] = std::from_chars(b.data(), b.data() + b.size(), den);
    ok = !a.empty() && !b.empty() && errorA == std::errc() && errorB == std::errc() && endA == a.data() + a.size() &&
         endB == b.data() + b.size();
  }
  if (!ok) Bad(field, value, "must be NUM/DEN, " + std::string(what));
  if (num == 0) Bad(field, value, "must not be 0");
  if (den == 0 || den > TTriangleView::kMaxDen) Bad(field, value, "the denominator must be 1 to 2^62");
  return TRatio::Of(num, den);
}

// A part of a unit NUM/DEN (0 <= NUM < DEN), in 1 / scale.Den of one; 0 when not given.
std::uint64_t Part(string_view field, const std::string* value, TRatio scale, string_view what) {
  if (value == nullptr) return 0;
  const std::size_t slash = value->find('/');
  std::uint64_t num = 0, den = 0;
  bool ok = slash != std::string::npos;
  if (ok) {
    const string_view a = string_view(*value).substr(0, slash), b = string_view(*value).substr(slash + 1);
    const auto [endA, errorA] = std::from_chars(a.data(), a.data() + a.size(), num);
    const auto [endB, errorB] = std::from_chars(b.data(), b.data() + b.size(), den);
    ok = !a.empty() && !b.empty() && errorA == std::errc() && errorB == std::errc() && endA == a.data() + a.size() &&
         endB == b.data() + b.size() && den != 0 && num < den;
  }
  if (!ok) Bad(field, *value, "must be NUM/DEN, a part " + std::string(what) + " below 1");
  // num / den = part / scale.Den for a whole part.
  const u128 scaled = u128{num} * scale.Den;
  // With scale.Den 8, 3/4 gives 24 / 4 = 6 eighths, while 1/3 leaves 8 % 3 = 2 and is refused
  // rather than rounded.
  if (scaled % den != 0) {
    Bad(field, *value, "must be a multiple of 1/" + std::to_string(scale.Den) + ", the scale's " + std::string(what));
  }
  return static_cast<std::uint64_t>(scaled / den);
}

std::string FractionText(TRatio r) { return std::to_string(r.Num) + "/" + std::to_string(r.Den); }

std::pair<std::uint64_t, std::uint64_t> Span(string_view field, string_view value) {
  try {
    return ParseRowSpan(field, value);
  } catch (const TViewError& e) {
    Bad(field, value, e.what());
  }
}

// Increasing indices, runs of two or more as A-B: "0-2,5".
std::string HiddenText(const std::vector<std::uint32_t>& hidden) {
  std::string text;
  // Each pass writes one run: for 0, 1, 2, 5 the first has i = 0 and j = 2, the next starts at i =
  // 3. The list must already be increasing, or HiddenOf will refuse the text.
  for (std::size_t i = 0; i < hidden.size();) {
    std::size_t j = i;
    while (j + 1 < hidden.size() && hidden[j + 1] == hidden[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(hidden[i]);
    if (j > i) text += "-" + std::to_string(hidden[j]);
    i = j + 1;
  }
  return text;
}

std::vector<std::uint32_t> HiddenOf(string_view value) {
  std::vector<std::uint32_t> hidden;
  // Whole refuses empty text, so this also catches an empty list, a doubled comma, and a dash with
  // nothing before or after it, as in -3 or 3-.
  const auto index = [&](string_view part) {
    return static_cast<std::uint32_t>(Whole("hide", part, 0, TViewLocation::kMaxHidden));
  };
  string_view rest = value;
  while (true) {
    const std::size_t comma = rest.find(',');
    const string_view item = rest.substr(0, comma);
    const std::size_t dash = item.find('-');
    const std::uint32_t first = index(item.substr(0, dash));
    const std::uint32_t last = dash == string_view::npos ? first : index(item.substr(dash + 1));
    // The last index added is the largest so far, so comparing with it alone finds repeats and
    // overlaps: 0-3,3 is refused. 5-5 passes as the single index 5.
    if (last < first || (!hidden.empty() && first <= hidden.back())) {
      Bad("hide", value, "the indices must be increasing, each at most once");
    }
    for (std::uint32_t i = first; i <= last; ++i) hidden.push_back(i);
    if (comma == string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return hidden;
}

}  // namespace

// Writes the rule, lock-ones, mode, drawing and black-zero even at their defaults, so the text
// keeps its meaning if a default changes.
std::string FormatLocation(const TViewLocation& l) {
  std::string text(TViewLocation::kPrefix);
  const TPictureRecipe& r = l.Recipe;
  text += "m=" + std::to_string(r.Rule.Modulus);
  text += ";K=" + std::to_string(r.Rule.K);
  text += ";L=" + std::to_string(r.Rule.L);
  text += ";M=" + std::to_string(r.Rule.M);
  text += std::string(";lock-ones=") + (r.LockOnes ? "yes" : "no");
  switch (r.Coloring) {
    case TColoring::Valuation:
      text += ";mode=valuation;p=" + std::to_string(r.Prime);
      break;
    case TColoring::Residue:
      text += ";mode=remainder";
      break;
    case TColoring::Divisibility:
      text += ";mode=divisible";
      break;
    default:
      text += ";mode=" + std::string(ArithmeticColoringName(r.Coloring));
      break;
  }
  text += ";drawing=" + std::to_string(r.Drawing);
  text += std::string(";black-zero=") + (r.BlackZero ? "yes" : "no");
  // Own colours win over a palette, since ParseLocation refuses a text that has both fields.
  if (r.OwnColors) {
    // Without the black entries at the end: a table grows with black again (OwnColorTable).
    std::size_t count = r.Colors.size();
    while (count > 1 && r.Colors[count - 1] == clBlack) --count;
    // One entry is kept even when all are black, because ParseLocation refuses an empty table. A
    // red entry followed by two black ones is written as the red alone.
    text += ";colors=" + FormatColorTable(std::span(r.Colors).first(count));
  } else if (!r.Palette.empty() && r.Palette != kRandomPalette) {
    text += ";palette=" + r.Palette;
  }
  if (!r.Hidden.empty()) text += ";hide=" + HiddenText(r.Hidden);
  const TTriangleView& v = l.View;
  if (const std::optional<TRegion> r = RegionOf(v)) {
    text += ";rows=" + std::to_string(r->FirstRow) + ":" + std::to_string(r->LastRow);
    text += ";entries=" + std::to_string(r->FirstEntry) + ":" + std::to_string(r->LastEntry);
  } else {
    const TRatio rows = v.RowsPerPixel();
    text += ";top=" + std::to_string(v.TopRow()) + ";left=" + std::to_string(v.LeftU());
    bool square = false;
    try {
      // One scale is enough when the view it builds, moved by the same parts, equals this one.
      // Without the parts a dragged view would differ here and be written with two scales.
      square = TTriangleView::OfScale(v.TopRow(), v.LeftU(), rows, v.Width(), v.Height())
                   .WithParts(v.RowPart(), v.UPart()) == v;
    } catch (const TViewError&) {
    }
    if (square) {
      text += ";scale=" + FractionText(rows);
    } else {
      text += ";rows-per-pixel=" + FractionText(rows) + ";u-per-pixel=" + FractionText(v.UPerPixel());
    }
    // Only a view between whole rows and half cells has them.
    if (v.RowPart() != 0) text += ";row-part=" + FractionText(TRatio::Of(v.RowPart(), rows.Den));
    // A part is a count of 1 / Den steps: 6 with a denominator of 8 is written as 6/8 or an equal
    // fraction, and Part reads it back as 6.
    if (v.UPart() != 0) text += ";u-part=" + FractionText(TRatio::Of(v.UPart(), v.UPerPixel().Den));
  }
  text += ";size=" + std::to_string(v.Width()) + "x" + std::to_string(v.Height());
  return text;
}

// Anything refused throws, so the caller never sees a half-filled location. Optional fields left
// out keep the values TViewLocation starts with.
TViewLocation ParseLocation(string_view text) {
  if (!text.starts_with(TViewLocation::kPrefix)) {
    throw TViewError("invalid location " + Quoted(text) + ": it must start with '" +
                     std::string(TViewLocation::kPrefix) + "'");
  }
  text.remove_prefix(TViewLocation::kPrefix.size());
  std::map<std::string, std::string, std::less<>> fields;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    const string_view item = text.substr(0, semicolon);
    text = semicolon == string_view::npos ? string_view() : text.substr(semicolon + 1);
    // After a final ';' nothing is left and the loop would just end, so the stray separator has to
    // be caught here.
    if (semicolon != string_view::npos && text.empty()) throw TViewError("invalid location: it ends in ';'");
    const std::size_t equals = item.find('=');
    // The value may be empty or contain another '=', as only the first one splits the item; the
    // reader of each field judges it.
    if (item.empty() || equals == string_view::npos || equals == 0) {
      throw TViewError("invalid location item " + Quoted(item) + ": must be NAME=VALUE");
    }
    const std::string name(item.substr(0, equals));
    // The one list of accepted names: a field read further down but left out here is refused as
    // unknown.
    static constexpr string_view kNames[] = {"m", "K", "L", "M", "lock-ones", "mode", "drawing", "black-zero",
                                             "palette", "colors", "hide", "p", "rows", "entries", "top", "left",
                                             "scale", "rows-per-pixel", "u-per-pixel", "size", "row-part", "u-part"};
    bool known = false;
    for (const string_view n : kNames) known |= n == name;
    if (!known) throw TViewError("invalid location: unknown field " + Quoted(name));
    if (!fields.emplace(name, std::string(item.substr(equals + 1))).second) {
      throw TViewError("invalid location: field " + Quoted(name) + " is given twice");
    }
  }
  const auto get = [&](string_view name) -> const std::string* {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };

  TViewLocation l;
  constexpr std::int64_t lo32 = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi32 = std::numeric_limits<std::int32_t>::max();
  TPictureRecipe& r = l.Recipe;
  // m is stored before mode is read, because p must divide it; without the field, p is checked
  // against the default modulus.
  if (const auto* v = get("m")) r.Rule.Modulus = static_cast<std::int32_t>(Whole("m", *v, kMinModulus, kMaxModulus));
  if (const auto* v = get("K")) r.Rule.K = static_cast<std::int32_t>(Whole("K", *v, lo32, hi32));
  if (const auto* v = get("L")) r.Rule.L = static_cast<std::int32_t>(Whole("L", *v, lo32, hi32));
  if (const auto* v = get("M")) r.Rule.M = static_cast<std::int32_t>(Whole("M", *v, lo32, hi32));
  if (const auto* v = get("lock-ones")) r.LockOnes = YesNo("lock-ones", *v);
  if (const auto* v = get("mode")) {
    if (*v == "divisible") {
      r.Coloring = TColoring::Divisibility;
    } else if (*v == "remainder") {
      r.Coloring = TColoring::Residue;
    } else if (*v == "valuation") {
      const std::string* p = get("p");
      if (p == nullptr) throw TViewError("invalid location: mode=valuation needs the field 'p', a prime factor of m");
      const auto prime = Whole("p", *p, 2, kMaxModulus);
      bool factor = false;
      // For m=12 only 2 and 3 pass; 4 divides it but is no prime, and 5 is no factor.
      for (const std::uint32_t q : PrimeFactors(static_cast<std::uint32_t>(r.Rule.Modulus))) factor |= q == prime;
      if (!factor) Bad("p", *p, "must be a prime factor of m=" + std::to_string(r.Rule.Modulus));
      r.Coloring = TColoring::Valuation;
      r.Prime = static_cast<std::uint32_t>(prime);
    } else if (const std::optional<TColoring> arithmetic = ArithmeticColoringNamed(*v)) {
      r.Coloring = *arithmetic;
    } else {
      Bad("mode", *v, "must be divisible, remainder, valuation, log, order, character, digit or unit");
    }
  }
  // Tested apart from the mode branches, so that a p beside another mode, or with no mode at all,
  // is refused instead of ignored.
  if (get("p") != nullptr && r.Coloring != TColoring::Valuation) {
    throw TViewError("invalid location: 'p' needs mode=valuation");
  }
  // Has to follow the rule, lock-ones and mode, since it is asked about all of them together.
  if (const std::string refusal = ArithmeticColoringRefusal(r.Coloring, r.Rule, r.LockOnes); !refusal.empty()) {
    throw TViewError("invalid location: " + refusal);
  }
  if (const auto* v = get("drawing")) r.Drawing = Whole("drawing", *v, 1, TViewLocation::kMaxDrawing);
  if (const auto* v = get("black-zero")) r.BlackZero = YesNo("black-zero", *v);
  if (get("palette") != nullptr && get("colors") != nullptr) {
    throw TViewError("invalid location: 'palette' and 'colors' do not go together");
  }
  if (const auto* v = get("palette")) {
    if (FindNamedPalette(*v) == nullptr) Bad("palette", *v, "must be one of " + NamedPaletteList());
    if (*v != kRandomPalette) r.Palette = *v;
  }
  if (const auto* v = get("colors")) {
    if (!ParseColorTable(*v, r.Colors) || r.Colors.empty() || r.Colors.size() > kMaxLocationColors) {
      Bad("colors", v->substr(0, 40) + (v->size() > 40 ? "..." : ""),
          "must be 1 to " + std::to_string(kMaxLocationColors) + " RRGGBB hex values separated by commas");
    }
    r.OwnColors = true;
  }
  if (const auto* v = get("hide")) r.Hidden = HiddenOf(*v);

  // Read before the view, as every form of it is built for a given width and height in pixels.
  const std::string* size = get("size");
  if (size == nullptr) throw TViewError("invalid location: the field 'size' (WIDTHxHEIGHT) is missing");
  const std::size_t x = size->find('x');
  if (x == std::string::npos) Bad("size", *size, "must be WIDTHxHEIGHT");
  const auto width = static_cast<int>(Whole("size", string_view(*size).substr(0, x), 1, TTriangleView::kMaxSide));
  const auto height = static_cast<int>(Whole("size", string_view(*size).substr(x + 1), 1, TTriangleView::kMaxSide));

  const std::string* rows = get("rows");
  const bool twoScales = get("rows-per-pixel") != nullptr || get("u-per-pixel") != nullptr;
  const bool scaleForm = get("top") != nullptr || get("left") != nullptr || get("scale") != nullptr || twoScales;
  if (rows != nullptr && (get("row-part") != nullptr || get("u-part") != nullptr)) {
    throw TViewError("invalid location: 'row-part' and 'u-part' do not go with 'rows' and 'entries'");
  }
  if (rows != nullptr && scaleForm) {
    throw TViewError("invalid location: 'rows' and 'entries' do not go with 'top', 'left' and 'scale'");
  }
  if (twoScales && get("scale") != nullptr) {
    throw TViewError("invalid location: 'scale' does not go with 'rows-per-pixel' and 'u-per-pixel'");
  }
  if (rows != nullptr) {
    const auto [firstRow, lastRow] = Span("rows", *rows);
    // Row n has entries 0 ... n, so without the field the span is the whole of the last row.
    std::pair<std::uint64_t, std::uint64_t> entries{0, lastRow};
    if (const auto* v = get("entries")) entries = Span("entries", *v);
    try {
      l.View = TTriangleView::OfRegion(firstRow, lastRow, entries.first, entries.second, width, height);
    } catch (const TViewError& e) {
      throw TViewError(std::string("invalid location: ") + e.what());
    }
    return l;
  }
  if (get("entries") != nullptr) throw TViewError("invalid location: 'entries' needs 'rows'");
  for (const string_view name : {"row-part", "u-part"}) {
    if (get(name) != nullptr && !scaleForm) {
      throw TViewError("invalid location: " + Quoted(name) + " needs 'top', 'left' and a scale");
    }
  }
  if (!scaleForm) throw TViewError("invalid location: the view is missing: give rows=FIRST:LAST or top, left and scale");
  for (const string_view name : {"top", "left"}) {
    if (get(name) == nullptr) throw TViewError("invalid location: the field " + Quoted(name) + " is missing");
  }
  const std::uint64_t top = Row("top", *get("top"));
  const std::int64_t left = Whole("left", *get("left"), -TTriangleView::kMaxU, TTriangleView::kMaxU);
  try {
    if (twoScales) {
      for (const string_view name : {"rows-per-pixel", "u-per-pixel"}) {
        if (get(name) == nullptr) throw TViewError("invalid location: the field " + Quoted(name) + " is missing");
      }
      const TRatio down = Fraction("rows-per-pixel", *get("rows-per-pixel"), "rows down a pixel");
      const TRatio across = Fraction("u-per-pixel", *get("u-per-pixel"), "half cells across a pixel");
      l.View = TTriangleView::OfScales(top, left, down, across, width, height);
    } else {
      if (get("scale") == nullptr) throw TViewError("invalid location: the field 'scale' is missing");
      const TRatio scale = Fraction("scale", *get("scale"), "cells per pixel");
      l.View = TTriangleView::OfScale(top, left, scale, width, height);
    }
    // Part measures against the view's own denominators, so the view is built first without parts
    // and moved afterwards.
    const std::uint64_t rowPart = Part("row-part", get("row-part"), l.View.RowsPerPixel(), "of a row");
    const std::uint64_t uPart = Part("u-part", get("u-part"), l.View.UPerPixel(), "of a half cell");
    l.View = l.View.WithParts(rowPart, uPart);
  } catch (const TViewError& e) {
    const std::string message = e.what();
    // Bad and the throws above already begin this way; only messages from elsewhere, such as
    // TTriangleView's, get the prefix, so it appears once.
    if (message.starts_with("invalid location")) throw;
    throw TViewError("invalid location: " + message);
  }
  return l;
}
