#pragma once
// The program's surroundings on the command line: messages on standard error
// and a progress bar in place of the window. Nothing is drawn, no device is
// listed and no timer runs.
#include <atomic>
#include <cstdio>

#include "cli/ProgressBar.h"
#include "session/SessionHost.h"

namespace reviv {
class Session;
}

namespace reviv::cli {

class ConsoleHost final : public SessionHost {
public:
    ConsoleHost(std::FILE* err, bool showProgress) : err_(err), progress_(err, showProgress) {}

    // The session whose record clock the progress bar shows.
    void attach(const Session* session) { session_ = session; }
    // Where the progress also goes, in per mille of the file (a batch's bar).
    void reportProgressTo(std::atomic<int>* perMille) { perMille_ = perMille; }

    void showError(std::string_view text) override;
    void redrawSpectrum() override {}
    void redrawKeyboard() override {}
    void updateControls() override {}
    void showWaveInButton(bool) override {}
    void showMidiDeviceBox(bool) override {}
    void showSpeakerBox(bool) override {}
    void deviceListsChanged() override {}
    void devicesMayHaveChanged() override {}
    bool stopTimer() override { return true; }
    void startTimer() override {}
    void conversionStateChanged(bool converting) override;
    void conversionLength(int32_t lengthMs) override { lengthMs_ = lengthMs; }
    void conversionProgress() override;
    void closeAfterConversion() override {}
    bool movePlaybackToDevice(int) override { return false; }
    void playerMessage(uint32_t) override {}
    bool loadingSettings() const override { return false; }
    void armedRecordingStarted() override {}
    void autoTuneMoved(int) override {}
    void captureDeviceLost() override {}
    // The message, then the file and the cause on the next line.
    void showErrorWithCause(std::string_view message, std::string_view detail) override;

    // A message was shown (the conversion reported an error).
    bool errorShown() const { return errorShown_.load(); }
    // Prints a message of the program on standard error.
    void message(std::string_view text);

private:
    std::FILE* err_;
    ProgressBar progress_;
    const Session* session_ = nullptr;
    std::atomic<int>* perMille_ = nullptr;
    std::atomic<int32_t> lengthMs_{0};
    std::atomic<bool> errorShown_{false};
};

}  // namespace reviv::cli
