#pragma once
// A random monophonic melody for one recipe entry, the same on every machine
// for the same seed (its own generator, no library distribution).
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
    std::vector<PlannedNote> notes;  // in time order, never overlapping
    uint32_t endTick = 0;            // where the rendering stops (a tail after the last note)
    double secondsPerTick = 0;
};

MelodyPlan planMelody(const RecipeEntry& entry);

// The truth as a format-0 Standard MIDI File: tempo, program, notes.
std::vector<uint8_t> truthFile(const RecipeEntry& entry, const MelodyPlan& plan);

}  // namespace reviv::eval
