#include "eval/Recipe.h"

#include <sstream>

namespace reviv::eval {

Recipe parseRecipe(const std::string& text) {
    Recipe recipe;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        RecipeEntry e;
        std::string noise;
        if (!(fields >> e.name >> e.family >> e.program >> e.font >> e.seed >> e.notes >> e.bpm >> e.low >> e.high >>
              noise >> e.detuneCents) ||
            e.program < 0 || e.program > 127 || e.notes < 1 || e.bpm <= 0 || e.low < 0 || e.high > 127 ||
            e.low > e.high || (e.font != "fluid" && e.font != "tim")) {
            recipe.error = "line " + std::to_string(number) + ": " + line;
            return recipe;
        }
        if (noise != "-") {
            try {
                e.snrDb = std::stod(noise);
            } catch (...) {
                recipe.error = "line " + std::to_string(number) + ": bad noise " + noise;
                return recipe;
            }
        }
        recipe.entries.push_back(e);
    }
    return recipe;
}

}  // namespace reviv::eval
