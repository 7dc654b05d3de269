#pragma once
// A random piece for one recipe entry (a melody, or chords and voices for the
// polyphonic textures), the same on every machine for the same seed.
#include <cstdint>
#include <vector>

#include "eval/Recipe.h"

namespace reviv::eval {

inline constexpr int PlanDivision = 480;  // ticks per quarter note of the truth file

struct PlannedNote {
    int key = 60;
    int velocity = 100;
    uint32_t onTick = 0;
    uint32_t offTick = 0;
};

struct MelodyPlan {
    // In onset order (then by key). The monophonic textures never overlap;
    // the polyphonic ones do, but never two notes of one key at once (a key
    // struck again ends its sounding note at that tick).
    std::vector<PlannedNote> notes;
    uint32_t endTick = 0;  // where the rendering stops (a tail after the last note)
    double secondsPerTick = 0;
};

MelodyPlan planMelody(const RecipeEntry& entry);

// The truth as a format-0 Standard MIDI File: tempo, program, notes (a note-off
// before a note-on at the same tick).
std::vector<uint8_t> truthFile(const RecipeEntry& entry, const MelodyPlan& plan);

}  // namespace reviv::eval
