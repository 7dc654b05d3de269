/*
 * Lays out the piano keys for a given client size and finds the key under a point. Keys are
 * centred 4 columns apart by note. Black keys take the top 60% of the height, and white keys widen
 * below that.
 */
#include "controls/KeyboardGeometry.h"

#include <algorithm>

#include "engine/NoteFilter.h"

namespace reviv::keyboard {

Geometry computeGeometry(int width, int height) {
    Geometry g;
    g.height = height;
    g.width = width;
    g.bottomLineY = height - 1;
    // Example: height 50 gives blackHeight 30, blackBottom 29, lowerHeight 19 and bottomLineY 49.
    // The lower part is rows 30 to 48, and row 49 is the bottom line.
    g.blackHeight = static_cast<int>(height * 0.6);
    g.blackBottom = g.blackHeight - 1;
    g.lowerHeight = height - g.blackHeight - 1;
    return g;
}

KeyRects keyRects(const Geometry& g, KeyKind kind, int x) {
    switch (kind) {
        case Black:
            // Ends just above the blackBottom row, where render draws the black key's outline.
            return {QRect(x - 1, 0, 3, g.blackBottom), QRect()};
        case WhiteRight:
            // White keys share a 3-column upper strip, and their 5- or 7-column lower part extends
            // right, left or to both sides.
            return {QRect(x - 1, 0, 3, g.blackHeight), QRect(x - 1, g.blackHeight, 5, g.lowerHeight)};
        case WhiteLeft:
            return {QRect(x - 1, 0, 3, g.blackHeight), QRect(x - 3, g.blackHeight, 5, g.lowerHeight)};
        case WhiteBoth:
            return {QRect(x - 1, 0, 3, g.blackHeight), QRect(x - 3, g.blackHeight, 7, g.lowerHeight)};
    }
    return {};
}

namespace {
// Columns of a key's zone relative to d = 4 * note, inclusive; lo > hi = no zone.
struct Zone {
    int lo, hi;
};
Zone upperZone(KeyKind kind) { return kind == Black ? Zone{0, 4} : Zone{1, 3}; }
Zone lowerZone(KeyKind kind) {
    switch (kind) {
        case WhiteRight: return {1, 5};
        case Black: return {1, 0};
        case WhiteBoth: return {-1, 5};
        case WhiteLeft: return {-1, 3};
    }
    return {1, 0};
}
}  // namespace

// c = x / 4 is the note whose base column is nearest. Zones reach from -1 to 5 columns, so notes c
// - 1 to c + 1 are checked. Where lower zones overlap, the lower note wins because the loop runs
// upward. Black keys have an empty lower zone, so points below blackBottom never hit them.
int keyAt(const Geometry& g, int x, int y) {
    if (x < 0 || y < 0 || x >= g.width || y >= g.height) return -1;
    const int c = x / 4;
    for (int k = std::max(c - 1, 0); k <= std::min(c + 1, NoteCount - 1); ++k) {
        const KeyKind kind = keyKind(k);
        const Zone z = y <= g.blackBottom ? upperZone(kind) : lowerZone(kind);
        const int d = 4 * k;
        if (x >= d + z.lo && x <= d + z.hi) return k;
    }
    return -1;
}

}  // namespace reviv::keyboard
