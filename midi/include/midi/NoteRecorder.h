#pragma once
// The recorder as the note output reports to it. Called with the note
// detector's lock held; implementations must not take it again.
#include <cstdint>

#include "engine/NoteEvent.h"
#include "midi/NoteWordPair.h"

namespace reviv {

class NoteRecorder {
public:
    virtual ~NoteRecorder() = default;
    // A detected note as the output played it, with the words it sent: the
    // event's lag places an aligned event earlier, its attack keeps a new
    // stroke apart from the note before, its level is the note's loudness.
    virtual void noteStarted(const NoteEvent& event, const NoteWordPair& words) = 0;
    virtual void noteEnded(const NoteEvent& event, const NoteWordPair& words) = 0;
    // A key of the on-screen keyboard, with the word sent for it.
    virtual void recordKeyboardOn(int note, uint32_t onWord) = 0;
    virtual void recordKeyboardOff(int note, uint32_t offWord) = 0;
    // A pitch bend word was sent for the sounding detected note whose
    // note-on word is `noteOnWord`.
    virtual void pitchBent(uint32_t noteOnWord, uint32_t word) = 0;
    // The volume spin moved: the keyboard notes' level follows it.
    virtual void volumeChanged(int volume) = 0;
};

}  // namespace reviv
