#pragma once
// A key: its tonic, major or minor, and its signature in fifths (sharps
// positive, flats negative), as a key signature event writes it.
#include <optional>
#include <string>
#include <string_view>

namespace reviv::music {

struct MusicalKey {
    int tonic = 0;  // pitch class, C = 0
    bool minor = false;
    int fifths = 0;  // -7..7

    // "C", "F#", "Bb", "Am", "Ebm": the name as parseKey reads it.
    std::string name() const;
    // The pitch class is in the key's scale (major, or natural minor).
    bool inScale(int key) const;
    // The relative key (A minor for C major, and back).
    MusicalKey relative() const;
    bool operator==(const MusicalKey& other) const { return tonic == other.tonic && minor == other.minor; }
};

// The key with this tonic and mode, spelled with the fewer accidentals.
MusicalKey keyOf(int tonic, bool minor);
// A name: a letter A-G, then '#' or 'b', then "m" (or "min", "minor") for
// minor or nothing (or "maj", "major") for major. Nothing when it is none.
std::optional<MusicalKey> parseKey(std::string_view name);

}  // namespace reviv::music
