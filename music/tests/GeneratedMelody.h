#pragma once
// Melodies as note lists, generated: on a beat grid of a known tempo with a
// little timing play, or in a known key.
#include <vector>

#include "music/PlayedNote.h"

namespace reviv::music::test {

struct RhythmCase {
    double bpm = 120;
    double start = 0.5;    // seconds to the first beat
    unsigned seed = 1;
    double jitter = 0;     // largest timing error, seconds
    int notes = 32;
};

// Notes of one to six eighths (longer ones likelier on the beat), an
// occasional eighth's rest, each sounding 85 % of its length.
std::vector<PlayedNote> rhythmicMelody(const RhythmCase& c);

// A tune in the key: scale steps, mostly small, starting and ending on the
// tonic, the tonic triad on the strong beats and held longer.
std::vector<PlayedNote> tuneInKey(int tonic, bool minor, unsigned seed, int notes = 32);

}  // namespace reviv::music::test
