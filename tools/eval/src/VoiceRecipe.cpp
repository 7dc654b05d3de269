/*
 * Parses the voice recipe through readRecipeLines into VoiceEntry values, filling the melody's
 * RecipeEntry along the way.
 */
#include "eval/VoiceRecipe.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace reviv::eval {
namespace {

// Voice and syllable go to espeak-ng as arguments: letters, digits, '+', '-', '_' only.
bool plainWord(const std::string& s) {
    // Empty words fail. The cast to unsigned char keeps isalnum defined for bytes above 127.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '_';
    });
}

}  // namespace

VoiceRecipe parseVoiceRecipe(const std::string& text) {
    VoiceRecipe recipe;
    // reason is never set, so any error quotes the whole line.
    recipe.error = readRecipeLines(text, [&recipe](std::istringstream& fields, std::string&) {
        VoiceEntry v;
        RecipeEntry& e = v.melody;
        // Order: name family voice syllable pitch seed notes bpm low high; pitch must be 0..99,
        // and extra words are ignored.
        if (!(fields >> e.name >> e.family >> v.voice >> v.syllable >> v.pitch >> e.seed >> e.notes >> e.bpm >> e.low >>
              e.high) ||
            !plainWord(v.voice) || !plainWord(v.syllable) || v.pitch < 0 || v.pitch > 99 || e.notes < 1 ||
            e.bpm <= 0 || e.low < 0 || e.high > 127 || e.low > e.high)
            return false;
        e.program = 52;  // what the truth file names: choir aahs
        recipe.entries.push_back(v);
        return true;
    });
    return recipe;
}

}  // namespace reviv::eval
