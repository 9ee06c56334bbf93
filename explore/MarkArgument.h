#pragma once

#include <cstdint>
#include <string_view>

// The cell of --mark=N,K: row N (0 ... 10^18) and entry K of it (0 ... N).
struct TMarkedCell {
  std::uint64_t Row = 0;
  std::uint64_t Entry = 0;
};

// Reads "N,K"; throws TViewError saying what is wrong.
TMarkedCell ParseMark(std::string_view text);
