#pragma once
// What the note output reports to the program around it (the session). All
// calls come on the controlling thread except armedRecordingStarted and
// autoTuneProposed, which come from the note detector's thread with its lock
// held: the host must only queue them for its own thread. The output tells
// what happened; what is shown of it is read from the output.
#include <string>

namespace reviv {

class NoteOutputHost {
public:
    virtual ~NoteOutputHost() = default;
    // The output device could not be opened: `text` says why, for the user.
    virtual void outputFailed(const std::string& text) = 0;
    // The MIDI device or the PC speaker was switched on or off
    // (NoteOutput::midiOutEnabled and speakerEnabled may say otherwise now).
    virtual void outputChanged() = 0;
    virtual void armedRecordingStarted() = 0;
    virtual void autoTuneProposed(int target) = 0;
};

}  // namespace reviv
