#pragma once
// The recipe of the evaluation set: one piece per line,
//   name family program font seed notes bpm low high noise detune [texture]
// font: "fluid" or "tim" (the General MIDI SoundFont to render with);
// noise: signal-to-noise ratio in dB of added white noise, or "-" for none;
// detune: cents of pitch bend on the whole piece (0 for none);
// texture (optional, default "melody"): what is played in keys low..high,
//   melody         a monophonic melody of `notes` notes
//   repeat         a monophonic melody of `notes` notes, about a third of them
//                  struck again at the previous pitch after a short gap or none
//   block          `notes` block chords (triads and four-note chords, inversions)
//   strum          `notes` strummed chords, their notes 10-40 ms apart
//   arpeggio       `notes` broken chords whose notes ring on to the chord's end
//   melody-chords  `notes` bars of sustained chords low in the range, a melody above
//   two-voice      two independent voices, the upper one of `notes` notes
// Blank lines and lines starting with '#' are skipped.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace reviv::eval {

enum class Texture { Melody, Repeat, Block, Strum, Arpeggio, MelodyOverChords, TwoVoices };

// The texture of a recipe word, or nothing for an unknown word.
std::optional<Texture> textureNamed(const std::string& word);

struct RecipeEntry {
    std::string name;
    std::string family;
    int program = 0;
    std::string font;
    unsigned seed = 0;
    int notes = 0;
    double bpm = 120;
    int low = 60;   // lowest and highest MIDI key of the melody
    int high = 72;
    std::optional<double> snrDb;
    double detuneCents = 0;
    Texture texture = Texture::Melody;
};

struct Recipe {
    std::vector<RecipeEntry> entries;
    std::string error;  // the first bad line, when there is one
};

// Hands each line of `text` that is neither blank nor a comment to `take`
// as fields. The first line it refuses (returning false, with an optional
// reason) gives the error "line N: " and the reason or the line; empty when
// every line was taken.
using RecipeLineReader = std::function<bool(std::istringstream& fields, std::string& reason)>;
std::string readRecipeLines(const std::string& text, const RecipeLineReader& take);

Recipe parseRecipe(const std::string& text);

}  // namespace reviv::eval
