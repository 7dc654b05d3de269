#pragma once
// What the note output needs of the note detector: its 88 note records, the
// recorder link, the set-up operations that rebuild the notes' words and
// speaker pitches, and the lock that guards them all. Every member except
// mutex() is called with mutex() held and must not take it again.
#include <mutex>

#include "engine/NoteFilter.h"
#include "engine/RecordLink.h"

namespace reviv {

class NoteBank {
public:
    virtual ~NoteBank() = default;
    virtual std::mutex& mutex() = 0;
    virtual NoteFilter* notes() = 0;  // NoteCount records
    virtual RecordLink& recordLink() = 0;
    virtual void computeSpeakerFreqs(double transpose) = 0;
    virtual void buildNoteMessages(int transpose, int channel, int velocity) = 0;
    // The note decision's Single Voice note is forgotten (set to 0).
    virtual void resetCurrentVoice() = 0;
    // The output's transpose, channel or volume changed: the bank keeps them
    // as its own, so later rebuilds of the words and saved settings agree.
    virtual void storeOutputSettings(int transpose, int channel, int volume) = 0;
};

}  // namespace reviv
