/*
 * Runs a session over its Parts, where the detector, recorder, output, capture, file reader and
 * transport are built together and wired by reference. start loads the profile and the engine, and
 * startDevices lists and opens the devices and begins watching them. run and takeReports carry
 * work from other threads back onto the session's thread. state gathers what the window shows, and
 * close and saveProfile write the user's choices back. The recording flags live in the detector's
 * record link and are read and written only under the detector's mutex.
 */
#include "session/Session.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "SessionParts.h"
#include "settings/EngineSettings.h"
#include "settings/RecorderSetup.h"
#include "settings/SettingsIo.h"

namespace reviv {

// Members are initialised in declaration order, and several take references to others: the
// detector's record link, controls and mutex, the recorder, the output and the player. Parts must
// declare each before the members that use it.
Session::Parts::Parts(const SessionDevices& devices, Profile& profile_, SessionHost& host_)
    : host(host_),
      profile(profile_),
      waveInSystem(devices.waveIn),
      midiOutSystem(devices.midiOut),
      player(devices.streams),
      recorder(detector.recordLink(), detector.outputControls(), detector.mutex(), document),
      output(bank, devices.midiOut, devices.speaker, recorder, *this, &live),
      capture(devices.waveIn, sink, *this, inputActive),
      conversionRecording(recorder, detector,
                          [this](const RecordingResult& result) {
                              // A recording made during a conversion that ends with a message
                              // reports it as a general message.
                              if (const char* message = result.message()) report(message);
                          }),
      reader(sink, conversionRecording, *this, inputActive),
      transport(player, output, midiOut, [this](const std::string& text, bool aboutDevice) {
          // Messages the transport marks as about the device go through reportOutput, the others
          // through report.
          if (aboutDevice)
              reportOutput(text);
          else
              report(text);
      }) {}

// Teardown first silences whatever calls in: the device watcher, the conversion worker (aborted,
// then waited for), the detector's listener and the player's notify target. Only then are the
// members they call into destroyed.
Session::Parts::~Parts() {
    waveInSystem.watchDevices({});
    reader.requestAbort();
    reader.wait();
    detector.setListener(nullptr);
    player.setNotifyWindow(nullptr);
}

void Session::Parts::reopenOutput() {
    // Nothing happens unless the MIDI box is wanted and the output is closed. quietOutput is true
    // only during the toggle. OutputRecovered is raised only if the reopen left the output
    // enabled, and changed() runs either way.
    if (!midiWanted || output.midiOutEnabled()) return;
    quietOutput = true;
    output.onMidiDeviceBoxToggled(true);
    quietOutput = false;
    if (output.midiOutEnabled()) host.sessionEvent(SessionEvent::OutputRecovered);
    changed();
}

// Engine values come from the detector and the note filter from the output, since those hold the
// values in use.
void Session::Parts::collectSettings(SettingsModel& model) const {
    collectEngineSettings(detector, model);
    model.notMuted = output.noteFilter();
}

void Session::Parts::allNotesOff() {
    std::lock_guard lock(detector.mutex());
    output.allNotesOff();
}

void Session::Parts::periodicUpdate() {
    // Room for the next events is kept here, off the detector's path.
    recorder.keepEventRoom();
    host.sessionEvent(SessionEvent::ConversionProgress);
}

// Both flags change in one locked step, so the detector never sees one updated without the other.
void Session::Parts::setRecording(int32_t recording, int32_t armed) {
    std::lock_guard lock(detector.mutex());
    detector.recordLink().recording = recording;
    detector.recordLink().autoRecordArmed = armed;
}

bool Session::Parts::recording() const {
    std::lock_guard lock(detector.mutex());
    return detector.recordLink().recording != 0;
}

bool Session::Parts::recordingArmed() const {
    std::lock_guard lock(detector.mutex());
    return detector.recordLink().autoRecordArmed != 0;
}

// recordClock counts samples. A clock of 3 times EngineSampleRate gives 3000 ms, and the 64-bit
// product keeps a large clock from wrapping before the division.
int32_t Session::Parts::recordClockMs() const {
    uint32_t clock = 0;
    {
        std::lock_guard lock(detector.mutex());
        clock = detector.recordLink().recordClock;
    }
    // Samples to milliseconds in 64 bits: the clock may pass 2^31.
    return static_cast<int32_t>(static_cast<uint64_t>(clock) * 1000 / EngineSampleRate);
}

// --- Start-up and close --------------------------------------------------------

Session::Session(const SessionDevices& devices, Profile& profile, SessionHost& host)
    : host_(host), parts_(std::make_unique<Parts>(devices, profile, host)) {}

// Defined here, where Parts is complete, because the unique_ptr needs the full type to delete it.
Session::~Session() = default;

// Failing to allocate the player's buffers returns false before anything else is set up. The
// profile's window settings read here are what startDevices uses later. The detector gets its
// listener last, after the output holds its controls and note filter.
bool Session::start(int amplitudeScale) {
    Parts& p = *parts_;
    if (p.player.allocateBuffers() != PlayerResult::Ok) return false;
    p.player.setNotifyWindow(p.playerNotify());

    p.spectrumHeight = amplitudeScale;
    const IniDocument stored = p.profile.read();
    loadSettings(stored, p.settings);
    loadWindowSettings(stored, p.window, true);
    startEngine(p.detector, p.spectrumHeight, p.settings);
    {
        // The output takes the detector's controls and the stored note filter under the detector's
        // mutex.
        std::lock_guard lock(p.detector.mutex());
        p.output.takeControlsHeld();
        p.output.setNoteFilterHeld(p.settings.notMuted);
    }
    p.capture.setAutoGain(p.settings.automatic != 0);
    p.capture.setLowLatency(p.settings.lowLatency != 0);
    p.recorder.setSettings(recorderSettingsOf(p.settings, p.spectrumHeight));
    p.recorder.setAlignOnsets(p.window.alignOnsets != 0);
    p.midiWanted = p.window.midiMustPlay != 0;
    p.output.setMidiOutEnabled(p.midiWanted);
    p.output.setSpeakerEnabled(p.window.speakerMustPlay != 0);
    p.transport.setLoop(p.window.loop != 0);
    // The player loops only when Loop is on and no recording runs; the transport keeps the
    // button's own state.
    p.player.setLoop(p.window.loop != 0 && !p.recording());
    p.detector.setListener(&p.output);
    return true;
}

// Overrides the stored device start. The names replace the stored ones and the identities are
// cleared, so find matches by name alone. The box states are applied to the output at once.
void Session::setDeviceStart(const DeviceStart& devices) {
    Parts& p = *parts_;
    p.window.waveInDevice = devices.waveIn;
    p.window.waveInDeviceId.clear();
    p.window.midiOutDevice = devices.midiOut;
    p.window.midiOutDeviceId.clear();
    p.window.startWaveIn = devices.capture ? 1 : 0;
    p.window.midiMustPlay = devices.midiOutput ? 1 : 0;
    p.window.speakerMustPlay = devices.speaker ? 1 : 0;
    p.midiWanted = devices.midiOutput;
    p.output.setMidiOutEnabled(p.midiWanted);
    p.output.setSpeakerEnabled(devices.speaker);
}

namespace {

// Moves each system device's id, name and key into a DeviceEntry; any Info type with those three
// members fits.
template <class Info>
std::vector<DeviceEntry> entriesOf(std::vector<Info> devices) {
    std::vector<DeviceEntry> entries;
    entries.reserve(devices.size());
    for (Info& d : devices) entries.push_back({d.id, std::move(d.name), std::move(d.key)});
    return entries;
}

}  // namespace

// The output is listed and opened before capture. Capture starts on the stored device only if it
// is listed, else it moves to the mapper. The watcher is installed last and only posts a task, so
// each refresh runs later through run on the session's thread.
void Session::startDevices() {
    Parts& p = *parts_;
    // The stored output, found by its identity, else by its name; else the mapper.
    p.midiOut.list(entriesOf(p.midiOutSystem.ports()));
    p.midiOut.choose(p.window.midiOutDevice, p.window.midiOutDeviceId);
    // When the stored port is missing, choose leaves the mapper selected, so the output opens on
    // the mapper's id.
    p.output.setDevice(p.midiOut.selectedEntry().id);
    p.changed();
    p.output.openMidiOut();

    p.waveIn.list(entriesOf(p.waveInSystem.devices()));
    p.capture.setWaveInButton(p.window.startWaveIn != 0);
    if (p.waveIn.choose(p.window.waveInDevice, p.window.waveInDeviceId)) {
        p.capture.setDevice(p.waveIn.selectedEntry().id);
        p.capture.startCapture();
    } else {
        p.capture.switchDevice(WaveMapperId);
    }
    p.changed();
    p.waveInSystem.watchDevices([this] { host_.post({SessionTask::Kind::RefreshDevices}); });
}

void Session::refreshDeviceLists() {
    // The inputs listed anew, the chosen device selected where it is listed
    // (the mapper stands in while it is not); capture that failed starts
    // again where it can, and capture that ran on the stand-in moves back to
    // the chosen device. The output the program had to switch off opens again.
    Parts& p = *parts_;
    const bool wasStandingIn = p.waveIn.standingIn();
    p.waveIn.list(entriesOf(p.waveInSystem.devices()));
    const int id = p.waveIn.selectedEntry().id;
    if (wasStandingIn && !p.waveIn.standingIn() && p.capture.state() == WaveCapture::State::Active &&
        !converting()) {
        p.capture.switchDevice(id);
    } else {
        p.capture.setDevice(id);
        p.capture.retry();
    }
    p.captureRecovered();
    p.reopenOutput();
    p.changed();
}

bool Session::closeDuringConversion() { return parts_->reader.requestClose(); }

void Session::endTakes() {
    // A running take is finished with true, then an armed take that never started is finished with
    // false.
    if (recording()) finishTake(true);
    if (recordingArmed()) finishTake(false);
    parts_->changed();
}

// The player is stopped, its stream finished and the document unloaded before the profile is
// written.
WriteResult Session::close() {
    Parts& p = *parts_;
    p.player.stop();
    p.player.finishStream();
    p.player.unloadFile();
    return saveProfile();
}

WriteResult Session::saveProfile() {
    Parts& p = *parts_;
    // Each key from the one place its value lives. The devices are the
    // user's choices, not what stood in for them while a device was missing
    // or the program had to switch the output off.
    WindowSettings window;
    // The chosen entries, not the selected ones: a mapper that stood in for a missing device is
    // never saved in its place.
    window.waveInDevice = p.waveIn.chosen().name;
    window.waveInDeviceId = p.waveIn.chosen().key;
    window.midiOutDevice = p.midiOut.chosen().name;
    window.midiOutDeviceId = p.midiOut.chosen().key;
    // midiWanted rather than midiOutEnabled, so an output the program had to switch off is still
    // saved as wanted.
    window.midiMustPlay = p.midiWanted ? 1 : 0;
    window.speakerMustPlay = p.output.speakerEnabled() ? 1 : 0;
    window.startWaveIn = p.capture.waveInButtonOn() ? 1 : 0;
    window.loop = p.transport.loop() ? 1 : 0;
    window.alignOnsets = p.recorder.alignOnsets() ? 1 : 0;
    p.collectSettings(p.settings);
    return saveProfileOnClose(p.profile, window, p.settings);
}

// Watching stops first, so no refresh is posted during shutdown. Keyboard notes still held get
// their own note-off before all notes are silenced and the output closes.
void Session::shutDown() {
    Parts& p = *parts_;
    p.waveInSystem.watchDevices({});
    if (p.capture.waveInOpened() || p.capture.inputActive()) p.capture.stopCapture();
    for (int i = 0; i < NoteCount; ++i)
        if (p.output.keyboardOn(i)) keyboardNoteOff(i);
    allNotesOff();
    p.output.closeMidiOut();
    p.output.speakerOff();
}

void Session::run(const SessionTask& task) {
    Parts& p = *parts_;
    switch (task.kind) {
        case SessionTask::Kind::RefreshDevices: refreshDeviceLists(); return;
        case SessionTask::Kind::CaptureLost:
            // captureLost is true only for the duration of handleDeviceLost.
            p.captureLost = true;
            p.capture.handleDeviceLost();
            p.captureLost = false;
            return;
        case SessionTask::Kind::PlayerMessage:
            // The player's message travels in the 64-bit value and is narrowed back to its 32
            // bits.
            p.transport.playerMessage(static_cast<uint32_t>(task.value));
            p.changed();
            return;
        case SessionTask::Kind::ArmedRecordingStarted:
            // The first note of an armed take resumes a paused player and turns the time display
            // to the record clock.
            if (p.player.state() == PlayerState::Paused) p.player.resume();
            p.transport.showRecordClock();
            p.changed();
            return;
        case SessionTask::Kind::TuneMoved:
            // The engine has applied the tune already; the slider follows.
            setTunePosition(static_cast<int>(task.value));
            host_.sessionEvent(SessionEvent::TuneMoved);
            return;
    }
}

// Drains the queued reports on the session's thread. Each popped task goes through run, and the
// loop ends when pop returns an empty optional.
void Session::takeReports() {
    while (const std::optional<SessionTask> task = parts_->reports.pop()) run(*task);
}

// --- What the session shows ---------------------------------------------------------

namespace {

TransportState transportStateOf(PlayerState state) {
    switch (state) {
        case PlayerState::Closed: return TransportState::NoDocument;
        case PlayerState::Loaded: return TransportState::Stopped;
        case PlayerState::Playing: return TransportState::Playing;
        case PlayerState::Paused: return TransportState::Paused;
        default: return TransportState::Changing;
    }
}

DeviceList listOf(const DeviceChoice& choice) {
    DeviceList list;
    // A choice that was never listed yields a default DeviceList rather than the mapper alone.
    if (choice.unlisted()) return list;
    for (const DeviceEntry& e : choice.entries()) list.names.push_back(e.name);
    list.selected = choice.selected();
    return list;
}

}  // namespace

SessionState Session::state() const {
    const Parts& p = *parts_;
    SessionState s;
    s.player = transportStateOf(p.player.state());
    s.playerBusy = p.player.busy();
    s.playerHasStream = p.player.hasStream();
    s.positionMs = p.transport.positionMs();
    s.lengthMs = p.transport.lengthMs();
    s.positionIsRecordClock = p.transport.positionIsRecordClock();
    s.loop = p.transport.loop();
    s.recording = p.recording();
    s.recordingArmed = p.recordingArmed();
    s.converting = p.reader.fileConverting();
    s.inputActive = p.inputActive.load();
    s.slider = p.transport.slider();
    // Without a document the slider rests at the start, or at the end while
    // a take grows one. A conversion's slider follows its file throughout,
    // also while its recording is being made the document.
    if (s.player == TransportState::NoDocument && !s.converting) {
        if (s.recording || s.recordingArmed)
            s.slider = SliderMaximum;
        else if (!s.playerBusy)
            s.slider = 0;
    }
    s.documentTitle = p.documentTitle;
    s.documentFolder = p.documentFolder;
    s.recordModified = p.recorder.recordModified();
    s.midiOut = listOf(p.midiOut);
    s.waveIn = listOf(p.waveIn);
    s.waveInButtonOn = p.capture.waveInButtonOn();
    s.midiDeviceOn = p.output.midiOutEnabled();
    s.speakerOn = p.output.speakerEnabled();
    // The status texts are string literals, so the pointer stays valid for as long as the caller
    // keeps the state.
    switch (p.capture.state()) {
        case WaveCapture::State::Active: s.captureStatus = nullptr; break;
        case WaveCapture::State::Failed: s.captureStatus = "waveIn: Error"; break;
        case WaveCapture::State::Stopped: s.captureStatus = "waveIn: Stopped"; break;
    }
    s.alignOnsets = p.recorder.alignOnsets();
    s.floatingVolume = p.settings.floatingVolume != 0;
    return s;
}

bool Session::converting() const { return parts_->reader.fileConverting(); }
bool Session::recording() const { return parts_->recording(); }
bool Session::recordingArmed() const { return parts_->recordingArmed(); }
bool Session::inputActive() const { return parts_->inputActive.load(); }
int Session::spectrumHeight() const { return parts_->spectrumHeight; }
Profile& Session::profile() { return parts_->profile; }

// --- Keyboard and notes --------------------------------------------------------------

void Session::keyboardNoteOn(int note) {
    // Notes outside 0..NoteCount-1 are ignored. The output is driven under the detector's mutex,
    // as the detector drives it with its own notes.
    if (note < 0 || note >= NoteCount) return;
    Parts& p = *parts_;
    std::lock_guard lock(p.detector.mutex());
    p.output.keyboardNoteOn(note);
}

void Session::keyboardNoteOff(int note) {
    if (note < 0 || note >= NoteCount) return;
    Parts& p = *parts_;
    std::lock_guard lock(p.detector.mutex());
    p.output.keyboardNoteOff(note);
}

void Session::allNotesOff() {
    Parts& p = *parts_;
    std::lock_guard lock(p.detector.mutex());
    p.output.allNotesOff();
}

// --- Settings files ----------------------------------------------------------------------

void Session::openSettingsFile(const Profile& file) {
    Parts& p = *parts_;
    // The file replaces the settings and the detector's values. Capture and the recorder are then
    // brought in line, and AnalysisChanged tells the window to show the analysis anew.
    reviv::openSettingsFile(file, p.settings, p.detector, p.fileOutputs);
    p.capture.setAutoGain(p.settings.automatic != 0);
    p.capture.setLowLatency(p.settings.lowLatency != 0);
    p.recorder.setSettings(recorderSettingsOf(p.settings, p.spectrumHeight));
    host_.sessionEvent(SessionEvent::AnalysisChanged);
    p.changed();
}

WriteResult Session::saveSettingsFile(Profile& file) {
    Parts& p = *parts_;
    // The detector's current values and the output's note filter are gathered first, so the file
    // holds what is in use rather than what was last loaded.
    p.collectSettings(p.settings);
    return saveSettings(file, p.settings);
}

}  // namespace reviv
