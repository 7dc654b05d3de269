#pragma once
// What the note output asks of the main window. All calls come on the
// window's thread except armedRecordingStarted and autoTuneProposed, which
// come from the note detector's thread with its lock held: the window must
// only queue them for its own thread. The output tells what changed; what
// the window shows it reads from the output (through the session).
#include <string>

namespace reviv {

class NoteOutputHost {
public:
    virtual ~NoteOutputHost() = default;
    // A modal message box with the stop icon.
    virtual void showError(const std::string& text) = 0;
    // The "MIDI Device" box: checked state and its on or off picture.
    virtual void showMidiDeviceBox(bool on) = 0;
    // The "PC Speaker" box picture.
    virtual void showSpeakerBox(bool on) = 0;
    // Refreshes the enabled and pressed state of the window's controls.
    virtual void updateControls() = 0;
    virtual void armedRecordingStarted() = 0;
    virtual void autoTuneProposed(int target) = 0;
};

}  // namespace reviv
