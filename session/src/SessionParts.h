#pragma once
// The session's parts, wired once, and what they report translated into the
// session's events: the detector, the note output over it, the stream player
// with its document and transport, the recorder, live capture and the audio
// file reader. Only the session's own sources (and its tests) see them.
#include <atomic>
#include <filesystem>
#include <system_error>
#include <string>

#include "DeviceChoice.h"
#include "SpscQueue.h"
#include "Transport.h"
#include "audio/CaptureHost.h"
#include "audio/ConversionHost.h"
#include "audio/DetectorSink.h"
#include "audio/WaveCapture.h"
#include "audio/WaveFileReader.h"
#include "engine/NoteDetector.h"
#include "midi/MidiRecorder.h"
#include "midi/NoteOutput.h"
#include "midi/NoteOutputHost.h"
#include "playback/MidiStreamPlayer.h"
#include "playback/PlayerNotify.h"
#include "session/Session.h"
#include "session/DetectorNoteBank.h"
#include "session/PlayerDocument.h"
#include "session/PlayerLiveStream.h"
#include "session/RecorderConversion.h"
#include "session/SessionDevices.h"
#include "session/SessionHost.h"
#include "settings/Profile.h"
#include "settings/SettingsFileOutputs.h"
#include "settings/SettingsModel.h"
#include "settings/WindowSettings.h"

namespace reviv {

// The absolute folder of the file at `path`; empty when it cannot be told.
inline std::string folderOf(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? std::string() : full.parent_path().string();
}

struct Session::Parts final : private CaptureHost,
                              private ConversionHost,
                              private NoteOutputHost,
                              private PlayerNotify {
    Parts(const SessionDevices& devices, Profile& profile, SessionHost& host);
    ~Parts() override;

    void changed() { host.sessionEvent(SessionEvent::StateChanged); }
    // The output opened again where the user wants it and the program had
    // switched it off (its device was gone); quiet where it still fails.
    void reopenOutput();
    // Capture runs: the messages about its failures are out of date.
    void captureRecovered() {
        if (capture.state() == WaveCapture::State::Active && !reader.fileConverting())
            host.sessionEvent(SessionEvent::CaptureRecovered);
    }
    PlayerNotify* playerNotify() { return this; }
    // The settings as they stand: the model with what the engine and the
    // note output changed since it was filled.
    void collectSettings(SettingsModel& model) const;
    void setRecording(int32_t recording, int32_t armed);
    bool recording() const;
    bool recordingArmed() const;
    int32_t recordClockMs() const;

    SessionHost& host;
    Profile& profile;
    WaveInSystem& waveInSystem;
    MidiOutSystem& midiOutSystem;
    // The two device lists as the user chooses from them.
    DeviceChoice waveIn{WaveMapperId, "Wave Mapper"};
    DeviceChoice midiOut{MidiMapperId, "MIDI Mapper"};
    SettingsModel settings;
    // The window keys as read at start (or the live mode's choice): what
    // startDevices opens. Their values live in the parts after that.
    WindowSettings window;
    int spectrumHeight = 100;
    // The "MIDI Device" box as the user set it: the output may be off for
    // now because its device could not be opened.
    bool midiWanted = true;
    // A reopen of the program's own: a failure stays unannounced.
    bool quietOutput = false;
    // Capture's device stopped working; the message then says why.
    bool captureLost = false;
    std::string documentTitle = "Untitled1";
    // The folder of the file the document came from (opened, converted from,
    // saved to); empty for a new one.
    std::string documentFolder;
    int untitledCount = 1;
    // A file played as Open was pressed: the one opened plays too.
    bool playAfterOpen = false;

    // Locks, in the order they may be taken (never the other way round): the
    // detector's mutex (its records, settings and RecordLink, the note
    // output's words and flags, the recorder's slots and events), then the
    // note output's device send lock, then the player's own locks. The
    // detector's thread holds only the first two and never waits for this
    // thread: what it reports for the session goes into `reports`.
    NoteDetector detector;
    DetectorNoteBank bank{detector};
    MidiStreamPlayer player;
    PlayerDocument document{player};
    PlayerLiveStream live{player};
    MidiRecorder recorder;
    NoteOutput output;
    std::atomic<bool> inputActive{false};
    DetectorSink sink{detector};
    WaveCapture capture;
    RecorderConversion conversionRecording;
    WaveFileReader reader;
    Transport transport;
    // What the detector reports for the session's thread, pushed with the
    // detector's lock held (one producer at a time) and taken by
    // Session::takeReports: no allocation and no wait on the audio path.
    SpscQueue<SessionTask, 256> reports;
    // The length of the file being converted, from the worker; -1 when taken.
    std::atomic<int32_t> conversionLengthMs{-1};
    std::atomic<int32_t> fileLengthMs{0};  // kept for the progress
    // The worker has said how long the file is (0: it does not know).
    std::atomic<bool> conversionLengthKnown{false};

private:
    void report(std::string_view text, std::string_view cause = {}) { host.showMessage(text, cause); }
    // A message about the output device, with the system's line on why.
    void reportOutput(std::string_view text) {
        host.showDeviceMessage(MessageTopic::Output, text, midiOutSystem.failureCause(output.deviceId()));
    }

    // CaptureHost
    void captureFailed(const char* text, const std::string& cause) override {
        // A device lost while capturing comes without a line: the system
        // says whether its server or only the source went away.
        const std::string line =
            cause.empty() && captureLost ? waveInSystem.failureCause(WaveInResult::DeviceClosed) : cause;
        host.showDeviceMessage(MessageTopic::Capture, text, line);
    }
    void captureChanged() override {
        host.sessionEvent(SessionEvent::SpectrumChanged);
        changed();
    }
    bool fileConverting() const override { return reader.fileConverting(); }
    void allNotesOff() override;
    void redrawKeyboard() override { host.sessionEvent(SessionEvent::KeyboardChanged); }
    void postDeviceLost() override { host.post({SessionTask::Kind::CaptureLost}); }
    // ConversionHost
    void stopCapture() override { capture.stopCapture(); }
    void startCapture() override { capture.startCapture(); }
    void inputReset() override { capture.inputReset(); }
    void conversionStateChanged(bool converting) override {
        host.sessionEvent(converting ? SessionEvent::ConversionStarted : SessionEvent::ConversionEnded);
    }
    void setLengthMs(int32_t lengthMs) override {
        fileLengthMs = lengthMs;
        conversionLengthMs = lengthMs;
        conversionLengthKnown = true;
    }
    void periodicUpdate() override;
    void showError(std::string_view message) override { report(message); }
    void showReadFailure(std::string_view message, std::string_view detail) override { report(message, detail); }
    void showNotice(std::string_view detail) override { host.showNotice(detail); }
    void postClose() override { host.sessionEvent(SessionEvent::ConversionEndedForClose); }
    void redrawSpectrum() override { host.sessionEvent(SessionEvent::SpectrumChanged); }
    // NoteOutputHost
    void outputFailed(const std::string& text) override {
        if (!quietOutput) reportOutput(text);
    }
    void outputChanged() override { changed(); }
    void armedRecordingStarted() override { reports.push({SessionTask::Kind::ArmedRecordingStarted}); }
    void autoTuneProposed(int target) override { reports.push({SessionTask::Kind::TuneMoved, target}); }
    // PlayerNotify
    void postPlayerMessage(uint32_t message) override {
        host.post({SessionTask::Kind::PlayerMessage, message});
    }

    // What opening a settings file needs of the note output.
    class FileOutputs final : public SettingsFileOutputs {
    public:
        FileOutputs(NoteOutput& output, const SettingsModel& model) : output_(output), model_(model) {}
        // The detector's lock is held: the notes end with the words they
        // sounded with, and the output takes the file's controls and note
        // filter in the same step.
        void allNotesOff() override {
            output_.allNotesOff();
            output_.takeControlsHeld();
            output_.setNoteFilterHeld(model_.notMuted);
        }
        void sendProgramChange(int channel, int program) override {
            output_.sendProgramChange(channel, program);
            // The file's pitch bend as if set now: its range goes out, or
            // nothing stays bent when the file has it off.
            output_.onPitchBendChanged(output_.controls().pitchBend != 0);
        }

    private:
        NoteOutput& output_;
        const SettingsModel& model_;
    };

public:
    FileOutputs fileOutputs{output, settings};
};

}  // namespace reviv
