#pragma once
// The program wired once: the note detector, the note output over it, the
// stream player with its document, the recorder, live capture and the WAV
// file reader, built in the program's start-up order on the devices and the
// profile it is given. The window, the command-line converter and the tests
// differ only in what they pass in.
//
// Threads: every public operation runs on the GUI thread (the converter's
// main thread) unless it says otherwise, and takes the locks it needs itself;
// no caller sets the recorder's link or takes the detector's lock by hand.
// What the session reports goes through SessionHost, whose calls name their
// threads.
#include <atomic>
#include <cstdint>
#include <string>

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
#include "session/DetectorNoteBank.h"
#include "session/DeviceList.h"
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

class Session final : private CaptureHost,
                      private ConversionHost,
                      private NoteOutputHost,
                      private PlayerNotify {
public:
    // `profile` is where the settings and the window keys are read at start
    // and written on close (for the converter: its settings file, if any).
    Session(const SessionDevices& devices, Profile& profile, SessionHost& host);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- Start-up and close ------------------------------------------------
    // Allocates the player's buffers (0, or the player's code: nothing else
    // is started then), reads the profile's settings and window keys and
    // starts the engine for a spectrum display `spectrumHeight` pixels high.
    uint32_t start(int spectrumHeight);
    // Fills the MIDI Out list and opens its device, then fills the Wave In
    // list and starts capture when "Start Wave In" says so. The host hears
    // that the lists changed.
    void startDevices();
    // Writes the window keys and the settings into the profile.
    bool saveProfile();
    // Stops capture, silences every note and closes the output: the device
    // side of closing the window.
    void shutDown();

    // --- Recording -----------------------------------------------------------
    // The Record button: the recorder is prepared, then `recording` is set.
    // An armed recording was prepared already: it just starts.
    bool startRecording(const TransportPosition& transport);
    // Auto Record: prepared and armed; the first detected note starts it.
    bool armRecording(const TransportPosition& transport);
    // Auto Record pressed again before any note: disarmed and finished.
    RecordingResult disarmRecording(const TransportPosition& transport);
    // Clears `recording` and makes the notes a track of the document.
    RecordingResult finishRecording(const TransportPosition& transport);
    bool recording() const;
    bool recordingArmed() const;
    // The record clock in milliseconds (engine samples since the start).
    int32_t recordClockMs() const;
    // Writes the document as .mid or .rmi (by the extension).
    SaveResult saveDocument(const std::string& path);
    // Writes a copy of the document (for another program to open): the
    // document counts as saved no more than before.
    SaveResult saveCopy(const std::string& path) const;

    // --- Keyboard and notes ----------------------------------------------------
    // A key of the on-screen keyboard pressed or released: it sounds and is
    // recorded as a keyboard note.
    void keyboardNoteOn(int note);
    void keyboardNoteOff(int note);
    // Every note off, the Single Voice note forgotten (also live capture's
    // input reset, on the GUI thread or the conversion worker at its end).
    void allNotesOff() override;

    // --- WAV conversion --------------------------------------------------------
    // Starts converting `path` on the worker (the caller has asked its
    // questions and closed the document). `loopPressed` is the Loop button,
    // given back to the new document at the end.
    StartResult startConversion(const std::string& path, bool loopPressed);
    void abortConversion() { reader_.requestAbort(); }
    // True while a conversion runs: it is aborted, and the host's
    // closeAfterConversion follows once it has ended.
    bool closeDuringConversion() { return reader_.requestClose(); }
    // Waits for the worker to end (the converter; never from the worker).
    void waitForConversion() { reader_.wait(); }
    bool converting() const { return reader_.fileConverting(); }

    // --- Settings files ------------------------------------------------------
    // Opens a settings file and applies it in the settings-file order; the
    // window then shows the model's values.
    void openSettingsFile(const Profile& file);
    // Collects what the engine changed on its own and writes the settings keys.
    bool saveSettingsFile(Profile& file);
    // The low-latency decision with its small capture fragments, on or off
    // (the settings' "Low Latency"); GUI thread.
    void setLowLatency(bool on);
    bool lowLatency() const { return settings_.lowLatency != 0; }

    // --- Capture ---------------------------------------------------------------
    // The host's answer to captureDeviceLost, on the GUI thread.
    void captureDeviceLost() { capture_.handleDeviceLost(); }
    // The host's answer to devicesMayHaveChanged, on the GUI thread: the
    // Wave In list anew, its selection kept by name, capture untouched.
    void refreshDeviceLists();
    // What the spectrum display shows instead of its grid, or null for the
    // grid: "waveIn: Error" while capture is wanted but does not run,
    // "waveIn: Stopped" while it is switched off.
    const char* captureStatusText() const;
    bool inputActive() const { return inputActive_.load(); }

    // --- Device lists, as the window shows them ------------------------------
    // The MIDI Out list ("MIDI Mapper", then the output ports) and the Wave
    // In list ("Wave Mapper", then the capture devices) with their selections.
    DeviceList midiOutList() const;
    DeviceList waveInList() const;

    // --- The parts, for the window's controls --------------------------------
    NoteDetector& detector() { return detector_; }
    const NoteDetector& detector() const { return detector_; }
    NoteOutput& output() { return output_; }
    WaveCapture& capture() { return capture_; }
    MidiStreamPlayer& player() { return player_; }
    MidiRecorder& recorder() { return recorder_; }
    const MidiDocument& document() const { return document_; }
    WaveFileReader& reader() { return reader_; }
    SettingsModel& settings() { return settings_; }
    Profile& profile() { return profile_; }
    WindowSettings& window() { return window_; }
    int spectrumHeight() const { return spectrumHeight_; }

private:
    void setRecording(int32_t recording, int32_t armed);

    // CaptureHost
    void showError(const char* text) override { host_.showError(text); }
    void showError(const char* text, const std::string& cause) override { host_.showErrorWithCause(text, cause); }
    void showWaveInButton(bool on) override { host_.showWaveInButton(on); }
    bool fileConverting() const override { return reader_.fileConverting(); }
    void postDeviceLost() override { host_.captureDeviceLost(); }
    // ConversionHost
    bool stopTimer() override { return host_.stopTimer(); }
    void startTimer() override { host_.startTimer(); }
    void stopCapture() override { capture_.stopCapture(); }
    void startCapture() override { capture_.startCapture(); }
    void inputReset() override { capture_.inputReset(); }
    void conversionStateChanged(bool converting) override { host_.conversionStateChanged(converting); }
    void setLengthMs(int32_t lengthMs) override { host_.conversionLength(lengthMs); }
    void periodicUpdate() override;
    void showError(std::string_view message) override { host_.showError(message); }
    void showReadFailure(std::string_view message, std::string_view detail) override {
        host_.showErrorWithCause(message, detail);
    }
    void postClose() override { host_.closeAfterConversion(); }
    // CaptureHost, ConversionHost and NoteOutputHost alike
    void redrawSpectrum() override { host_.redrawSpectrum(); }
    void redrawKeyboard() override { host_.redrawKeyboard(); }
    void updateControls() override { host_.updateControls(); }
    // NoteOutputHost
    void showError(const std::string& text) override { host_.showError(text); }
    void showMidiDeviceBox(bool on) override { host_.showMidiDeviceBox(on); }
    void showSpeakerBox(bool on) override { host_.showSpeakerBox(on); }
    void midiOutListChanged() override { host_.deviceListsChanged(); }
    bool movePlaybackToDevice(int deviceId) override { return host_.movePlaybackToDevice(deviceId); }
    bool loadingSettings() const override { return host_.loadingSettings(); }
    void armedRecordingStarted() override { host_.armedRecordingStarted(); }
    void autoTuneProposed(int target) override { host_.autoTuneMoved(target); }
    // PlayerNotify
    void postPlayerMessage(uint32_t message, MidiStreamPlayer*) override { host_.playerMessage(message); }
    // What opening a settings file needs of the note output.
    class FileOutputs final : public SettingsFileOutputs {
    public:
        explicit FileOutputs(NoteOutput& output) : output_(output) {}
        void allNotesOff() override { output_.allNotesOff(); }  // the detector's lock is held
        void sendProgramChange(int channel, int program) override { output_.sendProgramChange(channel, program); }

    private:
        NoteOutput& output_;
    };

    SessionHost& host_;
    Profile& profile_;
    WaveInSystem& waveInSystem_;
    SettingsModel settings_;
    WindowSettings window_;
    int spectrumHeight_ = 100;

    NoteDetector detector_;
    DetectorNoteBank bank_{detector_};
    MidiStreamPlayer player_;
    PlayerDocument document_{player_};
    PlayerLiveStream live_{player_};
    MidiRecorder recorder_;
    NoteOutput output_;
    std::atomic<bool> inputActive_{false};
    DetectorSink sink_{detector_};
    WaveCapture capture_;
    RecorderConversion conversionRecording_;
    WaveFileReader reader_;
    FileOutputs fileOutputs_{output_};
};

}  // namespace reviv
