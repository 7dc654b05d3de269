/*
 * Turns recipe text into a list of entries. readRecipeLines walks the lines, skips blank lines and
 * those starting with '#', and hands every other line to a callback as a field stream. The first
 * line the callback rejects stops parsing with "line N: " plus its reason, or the line itself when
 * no reason is given. parseRecipe reads eleven fixed fields and an optional texture word per line.
 */
#include "eval/Recipe.h"

#include <sstream>
#include <utility>

namespace reviv::eval {

// Exact, case-sensitive match; an unknown word gives nullopt.
std::optional<Texture> textureNamed(const std::string& word) {
    static const std::pair<const char*, Texture> Names[] = {
        {"melody", Texture::Melody},     {"repeat", Texture::Repeat},
        {"block", Texture::Block},       {"strum", Texture::Strum},
        {"arpeggio", Texture::Arpeggio}, {"melody-chords", Texture::MelodyOverChords},
        {"two-voice", Texture::TwoVoices},
    };
    for (const auto& [name, texture] : Names) {
        if (word == name) return texture;
    }
    return std::nullopt;
}

std::string readRecipeLines(const std::string& text, const RecipeLineReader& take) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        // A line of only spaces, tabs or carriage returns counts as blank.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        std::string reason;
        // The line number counts every line, including skipped ones. An empty result means every
        // line was taken.
        if (!take(fields, reason)) return "line " + std::to_string(number) + ": " + (reason.empty() ? line : reason);
    }
    return {};
}

Recipe parseRecipe(const std::string& text) {
    Recipe recipe;
    recipe.error = readRecipeLines(text, [&recipe](std::istringstream& fields, std::string& reason) {
        RecipeEntry e;
        std::string noise;
        // Field order: name family program font seed notes bpm low high noise detune. Extraction
        // or range failures leave reason empty, so the error quotes the whole line.
        if (!(fields >> e.name >> e.family >> e.program >> e.font >> e.seed >> e.notes >> e.bpm >> e.low >> e.high >>
              noise >> e.detuneCents) ||
            e.program < 0 || e.program > 127 || e.notes < 1 || e.bpm <= 0 || e.low < 0 || e.high > 127 ||
            e.low > e.high || (e.font != "fluid" && e.font != "tim"))
            return false;
        // "-" leaves snrDb empty, meaning no noise. stod reads a leading number and ignores
        // trailing text; with no number at all it throws.
        if (noise != "-") {
            try {
                e.snrDb = std::stod(noise);
            } catch (...) {
                reason = "bad noise " + noise;
                return false;
            }
        }
        // The texture is the twelfth field and may be absent. Any words after it are ignored.
        if (std::string word; fields >> word) {
            const std::optional<Texture> texture = textureNamed(word);
            if (!texture) {
                reason = "bad texture " + word;
                return false;
            }
            e.texture = *texture;
        }
        recipe.entries.push_back(e);
        return true;
    });
    return recipe;
}

}  // namespace reviv::eval
