#pragma once
// Test sounds for the private sound server: rendered tones and the WAV files
// a player program plays into its sink.
#include <string>
#include <vector>

namespace reviv::test {

// Writes a 16-bit mono WAV file.
bool writeWav(const std::string& path, const std::vector<short>& samples, int rate);

// Renders tones of the given frequencies one after another, each `seconds`
// long, with short fades: the fundamental and `partials` - 1 harmonics of
// halving strength (1 gives pure sines).
std::vector<short> renderTones(const std::vector<double>& frequencies, double seconds, int rate,
                               double amplitude, int partials = 4);

}  // namespace reviv::test
