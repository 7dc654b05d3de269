/*
 * Moves the settings between the stored control positions of a SettingsModel and the note
 * detector: it builds the detector's AnalysisSettings from a model, stores them or starts the
 * detector with them, and reads the detector's settings back into a model. It also applies
 * equalizer, harmonic model and filter values to the detector or its notes and reads them out
 * again. Wherever the harmonic scale is handed to the detector, the model afterwards takes the
 * detector's snapshot of it, so the model holds what the detector kept.
 */
#include "settings/EngineSettings.h"

#include "settings/SettingsIo.h"

#include <mutex>

namespace reviv {

AnalysisSettings analysisSettingsOf(const SettingsModel& model) {
    AnalysisSettings a;
    a.tunePos = model.tunePosition;
    // Position and value run in opposite directions: position 300 gives value 700, and
    // collectEngineSettings turns 700 back into 300.
    a.sensitivityValue = model.sensitivityValue();
    a.selectivityPos = model.selectivityPosition;
    a.bandwidth = model.bandwidth();
    a.sharpnessPos = model.sharpnessPosition;
    a.gatePos = model.gatePosition;
    a.output = {model.transpose,      model.midiChannel, model.volume, model.midiInstrument,
                model.pitchBend, model.pitchBendRange};
    a.singleVoice = model.singleVoice;
    a.autoTune = model.autoTune;
    a.harmonicScale = model.harmonicScale;
    a.automatic = model.automatic;
    a.lowLatency = model.lowLatency;
    return a;
}

void storeInEngine(NoteDetector& detector, const SettingsModel& model) {
    detector.storeSettings(analysisSettingsOf(model), model.equalizerPos);
}

void loadSettingsIntoEngine(const Profile& profile, SettingsModel& model, NoteDetector& detector) {
    loadSettings(profile, model);
    storeInEngine(detector, model);
}

void startEngine(NoteDetector& detector, int spectrumHeight, SettingsModel& model) {
    detector.startUp(spectrumHeight, analysisSettingsOf(model), model.equalizerPos);
    // The model takes the detector's own harmonic scale, so window and engine agree from the
    // start.
    model.harmonicScale = detector.settingsSnapshot().harmonicScale;
}

// The steps run in this order: new settings stored, sounding notes silenced under the detector's
// lock (allNotesOff must not lock again), the program change sent after the lock is released as
// SettingsFileOutputs requires, then the file's settings applied, and finally the harmonic scale
// read back.
void applyOpenedSettings(NoteDetector& detector, SettingsModel& model, SettingsFileOutputs& outputs) {
    storeInEngine(detector, model);
    {
        // The notes still sounding are silenced with the words they were
        // started with, and forgotten in the same step, so the audio thread
        // cannot start a note in between that nothing would end.
        std::lock_guard lock(detector.mutex());
        outputs.allNotesOff();
        for (NoteFilter& n : detector.notes()) n.detectedOn = 0;
    }
    outputs.sendProgramChange(model.midiChannel, model.midiInstrument);
    detector.applySettingsFile();
    model.harmonicScale = detector.settingsSnapshot().harmonicScale;
}

void openSettingsFile(const Profile& file, SettingsModel& model, NoteDetector& detector,
                      SettingsFileOutputs& outputs) {
    loadSettings(file, model);
    applyOpenedSettings(detector, model, outputs);
}

void collectEngineSettings(const NoteDetector& detector, SettingsModel& model) {
    // All values are read under one lock, so they come from a single state of the detector; this
    // is the inverse of analysisSettingsOf for the fields it sets here.
    std::lock_guard lock(detector.mutex());
    const AnalysisSettings& a = detector.settings();
    model.tunePosition = a.tunePos;
    model.sensitivityPosition = 1000 - a.sensitivityValue;
    model.selectivityPosition = a.selectivityPos;
    model.sharpnessPosition = a.sharpnessPos;
    model.gatePosition = a.gatePos;
    model.transpose = a.output.transpose;
    model.midiChannel = a.output.channel;
    model.volume = a.output.volume;
    model.midiInstrument = a.output.instrument;
    model.pitchBend = a.output.pitchBend;
    model.pitchBendRange = a.output.bendRange;
    model.singleVoice = a.singleVoice;
    model.autoTune = a.autoTune;
    model.harmonicScale = a.harmonicScale;
    for (int i = 0; i < NoteCount; ++i) model.equalizerPos[i] = detector.note(i).equalizerPos;
}

void applyEqualizer(NoteDetector& detector, const EqualizerValues& values) {
    for (int i = 0; i < NoteCount; ++i) detector.setEqualizer(i, values[i]);
}

HarmonicValues applyHarmonicModel(NoteDetector& detector, const HarmonicValues& values) {
    detector.setHarmonicScale(values);
    return detector.settingsSnapshot().harmonicScale;
}

void applyFilterFlags(NoteSwitch& notes, const FilterFlags& flags) {
    for (int i = 0; i < NoteCount; ++i) {
        // Every note is set either way, so a flag of 5 enables like 1; a note already in that
        // state is left alone by the NoteSwitch.
        if (flags[i] != 0)
            notes.enableNote(i);
        else
            notes.muteNote(i);
    }
}

EqualizerValues equalizerOf(const NoteDetector& detector) {
    // The 88 equalizer positions are copied under the lock, so they form one consistent set.
    std::lock_guard lock(detector.mutex());
    EqualizerValues v{};
    for (int i = 0; i < NoteCount; ++i) v[i] = detector.note(i).equalizerPos;
    return v;
}

HarmonicValues harmonicModelOf(const NoteDetector& detector) {
    return detector.settingsSnapshot().harmonicScale;
}

}  // namespace reviv
