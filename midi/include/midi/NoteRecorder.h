#pragma once
// The recorder as the note output reports to it. Called with the note
// detector's lock held; implementations must not take it again.
#include <cstdint>

namespace reviv {

class NoteRecorder {
public:
    virtual ~NoteRecorder() = default;
    virtual void noteStarted(int note) = 0;
    virtual void noteEnded(int note) = 0;
    virtual void recordKeyboardOn(int note) = 0;
    virtual void recordKeyboardOff(int note) = 0;
    // A pitch bend word was sent for the sounding detected note `note`.
    virtual void pitchBent(int note, uint32_t word) = 0;
    // The volume spin moved: the keyboard notes' level follows it.
    virtual void volumeChanged(int volume) = 0;
};

}  // namespace reviv
