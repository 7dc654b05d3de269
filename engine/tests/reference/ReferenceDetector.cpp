// Life cycle of the detector, its locked public operations and the changes
// the controls make while it runs.
#include "reference/ReferenceDetector.h"

#include "engine/NoteDetector.h"  // DefaultEqualizerPos

#include <cmath>

namespace reviv::test {

const float ReferenceDetector::powerDecay = static_cast<float>(std::exp(-11 / (11025 * 0.01)));
const float ReferenceDetector::tuneSmoothing = static_cast<float>(std::exp(-110 / (11025 * 0.2)));
const float ReferenceDetector::tuneSmoothingGain = 1.0f / (1.0f - ReferenceDetector::tuneSmoothing);

ReferenceDetector::ReferenceDetector() {
    resetFilters();
    for (NoteFilter& n : notes_) {
        n.keyboardOn = 0;
        n.notMuted = 1;
    }
}

void ReferenceDetector::resetFilters() {
    std::lock_guard lock(mutex_);
    resetFiltersUnlocked();
}

void ReferenceDetector::computeCoefficients(double beta, int tunePos) {
    std::lock_guard lock(mutex_);
    computeCoefficientsUnlocked(beta, tunePos);
}

void ReferenceDetector::scaleInputs(int sensitivityValue, int spectrumHeight) {
    std::lock_guard lock(mutex_);
    scaleInputsUnlocked(sensitivityValue, spectrumHeight);
}

void ReferenceDetector::setEqualizer(int i, int pos) {
    std::lock_guard lock(mutex_);
    setEqualizerUnlocked(i, pos);
}

void ReferenceDetector::computeSpeakerFreqs(double transpose) {
    std::lock_guard lock(mutex_);
    computeSpeakerFreqsUnlocked(transpose);
}

void ReferenceDetector::buildNoteMessages(int transpose, int channel, int velocity) {
    std::lock_guard lock(mutex_);
    buildNoteMessagesUnlocked(transpose, channel, velocity);
}

void ReferenceDetector::computeSharpness() {
    std::lock_guard lock(mutex_);
    computeSharpnessUnlocked();
}

void ReferenceDetector::computeGate() {
    std::lock_guard lock(mutex_);
    computeGateUnlocked();
}

void ReferenceDetector::computeHarmonicModel() {
    std::lock_guard lock(mutex_);
    computeHarmonicModelUnlocked();
}

void ReferenceDetector::resetAutoTune() {
    std::lock_guard lock(mutex_);
    resetAutoTuneUnlocked();
}

void ReferenceDetector::startUp(int spectrumHeight, const AnalysisSettings& settings,
                           std::span<const int32_t, NoteCount> equalizerPos,
                           std::span<const int32_t, NoteCount> notMuted) {
    std::lock_guard lock(mutex_);
    for (NoteFilter& n : notes_) n.blockTable.fill(BlockWeight{0, 0});
    resetFiltersUnlocked();
    for (NoteFilter& n : notes_) {
        n.keyboardOn = 0;
        n.notMuted = 1;
    }
    spectrumHeight_ = spectrumHeight;
    storeSettingsUnlocked(settings, equalizerPos, notMuted);
    applySettingsUnlocked();
}

void ReferenceDetector::startUp(int spectrumHeight, const AnalysisSettings& settings) {
    std::array<int32_t, NoteCount> equalizerPos;
    equalizerPos.fill(DefaultEqualizerPos);
    std::array<int32_t, NoteCount> notMuted;
    notMuted.fill(1);
    startUp(spectrumHeight, settings, equalizerPos, notMuted);
}

void ReferenceDetector::setSpectrumHeight(int height) {
    std::lock_guard lock(mutex_);
    spectrumHeight_ = height;
}

void ReferenceDetector::storeSettings(const AnalysisSettings& settings,
                                 std::span<const int32_t, NoteCount> equalizerPos,
                                 std::span<const int32_t, NoteCount> notMuted) {
    std::lock_guard lock(mutex_);
    storeSettingsUnlocked(settings, equalizerPos, notMuted);
}

void ReferenceDetector::storeSettingsUnlocked(const AnalysisSettings& settings,
                                         std::span<const int32_t, NoteCount> equalizerPos,
                                         std::span<const int32_t, NoteCount> notMuted) {
    settings_ = settings;
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        notes_[i].equalizerPos = equalizerPos[i];
        notes_[i].notMuted = notMuted[i] != 0 ? 1 : 0;
    }
    resetAutoTuneUnlocked();
    computeGateUnlocked();
}

void ReferenceDetector::applySettings() {
    std::lock_guard lock(mutex_);
    applySettingsUnlocked();
}

void ReferenceDetector::applySettingsUnlocked() {
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    computeSharpnessUnlocked();
    computeSpeakerFreqsUnlocked(settings_.output.transpose);
    buildNoteMessagesUnlocked(settings_.output.transpose, settings_.output.channel, settings_.output.volume);
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, note(i).equalizerPos);
    computeHarmonicModelUnlocked();
}

void ReferenceDetector::applySettingsFile() {
    std::lock_guard lock(mutex_);
    resetMethodUnlocked();
    computeSpeakerFreqsUnlocked(settings_.output.transpose);
    buildNoteMessagesUnlocked(settings_.output.transpose, settings_.output.channel, settings_.output.volume);
    computeCoefficientsUnlocked(settings_.bandwidth, settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeGateUnlocked();
    for (int i = 0; i < NoteCount; ++i) setEqualizerUnlocked(i, note(i).equalizerPos);
    computeHarmonicModelUnlocked();
    computeSharpnessUnlocked();
}

bool ReferenceDetector::setTunePosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.tunePos) return false;
    settings_.tunePos = pos;
    computeCoefficientsUnlocked(settings_.bandwidth, pos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    return true;
}

bool ReferenceDetector::setSensitivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    const int value = 1000 - pos;
    if (value == settings_.sensitivityValue) return false;
    settings_.sensitivityValue = value;
    scaleInputsUnlocked(value, spectrumHeight_);
    return true;
}

bool ReferenceDetector::setSelectivityPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.selectivityPos) return false;
    settings_.selectivityPos = pos;
    computeCoefficientsUnlocked(bandwidthForSelectivity(pos), settings_.tunePos);
    scaleInputsUnlocked(settings_.sensitivityValue, spectrumHeight_);
    computeSharpnessUnlocked();
    return true;
}

bool ReferenceDetector::setSharpnessPosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.sharpnessPos) return false;
    settings_.sharpnessPos = pos;
    computeSharpnessUnlocked();
    return true;
}

bool ReferenceDetector::setGatePosition(int pos) {
    std::lock_guard lock(mutex_);
    if (pos == settings_.gatePos) return false;
    settings_.gatePos = pos;
    computeGateUnlocked();
    return true;
}

void ReferenceDetector::setTranspose(int semitones) {
    std::lock_guard lock(mutex_);
    settings_.output.transpose = semitones;
    computeSpeakerFreqsUnlocked(semitones);
    buildNoteMessagesUnlocked(semitones, settings_.output.channel, settings_.output.volume);
}

void ReferenceDetector::setChannel(int channel) {
    std::lock_guard lock(mutex_);
    settings_.output.channel = channel;
    buildNoteMessagesUnlocked(settings_.output.transpose, channel, settings_.output.volume);
}

void ReferenceDetector::setVolume(int velocity) {
    std::lock_guard lock(mutex_);
    settings_.output.volume = velocity;
    const uint32_t byte = (static_cast<uint32_t>(velocity) & 0x7F) << 16;
    for (NoteFilter& n : notes_) {
        if (n.noteOnMsg != 0) n.noteOnMsg = (n.noteOnMsg & ~uint32_t{0xFF0000}) | byte;
    }
}

void ReferenceDetector::setHarmonicScale(const std::array<int32_t, 4>& scale) {
    std::lock_guard lock(mutex_);
    settings_.harmonicScale = scale;
    computeHarmonicModelUnlocked();
}

void ReferenceDetector::resetMethodUnlocked() {
    for (NoteFilter& n : notes_) n.detectedOn = 0;
    currentVoice_ = 0;
}

void ReferenceDetector::setMethod(bool singleVoice) {
    std::lock_guard lock(mutex_);
    settings_.singleVoice = singleVoice ? 1 : 0;
    resetMethodUnlocked();
}

void ReferenceDetector::setAutoTune(bool on) {
    std::lock_guard lock(mutex_);
    resetAutoTuneUnlocked();
    settings_.autoTune = on ? 1 : 0;
}

void ReferenceDetector::setNotMuted(int i, bool notMuted) {
    std::lock_guard lock(mutex_);
    note(i).notMuted = notMuted ? 1 : 0;
}

void ReferenceDetector::setKeyboardOn(int i, bool on) {
    std::lock_guard lock(mutex_);
    note(i).keyboardOn = on ? 1 : 0;
}

void ReferenceDetector::setListener(NoteListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

void ReferenceDetector::processSample(float x) {
    std::lock_guard lock(mutex_);
    processSampleUnlocked(x);
}

void ReferenceDetector::processSamples(const float* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    for (std::size_t s = 0; s < count; ++s) processSampleUnlocked(samples[s]);
}

void ReferenceDetector::fitHarmonics() {
    std::lock_guard lock(mutex_);
    fitHarmonicsUnlocked();
}

void ReferenceDetector::decideNotes() {
    std::lock_guard lock(mutex_);
    decideNotesUnlocked();
    applyProposedTune();
}

void ReferenceDetector::snapshot(NoteSnapshot& out) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const NoteFilter& n = notes_[i];
        out[i] = NoteView{n.amplitude, n.energy, n.equalizerGain, n.detectedOn, n.keyboardOn};
    }
}

AnalysisSettings ReferenceDetector::settingsSnapshot() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

}  // namespace reviv::test
