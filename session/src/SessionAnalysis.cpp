// The analysis as the window's controls see and edit it, the settings and
// parameter files, and the choice of devices.
#include <mutex>

#include "SessionParts.h"
#include "midi/PitchBendWords.h"
#include "session/OutputNoteSwitch.h"
#include "session/Session.h"
#include "settings/EngineSettings.h"
#include "settings/ParameterFiles.h"

namespace reviv {

// Copies the stored model and lets collectSettings fold in what the engine and the note output
// changed since it was filled, so the caller gets current values while parts_->settings itself
// stays as it was.
SettingsModel Session::settings() const {
    SettingsModel s = parts_->settings;
    parts_->collectSettings(s);
    return s;
}

void Session::setTunePosition(int position) { parts_->detector.setTunePosition(position); }

int Session::tunePosition() const {
    const NoteDetector& d = parts_->detector;
    // The detector's settings are guarded by its mutex, which its own thread also takes, so even
    // this single read holds it.
    std::lock_guard lock(d.mutex());
    return d.settings().tunePos;
}

// Each flag in the returned SliderRedraw comes from a setter's return value. Sensitivity never
// asks for a redraw. Selectivity or sharpness sets responseCurve, and gate sets gateLine. For
// example, if only the gate slider moved, only gateLine comes back true.
Session::SliderRedraw Session::setDetectorSliders(int sensitivity, int selectivity, int sharpness, int gate) {
    // Every slider's movement runs the four steps; only the one whose
    // position changed acts.
    NoteDetector& d = parts_->detector;
    SliderRedraw redraw;
    d.setSensitivityPosition(sensitivity);
    if (d.setSelectivityPosition(selectivity)) redraw.responseCurve = true;
    if (d.setSharpnessPosition(sharpness)) redraw.responseCurve = true;
    if (d.setGatePosition(gate)) redraw.gateLine = true;
    return redraw;
}

void Session::setSingleVoice(bool singleVoice) {
    // Sounding notes are silenced before the method changes, so none is left playing once the
    // detector forgets the notes that started it.
    allNotesOff();
    parts_->detector.setMethod(singleVoice);  // also forgets the detected notes and the voice
    parts_->settings.singleVoice = singleVoice ? 1 : 0;
}

void Session::setAutoTune(bool on) {
    NoteDetector& d = parts_->detector;
    // The auto-tune state is reset whether it is being turned on or off, so a new run never starts
    // from an earlier proposal.
    d.resetAutoTune();
    d.setAutoTune(on);
}

void Session::setFloatingVolume(bool floating) {
    parts_->settings.floatingVolume = floating ? 1 : 0;
    // The recorder gets the same value the model stores, and changed() then reports StateChanged
    // to the host.
    parts_->recorder.setFloatingVolume(floating);
    parts_->changed();
}

void Session::setMinimalDuration(int32_t ms) {
    parts_->settings.minimalDurationMs = ms;
    parts_->recorder.setMinimalDuration(ms);
}

void Session::setAlignOnsets(bool on) { parts_->recorder.setAlignOnsets(on); }

void Session::setLowLatency(bool on) {
    parts_->settings.lowLatency = on ? 1 : 0;
    parts_->detector.setLowLatency(on);
    parts_->capture.setLowLatency(on);
    parts_->changed();
}

void Session::setPitchBend(bool on) {
    parts_->settings.pitchBend = on ? 1 : 0;
    parts_->output.onPitchBendChanged(on);
    parts_->changed();
}

void Session::setPitchBendRange(int semitones) {
    // A range outside MinBendRange..MaxBendRange is dropped silently: the model, the output and
    // the host's state all stay as they were.
    if (semitones < MinBendRange || semitones > MaxBendRange) return;
    parts_->settings.pitchBendRange = semitones;
    parts_->output.onPitchBendRangeChanged(semitones);
    parts_->changed();
}

void Session::setTranspose(int value) { parts_->output.onTransposeChanged(value); }
void Session::setVolume(int value) { parts_->output.onVolumeChanged(value); }
void Session::setChannel(int channel) {
    // A negative channel leaves the output as it was; setInstrument treats a negative program the
    // same way.
    if (channel >= 0) parts_->output.onChannelChanged(channel);
}
void Session::setInstrument(int program) {
    if (program >= 0) parts_->output.onInstrumentChanged(program);
}

// --- The displays' reads and edits ---------------------------------------------------

void Session::snapshot(NoteSnapshot& out) const {
    const Parts& p = *parts_;
    // The note output's flags share the detector's mutex, so both halves of the snapshot are read
    // under one lock and describe the same moment.
    std::lock_guard lock(p.detector.mutex());
    p.detector.snapshotHeld(out);
    p.output.addFlagsHeld(out);
}

int Session::amplitudeScale() const {
    const NoteDetector& d = parts_->detector;
    std::lock_guard lock(d.mutex());
    return d.spectrumHeight();
}

int Session::gateLevel() const {
    const NoteDetector& d = parts_->detector;
    std::lock_guard lock(d.mutex());
    return d.gatePixels();
}

ResponseCurve Session::responseCurve() const {
    const NoteDetector& d = parts_->detector;
    std::lock_guard lock(d.mutex());
    // Bandwidth and both leak values are taken under one lock, so the curve is never drawn from a
    // mix of old and new settings.
    return ResponseCurve{d.settings().bandwidth, d.neighbourLeak(), d.sharpnessLeak()};
}

int32_t Session::equalizerPos(int note) const {
    const NoteDetector& d = parts_->detector;
    std::lock_guard lock(d.mutex());
    return d.note(note).equalizerPos;
}

void Session::setEqualizer(int note, int32_t pos) { parts_->detector.setEqualizer(note, pos); }

bool Session::notMuted(int note) const { return parts_->output.notMuted(note); }

void Session::setNotMuted(int note, bool notMuted) { parts_->output.setNotMuted(note, notMuted); }

bool Session::keyboardOn(int note) const { return parts_->output.keyboardOn(note); }

std::array<int32_t, 4> Session::harmonicScale() const {
    const NoteDetector& d = parts_->detector;
    std::lock_guard lock(d.mutex());
    return d.settings().harmonicScale;
}

void Session::setHarmonicScale(const std::array<int32_t, 4>& scale) { parts_->detector.setHarmonicScale(scale); }

// --- Parameter files -------------------------------------------------------------------

bool Session::readParameterFile(ParameterFile kind, const std::filesystem::path& path) {
    Parts& p = *parts_;
    // A file that fails to read returns false before anything is applied, so only a successful
    // read changes the analysis and reaches the AnalysisChanged event.
    switch (kind) {
        case ParameterFile::Equalizer: {
            EqualizerValues values{};
            if (!readEqualizerFile(path, values)) return false;
            applyEqualizer(p.detector, values);
            break;
        }
        case ParameterFile::HarmonicModel: {
            HarmonicValues values{};
            if (!readHarmonicModelFile(path, values)) return false;
            applyHarmonicModel(p.detector, values);
            break;
        }
        case ParameterFile::Filter: {
            FilterFlags flags{};
            if (!readFilterFile(path, flags)) return false;
            // The filter flags are applied to the output through an OutputNoteSwitch rather than
            // directly.
            OutputNoteSwitch notes(p.output);
            applyFilterFlags(notes, flags);
            break;
        }
    }
    host_.sessionEvent(SessionEvent::AnalysisChanged);
    return true;
}

bool Session::writeParameterFile(ParameterFile kind, const std::filesystem::path& path) const {
    const NoteDetector& d = parts_->detector;
    switch (kind) {
        case ParameterFile::Equalizer: return writeEqualizerFile(path, equalizerOf(d));
        case ParameterFile::HarmonicModel: return writeHarmonicModelFile(path, harmonicModelOf(d));
        case ParameterFile::Filter: return writeFilterFile(path, parts_->output.noteFilter());
    }
    // Reached only for a kind value outside the three cases, which writes nothing.
    return false;
}

// --- Devices ----------------------------------------------------------------------------

void Session::selectMidiOut(int index) {
    Parts& p = *parts_;
    // An index that select refuses returns at once, leaving the current output open and reporting
    // nothing.
    if (!p.midiOut.select(index)) return;
    const int id = p.midiOut.selectedEntry().id;
    // The old device is closed before the new id is set, so the output never holds two devices at
    // once.
    p.output.closeMidiOut();
    p.output.setDevice(id);
    // A playing file moves to the new output; where that fails the transport
    // has said so and put back what it had to.
    if (!p.output.playerHoldsDevice() || p.transport.moveToDevice(id)) {
        p.midiOut.keepSelection();
        p.output.openMidiOut();
        if (p.output.midiOutIsOpen()) host_.sessionEvent(SessionEvent::OutputRecovered);
    }
    p.changed();
}

void Session::selectWaveIn(int index) {
    Parts& p = *parts_;
    // Devices stay fixed while a file is converting, and an index that select refuses leaves
    // capture alone.
    if (converting() || !p.waveIn.select(index)) return;
    p.capture.switchDevice(p.waveIn.selectedEntry().id);  // reports the change itself
    p.captureRecovered();
}

void Session::toggleCapture() {
    if (converting()) return;
    // Capture reports the change itself (spectrum and state).
    parts_->capture.waveInButtonClicked();
    parts_->captureRecovered();
}

void Session::setMidiOutput(bool on) {
    Parts& p = *parts_;
    // midiWanted keeps the user's choice even when the output ends up disabled. OutputRecovered is
    // sent only when the box is on and the output is actually enabled.
    p.midiWanted = on;
    p.output.onMidiDeviceBoxToggled(on);
    if (on && p.output.midiOutEnabled()) host_.sessionEvent(SessionEvent::OutputRecovered);
    p.changed();
}

void Session::setSpeakerOutput(bool on) {
    parts_->output.onSpeakerBoxToggled(on);
    parts_->changed();
}

}  // namespace reviv
