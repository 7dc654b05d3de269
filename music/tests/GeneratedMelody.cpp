/*
 * Builds note lists of known tempo or key for the estimator and arrangement tests: rhythmicMelody
 * places notes on an eighth-note grid of the case's tempo with uniform timing play, and tuneInKey
 * walks scale degrees with tonic triad tones on every fourth note. Each seeds its own mt19937 from
 * the given seed, so a case yields the same notes on every run.
 */
#include "GeneratedMelody.h"

#include <algorithm>
#include <random>

namespace reviv::music::test {

std::vector<PlayedNote> rhythmicMelody(const RhythmCase& c) {
    std::mt19937 rng(c.seed);
    // An eighth is half a beat: at 120 bpm, 30 / 120 = 0.25 s.
    const double eighth = 30.0 / c.bpm;
    std::uniform_real_distribution<double> play(-c.jitter, c.jitter);
    std::vector<PlayedNote> notes;
    int position = 0;  // in eighths
    int key = 64;
    for (int n = 0; n < c.notes; ++n) {
        // The first note never rests; after it, roughly one note in eight starts an eighth later.
        if (n > 0 && rng() % 8 == 0) ++position;  // a rest
        const bool onBeat = position % 2 == 0;
        static constexpr int OnBeat[] = {2, 2, 2, 4, 4, 6, 1, 3};
        static constexpr int OffBeat[] = {1, 1, 1, 3, 2};
        // On-beat notes draw from a table weighted toward two, four and six eighths; off-beat
        // notes mostly last one.
        const int length = onBeat ? OnBeat[rng() % 8] : OffBeat[rng() % 5];
        key = std::clamp(key + static_cast<int>(rng() % 7) - 3, 55, 79);
        const double onset = c.start + position * eighth + play(rng);
        // A note sounds 85 % of its written length: two eighths at 120 bpm last 0.425 s.
        notes.push_back({std::max(0.0, onset), onset + 0.85 * length * eighth, key, 90, 0});
        position += length;
    }
    return notes;
}

std::vector<PlayedNote> tuneInKey(int tonic, bool minor, unsigned seed, int notes) {
    static constexpr int Major[] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int Minor[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = minor ? Minor : Major;
    std::mt19937 rng(seed);
    const double beat = 0.5;
    std::vector<PlayedNote> out;
    int degree = 7;  // the tonic of the middle octave: degrees count up from the octave below
    double t = 0.5;
    for (int n = 0; n < notes; ++n) {
        const bool strong = n % 4 == 0;
        if (n == 0 || n == notes - 1) {
            degree = 7;
        } else if (strong) {
            // A chord tone of the tonic triad, near where the tune is.
            static constexpr int Triad[] = {0, 2, 4, 7, 9, 11};
            // The triad degree nearest the current one, the earlier one kept on a tie: from degree
            // 5, 4 wins over 7.
            int best = 7;
            for (int d : Triad)
                if (std::abs(d - degree) < std::abs(best - degree)) best = d;
            degree = best;
        } else {
            static constexpr int Steps[] = {-2, -1, -1, 1, 1, 2, -3, 3};
            degree = std::clamp(degree + Steps[rng() % 8], 0, 13);
        }
        // Degree 7 gives key 60 + tonic; degree 13 the seventh step an octave above degree 6.
        const int key = 48 + tonic + 12 * (degree / 7) + scale[degree % 7];
        const double length = beat * (strong ? 2 : 1);
        out.push_back({t, t + 0.9 * length, key, 90, 0});
        t += length;
    }
    return out;
}

}  // namespace reviv::music::test
