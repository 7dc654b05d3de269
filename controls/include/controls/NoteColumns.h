#pragma once
// The common grid of the per-note controls: note i occupies the 4-pixel
// column that begins at x = 4i; its bar, lamp or key centre lies at 2 + 4i.
#include "engine/NoteFilter.h"

namespace reviv::columns {

// Note under column x, floor division (a column left of the control gives a
// negative note).
constexpr int noteAt(int x) { return x >= 0 ? x / 4 : -((-x + 3) / 4); }
// The first column of a note, between it and the note below.
constexpr bool isGapColumn(int x) { return x % 4 == 0; }
constexpr bool validNote(int n) { return n >= 0 && n < NoteCount; }
constexpr int centreX(int note) { return 2 + 4 * note; }

}  // namespace reviv::columns
