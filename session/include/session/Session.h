#pragma once
// The program: the note detector, the note output over it, the stream player
// with its document and transport, the recorder, live capture and the audio
// file reader, built in the program's start-up order on the devices and the
// profile it is given. It owns the program's behaviour (transport, recording,
// conversion, settings and parameter files, device choice) and the one home
// of every value; the window, the command-line converter and the live mode
// only send it commands and show its state.
//
// Threads: every command runs on the session's thread (the thread that made
// it: the window's GUI thread, the converter's main thread) unless it says
// otherwise, and takes the locks it needs itself. What the session reports
// goes through SessionHost, whose events name their threads.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/AmplitudeScale.h"
#include "engine/NoteSnapshot.h"
#include "midi/RecordingResult.h"
#include "midi/SaveResult.h"
#include "music/Arrangement.h"
#include "session/ConversionResult.h"
#include "session/SessionHost.h"
#include "session/SessionState.h"
#include "settings/ParameterFiles.h"
#include "settings/SettingsModel.h"
#include "settings/WriteResult.h"

namespace reviv {

class Profile;
struct SessionDevices;

// The equalizer, harmonic model and filter files.
enum class ParameterFile { Equalizer, HarmonicModel, Filter };

// The values the response curve is drawn from.
struct ResponseCurve {
    double bandwidth = 0.017;    // relative damping of the note filters
    float neighbourLeak = 0.7f;  // response to the neighbouring semitone, 0..1
    float sharpnessLeak = 0.7f;  // level the sharpness test asks the neighbours to stay below, 0..1
};

class Session final {
public:
    // `profile` is where the settings and the window keys are read at start
    // and written on close (for the converter: its settings file, if any).
    Session(const SessionDevices& devices, Profile& profile, SessionHost& host);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // --- Start-up and close ------------------------------------------------
    // Allocates the player's buffers (false when they cannot be had: nothing
    // else is started then), reads the profile's settings and window keys and
    // starts the engine on the amplitude scale `amplitudeScale` (the
    // standard one unless a converter is told otherwise).
    bool start(int amplitudeScale = StandardAmplitudeScale);
    // What startDevices opens in place of the profile's device keys (the live
    // mode's choice): the entries by their names (empty: the mapper), whether
    // capture starts, and whether the notes go to the MIDI output and the
    // speaker. Between start and startDevices.
    struct DeviceStart {
        std::string waveIn;
        std::string midiOut;
        bool capture = true;
        bool midiOutput = true;
        bool speaker = false;
    };
    void setDeviceStart(const DeviceStart& devices);
    // Fills the MIDI Out list and opens its device, then fills the Wave In
    // list and starts capture when "Start Wave In" says so.
    void startDevices();
    // A close asked for during a conversion: true while one runs; it is
    // aborted and ConversionEndedForClose follows once it has ended.
    bool closeDuringConversion();
    // A take in progress is kept (Record) or an armed one disarmed (Auto
    // Record), as their buttons do.
    void endTakes();
    // The document's side of closing: playback stopped and the file closed,
    // then the profile written.
    WriteResult close();
    // Writes the window keys and the settings into the profile.
    WriteResult saveProfile();
    // Stops capture, silences every note and closes the output: the device
    // side of closing.
    void shutDown();
    // Work another thread handed over through SessionHost::post.
    void run(const SessionTask& task);
    // What the note detector reported since the last call (an armed
    // recording that started, a tune Auto Tune moved), acted on here. The
    // detector's thread only queues these; the window's timer (also during
    // a conversion) and the live mode's loop take them.
    void takeReports();

    // --- What the session shows ----------------------------------------------
    SessionState state() const;
    bool converting() const;
    bool recording() const;
    bool recordingArmed() const;
    bool inputActive() const;
    int spectrumHeight() const;
    // The profile, where the dialogs' working folders are remembered.
    Profile& profile();

    // --- Transport -----------------------------------------------------------
    void play();       // Play: plays, resumes a paused file, or stops one playing
    void pause();      // Pause: pauses or resumes; a loaded file starts paused
    bool stop();       // Stop
    void toggleLoop(); // Loop
    // New: the document closed and a new, untitled one begun.
    bool newDocument();
    // Open pressed (before its dialog): a file playing now means that the
    // one chosen plays after it is open.
    void beginOpen();
    // Open: the MIDI file at `path` becomes the document; it plays when a
    // file played as Open was pressed.
    bool openDocument(const std::string& path);
    // The position slider moved to `slider` (0..SliderMaximum): the player seeks.
    void seek(int slider);
    void home() { seek(0); }
    void end() { seek(SliderMaximum); }
    // The position moves by `deltaMs`.
    void stepPosition(int deltaMs);
    // The transport buttons held down at a periodic step.
    struct HeldButtons {
        bool forward = false;
        bool rewind = false;
    };
    // The periodic step (every 50 ms): a held Forward or Rewind moves the
    // position by 500 ms; then the position follows the record clock while
    // recording or converting, else the playing file.
    void followPosition(HeldButtons held);
    void followPosition() { followPosition(HeldButtons{}); }

    // --- Recording -----------------------------------------------------------
    // The Record button: aborts a conversion, ends a take in progress (the
    // notes become a track), or starts one over live input.
    void record();
    // The Auto Record button: arms (the first note starts the take) or disarms.
    void autoRecord();
    // A take without the buttons (the live mode): started now, ended with the
    // notes as a track of the document. False when the recorder could not
    // start: nothing records then.
    [[nodiscard]] bool startRecording();
    // Armed: the first detected note starts the take; false as above.
    [[nodiscard]] bool armRecording();
    RecordingResult finishRecording();
    // The reason the document cannot be saved (empty), or null.
    const char* documentRefusal() const;
    // Writes the document as .mid or .rmi (by the extension); it takes the
    // file's name.
    SaveResult saveDocument(const std::string& path);
    // Saves the document rewritten as `arrangement` asks (a tempo with bars
    // on the beats, a key signature, a grid, a scale: music/ArrangedFile.h);
    // the document itself stays as it was recorded. An arrangement that asks
    // for nothing saves as saveDocument.
    SaveResult saveDocument(const std::string& path, const music::Arrangement& arrangement);
    // Writes a copy of the document (for another program to open): the
    // document counts as saved no more than before.
    SaveResult saveCopy(const std::string& path) const;

    // --- Conversion --------------------------------------------------------------
    // Converts the audio file `path` on the worker into a new document named
    // after it (the caller has asked its questions). False when it did not
    // start (playback could not be closed, or the reader said why).
    bool convert(const std::string& path);
    void abortConversion();
    // Waits for the worker to end (the converter; never from the worker).
    void waitForConversion();
    // After ConversionEnded, on the session's thread: the recording is the
    // document now, its position at its end.
    void conversionEnded();
    ConversionResult conversionResult() const;
    // How far the conversion is: the record clock and the file's length in
    // milliseconds (0 until known). Any thread.
    struct Progress {
        int64_t doneMs = 0;
        int64_t lengthMs = 0;
    };
    Progress conversionProgress() const;

    // --- Keyboard and notes ----------------------------------------------------
    // A key of the on-screen keyboard pressed or released: it sounds and is
    // recorded as a keyboard note.
    void keyboardNoteOn(int note);
    void keyboardNoteOff(int note);
    // Every note off, the Single Voice note forgotten.
    void allNotesOff();

    // --- The analysis ----------------------------------------------------------
    // The settings as they stand now, the engine's own changes included.
    SettingsModel settings() const;
    void setTunePosition(int position);
    int tunePosition() const;
    // The four vertical sliders; says which displays need redrawing.
    struct SliderRedraw {
        bool responseCurve = false;
        bool gateLine = false;
    };
    SliderRedraw setDetectorSliders(int sensitivity, int selectivity, int sharpness, int gate);
    void setSingleVoice(bool singleVoice);
    void setAutoTune(bool on);
    void setFloatingVolume(bool floating);
    void setMinimalDuration(int32_t ms);
    void setAlignOnsets(bool on);
    // The low-latency decision with its small capture fragments (the
    // settings' "Low Latency").
    void setLowLatency(bool on);
    // The sung pitch between the semitones as pitch bend on the notes'
    // channel, played and recorded (the settings' "Pitch Bend"), and the
    // semitones of a full bend ("Pitch Bend Range", 1..24; others are ignored).
    void setPitchBend(bool on);
    void setPitchBendRange(int semitones);
    void setTranspose(int value);
    void setVolume(int value);
    void setChannel(int channel);
    void setInstrument(int program);
    // The displays' reads and edits (SessionAnalysis.cpp).
    void snapshot(NoteSnapshot& out) const;
    int amplitudeScale() const;
    // The gate's level on the amplitude scale.
    int gateLevel() const;
    ResponseCurve responseCurve() const;
    int32_t equalizerPos(int note) const;
    void setEqualizer(int note, int32_t pos);
    bool notMuted(int note) const;
    void setNotMuted(int note, bool notMuted);
    bool keyboardOn(int note) const;
    std::array<int32_t, 4> harmonicScale() const;
    void setHarmonicScale(const std::array<int32_t, 4>& scale);

    // --- Settings and parameter files ------------------------------------------
    // Opens a settings file and applies it in the settings-file order.
    void openSettingsFile(const Profile& file);
    // Collects what the engine changed on its own and writes the settings keys.
    WriteResult saveSettingsFile(Profile& file);
    // An equalizer, harmonic model or filter file read and applied, or
    // written from the analysis; false when the file could not be.
    bool readParameterFile(ParameterFile kind, const std::filesystem::path& path);
    bool writeParameterFile(ParameterFile kind, const std::filesystem::path& path) const;

    // --- Devices ---------------------------------------------------------------
    void selectMidiOut(int index);
    void selectWaveIn(int index);
    // Capture wanted or not (Start/Stop Wave In): switched over.
    void toggleCapture();
    // The notes go to the MIDI output, or not ("MidiMustPlay").
    void setMidiOutput(bool on);
    // The notes sound on the PC speaker, or not ("SpeakerMustPlay").
    void setSpeakerOutput(bool on);
    // The Wave In list anew, its selection kept, capture restarted if it had failed.
    void refreshDeviceLists();

private:
    // Ends the take as the Record button does (playback stopped first when
    // `stopFirst`): the notes become a track, a refusal is said, and the
    // time display shows the document afterwards.
    void finishTake(bool stopFirst);

    friend class SessionInternals;  // the tests' way to the parts
    struct Parts;
    SessionHost& host_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace reviv
