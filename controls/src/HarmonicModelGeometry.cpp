/*
 * Maps the four harmonic bars between pixel columns and rows and values, where 1000 units fill the
 * height.
 */
#include "controls/HarmonicModelGeometry.h"

#include <cmath>

namespace reviv::harmonics {

// Only the 8 columns starting at barLeft count as a hit, so the black right edge drawBar adds in
// the ninth column does not.
int barAt(int x) {
    for (int i = 0; i < BarCount; ++i)
        if (x >= barLeft(i) && x < barLeft(i) + 8) return i;
    return -1;
}

// Row height maps to 0 and row 1 to 1000. For example, with height 101, y = 51 gives 50 / 0.1 =
// 500. Bar 0 is kept at 1 or more and the other bars at 0 or more. NaN or values out of range give
// nullopt.
std::optional<int32_t> valueAtRow(int bar, int y, int height) {
    const float inputScale = static_cast<float>(height - 1) / 1000.0f;
    if (inputScale <= 0) return std::nullopt;
    const float units = static_cast<float>(height - y) / inputScale;
    if (!(std::fabs(units) < 2e9f)) return std::nullopt;
    auto v = static_cast<int32_t>(units);
    if (bar == 0 && v <= 0) v = 1;
    if (bar != 0 && v < 0) v = 0;
    return v;
}

// A value of 1000 gives top 0, a value of 0 or less gives height (the empty bar), and a bar that
// would rise above the image gives -1.
int barTop(int32_t value, int height) {
    const float drawScale = static_cast<float>(height) / 1000.0f;
    const float h = static_cast<float>(value) * drawScale;
    if (h >= static_cast<float>(height) + 1) return -1;
    if (!(h > 0)) return height;  // empty
    return height - static_cast<int>(h);
}

}  // namespace reviv::harmonics
