// The automatic analysis's answer to the harmonic model fit: instead of a
// fixed model of the overtones, which suits some instruments and loses or
// moves the notes of others (a pure sine has no octave to support it, a
// clarinet-like tone has almost no even harmonics), every note keeps its own
// energy unless a lower note explains it as one of its harmonics:
//
//   - the lower note's fundamental is present (a local maximum of the
//     amplitudes, at least SieveFundamentalShare of the note's amplitude), and
//   - the lower note's harmonic sum (subharmonic summation over its first
//     eight harmonics) is larger than the note's own.
//
// A note so explained is silenced together with the slopes around it, whose
// energy is its filter's leakage, and its power joins the energy of the
// fundamental that explains it, at the low-latency decision's quick steps
// too (there a vowel's formant would otherwise outweigh its fundamental and
// start as a note of its own): a note's energy is that of its harmonic series, so a low voice
// whose fundamental lies 10 to 20 dB under its 3rd and 4th harmonics still
// passes the gate and the peak test on its own note.
//
// A pure sine stands alone; a tone with strong 2nd, 3rd or odd harmonics keeps only its fundamental, on the right
// octave; a stronger harmonic over a weak fundamental (a sung vowel) does not
// take the octave above.
//
// Runs on the sample path at every decision step, in place of the fit, when
// the settings turn the automatic analysis on; fixed size, no allocation.
#include <array>

#include "engine/NoteDetector.h"

namespace reviv {

namespace {

// Semitones from a fundamental to its harmonics 1..8, summed with equal
// weights: weights falling with the order let the octave above win whenever
// the upper harmonics are strong (a sung vowel's formants).
constexpr int SieveHarmonics = 8;
constexpr std::array<int, SieveHarmonics> SieveOffset{0, 12, 19, 24, 28, 31, 34, 36};
// A fundamental quieter than this share of its harmonic's amplitude (-26 dB)
// is taken for leakage or noise, not for a note.
constexpr float SieveFundamentalShare = 0.05f;
// A harmonic's power joins its fundamental only when the fundamental has at
// least this share of its amplitude (-20 dB): a weaker one may be a quieter
// note of its own below it, and is not raised into a note by its neighbour.
constexpr float SieveJoinShare = 0.1f;

}  // namespace

void NoteDetector::siftHarmonics() {
    refreshAmplitudes();
    const float* amplitude = bank_.amplitude;
    const auto a = [amplitude](int i) { return i >= 0 && i < NoteCount ? amplitude[i] : 0.0f; };
    const auto localMax = [&a](int i) { return a(i) > a(i - 1) && a(i) >= a(i + 1); };

    std::array<float, NoteCount> sum{};
    for (int i = 0; i < NoteCount; ++i) {
        float s = 0;
        for (int offset : SieveOffset) s += a(i + offset);
        sum[static_cast<std::size_t>(i)] = s;
    }

    float* energy = bank_.energy();
    for (int i = 0; i < NoteCount; ++i) energy[i] = bank_.power[i];
    std::array<float, NoteCount> joined{};  // harmonics' power, per fundamental
    for (int j = 1; j < NoteCount; ++j) {
        if (!localMax(j)) continue;
        bool explained = false;
        for (int k = 1; k < SieveHarmonics && !explained; ++k) {
            const int low = j - SieveOffset[static_cast<std::size_t>(k)];
            if (low < 0) break;
            explained = localMax(low) && a(low) >= SieveFundamentalShare * a(j) &&
                        sum[static_cast<std::size_t>(low)] > sum[static_cast<std::size_t>(j)];
            if (explained && a(low) >= SieveJoinShare * a(j)) {
                joined[static_cast<std::size_t>(low)] += bank_.power[j];
            }
        }
        if (!explained) continue;
        // The harmonic goes with its filter's leakage: down both slopes to
        // the valleys.
        energy[j] = 0;
        for (int n = j - 1; n >= 0 && a(n) <= a(n + 1); --n) energy[n] = 0;
        for (int n = j + 1; n < NoteCount && a(n) <= a(n - 1); ++n) energy[n] = 0;
    }
    // A fundamental silenced as another note's harmonic or slope stays silent.
    for (int i = 0; i < NoteCount; ++i) {
        if (energy[i] > 0) energy[i] += joined[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < NoteCount; ++i) {
        bank_.energyBound[i] = energy[i];
        bank_.fitTarget[i] = energy[i];
    }
}

}  // namespace reviv
