#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "explore/ExploreSettings.h"

// The tooltip of cell (n, k): its row and entry, the binomial coefficient
// C(n, k) in full when the rule is Pascal's and it has at most
// kMaxTipDigits digits (its residue mod m beside it; the value alone for
// other rules, `value` when the picture holds it), and n and k in base p
// for each prime p of the modulus.
inline constexpr int kMaxTipDigits = 300;
QString CellTip(const TExploreSettings& settings, std::uint64_t n, std::uint64_t k, std::optional<std::int32_t> value);
