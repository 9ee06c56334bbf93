#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whole numbers as people type them for rows and entries deep in the
// triangle: 1000000000000, 1,234,567 (commas between groups of three digits),
// 1e12, 1.5e3 (a decimal whose value is whole), 10^12, 2^40, 3*7^14 (a
// product of powers), and with a leading + or -
// (also U+2212, the minus sign) a step relative to where one is. Spaces
// around the parts are ignored. Everything is worked out in exact integers:
// a value above kMaxValue is an error, never rounded.
struct TNumberText {
  static constexpr std::uint64_t kMaxValue = (std::uint64_t{1} << 63) - 1;

  bool Ok = false;
  bool Relative = false;   // written with a sign: a step from the current place
  bool Negative = false;   // the step goes back (only with Relative)
  std::uint64_t Value = 0;  // the magnitude
  bool TooLarge = false;   // a number, but past kMaxValue (Error says so)
  std::string Error;       // why the text is no number, for the user

  // The value applied to `current`: the number itself, or current +- the
  // step. Fails (false) when the result falls below 0 or above kMaxValue.
  bool ApplyTo(std::uint64_t current, std::uint64_t& result) const;
};

TNumberText ParseNumberText(std::string_view text);
