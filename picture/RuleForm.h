#pragma once

#include <cstdint>
#include <optional>

#include "triangle/RowDriver.h"

// What a rule's form says of its cells, for a readout: whether its entries
// are read straight from n and k at any depth (a closed form) or computed
// row by row, and whether it is the binomials' C(n, k) mod m.
bool HasClosedForm(const TRowRule& rule, bool lockOnes);
// Entry k of row n read straight from n and k; nothing for a rule without a closed form.
std::optional<std::int32_t> ClosedFormValue(const TRowRule& rule, bool lockOnes, std::uint64_t n, std::uint64_t k);
// C(n, k) mod m, whose exponent of a prime p is Kummer's count of carries.
bool BinomialRule(const TRowRule& rule, bool lockOnes);
