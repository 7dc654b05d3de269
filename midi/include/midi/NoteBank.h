#pragma once
// What the note output needs of the note detector: its 88 note records
// (whether a note is detected, its level), the recorder link, the output
// controls the detector keeps with its settings, and the lock that guards
// them all. Every member except mutex() is called with mutex() held and must
// not take it again.
#include <mutex>

#include "engine/NoteFilter.h"
#include "engine/OutputControls.h"
#include "engine/RecordLink.h"

namespace reviv {

class NoteBank {
public:
    virtual ~NoteBank() = default;
    virtual std::mutex& mutex() = 0;
    virtual const NoteFilter* notes() = 0;  // NoteCount records
    virtual RecordLink& recordLink() = 0;
    // The one copy of transpose, channel, volume and instrument.
    virtual const OutputControls& outputControls() = 0;
    // Each stores its value there; the output builds what depends on it.
    virtual void setTranspose(int semitones) = 0;
    virtual void setChannel(int channel) = 0;
    virtual void setVolume(int velocity) = 0;
    virtual void setInstrument(int program) = 0;
    // Pitch following on or off, and the semitones of a full bend.
    virtual void setPitchBend(bool on) = 0;
    virtual void setPitchBendRange(int semitones) = 0;
    // The note decision's Single Voice note is forgotten (set to 0).
    virtual void resetCurrentVoice() = 0;
};

}  // namespace reviv
