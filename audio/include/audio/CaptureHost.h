#pragma once
// What live capture needs from the main window. Everything here is called on
// the window's thread, except postDeviceLost.

#include <string>

namespace reviv {

class CaptureHost {
public:
    virtual ~CaptureHost() = default;
    // A modal error box (stop icon, OK) with this exact text.
    virtual void showError(const char* text) = 0;
    // The same box with a line of the system's own under the text (what was
    // tried, what answered).
    virtual void showError(const char* text, const std::string& cause) {
        (void)cause;
        showError(text);
    }
    // The spectrum display redraws; it shows the status of WaveCapture::state().
    virtual void redrawSpectrum() = 0;
    // Refreshes the enabled and pressed state of the window's buttons.
    virtual void updateControls() = 0;
    // Shows the Start/Stop Wave In button on or off.
    virtual void showWaveInButton(bool on) = 0;
    // Ends every sounding note on the note output.
    virtual void allNotesOff() = 0;
    // Redraws every key of the keyboard display.
    virtual void redrawKeyboard() = 0;
    // True while a WAV conversion runs; capture's controls do nothing then.
    virtual bool fileConverting() const = 0;
    // Called on the capture thread when the device stopped working. The window
    // must not act here: it posts to its own thread, which then calls
    // WaveCapture::handleDeviceLost(). Must not block.
    virtual void postDeviceLost() = 0;
};

}  // namespace reviv
