#pragma once
// A melody rendered in code: tones whose overtones follow the analysis's
// default harmonic model (octave, twelfth and double octave at 0.9556, 0.5556
// and 0.2222 of the fundamental's amplitude), written as a 16-bit PCM WAV file.
#include <cstdint>
#include <string>
#include <vector>

namespace reviv::test {

struct MelodyNote {
    int midiNote;     // 69 = A 440 Hz
    int startMs;
    int durationMs;
};

// Mono 16-bit samples at `rate` with the given peak amplitude per tone, every
// tone `detuneCents` away from its equal-tempered pitch.
std::vector<int16_t> renderMelody(const std::vector<MelodyNote>& notes, int totalMs, int rate, double amplitude,
                                  double detuneCents = 0);

// Writes a mono 16-bit PCM WAV file.
bool writeWave(const std::string& path, const std::vector<int16_t>& samples, int rate);

}  // namespace reviv::test
