#include "session/Session.h"

#include <mutex>

#include "platform/MulDiv.h"
#include "settings/EngineSettings.h"
#include "settings/RecorderSetup.h"
#include "settings/SettingsIo.h"

namespace reviv {

Session::Session(const SessionDevices& devices, Profile& profile, SessionHost& host)
    : host_(host),
      profile_(profile),
      waveInSystem_(devices.waveIn),
      player_(devices.streams),
      recorder_(detector_.recordLink(), detector_.notes().data(), detector_.outputControls(), detector_.mutex(),
                document_),
      output_(bank_, devices.midiOut, devices.speaker, recorder_, *this, &live_),
      capture_(devices.waveIn, sink_, *this, inputActive_),
      conversionRecording_(recorder_, detector_,
                           [this](const RecordingResult& result) {
                               if (const char* message = result.message()) host_.showError(message);
                           }),
      reader_(sink_, conversionRecording_, *this, inputActive_) {}

Session::~Session() {
    waveInSystem_.watchDevices({});
    reader_.requestAbort();
    reader_.wait();
    detector_.setListener(nullptr);
    player_.setNotifyWindow(nullptr);
}

// --- Start-up and close --------------------------------------------------------

uint32_t Session::start(int spectrumHeight) {
    if (const uint32_t code = player_.allocateBuffers(); code != 0) return code;
    player_.setNotifyWindow(this);

    spectrumHeight_ = spectrumHeight;
    const IniDocument stored = profile_.read();
    loadSettings(stored, settings_);
    loadWindowSettings(stored, window_, true);
    startEngine(detector_, spectrumHeight_, settings_);
    capture_.setAutoGain(settings_.automatic != 0);
    capture_.setLowLatency(settings_.lowLatency != 0);
    recorder_.setSettings(recorderSettingsOf(settings_, spectrumHeight_));
    recorder_.setAlignOnsets(window_.alignOnsets != 0);
    output_.setMidiOutEnabled(window_.midiMustPlay != 0);
    output_.setSpeakerEnabled(window_.speakerMustPlay != 0);
    player_.setLoop(window_.loop != 0 && !recording());
    detector_.setListener(&output_);
    return 0;
}

void Session::startDevices() {
    output_.fillMidiOutList(window_.midiOutDevice);
    capture_.setWaveInButton(window_.startWaveIn != 0);
    capture_.fillWaveInList(window_.waveInDevice, window_.waveInDeviceId);
    host_.deviceListsChanged();
    waveInSystem_.watchDevices([this] { host_.devicesMayHaveChanged(); });
}

void Session::refreshDeviceLists() {
    capture_.refreshWaveInList();
    host_.deviceListsChanged();
}

bool Session::saveProfile() {
    window_.waveInDevice = capture_.selectedName();
    window_.waveInDeviceId = capture_.selectedKey();
    window_.midiOutDevice = output_.selectedMidiOutName();
    window_.midiMustPlay = output_.midiOutEnabled() ? 1 : 0;
    window_.speakerMustPlay = output_.speakerEnabled() ? 1 : 0;
    window_.startWaveIn = capture_.waveInButtonOn() ? 1 : 0;
    window_.alignOnsets = recorder_.alignOnsets() ? 1 : 0;
    collectEngineSettings(detector_, settings_);
    return saveProfileOnClose(profile_, window_, settings_);
}

void Session::shutDown() {
    waveInSystem_.watchDevices({});
    if (capture_.waveInOpened() || capture_.inputActive()) capture_.stopCapture();
    for (int i = 0; i < NoteCount; ++i)
        if (detector_.note(i).keyboardOn) keyboardNoteOff(i);
    allNotesOff();
    output_.closeMidiOut();
    output_.speakerOff();
}

// --- What the window shows ---------------------------------------------------------

namespace {

template <class Entry>
DeviceList listOf(const std::vector<Entry>& entries, int selected) {
    DeviceList list;
    for (const Entry& e : entries) list.names.push_back(e.name);
    list.selected = selected;
    return list;
}

}  // namespace

const char* Session::captureStatusText() const {
    switch (capture_.state()) {
        case WaveCapture::State::Active: return nullptr;
        case WaveCapture::State::Failed: return "waveIn: Error";
        case WaveCapture::State::Stopped: break;
    }
    return "waveIn: Stopped";
}

DeviceList Session::midiOutList() const { return listOf(output_.midiOutList(), output_.selectedMidiOut()); }

DeviceList Session::waveInList() const { return listOf(capture_.entries(), capture_.selectedIndex()); }

// --- Recording ---------------------------------------------------------------------

void Session::setRecording(int32_t recording, int32_t armed) {
    std::lock_guard lock(detector_.mutex());
    detector_.recordLink().recording = recording;
    detector_.recordLink().autoRecordArmed = armed;
}

bool Session::startRecording(const TransportPosition& transport) {
    bool ok = true;
    if (!recordingArmed()) ok = recorder_.startRecording(transport);
    setRecording(1, 0);
    return ok;
}

bool Session::armRecording(const TransportPosition& transport) {
    const bool ok = recorder_.startRecording(transport);
    setRecording(0, 1);
    return ok;
}

RecordingResult Session::disarmRecording(const TransportPosition& transport) {
    setRecording(0, 0);
    return recorder_.finishRecording(transport);
}

RecordingResult Session::finishRecording(const TransportPosition& transport) {
    setRecording(0, 0);
    return recorder_.finishRecording(transport);
}

bool Session::recording() const {
    std::lock_guard lock(detector_.mutex());
    return detector_.recordLink().recording != 0;
}

bool Session::recordingArmed() const {
    std::lock_guard lock(detector_.mutex());
    return detector_.recordLink().autoRecordArmed != 0;
}

int32_t Session::recordClockMs() const {
    uint32_t clock = 0;
    {
        std::lock_guard lock(detector_.mutex());
        clock = detector_.recordLink().recordClock;
    }
    // Samples to milliseconds in 64 bits: the clock may pass 2^31.
    return static_cast<int32_t>(static_cast<uint64_t>(clock) * 1000 / EngineSampleRate);
}

SaveResult Session::saveDocument(const std::string& path) { return recorder_.saveRecord(path); }

SaveResult Session::saveCopy(const std::string& path) const { return SmfWriter::save(document_, path); }

// --- Keyboard and notes --------------------------------------------------------------

void Session::keyboardNoteOn(int note) {
    if (note < 0 || note >= NoteCount) return;
    std::lock_guard lock(detector_.mutex());
    detector_.setKeyboardOnHeld(note, true);
    output_.keyboardNoteOn(note);
}

void Session::keyboardNoteOff(int note) {
    if (note < 0 || note >= NoteCount) return;
    std::lock_guard lock(detector_.mutex());
    detector_.setKeyboardOnHeld(note, false);
    output_.keyboardNoteOff(note);
}

void Session::allNotesOff() {
    std::lock_guard lock(detector_.mutex());
    output_.allNotesOff();
}

// --- WAV conversion -------------------------------------------------------------------

StartResult Session::startConversion(const std::string& path, bool loopPressed) {
    conversionRecording_.setLoopPressed(loopPressed);
    recorder_.clearRecordModified();
    // The automatic analysis measures the file's level before it converts.
    reader_.setLevelling(detector_.settingsSnapshot().automatic != 0);
    return reader_.start(path);
}

void Session::periodicUpdate() {
    // Room for the next events is kept here, off the detector's path.
    recorder_.keepEventRoom();
    host_.conversionProgress();
}

// --- Settings files ----------------------------------------------------------------------

void Session::openSettingsFile(const Profile& file) {
    reviv::openSettingsFile(file, settings_, detector_, fileOutputs_);
    capture_.setAutoGain(settings_.automatic != 0);
    capture_.setLowLatency(settings_.lowLatency != 0);
    recorder_.setSettings(recorderSettingsOf(settings_, spectrumHeight_));
}

void Session::setLowLatency(bool on) {
    settings_.lowLatency = on ? 1 : 0;
    detector_.setLowLatency(on);
    capture_.setLowLatency(on);
}

bool Session::saveSettingsFile(Profile& file) {
    collectEngineSettings(detector_, settings_);
    return saveSettings(file, settings_);
}

}  // namespace reviv
