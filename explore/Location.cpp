/*
 * Writes a view and its settings as one line of text and reads such a line back. Writing rounds
 * the edges outwards to whole rows and whole entries; reading turns those ranges back into a
 * fixed-point origin and scale. Both directions rest on the same relation between entries and U,
 * and on the last row as the one the entries are counted in, so a change to one must be made in
 * the other.
 */
#include "explore/Location.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "triangle/NumberText.h"

namespace {

using TFixed = TExploreView::TFixed;
constexpr TFixed kOne = TExploreView::kOne;

// Division truncates towards zero, so a negative value with a fraction needs one less: -1.5 gives
// -1, then -2.
TFixed FloorWhole(TFixed v) {
  TFixed q = v / kOne;
  if (v % kOne != 0 && v < 0) --q;
  return q;
}
// The ceiling is the mirrored floor: 1.5 becomes -1.5, its floor -2, and the result 2.
TFixed CeilWhole(TFixed v) { return -FloorWhole(-v); }

std::string Text(TFixed v) { return std::to_string(static_cast<std::int64_t>(v)); }

const char* ColoringName(TExploreColoring c) {
  switch (c) {
    case TExploreColoring::Residue: return "residue";
    case TExploreColoring::Valuation: return "valuation";
    case TExploreColoring::Divisibility: break;
  }
  return "divisible";
}

// The whole text must be the number: "12x" stops early and fails, as do a leading space or plus
// sign. A value outside 64 bits fails too.
bool ParseInt(std::string_view s, std::int64_t& v) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// Splits at the first "..", so "-3..5" gives -3 and 5. Equal ends are a range of one; reversed
// ends fail.
bool ParseRange(std::string_view s, std::int64_t& a, std::int64_t& b) {
  const std::size_t dots = s.find("..");
  return dots != std::string_view::npos && ParseInt(s.substr(0, dots), a) && ParseInt(s.substr(dots + 2), b) &&
         a <= b;
}

}  // namespace

std::string FormatColors(std::span<const TColor> colors) {
  std::string out;
  for (const TColor c : colors) {
    char hex[8];
    // Red is the low byte of a colour, so 0x0080FF is written "FF8000". The buffer holds the six
    // digits and the closing null.
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    if (!out.empty()) out += ',';
    out += hex;
  }
  return out;
}

bool ParseColors(std::string_view text, std::vector<TColor>& colors) {
  colors.clear();
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    unsigned rgb = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), rgb, 16);
    // The length is checked as well, because from_chars would also take a shorter number such as
    // "FFF".
    if (item.size() != 6 || ec != std::errc() || end != item.data() + item.size()) return false;
    // Swaps the outer bytes and keeps the middle one: "FF8000" reads as 0xFF8000 and is stored as
    // 0x0080FF.
    colors.push_back(static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return !colors.empty();
}

std::string FormatLocation(const TExploreLocation& location) {
  const TExploreSettings& s = location.Settings;
  const TExploreView& v = location.View;
  const TFixed firstRow = FloorWhole(v.Top());
  // The bottom edge is exclusive: a view from row 0 to exactly 10 ends with row 9. The maximum
  // keeps at least one row in the range.
  const TFixed lastRow = std::max(CeilWhole(v.Top() + v.RowsPerPixel() * v.Height()) - 1, firstRow);
  TFixed u0 = FloorWhole(v.Left());
  // An entry is two units of U wide, hence the minimum width of 2.
  TFixed u1 = std::max(CeilWhole(v.Left() + v.UPerPixel() * v.Width()), u0 + 2);
  // Entry c of row B begins at U = 2c - B.
  if (((u0 + lastRow) & 1) != 0) --u0;
  if (((u1 + lastRow) & 1) != 0) ++u1;
  // Both sums are even by now, so the halves are exact. With last row 9 and edges -4 and 4, the
  // edges widen to -5 and 5, giving entries 2 to 6.
  const TFixed firstEntry = (u0 + lastRow) / 2;
  const TFixed lastEntry = (u1 + lastRow) / 2 - 1;
  std::string out = "corvana:m=" + std::to_string(s.Modulus) + ";K=" + std::to_string(s.K) +
                    ";L=" + std::to_string(s.L) + ";M=" + std::to_string(s.M) + ";lock=" + (s.LockOnes ? "1" : "0") +
                    ";color=" + ColoringName(s.Coloring) + ";p=" + std::to_string(s.Prime) + ";rows=" + Text(firstRow) +
                    ".." + Text(lastRow) + ";entries=" + Text(firstEntry) + ".." + Text(lastEntry) +
                    ";size=" + std::to_string(v.Width()) + "x" + std::to_string(v.Height());
  if (location.HasColors) out += ";colors=" + FormatColors(s.Colors);
  return out;
}

// Fields may come in any order, and a repeated one overrides the earlier. A setting left out keeps
// its default, and so does the size; rows and entries are required.
std::optional<TExploreLocation> ParseLocation(std::string_view text, std::string& error) {
  constexpr std::string_view kScheme = "corvana:";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.substr(0, kScheme.size()) != kScheme) {
    error = "a location begins with \"corvana:\"";
    return std::nullopt;
  }
  text.remove_prefix(kScheme.size());
  TExploreLocation out;
  TExploreSettings& s = out.Settings;
  std::int64_t rowA = 0, rowB = -1, entryC = 0, entryD = -1, width = 592, height = 506;
  bool rows = false, entries = false;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view item = text.substr(0, semi);
    // Advances before the item is read; `item` still points into the caller's text. Empty items
    // are skipped, so a semicolon at the end does no harm.
    text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      error = "\"" + std::string(item) + "\" is not name=value";
      return std::nullopt;
    }
    const std::string_view name = item.substr(0, eq);
    const std::string_view value = item.substr(eq + 1);
    std::int64_t n = 0;
    bool ok = true;
    if (name == "m") {
      ok = ParseInt(value, n) && n >= kMinModulus && n <= kMaxModulus;
      s.Modulus = static_cast<std::int32_t>(n);
    } else if (name == "K" || name == "L" || name == "M") {
      ok = ParseInt(value, n) && n >= INT32_MIN && n <= INT32_MAX;
      (name == "K" ? s.K : name == "L" ? s.L : s.M) = static_cast<std::int32_t>(n);
    } else if (name == "lock") {
      ok = value == "0" || value == "1";
      s.LockOnes = value == "1";
    } else if (name == "color") {
      if (value == "divisible") s.Coloring = TExploreColoring::Divisibility;
      else if (value == "residue") s.Coloring = TExploreColoring::Residue;
      else if (value == "valuation") s.Coloring = TExploreColoring::Valuation;
      else ok = false;
    } else if (name == "p") {
      ok = ParseInt(value, n) && n >= 2 && n <= kMaxModulus;
      s.Prime = static_cast<std::uint32_t>(n);
    } else if (name == "rows") {
      // The sign is tested before the cast, which would turn a negative row into a huge one.
      ok = rows = ParseRange(value, rowA, rowB) && rowA >= 0 && static_cast<std::uint64_t>(rowA) <= TExploreView::kMaxRow;
    } else if (name == "entries") {
      ok = entries = ParseRange(value, entryC, entryD);
    } else if (name == "size") {
      const std::size_t x = value.find('x');
      ok = x != std::string_view::npos && ParseInt(value.substr(0, x), width) &&
           ParseInt(value.substr(x + 1), height) && width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
    } else if (name == "colors") {
      ok = out.HasColors = ParseColors(value, s.Colors);
    } else {
      error = "unknown field \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    // Branches may have stored a rejected value already; that does not matter, as `out` is dropped
    // here.
    if (!ok) {
      error = "bad value in \"" + std::string(item) + "\"";
      return std::nullopt;
    }
  }
  if (!rows || !entries) {
    error = "a location needs rows=A..B and entries=C..D";
    return std::nullopt;
  }
  // The inverse of the formatting: entries 2 to 6 of row 9 give -5 and 5, the second being the
  // right edge of entry 6. The cast comes before the doubling, so that the arithmetic is done in
  // TFixed.
  const TFixed u0 = 2 * static_cast<TFixed>(entryC) - rowB;
  const TFixed u1 = 2 * static_cast<TFixed>(entryD) - rowB + 2;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // Multiplying by kOne before dividing keeps the fraction: 10 rows over 500 pixels is a fiftieth
  // of a row each. The size check above keeps both divisors from being zero.
  out.View.Set(w, h, static_cast<TFixed>(rowA) * kOne, u0 * kOne,
               (static_cast<TFixed>(rowB) - rowA + 1) * kOne / h, (u1 - u0) * kOne / w);
  return out;
}
