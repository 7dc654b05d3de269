/*
 * Converts equalizer values in 0..MaxValue to rows and back for a display whose client height sets
 * the scale. It also builds the straight line a drag draws between two notes and smooths a full
 * set of values.
 */
#include "controls/EqualizerGeometry.h"

#include <algorithm>
#include <cmath>

namespace reviv::equalizer {

namespace {
// NaN and negatives become 0, and values above MaxValue are held at MaxValue.
int32_t limited(double v) {
    if (std::isnan(v) || v < 0) return 0;
    if (v > MaxValue) return MaxValue;
    return static_cast<int32_t>(v);
}
}  // namespace

// h is the last row. Values span the h - 2 rows starting at row 1, so scale is rows per value
// unit.
Geometry geometry(int clientHeight) {
    Geometry g;
    g.h = clientHeight - 1;
    g.middleRow = g.h / 2;
    g.barBottom = g.h - 2;
    g.scale = static_cast<float>(g.h - 2) / static_cast<float>(MaxValue);
    return g;
}

// MaxValue maps to row 1 and 0 maps toward the bottom. The result is clamped to 1..h-2, or to 1
// when the display is that small.
int markerRow(const Geometry& g, int32_t value) {
    const int row = static_cast<int>(static_cast<float>(MaxValue - value) * g.scale) + 1;
    return std::clamp(row, 1, std::max(1, g.h - 2));
}

// Inverse of markerRow. When the client height is 3 or less, scale is not positive and MaxValue is
// returned.
int32_t valueAtRow(const Geometry& g, int y) {
    if (g.scale <= 0) return MaxValue;
    const float units = static_cast<float>(y - 1) / g.scale;
    return limited(static_cast<double>(MaxValue) - std::trunc(static_cast<double>(units)));
}

int32_t DragLine::at(int k) const {
    return limited(std::trunc(static_cast<double>(static_cast<float>(k) * slope + intercept)));
}

// The line through (fromNote, fromValue) and (toNote, toValue), so the two notes must differ.
// Example: (2,10) to (6,30) gives slope 20/4 = 5 and intercept (60 - 60)/4 = 0, so at(4) = 20.
DragLine dragLine(int fromNote, int32_t fromValue, int toNote, int32_t toValue) {
    const float d = static_cast<float>(toNote - fromNote);
    return DragLine{static_cast<float>(toValue - fromValue) / d,
                    static_cast<float>(fromValue * toNote - toValue * fromNote) / d};
}

// Interior entries use weights 1,2,3,2,1 over 9, and the second and second-to-last use 1,2,1 over
// 4. The first and last entries are copied unchanged. Integer division truncates, so 9,9,9,9,9
// stays 9 but 1,1,2,1,1 gives 13/9 = 1.
std::array<int32_t, NoteCount> smoothed(const std::array<int32_t, NoteCount>& e) {
    std::array<int32_t, NoteCount> out = e;
    out[1] = (e[0] + 2 * e[1] + e[2]) / 4;
    for (size_t k = 2; k + 2 < NoteCount; ++k)
        out[k] = (e[k - 2] + 2 * e[k - 1] + 3 * e[k] + 2 * e[k + 1] + e[k + 2]) / 9;
    out[NoteCount - 2] = (e[NoteCount - 3] + 2 * e[NoteCount - 2] + e[NoteCount - 1]) / 4;
    return out;
}

}  // namespace reviv::equalizer
