/*
 * Loads the settings model from a file. It copies the model's fields into analysis settings to
 * start a NoteDetector, and into recorder settings, passing the spectrum height through to both.
 */
#include "cli/StartUp.h"

#include "settings/Profile.h"
#include "settings/SettingsIo.h"

namespace reviv::cli {

SettingsModel loadSettingsFile(const std::string& path) {
    SettingsModel settings;
    loadSettings(Profile(path), settings);
    return settings;
}

void startEngine(NoteDetector& detector, const SettingsModel& s, int spectrumHeight) {
    AnalysisSettings a;
    a.tunePos = s.tunePosition;
    a.sensitivityValue = s.sensitivityValue();
    a.selectivityPos = s.selectivityPosition;
    a.bandwidth = s.bandwidth();
    a.sharpnessPos = s.sharpnessPosition;
    a.gatePos = s.gatePosition;
    a.transpose = s.transpose;
    a.channel = s.midiChannel;
    a.volume = s.volume;
    a.singleVoice = s.singleVoice;
    a.autoTune = s.autoTune;
    a.harmonicScale = s.harmonicScale;
    // The equalizer positions and notMuted go to startUp beside the analysis settings, not inside
    // them.
    detector.startUp(spectrumHeight, a, s.equalizerPos, s.notMuted);
}

RecorderSettings recorderSettings(const SettingsModel& s, int spectrumHeight) {
    RecorderSettings r;
    r.minimalDurationMs = s.minimalDurationMs;
    // Any nonzero floatingVolume turns it on.
    r.floatingVolume = s.floatingVolume != 0;
    r.volume = s.volume;
    r.spectrumHeight = spectrumHeight;
    r.channel = s.midiChannel;
    r.instrument = s.midiInstrument;
    return r;
}

}  // namespace reviv::cli
