/*
 * Holds a key as its tonic pitch class, its mode and its signature. keyOf derives the signature
 * from a table of major signatures, and name reads that signature back into a spelling. parseKey
 * turns text into a key and falls back to keyOf when the written spelling would need more than
 * seven accidentals.
 */
#include "music/MusicalKey.h"

#include <array>
#include <cstdlib>

namespace reviv::music {
namespace {

constexpr std::array<int, 12> MajorSteps = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr std::array<int, 12> MinorSteps = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0};
// The signature of each major tonic, spelled with the fewer accidentals (F# for the six).
constexpr std::array<int, 12> MajorFifths = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};
constexpr std::array<const char*, 15> MajorNames = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                                    "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
constexpr std::array<const char*, 15> MinorNames = {"Abm", "Ebm", "Bbm", "Fm",  "Cm",  "Gm",  "Dm", "Am",
                                                    "Em",  "Bm",  "F#m", "C#m", "G#m", "D#m", "A#m"};

// The pitch class of any integer, negatives included: −1 gives 11.
int pitchClass(int key) { return ((key % 12) + 12) % 12; }

}  // namespace

MusicalKey keyOf(int tonic, bool minor) {
    const int pc = pitchClass(tonic);
    // A minor key takes the signature of its relative major, three semitones up: A minor (9) uses
    // C's 0.
    int fifths = MajorFifths[static_cast<size_t>(pitchClass(minor ? pc + 3 : pc))];
    // E flat minor rather than D sharp minor, as F sharp major is the six sharps.
    if (minor && fifths == 6) fifths = -6;
    return {pc, minor, fifths};
}

std::string MusicalKey::name() const {
    // A signature of −7..7 indexes the tables from 0, so 0 fifths names C or Am.
    const auto index = static_cast<size_t>(fifths + 7);
    return minor ? MinorNames[index] : MajorNames[index];
}

bool MusicalKey::inScale(int key) const {
    // The semitones above the tonic select that degree's flag in the scale table.
    const auto step = static_cast<size_t>(pitchClass(key - tonic));
    return (minor ? MinorSteps : MajorSteps)[step] != 0;
}

MusicalKey MusicalKey::relative() const {
    return minor ? MusicalKey{pitchClass(tonic + 3), false, fifths} : MusicalKey{pitchClass(tonic + 9), true, fifths};
}

std::optional<MusicalKey> parseKey(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Letters as semitones above C and as fifths from C.
    constexpr std::string_view Letters = "CDEFGAB";
    constexpr std::array<int, 7> Semitones = {0, 2, 4, 5, 7, 9, 11};
    constexpr std::array<int, 7> LetterFifths = {0, 2, 4, -1, 1, 3, 5};
    char letter = name[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    const size_t index = Letters.find(letter);
    if (index == std::string_view::npos) return std::nullopt;
    name.remove_prefix(1);
    int accidental = 0;
    if (!name.empty() && (name[0] == '#' || name[0] == 'b')) {
        accidental = name[0] == '#' ? 1 : -1;
        name.remove_prefix(1);
    }
    // One space may come between the name and the mode, as in "C minor".
    if (name.starts_with(' ')) name.remove_prefix(1);
    bool minor = false;
    if (name == "m" || name == "min" || name == "minor") {
        minor = true;
    } else if (!name.empty() && name != "maj" && name != "major") {
        return std::nullopt;
    }
    const int tonic = pitchClass(Semitones[index] + accidental);
    // The letter's fifths, plus seven for each sharp, minus three for minor: Bbm gives 5 − 7 − 3 =
    // −5.
    const int fifths = LetterFifths[index] + 7 * accidental - (minor ? 3 : 0);
    if (std::abs(fifths) > 7) return keyOf(tonic, minor);  // e.g. A# major: written as B flat
    return MusicalKey{tonic, minor, fifths};
}

}  // namespace reviv::music
