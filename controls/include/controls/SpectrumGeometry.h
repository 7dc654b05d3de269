#pragma once
// Where the spectrum display draws: one bar per note at x = 2 + 4i, its top
// at the spectrum height less the note's value, and the gate line.
#include "engine/NoteSnapshot.h"

namespace reviv::spectrum {

constexpr int barX(int note) { return 2 + 4 * note; }  // the columns' centre

// Top row of a bar of value v (pixels of amplitude): spectrumHeight - v, v
// truncated towards zero, limited to -1..spectrumHeight. A value that is not
// a number draws an empty bar.
int barTop(float value, int spectrumHeight);

// The timer's value of a note: amplitude times equalizer gain (one float product).
inline float levelValue(const NoteView& note) { return note.amplitude * note.equalizerGain; }
// The paint's value of a note: the square root of its energy.
float energyValue(const NoteView& note);

// Row of the gate line in a client area `clientHeight` high: the gate's
// height in pixels is scaled from the spectrum height to the client height.
// A row outside 0..clientHeight-1 means no line.
int gateLineRow(int gatePixels, int clientHeight, int spectrumHeight);

}  // namespace reviv::spectrum
