#pragma once
// The keyboard display's keys: the kind of each note's key, the rectangles a
// key fills, and which key a point hits.
#include <QRect>
#include <QRgb>
#include <array>

namespace reviv::keyboard {

// Key kinds: a white key with a black key on its right only (C, F), a black
// key, a white key with black keys on both sides (D, G, A), a white key with a
// black key on its left only (E, B).
enum KeyKind : int { WhiteRight = 1, Black = 2, WhiteBoth = 3, WhiteLeft = 4 };

constexpr KeyKind keyKind(int note) {
    constexpr std::array<KeyKind, 12> kinds{WhiteBoth, Black, WhiteLeft, WhiteRight, Black,     WhiteBoth,
                                            Black,     WhiteLeft, WhiteRight, Black, WhiteBoth, Black};
    return kinds[static_cast<size_t>(((note + 1) % 12 + 12) % 12)];
}

inline constexpr QRgb OnColour = qRgb(255, 0, 0);
inline constexpr QRgb BlackKeyColour = qRgb(0, 0, 0);
inline constexpr QRgb WhiteKeyColour = qRgb(255, 255, 255);
constexpr QRgb keyColour(KeyKind kind, bool on) {
    return on ? OnColour : kind == Black ? BlackKeyColour : WhiteKeyColour;
}

struct Geometry {
    int height = 0;
    int width = 0;
    int bottomLineY = 0;  // height - 1
    int blackHeight = 0;  // height * 0.6, truncated
    int blackBottom = 0;  // blackHeight - 1
    int lowerHeight = 0;  // height - blackHeight - 1
};
Geometry computeGeometry(int width, int height);

// The rectangles a key of this kind centred at x fills: the upper part and,
// for a white key, the wide lower part (empty for a black key).
struct KeyRects {
    QRect upper;
    QRect lower;
};
KeyRects keyRects(const Geometry& g, KeyKind kind, int x);

// The key hit by a client point: the first of the notes c - 1, c, c + 1
// (c = x / 4) whose zone above or below the black keys' bottom row holds it;
// -1 = none (outside the control or on a separator).
int keyAt(const Geometry& g, int x, int y);

}  // namespace reviv::keyboard
