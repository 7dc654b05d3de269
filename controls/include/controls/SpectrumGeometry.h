#pragma once
// Where the spectrum display draws: one bar per note at x = 2 + 4i, its top
// at the display's height less the note's value in pixels, and the gate line.
#include "engine/NoteSnapshot.h"

namespace reviv::spectrum {

constexpr int barX(int note) { return 2 + 4 * note; }  // the columns' centre

// Top row of a bar of value v (in pixels): pixelHeight - v, v truncated
// towards zero, limited to -1..pixelHeight. A value that is not a number
// draws an empty bar.
int barTop(float value, int pixelHeight);

// A value on the amplitude scale in pixels of a display `pixelHeight` high,
// where the scale's full amplitude fills it: unchanged when both are the same.
float toPixels(float value, int amplitudeScale, int pixelHeight);

// The timer's value of a note: amplitude times equalizer gain (one float product).
inline float levelValue(const NoteView& note) { return note.amplitude * note.equalizerGain; }
// The paint's value of a note: the square root of its energy.
float energyValue(const NoteView& note);

// Row of the gate line in a client area `clientHeight` high: the gate's
// height is scaled from the amplitude scale to the client height. A row
// outside 0..clientHeight-1 means no line.
int gateLineRow(int gatePixels, int clientHeight, int amplitudeScale);

}  // namespace reviv::spectrum
