#pragma once
// What a WAV conversion needs from the program around it (the session, or
// a test's stand-in), and what it reports. Methods marked "worker" run on the
// conversion's worker thread, the others on the thread that calls
// WaveFileReader::start.

#include <cstdint>
#include <string_view>

namespace reviv {

class ConversionHost {
public:
    virtual ~ConversionHost() = default;

    // Live capture; stopCapture clears inputActive.
    virtual void stopCapture() = 0;
    virtual void startCapture() = 0;                  // also worker, at the end
    // All notes off, filters reset, keyboard redrawn.
    virtual void inputReset() = 0;                    // also worker, at the end
    virtual void redrawSpectrum() = 0;                // also worker, at the end

    // The conversion now runs (true: the position redraws and the Wave File
    // button shows Abort) or has ended (false: the button shows Wave again);
    // both refresh the control states.
    virtual void conversionStateChanged(bool converting) = 0;  // worker when false

    // The total length of the file being converted is known.  (worker)
    virtual void setLengthMs(int32_t lengthMs) = 0;
    // The periodic update: position, spectrum and keyboard.  (worker)
    virtual void periodicUpdate() = 0;
    // A modal error message with the stop icon.  (worker or start thread)
    virtual void showError(std::string_view message) = 0;
    // "Read wave file failed.": `detail` names the file and the cause
    // ("PATH: CAUSE"). The window shows the message alone; the command line
    // adds the detail on the line after it.  (worker)
    virtual void showReadFailure(std::string_view message, std::string_view detail) {
        (void)detail;
        showError(message);
    }
    // What the decoder said about a file it still read to its end ("PATH:
    // the decoder reported: ..."): no error, but the user hears of it. The
    // window leaves it out.  (worker)
    virtual void showNotice(std::string_view detail) { (void)detail; }
    // The window was asked to close during the conversion: ask again.  (worker)
    virtual void postClose() = 0;
};

}  // namespace reviv
