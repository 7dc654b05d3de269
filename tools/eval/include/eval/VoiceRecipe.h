#pragma once
// The recipe of the sung set: one melody per line,
//   name family voice syllable pitch seed notes bpm low high
// voice: an espeak-ng voice with its variant ("en+m1", "en+klatt");
// syllable: what is sung on every note ("laa"); pitch: espeak-ng's base
// pitch 0-99, set near the register so the shift to each note stays small.
// The melody is planned as for the synthesized set (seed, notes, bpm, low,
// high). Blank lines and lines starting with '#' are skipped.
#include <string>
#include <vector>

#include "eval/Recipe.h"

namespace reviv::eval {

struct VoiceEntry {
    RecipeEntry melody;
    std::string voice;
    std::string syllable;
    int pitch = 50;
};

struct VoiceRecipe {
    std::vector<VoiceEntry> entries;
    std::string error;  // the first bad line, when there is one
};

VoiceRecipe parseVoiceRecipe(const std::string& text);

}  // namespace reviv::eval
