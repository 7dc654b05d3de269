#pragma once
// What the session reports while it runs live on a terminal: messages on
// standard error; a lost capture device and changed device lists are noted
// here and answered by the main loop, which plays the window's thread.
#include <atomic>
#include <cstdio>

#include "session/SessionHost.h"

namespace reviv::cli {

class LiveHost final : public SessionHost {
public:
    explicit LiveHost(std::FILE* err) : err_(err) {}

    void showError(std::string_view text) override;
    void showErrorWithCause(std::string_view message, std::string_view cause) override;
    void devicesMayHaveChanged() override { devicesChanged_ = true; }
    void captureDeviceLost() override { captureLost_ = true; }

    // The main loop's questions: each notice is answered once.
    bool takeDevicesChanged() { return devicesChanged_.exchange(false); }
    bool takeCaptureLost() { return captureLost_.exchange(false); }
    bool errorShown() const { return errorShown_.load(); }

    // Nothing to draw or to show on a terminal.
    void redrawSpectrum() override {}
    void redrawKeyboard() override {}
    void updateControls() override {}
    void showWaveInButton(bool) override {}
    void showMidiDeviceBox(bool) override {}
    void showSpeakerBox(bool) override {}
    void deviceListsChanged() override {}
    bool stopTimer() override { return true; }
    void startTimer() override {}
    void conversionStateChanged(bool) override {}
    void conversionLength(int32_t) override {}
    void conversionProgress() override {}
    void closeAfterConversion() override {}
    bool movePlaybackToDevice(int) override { return false; }
    void playerMessage(uint32_t) override {}
    bool loadingSettings() const override { return false; }
    void armedRecordingStarted() override {}
    void autoTuneMoved(int) override {}

private:
    std::FILE* err_;
    std::atomic<bool> devicesChanged_{false};
    std::atomic<bool> captureLost_{false};
    std::atomic<bool> errorShown_{false};
};

}  // namespace reviv::cli
