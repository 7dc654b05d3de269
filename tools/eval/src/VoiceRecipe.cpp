#include "eval/VoiceRecipe.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace reviv::eval {
namespace {

// Voice and syllable go to espeak-ng as arguments: letters, digits, '+', '-', '_' only.
bool plainWord(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '+' || c == '-' || c == '_';
    });
}

}  // namespace

VoiceRecipe parseVoiceRecipe(const std::string& text) {
    VoiceRecipe recipe;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        VoiceEntry v;
        RecipeEntry& e = v.melody;
        if (!(fields >> e.name >> e.family >> v.voice >> v.syllable >> v.pitch >> e.seed >> e.notes >> e.bpm >> e.low >>
              e.high) ||
            !plainWord(v.voice) || !plainWord(v.syllable) || v.pitch < 0 || v.pitch > 99 || e.notes < 1 ||
            e.bpm <= 0 || e.low < 0 || e.high > 127 || e.low > e.high) {
            recipe.error = "line " + std::to_string(number) + ": " + line;
            return recipe;
        }
        e.program = 52;  // what the truth file names: choir aahs
        recipe.entries.push_back(v);
    }
    return recipe;
}

}  // namespace reviv::eval
