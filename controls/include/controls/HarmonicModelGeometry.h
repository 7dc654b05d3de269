#pragma once
// The harmonic model editor's four bars: where they stand, which bar a column
// sets, and the value a row gives.
#include <cstdint>
#include <optional>

namespace reviv::harmonics {

inline constexpr int BarCount = 4;

constexpr int barLeft(int bar) { return 10 + 19 * bar; }   // 9 pixels wide: barLeft .. barLeft + 8
constexpr int labelX(int bar) { return 4 + 19 * bar; }
// The bar whose input range barLeft .. barLeft + 7 holds column x; -1 = none
// (the right edge column and the gaps set nothing).
int barAt(int x);

// Value set by a click at row y of a control `height` pixels high: (H - y)
// over (H - 1) / 1000, truncated; the fundamental is at least 1, the
// harmonics at least 0. None when the control is too low to take input.
std::optional<int32_t> valueAtRow(int bar, int y, int height);
// Top row of a bar of value v: H - trunc(v * H / 1000), limited to -1 .. H.
int barTop(int32_t value, int height);

}  // namespace reviv::harmonics
