#pragma once
// The notes of a MIDI file as times in seconds: every note-on with a velocity
// above 0, paired with the next note-off (or zero-velocity note-on) of the
// same key and channel, on any track, through the file's tempo map.
#include <optional>
#include <string>
#include <vector>

namespace reviv::eval {

struct Note {
    int pitch = 0;        // MIDI key number
    double onset = 0;     // seconds
    double offset = 0;    // seconds; the onset when the note never ends
};

// Notes in onset order, or nothing when the file cannot be read or is not a
// Standard MIDI File with a ticks-per-quarter division.
std::optional<std::vector<Note>> readMidiNotes(const std::string& path);
std::optional<std::vector<Note>> notesFromSmf(const std::vector<unsigned char>& bytes);

}  // namespace reviv::eval
