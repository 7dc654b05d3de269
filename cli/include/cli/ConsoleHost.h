#pragma once
// The conversion's surroundings on the command line: messages on standard
// error, the progress bar in place of the window's periodic update, the
// engine reset in place of the window's input reset. There is no timer and
// no live capture.
#include <atomic>
#include <cstdio>

#include "audio/ConversionHost.h"
#include "cli/ProgressBar.h"
#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"

namespace reviv::cli {

class ConsoleHost : public ConversionHost {
public:
    ConsoleHost(NoteDetector& detector, NoteListener& notes, MidiRecorder& recorder, std::FILE* err,
                bool showProgress);

    bool stopTimer() override { return true; }
    void startTimer() override {}
    void stopCapture() override {}
    void startCapture() override {}
    // All notes off, then the filters reset, as the window's input reset.
    void inputReset() override;
    void redrawSpectrum() override {}
    void conversionStateChanged(bool converting) override;
    void updateControls() override {}
    void setLengthMs(int32_t lengthMs) override { lengthMs_ = lengthMs; }
    // The progress bar, and room for the next events kept outside the
    // detector's sample path, as the window's timer keeps it.
    void periodicUpdate() override;
    void showError(std::string_view message) override;
    // The message, then the file and the cause on the next line.
    void showReadFailure(std::string_view message, std::string_view detail) override;
    void postClose() override {}

    // A message was shown (the conversion reported an error).
    bool errorShown() const { return errorShown_.load(); }
    // Prints a message of the program on standard error.
    void message(std::string_view text);

private:
    NoteDetector& detector_;
    NoteListener& notes_;
    MidiRecorder& recorder_;
    std::FILE* err_;
    ProgressBar progress_;
    std::atomic<int32_t> lengthMs_{0};
    std::atomic<bool> errorShown_{false};
};

}  // namespace reviv::cli
