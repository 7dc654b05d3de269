#pragma once
// Melodies rendered in code: tones whose overtones follow the analysis's
// default harmonic model, each with 5 ms fades against clicks, divided by the
// sum of the partials so that no tone exceeds the amplitude given times its
// level.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace reviv::test {

struct MelodyNote {
    int midiNote;      // 69 = A 440 Hz
    int startMs;
    int durationMs;
    double level = 1;  // share of the melody's amplitude
};

// Adds the melody's tones to a block of a signal at `rate` whose first
// sample is sample `origin` of the melody, each tone `detuneCents` away from
// its equal-tempered pitch. Long melodies are rendered a block at a time.
void addMelody(std::span<double> block, const std::vector<MelodyNote>& notes, int rate, double amplitude,
               std::size_t origin = 0, double detuneCents = 0);

// The whole melody, `totalMs` long, as mono 16-bit samples at `rate`.
std::vector<int16_t> renderMelody(const std::vector<MelodyNote>& notes, int totalMs, int rate, double amplitude,
                                  double detuneCents = 0);

// One note sung with vibrato, as mono 16-bit samples at `rate`, `totalMs`
// long: its pitch swings sinusoidally by +-`depthCents` around the note (plus
// `detuneCents`), `rateHz` times a second, rising first; the melodies'
// harmonics and fades.
std::vector<int16_t> renderVibrato(const MelodyNote& note, int totalMs, int rate, double amplitude,
                                   double depthCents, double rateHz, double detuneCents = 0);

// A melody filling `seconds` for benchmarks: notes of 150..600 ms with short
// gaps, at levels 0.3..0.9, sometimes two at once, over four octaves. The
// same seed gives the same melody.
std::vector<MelodyNote> randomMelody(double seconds, uint32_t seed = 20240601);

// Tones of the given frequencies one after another, each `seconds` long with
// 10 ms fades, as mono 16-bit samples at `rate`: the fundamental and
// `partials` - 1 harmonics of halving strength (1 gives pure sines), divided
// by their sum so that no tone exceeds `amplitude`.
std::vector<int16_t> toneSequence(const std::vector<double>& frequencies, double seconds, int rate,
                                  double amplitude, int partials = 4);

}  // namespace reviv::test
