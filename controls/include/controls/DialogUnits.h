#pragma once
// Dialog units to pixels. The window's layout is given in dialog units; we fix
// the base units at 6 x 13 pixels (an 8-point dialog font at 96 dpi), so one
// unit is 1.5 pixels across and 1.625 down on every machine, and the high-density
// scaling of the toolkit does the rest. Rounding is to nearest, halves away
// from zero, as everywhere else in the program.
#include <QRect>

namespace reviv::dlu {

inline constexpr int BaseX = 6;
inline constexpr int BaseY = 13;

constexpr int roundDiv(long long a, long long b) {
    const long long q = (2 * a + (a >= 0 ? b : -b)) / (2 * b);
    return static_cast<int>(q);
}
constexpr int x(int units) { return roundDiv(static_cast<long long>(units) * BaseX, 4); }
constexpr int y(int units) { return roundDiv(static_cast<long long>(units) * BaseY, 8); }

// A control placed at (ux, uy) with size uw x uh in dialog units. The corners
// are converted, not the size, so neighbouring controls never overlap or gap.
inline QRect rect(int ux, int uy, int uw, int uh) {
    const int left = x(ux), top = y(uy);
    return QRect(left, top, x(ux + uw) - left, y(uy + uh) - top);
}

static_assert(x(237) == 356 && y(90) == 146);

}  // namespace reviv::dlu
