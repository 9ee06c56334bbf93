#pragma once

// The number that names a saved picture, from a time stamp t (days since
// 30 December 1899 00:00, the time of day as fraction):
// (trunc(t) mod 100) * 1000 + (trunc(t * 100000) mod 1000), computed in 64 bits,
// a value 0 ... 99999. It repeats every 1/100000 of a day within 0.864 s, every
// 864 s within a day, and every 100 days.
// Throws std::domain_error for a t that is no date after 30 December 1899 (negative,
// not finite, or too large for the product to be taken whole).
int FileNumber(double t);
