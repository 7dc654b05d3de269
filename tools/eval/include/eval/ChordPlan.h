#pragma once
// The polyphonic textures of the evaluation set (block chords, strums,
// arpeggios, a melody over chords, two voices): their notes, from `startTick`
// on, appended to `plan` (unsorted; planMelody puts them in order).
#include <cstdint>

#include "eval/MelodyPlan.h"
#include "eval/PlanRandom.h"
#include "eval/Recipe.h"

namespace reviv::eval {

void planChordTexture(const RecipeEntry& entry, uint32_t startTick, PlanRandom& rng, MelodyPlan& plan);

}  // namespace reviv::eval
