#pragma once
// The notes' precomputed MIDI words: the note output sends them unchanged and
// the recorder records them, so they are built only when transpose, channel
// or volume change.
#include <span>

#include "engine/NoteFilter.h"

namespace reviv {

// noteOnMsg and noteOffMsg of every note: MIDI note index + 22 + transpose on
// `channel`, note-ons at `velocity`; both 0 when the number is outside 0..127.
void buildNoteWords(std::span<NoteFilter, NoteCount> notes, int transpose, int channel, int velocity);

// The velocity byte of every non-zero note-on word; words that are 0 stay 0.
void setNoteOnVelocity(std::span<NoteFilter, NoteCount> notes, int velocity);

}  // namespace reviv
