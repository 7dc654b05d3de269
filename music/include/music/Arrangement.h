#pragma once
// What a saved file is made to say beyond its notes' times in seconds: a
// tempo with bars on the music's beats, a key signature, notes moved toward
// a grid and kept in a scale. The default asks for nothing: the file stays
// as it is.
#include <optional>

#include "music/MusicalKey.h"

namespace reviv::music {

enum class Choice { Keep, Estimate, Given };

struct Arrangement {
    Choice tempo = Choice::Keep;
    double bpm = 0;  // with Given
    Choice key = Choice::Keep;
    MusicalKey givenKey;
    Choice scale = Choice::Keep;  // Keep: off; Estimate: the file's key; Given: scaleKey
    MusicalKey scaleKey;
    int quantizeStepsPerQuarter = 0;  // 0: off
    int quantizeStrength = 100;       // percent

    bool any() const {
        return tempo != Choice::Keep || key != Choice::Keep || scale != Choice::Keep || quantizeStepsPerQuarter != 0;
    }
};

// What the arrangement found or was told, for the report.
struct ArrangementReport {
    std::optional<double> bpm;
    std::optional<MusicalKey> key;
    int notesMoved = 0;  // kept in the scale
};

}  // namespace reviv::music
