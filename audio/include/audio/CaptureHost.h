#pragma once
// What live capture reports to the program around it (the session), and the
// little it asks of it. Everything here is called on the controlling thread,
// except postDeviceLost.

#include <string>

namespace reviv {

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // Capture could not start or stopped working: `text` is the message for
    // the user, `cause` the system's own line under it (what was tried,
    // what answered), empty when the text says it all.
    virtual void captureFailed(const char* text, const std::string& cause) = 0;
    // Capture started, stopped or failed, or its button changed:
    // WaveCapture::state() and waveInButtonOn() may say otherwise now.
    virtual void captureChanged() = 0;
    // Ends every sounding note on the note output.
    virtual void allNotesOff() = 0;
    // The detector's input was reset: no key of the keyboard sounds from it.
    virtual void redrawKeyboard() = 0;
    // True while a WAV conversion runs; capture's controls do nothing then.
    virtual bool fileConverting() const = 0;
    // Called on the capture thread when the device stopped working. The host
    // must not act here: it posts to the controlling thread, which then
    // calls WaveCapture::handleDeviceLost(). Must not block.
    virtual void postDeviceLost() = 0;
};

}  // namespace reviv
