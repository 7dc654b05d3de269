#pragma once
// What the session needs from the program around it: the main window, or the
// command-line converter. One narrow interface; every call says which thread
// it arrives on. Calls marked "other thread" must not touch widgets: the
// window forwards them to its own thread with a queued call and must not
// block in them.
#include <cstdint>
#include <string_view>

namespace reviv {

class SessionHost {
public:
    virtual ~SessionHost() = default;

    // --- Messages -----------------------------------------------------------
    // A modal error box (stop icon, OK) with exactly this text. GUI thread, or
    // the conversion worker (other thread) for the conversion's own messages.
    virtual void showError(std::string_view text) = 0;
    // A message with a line of its own under it: "Read wave file failed."
    // with the file and the cause, a device's message with what the system
    // answered. Conversion worker (other thread) or GUI thread.
    virtual void showErrorWithCause(std::string_view message, std::string_view cause) {
        (void)cause;
        showError(message);
    }

    // --- Displays and controls (GUI thread, or the conversion worker at the
    //     end of a conversion: other thread) ----------------------------------
    // The spectrum display redraws (its status text is Session::captureStatusText()).
    virtual void redrawSpectrum() = 0;
    // Every key of the keyboard display redraws.
    virtual void redrawKeyboard() = 0;
    // The enabled and pressed state of every button is derived anew.
    virtual void updateControls() = 0;
    // The Start/Stop Wave In button shows on or off.  GUI thread.
    virtual void showWaveInButton(bool on) = 0;
    // The "MIDI Device" and "PC Speaker" boxes: checked state and picture.  GUI thread.
    virtual void showMidiDeviceBox(bool on) = 0;
    virtual void showSpeakerBox(bool on) = 0;
    // The MIDI Out or the Wave In list changed, its entries or its selection:
    // show Session::midiOutList() and waveInList() anew.  GUI thread.
    virtual void deviceListsChanged() = 0;
    // Capture devices may have come or gone.  Any thread: the host answers
    // with Session::refreshDeviceLists on the GUI thread.
    virtual void devicesMayHaveChanged() = 0;

    // --- The window's periodic work during a conversion ------------------------
    // The window's 50 ms timer stops for a conversion (false: it could not) and
    // starts again after it.  stopTimer: GUI thread; startTimer: GUI thread,
    // or the conversion worker at its end (other thread).
    virtual bool stopTimer() = 0;
    virtual void startTimer() = 0;
    // A conversion runs (true, GUI thread) or has ended (false, the conversion
    // worker: other thread).
    virtual void conversionStateChanged(bool converting) = 0;
    // The length of the file being converted.  Conversion worker (other thread).
    virtual void conversionLength(int32_t lengthMs) = 0;
    // The periodic update: every 551 engine samples of a conversion, a
    // progress point. Runs thousands of times a second on the conversion
    // worker (other thread): publish, do not draw here.
    virtual void conversionProgress() = 0;
    // The window was asked to close during a conversion that has now ended:
    // close it again.  Conversion worker (other thread).
    virtual void closeAfterConversion() = 0;

    // --- Transport ---------------------------------------------------------
    // Moves a playing or paused file to output device `deviceId`; false when
    // it failed (the message has been shown and the state restored).  GUI thread.
    virtual bool movePlaybackToDevice(int deviceId) = 0;
    // The player's messages: the file played to its end with looping off
    // (PlayerEndMessage) or a position move is done (PlayerMoveDoneMessage).
    // Player's completion thread (other thread).
    virtual void playerMessage(uint32_t message) = 0;

    // --- Settings ------------------------------------------------------------
    // The settings are being applied to the controls: the transpose and volume
    // controls' change notifications are ignored meanwhile.  GUI thread.
    virtual bool loadingSettings() const = 0;

    // --- From the audio path (other thread, the detector's lock held: queue
    //     and return at once) ------------------------------------------------
    // The first detected note started an armed recording.
    virtual void armedRecordingStarted() = 0;
    // Auto Tune moved the tune position to `target`; move the tune slider.
    virtual void autoTuneMoved(int target) = 0;
    // The capture device stopped working; call Session::captureDeviceLost()
    // on the GUI thread.
    virtual void captureDeviceLost() = 0;
};

}  // namespace reviv
