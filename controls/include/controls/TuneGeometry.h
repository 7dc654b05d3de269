#pragma once
// The tune ruler's marks: the note A of every octave, from one note below
// the first key, at x = 4p + 2, labelled with its frequency at standard tuning.
#include <array>
#include <string>

namespace reviv::tune {

inline constexpr std::array<int, 8> MarkNotes{-1, 11, 23, 35, 47, 59, 71, 83};

constexpr int markX(int note) { return 4 * note + 2; }
// Column of the mark line: a mark left of column 1 is moved out of sight.
constexpr int markLineX(int note) { return markX(note) < 1 ? -1 : markX(note); }
// Frequency in Hz of a mark's note at tune offset 0.
double markFrequency(int note);
// " %g Hz", or " %g" without the unit.
std::string labelText(double hz, bool withUnit);

}  // namespace reviv::tune
