/*
 * Maps a column of the curve panel to a frequency ratio a third of an octave wide and centred on
 * 1. It then turns that ratio, or a 0..1 level, into a pixel row, with row 0 as the peak.
 */
#include "controls/ResponseCurveGeometry.h"

#include <cmath>
#include <numbers>

namespace reviv::curve {

namespace {
const double span = std::numbers::ln2 / 3;
const double halfSpan = std::numbers::ln2 / 6;

int truncatedRow(int h, double value) {
    // Non-finite or huge values go to -1000000000, far above, when positive; otherwise, NaN
    // included, they go to row h.
    if (!(std::fabs(value) < 1e9)) return value > 0 ? -1000000000 : h;
    return h - static_cast<int>(value);
}
}  // namespace

// x 0 gives 2^(-1/6), x w/2 gives 1 and x w gives 2^(1/6).
double ratioAt(int x, int w) { return std::exp(x * span / w - halfSpan); }

int responseRow(int x, int w, int h, double bandwidth) {
    const double r = ratioAt(x, w);
    // A zero, negative or NaN bandwidth draws a spike: row 0 only where the ratio is exactly 1.
    if (!(bandwidth > 0)) return r == 1 ? 0 : h;
    const double a = (r - 1) / bandwidth;
    // h / sqrt(a^2 + 1) equals h at ratio 1 and falls off on both sides; a = 1 with h 100 gives
    // 70.7, so row 30.
    return truncatedRow(h, h / std::sqrt(a * a + 1));
}

int levelRow(int h, float level) {
    const float product = static_cast<float>(h) * level;
    // Levels are 0..1; anything else stays just outside the picture.
    if (!(product >= 0)) return h;
    if (product > static_cast<float>(h)) return -1;
    // h 100, level 0.25: row 75.
    return h - static_cast<int>(product);
}

}  // namespace reviv::curve
