#pragma once
// The response curve display's axis and rows: column x of a control w pixels
// wide stands for the frequency ratio exp(x * span / w - halfSpan), two
// semitones either side of the note; the curve's row is h less h over the
// analyser's response, and the leak levels are rows h less h times the level.
namespace reviv::curve {

// Frequency ratio of column x: 2^(-1/6) at 0, 1 at w / 2, 2^(1/6) at w.
double ratioAt(int x, int w);
// Row of the response at column x: h - trunc(h / sqrt(a^2 + 1)),
// a = (ratio - 1) / bandwidth. A bandwidth that is not positive gives a flat
// curve along the bottom except at the note itself.
int responseRow(int x, int w, int h, double bandwidth);
// Row of a level 0..1: h - trunc(h * level), the product in single
// precision; a level outside 0..1 gives -1 or h.
int levelRow(int h, float level);

// Columns of the marks: the lower neighbour, the note, the upper neighbour.
constexpr int lowerMark(int w) { return w / 4; }
constexpr int noteMark(int w) { return w / 2; }
constexpr int upperMark(int w) { return (3 * w) / 4; }

}  // namespace reviv::curve
